/*
 * Keeps the layer's shapes in FItems, which owns them, while cursors hold only raw pointers to
 * them. A new shape passes through markNewItem, appendItem and then the index, in that order,
 * whether CreateShape made it empty or AddShape copied it. GetShape looks a uid up and also moves
 * a cursor, so fetching, deselecting or locating can change the current shape of cursor 0.
 * Reverting drops items, and forgetItem has to clear the cursors before an item is freed. LocateEx
 * finds the shape nearest to a point, first by geometry and then by placed labels.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisLists.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisTransform.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"
#include "gis/viewer/GisViewer.h"

#include <cmath>
#include <limits>

// Shapes of the layer: creating, adding, fetching by uid, deleting, reverting, selecting, the
// extent and locating a shape by a point.

void TGIS_LayerVector::appendItem(std::unique_ptr<TGIS_Shape> shape)
{
  // Set before the move, since shape is empty once FItems has taken ownership. Pointers to the
  // item taken earlier stay valid, because only the unique_ptr moves.
  shape->SetLayer(this);
  FItems.push_back(std::move(shape));
}

void TGIS_LayerVector::forgetItem(const TGIS_Shape *item)
{
  // No cursor may keep pointing at an item about to be freed.
  for (T_cursorState &state : cursorState) {
    if (state.curShape == item)
      state.curShape = nullptr;
    // The candidates are raw pointers as well, so clearing curShape alone would leave a dangling
    // one in the list.
    std::erase(state.curCandidates, item);
  }
}

void TGIS_LayerVector::markNewItem(TGIS_Shape &shape)
{
  // A copy arrives with its source's uid and state; from here on it counts as a new, editable item
  // under a uid of this layer.
  shape.FUid = GetNewUid();
  shape.FIsNewShape = true;
  shape.FIsEditable = true;
  shape.FIsDeleted = false;
  shape.FIsReverted = false;
}

TGIS_Shape *TGIS_LayerVector::CreateShape(TGIS_ShapeType type) { return CreateShape(type, gisDimensionUnset); }

// Returns a shape owned by the layer, or nullptr when the resolved type or dimension is not
// supported or no shape of that kind can be made. Unknown type and unset dimension are replaced by
// the layer's defaults before the check.
TGIS_Shape *TGIS_LayerVector::CreateShape(TGIS_ShapeType type, TGIS_DimensionType dim)
{
  if (type == gisShapeTypeUnknown)
    type = GetDefaultShapeType();
  if (dim == gisDimensionUnset)
    dim = GetDefaultDimension();
  // Overrides even a dimension the caller gave: a multipatch asked for as gisDimensionXY is
  // checked and created as gisDimensionXYZM.
  if (type == gisShapeTypeMultiPatch)
    dim = gisDimensionXYZM;
  if (!(FSupportedShapes & GisShapeSetOf(type)) || !(FSupportedDimensions & GisDimensionSetOf(dim)))
    return nullptr;
  std::unique_ptr<TGIS_Shape> shape = NewShapeOfKind(type, dim);
  if (!shape)
    return nullptr;
  markNewItem(*shape);
  TGIS_Shape *added = shape.get();
  appendItem(std::move(shape));
  // Indexing waits until appendItem has given the shape its layer. The modified flag is cleared
  // last, so nothing done while adding leaves the fresh shape marked as changed.
  added->AddToIndex();
  added->SetModified(false);
  return added;
}

TGIS_Shape *TGIS_LayerVector::AddShape(TGIS_Shape *shape) { return AddShape(shape, false); }

// Adds a copy and returns it; the given shape stays with its owner, and the layer owns the copy.
// Returns nullptr for a null shape or a failed copy.
TGIS_Shape *TGIS_LayerVector::AddShape(TGIS_Shape *shape, bool copyFields)
{
  if (!shape)
    return nullptr;
  TGIS_LayerVector *source = shape->Layer();
  // Conversion is needed only for a shape of another layer, when its system can convert to this
  // one or its layer has an active transform. A shape without a layer is copied as it stands.
  const bool converts = source && source != this &&
                        ((source->CS() && source->CS()->CanConvert(CS())) ||
                         (source->Transform() && source->Transform()->Active()));
  std::unique_ptr<TGIS_Shape> copy = converts ? shape->CreateCopyCS(CS()) : shape->CreateCopy();
  if (!copy)
    return nullptr;
  // The source's changed values are numbered by the source's fields; they travel only through
  // the field copy below.
  if (source && source != this)
    copy->mappedFields.reset();
  markNewItem(*copy);
  TGIS_Shape *added = copy.get();
  appendItem(std::move(copy));
  added->AddToIndex();
  added->SetModified(false);
  if (!added->IsEmpty()) {
    const TGIS_Extent shapeExtent = added->Extent();
    // The layer's extent only grows here; an empty shape is kept out of the union.
    if (!GisIsSameExtent(shapeExtent, Extent()))
      SetExtent(GisExtentUnion(Extent(), shapeExtent));
  }
  if (copyFields && source) {
    // Structure first: CopyFieldsBetween walks this layer's fields, so a value whose field was not
    // yet imported would be left behind.
    ImportStructure(source);
    CopyFieldsBetween(shape, added);
  }
  return added;
}

TGIS_Shape *TGIS_LayerVector::GetShape(std::int32_t uid) { return GetShape(uid, 0); }

// Stores the result in the cursor even when it is nullptr, so a failed lookup clears that cursor's
// current shape. An invalid cursor number is skipped and the shape is still returned.
TGIS_Shape *TGIS_LayerVector::GetShape(std::int32_t uid, std::int32_t cursor)
{
  std::int32_t index = 0;
  TGIS_Shape *found = FindItemByUid(uid, index) ? FItems[std::size_t(index)].get() : nullptr;
  if (IsCursorValid(cursor))
    CursorState(cursor).curShape = found;
  rJoin.Reset = true;
  return found;
}

// Takes the last item in list order and does not search for the highest uid; TransferShapes uses
// it as the end value of its progress.
std::int32_t TGIS_LayerVector::GetLastUid() { return FItems.empty() ? 0 : FItems.back()->Uid(); }

Variant TGIS_LayerVector::GetField(std::int32_t uid, const QString &name)
{
  // When cursor 0 already stands on the shape, repeated reads of one shape's fields skip the
  // search and the join reset in GetShape. Otherwise GetShape moves cursor 0 to it. An unknown uid
  // gives an empty Variant.
  TGIS_Shape *current = CursorShapeInternal(0);
  TGIS_Shape *shape = current && current->Uid() == uid ? current : GetShape(uid);
  return shape ? shape->GetField(name) : Variant();
}

Variant TGIS_LayerVector::GetFieldEx(std::int32_t uid, const QString &name)
{
  TGIS_Shape *current = CursorShapeInternal(0);
  TGIS_Shape *shape = current && current->Uid() == uid ? current : GetShape(uid);
  return shape ? shape->GetFieldEx(name) : Variant();
}

std::int32_t TGIS_LayerVector::GetSelectedCount() const
{
  std::int32_t count = 0;
  for (const auto &item : FItems)
    if (item->IsSelected())
      ++count;
  return count;
}

void TGIS_LayerVector::Delete(std::int32_t uid)
{
  TGIS_Shape *shape = GetShape(uid);
  if (!shape)
    return;
  shape->MakeEditable()->Delete();
}

// Drops the in-memory item of this uid. The cursors are cleared before the erase, which frees the
// item. With an R-tree in use the uid is then looked up again, and a shape still found under it is
// put back into the index.
void TGIS_LayerVector::Revert(std::int32_t uid)
{
  std::int32_t index = 0;
  if (!FindItemByUid(uid, index))
    return;
  TGIS_Shape *item = FItems[std::size_t(index)].get();
  item->Delete();
  forgetItem(item);
  FItems.erase(FItems.begin() + index);
  if (UseRTree())
    if (TGIS_Shape *stored = GetShape(uid))
      stored->AddToIndex();
}

void TGIS_LayerVector::RevertShapes()
{
  // Runs from the end, as Revert erases from the same list; the size check covers a list that has
  // become shorter than the index.
  for (std::int32_t index = std::int32_t(FItems.size()) - 1; index >= 0; --index)
    if (std::size_t(index) < FItems.size())
      Revert(FItems[std::size_t(index)]->Uid());
  FItems.clear();
  // Candidates may include shapes that never went through forgetItem, so every cursor is emptied
  // as a whole.
  for (T_cursorState &state : cursorState) {
    state.curShape = nullptr;
    state.curCandidates.clear();
  }
}

void TGIS_LayerVector::RevertAll()
{
  RevertShapes();
  // Saved fields get their stored name, width and decimals back, so a width of 10 changed to 20
  // becomes 10 again; unsaved fields are removed. Going backwards keeps the positions of the
  // fields still to be visited.
  for (std::int32_t index = std::int32_t(FFields.size()) - 1; index >= 0; --index) {
    TGIS_FieldInfo &field = *FFields[std::size_t(index)];
    if (field.Saved()) {
      field.SetDeleted(false);
      field.SetNewName(field.Name());
      field.SetNewWidth(field.Width());
      field.SetNewDecimal(field.Decimal());
    } else {
      FFields.erase(FFields.begin() + index);
    }
  }
  // Erasing fields shifts the positions of those after them, so cached name lookups may no longer
  // match.
  ClearAllFieldNameCaches();
  IsModified = false;
}

void TGIS_LayerVector::Deselect(std::int32_t uid)
{
  TGIS_Shape *shape = GetShape(uid);
  if (!shape)
    return;
  shape->SetIsSelected(false);
  shape->Invalidate();
}

void TGIS_LayerVector::DeselectAll()
{
  for (std::int32_t index = std::int32_t(FItems.size()) - 1; index >= 0; --index) {
    TGIS_Shape *item = FItems[std::size_t(index)].get();
    if (item->IsSelected()) {
      item->SetIsSelected(false);
      item->Invalidate();
    }
  }
}

// Walks the shapes with cursor 0 and joins the extents of those neither deleted nor empty. With no
// such shape the old extent stays. The lock is released on an exception too.
void TGIS_LayerVector::RecalcExtent()
{
  Lock();
  try {
    TGIS_Extent3D extent = GisNoExtent3D();
    bool any = false;
    for (TGIS_Shape *shape = CursorFirstRTree(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
         shape; shape = CursorNextRTree(0)) {
      if (shape->IsDeleted() || shape->IsEmpty())
        continue;
      // The first shape sets the extent outright, so the union never starts from the no-extent
      // value.
      extent = any ? GisExtent3DUnion(extent, shape->Extent3D()) : shape->Extent3D();
      any = true;
    }
    if (any)
      SetExtent3D(extent);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

// --- locating ------------------------------------------------------------------------------------------

TGIS_Shape *TGIS_LayerVector::Locate(const TGIS_Point &ptg, double prec) { return Locate(ptg, prec, true); }

TGIS_Shape *TGIS_LayerVector::Locate(const TGIS_Point &ptg, double prec, bool visible)
{
  double dist = 0;
  std::int32_t part = 0;
  TGIS_Point proj{};
  // With -1 as the uid to leave out, no shape with another uid is skipped; distance, part and
  // projected point are dropped.
  return LocateEx(ptg, prec, -1, dist, part, proj, visible);
}

TGIS_Shape *TGIS_LayerVector::LocateEx(const TGIS_Point &ptg, double prec, std::int32_t uid, double &dist,
                                       std::int32_t &part, TGIS_Point &proj)
{
  return LocateEx(ptg, prec, uid, dist, part, proj, true);
}

namespace {

constexpr double FarAway = 1.7e308;

} // namespace

// Tries the cached sections from last to first. One applies when it has no query or its query is
// true for the shape. An applicable but hidden section does not end the search, so an earlier
// visible one can still answer.
bool TGIS_LayerVector::HasVisibleSectionFor(TGIS_Shape *shape)
{
  const std::vector<TGIS_ParamsSection *> &cache = ParamsCache();
  for (std::int32_t index = std::int32_t(cache.size()) - 1; index >= 0; --index) {
    const auto *section = static_cast<const TGIS_ParamsSectionVector *>(cache[std::size_t(index)]);
    const bool unconditional = section->Query().isEmpty() || !section->QueryObj();
    bool holds = unconditional;
    if (!unconditional) {
      const auto bindFun = [this](const QString &field, std::int32_t cur) { return GetFieldBinding(field, cur); };
      const auto valueFun = [this](TGIS_Shape *target, std::int32_t binding, std::int32_t cur) {
        return GetBoundFieldValue(target, binding, cur);
      };
      holds = section->QueryObj()->ParseAsBoolean(shape, false, shape->Cursor(), valueFun, bindFun);
    }
    // Selected before the visibility test, so on a true result the section that shows the shape is
    // the one selected last.
    if (holds)
      SelectCachedParamsEx(index, !unconditional);
    if (holds && section->Visible())
      return true;
    if (cache.size() == 1 && unconditional)
      return false;
  }
  return false;
}

// Gives the nearest shape within prec, or nullptr. The shape with the given uid is left out of the
// geometric search. On nullptr, dist may still hold the distance of a candidate that was too far
// away.
TGIS_Shape *TGIS_LayerVector::LocateEx(const TGIS_Point &ptg, double prec, std::int32_t uid, double &dist,
                                       std::int32_t &part, TGIS_Point &proj, bool visible)
{
  dist = FarAway;
  proj = ptg;
  std::int32_t bestUid = std::numeric_limits<std::int32_t>::min();
  std::int32_t bestPart = 0;
  TGIS_Point bestProj = ptg;
  if (!IsOpened())
    Open();

  if (visible) {
    PrepareParamsCache(QString());
    bool anyVisible = false;
    for (TGIS_ParamsSection *section : ParamsCache())
      anyVisible = anyVisible || section->Visible();
    if (!anyVisible)
      return nullptr;
  }
  // At zoom 2 the allowance is 1.5, at zoom 0.5 it is 6; without a viewer or at zoom 0 it is 0 and
  // the 0.9 factor below is used instead.
  const double allowance = Viewer() && Viewer()->Zoom() != 0 ? 3 / Viewer()->Zoom() : 0;
  const TGIS_Extent around{ptg.X - prec, ptg.Y - prec, ptg.X + prec, ptg.Y + prec};

  // Step through the parts of a shape, keeping the nearest so far (ties go to the later part).
  const auto nearestPart = [&](TGIS_Shape *shape, double partPrec) {
    const std::int32_t parts = shape->GetNumParts();
    const bool pointLike = shape->ShapeType() == gisShapeTypePoint || shape->ShapeType() == gisShapeTypeMultiPoint;
    for (std::int32_t index = 0; index < parts; ++index) {
      TGIS_Point nearest{};
      double partDist = shape->Distance2Part(ptg, partPrec, index, nearest);
      // Favours points over lines and areas at a similar distance: with an allowance of 6, a point
      // 8 away counts as 2. The result can be negative, so a close point beats even a line at
      // distance 0.
      if (pointLike)
        partDist = allowance != 0 ? partDist - allowance : partDist * 0.9;
      if (partDist <= dist) {
        dist = partDist;
        bestPart = index;
        bestProj = nearest;
        bestUid = shape->Uid();
      }
    }
  };
  for (TGIS_Shape *shape = FindFirst(around); shape; shape = FindNext()) {
    if (visible && shape->IsHidden())
      continue;
    double partPrec = prec;
    // A polygon that does not contain the point is measured without a limit; the comparison with
    // prec after the loop still decides whether it is near enough.
    if (shape->ShapeType() == gisShapeTypePolygon && !PointInPolygonShape(ptg, shape))
      partPrec = FarAway;
    if (visible && !HasVisibleSectionFor(shape))
      continue;
    if (shape->Uid() != uid)
      nearestPart(shape, partPrec);
  }

  TGIS_Shape *result = nullptr;
  // The minimum integer marks that no part was recorded. GetShape leaves cursor 0 on the found
  // shape instead of where the search ended.
  if (dist <= std::abs(prec) && bestUid != std::numeric_limits<std::int32_t>::min())
    result = GetShape(bestUid);
  // A point on a placed label of this layer finds the labelled shape, however far its geometry.
  std::int32_t labelled = -1;
  if (!result && visible && Viewer() && Viewer()->LabelsReg().FindShape(ptg, Serial(), labelled)) {
    if (TGIS_Shape *shape = GetShape(labelled)) {
      // Forgets what the geometric search found, so that only the parts of the labelled shape
      // compete.
      dist = FarAway;
      bestPart = 0;
      bestProj = ptg;
      // Unbounded: the label may lie farther from its shape than the precision reaches.
      nearestPart(shape, FarAway);
      result = shape;
    }
  }
  part = bestPart;
  proj = bestProj;
  return result;
}
