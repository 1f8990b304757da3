// The .prj texts PROJ writes for systems of every kind of the catalogue (recorded by
// tools/wkt_fixtures.py), read through the factory and checked against PROJ's projection of a point.

#include "CsCatalogueRows.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/gis/cs/CsPrjRefusal.h"
#include "tests/support/NumericConstants.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>

namespace {

// Metres between the point the system projects and PROJ's.
constexpr double Tolerance = 0.001;
// The catalogue's S-JTSK rows carry the co-latitude 30 17' 17.303" where PROJ has 17.30311": the
// point moves 3.4 mm.
constexpr double CatalogueKrovakTolerance = 0.005;

QString FixturePath(const QString &_name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/") + _name;
}

// What a fixture needs and how it resolves.
enum TResolution {
  ByDefinition,  // the text's own definition gives the system
  ByAuthority,   // the text is right only through its AUTHORITY: the catalogue row is added first
};

struct TFixture
{
  int32_t Code;
  const char *Form;       // "esri" or "gdal"
  int32_t Method;         // the method whose projection class the system needs
  const char *ClassName;  // that class, named when it is missing
  TResolution Resolution;
  double Tolerance = ::Tolerance;

  friend std::ostream &operator<<(std::ostream &_out, const TFixture &_f)
  {
    return _out << _f.Code << "_" << _f.Form;
  }
};

constexpr TFixture ProjectedWktFixtures[] = {
    {32633, "esri", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {32633, "gdal", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {32733, "esri", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {32733, "gdal", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {27700, "esri", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {27700, "gdal", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {2222, "esri", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {2222, "gdal", 9807, "TGIS_CSProjTransverseMercator", ByDefinition},
    {3857, "esri", 810133, "TGIS_CSProjMercator_1SP_Spherical", ByDefinition},
    {3857, "gdal", 1024, "TGIS_CSProjMercator_1SP_Spherical", ByAuthority},
    {2154, "esri", 9802, "TGIS_CSProjLambertConformalConic", ByDefinition},
    {2154, "gdal", 9802, "TGIS_CSProjLambertConformalConic", ByDefinition},
    {27572, "esri", 9802, "TGIS_CSProjLambertConformalConic", ByDefinition},
    {27572, "gdal", 9801, "TGIS_CSProjLambertConformalConic_1SP", ByDefinition},
    {2227, "esri", 9802, "TGIS_CSProjLambertConformalConic", ByDefinition},
    {2227, "gdal", 9802, "TGIS_CSProjLambertConformalConic", ByDefinition},
    {31300, "esri", 9803, "TGIS_CSProjLambertConformalConic", ByDefinition},
    {31300, "gdal", 9803, "TGIS_CSProjLambertConformalConic", ByDefinition},
    {5070, "esri", 9822, "TGIS_CSProjAlbers", ByDefinition},
    {5070, "gdal", 9822, "TGIS_CSProjAlbers", ByDefinition},
    {3413, "esri", 9829, "TGIS_CSProjPolarStereographic_B", ByDefinition},
    {3413, "gdal", 9810, "TGIS_CSProjPolarStereographic", ByDefinition},
    {3031, "esri", 9829, "TGIS_CSProjPolarStereographic_B", ByDefinition},
    {3031, "gdal", 9810, "TGIS_CSProjPolarStereographic", ByDefinition},
    {32661, "esri", 9810, "TGIS_CSProjPolarStereographic", ByDefinition},
    {32661, "gdal", 9810, "TGIS_CSProjPolarStereographic", ByDefinition},
    {28992, "esri", 9809, "TGIS_CSProjObliqueStereographic", ByDefinition},
    {28992, "gdal", 9809, "TGIS_CSProjObliqueStereographic", ByDefinition},
    {3035, "esri", 9821, "TGIS_CSProjLambertAzimuthalEqualArea", ByDefinition},
    {3035, "gdal", 9821, "TGIS_CSProjLambertAzimuthalEqualArea", ByDefinition},
    {5514, "esri", 9819, "TGIS_CSProjKrovak", ByDefinition, CatalogueKrovakTolerance},
    {5514, "gdal", 1041, "TGIS_CSProjKrovakNorthOriented", ByAuthority, CatalogueKrovakTolerance},
    {2065, "esri", 9819, "TGIS_CSProjKrovak", ByDefinition},
    {2065, "gdal", 9819, "TGIS_CSProjKrovak", ByAuthority, CatalogueKrovakTolerance},
    {2056, "esri", 810132, "TGIS_CSProjHotineObliqueMercatorAzimuthCenter", ByDefinition},
    {2056, "gdal", 810132, "TGIS_CSProjHotineObliqueMercatorAzimuthCenter", ByDefinition},
    {21781, "esri", 810132, "TGIS_CSProjHotineObliqueMercatorAzimuthCenter", ByDefinition},
    {21781, "gdal", 810132, "TGIS_CSProjHotineObliqueMercatorAzimuthCenter", ByDefinition},
    {29873, "esri", 9815, "TGIS_CSProjHotineObliqueMercator", ByDefinition},
    {29873, "gdal", 9815, "TGIS_CSProjHotineObliqueMercator", ByDefinition},
    {3078, "esri", 9812, "TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin", ByDefinition},
    {3078, "gdal", 9812, "TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin", ByDefinition},
};

struct TRecordedPoint
{
  double Lon, Lat, X, Y;
};

// The points of wkt_points.txt by code.
const QHash<int32_t, TRecordedPoint> &Points()
{
  static const QHash<int32_t, TRecordedPoint> points = [] {
    QHash<int32_t, TRecordedPoint> result;
    QFile file(FixturePath(QStringLiteral("wkt_points.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
      return result;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      if (line.startsWith(QLatin1Char('#')))
        continue;
      const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (f.size() >= 5)
        result.insert(f[0].toInt(), {f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()});
    }
    return result;
  }();
  return points;
}

QString FileOf(int32_t _code, const char *_form)
{
  return FixturePath(QStringLiteral("%1_%2.prj").arg(_code).arg(QLatin1String(_form)));
}

QString TextOf(int32_t _code, const char *_form)
{
  QFile file(FileOf(_code, _form));
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

class CsWktFixture : public testing::TestWithParam<TFixture>
{
};

} // namespace

TEST_P(CsWktFixture, ProjectsLikeProj)
{
  const TFixture &f = GetParam();
  ASSERT_NE(GisCSProjListInstance()->ByEPSG(f.Method), nullptr)
      << "needs the projection class " << f.ClassName << " (method " << f.Method << ")";
  if (f.Resolution == ByAuthority) {
    ASSERT_NE(EnsureRow(f.Code), nullptr);
  }
  ASSERT_TRUE(Points().contains(f.Code)) << "no point recorded for " << f.Code;

  auto *cs = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByWKTFile(FileOf(f.Code, f.Form)));
  ASSERT_NE(cs, nullptr) << "the text gives no projected system";
  if (f.Resolution == ByAuthority) {
    EXPECT_EQ(cs->EPSG(), f.Code);
  }
  // Read again, the text gives the same entry.
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(FileOf(f.Code, f.Form)), cs);

  const TRecordedPoint &point = Points()[f.Code];
  TGIS_Point3D p{point.Lon * Deg, point.Lat * Deg, 0, 0};
  cs->Projection()->Project3D_Ref(p);
  ASSERT_EQ(cs->Projection()->Error(), 0);
  const double unit = cs->Units()->Factor();
  EXPECT_NEAR(p.X, point.X * unit, f.Tolerance);
  EXPECT_NEAR(p.Y, point.Y * unit, f.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Prj, CsWktFixture, testing::ValuesIn(ProjectedWktFixtures),
                         [](const testing::TestParamInfo<TFixture> &_info) {
                           return std::to_string(_info.param.Code) + "_" + _info.param.Form;
                         });

TEST(CsWktFixtures, GeographicTexts)
{
  // GDAL's texts name their code; ESRI's give the parts.
  for (const int32_t code : {4326, 4258, 4807})
    EXPECT_EQ(TGIS_CSFactory::ByWKTFile(FileOf(code, "gdal"))->EPSG(), code);
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(FileOf(4326, "esri"))->EPSG(), 4326);
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(FileOf(4258, "esri"))->EPSG(), 4258);
  auto *paris = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(TGIS_CSFactory::ByWKTFile(FileOf(4807, "esri")));
  ASSERT_NE(paris, nullptr);
  EXPECT_EQ(paris->Datum()->Ellipsoid()->EPSG(), 7011);
  EXPECT_EQ(paris->PrimeMeridian()->EPSG(), 8903);
  EXPECT_EQ(paris->Units()->EPSG(), 9105);
}

TEST(CsWktFixtures, UnknownMethodsResolveOnlyThroughTheirAuthority)
{
  // GDAL and ESRI write Deir ez Zor / Levant Zone with the EPSG name of its method, which the reader
  // knows; under a name it does not know, only the AUTHORITY of GDAL's text gives the system.
  const QString esri = TextOf(22700, "esri");
  const QString gdal = TextOf(22700, "gdal");
  ASSERT_FALSE(esri.isEmpty());
  ASSERT_FALSE(gdal.isEmpty());
  const QString method = QStringLiteral("\"Lambert_Conic_Near-Conformal\"");
  ASSERT_TRUE(esri.contains(method));
  ASSERT_TRUE(gdal.contains(method));
  const QString unheard = QStringLiteral("\"Lambert_Conic_Unheard_Of\"");
  EXPECT_EQ(TGIS_CSFactory::ByWKT(QString(esri).replace(method, unheard))->EPSG(), 0);
  EXPECT_EQ(TGIS_CSFactory::ByWKT(QString(gdal).replace(method, unheard).replace(QStringLiteral("\"22700\""),
                                                                                   QStringLiteral("\"22799\"")))
                ->EPSG(),
            0);
  ASSERT_NE(GisCSProjListInstance()->ByEPSG(9817), nullptr)
      << "needs the projection class TGIS_CSProjLambertConformalConic_1SP (method 9817)";
  TGIS_CSProjectedCoordinateSystem *row = EnsureRow(22700);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(TGIS_CSFactory::ByWKT(QString(gdal).replace(method, unheard))->EPSG(), 22700);
  EXPECT_EQ(TGIS_CSFactory::ByWKT(gdal)->EPSG(), 22700);
  EXPECT_EQ(TGIS_CSFactory::Authority(gdal), QStringLiteral("EPSG:22700"));

  // ESRI's text, without an AUTHORITY, is read by its definition as the same system.
  auto *read = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByWKTFile(FileOf(22700, "esri")));
  ASSERT_NE(read, nullptr);
  EXPECT_NE(read->EPSG(), 0);
  TGIS_Point3D p{38 * Deg, 35 * Deg, 0, 0};
  read->Projection()->Project3D_Ref(p);
  TGIS_Point3D q{38 * Deg, 35 * Deg, 0, 0};
  row->Projection()->Project3D_Ref(q);
  EXPECT_NEAR(p.X, q.X, Tolerance);
  EXPECT_NEAR(p.Y, q.Y, Tolerance);
}

TEST(CsWktFixtures, PrjFilesNamingWhatTheReaderDoesNotKnowGiveNoSystem)
{
  // A .prj file naming a method or a parameter the reader does not know: no system, and the log
  // names the file and the name.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString utm = TextOf(32633, "esri");
  ASSERT_TRUE(utm.contains(QStringLiteral("PARAMETER[\"Latitude_Of_Origin\",0.0]")));
  const struct
  {
    const char *File;
    QString Text;
    const char *Unknown;
  } cases[] = {
      {"method.prj", QString(utm).replace(QStringLiteral("\"Transverse_Mercator\""), QStringLiteral("\"Unheard_Of\"")),
       "projection method \"Unheard_Of\""},
      {"parameter.prj",
       QString(utm).replace(QStringLiteral("PARAMETER[\"Latitude_Of_Origin\",0.0]"),
                            QStringLiteral("PARAMETER[\"Latitude_Of_Origin\",0.0],PARAMETER[\"Tilt of plane\",3.0]")),
       "parameter \"Tilt of plane\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.File);
    const QString path = dir.filePath(QString::fromLatin1(c.File));
    const TCsPrjReading reading = CsReadPrjFile(path, c.Text);
    EXPECT_EQ(reading.Epsg, 0);
    ASSERT_EQ(reading.Log.size(), 1);
    EXPECT_TRUE(reading.Log[0].contains(path)) << reading.Log[0].toStdString();
    EXPECT_TRUE(reading.Log[0].contains(QString::fromLatin1(c.Unknown))) << reading.Log[0].toStdString();
  }
  // ESRI's own parameter that says nothing of the projection is read and let be.
  const QString mercator = TextOf(3857, "esri");
  ASSERT_TRUE(mercator.contains(QStringLiteral("Auxiliary_Sphere_Type")));
  EXPECT_NE(TGIS_CSFactory::ByWKT(mercator)->EPSG(), 0);
}
