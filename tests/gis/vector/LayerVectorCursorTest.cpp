/*
 * Checks the cursors of a vector layer and the searches that run on them. FindFirst and FindNext
 * share slot 0, which is taken from the start, while each Loop opens a slot of its own and returns
 * it when it ends, even through an exception. The tests read the search state back through
 * CursorStates to see how extent, scope, query and tolerance were combined. Most of them use a
 * store of points on a diagonal, where uid n lies at (n, n).
 */
#include "gis/core/GisException.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisViewer.h"
#include "tests/support/LayerVectorTestDoubles.h"
#include "tests/support/ShapeTestKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A stored point of the store layer with the values of its fields.
void addStoredPointForCursorTest(ArrayStoreLayerForTests &layer, std::int32_t uid, double x, double y,
                                 std::vector<Variant> values = {})
{
  // A one-vertex line of the test kinds stands for a point: the base keeps its box.
  auto point = std::make_unique<TestArc>(nullptr, TGIS_GeometryBlock{}, false, uid, &layer, gisDimensionXY);
  // A single vertex gives a box of no width or height, so testing the shape against an extent
  // amounts to testing one point.
  point->AddPoint(TGIS_Point{x, y});
  layer.AddStored(std::move(point), std::move(values));
}

// The caller runs FindFirst itself and so picks extent and query; this helper only continues with
// FindNext. The layer must be the one that produced the first shape, and a null first gives an
// empty list.
std::vector<std::int32_t> uidsOfFindLoop(TGIS_LayerVector &layer, TGIS_Shape *first)
{
  std::vector<std::int32_t> uids;
  for (TGIS_Shape *shape = first; shape; shape = layer.FindNext())
    uids.push_back(shape->Uid());
  return uids;
}

std::vector<std::int32_t> uidsOfLoop(TGIS_LayerVectorEnumeratorFactory loop)
{
  std::vector<std::int32_t> uids;
  for (TGIS_Shape *shape : loop)
    uids.push_back(shape->Uid());
  return uids;
}

// Points (1,1), (2,2) ... (count,count); field A is uid mod 2, B is uid mod 3.
std::unique_ptr<ArrayStoreLayerForTests> diagonalStoreForCursorTest(std::int32_t count)
{
  // The two remainders tell the first six uids apart: uid 5 has A = 1 and B = 2, uid 6 has A = 0
  // and B = 0. The expected lists of the query tests follow from this.
  auto layer = std::make_unique<ArrayStoreLayerForTests>();
  layer->AddFieldInternal(QStringLiteral("A"), gisFieldTypeNumber, 5, 0);
  layer->AddFieldInternal(QStringLiteral("B"), gisFieldTypeNumber, 5, 0);
  for (std::int32_t uid = 1; uid <= count; ++uid)
    addStoredPointForCursorTest(*layer, uid, uid, uid, {Variant(uid % 2), Variant(uid % 3)});
  layer->SetExtent(GisMakeExtent(1, 1, count, count));
  return layer;
}

} // namespace

// Closing slot 1 first leaves a free slot below one still in use, so the array can drop both only
// once slot 2 closes. Closing slot 2 first frees them from the end. Both orders must leave just
// slot 0.
TEST(LayerVectorCursors, SlotZeroIsTakenAndClosedSlotsShrinkTheArrayInEitherOrder)
{
  for (const bool firstOneFirst : {true, false}) {
    TGIS_LayerVector layer;
    ASSERT_EQ(layer.CursorStates().size(), 1u);
    EXPECT_TRUE(layer.CursorStates()[0].curInUse);
    const std::int32_t one = layer.CursorOpen();
    const std::int32_t two = layer.CursorOpen();
    EXPECT_EQ(one, 1);
    EXPECT_EQ(two, 2);
    layer.CursorClose(firstOneFirst ? one : two);
    layer.CursorClose(firstOneFirst ? two : one);
    EXPECT_EQ(layer.CursorStates().size(), 1u) << "closing 1 first: " << firstOneFirst;
    EXPECT_EQ(layer.CursorOpen(), 1) << "a freed slot is reused";
  }
}

TEST(LayerVectorCursors, CursorEventsFireWithTheSlotNumber)
{
  // Declared before the layer and so destroyed after it: the handlers hold references to these
  // vectors and can run for as long as the layer lives.
  std::vector<std::int32_t> opened, closed;
  TGIS_LayerVector layer;
  layer.OnCursorOpen = [&](TGIS_LayerVector *, std::int32_t cursor) { opened.push_back(cursor); };
  layer.OnCursorClose = [&](TGIS_LayerVector *, std::int32_t cursor) { closed.push_back(cursor); };
  const std::int32_t cursor = layer.CursorOpen();
  layer.CursorClose(cursor);
  EXPECT_EQ(opened, std::vector<std::int32_t>{1});
  EXPECT_EQ(closed, std::vector<std::int32_t>{1});
}

TEST(LayerVectorSearches, FindFirstSearchesTheWholeWorldAndLoopTheLayerExtent)
{
  auto layer = diagonalStoreForCursorTest(3);
  // The third point lies outside the extent the layer declares.
  layer->SetExtent(GisMakeExtent(0, 0, 2.5, 2.5));
  // Point 3 at (3, 3) lies beyond 2.5. A search without arguments still returns it, whereas Loop
  // without arguments stops at the declared extent.
  EXPECT_EQ(uidsOfFindLoop(*layer, layer->FindFirst()), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(uidsOfLoop(layer->Loop()), (std::vector<std::int32_t>{1, 2}));
}

TEST(LayerVectorSearches, LoopsNestAndRunBesideFindFirst)
{
  auto layer = diagonalStoreForCursorTest(3);
  std::vector<std::int32_t> outer;
  std::vector<std::int32_t> pairs;
  // The outer search keeps its place in slot 0 while two nested loops run inside it. If a loop
  // used that slot, FindNext would go on from the wrong place and the outer list would differ.
  for (TGIS_Shape *shape = layer->FindFirst(); shape; shape = layer->FindNext()) {
    outer.push_back(shape->Uid());
    for (TGIS_Shape *a : layer->Loop())
      for (TGIS_Shape *b : layer->Loop())
        pairs.push_back(a->Uid() * 10 + b->Uid());
  }
  EXPECT_EQ(outer, (std::vector<std::int32_t>{1, 2, 3}));
  // Three outer shapes times three by three pairs make 27. This is an assertion that stops the
  // test, because the lines after it index into the vector. Entry 8 closes the first block of
  // nine, hence 33.
  ASSERT_EQ(pairs.size(), 27u);
  EXPECT_EQ(pairs[0], 11);
  EXPECT_EQ(pairs[8], 33);
  EXPECT_EQ(layer->CursorStates().size(), 1u) << "every loop gave its cursor back";
}

TEST(LayerVectorSearches, ScopeAndSearchQueryCombine)
{
  struct Case
  {
    QString scope;
    QString query;
    QString effective;
    std::vector<std::int32_t> uids;
  };
  // Both parts are put in parentheses before AND, so an OR inside either one keeps its meaning. If
  // one part is empty, the other is used as it stands. In the first case B = 2 holds for uids 2
  // and 5, and of these only 5 has A = 1.
  const std::vector<Case> cases{
      {"A = 1", "B = 2", "(A = 1) AND (B = 2)", {5}},
      {"A = 1", "", "A = 1", {1, 3, 5}},
      {"", "B = 0", "B = 0", {3, 6}},
  };
  for (const Case &c : cases) {
    auto layer = diagonalStoreForCursorTest(6);
    layer->SetScope(c.scope);
    EXPECT_EQ(uidsOfFindLoop(*layer, layer->FindFirst(GisWholeWorldExtent(), c.query)), c.uids)
        << c.scope.toStdString() << " / " << c.query.toStdString();
    // Slot 0 keeps the combined text after the search has run out, while the scope of the layer
    // stays as it was set.
    EXPECT_EQ(layer->CursorStates()[0].curQuery, c.effective);
    EXPECT_EQ(layer->Scope(), c.scope);
  }
}

TEST(LayerVectorSearches, InvertedExtentFindsNothing)
{
  auto layer = diagonalStoreForCursorTest(3);
  // The minimum corner exceeds the maximum here, and the search treats that as empty and does not
  // swap the corners. The next line passes the same corners in the right order and finds uid 1.
  EXPECT_EQ(layer->FindFirst(GisMakeExtent(3, 3, 0, 0)), nullptr);
  EXPECT_EQ(layer->FindFirst(GisMakeExtent(0, 0, 3, 3))->Uid(), 1);
}

TEST(LayerVectorSearches, ScopeExtentCutsEverySearch)
{
  auto layer = diagonalStoreForCursorTest(5);
  layer->SetScopeExtent(GisMakeExtent(1.5, 1.5, 3.5, 3.5));
  // The search itself asks for the whole world, so the cut to points 2 and 3 comes from the scope
  // extent alone.
  EXPECT_EQ(uidsOfFindLoop(*layer, layer->FindFirst()), (std::vector<std::int32_t>{2, 3}));
}

TEST(LayerVectorSearches, QueryThatDoesNotCompileMatchesNothingAndNamesThePosition)
{
  auto layer = diagonalStoreForCursorTest(3);
  try {
    layer->FindFirst(GisWholeWorldExtent(), QStringLiteral("A ! 1"));
    // Without this line the test would pass silently if FindFirst accepted the text.
    FAIL() << "no error raised";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0020"))) << error.Message().toStdString();
    EXPECT_EQ(error.RefString, QStringLiteral("A ! 1"));
    // The position counts from 1: in "A ! 1" the exclamation mark is the third character.
    EXPECT_EQ(error.RefCode, 3);
  }
  // After the error slot 0 holds no shape, and testing a stored shape against it gives false. A
  // query that failed to compile must not act like an empty one, which would match everything.
  EXPECT_EQ(layer->CursorShape(0), nullptr);
  EXPECT_FALSE(layer->ShapeMatchesCursor(layer->stored[0].get(), 0));

  // Setting the scope raises nothing; the text is compiled when a search starts, so the error
  // comes out of the loop.
  layer->SetScope(QStringLiteral("A ! 1"));
  EXPECT_THROW(uidsOfLoop(layer->Loop()), EGIS_Exception);
  EXPECT_EQ(layer->CursorStates().size(), 1u) << "the failed loop gave its cursor back";
}

TEST(LayerVectorSearches, ToleranceFollowsTheLayerSystem)
{
  // Without a viewer a search grows by a ten-billionth of its size.
  {
    auto layer = diagonalStoreForCursorTest(1);
    layer->FindFirst(GisMakeExtent(0, 0, 100, 50));
    const T_cursorState &state = layer->CursorStates()[0];
    // The longer side is 100, so the edge moves out by 100 / 1e10 = 1e-8. curRawExtent holds the
    // extent before this growth.
    EXPECT_NEAR(state.curExtent.XMax - state.curRawExtent.XMax, 100 / 1e10, 1e-12);
  }
  struct Case
  {
    std::int32_t epsg;
    double expected;
  };
  // A geographic layer: pi / 8,000,000 radians in degrees; a projected one in metres: 2.5.
  for (const Case &c : {Case{4326, 180.0 / 8000000.0}, Case{3857, 2.5}}) {
    TGIS_Viewer viewer;
    viewer.SetCSByEPSG(c.epsg);
    auto owned = diagonalStoreForCursorTest(1);
    owned->SetCSByEPSG(c.epsg);
    // The viewer takes over the layer and owned is empty afterwards, so the test goes on with the
    // pointer Add returns, valid while the viewer holds the layer.
    auto *layer = static_cast<ArrayStoreLayerForTests *>(viewer.Add(std::move(owned)));
    // The extent is only a millionth of a unit wide, so growth in proportion to its size would be
    // far too small to pass for the expected tolerance.
    layer->FindFirst(GisMakeExtent(1, 1, 1.000001, 1.000001));
    const T_cursorState &state = layer->CursorStates()[0];
    EXPECT_NEAR(state.curExtent.XMax - 1.000001, c.expected, c.expected * 1e-6) << c.epsg;
    EXPECT_NEAR(1 - state.curExtent.XMin, c.expected, c.expected * 1e-6) << c.epsg;
  }
}

TEST(LayerVectorSearches, EscEndsALongScanAtTheThousandthItem)
{
  struct Case
  {
    const char *query;
    std::size_t found;
  };
  // All match: the search steps are counted; only the first and the last match: CursorNext
  // counts the items it passes over.
  for (const Case &c : {Case{"", 999}, Case{"GIS_UID = 1 OR GIS_UID = 10000", 1}}) {
    TGIS_Viewer viewer;
    auto *layer = static_cast<ArrayStoreLayerForTests *>(viewer.Add(diagonalStoreForCursorTest(10000)));
    viewer.HourglassPrepare();
    // The interrupt is raised before the search begins, yet 999 shapes still come through: it
    // takes effect at the thousandth item, not at the first.
    viewer.Interrupt();
    const auto uids = uidsOfFindLoop(*layer, layer->FindFirst(GisWholeWorldExtent(), QString::fromUtf8(c.query)));
    viewer.HourglassRelease();
    EXPECT_EQ(uids.size(), c.found) << c.query;
    // A cancelled scan leaves the cursor as a finished one would, with no current shape and at its
    // end, so a FindNext loop simply stops.
    EXPECT_EQ(layer->CursorShape(0), nullptr);
    EXPECT_TRUE(layer->CursorEof(0));
  }
}
