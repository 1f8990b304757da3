/*
 * Holds the settings common to parameter sections, such as visibility, scale and zoom ranges,
 * legend and Z values, and moves them to and from an INI. Common keys are mostly read and set at
 * once, while the pixel section adds a sub-object whose keys may be read through the deferred
 * bracket opened around both parts. On saving, a section is compared with the first one in its
 * list, or with a default section if it is the first itself or has no list. The range keys are the
 * exception: they are cleared and rewritten as a group.
 */
#include "gis/render/GisParamsSection.h"

#include "gis/core/GisCodePages.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsRead.h"
#include "gis/render/GisParamsShape.h"
#include "gis/viewer/GisLayerAbstract.h"

#include <cmath>
#include <utility>

namespace {

// Above this a stored MaxScale means no limit.
constexpr double kMaxScaleLimit = 1e30;

// These are the key names as they stand in stored INI files, shared by reading and writing;
// changing one makes values saved under the old name go unread.
const QString kStyle = QStringLiteral("Style");
const QString kVisible = QStringLiteral("Visible");
const QString kMinScale = QStringLiteral("MinScale");
const QString kMaxScale = QStringLiteral("MaxScale");
const QString kMinZoom = QStringLiteral("MinZoom");
const QString kMaxZoom = QStringLiteral("MaxZoom");
const QString kLegend = QStringLiteral("Legend");
const QString kScaleZ = QStringLiteral("ScaleZ");
const QString kFalseZ = QStringLiteral("FalseZ");
const QString kFalseZEx = QStringLiteral("FalseZEx");

// Either end is enough: a minimum of 100 puts the range in force whatever the maximum is, and with
// a minimum of 0 the maximum must lie below the threshold.
bool ScaleRangeInForce(double minScale, double maxScale)
{
  return minScale != 0 || maxScale < GIS_PARAMS_RANGE_IN_FORCE;
}

// A pair read the wrong way round is put right.
void Order(double &low, double &high)
{
  // Compares magnitudes, not signed values: 5000 and 1000 are swapped, while -5 and 10 stay as
  // they are, as do two values of equal size.
  if (std::fabs(low) > std::fabs(high))
    std::swap(low, high);
}

}  // namespace

// Creates the field object up front; the methods below use FFalseZEx without a null check and copy
// into it rather than replace it.
TGIS_ParamsSection::TGIS_ParamsSection() : FFalseZEx(std::make_unique<TGIS_ParamsField>(this)) {}

TGIS_ParamsSection::~TGIS_ParamsSection() = default;

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsSection::Create() const { return std::make_unique<TGIS_ParamsSection>(); }

void TGIS_ParamsSection::SetStyle(const QString &value) { SetSectionValue(&TGIS_ParamsSection::FStyle, value); }
void TGIS_ParamsSection::SetVisible(bool value) { SetSectionValue(&TGIS_ParamsSection::FVisible, value); }
void TGIS_ParamsSection::SetMinZoom(double value) { SetSectionValue(&TGIS_ParamsSection::FMinZoom, value); }
void TGIS_ParamsSection::SetMaxZoom(double value) { SetSectionValue(&TGIS_ParamsSection::FMaxZoom, value); }
void TGIS_ParamsSection::SetMinScale(double value) { SetSectionValue(&TGIS_ParamsSection::FMinScale, value); }
void TGIS_ParamsSection::SetMaxScale(double value) { SetSectionValue(&TGIS_ParamsSection::FMaxScale, value); }
void TGIS_ParamsSection::SetLegend(const QString &value) { SetSectionValue(&TGIS_ParamsSection::FLegend, value); }
void TGIS_ParamsSection::SetScaleZ(double value) { SetSectionValue(&TGIS_ParamsSection::FScaleZ, value); }
void TGIS_ParamsSection::SetFalseZ(double value) { SetSectionValue(&TGIS_ParamsSection::FFalseZ, value); }

// Takes the code page from the layer that owns the list. A section outside a list, or in a list
// without a layer, gets the system code page.
int32_t TGIS_ParamsSection::CodePage() const
{
  const TGIS_LayerAbstract *layer = ParamsList() != nullptr ? ParamsList()->Layer() : nullptr;
  return layer != nullptr ? layer->CodePage() : GisSystemCodePage();
}

// Follows the same path as CodePage, but asks the layer for its output code page.
int32_t TGIS_ParamsSection::OutCodePage() const
{
  const TGIS_LayerAbstract *layer = ParamsList() != nullptr ? ParamsList()->Layer() : nullptr;
  return layer != nullptr ? layer->OutCodePage() : GisSystemCodePage();
}

// Gives the field-driven value for the current shape. The fixed value is returned when there is no
// field object, no field name or no shape, and also when the field yields no result.
double TGIS_ParamsSection::GetParamFalse(const TGIS_ParamsField *fieldEx, double value) const
{
  if (fieldEx == nullptr || fieldEx->Field().isEmpty() || FShape == nullptr)
    return value;
  return GisParamsFieldSize(FShape, *fieldEx).value_or(value);
}

// A null source resets the section to defaults by copying from a new one. A source that is not a
// section changes none of these fields and only reaches the base class.
void TGIS_ParamsSection::Assign(const TGIS_ParamsAbstract *source)
{
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  if (source == nullptr) {
    fallback = std::make_unique<TGIS_ParamsSection>();
    source = fallback.get();
  }
  if (const auto *src = dynamic_cast<const TGIS_ParamsSection *>(source)) {
    FStyle = src->FStyle;
    FVisible = src->FVisible;
    FMinZoom = src->FMinZoom;
    FMaxZoom = src->FMaxZoom;
    FMinScale = src->FMinScale;
    FMaxScale = src->FMaxScale;
    FLegend = src->FLegend;
    FScaleZ = src->FScaleZ;
    FFalseZ = src->FalseZ();
    // Copies the contents between the two field objects, so each section keeps its own.
    FFalseZEx->Assign(src->FFalseZEx.get());
  }
  TGIS_ParamsAbstract::Assign(source);
}

// Returns null when there is no list, the list is empty or this section is the first one. The
// caller then has to supply a default section, as the first section cannot be compared with
// itself.
TGIS_ParamsSection *TGIS_ParamsSection::ReferenceSection() const
{
  const TGIS_ParamsList *list = ParamsList();
  if (list == nullptr || list->Count() == 0)
    return nullptr;
  TGIS_ParamsSection *first = list->GetItem(0);
  return first == this ? nullptr : first;
}

// Each present value is passed as the default for its key. The ranges go through local variables
// because both ends must be known before they can be put in order.
void TGIS_ParamsSection::ReadSectionKeys(TGIS_Ini &ini)
{
  SetStyle(ini.ReadString(kStyle, FStyle));
  SetVisible(ini.ReadBoolean(kVisible, FVisible));
  double minZoom = ini.ReadFloat(kMinZoom, FMinZoom);
  double maxZoom = ini.ReadFloat(kMaxZoom, FMaxZoom);
  double minScale = ini.ReadFloat(kMinScale, FMinScale);
  double maxScale = ini.ReadFloat(kMaxScale, FMaxScale);
  // Done before ordering, so a stored 2e30 becomes GIS_PARAMS_MAX_RANGE first and is then compared
  // with the minimum.
  if (maxScale > kMaxScaleLimit)
    maxScale = GIS_PARAMS_MAX_RANGE;
  // A stored MinScale of 5000 with a MaxScale of 1000 is therefore set as 1000 and 5000.
  Order(minZoom, maxZoom);
  Order(minScale, maxScale);
  SetMinZoom(minZoom);
  SetMaxZoom(maxZoom);
  SetMinScale(minScale);
  SetMaxScale(maxScale);
  SetLegend(ini.ReadString(kLegend, FLegend));
  SetFalseZ(ini.ReadFloat(kFalseZ, FalseZ()));
  SetScaleZ(ini.ReadFloat(kScaleZ, FScaleZ));
  FFalseZEx->ReadFromIni(ini, kFalseZEx, FFalseZEx.get());
}

// Writes at most one kind of range, and scale comes before zoom: with MinScale 100 and MinZoom 5
// only the scale pair is written. With neither in force, no range key is written.
void TGIS_ParamsSection::WriteRangeKeys(TGIS_Ini &ini)
{
  // Old keys are removed first, so a range that was dropped or changed from zoom to scale leaves
  // nothing behind for the next read. Deleting needs a section name, hence the check.
  if (!ini.Section().isEmpty()) {
    for (const QString &key : {kMinScale, kMaxScale, kMinZoom, kMaxZoom})
      ini.IniObj()->DeleteKey(ini.Section(), key);
  }
  // Written against -1, so in practice always written once a range is in force.
  constexpr double kAlwaysWritten = -1;
  if (ScaleRangeInForce(FMinScale, FMaxScale)) {
    ini.WriteFloat(kMinScale, FMinScale, kAlwaysWritten);
    ini.WriteFloat(kMaxScale, FMaxScale, kAlwaysWritten);
  } else if (FMinZoom != 0 || FMaxZoom < GIS_PARAMS_RANGE_IN_FORCE) {
    // The zoom pair goes out together with a scale pair that runs from 0 to the maximum range, so
    // the stored scale sets no limit of its own.
    ini.WriteFloat(kMinScale, 0, kAlwaysWritten);
    ini.WriteFloat(kMaxScale, GIS_PARAMS_MAX_RANGE, kAlwaysWritten);
    ini.WriteFloat(kMinZoom, FMinZoom, kAlwaysWritten);
    ini.WriteFloat(kMaxZoom, FMaxZoom, kAlwaysWritten);
  }
}

void TGIS_ParamsSection::WriteSectionKeys(TGIS_Ini &ini)
{
  // Keeps the default section alive while ref points to it. A plain TGIS_ParamsSection is enough
  // even for a derived section, because only the common fields are compared here.
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  const TGIS_ParamsSection *ref = ReferenceSection();
  if (ref == nullptr) {
    fallback = std::make_unique<TGIS_ParamsSection>();
    ref = static_cast<const TGIS_ParamsSection *>(fallback.get());
  }
  ini.WriteString(kStyle, FStyle, ref->FStyle);
  // Always written: against the empty text.
  ini.WriteRawValue(kVisible, FormatParamBoolean(FVisible), QString());
  WriteRangeKeys(ini);
  ini.WriteString(kLegend, FLegend, ref->FLegend);
  ini.WriteFloat(kScaleZ, FScaleZ, ref->FScaleZ);
  ini.WriteFloat(kFalseZ, FalseZ(), ref->FalseZ());
  FFalseZEx->WriteToIni(ini, kFalseZEx, ref->FFalseZEx.get());
}

void TGIS_ParamsSection::LoadFromIni(TGIS_Ini &ini)
{
  ReadSectionKeys(ini);
}

void TGIS_ParamsSection::SaveToIni(TGIS_Ini &ini)
{
  WriteSectionKeys(ini);
}

// Pixel section ---------------------------------------------------------------------------------------

TGIS_ParamsSectionPixel::TGIS_ParamsSectionPixel() = default;
// Defined where GisParamsPixel.h is included, because deleting the owned pixel object needs its
// complete type.
TGIS_ParamsSectionPixel::~TGIS_ParamsSectionPixel() = default;

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsSectionPixel::Create() const
{
  return std::make_unique<TGIS_ParamsSectionPixel>();
}

// Creates the pixel parameters on first use and links them to this section as their parent. The
// result is never null and stays owned by the section.
TGIS_ParamsPixel *TGIS_ParamsSectionPixel::Pixel()
{
  if (!FPixel) {
    FPixel = std::make_unique<TGIS_ParamsPixel>();
    FPixel->SetParent(this);
  }
  return FPixel.get();
}

void TGIS_ParamsSectionPixel::Assign(const TGIS_ParamsAbstract *source)
{
  // The cast is needed because Pixel() is not const: it may create the source's pixel object, in
  // which case its default values are copied.
  if (auto *src = dynamic_cast<const TGIS_ParamsSectionPixel *>(source))
    Pixel()->Assign(const_cast<TGIS_ParamsSectionPixel *>(src)->Pixel());
  TGIS_ParamsSection::Assign(source);
}

void TGIS_ParamsSectionPixel::LoadFromIni(TGIS_Ini &ini)
{
  // The bracket covers both parts, so readers added by either one share a collection. They are
  // applied at Close if this is the outermost level; an exception before that drops them.
  TGIS_ParamsReadScope scope(ini);
  TGIS_ParamsSection::LoadFromIni(ini);
  Pixel()->LoadFromIni(ini);
  scope.Close();
}

void TGIS_ParamsSectionPixel::SaveToIni(TGIS_Ini &ini)
{
  // Writing is not deferred, so no bracket is needed; the common keys go out first, then the pixel
  // keys.
  TGIS_ParamsSection::SaveToIni(ini);
  Pixel()->SaveToIni(ini);
}
