#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisRawBytes.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisTypes.h"
#include "gis/render/GisParamsShape.h"
#include "gis/vector/GisShapeBlock.h"
#include "gis/vector/GisShapeDrawing.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TBitmap;
class TGIS_Bitmap;
enum TBrushStyle : std::uint8_t;
class TGIS_FieldList;
class TGIS_LayerVector;
class TGIS_ParamsSectionVector;
class TGIS_Viewer;
class TGIS_CSCoordinateSystem;
class TGIS_Shape;
class TGIS_ShapeArc;
class TGIS_ShapeMultiPoint;
class TGIS_ShapePoint;
class TGIS_ShapePolygon;
class TGIS_PointList;
using TGIS_ShapeList = std::vector<std::unique_ptr<TGIS_Shape>>;
// The overlay operations of Combine (gis/vector/GisTopology.h).
enum TGIS_TopologyCombineType : std::uint8_t;

// Deletes a shape only when it was handed over: an operation with _returnnewobj gives either a new
// shape or, in replace mode, the shape it ran on.
struct TGIS_ShapeHandOver
{
  bool Owned = true;
  void operator()(TGIS_Shape *shape) const;
};
using TGIS_ShapeResult = std::unique_ptr<TGIS_Shape, TGIS_ShapeHandOver>;

// A geometry block handed to a shape: the bytes (a shapefile record body after its type word, or
// a shape byte array) and what they were read from, a file path or a layer name, which a format
// error names.
struct TGIS_GeometryBlock
{
  std::span<const std::uint8_t> Bytes;
  // A view: the text must outlive the call that takes the block.
  QStringView Source;

  bool IsEmpty() const { return Bytes.data() == nullptr; }
};

// Where a reader puts a new shape's geometry that it knows whole before storing it
// (TGIS_Shape::BeginGeometryFill): a 32-bit offset per part and an X, Y pair of doubles per point,
// little-endian, as a geometry block lays them out.
struct TGIS_GeometryFill
{
  std::uint8_t *PartOffsets;
  std::uint8_t *Points;
};

// Raises a shape's lock level for a scope (never lowers it) and puts the previous level back at
// its end, also when an exception passes; nothing else of the lock protocol runs. Measures use it
// to read stored coordinates.
class TGIS_ShapeLockLevel
{
public:
  TGIS_ShapeLockLevel(const TGIS_Shape &shape, TGIS_Lock level);
  ~TGIS_ShapeLockLevel();
  TGIS_ShapeLockLevel(const TGIS_ShapeLockLevel &) = delete;
  TGIS_ShapeLockLevel &operator=(const TGIS_ShapeLockLevel &) = delete;

private:
  TGIS_Shape &shape;
  TGIS_Lock previous;
};

// User slots every shape carries for its application.
class TGIS_ShapeAbstract : public TGIS_BaseObjectDisposable
{
public:
  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t value) { FTag = value; }
  void *TagPointer() const { return FTagPointer; }
  void SetTagPointer(void *value) { FTagPointer = value; }
  std::int32_t TagInternal() const { return FTagInternal; }
  void SetTagInternal(std::int32_t value) { FTagInternal = value; }

protected:
  std::int32_t FTag = 0;
  void *FTagPointer = nullptr;
  std::int32_t FTagInternal = 0;
};

// The base of every vector feature. It keeps the geometry in the layout of a shapefile record
// body (box, counts, part offsets, multipatch part types, X/Y points, Z and M blocks), either in
// buffers of its own or, for a shape read from a file or a database, pointing straight into the
// reader's bytes (a mapped shape); the first edit makes private copies, so a foreign buffer is
// never written. Geometry edits are batched between Lock and Unlock, which brings the box, the
// layer extent and the spatial-index entry up to date once. The style model sees a shape through
// IGIS_ParamsShape: its own style section, made on the first style write through it.
class TGIS_Shape : public TGIS_ShapeAbstract, public IGIS_ParamsShape
{
  // The layer gives new items their uid and state and drops foreign changed values of copies.
  friend class TGIS_LayerVector;

public:
  ~TGIS_Shape() override;

  // --- identity and state ---------------------------------------------------------------
  std::int32_t Uid() const { return FUid; }
  TGIS_ShapeType ShapeType() const { return FShapeType; }
  TGIS_DimensionType Dimension() const { return FDimension; }
  TGIS_LayerVector *Layer() const { return FLayer; }
  TGIS_Viewer *Viewer() const;
  TGIS_Shape *ParentShape() const override { return FParent; }
  void SetParentShape(TGIS_Shape *value) { FParent = value; }
  TGIS_Lock LockLevel() const { return lockMode; }
  bool IsEmpty() const { return FIsEmpty; }
  bool IsMapped() const { return FIsMapped; }
  bool IsReverted() const { return FIsReverted; }
  bool IsDeleted() const { return FIsDeleted; }
  bool IsFixed() const { return FIsFixed; }
  void SetIsFixed(bool value) { FIsFixed = value; }
  bool IsHidden() const { return FIsHidden; }
  void SetIsHidden(bool value) { FIsHidden = value; }
  bool IsSelected() const { return FIsSelected; }
  bool IsNewShape() const { return FIsNewShape; }
  bool IsModified() const { return FIsModified; }
  // False only for a stored shape of a layer that has not been made editable.
  bool IsEditable() const;
  bool GeometryChanged() const { return FIsEditable && FGeometryChanged; }
  bool FieldChanged() const;
  bool ManageRTree() const;
  std::int32_t Cursor() const { return FCursor; }
  void SetCursor(std::int32_t value) { FCursor = value; }
  bool IgnoreSmartSize() const { return ignoreSmartSize; }
  void SetIgnoreSmartSize(bool value) { ignoreSmartSize = value; }
  // The changed attribute values, nil until the first change.
  TGIS_FieldList *MappedFields() const { return mappedFields.get(); }

  // --- own style section ---------------------------------------------------------------
  // The section the shape draws with: its own one (unless the layer is drawing with
  // IgnoreShapeParams), else the layer's; a shape without a layer gets a default one of its own.
  // The section is stamped with the shape, so that a style value written through it goes into the
  // shape's own section.
  TGIS_ParamsSectionVector *Params() override;
  // Replaces the own section by a copy of the given one.
  void SetParams(const TGIS_ParamsSectionVector *value);
  bool LocalParams() const override;
  // True: an own section copied from the layer's (a default one without a layer); False: none.
  void SetLocalParams(bool value);
  void SetParamsInternal(std::unique_ptr<TGIS_ParamsSectionVector> value) override;
  TGIS_ParamsSectionVector *LayerParams() const override;
  // The target receives a copy of the own section when this shape has one.
  void CopyParamsTo(TGIS_Shape *target) const;

  // --- attribute values ------------------------------------------------------------------
  // A field's value as GetFieldEx reads it; a known field without a value gives its type's
  // default ("", 0.0, False, 1899-12-31), an unknown name Unassigned.
  Variant GetField(const QString &name);
  // A field's value by name: the changed value, else the stored one (Null when the store has
  // none, Unassigned when it cannot be read); with rule the field rules' shown value. A name the
  // layer lacks may be a computed field (GIS_UID, ORIG_ID, GIS_SELECTED, GIS_HIDDEN, GIS_AREA,
  // GIS_LENGTH, GIS_COORD_Z, GIS_COORD_M, GIS_NOW, letter case ignored) or a column of the joined
  // table ("db." before it is optional), read on the given cursor. Without a layer the
  // missing-field error.
  Variant GetFieldEx(const QString &field) override;
  Variant GetFieldEx(const QString &name, std::int32_t cursor);
  Variant GetFieldEx(const QString &name, bool rule);
  Variant GetFieldEx(const QString &name, std::int32_t cursor, bool rule);
  // Stores a changed value: Unassigned as Null, other values through the field rules' checks and
  // aliases and converted to the field's type (texts read with "." or ","; a string field widens
  // to the text). GIS_SELECTED and GIS_HIDDEN set those flags. Raises the missing-field,
  // read-only, wrong value, float, boolean or date error and then changes nothing.
  void SetField(const QString &name, const Variant &value);
  // Each field's rule default value set through SetField; a field refusing it is left alone.
  void SetFieldsDefaulRuleValue();
  // Whether the shape holds a changed value for the field (Null counts).
  bool IsFieldModified(const QString &name);
  bool IsFieldModifiedEx(std::int32_t index) const;
  // The values of the source's fields into the fields of the same names here (read-only ones
  // too; file-format fields neither way).
  void CopyFields(TGIS_Shape *source);
  // Positions the layer's joined table on this shape's record; whether one matches.
  bool LocateJoinRecord();
  bool LocateJoinRecord(std::int32_t cursor);
  // The target receives a copy of the changed attribute values when this shape has some.
  void CopyChangedFieldsTo(TGIS_Shape *target) const;
  // The earlier name of CopyChangedFieldsTo, kept for its callers.
  void CopyMappedFieldsTo(TGIS_Shape *target) const { CopyChangedFieldsTo(target); }

  // --- raw geometry ---------------------------------------------------------------------
  const std::uint8_t *Parts() const { return FParts; }
  const std::uint8_t *PartTypes() const { return FPartTypes; }
  const std::uint8_t *Points() const { return FPoints; }
  const std::uint8_t *PointsZ() const { return FPointsZ; }
  const std::uint8_t *PointsM() const { return FPointsM; }
  std::int32_t PartsSize() const;
  std::int32_t PartTypesSize() const;
  std::int32_t PointsSize() const;
  std::int32_t PointsZSize() const;
  std::int32_t PointsMSize() const;
  std::int32_t GeometrySize() const { return PartsSize() + PartTypesSize() + PointsSize(); }
  double PointsZMin() const { return GetPointsZMin(); }
  double PointsZMax() const { return GetPointsZMax(); }
  double PointsMMin() const { return GetPointsMMin(); }
  double PointsMMax() const { return GetPointsMMax(); }
  TGIS_Extent Extent() const { return GetExtent(); }
  TGIS_Extent3D Extent3D() const { return GetExtent3D(); }
  TGIS_Extent ProjectedExtent() const { return GetProjectedExtent(); }

  // --- virtual operations, in slot order ------------------------------------------------
  virtual double GetPointsZMin() const;
  virtual double GetPointsZMax() const;
  virtual double GetPointsMMin() const;
  virtual double GetPointsMMax() const;
  virtual bool IsGeometryEmpty() const;
  virtual void SetLayer(TGIS_LayerVector *value);
  virtual void SetIsSelected(bool value);
  virtual TGIS_Extent GetExtent() const;
  virtual TGIS_Extent3D GetExtent3D() const;
  virtual TGIS_Extent GetProjectedExtent() const;
  virtual std::int32_t GetPartOffset(std::int32_t part) const;
  virtual void PutPoint(std::int32_t part, std::int32_t pos, const TGIS_Point &ptg);
  virtual void PutPoint3D(std::int32_t part, std::int32_t pos, const TGIS_Point3D &ptg);
  virtual void InsertPoint(std::int32_t part, std::int32_t pos, const TGIS_Point &ptg);
  virtual void InsertPoint3D(std::int32_t part, std::int32_t pos, const TGIS_Point3D &ptg);
  virtual void DeletePoint(std::int32_t part, std::int32_t pos);
  virtual void DeletePoint3D(std::int32_t part, std::int32_t pos);
  virtual std::int32_t GetSmartSize() const;
  virtual void ExtendExtent(const TGIS_Point &ptg);
  virtual void ExtendExtent3D(const TGIS_Point3D &ptg);
  virtual std::unique_ptr<TGIS_Shape> ClipToExtent(const TGIS_Extent &extent, bool internal) const;
  virtual std::unique_ptr<TGIS_Shape> ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const;
  // Projects the parts into the viewer's DrawBuf and PartsBuf (sized by the caller), dropping
  // points within tolerance pixels (Manhattan) of the last placed one; False when nothing was placed.
  virtual bool PrepareDrawBuffer(std::int32_t tolerance, std::int32_t &partCount);
  virtual bool PreparePartDrawBuffer(std::int32_t tolerance, std::int32_t part, std::int32_t &pointCount);
  virtual std::unique_ptr<TGIS_Shape> CreateCopy();
  void Recreate(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                TGIS_LayerVector *layer)
  {
    Recreate(source, block, mapped, uid, layer, gisDimensionUnset);
  }
  virtual void Recreate(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                        TGIS_LayerVector *layer, TGIS_DimensionType dim);
  virtual void Lock(TGIS_Lock level);
  virtual void Unlock();
  virtual void AddPoint(const TGIS_Point &ptg);
  virtual void AddPoint3D(const TGIS_Point3D &ptg);
  virtual void AddPointUnconditional(const TGIS_Point &ptg);
  virtual void AddPointUnconditional3D(const TGIS_Point3D &ptg);
  virtual void AddPart();
  virtual TGIS_Point GetPoint(std::int32_t part, std::int32_t pos) const;
  virtual void GetPointEx(std::int32_t part, std::int32_t pos, double &x, double &y) const;
  virtual TGIS_Point3D GetPoint3D(std::int32_t part, std::int32_t pos) const;
  virtual void GetPoint3DEx(std::int32_t part, std::int32_t pos, double &x, double &y, double &z,
                            double &m) const;
  virtual TGIS_Point GetFirstPoint() const;
  virtual TGIS_Point3D GetFirstPoint3D() const;
  virtual TGIS_Point GetLastPoint() const;
  virtual TGIS_Point3D GetLastPoint3D() const;
  virtual std::int32_t GetNumPoints() const;
  virtual std::int32_t GetNumParts() const;
  virtual std::int32_t GetPartSize(std::int32_t part) const;
  virtual TGIS_PartType GetPartType(std::int32_t part) const;
  virtual void SetPartType(std::int32_t part, TGIS_PartType type);
  virtual void Reset();
  virtual void RevertParams();
  virtual void Draw();
  // Whether the kind can gather its selection as Draw does without drawing the rest (and so
  // without the rest mattering to it); DrawSelectionOnly does so, where it can.
  virtual bool DrawsSelectionApart() const { return false; }
  virtual void DrawSelectionOnly() {}
  virtual void DrawEditingPoints();
  virtual void DrawEditingPointsEx();
  virtual double Distance2Part(const TGIS_Point &ptg, double prec, std::int32_t part, TGIS_Point &proj) const;
  virtual double Distance2PartCS(const TGIS_Point &ptg, double prec, std::int32_t part, TGIS_Point &proj) const;
  virtual TGIS_Point Centroid() const;
  virtual TGIS_Point PointOnShape() const;
  virtual double Area() const;
  virtual double Length() const;
  virtual double PartLength(std::int32_t part) const;
  virtual double AreaCS() const;
  virtual double LengthCS() const;
  virtual double PartLengthCS(std::int32_t part) const;
  virtual bool IsInsideCircle(const TGIS_Point &center, double radius, TGIS_InsideType itype) const;
  virtual bool IsInsidePolygon(const TGIS_Shape *shape, TGIS_InsideType itype) const;
  virtual bool IsCommonPoint(const TGIS_Shape *shape) const;
  virtual void CopyGeometry(const TGIS_Shape *shape);
  virtual QString ExportToGML() const;
  virtual QString ExportToEWKT() const;
  virtual void ExportToEWKB(QByteArray &bytes) const;
  virtual QString ExportToWKT() const;
  virtual void ExportToWKB(QByteArray &bytes) const;
  virtual void ExportToGDO(QByteArray &bytes) const;
  virtual void ExportToVAR(QByteArray &bytes) const;
  virtual QString ExportToJSON() const;
  // Draws the shape fitted into the bitmap (margin pixels free on each side); the scale used.
  virtual TGIS_Point PrepareContour(TBitmap *bmp, std::int32_t margin) const;
  // --- drawing support (GisShapeDrawSupport.cpp, GisShapeFlash.cpp) ---------------------
  // Flashes the shape on the viewer: times rounds (at most 20) with delay ms pauses (at most 10 s).
  virtual void Flash(std::int32_t times, std::int32_t delay);
  // Places the label around the shape's anchor through the viewer's label register and draws it;
  // False when nothing was drawn (GisShapeLabelDraw.cpp); the chart likewise (GisShapeChartDraw.cpp).
  virtual bool DrawLabel();
  virtual bool DrawChart();
  // The label text from the style's template and the shape's values, markup kept; the plain form
  // without tags (the first line only unless allLines), or the text unchanged when its markup is
  // unbalanced (GisShapeLabelText.cpp).
  QString GetLabel();
  QString GetLabelPlain(bool allLines);
  void Flash() { Flash(4, 100); }
  // The shape to draw: itself, or a copy clipped to the window that keeps map coordinates (empty
  // when nothing is left). The canvas window is tested only for shapes 16000 pixels or larger.
  TGIS_DrawableShape PrepareDrawShape(TGIS_DrawWindow window);
  bool IsOutsideDrawWindow(const TGIS_Point &ptg, TGIS_DrawWindow window) const;
  // The marker figure of the style at a device point (size in pixels) and, for a selected shape
  // or with selectionOnly, the selection frame around it.
  void DrawMarkerSelection(std::int32_t size, const TPoint &pt) { DrawMarkerSelection(size, pt, false); }
  void DrawMarkerSelection(std::int32_t size, const TPoint &pt, bool selectionOnly);
  void Invalidate() { Invalidate(true); }
  void Invalidate(bool full);
  // Drawing helpers of the kinds (GisShapeDrawSupport.cpp). The brush origin that keeps a hatch
  // (period 8) or a bitmap fixed to this shape's projected extent while the map pans.
  void AlignBrushOrigin(const TGIS_DrawTransform &tr, TBrushStyle pattern, const TGIS_Bitmap *bitmap) const;
  // The Manhattan tolerance the selection outline is rebuilt with.
  std::int32_t SelectionTolerance(const TGIS_Shape &drawable, const TGIS_DrawTransform &tr) const;
  // The symbol angle with the view rotation added as the layer's symbol rotation mode says.
  double SymbolRotation(double rotate, bool fromField) const;
  // Sizes the viewer's buffers for a drawable shape.
  static void SizeDrawBuffers(TGIS_Viewer &viewer, const TGIS_Shape &drawable);
  // Reads point (part, index) in map coordinates for drawing; False for an unconvertible point.
  bool DrawPointAt(std::int32_t part, std::int32_t index, double &x, double &y) const;


  // --- non-virtual operations -----------------------------------------------------------
  // New shapes of a kind holding this shape's parts and points (CopyGeometry); the caller owns them.
  std::unique_ptr<TGIS_ShapePoint> AsPoint() const;
  std::unique_ptr<TGIS_ShapeMultiPoint> AsMultiPoint() const;
  std::unique_ptr<TGIS_ShapeArc> AsArc() const;
  std::unique_ptr<TGIS_ShapePolygon> AsPolygon() const;

  // --- well-known text and binary -------------------------------------------------------
  // A new shape of the kind the text or bytes hold, for this shape's layer; nil for an empty
  // input. A failure raises the parse error.
  std::unique_ptr<TGIS_Shape> CreateFromWKT(QStringView wkt) const;
  std::unique_ptr<TGIS_Shape> CreateFromEWKT(QStringView ewkt) const;
  std::unique_ptr<TGIS_Shape> CreateFromWKB(const QByteArray &wkb) const;
  std::unique_ptr<TGIS_Shape> CreateFromEWKB(const QByteArray &ewkb) const;
  // The same from a GDO geometry blob (always of dimension XYZ).
  std::unique_ptr<TGIS_Shape> CreateFromGDO(const QByteArray &gdo) const;
  // The same from a GeoJSON geometry object and from a GML geometry fragment; nil when the text
  // yields no geometry.
  std::unique_ptr<TGIS_Shape> CreateFromJSON(QStringView json) const;
  std::unique_ptr<TGIS_Shape> CreateFromGML(QStringView gml) const;
  // Replaces the geometry by the parsed one, parsed first: a parse error, or a text of another
  // kind (the wrong-shape error), leaves the shape as it was; an empty input empties it. Text is
  // added through the kind's unconditional add without a lock (polygon rings without their
  // closing point, which the kind puts back); bytes (WKB and GDO) through the kind's add under
  // gisLockProjection.
  void ImportFromWKT(QStringView wkt);
  void ImportFromEWKT(QStringView ewkt);
  void ImportFromWKB(const QByteArray &wkb);
  void ImportFromEWKB(const QByteArray &ewkb);
  void ImportFromGDO(const QByteArray &gdo);
  // GeoJSON and GML: every point through the unconditional add, without a lock; a ring's closing
  // point that repeats its first is left to the kind, which closes the ring (it would stand twice).
  void ImportFromJSON(QStringView json);
  void ImportFromGML(QStringView gml);

  // --- measures the kinds share ---------------------------------------------------------
  // The smallest Distance2Part over the parts; 1.7e308 for a shape without parts.
  double Distance(const TGIS_Point &ptg, double prec) const;
  // A map point to WGS 84 (X longitude, Y latitude, radians) and back, through the viewer's
  // coordinate system when the layer has a viewer, else the layer's; unchanged without either.
  TGIS_Point ToWGS(const TGIS_Point &ptg) const;
  TGIS_Point FromWGS(const TGIS_Point &ptg) const;
  // Metres between two WGS 84 points (radians) on the sphere of diameter 12,756,274 m.
  static double SphericalDistance(const TGIS_Point &a, const TGIS_Point &b);
  // Metres on the WGS 84 ellipsoid, the spherical distance when the ellipsoid's answer is
  // negative or off by more than a tenth of it.
  static double GeodesicDistance(const TGIS_Point &a, const TGIS_Point &b);
  // Metres from a to the great-circle segment b-c (all WGS 84, radians), with the nearest point
  // (clamped to the segment unless line is set).
  static double GeodesicDistanceToSegment(const TGIS_Point &a, const TGIS_Point &b, const TGIS_Point &c,
                                          TGIS_Point &nearest, bool line);
  // Whether the shape lies in the extent: wholly, by its centroid, or partly (an overlap of
  // positive area that holds a vertex or, for arcs and polygons, meets the shape's interior).
  bool IsInsideExtent(const TGIS_Extent &extent, TGIS_InsideType itype) const;
  // The coordinate system the CS measures work in: the viewer's when the layer's transform is
  // active and a viewer exists, else the layer's; nil without a layer.
  TGIS_CSCoordinateSystem *MeasureCS() const;
  // The vertex the CS distance measures from, -1 to let it search.
  std::int32_t IndexDist2PartCS() const { return indexDist2PartCS; }
  void SetIndexDist2PartCS(std::int32_t value) { indexDist2PartCS = value; }

  // --- distances, snapping, angles and spatial tests ------------------------------------------
  // The smallest Distance2PartCS over the parts; 1.7e308 for a shape without parts.
  double DistanceCS(const TGIS_Point &ptg, double prec) const;
  // Planar distance to another shape: -1 when either is empty or shp is nil, 0 when they meet.
  double Distance2Shape(const TGIS_Shape *shp) const;
  // The same in metres on the WGS 84 ellipsoid, narrowed to the nearest pair of vertices.
  double Distance2ShapeCS(const TGIS_Shape *shp) const;
  // The nearest vertex closer than |prec| (2D, respectively over X, Y and Z), else ptg; dist is
  // the distance found, |prec| when no vertex was closer.
  TGIS_Point GetSnapPoint(const TGIS_Point &ptg, double prec, double &dist) const;
  TGIS_Point3D GetSnapPoint3D(const TGIS_Point3D &ptg, double prec, double &dist) const;
  // The direction of the start (or, reversed, of the end) in radians counter-clockwise from the
  // X axis, in [0, 2 pi).
  double GetAngle(bool reverse) const;
  // The shape clipped to the extent, in layer coordinates; nil when nothing lies inside.
  std::unique_ptr<TGIS_Shape> GetIntersect(const TGIS_Extent &extent) const;
  // The overlay of the shape with the extent's rectangle; nil when they do not meet.
  std::unique_ptr<TGIS_Shape> GetIntersection(const TGIS_Extent &extent);
  // Whether the nine-intersection matrix of this shape and the other matches the pattern; an
  // engine failure answers False (and is logged).
  bool Relate(const TGIS_Shape *shape, const QString &isectionMatrix) const;
  // The OGC predicates; a nil shape gives False, except for Disjoint.
  bool Equality(const TGIS_Shape *shape) const;
  bool Disjoint(const TGIS_Shape *shape) const;
  bool Intersect(const TGIS_Shape *shape) const;
  bool Touch(const TGIS_Shape *shape) const;
  bool Cross(const TGIS_Shape *shape) const;
  bool Within(const TGIS_Shape *shape) const;
  bool Contains(const TGIS_Shape *shape) const;
  bool Overlap(const TGIS_Shape *shape) const;
  // The points where the two shapes' linework crosses, with both ends of any shared stretch;
  // nil for a nil shape.
  std::unique_ptr<TGIS_PointList> GetCrossings(const TGIS_Shape *shape) const;

  // --- geometry operations ------------------------------------------------------------------
  // Each non-empty part as a shape of its own; nil for a shape of at most one part.
  std::unique_ptr<TGIS_ShapeList> Split();
  // With _returnnewobj a new shape owned by the caller, else this shape's geometry is replaced and
  // this shape returned (not handed over); nil for the kinds an operation does not take. The
  // forms without _returnnewobj give the new shape.
  TGIS_ShapeResult Join(const TGIS_Shape *_shape, bool _returnnewobj);
  TGIS_ShapeResult Reverse(bool _returnnewobj);
  TGIS_ShapeResult Simplify(double _tolerance, bool _returnnewobj);
  TGIS_ShapeResult Smooth(std::int32_t _factor, bool _returnnewobj);
  TGIS_ShapeResult Transform(const TGIS_Point3D &_origin, double m11, double m12, double m13, double m21, double m22,
                        double m23, double m31, double m32, double m33, double _dx, double _dy, double _dz,
                        bool _returnnewobj);
  std::unique_ptr<TGIS_Shape> Transform(const TGIS_Point3D &_origin, double m11, double m12, double m13, double m21,
                                        double m22, double m23, double m31, double m32, double m33, double _dx,
                                        double _dy, double _dz);
  std::unique_ptr<TGIS_Shape> Join(const TGIS_Shape *_shape);
  std::unique_ptr<TGIS_Shape> Reverse();
  std::unique_ptr<TGIS_Shape> Simplify(double _tolerance);
  std::unique_ptr<TGIS_Shape> Smooth(std::int32_t _factor);
  // Appends the points of an elliptic arc (angles in radians) to the last part.
  void StrokeArc(const TGIS_Point3D &_center, double _radiusA, double _radiusB, double _start, double _stop,
                 double _rotation, std::int32_t _segments = 360);
  // Reverses the points of one part.
  void ChangeWinding(std::int32_t _part);
  // Appends a point at a distance and bearing from the end of the last part; False when the last
  // part is too short for it.
  bool AddPointBearing(double _bearing, double _distance, bool _compass = false);
  // Moves the shape so that its centroid lies at _ptg, snapped to _layer's nearest shape if given.
  void SetPosition(const TGIS_Point &_ptg, TGIS_LayerVector *_layer, double _prec);
  // The overlay of this shape with another; nil when the result is empty.
  TGIS_ShapeResult Combine(const TGIS_Shape *_shape, TGIS_TopologyCombineType _operation, bool _returnnewobj);
  std::unique_ptr<TGIS_Shape> Combine(const TGIS_Shape *_shape, TGIS_TopologyCombineType _operation);
  TGIS_ShapeResult Union(const TGIS_Shape *_shape, bool _returnnewobj);
  TGIS_ShapeResult Intersection(const TGIS_Shape *_shape, bool _returnnewobj);
  TGIS_ShapeResult Difference(const TGIS_Shape *_shape, bool _returnnewobj);
  TGIS_ShapeResult SymmetricalDifference(const TGIS_Shape *_shape, bool _returnnewobj);
  std::unique_ptr<TGIS_Shape> Union(const TGIS_Shape *_shape);
  std::unique_ptr<TGIS_Shape> Intersection(const TGIS_Shape *_shape);
  std::unique_ptr<TGIS_Shape> Difference(const TGIS_Shape *_shape);
  std::unique_ptr<TGIS_Shape> SymmetricalDifference(const TGIS_Shape *_shape);

  // --- copies for other coordinate systems and exports (GisShapeCopyToCS.cpp) ----------------
  // With a layer, GisShapeCopyToCS from the layer's system into _cs (the layer's active transform
  // applied first; nil without _cs); without a layer, CreateCopy. The caller owns the copy.
  std::unique_ptr<TGIS_Shape> CreateCopyCS(TGIS_CSCoordinateSystem *_cs);
  // The shape as an export writes it into a layer or file of system _cs:
  // - with _truncate, the part inside _extent (GetIntersect, in layer coordinates); nil when nothing
  //   of the shape lies inside;
  // - with _cs given, a layer and its system convertible into _cs (CanConvert) or its transform
  //   active, a copy converted into _cs (CreateCopyCS); without _cs nothing is converted here (a
  //   layer receiving the shape through AddShape converts it into its own system);
  // - with _copyfield, a result other than this shape is bound to this shape's layer and holds
  //   this shape's field values (CopyFields), for writers that read values through it. Such a
  //   converted copy must not go through AddShape, which would convert it once more.
  // Without truncation, conversion or transform the result is this shape itself (not handed over);
  // a clip or copy is handed over to the caller. A vertex that cannot be converted raises
  // GIS_RS_ERR_PRJ_NOTSOLVABLE.
  TGIS_ShapeResult PrepareExportShape(TGIS_CSCoordinateSystem *_cs, const TGIS_Extent &_extent, bool _truncate,
                                      bool _copyfield);

  // Replaces the geometry by a private copy of the byte array (written for this shape's kind and
  // dimension); a truncated or inconsistent array raises the wrong-format error.
  void ImportFromVAR(const QByteArray &bytes);
  // Copy of the other shape of the same kind: geometry (shared while the source is mapped),
  // flags, uid, layer, own style section and changed fields.
  void Assign(const TGIS_Shape &source);
  // Adds the other shape's parts after this shape's own.
  void AppendGeometry(const TGIS_Shape *shape);
  TGIS_Shape *MakeEditable();
  TGIS_Shape *AddToLayer();
  void Delete();
  void AddToIndex();
  void UpdateIndex();
  void SetModified(bool geometry);
  // Appends whole runs of points (a ring as a reader finds it), in stored coordinates, to the last
  // part of a locked shape with a part table, as PutPoint3D under a lock would point by point (Z
  // and M only where the shape has heights), growing the buffers once; reversed appends the last
  // point first. The box is left to Unlock.
  void AppendPoints3DLocked(std::span<const TGIS_Point3D> points, bool reversed = false);
  // Appends the other shape's parts after this shape's own, in stored coordinates, to a locked
  // shape with a part table from another with one (arc, polygon, multipatch), growing the buffers
  // once a part. Closing the parts and the box are
  // left to Unlock, so that a reader appending many members does that once, not once a member
  // over the whole shape as AppendGeometry does.
  void AppendGeometryLocked(const TGIS_Shape &shape);
  // For a reader that knows a new shape's whole geometry (its parts already closed where the kind
  // closes them, in stored coordinates): sizes the part table and the point array once, for parts
  // parts and points points, and hands them over to be filled. Only for a new shape of a kind with
  // a part table and without Z or M, with at least one part and one point. EndGeometryFill then
  // gathers the box and leaves the shape as building it part by part under a lock and unlocking
  // would have: unlocked, modified, not fixed.
  TGIS_GeometryFill BeginGeometryFill(std::int32_t parts, std::int32_t points);
  void EndGeometryFill();

protected:
  friend class TGIS_ShapeLockLevel;

  // An empty shape of the kind. Each kind's constructors then call Recreate with their arguments
  // (source, block, mapped, uid, layer, dimension), once the object is of that kind, so that the
  // kind's own overrides take part in attaching the geometry.
  TGIS_Shape(TGIS_ShapeType type, TGIS_DimensionType dim);

  // Makes private copies of a mapped shape's geometry before it is written.
  void Unmap();
  // Makes room for one more part and one more point in owned buffers.
  void GrowBuffers();
  // Appends points, given in stored coordinates, to the last part as PutPoint under a lock
  // would, growing the buffers once; Z and M, where the dimension has them, are 0. Only for a locked
  // shape with a part table (the box is left to Unlock); clipping builds its copies with it.
  void AppendPointsLocked(const TGIS_Point *points, std::size_t count);
  template <class PointAt>
  void appendLocked(std::size_t count, const char *operation, PointAt pointAt);
  // Room for count more points (with their Z and M) in the owned point buffers, growing at least
  // twofold when they are full.
  void reservePoints(std::size_t count);
  // Recomputes the box and the Z and M ranges from every point.
  void RecalcExtent();
  bool Shape3D() const { return FShape3D; }
  void SetIsDeleted(bool value) { FIsDeleted = value; }
  void SetIsReverted(bool value) { FIsReverted = value; }
  void SetIsEditable(bool value) { FIsEditable = value; }
  void SetIsNewShape(bool value) { FIsNewShape = value; }
  void SetUid(std::int32_t value) { FUid = value; }
  // Starts a copy for a clip: same kind, layer and uid (and, for the 3D form, dimension), the
  // changed fields and own style section, locked at gisLockInternal2 when map coordinates are kept
  // and gisLockInternal otherwise.
  void PrepareClipCopy(TGIS_Shape &copy, bool internal) const;
  // Takes the source's state flags and tags, as Recreate does with a source whose buffers it
  // takes; for kinds that build their geometry from a source of another layout instead.
  void CopyStateFrom(const TGIS_Shape &source);
  // Raises the abstract-call error naming the operation.
  [[noreturn]] void RaiseAbstract(const char *operation) const;
  // Raises the bad-call error naming the operation.
  [[noreturn]] static void RaiseBadCall(const char *operation);
  // The two template forms of the label text: a brace template ("{NAME} {POP:N0}") and a colon
  // template (":<NAME>\n<POP:d>") or a field name (GisShapeLabelText.cpp).
  QString FormatLabel();
  QString FormatLabelColon();

  std::int32_t FCursor = 0;
  bool FShape3D = false;
  bool FIsEmpty = true;
  TGIS_LayerVector *FLayer = nullptr;
  bool FManageRTree = false;
  std::unique_ptr<TGIS_ParamsSectionVector> FParams;
  TGIS_Shape *FParent = nullptr;
  TGIS_Lock lockMode = gisLockNone;
  bool lockModified = false;
  std::unique_ptr<TGIS_FieldList> mappedFields;
  TGIS_Extent oldIndexExtent{0, 0, 0, 0};
  bool ignoreSmartSize = false;
  std::int32_t indexDist2PartCS = -1;
  std::uint8_t *FPoints = nullptr;
  std::uint8_t *FParts = nullptr;
  std::uint8_t *FPointsZ = nullptr;
  double FPointsZMin = 0;
  double FPointsZMax = 0;
  std::uint8_t *FPointsM = nullptr;
  double FPointsMMin = 0;
  double FPointsMMax = 0;
  std::uint8_t *FPartTypes = nullptr;
  std::int32_t FUid = -1;
  TGIS_ShapeType FShapeType = gisShapeTypeUnknown;
  bool FIsMapped = false;
  bool FIsReverted = false;
  bool FIsDeleted = false;
  bool FIsFixed = false;
  bool FIsHidden = false;
  bool FIsSelected = false;
  bool FIsEditable = false;
  bool FIsNewShape = false;
  bool FIsModified = false;
  bool FGeometryChanged = false;
  TGIS_DimensionType FDimension = gisDimensionUnset;

private:
  // The header's counts and part offsets, by kind (a multipoint header holds only its point count).
  bool hasPartTable() const { return GisKindHasPartTable(FShapeType); }
  std::int32_t rawNumParts() const
  {
    return hasPartTable() && FParts ? GisRawInt32(FParts + GisBlockNumPartsAt) : 0;
  }
  std::int32_t rawNumPoints() const
  {
    if (!FParts)
      return 0;
    if (FShapeType == gisShapeTypeMultiPoint)
      return GisRawInt32(FParts + GisBlockMultiPointCountAt);
    return hasPartTable() ? GisRawInt32(FParts + GisBlockNumPointsAt) : 0;
  }
  void setRawNumParts(std::int32_t value);
  void setRawNumPoints(std::int32_t value);
  std::int32_t rawPartOffset(std::int32_t part) const
  {
    return hasPartTable() && FParts ? GisRawInt32(FParts + GisBlockPartTableStart + 4 * std::size_t(part)) : 0;
  }
  void setRawPartOffset(std::int32_t part, std::int32_t value);
  // Bytes in use of each buffer, whatever IsEmpty says.
  std::size_t usedHeaderBytes() const;
  std::size_t usedPartTypeBytes() const;
  std::size_t usedPointBytes() const;
  std::size_t usedValueBytes() const;
  // Points to the block (checked against its length first), copies buffers of one's own, frees them.
  void mapGeometry(const TGIS_GeometryBlock &block);
  void ownGeometry();
  void freeOwnedGeometry();
  void clearGeometryPointers();
  // The part number checked against the part count, the bad-call error otherwise.
  void checkPart(std::int32_t part, const char *operation) const;
  // The index in the point array of a position inside a part, the bad-call error outside it.
  std::int32_t pointIndex(std::int32_t part, std::int32_t pos, const char *operation) const;
  // Adds the other shape's parts and points after this shape's own.
  void appendParts(const TGIS_Shape &shape);
  void insertPoint(std::int32_t part, std::int32_t pos, const TGIS_Point3D &ptg, bool withZM);
  // Stores a point at an index of the point array, with Z and M where the dimension has them.
  void storePoint(std::int32_t index, const TGIS_Point3D &ptg, bool withZM);
  TGIS_Point3D storedPoint(std::int32_t index) const;
  // Moves points [from, count) up or down by one, with their Z and M values.
  void movePoints(std::int32_t from, std::int32_t to, std::int32_t count);
  void shiftPartOffsets(std::int32_t firstPart, std::int32_t delta);
  void writeBox(const TGIS_Extent &box);
  TGIS_Extent readBox() const;
  // Grows the box (and with withZM the Z and M ranges) by a point; the first point sets them.
  void widenBox(const TGIS_Point3D &ptg, bool first, bool withZM);
  TGIS_Point projected(TGIS_Point ptg) const;
  TGIS_Point3D projected3D(TGIS_Point3D ptg) const;
  void closeOpenParts();
  // Takes this shape's stamp off the layer's section, which must not point at a freed shape.
  void releaseLayerStamp();
  // GetFieldEx of a field of the layer, of a joined column.
  Variant knownFieldValue(std::int32_t index, bool rule);
  Variant joinedFieldValue(const QString &name, std::int32_t cursor);
  // Every field's value (GetField) into the copy that AddToLayer makes.
  void copyLayerFieldsTo(TGIS_Shape &copy);

  // Bytes allocated behind each owned buffer; 0 for a mapped or missing buffer.
  std::size_t partsCapacity = 0;
  std::size_t partTypesCapacity = 0;
  std::size_t pointsCapacity = 0;
  std::size_t pointsZCapacity = 0;
  std::size_t pointsMCapacity = 0;
};
