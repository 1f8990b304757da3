/*
 * Copies the extent, then intersects it in turn with the clip and the system's validity extent; an
 * empty input, such as a single point, skips both cuts.
 */
#include "ui/projectwindow/voxExtentRestriction.h"

#include "gis/cs/GisCsUnknown.h"

void RestrictExtent(const TGIS_Extent &AExtent, const TGIS_Extent &AClip, bool AUseClip,
                    TGIS_CSCoordinateSystem *ACS, TGIS_Extent &AResult)
{
  AResult = AExtent;
  if (GisIsEmptyExtent(AResult))
    return;
  if (AUseClip)
    AResult = GisExtentIntersection(AResult, AClip);
  if (ACS && ACS != GisCSUnknownCoordinateSystemInstance())
    AResult = GisExtentIntersection(AResult, ACS->ValidityExtent());
  if (GisIsEmptyExtent(AResult))
    AResult = GisNoExtent();
}
