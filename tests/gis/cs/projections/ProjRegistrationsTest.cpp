// Projection classes are made known by name in the registration table. Every row whose class is
// not built into the program yet is listed here, exactly: a new class takes its rows off this list,
// and a misspelt class name in either table shows up as a row that never leaves it.

#include "gis/cs/GisCsProjList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "class code" of each row still waiting for its class, in table order.
const char16_t *const RowsWithoutTheirClass[] = {
    u"TGIS_CSProjGeocentric 810129",
    u"TGIS_CSProjAzimuthalEquidistant 810003",
    u"TGIS_CSProjAiry 810004",
    u"TGIS_CSProjAitof 810005",
    u"TGIS_CSProjWinkelTripel 810006",
    u"TGIS_CSProjAugust 810007",
    u"TGIS_CSProjEckert_I 810015",
    u"TGIS_CSProjEckert_II 810016",
    u"TGIS_CSProjEckert_III 810017",
    u"TGIS_CSProjPutnins_P1 810018",
    u"TGIS_CSProjWagner_VI 810019",
    u"TGIS_CSProjKavraisky_VII 810020",
    u"TGIS_CSProjEckert_IV 810021",
    u"TGIS_CSProjEckert_V 810022",
    u"TGIS_CSProjSinusoidal 810025",
    u"TGIS_CSProjEckert_VI 810026",
    u"TGIS_CSProjFlatPolarSinusoidal 810027",
    u"TGIS_CSProjGnomic 810028",
    u"TGIS_CSProjLambertAzimuthalEqualArea 9821",
    u"TGIS_CSProjLambertAzimuthalEqualArea 1027",
    u"TGIS_CSProjLambertAzimuthalEqualArea 9820",
    u"TGIS_CSProjLarrivee 810030",
    u"TGIS_CSProjLoximuthal 810032",
    u"TGIS_CSProjMollweide 810040",
    u"TGIS_CSProjWagner_IV 810041",
    u"TGIS_CSProjWagner_V 810042",
    u"TGIS_CSProjHotineObliqueMercatorTwoPoint 810044",
    u"TGIS_CSProjHotineObliqueMercatorAzimuthCenter 810132",
    u"TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin 9812",
    u"TGIS_CSProjHotineObliqueMercator 9815",
    u"TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin 810130",
    u"TGIS_CSProjRobinson 810060",
    u"TGIS_CSProjSwissObliqueMercator 9814",
    u"TGIS_CSProjSwissObliqueMercator 810061",
    u"TGIS_CSProjVanDerGrinten_I 810065",
    u"TGIS_CSProjVanDerGrinten_II 810066",
    u"TGIS_CSProjVanDerGrinten_III 810067",
    u"TGIS_CSProjVanDerGrinten_IV 810068",
    u"TGIS_CSProjWagner_II 810069",
    u"TGIS_CSProjWagner_III 810070",
    u"TGIS_CSProjWagner_VII 810071",
    u"TGIS_CSProjWinkel_I 810072",
    u"TGIS_CSProjWinkel_II 810073",
    u"TGIS_CSProjObliqueCylindricalEqualAreaAzimuth 810074",
    u"TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint 810075",
    u"TGIS_CSProjOblatedEqualArea 810076",
    u"TGIS_CSProjKrovak 9819",
    u"TGIS_CSProjKrovakNorthOriented 1041",
    u"TGIS_CSProjKrovakModified 1042",
    u"TGIS_CSProjKrovakModifiedNorthOriented 1043",
    u"TGIS_CSProjBaconGlobular 810078",
    u"TGIS_CSProjApianGlobular_I 810079",
    u"TGIS_CSProjOrteliusOval 810080",
    u"TGIS_CSProjBipolarConic 810081",
    u"TGIS_CSProjBoggsEumorphic 810082",
    u"TGIS_CSProjCollignon 810083",
    u"TGIS_CSProjCrasterParabolic 810084",
    u"TGIS_CSProjFahey 810085",
    u"TGIS_CSProjFoucautSinusoidal 810086",
    u"TGIS_CSProjGinsburg_VIII 810087",
    u"TGIS_CSProjGallStereographic 810088",
    u"TGIS_CSProjLagrange 810089",
    u"TGIS_CSProjHammer 810090",
    u"TGIS_CSProjHatano 810091",
    u"TGIS_CSProjLaskowski 810092",
    u"TGIS_CSProjFlatPolarQuartic 810093",
    u"TGIS_CSProjFlatPolarParabolic 810094",
    u"TGIS_CSProjFlatPolarSine2 810095",
    u"TGIS_CSProjPutnins_P2 810096",
    u"TGIS_CSProjPutnins_P3 810097",
    u"TGIS_CSProjPutnins_P3p 810098",
    u"TGIS_CSProjPutnins_P4p 810099",
    u"TGIS_CSProjWerenskiold_I 810100",
    u"TGIS_CSProjPutnins_P5 810101",
    u"TGIS_CSProjPutnins_P5p 810102",
    u"TGIS_CSProjPutnins_P6 810103",
    u"TGIS_CSProjPutnins_P6p 810104",
    u"TGIS_CSProjRectangularPolyconic 810105",
    u"TGIS_CSProjKavraisky_V 810106",
    u"TGIS_CSProjQuarticAuthalic 810107",
    u"TGIS_CSProjFlatPolarSine1 810108",
    u"TGIS_CSProjFoucautPseudocylindrical 810109",
    u"TGIS_CSProjTransverseCentralCylindrical 810110",
    u"TGIS_CSProjTransverseCylindricalEqualArea 810111",
    u"TGIS_CSProjUrmaev_V 810112",
    u"TGIS_CSProjUrmaevFlatPolarSinusoidal 810113",
    u"TGIS_CSProjWagner_I 810114",
    u"TGIS_CSProjWagner_I 810128",
    u"TGIS_CSProjNell 810115",
    u"TGIS_CSProjNellHammer 810116",
    u"TGIS_CSProjNicolosiGlobular 810117",
    u"TGIS_CSProjGoodeHomolosine 810118",
    u"TGIS_CSProjMGRS 810123",
    u"TGIS_CSProjF16GRS 810124",
    u"TGIS_CSProjGEOREF 810125",
};

} // namespace

TEST(ProjRegistrations, RowsWithoutTheirClassAreExactlyTheListedOnes)
{
  QStringList waiting;
  for (const TGIS_CSProjRegistration &row : GisCSProjRegistrations())
    if (!GisCSProjCreate(QString::fromUtf16(row.ClassName), row.Code, QString::fromUtf16(row.Name)))
      waiting << QString::fromUtf16(row.ClassName) + QLatin1Char(' ') + QString::number(row.Code);
  QStringList listed;
  for (const char16_t *row : RowsWithoutTheirClass)
    listed << QString::fromUtf16(row);

  // Named one by one, so that a failure says which rows to take off the list or to look at.
  QStringList builtButListed;
  for (const QString &row : listed)
    if (!waiting.contains(row))
      builtButListed << row;
  QStringList waitingButUnlisted;
  for (const QString &row : waiting)
    if (!listed.contains(row))
      waitingButUnlisted << row;
  EXPECT_TRUE(builtButListed.isEmpty()) << "built now, take off the list: "
                                        << builtButListed.join(QStringLiteral(", ")).toStdString();
  EXPECT_TRUE(waitingButUnlisted.isEmpty()) << "no class for: "
                                            << waitingButUnlisted.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(waiting, listed) << "the list keeps the table's order";
}
