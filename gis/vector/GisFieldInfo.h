#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <memory>

class TGIS_FieldRule;

// The type of an attribute field. Its storage is a whole int: a value read from a file or a
// server that names no type here stays a defined value that the readers refuse.
enum TGIS_FieldType : int {
  gisFieldTypeString,
  gisFieldTypeNumber,
  gisFieldTypeFloat,
  gisFieldTypeBoolean,
  gisFieldTypeDate,
};

// A set of elements 0 to 15 in two bytes (element n is bit n).
class TGIS_FieldFlagsSet
{
public:
  constexpr TGIS_FieldFlagsSet() = default;
  constexpr explicit TGIS_FieldFlagsSet(uint16_t bits) : FBits(bits) {}

  constexpr bool Contains(int element) const { return (FBits >> element) & 1u; }
  constexpr void Include(int element) { FBits = uint16_t(FBits | (1u << element)); }
  constexpr void Exclude(int element) { FBits = uint16_t(FBits & ~(1u << element)); }
  constexpr uint16_t Bits() const { return FBits; }

  friend constexpr bool operator==(TGIS_FieldFlagsSet, TGIS_FieldFlagsSet) = default;

private:
  uint16_t FBits = 0;
};

// The description of one attribute field of a vector layer. How the layers use each property is
// theirs to say; here the structure and the derived Flags. The setters of the boolean properties
// store the value and recompute Flags; the other setters store plainly.
class TGIS_FieldInfo : public TGIS_BaseObject
{
public:
  TGIS_FieldInfo();
  ~TGIS_FieldInfo() override;

  bool Deleted() const { return FDeleted; }
  void SetDeleted(bool value);
  bool Saved() const { return FSaved; }
  void SetSaved(bool value);
  TGIS_FieldType FieldType() const { return FFieldType; }
  void SetFieldType(TGIS_FieldType value) { FFieldType = value; }
  const QString &Name() const { return FName; }
  void SetName(const QString &value) { FName = value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t value) { FWidth = value; }
  int32_t Decimal() const { return FDecimal; }
  void SetDecimal(int32_t value) { FDecimal = value; }
  const QString &NewName() const { return FNewName; }
  void SetNewName(const QString &value) { FNewName = value; }
  int32_t NewWidth() const { return FNewWidth; }
  void SetNewWidth(int32_t value) { FNewWidth = value; }
  int32_t NewDecimal() const { return FNewDecimal; }
  void SetNewDecimal(int32_t value) { FNewDecimal = value; }
  int32_t Binary() const { return FBinary; }
  void SetBinary(int32_t value) { FBinary = value; }
  const QString &ExportName() const { return FExportName; }
  void SetExportName(const QString &value) { FExportName = value; }
  bool Hidden() const { return FHidden; }
  void SetHidden(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool FileFormat() const { return FFileFormat; }
  void SetFileFormat(bool value);
  bool Temporary() const { return FTemporary; }
  void SetTemporary(bool value);
  // Takes no part in Flags, though its setter recomputes them too.
  bool IsUID() const { return FIsUID; }
  void SetIsUID(bool value);

  // Derived: element 1 when not Temporary, not Deleted and not FileFormat; element 2 when
  // additionally Saved; element 4 when ReadOnly or FileFormat; element 8 when not Deleted, not
  // Hidden and not FileFormat. No other element is ever set.
  TGIS_FieldFlagsSet Flags() const { return FFlags; }

  // The field's value rules (caption, checks, aliases, entry of values), owned; nil without rules.
  TGIS_FieldRule *Rules() const { return FRules.get(); }
  void SetRules(std::unique_ptr<TGIS_FieldRule> value);

  void UpdateFlags();

private:
  bool FDeleted = false;
  bool FSaved = false;
  TGIS_FieldType FFieldType = gisFieldTypeString;
  QString FName;
  int32_t FWidth = 0;
  int32_t FDecimal = 0;
  QString FNewName;
  int32_t FNewWidth = 0;
  int32_t FNewDecimal = 0;
  int32_t FBinary = 0;
  QString FExportName;
  bool FHidden = false;
  bool FReadOnly = false;
  bool FFileFormat = false;
  bool FTemporary = false;
  bool FIsUID = false;
  TGIS_FieldFlagsSet FFlags;
  std::unique_ptr<TGIS_FieldRule> FRules;
};

// Sets the value to what stands for an unset value of the field type: the empty text for
// strings, the floating-point 0 for numbers and floats, False for booleans, 1899-12-31 (1.0) for
// dates. Any other type leaves the value unchanged.
void GisDefaultFieldValue(TGIS_FieldType fieldType, Variant &value);
