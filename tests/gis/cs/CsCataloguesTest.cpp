#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsTransform.h"
#include "gis/cs/GisCsUnits.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CsCatalogues, CreatedOnceWhenManyThreadsAskFirst)
{
  constexpr int Threads = 8;
  std::atomic<int> ready{0};
  std::vector<TGIS_CSEllipsoidList *> seen(Threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t)
    workers.emplace_back([&, t] {
      ++ready;
      while (ready.load() < Threads) {
      }
      seen[std::size_t(t)] = GisCSEllipsoidListInstance();
    });
  for (auto &w : workers)
    w.join();
  for (TGIS_CSEllipsoidList *list : seen)
    EXPECT_EQ(list, seen[0]);
  EXPECT_EQ(seen[0]->Count(), 74);  // filled once
}

TEST(CsCatalogues, ViewsShareTheProcessWideEntries)
{
  TGIS_CSPrimeMeridianList *catalogue = GisCSPrimeMeridianListInstance();
  const int32_t count = catalogue->Count();
  {
    TGIS_CSPrimeMeridianList view;
    EXPECT_EQ(view.Count(), count);
    EXPECT_EQ(view.ByEPSG(8903), catalogue->ByEPSG(8903));
    TGIS_CSPrimeMeridian *added = view.Add(-1, QStringLiteral("Shared"), 0.75);
    EXPECT_EQ(catalogue->ByWKT(QStringLiteral("Shared")), added);
  }
  // Freeing the view left the entries to the catalogue.
  EXPECT_EQ(catalogue->Count(), count + 1);
  EXPECT_EQ(catalogue->ByWKT(QStringLiteral("Shared"))->Longitude(), 0.75);
}

namespace {

std::vector<int> FreedSlots;

// Stands in a catalogue slot and notes when it is freed.
template <int Slot>
class TRecordingList final : public TGIS_CSAbstractList
{
public:
  explicit TRecordingList(TRecordingList *) : TGIS_CSAbstractList(nullptr, true, true) {}
  ~TRecordingList() override { FreedSlots.push_back(Slot); }
  void Init() override {}
};

// A catalogue that asks for itself while it is being made.
class TSelfAskingList final : public TGIS_CSAbstractList
{
public:
  explicit TSelfAskingList(TSelfAskingList *) : TGIS_CSAbstractList(nullptr, true, true)
  {
    GisCSCatalogue<TSelfAskingList>(gisCSCatalogueDatums);
  }
  void Init() override {}
};

} // namespace

TEST(CsCatalogues, AskingForItselfWhileMadeRaisesInsteadOfHanging)
{
  // Tests run before this one may have made the real datum catalogue in the slot.
  GisCSFreeCatalogues();
  EXPECT_THROW(GisCSCatalogue<TSelfAskingList>(gisCSCatalogueDatums), Exception);
  // The slot stays free for a catalogue that can be made.
  EXPECT_NE(GisCSCatalogue<TRecordingList<gisCSCatalogueDatums>>(gisCSCatalogueDatums), nullptr);
  GisCSFreeCatalogues();
}

TEST(CsCatalogues, FreedFromTheLastToTheFirst)
{
  FreedSlots.clear();
  GisCSCatalogue<TRecordingList<gisCSCatalogueTransforms>>(gisCSCatalogueTransforms);
  GisCSCatalogue<TRecordingList<gisCSCatalogueDatums>>(gisCSCatalogueDatums);
  GisCSCatalogue<TRecordingList<gisCSCatalogueEsriDatumsMap>>(gisCSCatalogueEsriDatumsMap);
  GisCSCatalogue<TRecordingList<gisCSCatalogueEsriGeocsMap>>(gisCSCatalogueEsriGeocsMap);
  GisCSCatalogue<TRecordingList<gisCSCatalogueEsriProjcsMap>>(gisCSCatalogueEsriProjcsMap);
  GisCSCatalogue<TRecordingList<gisCSCatalogueUnknownSystem>>(gisCSCatalogueUnknownSystem);
  GisCSCatalogue<TRecordingList<gisCSCatalogueGeographicSystems>>(gisCSCatalogueGeographicSystems);
  GisCSCatalogue<TRecordingList<gisCSCatalogueProjectedSystems>>(gisCSCatalogueProjectedSystems);
  GisCSFreeCatalogues();
  // The projected catalogue, the geographic one, the shared unknown system, the ESRI name maps, then
  // what they refer to.
  EXPECT_EQ(FreedSlots, (std::vector<int>{gisCSCatalogueProjectedSystems, gisCSCatalogueGeographicSystems,
                                          gisCSCatalogueUnknownSystem,
                                          gisCSCatalogueEsriDatumsMap, gisCSCatalogueEsriGeocsMap,
                                          gisCSCatalogueEsriProjcsMap, gisCSCatalogueDatums,
                                          gisCSCatalogueTransforms}));
}

TEST(CsCatalogues, MadeAfreshAfterShutDown)
{
  GisCSUnitsListInstance()->Add(-1, QStringLiteral("Span"), QStringLiteral("sp"), gisCSUnitsTypeLinear, 0.2286);
  {
    // A transformation refers to ellipsoid entries; it is gone before they are.
    const TGIS_CSTransformGeocentricTranslations t({-1, QStringLiteral("T"), 7022, 1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_NE(t.ToWGS3D({0.1, 0.2, 0, 0}).X, 0.1);
  }
  GisCSFreeCatalogues();
  EXPECT_EQ(GisCSUnitsListInstance()->ByWKT(QStringLiteral("Span")), nullptr);
  EXPECT_EQ(GisCSUnitsListInstance()->Count(), 72);
  EXPECT_EQ(GisCSEllipsoidListInstance()->ByEPSG(7030)->WKT(), QStringLiteral("WGS_1984"));
  GisCSFreeCatalogues();
  GisCSFreeCatalogues();  // nothing left to free
}
