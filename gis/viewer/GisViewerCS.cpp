// The map's coordinate system: changing it carries the visible part of the map over.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/SysUtils.h"

void TGIS_Viewer::SetCS(TGIS_CSCoordinateSystem *_value)
{
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  // Null stands for the unknown system, so null over unknown changes nothing.
  if (!_value && dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(FCS))
    return;
  if (_value && _value->EPSG() == FCS->EPSG())
    return;

  TGIS_CSCoordinateSystem *old = FCS;
  // Read before FCS changes: this extent is in the old system's coordinates, which ExtentFromCS
  // needs below.
  const TGIS_Extent visible = GetVisibleExtent();
  FCS = _value ? _value : unknown;
  RecalcExtent();

  const bool epsgChanged = old->EPSG() != FCS->EPSG();
  // Without a positive EPSG code on both sides, or with an all-zero visible extent, nothing is
  // carried over and the whole map is shown.
  if (old->EPSG() <= 0 || FCS->EPSG() <= 0 || GisIsSameExtent(visible, TGIS_Extent{0, 0, 0, 0})) {
    FullExtent();
  } else {
    const TGIS_Extent carried = FCS->ExtentFromCS(old, visible);
    // The new system stays set when the extent cannot be converted: the map shows its full extent
    // and is marked modified before the exception leaves.
    if (FCS->Error() != 0) {
      FullExtent();
      if (epsgChanged)
        FIsModified = true;
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_INCOMPATIBLE_CS), QString(), 0);
    }
    SetVisibleExtent(carried);
  }
  if (epsgChanged)
    FIsModified = true;
}

void TGIS_Viewer::SetCSByWKT(const QString &_wkt)
{
  const QString text = Trim(_wkt);
  SetCS(text.isEmpty() ? nullptr : TGIS_CSFactory::ByWKT(text));
}

void TGIS_Viewer::SetCSByEPSG(int32_t _epsg)
{
  SetCS(_epsg <= 0 ? nullptr : TGIS_CSFactory::ByEPSG(_epsg));
}

void TGIS_Viewer::SetCSByWKTFile(const QString &_path)
{
  // A missing file selects the unknown system instead of raising.
  if (!GisFileExists(_path)) {
    SetCS(nullptr);
    return;
  }
  SetCS(TGIS_CSFactory::ByWKTFile(_path));
}
