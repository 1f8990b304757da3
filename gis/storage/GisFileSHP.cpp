/*
 * Reads and writes the records of a shapefile's main file and the entries of its index file, one
 * fixed layout at a time. To read a shape, the index entry for its number gives an offset,
 * PositionAt checks it and seeks there, ReadRecord takes the 12-byte head and ReadOffset the body.
 * To write one, ContentLengthOf sizes the record, WriteRecord puts out the head and WriteGeometry
 * the body. Cursors keep their own last record, but the cursors of a file share its stream
 * position, so the steps for one record must run without another seek between them.
 */
#include "gis/storage/GisFileSHP.h"

#include "gis/core/GisException.h"
#include "gis/core/GisRawBytes.h"
#include "gis/core/GisResource.h"
#include "gis/storage/GisShapeTypeCodes.h"
#include "gis/vector/GisShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each byte is widened to unsigned before its shift, since a first byte of 0x80 or more would
// otherwise be shifted into the sign bit of an int. The bytes 00 00 27 0A give 9994.
std::int32_t bigEndianInt32(const std::uint8_t *at)
{
  return std::int32_t(std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
                      std::uint32_t(at[3]));
}

void setBigEndianInt32(std::uint8_t *at, std::int32_t value)
{
  const auto bits = std::uint32_t(value);
  at[0] = std::uint8_t(bits >> 24);
  at[1] = std::uint8_t(bits >> 16);
  at[2] = std::uint8_t(bits >> 8);
  at[3] = std::uint8_t(bits);
}

// A range read from a header: NaN (written by programs with no Z or M values) stands for 0.
double rangeValue(const std::uint8_t *at)
{
  const double value = GisRawDouble(at);
  return std::isnan(value) ? 0.0 : value;
}

// Writes count bytes from source, or zeros where a shape has no buffer for a block.
void writeBytesOrZeros(TStream &stream, const void *source, std::int64_t count)
{
  if (count <= 0)
    return;
  if (source) {
    stream.WriteBuffer(source, count);
    return;
  }
  // Zeros go out in blocks of 256 with a shorter last one: 600 bytes are written as 256, 256 and
  // 88.
  static constexpr std::uint8_t zeros[256] = {};
  for (std::int64_t left = count; left > 0; left -= std::int64_t(sizeof zeros))
    stream.WriteBuffer(zeros, std::min<std::int64_t>(left, sizeof zeros));
}

[[noreturn]] void raiseWrongShape()
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGSHAPE), QString(), 0);
}

// Whether WriteGeometry has a record layout for the shape; the kinds without one have no code of
// their own and would be read back as points.
bool hasRecordLayout(const TGIS_Shape &shape)
{
  switch (shape.ShapeType()) {
  case gisShapeTypePoint:
  case gisShapeTypeMultiPoint:
  case gisShapeTypeArc:
  case gisShapeTypePolygon:
  case gisShapeTypeMultiPatch: return !shape.IsEmpty() && shape.Points() != nullptr;
  default: return false;
  }
}

// The sections a record of the shape carries after its points.
struct RecordSections
{
  bool Z = false;
  bool M = false;
  // An XYZ shape has no M values but its record still carries an M section, of "no data".
  bool NoDataM = false;
};

// A multipatch gets both sections whatever its dimension, and WriteGeometry fills the ones it
// lacks with zeros. This is why NoDataM stays false for an XYZ multipatch, whose M section holds
// zeros and not the "no data" measure.
RecordSections sectionsOf(const TGIS_Shape &shape)
{
  const TGIS_DimensionType dim = shape.Dimension();
  const bool multipatch = shape.ShapeType() == gisShapeTypeMultiPatch;
  RecordSections sections;
  sections.Z = GisDimensionHasZ(dim) || multipatch;
  sections.M = GisDimensionHasM(dim) || multipatch;
  sections.NoDataM = !sections.M && dim == gisDimensionXYZ;
  return sections;
}

} // namespace

// --- header ---------------------------------------------------------------------------------

TGIS_FileSHPInternal::TGIS_FileSHPInternal(const QString &_path, TGIS_StreamMode _mode, TGIS_ReadWriteEvent _onread,
                                           TGIS_ReadWriteEvent _onwrite)
    : TGIS_BufferedFileStream(_path, _mode, std::move(_onread), std::move(_onwrite))
{
}

void TGIS_FileSHPInternal::RaiseBadFormat() const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), Path(), 0);
}

std::int32_t TGIS_FileSHPInternal::ShapeTypeToInt(TGIS_ShapeType _kind, TGIS_DimensionType _dim)
{
  return GisShapeTypeToCode(_kind, _dim);
}

void TGIS_FileSHPInternal::ReadHeader(std::int32_t)
{
  std::uint8_t header[HeaderSize];
  Seek(0, soBeginning);
  if (Read(header, HeaderSize) != HeaderSize)
    RaiseBadFormat();
  FileCode = bigEndianInt32(header);
  Unused1 = bigEndianInt32(header + 4);
  Unused2 = bigEndianInt32(header + 8);
  Unused3 = bigEndianInt32(header + 12);
  Unused4 = bigEndianInt32(header + 16);
  Unused5 = bigEndianInt32(header + 20);
  // Widening through unsigned keeps lengths of 2^31 words and more positive before they are
  // doubled into bytes; a stored 50 becomes 100.
  FileLength = std::int64_t(std::uint32_t(bigEndianInt32(header + 24))) * 2;
  Version = GisRawInt32(header + 28);
  ShapeType = GisRawInt32(header + 32);
  Extent.XMin = GisRawDouble(header + 36);
  Extent.YMin = GisRawDouble(header + 44);
  Extent.XMax = GisRawDouble(header + 52);
  Extent.YMax = GisRawDouble(header + 60);
  // Only the Z and M ranges go through rangeValue; a NaN in the X or Y bounds is kept as read.
  Extent.ZMin = rangeValue(header + 68);
  Extent.ZMax = rangeValue(header + 76);
  Extent.MMin = rangeValue(header + 84);
  Extent.MMax = rangeValue(header + 92);
}

// Call it once the records are written, because the length comes from the size at that moment: a
// file holding one null record is 112 bytes and stores 56. The position is left at 100, just after
// the header.
void TGIS_FileSHPInternal::WriteHeader()
{
  std::uint8_t header[HeaderSize];
  FileLength = Size();
  setBigEndianInt32(header, FileCode);
  setBigEndianInt32(header + 4, Unused1);
  setBigEndianInt32(header + 8, Unused2);
  setBigEndianInt32(header + 12, Unused3);
  setBigEndianInt32(header + 16, Unused4);
  setBigEndianInt32(header + 20, Unused5);
  setBigEndianInt32(header + 24, std::int32_t(std::uint32_t(FileLength / 2)));
  GisSetRawInt32(header + 28, Version);
  GisSetRawInt32(header + 32, ShapeType);
  // X and Y are stored as both minimums and then both maximums, while Z and M are stored as
  // minimum and maximum pairs. The eight values fill bytes 36 to 99.
  const double box[8] = {Extent.XMin, Extent.YMin, Extent.XMax, Extent.YMax,
                         Extent.ZMin, Extent.ZMax, Extent.MMin, Extent.MMax};
  for (int i = 0; i < 8; ++i)
    GisSetRawDouble(header + 36 + 8 * i, box[i]);
  Seek(0, soBeginning);
  WriteBuffer(header, HeaderSize);
}

// --- main file ------------------------------------------------------------------------------

TGIS_FileSHP::~TGIS_FileSHP() = default;

// Growing the vector can move the states, so a CursorState or record reference obtained earlier
// may dangle after a higher cursor number is used. Body buffers are held by pointer and stay where
// they are.
TGIS_FileSHP::CursorState &TGIS_FileSHP::cursor(std::int32_t _cursor)
{
  if (_cursor < 0)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), QStringLiteral("cursor"), _cursor);
  if (std::size_t(_cursor) >= cursorState.size())
    cursorState.resize(std::size_t(_cursor) + 1);
  return cursorState[std::size_t(_cursor)];
}

void TGIS_FileSHP::CursorOpen(std::int32_t _cursor)
{
  cursor(_cursor).curInUse = true;
  ReadHeader(_cursor);
}

// Cursor numbers are indexes, so a closed cursor below an open one keeps its slot. With 0, 1 and 2
// open, closing 1 removes nothing, and closing 2 then drops both. An unknown number is ignored.
void TGIS_FileSHP::CursorClose(std::int32_t _cursor)
{
  if (_cursor < 0 || std::size_t(_cursor) >= cursorState.size())
    return;
  cursorState[std::size_t(_cursor)].curInUse = false;
  while (!cursorState.empty() && !cursorState.back().curInUse)
    cursorState.pop_back();
}

void TGIS_FileSHP::PositionAt(const TGIS_RecordSHX &_entry)
{
  // The sum is done in 64 bits, so a large length can't wrap past the check. An XY point at offset
  // 100 with a length of 10 words ends at 100 + 8 + 20 = 128.
  const std::int64_t end = _entry.Offset + 8 + 2 * std::int64_t(_entry.ContentLength);
  if (_entry.Offset < HeaderSize || _entry.ContentLength < 0 || end > Size())
    RaiseBadFormat();
  Seek(_entry.Offset, soBeginning);
}

const TGIS_RecordSHP &TGIS_FileSHP::ReadRecord(std::int32_t _cursor)
{
  CursorState &state = cursor(_cursor);
  // The type code is read together with the 8-byte record header although ContentLength counts it;
  // the position is then at the body, where ReadOffset starts.
  std::uint8_t head[12];
  if (Read(head, sizeof head) != std::int32_t(sizeof head))
    RaiseBadFormat();
  TGIS_RecordSHP &rec = state.curRec;
  rec.RecordNumber = bigEndianInt32(head);
  rec.ContentLength = bigEndianInt32(head + 4);
  rec.ShapeTypeEx = GisRawInt32(head + 8);
  const TGIS_ShapeTypeCode code = GisShapeTypeFromCode(rec.ShapeTypeEx);
  rec.ShapeType = code.Kind;
  rec.Dimension = code.Dimension;
  return rec;
}

// Depends on ReadRecord having just run on the same cursor: the length comes from that cursor's
// record and the bytes from the current position.
std::span<const std::uint8_t> TGIS_FileSHP::ReadOffset(std::int32_t _cursor)
{
  CursorState &state = cursor(_cursor);
  // A negative length is raised to 0, which makes the count -4 and fails the check below.
  const std::int64_t length = std::max<std::int64_t>(state.curRec.ContentLength, 0);
  const std::int64_t count = length * 2 - 4;
  // Comparing with the bytes left in the file before allocating keeps a damaged length from
  // reserving a large buffer. On failure the buffer and its size are cleared together so that they
  // still agree.
  if (count < 0 || count > MaxBodySize || count > Size() - Position()) {
    state.curBuf.reset();
    state.curBufSize = 0;
    RaiseBadFormat();
  }
  if (state.curBufSize < count) {
    // A body of 16 bytes gets 65536, and one of exactly 65536 gets 131072. The old contents are
    // not carried over, as the read below overwrites what the span covers.
    const std::int64_t capacity = (count / 65536 + 1) * 65536;
    state.curBuf = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(capacity));
    state.curBufSize = capacity;
  }
  if (count == 0)
    return {};
  ReadBuffer(state.curBuf.get(), count);
  return {state.curBuf.get(), std::size_t(count)};
}

// Looks the cursor up directly instead of through cursor(), so asking about an unknown number
// gives 0 and creates no slot.
std::int64_t TGIS_FileSHP::CursorBufferSize(std::int32_t _cursor) const
{
  if (_cursor < 0 || std::size_t(_cursor) >= cursorState.size())
    return 0;
  return cursorState[std::size_t(_cursor)].curBufSize;
}

// The type code is derived from ShapeType and Dimension; ShapeTypeEx is ignored. ContentLength
// must already be set, usually from ContentLengthOf, and the body has to follow at once.
void TGIS_FileSHP::WriteRecord(const TGIS_RecordSHP &_value)
{
  std::uint8_t head[12];
  setBigEndianInt32(head, _value.RecordNumber);
  setBigEndianInt32(head + 4, _value.ContentLength);
  GisSetRawInt32(head + 8, ShapeTypeToInt(_value.ShapeType, _value.Dimension));
  WriteBuffer(head, sizeof head);
}

void TGIS_FileSHP::WriteNullRecord(std::int32_t _recordNumber)
{
  std::uint8_t head[12];
  setBigEndianInt32(head, _recordNumber);
  setBigEndianInt32(head + 4, NullContentLength);
  GisSetRawInt32(head + 8, 0);
  WriteBuffer(head, sizeof head);
}

// Must stay in step with WriteGeometry: a section added or dropped in one has to change in the
// other, or readers will misjudge where the record ends.
std::int32_t TGIS_FileSHP::ContentLengthOf(const TGIS_Shape &_shp)
{
  if (!hasRecordLayout(_shp))
    raiseWrongShape();
  const RecordSections sections = sectionsOf(_shp);
  std::int64_t bytes = 4;
  if (_shp.ShapeType() == gisShapeTypePoint) {
    // A point has no range before its Z or M. An XYZ point takes 4 + 16 + 8 + 8 = 36 bytes, the
    // last 8 for the "no data" measure, which makes 18 words.
    bytes += 16 + (sections.Z ? 8 : 0) + (sections.M || sections.NoDataM ? 8 : 0);
  } else {
    // A section is a minimum and a maximum followed by one double per point, so 5 points take 56
    // bytes.
    const std::int64_t values = 16 + 8 * std::int64_t(_shp.GetNumPoints());
    bytes += std::int64_t(_shp.GeometrySize()) + (sections.Z ? values : 0) +
             (sections.M || sections.NoDataM ? values : 0);
  }
  return std::int32_t(bytes / 2);
}

void TGIS_FileSHP::WriteGeometry(const TGIS_Shape &_shp)
{
  if (!hasRecordLayout(_shp))
    raiseWrongShape();
  const RecordSections sections = sectionsOf(_shp);
  const TGIS_DimensionType dim = _shp.Dimension();
  const std::uint8_t *points = _shp.Points();

  if (_shp.ShapeType() == gisShapeTypePoint) {
    // The point kind keeps X, Y, then Z and M where its dimension has them, side by side.
    double values[4] = {GisRawDouble(points), GisRawDouble(points + 8), 0, 0};
    std::int32_t count = 2;
    if (sections.Z)
      values[count++] = GisDimensionHasZ(dim) ? GisRawDouble(points + 16) : 0.0;
    // M follows Z in the point data when there is a Z, so it lies at byte 24 for XYZM and at byte
    // 16 for XYM.
    if (sections.M)
      values[count++] = GisDimensionHasM(dim) ? GisRawDouble(points + (GisDimensionHasZ(dim) ? 24 : 16)) : 0.0;
    else if (sections.NoDataM)
      values[count++] = NoDataMeasure;
    WriteBuffer(values, 8 * count);
    return;
  }

  // The order of the blocks is the record layout itself: parts, part types for a multipatch,
  // points, then Z and then M. Nothing in the record marks where a block starts.
  writeBytesOrZeros(*this, _shp.Parts(), _shp.PartsSize());
  if (_shp.ShapeType() == gisShapeTypeMultiPatch)
    writeBytesOrZeros(*this, _shp.PartTypes(), _shp.PartTypesSize());
  writeBytesOrZeros(*this, points, _shp.PointsSize());

  const std::int64_t valueBytes = 8 * std::int64_t(_shp.GetNumPoints());
  const auto writeSection = [this, valueBytes](double low, double high, const std::uint8_t *values) {
    const double range[2] = {low, high};
    WriteBuffer(range, sizeof range);
    writeBytesOrZeros(*this, values, valueBytes);
  };
  // A multipatch without Z still writes the section, with a 0 to 0 range and a null source that
  // writeBytesOrZeros turns into zeros.
  if (sections.Z) {
    const bool has = GisDimensionHasZ(dim);
    writeSection(has ? _shp.PointsZMin() : 0.0, has ? _shp.PointsZMax() : 0.0, has ? _shp.PointsZ() : nullptr);
  }
  if (sections.M) {
    const bool has = GisDimensionHasM(dim);
    writeSection(has ? _shp.PointsMMin() : 0.0, has ? _shp.PointsMMax() : 0.0, has ? _shp.PointsM() : nullptr);
  } else if (sections.NoDataM) {
    const double range[2] = {NoDataMeasure, NoDataMeasure};
    WriteBuffer(range, sizeof range);
    for (std::int32_t point = 0; point < _shp.GetNumPoints(); ++point)
      WriteBuffer(&NoDataMeasure, sizeof NoDataMeasure);
  }
}

// --- index file -----------------------------------------------------------------------------

TGIS_FileSHX::CursorState &TGIS_FileSHX::cursor(std::int32_t _cursor)
{
  if (_cursor < 0)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), QStringLiteral("cursor"), _cursor);
  if (std::size_t(_cursor) >= cursorState.size())
    cursorState.resize(std::size_t(_cursor) + 1);
  return cursorState[std::size_t(_cursor)];
}

void TGIS_FileSHX::CursorOpen(std::int32_t _cursor)
{
  cursor(_cursor).curInUse = true;
  ReadHeader(_cursor);
}

void TGIS_FileSHX::CursorClose(std::int32_t _cursor)
{
  if (_cursor < 0 || std::size_t(_cursor) >= cursorState.size())
    return;
  cursorState[std::size_t(_cursor)].curInUse = false;
  while (!cursorState.empty() && !cursorState.back().curInUse)
    cursorState.pop_back();
}

void TGIS_FileSHX::ReadHeader(std::int32_t _cursor)
{
  TGIS_FileSHPInternal::ReadHeader(_cursor);
  // The base call leaves the position just after the header, and ReadRecord counts entries from
  // there.
  cursor(_cursor).curPos = Position();
  // The division drops a partial entry at the end: a 120-byte file has 2 records. The count is
  // shared by all cursors and changes only when a header is read, not when WriteRecord adds
  // entries.
  FRecordsCount = std::int32_t(std::min<std::int64_t>((Size() - HeaderSize) / EntrySize, INT32_MAX));
}

const TGIS_RecordSHX &TGIS_FileSHX::ReadRecord(std::int32_t _uid, std::int32_t _cursor)
{
  CursorState &state = cursor(_cursor);
  if (_uid < 1 || _uid > FRecordsCount)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), QStringLiteral("ReadRecord"), _uid);
  std::uint8_t entry[EntrySize];
  // Records count from 1, so record 3 is at 100 + 2 * 8 = 116.
  Seek(state.curPos + std::int64_t(_uid - 1) * EntrySize, soBeginning);
  if (Read(entry, EntrySize) != EntrySize)
    RaiseBadFormat();
  // The offset is turned from words into bytes, but the length stays in words, as PositionAt
  // expects. The returned reference is overwritten by the next read on this cursor.
  state.curRec.Offset = std::int64_t(std::uint32_t(bigEndianInt32(entry))) * 2;
  state.curRec.ContentLength = bigEndianInt32(entry + 4);
  return state.curRec;
}

// Appends at the current position and stores no record number, so entries must be written in
// record order. The offset is halved into words, 128 becoming 64, and the length must match the
// one in the main file's record.
void TGIS_FileSHX::WriteRecord(std::int64_t _offset, const TGIS_RecordSHP &_value)
{
  std::uint8_t entry[EntrySize];
  setBigEndianInt32(entry, std::int32_t(std::uint32_t(_offset / 2)));
  setBigEndianInt32(entry + 4, _value.ContentLength);
  WriteBuffer(entry, EntrySize);
}
