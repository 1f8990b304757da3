#pragma once

#include "gis/core/GisFieldInfo.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisTypes.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerAbstract.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGIS_Shape;
class TGIS_SpatialIndex;
class TGIS_LayerVector;

// (sender layer, shape)
using TGIS_ShapeEvent = std::function<void(TGIS_LayerVector *sender, TGIS_Shape *shape)>;

// One search position of the layer; slot 0 belongs to the layer itself.
struct T_cursorState
{
  bool curInUse = false;
  // Position in the item list during an in-memory iteration.
  std::int32_t curPos = -1;
  // The current shape; nil at the end.
  TGIS_Shape *curShape = nullptr;
};

using TGIS_ShapeList = std::vector<std::unique_ptr<TGIS_Shape>>;
using TGIS_FieldInfoList = std::vector<std::unique_ptr<TGIS_FieldInfo>>;

// The layer of vector shapes. By itself an in-memory layer: every shape lives in its item list, in
// ascending uid order. Stored layers derive from it and keep in the list only the shapes edited or
// added since the last save, which take precedence over their stored versions.
class TGIS_LayerVector : public TGIS_LayerAbstract
{
public:
  TGIS_LayerVector();
  ~TGIS_LayerVector() override;

  // The in-memory shapes, ascending by uid; the layer owns them.
  TGIS_ShapeList &Items() { return FItems; }
  const TGIS_ShapeList &Items() const { return FItems; }
  const TGIS_FieldInfoList &Fields() const { return FFields; }
  TGIS_FieldInfoList &Fields() { return FFields; }

  bool IgnoreShapeParams() const { return FIgnoreShapeParams; }
  void SetIgnoreShapeParams(bool value) { FIgnoreShapeParams = value; }

  // Cursor slots: CursorOpen takes the first free slot from 1 upward (growing the array by one
  // when all are taken); CursorClose frees it and cuts free slots off the end.
  std::int32_t CursorOpen();
  void CursorClose(std::int32_t cursor);
  std::vector<T_cursorState> &CursorStates() { return cursorState; }

  // A shape's geometry changed (fired by the shape).
  TGIS_ShapeEvent OnShapeGeometryChange;
  // IgnoreShapeParams in force for the shape being drawn; the painting passes set it.
  bool bIgnoreShapeParams = false;

  // --- virtual operations ---------------------------------------------------------------
  virtual bool GetUseRTree() const { return FUseRTree; }
  virtual TGIS_SpatialIndex *GetRTreeFile() const { return FRTreeFile.get(); }
  // Switching the index on needs the R-tree of the storage layers; switching off drops it.
  virtual void SetUseRTree(bool value);
  // The current shape of a cursor: the one fetched last, else the item at its position.
  virtual TGIS_Shape *CursorShapeInternal(std::int32_t cursor);
  // Binary search of the item list by uid: whether it holds the uid, and its index or the index
  // where it would be inserted. An item marked reverted is dropped and the search repeated.
  virtual bool FindItemByUid(std::int32_t uid, std::int32_t &index);
  // The uid of the last item, 0 without items.
  virtual std::int32_t GetLastUid();
  virtual std::int32_t GetNewUid() { return GetLastUid() + 1; }

  bool UseRTree() const { return GetUseRTree(); }
  TGIS_SpatialIndex *RTreeFile() const { return GetRTreeFile(); }

  // The selected style section with its shape stamp; a vector layer's list starts with a vector section.
  TGIS_ParamsSectionVector *Params() const override;

protected:
  bool FUseRTree = false;
  std::unique_ptr<TGIS_SpatialIndex> FRTreeFile;

private:
  std::vector<T_cursorState> cursorState;
  TGIS_ShapeList FItems;
  TGIS_FieldInfoList FFields;
  bool FIgnoreShapeParams = false;
};
