/*
 * Checks how a new coordinate system is carried into the stored settings of maps and views. The
 * tests fill a project document in memory, describe the map tree with entries that say which rows
 * are selected, collect the affected items from both, apply the target system to them and read the
 * document back. Collecting comes first because applying works on the collected items. Two tests
 * call the conversion of a single extent text directly. Message boxes go to a recorder in the
 * fixture, so a test can require a report or its absence.
 */
#include "ui/projectwindow/voxMapCoordinateSystemChange.h"

#include "app/voxMessageDialog.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "project/voxProjectFile.h"
#include "services/voxCoordinateSystemUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TGIS_CSCoordinateSystem *ChangeWGS84() { return TGIS_CSFactory::ByEPSG(4326); }
TGIS_CSCoordinateSystem *ChangeUtm33N() { return TGIS_CSFactory::ByEPSG(32633); }
TGIS_CSCoordinateSystem *ChangeWebMercator() { return TGIS_CSFactory::ByEPSG(3857); }

// PROJ 9.1.1, cs2cs -f %.6f EPSG:4326 EPSG:32633 and EPSG:3857, of the points that bound the
// converted extents below.
constexpr double UtmYAt48N15E = 5316300.224451;  // the 48th parallel on the central meridian
constexpr double MercatorXAt10E = 1113194.907933;
constexpr double MercatorXAt20E = 2226389.815865;
constexpr double MercatorYAt80N = 15538711.096309;
constexpr double MercatorYAt86_99N = 23211341.945192;
// These two mirror each other about zone 33's central meridian, 15 E, which has easting 500000:
// 276224.08 + 723775.92 = 1000000.
constexpr double UtmXAt48N12E = 276224.084603;
constexpr double UtmXAt48N18E = 723775.915397;
// Off the central meridian a parallel bows towards the pole, so the box 12..18 E, 48..54 N has its
// highest northing at its top corners but its lowest in the middle of its bottom edge, at 15 E.
// Converting the four corners alone would miss that minimum by far more than the tolerance of 1.
constexpr double UtmYAt54N12E = 5987687.710392;

class MapCoordinateSystemChange : public ::testing::Test
{
protected:
  void SetUp() override { Document = std::make_unique<TvoxProjectFile>(QString()); }

  void MapSetting(const QString &map, const QString &section, const QString &key, const QString &value)
  {
    // The setter demands a flag for "something changed"; these tests judge by the stored text
    // alone, so the flag is dropped.
    bool modified = false;
    Document->SetMapSettingsSectionParameter<QString>(modified, map, section, key, value);
  }
  void ViewSetting(const QString &map, const QString &view, const QString &section, const QString &key,
                   const QString &value)
  {
    bool modified = false;
    Document->SetMapViewSettingsSectionParameter<QString>(modified, map, view, section, key, value);
  }
  QString MapStored(const QString &map, const QString &section, const QString &key)
  {
    QString value;
    Document->GetMapSettingsSectionParameter<QString>(map, section, key, value, QStringLiteral("<none>"), true, false);
    return value;
  }
  QString ViewStored(const QString &map, const QString &view, const QString &section, const QString &key)
  {
    QString value;
    Document->GetMapViewSettingsSectionParameter<QString>(map, view, section, key, value, QStringLiteral("<none>"),
                                                          true, false);
    return value;
  }
  // The text holds XMin;YMin;XMax;YMax, so "12;48;18;54" becomes 12..18 in X and 48..54 in Y.
  TGIS_Extent StoredExtent(const QString &text)
  {
    TGIS_Extent extent{};
    StringToExtent(text, extent);
    return extent;
  }
  // Leaves the active map's name and the callbacks unset; a test that wants to hear them sets them
  // on the returned value before applying.
  TvoxCoordinateSystemChangeTarget Target(TGIS_CSCoordinateSystem *cs)
  {
    TvoxCoordinateSystemChangeTarget target;
    target.NewCS = cs;
    target.WGS84 = ChangeWGS84();
    return target;
  }

  std::unique_ptr<TvoxProjectFile> Document;
  // Records pile up during a test, so one that provokes a second report has to clear them before
  // counting again.
  TvoxMessageDialogRecorder Boxes;
};

} // namespace

// A map "N" and a view "N" of the map "M" are selected together. Telling items apart by their own
// name alone would merge the two and leave one extent in degrees.
TEST_F(MapCoordinateSystemChange, AViewNamedLikeAMapKeepsBothItems)
{
  MapSetting("N", "Common", "Map.CoordinateSystem", "4326;");
  MapSetting("N", "Client", "Map.StartupVisibleExtent", "12;48;18;54");
  MapSetting("M", "Common", "Map.CoordinateSystem", "4326;");
  // The view stores no system, so its degrees have to be read in the 4326 of its map "M".
  ViewSetting("M", "N", "Client", "Map.StartupVisibleExtent", "12;48;18;54");
  const std::vector<TvoxMapOrViewTreeEntry> tree = {
      {"M", "", false}, {"M", "N", true}, {"N", "", true}};

  const std::vector<TvoxCoordinateSystemChangeItem> items =
      CollectCoordinateSystemChangeItems(*Document, tree, QStringLiteral("0;"));
  ASSERT_EQ(items.size(), 2u);

  EXPECT_TRUE(ApplyCoordinateSystemToItems(*Document, items, Target(ChangeUtm33N())));
  // Both items began with the same degrees, so both must end with the same metres; one that was
  // passed over would still read 12;48;18;54.
  for (const QString &stored : {MapStored("N", "Client", "Map.StartupVisibleExtent"),
                                ViewStored("M", "N", "Client", "Map.StartupVisibleExtent")}) {
    const TGIS_Extent e = StoredExtent(stored);
    EXPECT_NEAR(e.XMin, UtmXAt48N12E, 1.0) << stored.toStdString();
    EXPECT_NEAR(e.XMax, UtmXAt48N18E, 1.0) << stored.toStdString();
    EXPECT_NEAR(e.YMin, UtmYAt48N15E, 1.0) << stored.toStdString();
    EXPECT_NEAR(e.YMax, UtmYAt54N12E, 1.0) << stored.toStdString();
  }
  EXPECT_EQ(MapStored("N", "Common", "Map.CoordinateSystem"), QStringLiteral("32633;"));
  // A selected view gets the system written into its own settings even though it had none before.
  EXPECT_EQ(ViewStored("M", "N", "Common", "Map.CoordinateSystem"), QStringLiteral("32633;"));
  EXPECT_EQ(MapStored("M", "Common", "Map.CoordinateSystem"), QStringLiteral("4326;"));  // not selected
  EXPECT_TRUE(Boxes.Records().empty());
}

// There is nothing to convert to in the unknown system, so an extent that follows the change
// becomes "0;0;0;0". Only the map is selected here; "Europe" is affected because it takes its
// system from the map.
TEST_F(MapCoordinateSystemChange, TheUnknownSystemResetsEveryAffectedStartupExtent)
{
  MapSetting("World", "Common", "Map.CoordinateSystem", "4326;");
  MapSetting("World", "Client", "Map.StartupVisibleExtent", "-20;30;40;70");
  ViewSetting("World", "Europe", "Client", "Map.StartupVisibleExtent", "-10;35;30;60");
  ViewSetting("World", "Own", "Common", "Map.CoordinateSystem", "32633;");
  ViewSetting("World", "Own", "Client", "Map.StartupVisibleExtent", "400000;5500000;600000;5600000");
  const std::vector<TvoxMapOrViewTreeEntry> tree = {
      {"World", "", true}, {"World", "Europe", false}, {"World", "Own", false}};

  const std::vector<TvoxCoordinateSystemChangeItem> items =
      CollectCoordinateSystemChangeItems(*Document, tree, QStringLiteral("0;"));
  ApplyCoordinateSystemToItems(*Document, items, Target(GisCSUnknownCoordinateSystemInstance()));

  EXPECT_EQ(MapStored("World", "Client", "Map.StartupVisibleExtent"), QStringLiteral("0;0;0;0"));
  EXPECT_EQ(ViewStored("World", "Europe", "Client", "Map.StartupVisibleExtent"), QStringLiteral("0;0;0;0"));
  // A view with a system of its own follows only when it is selected itself.
  EXPECT_EQ(ViewStored("World", "Own", "Client", "Map.StartupVisibleExtent"),
            QStringLiteral("400000;5500000;600000;5600000"));
  EXPECT_EQ(MapStored("World", "Common", "Map.CoordinateSystem"), QStringLiteral("0;"));
  // The inheriting view has its extent reset but gets no system of its own; a stored one would
  // detach it from later changes of the map.
  EXPECT_EQ(ViewStored("World", "Europe", "Common", "Map.CoordinateSystem"), QStringLiteral("<none>"));
}

TEST_F(MapCoordinateSystemChange, ExtentsAreClippedToTheNewValidityOrReset)
{
  // Web Mercator ends at 86.99 degrees of latitude.
  const TvoxCoordinateSystemChangeTarget target = Target(ChangeWebMercator());
  TGIS_CSCoordinateSystem *const mercator = ChangeWebMercator();

  // The box runs from 80 to 89 degrees and crosses the border at 86.99, so its lower edge and both
  // sides survive and only the top is cut.
  const TGIS_Extent partly =
      StoredExtent(ConvertedStartupExtentText("10;80;20;89", ChangeWGS84(), target, {}, false, mercator));
  EXPECT_NEAR(partly.XMin, MercatorXAt10E, 1.0);
  EXPECT_NEAR(partly.YMin, MercatorYAt80N, 1.0);
  EXPECT_NEAR(partly.XMax, MercatorXAt20E, 1.0);
  // Cut at the system's validity border, within metres of PROJ's 86.99 degrees.
  EXPECT_LE(partly.YMax, mercator->ValidityExtent().YMax);
  EXPECT_NEAR(partly.YMax, MercatorYAt86_99N, 10.0);
  EXPECT_TRUE(Boxes.Records().empty());

  // Wholly beyond the border: nothing of it can be converted, which is reported.
  EXPECT_EQ(ConvertedStartupExtentText("10;87,5;20;89", ChangeWGS84(), target, {}, false, mercator),
            QStringLiteral("0;0;0;0"));
  // The extent "10;87,5;20;89" starts above 86.99. It can be read, so the report speaks of the
  // conversion and not of an exception, as it does for unreadable text.
  ASSERT_EQ(Boxes.Records().size(), 1u);
  EXPECT_EQ(Boxes.Records()[0].Text, QStringLiteral("Can't convert extent. Please see the event log!"));
}

// Both the converter and the collector catch unreadable text themselves: each shows one box and
// returns a usable result instead of throwing.
TEST_F(MapCoordinateSystemChange, UnreadableTextsAreReportedAndFallBack)
{
  const TvoxCoordinateSystemChangeTarget target = Target(ChangeUtm33N());
  EXPECT_EQ(ConvertedStartupExtentText("a;b", ChangeWGS84(), target, {}, false, ChangeUtm33N()),
            QStringLiteral("0;0;0;0"));
  ASSERT_EQ(Boxes.Records().size(), 1u);
  EXPECT_EQ(Boxes.Records()[0].Text,
            QStringLiteral("Can't change coordinate system, because an exception occurred. Please see the event log!"));

  Boxes.Clear();
  MapSetting("Bad", "Common", "Map.CoordinateSystem", "garbage");
  MapSetting("Bad", "Client", "Map.StartupVisibleExtent", "1;2;3;4");
  // A map whose stored system cannot be read is left out of the items; it is not treated as having
  // the default system passed in.
  EXPECT_TRUE(CollectCoordinateSystemChangeItems(*Document, {{"Bad", "", true}}, QStringLiteral("0;")).empty());
  ASSERT_EQ(Boxes.Records().size(), 1u);
  EXPECT_EQ(Boxes.Records()[0].Text,
            QStringLiteral("Can't change coordinate system, because an exception occurred. Please see the event log!"));
}

TEST_F(MapCoordinateSystemChange, TheActiveItemHearsItsNewValuesAndProgressIsReported)
{
  MapSetting("World", "Common", "Map.CoordinateSystem", "4326;");
  MapSetting("World", "Client", "Map.StartupVisibleExtent", "-20;30;40;70");
  MapSetting("World", "Client", "Map.CoordinateDisplayType", "mcdtDegreeTenth");
  ViewSetting("World", "Europe", "Client", "Map.CoordinateDisplayType", "mcdtNative");
  const std::vector<TvoxMapOrViewTreeEntry> tree = {{"World", "", true}, {"World", "Europe", true}};
  TvoxCoordinateSystemChangeTarget target = Target(GisCSUnknownCoordinateSystemInstance());
  // No view name is set, so the active item is the map itself. "Europe" is changed too, but its
  // values must not reach the callbacks.
  target.ActiveMapName = QStringLiteral("World");
  QStringList heard;
  target.OnActiveStartupExtent = [&](const QString &extent) { heard << extent; };
  target.OnActiveCoordinateDisplayType = [&](TMapCoordinateDisplayType type) {
    heard << MapCoordinateDisplayTypeName(type);
  };
  std::vector<int> positions;
  // Packs position and end into one number, so step 1 of 2 gives 12 and step 2 of 2 gives 22; this
  // is unambiguous while the end has one digit.
  target.OnProgress = [&](int pos, int end, bool &) { positions.push_back(pos * 10 + end); };

  ApplyCoordinateSystemToItems(*Document, CollectCoordinateSystemChangeItems(*Document, tree, "0;"), target);

  // The extent is announced before the display type. A display in degrees cannot outlive the loss
  // of the system, so mcdtDegreeTenth falls to mcdtNone.
  EXPECT_EQ(heard, (QStringList{QStringLiteral("0;0;0;0"), QStringLiteral("mcdtNone")}));
  EXPECT_EQ(positions, (std::vector<int>{12, 22}));
  // Native needs a system only to exist: the view keeps its kind.
  EXPECT_EQ(ViewStored("World", "Europe", "Client", "Map.CoordinateDisplayType"), QStringLiteral("mcdtNative"));
}
