#pragma once

#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisTypes.h"
#include "gis/render/GisParamsSection.h"
#include "gis/core/GisSqlQuery.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Variant.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IGIS_JoinTable;
class IGIS_ParamsShape;
class TGIS_ParamsArea;
class TGIS_ParamsChart;
class TGIS_ParamsLabel;
class TGIS_ParamsLine;
class TGIS_ParamsMarker;
class TGIS_Shape;
class TGIS_SpatialIndex;
class TGIS_LayerVector;
class TGIS_LayerVectorEnumerator;

// (sender layer, shape)
using TGIS_ShapeEvent = std::function<void(TGIS_LayerVector *sender, TGIS_Shape *shape)>;
// (sender layer, cursor number)
using TGIS_CursorEvent = std::function<void(TGIS_LayerVector *sender, std::int32_t cursor)>;
// (sender layer, shape, index of the changed field)
using TGIS_ShapeFieldChange = std::function<void(TGIS_LayerVector *sender, TGIS_Shape *shape, std::int32_t field)>;
// A drawing step a caller does instead of the shape: (sender viewer, shape).
using TGIS_ShapePaintEvent = std::function<void(TGIS_Object *sender, TGIS_Shape *shape)>;
// Lets the application move a label before it is placed: (sender viewer, shape, the position being
// tried, the box's top-left corner in pixels, which the handler may move, and the box).
using TGIS_ShapePosEvent = std::function<void(TGIS_Object *sender, TGIS_Shape *shape, TGIS_LabelPosition position,
                                              TPoint &point, const TRect &rect)>;
// A set of shape kinds: bit n stands for the kind of ordinal n.
using TGIS_ShapeSet = std::uint32_t;

constexpr TGIS_ShapeSet GisShapeSetOf(TGIS_ShapeType type) { return TGIS_ShapeSet(1) << unsigned(type); }
// Point, multipoint, arc, polygon, complex and multipatch.
constexpr TGIS_ShapeSet GisAllShapeKinds()
{
  return GisShapeSetOf(gisShapeTypePoint) | GisShapeSetOf(gisShapeTypeMultiPoint) | GisShapeSetOf(gisShapeTypeArc) |
         GisShapeSetOf(gisShapeTypePolygon) | GisShapeSetOf(gisShapeTypeComplex) |
         GisShapeSetOf(gisShapeTypeMultiPatch);
}
constexpr TGIS_DimensionSet GisAllDimensions()
{
  return GisDimensionSetOf(gisDimensionXY) | GisDimensionSetOf(gisDimensionXYZ) | GisDimensionSetOf(gisDimensionXYM) |
         GisDimensionSetOf(gisDimensionXYZM);
}

// One search position of the layer; slot 0 belongs to the layer itself.
struct T_cursorState
{
  bool curInUse = false;
  // Position in the item list during an in-memory iteration.
  std::int32_t curPos = -1;
  // The search runs through the spatial index.
  bool curFindMode = false;
  // The index's hits for the search, read whole when it starts so that a damaged index is found
  // before any shape is given (the search then reads the shapes themselves), and the next one.
  std::vector<std::int32_t> curIndexHits;
  std::size_t curIndexHitAt = 0;
  // The current shape; nil at the end.
  TGIS_Shape *curShape = nullptr;
  // Extra query of the drawing passes on cursor 0.
  QString curDrawQuery;
  // Search extent in layer coordinates grown by the tolerance, and as given.
  TGIS_Extent curExtent = GisNoExtent();
  TGIS_Extent curRawExtent = GisNoExtent();
  // The effective query: scope and search query combined.
  QString curQuery;
  // Relation filter: nil for none.
  TGIS_Shape *curRelShape = nullptr;
  QString curDE9IM;
  bool curSkipDeleted = true;
  // Shapes pending for this cursor, not owned: a store scan merges the edited shapes from here.
  std::vector<TGIS_Shape *> curCandidates;
  // Items visited since the search started.
  std::int32_t curProgress = 0;
  // The compiled curQuery; shared so that the record stays copyable.
  std::shared_ptr<TGIS_SqlQuery> curSqlQuery;
  // The query compiled with an error: nothing matches (see CursorFirstInternal).
  bool curQueryFailed = false;
  // The search was cut short (the user interrupted it, or its query did not compile): the cursor
  // stands past its end until the next search starts.
  bool curInterrupted = false;
};

// State of the forward scan over the joined table.
struct T_joinState
{
  // A join is configured.
  bool Active = false;
  // The scan must restart.
  bool Reset = false;
  std::int32_t LastUid = -1;
  // Binding of JoinPrimary; -1 until bound.
  std::int32_t Primary = -1;
  // Column of JoinForeign in the joined table; -1 until taken.
  std::int32_t Foreign = -1;
  // The last key looked up.
  Variant Prev;
};

using TGIS_ShapeList = std::vector<std::unique_ptr<TGIS_Shape>>;
using TGIS_FieldInfoList = std::vector<std::unique_ptr<TGIS_FieldInfo>>;

// Binding numbers of the computed fields and of the joined table's columns.
inline constexpr std::int32_t GIS_BIND_JOINED = 10000;
inline constexpr std::int32_t GIS_BIND_UID = 100000;
inline constexpr std::int32_t GIS_BIND_SELECTED = 100001;
inline constexpr std::int32_t GIS_BIND_HIDDEN = 100002;
inline constexpr std::int32_t GIS_BIND_AREA = 100003;
inline constexpr std::int32_t GIS_BIND_LENGTH = 100004;
inline constexpr std::int32_t GIS_BIND_COORD_Z = 100005;
inline constexpr std::int32_t GIS_BIND_COORD_M = 100006;
inline constexpr std::int32_t GIS_BIND_NOW = 100007;

// A computed area or length as the computed fields give it, rounded half to even: 5 decimals from
// 0.1, 4 from 1, 3 from 10, 2 from 100, 1 from 1,000 and none from 10,000 upward; below 0.1 as it is.
double GisRoundComputedMeasure(double value);

// The search arguments of a loop: range-for over it runs the search on a cursor of its own.
class TGIS_LayerVectorEnumeratorFactory
{
public:
  class Iterator
  {
  public:
    explicit Iterator(TGIS_LayerVectorEnumerator *enumerator) : FEnumerator(enumerator) {}
    TGIS_Shape *operator*() const;
    Iterator &operator++();
    bool operator!=(const Iterator &other) const { return FEnumerator != other.FEnumerator; }

  private:
    TGIS_LayerVectorEnumerator *FEnumerator;
  };

  TGIS_LayerVectorEnumeratorFactory() = default;
  TGIS_LayerVectorEnumeratorFactory(TGIS_LayerVectorEnumeratorFactory &&) noexcept;
  TGIS_LayerVectorEnumeratorFactory &operator=(TGIS_LayerVectorEnumeratorFactory &&) noexcept;
  ~TGIS_LayerVectorEnumeratorFactory();

  void SetUp(TGIS_LayerVector *layer, const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
             const QString &de9im, bool skipDeleted);
  // A new enumerator over the stored arguments; the caller owns it.
  std::unique_ptr<TGIS_LayerVectorEnumerator> GetEnumerator() const;

  // Range-for: begin starts the search (closing the cursor of an earlier begin).
  Iterator begin();
  Iterator end() { return Iterator(nullptr); }

private:
  TGIS_LayerVector *stateLayer = nullptr;
  TGIS_Extent stateExtent = GisNoExtent();
  QString statequery;
  TGIS_Shape *stateShape = nullptr;
  QString stateDe9im;
  bool stateSkipDeleted = true;
  std::unique_ptr<TGIS_LayerVectorEnumerator> running;
};

// A search on a cursor of its own, with the extent in layer coordinates.
class TGIS_LayerVectorEnumerator
{
public:
  TGIS_LayerVectorEnumerator(TGIS_LayerVector *layer, const TGIS_Extent &extent, const QString &query,
                             TGIS_Shape *shape, const QString &de9im, bool skipDeleted);
  ~TGIS_LayerVectorEnumerator();
  TGIS_LayerVectorEnumerator(const TGIS_LayerVectorEnumerator &) = delete;
  TGIS_LayerVectorEnumerator &operator=(const TGIS_LayerVectorEnumerator &) = delete;

  // Closes the cursor it has, opens a new one and finds the first match.
  void Reset();
  // The first call keeps the first match; later ones move on. Whether there is a current shape.
  bool MoveNext();
  TGIS_Shape *Current() const { return currShape; }
  // -1 before the first Reset.
  std::int32_t Cursor() const { return currCursor; }

private:
  TGIS_LayerVector *paramLayer;
  TGIS_Extent paramExtent;
  QString paramQuery;
  TGIS_Shape *paramShape;
  QString paramDe9im;
  bool paramSkipDeleted;
  bool currBof = true;
  std::int32_t currCursor = -1;
  TGIS_Shape *currShape = nullptr;
};

// The layer of vector shapes. By itself an in-memory layer: every shape lives in its item list, in
// ascending uid order.
//
// A store (shapefile, database table) derives from it. Its contract:
// - It overrides the four cursor primitives CursorFirstInternal (calling the base first, which
//   prepares the cursor's extent, query and filters), CursorNextInternal, CursorEofInternal and
//   CursorShapeInternal, plus GetShape (uid, cursor), GetLastUid and GetNewUid, and for
//   attributes BindField, ReadFieldValue and ReadBoundFieldValue. CursorFirst/CursorNext drive
//   the primitives and apply ShapeMatchesCursor; searches, loops and Locate need nothing more.
//   A store overriding CursorEof or CursorShape honours curInterrupted (the user stopped the search).
// - The item list holds only shapes edited or added since the last save; they take precedence over
//   their stored versions (GetEditedShape, CursorCopyEditedShapes and CursorDropEditedShape help
//   merge them into a store scan).
// - A returned shape belongs to the layer and lives until its cursor moves; callers copy a shape
//   they keep.
// - Field index i binds as bindOffset + i, bindOffset being BindField of the first field's stored
//   name.
// Several slots below are overloads; a store overriding one of them adds `using` for the others.
class TGIS_LayerVector : public TGIS_LayerAbstract
{
public:
  TGIS_LayerVector();
  ~TGIS_LayerVector() override;

  // --- properties -----------------------------------------------------------------------
  // The in-memory shapes, ascending by uid; the layer owns them.
  TGIS_ShapeList &Items() { return FItems; }
  const TGIS_ShapeList &Items() const { return FItems; }
  const TGIS_FieldInfoList &Fields() const { return GetFields(); }
  // The list itself, for readers of a store's structure; AddFieldInternal keeps the name look-ups
  // in step, an entry pushed here is found once the look-ups see the list grow.
  TGIS_FieldInfoList &Fields() { return FFields; }

  QString Scope() const { return FScope; }
  void SetScope(const QString &value) { FScope = value; }
  TGIS_Extent ScopeExtent() const { return FScopeExtent; }
  void SetScopeExtent(const TGIS_Extent &value) { FScopeExtent = value; }
  TGIS_ShapeType DefaultShapeType() const { return GetDefaultShapeType(); }
  // Accepted only when the layer supports the kind.
  void SetDefaultShapeType(TGIS_ShapeType value);
  TGIS_DimensionType DefaultDimension() const { return GetDefaultDimension(); }
  void SetDefaultDimension(TGIS_DimensionType value);
  TGIS_ShapeSet SupportedShapes() const { return FSupportedShapes; }
  void SetSupportedShapes(TGIS_ShapeSet value) { FSupportedShapes = value; }
  TGIS_DimensionSet SupportedDimensions() const { return FSupportedDimensions; }
  void SetSupportedDimensions(TGIS_DimensionSet value) { FSupportedDimensions = value; }
  bool IgnoreShapeParams() const { return FIgnoreShapeParams; }
  void SetIgnoreShapeParams(bool value) { FIgnoreShapeParams = value; }
  bool InMemoryRTree() const { return FInMemoryRTree; }
  void SetInMemoryRTree(bool value) { FInMemoryRTree = value; }
  QString PathRTree() const { return GetPathRTree(); }
  QString PathFLD() const { return GetPathFLD(); }
  QString PathFLDX() const { return GetPathFLDX(); }

  // The joined table (not owned) and its keys; setting any of them restarts the join.
  IGIS_JoinTable *JoinTable() const { return FJoinTable; }
  void SetJoinTable(IGIS_JoinTable *value);
  QString JoinPrimary() const { return FJoinPrimary; }
  void SetJoinPrimary(const QString &value);
  QString JoinForeign() const { return FJoinForeign; }
  void SetJoinForeign(const QString &value);
  // Code page of the joined table's 8-bit texts.
  std::int32_t JoinCodePage() const { return FJoinCodePage; }
  void SetJoinCodePage(std::int32_t value) { FJoinCodePage = value; }
  T_joinState &JoinState() { return rJoin; }
  std::int32_t BindOffset() const { return bindOffset; }

  std::vector<T_cursorState> &CursorStates() { return cursorState; }

  bool UseRTree() const { return GetUseRTree(); }
  TGIS_SpatialIndex *RTreeFile() const { return GetRTreeFile(); }

  // The selected style section with its shape stamp; a vector layer's list starts with a vector section.
  TGIS_ParamsSectionVector *Params() const override;

  // Events.
  TGIS_CursorEvent OnCursorOpen;
  TGIS_CursorEvent OnCursorClose;
  TGIS_CursorEvent OnCursorBeforeFetch;
  TGIS_CursorEvent OnCursorAfterFetch;
  // A shape's geometry changed (fired by the shape).
  TGIS_ShapeEvent OnShapeGeometryChange;
  // A shape's field changed (fired by the shape).
  TGIS_ShapeFieldChange OnShapeFieldChange;
  // IgnoreShapeParams in force for the shape being drawn; the painting passes set it.
  bool bIgnoreShapeParams = false;

  // --- virtual operations, in slot order -------------------------------------------------
  virtual TGIS_DimensionType GetDefaultDimension() const;
  virtual TGIS_ShapeType GetDefaultShapeType() const;
  // Empty: no index file.
  virtual QString GetPathRTree() const { return QString(); }
  virtual bool GetUseRTree() const { return FUseRTree; }
  virtual TGIS_SpatialIndex *GetRTreeFile() const { return FRTreeFile.get(); }
  virtual void SetUseRTree(bool value);
  virtual QString GetPathFLD() const;
  virtual QString GetPathFLDX() const;
  virtual const TGIS_FieldInfoList &GetFields() const { return FFields; }
  // Prepares a search: extent (grown by the tolerance), query, filters; then positions on the
  // first new in-memory item. A store calls this first and then starts its own scan.
  virtual void CursorFirstInternal(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent, const QString &query,
                                   TGIS_Shape *shape, const QString &de9im, bool skipDeleted);
  virtual void CursorNextInternal(std::int32_t cursor);
  virtual bool CursorEofInternal(std::int32_t cursor);
  // The current shape of a cursor: the one fetched last, else the item at its position.
  virtual TGIS_Shape *CursorShapeInternal(std::int32_t cursor);
  // Takes the first free slot from 1 upward (growing the array by one when all are taken).
  virtual std::int32_t CursorOpen();
  // Frees the slot and cuts free slots off the end.
  virtual void CursorClose(std::int32_t cursor);
  virtual void CursorFirst(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent, const QString &query,
                           TGIS_Shape *shape, const QString &de9im, bool skipDeleted);
  virtual void CursorNext(std::int32_t cursor);
  virtual bool CursorEof(std::int32_t cursor);
  virtual TGIS_Shape *CursorShape(std::int32_t cursor);
  virtual TGIS_Shape *CursorShapeMarked(std::int32_t cursor);
  // A search through the spatial index when the extent is small enough, else a scan.
  virtual TGIS_Shape *CursorFirstRTree(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent,
                                       const QString &query, TGIS_Shape *shape, const QString &de9im,
                                       bool skipDeleted);
  virtual TGIS_Shape *CursorNextRTree(std::int32_t cursor);
  // Binary search of the item list by uid: whether it holds the uid, and its index or the index
  // where it would be inserted. An item marked reverted is dropped and the search repeated.
  virtual bool FindItemByUid(std::int32_t uid, std::int32_t &index);
  // A stored value by field name; Null in the base.
  virtual Variant ReadFieldValue(std::int32_t uid, const QString &name, std::int32_t cursor);
  // The binding number of a field name: -1 none, 0..9999 the store's, 10000 + n joined, 100000.. computed.
  virtual std::int32_t GetFieldBinding(const QString &name, std::int32_t cursor);
  // The store's number of a field name: FindFieldInternal in the base.
  virtual std::int32_t BindField(const QString &name, std::int32_t cursor);
  virtual Variant GetBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor);
  // A stored value by binding; Null in the base.
  virtual Variant ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor);
  // Whether a shape passes the extent, query and relation filters of a cursor.
  virtual bool ShapeMatchesCursor(TGIS_Shape *shape, std::int32_t cursor);
  // A painting cursor's answer for an unselected shape below its smart size: false, noted.
  bool LeaveOutBelowSmartSize(const TGIS_Shape &shape);
  virtual void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type);
  virtual void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim);
  virtual void InitializeDirectWrite(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                                     TGIS_DimensionType dim);
  virtual void FinalizeDirectWrite() {}
  virtual void ImportStructure(TGIS_LayerVector *layer);
  virtual void MergeStructure(TGIS_LayerVector *layer, bool restrict);
  virtual void MergeStructure(TGIS_LayerVector *layer, bool restrict, bool exportNames);
  virtual void ExportStructureToFLD();
  // Reads the field rules side file.
  virtual void ReadFieldRules();
  virtual void ImportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                           const QString &scope, bool truncated);
  virtual void MergeLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                          const QString &scope, bool truncated, bool restrict);
  virtual void ExportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                           const QString &scope, bool truncated);
  virtual void WriteShapeDirect(TGIS_Shape *shape);
  // Searches on cursor 0 with the extent in the viewer's system; the shape lives until cursor 0 moves.
  virtual TGIS_Shape *FindFirst();
  virtual TGIS_Shape *FindFirst(const TGIS_Extent &extent);
  virtual TGIS_Shape *FindFirst(const TGIS_Extent &extent, const QString &query);
  virtual TGIS_Shape *FindFirst(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
                                const QString &de9im);
  virtual TGIS_Shape *FindFirst(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
                                const QString &de9im, bool skipDeleted);
  virtual TGIS_Shape *FindNext();
  // Searches on cursors of their own with the extent in layer coordinates; Loop() runs over the
  // layer extent.
  virtual TGIS_LayerVectorEnumeratorFactory Loop();
  virtual TGIS_LayerVectorEnumeratorFactory Loop(const TGIS_Extent &extent);
  virtual TGIS_LayerVectorEnumeratorFactory Loop(const TGIS_Extent &extent, const QString &query);
  virtual TGIS_LayerVectorEnumeratorFactory Loop(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
                                                 const QString &de9im);
  virtual TGIS_LayerVectorEnumeratorFactory Loop(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
                                                 const QString &de9im, bool skipDeleted);
  // The styled iteration of the drawing passes: the callback gets each shape and an abort flag.
  virtual bool ForEach(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape, const QString &de9im,
                       bool skipDeleted, double scale,
                       const std::function<void(TGIS_Shape *shape, bool &abort)> &callback);
  virtual TGIS_Shape *GetShape(std::int32_t uid);
  virtual TGIS_Shape *GetShape(std::int32_t uid, std::int32_t cursor);
  // The uid of the last item, 0 without items.
  virtual std::int32_t GetLastUid();
  virtual std::int32_t GetNewUid() { return GetLastUid() + 1; }
  virtual Variant GetField(std::int32_t uid, const QString &name);
  virtual Variant GetFieldEx(std::int32_t uid, const QString &name);
  virtual void Delete(std::int32_t uid);
  virtual void Revert(std::int32_t uid);
  virtual void RevertShapes();
  virtual void Deselect(std::int32_t uid);
  virtual void DeselectAll();
  virtual TGIS_Shape *Locate(const TGIS_Point &ptg, double prec);
  virtual TGIS_Shape *Locate(const TGIS_Point &ptg, double prec, bool visible);
  virtual TGIS_Shape *LocateEx(const TGIS_Point &ptg, double prec, std::int32_t uid, double &dist, std::int32_t &part,
                               TGIS_Point &proj);
  virtual TGIS_Shape *LocateEx(const TGIS_Point &ptg, double prec, std::int32_t uid, double &dist, std::int32_t &part,
                               TGIS_Point &proj, bool visible);
  // Index by current name (letter case ignored), -1 when none; deleted fields are found too.
  virtual std::int32_t FindField(const QString &name);
  // Index by stored name, -1 when none.
  virtual std::int32_t FindFieldInternal(const QString &name);
  virtual QString GetUniqueFieldName(const QString &name);
  // A field the store does not have yet; marks the layer modified.
  virtual void AddField(const QString &name, TGIS_FieldType type, std::int32_t width, std::int32_t decimal);
  // A field read from the store; leaves the modified mark alone.
  virtual void AddFieldInternal(const QString &name, TGIS_FieldType type, std::int32_t width, std::int32_t decimal);
  virtual void AddFieldInternal(const QString &name, TGIS_FieldType type, std::int32_t width, std::int32_t decimal,
                                bool saved, std::int32_t binary);
  virtual void RenameField(const QString &name, const QString &newName, std::int32_t width, std::int32_t decimal);
  virtual void DeleteField(const QString &name);
  // Nil outside the list.
  virtual TGIS_FieldInfo *FieldInfo(std::int32_t id);
  // Empties the field list and its name look-ups, for a store that reads its structure again.
  void ClearFields();
  virtual void PrepareExportFieldNames(std::int32_t maxWidth);
  virtual void PrepareExportFieldNames(std::int32_t maxWidth, bool forced);
  virtual void PrepareExportFieldNames(std::int32_t maxWidth, bool forced, bool useUpperCase);

  // --- overrides of the layer base ---------------------------------------------------------
  void StampAndReadConfig() override;
  void PrepareStructure() override;
  void ApplyConfigParams() override;
  void ReadConfigOptions() override;
  void WriteConfigOptions() override;
  TGIS_3DLayerType Default3DLayerType() const override;
  void RevertAll() override;
  void SaveData() override;
  bool MustSave() const override;
  void RecalcExtent() override;

  // --- drawing (GisLayerVectorDraw.cpp, GisLayerVectorRender.cpp) ------------------------
  void Paint() override;
  bool Draw() override;
  void DrawEditingPoints() override;
  void PaintLabel() override;
  void PaintChart() override;
  bool DrawLabel() override;
  bool DrawChart() override;
  bool PictureIgnoresSelection() override;
  void PaintSelectionOnly() override;
  std::uint64_t SelectedFlagReads() const override { return selectedFlagReads; }
  const std::vector<std::int32_t> *LeftOutBelowSmartSize() const override { return &leftOutBelowSmartSize; }
  // The passes limited to the shapes of a query and drawn with a named style.
  void PaintScope(const QString &query, const QString &style);
  void PaintLabelScope(const QString &query, const QString &style);
  void PaintChartScope(const QString &query, const QString &style);
  bool DrawScope(const QString &query, const QString &style);
  bool DrawLabelScope(const QString &query, const QString &style);
  bool DrawChartScope(const QString &query, const QString &style);
  void InvalidateScope(const QString &query, const QString &style) { InvalidateScope(query, style, true); }
  void InvalidateScope(const QString &query, const QString &style, bool full);
  // The centroid of the first shape of the query, else the given point.
  TGIS_Point CentroidScope(const QString &query, const TGIS_Point &centroid);
  // The look and legend text of thematic zone entry id (> 0 main zones, < 0 Ex zones); False when
  // there is no such entry.
  bool LegendInfo(std::int32_t id, TGIS_ParamsSectionVector &params);
  // Substitutes the RENDER values of the selected section for a shape (or, without one, for a
  // value); False when the shape must not be drawn. RestoreRender undoes it.
  bool ApplyRender(TGIS_Shape *shape, double value, std::int32_t cursor);
  void RestoreRender();

  TGIS_ShapePaintEvent OnPaintShape;
  TGIS_ShapePaintEvent OnPaintShapeLabel;
  TGIS_ShapePaintEvent OnPaintShapeChart;
  TGIS_ShapePosEvent OnLabelPos;
  // Skip a marker drawn within the smart size of the previous one; the last marker and label
  // positions of the current pass (-1000: none yet).
  bool smartSizePointsDrawing = true;
  // See SelectedFlagReads and LeftOutBelowSmartSize.
  std::uint64_t selectedFlagReads = 0;
  std::vector<std::int32_t> leftOutBelowSmartSize;
  bool smartSizeLabelsDrawing = true;
  std::int32_t oldMarkerPointX = -1000;
  std::int32_t oldMarkerPointY = -1000;
  std::int32_t oldLabelPointX = -1000;
  std::int32_t oldLabelPointY = -1000;
  // How the view rotation adds to symbol angles; -1 until read from the global option.
  std::int32_t symbolingMode = -1;
  std::int32_t labelingMode = -1;
  // The factor that turns the layer's units into map units for the smart-size tests.
  double SmartSizeFactor() const { return findSmartSizeFactor; }
  // Field names label templates asked for that the layer lacks (upper case), each logged once.
  QHash<QString, bool> labelFieldsMissing;

  // --- other operations --------------------------------------------------------------------
  // A new shape of the kind bound to the layer, added as a new item; nil when the layer does not
  // support the kind or dimension.
  TGIS_Shape *CreateShape(TGIS_ShapeType type);
  TGIS_Shape *CreateShape(TGIS_ShapeType type, TGIS_DimensionType dim);
  // A copy of the shape with a new uid, added as a new item; nil for nil.
  TGIS_Shape *AddShape(TGIS_Shape *shape);
  TGIS_Shape *AddShape(TGIS_Shape *shape, bool copyFields);
  std::int32_t GetSelectedCount() const;
  // Helpers for stores merging their edited shapes into a scan.
  void CursorCopyEditedShapes(std::int32_t cursor);
  void CursorDropEditedShape(std::int32_t cursor, std::int32_t uid);
  TGIS_Shape *CursorPopEditedShape(std::int32_t cursor);
  TGIS_Shape *GetEditedShape(TGIS_Shape *shape);
  // Positions the joined table on the shape's record (a forward merge over both key orders);
  // whether a matching record is current.
  bool LocateJoinRecord(TGIS_Shape *shape, std::int32_t cursor);
  // The current joined record's value of a column, 8-bit texts decoded from JoinCodePage.
  Variant JoinedValue(std::int32_t column);
  // Whether a field's rules changed since they were saved (the rules side file).
  bool FieldRulesModified() const;
  // Tries the cached style sections for the shape (from the last), selecting the one that holds;
  // whether that section is visible. The params cache must have been prepared.
  bool HasVisibleSectionFor(TGIS_Shape *shape);

protected:
  // Writes the field rules side file of a persistent layer.
  void WriteFieldRules();
  // Reads the current field names from the FLD side file.
  void ReadFLD();
  // Gives each of the fields the current name the FLD side file keeps for its stored name, where
  // the file keeps one.
  void ReadFLD(const std::vector<TGIS_FieldInfo *> &fields);
  // The tolerance a search extent is grown by, for an extent in layer coordinates.
  double SearchTolerance(const TGIS_Extent &extent, bool viewerCS) const;
  T_cursorState &CursorState(std::int32_t cursor) { return cursorState[std::size_t(cursor)]; }
  // The query and relation filters of a cursor (the last steps of ShapeMatchesCursor).
  bool ShapeMatchesCursorQuery(TGIS_Shape *shape, std::int32_t cursor);
  bool IsCursorValid(std::int32_t cursor) const
  {
    return cursor >= 0 && std::size_t(cursor) < cursorState.size();
  }
  // Forget the dictionaries of field names.
  void ClearFieldNameCache() { helperFindField.clear(); }
  void ClearAllFieldNameCaches()
  {
    helperFindField.clear();
    helperFindFieldInternal.clear();
  }

  bool FUseRTree = false;
  bool FInMemoryRTree = false;
  std::unique_ptr<TGIS_SpatialIndex> FRTreeFile;
  std::int32_t bindOffset = -1;
  T_joinState rJoin;
  double findSmartSizeFactor = 1;

private:
  // One step of a search started by CursorFirstRTree (the first step with its arguments).
  TGIS_Shape *searchStep(std::int32_t cursor, bool first, bool viewerCS, const TGIS_Extent &extent,
                         const QString &query, TGIS_Shape *shape, const QString &de9im, bool skipDeleted);
  // Reads the index's hits for the cursor's extent; false when there is no index or it is damaged
  // (it is then dropped).
  bool readIndexHits(std::int32_t cursor);
  // The relation filter: whether the shape relates to the relation shape as the pattern says.
  bool RelateShapes(TGIS_Shape *relation, TGIS_Shape *shape, const QString &de9im);
  void appendItem(std::unique_ptr<TGIS_Shape> shape);
  // Clears every cursor's reference to an item about to be freed.
  void forgetItem(const TGIS_Shape *item);
  // Gives a shape joining the item list its new uid and marks it new and editable.
  void markNewItem(TGIS_Shape &shape);
  // An empty shape of the kind and dimension; nil for a kind that cannot be made.
  std::unique_ptr<TGIS_Shape> NewShapeOfKind(TGIS_ShapeType type, TGIS_DimensionType dim);
  // Copies the shapes of a search of the source layer into this one (ImportLayer, MergeLayer).
  void TransferShapes(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type, const QString &scope,
                      bool truncated, bool notifySource);
  // The values of the source's fields under the target layer's fields of the same names.
  void CopyFieldsBetween(TGIS_Shape *source, TGIS_Shape *target);
  static bool PointInPolygonShape(const TGIS_Point &ptg, const TGIS_Shape *shape);
  std::int32_t lookupFieldName(QHash<QString, std::int32_t> &cache, std::size_t &builtFor, bool storedNames,
                               const QString &name);

  std::vector<T_cursorState> cursorState;
  QString FScope;
  TGIS_Extent FScopeExtent = GisNoExtent();
  TGIS_ShapeList FItems;
  TGIS_FieldInfoList FFields;
  TGIS_ShapeType FDefaultShapeType = gisShapeTypeUnknown;
  TGIS_DimensionType FDefaultDimension = gisDimensionUnset;
  IGIS_JoinTable *FJoinTable = nullptr;
  QString FJoinPrimary;
  QString FJoinForeign;
  std::int32_t FJoinCodePage = 0;
  bool FIgnoreShapeParams = false;
  // Drawing state carried between the passes of one paint.
  bool labelHint = true;
  bool chartHint = true;
  QString namedStyle;
  std::int32_t FPixelsPerInch = 96;
  struct TLockedRender
  {
    std::int32_t oldSerial = 0;
    TGIS_ParamsSectionVector *section = nullptr;
    IGIS_ParamsShape *stamp = nullptr;
    std::unique_ptr<TGIS_ParamsLine> pLine;
    std::unique_ptr<TGIS_ParamsArea> pArea;
    std::unique_ptr<TGIS_ParamsMarker> pMarker;
    std::unique_ptr<TGIS_ParamsLabel> pLabel;
    std::unique_ptr<TGIS_ParamsChart> pChart;
    bool bLine = false, bArea = false, bMarker = false, bLabel = false, bChart = false;
  } rLockedRender;
  // The section choice of the passes: the selected section, or nil to skip the shape; stop is set
  // when the pass must end.
  TGIS_ParamsSectionVector *ChooseSection(TGIS_Shape *shape, std::int32_t cursor, bool checkIncremental, bool &stop);
  // Whether the style cache has a visible section (after preparing it for namedStyle).
  bool PrepareDrawing();
  void DrawOneShape(TGIS_Shape *shape);
  // Whether the style sections in use leave the picture independent of the selection.
  bool SectionsIgnoreSelection();
  // Set while PaintSelectionOnly walks the shapes: selected shapes gather their selection only.
  bool selectionOnlyWalk = false;
  bool RunLabelOrChartPass(bool labels);
  // Whether the chosen section ends the pass: invisible, without query and the only one cached.
  bool EndsPass(const TGIS_ParamsSectionVector &section) const;
  void ResetDrawState();
  [[noreturn]] void RaiseDrawFailure(std::int32_t reference, const QString &message);
  // Field index by upper-cased current name, respectively stored name; built on demand.
  QHash<QString, std::int32_t> helperFindField;
  QHash<QString, std::int32_t> helperFindFieldInternal;
  // The list's length when each dictionary was built.
  std::size_t helperFindFieldCount = 0;
  std::size_t helperFindFieldInternalCount = 0;
  TGIS_ShapeSet FSupportedShapes = GisAllShapeKinds();
  TGIS_DimensionSet FSupportedDimensions = GisAllDimensions();
};
