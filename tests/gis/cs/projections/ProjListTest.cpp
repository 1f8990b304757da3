/*
 * Checks the registration table, the factory GisCSProjCreate and the projection list built on
 * them. The table serves as the expected side: rows the factory can make must stand in the list in
 * the same order, and a lookup by code or name must end at the row's master entry. Tests that only
 * read use the global list from GisCSProjListInstance. The test that adds entries makes a list of
 * its own, so the others do not depend on the order in which tests run.
 */
#include "gis/cs/GisCsProjList.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <QSet>

#include <typeinfo>

namespace {

// Asks the factory for the row's class and tells whether it gave an object. Callers skip the rows
// that give null, so a table row naming a class that cannot be made does not fail them.
bool Built(const TGIS_CSProjRegistration &_row)
{
  return GisCSProjCreate(QString::fromUtf16(_row.ClassName), _row.Code, QString::fromUtf16(_row.Name)) != nullptr;
}

// The code under which an entry's lookups end: its master's, or its own.
int32_t FinalCode(const TGIS_CSProjRegistration &_row)
{
  // Takes one step only: 810062 with master 9807 gives 9807, and 9807 with master 0 gives itself.
  // A table row whose master was itself an alias would therefore fail the comparisons made with
  // this.
  return _row.Master > 0 ? _row.Master : _row.Code;
}

} // namespace

TEST(ProjList, RegistrationTableHasEveryRowInOrder)
{
  const auto rows = GisCSProjRegistrations();
  // An assertion that ends the test, because the spot checks below index up to row 156.
  ASSERT_EQ(rows.size(), 157u);
  QSet<int32_t> codes;
  QSet<QString> names;
  int aliases = 0;
  for (const TGIS_CSProjRegistration &row : rows) {
    codes.insert(row.Code);
    // Names are put in upper case first, so two that differ only in case collapse into one and
    // break the count below.
    names.insert(QString::fromUtf16(row.Name).toUpper());
    aliases += row.Master > 0 ? 1 : 0;
  }
  // A set drops repeats, so 157 entries from 157 rows means that no code and no name occurs twice.
  EXPECT_EQ(codes.size(), 157);
  EXPECT_EQ(names.size(), 157);
  EXPECT_EQ(aliases, 21);

  // Rows picked by position, the first and the last among them. A row inserted, removed or moved
  // shifts those behind it and shows up here, even when the totals above still agree.
  const struct
  {
    std::size_t Index;
    const char16_t *ClassName;
    int32_t Code;
    const char16_t *Name;
    int32_t Master;
  } spots[] = {
      {0, u"TGIS_CSProjGeocentric", 810129, u"Geocentric", 0},
      {2, u"TGIS_CSProjAlbers", 810001, u"Albers_Conic_Equal_Area", 9822},
      {46, u"TGIS_CSProjMercator", 9805, u"Mercator", 0},
      {51, u"TGIS_CSProjMercator_1SP_Spherical", 1024, u"Popular_Visualisation_Pseudo_Mercator", 810133},
      {90, u"TGIS_CSProjTransverseMercator", 810062, u"Gauss_Kruger", 9807},
      {91, u"TGIS_CSProjUniversalTransverseMercator", 810063, u"Universal_Transverse_Mercator", 0},
      {103, u"TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint", 810075,
       u"Oblique_Cylindrical_Equal_Area_Area_Two_Point", 0},
      {150, u"TGIS_CSProjGoodeHomolosine", 810118, u"Goode_Homolosin", 0},
      {156, u"TGIS_CSProjGEOREF", 810125, u"GEOREF", 0},
  };
  for (const auto &spot : spots) {
    const TGIS_CSProjRegistration &row = rows[spot.Index];
    EXPECT_EQ(QString::fromUtf16(row.ClassName), QString::fromUtf16(spot.ClassName)) << spot.Index;
    EXPECT_EQ(row.Code, spot.Code) << spot.Index;
    EXPECT_EQ(QString::fromUtf16(row.Name), QString::fromUtf16(spot.Name)) << spot.Index;
    EXPECT_EQ(row.Master, spot.Master) << spot.Index;
  }
  // Codes the table must not hold. One of them, 810008, is also looked up in AliasLookups, where
  // it has to give null.
  for (const int32_t missing : {810008, 810010, 810023, 810029, 810043, 810045, 810046, 810055, 810077, 810122})
    EXPECT_FALSE(codes.contains(missing)) << missing;
}

// Walks the table and the list side by side. The position moves only for rows that can be made, so
// the n-th list entry is compared with the n-th such row.
TEST(ProjList, HoldsEveryBuiltRegistrationInTableOrder)
{
  TGIS_CSProjList *list = GisCSProjListInstance();
  int32_t position = 0;
  for (const TGIS_CSProjRegistration &row : GisCSProjRegistrations()) {
    if (!Built(row))
      continue;
    // Stops before reading past the end when the list is shorter than the table demands.
    ASSERT_LT(position, list->Count());
    // The qualified name picks the base class's GetItem. Its result is compared with the row's own
    // code and master, so an alias has to come back as itself here, not as its master.
    const TGIS_CSAbstract *entry = list->TGIS_CSAbstractList::GetItem(position++);
    EXPECT_EQ(entry->EPSG(), row.Code);
    EXPECT_EQ(entry->WKT(), QString::fromUtf16(row.Name));
    EXPECT_EQ(entry->MasterEPSG(), row.Master);
  }
  // Nothing may be left over: the list holds no entry beyond the rows that can be made.
  EXPECT_EQ(list->Count(), position);
  EXPECT_GE(position, 12);  // the Mercator and transverse Mercator families
}

// Looks up each row that can be made by code, by name and by lower-case name. Pointers are
// compared, so all three ways must reach the very same object.
TEST(ProjList, CodesAndNamesOfEveryBuiltRowLeadToTheMasterEntry)
{
  TGIS_CSProjList *list = GisCSProjListInstance();
  for (const TGIS_CSProjRegistration &row : GisCSProjRegistrations()) {
    if (!Built(row))
      continue;
    const QString name = QString::fromUtf16(row.Name);
    const TGIS_CSProjAbstract *byCode = list->ByEPSG(row.Code);
    ASSERT_NE(byCode, nullptr) << row.Code;
    EXPECT_EQ(byCode->EPSG(), FinalCode(row)) << row.Code;
    // An entry without a master proves that the lookup did not stop at an alias.
    EXPECT_EQ(byCode->MasterEPSG(), 0);
    EXPECT_EQ(list->ByWKT(name), byCode) << row.Code;
    EXPECT_EQ(list->ByWKT(name.toLower()), byCode) << row.Code;
  }
}

TEST(ProjList, AliasLookups)
{
  TGIS_CSProjList *list = GisCSProjListInstance();
  // 1024 is an alias of 810133, so the entry found carries the master's code and name instead of
  // its own.
  const TGIS_CSProjAbstract *web = list->ByEPSG(1024);
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->EPSG(), 810133);
  EXPECT_EQ(web->WKT(), QStringLiteral("Mercator_Auxiliary_Sphere"));
  // The blank matches the underscore of the table's Gauss_Kruger, and the alias then leads to
  // 9807.
  EXPECT_EQ(list->ByWKT(QStringLiteral("gauss kruger"))->EPSG(), 9807);
  EXPECT_EQ(list->ByWKT(QStringLiteral("MERCATOR_1SP"))->EPSG(), 9805);
  EXPECT_EQ(list->ByWKT(QStringLiteral("popular_visualisation_pseudo_mercator")), web);

  // Keys that match nothing give null and do not throw, so callers have to test the result.
  EXPECT_EQ(list->ByEPSG(0), nullptr);
  EXPECT_EQ(list->ByEPSG(-9807), nullptr);
  EXPECT_EQ(list->ByEPSG(810008), nullptr);
  EXPECT_EQ(list->ByWKT(QString()), nullptr);
  EXPECT_EQ(list->ByWKT(QStringLiteral("No_Such_Projection")), nullptr);
}

TEST(ProjList, ASecondListSharesTheEntries)
{
  TGIS_CSProjList *first = GisCSProjListInstance();
  const int32_t count = first->Count();
  // Made without an argument, the list must show the same entry objects as the global one. The
  // first list's count is taken before and read again after, since making a second list must not
  // register anything twice.
  TGIS_CSProjList second;
  EXPECT_EQ(second.Count(), count);
  EXPECT_EQ(second.ByEPSG(9807), first->ByEPSG(9807));
  EXPECT_EQ(first->Count(), count);
}

TEST(ProjList, DuplicatesAreRefused)
{
  TGIS_CSProjList own(nullptr);  // a list of its own, filled by Init
  const int32_t count = own.Count();
  try {
    // Code 4242 is new, but the name equals the table's Mercator when case is ignored, so the name
    // alone causes the refusal.
    own.Add(GisCSProjCreate(QStringLiteral("TGIS_CSProjMercator"), 4242, QStringLiteral("mercator")), 0);
    // Reached only when Add returns without throwing.
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Duplicated WKT"));
  }
  try {
    // The reverse case: the name is new and only the code 9807 is taken.
    own.Add(GisCSProjCreate(QStringLiteral("TGIS_CSProjMercator"), 9807, QStringLiteral("Another")), 0);
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Duplicated ID"));
  }
  // A new alias of an alias reaches the last master.
  own.Add(GisCSProjCreate(QStringLiteral("TGIS_CSProjTransverseMercator"), 4243, QStringLiteral("Second_Alias")),
          810062);
  EXPECT_EQ(own.ByEPSG(4243)->EPSG(), 9807);
  // One more entry, the alias: the two refused ones left no trace in the list.
  EXPECT_EQ(own.Count(), count + 1);
  EXPECT_EQ(GisCSProjListInstance()->ByEPSG(4243), nullptr);
}

TEST(ProjList, UnknownClassesMakeNothing)
{
  // An unknown class name gives null, not an exception; Built relies on this.
  EXPECT_EQ(GisCSProjCreate(QStringLiteral("TGIS_CSProjNoSuchThing"), 1, QStringLiteral("X")), nullptr);
}

TEST(ProjList, PrototypesDeclareTheirFamiliesAndParameters)
{
  TGIS_CSProjList *list = GisCSProjListInstance();
  const struct
  {
    int32_t Code;
    // The masks are sets of bits: 285 is 256 + 16 + 8 + 4 + 1 and 13 is 8 + 4 + 1, so Miller
    // declares a subset of what Mercator does, while 128 is a single bit.
    uint32_t Mask;
    bool Ellipsoid;
    const char *Description;
  } cases[] = {
      {9805, 285, true, "Mercator"},
      {810133, 285, true, "Mercator Auxiliary Sphere"},
      {810034, 13, false, "Miller Cylindrical"},
      {9807, 271, true, "Transverse Mercator"},
      {9808, 271, true, "Transverse Mercator South Oriented"},
      {810063, 128, true, "Universal Transverse Mercator (UTM)"},
  };
  for (const auto &c : cases) {
    const TGIS_CSProjAbstract *proj = list->ByEPSG(c.Code);
    ASSERT_NE(proj, nullptr) << c.Code;
    EXPECT_EQ(proj->ParametersSet().Mask(), c.Mask) << c.Code;
    EXPECT_EQ(proj->Subtype(), gisProjectionTypeCylindrical) << c.Code;
    EXPECT_TRUE(proj->IsRevertible());
    EXPECT_TRUE(proj->IsSpheroid());
    EXPECT_TRUE(proj->IsStandard());
    EXPECT_EQ(proj->IsEllipsoid(), c.Ellipsoid) << c.Code;
    EXPECT_EQ(proj->Description(), QString::fromUtf8(c.Description)) << c.Code;
  }
}

// The tests driven by the table skip rows whose class cannot be made and would not notice a lost
// one. Here the classes are named outright, so a family that drops out of the build fails.
TEST(ProjList, EveryProjectionFamilyIsBuiltIn)
{
  const char16_t *classes[] = {
      // cones
      u"TGIS_CSProjAlbers", u"TGIS_CSProjLambert", u"TGIS_CSProjEquidistantConic",
      u"TGIS_CSProjLambertConformalConic", u"TGIS_CSProjLambertConformalConic_1SP",
      u"TGIS_CSProjLambertConformalConicWestOriented",
      // cylinders
      u"TGIS_CSProjCassini", u"TGIS_CSProjCentralCylindrical", u"TGIS_CSProjEqualAreaCylindrical",
      u"TGIS_CSProjBehrmann", u"TGIS_CSProjGallOrthographic", u"TGIS_CSProjPlateCarree",
      // stereographic
      u"TGIS_CSProjStereographic", u"TGIS_CSProjPolarStereographic", u"TGIS_CSProjPolarStereographic_B",
      u"TGIS_CSProjPolarStereographic_C", u"TGIS_CSProjUniversalPolarStereographic",
      u"TGIS_CSProjObliqueStereographic",
      // oblique Mercator and Krovak
      u"TGIS_CSProjHotineObliqueMercatorTwoPoint", u"TGIS_CSProjHotineObliqueMercatorAzimuthCenter",
      u"TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin", u"TGIS_CSProjHotineObliqueMercator",
      u"TGIS_CSProjSwissObliqueMercator", u"TGIS_CSProjKrovak", u"TGIS_CSProjKrovakNorthOriented",
      u"TGIS_CSProjKrovakModified", u"TGIS_CSProjKrovakModifiedNorthOriented",
      // azimuthal
      u"TGIS_CSProjAzimuthalEquidistant", u"TGIS_CSProjGnomic", u"TGIS_CSProjLambertAzimuthalEqualArea",
      u"TGIS_CSProjAiry",
  };
  for (const char16_t *name : classes) {
    const QString className = QString::fromUtf16(name);
    // Objects are made by class name alone and never added to a list, so the code 1 and the name
    // may repeat.
    const auto proj = GisCSProjCreate(className, 1, QStringLiteral("Probe"));
    ASSERT_NE(proj, nullptr) << className.toStdString();
    EXPECT_EQ(proj->EPSG(), 1);
    // A copy is of the same class.
    EXPECT_EQ(typeid(*proj->CreateCopy()), typeid(*proj)) << className.toStdString();
  }
  // The aliases of these families lead to their masters.
  TGIS_CSProjList *list = GisCSProjListInstance();
  const struct
  {
    int32_t Alias;
    int32_t Master;
  } aliases[] = {{810001, 9822}, {810031, 9802}, {9803, 9802}, {9817, 9801}, {810126, 810012},
                 {1028, 9823}, {1029, 9823}, {810131, 9823}, {810057, 9809}, {810130, 9812},
                 {810061, 9814}, {1027, 9821}, {9820, 9821}};
  for (const auto &a : aliases) {
    ASSERT_NE(list->ByEPSG(a.Alias), nullptr) << a.Alias;
    EXPECT_EQ(list->ByEPSG(a.Alias)->EPSG(), a.Master) << a.Alias;
  }
  EXPECT_EQ(list->ByWKT(QStringLiteral("lambert_conformal_conic_sp2_belgium"))->EPSG(), 9802);
  EXPECT_EQ(list->ByWKT(QStringLiteral("Double_Stereographic"))->EPSG(), 9809);
}

TEST(ProjList, CopiesAreOfThePrototypesClass)
{
  for (const TGIS_CSProjRegistration &row : GisCSProjRegistrations()) {
    const TGIS_CSProjAbstract *prototype = GisCSProjListInstance()->ByEPSG(row.Code);
    if (!prototype)
      continue;
    const std::unique_ptr<TGIS_CSProjAbstract> copy = prototype->CreateCopy();
    // The dynamic types are compared, so a class that inherits its base's CreateCopy without
    // overriding it would be caught. Aliases lead to their master, which is then checked more than
    // once.
    EXPECT_EQ(typeid(*copy), typeid(*prototype)) << row.Code;
    EXPECT_EQ(copy->EPSG(), prototype->EPSG()) << row.Code;
    EXPECT_EQ(copy->WKT(), prototype->WKT()) << row.Code;
  }
}
