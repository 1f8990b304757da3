/*
 * Builds the main, index and table files side by side, adding one record to each for every shape
 * accepted, so that the same position means the same shape in all three. The constructor creates
 * and locks the files and writes provisional headers; Write appends records and gathers the box,
 * kind and counts; Finish writes the final headers from these and closes everything. Until Finish
 * has succeeded the files count as unfinished, and destruction removes them.
 */
#include "gis/storage/GisShapefileWriter.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisShapeTypeCodes.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "platform/rtl/FileStream.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// Z and M are tested just where the dimension has them, so a non-finite value in an ordinate the
// shape does not use cannot reject it.
bool FiniteBoxOf(const TGIS_Extent3D &e, TGIS_DimensionType dim)
{
  const bool xy = std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
  const bool z = !GisDimensionHasZ(dim) || (std::isfinite(e.ZMin) && std::isfinite(e.ZMax));
  const bool m = !GisDimensionHasM(dim) || (std::isfinite(e.MMin) && std::isfinite(e.MMax));
  return xy && z && m;
}

// The first box replaces the initial one instead of being merged with it, so the starting value of
// the box never reaches the header.
TGIS_Extent3D WidenedBox(const TGIS_Extent3D &a, const TGIS_Extent3D &b, bool first)
{
  if (first)
    return b;
  return {std::min(a.XMin, b.XMin), std::min(a.YMin, b.YMin), std::min(a.ZMin, b.ZMin), std::min(a.MMin, b.MMin),
          std::max(a.XMax, b.XMax), std::max(a.YMax, b.YMax), std::max(a.ZMax, b.ZMax), std::max(a.MMax, b.MMax)};
}

// An empty shape of a kind with a record layout, bound to no layer.
std::unique_ptr<TGIS_Shape> EmptyShapeForFile(TGIS_ShapeType kind, TGIS_DimensionType dim)
{
  switch (kind) {
  case gisShapeTypePoint: return std::make_unique<TGIS_ShapePoint>(dim);
  case gisShapeTypeMultiPoint: return std::make_unique<TGIS_ShapeMultiPoint>(dim);
  case gisShapeTypeArc: return std::make_unique<TGIS_ShapeArc>(dim);
  case gisShapeTypePolygon: return std::make_unique<TGIS_ShapePolygon>(dim);
  case gisShapeTypeMultiPatch: return std::make_unique<TGIS_ShapeMultiPatch>(dim);
  default: return nullptr;
  }
}

} // namespace

TGIS_ShapefileWriter::TGIS_ShapefileWriter(TGIS_LayerVector &_layer, const QString &_shp, const QString &_shx,
                                           const QString &_dbf, TGIS_ShapeType _kind, TGIS_DimensionType _dim,
                                           TGIS_ReadWriteEvent _onread, TGIS_ReadWriteEvent _onwrite)
    : paths{_shp, _shx, _dbf}, kind(_kind), dim(_dim)
{
  try {
    shp = std::make_unique<TGIS_FileSHP>(_shp, gisStreamCreate, _onread, _onwrite);
    shx = std::make_unique<TGIS_FileSHX>(_shx, gisStreamCreate, _onread, _onwrite);
    dbf = std::make_unique<TGIS_FileDBF>(_dbf, &_layer, gisStreamCreate, _onread, _onwrite);
    for (const QString &path : paths) {
      // The lock handles open the paths for reading, so the streams above must have created the
      // files first.
      locks.push_back(std::make_unique<TFileStream>(path, fmOpenRead));
      if (!locks.back()->LockAgainstOtherWriters())
        throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSAVERROR), _layer.Path(), 0);
    }
    // The box and type are not known yet. These headers take up their place ahead of the records,
    // and Finish writes them again with the final values.
    shp->WriteExtent(GisNoExtent3D());
    shp->WriteHeader();
    shx->WriteExtent(GisNoExtent3D());
    shx->WriteHeader();
    dbf->WriteHeader();
    dbf->WriteStructure();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the cleanup is done
    // here: streams and locks are closed first, then the files are removed, including those a
    // later step never reached.
    dbf.reset();
    shx.reset();
    shp.reset();
    locks.clear();
    for (const QString &path : paths)
      QFile::remove(path);
    throw;
  }
}

TGIS_ShapefileWriter::~TGIS_ShapefileWriter()
{
  if (finished)
    return;
  // An unfinished table must not get its end marker: the file goes anyway.
  if (dbf)
    dbf->SetSkipEndMarker(true);
  try {
    dbf.reset();
    shx.reset();
    shp.reset();
  } catch (...) {
    // A flush failing while the files are dropped changes nothing: they are removed.
  }
  locks.clear();
  for (const QString &path : paths)
    QFile::remove(path);
}

// Rebuilds the shape part by part in the file's kind and dimension, so both must be set before the
// call; null when the kind has no record layout. A point (5, 7) in XY copied for an XYZM file
// becomes 5, 7, Z 0 and the no-data measure.
std::unique_ptr<TGIS_Shape> TGIS_ShapefileWriter::inFileDimension(const TGIS_Shape &_shape) const
{
  std::unique_ptr<TGIS_Shape> copy = EmptyShapeForFile(kind, dim);
  if (!copy)
    return nullptr;
  const bool hasZ = GisDimensionHasZ(_shape.Dimension());
  const bool hasM = GisDimensionHasM(_shape.Dimension());
  for (std::int32_t part = 0; part < _shape.GetNumParts(); ++part) {
    copy->AddPart();
    for (std::int32_t pos = 0; pos < _shape.GetPartSize(part); ++pos) {
      TGIS_Point3D ptg = _shape.GetPoint3D(part, pos);
      if (!hasZ)
        ptg.Z = 0;
      if (!hasM)
        ptg.M = TGIS_FileSHP::NoDataMeasure;
      copy->AddPoint3D(ptg);
    }
    if (kind == gisShapeTypeMultiPatch)
      copy->SetPartType(part, _shape.GetPartType(part));
  }
  return copy;
}

// Every reason to leave a shape out is checked before the first byte is written, so a rejected
// shape leaves the three files level with each other. The index record goes before the main one
// because it stores the position at which the main record is about to start.
TGIS_ShapefileWriter::TSkip TGIS_ShapefileWriter::Write(const TGIS_Shape &_geometry, TGIS_Shape &_attributes)
{
  if (!_geometry.IsEmpty() && kind != gisShapeTypeUnknown && _geometry.ShapeType() != kind) {
    ++leftOut;
    return TSkip::OtherKind;
  }
  // A shape without geometry keeps its record and attributes as a null record, whatever its kind.
  if (_geometry.IsEmpty()) {
    TGIS_RecordSHP rec;
    // Numbers start at 1 and count written records, not shapes offered: after three written and
    // one left out, the next is 4.
    rec.RecordNumber = written + 1;
    rec.ContentLength = TGIS_FileSHP::NullContentLength;
    shx->WriteRecord(shp->Position(), rec);
    shp->WriteNullRecord(rec.RecordNumber);
    dbf->AddRecord(_attributes);
    // Neither the box nor withGeometry changes, so null records leave the kind and dimension open
    // for a later shape.
    ++written;
    return TSkip::None;
  }
  const TGIS_Extent3D own = _geometry.Extent3D();
  if (!FiniteBoxOf(own, _geometry.Dimension())) {
    ++leftOut;
    return TSkip::Unwritable;
  }
  std::unique_ptr<TGIS_Shape> converted;
  const TGIS_Shape *record = &_geometry;
  // While the file has no dimension, the shape's own is used and no copy is needed.
  const TGIS_DimensionType fileDim = (dim == gisDimensionUnset || dim == gisDimensionUnknown) ? _geometry.Dimension() : dim;
  if (fileDim != _geometry.Dimension()) {
    if (kind == gisShapeTypeUnknown)
      kind = _geometry.ShapeType();
    converted = inFileDimension(_geometry);
    record = converted.get();
    if (!record) {
      ++leftOut;
      return TSkip::Unwritable;
    }
  }

  TGIS_RecordSHP rec;
  try {
    // Taken from the converted copy where there is one, since added Z or M values make the record
    // longer.
    rec.ContentLength = TGIS_FileSHP::ContentLengthOf(*record);
  } catch (const EGIS_Exception &) {
    // A kind without a record layout (complex, null) cannot be read back as itself.
    ++leftOut;
    return TSkip::Unwritable;
  }
  if (kind == gisShapeTypeUnknown)
    kind = record->ShapeType();
  dim = fileDim;
  rec.RecordNumber = written + 1;
  rec.ShapeType = kind;
  rec.Dimension = dim;
  shx->WriteRecord(shp->Position(), rec);
  shp->WriteRecord(rec);
  shp->WriteGeometry(*record);
  dbf->AddRecord(_attributes);
  // The box comes from the record as written, so a Z filled in as 0 counts towards the header's
  // range.
  const TGIS_Extent3D recordBox = record->Extent3D();
  // withGeometry is raised further down, so it is still 0 for the first shape with geometry.
  box = WidenedBox(box, recordBox, withGeometry == 0);
  ++written;
  ++withGeometry;
  return TSkip::None;
}

// Has no effect once a shape with geometry is written, since the records already follow its kind.
// An unset or unknown dimension leaves the current one, but the kind is replaced in any case.
void TGIS_ShapefileWriter::TakeKind(TGIS_ShapeType _kind, TGIS_DimensionType _dim)
{
  if (withGeometry > 0)
    return;
  kind = _kind;
  if (_dim != gisDimensionUnset && _dim != gisDimensionUnknown)
    dim = _dim;
}

// Call once, after the last Write: the streams are gone afterwards.
void TGIS_ShapefileWriter::Finish(const TGIS_Extent3D &_emptyBox)
{
  const TGIS_Extent3D header = withGeometry > 0 ? box : _emptyBox;
  // Without a kind and a shape with geometry, the file is one of null records.
  const std::int32_t type = withGeometry == 0 && kind == gisShapeTypeUnknown
                                ? GisShapeTypeNullCode
                                : TGIS_FileSHPInternal::ShapeTypeToInt(kind, dim);
  // Both headers must carry the same type, and it has to be set before WriteHeader puts it in the
  // file.
  shp->ShapeType = shx->ShapeType = type;
  shp->WriteExtent(header);
  shx->WriteExtent(header);
  shp->WriteHeader();
  shx->WriteHeader();
  dbf->WriteHeader();
  // Every byte is written, synced and closed here, where a failure can still be raised: the
  // streams' destructors would swallow it, and a file that only its close reports lost would be
  // swapped in empty.
  dbf->WriteEndMarker();
  shp->Finish();
  shx->Finish();
  dbf->Finish();
  dbf.reset();
  shx.reset();
  shp.reset();
  locks.clear();
  // Set last, so an exception from any step above leaves it false and the destructor removes the
  // files.
  finished = true;
}
