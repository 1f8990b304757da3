// .prj texts of polar and azimuthal systems as ESRI and GDAL write them (GDAL's ESRI form of EPSG
// and ESRI codes, written by gdalsrsinfo when the test runs, and ESRI's own method names): each
// reads as a system, and places its points where GDAL, reading the same file, places them (PROJ's
// cct on GDAL's reading), within 1 mm but where a case says otherwise.

#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjections.h"
#include "tests/support/CctReference.h"
#include "tests/support/NumericConstants.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char *const EsriWgs84 = R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,)"
                              R"(298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";

struct TPrjCase
{
  const char *Code;  // a code for gdalsrsinfo's ESRI form, or nil
  const char *Text;  // else the text itself, %1 standing for the GEOGCS
  std::vector<TCctPoint> Points;  // longitude, latitude (degrees)
  double Bound = 0.001;           // metres
};

const TPrjCase PrjCases[] = {
    {"EPSG:32661", nullptr, {{180, 81}, {-179.999, 81}, {45, 75}, {0, 88}}},
    {"EPSG:32761", nullptr, {{180, -81}, {-179.999, -81}, {45, -75}, {0, -88}}},
    {"EPSG:3031", nullptr, {{180, -75}, {179.999, -75}, {30, -80}, {-60, -65}}},
    {"EPSG:3413", nullptr, {{180, 75}, {-179.999, 75}, {135, 80}, {-45, 70}}},
    // The equatorial form on the ellipsoid follows its series where PROJ follows the geodesic: near
    // the centre within decimetres (28 cm at 280 km), kilometres at 5000 km.
    {"ESRI:54032", nullptr, {{1, 1}, {-2, 1.5}, {0.5, -3}}, 0.3},
    {"ESRI:102016", nullptr, {{180, 60}, {-45, 30}, {100, 85}}},
    {"ESRI:102019", nullptr, {{180, -60}, {-45, -30}, {100, -85}}},
    // ESRI's name of the polar stereographic with its scale at the pole: UPS North and South.
    {nullptr,
     R"(PROJCS["UPS_North",%1,PROJECTION["Polar_Stereographic_Variant_A"],PARAMETER["False_Easting",2000000.0],)"
     R"(PARAMETER["False_Northing",2000000.0],PARAMETER["Central_Meridian",0.0],PARAMETER["Scale_Factor",0.994],)"
     R"(PARAMETER["Latitude_Of_Origin",90.0],UNIT["Meter",1.0]])",
     {{180, 81}, {-180, 81}, {45, 75}}},
    {nullptr,
     R"(PROJCS["UPS_South",%1,PROJECTION["Polar_Stereographic_Variant_A"],PARAMETER["False_Easting",2000000.0],)"
     R"(PARAMETER["False_Northing",2000000.0],PARAMETER["Central_Meridian",0.0],PARAMETER["Scale_Factor",0.994],)"
     R"(PARAMETER["Latitude_Of_Origin",-90.0],UNIT["Meter",1.0]])",
     {{180, -81}, {-180, -81}, {45, -75}}},
    // A standard parallel of 0 names the equator as the latitude of true scale.
    {nullptr,
     R"(PROJCS["North_Pole_True_Scale_At_The_Equator",%1,PROJECTION["Stereographic_North_Pole"],)"
     R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",0.0],)"
     R"(PARAMETER["Standard_Parallel_1",0.0],UNIT["Meter",1.0]])",
     {{30, 50}, {-120, 10}, {180, 80}}},
    // GDAL's polar stereographic with a latitude of true scale, the equator among them, written as
    // its latitude of origin.
    {nullptr,
     R"(PROJCS["Polar_Stereographic_True_Scale_At_The_Equator",%1,PROJECTION["Polar_Stereographic"],)"
     R"(PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",0],PARAMETER["scale_factor",1],)"
     R"(PARAMETER["false_easting",0],PARAMETER["false_northing",0],UNIT["metre",1]])",
     {{30, 50}, {-120, 10}, {180, 80}}},
    {nullptr,
     R"(PROJCS["Polar_Stereographic_True_Scale_At_70S",%1,PROJECTION["Polar_Stereographic"],)"
     R"(PARAMETER["latitude_of_origin",-70],PARAMETER["central_meridian",45],PARAMETER["scale_factor",1],)"
     R"(PARAMETER["false_easting",100],PARAMETER["false_northing",200],UNIT["metre",1]])",
     {{30, -50}, {-120, -80}, {180, -75}}},
    // The double stereographic centred on a pole takes every longitude.
    {nullptr,
     R"(PROJCS["South_Pole_Double_Stereographic",%1,PROJECTION["Double_Stereographic"],)"
     R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",0.0],)"
     R"(PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",-90.0],UNIT["Meter",1.0]])",
     {{-120, -80}, {180, -80}, {90, -80}, {0, -80}}},
};

QString PrjText(const TPrjCase &_case)
{
  if (_case.Text)
    return QString::fromLatin1(_case.Text).arg(QLatin1String(EsriWgs84));
  return QString::fromUtf8(RunReferenceTool(QStringLiteral("gdalsrsinfo"),
                                            {QStringLiteral("-o"), QStringLiteral("wkt_esri"),
                                             QString::fromLatin1(_case.Code)}))
      .simplified();
}

// GDAL's reading of the file, as a PROJ definition.
QString GdalReading(const QString &_path)
{
  return QString::fromUtf8(
             RunReferenceTool(QStringLiteral("gdalsrsinfo"), {QStringLiteral("-o"), QStringLiteral("proj4"), _path}))
      .trimmed();
}

} // namespace

TEST(CsWktReadsPolarAndAzimuthalPrj, PolarAndAzimuthalSystemsReadAndPlaceAsGdalDoes)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const TPrjCase &prj : PrjCases) {
    const QString text = PrjText(prj);
    SCOPED_TRACE(text.toStdString());
    ASSERT_FALSE(text.isEmpty());
    const QString path = folder.filePath(QStringLiteral("system.prj"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    const QString definition = GdalReading(path);
    const std::vector<TCctPoint> expected = CctRun(definition, prj.Points);
    ASSERT_EQ(expected.size(), prj.Points.size()) << definition.toStdString();

    auto *cs = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByWKT(text));
    ASSERT_NE(cs, nullptr) << "no system";
    for (size_t i = 0; i < prj.Points.size(); ++i) {
      TGIS_Point3D p{prj.Points[i].X * Deg, prj.Points[i].Y * Deg, 0, 0};
      cs->Projection()->Project3D_Ref(p);
      ASSERT_EQ(cs->Projection()->Error(), 0) << prj.Points[i].X << " " << prj.Points[i].Y;
      EXPECT_LE(std::hypot(p.X - expected[i].X, p.Y - expected[i].Y), prj.Bound)
          << prj.Points[i].X << " " << prj.Points[i].Y << ": " << p.X << " " << p.Y << ", GDAL and PROJ "
          << expected[i].X << " " << expected[i].Y;
    }
  }
}
