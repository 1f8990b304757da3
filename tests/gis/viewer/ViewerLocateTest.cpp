// The viewer's search for the shape nearest to a map point over all its layers.
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisCompoundLayerAbstract.h"

namespace {

// A layer with one line along y = _y from x 0 to 100.
std::unique_ptr<TGIS_LayerVector> LineLayerForLocateTest(const QString &_name, double _y)
{
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetName(_name);
  TGIS_Shape *line = layer->CreateShape(gisShapeTypeArc);
  line->AddPart();
  line->AddPoint(TGIS_Point{0, _y});
  line->AddPoint(TGIS_Point{100, _y});
  return layer;
}

// A vector layer whose search fails, as one over a source that went away does.
class TRaisingLocateLayer : public TGIS_LayerVector
{
public:
  TGIS_Shape *LocateEx(const TGIS_Point &, double, std::int32_t, double &, std::int32_t &, TGIS_Point &,
                       bool) override
  {
    ++Asked;
    throw EGIS_Exception(QStringLiteral("source gone"), QString(), 0);
  }
  int Asked = 0;
};

TGIS_LayerVector *LayerOfLocated(TGIS_Shape *_shape) { return _shape ? _shape->Layer() : nullptr; }

} // namespace

TEST(GisViewerLocate, TheUpperLayerKeepsATieAndANearerLowerShapeWins)
{
  TTestViewer viewer;
  auto *lower = viewer.Add(LineLayerForLocateTest(QStringLiteral("lower"), 0));
  auto *upper = viewer.Add(LineLayerForLocateTest(QStringLiteral("upper"), 0));
  EXPECT_EQ(LayerOfLocated(viewer.Locate(TGIS_Point{50, 2}, 5)), upper);

  auto *nearer = viewer.Add(LineLayerForLocateTest(QStringLiteral("top far"), 4));
  // The top layer's line is 2 away from y = 2 as well: a tie again keeps the top one.
  EXPECT_EQ(LayerOfLocated(viewer.Locate(TGIS_Point{50, 2}, 5)), nearer);
  // Nearer to the two lower lines: the upper of them.
  EXPECT_EQ(LayerOfLocated(viewer.Locate(TGIS_Point{50, 1}, 5)), upper);
  EXPECT_EQ(viewer.Locate(TGIS_Point{50, 20}, 5), nullptr);
  (void)lower;
}

TEST(GisViewerLocate, InactiveAndRaisingLayersAreSkipped)
{
  TTestViewer viewer;
  auto *lower = viewer.Add(LineLayerForLocateTest(QStringLiteral("lower"), 0));
  auto *upper = viewer.Add(LineLayerForLocateTest(QStringLiteral("upper"), 0));
  auto owned = std::make_unique<TRaisingLocateLayer>();
  owned->SetName(QStringLiteral("raising"));
  auto *raising = static_cast<TRaisingLocateLayer *>(viewer.Add(std::move(owned)));

  upper->SetActive(false);
  EXPECT_EQ(LayerOfLocated(viewer.Locate(TGIS_Point{50, 1}, 5)), lower);
  EXPECT_EQ(raising->Asked, 1);

  raising->SetActive(false);
  upper->SetActive(true);
  EXPECT_EQ(LayerOfLocated(viewer.Locate(TGIS_Point{50, 1}, 5)), upper);
  EXPECT_EQ(raising->Asked, 1) << "an inactive layer is not asked";
}

TEST(GisViewerLocate, CompoundLayersAreAskedThroughTheirMembers)
{
  TTestViewer viewer;
  viewer.Add(LineLayerForLocateTest(QStringLiteral("plain"), 0));
  auto owned = std::make_unique<TGIS_CompoundLayerVector>();
  owned->SetName(QStringLiteral("C"));
  auto *compound = static_cast<TGIS_CompoundLayerVector *>(viewer.Add(std::move(owned)));
  auto *member = compound->Add(LineLayerForLocateTest(QStringLiteral("member"), 10));
  EXPECT_EQ(LayerOfLocated(viewer.Locate(TGIS_Point{50, 8}, 5)), member);
  EXPECT_EQ(viewer.Locate(TGIS_Point{50, 5}, 4.5), nullptr) << "5 away from both lines";
}
