/*
 * Keeps the thematic rendering settings of a vector section and turns its expression and chart
 * texts into prepared queries held beside them. The two text setters rebuild their queries when
 * the text changes, while the numeric and colour setters hand a member and a value to StoreValue.
 * One key description serves both INI directions: loading registers readers that call these same
 * setters once the outermost read ends, and saving compares the values with those of a default
 * object. Assignment copies the texts and prepares them again, so two objects never own the same
 * query.
 */
#include "gis/render/GisParamsRender.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRead.h"
#include "gis/core/GisSqlQuery.h"

namespace {

// What a style expression that did not compile is evaluated as: no value for any shape, so a
// section query matches nothing and a render expression gives its default.
const QString kNoValueQuery = QStringLiteral("NULL");
// The constant that takes the place of a chart item that is empty in the first two positions or
// does not compile, so that such an item still has a query to evaluate.
const QString kZeroQuery = QStringLiteral("0");

}  // namespace

// Prepare returns -1 on success and otherwise the position where it stopped, which goes into the
// error text. The old query in holder is freed first, so a pointer taken from it earlier must not
// be used after this call.
void GisParamsPrepareQuery(std::unique_ptr<TGIS_SqlQuery> &holder, const QString &text)
{
  holder = std::make_unique<TGIS_SqlQuery>();
  const int32_t position = holder->Prepare(text);
  if (position == -1)
    return;
  // The same object is prepared again before the throw, so a caller that catches the error still
  // finds a usable query in holder rather than a null pointer.
  holder->Prepare(kNoValueQuery);
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SQLQUERY) + QStringLiteral(" at position %d"), text, position);
}

TGIS_ParamsRender::TGIS_ParamsRender() = default;
// Defined here because the header only forward-declares TGIS_SqlQuery, and destroying the
// unique_ptr members needs the complete type.
TGIS_ParamsRender::~TGIS_ParamsRender() = default;

// Gives a new object with default values, not a copy of this one; AssignOrDefault does the
// copying.
std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsRender::Create() const { return std::make_unique<TGIS_ParamsRender>(); }

// Works on the object that CreateDefaultParams returns, not directly on this one. An unchanged
// text returns early, so setting the same failing text twice raises only the first time. An empty
// text leaves ExpressionObj null.
void TGIS_ParamsRender::SetExpression(const QString &value)
{
  auto *target = static_cast<TGIS_ParamsRender *>(CreateDefaultParams());
  if (value == target->FExpression)
    return;
  target->FExpressionObj.reset();
  // The text is stored before it is compiled, so it survives a failure and can be written back as
  // it was.
  target->FExpression = value;
  if (!value.isEmpty()) {
    try {
      GisParamsPrepareQuery(target->FExpressionObj, value);
    } catch (...) {
      // The text has changed even though compiling failed, so the change is signalled before the
      // exception goes on to the caller.
      target->Touch();
      throw;
    }
  }
  target->Touch();
}

// Builds one entry in FChartObj per item, so an index in that vector matches the item's position
// in the text. If the split gives "", "", "POP", "", the entries are a "0" query, another "0"
// query, the query for POP and a null pointer. Unlike SetExpression, it does not raise for an item
// that fails to compile.
void TGIS_ParamsRender::SetChart(const QString &value)
{
  auto *target = static_cast<TGIS_ParamsRender *>(CreateDefaultParams());
  if (value == target->FChart)
    return;
  target->FChartObj.clear();
  bool anyItem = false;
  if (!value.isEmpty()) {
    const QStringList items = GisParamsSplitChartItems(value);
    for (qsizetype i = 0; i < items.size(); ++i) {
      const QString &item = items[i];
      // Only items from the third on may go without a query. The null entry keeps later items at
      // their own index, so users of ChartObj must check for it.
      if (item.isEmpty() && i >= 2) {
        target->FChartObj.push_back(nullptr);
        continue;
      }
      // Records whether the text holds at least one non-empty item; one that fails to compile
      // counts too, because its text is still worth keeping.
      anyItem = anyItem || !item.isEmpty();
      auto query = std::make_unique<TGIS_SqlQuery>();
      const QString text = item.isEmpty() ? kZeroQuery : item;
      bool prepared = false;
      // Prepare can report a bad item by returning a position or by throwing. Both leave prepared
      // false and lead to the "0" query below.
      try {
        prepared = query->Prepare(text) == -1;
      } catch (const std::exception &) {
      }
      if (!prepared)
        query->Prepare(kZeroQuery);
      target->FChartObj.push_back(std::move(query));
    }
  }
  // A text made up only of empty items is stored as an empty string; otherwise the text is kept
  // exactly as given, failing items included.
  target->FChart = anyItem ? value : QString();
  target->Touch();
}

// These setters pass the value on as given: a minimum is not compared with its maximum here, nor
// is a start value with its end value.
void TGIS_ParamsRender::SetMinVal(double value) { StoreValue(&TGIS_ParamsRender::FMinVal, value); }
void TGIS_ParamsRender::SetMaxVal(double value) { StoreValue(&TGIS_ParamsRender::FMaxVal, value); }
void TGIS_ParamsRender::SetZones(int32_t value) { StoreValue(&TGIS_ParamsRender::FZones, value); }
void TGIS_ParamsRender::SetMinValEx(double value) { StoreValue(&TGIS_ParamsRender::FMinValEx, value); }
void TGIS_ParamsRender::SetMaxValEx(double value) { StoreValue(&TGIS_ParamsRender::FMaxValEx, value); }
void TGIS_ParamsRender::SetZonesEx(int32_t value) { StoreValue(&TGIS_ParamsRender::FZonesEx, value); }
void TGIS_ParamsRender::SetSizeDefault(int32_t value) { StoreValue(&TGIS_ParamsRender::FSizeDefault, value); }
void TGIS_ParamsRender::SetColorDefault(TColor value)
{
  // Colours go through GisNonZeroColor first, so the stored value is its result and not
  // necessarily the argument. The other colour setters do the same.
  StoreValue(&TGIS_ParamsRender::FColorDefault, GisNonZeroColor(value));
}
void TGIS_ParamsRender::SetStartSize(int32_t value) { StoreValue(&TGIS_ParamsRender::FStartSize, value); }
void TGIS_ParamsRender::SetEndSize(int32_t value) { StoreValue(&TGIS_ParamsRender::FEndSize, value); }
void TGIS_ParamsRender::SetStartColor(TColor value)
{
  StoreValue(&TGIS_ParamsRender::FStartColor, GisNonZeroColor(value));
}
void TGIS_ParamsRender::SetEndColor(TColor value) { StoreValue(&TGIS_ParamsRender::FEndColor, GisNonZeroColor(value)); }
void TGIS_ParamsRender::SetStartSizeEx(int32_t value) { StoreValue(&TGIS_ParamsRender::FStartSizeEx, value); }
void TGIS_ParamsRender::SetEndSizeEx(int32_t value) { StoreValue(&TGIS_ParamsRender::FEndSizeEx, value); }
void TGIS_ParamsRender::SetStartColorEx(TColor value)
{
  StoreValue(&TGIS_ParamsRender::FStartColorEx, GisNonZeroColor(value));
}
void TGIS_ParamsRender::SetEndColorEx(TColor value)
{
  StoreValue(&TGIS_ParamsRender::FEndColorEx, GisNonZeroColor(value));
}
void TGIS_ParamsRender::SetRound(int32_t value) { StoreValue(&TGIS_ParamsRender::FRound, value); }

void TGIS_ParamsRender::AssignOrDefault(const TGIS_ParamsVector *source)
{
  // Owns the default object that SourceOrDefault may supply, so it has to live until the last use
  // of source at the end of the method.
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  source = SourceOrDefault(source, fallback);
  // A source of another kind fails this cast and leaves the render fields alone, but is still
  // passed to the base class below.
  if (const auto *src = dynamic_cast<const TGIS_ParamsRender *>(source)) {
    // Queries are prepared anew; a copy takes the text even when it does not compile (the source
    // holds it so, too).
    try {
      SetExpression(src->FExpression);
    } catch (const EGIS_Exception &) {
    }
    // Needs no try block, since items that do not compile are replaced inside SetChart.
    SetChart(src->FChart);
    // The plain values are copied straight into the members, without going through StoreValue. A
    // new field has to be added here as well as in Keys, or copies will lose it.
    FMinVal = src->FMinVal;
    FMaxVal = src->FMaxVal;
    FZones = src->FZones;
    FMinValEx = src->FMinValEx;
    FMaxValEx = src->FMaxValEx;
    FZonesEx = src->FZonesEx;
    FSizeDefault = src->FSizeDefault;
    FColorDefault = src->FColorDefault;
    FStartSize = src->FStartSize;
    FEndSize = src->FEndSize;
    FStartColor = src->FStartColor;
    FEndColor = src->FEndColor;
    FStartSizeEx = src->FStartSizeEx;
    FEndSizeEx = src->FEndSizeEx;
    FStartColorEx = src->FStartColorEx;
    FEndColorEx = src->FEndColorEx;
    FRound = src->FRound;
  }
  TGIS_ParamsVector::AssignOrDefault(source);
}

// Lists each key once with its present value, reference value and setter, and the mode of keys
// decides whether that registers a reader or writes text. When reading, the setters run later, in
// the order listed here, so this object must still exist when the outermost read ends.
void TGIS_ParamsRender::Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsRender &ref)
{
  const auto key = [](const char *suffix) { return QStringLiteral("Render.") + QLatin1String(suffix); };
  // The setter pointer is captured by value because the reader outlives this call. The suffix is
  // turned into the full key at once, "Zones" becoming "Render.Zones".
  const auto integer = [&](const char *suffix, int32_t value, int32_t reference, void (TGIS_ParamsRender::*set)(int32_t)) {
    keys.Value<int32_t>(key(suffix), GisParamsCodecInteger, value, reference, [this, set](int32_t v) { (this->*set)(v); });
  };
  const auto real = [&](const char *suffix, double value, double reference, void (TGIS_ParamsRender::*set)(double)) {
    keys.Value<double>(key(suffix), GisParamsCodecFloat, value, reference, [this, set](double v) { (this->*set)(v); });
  };
  const auto color = [&](const char *suffix, TColor value, TColor reference, void (TGIS_ParamsRender::*set)(TColor)) {
    keys.Value<TColor>(key(suffix), GisParamsCodecColor, value, reference, [this, set](TColor v) { (this->*set)(v); });
  };
  keys.String(key("Expression"), Expression(), ref.Expression(), [this](const QString &v) { SetExpression(v); });
  keys.String(key("Chart"), Chart(), ref.Chart(), [this](const QString &v) { SetChart(v); });
  real("MinVal", MinVal(), ref.MinVal(), &TGIS_ParamsRender::SetMinVal);
  real("MaxVal", MaxVal(), ref.MaxVal(), &TGIS_ParamsRender::SetMaxVal);
  integer("Zones", Zones(), ref.Zones(), &TGIS_ParamsRender::SetZones);
  real("MinValEx", MinValEx(), ref.MinValEx(), &TGIS_ParamsRender::SetMinValEx);
  real("MaxValEx", MaxValEx(), ref.MaxValEx(), &TGIS_ParamsRender::SetMaxValEx);
  integer("ZonesEx", ZonesEx(), ref.ZonesEx(), &TGIS_ParamsRender::SetZonesEx);
  integer("SizeDefault", SizeDefault(), ref.SizeDefault(), &TGIS_ParamsRender::SetSizeDefault);
  color("ColorDefault", ColorDefault(), ref.ColorDefault(), &TGIS_ParamsRender::SetColorDefault);
  integer("StartSize", StartSize(), ref.StartSize(), &TGIS_ParamsRender::SetStartSize);
  integer("EndSize", EndSize(), ref.EndSize(), &TGIS_ParamsRender::SetEndSize);
  color("StartColor", StartColor(), ref.StartColor(), &TGIS_ParamsRender::SetStartColor);
  color("EndColor", EndColor(), ref.EndColor(), &TGIS_ParamsRender::SetEndColor);
  integer("StartSizeEx", StartSizeEx(), ref.StartSizeEx(), &TGIS_ParamsRender::SetStartSizeEx);
  integer("EndSizeEx", EndSizeEx(), ref.EndSizeEx(), &TGIS_ParamsRender::SetEndSizeEx);
  color("StartColorEx", StartColorEx(), ref.StartColorEx(), &TGIS_ParamsRender::SetStartColorEx);
  color("EndColorEx", EndColorEx(), ref.EndColorEx(), &TGIS_ParamsRender::SetEndColorEx);
  integer("Round", Round(), ref.Round(), &TGIS_ParamsRender::SetRound);
}

void TGIS_ParamsRender::LoadFromIni(TGIS_Ini &ini)
{
  // Passes the object as its own reference, which reading does not use: the present values serve
  // as defaults. Inside an already open bracket nothing is applied yet when this returns; on its
  // own, the values are set before it returns, and a failing expression raises from here.
  GisParamsReadKeys(ini, [this](TGIS_ParamsKeys &keys) { Keys(keys, *this); });
}

void TGIS_ParamsRender::SaveToIni(TGIS_Ini &ini)
{
  // Thematic rendering is written against the defaults, not against the first section.
  const TGIS_ParamsRender reference;
  // With the default object as reference, a StartSize of 1 equals the default and its key is
  // deleted unless WriteFull is set, while 5 is written even if the first section also has 5.
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Writing);
  Keys(keys, reference);
}
