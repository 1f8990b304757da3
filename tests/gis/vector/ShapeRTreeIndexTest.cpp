#include "gis/vector/GisRTree.h"
#include "gis/vector/GisLayerVector.h"
#include "tests/support/ShapeTestKinds.h"

#include <QTemporaryDir>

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

}  // namespace
