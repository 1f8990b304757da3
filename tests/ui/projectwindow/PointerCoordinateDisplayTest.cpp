/*
 * Checks the texts that show the pointer position on a map, and the rules for choosing their kind.
 * The read-out tests fill a TvoxPointerCoordinateSource, pass it to MapPointerCoordinateTexts with
 * a point, the WGS84 system and a decimal separator, and compare the two returned strings;
 * default-constructed texts stand for a cleared read-out. The two table tests at the end drive the
 * switching functions, which change the kind through a reference and return whether it ended up
 * different. No window is opened: the inputs are plain values and coordinate systems.
 */
#include "ui/projectwindow/voxPointerCoordinateDisplay.h"

#include "gis/core/GisDMS.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// EPSG 4326 is geographic WGS84 in degrees and 32633 is UTM zone 33N in metres, so reading one in
// the other takes a real projection step. The unknown system has no way to WGS84.
TGIS_CSCoordinateSystem *PointerWGS84() { return TGIS_CSFactory::ByEPSG(4326); }
TGIS_CSCoordinateSystem *PointerUtm33N() { return TGIS_CSFactory::ByEPSG(32633); }
TGIS_CSCoordinateSystem *PointerUnknownCS() { return GisCSUnknownCoordinateSystemInstance(); }

// A UTM 33N map around the fixture point, read out in the given kind.
TvoxPointerCoordinateSource PointerUtmSource(TMapCoordinateDisplayType type)
{
  TvoxPointerCoordinateSource source;
  source.MapCS = PointerUtm33N();
  source.FullExtent = {400000, 5500000, 600000, 5600000};
  source.ValidityExtent = source.MapCS->ValidityExtent();
  source.DisplayType = type;
  return source;
}

// PROJ 9.1.1: echo 500000 5566000 | cs2cs EPSG:32633 EPSG:4326 -f %.10f
constexpr TGIS_Point PointerUtmFixturePoint{500000, 5566000};
// Easting 500000 is the central meridian of zone 33, which is why the longitude is exactly 15.
constexpr double PointerFixtureLatitude = 50.2461556775;
constexpr double PointerFixtureLongitude = 15.0;

// Degrees, minutes and seconds (4 decimals) of a positive angle in degrees, as the read-out shows
// them: "%0*d° %02d' %07.4f\" H".
QString PointerDMSOf(double degrees, int degreeDigits, QChar hemisphere)
{
  // Rounding the total before splitting it lets a carry reach the minutes: 59.99999 seconds
  // becomes 1 minute 0 seconds and not "60.0000". For 50.2461556775 the total is 180886.1604,
  // which leaves 50 degrees, 14 minutes and 46.1604 seconds.
  const double totalSeconds = std::round(degrees * 3600.0 * 1e4) / 1e4;
  const int whole = int(totalSeconds / 3600.0);
  const int minutes = int((totalSeconds - whole * 3600.0) / 60.0);
  const double seconds = totalSeconds - whole * 3600.0 - minutes * 60.0;
  return QStringLiteral("%1° %2' %3\" %4")
      .arg(whole, degreeDigits, 10, QLatin1Char('0'))
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 7, 'f', 4, QLatin1Char('0'))
      .arg(hemisphere);
}

} // namespace

TEST(PointerCoordinateDisplay, NativeWithoutSystemSkipsTheValidityTest)
{
  // PixelSize is left untouched here, and native values then carry four decimals, so 12.34567
  // rounds to 12.3457.
  TvoxPointerCoordinateSource source;
  source.MapCS = PointerUnknownCS();
  source.FullExtent = {-1000, -1000, 1000, 1000};
  source.ValidityExtent = GisNoExtent();  // no map was ever measured: must not matter without a system
  source.DisplayType = mcdtNative;
  EXPECT_EQ(MapPointerCoordinateTexts(source, {12.34567, -0.5}, PointerWGS84(), QLatin1Char('.')),
            (TvoxPointerCoordinateTexts{QStringLiteral(" X: 12.3457"), QStringLiteral(" Y: -0.5000")}));
  // Borders of the full extent count as inside.
  EXPECT_EQ(MapPointerCoordinateTexts(source, {1000, -1000}, PointerWGS84(), QLatin1Char(',')),
            (TvoxPointerCoordinateTexts{QStringLiteral(" X: 1000,0000"), QStringLiteral(" Y: -1000,0000")}));
}

TEST(PointerCoordinateDisplay, ClearsOutsideTheMapOrItsValidityInEveryKind)
{
  for (const TMapCoordinateDisplayType type : {mcdtNone, mcdtNative, mcdtDegreeMinSec, mcdtDegreeTenth}) {
    const TvoxPointerCoordinateSource source = PointerUtmSource(type);
    // 399999 lies one metre west of the full extent, whose left edge is 400000.
    EXPECT_EQ(MapPointerCoordinateTexts(source, {399999, 5566000}, PointerWGS84(), QLatin1Char('.')),
              TvoxPointerCoordinateTexts{})
        << "outside the full extent, kind " << int(type);
    TvoxPointerCoordinateSource narrow = source;
    // 560000 is still inside the full extent, which reaches 600000, but beyond this narrowed
    // validity. For the kinds other than mcdtNone only the validity test can therefore clear the
    // texts.
    narrow.ValidityExtent = {450000, 5500000, 550000, 5600000};
    EXPECT_EQ(MapPointerCoordinateTexts(narrow, {560000, 5566000}, PointerWGS84(), QLatin1Char('.')),
              TvoxPointerCoordinateTexts{})
        << "outside the validity, kind " << int(type);
  }
  // The point passes both area tests here, so the empty result comes from the kind alone.
  EXPECT_EQ(MapPointerCoordinateTexts(PointerUtmSource(mcdtNone), PointerUtmFixturePoint, PointerWGS84(),
                                      QLatin1Char('.')),
            TvoxPointerCoordinateTexts{});
}

TEST(PointerCoordinateDisplay, DecimalDegreesHaveTheirFieldWidths)
{
  TvoxPointerCoordinateSource source;
  source.MapCS = PointerWGS84();
  source.FullExtent = {-180, -90, 180, 90};
  source.ValidityExtent = source.MapCS->ValidityExtent();
  source.DisplayType = mcdtDegreeTenth;
  const TvoxPointerCoordinateTexts texts =
      MapPointerCoordinateTexts(source, {19.5, 50.25}, PointerWGS84(), QLatin1Char('.'));
  // The widths fit the longest values, -180.00000000 with 13 characters and -90.00000000 with 12.
  // The numbers here have 11, so two spaces pad the longitude and one the latitude.
  EXPECT_EQ(texts.First, QStringLiteral(u"Lon: ") + QStringLiteral("19.50000000").rightJustified(13) + u'°');
  EXPECT_EQ(texts.Second, QStringLiteral(u"Lat: ") + QStringLiteral("50.25000000").rightJustified(12) + u'°');
}

// The numbers carry as many decimals as the map's scale needs for a tenth of a pixel, and no more:
// a point that reads 3.59800001 in float arithmetic shows 3.60 at a world scale.
TEST(PointerCoordinateDisplay, DecimalsFollowTheMapsScale)
{
  TvoxPointerCoordinateSource source;
  source.MapCS = PointerWGS84();
  source.FullExtent = {-180, -90, 180, 90};
  source.ValidityExtent = source.MapCS->ValidityExtent();
  const auto lon = [](const char *ANumber) { return QStringLiteral("Lon: ") + QString::fromLatin1(ANumber).rightJustified(13) + QChar(0xB0); };
  const auto lat = [](const char *ANumber) { return QStringLiteral("Lat: ") + QString::fromLatin1(ANumber).rightJustified(12) + QChar(0xB0); };
  // The map is in degrees, and so is PixelSize. A tenth of 0.33 is 0.033, which two decimals
  // resolve; 0.004 needs four, 1e-12 runs into the limit of eight, and 20 needs none. With minutes
  // and seconds the step counts in seconds: 1e-5 degrees are 0.036 seconds, whose tenth needs
  // three decimals.
  const struct
  {
    TMapCoordinateDisplayType Kind;
    double PixelSize;
    QString First;
    QString Second;
  } cases[] = {
      {mcdtDegreeTenth, 0.33, lon("3.60"), lat("45.10")},
      {mcdtDegreeTenth, 0.004, lon("3.5980"), lat("45.1000")},
      {mcdtDegreeTenth, 1e-12, lon("3.59800001"), lat("45.10000000")},
      {mcdtDegreeTenth, 20, lon("4"), lat("45")},
      {mcdtNative, 0.33, QStringLiteral(" X: 3.60"), QStringLiteral(" Y: 45.10")},
      {mcdtNative, 1e-5, QStringLiteral(" X: 3.598000"), QStringLiteral(" Y: 45.100000")},
      {mcdtNative, 5000, QStringLiteral(" X: 4"), QStringLiteral(" Y: 45")},
      {mcdtDegreeMinSec, 1e-5, QString::fromUtf16(u"003° 35' 52.800\" E"), QString::fromUtf16(u"45° 06' 00.000\" N")},
  };
  for (const auto &c : cases) {
    source.DisplayType = c.Kind;
    source.PixelSize = c.PixelSize;
    const TvoxPointerCoordinateTexts texts =
        MapPointerCoordinateTexts(source, {3.59800001, 45.1}, PointerWGS84(), QLatin1Char('.'));
    EXPECT_EQ(texts.First, c.First) << int(c.Kind) << " " << c.PixelSize;
    EXPECT_EQ(texts.Second, c.Second) << int(c.Kind) << " " << c.PixelSize;
  }
}

TEST(PointerCoordinateDisplay, DecimalCountsOfSteps)
{
  // The count is the smallest d for which 10^-d is not above a tenth of the step: 0.1 gives 0.01
  // and two decimals, 0.099 gives 0.0099 and already three. The second argument caps the count, as
  // 1e-30 shows; the third is the answer for a step that is zero, negative, NaN or infinite.
  const struct { double Step; int Decimals; } cases[] = {
      {0.33, 2}, {1.0, 1}, {0.1, 2}, {0.099, 3}, {9.9, 1}, {10, 0}, {12345, 0}, {1e-30, 8}, {0, 5}, {-1, 5},
      {std::nan(""), 5}, {INFINITY, 5},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PointerCoordinateDecimals(c.Step, 8, 5), c.Decimals) << c.Step;
}

TEST(PointerCoordinateDisplay, DegreesOfAProjectedPointMatchTheReference)
{
  const TvoxPointerCoordinateTexts dms =
      MapPointerCoordinateTexts(PointerUtmSource(mcdtDegreeMinSec), PointerUtmFixturePoint, PointerWGS84(),
                                QLatin1Char('.'));
  EXPECT_EQ(dms.First, PointerDMSOf(PointerFixtureLongitude, 3, QLatin1Char('E')));
  EXPECT_EQ(dms.Second, PointerDMSOf(PointerFixtureLatitude, 2, QLatin1Char('N')));

  const TvoxPointerCoordinateTexts comma =
      MapPointerCoordinateTexts(PointerUtmSource(mcdtDegreeMinSec), PointerUtmFixturePoint, PointerWGS84(),
                                QLatin1Char(','));
  // Only the separator may differ between the two calls. The next check makes sure there is one,
  // since without it the replacement would change nothing and this comparison would pass anyway.
  EXPECT_EQ(comma.Second, QString(dms.Second).replace(QLatin1Char('.'), QLatin1Char(',')));
  EXPECT_TRUE(comma.Second.contains(QLatin1Char(',')));

  const TvoxPointerCoordinateTexts tenth =
      MapPointerCoordinateTexts(PointerUtmSource(mcdtDegreeTenth), PointerUtmFixturePoint, PointerWGS84(),
                                QLatin1Char('.'));
  ASSERT_TRUE(tenth.Second.startsWith(QStringLiteral("Lat: ")));
  // mid(5) drops "Lat: ", chopped(1) the degree sign and trimmed() the padding. Eight decimals
  // round off at most 5e-9, which stays below the tolerance: 50.2461556775 shows as 50.24615568.
  EXPECT_NEAR(tenth.Second.mid(5).chopped(1).trimmed().toDouble(), PointerFixtureLatitude, 1e-8);
  EXPECT_NEAR(tenth.First.mid(5).chopped(1).trimmed().toDouble(), PointerFixtureLongitude, 1e-8);
}

TEST(PointerCoordinateDisplay, DegreeKindsNeedASystemThatReachesWGS84)
{
  TvoxPointerCoordinateSource source;
  source.MapCS = PointerUnknownCS();
  // The point {1, 1} lies inside this extent, so it is the missing way to WGS84 that empties the
  // texts.
  source.FullExtent = {-10, -10, 10, 10};
  for (const TMapCoordinateDisplayType type : {mcdtDegreeMinSec, mcdtDegreeTenth}) {
    source.DisplayType = type;
    EXPECT_EQ(MapPointerCoordinateTexts(source, {1, 1}, PointerWGS84(), QLatin1Char('.')),
              TvoxPointerCoordinateTexts{});
  }
}

TEST(PointerCoordinateDisplay, SteppingAndFittingToASystem)
{
  struct Case
  {
    TMapCoordinateDisplayType Start;
    TGIS_CSCoordinateSystem *CS;
    TGIS_CSCoordinateSystem *ViewerCS;
    bool Next;
    TMapCoordinateDisplayType Expected;
    bool Changed;
  };
  TGIS_CSCoordinateSystem *const utm = PointerUtm33N();
  TGIS_CSCoordinateSystem *const unknown = PointerUnknownCS();
  // Rows with Next step once through none, native, degrees-minutes-seconds, decimal degrees and
  // back to none, then fit the result; the others only fit. Native needs a map system, even an
  // unknown one. Degrees-minutes-seconds needs a map system that reaches WGS84, decimal degrees a
  // map system plus a viewer system that reaches it. A kind that does not fit drops to none
  // without trying the next one.
  const Case cases[] = {
      {mcdtNone, nullptr, nullptr, true, mcdtNone, false},          // native is fitted back to none
      {mcdtNone, utm, utm, true, mcdtNative, true},
      {mcdtNative, utm, utm, true, mcdtDegreeMinSec, true},
      {mcdtNative, unknown, unknown, true, mcdtNone, true},         // DMS needs a known system
      {mcdtDegreeMinSec, utm, utm, true, mcdtDegreeTenth, true},
      {mcdtDegreeTenth, utm, utm, true, mcdtNone, true},
      {mcdtDegreeTenth, nullptr, nullptr, true, mcdtNone, true},
      {mcdtNone, nullptr, nullptr, false, mcdtNone, false},
      {mcdtNative, nullptr, utm, false, mcdtNone, true},
      {mcdtNative, unknown, unknown, false, mcdtNative, false},
      {mcdtDegreeMinSec, unknown, utm, false, mcdtNone, true},
      {mcdtDegreeMinSec, utm, unknown, false, mcdtDegreeMinSec, false},
      {mcdtDegreeTenth, utm, unknown, false, mcdtNone, true},       // decimal degrees follow the viewer
      {mcdtDegreeTenth, unknown, utm, false, mcdtDegreeTenth, false},
      {mcdtDegreeTenth, nullptr, utm, false, mcdtNone, true},
  };
  for (const Case &c : cases) {
    TMapCoordinateDisplayType type = c.Start;
    // The result compares the final kind with the starting one, so a step that the fitting undoes
    // counts as no change.
    EXPECT_EQ(SwitchMapDisplayCoordinateSystemFieldForCS(type, c.CS, c.ViewerCS, PointerWGS84(), c.Next), c.Changed)
        << int(c.Start) << (c.Next ? " stepped" : " fitted");
    EXPECT_EQ(type, c.Expected) << int(c.Start) << (c.Next ? " stepped" : " fitted");
  }
}

TEST(PointerCoordinateDisplay, SteppingAndFittingToTheViewer)
{
  struct Case
  {
    TMapCoordinateDisplayType Start;
    bool AnySelected;
    bool ProjectOpen;
    TGIS_CSCoordinateSystem *ViewerCS;
    bool Next;
    TMapCoordinateDisplayType Expected;
    bool Changed;
  };
  TGIS_CSCoordinateSystem *const utm = PointerUtm33N();
  TGIS_CSCoordinateSystem *const unknown = PointerUnknownCS();
  // Without a selection the kind ends at none. With one, a degree kind that the viewer's system
  // cannot serve drops to native, unlike in the table above, where it drops to none. While no
  // project is open the fitting leaves the kind alone, even for an unknown system.
  const Case cases[] = {
      {mcdtDegreeMinSec, false, true, utm, false, mcdtNone, true},
      {mcdtNone, false, true, utm, true, mcdtNone, false},
      {mcdtDegreeMinSec, true, true, unknown, false, mcdtNative, true},
      {mcdtDegreeTenth, true, true, nullptr, false, mcdtNative, true},
      {mcdtDegreeMinSec, true, false, unknown, false, mcdtDegreeMinSec, false},
      {mcdtDegreeTenth, true, true, utm, false, mcdtDegreeTenth, false},
      {mcdtNative, true, true, unknown, true, mcdtNative, false},   // DMS fitted back to native
      {mcdtDegreeTenth, true, true, utm, true, mcdtNone, true},
      {mcdtNone, true, true, utm, true, mcdtNative, true},
  };
  for (const Case &c : cases) {
    TMapCoordinateDisplayType type = c.Start;
    EXPECT_EQ(SwitchMapDisplayCoordinateSystemFieldForViewer(type, c.AnySelected, c.ProjectOpen, c.ViewerCS,
                                                             PointerWGS84(), c.Next),
              c.Changed)
        << int(c.Start);
    EXPECT_EQ(type, c.Expected) << int(c.Start);
  }
}
