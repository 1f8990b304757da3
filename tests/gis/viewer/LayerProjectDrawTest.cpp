// The project layer inside the viewer's pass, and location over its members.

#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

namespace {

// TColor keeps red in the lowest byte, so 0x0000FF is red here, while the pixel checks below
// expect red as 0xFF0000.
constexpr TColor ProjectDrawRed = 0x0000FF;
constexpr TColor ProjectDrawBlue = 0xFF0000;

// A member whose drawing fails.
class TProjectDrawFailingLayer : public TTestLayer
{
public:
  using TTestLayer::TTestLayer;
  // Throws on each paint, so the pass has to catch the error for the members above this one to
  // appear.
  void Paint() override { throw EGIS_Exception(QStringLiteral("cannot draw"), QString(), 0); }
};

// A vector member with one square of a colour, in map units; hidden corner points hold the
// extent at 0..100 so that map (x, y) is bitmap pixel (x, 100 - y).
std::unique_ptr<TGIS_LayerVector> squareLayerForProjectDraw(const QString &_name, double _from, double _to,
                                                           TColor _color)
{
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetName(_name);
  for (const TGIS_Point corner : {TGIS_Point{0, 0}, TGIS_Point{100, 100}}) {
    TGIS_Shape *point = layer->CreateShape(gisShapeTypePoint);
    point->AddPart();
    point->AddPoint(corner);
    // A hidden point still counts towards the extent but leaves no mark in the bitmap.
    point->SetIsHidden(true);
  }
  TGIS_Shape *square = layer->CreateShape(gisShapeTypePolygon);
  square->AddPart();
  for (const TGIS_Point p : {TGIS_Point{_from, _from}, TGIS_Point{_to, _from}, TGIS_Point{_to, _to},
                             TGIS_Point{_from, _to}})
    square->AddPoint(p);
  TGIS_ParamsSectionVector *section = layer->Params();
  section->SetShape(nullptr);
  section->Area()->SetColor(_color);
  // The outline takes the same colour, so pixels on the edge do not differ from the inside.
  section->Area()->SetOutlineColor(_color);
  return layer;
}

QRgb pixelOfProjectDraw(const TGIS_ViewerBmp &_viewer, int _x, int _y)
{
  // The mask drops the alpha byte: an opaque red pixel 0xFFFF0000 compares as 0xFF0000.
  return _viewer.Bitmap()->Image().pixel(_x, _y) & 0xFFFFFF;
}

// A 100 x 100 off-screen viewer with a project layer P and no project file.
struct TProjectDrawScene
{
  TProjectDrawScene()
  {
    auto owned = std::make_unique<TGIS_LayerProject>();
    owned->SetName(QStringLiteral("P"));
    // The viewer owns the layer from here on, and this pointer is valid as long as the viewer
    // lives.
    project = static_cast<TGIS_LayerProject *>(viewer.Add(std::move(owned)));
  }
  // Called after the members are added, because the extent is computed from them. Zoom 1 makes one
  // map unit one pixel.
  void Place()
  {
    viewer.RecalcExtent();
    viewer.SetRestrictedDrag(false);
    viewer.SetZoom(1);
    viewer.SetViewport(0, 0);
  }
  TGIS_ViewerBmp viewer{100, 100};
  TGIS_LayerProject *project = nullptr;
};

} // namespace

TEST(GisLayerProjectDraw, MembersDrawInOrderAndAFailingOneIsReportedByName)
{
  TProjectDrawScene scene;
  scene.project->Add(squareLayerForProjectDraw(QStringLiteral("low"), 10, 60, ProjectDrawRed));
  scene.project->Add(std::make_unique<TProjectDrawFailingLayer>(QStringLiteral("broken"), GisMakeExtent(0, 0, 100, 100)));
  scene.project->Add(squareLayerForProjectDraw(QStringLiteral("high"), 40, 90, ProjectDrawBlue));
  scene.Place();
  std::vector<QString> failed;
  scene.viewer.OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &_e) { failed.push_back(_e.Layer); };

  scene.viewer.Draw();
  // Pixel (20, 80) is map point (20, 20), which lies in the square from 10 to 60 but not in the
  // one from 40 to 90.
  EXPECT_EQ(pixelOfProjectDraw(scene.viewer, 20, 80), 0xFF0000u);  // the lower square
  // Map point (50, 50) lies in both squares, and the member added later covers the earlier one.
  EXPECT_EQ(pixelOfProjectDraw(scene.viewer, 50, 50), 0x0000FFu);  // the upper one over it
  EXPECT_EQ(pixelOfProjectDraw(scene.viewer, 80, 20), 0x0000FFu);
  // Map point (96, 96) is outside both squares and keeps the white background.
  EXPECT_EQ(pixelOfProjectDraw(scene.viewer, 96, 4), 0xFFFFFFu);
  // The failing member is reported once, with the name of its project in front.
  EXPECT_EQ(failed, std::vector<QString>{QStringLiteral("P.broken")});
}

TEST(GisLayerProjectDraw, AStyleSectionOutOfForceDrawsNothing)
{
  TProjectDrawScene scene;
  scene.project->Add(squareLayerForProjectDraw(QStringLiteral("low"), 10, 60, ProjectDrawRed));
  scene.Place();
  // Shows first that the project draws in this view, so the refusals below come from the section
  // settings alone.
  EXPECT_TRUE(scene.project->Draw());

  TGIS_ParamsSection *section = scene.project->ParamsList()->GetItem(0);
  section->SetVisible(false);
  EXPECT_FALSE(scene.project->Draw());
  section->SetVisible(true);
  // Scales 1:10 to 1:20 only; the view is far from it.
  section->SetMinScale(1.0 / 20);
  // 1:20 is the smaller scale, 0.05, and so forms the minimum; 1:10 is 0.1.
  section->SetMaxScale(1.0 / 10);
  EXPECT_FALSE(scene.project->Draw());
  scene.viewer.Draw();
  // This pixel is inside the red square, so white means that the members were skipped together
  // with their project.
  EXPECT_EQ(pixelOfProjectDraw(scene.viewer, 20, 80), 0xFFFFFFu);
}

TEST(GisLayerProjectDraw, LocationPrefersTheLowerMemberAtEqualDistance)
{
  TProjectDrawScene scene;
  auto *low = static_cast<TGIS_LayerVector *>(
      scene.project->Add(squareLayerForProjectDraw(QStringLiteral("low"), 10, 60, ProjectDrawRed)));
  auto *high = static_cast<TGIS_LayerVector *>(
      scene.project->Add(squareLayerForProjectDraw(QStringLiteral("high"), 10, 60, ProjectDrawBlue)));
  // A group among the members must not disturb the search.
  scene.project->Add(std::make_unique<TGIS_LayerGroup>());
  scene.Place();

  double dist = -1;
  int32_t part = -1;
  TGIS_Point proj{0, 0};
  // Both squares cover the same area, so the distances tie at (30, 30) and only the order of the
  // members decides.
  TGIS_Shape *found = scene.project->LocateEx(TGIS_Point{30, 30}, 5, 99, dist, part, proj, false);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Layer(), low);
  EXPECT_LE(dist, 5);  // inside the square: within the precision

  // An inactive member is not asked.
  low->SetActive(false);
  // With the lower member inactive, the same point now finds the upper one.
  found = scene.project->LocateEx(TGIS_Point{30, 30}, 5, 99, dist, part, proj, false);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Layer(), high);

  // Nothing near: the out arguments stay.
  dist = -7;
  EXPECT_EQ(scene.project->LocateEx(TGIS_Point{1000, 1000}, 1, -1, dist, part, proj, false), nullptr);
  EXPECT_EQ(dist, -7);
}

TEST(GisLayerProjectDraw, AGroupLayerNeverDraws)
{
  TGIS_LayerGroup group;
  // The group has no viewer here, so a false result must come without needing one.
  EXPECT_FALSE(group.Draw());
  EXPECT_FALSE(group.DrawLabel());
  EXPECT_FALSE(group.DrawChart());
  EXPECT_FALSE(group.IsPersistent());
}
