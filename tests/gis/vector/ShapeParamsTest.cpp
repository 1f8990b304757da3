/*
 * Checks where a shape gets its drawing style from: the section of its layer, or one of its own. A
 * shape shares the layer's section until it writes to it or is told to have its own, and dropping
 * its own brings the layer's back. The shared section also records which shape asked for it last,
 * and that record has to go when the shape does.
 */
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "tests/support/ShapeTestKinds.h"

#include <gtest/gtest.h>

namespace {

// The shape knows the layer but is owned by the test. The tests declare the layer first, so it is
// destroyed after the shape.
std::unique_ptr<TestArc> arcIn(TGIS_LayerVector &layer, std::int32_t uid)
{
  return std::make_unique<TestArc>(nullptr, TGIS_GeometryBlock{}, false, uid, &layer, gisDimensionXY);
}

} // namespace

TEST(ShapeParams, AShapeDrawsWithItsLayersSectionUntilItWritesAStyle)
{
  TGIS_LayerVector layer;
  layer.Params()->Line()->SetWidth(3);
  auto first = arcIn(layer, 1);
  auto second = arcIn(layer, 2);

  TGIS_ParamsSectionVector *section = first->Params();
  EXPECT_EQ(section, layer.Params());
  EXPECT_EQ(section->Shape(), first.get());
  EXPECT_FALSE(first->LocalParams());

  // Copy on write: the line goes into a section of the first shape's own.
  first->Params()->Line()->SetWidth(9);
  EXPECT_TRUE(first->LocalParams());
  EXPECT_NE(first->Params(), layer.Params());
  EXPECT_EQ(first->Params()->Line()->Width(), 9);
  EXPECT_EQ(second->Params()->Line()->Width(), 3);
  EXPECT_EQ(layer.Params()->Line()->Width(), 3);

  // Dropping the own section discards the 9, and the shape reads the layer's 3 again.
  first->RevertParams();
  EXPECT_FALSE(first->LocalParams());
  EXPECT_EQ(first->Params()->Line()->Width(), 3);
}

TEST(ShapeParams, IgnoringShapeStylesHandsOutTheLayersSection)
{
  TGIS_LayerVector layer;
  auto shape = arcIn(layer, 1);
  shape->SetLocalParams(true);
  shape->Params()->Line()->SetWidth(7);
  // The switch only hides the shape's own section. It is not deleted, so the width of 7 is back
  // once the switch is off.
  layer.bIgnoreShapeParams = true;
  EXPECT_EQ(shape->Params(), layer.Params());
  EXPECT_TRUE(shape->LocalParams());
  layer.bIgnoreShapeParams = false;
  EXPECT_EQ(shape->Params()->Line()->Width(), 7);
}

TEST(ShapeParams, LocalParamsCopiesTheLayersSectionAndFalseDropsIt)
{
  TGIS_LayerVector layer;
  layer.Params()->Line()->SetWidth(4);
  auto shape = arcIn(layer, 1);
  shape->SetLocalParams(true);
  ASSERT_TRUE(shape->LocalParams());
  // The shape's copy was taken at 4 and does not follow the layer. After the copy is dropped it
  // reads the layer's current 6.
  layer.Params()->Line()->SetWidth(6);
  EXPECT_EQ(shape->Params()->Line()->Width(), 4);
  shape->SetLocalParams(false);
  EXPECT_FALSE(shape->LocalParams());
  EXPECT_EQ(shape->Params()->Line()->Width(), 6);
}

TEST(ShapeParams, AFreeStandingShapeKeepsADefaultSectionOfItsOwn)
{
  TestArc shape;
  EXPECT_FALSE(shape.LocalParams());
  // Asking is enough to create the section here, as there is no layer to borrow from. LocalParams
  // therefore has to be checked before this call.
  TGIS_ParamsSectionVector *section = shape.Params();
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(shape.LocalParams());
  EXPECT_EQ(shape.Params(), section);
  EXPECT_EQ(shape.LayerParams(), nullptr);
}

TEST(ShapeParams, CopiesCarryTheOwnSectionAsACopy)
{
  TGIS_LayerVector layer;
  auto shape = arcIn(layer, 5);
  shape->AddPoint(TGIS_Point{1, 1});
  // Writing gives the shape its own section, which the three ways of copying below must each pass
  // on.
  shape->Params()->Line()->SetWidth(12);
  std::unique_ptr<TGIS_Shape> copy = shape->CreateCopy();
  ASSERT_TRUE(copy->LocalParams());
  EXPECT_NE(copy->Params(), shape->Params());
  EXPECT_EQ(copy->Params()->Line()->Width(), 12);

  TestArc assigned;
  assigned.Assign(*shape);
  EXPECT_EQ(assigned.Params()->Line()->Width(), 12);

  TestArc target;
  shape->CopyParamsTo(&target);
  EXPECT_TRUE(target.LocalParams());
  EXPECT_EQ(target.Params()->Line()->Width(), 12);
}

TEST(ShapeParams, AFreedShapeLeavesNoStampOnTheLayersSection)
{
  TGIS_LayerVector layer;
  {
    // The inner block frees the shape while the layer lives on. A record left in the section would
    // then point to freed memory.
    auto shape = arcIn(layer, 1);
    shape->Params();
    EXPECT_EQ(layer.Params()->Shape(), shape.get());
  }
  EXPECT_EQ(layer.Params()->Shape(), nullptr);
}
