/*
 * Checks how shapes and the vector layer that holds them stay in step: when a shape becomes an
 * editable item, which uid it gets, and how cursors, the modified mark, the geometry event, the
 * extent and the spatial index follow. The helpers supply the starting states: a shape mapped onto
 * a record buffer, an item already in the list, or a layer whose index only records calls.
 * MakeEditable and AddToLayer return the layer's own item, so edits meant to reach the layer go
 * through that result and not through the shape it was copied from.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisSpatialIndex.h"
#include "tests/support/ShapeTestKinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the shapes ask of the index.
class RecordingIndex : public TGIS_SpatialIndex
{
public:
  struct Entry
  {
    TGIS_Extent extent;
    std::int32_t uid;
  };

  bool IsReadOnly() const override { return readOnly; }
  bool IsEmpty() const override { return entries.empty(); }
  void Insert(const TGIS_Extent &extent, std::int32_t uid) override { entries.push_back({extent, uid}); }
  // Removes one entry, and only if uid and rectangle both match. A caller that passes the new
  // extent of an edited shape removes nothing, and the stale entry then shows up in the entry
  // counts of the tests.
  bool Delete(const TGIS_Extent &extent, std::int32_t uid) override
  {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->uid == uid && GisIsSameExtent(it->extent, extent)) {
        entries.erase(it);
        return true;
      }
    return false;
  }
  // Searches report no hit; the tests look at the entries directly.
  std::int32_t FindFirst(std::int32_t, const TGIS_Extent &, std::int32_t) override { return -1; }
  std::int32_t FindNext(std::int32_t) override { return -1; }
  void Commit(bool) override {}
  void Clear() override { entries.clear(); }

  bool readOnly = false;
  std::vector<Entry> entries;
};

// An in-memory layer with an index switched on, as the storage layers do.
class IndexedLayer : public TGIS_LayerVector
{
public:
  IndexedLayer()
  {
    auto recording = std::make_unique<RecordingIndex>();
    // The raw pointer is taken before the move, because the layer owns the index afterwards and
    // the local pointer is empty.
    index = recording.get();
    FRTreeFile = std::move(recording);
    FUseRTree = true;
  }

  // Not owning: it may be read only while the layer still holds the index, so no test uses it
  // after the layer has dropped a read-only one.
  RecordingIndex *index = nullptr;
};

// A stored shape as a reader hands it out: mapped onto the record, not editable.
std::unique_ptr<TestArc> storedArc(TGIS_LayerVector &layer, std::int32_t uid, const std::vector<double> &record)
{
  // The block skips the four bytes of padding: 10 doubles make 80 bytes, of which 76 are the body.
  // The shape keeps pointers into the record, so the vector must outlive it.
  return std::make_unique<TestArc>(
      nullptr,
      TGIS_GeometryBlock{{reinterpret_cast<const std::uint8_t *>(record.data()) + 4, record.size() * 8 - 4}, {}},
      true, uid, &layer, gisDimensionXY);
}

// The bytes of an arc record body of one part with the points (1 1) and (3 4), laid out after
// four bytes of padding so that the doubles of the body stay readable as a double array.
std::vector<double> arcRecord()
{
  // The body takes 32 bytes of extent, 12 of counts and part offset, and 32 of points. With the
  // padding the points start at byte 48, which is aligned, but the extent starts at byte 4, hence
  // the raw setters.
  std::vector<double> record(1 + 4 + 1 + 4);
  auto *bytes = reinterpret_cast<std::uint8_t *>(record.data()) + 4;
  GisSetRawDouble(bytes, 1);
  GisSetRawDouble(bytes + 8, 1);
  GisSetRawDouble(bytes + 16, 3);
  GisSetRawDouble(bytes + 24, 4);
  // One part, two points, and the first part starting at point 0.
  GisSetRawInt32(bytes + 32, 1);
  GisSetRawInt32(bytes + 36, 2);
  GisSetRawInt32(bytes + 40, 0);
  for (int i = 0; i < 4; ++i)
    GisSetRawDouble(bytes + 44 + 8 * i, i < 2 ? 1 : (i == 2 ? 3 : 4));
  return record;
}

// Puts an item straight into the list without MakeEditable, so it gets no index entry and the
// tests can count just the entries of the shape under test. Callers add uids in ascending order,
// since the list is kept in uid order.
void addItem(TGIS_LayerVector &layer, std::int32_t uid)
{
  auto shape = std::make_unique<TestArc>(nullptr, TGIS_GeometryBlock{}, false, uid, &layer, gisDimensionXY);
  shape->AddPoint(TGIS_Point{double(uid), double(uid)});
  layer.Items().push_back(std::move(shape));
}

} // namespace

TEST(ShapeLayer, IsEditableFollowsUidAndLayer)
{
  TGIS_LayerVector layer;
  const std::vector<double> record = arcRecord();
  // With both a uid and a layer, a shape counts as editable only when it is the layer's own item.
  // The other two shapes lack a uid or a layer, so there is no item they could differ from.
  auto stored = storedArc(layer, 5, record);
  EXPECT_FALSE(stored->IsEditable());
  TestArc uidless(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
  EXPECT_TRUE(uidless.IsEditable());
  TestArc free(nullptr, TGIS_GeometryBlock{}, false, 5, nullptr, gisDimensionXY);
  EXPECT_TRUE(free.IsEditable());
}

TEST(ShapeLayer, MakeEditableInsertsACopyInUidOrderAndMovesCursors)
{
  TGIS_LayerVector layer;
  addItem(layer, 3);
  addItem(layer, 9);
  const std::vector<double> record = arcRecord();
  auto stored = storedArc(layer, 7, record);

  // One cursor stands on the stored shape itself, the other on list position 1, which holds uid 9.
  // Inserting uid 7 at position 1 must move the first onto the copy and shift the second to 2, or
  // it would visit the wrong item.
  const std::int32_t reading = layer.CursorOpen();
  const std::int32_t later = layer.CursorOpen();
  layer.CursorStates()[std::size_t(reading)].curShape = stored.get();
  layer.CursorStates()[std::size_t(later)].curPos = 1;

  TGIS_Shape *editable = stored->MakeEditable();
  ASSERT_NE(editable, stored.get());
  ASSERT_EQ(layer.Items().size(), 3u);
  EXPECT_EQ(layer.Items()[1].get(), editable);
  EXPECT_EQ(editable->Uid(), 7);
  EXPECT_TRUE(editable->IsEditable());
  EXPECT_FALSE(editable->IsMapped());
  EXPECT_FALSE(editable->IsNewShape());
  EXPECT_TRUE(GisIsSameExtent(editable->Extent(), TGIS_Extent{1, 1, 3, 4}));
  EXPECT_EQ(layer.CursorStates()[std::size_t(reading)].curShape, editable);
  EXPECT_EQ(layer.CursorStates()[std::size_t(reading)].curPos, 1);
  EXPECT_EQ(layer.CursorStates()[std::size_t(later)].curPos, 2);

  // The stored version, fetched again, finds the copy already in the list.
  EXPECT_EQ(stored->MakeEditable(), editable);
  EXPECT_EQ(layer.Items().size(), 3u);

  // Editing the copy marks the layer and fires the geometry event.
  int events = 0;
  layer.OnShapeGeometryChange = [&](TGIS_LayerVector *sender, TGIS_Shape *shape) {
    EXPECT_EQ(sender, &layer);
    EXPECT_EQ(shape, editable);
    ++events;
  };
  editable->AddPoint(TGIS_Point{8, 8});
  EXPECT_TRUE(layer.IsModified);
  // One edit may fire the event more than once; only its arrival is required.
  EXPECT_GT(events, 0);
  EXPECT_TRUE(editable->GeometryChanged());
}

TEST(ShapeLayer, AShapeWithoutIdentityBecomesANewItem)
{
  IndexedLayer layer;
  addItem(layer, 4);
  TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
  sketch.AddPoint(TGIS_Point{2, 3});
  TGIS_Shape *added = sketch.MakeEditable();
  ASSERT_NE(added, &sketch);
  // A uid of 0 means none was given, so the item gets the highest uid in the list plus one: 4 + 1
  // = 5.
  EXPECT_EQ(added->Uid(), 5);
  EXPECT_TRUE(added->IsNewShape());
  EXPECT_EQ(layer.Items().back().get(), added);
  ASSERT_EQ(layer.index->entries.size(), 1u);
  EXPECT_EQ(layer.index->entries[0].uid, 5);
  EXPECT_TRUE(GisIsSameExtent(layer.index->entries[0].extent, TGIS_Extent{2, 3, 2, 3}));
}

TEST(ShapeLayer, AddToLayerAppendsAModifiedNewCopy)
{
  IndexedLayer layer;
  addItem(layer, 10);
  TestArc shape(nullptr, TGIS_GeometryBlock{}, false, 10, &layer, gisDimensionXY);
  TGIS_Shape *added = shape.AddToLayer();
  ASSERT_NE(added, nullptr);
  // Uid 10 is already taken by an item. AddToLayer does not look that item up or replace it but
  // numbers the copy 11.
  EXPECT_EQ(added->Uid(), 11);
  EXPECT_TRUE(added->IsNewShape());
  EXPECT_TRUE(added->IsEditable());
  EXPECT_TRUE(added->IsModified());
  EXPECT_TRUE(layer.IsModified);
  ASSERT_EQ(layer.index->entries.size(), 1u);
  // An empty shape stands in the index under the zero rectangle.
  EXPECT_TRUE(GisIsSameExtent(layer.index->entries[0].extent, TGIS_Extent{0, 0, 0, 0}));
}

TEST(ShapeLayer, IndexEntriesFollowEditsAndDeletion)
{
  IndexedLayer layer;
  TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
  sketch.AddPoint(TGIS_Point{0, 0});
  TGIS_Shape *shape = sketch.MakeEditable();
  shape->AddPoint(TGIS_Point{4, 2});
  // The second point replaces the entry made by MakeEditable instead of adding one: the rectangle
  // grows from (0 0 0 0) to (0 0 4 2) and the count stays 1.
  ASSERT_EQ(layer.index->entries.size(), 1u);
  EXPECT_TRUE(GisIsSameExtent(layer.index->entries[0].extent, TGIS_Extent{0, 0, 4, 2}));
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), TGIS_Extent{0, 0, 4, 2}));

  // A locked edit touches the index once, at Unlock.
  shape->Lock(gisLockExtent);
  shape->AddPoint(TGIS_Point{-1, 7});
  EXPECT_TRUE(GisIsSameExtent(layer.index->entries[0].extent, TGIS_Extent{0, 0, 4, 2}));
  shape->Unlock();
  ASSERT_EQ(layer.index->entries.size(), 1u);
  EXPECT_TRUE(GisIsSameExtent(layer.index->entries[0].extent, TGIS_Extent{-1, 0, 4, 7}));
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), TGIS_Extent{-1, 0, 4, 7}));

  // The shape object stays readable after Delete, marked as deleted; only its index entry goes.
  shape->Delete();
  EXPECT_TRUE(shape->IsDeleted());
  EXPECT_TRUE(layer.index->entries.empty());
}

TEST(ShapeLayer, AReadOnlyIndexSwitchesIndexingOff)
{
  IndexedLayer layer;
  // Must be set before MakeEditable, because the attempt to index the new item is what makes the
  // layer give up the index.
  layer.index->readOnly = true;
  TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
  sketch.AddPoint(TGIS_Point{1, 1});
  sketch.MakeEditable();
  EXPECT_FALSE(layer.UseRTree());
  EXPECT_EQ(layer.RTreeFile(), nullptr);
}

TEST(ShapeLayer, InternalLocksLeaveTheLayerAlone)
{
  for (TGIS_Lock level : {gisLockNone, gisLockExtent, gisLockProjection, gisLockInternal, gisLockInternal2}) {
    SCOPED_TRACE(int(level));
    TGIS_LayerVector layer;
    TestArc sketch(nullptr, TGIS_GeometryBlock{}, false, 0, &layer, gisDimensionXY);
    TGIS_Shape *shape = sketch.MakeEditable();
    // Clears any mark left by adding the item, so the check below sees the effect of the locked
    // edit alone.
    layer.IsModified = false;
    int events = 0;
    layer.OnShapeGeometryChange = [&](TGIS_LayerVector *, TGIS_Shape *) { ++events; };
    shape->Lock(level);
    shape->AddPoint(TGIS_Point{1, 1});
    // Relies on the order of the enumeration: levels below gisLockInternal let an edit reach the
    // layer even while the lock is held, the others change only the shape's own mark.
    const bool reaches = level < gisLockInternal;
    EXPECT_EQ(layer.IsModified, reaches);
    EXPECT_EQ(events > 0, reaches);
    EXPECT_TRUE(shape->IsModified());
  }
}

TEST(ShapeLayer, AStoredShapeIsNotEditedInPlace)
{
  TGIS_LayerVector layer;
  const std::vector<double> record = arcRecord();
  auto stored = storedArc(layer, 2, record);
  int events = 0;
  layer.OnShapeGeometryChange = [&](TGIS_LayerVector *, TGIS_Shape *) { ++events; };
  stored->AddPoint(TGIS_Point{5, 5});
  // Not the layer's editable version: neither the mark nor the event.
  EXPECT_FALSE(layer.IsModified);
  EXPECT_EQ(events, 0);
  // Compared with a freshly built record, so a write into the mapped buffer would be noticed.
  EXPECT_EQ(record, arcRecord());
}

TEST(ShapeLayer, CursorSlotsGrowAndShrink)
{
  TGIS_LayerVector layer;
  // Slot 0 exists from the start, so the first cursor opened is 1.
  EXPECT_EQ(layer.CursorOpen(), 1);
  EXPECT_EQ(layer.CursorOpen(), 2);
  layer.CursorClose(1);
  // A closed slot in the middle stays, because removing it would renumber cursor 2, which is still
  // open. Closing 2 then drops both free slots at the end.
  EXPECT_EQ(layer.CursorStates().size(), 3u);
  layer.CursorClose(2);
  EXPECT_EQ(layer.CursorStates().size(), 1u);
}
