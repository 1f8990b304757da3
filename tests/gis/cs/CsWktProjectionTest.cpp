// How the PROJCS text names a projection for other readers of .prj files, and that our reader takes
// each of those names back as the same system.

#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/support/NumericConstants.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TWrittenForm
{
  int32_t Code;
  const char *Projection;  // the PROJECTION name written
  const char *Present;     // PARAMETER clauses the text has (text of the clause), "|" between them
  const char *Absent;      // PARAMETER names it has not, "|" between them
  double Lon, Lat;         // a point of the system's area, degrees
};

const TWrittenForm WrittenForms[] = {
    {3031, "Stereographic_South_Pole", "PARAMETER[\"Standard_Parallel_1\",-71]", "", 30, -75},
    {3413, "Stereographic_North_Pole", "PARAMETER[\"Standard_Parallel_1\",70]", "", -45, 75},
    {22275, "Transverse_Mercator_South_Orientated", "PARAMETER[\"Central_Meridian\",15]", "", 16, -29},
    // ESRI's Krovak turned into east and north.
    {5514, "Krovak",
     "PARAMETER[\"X_Scale\",-1]|PARAMETER[\"Y_Scale\",1]|PARAMETER[\"XY_Plane_Rotation\",90]", "", 15, 50},
    {2065, "Krovak", "PARAMETER[\"X_Scale\",1]|PARAMETER[\"Y_Scale\",1]|PARAMETER[\"XY_Plane_Rotation\",0]", "", 15,
     50},
    // The rectified skew forms keep their own rotation; the azimuth forms turn by the azimuth.
    {3375, "Rectified_Skew_Orthomorphic_Natural_Origin", "PARAMETER[\"XY_Plane_Rotation\",323.130102361111]", "",
     102, 4},
    {29873, "Rectified_Skew_Orthomorphic_Center", "PARAMETER[\"XY_Plane_Rotation\",53.1301023611111]", "", 116, 5},
    {2057, "Hotine_Oblique_Mercator_Azimuth_Center", "PARAMETER[\"Azimuth\",0.571661194444444]",
     "XY_Plane_Rotation", 52.6, 27.5},
    {26931, "Hotine_Oblique_Mercator_Azimuth_Natural_Origin", "PARAMETER[\"Azimuth\",323.130102361111]",
     "XY_Plane_Rotation", -134, 57},
    // The scale of Mercator as the parallel of that scale on Bessel's ellipsoid (4.45405154589748 degrees as
    // PROJ writes it).
    {3001, "Mercator", "PARAMETER[\"Standard_Parallel_1\",4.454051545", "Scale_Factor", 101, -5},
    {3388, "Mercator", "PARAMETER[\"Standard_Parallel_1\",42]", "Scale_Factor", 51, 42},
};

// The system's text without the AUTHORITY that names its code, so that the reader goes by the definition.
QString DefinitionOnly(TGIS_CSProjectedCoordinateSystem &_cs)
{
  QString text = _cs.FullWKT();
  text.replace(QStringLiteral(",AUTHORITY[\"EPSG\",\"%1\"]").arg(_cs.EPSG()), QString());
  return text;
}

} // namespace

TEST(CsWktProjection, PrjTextsNameProjectionsAsPeersReadThem)
{
  for (const TWrittenForm &form : WrittenForms) {
    SCOPED_TRACE(form.Code);
    TGIS_CSProjectedCoordinateSystem *cs = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(form.Code);
    ASSERT_NE(cs, nullptr);
    const QString text = cs->FullWKT();
    EXPECT_TRUE(text.contains(QStringLiteral("PROJECTION[\"%1\"").arg(QLatin1String(form.Projection))))
        << text.toStdString();
    for (const QString &present : QString::fromLatin1(form.Present).split(QLatin1Char('|'), Qt::SkipEmptyParts))
      EXPECT_TRUE(text.contains(present)) << present.toStdString() << " in " << text.toStdString();
    for (const QString &absent : QString::fromLatin1(form.Absent).split(QLatin1Char('|'), Qt::SkipEmptyParts))
      EXPECT_FALSE(text.contains(QStringLiteral("PARAMETER[\"%1\"").arg(absent))) << text.toStdString();

    // Read by its definition alone, the text is the same system: the same point within 1 mm.
    auto *read = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByWKT(DefinitionOnly(*cs)));
    ASSERT_NE(read, nullptr) << DefinitionOnly(*cs).toStdString();
    TGIS_Point3D ours{form.Lon * Deg, form.Lat * Deg, 0, 0};
    cs->Projection()->Project3D_Ref(ours);
    ASSERT_EQ(cs->Projection()->Error(), 0);
    TGIS_Point3D again{form.Lon * Deg, form.Lat * Deg, 0, 0};
    read->Projection()->Project3D_Ref(again);
    ASSERT_EQ(read->Projection()->Error(), 0);
    EXPECT_NEAR(again.X, ours.X, 0.001);
    EXPECT_NEAR(again.Y, ours.Y, 0.001);
  }
}
