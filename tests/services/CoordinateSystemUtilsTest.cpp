/*
 * Checks the coordinate system helpers: turning systems and extents into text and back, choosing a
 * new system, converting extents, and handling path suffixes and connector escapes. Systems come
 * from the shared catalogue and are mostly compared by pointer, so many checks ask for the very
 * same object. The chooser dialog is a replaceable global function; the tests swap in scripted
 * answers for one scope and count the runs. Extent conversion is measured against corner points
 * read from a fixture file.
 */
#include "services/voxCoordinateSystemUtils.h"

#include "app/voxMessageDialog.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/Exception.h"
#include "tests/gis/cs/CsCatalogueRows.h"
#include "tests/gis/viewer/ViewerTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Gives the catalogue's own object, which the tests don't free. Repeated calls are expected to
// return the same pointer.
TGIS_CSCoordinateSystem *CsTextWgs84()
{
  return GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326);
}

// Replaces the chooser for one test and puts the previous one back.
class TScopedCsChooser
{
public:
  // The initializer saves the current chooser before the body overwrites it; the other way round
  // the destructor would restore the test's own.
  explicit TScopedCsChooser(TvoxCoordinateSystemChooser AChooser) : FPrevious(voxCoordinateSystemChooser())
  {
    voxCoordinateSystemChooser() = std::move(AChooser);
  }
  ~TScopedCsChooser() { voxCoordinateSystemChooser() = FPrevious; }

private:
  TvoxCoordinateSystemChooser FPrevious;
};

// A chooser that answers with the result and system given, counting its runs.
TvoxCoordinateSystemChooser AnsweringChooser(int AResult, TGIS_CSCoordinateSystem *AAnswer, int &ARuns)
{
  // Result and answer are copied into the function, but the counter is held by reference, so the
  // variable behind ARuns has to outlive the installed chooser.
  return [=, &ARuns](TGIS_CSCoordinateSystem *, const QString &, TGIS_CSCoordinateSystem *&AChosen) {
    ++ARuns;
    AChosen = AAnswer;
    return AResult;
  };
}

// The four values, for a readable failure.
std::string CsTextExtent(const TGIS_Extent &AExtent)
{
  return ExtentToString(AExtent).toStdString();
}

} // namespace

// Compares the printed forms, so a failure shows both extents readably. Being a macro, it reports
// the caller's line, and an extent written in braces needs parentheses around it, as its commas
// would otherwise split the arguments.
#define EXPECT_SAME_EXTENT(a, b) EXPECT_EQ(CsTextExtent(a), CsTextExtent(b))

TEST(CoordinateSystemUtils, CatalogueSystemsKeepTheirCodeAndOthersTheirWKT)
{
  // Both outputs start with wrong values, so the checks prove that they are written even for a
  // null system.
  int epsg = -1;
  QString wkt = QStringLiteral("stale");

  GetCoordinateSystemEPSGAndWKT(nullptr, epsg, wkt);
  EXPECT_EQ(epsg, 0);
  EXPECT_TRUE(wkt.isEmpty());

  GetCoordinateSystemEPSGAndWKT(GisCSUnknownCoordinateSystemInstance(), epsg, wkt);
  EXPECT_EQ(epsg, 0);
  EXPECT_TRUE(wkt.isEmpty());

  ASSERT_NE(CsTextWgs84(), nullptr);
  // Set again because the call before has emptied it; an untouched output would otherwise pass.
  wkt = QStringLiteral("stale");
  GetCoordinateSystemEPSGAndWKT(CsTextWgs84(), epsg, wkt);
  EXPECT_EQ(epsg, 4326);
  EXPECT_TRUE(wkt.isEmpty());

  // A system made at run time is kept by its text.
  for (const int code : {6999999, 7000000}) {
    // The two codes sit on either side of a limit. 6999999 is kept as a code with no text, while
    // 7000000 is written as code 0 with the full WKT.
    const TGIS_CSGeographicCoordinateSystem made(code, QStringLiteral("Made_GCS"), 6326, 8901, 9122);
    GetCoordinateSystemEPSGAndWKT(&made, epsg, wkt);
    EXPECT_EQ(epsg, code == 6999999 ? code : 0);
    EXPECT_EQ(wkt, code == 6999999 ? QString() : made.FullWKT());
  }
  // Holds the text of the last pass, the one with code 7000000.
  EXPECT_TRUE(wkt.startsWith(QStringLiteral("GEOGCS[")));
}

TEST(CoordinateSystemUtils, CoordinateSystemTextRoundTrips)
{
  // The text form is the code, a semicolon, then the WKT; when the code is enough, the part after
  // the semicolon stays empty.
  EXPECT_EQ(CoordinateSystemToString(CsTextWgs84()), QStringLiteral("4326;"));
  EXPECT_EQ(CoordinateSystemToString(GisCSUnknownCoordinateSystemInstance()), QStringLiteral("0;"));
  EXPECT_EQ(CoordinateSystemToString(nullptr), QStringLiteral("0;"));

  EXPECT_EQ(StringToCoordinateSystem(QStringLiteral("4326;")), CsTextWgs84());
  EXPECT_EQ(StringToCoordinateSystem(QStringLiteral("0;")), GisCSUnknownCoordinateSystemInstance());
  // A code that names a catalogue system wins over the text after it.
  EXPECT_EQ(StringToCoordinateSystem(QStringLiteral("4326;garbage")), CsTextWgs84());

  // A system that only a WKT defines joins the catalogue with an automatic code and comes back
  // through its WKT, not through that code.
  const QString wkt = QStringLiteral(
      "GEOGCS[\"Made_For_Text\",DATUM[\"D_Made\",SPHEROID[\"Made_Sphere\",6370000,0]],PRIMEM[\"Greenwich\",0],"
      "UNIT[\"Degree\",0.0174532925199433]]");
  TGIS_CSCoordinateSystem *made = TGIS_CSFactory::ByWKT(wkt);
  // Makes sure that the system got an automatic code, since this is what makes its text start with
  // 0.
  ASSERT_GE(made->EPSG(), 7000000);
  const QString text = CoordinateSystemToString(made);
  EXPECT_TRUE(text.startsWith(QStringLiteral("0;GEOGCS[")));
  // Pointer equality: reading the text has to find the system already registered, not build a
  // second one from the same WKT.
  EXPECT_EQ(StringToCoordinateSystem(text), made);
}

TEST(CoordinateSystemUtils, CoordinateSystemTextsThatDoNotConvert)
{
  // These have no semicolon or no whole number before it, so the code itself can't be read and a
  // conversion error is raised.
  for (const char *text : {"4326", "abc;", ";", "", "12.5;"}) {
    EXPECT_THROW(StringToCoordinateSystem(QString::fromLatin1(text)), EConvertError) << text;
  }
  for (const char *text : {"424242;", "6999999;"}) {
    // Here the code reads well but no system has it, which must give a plain Exception with the
    // full text in its message. The more specific EConvertError is caught first; otherwise the
    // general handler would take it too.
    try {
      StringToCoordinateSystem(QString::fromLatin1(text));
      ADD_FAILURE() << text;
    } catch (const EConvertError &) {
      ADD_FAILURE() << text;
    } catch (const Exception &error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Can't create coordinate system. ") + QString::fromLatin1(text));
    }
  }
}

TEST(CoordinateSystemUtils, ChoosingAMapSystem)
{
  TGIS_CSCoordinateSystem *wgs84 = CsTextWgs84();
  TGIS_CSCoordinateSystem *other = TGIS_CSFactory::ByEPSG(4267);
  ASSERT_NE(other, wgs84);
  TvoxMessageDialogRecorder boxes;

  struct TCase
  {
    const char *What;
    int ChooserResult;
    TGIS_CSCoordinateSystem *Answer;
    const char *Confirm;
    int Expected;
    TGIS_CSCoordinateSystem *ExpectedCS;
    size_t ExpectedBoxes;
  };
  // The first two cases offer another system along with a result that is not OK, to show that the
  // answer is then ignored. Picking the current system counts as a cancel and asks nothing, even
  // with a question given. An empty question means that the change is taken without asking.
  const TCase cases[] = {
      {"cancelled", mrCancel, other, "", mrCancel, wgs84, 0},
      {"other result passes", mrAbort, other, "", mrAbort, wgs84, 0},
      {"same system, no question", mrOk, wgs84, "Change?", mrCancel, wgs84, 0},
      {"taken at once", mrOk, other, "", mrOk, other, 0},
      // The recorder answers with the default button, Cancel.
      {"confirmation declined", mrOk, other, "Change?", mrCancel, wgs84, 1},
  };
  for (const TCase &c : cases) {
    boxes.Clear();
    int runs = 0;
    // Made anew in each pass after the counter it refers to, so it is destroyed first and the
    // previous chooser is back before the next case.
    TScopedCsChooser chooser(AnsweringChooser(c.ChooserResult, c.Answer, runs));
    TGIS_CSCoordinateSystem *cs = wgs84;
    EXPECT_EQ(ChooseCoordinateSystem(cs, QString::fromLatin1(c.Confirm)), c.Expected) << c.What;
    EXPECT_EQ(cs, c.ExpectedCS) << c.What;
    EXPECT_EQ(runs, 1) << c.What;
    ASSERT_EQ(boxes.Records().size(), c.ExpectedBoxes) << c.What;
    if (c.ExpectedBoxes) {
      EXPECT_EQ(boxes.Records()[0].Text, QStringLiteral("Change?"));
      EXPECT_EQ(boxes.Records()[0].DlgType, mtWarning);
      // Cancel is the default, so closing the warning without thought keeps the old system.
      EXPECT_EQ(boxes.Records()[0].DefaultButton, TMsgDlgButtons(mbCancel));
    }
  }

  // No system: nothing to choose from.
  int runs = 0;
  TScopedCsChooser chooser(AnsweringChooser(mrOk, other, runs));
  TGIS_CSCoordinateSystem *none = nullptr;
  // With no current system the chooser is not even run, and the result is a cancel.
  EXPECT_EQ(ChooseCoordinateSystem(none, QString()), mrCancel);
  EXPECT_EQ(runs, 0);
}

TEST(CoordinateSystemUtils, ChangingALayerSystemComparesObjects)
{
  TvoxMessageDialogRecorder boxes;
  TGIS_CSCoordinateSystem *wgs84 = CsTextWgs84();
  TGIS_CSCoordinateSystem *nad27 = TGIS_CSFactory::ByEPSG(4267);
  // Another object of the same code: the same system for a map, a different one for a layer.
  TGIS_CSGeographicCoordinateSystem twin(4326, QStringLiteral("WGS_84_Twin"), 6326, 8901, 9122);
  // The chooser below reads this variable by reference, so assigning to it later changes the next
  // answer.
  TGIS_CSCoordinateSystem *answer = &twin;
  int runs = 0;
  TScopedCsChooser chooser([&](TGIS_CSCoordinateSystem *, const QString &, TGIS_CSCoordinateSystem *&AChosen) {
    ++runs;
    AChosen = answer;
    return int(mrOk);
  });

  TGIS_CSCoordinateSystem *cs = wgs84;
  // For a map the code decides: the twin is also 4326, so nothing changes and the result is a
  // cancel.
  EXPECT_EQ(ChooseCoordinateSystem(cs, QString()), mrCancel);
  EXPECT_EQ(cs, wgs84);

  TTestLayer layer(QStringLiteral("layer"));
  layer.SetCS(wgs84);
  // The layer compares pointers, so the twin counts as a change and gives mrOk. Even so, CS()
  // still returns the catalogue object afterwards, as the check after the declined change shows.
  EXPECT_EQ(TGIS_LayerAbstractHelper::voxChangeCoordinateSystem(layer, QString()), mrOk);

  answer = nad27;
  // With a question the recorder declines by its default button, so the layer keeps its system and
  // one box is recorded.
  EXPECT_EQ(TGIS_LayerAbstractHelper::voxChangeCoordinateSystem(layer, QStringLiteral("Change?")), mrCancel);
  EXPECT_EQ(layer.CS(), wgs84);
  EXPECT_EQ(boxes.Records().size(), 1u);

  // The layer's present object is no change, so no second question is asked.
  answer = layer.CS();
  EXPECT_EQ(TGIS_LayerAbstractHelper::voxChangeCoordinateSystem(layer, QStringLiteral("Change?")), mrCancel);
  EXPECT_EQ(boxes.Records().size(), 1u);

  answer = nad27;
  EXPECT_EQ(TGIS_LayerAbstractHelper::voxChangeCoordinateSystem(layer, QString()), mrOk);
  EXPECT_EQ(layer.CS(), nad27);
  // One choice for the map and four for the layer; the chooser ran each time, also where nothing
  // changed.
  EXPECT_EQ(runs, 5);
}

TEST(CoordinateSystemUtils, WithoutAChooserTheChoiceIsCancelled)
{
  TvoxMessageDialogRecorder boxes;
  // Installs an empty chooser. Choosing then has to end as a silent cancel, not as a call into
  // nothing.
  const TScopedCsChooser none{TvoxCoordinateSystemChooser()};
  TGIS_CSCoordinateSystem *cs = CsTextWgs84();
  EXPECT_EQ(ChooseCoordinateSystem(cs, QString()), mrCancel);
  EXPECT_EQ(cs, CsTextWgs84());
  EXPECT_TRUE(boxes.Records().empty());
}

TEST(CoordinateSystemUtils, ExtentConversionMatchesTheReference)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/services/ExtentCorners.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  std::map<int, TGIS_Extent> expected;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    // A line has five fields: the first is the code of the target system and the last two are the
    // x and y of a converted point. The two in between are not used here.
    const QStringList v = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(v.size(), 5);
    const int code = v[0].toInt();
    const double x = v[3].toDouble();
    const double y = v[4].toDouble();
    // The first point of a code starts the extent as a single point. Starting from zeros would
    // stretch the extent to the origin.
    auto [it, added] = expected.try_emplace(code, TGIS_Extent{x, y, x, y});
    it->second = GisExtentUnion(it->second, TGIS_Extent{x, y, x, y});
  }
  // Guards against a fixture that read as empty, with which the loop below would check nothing and
  // still pass.
  ASSERT_EQ(expected.size(), 2u);

  TGIS_CSCoordinateSystem *wgs84 = CsTextWgs84();
  const TGIS_Extent degrees{15, 45, 20, 50};
  for (const auto &[code, reference] : expected) {
    TGIS_CSCoordinateSystem *target = EnsureRow(code);
    ASSERT_NE(target, nullptr) << code;
    TGIS_Extent result{};
    // The target system comes first and the source second. The last argument turns clipping to the
    // target's validity extent on or off.
    ConvertExtentToCoordinateSystem(target, wgs84, degrees, result, false);
    EXPECT_EQ(target->Error(), 0) << code;
    // The tolerance is a thousandth of the target's own unit, not of a degree.
    EXPECT_NEAR(result.XMin, reference.XMin, 1e-3) << code;
    EXPECT_NEAR(result.YMin, reference.YMin, 1e-3) << code;
    EXPECT_NEAR(result.XMax, reference.XMax, 1e-3) << code;
    EXPECT_NEAR(result.YMax, reference.YMax, 1e-3) << code;

    // Clipped, the result stays inside the target's validity extent.
    TGIS_Extent clipped{};
    ConvertExtentToCoordinateSystem(target, wgs84, degrees, clipped, true);
    // Clipping must equal cutting the unclipped result, so it works on converted values and not on
    // the source degrees.
    EXPECT_SAME_EXTENT(clipped, GisExtentIntersection(target->ValidityExtent(), result)) << code;
  }
}

TEST(CoordinateSystemUtils, ExtentConversionWithTheUnknownSystem)
{
  TGIS_CSCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  TGIS_CSCoordinateSystem *wgs84 = CsTextWgs84();
  const TGIS_Extent extent{100, 50, 300, 60};
  TGIS_Extent result{};

  // The call is made twice: this one proves that it throws, the next one reads the message.
  // Without this line a call that did not throw would slip past the try block.
  EXPECT_THROW(ConvertExtentToCoordinateSystem(unknown, nullptr, extent, result, false), Exception);
  try {
    ConvertExtentToCoordinateSystem(unknown, nullptr, extent, result, false);
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Missing coordinate system!"));
  }

  // With the unknown system as target the numbers pass through as they are, even with clipping on.
  ConvertExtentToCoordinateSystem(unknown, wgs84, extent, result, true);
  EXPECT_SAME_EXTENT(result, extent);
  // An unknown source is read as if it were already in the target system. Unclipped, it keeps an
  // XMax of 300; clipped below, it is cut back to the edge of the validity extent.
  ConvertExtentToCoordinateSystem(wgs84, unknown, extent, result, false);
  EXPECT_SAME_EXTENT(result, extent);
  ConvertExtentToCoordinateSystem(wgs84, unknown, extent, result, true);
  EXPECT_SAME_EXTENT(result, GisExtentIntersection(wgs84->ValidityExtent(), extent));
  EXPECT_EQ(result.XMax, wgs84->ValidityExtent().XMax);
  // Outside the validity extent altogether: the all-zero extent.
  ConvertExtentToCoordinateSystem(wgs84, unknown, TGIS_Extent{500, 500, 600, 600}, result, true);
  EXPECT_SAME_EXTENT(result, (TGIS_Extent{0, 0, 0, 0}));
}

TEST(CoordinateSystemUtils, SystemsSharingAMap)
{
  TGIS_CSCoordinateSystem *wgs84 = CsTextWgs84();
  TGIS_CSCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  TGIS_CSCoordinateSystem *utm = EnsureRow(32633);
  ASSERT_NE(utm, nullptr);

  // Sharing needs two systems; a null one is refused here and by the compatibility check below.
  EXPECT_FALSE(CanShareMapCoordinateSystem(wgs84, nullptr));
  // The unknown system shares with a known one from either side, whichever is given first.
  EXPECT_TRUE(CanShareMapCoordinateSystem(wgs84, unknown));
  EXPECT_TRUE(CanShareMapCoordinateSystem(unknown, utm));
  EXPECT_TRUE(CanShareMapCoordinateSystem(wgs84, utm));
  // The same code cannot convert: not sharing, yet compatible as the same system.
  EXPECT_FALSE(CanShareMapCoordinateSystem(wgs84, wgs84));
  EXPECT_TRUE(IsCoordinateSystemCompatible(wgs84, wgs84));
  EXPECT_TRUE(IsCoordinateSystemCompatible(wgs84, utm));
  EXPECT_FALSE(IsCoordinateSystemCompatible(wgs84, nullptr));
}

TEST(CoordinateSystemUtils, ExtentText)
{
  // The decimal mark is a comma, which is why the values are separated by semicolons. Whole
  // numbers get no decimals, and 1e20 is written as 1E20.
  EXPECT_EQ(ExtentToString(TGIS_Extent{1.5, -2, 3, 4}), QStringLiteral("1,5;-2;3;4"));
  EXPECT_EQ(ExtentToString(TGIS_Extent{0, 0, 0, 0}), QStringLiteral("0;0;0;0"));
  EXPECT_EQ(ExtentToString(TGIS_Extent{1234567.125, -0.25, 1e20, 2}), QStringLiteral("1234567,125;-0,25;1E20;2"));

  TGIS_Extent extent{};
  StringToExtent(QStringLiteral("1,5;-2;3;4"), extent);
  EXPECT_SAME_EXTENT(extent, (TGIS_Extent{1.5, -2, 3, 4}));
  // Quotes around single values are taken off before the conversion.
  StringToExtent(QStringLiteral("\"1,5\";-2;\"3\";4"), extent);
  EXPECT_SAME_EXTENT(extent, (TGIS_Extent{1.5, -2, 3, 4}));
  // Long fractions and a very small value, to check that a trip through text keeps the extent the
  // same by GisIsSameExtent.
  const TGIS_Extent odd{-123.456789012345, 1e-7, 98765.4321, 3};
  StringToExtent(ExtentToString(odd), extent);
  EXPECT_TRUE(GisIsSameExtent(extent, odd)) << CsTextExtent(extent);

  // The number of items is checked before the numbers themselves. In the last text the quoted
  // semicolon does not separate, so it has three items and not four.
  for (const char *text : {"1;2;3", "1;2;3;4;5", "", "\"1;2\";3;4"}) {
    try {
      StringToExtent(QString::fromLatin1(text), extent);
      ADD_FAILURE() << text;
    } catch (const EConvertError &) {
      ADD_FAILURE() << text;
    } catch (const Exception &error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Wrong string item count!")) << text;
    }
  }
  // Four items each, so the count passes and the conversion fails: a point is not the decimal
  // mark, a is no number, and the last text ends in an empty item.
  for (const char *text : {"1.5;2;3;4", "a;2;3;4", "1;2;3;"}) {
    EXPECT_THROW(StringToExtent(QString::fromLatin1(text), extent), EConvertError) << text;
  }
  EXPECT_SAME_EXTENT(DefaultDialogExtent(), (TGIS_Extent{-1000, -1000, 1000, 1000}));
}

TEST(CoordinateSystemUtils, PathSuffixes)
{
  struct TCase
  {
    const char *Path;
    bool Ogr, Gdal, True, False;
    const char *WithoutDriver;
    const char *WithoutFlag;
  };
  // A suffix counts at the very end of the path, with its question mark and in either case:
  // a?OGR.shp has none, and neither has a bare ogr. Each remove function takes off its own pair
  // and leaves the other, so a.shp?true keeps its flag when the driver suffix is removed.
  const TCase cases[] = {
      {"?ogr", true, false, false, false, "", "?ogr"},
      {"ogr", false, false, false, false, "ogr", "ogr"},
      {"a.shp?OGR", true, false, false, false, "a.shp", "a.shp?OGR"},
      {"a.tif?Gdal", false, true, false, false, "a.tif", "a.tif?Gdal"},
      {"a.shp?true", false, false, true, false, "a.shp?true", "a.shp"},
      {"layer?false", false, false, false, true, "layer?false", "layer"},
      {"a?OGR.shp", false, false, false, false, "a?OGR.shp", "a?OGR.shp"},
      {"", false, false, false, false, "", ""},
  };
  for (const TCase &c : cases) {
    const QString path = QString::fromLatin1(c.Path);
    EXPECT_EQ(HasOGRSuffix(path), c.Ogr) << c.Path;
    EXPECT_EQ(HasGDALSuffix(path), c.Gdal) << c.Path;
    EXPECT_EQ(HasTrueSuffix(path), c.True) << c.Path;
    EXPECT_EQ(HasFalseSuffix(path), c.False) << c.Path;
    EXPECT_EQ(RemoveOGRGDALSuffix(path), QString::fromLatin1(c.WithoutDriver)) << c.Path;
    EXPECT_EQ(RemoveTrueFalseSuffix(path), QString::fromLatin1(c.WithoutFlag)) << c.Path;
  }
  // The second argument decides whether the question mark is returned with the flag. The flag
  // comes back in capitals, and an unknown word gives an empty text.
  EXPECT_EQ(GetTrueFalseSuffix(QStringLiteral("x?True"), false), QStringLiteral("TRUE"));
  EXPECT_EQ(GetTrueFalseSuffix(QStringLiteral("x?false"), true), QStringLiteral("?FALSE"));
  EXPECT_EQ(GetTrueFalseSuffix(QStringLiteral("x?maybe"), true), QString());
}

TEST(CoordinateSystemUtils, ConnectorEscaping)
{
  // Backslashes are doubled, and a carriage return with line feed becomes a backslash and the
  // letter n.
  EXPECT_EQ(EscapeTextForConnector(QStringLiteral("C:\\maps\\a.db\r\nnext")), QStringLiteral("C:\\\\maps\\\\a.db\\nnext"));
  // A lone line feed is no line break of a connector text.
  EXPECT_EQ(EscapeTextForConnector(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
  // Four backslashes end as one, not two, so a run is reduced until no pair is left. In the next
  // line three become one, and the single one before c stays.
  EXPECT_EQ(CollapseDoubleBackslashes(QStringLiteral("\\\\\\\\")), QStringLiteral("\\"));
  EXPECT_EQ(CollapseDoubleBackslashes(QStringLiteral("a\\\\\\b\\c")), QStringLiteral("a\\b\\c"));
  // Collapsing undoes the escape for a single backslash. By the rule above, a run of two in the
  // source would come back as one.
  EXPECT_EQ(CollapseDoubleBackslashes(EscapeTextForConnector(QStringLiteral("x\\y"))), QStringLiteral("x\\y"));
}
