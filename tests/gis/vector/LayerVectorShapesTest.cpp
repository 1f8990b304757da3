/*
 * Drives an in-memory vector layer through its public calls: creating and copying shapes, deleting
 * and reverting them by uid, locating them from a point and a tolerance, and switching a spatial
 * index on and off. On a fresh layer the uids run 1, 2, 3 in order of creation, and the tests
 * address shapes by those numbers, so the order of the add calls matters. Results are read back
 * through Loop, FindFirst and FindNext, GetShape or Items. Loop leaves out shapes marked as
 * deleted, while GetShape still hands them out. One test installs its own index through a global
 * factory and has to reset it before it ends.
 */
#include "gis/core/GisLists.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisSpatialIndex.h"
#include "gis/viewer/GisViewer.h"
#include "tests/support/LayerVectorTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Adds the ring as a single part, with the extent lock held from before the part is opened until
// the last vertex is in. The shape belongs to the layer, so the returned pointer is good only
// while the layer keeps that item.
TGIS_Shape *addPolygonForShapesTest(TGIS_LayerVector &layer, const std::vector<TGIS_Point> &ring)
{
  TGIS_Shape *shape = layer.CreateShape(gisShapeTypePolygon);
  shape->Lock(gisLockExtent);
  shape->AddPart();
  for (const TGIS_Point &ptg : ring)
    shape->AddPoint(ptg);
  shape->Unlock();
  return shape;
}

// A point needs no AddPart call here: AddPoint straight after CreateShape is enough.
TGIS_Shape *addPointForShapesTest(TGIS_LayerVector &layer, double x, double y)
{
  TGIS_Shape *shape = layer.CreateShape(gisShapeTypePoint);
  shape->AddPoint(TGIS_Point{x, y});
  return shape;
}

// Keeps the order in which Loop gives the shapes, so a comparison checks sequence as well as
// content. Deleted shapes do not appear.
std::vector<std::int32_t> uidsForShapesTest(TGIS_LayerVector &layer)
{
  std::vector<std::int32_t> uids;
  for (TGIS_Shape *shape : layer.Loop(GisWholeWorldExtent()))
    uids.push_back(shape->Uid());
  return uids;
}

// Lists the corners counter-clockwise from the lower left and does not repeat the first at the
// end. For (10, 10, 5) they are (10, 10), (15, 10), (15, 15) and (10, 15).
std::vector<TGIS_Point> squareForShapesTest(double x, double y, double size)
{
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

} // namespace

TEST(LayerVectorShapes, CreateShapeChoosesTheDefaultKindAndRefusesWhatIsNotSupported)
{
  struct Case
  {
    // When made is false CreateShape must return null, and the kind in that row is not looked at.
    TGIS_ShapeSet supported;
    TGIS_ShapeType asked;
    TGIS_DimensionType dim;
    bool made;
    TGIS_ShapeType kind;
  };
  // With an unknown kind asked, the layer chooses: polygon where it is the only one supported,
  // point where all are. A collection is not chosen this way, so a layer with nothing else gives
  // null. A kind asked by name is refused when it is outside the supported set, as the point on
  // the arc-only layer shows.
  const std::vector<Case> cases{
      {GisShapeSetOf(gisShapeTypePolygon), gisShapeTypeUnknown, gisDimensionUnset, true, gisShapeTypePolygon},
      {GisShapeSetOf(gisShapeTypeComplex), gisShapeTypeUnknown, gisDimensionUnset, false, gisShapeTypeUnknown},
      {GisAllShapeKinds(), gisShapeTypeUnknown, gisDimensionUnset, true, gisShapeTypePoint},
      {GisShapeSetOf(gisShapeTypeArc), gisShapeTypePoint, gisDimensionUnset, false, gisShapeTypeUnknown},
      {GisAllShapeKinds(), gisShapeTypeArc, gisDimensionXYZ, true, gisShapeTypeArc},
  };
  for (const Case &c : cases) {
    TGIS_LayerVector layer;
    layer.SetSupportedShapes(c.supported);
    TGIS_Shape *shape = layer.CreateShape(c.asked, c.dim);
    ASSERT_EQ(shape != nullptr, c.made) << int(c.asked) << " in " << c.supported;
    // The assertion above has already matched a null shape with a row that expects one, so the
    // loop may go on to the next row.
    if (!shape)
      continue;
    EXPECT_EQ(shape->ShapeType(), c.kind);
    // The layer is new for each row, so its first shape has uid 1.
    EXPECT_EQ(shape->Uid(), 1);
    EXPECT_TRUE(shape->IsNewShape());
    EXPECT_EQ(shape->Layer(), &layer);
    // A dimension left unset comes out as XY; one that is given, such as XYZ in the last row, is
    // kept.
    EXPECT_EQ(shape->Dimension(), c.dim == gisDimensionUnset ? gisDimensionXY : c.dim);
    EXPECT_TRUE(layer.IsModified);
  }
}

TEST(LayerVectorShapes, CreateShapeMakesCollectionsAndMultipatches)
{
  TGIS_LayerVector layer;
  TGIS_Shape *complex = layer.CreateShape(gisShapeTypeComplex);
  // The cast checks the class of the object made, which ShapeType alone would not prove.
  ASSERT_NE(dynamic_cast<TGIS_ShapeComplex *>(complex), nullptr);
  EXPECT_EQ(complex->ShapeType(), gisShapeTypeComplex);
  EXPECT_EQ(complex->Uid(), 1);
  EXPECT_EQ(complex->Layer(), &layer);
  EXPECT_TRUE(complex->IsNewShape());

  // A multipatch always has XYZM, whatever is asked.
  TGIS_Shape *patch = layer.CreateShape(gisShapeTypeMultiPatch, gisDimensionXY);
  ASSERT_NE(dynamic_cast<TGIS_ShapeMultiPatch *>(patch), nullptr);
  EXPECT_EQ(patch->ShapeType(), gisShapeTypeMultiPatch);
  EXPECT_EQ(patch->Dimension(), gisDimensionXYZM);
  // Collections and multipatches draw from the same uid sequence: the collection took 1.
  EXPECT_EQ(patch->Uid(), 2);
  EXPECT_EQ(layer.Items().size(), 2u);

  // A collection-only layer makes collections when asked by name.
  TGIS_LayerVector collections;
  collections.SetSupportedShapes(GisShapeSetOf(gisShapeTypeComplex));
  EXPECT_EQ(collections.CreateShape(gisShapeTypeUnknown), nullptr);
  ASSERT_NE(collections.CreateShape(gisShapeTypeComplex), nullptr);
}

TEST(LayerVectorShapes, MultipatchAsksForXYZM)
{
  // A multipatch always has XYZM; a layer without that dimension makes none.
  TGIS_LayerVector layer;
  layer.SetSupportedDimensions(GisDimensionSetOf(gisDimensionXY));
  EXPECT_EQ(layer.CreateShape(gisShapeTypeMultiPatch, gisDimensionXY), nullptr);
  // A refused creation must not leave a half-made item behind in the layer.
  EXPECT_TRUE(layer.Items().empty());
}

TEST(LayerVectorShapes, DefaultsFollowTheSupportedSets)
{
  TGIS_LayerVector layer;
  EXPECT_EQ(layer.DefaultDimension(), gisDimensionXY);
  layer.SetDefaultShapeType(gisShapeTypeArc);
  EXPECT_EQ(layer.DefaultShapeType(), gisShapeTypeArc);
  // Narrowing the set comes first, so that polygon is an unsupported kind when it is offered as
  // the default on the next line.
  layer.SetSupportedShapes(GisShapeSetOf(gisShapeTypeArc));
  layer.SetDefaultShapeType(gisShapeTypePolygon);
  EXPECT_EQ(layer.DefaultShapeType(), gisShapeTypeArc) << "an unsupported kind is ignored";
  layer.Build(QStringLiteral("x"), GisMakeExtent(0, 0, 1, 1), gisShapeTypeArc);
  EXPECT_EQ(layer.DefaultDimension(), gisDimensionXY) << "Build leaves the dimension unset";
  // With no dimension fixed, the default follows the supported set: XY so far, and XYM once that
  // is the only one left.
  layer.SetSupportedDimensions(GisDimensionSetOf(gisDimensionXYM));
  EXPECT_EQ(layer.DefaultDimension(), gisDimensionXYM);
}

TEST(LayerVectorShapes, AddShapeCopiesWithANewUidAndWidensTheExtent)
{
  TGIS_LayerVector source;
  addPolygonForShapesTest(source, squareForShapesTest(10, 10, 5));
  TGIS_LayerVector target;
  // The starting box from 0 to 1 is set by hand, so the copied square, which spans 10 to 15, has
  // to stretch it to 0 to 15.
  target.SetExtent(GisMakeExtent(0, 0, 1, 1));
  addPointForShapesTest(target, 0.5, 0.5);
  // Null in gives null out, and uses up no uid: the copy below still gets 2.
  EXPECT_EQ(target.AddShape(nullptr), nullptr);
  TGIS_Shape *copy = target.AddShape(source.GetShape(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source.GetShape(1));
  // The shape has uid 1 in its source layer. Here the point already holds 1, so the copy takes the
  // next number instead of bringing its own.
  EXPECT_EQ(copy->Uid(), 2);
  EXPECT_EQ(copy->Layer(), &target);
  EXPECT_TRUE(GisIsSameExtent(target.Extent(), GisMakeExtent(0, 0, 15, 15)));
  EXPECT_EQ(source.Items().size(), 1u) << "the source keeps its shape";
}

TEST(LayerVectorShapes, RevertOfAnAbsentUidDoesNothingAndRevertDropsTheItem)
{
  TGIS_LayerVector layer;
  addPointForShapesTest(layer, 1, 1);
  addPointForShapesTest(layer, 2, 2);
  layer.Revert(7);
  EXPECT_EQ(layer.Items().size(), 2u);
  // Opens a search first, so that the revert below removes an item while the layer has a cursor in
  // use.
  layer.FindFirst();
  layer.Revert(1);
  // The shape that stays keeps uid 2; reverting does not renumber.
  EXPECT_EQ(uidsForShapesTest(layer), std::vector<std::int32_t>{2});
  EXPECT_EQ(layer.GetShape(1), nullptr);
  // These shapes were made in memory and have no stored state to go back to, so reverting them all
  // empties the layer.
  layer.RevertShapes();
  EXPECT_TRUE(layer.Items().empty());
}

TEST(LayerVectorShapes, DeleteAndDeselectByUid)
{
  TGIS_LayerVector layer;
  addPointForShapesTest(layer, 1, 1)->SetIsSelected(true);
  addPointForShapesTest(layer, 2, 2)->SetIsSelected(true);
  EXPECT_EQ(layer.GetSelectedCount(), 2);
  layer.Deselect(1);
  EXPECT_EQ(layer.GetSelectedCount(), 1);
  layer.DeselectAll();
  EXPECT_EQ(layer.GetSelectedCount(), 0);
  // Deleting only marks the shape: GetShape(1) still returns it with IsDeleted set, while Loop
  // passes over it. The uid 99 on the next line matches nothing and is ignored.
  layer.Delete(1);
  layer.Delete(99);
  EXPECT_TRUE(layer.GetShape(1)->IsDeleted());
  EXPECT_EQ(uidsForShapesTest(layer), std::vector<std::int32_t>{2});
  // Asking for a field of an absent uid gives an empty value and raises nothing.
  EXPECT_TRUE(layer.GetField(99, QStringLiteral("X")).IsEmpty());
}

TEST(LayerVectorShapes, SaveDataOfAnInMemoryLayerRenumbersFromOne)
{
  TGIS_LayerVector layer;
  layer.AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
  for (int i = 1; i <= 4; ++i)
    addPointForShapesTest(layer, i, i);
  // Index 0 is the NAME field. The value goes on the last shape, whose uid will change on saving,
  // so a value left behind under the old uid would be noticed.
  ShapeChangedValuesForTests::Set(layer.GetShape(4), 0, Variant(QStringLiteral("fourth")));
  layer.Delete(2);
  layer.SaveData();
  // With uid 2 deleted, the shapes 1, 3 and 4 become 1, 2 and 3. The former uid 4 is therefore
  // read below as uid 3, with its X of 4 and its text "fourth".
  EXPECT_EQ(uidsForShapesTest(layer), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(layer.GetShape(3)->GetPoint(0, 0).X, 4);
  EXPECT_EQ(layer.GetShape(3)->Layer(), &layer);
  EXPECT_EQ(layer.GetShape(3)->GetFieldEx(QStringLiteral("NAME")).AsString(), QStringLiteral("fourth"));
  EXPECT_FALSE(layer.IsModified);
}

TEST(LayerVectorShapes, RecalcExtentCoversTheShapesLeft)
{
  TGIS_LayerVector layer;
  addPointForShapesTest(layer, 1, 2);
  addPointForShapesTest(layer, 5, 7);
  addPointForShapesTest(layer, 50, 70);
  // The deleted point at (50, 70) is the one that held the upper corner, so the recalculated box
  // must shrink to (1, 2) to (5, 7).
  layer.Delete(3);
  layer.RecalcExtent();
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), GisMakeExtent(1, 2, 5, 7)));
}

TEST(LayerVectorLocate, NearestWinsTiesGoToTheLaterAndAUidIsSkipped)
{
  TGIS_LayerVector layer;
  addPointForShapesTest(layer, 0, 0);
  addPointForShapesTest(layer, 2, 0);
  addPointForShapesTest(layer, 5, 0);
  double dist = 0;
  std::int32_t part = -1;
  TGIS_Point proj{};
  // (1, 0) lies as far from the first as from the second.
  TGIS_Shape *found = layer.LocateEx(TGIS_Point{1, 0}, 3, -1, dist, part, proj, false);
  ASSERT_NE(found, nullptr);
  // The shapes at x = 0 and x = 2 both lie 1 away, and the later one wins. The third, at x = 5, is
  // 4 away and outside the tolerance of 3.
  EXPECT_EQ(found->Uid(), 2);
  EXPECT_DOUBLE_EQ(dist, 0.9) << "points come out slightly nearer without a viewer";
  EXPECT_EQ(proj.X, 2);
  // From (1.9, 0) the nearest is uid 2, at 0.1, but it is the one to skip. Of the others uid 1
  // lies at 1.9 and uid 3 at 3.1, both within 3.5, so the nearer one must win.
  found = layer.LocateEx(TGIS_Point{1.9, 0}, 3.5, 2, dist, part, proj, false);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Uid(), 1) << "the uid given is passed over for the next nearest";
  EXPECT_EQ(layer.Locate(TGIS_Point{20, 20}, 1, false), nullptr);
}

TEST(LayerVectorLocate, APolygonIsLocatedFromInsideOrNearItsBoundaryOnly)
{
  TGIS_LayerVector layer;
  // A C shape open to the right: its notch lies inside its box but outside the polygon.
  addPolygonForShapesTest(layer, {{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 7}, {10, 7}, {10, 10}, {0, 10}});
  struct Case
  {
    TGIS_Point at;
    double prec;
    bool located;
  };
  // (1, 5) lies inside the left bar of the C. (7, 5) lies in the notch, 2 away from the edges at y
  // = 3 and y = 7, so a tolerance of 1 misses them and 2.5 reaches them.
  for (const Case &c : {Case{{1, 5}, 0.5, true}, Case{{7, 5}, 1, false}, Case{{7, 5}, 2.5, true}}) {
    EXPECT_EQ(layer.Locate(c.at, c.prec, false) != nullptr, c.located) << c.at.X << "," << c.at.Y << " " << c.prec;
  }
}

TEST(LayerVectorLocate, PointsGetThreePixelsWithAViewer)
{
  TGIS_Viewer viewer;
  // The viewer takes ownership of the layer, so this plain pointer must not be used after the
  // viewer is gone.
  auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::make_unique<TGIS_LayerVector>()));
  addPointForShapesTest(*layer, 0, 0);
  viewer.SetZoom(2);
  double dist = 0;
  std::int32_t part = 0;
  TGIS_Point proj{};
  ASSERT_NE(layer->LocateEx(TGIS_Point{4, 0}, 5, -1, dist, part, proj, false), nullptr);
  // Three pixels at a zoom of 2 make 1.5 map units, so the true distance of 4 is reported as 2.5.
  // Reading the zoom back ties the expectation to the value the viewer really holds.
  EXPECT_DOUBLE_EQ(dist, 4 - 3 / viewer.Zoom());
}

TEST(LayerVectorIndex, SwitchingTheIndexOnWithAScopeIndexesEveryShape)
{
  // The factory wraps this same pointer in a unique_ptr, so it may be called only once, and the
  // index belongs to its receiver afterwards. The test keeps the raw pointer just to look inside
  // while the layer still has the index.
  auto *created = new ListSpatialIndexForTests;
  GisSetSpatialIndexFactory([&](const QString &) { return std::unique_ptr<TGIS_SpatialIndex>(created); });
  {
    // The block ends the life of the viewer and its layer before the factory is reset below.
    TGIS_Viewer viewer;
    QStringList busyTexts;
    // Position 0 marks the start of a piece of work, so the texts are gathered there and not again
    // at later steps.
    viewer.OnBusy = [&](TGIS_Object *, std::int32_t pos, std::int32_t, bool &) {
      if (pos == 0)
        busyTexts << viewer.BusyText();
    };
    auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::make_unique<TGIS_LayerVector>()));
    layer->SetName(QStringLiteral("roads"));
    layer->Open();
    for (int i = 0; i < 5; ++i)
      addPointForShapesTest(*layer, i, i);
    // This scope admits a single shape, yet all five have to reach the index. It must be set aside
    // while the index is built and be back in place afterwards.
    layer->SetScope(QStringLiteral("GIS_UID = 1"));
    // Cleared after the points are added, so that a true value below could come only from building
    // the index.
    layer->IsModified = false;
    layer->SetUseRTree(true);
    EXPECT_TRUE(layer->UseRTree());
    EXPECT_EQ(created->entries.size(), 5u);
    EXPECT_EQ(layer->Scope(), QStringLiteral("GIS_UID = 1"));
    EXPECT_FALSE(layer->IsModified);
    EXPECT_TRUE(busyTexts.contains(QStringLiteral("Building RTree \"roads\""))) << busyTexts.join('|').toStdString();

    // A small search now goes through the index.
    layer->SetScope(QString());
    const int before = created->searches;
    TGIS_Shape *found = layer->FindFirst(GisMakeExtent(3.9, 3.9, 4.1, 4.1));
    ASSERT_NE(found, nullptr);
    // The box surrounds (4, 4), which was the fifth point added.
    EXPECT_EQ(found->Uid(), 5);
    // One more search counted by the index shows that it answered, since a plain scan could have
    // found the same shape.
    EXPECT_EQ(created->searches, before + 1);
    layer->SetUseRTree(false);
    EXPECT_EQ(layer->RTreeFile(), nullptr);
  }
  // The factory captures a local variable by reference, so it must not outlive this test. Tests
  // that expect the built-in R-tree also rely on this reset.
  GisSetSpatialIndexFactory(nullptr);
}

TEST(LayerVectorLocate, AStoreIsLocatedThroughItsPrimitivesAndEditedVersionsWin)
{
  ArrayStoreLayerForTests layer;
  for (std::int32_t uid = 1; uid <= 3; ++uid) {
    // These points sit at x = 10, 20 and 30 and go in through AddStored, not CreateShape, so the
    // extent set below is worked out from them by hand.
    auto point = std::make_unique<TGIS_ShapePoint>(nullptr, TGIS_GeometryBlock{}, false, uid, &layer, gisDimensionXY);
    point->AddPoint(TGIS_Point{uid * 10.0, 0});
    layer.AddStored(std::move(point), {});
  }
  layer.SetExtent(GisMakeExtent(10, 0, 30, 0));
  // The stored point at 20 is 1 away and within the tolerance of 2, while the one at 30 is 9 away.
  TGIS_Shape *found = layer.Locate(TGIS_Point{21, 0}, 2, false);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Uid(), 2);
  EXPECT_FALSE(found->IsEditable());

  // Once edited, the in-memory version is what the store's scan hands out.
  TGIS_Shape *edited = found->MakeEditable();
  // MakeEditable gives a separate object for the same uid, which is what lets the next check tell
  // the edited version from the stored one.
  ASSERT_NE(edited, found);
  EXPECT_EQ(layer.Locate(TGIS_Point{21, 0}, 2, false), edited);
}

TEST(LayerVectorIndex, TheRTreeIsTheIndexUnlessAnotherIsInstalled)
{
  TGIS_LayerVector layer;
  layer.Open();
  // Point i lies at (i, i % 10) and has uid i + 1. The y values stay within 0 to 9, so in the
  // search below only x decides: 50, 51 and 52 fit, with uids 51, 52 and 53.
  for (int i = 0; i < 200; ++i)
    addPointForShapesTest(layer, i, i % 10);
  layer.SetUseRTree(true);
  ASSERT_NE(layer.RTreeFile(), nullptr);
  EXPECT_FALSE(layer.RTreeFile()->IsEmpty());
  std::vector<std::int32_t> found;
  for (TGIS_Shape *shape = layer.FindFirst(GisMakeExtent(49.5, 0, 52.5, 9)); shape; shape = layer.FindNext())
    found.push_back(shape->Uid());
  // The index may hand out its hits in another order than that of creation, so they are sorted
  // before comparing.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::int32_t>{51, 52, 53}));
  EXPECT_TRUE(layer.CursorStates()[0].curFindMode);
}
