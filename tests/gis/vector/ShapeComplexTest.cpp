/*
 * Exercises a shape that holds other shapes, from the empty collection through measuring, indexing
 * and copying to finding the member nearest to a point. The builders return each member as an
 * owned base-class pointer, so a test can move it straight into the collection and then work with
 * the raw pointer it gets back. Expected numbers come from small figures on whole coordinates and
 * can be checked by hand. The last three tests vary what the search depends on besides plain
 * distance: the viewer's zoom, the precision and visibility.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisViewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<TGIS_Shape> pointForComplexTest(double x, double y)
{
  // No AddPart call is made for a point, unlike for the arc and polygon below.
  auto point = std::make_unique<TGIS_ShapePoint>();
  point->AddPoint(TGIS_Point{x, y});
  return point;
}

std::unique_ptr<TGIS_Shape> lineForComplexTest(const std::vector<TGIS_Point> &points)
{
  auto arc = std::make_unique<TGIS_ShapeArc>();
  arc->AddPart();
  for (const TGIS_Point &p : points)
    arc->AddPoint(p);
  return arc;
}

std::unique_ptr<TGIS_Shape> squareForComplexTest(double x, double y, double size)
{
  auto polygon = std::make_unique<TGIS_ShapePolygon>();
  polygon->AddPart();
  // The corners run clockwise from the lower left and the first one is not repeated. The measures
  // test still counts the closing edge: a side of 2 adds 8 to the length.
  for (const TGIS_Point &p : {TGIS_Point{x, y}, TGIS_Point{x, y + size}, TGIS_Point{x + size, y + size},
                              TGIS_Point{x + size, y}})
    polygon->AddPoint(p);
  return polygon;
}

// A point at (0, 0), a line from (10, 0) to (10, 4) and a square from (20, 0) of side 2.
std::unique_ptr<TGIS_ShapeComplex> threeMembersForComplexTest()
{
  auto complex = std::make_unique<TGIS_ShapeComplex>();
  complex->AddShape(pointForComplexTest(0, 0));
  complex->AddShape(lineForComplexTest({{10, 0}, {10, 4}}));
  complex->AddShape(squareForComplexTest(20, 0, 2));
  return complex;
}

} // namespace

TEST(ShapeComplex, AnEmptyCollectionHasNoExtentNoAreaAndNoDistance)
{
  TGIS_ShapeComplex complex;
  EXPECT_EQ(complex.ShapeType(), gisShapeTypeComplex);
  EXPECT_TRUE(complex.IsGeometryEmpty());
  EXPECT_TRUE(complex.IsEmpty());
  EXPECT_TRUE(GisIsSameExtent(complex.Extent(), GisNoExtent()));
  EXPECT_EQ(complex.Area(), 0);
  EXPECT_EQ(complex.Length(), 0);
  TGIS_Point proj{};
  // With no members there is no part to measure to, so -1 marks the missing answer; 0 would read
  // as a point lying on the shape.
  EXPECT_EQ(complex.Distance2Part(TGIS_Point{1, 1}, 5, 0, proj), -1);
  EXPECT_EQ(complex.GetSmartSize(), 0);
  // Points go into members, never into the collection.
  complex.AddPoint(TGIS_Point{1, 1});
  EXPECT_TRUE(complex.IsEmpty());
  EXPECT_EQ(complex.AddShape(nullptr), nullptr);
  EXPECT_EQ(complex.ShapesCount(), 0);
}

TEST(ShapeComplex, MembersBelongToTheCollectionAndAnswerItsExtentAndMeasures)
{
  auto complex = threeMembersForComplexTest();
  ASSERT_EQ(complex->ShapesCount(), 3);
  EXPECT_FALSE(complex->IsEmpty());
  for (std::int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(complex->GetShape(i)->ParentShape(), complex.get());
  const TGIS_Extent extent = complex->Extent();
  // The box joins all three members: X runs from the point at 0 to the square's far side at 20 + 2
  // = 22, and Y reaches 4 through the top of the line. The centroid expected next, (11, 2), is the
  // middle of this box and is not weighted by area.
  EXPECT_TRUE(GisIsSameExtent(extent, TGIS_Extent{0, 0, 22, 4}));
  EXPECT_TRUE(GisIsSamePoint(complex->Centroid(), TGIS_Point{11, 2}));
  // Only the square has an area, 2 * 2 = 4. The length adds the line's 4 to the square's perimeter
  // of 8, and the point adds nothing to either.
  EXPECT_DOUBLE_EQ(complex->Area(), 4);
  EXPECT_DOUBLE_EQ(complex->Length(), 4 + 8);

  // Selection and layer reach every member.
  complex->SetIsSelected(true);
  TGIS_LayerVector layer;
  complex->SetLayer(&layer);
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(complex->GetShape(i)->IsSelected()) << i;
    EXPECT_EQ(complex->GetShape(i)->Layer(), &layer) << i;
  }
  // The layer is declared after the collection and so is destroyed first; detaching it here keeps
  // the members from pointing at a layer that is gone.
  complex->SetLayer(nullptr);
}

TEST(ShapeComplex, OneUnmeasurableMemberLeavesTheWholeUnmeasured)
{
  TGIS_LayerVector layer;
  layer.SetCSByEPSG(4326);
  TGIS_ShapeComplex complex(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
  complex.AddShape(squareForComplexTest(10, 10, 1));
  const double measured = complex.AreaCS();
  // One degree at this latitude is roughly 110 km both ways, so the square covers about 1.2e10
  // square metres. The bound shows that the answer is in metres and not in square degrees, which
  // would give 1.
  EXPECT_GT(measured, 1e10);
  // An empty polygon has no area on the ellipsoid: it answers -1, not 0.
  complex.AddShape(std::make_unique<TGIS_ShapePolygon>());
  // Checks the premise first, so that the -1 expected from the collection can be put down to this
  // member.
  ASSERT_EQ(complex.GetShape(1)->AreaCS(), -1);
  EXPECT_EQ(complex.AreaCS(), -1);
  // The layer-less collection cannot measure on the ellipsoid at all.
  EXPECT_EQ(threeMembersForComplexTest()->LengthCS(), -1);
}

TEST(ShapeComplex, IndexesOutsideTheListAnswerNilAndDeleteNothing)
{
  auto complex = threeMembersForComplexTest();
  // The values cover an index below the list, the first one past its end (3 for three members) and
  // one far beyond it.
  for (const std::int32_t index : {-1, 3, 100}) {
    EXPECT_EQ(complex->GetShape(index), nullptr) << index;
    complex->DeleteShape(index);
    EXPECT_EQ(complex->ShapesCount(), 3) << index;
  }
  // Held as a raw pointer to show that deleting member 0 moves the later members down without
  // making them anew: the line goes from index 1 to 0 and the square from 2 to 1, which is why the
  // next call deletes 1.
  TGIS_Shape *line = complex->GetShape(1);
  complex->DeleteShape(0);
  EXPECT_EQ(complex->GetShape(0), line);
  complex->DeleteShape(1);
  EXPECT_FALSE(complex->IsEmpty());
  complex->DeleteShape(0);
  EXPECT_EQ(complex->ShapesCount(), 0);
  EXPECT_TRUE(complex->IsEmpty());
  EXPECT_TRUE(complex->IsModified());
}

TEST(ShapeComplex, CopiesCopyTheMembersAndCopyGeometryAppends)
{
  auto source = threeMembersForComplexTest();
  auto copied = source->CreateCopy();
  auto *copy = dynamic_cast<TGIS_ShapeComplex *>(copied.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->ShapesCount(), 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    // Different addresses with equal kinds show that the members themselves are copied; sharing
    // them would give two collections the same member.
    EXPECT_NE(copy->GetShape(i), source->GetShape(i)) << i;
    EXPECT_EQ(copy->GetShape(i)->ShapeType(), source->GetShape(i)->ShapeType()) << i;
    EXPECT_EQ(copy->GetShape(i)->ParentShape(), copy) << i;
  }

  // Onto a collection with members: the old members stay, copies follow.
  TGIS_ShapeComplex target;
  // The collection owns the point after this call; the returned pointer serves to recognise the
  // same object after the append.
  TGIS_Shape *kept = target.AddShape(pointForComplexTest(-5, -5));
  target.CopyGeometry(source.get());
  ASSERT_EQ(target.ShapesCount(), 4);
  EXPECT_EQ(target.GetShape(0), kept);
  EXPECT_EQ(target.GetShape(3)->ShapeType(), gisShapeTypePolygon);
  EXPECT_NE(target.GetShape(3), source->GetShape(2));
  EXPECT_EQ(target.GetShape(3)->ParentShape(), &target);

  // Another kind becomes the only member.
  auto line = lineForComplexTest({{0, 0}, {3, 4}});
  target.CopyGeometry(line.get());
  ASSERT_EQ(target.ShapesCount(), 1);
  EXPECT_DOUBLE_EQ(target.Length(), 5);

  // Made again from one of its own members: that member's copy is the only one left.
  auto twice = threeMembersForComplexTest();
  // The source belongs to the very list that is being replaced, so its copy has to exist before
  // the old members are dropped. Member 1 is the line, hence the arc expected below.
  twice->Recreate(twice->GetShape(1), TGIS_GeometryBlock{}, false, 0, nullptr);
  ASSERT_EQ(twice->ShapesCount(), 1);
  EXPECT_EQ(twice->GetShape(0)->ShapeType(), gisShapeTypeArc);
  EXPECT_EQ(twice->GetShape(0)->ParentShape(), twice.get());

  // A collection made from a single shape holds a copy of it.
  TGIS_ShapeComplex fromLine(line.get(), TGIS_GeometryBlock{}, false, 7, nullptr);
  ASSERT_EQ(fromLine.ShapesCount(), 1);
  EXPECT_NE(fromLine.GetShape(0), line.get());
  // The Uid comes from the constructor's argument, not from the copied line.
  EXPECT_EQ(fromLine.Uid(), 7);
}

TEST(ShapeComplex, AddingMembersGrowsTheLayerExtent)
{
  TGIS_LayerVector layer;
  // The layer makes the shape and hands out a plain pointer, so nothing here deletes it. The
  // collection is already in the layer when members arrive, which is what lets AddShape grow the
  // layer's extent.
  auto *complex = dynamic_cast<TGIS_ShapeComplex *>(layer.CreateShape(gisShapeTypeComplex));
  ASSERT_NE(complex, nullptr);
  TGIS_Shape *member = complex->AddShape(squareForComplexTest(5, 5, 2));
  EXPECT_EQ(member->Layer(), &layer);
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), TGIS_Extent{5, 5, 7, 7}));
  complex->AddShape(pointForComplexTest(10, 1));
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), TGIS_Extent{5, 1, 10, 7}));
  // Deleting never shrinks it.
  complex->DeleteShape(1);
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), TGIS_Extent{5, 1, 10, 7}));
}

TEST(ShapeComplex, ACollectionHasNoByteArrayForm)
{
  auto complex = threeMembersForComplexTest();
  // Starts with known content, so that anything written before the exception would show up.
  QByteArray bytes("kept");
  EXPECT_THROW(complex->ExportToVAR(bytes), EGIS_Exception);
  EXPECT_EQ(bytes, QByteArray("kept"));
}

TEST(ShapeComplex, LocateFavoursPointsByThreePixelsWithAViewer)
{
  // The three pixels decide the first three rows: 2 - 3 is less than 1 and 1 - 3 less than 0.5, so
  // the point wins, but 20 - 3 = 17 loses to 10. Without a viewer there are no pixels, and 0.9 * 2
  // = 1.8 loses to 1. The distance field holds the winner's real distance in layer units, without
  // the favour.
  struct Case
  {
    const char *label;
    bool viewer;
    double zoom;
    TGIS_ShapeType expected;
    double distance;
  };
  // The point member lies 2 units from (2, 0), the line member 1 unit.
  const Case cases[] = {
      {"zoom 1: 2 pixels to the point, 1 to the line", true, 1, gisShapeTypePoint, 2},
      {"zoom 0.5: 1 pixel to the point, 0.5 to the line", true, 0.5, gisShapeTypePoint, 2},
      {"zoom 10: 20 pixels to the point, 10 to the line", true, 10, gisShapeTypeArc, 1},
      {"no viewer: the point gets 0.9 of its distance only", false, 0, gisShapeTypeArc, 1},
  };
  for (const Case &c : cases) {
    TGIS_Viewer viewer;
    auto owned = std::make_unique<TGIS_LayerVector>();
    // Taken before the layer may be moved into the viewer. In the row without a viewer, owned
    // keeps the layer alive until the end of the pass.
    TGIS_LayerVector *layer = owned.get();
    if (c.viewer) {
      viewer.Add(std::move(owned));
      viewer.SetZoom(c.zoom);
    }
    auto *complex = dynamic_cast<TGIS_ShapeComplex *>(layer->CreateShape(gisShapeTypeComplex));
    ASSERT_NE(complex, nullptr);
    complex->AddShape(pointForComplexTest(0, 0));
    complex->AddShape(lineForComplexTest({{3, -5}, {3, 5}}));
    double distance = 0;
    TGIS_Shape *found = complex->Locate(TGIS_Point{2, 0}, false, distance, 5);
    ASSERT_NE(found, nullptr) << c.label;
    EXPECT_EQ(found->ShapeType(), c.expected) << c.label;
    EXPECT_DOUBLE_EQ(distance, c.distance) << c.label;
    // Nothing within a precision shorter than the winner's distance.
    EXPECT_EQ(complex->Locate(TGIS_Point{2, 0}, false, distance, 0.5), nullptr) << c.label;
  }
}

TEST(ShapeComplex, LocateLetsAPolygonHoldingThePointCompeteWithItsPrecision)
{
  struct Case
  {
    // The line is vertical at this X, so the value is also its distance from the origin. 9.6 is
    // more than 9.5 and the polygon wins; 9.4 is less and the line wins. The square's outline is
    // 100 away, far outside the precision, so only holding the point brings it into play.
    double lineDistance;
    TGIS_ShapeType expected;
  };
  // Precision 10: the square around the point competes with 9.5.
  const Case cases[] = {{9.6, gisShapeTypePolygon}, {9.4, gisShapeTypeArc}};
  for (const Case &c : cases) {
    TGIS_ShapeComplex complex;
    complex.AddShape(squareForComplexTest(-100, -100, 200));
    complex.AddShape(lineForComplexTest({{c.lineDistance, -5}, {c.lineDistance, 5}}));
    double distance = 0;
    TGIS_Shape *found = complex.Locate(TGIS_Point{0, 0}, false, distance, 10);
    ASSERT_NE(found, nullptr) << c.lineDistance;
    EXPECT_EQ(found->ShapeType(), c.expected) << c.lineDistance;
  }
  // A polygon not holding the point competes with its outline only.
  TGIS_ShapeComplex complex;
  // The corner nearest to the origin is (3, 3), at the square root of 18, about 4.24: out of reach
  // for a precision of 4 and within one of 5.
  complex.AddShape(squareForComplexTest(3, 3, 2));
  double distance = 0;
  EXPECT_EQ(complex.Locate(TGIS_Point{0, 0}, false, distance, 4), nullptr);
  ASSERT_NE(complex.Locate(TGIS_Point{0, 0}, false, distance, 5), nullptr);
  EXPECT_DOUBLE_EQ(distance, std::sqrt(18.0));
}

TEST(ShapeComplex, LocateOfVisibleMembersOnly)
{
  TGIS_Viewer viewer;
  auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::make_unique<TGIS_LayerVector>()));
  viewer.SetZoom(1);
  auto *complex = dynamic_cast<TGIS_ShapeComplex *>(layer->CreateShape(gisShapeTypeComplex));
  ASSERT_NE(complex, nullptr);
  TGIS_Shape *near = complex->AddShape(pointForComplexTest(0, 0));
  // At 3 units this member is also within the precision of 5, so it can take over once the nearer
  // one is hidden.
  TGIS_Shape *far = complex->AddShape(pointForComplexTest(3, 0));
  double distance = 0;
  EXPECT_EQ(complex->Locate(TGIS_Point{0, 0}, true, distance, 5), near);
  // A hidden member is passed over when only visible ones count.
  near->SetIsHidden(true);
  EXPECT_EQ(complex->Locate(TGIS_Point{0, 0}, true, distance, 5), far);
  EXPECT_EQ(complex->Locate(TGIS_Point{0, 0}, false, distance, 5), near);
  // No visible style section: nothing is located.
  layer->Params()->SetVisible(false);
  EXPECT_EQ(complex->Locate(TGIS_Point{0, 0}, true, distance, 5), nullptr);
  EXPECT_EQ(complex->Locate(TGIS_Point{0, 0}, false, distance, 5), near);
}
