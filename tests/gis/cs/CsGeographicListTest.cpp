#include "gis/core/GisException.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsUnits.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t EpsgSystems = 467;
constexpr int32_t EsriSystems = 35;
constexpr int32_t GeographicAliasCount = 219;

TGIS_CSGeographicCoordinateSystemList *GeographicCatalogue()
{
  return GisCSGeographicCoordinateSystemListInstance();
}

int32_t GeographicCodeOf(const TGIS_CSAbstract *_entry)
{
  return _entry ? _entry->EPSG() : 0;
}

} // namespace

TEST(CsGeographicList, BuiltInCounts)
{
  const TGIS_CSGeographicCoordinateSystemList *list = GeographicCatalogue();
  ASSERT_EQ(list->Count(), EpsgSystems + EsriSystems + GeographicAliasCount);
  int32_t systems = 0, aliases = 0, esri = 0;
  for (int32_t i = 0; i < list->Count(); ++i) {
    if (const TGIS_CSGeographicCoordinateSystem *cs = list->GetItem(i)) {
      ++systems;
      EXPECT_TRUE(cs->ReversedCoordinates()) << cs->EPSG();
      esri += cs->EPSG() > 30000;
    } else {
      ++aliases;
      EXPECT_GT(list->TGIS_CSAbstractList::GetItem(i)->MasterEPSG(), 0);
    }
  }
  EXPECT_EQ(systems, EpsgSystems + EsriSystems);
  EXPECT_EQ(esri, EsriSystems);
  EXPECT_EQ(aliases, GeographicAliasCount);
  // A list made with its own storage fills itself the same way; calling Init again refills.
  TGIS_CSGeographicCoordinateSystemList own(nullptr);
  EXPECT_EQ(own.Count(), list->Count());
  own.Init();
  EXPECT_EQ(own.Count(), list->Count());
}

TEST(CsGeographicList, SpotRows)
{
  struct Row
  {
    int32_t Epsg;
    const char *Name;
    int32_t Datum, Meridian, Units;
  };
  const Row rows[] = {
      {3819, "HD1909", 1024, 8901, 9122},
      {4326, "WGS_84", 6326, 8901, 9122},
      {4267, "NAD27", 6267, 8901, 9122},
      {4269, "NAD83", 6269, 8901, 9122},
      {4055, "Popular_Visualisation_CRS", 6055, 8901, 9122},
      {4807, "NTF_Paris", 6807, 8903, 9105},
      {4901, "ATF_Paris", 6901, 8903, 9105},      // the Paris meridian, as the catalogue fixes it
      {4035, "Unknown_datum_based_upon_the_Authalic_Sphere", 6035, 8901, 9122},  // degrees for 9108
      {4291, "SAD69", 6291, 8901, 9122},          // deprecated, kept
      {4802, "Bogota_1975_Bogota", 6802, 8904, 9122},
      {5229, "S-JTSK/05_Ferro", 1055, 8909, 9122},
      {6135, "CIGD11", 1100, 8901, 9122},
      {37002, "Fischer_1960", 906002, 8901, 9122},
      {104105, "Datum_Lisboa_Bessel", 906261, 8901, 9122},
  };
  for (const Row &r : rows) {
    const TGIS_CSGeographicCoordinateSystem *cs = GeographicCatalogue()->ByEPSG(r.Epsg);
    ASSERT_NE(cs, nullptr) << r.Epsg;
    EXPECT_EQ(cs->WKT(), QString::fromUtf8(r.Name)) << r.Epsg;
    EXPECT_EQ(cs->Datum()->EPSG(), r.Datum) << r.Epsg;
    EXPECT_EQ(cs->PrimeMeridian()->EPSG(), r.Meridian) << r.Epsg;
    EXPECT_EQ(cs->Units()->EPSG(), r.Units) << r.Epsg;
  }
  // First and last rows of the EPSG block (less the four systems that the rename rows move to the
  // end), then the first ESRI row.
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->GetItem(0)), 3819);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->GetItem(EpsgSystems - 4 - 1)), 6135);
  EXPECT_EQ(GeographicCatalogue()->TGIS_CSAbstractList::GetItem(EpsgSystems - 4)->EPSG(), 37001);
}

TEST(CsGeographicList, LookupsByCodeNameAndAlias)
{
  TGIS_CSGeographicCoordinateSystem *wgs = GeographicCatalogue()->ByEPSG(4326);
  for (const char *name : {"WGS84", "CRS84", "wgs 84", "WGS_1984", "WGS_84"})
    EXPECT_EQ(GeographicCatalogue()->ByWKT(QString::fromUtf8(name)), wgs) << name;
  EXPECT_EQ(wgs->WKT(), QStringLiteral("WGS_84"));
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("CRS27"))), 4267);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("CRS83"))), 4269);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("WGS72"))), 4322);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("South_American_Datum_1969"))), 4618);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("TWD_1967"))), 3821);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByEPSG(37001)), 4760);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByEPSG(104000)), 4267);
  EXPECT_EQ(GeographicCatalogue()->ByEPSG(37002)->WKT(), QStringLiteral("Fischer_1960"));
  // A name given twice keeps finding the first entry: the ESRI system, not the later EPSG alias.
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("European_1979"))), 37201);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("European_1979_1"))), 4668);
  EXPECT_EQ(GeographicCodeOf(GeographicCatalogue()->ByWKT(QStringLiteral("NZGD_2000"))), 4167);

  for (const int32_t code : {0, -5, 1, 4017, 999999})
    EXPECT_EQ(GeographicCatalogue()->ByEPSG(code), nullptr) << code;
  EXPECT_EQ(GeographicCatalogue()->ByWKT(QString()), nullptr);
  EXPECT_EQ(GeographicCatalogue()->ByWKT(QStringLiteral("No_such_system")), nullptr);
}

TEST(CsGeographicList, RenameRowsApply)
{
  TGIS_CSGeographicCoordinateSystemList *list = GeographicCatalogue();
  EXPECT_EQ(list->ByEPSG(4197)->WKT(), QStringLiteral("Garoua_B"));
  EXPECT_EQ(list->ByEPSG(4197)->Datum()->EPSG(), 6197);
  EXPECT_EQ(GeographicCodeOf(list->ByWKT(QStringLiteral("Garoua"))), 4234);
  EXPECT_EQ(GeographicCodeOf(list->ByWKT(QStringLiteral("Garoua_B"))), 4197);
  EXPECT_EQ(GeographicCodeOf(list->ByWKT(QStringLiteral("ST87_Ouvea"))), 4750);
  EXPECT_EQ(GeographicCodeOf(list->ByWKT(QStringLiteral("ST87_Ouvea_B"))), 4635);
  // The renamed systems stand behind the ESRI-style aliases, before the seven short names.
  const int32_t first = list->Count() - 7 - 4;
  std::vector<int32_t> moved;
  for (int32_t i = first; i < first + 4; ++i)
    moved.push_back(GeographicCodeOf(list->GetItem(i)));
  EXPECT_EQ(moved, (std::vector<int32_t>{4197, 4234, 4635, 4750}));
  EXPECT_EQ(list->TGIS_CSAbstractList::GetItem(list->Count() - 1)->WKT(), QStringLiteral("South_American_Datum_1969"));

  EXPECT_THROW(list->Fix(4017, QStringLiteral("Nothing"), 6326, 8901, 9122, true, 0), Exception);
}

TEST(CsGeographicList, Prepare)
{
  TGIS_CSGeographicCoordinateSystemList *list = GeographicCatalogue();
  const int32_t count = list->Count();
  // By name, with or without the ESRI prefix.
  EXPECT_EQ(GeographicCodeOf(list->Prepare(-1, QStringLiteral("GCS_WGS_1984"), 6326, 8901, 9122)), 4326);
  EXPECT_EQ(GeographicCodeOf(list->Prepare(-1, QStringLiteral("WGS_84"), 6326, 8901, 9122)), 4326);
  EXPECT_EQ(GeographicCodeOf(list->Prepare(0, QStringLiteral("gcs_ETRS89"), 6258, 8901, 9122)), 4258);
  // Unknown name: the first system on the components.
  EXPECT_EQ(GeographicCodeOf(list->Prepare(-1, QStringLiteral("No_such_name"), 6267, 8901, 9122)), 4267);
  // The code finds a system on other components; the walk finds the right one.
  EXPECT_EQ(GeographicCodeOf(list->Prepare(4326, QString(), 6267, 8901, 9122)), 4267);
  // The walk starts at the first entry.
  EXPECT_EQ(GeographicCodeOf(list->Prepare(0, QString(), 1024, 8901, 9122)), 3819);
  // No system has the components (no geographic system counts in unit 9102): the code's system
  // is returned as it is.
  EXPECT_EQ(GeographicCodeOf(list->Prepare(4326, QString(), 6326, 8901, 9102)), 4326);
  EXPECT_EQ(list->Count(), count);

  // Nothing matches: a custom system, found again by the second call.
  TGIS_CSGeographicCoordinateSystem *custom = list->Prepare(-1, QString(), 906036, 8901, 9122);
  EXPECT_GT(custom->EPSG(), 7000000);
  EXPECT_EQ(custom->WKT(), QStringLiteral("Custom_GCS"));
  EXPECT_EQ(list->Count(), count + 1);
  EXPECT_EQ(list->Prepare(-1, QString(), 906036, 8901, 9122), custom);
  EXPECT_EQ(list->ByEPSG(custom->EPSG()), custom);
  // A view of the process-wide catalogue sees it too.
  EXPECT_EQ(TGIS_CSGeographicCoordinateSystemList().ByEPSG(custom->EPSG()), custom);

  // Components missing from their catalogues: the system's constructor raises, nothing is added.
  EXPECT_THROW(list->Prepare(-1, QStringLiteral("Bad"), 1, 8901, 9122), EGIS_Exception);
  EXPECT_EQ(list->Count(), count + 1);
}

TEST(CsGeographicList, AddRejectsDuplicatesAndUnknownComponents)
{
  TGIS_CSGeographicCoordinateSystemList *list = GeographicCatalogue();
  const int32_t count = list->Count();
  EXPECT_THROW(list->Add(4326, QStringLiteral("Again"), 6326, 8901, 9122), Exception);
  EXPECT_THROW(list->Add(-1, QStringLiteral("Bad"), 6326, 8901, 1), EGIS_Exception);
  EXPECT_EQ(list->Count(), count);
  // Repeated names are allowed; the name keeps finding the first system.
  TGIS_CSGeographicCoordinateSystem *twin = list->Add(-1, QStringLiteral("WGS 84"), 6326, 8901, 9122);
  EXPECT_EQ(twin->WKT(), QStringLiteral("WGS_84"));
  EXPECT_EQ(GeographicCodeOf(list->ByWKT(QStringLiteral("WGS_84"))), 4326);
}
