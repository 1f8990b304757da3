#pragma once

#include "gis/vector/GisFieldInfo.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// The widest a field is written in the descriptor's width byte alone (a text field read wider keeps
// its width, the high byte in the decimals byte).
constexpr std::int32_t GisDbfFieldWidthLimit = 254;

// The 32-byte header and the 32-byte field descriptors of a table file (all integers
// little-endian), copied field by field through memcpy.

struct T_FileHeader
{
  static constexpr std::int32_t Size = 32;
  // The smallest header that can hold the descriptors' terminator.
  static constexpr std::int32_t MinHeaderSize = Size + 1;

  std::uint8_t FileCode = 3;
  std::uint8_t Year = 0;
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;
  std::int32_t RecordsCount = 0;
  // Unsigned 16-bit in the published format.
  std::uint16_t HeaderSize = 0;
  std::uint16_t RecordSize = 0;
  std::uint16_t Reserved1 = 0;
  std::uint8_t StatustTrans = 0;
  std::uint8_t Encrypted = 0;
  std::array<std::uint8_t, 12> MultiUser{};
  std::uint8_t IndexByte = 0;
  // The language-driver byte.
  std::uint8_t CodePage = 0;
  std::uint16_t Reserved2 = 0;

  static T_FileHeader Decode(const std::uint8_t *bytes);
  void Encode(std::uint8_t *bytes) const;
};

struct T_FieldDescriptor
{
  static constexpr std::int32_t Size = 32;

  // Up to 11 bytes, zero bytes after the name.
  std::array<std::uint8_t, 11> Name{};
  char FieldType = 'C';
  std::int32_t Displacement = 0;
  std::uint8_t Width = 0;
  std::uint8_t Decimal = 0;
  std::uint16_t Reserved1 = 0;
  std::uint8_t WorkAreaID = 0;
  std::array<std::uint8_t, 10> Reserved2{};
  std::uint8_t IndexByte = 0;

  static T_FieldDescriptor Decode(const std::uint8_t *bytes);
  void Encode(std::uint8_t *bytes) const;

  // The bytes the field takes in a record: a character field wider than 255 keeps the high byte of
  // its width in the decimals byte.
  std::int32_t RecordBytes() const { return FieldType == 'C' ? Width + 256 * Decimal : Width; }

  // The name bytes up to the first zero byte, decoded in the system's ANSI code page and trimmed.
  QString NameText() const;
  // The same, decoded in the table's code page (the system's ANSI one for a code page without a
  // table).
  QString NameText(std::int32_t codePage) const;
  // Upper case, characters outside ASCII as "?", cut to 11 bytes.
  void SetNameText(const QString &name);
  // The name as it is, encoded in the table's code page and cut to the whole characters that fit
  // in 11 bytes: a name read in that code page gets its bytes back.
  void SetNameText(const QString &name, std::int32_t codePage);
};

// The levels of the table format, told by a table's first byte (its version byte).
// dBASE III and IV (also with memo or as SQL tables), FoxBASE, FoxPro, Visual FoxPro, Clipper's
// HiPer-Six and dBASE 7 (0x04, 0x8C). Any other byte is no table of this format: an HTML page named
// .dbf begins with a line break (0x0A) or "<" (0x3C).
bool GisDbfIsKnownLevel(std::uint8_t versionByte);
// dBASE 7 tables keep a 32-byte language-driver name after the 32-byte header (their descriptors
// start at 68) and describe each field in 48 bytes, its name in the first 32.
bool GisDbfIsLevel7(std::uint8_t versionByte);

// A field descriptor as read from a table of any level: the name's bytes (all of them, zero bytes
// after the name), the type letter, and the width and decimals bytes.
struct T_DbfFieldRead
{
  static constexpr std::int32_t Level7HeaderSize = 68;
  static constexpr std::int32_t Level7Size = 48;

  QByteArray Name;
  char FieldType = 'C';
  std::uint8_t Width = 0;
  std::uint8_t Decimal = 0;

  // A descriptor of T_FieldDescriptor::Size bytes, or of Level7Size for dBASE 7.
  static T_DbfFieldRead Decode(const std::uint8_t *bytes, bool level7);
  // The name bytes up to the first zero byte, decoded in the table's code page and trimmed (in the
  // system's ANSI code page for a code page without a table).
  QString NameText(std::int32_t codePage) const;
  // The width a character field has when the decimals byte holds its high byte (Clipper and FoxPro
  // write fields wider than 255 so): Width + 256 x Decimal; other fields' Width.
  std::int32_t WideWidth() const { return FieldType == 'C' ? Width + 256 * Decimal : Width; }
};

// The field type of a descriptor letter; none for a letter this system does not read.
std::optional<TGIS_FieldType> GisDbfFieldTypeOfLetter(char letter);

// Whether a field of a letter this system does not read (memo, integer, date-time, ...) stores a
// text: such a field is shown as read-only text of its stored value; a field stored in binary has
// no text form and is left out. Memo, general, picture and binary fields hold a text block number
// when they are 10 wide (a 4-wide one holds it in binary).
bool GisDbfForeignFieldHasText(char letter, int width);

// The descriptor a layer field is written with. Widths and decimals follow the rules of each type
// (texts up to 254 wide, numbers up to 20 or as wide as they were declared, giving up decimals
// before integer digits where narrowed, with room for a digit and the point, floats 20 wide with
// 5 decimals, Booleans 1, dates 8; binary-coded fields as texts of their binary width) and are
// stored back into the field where the file's layout changes them.
// The name is the field's export name encoded in the table's code page (a stored field keeps its
// name byte for byte; PrepareExportFieldNames makes the others), else its name in upper-case ASCII.
T_FieldDescriptor GisDbfDescriptorForField(TGIS_FieldInfo &field, std::int32_t codePage = 0);
