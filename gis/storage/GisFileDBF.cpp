/*
 * Moves table records between a file and the fields of a bound layer. On reading, the header sets
 * the layer's code page, the descriptors create its fields and fix offsetFields, and GetField then
 * goes through readField and recordBytes to the bytes of one record at a time. On writing,
 * WriteStructure and appendRecordTexts walk the fields in the same order under the same exportable
 * rule, which is what keeps records and descriptors aligned. Sizes and the record count gather in
 * fileHeader as structure and records are written, so WriteHeader has to run again after them for
 * the file to hold the final values.
 */
#include "gis/storage/GisFileDBF.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/storage/GisDbfLanguageDriver.h"
#include "gis/storage/GisDbfValues.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>

namespace {

// Header and record sizes are stored as unsigned 16-bit numbers; WriteStructure checks against
// this before its casts, which would otherwise wrap.
constexpr std::int64_t MaxSize16 = 65535;

// "POPULATION" with counter 1 gives "POPULATIO01", and with 255 "POPULATIOff": at most 11
// characters. Two hexadecimal digits are why ReadStructure stops trying at 255.
QString alternativeFieldName(const QString &name, int counter)
{
  return name.left(9) + QStringLiteral("%1").arg(counter, 2, 16, QLatin1Char('0'));
}

// The layout as the file stores it, for reading. Writing takes NewWidth and NewDecimal instead
// (appendRecordTexts), so a changed field is still read at its old width.
TGIS_DbfFieldFormat formatOf(const TGIS_FieldInfo &field)
{
  return TGIS_DbfFieldFormat{field.FieldType(), field.Width(), field.Decimal(), field.Binary()};
}

} // namespace

TGIS_FileDBF::TGIS_FileDBF(const QString &_path, TGIS_LayerVector *_layer, TGIS_StreamMode _mode,
                           TGIS_ReadWriteEvent _onread, TGIS_ReadWriteEvent _onwrite, std::int32_t _namedCodePage)
    : TGIS_BufferedFileStream(_path, _mode, std::move(_onread), std::move(_onwrite)), FLayer(_layer),
      writemode(_mode == gisStreamCreate), appendmode(_mode == gisStreamAppend), namedCodePage(_namedCodePage)
{
  // The order matters: ReadStructure needs the header's size and level, and decodes names in the
  // code page that ReadHeader gives the layer.
  if (_mode == gisStreamRead) {
    ReadHeader();
    ReadStructure();
  }
  // Sized only now because ReadStructure adds the layer's fields; GetField enlarges both caches if
  // the layer gains more later.
  const std::size_t fields = FLayer ? FLayer->Fields().size() : 0;
  fetchedFields.assign(fields, Variant());
  fetchedSet.assign(fields, false);
}

TGIS_FileDBF::~TGIS_FileDBF()
{
  if ((writemode || appendmode) && !skipEndMarkerFlag) {
    try {
      Seek(0, soEnd);
      WriteBuffer(&EndMarker, 1);
    } catch (const Exception &) {
      // A destructor cannot report: the table without its end marker still reads.
    }
  }
}

// The flag is set between the two steps on purpose. If adding the marker raises, the destructor
// still tries; once it is added, a failure while flushing does not lead to a second one. The last
// seek moves nothing and is there to send the buffered bytes to the file.
void TGIS_FileDBF::WriteEndMarker()
{
  Seek(0, soEnd);
  WriteBuffer(&EndMarker, 1);
  skipEndMarkerFlag = true;
  Seek(0, soCurrent);
}

void TGIS_FileDBF::raiseBadFormat() const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), Path(), 0);
}

void TGIS_FileDBF::ReadHeader()
{
  ReadHeader(true);
}

// fileHeader is replaced only after every check has passed, so a refused header leaves the
// previous values. The layer's fields, when they are to be cleared, are gone by then.
void TGIS_FileDBF::ReadHeader(bool _clearLayerFields)
{
  if (FLayer && _clearLayerFields)
    FLayer->ClearFields();
  std::uint8_t bytes[T_FileHeader::Size];
  if (Read(bytes, T_FileHeader::Size) != T_FileHeader::Size)
    raiseBadFormat();
  const T_FileHeader header = T_FileHeader::Decode(bytes);
  // A file whose first byte names no level of the format is no table (an HTML page saved as .dbf
  // would otherwise give hundreds of invented fields). The reason on the message's own line: the
  // program's log takes messages of one line.
  if (!GisDbfIsKnownLevel(header.FileCode))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT) +
                             QStringLiteral(": its first byte, 0x%1, names no level of the dBASE table format")
                                 .arg(QString::number(header.FileCode, 16).toUpper().rightJustified(2, QLatin1Char('0'))),
                         Path(), 0);
  if (header.HeaderSize < T_FileHeader::MinHeaderSize || header.HeaderSize > Size() || header.RecordsCount < 0)
    raiseBadFormat();
  fileHeader = header;
  if (FLayer)
    FLayer->SetCodePage(namedCodePage != 0 ? namedCodePage : GisDbfLanguageDriverToCodePage(fileHeader.CodePage));
}

void TGIS_FileDBF::WriteHeader()
{
  // Without a layer the language-driver byte is 0.
  fileHeader.CodePage = FLayer ? GisCodePageToDbfLanguageDriver(FLayer->CodePage()) : 0;
  fileHeader.FileCode = 3;
  const QDate today = QDate::currentDate();
  // The year is stored as years since 1900 in one byte: 2024 becomes 124.
  fileHeader.Year = std::uint8_t((today.year() - 1900) & 0xFF);
  fileHeader.Month = std::uint8_t(today.month());
  fileHeader.Day = std::uint8_t(today.day());
  std::uint8_t bytes[T_FileHeader::Size];
  fileHeader.Encode(bytes);
  // The write leaves the position just behind the header, where WriteStructure expects to start.
  // After records have been added the position is no longer at the end, which AddRecord checks
  // for.
  Seek(0, soBeginning);
  WriteBuffer(bytes, T_FileHeader::Size);
}

// Works in two passes: all descriptors are collected first, because how wide a character field is
// can be decided only from the sum of all widths; then the fields are added to the layer.
void TGIS_FileDBF::ReadStructure()
{
  offsetFields.clear();
  damageNote.clear();
  const bool level7 = GisDbfIsLevel7(fileHeader.FileCode);
  const std::int32_t descriptorSize = level7 ? T_DbfFieldRead::Level7Size : T_FieldDescriptor::Size;
  // A dBASE 7 header too short for its driver's name holds no descriptor.
  if (level7 && fileHeader.HeaderSize >= T_DbfFieldRead::Level7HeaderSize)
    Seek(T_DbfFieldRead::Level7HeaderSize, soBeginning);
  const std::int32_t codePage = FLayer ? FLayer->CodePage() : 0;

  std::vector<T_DbfFieldRead> descriptors;
  std::vector<QString> names;
  std::uint8_t bytes[T_DbfFieldRead::Level7Size];
  // A descriptor has to fit whole inside the header. With 32-byte descriptors and a header of 97
  // bytes, those at 32 and 64 are read, and at 96 the loop ends without needing the terminator.
  while (Position() + descriptorSize <= fileHeader.HeaderSize) {
    // The terminator ends the descriptors: what lies after it up to the records (a Visual FoxPro
    // table's 263-byte database-container path) is no field.
    if (Read(bytes, 1) != 1 || bytes[0] == Terminator)
      break;
    if (Read(bytes + 1, descriptorSize - 1) != descriptorSize - 1)
      break;
    const T_DbfFieldRead descriptor = T_DbfFieldRead::Decode(bytes, level7);
    QString name = descriptor.NameText(codePage);
    // An empty name ends the list just as the terminator does; the descriptors read so far are
    // kept.
    if (name.isEmpty())
      break;
    descriptors.push_back(descriptor);
    names.push_back(std::move(name));
  }

  // Clipper and FoxPro keep the high byte of a character field's width in its decimals byte; the
  // record size tells which reading the table was written with.
  std::int64_t plainSize = 0;
  // For example, a single character field with width byte 44 and decimals byte 1 is 44 bytes
  // plainly and 1 * 256 + 44 = 300 widely. A record size of 301 leaves 300 for fields, so the wide
  // reading is taken.
  std::int64_t wideSize = 0;
  for (const T_DbfFieldRead &descriptor : descriptors) {
    plainSize += descriptor.Width;
    wideSize += descriptor.WideWidth();
  }
  // The deletion flag takes the first byte of each record and belongs to no field.
  const std::int64_t fieldsSize = std::int64_t(fileHeader.RecordSize) - 1;
  const bool wide = wideSize != plainSize && wideSize == fieldsSize;
  const std::int64_t takenSize = wide ? wideSize : plainSize;
  // Only records can be misread: a table without any is sound whatever its record size says.
  if (fileHeader.RecordsCount > 0) {
    const QString file = QFileInfo(Path()).fileName();
    // The first case is two possible readings with neither matching; the second is a chosen
    // reading too long for the record. Where both readings are equal and shorter than the record,
    // the spare bytes pass without a note.
    if (wideSize != plainSize && !wide && plainSize != fieldsSize)
      noteDamage(QStringLiteral("\"%1\" gives records of %2 bytes, but its fields take %3 bytes, or %4 with the "
                                "high bytes of its widths")
                     .arg(file)
                     .arg(fileHeader.RecordSize)
                     .arg(plainSize + 1)
                     .arg(wideSize + 1));
    else if (takenSize > fieldsSize)
      noteDamage(QStringLiteral("\"%1\" gives records of %2 bytes, but its fields take %3 bytes")
                     .arg(file)
                     .arg(fileHeader.RecordSize)
                     .arg(takenSize + 1));
  }

  // Counts every descriptor's width, also for fields that are left out or not added, so that those
  // after them keep their true place.
  std::int32_t offset = 0;
  for (std::size_t at = 0; at < descriptors.size(); ++at) {
    const T_DbfFieldRead &descriptor = descriptors[at];
    const QString &name = names[at];
    const std::int32_t width = wide ? descriptor.WideWidth() : descriptor.Width;
    // In the wide reading the decimals byte of a character field was part of its width and must
    // not count as decimals too.
    const std::int32_t decimal = wide && descriptor.FieldType == 'C' ? 0 : descriptor.Decimal;
    // A field the records cannot hold (their size says less than the fields take) reads as no
    // value; the damage was noted.
    const bool inRecord = offset + width <= fieldsSize;
    std::optional<TGIS_FieldType> type = GisDbfFieldTypeOfLetter(descriptor.FieldType);
    // A field of another kind must not cost the reader the whole layer: one with a text form is
    // shown, read-only, as the text it stores; one without is left out. The file is only read, so
    // nothing of either is lost.
    const bool foreign = !type;
    if (foreign && !GisDbfForeignFieldHasText(descriptor.FieldType, width)) {
      qCWarning(GisLog).noquote() << QStringLiteral("Field \"%1\" of type %2 in \"%3\" has no text form and is not shown")
                                         .arg(name, QString(QLatin1Char(descriptor.FieldType)), Path());
      offset += width;
      continue;
    }
    if (foreign)
      type = gisFieldTypeString;
    if (FLayer) {
      QString free = name;
      if (FLayer->FindFieldInternal(free) >= 0) {
        // If all 255 alternatives are taken, the name stays empty and the field is not added, but
        // its width still moves the offset below.
        free.clear();
        for (int counter = 1; counter <= 255 && free.isEmpty(); ++counter)
          if (const QString candidate = alternativeFieldName(name, counter); FLayer->FindFieldInternal(candidate) < 0)
            free = candidate;
      }
      if (!free.isEmpty()) {
        FLayer->AddFieldInternal(free, *type, width, decimal);
        const std::size_t index = FLayer->Fields().size() - 1;
        if (foreign)
          FLayer->FieldInfo(std::int32_t(index))->SetReadOnly(true);
        // Layer fields that existed before this one and do not come from the file get -1, which
        // readField answers with an unassigned value.
        offsetFields.resize(index + 1, -1);
        offsetFields[index] = inRecord ? offset : -1;
      }
    }
    offset += width;
  }
  if (FLayer) {
    // The filler is marked deleted so that it is not exported as a real field; WriteStructure
    // makes a new one if nothing else is left.
    const std::int32_t dummy = FLayer->FindFieldInternal(DummyFieldName);
    if (dummy >= 0)
      FLayer->FieldInfo(dummy)->SetDeleted(true);
  }
}

void TGIS_FileDBF::noteDamage(const QString &_note)
{
  damageNote = damageNote.isEmpty() ? _note : damageNote + QStringLiteral("; ") + _note;
  qCWarning(GisLog).noquote() << QStringLiteral("%1 (%2)").arg(_note, GisPathForDisplay(Path()));
}

// Must be called with the position just behind the header, since the header size is worked out
// from it. The sizes reach fileHeader only after the descriptors are written, and the file only
// with the next WriteHeader.
void TGIS_FileDBF::WriteStructure()
{
  std::vector<T_FieldDescriptor> descriptors;
  offsetFields.clear();
  // Starts at 1 for the deletion flag, while offsets are counted without it. Fields of 10 and 8
  // bytes get offsets 0 and 10 and a record size of 19; readField adds the 1 back.
  std::int64_t recordSize = 1;
  if (FLayer) {
    const auto count = std::int32_t(FLayer->Fields().size());
    for (std::int32_t index = 0; index < count; ++index)
      if (FLayer->FieldInfo(index)->ExportName() == DummyFieldName)
        FLayer->FieldInfo(index)->SetDeleted(true);
    offsetFields.assign(std::size_t(count), -1);
    for (std::int32_t index = 0; index < count; ++index) {
      TGIS_FieldInfo &field = *FLayer->FieldInfo(index);
      if (!exportable(field))
        continue;
      const T_FieldDescriptor descriptor = GisDbfDescriptorForField(field, FLayer->CodePage());
      // A zero type letter means that no descriptor could be made for the field, so the write
      // stops here, before any descriptor reaches the file.
      if (descriptor.FieldType == '\0')
        throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGFIELD), field.NewName(), 0);
      offsetFields[std::size_t(index)] = std::int32_t(recordSize - 1);
      recordSize += descriptor.RecordBytes();
      descriptors.push_back(descriptor);
    }
  }
  // The filler's single byte is matched by the one space appendRecordTexts adds when no field is
  // exportable; the two have to change together.
  if (descriptors.empty()) {
    T_FieldDescriptor dummy;
    dummy.SetNameText(DummyFieldName);
    dummy.FieldType = 'C';
    dummy.Width = 1;
    descriptors.push_back(dummy);
    recordSize += 1;
  }
  // The last 1 is the terminator. Starting at position 32, 2,046 fields give 65,505 bytes and fit,
  // while 2,047 give 65,537 and are refused.
  const std::int64_t headerSize = Position() + T_FieldDescriptor::Size * std::int64_t(descriptors.size()) + 1;
  if (headerSize > MaxSize16 || recordSize > MaxSize16)
    throw EGIS_Exception(
        GisLocalizedText(GIS_RS_ERR_FILEWRITE),
        Exception(QStringLiteral("The table's header would take %1 bytes and each record %2 bytes; at most 65,535 "
                                 "bytes fit")
                      .arg(headerSize)
                      .arg(recordSize)),
        Path(), 0);

  QByteArray bytes(qsizetype(T_FieldDescriptor::Size * descriptors.size() + 1), '\0');
  auto *at = reinterpret_cast<std::uint8_t *>(bytes.data());
  for (const T_FieldDescriptor &descriptor : descriptors) {
    descriptor.Encode(at);
    at += T_FieldDescriptor::Size;
  }
  *at = Terminator;
  WriteBuffer(bytes.constData(), bytes.size());
  fileHeader.RecordSize = std::uint16_t(recordSize);
  fileHeader.HeaderSize = std::uint16_t(Position());
}

void TGIS_FileDBF::CopyHeader(TGIS_FileDBF &_file) const
{
  _file.fileHeader = fileHeader;
}

// The buffer is taken to belong to lastUid, so a caller has to set that first, as GetField does.
// The reference returned is good only until another record is read into the same buffer.
const QByteArray &TGIS_FileDBF::recordBytes(std::int32_t _uid)
{
  if (_uid == lastUid && lastRecordRead)
    return lastRecord;
  // Records count from 1: with a header of 97 bytes and records of 19, record 3 starts at 97 + 2 *
  // 19 = 135. The 64-bit arithmetic keeps large tables from overflowing.
  const std::int64_t at = std::int64_t(fileHeader.HeaderSize) + std::int64_t(_uid - 1) * fileHeader.RecordSize;
  // One buffer for every record: reading a table record by record allocates nothing.
  if (lastRecord.size() != fileHeader.RecordSize)
    lastRecord = QByteArray(fileHeader.RecordSize, Qt::Uninitialized);
  // Cleared before the read, so that a read that fails halfway does not leave a partly filled
  // buffer passing for the record.
  lastRecordRead = false;
  Seek(at, soBeginning);
  if (Read(lastRecord.data(), std::int32_t(lastRecord.size())) != lastRecord.size())
    raiseBadFormat();
  lastRecordRead = true;
  return lastRecord;
}

bool TGIS_FileDBF::IsRecordDeleted(std::int32_t _uid)
{
  if (_uid < 1 || _uid > fileHeader.RecordsCount || fileHeader.RecordSize == 0)
    return false;
  if (readableRecords < 0) {
    // Records beyond the end of a table cut short have no flag to read.
    const std::int64_t inFile = (Size() - std::int64_t(fileHeader.HeaderSize)) / fileHeader.RecordSize;
    // Whole records only: one cut off in its middle counts as beyond the end and is reported as
    // not deleted. The clamp keeps bytes after the last declared record, such as the end marker,
    // from counting. The number is worked out once and not renewed.
    readableRecords = std::int32_t(std::clamp<std::int64_t>(inFile, 0, fileHeader.RecordsCount));
    // Rounded up, so that a last, partly filled block gets its place: 10,000 records make 3
    // blocks.
    deletionBlocks.assign(std::size_t((readableRecords + DeletionBlockRecords - 1) / DeletionBlockRecords), {});
  }
  if (_uid > readableRecords)
    return false;
  // Record 5000 falls in block 1, which covers records 4097 to 8192, at index 903.
  const std::int32_t block = (_uid - 1) / DeletionBlockRecords;
  std::vector<bool> &flags = deletionBlocks[std::size_t(block)];
  if (flags.empty()) {
    // The flags of a block of records at once, each the first byte of its record: a search reads
    // them once per opening, not once per record it meets.
    const std::int32_t first = block * DeletionBlockRecords + 1;
    const std::int32_t last = std::min(first + DeletionBlockRecords - 1, readableRecords);
    flags.assign(std::size_t(last - first + 1), false);
    for (std::int32_t uid = first; uid <= last; ++uid) {
      // This moves the stream's position, so code that reads or writes afterwards has to seek for
      // itself, as recordBytes does. A flag that cannot be read leaves its record as not deleted.
      Seek(std::int64_t(fileHeader.HeaderSize) + std::int64_t(uid - 1) * fileHeader.RecordSize, soBeginning);
      char flag = ' ';
      if (Read(&flag, 1) == 1 && flag == DeletedFlag)
        flags[std::size_t(uid - first)] = true;
    }
  }
  return flags[std::size_t((_uid - 1) % DeletionBlockRecords)];
}

// Relies on GetField having checked the layer and the record number.
Variant TGIS_FileDBF::readField(std::int32_t _uid, std::int32_t _index)
{
  const std::size_t index = std::size_t(_index);
  if (index >= offsetFields.size() || offsetFields[index] < 0)
    return Variant();
  const TGIS_FieldInfo &field = *FLayer->Fields()[index];
  const TGIS_DbfFieldFormat format = formatOf(field);
  const QByteArray &record = recordBytes(_uid);
  const std::int64_t start = 1 + std::int64_t(offsetFields[index]);
  // A field reaching past its record raises instead of reading beyond the buffer.
  if (start + format.RecordWidth() > record.size())
    raiseBadFormat();
  return GisDbfValueFromBytes(record.constData() + start, format, FLayer->CodePage());
}

// Each value is decoded once per record: fetchedSet tells which entries of fetchedFields belong to
// lastUid. Asking field by field within one record is therefore cheap, while going back and forth
// between records reads them again.
Variant TGIS_FileDBF::GetField(std::int32_t _uid, const QString &_field, std::int32_t _id)
{
  if (_uid < 1 || _uid > fileHeader.RecordsCount || !FLayer)
    return Variant();
  SetCodePage(FLayer->CodePage());
  SetOutCodePage(FLayer->OutCodePage());
  // Both caches have to be dropped together, or a value or the bytes of the previous record would
  // be returned for this one.
  if (_uid != lastUid) {
    std::fill(fetchedSet.begin(), fetchedSet.end(), false);
    lastUid = _uid;
    lastRecordRead = false;
  }
  if (fetchedFields.size() < FLayer->Fields().size()) {
    fetchedFields.resize(FLayer->Fields().size());
    fetchedSet.resize(FLayer->Fields().size(), false);
  }
  try {
    const std::int32_t index = _field.isEmpty() ? _id : FLayer->FindFieldInternal(_field);
    if (index < 0 || std::size_t(index) >= fetchedFields.size())
      return Variant();
    if (fetchedSet[std::size_t(index)])
      return fetchedFields[std::size_t(index)];
    Variant value = readField(_uid, index);
    // Stored only after a successful read, so a field that raised is tried again on the next call.
    fetchedFields[std::size_t(index)] = value;
    fetchedSet[std::size_t(index)] = true;
    return value;
  } catch (const EGIS_Exception &e) {
    // An error whose message begins with this number goes on unchanged; the others are wrapped in
    // the field error, with the original as its cause.
    if (e.Message().startsWith(QLatin1String("0034 ")))
      throw;
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FIELDNOEXIST), e, _field, 0);
  } catch (const Exception &e) {
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FIELDNOEXIST), e, _field, 0);
  }
}

void TGIS_FileDBF::WriteRecord(TGIS_Stream &_file, const Variant &_value, TGIS_FieldType _type, std::int32_t _size,
                               std::int32_t _decimal, std::int32_t _binary, const QString &_name)
{
  // The target stream takes over the layer's code pages; without a layer the value is written in
  // the code page the stream already has.
  if (FLayer) {
    _file.SetCodePage(FLayer->CodePage());
    _file.SetOutCodePage(FLayer->OutCodePage());
  }
  const QByteArray bytes =
      GisDbfValueBytes(_value, TGIS_DbfFieldFormat{_type, _size, _decimal, _binary}, _file.CodePage(), _name);
  _file.WriteBuffer(bytes.constData(), bytes.size());
}

// The fields come from _layer, but the code page and the path in errors come from this file's own
// layer; in CopyRecords the two can differ. The texts are joined without separators, so each has
// to fill its field's width exactly.
void TGIS_FileDBF::appendRecordTexts(QByteArray &_record, TGIS_LayerVector *_layer,
                                     const std::function<Variant(const TGIS_FieldInfo &)> &_valueOf)
{
  const std::int32_t codePage = FLayer ? FLayer->CodePage() : 0;
  bool any = false;
  for (const auto &field : _layer->Fields()) {
    if (!exportable(*field))
      continue;
    any = true;
    const Variant value = _valueOf(*field);
    // Errors that are already EGIS_Exception pass as they are; other kinds gain the write error
    // and a path.
    try {
      _record += GisDbfValueBytes(
          value, TGIS_DbfFieldFormat{field->FieldType(), field->NewWidth(), field->NewDecimal(), field->Binary()},
          codePage, field->NewName());
    } catch (const EGIS_Exception &) {
      throw;
    } catch (const Exception &e) {
      // A value the table cannot hold stops the write, naming the layer the user saves.
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), e, FLayer ? FLayer->Path() : Path(), 0);
    }
  }
  if (!any)
    _record += ' ';
}

void TGIS_FileDBF::AddRecord(TGIS_Shape &_shape)
{
  if (!FLayer)
    return;
  SetCodePage(FLayer->CodePage());
  SetOutCodePage(FLayer->OutCodePage());
  // The space marks a live record. The whole record is built before anything is written, so a
  // value that raises leaves the file and the count as they were.
  QByteArray record(1, ' ');
  appendRecordTexts(record, FLayer, [&_shape](const TGIS_FieldInfo &field) { return _shape.GetFieldEx(field.NewName()); });
  // Records written one after another are already at the end; a seek would send the buffered
  // record to the file, one system call per record.
  if (Position() != Size())
    Seek(0, soEnd);
  WriteBuffer(record.constData(), record.size());
  // Counted only after the write succeeded, and only in memory until WriteHeader runs.
  ++fileHeader.RecordsCount;
}

// Values pass through GetField and are encoded anew, so the target may have other widths than this
// file. Neither file's record count is changed here, and a value that raises leaves the records
// already copied in the stream.
void TGIS_FileDBF::CopyRecords(TStream *_file, TGIS_LayerVector *_layer)
{
  if (!_file || !_layer)
    return;
  _file->Seek(0, soEnd);
  for (std::int32_t uid = 1; uid <= fileHeader.RecordsCount; ++uid) {
    // A deleted record is left behind, as dBASE's pack does.
    if (IsRecordDeleted(uid))
      continue;
    QByteArray record(1, ' ');
    appendRecordTexts(record, _layer, [this, uid](const TGIS_FieldInfo &field) { return GetField(uid, field.NewName(), 0); });
    _file->WriteBuffer(record.constData(), record.size());
  }
}
