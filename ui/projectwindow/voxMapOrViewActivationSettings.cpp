/*
 * Builds the record of settings a map or view is shown with, by joining three default records or
 * by reading the project document. Each setting is resolved separately, so a view can have its own
 * mode and still take its extent from the map. The joined defaults are meant to serve as the last
 * resort of the reading.
 */
#include "ui/projectwindow/voxMapOrViewActivationSettings.h"

#include "project/voxProjectFile.h"
#include "platform/rtl/Exception.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"

namespace {

// One setting through the fallback chain view -> map -> default.
template <typename T>
void ReadSetting(TvoxProjectFile &document, const QString &mapName, const QString &viewName, const QString &section,
                 const QString &key, T &value, const T &fallback)
{
  // The map's result becomes the fallback of the view's reading. With a default of 9036, a map
  // value of 9001 and no view value, the result is 9001; an unreadable view value gives 9001 as
  // well.
  T fromMap = fallback;
  try {
    // Only a conversion error counts as a missing value; any other exception reaches the caller.
    // The variable is set again in the handler, so the result does not depend on what the failed
    // read left in it.
    document.GetMapSettingsSectionParameter<T>(mapName, section, key, fromMap, fallback, true, false);
  } catch (const EConvertError &) {
    fromMap = fallback;
  }
  // Must come before the return below, because for a map this is the final value.
  value = fromMap;
  if (viewName.isEmpty())
    return;
  try {
    document.GetMapViewSettingsSectionParameter<T>(mapName, viewName, section, key, value, fromMap, true, false);
  } catch (const EConvertError &) {
    value = fromMap;
  }
}

} // namespace

TvoxMapOrViewActivationSettings ActivationSettingsFromDefaults(const TTemporaryMapOrViewCommonSettings &ATemporaryCommon,
                                                               const TMapOrViewCommonSettings &ACommon,
                                                               const TMapOrViewClientSettings &AClient)
{
  // Every field of the record is set here and again in ReadActivationSettings. A new field needs a
  // line in both, or it silently keeps its initial value.
  TvoxMapOrViewActivationSettings settings;
  settings.MapCSWasSet = ATemporaryCommon.MapCSWasSet;
  settings.MapCoordinateSystem = ACommon.MapCoordinateSystem;
  settings.MapUnitEPSG = ACommon.MapUnitEPSG;
  settings.MapMode = ACommon.MapMode;
  settings.MapStartupVisibleExtent = AClient.MapStartupVisibleExtent;
  settings.MapShowNorthArrow = AClient.MapShowNorthArrow;
  settings.MapShowScale = AClient.MapShowScale;
  settings.MapShowLegend = AClient.MapShowLegend;
  settings.MapCoordinateDisplayType = AClient.MapCoordinateDisplayType;
  return settings;
}

TvoxMapOrViewActivationSettings ReadActivationSettings(TvoxProjectFile *ADocument, const QString &AMapName,
                                                       const QString &AViewName,
                                                       const TvoxMapOrViewActivationSettings &ADefaults)
{
  // Must precede the dereference below; a missing document or map name gives the defaults
  // unchanged.
  if (!ADocument || AMapName.isEmpty())
    return ADefaults;
  TvoxProjectFile &d = *ADocument;
  const TvoxMapOrViewActivationSettings &f = ADefaults;
  TvoxMapOrViewActivationSettings s;
  // Section and key together locate a value. The coordinate system, startup extent and display
  // type are rewritten under the same pairs when the coordinate system changes, so both places
  // must stay in step.
  ReadSetting(d, AMapName, AViewName, voxCommonSection, QStringLiteral("Map.CSWasSet"), s.MapCSWasSet, f.MapCSWasSet);
  ReadSetting(d, AMapName, AViewName, voxCommonSection, QStringLiteral("Map.CoordinateSystem"), s.MapCoordinateSystem,
              f.MapCoordinateSystem);
  ReadSetting(d, AMapName, AViewName, voxCommonSection, QStringLiteral("Map.UnitEPSG"), s.MapUnitEPSG, f.MapUnitEPSG);
  ReadSetting(d, AMapName, AViewName, voxCommonSection, QStringLiteral("Map.Mode"), s.MapMode, f.MapMode);
  ReadSetting(d, AMapName, AViewName, voxClientSection, QStringLiteral("Map.StartupVisibleExtent"),
              s.MapStartupVisibleExtent, f.MapStartupVisibleExtent);
  ReadSetting(d, AMapName, AViewName, voxClientSection, QStringLiteral("Map.ShowNorthArrow"), s.MapShowNorthArrow,
              f.MapShowNorthArrow);
  ReadSetting(d, AMapName, AViewName, voxClientSection, QStringLiteral("Map.ShowScale"), s.MapShowScale, f.MapShowScale);
  ReadSetting(d, AMapName, AViewName, voxClientSection, QStringLiteral("Map.ShowLegend"), s.MapShowLegend,
              f.MapShowLegend);
  ReadSetting(d, AMapName, AViewName, voxClientSection, QStringLiteral("Map.CoordinateDisplayType"),
              s.MapCoordinateDisplayType, f.MapCoordinateDisplayType);
  return s;
}
