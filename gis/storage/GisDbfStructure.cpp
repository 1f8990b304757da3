#include "gis/storage/GisDbfStructure.h"

#include "gis/core/GisCodePages.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
T valueAt(const std::uint8_t *bytes, std::size_t offset)
{
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <typename T>
void putAt(std::uint8_t *bytes, std::size_t offset, const T &value)
{
  std::memcpy(bytes + offset, &value, sizeof value);
}

struct FieldLetter
{
  char Letter;
  TGIS_FieldType Type;
};

constexpr FieldLetter fieldLetters[] = {
    {'C', gisFieldTypeString}, {'N', gisFieldTypeNumber}, {'F', gisFieldTypeFloat},
    {'L', gisFieldTypeBoolean}, {'D', gisFieldTypeDate},
};

// Letters of fields stored in binary: integers, auto-increments, date-times, timestamps, doubles,
// currencies, null flags, blobs and variable binaries.
constexpr char binaryFieldLetters[] = {'I', '+', 'T', '@', 'O', 'Y', '0', 'W', 'Q'};
// Letters of block numbers of a side file, in text when 10 wide.
constexpr char blockNumberFieldLetters[] = {'M', 'G', 'P', 'B'};
constexpr int textBlockNumberWidth = 10;

// Numbers are written up to 20 wide, or as wide as the field was declared where that is wider (a
// file another program wrote, or a field made so wide), up to 254. A field narrowed to that gives
// up decimals before integer digits: a value that loses decimals is rounded, one that loses
// integer digits would be lost.
constexpr int NumberWidthLimit = 20;
// The widest character field the width and decimals bytes together can give.
constexpr int WideTextWidthLimit = 0xFFFF;

void FitNumberWidth(TGIS_FieldInfo &field)
{
  const int limit = std::max(NumberWidthLimit, std::min(field.Width(), GisDbfFieldWidthLimit));
  const int width = std::max(field.NewWidth(), 0);
  if (width <= limit) {
    field.SetNewWidth(width);
    return;
  }
  const int decimals = std::max(field.NewDecimal(), 0);
  const int integerDigits = decimals > 0 ? width - decimals - 1 : width;
  field.SetNewWidth(limit);
  field.SetNewDecimal(integerDigits >= limit - 1 ? 0 : std::min(decimals, limit - integerDigits - 1));
}

char letterOf(TGIS_FieldType type)
{
  for (const FieldLetter &entry : fieldLetters)
    if (entry.Type == type)
      return entry.Letter;
  return '\0';
}

} // namespace

T_FileHeader T_FileHeader::Decode(const std::uint8_t *bytes)
{
  T_FileHeader header;
  header.FileCode = bytes[0];
  header.Year = bytes[1];
  header.Month = bytes[2];
  header.Day = bytes[3];
  header.RecordsCount = valueAt<std::int32_t>(bytes, 4);
  header.HeaderSize = valueAt<std::uint16_t>(bytes, 8);
  header.RecordSize = valueAt<std::uint16_t>(bytes, 10);
  header.Reserved1 = valueAt<std::uint16_t>(bytes, 12);
  header.StatustTrans = bytes[14];
  header.Encrypted = bytes[15];
  std::memcpy(header.MultiUser.data(), bytes + 16, header.MultiUser.size());
  header.IndexByte = bytes[28];
  header.CodePage = bytes[29];
  header.Reserved2 = valueAt<std::uint16_t>(bytes, 30);
  return header;
}

void T_FileHeader::Encode(std::uint8_t *bytes) const
{
  bytes[0] = FileCode;
  bytes[1] = Year;
  bytes[2] = Month;
  bytes[3] = Day;
  putAt(bytes, 4, RecordsCount);
  putAt(bytes, 8, HeaderSize);
  putAt(bytes, 10, RecordSize);
  putAt(bytes, 12, Reserved1);
  bytes[14] = StatustTrans;
  bytes[15] = Encrypted;
  std::memcpy(bytes + 16, MultiUser.data(), MultiUser.size());
  bytes[28] = IndexByte;
  bytes[29] = CodePage;
  putAt(bytes, 30, Reserved2);
}

T_FieldDescriptor T_FieldDescriptor::Decode(const std::uint8_t *bytes)
{
  T_FieldDescriptor descriptor;
  std::memcpy(descriptor.Name.data(), bytes, descriptor.Name.size());
  descriptor.FieldType = char(bytes[11]);
  descriptor.Displacement = valueAt<std::int32_t>(bytes, 12);
  descriptor.Width = bytes[16];
  descriptor.Decimal = bytes[17];
  descriptor.Reserved1 = valueAt<std::uint16_t>(bytes, 18);
  descriptor.WorkAreaID = bytes[20];
  std::memcpy(descriptor.Reserved2.data(), bytes + 21, descriptor.Reserved2.size());
  descriptor.IndexByte = bytes[31];
  return descriptor;
}

void T_FieldDescriptor::Encode(std::uint8_t *bytes) const
{
  std::memcpy(bytes, Name.data(), Name.size());
  bytes[11] = std::uint8_t(FieldType);
  putAt(bytes, 12, Displacement);
  bytes[16] = Width;
  bytes[17] = Decimal;
  putAt(bytes, 18, Reserved1);
  bytes[20] = WorkAreaID;
  std::memcpy(bytes + 21, Reserved2.data(), Reserved2.size());
  bytes[31] = IndexByte;
}

QString T_FieldDescriptor::NameText() const
{
  const QByteArray bytes(reinterpret_cast<const char *>(Name.data()), qsizetype(Name.size()));
  return GisBytesToString(bytes).trimmed();
}

QString T_FieldDescriptor::NameText(std::int32_t codePage) const
{
  const QByteArray bytes(reinterpret_cast<const char *>(Name.data()), qsizetype(Name.size()));
  try {
    return GisBytesToStringCP(bytes, std::int32_t(Name.size()), codePage).trimmed();
  } catch (const Exception &) {
    return NameText();
  }
}

void T_FieldDescriptor::SetNameText(const QString &name, std::int32_t codePage)
{
  // Whole characters only: a multi-byte character cut in two would be no character.
  QByteArray bytes;
  for (qsizetype length = name.size(); length > 0; --length) {
    if (length < name.size() && name.at(length - 1).isHighSurrogate())
      continue;
    bytes = GisWideToCodePage(name.left(length), codePage);
    if (bytes.size() <= qsizetype(Name.size()))
      break;
  }
  // A code page without a table encodes nothing: the name in ASCII then.
  if (bytes.isEmpty() || bytes.size() > qsizetype(Name.size())) {
    SetNameText(name);
    return;
  }
  Name.fill(0);
  std::memcpy(Name.data(), bytes.constData(), std::size_t(bytes.size()));
}

void T_FieldDescriptor::SetNameText(const QString &name)
{
  const QByteArray ascii = GisStringToAsciiBytes(name.toUpper());
  Name.fill(0);
  std::memcpy(Name.data(), ascii.constData(), std::min<std::size_t>(std::size_t(ascii.size()), Name.size()));
}

namespace {

struct DbfLevel
{
  std::uint8_t VersionByte;
  const char *Name;
};

// The version bytes of the published table levels (dBASE, FoxBASE, FoxPro, Visual FoxPro, the
// Clipper drivers), as the DBF libraries list them.
constexpr DbfLevel dbfLevels[] = {
    {0x02, "FoxBASE"},
    {0x03, "dBASE III"},
    {0x04, "dBASE 7"},
    {0x05, "dBASE 5"},
    {0x30, "Visual FoxPro"},
    {0x31, "Visual FoxPro"},
    {0x32, "Visual FoxPro"},
    {0x43, "dBASE IV SQL table"},
    {0x63, "dBASE IV SQL system table"},
    {0x7B, "dBASE IV"},
    {0x83, "dBASE III"},
    {0x8B, "dBASE IV"},
    {0x8C, "dBASE 7"},
    {0xB3, "FlagShip"},
    {0xCB, "dBASE IV SQL table"},
    {0xE5, "HiPer-Six"},
    {0xF5, "FoxPro 2"},
    {0xFB, "FoxBASE"},
};

const DbfLevel *levelOf(std::uint8_t versionByte)
{
  for (const DbfLevel &level : dbfLevels)
    if (level.VersionByte == versionByte)
      return &level;
  return nullptr;
}

} // namespace

bool GisDbfIsKnownLevel(std::uint8_t versionByte) { return levelOf(versionByte) != nullptr; }

bool GisDbfIsLevel7(std::uint8_t versionByte) { return versionByte == 0x04 || versionByte == 0x8C; }

T_DbfFieldRead T_DbfFieldRead::Decode(const std::uint8_t *bytes, bool level7)
{
  T_DbfFieldRead field;
  // dBASE 7: name 32, type, width, decimals; the others: name 11, type, displacement 4, width,
  // decimals.
  const std::int32_t nameSize = level7 ? 32 : 11;
  field.Name = QByteArray(reinterpret_cast<const char *>(bytes), nameSize);
  field.FieldType = char(bytes[nameSize]);
  field.Width = level7 ? bytes[33] : bytes[16];
  field.Decimal = level7 ? bytes[34] : bytes[17];
  return field;
}

QString T_DbfFieldRead::NameText(std::int32_t codePage) const
{
  try {
    return GisBytesToStringCP(Name, std::int32_t(Name.size()), codePage).trimmed();
  } catch (const Exception &) {
    return GisBytesToStringMax(Name, std::int32_t(Name.size())).trimmed();
  }
}

std::optional<TGIS_FieldType> GisDbfFieldTypeOfLetter(char letter)
{
  for (const FieldLetter &entry : fieldLetters)
    if (entry.Letter == letter)
      return entry.Type;
  return std::nullopt;
}

bool GisDbfForeignFieldHasText(char letter, int width)
{
  if (std::find(std::begin(binaryFieldLetters), std::end(binaryFieldLetters), letter) != std::end(binaryFieldLetters))
    return false;
  if (std::find(std::begin(blockNumberFieldLetters), std::end(blockNumberFieldLetters), letter) !=
      std::end(blockNumberFieldLetters))
    return width == textBlockNumberWidth;
  return true;
}

T_FieldDescriptor GisDbfDescriptorForField(TGIS_FieldInfo &field, std::int32_t codePage)
{
  T_FieldDescriptor descriptor;
  if (field.ExportName().isEmpty())
    descriptor.SetNameText(field.NewName());
  else
    descriptor.SetNameText(field.ExportName(), codePage);
  if (field.Binary() > 0) {
    descriptor.FieldType = 'C';
    descriptor.Width = std::uint8_t(std::min(field.Binary(), 255));
    descriptor.Decimal = 0;
    return descriptor;
  }
  descriptor.FieldType = letterOf(field.FieldType());
  switch (field.FieldType()) {
  case gisFieldTypeString: {
    // Clipper and FoxPro keep a character field wider than 254 with its width's high byte in the
    // decimals byte. A field read so keeps its width, so that saving such a table loses none of its
    // text; every other field stays within the 254 that every reader takes.
    const int limit = field.Width() > GisDbfFieldWidthLimit ? std::min(field.Width(), WideTextWidthLimit)
                                                            : GisDbfFieldWidthLimit;
    field.SetNewWidth(std::clamp(field.NewWidth(), 0, limit));
    descriptor.Width = std::uint8_t(field.NewWidth() & 0xFF);
    descriptor.Decimal = std::uint8_t(field.NewWidth() >> 8);
    break;
  }
  case gisFieldTypeNumber:
    FitNumberWidth(field);
    if (field.NewWidth() - field.NewDecimal() < 2)
      field.SetNewDecimal(std::max(field.NewWidth() - 2, 0));
    descriptor.Width = std::uint8_t(field.NewWidth());
    descriptor.Decimal = std::uint8_t(std::clamp(field.NewDecimal(), 0, 255));
    break;
  case gisFieldTypeFloat:
    field.SetNewWidth(20);
    descriptor.Width = 20;
    descriptor.Decimal = 5;
    break;
  case gisFieldTypeBoolean:
    field.SetNewWidth(1);
    descriptor.Width = 1;
    break;
  case gisFieldTypeDate:
    field.SetNewWidth(8);
    descriptor.Width = 8;
    break;
  }
  return descriptor;
}
