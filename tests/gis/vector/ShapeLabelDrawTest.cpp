/*
 * Draws labels onto a recording canvas and checks where the text lands, or that it is left out.
 * Each scene fixes the text and the pixel sizes, the tests add shapes and call DrawLabel, and the
 * expected boxes are then worked out from the recorded calls. The viewer's label register ties the
 * calls together: a drawn label takes up its place there, so the order in which shapes are drawn
 * decides which of them keep their labels. Tests that need a clean start therefore build a new
 * scene or reset the register.
 */
#include "gis/core/GisGlobalOptions.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/StringList.h"
#include "tests/gis/vector/DrawingTestHost.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A label scene: map units are pixels, the label is a fixed text, point markers are 10 pixels with a
// 2-pixel outline and the label outline is 4 pixels, so a point label stands 11 pixels off.
struct TLabelDrawScene : TDrawSceneForDrawTests
{
  // Negative sizes are in pixels. Smart size and thinning are switched off here, so a test that
  // needs them has to turn them on itself.
  TLabelDrawScene()
  {
    TGIS_ParamsLabel &labels = *Section().Labels();
    labels.SetValue(QStringLiteral("Oslo"));
    labels.SetOutlineWidth(-4);
    labels.SetSmartSize(0);
    Section().Marker()->SetSize(-10);
    Section().Marker()->SetOutlineWidth(-2);
    layer->smartSizeLabelsDrawing = false;
    viewer.LabelsReg().Reset();
  }
  TGIS_ParamsLabel &Labels() { return *Section().Labels(); }
  std::vector<TRecordedCall> Texts() const { return canvas.CallsNamed(QStringLiteral("DrawText"), true); }
  // The drawn text's rectangle (the last DrawText that draws).
  TRect TextRect() const
  {
    // Entry 8 of a DrawText record is 1 when the call really draws. The search runs backwards, so
    // after several labels this gives the newest box.
    const std::vector<TRecordedCall> texts = Texts();
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
      if (it->Ints[8] == 1)
        return TRect{int(it->Ints[0]), int(it->Ints[1]), int(it->Ints[2]), int(it->Ints[3])};
    return TRect{0, 0, 0, 0};
  }
  // Unlike TextRect, this returns the first drawn text, so it suits scenes with a single label. It
  // returns a copy because the list of calls ends with the loop.
  TRecordedCall DrawnText() const
  {
    for (const TRecordedCall &call : Texts())
      if (call.Ints[8] == 1)
        return call;
    return {};
  }
};


} // namespace

TEST(ShapeLabelDraw, PositionsAreTriedInTheirFixedOrderAndPointLabelsStandOff)
{
  struct Case
  {
    TGIS_LabelPositions positions;
    // Expected box by its width w and height h: left, top as functions of them.
    int leftFromCenter;  // 0: centred; -1: left of the anchor; 1: right of it
    int topFromMiddle;   // 0: centred; -1: above; 1: below
  };
  // Where two positions are allowed, the row shows which is tried first: middle centre before down
  // left, up left before down right, and middle right before up centre.
  const Case cases[] = {
      {TGIS_LabelPositions(gisLabelPositionDownLeft) | gisLabelPositionMiddleCenter, 0, 0},
      {TGIS_LabelPositions(gisLabelPositionUpLeft) | gisLabelPositionDownRight, -1, -1},
      {TGIS_LabelPositions(gisLabelPositionDownRight), 1, 1},
      {TGIS_LabelPositions(gisLabelPositionUpCenter) | gisLabelPositionMiddleRight, 1, 0},
  };
  for (const Case &c : cases) {
    // A new scene for each row keeps the label of the row before from blocking the place.
    TLabelDrawScene scene;
    scene.Labels().SetPosition(c.positions);
    TGIS_Shape *point = scene.AddPointAt(100, 100);
    ASSERT_TRUE(point->DrawLabel());
    const TRect box = scene.TextRect();
    // Width and height are read from the drawn box, so the test checks the placement and does not
    // depend on the font's measurements.
    const int w = box.Right - box.Left, h = box.Bottom - box.Top;
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 5);
    // Half of the 10-pixel marker, its 2-pixel outline and the 4-pixel label outline: 11 pixels.
    const int off = 5 + 2 + 4;
    // With w = 30 the left edge is at 85 when centred, 59 at the left and 111 at the right. A
    // centred axis gets no stand-off.
    const int left = c.leftFromCenter == 0 ? 100 - w / 2 : c.leftFromCenter < 0 ? 100 - w - off : 100 + off;
    const int top = c.topFromMiddle == 0 ? 100 - h / 2 : c.topFromMiddle < 0 ? 100 - h - off : 100 + off;
    EXPECT_EQ(box.Left, left) << int(c.positions);
    EXPECT_EQ(box.Top, top) << int(c.positions);
    // The frame is the box grown by half the outline and 3 by 1 pixels.
    const auto frames = scene.canvas.CallsNamed(QStringLiteral("Rectangle"), true);
    ASSERT_EQ(frames.size(), 1u);
    // Half of the 4-pixel outline is 2, which gives 2 + 3 = 5 pixels at the sides and 2 + 1 = 3
    // above and below.
    EXPECT_EQ(frames[0].Ints, (std::vector<std::int64_t>{box.Left - 5, box.Top - 3, box.Right + 5, box.Bottom + 3}));
    // The text rotates about the anchor (no angle here).
    const TRecordedCall text = scene.DrawnText();
    EXPECT_EQ(text.Ints[5], 100);
    EXPECT_EQ(text.Ints[6], 100);
    EXPECT_EQ(text.Reals, (std::vector<double>{0}));
  }
}

TEST(ShapeLabelDraw, TakenPlacesMoveTheLabelToTheNextPositionOrDropIt)
{
  TLabelDrawScene scene;
  scene.Labels().SetPosition(TGIS_LabelPositions(gisLabelPositionUpCenter) | gisLabelPositionDownCenter);
  // The uid gives each label its own text, so a refusal comes from the lack of room and not from
  // the rule on duplicates.
  scene.Labels().SetValue(QStringLiteral("{GIS_UID}"));
  TGIS_Shape *first = scene.AddPointAt(100, 100);
  // The anchors are a pixel or two apart, so the labels compete for the same two places, above and
  // below.
  TGIS_Shape *second = scene.AddPointAt(101, 100);
  TGIS_Shape *third = scene.AddPointAt(102, 101);
  ASSERT_TRUE(first->DrawLabel());
  const TRect up = scene.TextRect();
  ASSERT_TRUE(second->DrawLabel());
  const TRect down = scene.TextRect();
  EXPECT_LT(up.Bottom, 100);
  EXPECT_GT(down.Top, 100);
  // The first label holds the upper place and the second the lower one, which leaves the third
  // nowhere to go.
  EXPECT_FALSE(third->DrawLabel());
  // The refused label must not be registered, or it would block room it does not use.
  EXPECT_EQ(scene.viewer.LabelsReg().Items().size(), 2u);
}

TEST(ShapeLabelDraw, WithDuplicatesOffTheSameTextIsDrawnOncePerPaint)
{
  for (const bool duplicates : {false, true}) {
    TLabelDrawScene scene;
    scene.Labels().SetPosition(gisLabelPositionMiddleCenter);
    scene.Labels().SetDuplicates(duplicates);
    TGIS_Shape *first = scene.AddPointAt(50, 50);
    // The points are far enough apart for both labels to fit, so just the text can stop the
    // second.
    TGIS_Shape *second = scene.AddPointAt(150, 150);
    EXPECT_TRUE(first->DrawLabel());
    EXPECT_EQ(second->DrawLabel(), duplicates);
    // The label reads Oslo and the register is asked for OSLO, so letter case makes no difference
    // to what counts as a duplicate.
    EXPECT_EQ(scene.viewer.LabelsReg().IsDuplicated(QStringLiteral("OSLO")), !duplicates);
  }
}

TEST(ShapeLabelDraw, RotationModeOptionDecidesWhetherTheViewAngleIsAdded)
{
  struct Case
  {
    const char *option;
    bool angleFromField;
    double expected;
  };
  // ALL adds the view's angle to a fixed label and NO leaves it out. With no option set, the angle
  // is added when the label takes its own from a field. WITHANGLE without such a field also gives
  // 0.
  const Case cases[] = {
      {"ALL", false, 0.25}, {"NO", false, 0}, {nullptr, false, 0}, {nullptr, true, 0.25}, {"WITHANGLE", false, 0},
  };
  for (const Case &c : cases) {
    if (c.option)
      GisGlobalOptions().SetValues(QStringLiteral("TGIS_Viewer.RotationMode.Labels"), QString::fromLatin1(c.option));
    TLabelDrawScene scene;
    scene.layer->AddField(QStringLiteral("ANGLE"), gisFieldTypeFloat, 10, 2);
    scene.Labels().SetPosition(gisLabelPositionMiddleCenter);
    scene.viewer.SetFullPaint(false);
    scene.viewer.SetRotationAngle(0.25);
    if (c.angleFromField)
      scene.Labels().RotateEx()->SetField(QStringLiteral("ANGLE"));
    TGIS_Shape *point = scene.AddPointAt(100, 100);
    // The field holds 0, so an expected 0.25 can come from the view alone.
    point->SetField(QStringLiteral("ANGLE"), Variant(0.0));
    ASSERT_TRUE(point->DrawLabel()) << (c.option ? c.option : "unset");
    EXPECT_NEAR(scene.DrawnText().Reals.at(0), c.expected, 1e-12) << (c.option ? c.option : "unset");
    if (c.expected != 0) {
      // The box is laid around (0, 0) of a canvas turned about the anchor.
      const TRect box = scene.TextRect();
      // A box 30 pixels wide starts at -15; the turned canvas carries it to the anchor.
      EXPECT_EQ(box.Left, -((box.Right - box.Left) / 2));
      EXPECT_EQ(scene.canvas.Count(QStringLiteral("SetTransformation")) >= 1, true);
    }
    // The option is global and outlives the scene, so it is written again to keep this row's value
    // out of the next one.
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_Viewer.RotationMode.Labels"), QString());
  }
}

TEST(ShapeLabelDraw, LabelPositionEventMovesTheBox)
{
  TLabelDrawScene scene;
  scene.Labels().SetPosition(gisLabelPositionMiddleCenter);
  std::vector<TGIS_LabelPosition> asked;
  // The handler gets the box's corner by reference, and what it writes there replaces the computed
  // place.
  scene.layer->OnLabelPos = [&](TGIS_Object *, TGIS_Shape *, TGIS_LabelPosition position, TPoint &point, const TRect &) {
    asked.push_back(position);
    point = TPoint{20, 30};
  };
  TGIS_Shape *point = scene.AddPointAt(100, 100);
  ASSERT_TRUE(point->DrawLabel());
  // One position is allowed, so the event is raised once, with that position.
  EXPECT_EQ(asked, (std::vector<TGIS_LabelPosition>{gisLabelPositionMiddleCenter}));
  const TRect box = scene.TextRect();
  EXPECT_EQ(box.Left, 20);
  EXPECT_EQ(box.Top, 30);
  // The register holds the moved box: device (20, 30) is map (20, 170).
  std::int32_t uid = -1;
  // Map y runs upwards, so (22, 168) is 2 pixels right of the moved corner and 2 below it, within
  // the box.
  EXPECT_TRUE(scene.viewer.LabelsReg().FindShape(TGIS_Point{22, 168}, scene.layer->Serial(), uid));
  EXPECT_EQ(uid, point->Uid());
}

TEST(ShapeLabelDraw, HaloIsDrawnForAClearPatternInAColourOtherThanTheFont)
{
  struct Case
  {
    TBrushStyle pattern;
    TColor color;
    bool shadow;
  };
  // Just the first row gets a halo. The others each change one thing, first the pattern and then
  // the colour, to show that both have to allow it.
  for (const Case c : {Case{bsClear, 0xFFFFFF, true}, Case{bsSolid, 0xFFFFFF, false}, Case{bsClear, clNone, false},
                       Case{bsClear, 0x010101, false}}) {
    TLabelDrawScene scene;
    scene.Labels().SetPosition(gisLabelPositionMiddleCenter);
    scene.Labels().SetPattern(c.pattern);
    scene.Labels().SetColor(c.color);
    ASSERT_TRUE(scene.AddPointAt(100, 100)->DrawLabel());
    const TRecordedCall text = scene.DrawnText();
    // Entry 7 of the DrawText record tells whether the halo is drawn.
    EXPECT_EQ(text.Ints[7], c.shadow ? 1 : 0) << int(c.pattern) << " " << c.color;
    if (c.shadow) {
      // The mask keeps the 24 colour bits, so the pen is compared by colour alone.
      EXPECT_EQ(text.PenColor & 0xFFFFFF, 0xFFFFFFu);
    }
  }
}

TEST(ShapeLabelDraw, SmartSizeAndThinningSkipLabels)
{
  TLabelDrawScene scene;
  scene.Labels().SetPosition(gisLabelPositionMiddleCenter | gisLabelPositionDownCenter | gisLabelPositionUpCenter);
  scene.Labels().SetSmartSize(-30);
  // Width + height 20 pixels is not more than 30: too small; 40 is enough.
  EXPECT_FALSE(scene.AddDeviceRect(10, 10, 20, 20)->DrawLabel());
  EXPECT_TRUE(scene.AddDeviceRect(30, 30, 50, 50)->DrawLabel());
  // Point shapes are never too small.
  EXPECT_TRUE(scene.AddPointAt(150, 40)->DrawLabel());

  // Thinning: a label whose anchor is closer than the smart size in both directions to the last
  // one drawn is skipped.
  scene.viewer.LabelsReg().Reset();
  // The points share one text, so duplicates must be allowed for thinning to be the sole reason
  // for a skipped label.
  scene.Labels().SetDuplicates(true);
  scene.Labels().SetSmartSize(-10);
  scene.layer->smartSizeLabelsDrawing = true;
  // The last anchor is put far away, so that the first label has nothing near it.
  scene.layer->oldLabelPointX = scene.layer->oldLabelPointY = -1000;
  EXPECT_TRUE(scene.AddPointAt(100, 100)->DrawLabel());
  EXPECT_TRUE(scene.AddPointAt(105, 150)->DrawLabel());
  // Measured from (105, 150) this is 4 and 5 pixels away, both under 10, so it is skipped. The
  // label before was also just 5 pixels off in x, but 50 in y, and was drawn.
  EXPECT_FALSE(scene.AddPointAt(109, 155)->DrawLabel());
  EXPECT_TRUE(scene.AddPointAt(100, 180)->DrawLabel());
  // A drawn label becomes the point from which the next distance is measured.
  EXPECT_EQ(scene.layer->oldLabelPointY, 180);
}

TEST(ShapeLabelDraw, NothingIsDrawnWithoutRoomOrReachableAnchor)
{
  {
    TLabelDrawScene scene;
    scene.Labels().SetWidth(0);
    EXPECT_FALSE(scene.AddPointAt(100, 100)->DrawLabel());
  }
  {
    TLabelDrawScene scene;
    // At zoom 0 the map has no usable scale, so there is no place for the label.
    scene.viewer.SetZoomForTest(0);
    EXPECT_FALSE(scene.AddPointAt(100, 100)->DrawLabel());
  }
  {
    TLabelDrawScene scene;
    // Such a coordinate, like the NaN below, cannot be turned into a pixel position, and the label
    // must be refused without an exception.
    EXPECT_FALSE(scene.AddPointAt(1e31, 100)->DrawLabel());
    EXPECT_FALSE(scene.AddPointAt(std::numeric_limits<double>::quiet_NaN(), 100)->DrawLabel());
  }
  {
    TLabelDrawScene scene;
    scene.Labels().SetValue(QString());
    EXPECT_FALSE(scene.AddPointAt(100, 100)->DrawLabel());
    scene.Labels().SetValue(QStringLiteral("Oslo"));
    scene.Labels().SetVisible(false);
    EXPECT_FALSE(scene.AddPointAt(100, 100)->DrawLabel());
    // With an empty text or hidden labels not even a DrawText call is recorded; the blocks above
    // check just the return value.
    EXPECT_TRUE(scene.canvas.CallsNamed(QStringLiteral("DrawText")).empty());
  }
}

TEST(ShapeLabelDraw, AMegabyteOfTextIsCutByItsBox)
{
  TLabelDrawScene scene;
  scene.Labels().SetPosition(gisLabelPositionMiddleCenter);
  scene.Labels().SetWidth(-120);
  scene.Labels().SetHeight(-40);
  // Five characters repeated 204,800 times make 1,024,000.
  scene.Labels().SetValue(QStringLiteral("word ").repeated(200 * 1024));
  ASSERT_TRUE(scene.AddPointAt(100, 100)->DrawLabel());
  const TRect box = scene.TextRect();
  // The set width and height are upper limits, as the text may break into a smaller box.
  EXPECT_LE(box.Right - box.Left, 120);
  EXPECT_LE(box.Bottom - box.Top, 40);
}
