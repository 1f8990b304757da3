/*
 * Reads and writes a shape's attribute values by field name. A read looks for a layer field first,
 * then one of the special names, then a column of the joined table. For a layer field, the shape's
 * own list of written values, mappedFields, comes before what the layer has stored. Writes go
 * through SetField, which applies the field's rule, converts the value to the field's type, and
 * only then changes the list. The copy and default-value methods are loops over SetField, so they
 * meet the same checks. All of it needs a layer, since the field definitions live there.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisException.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisLists.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisVariant.h"
#include "gis/render/GisDateParse.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/vector/GisFieldRule.h"
#include "gis/vector/GisJoinTable.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <array>
#include <cmath>
#include <limits>

// A shape's attribute values: the changed values it holds, the layer's stored ones, the computed
// fields and the joined table's columns; and writing values with the field rules and the field's
// type.

namespace {

[[noreturn]] void raiseFieldError(TGIS_MessageId id, const QString &reference)
{
  throw EGIS_Exception(GisLocalizedText(id), reference, 0);
}

// Ties a reserved field name to the binding number that GetBoundFieldValue takes.
struct SpecialField
{
  const char16_t *Name;
  std::int32_t Binding;
};

// Names a real field of the layer takes precedence over.
constexpr std::array<SpecialField, 9> specialFields{{
    {u"GIS_UID", GIS_BIND_UID},
    {u"ORIG_ID", GIS_BIND_UID},
    {u"GIS_SELECTED", GIS_BIND_SELECTED},
    {u"GIS_HIDDEN", GIS_BIND_HIDDEN},
    {u"GIS_AREA", GIS_BIND_AREA},
    {u"GIS_LENGTH", GIS_BIND_LENGTH},
    {u"GIS_COORD_Z", GIS_BIND_COORD_Z},
    {u"GIS_COORD_M", GIS_BIND_COORD_M},
    {u"GIS_NOW", GIS_BIND_NOW},
}};

std::int32_t specialBinding(const QString &name)
{
  // The scan ignores case and returns -1 when nothing matches. Callers test for a result of 0 or
  // more, so a binding in the table must not be negative.
  for (const SpecialField &special : specialFields)
    if (name.compare(QStringView(special.Name), Qt::CaseInsensitive) == 0)
      return special.Binding;
  return -1;
}

QString withoutDbPrefix(const QString &name)
{
  // For example "DB.Owner" becomes "Owner", while "Owner" comes back unchanged.
  return name.startsWith(QLatin1String("db."), Qt::CaseInsensitive) ? name.mid(3) : name;
}

// The value's text for messages; the type's name when it has none.
QString valueText(const Variant &value)
{
  try {
    return value.AsString();
  } catch (const Exception &) {
    return VarTypeName(value.VarType());
  }
}

double numberFromValue(const Variant &value)
{
  // Text goes through the parser that accepts any decimal separator, other values through their
  // own conversion. Either failure ends in the same wrong-number error, so callers need no handler
  // of their own.
  try {
    return GisVarIsString(value) ? GisStrToFloatAnySep(value.AsString()) : value.AsDouble();
  } catch (const Exception &) {
    raiseFieldError(GIS_RS_ERR_WRONGFLOAT, valueText(value));
  }
}

// Converts a value for a number field. With decimals the result stays a double; without them it is
// rounded and kept as the smallest integer type that holds it.
Variant storedNumber(const Variant &value, const TGIS_FieldInfo &field)
{
  const double number = numberFromValue(value);
  if (field.NewDecimal() != 0)
    return Variant(number);
  // The bound is 2 to the power 63, the first double that an int64 can no longer hold. It has to
  // be tested before Round, as infinity, NaN and larger numbers have no whole value to return.
  if (!std::isfinite(number) || std::abs(number) >= 9223372036854775808.0)
    raiseFieldError(GIS_RS_ERR_WRONGFLOAT, valueText(value));
  // For example 2147483647 is kept as an Integer and 2147483648 as an Int64. The lower comparison
  // is strict as well, so -2147483648 is also an Int64.
  const int64_t whole = Round(number);
  // Whole numbers whose magnitude fits in 31 bits are Integers, larger ones Int64.
  if (whole > -2147483648LL && whole < 2147483648LL)
    return Variant(std::int32_t(whole));
  return Variant(whole);
}

// Converts a value for a boolean field. Non-text values use the general conversion; text is judged
// by its first character alone.
Variant storedBoolean(const Variant &value)
{
  if (!GisVarIsString(value)) {
    try {
      return Variant(GisVarToBoolean(value));
    } catch (const Exception &) {
      raiseFieldError(GIS_RS_ERR_WRONGBOOLEAN, valueText(value));
    }
  }
  const QString text = value.AsString();
  // Upper-casing first makes "no" and "No" both give N, hence false, and "yes" gives true. Empty
  // text becomes the zero character, which matches no case and so raises the error.
  switch (text.isEmpty() ? '\0' : text[0].toUpper().toLatin1()) {
  case '0': case 'F': case 'N':
    return Variant(false);
  case '1': case 'T': case 'Y':
    return Variant(true);
  default:
    raiseFieldError(GIS_RS_ERR_WRONGBOOLEAN, text);
  }
}

// Converts a value for a date field. A floating-point number is taken as a date serial, text is
// parsed with the current format settings, and other kinds of value pass through unchanged.
Variant storedDate(const Variant &value)
{
  if (value.VarType() == varSingle || value.VarType() == varDouble)
    return Variant::FromDate(value.AsDouble());
  if (!GisVarIsString(value))
    return value;
  TDateTime date = 0;
  if (!GisTryStrToDateTime(value.AsString(), *GisFormatSettings(), date))
    raiseFieldError(GIS_RS_ERR_WRONGDATE, value.AsString());
  return Variant::FromDate(date);
}

// The value as the field's type stores it; a string field widens to hold it.
Variant storedValue(const Variant &value, TGIS_FieldInfo &field)
{
  // Null means that the field has no value, so it skips conversion for every type.
  if (value.IsNull())
    return value;
  switch (field.FieldType()) {
  case gisFieldTypeString: {
    try {
      // Only the field's width changes here, and it only grows: a 12-character text in a field of
      // width 10 sets the new width to 12. The value itself is kept in the type it came with. The
      // cap guards the narrowing to 32 bits.
      const qsizetype length = value.AsString().size();
      if (length > field.NewWidth())
        field.SetNewWidth(std::int32_t(std::min<qsizetype>(length, std::numeric_limits<std::int32_t>::max())));
    } catch (const Exception &) {
      // A value without a text (a byte array) has no width to widen to.
    }
    return value;
  }
  case gisFieldTypeNumber:
    return storedNumber(value, field);
  case gisFieldTypeFloat:
    return Variant(numberFromValue(value));
  case gisFieldTypeBoolean:
    return storedBoolean(value);
  case gisFieldTypeDate:
    return storedDate(value);
  }
  return value;
}

// Lifts a field's read-only mark while a value is copied into it; the mark is back afterwards,
// also when the copy fails.
class ReadOnlyLift
{
public:
  explicit ReadOnlyLift(TGIS_FieldInfo &field) : FField(field), FReadOnly(field.ReadOnly())
  {
    FField.SetReadOnly(false);
  }
  ~ReadOnlyLift() { FField.SetReadOnly(FReadOnly); }
  // Not copyable, because the destructor of a second copy would set the mark again at another
  // moment. The object keeps a reference, so the field must outlive it.
  ReadOnlyLift(const ReadOnlyLift &) = delete;
  ReadOnlyLift &operator=(const ReadOnlyLift &) = delete;

private:
  TGIS_FieldInfo &FField;
  bool FReadOnly;
};

} // namespace

// Like GetFieldEx, but a layer field without a value yields the default of its type instead of
// Null or Empty. A special or joined name without a value yields an Empty variant, as there is no
// field type to take a default from.
Variant TGIS_Shape::GetField(const QString &name)
{
  Variant value = GetFieldEx(name);
  if (!value.IsNull() && !value.IsEmpty())
    return value;
  // GetFieldEx raises when the shape has no layer, so FLayer can be used here without a test.
  const std::int32_t index = FLayer->FindField(name);
  if (index < 0)
    return Variant();
  GisDefaultFieldValue(FLayer->FieldInfo(index)->FieldType(), value);
  return value;
}

Variant TGIS_Shape::GetFieldEx(const QString &field)
{
  return GetFieldEx(field, 0, false);
}

Variant TGIS_Shape::GetFieldEx(const QString &name, std::int32_t cursor)
{
  return GetFieldEx(name, cursor, false);
}

Variant TGIS_Shape::GetFieldEx(const QString &name, bool rule)
{
  return GetFieldEx(name, 0, rule);
}

// The overload the others end in. The order of the lookups matters: a layer field hides a special
// name, and both hide a joined column. The cursor goes to the special and joined lookups, while
// the rule flag matters only for a layer field.
Variant TGIS_Shape::GetFieldEx(const QString &name, std::int32_t cursor, bool rule)
{
  if (!FLayer)
    raiseFieldError(GIS_RS_ERR_FIELDNOEXIST, name);
  const std::int32_t index = FLayer->FindField(name);
  if (index >= 0)
    return knownFieldValue(index, rule);
  if (const std::int32_t binding = specialBinding(name); binding >= 0)
    return FLayer->GetBoundFieldValue(this, binding, cursor);
  return joinedFieldValue(name, cursor);
}

// Finds a layer field's value: first the one written to this shape, then the layer's stored one.
// The index must be valid for the layer's field list.
Variant TGIS_Shape::knownFieldValue(std::int32_t index, bool rule)
{
  TGIS_FieldInfo *field = FLayer->FieldInfo(index);
  Variant value;
  if (mappedFields)
    value = mappedFields->GetValue(index);
  // Empty means that nothing was written, so the stored value is wanted. A written Null is not
  // Empty and therefore hides the stored value. A field that is not yet saved has nothing in the
  // layer to read.
  if (value.IsEmpty() && field->Saved()) {
    try {
      value = FLayer->ReadFieldValue(FUid, field->Name(), FCursor);
    } catch (const std::exception &) {
      // A failed read counts as no value, so one unreadable field does not stop the caller.
      value = Variant();
    }
  }
  // The rule turns the raw value into the one to show. Callers that copy or store data leave the
  // flag off to get the raw value.
  if (rule && field->Rules()) {
    Variant shown;
    field->Rules()->ResolveGet(value, field, shown);
    return shown;
  }
  return value;
}

// Reads a column of the joined table. No matching record, no table, an unknown column and a read
// error all give an Empty variant. The record must be located first, because JoinedValue takes
// only a column and reads from the current record.
Variant TGIS_Shape::joinedFieldValue(const QString &name, std::int32_t cursor)
{
  try {
    if (!LocateJoinRecord(cursor) || name.isEmpty())
      return Variant();
    IGIS_JoinTable *table = FLayer->JoinTable();
    const std::int32_t column = table ? table->FieldByName(withoutDbPrefix(name)) : -1;
    return column >= 0 ? FLayer->JoinedValue(column) : Variant();
  } catch (const std::exception &) {
    return Variant();
  }
}

// Writes one value. It raises for an unknown name, a read-only or file-format field, a value the
// rule refuses, or one the type cannot hold, and all these checks come before the list is touched.
void TGIS_Shape::SetField(const QString &name, const Variant &value)
{
  if (!FLayer)
    raiseFieldError(GIS_RS_ERR_FIELDNOEXIST, name);
  const std::int32_t index = FLayer->FindField(name);
  if (index < 0) {
    const std::int32_t binding = specialBinding(name);
    // Of the special names only the selected and hidden flags can be written; the others, such as
    // area or length, are computed. An unknown name has binding -1 and fails the same test.
    if (binding != GIS_BIND_SELECTED && binding != GIS_BIND_HIDDEN)
      raiseFieldError(GIS_RS_ERR_FIELDNOEXIST, name);
    bool flag = false;
    try {
      flag = GisVarToBoolean(value);
    } catch (const Exception &) {
      raiseFieldError(GIS_RS_ERR_WRONGBOOLEAN, valueText(value));
    }
    if (binding == GIS_BIND_SELECTED)
      SetIsSelected(flag);
    else
      SetIsHidden(flag);
    return;
  }

  TGIS_FieldInfo &field = *FLayer->FieldInfo(index);
  if (field.ReadOnly() || field.FileFormat())
    raiseFieldError(GIS_RS_ERR_FIELDREADONLY, name);

  Variant checked;
  // Empty is turned into Null, because an Empty entry in the list would read as not written and
  // the stored value would show again. This path does not consult the rule.
  if (value.IsEmpty()) {
    checked = Variant::Null();
  } else if (const TGIS_FieldRule *rules = field.Rules()) {
    QString message;
    // On success the rule may hand back a different value in checked, and that one is stored.
    if (!rules->ResolveSet(value, checked, message))
      raiseFieldError(GIS_RS_ERR_WRONGVALUE, message);
  } else {
    checked = value;
  }
  // Converted before the list changes, so that a value that fails leaves every entry as it was.
  const Variant stored = storedValue(checked, field);
  if (!mappedFields)
    mappedFields = std::make_unique<TGIS_FieldList>();
  mappedFields->SetValue(index, stored);

  // The event comes last, so a handler that reads the field gets the new value. It is held back at
  // the internal lock level and above.
  SetModified(false);
  if (FLayer && lockMode < gisLockInternal && FLayer->OnShapeFieldChange)
    FLayer->OnShapeFieldChange(FLayer, this, index);
}

// Writes the default of each field rule that has one. The writes go through SetField, so a default
// can be refused like any other value.
void TGIS_Shape::SetFieldsDefaulRuleValue()
{
  if (!FLayer)
    return;
  const std::size_t count = FLayer->Fields().size();
  for (std::size_t index = 0; index < count; ++index) {
    const TGIS_FieldInfo &field = *FLayer->Fields()[index];
    const TGIS_FieldRule *rules = field.Rules();
    if (!rules)
      continue;
    const Variant &preset = rules->Values().DefaultValue();
    if (preset.IsEmpty() || preset.IsNull())
      continue;
    try {
      SetField(field.NewName(), preset);
    } catch (const std::exception &) {
      // A default the field refuses leaves that field alone; the others still get theirs.
    }
  }
}

bool TGIS_Shape::IsFieldModified(const QString &name)
{
  return FLayer && IsFieldModifiedEx(FLayer->FindField(name));
}

// An index outside the field list gives false, which also covers the -1 that FindField returns for
// an unknown name. An Empty entry does not count as a change, in line with knownFieldValue.
bool TGIS_Shape::IsFieldModifiedEx(std::int32_t index) const
{
  if (!FLayer || index < 0 || std::size_t(index) >= FLayer->Fields().size() || !mappedFields)
    return false;
  return mappedFields->Exists(index) && !mappedFields->GetValue(index).IsEmpty();
}

// Copies values between shapes whose layers may differ, matching fields by name. Source fields
// without a counterpart are skipped, as are file-format fields on either side. Unlike
// SetFieldsDefaulRuleValue, a value that fails ends the whole copy with its exception.
void TGIS_Shape::CopyFields(TGIS_Shape *source)
{
  if (!source || !FLayer || !source->FLayer)
    return;
  TGIS_LayerVector &from = *source->FLayer;
  const std::size_t count = from.Fields().size();
  for (std::size_t index = 0; index < count; ++index) {
    const QString sourceName = from.Fields()[index]->NewName();
    if (from.Fields()[index]->FileFormat())
      continue;
    const std::int32_t target = FLayer->FindField(sourceName);
    if (target < 0)
      continue;
    TGIS_FieldInfo &field = *FLayer->FieldInfo(target);
    if (field.FileFormat())
      continue;
    // SetField refuses read-only fields, so the mark has to be off during the call. The object
    // lives for one pass of the loop, so at most one field is unlocked at a time.
    ReadOnlyLift lift(field);
    SetField(field.NewName(), source->GetFieldEx(sourceName));
  }
}

bool TGIS_Shape::LocateJoinRecord()
{
  return LocateJoinRecord(0);
}

bool TGIS_Shape::LocateJoinRecord(std::int32_t cursor)
{
  return FLayer && FLayer->LocateJoinRecord(this, cursor);
}

// Replaces the target's list of written values with a copy of this shape's list, bypassing rules
// and conversion. Without a list here, the target keeps its own.
void TGIS_Shape::CopyChangedFieldsTo(TGIS_Shape *target) const
{
  if (!target || target == this || !mappedFields)
    return;
  target->mappedFields = std::make_unique<TGIS_FieldList>();
  mappedFields->CopyTo(*target->mappedFields);
}

void TGIS_Shape::copyLayerFieldsTo(TGIS_Shape &copy)
{
  const std::size_t count = FLayer->Fields().size();
  for (std::size_t index = 0; index < count; ++index) {
    TGIS_FieldInfo &field = *FLayer->FieldInfo(std::int32_t(index));
    // A field the layer keeps for its file format, or has deleted, takes no value.
    if (field.FileFormat() || field.Deleted())
      continue;
    ReadOnlyLift lift(field);
    // GetField is used rather than GetFieldEx, so a field without a value arrives in the copy as
    // its type's default.
    copy.SetField(field.NewName(), GetField(field.NewName()));
  }
}
