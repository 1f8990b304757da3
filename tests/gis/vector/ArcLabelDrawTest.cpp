// Labels laid along lines (the chord search, the offset beside or on the line, reversal, trimming,
// the allocation and the box and halo) and the follow path of the arc kind, on a recording canvas
// whose pixels are map units.

#include "gis/render/GisArcLabel.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapePolygon.h"
#include "tests/gis/vector/DrawingTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// A line-label scene: the label "Oslo" along lines 4 pixels wide (half the width 2 pixels), the
// box clear and the label outline 4 pixels.
struct TArcLabelScene : TDrawSceneForDrawTests
{
  TArcLabelScene()
  {
    TGIS_ParamsLabel &labels = *Section().Labels();
    labels.SetValue(QStringLiteral("Oslo"));
    labels.SetAlignment(gisLabelAlignmentFollow);
    labels.SetPosition(gisLabelPositionUpCenter);
    labels.SetPattern(bsClear);
    labels.SetOutlineWidth(-4);
    labels.SetSmartSize(0);
    Section().Line()->SetWidth(-4);
    Section().Line()->SetOutlineWidth(0);
    layer->smartSizeLabelsDrawing = false;
    viewer.LabelsReg().Reset();
  }
  TGIS_ParamsLabel &Labels() { return *Section().Labels(); }
  // A line through device points, one part per list.
  TGIS_ShapeArc *AddLine(const std::vector<std::vector<TPoint>> &parts)
  {
    auto *shape = static_cast<TGIS_ShapeArc *>(layer->CreateShape(gisShapeTypeArc));
    for (const auto &part : parts) {
      shape->AddPart();
      for (const TPoint &p : part)
        shape->AddPoint(TGIS_Point{double(p.X), double(Size - p.Y)});
    }
    return shape;
  }
  // Labels the first part of the line directly (the line is its own prepared shape).
  bool LabelAlong(TGIS_ShapeArc *line, int part = 0)
  {
    return DrawLabelAlongArc(*line, *line, part, line->GetLabel());
  }
  std::vector<TRecordedCall> DrawnTexts() const
  {
    std::vector<TRecordedCall> drawn;
    for (const TRecordedCall &call : canvas.CallsNamed(QStringLiteral("DrawText"), true))
      if (call.Ints[8] == 1)
        drawn.push_back(call);
    return drawn;
  }
  // The text's size as the label measures it.
  TSize TextSize()
  {
    TFont font = Labels().Font();
    canvas.Font()->Assign(font);
    return TGIS_LabelsArea::TextExtent(canvas, QStringLiteral("Oslo"), TSize{1000, 1000}, gisLabelAlignmentFollow);
  }
};

TRect ArcTextRect(const TRecordedCall &call)
{
  return TRect{int(call.Ints[0]), int(call.Ints[1]), int(call.Ints[2]), int(call.Ints[3])};
}

} // namespace

TEST(ArcLabelDraw, TextSitsBesideOrOnTheLineAndReadsFromLeftToRight)
{
  struct Case
  {
    const char *name;
    TPoint from, to;
    bool centred;
    // Expected text top from the line's y, the text height h and half the line width 2.
    int (*top)(int h);
  };
  const Case cases[] = {
      {"left to right: above, clear of half the line", {20, 100}, {180, 100}, false, [](int h) { return 98 - h; }},
      {"right to left: reversed, below the line", {180, 100}, {20, 100}, false, [](int) { return 102; }},
      {"centred on the line", {20, 100}, {180, 100}, true, [](int h) { return 100 + h / 2 - h; }},
      {"centred, right to left", {180, 100}, {20, 100}, true, [](int h) { return 100 - h / 2; }},
  };
  for (const Case &c : cases) {
    TArcLabelScene scene;
    if (c.centred)
      scene.Labels().SetPosition(gisLabelPositionMiddleCenter);
    const TSize size = scene.TextSize();
    const int w = size.cx, h = size.cy;
    TGIS_ShapeArc *line = scene.AddLine({{c.from, c.to}});
    ASSERT_TRUE(scene.LabelAlong(line)) << c.name;
    const std::vector<TRecordedCall> texts = scene.DrawnTexts();
    ASSERT_EQ(texts.size(), 1u) << c.name;
    const TRect rect = ArcTextRect(texts[0]);
    // Centred along the chord: the text's left at the first point plus half the spare length.
    EXPECT_EQ(rect.Left, 20 + (160 - w) / 2) << c.name;
    EXPECT_EQ(rect.Right - rect.Left, w) << c.name;
    EXPECT_EQ(rect.Top, c.top(h)) << c.name;
    EXPECT_EQ(rect.Bottom - rect.Top, h) << c.name;
    EXPECT_EQ(texts[0].Ints[4], 4) << c.name; // one line
    EXPECT_EQ(texts[0].Reals[0], 0) << c.name;
    EXPECT_EQ(texts[0].Ints[5], rect.Left) << c.name; // the origin
    EXPECT_EQ(texts[0].Ints[6], rect.Top) << c.name;
    // The register holds the text's four corners in map units.
    const std::vector<TGIS_ExtentUid> &items = scene.viewer.LabelsReg().Items();
    ASSERT_EQ(items.size(), 1u) << c.name;
    EXPECT_EQ(items[0].Uid, line->Uid());
    EXPECT_EQ(items[0].Layer, scene.layer->Serial());
    EXPECT_DOUBLE_EQ(items[0].XMin, rect.Left) << c.name;
    EXPECT_DOUBLE_EQ(items[0].XMax, rect.Right) << c.name;
    EXPECT_DOUBLE_EQ(items[0].YMax, 200 - rect.Top) << c.name;
    EXPECT_DOUBLE_EQ(items[0].YMin, 200 - rect.Bottom) << c.name;
  }
}

TEST(ArcLabelDraw, TurnedLabelsKeepTheirAngleWithinAQuarterTurn)
{
  struct Case
  {
    TPoint from, to;
    double angle;
  };
  const double quarter = std::numbers::pi / 4;
  const Case cases[] = {
      {{40, 160}, {160, 40}, -quarter}, // up to the right
      {{160, 40}, {40, 160}, -quarter}, // down to the left: reversed
      {{40, 40}, {160, 160}, quarter},  // down to the right
      {{160, 160}, {40, 40}, quarter},  // up to the left: reversed
      {{100, 20}, {100, 180}, -2 * quarter}, // straight down: reversed, reads upward
  };
  for (const Case &c : cases) {
    TArcLabelScene scene;
    TGIS_ShapeArc *line = scene.AddLine({{c.from, c.to}});
    ASSERT_TRUE(scene.LabelAlong(line));
    const std::vector<TRecordedCall> texts = scene.DrawnTexts();
    ASSERT_EQ(texts.size(), 1u);
    const double angle = texts[0].Reals[0];
    EXPECT_NEAR(angle, c.angle, 0.03) << c.from.X << "," << c.from.Y;
    EXPECT_GE(angle, -std::numbers::pi / 2);
    EXPECT_LE(angle, std::numbers::pi / 2);
    // Drawn at (0, 0) of a canvas turned about the origin, which is put back afterwards.
    EXPECT_EQ(texts[0].Ints[0], 0);
    EXPECT_EQ(texts[0].Ints[1], 0);
    EXPECT_EQ(scene.canvas.Count(QStringLiteral("SetTransformation")),
              scene.canvas.Count(QStringLiteral("ResetTransformation")));
  }
}

TEST(ArcLabelDraw, AShortLineGetsALabelOnlyWhenTheLabelMayFlow)
{
  for (const bool flow : {false, true}) {
    TArcLabelScene scene;
    if (flow)
      scene.Labels().SetPosition(TGIS_LabelPositions(gisLabelPositionUpCenter) | gisLabelPositionFlow);
    const int w = scene.TextSize().cx;
    ASSERT_GT(w, 14);
    TGIS_ShapeArc *line = scene.AddLine({{{90, 100}, {100, 100}}});
    EXPECT_EQ(scene.LabelAlong(line), flow);
    const std::vector<TRecordedCall> texts = scene.DrawnTexts();
    ASSERT_EQ(texts.size(), flow ? 1u : 0u);
    if (flow) {
      // The chord shrank to the line's 10 pixels; the text is centred on it and overhangs it.
      const TRect rect = ArcTextRect(texts[0]);
      EXPECT_EQ(rect.Left, 90 + (10 - w) / 2);
      EXPECT_EQ(rect.Right - rect.Left, w);
    }
  }
}

TEST(ArcLabelDraw, ARefusedPlaceMovesTheLabelToTheNextChord)
{
  // A straight line with a point every 10 pixels: each attempt starts a point further on.
  std::vector<TPoint> points;
  for (int x = 10; x <= 190; x += 10)
    points.push_back({x, 100});
  TArcLabelScene first;
  ASSERT_TRUE(first.LabelAlong(first.AddLine({points})));
  const TRect free = ArcTextRect(first.DrawnTexts()[0]);

  TArcLabelScene scene;
  TGIS_ShapeArc *line = scene.AddLine({points});
  // Something already labelled where the first attempt would go.
  ASSERT_TRUE(scene.viewer.LabelsReg().Allocate(
      TGIS_Extent{double(free.Left), double(200 - free.Bottom), double(free.Left + 3), double(200 - free.Top)}, 7, 1));
  ASSERT_TRUE(scene.LabelAlong(line));
  const TRect moved = ArcTextRect(scene.DrawnTexts()[0]);
  EXPECT_EQ(moved.Left, free.Left + 10);
  EXPECT_EQ(moved.Top, free.Top);

  // Without the allocator the label is drawn where it was, over the other.
  TArcLabelScene unallocated;
  unallocated.Labels().SetAllocator(false);
  TGIS_ShapeArc *again = unallocated.AddLine({points});
  ASSERT_TRUE(unallocated.viewer.LabelsReg().Allocate(
      TGIS_Extent{double(free.Left), double(200 - free.Bottom), double(free.Left + 3), double(200 - free.Top)}, 7, 1));
  ASSERT_TRUE(unallocated.LabelAlong(again));
  EXPECT_EQ(ArcTextRect(unallocated.DrawnTexts()[0]).Left, free.Left);
}

TEST(ArcLabelDraw, ASolidPatternDrawsTheBoxAndAClearOneTheHalo)
{
  struct Case
  {
    const char *name;
    TBrushStyle pattern;
    TColor color;
    bool box;
    bool halo;
  };
  const Case cases[] = {
      {"solid: a box, no halo", bsSolid, TColor(0x00FFFF), true, false},
      {"clear, another colour: the halo", bsClear, TColor(0x00FFFF), false, true},
      {"clear, the font's colour: plain text", bsClear, TColor(0x010101), false, false},
  };
  for (const Case &c : cases) {
    TArcLabelScene scene;
    scene.Labels().SetPattern(c.pattern);
    scene.Labels().SetColor(c.color);
    TGIS_ShapeArc *line = scene.AddLine({{{20, 100}, {180, 100}}});
    ASSERT_TRUE(scene.LabelAlong(line)) << c.name;
    const TRecordedCall text = scene.DrawnTexts()[0];
    const TRect rect = ArcTextRect(text);
    EXPECT_EQ(text.Ints[7] != 0, c.halo) << c.name;
    EXPECT_EQ(text.PenColor & 0xFFFFFF, c.color & 0xFFFFFF) << c.name;
    EXPECT_EQ(text.BrushStyle, bsClear) << c.name;
    const std::vector<TRecordedCall> boxes = scene.canvas.CallsNamed(QStringLiteral("Polygon"), true);
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.name;
    if (c.box) {
      // Grown by 3 + E and 1 + E pixels, E half the 4-pixel outline.
      const std::vector<TPoint> &p = boxes[0].Points;
      ASSERT_EQ(p.size(), 4u);
      EXPECT_EQ(p[0].X, rect.Left - 5);
      EXPECT_EQ(p[0].Y, rect.Top - 3);
      EXPECT_EQ(p[2].X, rect.Right + 5);
      EXPECT_EQ(p[2].Y, rect.Bottom + 3);
    }
  }
}

TEST(ArcLabelDraw, BadInputDrawsNothing)
{
  struct Case
  {
    const char *name;
    std::vector<TPoint> points;
    QString text;
  };
  const Case cases[] = {
      {"points closer than 5 pixels leave one", {{100, 100}, {102, 101}}, QStringLiteral("Oslo")},
      {"an empty text", {{20, 100}, {180, 100}}, QString()},
  };
  for (const Case &c : cases) {
    TArcLabelScene scene;
    TGIS_ShapeArc *line = scene.AddLine({c.points});
    EXPECT_FALSE(DrawLabelAlongArc(*line, *line, 0, c.text)) << c.name;
    EXPECT_FALSE(DrawLabelAlongArc(*line, *line, 5, QStringLiteral("Oslo"))) << c.name; // no such part
    EXPECT_TRUE(scene.DrawnTexts().empty()) << c.name;
    EXPECT_TRUE(scene.viewer.LabelsReg().Items().empty()) << c.name;
  }
  // A line wholly outside the view, through the follow path.
  TArcLabelScene scene;
  TGIS_ShapeArc *outside = scene.AddLine({{{-400, 100}, {-300, 100}}});
  EXPECT_FALSE(outside->DrawLabel());
  EXPECT_TRUE(scene.DrawnTexts().empty());
}

TEST(ArcLabelDraw, LengthsOfLongLinesAtABigZoomDoNotOverflow)
{
  // Three segments of two billion pixels each: six billion pixels along the line, beyond 32 bits.
  // The label sits at the middle of the first segment, in the view.
  TArcLabelScene scene;
  const int far = 1000000000;
  TGIS_ShapeArc *line = scene.AddLine({{{100 - far, 100}, {100 + far, 100}, {100 - far, 120}, {100 + far, 120}}});
  ASSERT_TRUE(scene.LabelAlong(line));
  const TRect rect = ArcTextRect(scene.DrawnTexts()[0]);
  EXPECT_NEAR((rect.Left + rect.Right) / 2.0, 100, 2);
  EXPECT_LT(rect.Bottom, 100);
}

TEST(ArcLabelDraw, FollowPathLabelsAPartAtATimeAndFallsBackOtherwise)
{
  struct Case
  {
    const char *name;
    bool duplicates;
    bool handler;
    TGIS_LabelAlignment alignment;
    std::size_t labels;
    bool turned;
  };
  const Case cases[] = {
      {"duplicates off: one name", false, false, gisLabelAlignmentFollow, 1, true},
      {"duplicates on: one per part", true, false, gisLabelAlignmentFollow, 2, true},
      {"a position handler: the ordinary label", true, true, gisLabelAlignmentFollow, 1, false},
      {"another alignment: the ordinary label", true, false, gisLabelAlignmentSingle, 1, false},
  };
  for (const Case &c : cases) {
    TArcLabelScene scene;
    scene.Labels().SetDuplicates(c.duplicates);
    scene.Labels().SetAlignment(c.alignment);
    int handled = 0;
    if (c.handler)
      scene.layer->OnLabelPos = [&](TGIS_Object *, TGIS_Shape *, TGIS_LabelPosition, TPoint &, const TRect &) {
        ++handled;
      };
    TGIS_ShapeArc *line = scene.AddLine({{{20, 20}, {120, 120}}, {{80, 180}, {180, 80}}});
    EXPECT_TRUE(line->DrawLabel()) << c.name;
    const std::vector<TRecordedCall> texts = scene.DrawnTexts();
    ASSERT_EQ(texts.size(), c.labels) << c.name;
    for (const TRecordedCall &text : texts)
      EXPECT_EQ(text.Reals[0] != 0, c.turned) << c.name;
    EXPECT_EQ(handled > 0, c.handler) << c.name;
    EXPECT_EQ(scene.viewer.LabelsReg().Items().size(), c.labels) << c.name;
    // A second line of the same name in the same paint.
    TGIS_ShapeArc *other = scene.AddLine({{{20, 190}, {180, 190}}});
    EXPECT_EQ(other->DrawLabel(), c.duplicates) << c.name;
  }
}

namespace {

// A canvas whose boxes fail, as a broken device would.
class TFailingBoxCanvasForArcLabels : public TRecordingCanvas
{
public:
  using TRecordingCanvas::TRecordingCanvas;
  void Polygon(std::span<const TPoint> points) override
  {
    TRecordingCanvas::Polygon(points);
    throw std::runtime_error("device lost");
  }
};

} // namespace

TEST(ArcLabelDraw, AFailingTurnedLabelLeavesTheCanvasUnturned)
{
  TFailingBoxCanvasForArcLabels canvas(200, 200);
  TDrawHostViewerForDrawTests viewer(canvas, 200, 200);
  auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::make_unique<TGIS_LayerVector>()));
  auto *line = static_cast<TGIS_ShapeArc *>(layer->CreateShape(gisShapeTypeArc));
  line->AddPart();
  line->AddPoint(TGIS_Point{20, 20});
  line->AddPoint(TGIS_Point{180, 180});
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.SetZoom(1);
  viewer.SetViewport(0, 0);
  TGIS_ParamsSectionVector *section = layer->Params();
  section->SetShape(nullptr);
  section->Labels()->SetValue(QStringLiteral("Oslo"));
  section->Labels()->SetPattern(bsSolid);
  EXPECT_THROW(DrawLabelAlongArc(*line, *line, 0, QStringLiteral("Oslo")), std::runtime_error);
  ASSERT_EQ(canvas.Count(QStringLiteral("SetTransformation")), 1);
  EXPECT_EQ(canvas.Sequence().split(QLatin1Char(' ')).last(), QStringLiteral("ResetTransformation"));
}

TEST(ArcLabelDraw, ChartsStandAtTheShapeOrItsPartInView)
{
  struct Case
  {
    const char *name;
    bool flow;
    // Expected centre's x range.
    int minX, maxX;
  };
  const Case cases[] = {
      {"the whole shape's point, off the view's left", false, -80, -20},
      {"with Flow, the point of its part in view", true, 0, 100},
  };
  for (const Case &c : cases) {
    TArcLabelScene scene;
    TGIS_ParamsChart &chart = *scene.Section().Chart();
    chart.SetValues(QStringLiteral("0:0:1:1:2"));
    chart.SetSize(-30);
    if (c.flow)
      scene.Labels().SetPosition(TGIS_LabelPositions(gisLabelPositionUpCenter) | gisLabelPositionFlow);
    TGIS_Shape *area = scene.AddDeviceRect(-200, 60, 100, 140);
    ASSERT_TRUE(area->DrawChart()) << c.name;
    const std::vector<TRecordedCall> pies = scene.canvas.CallsNamed(QStringLiteral("Pie"), true);
    ASSERT_EQ(pies.size(), 3u) << c.name;
    EXPECT_GE(pies[0].Ints[0], c.minX) << c.name;
    EXPECT_LE(pies[0].Ints[0], c.maxX) << c.name;
    EXPECT_EQ(pies[0].Ints[1], 100) << c.name;
    EXPECT_EQ(pies[0].Ints[2], 30) << c.name;
  }
  // Only the scale's minimum and maximum, or no viewer: nothing.
  TArcLabelScene scene;
  scene.Section().Chart()->SetValues(QStringLiteral("0:10"));
  TGIS_Shape *area = scene.AddDeviceRect(40, 40, 160, 160);
  EXPECT_FALSE(area->DrawChart());
  TGIS_ShapePolygon loose;
  loose.AddPart();
  for (const TGIS_Point &p : {TGIS_Point{40, 40}, TGIS_Point{160, 40}, TGIS_Point{160, 160}})
    loose.AddPoint(p);
  loose.Params()->Chart()->SetValues(QStringLiteral("0:0:1:2"));
  EXPECT_FALSE(loose.DrawChart());
  EXPECT_EQ(scene.canvas.Count(QStringLiteral("Pie")), 0);
}
