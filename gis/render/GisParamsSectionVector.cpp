/*
 * Implements the style section of vector layers, chiefly who owns its sub-parameters and where a
 * write lands. The getters go through SubParams, which hands out this section's object, else the
 * one of the stamped shape's layer, else a newly created one. Setters built on GetWritableSection
 * first see to it that a stamped shape has a section of its own. AssignSection is the copying step
 * behind both Assign and copy on write, while LoadFromIni and SaveToIni use the same getters and
 * so may create objects, too.
 */
#include "gis/render/GisParamsSection.h"

#include "gis/core/GisException.h"
#include "gis/viewer/GisIni.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRead.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsShape.h"
#include "gis/core/GisSqlQuery.h"

namespace {

const QString kQuery = QStringLiteral("Query");
const QString kScaleM = QStringLiteral("ScaleM");
const QString kFalseM = QStringLiteral("FalseM");
const QString kGround = QStringLiteral("Ground");
const QString kBasement = QStringLiteral("Basement");
const QString kFalseMEx = QStringLiteral("FalseMEx");

// Getters of the sub-parameters are lazy; a source handed in as const is read through them all the same.
TGIS_ParamsSectionVector *Readable(const TGIS_ParamsSectionVector *section)
{
  // The getters called on the result may create missing objects, so a source can gain
  // sub-parameters by being copied, const or not.
  return const_cast<TGIS_ParamsSectionVector *>(section);
}

}  // namespace

// The field object lives as long as the section; copying, loading and saving use it without a null
// check.
TGIS_ParamsSectionVector::TGIS_ParamsSectionVector() : FFalseMEx(std::make_unique<TGIS_ParamsField>(this)) {}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
TGIS_ParamsSectionVector::~TGIS_ParamsSectionVector() = default;

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsSectionVector::Create() const
{
  return std::make_unique<TGIS_ParamsSectionVector>();
}

// Sub-parameters -------------------------------------------------------------------------------------

template <typename T>
T *TGIS_ParamsSectionVector::SubParams(std::unique_ptr<T> TGIS_ParamsSectionVector::*slot, bool throughLayerGetter)
{
  // The own object wins, then the layer's. When the layer's slot is empty as well,
  // throughLayerGetter decides: true lets the layer create the object, which both then share;
  // false creates it in this section, which then owns it alone.
  T *result = (this->*slot).get();
  if (result == nullptr && FShape != nullptr) {
    TGIS_ParamsSectionVector *layer = FShape->LayerParams();
    if (layer != nullptr && layer != this)
      result = throughLayerGetter ? layer->SubParams(slot, false) : (layer->*slot).get();
  }
  if (result == nullptr) {
    auto created = std::make_unique<T>();
    created->SetParent(this);
    result = created.get();
    this->*slot = std::move(created);
  }
  // Parent stays the owner, while the proxy is the section the object was last fetched through. A
  // shared layer object therefore changes its proxy each time another section asks for it.
  result->SetParentProxy(this);
  return result;
}

TGIS_ParamsRender *TGIS_ParamsSectionVector::Render() { return SubParams(&TGIS_ParamsSectionVector::FRender, false); }
TGIS_ParamsLine *TGIS_ParamsSectionVector::Line() { return SubParams(&TGIS_ParamsSectionVector::FLine, false); }
TGIS_ParamsArea *TGIS_ParamsSectionVector::Area() { return SubParams(&TGIS_ParamsSectionVector::FArea, false); }
// The marker is obtained through the layer section's own getter, which creates it there when missing.
TGIS_ParamsMarker *TGIS_ParamsSectionVector::Marker() { return SubParams(&TGIS_ParamsSectionVector::FMarker, true); }
TGIS_ParamsLabel *TGIS_ParamsSectionVector::Labels() { return SubParams(&TGIS_ParamsSectionVector::FLabels, false); }
TGIS_ParamsChart *TGIS_ParamsSectionVector::Chart() { return SubParams(&TGIS_ParamsSectionVector::FChart, false); }

TGIS_ParamsVector *TGIS_ParamsSectionVector::OwnParams(TGIS_ParamsVectorKind kind) const
{
  // Reads the slots directly: going through the getters would create objects or return the
  // layer's.
  switch (kind) {
  case TGIS_ParamsVectorKind::Render: return FRender.get();
  case TGIS_ParamsVectorKind::Line: return FLine.get();
  case TGIS_ParamsVectorKind::Area: return FArea.get();
  case TGIS_ParamsVectorKind::Marker: return FMarker.get();
  case TGIS_ParamsVectorKind::Labels: return FLabels.get();
  case TGIS_ParamsVectorKind::Chart: return FChart.get();
  }
  return nullptr;
}

namespace {

template <typename T>
void Adopt(std::unique_ptr<T> &slot, std::unique_ptr<TGIS_ParamsVector> params)
{
  // The cast relies on the caller having chosen the slot by Kind(). An object already in the slot
  // is destroyed, so pointers to it end here.
  slot.reset(static_cast<T *>(params.release()));
}

}  // namespace

void TGIS_ParamsSectionVector::AdoptParams(std::unique_ptr<TGIS_ParamsVector> params)
{
  if (!params)
    return;
  // Must come before the switch, whose cases move the pointer away.
  params->SetParent(this);
  switch (params->Kind()) {
  case TGIS_ParamsVectorKind::Render: Adopt(FRender, std::move(params)); break;
  case TGIS_ParamsVectorKind::Line: Adopt(FLine, std::move(params)); break;
  case TGIS_ParamsVectorKind::Area: Adopt(FArea, std::move(params)); break;
  case TGIS_ParamsVectorKind::Marker: Adopt(FMarker, std::move(params)); break;
  case TGIS_ParamsVectorKind::Labels: Adopt(FLabels, std::move(params)); break;
  case TGIS_ParamsVectorKind::Chart: Adopt(FChart, std::move(params)); break;
  }
}

// Copy on write ----------------------------------------------------------------------------------------

TGIS_ParamsSectionVector *TGIS_ParamsSectionVector::GetShapeSection(IGIS_ParamsShape *shape)
{
  if (shape == nullptr)
    return nullptr;
  if (shape->LocalParams())
    return shape->Params();
  // The new section starts from defaults, not from the layer's values; GetWritableSection is the
  // one that copies.
  auto own = std::make_unique<TGIS_ParamsSectionVector>();
  own->SetShape(shape);
  TGIS_ParamsSectionVector *result = own.get();
  shape->SetParamsInternal(std::move(own));
  return result;
}

TGIS_ParamsSectionVector *TGIS_ParamsSectionVector::GetWritableSection()
{
  if (FShape == nullptr || FShape->LocalParams())
    return this;
  auto own = std::make_unique<TGIS_ParamsSectionVector>();
  // Stamped before the copy, because AssignSection looks at the shape: it then leaves out the
  // query and Render, and its getters resolve to the layer's objects, which stay shared instead of
  // being duplicated.
  own->SetShape(FShape);
  own->AssignSection(this);
  TGIS_ParamsSectionVector *result = own.get();
  FShape->SetParamsInternal(std::move(own));
  return result;
}

template <typename T>
void TGIS_ParamsSectionVector::SetWritable(T TGIS_ParamsSectionVector::*field, const T &value)
{
  // The section is obtained before the values are compared, so a stamped shape gets its own
  // section even when the value is unchanged; only this setter's Touch is skipped.
  TGIS_ParamsSectionVector *target = GetWritableSection();
  if (target->*field == value)
    return;
  target->*field = value;
  target->Touch();
}

void TGIS_ParamsSectionVector::SetScaleZ(double value)
{
  TGIS_ParamsSectionVector *target = GetWritableSection();
  // The field is a protected member of the base, so its member pointer has to be formed through
  // this class; naming the base there would not compile.
  target->SetSectionValue(&TGIS_ParamsSectionVector::FScaleZ, value);
}

void TGIS_ParamsSectionVector::SetFalseZ(double value)
{
  TGIS_ParamsSectionVector *target = GetWritableSection();
  target->SetSectionValue(&TGIS_ParamsSectionVector::FFalseZ, value);
}

void TGIS_ParamsSectionVector::SetGround(TGIS_3DGroundType value) { SetWritable(&TGIS_ParamsSectionVector::FGround, value); }
void TGIS_ParamsSectionVector::SetBasement(TGIS_3DBasementType value)
{
  SetWritable(&TGIS_ParamsSectionVector::FBasement, value);
}
void TGIS_ParamsSectionVector::SetScaleM(double value) { SetWritable(&TGIS_ParamsSectionVector::FScaleM, value); }
void TGIS_ParamsSectionVector::SetFalseM(double value) { SetWritable(&TGIS_ParamsSectionVector::FFalseM, value); }

void TGIS_ParamsSectionVector::SetQuery(const QString &value)
{
  // Unlike the SetWritable setters, this writes the very section it is called on. Setting the same
  // text again does nothing, so a text that failed to compile raises only the first time.
  if (value == FQuery)
    return;
  FQueryObj.reset();
  // Stored before compiling, so that the text survives a failure; the handler then touches the
  // section before passing the exception on.
  FQuery = value;
  if (!value.isEmpty()) {
    try {
      GisParamsPrepareQuery(FQueryObj, value);
    } catch (...) {
      Touch();
      throw;
    }
  }
  Touch();
}

// Copying ----------------------------------------------------------------------------------------------

void TGIS_ParamsSectionVector::AssignSection(const TGIS_ParamsSection *source)
{
  std::unique_ptr<TGIS_ParamsSectionVector> fallback;
  // A default vector section stands in for nullptr, so the vector values are reset along with the
  // base ones. The fallback owns it until the copy is done.
  if (source == nullptr) {
    fallback = std::make_unique<TGIS_ParamsSectionVector>();
    source = fallback.get();
  }
  if (const auto *src = dynamic_cast<const TGIS_ParamsSectionVector *>(source)) {
    TGIS_ParamsSectionVector *from = Readable(src);
    // Objects both sections share (a shape's section still on its layer's) are left as they are.
    const auto copy = [](TGIS_ParamsVector *target, const TGIS_ParamsVector *value) {
      if (target != value)
        target->AssignOrDefault(value);
    };
    // A section stamped with a shape keeps its own query and Render; only the remaining values are
    // taken over.
    if (FShape == nullptr) {
      // A copy takes the text even when it does not compile (the source holds it so, too).
      try {
        SetQuery(src->FQuery);
      } catch (const EGIS_Exception &) {
      }
      copy(Render(), from->Render());
    }
    copy(Line(), from->Line());
    copy(Area(), from->Area());
    copy(Marker(), from->Marker());
    copy(Labels(), from->Labels());
    copy(Chart(), from->Chart());
    FScaleM = src->FScaleM;
    // Takes the effective value, so a field-driven offset is stored as it evaluates for the source
    // now; the field itself is copied further down.
    FFalseM = src->FalseM();
    FGround = src->FGround;
    FBasement = src->FBasement;
    FFalseMEx->Assign(src->FFalseMEx.get());
  }
  // Runs for every source, and is all that a section of another kind contributes. It also touches,
  // which the direct field writes above do not.
  TGIS_ParamsSection::Assign(source);
}

void TGIS_ParamsSectionVector::Assign(const TGIS_ParamsAbstract *source)
{
  // A source that is not a section becomes nullptr in the cast and so resets the target to
  // defaults.
  TGIS_ParamsSectionVector *target = FShape != nullptr ? GetShapeSection(FShape) : this;
  target->AssignSection(dynamic_cast<const TGIS_ParamsSection *>(source));
}

// Keys -----------------------------------------------------------------------------------------------

void TGIS_ParamsSectionVector::LoadFromIni(TGIS_Ini &ini)
{
  TGIS_ParamsReadScope scope(ini);
  TGIS_ParamsSection::LoadFromIni(ini);
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Reading);
  // Read through the setter, so that the query object is rebuilt together with the text.
  keys.String(kQuery, FQuery, FQuery, [this](const QString &v) { SetQuery(v); });
  keys.Value<double>(kScaleM, GisParamsCodecFloat, FScaleM, FScaleM, [this](double v) { SetScaleM(v); });
  keys.Value<double>(kFalseM, GisParamsCodecFloat, FalseM(), FalseM(), [this](double v) { SetFalseM(v); });
  keys.Value<TGIS_3DGroundType>(kGround, GisParamsCodecGround, FGround, FGround,
                                [this](TGIS_3DGroundType v) { SetGround(v); });
  keys.Value<TGIS_3DBasementType>(kBasement, GisParamsCodecBasement, FBasement, FBasement,
                                  [this](TGIS_3DBasementType v) { SetBasement(v); });
  keys.Field(kFalseMEx, FFalseMEx.get(), FFalseMEx.get());
  // The getters create what is missing, so a section without a shape owns all six objects after
  // loading.
  Render()->LoadFromIni(ini);
  Line()->LoadFromIni(ini);
  Area()->LoadFromIni(ini);
  Marker()->LoadFromIni(ini);
  Labels()->LoadFromIni(ini);
  Chart()->LoadFromIni(ini);
  scope.Close();
}

void TGIS_ParamsSectionVector::SaveToIni(TGIS_Ini &ini)
{
  TGIS_ParamsSection::SaveToIni(ini);
  // Written against a default vector section; the ground always.
  const TGIS_ParamsSectionVector reference;
  ini.WriteString(kQuery, FQuery, QString());
  ini.WriteFloat(kScaleM, FScaleM, reference.FScaleM);
  // The effective offset is written, beside the field that may drive it.
  ini.WriteFloat(kFalseM, FalseM(), reference.FFalseM);
  ini.WriteRawValue(kGround, FormatParamGround(FGround), QString());
  ini.WriteBasement(kBasement, FBasement, reference.FBasement);
  FFalseMEx->WriteToIni(ini, kFalseMEx, reference.FFalseMEx.get());
  // Saving creates missing objects just as loading does.
  Render()->SaveToIni(ini);
  Line()->SaveToIni(ini);
  Area()->SaveToIni(ini);
  Marker()->SaveToIni(ini);
  Labels()->SaveToIni(ini);
  Chart()->SaveToIni(ini);
}
