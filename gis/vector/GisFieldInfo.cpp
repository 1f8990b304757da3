/*
 * Keeps a field's derived flag set in step with its booleans, and gives each field type its unset
 * value. The boolean setters end in UpdateFlags, which rebuilds all four elements from the current
 * booleans, so the order of the setter calls does not matter.
 */
#include "gis/vector/GisFieldInfo.h"

#include "gis/vector/GisFieldRule.h"

TGIS_FieldInfo::TGIS_FieldInfo()
{
  // Flags are derived from the booleans, so a new field's flags already agree with them.
  UpdateFlags();
}

// Defined here, where TGIS_FieldRule is complete, because deleting the owned rules needs the full
// type.
TGIS_FieldInfo::~TGIS_FieldInfo() = default;

void TGIS_FieldInfo::SetRules(std::unique_ptr<TGIS_FieldRule> value)
{
  FRules = std::move(value);
}

// A new field has elements 1 and 8, so Bits() is 2 + 256 = 258; after SetFileFormat(true) just
// element 4 is left, giving 16.
void TGIS_FieldInfo::UpdateFlags()
{
  const auto put = [this](int element, bool on) { on ? FFlags.Include(element) : FFlags.Exclude(element); };
  const bool exportable = !FTemporary && !FDeleted && !FFileFormat;
  put(1, exportable);
  put(2, exportable && FSaved);
  put(4, FReadOnly || FFileFormat);
  put(8, !FDeleted && !FHidden && !FFileFormat);
}

void TGIS_FieldInfo::SetDeleted(bool value)
{
  FDeleted = value;
  UpdateFlags();
}

void TGIS_FieldInfo::SetSaved(bool value)
{
  FSaved = value;
  UpdateFlags();
}

void TGIS_FieldInfo::SetHidden(bool value)
{
  FHidden = value;
  UpdateFlags();
}

void TGIS_FieldInfo::SetReadOnly(bool value)
{
  FReadOnly = value;
  UpdateFlags();
}

void TGIS_FieldInfo::SetFileFormat(bool value)
{
  FFileFormat = value;
  UpdateFlags();
}

void TGIS_FieldInfo::SetTemporary(bool value)
{
  FTemporary = value;
  UpdateFlags();
}

void TGIS_FieldInfo::SetIsUID(bool value)
{
  FIsUID = value;
  UpdateFlags();
}

void GisDefaultFieldValue(TGIS_FieldType fieldType, Variant &value)
{
  switch (fieldType) {
  case gisFieldTypeString: value = Variant(QString()); break;
  case gisFieldTypeNumber:
  case gisFieldTypeFloat: value = Variant(0.0); break;
  case gisFieldTypeBoolean: value = Variant(false); break;
  case gisFieldTypeDate: value = Variant::FromDate(1.0); break;
  }
}
