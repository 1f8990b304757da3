/*
 * Holds the styles of lines, areas, markers and charts over a common base and moves them between
 * objects and INI texts. Setters go through StoreValue or work on the object CreateDefaultParams
 * returns, rather than writing this object's fields directly. AssignOrDefault copies the fields of
 * one kind and then climbs to the base class for the shared ones. One Keys method per kind lists
 * its keys for both directions: LoadFromIni runs it with the object as its own reference,
 * SaveToIni with the one TGIS_ParamsReference supplies. Where a value has a field object beside
 * it, copying and key lists read it through its getter.
 */
#include "gis/render/GisParamsFeature.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisParamsRead.h"
#include "gis/render/GisParamsReference.h"
#include "gis/render/GisParamsSection.h"

#include <cmath>
#include <limits>

namespace {

// The suffix brings its own dot, so "Line" and ".Width" give "Line.Width". It is read as Latin-1,
// so key names must stay within that character set.
QString Key(const QString &prefix, const char *suffix)
{
  return prefix + QLatin1String(suffix);
}

// The params' own copy of a picture (copied before the held one goes, so an object may copy itself).
std::unique_ptr<TGIS_Bitmap> CloneBitmap(const TGIS_Bitmap *source)
{
  if (source == nullptr)
    return nullptr;
  auto copy = std::make_unique<TGIS_Bitmap>();
  copy->Assign(*source);
  return copy;
}

}  // namespace

// Chart items -----------------------------------------------------------------------------------------

QStringList GisParamsSplitChartItems(const QString &text)
{
  // Splitting an empty text still gives one empty item, which the next step removes, so the result
  // is an empty list. Only one trailing item goes: "1:2:" gives two items, but "1:2::" gives
  // three, the last one empty.
  QStringList items = text.split(QLatin1Char(':'));
  if (!items.isEmpty() && items.last().isEmpty())
    items.removeLast();
  return items;
}

// Feature --------------------------------------------------------------------------------------------

TGIS_ParamsFeature::TGIS_ParamsFeature()
  : FColorEx(std::make_unique<TGIS_ParamsField>(this)),
    FOutlineWidthEx(std::make_unique<TGIS_ParamsField>(this)),
    FOutlineColorEx(std::make_unique<TGIS_ParamsField>(this))
{
}

TGIS_ParamsFeature::~TGIS_ParamsFeature() = default;

// The setters name their field by a member pointer and leave the storing to StoreValue, so a new
// property should follow the same pattern instead of assigning its field here. Colours are passed
// through GisNonZeroColor before that call.
void TGIS_ParamsFeature::SetShowLegend(bool value) { StoreValue(&TGIS_ParamsFeature::FShowLegend, value); }
void TGIS_ParamsFeature::SetSmartSize(int32_t value) { StoreValue(&TGIS_ParamsFeature::FSmartSize, value); }
void TGIS_ParamsFeature::SetSmartSizeField(const QString &value)
{
  StoreValue(&TGIS_ParamsFeature::FSmartSizeField, value);
}
void TGIS_ParamsFeature::SetColor(TColor value) { StoreValue(&TGIS_ParamsFeature::FColor, GisNonZeroColor(value)); }
void TGIS_ParamsFeature::SetPattern(TBrushStyle value) { StoreValue(&TGIS_ParamsFeature::FPattern, value); }
void TGIS_ParamsFeature::SetOutlineStyle(TPenStyle value) { StoreValue(&TGIS_ParamsFeature::FOutlineStyle, value); }
void TGIS_ParamsFeature::SetOutlineWidth(int32_t value) { StoreValue(&TGIS_ParamsFeature::FOutlineWidth, value); }
void TGIS_ParamsFeature::SetOutlineColor(TColor value)
{
  StoreValue(&TGIS_ParamsFeature::FOutlineColor, GisNonZeroColor(value));
}
void TGIS_ParamsFeature::SetOutlineBackcolor(TColor value)
{
  StoreValue(&TGIS_ParamsFeature::FOutlineBackcolor, GisNonZeroColor(value));
}
void TGIS_ParamsFeature::SetOutlinePattern(TBrushStyle value)
{
  StoreValue(&TGIS_ParamsFeature::FOutlinePattern, value);
}
void TGIS_ParamsFeature::SetBitmap(const TGIS_Bitmap *value) { ReplaceBitmap(&TGIS_ParamsFeature::FBitmap, value); }
void TGIS_ParamsFeature::SetOutlineBitmap(const TGIS_Bitmap *value)
{
  ReplaceBitmap(&TGIS_ParamsFeature::FOutlineBitmap, value);
}

// Serves both pictures; the member pointer picks which one. The caller keeps ownership of the
// value passed in, and a null value clears the picture. A pointer got earlier from Bitmap() or
// OutlineBitmap() of the target dangles once its picture is replaced.
void TGIS_ParamsFeature::ReplaceBitmap(std::unique_ptr<TGIS_Bitmap> TGIS_ParamsFeature::*slot, const TGIS_Bitmap *value)
{
  auto *target = static_cast<TGIS_ParamsFeature *>(CreateDefaultParams());
  std::unique_ptr<TGIS_Bitmap> &held = target->*slot;
  // Compares addresses, not contents: an equal picture in another object is still copied and
  // counts as a change, while null over an already missing picture does nothing.
  if (held.get() == value)
    return;
  held = CloneBitmap(value);
  target->Touch();
}

void TGIS_ParamsFeature::AssignOrDefault(const TGIS_ParamsVector *source)
{
  // Declared before the call because it owns any object that SourceOrDefault makes; source may
  // point into it, so it has to live until the base call at the end.
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  source = SourceOrDefault(source, fallback);
  // A source that is not of this class skips the block, and the base class still gets its turn.
  if (const auto *src = dynamic_cast<const TGIS_ParamsFeature *>(source)) {
    FShowLegend = src->FShowLegend;
    FSmartSize = src->FSmartSize;
    FSmartSizeField = src->FSmartSizeField;
    // Takes the getter's result, not the raw field, so the copy's plain colour is the one the
    // source's field object yields at this moment. The outline width and outline colour below work
    // the same way; the back colour has no field object and is copied as stored.
    FColor = src->Color();
    // Fills the existing field object instead of replacing it, so a pointer got from ColorEx()
    // stays valid and the field object keeps the owner given in the constructor.
    FColorEx->Assign(src->FColorEx.get());
    FBitmap = CloneBitmap(src->FBitmap.get());
    FPattern = src->FPattern;
    FOutlineStyle = src->FOutlineStyle;
    FOutlineWidth = src->OutlineWidth();
    FOutlineWidthEx->Assign(src->FOutlineWidthEx.get());
    FOutlineColor = src->OutlineColor();
    FOutlineBackcolor = src->FOutlineBackcolor;
    FOutlineColorEx->Assign(src->FOutlineColorEx.get());
    FOutlineBitmap = CloneBitmap(src->FOutlineBitmap.get());
    FOutlinePattern = src->FOutlinePattern;
  }
  TGIS_ParamsVector::AssignOrDefault(source);
}

// Each entry carries the key, the codec, the current value, the reference value and a setter for a
// value read, so one list serves reading and writing and the two cannot drift apart. The value and
// its reference must come from the same getter, or the comparison between them means nothing.
void TGIS_ParamsFeature::ColorKeys(TGIS_ParamsKeys &keys, const QString &prefix, const TGIS_ParamsFeature &ref)
{
  keys.Value<TColor>(Key(prefix, ".Color"), GisParamsCodecColor, Color(), ref.Color(),
                     [this](TColor v) { SetColor(v); });
  keys.Field(Key(prefix, ".ColorEx"), FColorEx.get(), ref.FColorEx.get());
  keys.Bitmap(Key(prefix, ".Bitmap"), Bitmap(), ref.Bitmap(), [this](const TGIS_Bitmap *v) { SetBitmap(v); });
  keys.Value<TBrushStyle>(Key(prefix, ".Pattern"), GisParamsCodecPattern, Pattern(), ref.Pattern(),
                          [this](TBrushStyle v) { SetPattern(v); });
}

// With the prefix "Area" this covers "Area.OutlineStyle" to "Area.OutlinePattern". The suffixes
// are part of the stored format: after renaming one, texts already saved under the old key would
// no longer be found.
void TGIS_ParamsFeature::OutlineKeys(TGIS_ParamsKeys &keys, const QString &prefix, const TGIS_ParamsFeature &ref)
{
  keys.Value<TPenStyle>(Key(prefix, ".OutlineStyle"), GisParamsCodecPen, OutlineStyle(), ref.OutlineStyle(),
                        [this](TPenStyle v) { SetOutlineStyle(v); });
  keys.Value<int32_t>(Key(prefix, ".OutlineWidth"), GisParamsCodecInteger, OutlineWidth(), ref.OutlineWidth(),
                      [this](int32_t v) { SetOutlineWidth(v); });
  keys.Field(Key(prefix, ".OutlineWidthEx"), FOutlineWidthEx.get(), ref.FOutlineWidthEx.get());
  keys.Value<TColor>(Key(prefix, ".OutlineColor"), GisParamsCodecColor, OutlineColor(), ref.OutlineColor(),
                     [this](TColor v) { SetOutlineColor(v); });
  keys.Field(Key(prefix, ".OutlineColorEx"), FOutlineColorEx.get(), ref.FOutlineColorEx.get());
  keys.Bitmap(Key(prefix, ".OutlineBitmap"), OutlineBitmap(), ref.OutlineBitmap(),
              [this](const TGIS_Bitmap *v) { SetOutlineBitmap(v); });
  keys.Value<TBrushStyle>(Key(prefix, ".OutlinePattern"), GisParamsCodecPattern, OutlinePattern(),
                          ref.OutlinePattern(), [this](TBrushStyle v) { SetOutlinePattern(v); });
}

void TGIS_ParamsFeature::SmartSizeKeys(TGIS_ParamsKeys &keys, const QString &prefix, const TGIS_ParamsFeature &ref)
{
  keys.Value<int32_t>(Key(prefix, ".SmartSize"), GisParamsCodecInteger, SmartSize(), ref.SmartSize(),
                      [this](int32_t v) { SetSmartSize(v); });
  // The field name is a plain string here, not a field object, so it goes through String although
  // its key has the look of one: "Line.SmartSizeEx.Field".
  keys.String(Key(prefix, ".SmartSizeEx.Field"), SmartSizeField(), ref.SmartSizeField(),
              [this](const QString &v) { SetSmartSizeField(v); });
  keys.Value<bool>(Key(prefix, ".ShowLegend"), GisParamsCodecBoolean, ShowLegend(), ref.ShowLegend(),
                   [this](bool v) { SetShowLegend(v); });
}

// Line -----------------------------------------------------------------------------------------------

TGIS_ParamsLine::TGIS_ParamsLine()
  : FWidthEx(std::make_unique<TGIS_ParamsField>(this)), FSymbolRotateEx(std::make_unique<TGIS_ParamsField>(this))
{
  // The constructor writes the fields directly, past the GisNonZeroColor call of the setters, so
  // black has to be given as the non-zero constant to keep a stored colour from being 0.
  FColor = GIS_NONZERO_BLACK;
  FOutlineWidth = 0;
  FOutlineColor = 0x808080;
  FOutlineBackcolor = GIS_NO_COLOR;
}

// Gives a new object with the constructor's defaults, not a copy of this one; the caller owns it.
std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsLine::Create() const { return std::make_unique<TGIS_ParamsLine>(); }

void TGIS_ParamsLine::SetStyle(TPenStyle value) { StoreValue(&TGIS_ParamsLine::FStyle, value); }
void TGIS_ParamsLine::SetSymbol(TGIS_SymbolAbstract *value) { StoreValue(&TGIS_ParamsLine::FSymbol, value); }
void TGIS_ParamsLine::SetWidth(int32_t value) { StoreValue(&TGIS_ParamsLine::FWidth, value); }
void TGIS_ParamsLine::SetSymbolGap(int32_t value) { StoreValue(&TGIS_ParamsLine::FSymbolGap, value); }
void TGIS_ParamsLine::SetSymbolRotate(double value) { StoreValue(&TGIS_ParamsLine::FSymbolRotate, value); }
void TGIS_ParamsLine::SetOutlineStyleEx(const QString &value) { StoreValue(&TGIS_ParamsLine::FOutlineStyleEx, value); }

// Copies what only lines have, then hands the resolved source to the base class. Given an area as
// source, the cast fails, the line's own fields stay as they were, and the colours, pictures and
// outline are still taken over.
void TGIS_ParamsLine::AssignOrDefault(const TGIS_ParamsVector *source)
{
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  source = SourceOrDefault(source, fallback);
  if (const auto *src = dynamic_cast<const TGIS_ParamsLine *>(source)) {
    FStyle = src->FStyle;
    FWidth = src->Width();
    FWidthEx->Assign(src->FWidthEx.get());
    // Only the pointer is copied: both objects then share a symbol that neither owns, so it must
    // outlive them both.
    FSymbol = src->FSymbol;
    FSymbolGap = src->FSymbolGap;
    FSymbolRotate = src->SymbolRotate();
    FSymbolRotateEx->Assign(src->FSymbolRotateEx.get());
    FOutlineStyleEx = src->FOutlineStyleEx;
  }
  TGIS_ParamsFeature::AssignOrDefault(source);
}

// The calls fix the order of the keys: style and width, then the shared colour group, the symbol,
// the outline and the smart size. The shared groups get the same prefix, so their keys sit under
// "Line" too. A new line property needs an entry here as well as in AssignOrDefault.
void TGIS_ParamsLine::Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsLine &ref)
{
  const QString p = QStringLiteral("Line");
  keys.Value<TPenStyle>(Key(p, ".Style"), GisParamsCodecPen, Style(), ref.Style(), [this](TPenStyle v) { SetStyle(v); });
  keys.Value<int32_t>(Key(p, ".Width"), GisParamsCodecInteger, Width(), ref.Width(), [this](int32_t v) { SetWidth(v); });
  keys.Field(Key(p, ".WidthEx"), FWidthEx.get(), ref.FWidthEx.get());
  ColorKeys(keys, p, ref);
  keys.Symbol(Key(p, ".Symbol"), Symbol(), ref.Symbol(), [this](TGIS_SymbolAbstract *v) { SetSymbol(v); });
  keys.Value<int32_t>(Key(p, ".SymbolGap"), GisParamsCodecInteger, SymbolGap(), ref.SymbolGap(),
                      [this](int32_t v) { SetSymbolGap(v); });
  keys.Value<double>(Key(p, ".SymbolRotate"), GisParamsCodecFloat, SymbolRotate(), ref.SymbolRotate(),
                     [this](double v) { SetSymbolRotate(v); });
  keys.Field(Key(p, ".SymbolRotateEx"), FSymbolRotateEx.get(), ref.FSymbolRotateEx.get());
  OutlineKeys(keys, p, ref);
  SmartSizeKeys(keys, p, ref);
}

void TGIS_ParamsLine::LoadFromIni(TGIS_Ini &ini)
{
  // Passing the object as its own reference makes the current and the reference value of every
  // entry the same while reading.
  GisParamsReadKeys(ini, [this](TGIS_ParamsKeys &keys) { Keys(keys, *this); });
}

void TGIS_ParamsLine::SaveToIni(TGIS_Ini &ini)
{
  // Has to stay in scope until Keys returns, since the list only holds a reference to what Get()
  // gives.
  TGIS_ParamsReference<TGIS_ParamsLine> ref(*this);
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Writing);
  Keys(keys, ref.Get());
}

// Area -----------------------------------------------------------------------------------------------

TGIS_ParamsArea::TGIS_ParamsArea() : FSymbolRotateEx(std::make_unique<TGIS_ParamsField>(this))
{
  // These replace the base class defaults, where both colours and the outline width are 0. Fields
  // not named here, such as the solid pattern, keep the base value.
  FColor = 0xC0C0C0;
  FOutlineWidth = 1;
  FOutlineColor = 0x808080;
  FOutlineBackcolor = GIS_NO_COLOR;
}

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsArea::Create() const { return std::make_unique<TGIS_ParamsArea>(); }

void TGIS_ParamsArea::SetSymbol(TGIS_SymbolAbstract *value) { StoreValue(&TGIS_ParamsArea::FSymbol, value); }
void TGIS_ParamsArea::SetSymbolSize(int32_t value) { StoreValue(&TGIS_ParamsArea::FSymbolSize, value); }
void TGIS_ParamsArea::SetSymbolRotate(double value) { StoreValue(&TGIS_ParamsArea::FSymbolRotate, value); }
void TGIS_ParamsArea::SetSymbolGap(int32_t value) { StoreValue(&TGIS_ParamsArea::FSymbolGap, value); }
void TGIS_ParamsArea::SetOutlineStyleEx(const QString &value) { StoreValue(&TGIS_ParamsArea::FOutlineStyleEx, value); }
void TGIS_ParamsArea::SetOutlineSymbol(TGIS_SymbolAbstract *value) { StoreValue(&TGIS_ParamsArea::FOutlineSymbol, value); }
void TGIS_ParamsArea::SetOutlineSymbolGap(int32_t value) { StoreValue(&TGIS_ParamsArea::FOutlineSymbolGap, value); }
void TGIS_ParamsArea::SetOutlineSymbolRotate(double value)
{
  StoreValue(&TGIS_ParamsArea::FOutlineSymbolRotate, value);
}

// Works as for lines: own fields first, then the base class with the source already resolved, so a
// missing source does not reach it as null.
void TGIS_ParamsArea::AssignOrDefault(const TGIS_ParamsVector *source)
{
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  source = SourceOrDefault(source, fallback);
  if (const auto *src = dynamic_cast<const TGIS_ParamsArea *>(source)) {
    FSymbol = src->FSymbol;
    FSymbolSize = src->FSymbolSize;
    FSymbolGap = src->FSymbolGap;
    FSymbolRotate = src->SymbolRotate();
    FSymbolRotateEx->Assign(src->FSymbolRotateEx.get());
    FOutlineStyleEx = src->FOutlineStyleEx;
    FOutlineSymbol = src->FOutlineSymbol;
    FOutlineSymbolGap = src->FOutlineSymbolGap;
    // Unlike the symbol rotation above, the outline symbol's rotation has no field object beside
    // it, so the raw field is the whole value.
    FOutlineSymbolRotate = src->FOutlineSymbolRotate;
  }
  TGIS_ParamsFeature::AssignOrDefault(source);
}

// The colour group comes first here, where lines begin with style and width. Both symbols are
// listed, each followed by its own gap and rotation.
void TGIS_ParamsArea::Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsArea &ref)
{
  const QString p = QStringLiteral("Area");
  ColorKeys(keys, p, ref);
  keys.Symbol(Key(p, ".Symbol"), Symbol(), ref.Symbol(), [this](TGIS_SymbolAbstract *v) { SetSymbol(v); });
  keys.Value<int32_t>(Key(p, ".SymbolSize"), GisParamsCodecInteger, SymbolSize(), ref.SymbolSize(),
                      [this](int32_t v) { SetSymbolSize(v); });
  keys.Value<int32_t>(Key(p, ".SymbolGap"), GisParamsCodecInteger, SymbolGap(), ref.SymbolGap(),
                      [this](int32_t v) { SetSymbolGap(v); });
  keys.Value<double>(Key(p, ".SymbolRotate"), GisParamsCodecFloat, SymbolRotate(), ref.SymbolRotate(),
                     [this](double v) { SetSymbolRotate(v); });
  keys.Field(Key(p, ".SymbolRotateEx"), FSymbolRotateEx.get(), ref.FSymbolRotateEx.get());
  OutlineKeys(keys, p, ref);
  keys.Symbol(Key(p, ".OutlineSymbol"), OutlineSymbol(), ref.OutlineSymbol(),
              [this](TGIS_SymbolAbstract *v) { SetOutlineSymbol(v); });
  // The stored name is shorter than the property: OutlineSymbolGap is kept under
  // "Area.OutlineGap", and the rotation below under "Area.OutlineRotate". Bringing the keys in
  // line with the property names would break the reading of saved texts.
  keys.Value<int32_t>(Key(p, ".OutlineGap"), GisParamsCodecInteger, OutlineSymbolGap(), ref.OutlineSymbolGap(),
                      [this](int32_t v) { SetOutlineSymbolGap(v); });
  keys.Value<double>(Key(p, ".OutlineRotate"), GisParamsCodecFloat, OutlineSymbolRotate(),
                     ref.OutlineSymbolRotate(), [this](double v) { SetOutlineSymbolRotate(v); });
  SmartSizeKeys(keys, p, ref);
}

void TGIS_ParamsArea::LoadFromIni(TGIS_Ini &ini)
{
  GisParamsReadKeys(ini, [this](TGIS_ParamsKeys &keys) { Keys(keys, *this); });
}

void TGIS_ParamsArea::SaveToIni(TGIS_Ini &ini)
{
  TGIS_ParamsReference<TGIS_ParamsArea> ref(*this);
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Writing);
  Keys(keys, ref.Get());
}

// Marker ---------------------------------------------------------------------------------------------

TGIS_ParamsMarker::TGIS_ParamsMarker()
  : FSymbolRotateEx(std::make_unique<TGIS_ParamsField>(this)), FSizeEx(std::make_unique<TGIS_ParamsField>(this))
{
  // TColor keeps red in its lowest byte, so this is pure red, not blue.
  FColor = 0x0000FF;
  FOutlineWidth = 0;
  FOutlineColor = 0x808080;
  FOutlineBackcolor = GIS_NO_COLOR;
}

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsMarker::Create() const { return std::make_unique<TGIS_ParamsMarker>(); }

void TGIS_ParamsMarker::SetStyle(TGIS_MarkerStyle value) { StoreValue(&TGIS_ParamsMarker::FStyle, value); }
void TGIS_ParamsMarker::SetSymbol(TGIS_SymbolAbstract *value) { StoreValue(&TGIS_ParamsMarker::FSymbol, value); }
void TGIS_ParamsMarker::SetSymbolRotate(double value) { StoreValue(&TGIS_ParamsMarker::FSymbolRotate, value); }
void TGIS_ParamsMarker::SetSize(int32_t value) { StoreValue(&TGIS_ParamsMarker::FSize, value); }

// Rotation and size are taken through their getters, so a field-driven size arrives as a plain
// number in FSize, while SizeEx is copied along and can go on driving it.
void TGIS_ParamsMarker::AssignOrDefault(const TGIS_ParamsVector *source)
{
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  source = SourceOrDefault(source, fallback);
  if (const auto *src = dynamic_cast<const TGIS_ParamsMarker *>(source)) {
    FStyle = src->FStyle;
    FSymbol = src->FSymbol;
    FSymbolRotate = src->SymbolRotate();
    FSymbolRotateEx->Assign(src->FSymbolRotateEx.get());
    FSize = src->Size();
    FSizeEx->Assign(src->FSizeEx.get());
  }
  TGIS_ParamsFeature::AssignOrDefault(source);
}

// Size and its field object precede the shared colour group, and the rotation follows the symbol
// it belongs to; the outline and smart size groups close the list.
void TGIS_ParamsMarker::Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsMarker &ref)
{
  const QString p = QStringLiteral("Marker");
  keys.Value<TGIS_MarkerStyle>(Key(p, ".Style"), GisParamsCodecMarker, Style(), ref.Style(),
                               [this](TGIS_MarkerStyle v) { SetStyle(v); });
  keys.Value<int32_t>(Key(p, ".Size"), GisParamsCodecInteger, Size(), ref.Size(), [this](int32_t v) { SetSize(v); });
  keys.Field(Key(p, ".SizeEx"), FSizeEx.get(), ref.FSizeEx.get());
  ColorKeys(keys, p, ref);
  keys.Symbol(Key(p, ".Symbol"), Symbol(), ref.Symbol(), [this](TGIS_SymbolAbstract *v) { SetSymbol(v); });
  keys.Value<double>(Key(p, ".SymbolRotate"), GisParamsCodecFloat, SymbolRotate(), ref.SymbolRotate(),
                     [this](double v) { SetSymbolRotate(v); });
  keys.Field(Key(p, ".SymbolRotateEx"), FSymbolRotateEx.get(), ref.FSymbolRotateEx.get());
  OutlineKeys(keys, p, ref);
  SmartSizeKeys(keys, p, ref);
}

void TGIS_ParamsMarker::LoadFromIni(TGIS_Ini &ini)
{
  GisParamsReadKeys(ini, [this](TGIS_ParamsKeys &keys) { Keys(keys, *this); });
}

void TGIS_ParamsMarker::SaveToIni(TGIS_Ini &ini)
{
  TGIS_ParamsReference<TGIS_ParamsMarker> ref(*this);
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Writing);
  Keys(keys, ref.Get());
}

// Chart ----------------------------------------------------------------------------------------------

TGIS_ParamsChart::TGIS_ParamsChart()
{
  // Replaces the base default of -1. The chart's key list has no smart size entry, so loading and
  // saving leave this value alone.
  FSmartSize = 0;
}

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsChart::Create() const { return std::make_unique<TGIS_ParamsChart>(); }

void TGIS_ParamsChart::SetStyle(TGIS_ChartStyle value) { StoreValue(&TGIS_ParamsChart::FStyle, value); }
void TGIS_ParamsChart::SetSize(int32_t value) { StoreValue(&TGIS_ParamsChart::FSize, value); }

// Builds the text anew on each call from ValuesInternal, so it shows the numbers as
// FormatParamFloat writes them, not as they were typed. An empty list gives an empty text.
QString TGIS_ParamsChart::Values() const
{
  QStringList items;
  for (double value : ValuesInternal)
    items.append(FormatParamFloat(value));
  return items.join(QLatin1Char(':'));
}

// Parses into a local list and swaps it in at the end. For example "0:100:5::x" gives 0, 100, 5,
// the no-value mark and 0. After this call the list is either empty or has at least three entries,
// but ValuesInternal is public and direct writes skip that rule.
void TGIS_ParamsChart::SetValues(const QString &value)
{
  auto *target = static_cast<TGIS_ParamsChart *>(CreateDefaultParams());
  // The comparison is by text, so the same numbers in another notation are parsed again and still
  // end in Touch.
  if (value == target->Values())
    return;
  const QStringList items = GisParamsSplitChartItems(value);
  std::vector<double> values;
  bool anyValue = false;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (items[i].isEmpty()) {
      values.push_back(GIS_PARAMS_NO_VALUE);
      continue;
    }
    // Not a number: 0, and it does not count as a value.
    const double number = ParseParamFloat(items[i], std::numeric_limits<double>::quiet_NaN());
    // NaN serves as the default because no ordinary number equals it: a real "0" counts as
    // converted, whereas a 0 put in for unreadable text does not.
    const bool converted = !std::isnan(number);
    values.push_back(converted ? number : 0);
    // Positions 0 and 1 are the minimum and maximum, so they alone do not make a chart.
    if (converted && i >= 2)
      anyValue = true;
  }
  // Drops the minimum and maximum as well: "0:100" and "0:100:x" both end as an empty list.
  if (!anyValue)
    values.clear();
  target->ValuesInternal = std::move(values);
  target->Touch();
}

// Keeps the text as given rather than rebuilding it from the items, so the positions match those
// of the values. "::Roads:Rivers" is kept because its third item has text; "a:b" has no third item
// and is stored as an empty text.
void TGIS_ParamsChart::SetLegend(const QString &value)
{
  auto *target = static_cast<TGIS_ParamsChart *>(CreateDefaultParams());
  if (value == target->FLegend)
    return;
  const QStringList items = GisParamsSplitChartItems(value);
  bool anyItem = false;
  for (qsizetype i = 2; i < items.size(); ++i)
    anyItem = anyItem || !items[i].isEmpty();
  target->FLegend = anyItem ? value : QString();
  // Also reached when a text without usable items is set over an already empty legend, so Touch
  // does not prove that the legend differs.
  target->Touch();
}

void TGIS_ParamsChart::AssignOrDefault(const TGIS_ParamsVector *source)
{
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  source = SourceOrDefault(source, fallback);
  if (const auto *src = dynamic_cast<const TGIS_ParamsChart *>(source)) {
    FStyle = src->FStyle;
    FSize = src->FSize;
    // Copies the numbers themselves and not the text from Values(), so nothing is lost to
    // formatting and parsing.
    ValuesInternal = src->ValuesInternal;
    FLegend = src->FLegend;
  }
  TGIS_ParamsFeature::AssignOrDefault(source);
}

// Uses none of the shared key groups: of the base class properties, only ShowLegend is read and
// written for charts, which is why its entry is repeated here instead of coming from
// SmartSizeKeys.
void TGIS_ParamsChart::Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsChart &ref)
{
  const QString p = QStringLiteral("Chart");
  keys.Value<TGIS_ChartStyle>(Key(p, ".Style"), GisParamsCodecChart, Style(), ref.Style(),
                              [this](TGIS_ChartStyle v) { SetStyle(v); });
  keys.Value<int32_t>(Key(p, ".Size"), GisParamsCodecInteger, Size(), ref.Size(), [this](int32_t v) { SetSize(v); });
  // Values and legend travel as whole ":"-separated texts, and a text read goes through the
  // setter, so the rule about the third item also holds for loaded charts.
  keys.String(Key(p, ".Values"), Values(), ref.Values(), [this](const QString &v) { SetValues(v); });
  keys.String(Key(p, ".Legend"), Legend(), ref.Legend(), [this](const QString &v) { SetLegend(v); });
  keys.Value<bool>(Key(p, ".ShowLegend"), GisParamsCodecBoolean, ShowLegend(), ref.ShowLegend(),
                   [this](bool v) { SetShowLegend(v); });
}

void TGIS_ParamsChart::LoadFromIni(TGIS_Ini &ini)
{
  GisParamsReadKeys(ini, [this](TGIS_ParamsKeys &keys) { Keys(keys, *this); });
}

void TGIS_ParamsChart::SaveToIni(TGIS_Ini &ini)
{
  TGIS_ParamsReference<TGIS_ParamsChart> ref(*this);
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Writing);
  Keys(keys, ref.Get());
}
