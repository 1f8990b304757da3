/*
 * Holds style values, resolves those driven by a shape's attributes, and handles change tracking
 * and copy on write. A field setter touches its owner only on a real change, and a sub-parameter's
 * touch also reaches its parent. The GetParam methods pick the section through the proxy or
 * parent, take the shape stamped on it and convert the attribute's text, keeping the stored value
 * when nothing drives it. Writes to vector sub-parameters first go through CreateDefaultParams,
 * which may redirect them to a shape's own copy.
 */
#include "gis/render/GisParamsBase.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisColors.h"
#include "gis/core/GisIniSections.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisParamsShape.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {


// The shape whose attributes drive a value: the one stamped on the section, or its parent shape.
IGIS_ParamsShape *DrivingShape(const TGIS_ParamsSection *section)
{
  if (section == nullptr || section->Shape() == nullptr)
    return nullptr;
  // A parent shape takes precedence, one level up only, even when the shape has a value of its
  // own.
  IGIS_ParamsShape *shape = section->Shape();
  if (IGIS_ParamsShape *parent = shape->ParentShape())
    return parent;
  return shape;
}

// The attribute's value as text; nothing when it is empty or null.
std::optional<QString> FieldText(IGIS_ParamsShape *shape, const TGIS_ParamsField *fieldEx)
{
  const Variant value = shape->GetFieldEx(fieldEx->Field());
  if (value.IsEmpty() || value.IsNull())
    return std::nullopt;
  return value.AsString();
}

// A ground size in metres as a map-scaled style size: twips, from 1,000,000,000 on.
constexpr double kTwipsPerMetre = 1440 / 2.54 / 10 * 1000;
// The offset tells map-scaled sizes from plain twips: 10 m is 10 * 56692.91, rounded to 566929,
// and comes out as 1000566929.
constexpr int64_t kMapScaledBase = 1000000000;

}  // namespace

QString GisParamsFieldName(const QString &name)
{
  if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
    return name.mid(1, name.size() - 2);
  return name;
}

// Field-driven values --------------------------------------------------------------------------------

// A field made without an owner (a control's working copy) touches nothing.
TGIS_ParamsField::TGIS_ParamsField(TGIS_ParamsAbstract *owner) : FParams(owner) {}

void TGIS_ParamsField::SetField(const QString &value)
{
  if (FFieldName == value)
    return;
  FFieldName = value;
  if (FParams)
    FParams->Touch();
}

void TGIS_ParamsField::SetFactor(double value)
{
  if (FFactor == value)
    return;
  FFactor = value;
  if (FParams)
    FParams->Touch();
}

void TGIS_ParamsField::SetScalable(bool value)
{
  if (FScalable == value)
    return;
  FScalable = value;
  if (FParams)
    FParams->Touch();
}

void TGIS_ParamsField::Assign(const TGIS_ParamsField *source)
{
  if (source == nullptr) {
    FFieldName.clear();
    FFactor = 1;
    FScalable = false;
    return;
  }
  // SetField keeps brackets but this copy drops them: after assigning from a field named "[POP]"
  // the name here is "POP", and IsDifferent reports the two as different.
  FFieldName = GisParamsFieldName(source->FFieldName);
  FFactor = source->FFactor;
  FScalable = source->FScalable;
}

bool TGIS_ParamsField::IsDifferent(const TGIS_ParamsField *other) const
{
  return other == nullptr || other->FFieldName != FFieldName || other->FFactor != FFactor ||
         other->FScalable != FScalable;
}

void TGIS_ParamsField::ReadFromIni(TGIS_Ini &ini, const QString &key, const TGIS_ParamsField *defaultValue)
{
  const QString fieldKey = key + QStringLiteral(".Field");
  const QString rawField = ini.ReadRawValue(fieldKey);
  // "nil" stands for a missing key. The other two keys are then ignored, even if present, and the
  // values here stay as they are rather than become those of defaultValue.
  if (rawField == QLatin1String("nil"))
    return;
  const TGIS_ParamsField &def = defaultValue != nullptr ? *defaultValue : *this;
  // An empty field name is written for a section that drops the field of the first section, so
  // it clears the field rather than keep the inherited one.
  const QString field = rawField.isEmpty() ? QString() : ini.ReadString(fieldKey, def.Field());
  const double factor = ini.ReadFloat(key + QStringLiteral(".Factor"), def.Factor());
  const bool scalable = ini.ReadBoolean(key + QStringLiteral(".Scalable"), def.Scalable());
  SetField(field);
  SetFactor(factor);
  SetScalable(scalable);
}

void TGIS_ParamsField::WriteToIni(TGIS_Ini &ini, const QString &key, const TGIS_ParamsField *reference) const
{
  const QString refField = reference != nullptr ? reference->Field() : QString();
  const double refFactor = reference != nullptr ? reference->Factor() : 1;
  const bool refScalable = reference != nullptr ? reference->Scalable() : false;
  ini.WriteString(key + QStringLiteral(".Field"), FFieldName, refField);
  ini.WriteFloat(key + QStringLiteral(".Factor"), FFactor, refFactor);
  ini.WriteBoolean(key + QStringLiteral(".Scalable"), FScalable, refScalable);
}

// Abstract -------------------------------------------------------------------------------------------

TGIS_ParamsAbstract::TGIS_ParamsAbstract() = default;
TGIS_ParamsAbstract::~TGIS_ParamsAbstract() = default;

void TGIS_ParamsAbstract::Assign(const TGIS_ParamsAbstract *)
{
  Touch();
}

void TGIS_ParamsAbstract::Touch()
{
  ++FSerial;
}

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsAbstract::CreateCopy() const
{
  std::unique_ptr<TGIS_ParamsAbstract> copy = Create();
  // The serial is set before Assign because Assign touches the copy: a source at Serial 5 gives a
  // copy at 6 or more. Set afterwards, it would leave both at the same number.
  copy->FSerial = FSerial;
  copy->Assign(this);
  return copy;
}

// Specific -------------------------------------------------------------------------------------------

void TGIS_ParamsSpecific::Touch()
{
  TGIS_ParamsAbstract::Touch();
  if (FParent != nullptr)
    FParent->Touch();
}

int32_t TGIS_ParamsSpecific::CodePage() const
{
  const auto *section = dynamic_cast<const TGIS_ParamsSection *>(FParent);
  return section != nullptr ? section->CodePage() : GisSystemCodePage();
}

int32_t TGIS_ParamsSpecific::OutCodePage() const
{
  const auto *section = dynamic_cast<const TGIS_ParamsSection *>(FParent);
  return section != nullptr ? section->OutCodePage() : GisSystemCodePage();
}

TGIS_ParamsSection *TGIS_ParamsSpecific::GetRoot() const
{
  const TGIS_ParamsList *list = FParent != nullptr ? FParent->ParamsList() : nullptr;
  if (list == nullptr || list->Count() == 0)
    list = ParamsList();
  if (list == nullptr || list->Count() == 0)
    return nullptr;
  return list->GetItem(0);
}

TGIS_ParamsSection *TGIS_ParamsSpecific::BindingSection() const
{
  // The proxy wins because a shared object can be reached through a shape's section while its
  // parent is still the owning section, whose stamp would not lead to that shape.
  if (FParentProxy != nullptr)
    return FParentProxy;
  return dynamic_cast<TGIS_ParamsSection *>(FParent);
}

std::optional<double> GisParamsFieldSize(IGIS_ParamsShape *shape, const TGIS_ParamsField &fieldEx)
{
  try {
    const std::optional<QString> text = FieldText(shape, &fieldEx);
    if (!text)
      return std::nullopt;
    double size = GisStrToFloatAnySep(*text) * fieldEx.Factor();
    if (fieldEx.Scalable())
      size = size * kTwipsPerMetre;
    // Checked before rounding, so Round gets a finite number within the int32_t magnitude; NaN and
    // infinity end as 0.
    if (!std::isfinite(size) || std::fabs(size) > double(std::numeric_limits<int32_t>::max()))
      return 0.0;
    size = double(Round(size));
    // Added after the limit check, so the sum can exceed int32_t: 30000 m is 1700787402 twips and
    // becomes 2700787402. The result is therefore a double, and GetParamSize tests the range again
    // and gives 0 for this one.
    if (fieldEx.Scalable())
      size += double(kMapScaledBase);
    return size;
  } catch (...) {
    return 0.0;
  }
}

int32_t TGIS_ParamsSpecific::GetParamSize(int32_t value, const TGIS_ParamsField *fieldEx) const
{
  if (fieldEx == nullptr || fieldEx->Field().isEmpty())
    return value;
  IGIS_ParamsShape *shape = DrivingShape(BindingSection());
  if (shape == nullptr)
    return value;
  const std::optional<double> size = GisParamsFieldSize(shape, *fieldEx);
  if (!size)
    return value;
  if (*size < std::numeric_limits<int32_t>::min() || *size > std::numeric_limits<int32_t>::max())
    return 0;
  return int32_t(*size);
}

double TGIS_ParamsSpecific::GetParamRotate(const TGIS_ParamsField *fieldEx, double value) const
{
  if (fieldEx == nullptr || fieldEx->Field().isEmpty())
    return value;
  IGIS_ParamsShape *shape = DrivingShape(BindingSection());
  if (shape == nullptr)
    return value;
  try {
    const std::optional<QString> text = FieldText(shape, fieldEx);
    if (!text)
      return value;
    return GisStrToFloatAnySep(*text) * fieldEx->Factor();
  } catch (...) {
    return 0;
  }
}

TColor TGIS_ParamsSpecific::GetParamColor(TColor value, const TGIS_ParamsField *fieldEx) const
{
  if (fieldEx == nullptr || fieldEx->Field().isEmpty())
    return value;
  IGIS_ParamsShape *shape = DrivingShape(BindingSection());
  if (shape == nullptr)
    return value;
  try {
    const std::optional<QString> text = FieldText(shape, fieldEx);
    int32_t color;
    // The text must be a whole number once trimmed; Factor and Scalable are not applied. "red"
    // keeps the stored colour, where a size or rotation would become 0.
    if (!text || !TryStrToInt(text->trimmed(), color))
      return value;
    return GisNonZeroColor(color);
  } catch (...) {
    return value;
  }
}

void TGIS_ParamsSpecific::LoadFromStrings(const TStringList &strings)
{
  TStringList lines;
  // The caller's lines carry no section header, so one goes in front to give their keys a section.
  lines.Add((QLatin1Char('[') + GIS_INI_LAYER_HEADER + QLatin1Char(']')));
  lines.AddStrings(strings);
  TGIS_Ini ini(nullptr, QString());
  ini.IniObj()->SetStrings(lines);
  ini.SetLayer(nullptr);
  LoadFromIni(ini);
}

void TGIS_ParamsSpecific::SaveToStrings(TStringList &strings)
{
  TGIS_Ini ini(nullptr, QString());
  SaveToIni(ini);
  TStringList lines;
  ini.IniObj()->GetStrings(lines);
  // Drops the header line; the guard covers an object that wrote nothing. The remaining lines are
  // appended, so whatever the caller already has in strings stays.
  if (lines.Count() > 0)
    lines.Delete(0);
  strings.AddStrings(lines);
}

// Vector sub-parameters: copy on write --------------------------------------------------------------

void TGIS_ParamsVector::Assign(const TGIS_ParamsAbstract *source)
{
  // The cast turns a source of an unrelated class into nullptr, which AssignOrDefault treats as a
  // request for defaults. The values go to the writable instance, so this object stays unchanged
  // when a shape has its own copy.
  CreateDefaultParams()->AssignOrDefault(dynamic_cast<const TGIS_ParamsVector *>(source));
}

void TGIS_ParamsVector::LoadFromIni(TGIS_Ini &) {}

void TGIS_ParamsVector::SaveToIni(TGIS_Ini &) {}

TGIS_ParamsVector *TGIS_ParamsVector::CreateDefaultParams()
{
  TGIS_ParamsSection *proxy = ParentProxy();
  TGIS_ParamsSection *stamped = proxy != nullptr ? proxy : dynamic_cast<TGIS_ParamsSection *>(Parent());
  if (stamped == nullptr || stamped->Shape() == nullptr)
    return this;
  TGIS_ParamsSectionVector *own = TGIS_ParamsSectionVector::GetShapeSection(stamped->Shape());
  if (own == nullptr)
    return this;
  // A later write through the same shape reuses the copy made by the first; copying the shared
  // object again would lose the earlier changes.
  if (TGIS_ParamsVector *existing = own->OwnParams(Kind()))
    return existing;
  // The copy has neither proxy nor parent yet, so the Assign that fills it finds no shape, writes
  // to the copy itself and does not recurse. The raw pointer is taken before the move, which
  // leaves copy null.
  std::unique_ptr<TGIS_ParamsVector> copy = GisParamsCopy(*this);
  TGIS_ParamsVector *result = copy.get();
  own->AdoptParams(std::move(copy));
  result->SetParentProxy(own);
  return result;
}

const TGIS_ParamsVector *TGIS_ParamsVector::SourceOrDefault(const TGIS_ParamsVector *source,
                                                             std::unique_ptr<TGIS_ParamsAbstract> &holder) const
{
  if (source != nullptr)
    return source;
  // Create gives an object of this object's own class, so the cast below holds; the returned
  // pointer is valid only while holder keeps the object.
  holder = Create();
  return static_cast<const TGIS_ParamsVector *>(holder.get());
}

void TGIS_ParamsVector::AssignOrDefault(const TGIS_ParamsVector *)
{
  Touch();
}
