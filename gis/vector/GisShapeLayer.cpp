/*
 * Gives a shape an editable presence in its layer and keeps the layer's spatial index in step with
 * it. MakeEditable and AddToLayer put a copy into the layer's item list and return a pointer the
 * list owns; a shape with a fresh uid then goes through AddToIndex. The box last inserted is kept
 * in oldIndexExtent, and UpdateIndex needs exactly that box to find the old entry before it
 * inserts the new one. Delete runs through the same path.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisSpatialIndex.h"

// What a shape does to its layer: the modified mark and geometry event, editable copies in the
// item list, and its own entry in the layer's spatial index.

namespace {

constexpr TGIS_Extent zeroRectangle{0, 0, 0, 0};

} // namespace

void TGIS_Shape::SetModified(bool geometry)
{
  FIsModified = true;
  lockModified = true;
  if (geometry)
    FGeometryChanged = true;
  // The shape's own flags are set in every case, but the layer is told only about an editable
  // shape below gisLockInternal, so work on locked temporary copies does not mark it modified.
  if (FLayer && lockMode < gisLockInternal && FIsEditable) {
    FLayer->IsModified = true;
    if (geometry && FLayer->OnShapeGeometryChange)
      FLayer->OnShapeGeometryChange(FLayer, this);
  }
}

TGIS_Shape *TGIS_Shape::MakeEditable()
{
  if (FIsEditable || !FLayer)
    return this;
  TGIS_ShapeList &items = FLayer->Items();

  if (FUid == 0) {
    std::unique_ptr<TGIS_Shape> copy = CreateCopy();
    copy->FUid = FLayer->GetNewUid();
    copy->FIsNewShape = true;
    copy->FIsEditable = true;
    TGIS_Shape *added = copy.get();
    items.push_back(std::move(copy));
    added->AddToIndex();
    return added;
  }

  std::int32_t index = 0;
  // When the lookup fails, index is used below as the insertion position, clamped to the end of
  // the list.
  if (FLayer->FindItemByUid(FUid, index)) {
    TGIS_Shape *found = items[std::size_t(index)].get();
    found->FIsEditable = true;
    return found;
  }

  std::unique_ptr<TGIS_Shape> copy = CreateCopy();
  copy->FManageRTree = true;
  copy->FIsEditable = true;
  // The stored version sits in the index under its own box.
  copy->oldIndexExtent = copy->GetExtent();
  TGIS_Shape *inserted = copy.get();
  if (std::size_t(index) >= items.size()) {
    index = std::int32_t(items.size());
    items.push_back(std::move(copy));
  } else {
    items.insert(items.begin() + index, std::move(copy));
  }
  // Open cursors must survive the insertion: with index 3, a cursor at position 5 moves to 6,
  // while one standing on this shape switches to the editable copy.
  for (T_cursorState &state : FLayer->CursorStates()) {
    if (!state.curInUse)
      continue;
    if (state.curShape == this) {
      state.curPos = index;
      state.curShape = inserted;
    } else if (state.curPos >= index) {
      ++state.curPos;
    }
  }
  return inserted;
}

TGIS_Shape *TGIS_Shape::AddToLayer()
{
  if (!FLayer)
    return nullptr;
  std::unique_ptr<TGIS_Shape> copy = CreateCopy();
  copy->FUid = FLayer->GetNewUid();
  copy->FIsNewShape = true;
  copyLayerFieldsTo(*copy);
  copy->FIsEditable = true;
  TGIS_Shape *added = copy.get();
  FLayer->Items().push_back(std::move(copy));
  added->AddToIndex();
  added->SetModified(false);
  return added;
}

void TGIS_Shape::Delete()
{
  // Set before UpdateIndex, which then removes the index entry and returns without inserting a new
  // one.
  FIsDeleted = true;
  UpdateIndex();
  SetModified(false);
}

void TGIS_Shape::AddToIndex()
{
  if (!FLayer || !FLayer->UseRTree())
    return;
  TGIS_SpatialIndex *index = FLayer->RTreeFile();
  if (!index)
    return;
  if (index->IsReadOnly()) {
    FLayer->SetUseRTree(false);
    return;
  }
  FManageRTree = true;
  const TGIS_Extent rectangle = FIsEmpty ? zeroRectangle : GetExtent();
  index->Insert(rectangle, FUid);
  SetModified(false);
  oldIndexExtent = rectangle;
}

void TGIS_Shape::UpdateIndex()
{
  if (!ManageRTree())
    return;
  TGIS_SpatialIndex *index = FLayer->RTreeFile();
  if (!index)
    return;
  if (index->IsReadOnly()) {
    FLayer->SetUseRTree(false);
    return;
  }
  if (index->Delete(oldIndexExtent, FUid))
    SetModified(false);
  if (FIsDeleted)
    return;
  const TGIS_Extent extent = GetExtent();
  // A shape without an extent is indexed under the zero rectangle, as in AddToIndex.
  const TGIS_Extent rectangle = GisIsSameExtent(extent, GisNoExtent()) ? zeroRectangle : extent;
  index->Insert(rectangle, FUid);
  oldIndexExtent = rectangle;
  SetModified(false);
}
