#include "gis/vector/GisRTree.h"
#include "gis/vector/GisLayerVector.h"
#include "tests/support/RTreeFileBytes.h"
#include "tests/support/ShapeTestKinds.h"

#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// An in-memory layer whose shapes keep a real R-tree index up to date, as the storage layers do.
class RTreeIndexedLayer : public TGIS_LayerVector
{
public:
  explicit RTreeIndexedLayer(const QString &indexPath)
  {
    auto tree = std::make_unique<TGIS_RTree>(indexPath);
    index = tree.get();
    FRTreeFile = std::move(tree);
    FUseRTree = true;
  }

  TGIS_RTree *index = nullptr;
};

std::vector<int32_t> RTreeUidsMeeting(TGIS_RTree &tree, const TGIS_Extent &extent)
{
  std::vector<int32_t> uids;
  for (int32_t uid = tree.FindFirst(1, extent); uid >= 0; uid = tree.FindNext(1))
    uids.push_back(uid);
  std::sort(uids.begin(), uids.end());
  return uids;
}

class ShapeRTreeIndexTest : public ::testing::TestWithParam<bool>
{
protected:
  QTemporaryDir dir;
  QString IndexPath() const { return GetParam() ? dir.filePath(QStringLiteral("shapes.rtree")) : QString{}; }
};

TEST_P(ShapeRTreeIndexTest, EntriesFollowNewShapesEditsAndDeletion)
{
  RTreeIndexedLayer layer(IndexPath());
  TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
  sketch.AddPoint(TGIS_Point{0, 0});
  TGIS_Shape *shape = sketch.MakeEditable();
  shape->AddPoint(TGIS_Point{4, 2});
  const int32_t uid = shape->Uid();
  EXPECT_EQ(RTreeUidsMeeting(*layer.index, TGIS_Extent{3, 1, 5, 5}), std::vector<int32_t>{uid});
  EXPECT_EQ(layer.index->Header().ItemCount, 1);

  shape->Lock(gisLockExtent);
  shape->AddPoint(TGIS_Point{-1, 7});
  shape->Unlock();
  // Found in its new box only, and once.
  EXPECT_EQ(RTreeUidsMeeting(*layer.index, TGIS_Extent{-2, 6, -1, 8}), std::vector<int32_t>{uid});
  EXPECT_EQ(RTreeUidsMeeting(*layer.index, TGIS_Extent{-100, -100, 100, 100}), std::vector<int32_t>{uid});
  EXPECT_EQ(layer.index->Header().ItemCount, 1);

  shape->Delete();
  EXPECT_TRUE(layer.index->IsEmpty());
  EXPECT_EQ(RTreeUidsMeeting(*layer.index, TGIS_Extent{-100, -100, 100, 100}), std::vector<int32_t>{});
}

TEST_P(ShapeRTreeIndexTest, ManyShapesAreFoundByTheirBoxes)
{
  RTreeIndexedLayer layer(IndexPath());
  std::vector<int32_t> uids;
  for (int i = 0; i < 60; ++i) {
    TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
    sketch.AddPoint(TGIS_Point{double(i), 0});
    sketch.AddPoint(TGIS_Point{double(i) + 0.5, 1});
    uids.push_back(sketch.MakeEditable()->Uid());
  }
  EXPECT_EQ(layer.index->Header().ItemCount, 60);
  EXPECT_EQ(RTreeUidsMeeting(*layer.index, TGIS_Extent{10.6, 0, 12, 1}), (std::vector<int32_t>{uids[11], uids[12]}));
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, ShapeRTreeIndexTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "File" : "Memory"; });

TEST(ShapeRTreeIndexFileTest, AnIndexFileHeldByAnotherWriterSwitchesIndexingOff)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("shared.rtree"));
  TGIS_RTree writer(path);
  RTreeIndexedLayer layer(path);
  ASSERT_TRUE(layer.index->IsReadOnly());
  TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
  sketch.AddPoint(TGIS_Point{1, 1});
  sketch.MakeEditable();
  EXPECT_FALSE(layer.UseRTree());
  EXPECT_EQ(layer.RTreeFile(), nullptr);
  EXPECT_TRUE(writer.IsEmpty());
}

// An index that turns out damaged after a search has started giving shapes: the search gives
// each shape of its extent once, read without the index, and the index is dropped.
TEST(ShapeRTreeIndexFileTest, AnIndexDamagedPastItsFirstHitIsDroppedAndEveryShapeFoundOnce)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("damaged.rtree"));
  RTreeIndexedLayer layer(path);
  std::set<int32_t> expected;
  const TGIS_Extent extent{50.5, 0, 74, 1};  // under an eighth of the layer: the index is used
  for (int i = 0; i < 200; ++i) {
    TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
    sketch.AddPoint(TGIS_Point{double(i), 0});
    sketch.AddPoint(TGIS_Point{double(i) + 0.5, 1});
    const int32_t uid = sketch.MakeEditable()->Uid();
    if (i >= 50 && i <= 74)  // boxes touching the extent count
      expected.insert(uid);
  }
  layer.index->Commit(true);

  // Every leaf but the one of the first hit claims more entries than a page holds; 25 hits span
  // more than one leaf of at most 14 entries.
  QByteArray bytes = ReadRTreeFileBytes(path);
  const int32_t firstHit = layer.index->FindFirst(1, extent);
  ASSERT_GE(firstHit, 0);
  const int32_t pages = int32_t(bytes.size() / GIS_RTREE_PAGE_SIZE);
  int damaged = 0;
  for (int32_t pageNo = 1; pageNo < pages; ++pageNo) {
    TGIS_RTreePage page;
    DecodeRTreeFilePage(bytes, pageNo, page);
    if (!page.IsLeaf() || page.Count() == 0 || page.FindUid(firstHit) >= 0)
      continue;
    PutRTreeIntAt(bytes, pageNo * GIS_RTREE_PAGE_SIZE + 4, 15);
    ++damaged;
  }
  ASSERT_GT(damaged, 0);
  WriteRTreeFileBytes(path, bytes);

  std::multiset<int32_t> found;
  for (TGIS_Shape *shape = layer.FindFirst(extent); shape; shape = layer.FindNext())
    found.insert(shape->Uid());
  EXPECT_EQ(found, std::multiset<int32_t>(expected.begin(), expected.end()));
  EXPECT_FALSE(layer.UseRTree());
}

}  // namespace
