#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisBufferedFileStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TGIS_Shape;

// The main (.shp) and index (.shx) files of a shapefile. Both start with the same 100-byte header;
// the main file then holds variable-length records (an 8-byte header, the type code, the geometry
// block), the index file one 8-byte entry per record. The words the format declares big-endian
// (file code, unused words, file length, record number, content length, index offset and length)
// are byte-swapped here; everything else is little-endian. Lengths and offsets in the files count
// 16-bit words.

// A main-file record as read or to be written.
struct TGIS_RecordSHP
{
  std::int32_t RecordNumber = 0;
  // In words, without the 8-byte record header.
  std::int32_t ContentLength = 0;
  TGIS_ShapeType ShapeType = gisShapeTypeUnknown;
  // The raw type code read.
  std::int32_t ShapeTypeEx = 0;
  TGIS_DimensionType Dimension = gisDimensionUnknown;
};

// An index entry: where a record starts in the main file (in bytes once read) and its length.
struct TGIS_RecordSHX
{
  std::int64_t Offset = 0;
  // In words.
  std::int32_t ContentLength = 0;
};

// The header both files share and their cursors.
class TGIS_FileSHPInternal : public TGIS_BufferedFileStream
{
public:
  static constexpr std::int32_t HeaderSize = 100;

  TGIS_FileSHPInternal(const QString &_path, TGIS_StreamMode _mode, TGIS_ReadWriteEvent _onread = {},
                       TGIS_ReadWriteEvent _onwrite = {});

  // --- virtual operations, in slot order ------------------------------------------------
  virtual void CursorOpen(std::int32_t _cursor) = 0;
  virtual void CursorClose(std::int32_t _cursor) = 0;
  // Reads the header from position 0 (the cursor plays no part); the position is then 100. A file
  // shorter than the header raises the wrong-format error with the path.
  virtual void ReadHeader(std::int32_t _cursor);

  // Writes the header at position 0, FileLength taken from the stream's current size.
  void WriteHeader();
  TGIS_Extent3D ReadExtent() const { return Extent; }
  void WriteExtent(const TGIS_Extent3D &_value) { Extent = _value; }
  static std::int32_t ShapeTypeToInt(TGIS_ShapeType _kind, TGIS_DimensionType _dim);

  const QString &FilePath() const { return Path(); }

  // The header: stored as read and written as held (the file length in bytes).
  std::int32_t FileCode = 9994;
  std::int32_t Unused1 = 0;
  std::int32_t Unused2 = 0;
  std::int32_t Unused3 = 0;
  std::int32_t Unused4 = 0;
  std::int32_t Unused5 = 0;
  std::int64_t FileLength = 0;
  std::int32_t Version = 1000;
  std::int32_t ShapeType = 0;
  TGIS_Extent3D Extent{0, 0, 0, 0, 0, 0, 0, 0};

protected:
  // The wrong-format error naming this file.
  [[noreturn]] void RaiseBadFormat() const;
};

// The main file: records read on numbered cursors, each keeping the last body it read.
class TGIS_FileSHP : public TGIS_FileSHPInternal
{
public:
  // Largest body a record may have, in bytes after the type code.
  static constexpr std::int64_t MaxBodySize = 0x7FFFFFF;

  using TGIS_FileSHPInternal::TGIS_FileSHPInternal;
  ~TGIS_FileSHP() override;

  // Makes room for the cursor number, marks it in use and reads the header.
  void CursorOpen(std::int32_t _cursor) override;
  // Frees the cursor and drops free cursors from the end.
  void CursorClose(std::int32_t _cursor) override;

  // Positions at the record an index entry names, after checking that the whole record lies inside
  // this file (the wrong-format error otherwise).
  void PositionAt(const TGIS_RecordSHX &_entry);
  // Reads the record header and type code at the current position into the cursor's record.
  const TGIS_RecordSHP &ReadRecord(std::int32_t _cursor);
  // Reads the rest of the current record into the cursor's buffer: the bytes after the type code,
  // or an empty span for a record without geometry (content length 2). A length outside 2 words to
  // the largest body, or a body running past the end of the file, raises the wrong-format error.
  // The bytes stay valid until the next ReadOffset on the same cursor.
  std::span<const std::uint8_t> ReadOffset(std::int32_t _cursor);
  // The capacity of a cursor's body buffer (grows in whole 64 KiB steps, never shrinks).
  std::int64_t CursorBufferSize(std::int32_t _cursor) const;

  // Writes the record header and the type code of the record's kind and dimension.
  void WriteRecord(const TGIS_RecordSHP &_value);
  // Writes a whole record without geometry: its header and the null type code (content length 2).
  void WriteNullRecord(std::int32_t _recordNumber);
  // The content length in words of a record without geometry.
  static constexpr std::int32_t NullContentLength = 2;
  // The measure written where a record's layout has an M value the shape lacks: readers take any
  // value below -1e38 for "no data", so an XYZ shape reads back without measures.
  static constexpr double NoDataMeasure = -1.0e39;
  // Writes a shape's geometry blocks as the record body after the type code. Kinds without a record
  // layout (complex, null, unknown) and empty shapes raise the wrong-shape error, writing nothing.
  void WriteGeometry(const TGIS_Shape &_shp);
  // The content length in words of the record WriteGeometry writes for a shape (type code included).
  static std::int32_t ContentLengthOf(const TGIS_Shape &_shp);

private:
  struct CursorState
  {
    bool curInUse = false;
    TGIS_RecordSHP curRec;
    std::unique_ptr<std::uint8_t[]> curBuf;
    std::int64_t curBufSize = 0;
  };
  CursorState &cursor(std::int32_t _cursor);

  std::vector<CursorState> cursorState;
};

// The index file: one entry per record.
class TGIS_FileSHX : public TGIS_FileSHPInternal
{
public:
  static constexpr std::int32_t EntrySize = 8;

  using TGIS_FileSHPInternal::TGIS_FileSHPInternal;

  void CursorOpen(std::int32_t _cursor) override;
  void CursorClose(std::int32_t _cursor) override;
  // Reads the header; entries start after it and RecordsCount becomes (size - 100) / 8.
  void ReadHeader(std::int32_t _cursor) override;

  // The entry of a record (from 1) with its offset in bytes; the caller keeps the record within 1
  // to RecordsCount (the bad-call error otherwise). An entry cut off by the end of the file raises
  // the wrong-format error.
  const TGIS_RecordSHX &ReadRecord(std::int32_t _uid, std::int32_t _cursor);
  // Writes the entry of a record that starts at byte _offset of the main file.
  void WriteRecord(std::int64_t _offset, const TGIS_RecordSHP &_value);

  std::int32_t RecordsCount() const { return FRecordsCount; }

private:
  struct CursorState
  {
    bool curInUse = false;
    TGIS_RecordSHX curRec;
    std::int64_t curPos = HeaderSize;
  };
  CursorState &cursor(std::int32_t _cursor);

  std::vector<CursorState> cursorState;
  std::int32_t FRecordsCount = 0;
};
