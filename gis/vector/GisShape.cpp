/*
 * Sets up and rebuilds shapes, answers size, extent and part queries from the raw geometry header,
 * and supplies the base behaviour that the kinds override. Recreate is the centre: it drops the
 * old state, borrows geometry pointers from a source shape or a byte block, and then copies the
 * bytes unless the shape stays mapped; ImportFromVAR goes through it as well. FIsEmpty, settled
 * there, short-circuits most of the queries. Base operations without a meaningful neutral answer
 * raise the abstract-call error, while measures, spatial tests and clipping return zero, false or
 * null.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLists.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"

#include <cmath>

// Construction, state, the simple accessors and the operations whose base form only answers a
// neutral value or leaves the work to the kinds.

TGIS_Shape::TGIS_Shape(TGIS_ShapeType type, TGIS_DimensionType dim)
{
  FShapeType = type;
  FDimension = dim;
  // Relies on the dimension values between these two being the ones with heights; Recreate derives
  // the flag again because it may change FDimension.
  FShape3D = dim >= gisDimensionXYZ && dim <= gisDimensionXYZM;
}

TGIS_Shape::~TGIS_Shape()
{
  releaseLayerStamp();
  freeOwnedGeometry();
}

TGIS_Viewer *TGIS_Shape::Viewer() const
{
  return FLayer ? FLayer->Viewer() : nullptr;
}

bool TGIS_Shape::IsEditable() const
{
  return FIsEditable || FUid == 0 || !FLayer;
}

bool TGIS_Shape::FieldChanged() const
{
  return FIsEditable && mappedFields && mappedFields->Count() > 0;
}

bool TGIS_Shape::ManageRTree() const
{
  // A mapped shape counts even though Recreate clears FManageRTree.
  return FLayer && FLayer->UseRTree() && (FIsMapped || FManageRTree);
}

// Follows the header layout: a box of four doubles (32 bytes) and one count make 36 for a
// multipoint; the box, two counts and a 4-byte offset per part make 40 + 4 * parts, so 52 for
// three parts. Kinds without such a header give 0.
std::int32_t TGIS_Shape::PartsSize() const
{
  if (FIsEmpty)
    return 0;
  if (FShapeType == gisShapeTypeMultiPoint)
    return 36;
  if (hasPartTable())
    return 40 + 4 * GetNumParts();
  return 0;
}

std::int32_t TGIS_Shape::PartTypesSize() const
{
  return !FIsEmpty && FShapeType == gisShapeTypeMultiPatch ? 4 * GetNumParts() : 0;
}

std::int32_t TGIS_Shape::PointsSize() const
{
  return FIsEmpty ? 0 : 16 * GetNumPoints();
}

std::int32_t TGIS_Shape::PointsZSize() const
{
  // Derived from the point count alone, so a non-zero size does not show that a Z block exists;
  // PointsZ tells that. The M size below works the same way.
  return FIsEmpty ? 0 : 8 * GetNumPoints();
}

std::int32_t TGIS_Shape::PointsMSize() const
{
  return FIsEmpty ? 0 : 8 * GetNumPoints();
}

double TGIS_Shape::GetPointsZMin() const { return FPointsZMin; }
double TGIS_Shape::GetPointsZMax() const { return FPointsZMax; }
double TGIS_Shape::GetPointsMMin() const { return FPointsMMin; }
double TGIS_Shape::GetPointsMMax() const { return FPointsMMax; }

// Looks at the pointers and counts and not at FIsEmpty, because Recreate computes FIsEmpty from
// this answer. For a kind without a part table the base GetNumParts gives 0, so this base form
// would report such a shape as empty.
bool TGIS_Shape::IsGeometryEmpty() const
{
  return FPoints == nullptr || GetNumParts() == 0 || GetNumPoints() == 0;
}

void TGIS_Shape::SetLayer(TGIS_LayerVector *value)
{
  FLayer = value;
}

void TGIS_Shape::SetIsSelected(bool value)
{
  FIsSelected = value;
}

TGIS_Extent TGIS_Shape::GetExtent() const
{
  if (FIsEmpty || !FParts)
    return GisNoExtent();
  const TGIS_Extent box = readBox();
  // Only XMin is tested; a NaN there discards the whole box, since comparisons with NaN are false
  // and would upset later extent tests.
  if (std::isnan(box.XMin))
    return GisNoExtent();
  return box;
}

TGIS_Extent3D TGIS_Shape::GetExtent3D() const
{
  // For an empty shape the X and Y part is GisNoExtent, while the Z and M ranges still come from
  // their getters.
  const TGIS_Extent box = GetExtent();
  return TGIS_Extent3D{box.XMin,       box.YMin,  GetPointsZMin(), GetPointsMMin(),
                       box.XMax,       box.YMax,  GetPointsZMax(), GetPointsMMax()};
}

std::int32_t TGIS_Shape::GetPartOffset(std::int32_t part) const
{
  // Kinds with a part table are checked against the header count directly; for the others the
  // virtual count is the limit and every valid part has offset 0.
  if (part < 0 || part >= (hasPartTable() ? rawNumParts() : GetNumParts()))
    RaiseBadCall("GetPartOffset");
  return rawPartOffset(part);
}

std::int32_t TGIS_Shape::GetSmartSize() const
{
  RaiseAbstract("GetSmartSize");
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::ClipToExtent(const TGIS_Extent &, bool) const
{
  return nullptr;
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::ClipToExtent3D(const TGIS_Extent3D &, bool) const
{
  return nullptr;
}

bool TGIS_Shape::PrepareDrawBuffer(std::int32_t, std::int32_t &partCount)
{
  partCount = 0;
  return false;
}

bool TGIS_Shape::PreparePartDrawBuffer(std::int32_t, std::int32_t, std::int32_t &pointCount)
{
  pointCount = 0;
  return false;
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateCopy()
{
  RaiseAbstract("CreateCopy");
}

void TGIS_Shape::Recreate(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                          TGIS_LayerVector *layer, TGIS_DimensionType dim)
{
  FManageRTree = false;
  // The owned buffers have to be freed before the pointers to them are cleared. FIsEmpty is set
  // before the source is examined, so a shape passed as its own source is treated as an empty one.
  freeOwnedGeometry();
  clearGeometryPointers();
  FIsMapped = false;
  FIsEmpty = true;
  RevertParams();
  mappedFields.reset();

  // An empty source gives no flags, uid or layer, so the arguments stand as passed, even a uid of
  // 0; its style and changed fields are still copied at the end.
  if (!source || source->IsEmpty()) {
    FDimension = dim;
    FIsReverted = false;
    FIsDeleted = false;
    FIsFixed = false;
    FIsHidden = false;
    FIsSelected = false;
    FTag = 0;
  } else {
    // The pointers are only borrowed at this stage. The source's mapped state replaces the
    // argument: a mapped source goes on sharing its reader's bytes, and one with buffers of its
    // own leads to private copies below.
    FParts = source->FParts;
    FPartTypes = source->FPartTypes;
    FPoints = source->FPoints;
    FPointsZ = source->FPointsZ;
    FPointsM = source->FPointsM;
    FPointsZMin = source->FPointsZMin;
    FPointsZMax = source->FPointsZMax;
    FPointsMMin = source->FPointsMMin;
    FPointsMMax = source->FPointsMMax;
    FShapeType = source->FShapeType;
    FDimension = source->FDimension;
    FIsReverted = source->FIsReverted;
    FIsDeleted = source->FIsDeleted;
    FIsFixed = source->FIsFixed;
    FIsHidden = source->FIsHidden;
    FIsSelected = source->FIsSelected;
    FTag = source->FTag;
    FTagPointer = source->FTagPointer;
    mapped = source->FIsMapped;
    // An explicit uid wins: 12 stays 12, while 0 takes over the source's uid.
    if (uid == 0)
      uid = source->FUid;
    if (!layer)
      layer = source->FLayer;
  }

  FShape3D = FDimension >= gisDimensionXYZ && FDimension <= gisDimensionXYZM;
  // Comes after the source's pointers were taken, so a block given along with a source supplies
  // the geometry. If it raises an error, FIsEmpty is still true from the reset above.
  if (!block.IsEmpty())
    mapGeometry(block);

  FUid = uid;
  FLayer = layer;
  // Has to follow the attaching of the geometry, as the virtual call reads the new pointers and
  // counts.
  FIsEmpty = IsGeometryEmpty();
  FIsMapped = mapped;
  if (!mapped) {
    // The pointers are the source's or the caller's: a shape that does not map gets copies.
    if (FIsEmpty)
      clearGeometryPointers();
    else
      ownGeometry();
  }

  // A shape that is its own source is left out, as its style and changed fields were dropped at
  // the start.
  if (source && source != this) {
    source->CopyParamsTo(this);
    source->CopyMappedFieldsTo(this);
  }
  FTagInternal = 0;
}

void TGIS_Shape::CopyStateFrom(const TGIS_Shape &source)
{
  FIsReverted = source.FIsReverted;
  FIsDeleted = source.FIsDeleted;
  FIsFixed = source.FIsFixed;
  FIsHidden = source.FIsHidden;
  FIsSelected = source.FIsSelected;
  FTag = source.FTag;
  FTagPointer = source.FTagPointer;
}

// Levels are neither nested nor compared: a second call replaces the first, even by a lower level,
// and forgets that anything was modified under it.
void TGIS_Shape::Lock(TGIS_Lock level)
{
  lockMode = level;
  lockModified = false;
}

void TGIS_Shape::AddPoint(const TGIS_Point &) { RaiseAbstract("AddPoint"); }
void TGIS_Shape::AddPoint3D(const TGIS_Point3D &) { RaiseAbstract("AddPoint3D"); }
void TGIS_Shape::AddPointUnconditional(const TGIS_Point &) { RaiseAbstract("AddPointUnconditional"); }
void TGIS_Shape::AddPointUnconditional3D(const TGIS_Point3D &) { RaiseAbstract("AddPointUnconditional3D"); }

TGIS_Point TGIS_Shape::GetFirstPoint() const { return GetPoint(0, 0); }
TGIS_Point3D TGIS_Shape::GetFirstPoint3D() const { return GetPoint3D(0, 0); }

TGIS_Point TGIS_Shape::GetLastPoint() const
{
  const std::int32_t part = GetNumParts() - 1;
  return GetPoint(part, GetPartSize(part) - 1);
}

TGIS_Point3D TGIS_Shape::GetLastPoint3D() const
{
  const std::int32_t part = GetNumParts() - 1;
  return GetPoint3D(part, GetPartSize(part) - 1);
}

std::int32_t TGIS_Shape::GetNumPoints() const
{
  // Both buffers are needed, as the count stands in the header while the coordinates lie in the
  // point buffer.
  return FParts && FPoints ? rawNumPoints() : 0;
}

std::int32_t TGIS_Shape::GetNumParts() const
{
  return rawNumParts();
}

std::int32_t TGIS_Shape::GetPartSize(std::int32_t part) const
{
  if (FIsEmpty)
    return 0;
  if (hasPartTable()) {
    // The kinds with a part table answer from the header as below, without the virtual calls.
    const std::int32_t parts = rawNumParts();
    // With a single part the offset table is not consulted and the part number is not checked; the
    // part holds every point.
    if (parts <= 1)
      return parts == 0 ? 0 : rawNumPoints();
    if (part < 0 || part >= parts)
      RaiseBadCall("GetPartSize");
    // A part ends where the next begins, and the last ends at the point count: offsets 0, 5, 9
    // with 14 points give sizes 5, 4 and 5.
    return (part == parts - 1 ? rawNumPoints() : rawPartOffset(part + 1)) - rawPartOffset(part);
  }
  const std::int32_t parts = GetNumParts();
  if (parts == 0)
    return 0;
  if (parts == 1)
    return GetNumPoints();
  checkPart(part, "GetPartSize");
  const std::int32_t end = part == parts - 1 ? GetNumPoints() : GetPartOffset(part + 1);
  return end - GetPartOffset(part);
}

TGIS_PartType TGIS_Shape::GetPartType(std::int32_t part) const
{
  // Unlike GetPartSize, a part number out of range raises no error here but answers as a ring, as
  // do a missing type table and an unknown code.
  if (FIsEmpty || GetNumParts() == 0 || !FPartTypes || part < 0 || part >= GetNumParts())
    return gisPartTypeRing;
  const std::int32_t code = GisRawInt32(FPartTypes + 4 * std::size_t(part));
  return GisIsKnownPartType(code) ? TGIS_PartType(code) : gisPartTypeRing;
}

void TGIS_Shape::SetPartType(std::int32_t part, TGIS_PartType type)
{
  if (GetNumParts() == 0)
    return;
  if (!GisIsKnownPartType(type))
    type = gisPartTypeRing;
  if (FPartTypes && part >= 0 && part < GetNumParts()) {
    // The table may lie in the reader's bytes, which must not be written. The address is formed
    // only after this call, since FPartTypes may point to a new copy by then.
    Unmap();
    GisSetRawInt32(FPartTypes + 4 * std::size_t(part), type);
  }
  SetModified(true);
}

void TGIS_Shape::Draw() { RaiseAbstract("Draw"); }
void TGIS_Shape::DrawEditingPoints() { RaiseAbstract("DrawEditingPoints"); }
void TGIS_Shape::DrawEditingPointsEx() { RaiseAbstract("DrawEditingPointsEx"); }

double TGIS_Shape::Distance2Part(const TGIS_Point &, double, std::int32_t, TGIS_Point &) const
{
  RaiseAbstract("Distance2Part");
}

double TGIS_Shape::Distance2PartCS(const TGIS_Point &, double, std::int32_t, TGIS_Point &) const
{
  RaiseAbstract("Distance2PartCS");
}

TGIS_Point TGIS_Shape::Centroid() const { return TGIS_Point{0, 0}; }
// Follows the virtual Centroid, so a kind that overrides only that one changes both answers.
TGIS_Point TGIS_Shape::PointOnShape() const { return Centroid(); }
double TGIS_Shape::Area() const { return 0; }
double TGIS_Shape::Length() const { return 0; }
double TGIS_Shape::PartLength(std::int32_t) const { return 0; }
bool TGIS_Shape::IsInsideCircle(const TGIS_Point &, double, TGIS_InsideType) const { return false; }
bool TGIS_Shape::IsInsidePolygon(const TGIS_Shape *, TGIS_InsideType) const { return false; }
bool TGIS_Shape::IsCommonPoint(const TGIS_Shape *) const { return false; }

QString TGIS_Shape::ExportToGML() const { RaiseAbstract("ExportToGML"); }
QString TGIS_Shape::ExportToEWKT() const { RaiseAbstract("ExportToEWKT"); }
void TGIS_Shape::ExportToEWKB(QByteArray &) const { RaiseAbstract("ExportToEWKB"); }
QString TGIS_Shape::ExportToWKT() const { RaiseAbstract("ExportToWKT"); }
void TGIS_Shape::ExportToWKB(QByteArray &) const { RaiseAbstract("ExportToWKB"); }
void TGIS_Shape::ExportToGDO(QByteArray &) const { RaiseAbstract("ExportToGDO"); }
void TGIS_Shape::ExportToVAR(QByteArray &) const { RaiseAbstract("ExportToVAR"); }
QString TGIS_Shape::ExportToJSON() const { RaiseAbstract("ExportToJSON"); }

TGIS_Point TGIS_Shape::PrepareContour(TBitmap *, std::int32_t) const
{
  return TGIS_Point{0, 0};
}

void TGIS_Shape::ImportFromVAR(const QByteArray &bytes)
{
  // An array without bytes (an SQL NULL) is no geometry at all.
  const auto *data = bytes.isEmpty() ? nullptr : reinterpret_cast<const std::uint8_t *>(bytes.constData());
  // Kept in a local variable because the block holds only a view of the text, which must live
  // until Recreate returns.
  const QString source = FLayer ? FLayer->Name() : QString();
  // Without a source, Recreate resets the flags and drops the own style and changed fields, while
  // uid, layer and dimension are handed back in. Passing false for mapped makes it copy the bytes,
  // so the array may go away afterwards.
  Recreate(nullptr, TGIS_GeometryBlock{{data, std::size_t(bytes.size())}, source}, false, FUid, FLayer, FDimension);
}

void TGIS_Shape::RaiseAbstract(const char *operation) const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_ABSTRACT_METHOD),
                       GisClassName(*this) + QLatin1Char('.') + QLatin1String(operation), 0);
}

void TGIS_Shape::RaiseBadCall(const char *operation)
{
  // Being static, this has no object whose class it could name, so the error carries the operation
  // alone.
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), QLatin1String(operation), 0);
}
