/*
 * Carries a change of coordinate system into the settings a project document stores for its maps
 * and views. Collecting comes first, because it takes each item's previous system from texts that
 * applying later overwrites; from then on only the items remember it. Applying goes through the
 * items in order, converts the startup extent, fits the read-out kind and writes the new system's
 * text. Both passes address a map by an empty view name. What changes for the active map or view
 * is also handed to the target's callbacks.
 */
#include "ui/projectwindow/voxMapCoordinateSystemChange.h"

#include "app/voxAppHelper.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/projectwindow/voxExtentRestriction.h"
#include "ui/projectwindow/voxPointerCoordinateDisplay.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"

#include <optional>

namespace {

const QString CoordinateSystemKey = QStringLiteral("Map.CoordinateSystem");
const QString StartupExtentKey = QStringLiteral("Map.StartupVisibleExtent");
const QString DisplayTypeKey = QStringLiteral("Map.CoordinateDisplayType");

const QString ConvertExtentErrorBox = QStringLiteral("Can't convert extent. Please see the event log!");

// A null pointer and a system with EPSG 0 both count as unknown, so callers need no null check of
// their own.
bool IsUnknownCS(const TGIS_CSCoordinateSystem *cs) { return !cs || cs->EPSG() == 0; }

// A stored value of a map (empty view name) or of a view's own settings.
template <typename T>
bool ReadStored(TvoxProjectFile &document, const QString &mapName, const QString &viewName, const QString &section,
                const QString &key, T &value)
{
  if (viewName.isEmpty())
    return document.GetMapSettingsSectionParameter<T>(mapName, section, key, value, T(), true, false);
  return document.GetMapViewSettingsSectionParameter<T>(mapName, viewName, section, key, value, T(), true, false);
}

template <typename T>
bool WriteStored(TvoxProjectFile &document, const QString &mapName, const QString &viewName, const QString &section,
                 const QString &key, const T &value)
{
  // Starts as false, so that the result speaks of this one write.
  bool modified = false;
  if (viewName.isEmpty())
    document.SetMapSettingsSectionParameter<T>(modified, mapName, section, key, value);
  else
    document.SetMapViewSettingsSectionParameter<T>(modified, mapName, viewName, section, key, value);
  return modified;
}

// The system of a stored text; reported and none when the text cannot be read.
std::optional<TGIS_CSCoordinateSystem *> ParsedCS(const QString &text)
{
  // The empty optional stands for unreadable text only. A null system pointer inside it is still a
  // result, which the conversion treats as an unknown system.
  try {
    return StringToCoordinateSystem(text);
  } catch (const std::exception &error) {
    voxAppHelper().ShowAndLogErrorMessage(voxCoordinateSystemErrorBox, voxCoordinateSystemErrorLog + ExceptionMessage(error));
    return std::nullopt;
  }
}

// Adds the item, replacing an earlier one of the same map and view.
void PutItem(std::vector<TvoxCoordinateSystemChangeItem> &items, TvoxCoordinateSystemChangeItem item)
{
  // A replaced item keeps its earlier place in the order; only a new pair of names goes to the
  // end.
  for (TvoxCoordinateSystemChangeItem &existing : items)
    if (existing.MapName == item.MapName && existing.ViewName == item.ViewName) {
      existing = std::move(item);
      return;
    }
  items.push_back(std::move(item));
}

bool IsActive(const TvoxCoordinateSystemChangeItem &item, const TvoxCoordinateSystemChangeTarget &target)
{
  return item.MapName == target.ActiveMapName && item.ViewName == target.ActiveViewName;
}

// Leaves the document alone when no extent is stored or the stored text is already the default
// one. Otherwise the converted text is written, which may itself be the default when the
// conversion fails or nothing is left of the extent.
bool ConvertItemStartupExtent(TvoxProjectFile &document, const TvoxCoordinateSystemChangeItem &item,
                              const TvoxCoordinateSystemChangeTarget &target)
{
  QString stored;
  if (!ReadStored(document, item.MapName, item.ViewName, voxClientSection, StartupExtentKey, stored) ||
      stored == target.DefaultStartupExtent)
    return false;
  // Only the map name is compared here, so every view of the active map is clipped to the viewer's
  // extent too. Without an open project, or for another map, there is no clipping and the new
  // system's own validity is the limit.
  const bool activeMapShown = item.MapName == target.ActiveMapName && target.ViewerProjectOpen;
  const QString converted =
      activeMapShown ? ConvertedStartupExtentText(stored, item.PreviousCS, target, target.ViewerExtent, true,
                                                  target.ViewerCS)
                     : ConvertedStartupExtentText(stored, item.PreviousCS, target, TGIS_Extent{}, false, target.NewCS);
  const bool modified = WriteStored(document, item.MapName, item.ViewName, voxClientSection, StartupExtentKey, converted);
  // Stricter than the clipping test: map and view name must both match. The callback gets the text
  // even when the write reports no change.
  if (IsActive(item, target) && target.OnActiveStartupExtent)
    target.OnActiveStartupExtent(converted);
  return modified;
}

bool FitItemDisplayType(TvoxProjectFile &document, const TvoxCoordinateSystemChangeItem &item,
                        const TvoxCoordinateSystemChangeTarget &target)
{
  TMapCoordinateDisplayType type = mcdtNone;
  if (!ReadStored(document, item.MapName, item.ViewName, voxClientSection, DisplayTypeKey, type))
    return false;
  // The last argument forbids stepping on to the next kind, so the stored kind is either kept or
  // dropped. For example, a stored mcdtDegreeMinSec becomes mcdtNone when the new system has EPSG
  // 0, and only such a change is written.
  if (!SwitchMapDisplayCoordinateSystemFieldForCS(type, target.NewCS, target.ViewerCS, target.WGS84, false))
    return false;
  const bool modified = WriteStored(document, item.MapName, item.ViewName, voxClientSection, DisplayTypeKey, type);
  if (IsActive(item, target) && target.OnActiveCoordinateDisplayType)
    target.OnActiveCoordinateDisplayType(type);
  return modified;
}

} // namespace

std::vector<TvoxCoordinateSystemChangeItem>
CollectCoordinateSystemChangeItems(TvoxProjectFile &ADocument, const std::vector<TvoxMapOrViewTreeEntry> &ATree,
                                   const QString &ADefaultCoordinateSystem)
{
  std::vector<TvoxCoordinateSystemChangeItem> items;
  const auto mapCSText = [&](const QString &mapName) {
    QString text;
    ADocument.GetMapSettingsSectionParameter<QString>(mapName, voxCommonSection, CoordinateSystemKey, text,
                                                      ADefaultCoordinateSystem, true, false);
    return text;
  };
  // The result matters as much as the text: false means that the view has no system of its own and
  // follows its map.
  const auto ownViewCSText = [&](const TvoxMapOrViewTreeEntry &view, QString &text) {
    return ADocument.GetMapViewSettingsSectionParameter<QString>(view.MapName, view.ViewName, voxCommonSection,
                                                                 CoordinateSystemKey, text, QString(), true, false);
  };
  for (const TvoxMapOrViewTreeEntry &entry : ATree) {
    if (!entry.Selected)
      continue;
    if (entry.ViewName.isEmpty()) {
      // An unreadable map system also leaves out the unselected views that follow the map, since
      // the system of their extents is then not known.
      const std::optional<TGIS_CSCoordinateSystem *> mapCS = ParsedCS(mapCSText(entry.MapName));
      if (!mapCS)
        continue;
      PutItem(items, {entry.MapName, QString(), *mapCS, true});
      // Views that follow the map have their extents in the map's system, so they must be
      // converted with it. With map A selected, an unselected view without a system is added here,
      // one with its own system is left out, and a selected view waits for its own turn in the
      // outer loop.
      for (const TvoxMapOrViewTreeEntry &view : ATree) {
        QString own;
        if (view.MapName == entry.MapName && !view.ViewName.isEmpty() && !view.Selected && !ownViewCSText(view, own))
          PutItem(items, {view.MapName, view.ViewName, *mapCS, false});
      }
    } else {
      // Nothing has been written yet, so a selected view that follows its map still reads the
      // map's old system, even when the map is selected as well.
      QString text;
      if (!ownViewCSText(entry, text))
        text = mapCSText(entry.MapName);
      if (const std::optional<TGIS_CSCoordinateSystem *> viewCS = ParsedCS(text))
        PutItem(items, {entry.MapName, entry.ViewName, *viewCS, true});
    }
  }
  return items;
}

QString ConvertedStartupExtentText(const QString &AStored, TGIS_CSCoordinateSystem *APreviousCS,
                                   const TvoxCoordinateSystemChangeTarget &ATarget, const TGIS_Extent &AClip,
                                   bool AUseClip, TGIS_CSCoordinateSystem *AClipCS)
{
  TGIS_Extent extent;
  try {
    StringToExtent(AStored, extent);
  } catch (const std::exception &error) {
    voxAppHelper().ShowAndLogErrorMessage(voxCoordinateSystemErrorBox, voxCoordinateSystemErrorLog +
                                                                        ExceptionMessage(error) + u' ' + AStored);
    return ATarget.DefaultStartupExtent;
  }
  TGIS_CSCoordinateSystem *const newCS = ATarget.NewCS;
  // With the same system object the conversion is skipped, but the restriction further down still
  // applies.
  if (newCS != APreviousCS) {
    // The order of the tests matters: a null new system is caught by the first one, so IsSame is
    // never called through a null pointer. An extent from an unknown previous system passes only
    // if the new system reports that it is the same.
    if (IsUnknownCS(newCS) || (IsUnknownCS(APreviousCS) && !newCS->IsSame(APreviousCS)))
      return ATarget.DefaultStartupExtent;
    if (!IsCoordinateSystemCompatible(newCS, APreviousCS)) {
      voxAppHelper().ShowAndLogErrorMessage(ConvertExtentErrorBox, QStringLiteral("Can't convert extent. ") + AStored);
      return ATarget.DefaultStartupExtent;
    }
    TGIS_Extent converted;
    ConvertExtentToCoordinateSystem(newCS, APreviousCS, extent, converted, false);
    // The failure is reported through the new system's error code, so it is checked before the
    // converted extent replaces the original one.
    if (newCS->Error() != 0) {
      voxAppHelper().ShowAndLogErrorMessage(ConvertExtentErrorBox, QStringLiteral("Can't convert extent. Error code: ") +
                                                                       QString::number(newCS->Error()) + u' ' +
                                                                       AStored);
      return ATarget.DefaultStartupExtent;
    }
    extent = converted;
  }
  TGIS_Extent restricted;
  RestrictExtent(extent, AClip, AUseClip, AClipCS, restricted);
  // An extent that lies wholly outside the limits comes back empty and is stored as the default.
  return GisIsEmptyExtent(restricted) ? ATarget.DefaultStartupExtent : ExtentToString(restricted);
}

bool ApplyCoordinateSystemToItems(TvoxProjectFile &ADocument, const std::vector<TvoxCoordinateSystemChangeItem> &AItems,
                                  const TvoxCoordinateSystemChangeTarget &ATarget)
{
  const QString newText = CoordinateSystemToString(ATarget.NewCS);
  const int count = int(AItems.size());
  bool modified = false;
  for (int i = 0; i < count; ++i) {
    // A single item reports no progress and so cannot be aborted. With three items the callback
    // gets 1, 2 and 3 of 3, each before that item is touched; aborting at 2 keeps the changes to
    // the first, and the result still tells of them.
    if (count > 1 && ATarget.OnProgress) {
      bool abort = false;
      ATarget.OnProgress(i + 1, count, abort);
      if (abort)
        break;
    }
    const TvoxCoordinateSystemChangeItem &item = AItems[size_t(i)];
    // The compound assignment evaluates its right side each time; a short-circuit || would skip
    // the later writes once something had changed.
    modified |= ConvertItemStartupExtent(ADocument, item, ATarget);
    modified |= FitItemDisplayType(ADocument, item, ATarget);
    // An unselected view gets no system of its own, so it goes on following its map, whose new
    // system is written by the map's own item.
    if (item.ViewName.isEmpty() || item.Selected)
      modified |= WriteStored(ADocument, item.MapName, item.ViewName, voxCommonSection, CoordinateSystemKey, newText);
  }
  return modified;
}
