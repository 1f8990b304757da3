#pragma once

#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisBufferedFileStream.h"
#include "gis/storage/GisDbfStructure.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

class TGIS_LayerVector;
class TGIS_Shape;

// The attribute table of a shapefile: a table file of a 32-byte header, one 32-byte descriptor
// per field, a terminator (13) and fixed-width records, each a deletion flag and the fields' texts.
// The file is bound to a vector layer it does not own: reading it creates the layer's fields and
// sets the layer's code page; writing takes the structure from the layer's fields and the values
// from its shapes. A file opened to create or append ends with the end marker (26) when it is
// destroyed, unless SkipEndMarker is set.
class TGIS_FileDBF : public TGIS_BufferedFileStream
{
public:
  static constexpr std::uint8_t EndMarker = 26;
  static constexpr std::uint8_t Terminator = 13;
  // The first byte of a record flagged deleted; a live record has a space there.
  static constexpr char DeletedFlag = '*';
  // The filler descriptor of a table without fields.
  static inline const QString DummyFieldName = QStringLiteral("_DUMMY");

  // With gisStreamRead the header (clearing the layer's fields) and the structure are read; the
  // other modes only remember the layer and the mode. A file that cannot be opened raises the
  // stream's open error; a damaged header or structure raises the wrong-format error with the path.
  // A code page named beside the table (_namedCodePage, from a .cpg file; 0 for none) takes the
  // place of the language-driver byte's, so that the field names read in it as the values do.
  TGIS_FileDBF(const QString &_path, TGIS_LayerVector *_layer, TGIS_StreamMode _mode,
               TGIS_ReadWriteEvent _onread = {}, TGIS_ReadWriteEvent _onwrite = {}, std::int32_t _namedCodePage = 0);
  ~TGIS_FileDBF() override;

  // Reads the 32-byte header at the current position and sets the layer's code page from its
  // language-driver byte (or to the named code page given at creation); the first form clears the
  // layer's fields first. A header cut short, a first byte that names no level of the format
  // (GisDbfIsKnownLevel), a header size below 33 or beyond the file, or a negative record count
  // raise the wrong-format error with the path.
  void ReadHeader();
  void ReadHeader(bool _clearLayerFields);
  // Writes the header at position 0: file code 3, today's date, the language-driver byte of the
  // layer's code page, the current counts and sizes.
  void WriteHeader();
  // Reads the field descriptors up to their terminator (13) and adds their fields to the layer,
  // names decoded in the layer's code page (a name the layer already has gets its first 9
  // characters and a two-digit hexadecimal counter). dBASE 7 tables are read with their 48-byte
  // descriptors. A field of another type letter becomes a read-only text field of its stored value,
  // or, stored in binary, is left out with a warning naming it. A character field whose decimals
  // byte holds the high byte of its width (Clipper, FoxPro) is read that wide where the record size
  // agrees with that reading and not with the plain one; a record size agreeing with neither, or
  // smaller than the fields, is noted in DamageNote (the fields outside the records read as no
  // value).
  void ReadStructure();
  // Writes a descriptor for every field that is neither deleted nor temporary (a _DUMMY filler when
  // there is none) and the terminator. A header or record longer than 65,535 bytes is refused
  // before anything is written.
  void WriteStructure();
  // Copies this file's header values into the other file's header (nothing is written).
  void CopyHeader(TGIS_FileDBF &_file) const;

  // The value of a field of a record (from 1), by name when it is not empty, else by index. Records
  // outside 1 to RecordsCount, unknown fields and fields not in the file give an unassigned value.
  // A record cut off by the end of the file raises the wrong-format error; other failures raise the
  // field-does-not-exist error naming the field.
  Variant GetField(std::int32_t _uid, const QString &_field, std::int32_t _id);
  // Appends the record of a shape: its value of every field that is neither deleted nor temporary.
  // A number whose integer part does not fit its field raises the write error with the layer's
  // path, the field and the value (GisDbfValues.h), before any byte of the record is written.
  void AddRecord(TGIS_Shape &_shape);
  // Writes one field value at the stream's current position, in the layer's code page.
  void WriteRecord(TGIS_Stream &_file, const Variant &_value, TGIS_FieldType _type, std::int32_t _size,
                   std::int32_t _decimal, std::int32_t _binary, const QString &_name = {});
  // Appends every record of this file that is not flagged deleted to the stream, in the structure
  // of the layer's fields.
  void CopyRecords(TStream *_file, TGIS_LayerVector *_layer);

  std::int32_t RecordsCount() const { return fileHeader.RecordsCount; }
  // Whether a record (from 1) is flagged deleted (its first byte "*"): such a record is no row of
  // the table, as dBASE and GDAL read it. False outside 1 to RecordsCount and beyond the end of a
  // table cut short. The flags are read a block of records at a time and kept.
  bool IsRecordDeleted(std::int32_t _uid);
  // What of the table's structure could not be read as it is written (its record size agreeing
  // with no reading of its field widths), naming the file; empty for a sound table. Logged once
  // when the structure is read.
  const QString &DamageNote() const { return damageNote; }
  const T_FileHeader &FileHeader() const { return fileHeader; }
  // Appends the end marker now and writes every pending byte, raising the write error when the
  // disk refuses them; none is added when the file is destroyed.
  void WriteEndMarker();
  bool SkipEndMarker() const { return skipEndMarkerFlag; }
  void SetSkipEndMarker(bool value) { skipEndMarkerFlag = value; }

private:
  [[noreturn]] void raiseBadFormat() const;
  void noteDamage(const QString &_note);
  // The record's bytes, read once per record.
  const QByteArray &recordBytes(std::int32_t _uid);
  Variant readField(std::int32_t _uid, std::int32_t _index);
  // Appends the texts of a record in the layer's field order to the buffer.
  void appendRecordTexts(QByteArray &_record, TGIS_LayerVector *_layer,
                         const std::function<Variant(const TGIS_FieldInfo &)> &_valueOf);
  bool exportable(const TGIS_FieldInfo &_field) const { return !_field.Deleted() && !_field.Temporary(); }

  TGIS_LayerVector *FLayer;
  bool writemode;
  bool appendmode;
  bool skipEndMarkerFlag = false;
  std::int32_t namedCodePage = 0;
  T_FileHeader fileHeader;
  std::int32_t lastUid = -1;
  QByteArray lastRecord;
  // lastRecord holds the record of lastUid.
  bool lastRecordRead = false;
  std::vector<Variant> fetchedFields;
  std::vector<bool> fetchedSet;
  // The byte offset inside a record of each layer field that is in the file, -1 for the others;
  // taken from the file's own descriptors, so a descriptor the layer did not add moves nothing.
  std::vector<std::int32_t> offsetFields;
  QString damageNote;
  // The deletion flags, read on demand in blocks of DeletionBlockRecords records (an empty block is
  // not read yet); readableRecords is the number of records the file holds, -1 until first asked.
  static constexpr std::int32_t DeletionBlockRecords = 4096;
  std::int32_t readableRecords = -1;
  std::vector<std::vector<bool>> deletionBlocks;
};
