/*
 * Checks the shapefile layer on the Natural Earth countries: how its kind is registered, whether
 * its shapes and names match a recorded ogrinfo listing, and how searches through the R-tree file
 * beside the shapefile behave. The registry tests share a fixture that resets the global list of
 * layer kinds. The index tests work on temporary copies and use a plain cursor scan as the
 * reference for what a search must find. One follows the index through building, reopening and
 * edits; the other alters the index file's pages and expects the layer to fall back on the shapes.
 */
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisRTree.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "tests/support/OgrInfoFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

const QString naturalEarthDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/");
const QString countriesOgrInfo = QStringLiteral(CARTEVA_TEST_FIXTURES "/naturalearth/countries.ogrinfo.txt");

// One list of ring sizes for each feature, in record order, so the entry for a shape is at its uid
// less one.
std::vector<std::vector<int>> ringSizesOfCountriesFixture() { return OgrInfoPolygonRingSizes(countriesOgrInfo); }

class LayerSHPRegistered : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The registry is shared by the whole process; it is emptied first so that kinds left by
    // another test can't be found here, and emptied again afterwards.
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
  }
  void TearDown() override { UnregisterAllLayerClasses(); }
};

TEST_F(LayerSHPRegistered, TheShapefileKindIsRegisteredFirstForShp)
{
  // Borrowed from the registry, which keeps ownership, so it is good only until the kinds are
  // unregistered in TearDown.
  const TGIS_RegistredLayer *found = nullptr;
  for (const auto &kind : GisRegisteredLayers())
    if (kind->DriverName == QStringLiteral("DK-SHP"))
      found = kind.get();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->DriverInfo, QStringLiteral("ArcView Shape Files"));
  EXPECT_EQ(found->Extensions, QStringLiteral(".shp"));
  EXPECT_EQ(found->LayerType, gisRegisteredLayerTypeVector);
  EXPECT_EQ(found->FormatType, gisRegisteredFormatTypeLocal);
  EXPECT_EQ(found->Operations.toInt(), 278);
  EXPECT_EQ(found->Priority, 1);
  EXPECT_TRUE(found->Common);
}

TEST_F(LayerSHPRegistered, CountriesReadAsOgrInfoReadsThem)
{
  // The layer is made from the path through the registry, not constructed directly, so the cast
  // below also proves that the .shp extension leads to the shapefile kind.
  std::unique_ptr<TGIS_LayerAbstract> made =
      CreateLayerForPath(QStringLiteral("countries"), naturalEarthDir + QStringLiteral("countries.shp"));
  auto *layer = dynamic_cast<TGIS_LayerSHP *>(made.get());
  ASSERT_NE(layer, nullptr);
  layer->Open();

  const OgrInfoLayer expected = ReadOgrInfoLayer(countriesOgrInfo);
  const std::vector<std::vector<int>> rings = ringSizesOfCountriesFixture();
  ASSERT_EQ(expected.featureCount, 240);
  ASSERT_EQ(rings.size(), 240u);
  EXPECT_EQ(layer->SupportedShapes(), GisShapeSetOf(gisShapeTypePolygon));
  EXPECT_EQ(layer->CodePage(), 65001);
  EXPECT_NE(layer->CS()->EPSG(), 0);
  // ogrinfo prints the extent with six decimals.
  EXPECT_NEAR(layer->Extent().XMin, expected.extent[0], 5e-7);
  EXPECT_NEAR(layer->Extent().YMin, expected.extent[1], 5e-7);
  EXPECT_NEAR(layer->Extent().XMax, expected.extent[2], 5e-7);
  EXPECT_NEAR(layer->Extent().YMax, expected.extent[3], 5e-7);

  std::int32_t count = 0;
  std::set<QString> names;
  layer->CursorFirst(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
  for (; !layer->CursorEof(0); layer->CursorNext(0), ++count) {
    TGIS_Shape *shape = layer->CursorShape(0);
    ASSERT_EQ(shape->ShapeType(), gisShapeTypePolygon);
    // Uids count from 1 and the recorded features from 0: uid 240 is index 239. A uid of 0 would
    // wrap to a huge value and stop at the assertion below instead of reading outside the list.
    const std::size_t index = std::size_t(shape->Uid() - 1);
    ASSERT_LT(index, rings.size());
    const QString name = shape->GetField(QStringLiteral("NAME")).AsString();
    // GDAL shows a blank text as null.
    const QString expectedName = expected.features[index].values.at(QStringLiteral("NAME")).second;
    EXPECT_EQ(name, expectedName == QStringLiteral("(null)") ? QString() : expectedName);
    std::vector<int> sizes;
    for (std::int32_t part = 0; part < shape->GetNumParts(); ++part)
      sizes.push_back(shape->GetPartSize(part));
    // Sorting takes the order of the rings out of the comparison, so the recorded sizes have to be
    // in ascending order too.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, rings[index]) << name.toStdString();
    // Every vertex read lies within the extent the file declares.
    const TGIS_Extent fileExtent = layer->Extent();
    for (std::int32_t part = 0; part < shape->GetNumParts(); ++part)
      for (std::int32_t pos = 0; pos < shape->GetPartSize(part); ++pos) {
        const TGIS_Point p = shape->GetPoint(part, pos);
        ASSERT_TRUE(p.X >= fileExtent.XMin && p.X <= fileExtent.XMax && p.Y >= fileExtent.YMin &&
                    p.Y <= fileExtent.YMax)
            << name.toStdString() << " part " << part << " point " << pos << ": " << p.X << " " << p.Y;
      }
    names.insert(name);
  }
  EXPECT_EQ(count, 240);
  // The accented names come out right only if the table's text is decoded as UTF-8, the code page
  // checked above.
  EXPECT_TRUE(names.count(QStringLiteral("Côte d'Ivoire")));
  EXPECT_TRUE(names.count(QStringLiteral("Curaçao")));
}

// The reference answer: it visits the layer's shapes with no extent or query and keeps those whose
// bounding box overlaps the given one. Boxes are compared, not outlines, so a country may count
// although its land lies outside. The uids stay in cursor order, which has to be ascending where
// they are compared unsorted with a search.
std::vector<std::int32_t> uidsMeetingByScanForShpIndexTest(TGIS_LayerSHP &layer, const TGIS_Extent &extent)
{
  std::vector<std::int32_t> uids;
  layer.CursorFirst(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
  for (; !layer.CursorEof(0); layer.CursorNext(0))
    if (GisExtentsOverlap(layer.CursorShape(0)->Extent(), extent))
      uids.push_back(layer.CursorShape(0)->Uid());
  return uids;
}

std::vector<std::int32_t> uidsFoundForShpIndexTest(TGIS_LayerSHP &layer, const TGIS_Extent &extent)
{
  std::vector<std::int32_t> uids;
  for (TGIS_Shape *shape = layer.FindFirst(extent); shape; shape = layer.FindNext())
    uids.push_back(shape->Uid());
  // A tree search may give shapes in the order of its pages, so the uids are sorted to compare
  // with the scan. Repeats are kept, and a shape found twice would fail the comparison.
  std::sort(uids.begin(), uids.end());
  return uids;
}

TEST(LayerSHPIndex, TheRTreeBesideTheShapefileAnswersSmallSearchesAndFollowsEdits)
{
  ASSERT_TRUE(GisSpatialIndexFactory()(QString()) != nullptr);
  EXPECT_NE(dynamic_cast<TGIS_RTree *>(GisSpatialIndexFactory()(QString()).get()), nullptr);

  QTemporaryDir dir;
  // The index file and the edits go to a copy, leaving the shared data as it was. No .rtree file
  // is copied, so the layer starts without an index.
  for (const QString extension : {"shp", "shx", "dbf", "prj", "cpg"})
    ASSERT_TRUE(QFile::copy(naturalEarthDir + QStringLiteral("countries.") + extension,
                            dir.filePath(QStringLiteral("countries.") + extension)));
  const QString path = dir.filePath(QStringLiteral("countries.shp"));
  // Around the Gulf of Guinea.
  const TGIS_Extent gulf = GisMakeExtent(-9, 3, 3, 11);
  // Kept outside the block because the reopened layer is held to the same answer; the block's end
  // destroys the first layer before its files are opened again.
  std::vector<std::int32_t> expected;
  {
    TGIS_LayerSHP layer;
    layer.SetPath(path);
    layer.Open();
    EXPECT_EQ(layer.RTreeFile(), nullptr);
    expected = uidsMeetingByScanForShpIndexTest(layer, gulf);
    ASSERT_GT(expected.size(), 3u);

    // Building the index takes every shape, whatever the scope.
    layer.SetScope(QStringLiteral("NAME = 'Norway'"));
    layer.SetUseRTree(true);
    ASSERT_TRUE(layer.UseRTree());
    ASSERT_NE(dynamic_cast<TGIS_RTree *>(layer.RTreeFile()), nullptr);
    EXPECT_EQ(dynamic_cast<TGIS_RTree *>(layer.RTreeFile())->Header().ItemCount, 240);
    EXPECT_EQ(layer.Scope(), QStringLiteral("NAME = 'Norway'"));
    // The expected uids were read without a scope, so it is cleared before the search; with Norway
    // alone in scope the two could not agree.
    layer.SetScope(QString());
    EXPECT_EQ(uidsFoundForShpIndexTest(layer, gulf), expected);
    // Equal uids alone would not tell an index search from a scan, so the cursor's own flag is
    // checked as well.
    EXPECT_TRUE(layer.CursorStates()[0].curFindMode);
  }
  ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".rtree")));

  // Opened again, the layer takes the committed index file as it is.
  TGIS_LayerSHP layer;
  layer.SetPath(path);
  layer.Open();
  // SetUseRTree is not called on this layer: the index file beside the shapefile is enough to turn
  // the index on.
  ASSERT_TRUE(layer.UseRTree());
  EXPECT_EQ(uidsFoundForShpIndexTest(layer, gulf), expected);

  // An edited shape moves in the index, a new one joins it.
  const std::int32_t moved = expected.front();
  TGIS_Shape *edited = layer.GetShape(moved)->MakeEditable();
  // The old outline is emptied first, or the new ring would be added to it and the box would still
  // reach the Gulf. The new box runs from 100 to 101 and -50 to -49, which overlaps the faraway
  // search from 99.5 to 100.5 and -50.5 to -49.5.
  edited->Reset();
  edited->AddPart();
  for (const TGIS_Point &point : {TGIS_Point{100, -50}, TGIS_Point{101, -50}, TGIS_Point{101, -49}, TGIS_Point{100, -50}})
    edited->AddPoint(point);
  TGIS_Shape *added = layer.CreateShape(gisShapeTypePolygon);
  ASSERT_NE(added, nullptr);
  added->AddPart();
  for (const TGIS_Point &point : {TGIS_Point{-5, 5}, TGIS_Point{-4, 5}, TGIS_Point{-4, 6}, TGIS_Point{-5, 5}})
    added->AddPoint(point);

  // What the index finds is what a scan finds after the edits.
  const TGIS_Extent faraway = GisMakeExtent(99.5, -50.5, 100.5, -49.5);
  // The reference is scanned again after the edits, since the earlier answer still lists the moved
  // shape and lacks the new one.
  const std::vector<std::int32_t> inGulf = uidsMeetingByScanForShpIndexTest(layer, gulf);
  const std::vector<std::int32_t> farAway = uidsMeetingByScanForShpIndexTest(layer, faraway);
  EXPECT_EQ(std::count(inGulf.begin(), inGulf.end(), moved), 0);
  EXPECT_EQ(std::count(inGulf.begin(), inGulf.end(), added->Uid()), 1);
  EXPECT_EQ(std::count(farAway.begin(), farAway.end(), moved), 1);
  EXPECT_EQ(uidsFoundForShpIndexTest(layer, gulf), inGulf);
  EXPECT_EQ(uidsFoundForShpIndexTest(layer, faraway), farAway);
  EXPECT_EQ(added->Uid(), 241);
}

// The index file's page, decoded, and written back.
void readPageOfShpIndexTest(const QByteArray &bytes, std::int32_t pageNo, TGIS_RTreePage &page)
{
  // Pages lie one after another from the start of the file, so the number alone gives the offset.
  // It is then stored in the page, because the writing helper uses it to put the page back in the
  // same place.
  page.Decode(bytes.constData() + qsizetype(pageNo) * GIS_RTREE_PAGE_SIZE);
  page.PageNo = pageNo;
}

void writePageOfShpIndexTest(QByteArray &bytes, const TGIS_RTreePage &page)
{
  page.Encode(bytes.data() + qsizetype(page.PageNo) * GIS_RTREE_PAGE_SIZE);
}

// Gives one leaf of a finished index two parents and expects the search to return each shape once
// all the same, with the layer giving up the index on the way.
TEST(LayerSHPIndex, AnIndexWhosePagesShareAChildIsDroppedAndTheShapesAreRead)
{
  QTemporaryDir dir;
  for (const QString extension : {"shp", "shx", "dbf", "prj", "cpg"})
    ASSERT_TRUE(QFile::copy(naturalEarthDir + QStringLiteral("countries.") + extension,
                            dir.filePath(QStringLiteral("countries.") + extension)));
  const QString path = dir.filePath(QStringLiteral("countries.shp"));
  const TGIS_Extent gulf = GisMakeExtent(-9, 3, 3, 11);
  std::vector<std::int32_t> expected;
  // The root's page number is noted while the layer is open; the pages are edited only after the
  // layer is gone and no longer holds the file.
  std::int32_t root = 0;
  {
    TGIS_LayerSHP layer;
    layer.SetPath(path);
    layer.Open();
    expected = uidsMeetingByScanForShpIndexTest(layer, gulf);
    std::sort(expected.begin(), expected.end());
    layer.SetUseRTree(true);
    ASSERT_NE(dynamic_cast<TGIS_RTree *>(layer.RTreeFile()), nullptr);
    root = dynamic_cast<TGIS_RTree *>(layer.RTreeFile())->Header().Root;
  }

  // Below the root, one inner page's first entry is pointed at a leaf of another inner page that
  // holds shapes of the search, and widened over everything: the leaf then has two parents.
  QFile file(path + QStringLiteral(".rtree"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  TGIS_RTreePage rootPage;
  readPageOfShpIndexTest(bytes, root, rootPage);
  ASSERT_FALSE(rootPage.IsLeaf());
  ASSERT_GE(rootPage.Count(), 2);
  std::int32_t sharedLeaf = 0;
  std::int32_t owner = 0;
  // Takes the first leaf whose box meets the Gulf and remembers which root entry leads to it. In
  // these pages an entry's Uid is the number of the child page, and 0 means that none is found
  // yet, which ends both loops as soon as it changes.
  for (std::int32_t i = 0; i < rootPage.Count() && !sharedLeaf; ++i) {
    TGIS_RTreePage inner;
    readPageOfShpIndexTest(bytes, rootPage.Data.Entries[std::size_t(i)].Uid, inner);
    ASSERT_FALSE(inner.IsLeaf()) << "the index is expected three levels deep";
    for (std::int32_t j = 0; j < inner.Count() && !sharedLeaf; ++j)
      if (GisRTreeOverlaps(inner.Data.Entries[std::size_t(j)].Extent, gulf)) {
        sharedLeaf = inner.Data.Entries[std::size_t(j)].Uid;
        owner = i;
      }
  }
  ASSERT_NE(sharedLeaf, 0);
  // Any inner page but the leaf's own will do: for owner 0 it is entry 1, for any other owner
  // entry 0. This is why the root needs at least two entries.
  const std::int32_t otherIndex = owner == 0 ? 1 : 0;
  TGIS_RTreePage other;
  readPageOfShpIndexTest(bytes, rootPage.Data.Entries[std::size_t(otherIndex)].Uid, other);
  other.Data.Entries[0] = TGIS_RTreeItem{TGIS_Extent{-1e9, -1e9, 1e9, 1e9}, sharedLeaf};
  writePageOfShpIndexTest(bytes, other);
  // The root's entry has to be widened along with the inner one, or a search of the Gulf could
  // pass over this page and never reach the leaf a second time.
  rootPage.Data.Entries[std::size_t(otherIndex)].Extent = TGIS_Extent{-1e9, -1e9, 1e9, 1e9};
  writePageOfShpIndexTest(bytes, rootPage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  file.close();

  TGIS_LayerSHP layer;
  layer.SetPath(path);
  layer.Open();
  // Opening accepts the altered index, so it is the search that finds the shared leaf. The answer
  // must be complete already in that first search, not only in the next one, which runs with the
  // index gone.
  ASSERT_TRUE(layer.UseRTree());
  EXPECT_EQ(uidsFoundForShpIndexTest(layer, gulf), expected);
  EXPECT_FALSE(layer.UseRTree());
  EXPECT_EQ(layer.RTreeFile(), nullptr);
  EXPECT_EQ(uidsFoundForShpIndexTest(layer, gulf), expected);
}

} // namespace
