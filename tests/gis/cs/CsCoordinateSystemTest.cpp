#include "gis/core/GisCodePages.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsUnknown.h"

#include "platform/rtl/Exception.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NumericConstants.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

namespace {


TGIS_CSGeographicCoordinateSystem *GeographicSystemByEpsg(int32_t _epsg)
{
  return GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_epsg);
}

// A system whose way to and from the pivot fails with a given code, as a projection does for a point
// outside its domain; a code of 0 lets points through as WGS 84 radians.
class TFailingSystem final : public TGIS_CSCoordinateSystem
{
public:
  TFailingSystem(int32_t _epsg, int32_t _failure)
      : TGIS_CSCoordinateSystem(_epsg, QStringLiteral("Failing")), FFailure(_failure)
  {
  }

  void ToWGS3D_Ref(TGIS_Point3D &) override { FError = FFailure; }
  void FromWGS3D_Ref(TGIS_Point3D &) override { FError = FFailure; }
  TGIS_Extent ExtentFromWGS(const TGIS_Extent &_extent) override
  {
    FError = FFailure;
    return _extent;
  }
  TGIS_Extent ExtentToWGS(const TGIS_Extent &_extent) override
  {
    FError = FFailure;
    return _extent;
  }

private:
  int32_t FFailure;
};

// A system with a fixed WKT text.
class TTextSystem final : public TGIS_CSCoordinateSystem
{
public:
  explicit TTextSystem(QString _text) : TGIS_CSCoordinateSystem(-1, QStringLiteral("Text")), FText(std::move(_text)) {}

protected:
  QString GetFullWKT() const override { return FText; }

private:
  QString FText;
};

QByteArray ReadAll(const QString &_path)
{
  QFile file(_path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

void ExpectSystemExtent(const TGIS_Extent &_actual, const TGIS_Extent &_expected, double _tolerance = 0)
{
  EXPECT_NEAR(_actual.XMin, _expected.XMin, _tolerance);
  EXPECT_NEAR(_actual.YMin, _expected.YMin, _tolerance);
  EXPECT_NEAR(_actual.XMax, _expected.XMax, _tolerance);
  EXPECT_NEAR(_actual.YMax, _expected.YMax, _tolerance);
}

} // namespace

TEST(CsCoordinateSystem, SameAndConvertible)
{
  TGIS_CSCoordinateSystem *wgs = GeographicSystemByEpsg(4326);
  TGIS_CSCoordinateSystem *etrs = GeographicSystemByEpsg(4258);
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  TGIS_CSUnknownCoordinateSystem otherUnknown(0, QStringLiteral("Other"));

  EXPECT_FALSE(wgs->IsSame(nullptr));
  EXPECT_TRUE(wgs->IsSame(wgs));
  EXPECT_FALSE(wgs->IsSame(etrs));
  EXPECT_TRUE(unknown->IsSame(&otherUnknown));  // two systems of code 0
  EXPECT_TRUE(unknown->IsSame(GisCSUnknownCoordinateSystemInstance()));

  EXPECT_FALSE(wgs->CanConvert(nullptr));
  EXPECT_FALSE(wgs->CanConvert(wgs));
  EXPECT_TRUE(wgs->CanConvert(etrs));
  EXPECT_FALSE(wgs->CanConvert(unknown));
  EXPECT_FALSE(unknown->CanConvert(wgs));

  EXPECT_TRUE(wgs->CanConvertEx(etrs));
  EXPECT_TRUE(wgs->CanConvertEx(wgs));
  EXPECT_FALSE(wgs->CanConvertEx(unknown));
  EXPECT_FALSE(wgs->CanConvertEx(nullptr));
}

TEST(CsCoordinateSystem, NothingConvertsWithTheUnknownSystemOrWithinOneCode)
{
  TGIS_CSCoordinateSystem *osgb = GeographicSystemByEpsg(4277);
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  TFailingSystem failing(4277, 100);  // the same code as OSGB 1936: nothing is asked of it
  const TGIS_Point p{-0.1276, 51.5072};
  const TGIS_Point3D p3{-0.1276, 51.5072, 12, 7};

  struct Case
  {
    TGIS_CSCoordinateSystem *Self;
    TGIS_CSCoordinateSystem *Other;
  };
  for (const Case &c : {Case{osgb, unknown}, Case{unknown, osgb}, Case{osgb, &failing}, Case{&failing, osgb},
                        Case{osgb, nullptr}, Case{unknown, unknown}}) {
    c.Self->FromCS(nullptr, p);  // leaves Error as it is
    const int32_t before = c.Self->Error();
    EXPECT_EQ(c.Self->FromCS(c.Other, p).X, p.X);
    EXPECT_EQ(c.Self->ToCS(c.Other, p).Y, p.Y);
    const TGIS_Point3D r = c.Self->FromCS3D(c.Other, p3);
    EXPECT_EQ(r.Z, 12);
    EXPECT_EQ(r.M, 7);
    EXPECT_EQ(c.Self->ToCS3D(c.Other, p3).X, p3.X);
    EXPECT_EQ(c.Self->Error(), before);
  }
  EXPECT_EQ(failing.Error(), 0);
}

TEST(CsCoordinateSystem, FailuresOfTheOtherSystemReachError)
{
  TGIS_CSCoordinateSystem *wgs = GeographicSystemByEpsg(4326);
  TFailingSystem failing(7654321, 100);

  wgs->FromCS(&failing, {1, 2});
  EXPECT_EQ(wgs->Error(), 100);
  // The target's failure is taken over by ToCS.
  wgs->ToCS(&failing, {1, 2});
  EXPECT_EQ(wgs->Error(), 100);

  // A failure of a source system's own step stays with it, whatever the target holds.
  failing.ToCS(wgs, {1, 2});
  EXPECT_EQ(failing.Error(), 100);

  // An earlier failure is never taken for one of the next conversion (ETRS89 and WGS 84 agree within
  // the millimetres of the datum step).
  const TGIS_Point r = wgs->FromCS(GeographicSystemByEpsg(4258), {10, 50});
  EXPECT_EQ(wgs->Error(), 0);
  EXPECT_NEAR(r.X, 10, 1e-7);
  wgs->FromCS(&failing, {1, 2});
  EXPECT_NEAR(wgs->ToCS(GeographicSystemByEpsg(4258), {10, 50}).Y, 50, 1e-7);
  EXPECT_EQ(wgs->Error(), 0);
}

TEST(CsCoordinateSystem, ExtentsBetweenSystems)
{
  TGIS_CSCoordinateSystem *wgs = GeographicSystemByEpsg(4326);
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  const TGIS_Extent box{1, 2, 3, 4};

  // Short cuts, with Error cleared.
  ExpectSystemExtent(wgs->ExtentFromCS(unknown, box), box);
  ExpectSystemExtent(wgs->ExtentToCS(wgs, box), box);
  EXPECT_EQ(wgs->Error(), 0);

  // The whole world is the whole globe of the target.
  ExpectSystemExtent(wgs->ExtentFromCS(GeographicSystemByEpsg(4258), GisWholeWorldExtent()), {-180, -90, 180, 90}, 1e-12);
  ExpectSystemExtent(GeographicSystemByEpsg(4258)->ExtentToCS(wgs, GisWholeWorldExtent()), {-180, -90, 180, 90}, 1e-12);

  // A pivot extent reaching past the globe is taken as the globe.
  ExpectSystemExtent(wgs->ExtentFromCS(GeographicSystemByEpsg(4258), {-200, -10, 10, 10}), {-180, -90, 180, 90}, 1e-12);
  ExpectSystemExtent(GeographicSystemByEpsg(4258)->ExtentToCS(wgs, {-10, -10, 10, 95}), {-180, -90, 180, 90}, 1e-12);

  // An ordinary extent goes corner by corner (ETRS89 and WGS 84 agree within millimetres).
  ExpectSystemExtent(wgs->ExtentFromCS(GeographicSystemByEpsg(4258), {5, 45, 15, 55}), {5, 45, 15, 55}, 1e-7);

  // Failures of either side.
  TFailingSystem failing(7654322, 103);
  wgs->ExtentFromCS(&failing, box);
  EXPECT_EQ(wgs->Error(), 103);
  wgs->ExtentToCS(&failing, box);
  EXPECT_EQ(wgs->Error(), 103);
  failing.ExtentToCS(wgs, box);
  EXPECT_EQ(failing.Error(), 103);
  // The whole world asks nothing of this system's own step.
  failing.ExtentToCS(wgs, GisWholeWorldExtent());
  EXPECT_EQ(failing.Error(), 0);
}

TEST(CsCoordinateSystem, Distances)
{
  TGIS_CSCoordinateSystem *wgs = GeographicSystemByEpsg(4326);
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();

  // One degree along the equator on WGS 84.
  EXPECT_NEAR(wgs->Distance({0, 0}, {1, 0}), 111319.49, 0.01);
  EXPECT_EQ(wgs->Distance({0, 0}, {0, 0}), 0);

  // The same place given in OSGB 1936 and in WGS 84 (PROJ's position of the OSGB point).
  EXPECT_LT(wgs->DistanceFromCS(GeographicSystemByEpsg(4277), {-0.1276, 51.5072}, wgs, {-0.129206316056, 51.507710346513}), 0.01);

  EXPECT_EQ(unknown->Distance({0, 0}, {1, 0}), -1);
  EXPECT_EQ(wgs->DistanceFromCS(wgs, {0, 0}, nullptr, {1, 0}), -1);
  EXPECT_EQ(wgs->DistanceFromCS(nullptr, {0, 0}, wgs, {1, 0}), -1);
  EXPECT_EQ(wgs->DistanceFromCS(wgs, {0, 0}, unknown, {1, 0}), -1);

  TFailingSystem failing(7654323, 100);
  EXPECT_EQ(wgs->DistanceFromCS(wgs, {0, 0}, &failing, {1, 0}), GIS_CS_DISTANCE_FAILED);
  EXPECT_EQ(wgs->Error(), 100);
  EXPECT_NEAR(wgs->Distance({0, 0}, {1, 0}), 111319.49, 0.01);
  EXPECT_EQ(wgs->Error(), 0);
}

TEST(CsCoordinateSystem, PrettyWKT)
{
  EXPECT_EQ(TTextSystem(QStringLiteral("GEOGCS[\"A\",UNIT[\"B\",1]]")).PrettyWKT(),
            QStringLiteral("GEOGCS[\r\n    \"A\",\r\n    UNIT[\r\n      \"B\",\r\n      1\r\n    ]\r\n  ]"));
  // Commas inside quoted names break lines too; depth below 0 has no indent.
  EXPECT_EQ(TTextSystem(QStringLiteral("A[\"x,y\"]]")).PrettyWKT(),
            QStringLiteral("A[\r\n    \"x,\r\n    y\"\r\n  ]\r\n]"));
  EXPECT_EQ(GisCSUnknownCoordinateSystemInstance()->PrettyWKT(), QStringLiteral("UNKNOWN"));
}

TEST(CsCoordinateSystem, WKTFilesAreAnsiWithCrLf)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("layer.prj"));

  GisCSUnknownCoordinateSystemInstance()->SaveAsWKTFile(path);
  EXPECT_EQ(ReadAll(path), QByteArray("UNKNOWN\r\n"));

  // The file is replaced; lines end with CR LF; text goes out in the ANSI code page without a mark.
  ASSERT_EQ(GisSystemCodePage(), 1252);
  TTextSystem text(QStringLiteral("GEOGCS[\"Syst\u00e8me\"]"));
  text.SaveAsWKTFile(path);
  EXPECT_EQ(ReadAll(path), QByteArray("GEOGCS[\"Syst\xe8me\"]\r\n"));
  text.SaveAsPrettyWKTFile(path);
  EXPECT_EQ(ReadAll(path), QByteArray("GEOGCS[\r\n    \"Syst\xe8me\"\r\n  ]\r\n"));

  EXPECT_THROW(text.SaveAsWKTFile(dir.filePath(QStringLiteral("missing/layer.prj"))), Exception);

  // A failed write raises and keeps the old file whole.
  const QByteArray before = ReadAll(path);
  {
    const TFileSizeLimit limit(8);
    EXPECT_THROW(text.SaveAsWKTFile(path), Exception);
    EXPECT_THROW(text.SaveAsPrettyWKTFile(path), Exception);
  }
  EXPECT_EQ(ReadAll(path), before);
}

TEST(CsUnknownCoordinateSystem, SharedInstance)
{
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  EXPECT_EQ(unknown, GisCSUnknownCoordinateSystemInstance());
  EXPECT_EQ(unknown->EPSG(), 0);
  EXPECT_EQ(unknown->WKT(), QStringLiteral("UNKNOWN"));
  EXPECT_EQ(unknown->FullWKT(), QStringLiteral("UNKNOWN"));
  EXPECT_FALSE(unknown->ReversedCoordinates());
  EXPECT_EQ(unknown->Error(), 0);

  const TGIS_Extent validity = unknown->ValidityExtent();
  EXPECT_EQ(validity.XMin, -180);
  EXPECT_EQ(validity.YMin, -90);
  EXPECT_EQ(validity.XMax, 180);
  EXPECT_EQ(validity.YMax, 90);
  ExpectSystemExtent(unknown->ExtentToWGS({-180, -90, 180, 90}), {-Pi, -Pi / 2, Pi, Pi / 2}, 1e-15);

  const TGIS_Point3D p{1, 2, 3, 4};
  EXPECT_EQ(unknown->ToWGS3D(p).X, 1);
  EXPECT_EQ(unknown->FromWGS({5, 6}).Y, 6);
  EXPECT_EQ(unknown->ToGeocs3D(p).M, 4);
}

TEST(CsGeographicCoordinateSystem, ConversionsAgreeWithProj)
{
  // PROJ 9.1.1, with the catalogue's transformations written out:
  //   OSGB="+proj=longlat +ellps=airy +towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489"
  //   ETRS="+proj=longlat +ellps=GRS80 +towgs84=0,0,0,0,0,0,0"   WGS="+proj=longlat +datum=WGS84"
  //   cs2cs -f "%.12f" $OSGB +to $WGS   (and $WGS +to $OSGB, $ETRS +to $OSGB)
  // Heights: cct -d 10 with the pipeline unitconvert, cart (airy), helmert (the seven values,
  // position_vector), inverse cart (WGS84), unitconvert.
  struct Case
  {
    int32_t From;
    int32_t To;
    TGIS_Point3D Given;
    TGIS_Point3D Proj;
  };
  const Case cases[] = {
      {4277, 4326, {-0.1276, 51.5072, 0, 0}, {-0.1292063161, 51.5077103465, 46.1249706121, 0}},
      {4277, 4326, {-3.1883, 55.9533, 0, 0}, {-3.1897246149, 55.9532420707, 52.2366771754, 0}},
      {4277, 4326, {-5.7, 50.06, 100, 0}, {-5.7009271915, 50.0606047595, 150.6442967448, 0}},
      {4326, 4277, {-0.1276, 51.5072, 0, 0}, {-0.125993509556, 51.506689564154, NAN, 0}},
      {4326, 4277, {-3.1883, 55.9533, 0, 0}, {-3.186875187178, 55.953357916301, NAN, 0}},
      {4258, 4277, {-0.1276, 51.5072, 0, 0}, {-0.125993509556, 51.506689564154, NAN, 0}},
      {4258, 4277, {-3.1883, 55.9533, 0, 0}, {-3.186875187178, 55.953357916301, NAN, 0}},
      {4258, 4326, {10, 50, 0, 0}, {10, 50, 0, 0}},
  };
  constexpr double MetresPerDegree = 111320;
  for (const Case &c : cases) {
    TGIS_CSGeographicCoordinateSystem *target = GeographicSystemByEpsg(c.To);
    const TGIS_Point3D r = target->FromCS3D(GeographicSystemByEpsg(c.From), c.Given);
    EXPECT_EQ(target->Error(), 0);
    EXPECT_LT(std::abs(r.X - c.Proj.X) * MetresPerDegree * std::cos(c.Proj.Y * Deg), 0.01) << c.From << " " << c.To;
    EXPECT_LT(std::abs(r.Y - c.Proj.Y) * MetresPerDegree, 0.01) << c.From << " " << c.To;
    if (!std::isnan(c.Proj.Z)) {
      EXPECT_NEAR(r.Z, c.Proj.Z, 0.01);
    }

    // The same through the 2D forms; and back again with the height.
    const TGIS_Point r2 = GeographicSystemByEpsg(c.From)->ToCS(target, {c.Given.X, c.Given.Y});
    EXPECT_LT(std::abs(r2.Y - c.Proj.Y) * MetresPerDegree, 0.01);
    // Four closed-form geodetic steps there and back, each within millimetres.
    const TGIS_Point3D back = target->ToCS3D(GeographicSystemByEpsg(c.From), r);
    EXPECT_LT(std::abs(back.X - c.Given.X) * MetresPerDegree, 0.03);
    EXPECT_LT(std::abs(back.Y - c.Given.Y) * MetresPerDegree, 0.03);
  }
}
