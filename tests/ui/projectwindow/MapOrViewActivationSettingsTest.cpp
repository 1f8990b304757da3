/*
 * Checks how the settings needed to activate a map or view are read from a project document: a
 * value comes from the view, else from its map, else from the defaults passed in. Each expected
 * result is a copy of the level below with only the stored values changed, so a field that nobody
 * stored must come through untouched. A null document, an empty map name or an unknown map gives
 * the defaults whole.
 */
#include "ui/projectwindow/voxMapOrViewActivationSettings.h"

#include "project/voxProjectFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Serves both as the argument handed to the reader and as the base of the expected results, so the
// two cannot drift apart.
TvoxMapOrViewActivationSettings ActivationBuiltInDefaults()
{
  TvoxMapOrViewActivationSettings d;
  d.MapCoordinateSystem = QStringLiteral("0;");
  d.MapUnitEPSG = 9036;
  d.MapMode = gisZoom;
  d.MapStartupVisibleExtent = QStringLiteral("0;0;0;0");
  d.MapShowLegend = true;
  return d;
}

// A map "World" with part of its settings, and a view "Europe" of it with a few of its own.
std::unique_ptr<TvoxProjectFile> ActivationSettingsDocument()
{
  auto document = std::make_unique<TvoxProjectFile>(QString());
  bool modified = false;
  const auto map = [&](const char *section, const char *key, const char *value) {
    document->SetMapSettingsSectionParameter<QString>(modified, QStringLiteral("World"), QString::fromLatin1(section),
                                                      QString::fromLatin1(key), QString::fromLatin1(value));
  };
  const auto view = [&](const char *section, const char *key, const char *value) {
    document->SetMapViewSettingsSectionParameter<QString>(modified, QStringLiteral("World"), QStringLiteral("Europe"),
                                                          QString::fromLatin1(section), QString::fromLatin1(key),
                                                          QString::fromLatin1(value));
  };
  map("Common", "Map.CoordinateSystem", "4326;");
  map("Common", "Map.CSWasSet", "True");
  map("Common", "Map.Mode", "gisDrag");
  map("Client", "Map.StartupVisibleExtent", "-20;30;40;70");
  map("Client", "Map.ShowScale", "True");
  map("Client", "Map.CoordinateDisplayType", "mcdtDegreeTenth");
  view("Client", "Map.StartupVisibleExtent", "-10;35;30;60");
  view("Client", "Map.ShowScale", "False");
  view("Common", "Map.Mode", "gisNothingLikeThis");  // matches no mode: the map's applies
  view("Common", "Map.UnitEPSG", "twelve");          // not an integer: the map's (default) applies
  return document;
}

} // namespace

TEST(MapOrViewActivationSettings, ViewFallsBackToItsMapAndTheMapToTheDefaults)
{
  const auto document = ActivationSettingsDocument();
  const TvoxMapOrViewActivationSettings defaults = ActivationBuiltInDefaults();

  TvoxMapOrViewActivationSettings map = defaults;
  map.MapCSWasSet = true;
  map.MapCoordinateSystem = QStringLiteral("4326;");
  map.MapMode = gisDrag;
  map.MapStartupVisibleExtent = QStringLiteral("-20;30;40;70");
  map.MapShowScale = true;
  map.MapCoordinateDisplayType = mcdtDegreeTenth;
  // An empty view name asks for the map's own settings.
  EXPECT_EQ(ReadActivationSettings(document.get(), QStringLiteral("World"), QString(), defaults), map);

  // Starting from the map's result covers the two spoilt texts of the view: its mode must still be
  // gisDrag and its unit still 9036.
  TvoxMapOrViewActivationSettings view = map;
  view.MapStartupVisibleExtent = QStringLiteral("-10;35;30;60");
  // The stored "False" has to win over the map's "True"; it is a value of its own and not a
  // missing one.
  view.MapShowScale = false;
  EXPECT_EQ(ReadActivationSettings(document.get(), QStringLiteral("World"), QStringLiteral("Europe"), defaults), view);

  // Names are the document's keys, compared without regard to case.
  EXPECT_EQ(ReadActivationSettings(document.get(), QStringLiteral("WORLD"), QStringLiteral("europe"), defaults), view);
}

TEST(MapOrViewActivationSettings, NothingToReadGivesTheDefaults)
{
  const auto document = ActivationSettingsDocument();
  const TvoxMapOrViewActivationSettings defaults = ActivationBuiltInDefaults();
  EXPECT_EQ(ReadActivationSettings(nullptr, QStringLiteral("World"), QString(), defaults), defaults);
  EXPECT_EQ(ReadActivationSettings(document.get(), QString(), QString(), defaults), defaults);
  // "Europe" exists, but under "World". A view is looked up inside the named map only, so an
  // unknown map ends at the defaults.
  EXPECT_EQ(ReadActivationSettings(document.get(), QStringLiteral("Nowhere"), QStringLiteral("Europe"), defaults),
            defaults);
}
