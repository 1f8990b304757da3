#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QString>

#include <functional>
#include <vector>

class TGIS_CSCoordinateSystem;
class TvoxProjectFile;

// How the stored settings of maps and views follow a change of the map's coordinate system: every
// stored startup extent is brought into the new system (or reset when it cannot be), every stored
// read-out kind is fitted to it, and the new system is written where it belongs.

// One node of the maps-and-views tree, in tree order (a map, then its views).
struct TvoxMapOrViewTreeEntry
{
  QString MapName;
  QString ViewName;  // empty for a map
  bool Selected = false;
};

// A map or view whose settings follow, and the system its stored values are in.
struct TvoxCoordinateSystemChangeItem
{
  QString MapName;
  QString ViewName;  // empty for a map
  TGIS_CSCoordinateSystem *PreviousCS = nullptr;
  bool Selected = false;  // a view gets the new system written only when it is itself selected
};

// Selected maps with their unselected views that keep no system of their own, and selected views;
// one item per map and view name pair (a view may be named like a map). A stored system text that
// cannot be read is reported and leaves its node out. ADefaultCoordinateSystem is what a map without
// a stored system has.
std::vector<TvoxCoordinateSystemChangeItem>
CollectCoordinateSystemChangeItems(TvoxProjectFile &ADocument, const std::vector<TvoxMapOrViewTreeEntry> &ATree,
                                   const QString &ADefaultCoordinateSystem);

// What the items are brought into, and what the project window learns of its active map or view.
struct TvoxCoordinateSystemChangeTarget
{
  TGIS_CSCoordinateSystem *NewCS = nullptr;
  TGIS_CSCoordinateSystem *WGS84 = nullptr;
  QString DefaultStartupExtent = QStringLiteral("0;0;0;0");
  // The active map or view; its converted extents are also clipped to what the viewer holds when a
  // project is open there.
  QString ActiveMapName;
  QString ActiveViewName;
  bool ViewerProjectOpen = false;
  TGIS_Extent ViewerExtent = GisNoExtent();
  TGIS_CSCoordinateSystem *ViewerCS = nullptr;
  // Told the new stored values of the active map or view.
  std::function<void(const QString &AExtent)> OnActiveStartupExtent;
  std::function<void(TMapCoordinateDisplayType AType)> OnActiveCoordinateDisplayType;
  // Progress APos of AEnd; setting AAbort ends the loop.
  std::function<void(int APos, int AEnd, bool &AAbort)> OnProgress;
};

// Converts, fits and writes, item by item; true when the document changed.
bool ApplyCoordinateSystemToItems(TvoxProjectFile &ADocument, const std::vector<TvoxCoordinateSystemChangeItem> &AItems,
                                  const TvoxCoordinateSystemChangeTarget &ATarget);

// The stored startup extent AStored, given in APreviousCS, as it is to be stored for ATarget.NewCS:
// the default when it cannot be read or converted (reported), else restricted by AClip (when
// AUseClip) and the validity of AClipCS.
QString ConvertedStartupExtentText(const QString &AStored, TGIS_CSCoordinateSystem *APreviousCS,
                                   const TvoxCoordinateSystemChangeTarget &ATarget, const TGIS_Extent &AClip,
                                   bool AUseClip, TGIS_CSCoordinateSystem *AClipCS);
