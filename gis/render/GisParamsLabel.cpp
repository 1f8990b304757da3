/*
 * Keeps the settings of a label (text source, placement, font, rotation, size) and moves them to
 * and from INI keys. One method, Keys, names the keys for both directions: LoadFromIni runs it
 * through GisParamsReadKeys, and SaveToIni runs it in writing mode against a reference object. The
 * font is the exception, since its four plain keys are read and written directly instead of
 * through a registered reader. Setters pass their value to StoreValue, while SetFont picks the
 * object to change through CreateDefaultParams and touches it itself.
 */
#include "gis/render/GisParamsFeature.h"

#include "gis/core/GisColors.h"
#include "gis/viewer/GisIni.h"
#include "gis/render/GisParamsRead.h"
#include "gis/render/GisParamsReference.h"

namespace {

// Compares property by property so that SetFont can return early, without a Touch, when nothing
// differs. A font property left out here could change without being stored.
bool SameFont(const TFont &a, const TFont &b)
{
  return a.PixelsPerInch() == b.PixelsPerInch() && a.Charset() == b.Charset() && a.Color() == b.Color() &&
         a.Height() == b.Height() && a.Name() == b.Name() && a.Pitch() == b.Pitch() && a.Size() == b.Size() &&
         a.Style() == b.Style();
}

// The read and the write methods share these names, so a font that is saved is found again under
// the same keys.
const QString kFontName = QStringLiteral("Label.Font.Name");
const QString kFontSize = QStringLiteral("Label.Font.Size");
const QString kFontStyle = QStringLiteral("Label.Font.Style");
const QString kFontColor = QStringLiteral("Label.Font.Color");

}  // namespace

// The three Ex fields get this label as their constructor argument and exist from the start, so
// the other methods use them without a null check. The defaults go straight into the members:
// SetFont would call CreateDefaultParams and Touch on an object still being built.
TGIS_ParamsLabel::TGIS_ParamsLabel()
  : FPositionEx(std::make_unique<TGIS_ParamsField>(this)),
    FFontColorEx(std::make_unique<TGIS_ParamsField>(this)),
    FRotateEx(std::make_unique<TGIS_ParamsField>(this))
{
  FColor = 0x00FFFF;
  FPattern = bsClear;
  FOutlineStyle = psClear;
  FOutlineWidth = 1;
  FOutlineColor = GIS_NONZERO_BLACK;
  FOutlineBackcolor = GIS_NO_COLOR;
  FFont.SetName(QStringLiteral("Arial"));
  FFont.SetSize(8);
  FFont.SetStyle({});
  FFont.SetColor(GIS_NONZERO_BLACK);
}

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsLabel::Create() const { return std::make_unique<TGIS_ParamsLabel>(); }

void TGIS_ParamsLabel::SetVisible(bool value) { StoreValue(&TGIS_ParamsLabel::FVisible, value); }
void TGIS_ParamsLabel::SetAllocator(bool value) { StoreValue(&TGIS_ParamsLabel::FAllocator, value); }
void TGIS_ParamsLabel::SetDuplicates(bool value) { StoreValue(&TGIS_ParamsLabel::FDuplicates, value); }
// What gets stored is the result of GisParamsFieldName, which need not be the text the caller
// passed.
void TGIS_ParamsLabel::SetField(const QString &value) { StoreValue(&TGIS_ParamsLabel::FField, GisParamsFieldName(value)); }
void TGIS_ParamsLabel::SetValue(const QString &value) { StoreValue(&TGIS_ParamsLabel::FValue, value); }
void TGIS_ParamsLabel::SetAlignment(TGIS_LabelAlignment value) { StoreValue(&TGIS_ParamsLabel::FAlignment, value); }
void TGIS_ParamsLabel::SetPosition(TGIS_LabelPositions value) { StoreValue(&TGIS_ParamsLabel::FPosition, value); }
void TGIS_ParamsLabel::SetHeight(int32_t value) { StoreValue(&TGIS_ParamsLabel::FHeight, value); }
void TGIS_ParamsLabel::SetWidth(int32_t value) { StoreValue(&TGIS_ParamsLabel::FWidth, value); }
void TGIS_ParamsLabel::SetRotate(double value) { StoreValue(&TGIS_ParamsLabel::FRotate, value); }

const TFont &TGIS_ParamsLabel::Font()
{
  // The colour worked out from FFontColorEx is written back into FFont, which is why this getter
  // is not const. The returned reference is to the member itself, so a later call can change what
  // the caller sees.
  FFont.SetColor(GetParamColor(FFont.Color(), FFontColorEx.get()));
  return FFont;
}

void TGIS_ParamsLabel::SetFont(const TFont &value)
{
  // The change goes to the object CreateDefaultParams returns, so the comparison, the store and
  // the Touch all have to use target and not this.
  auto *target = static_cast<TGIS_ParamsLabel *>(CreateDefaultParams());
  if (SameFont(target->FFont, value))
    return;
  target->FFont.Assign(value);
  // Must follow Assign, which has just copied the colour as the caller gave it.
  target->FFont.SetColor(GisNonZeroColor(value.Color()));
  target->Touch();
}

void TGIS_ParamsLabel::AssignOrDefault(const TGIS_ParamsVector *source)
{
  // Declared at method level so that an object placed here by SourceOrDefault lives until the base
  // class has read source in the last statement.
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  source = SourceOrDefault(source, fallback);
  // A source of another kind leaves the label's own members alone, but the base class call below
  // still receives it.
  if (const auto *src = dynamic_cast<const TGIS_ParamsLabel *>(source)) {
    FVisible = src->FVisible;
    FAllocator = src->FAllocator;
    FDuplicates = src->FDuplicates;
    FField = src->FField;
    FValue = src->FValue;
    FAlignment = src->FAlignment;
    FPosition = src->FPosition;
    // The contents are copied into the existing field object, so each label keeps its own, built
    // with itself as the argument.
    FPositionEx->Assign(src->FPositionEx.get());
    FRotate = src->Rotate();
    FRotateEx->Assign(src->FRotateEx.get());
    FFont.Assign(src->FFont);
    FFontColorEx->Assign(src->FFontColorEx.get());
    FHeight = src->FHeight;
    FWidth = src->FWidth;
  }
  TGIS_ParamsFeature::AssignOrDefault(source);
}

void TGIS_ParamsLabel::FontKeysRead(TGIS_Ini &ini)
{
  // The keys are gathered in a copy, with the present properties as defaults, and stored by a
  // single SetFont. Several changed keys therefore cause one Touch, and an unchanged font causes
  // none.
  TFont font;
  font.Assign(FFont);
  font.SetName(ini.ReadString(kFontName, font.Name()));
  font.SetSize(ini.ReadInteger(kFontSize, font.Size()));
  font.SetStyle(ini.ReadFontStyle(kFontStyle, font.Style()));
  font.SetColor(ini.ReadColor(kFontColor, font.Color()));
  SetFont(font);
}

void TGIS_ParamsLabel::FontKeysWrite(TGIS_Ini &ini, const TGIS_ParamsLabel &ref)
{
  // The label's side goes through Font() to get the resolved colour. The reference is const, so
  // its FFont is read directly.
  const TFont &font = Font();
  ini.WriteString(kFontName, font.Name(), ref.FFont.Name());
  ini.WriteInteger(kFontSize, font.Size(), ref.FFont.Size());
  ini.WriteFontStyle(kFontStyle, font.Style(), ref.FFont.Style());
  ini.WriteColor(kFontColor, font.Color(), ref.FFont.Color());
}

void TGIS_ParamsLabel::Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsLabel &ref)
{
  const QString p = QStringLiteral("Label");
  // Joins prefix and suffix: ".Width" becomes "Label.Width".
  const auto key = [&p](const char *suffix) { return p + QLatin1String(suffix); };
  keys.Value<bool>(key(".Visible"), GisParamsCodecBoolean, Visible(), ref.Visible(), [this](bool v) { SetVisible(v); });
  keys.Value<bool>(key(".Allocator"), GisParamsCodecBoolean, Allocator(), ref.Allocator(),
                   [this](bool v) { SetAllocator(v); });
  keys.Value<bool>(key(".Duplicates"), GisParamsCodecBoolean, Duplicates(), ref.Duplicates(),
                   [this](bool v) { SetDuplicates(v); });
  keys.String(key(".Field"), Field(), ref.Field(), [this](const QString &v) { SetField(v); });
  keys.String(key(".Value"), Value(), ref.Value(), [this](const QString &v) { SetValue(v); });
  // The font keys are read at once.
  if (keys.IsReading())
    FontKeysRead(keys.Ini());
  else
    FontKeysWrite(keys.Ini(), ref);
  // When reading, this registers "Label.Font.ColorEx.Field". Inside an open read bracket that
  // reader waits for the end of the bracket, so the plain font keys above are stored before it
  // runs.
  keys.Field(key(".Font.ColorEx"), FFontColorEx.get(), ref.FFontColorEx.get());
  keys.Value<int32_t>(key(".Width"), GisParamsCodecInteger, Width(), ref.Width(), [this](int32_t v) { SetWidth(v); });
  keys.Value<int32_t>(key(".Height"), GisParamsCodecInteger, Height(), ref.Height(),
                      [this](int32_t v) { SetHeight(v); });
  keys.Value<TGIS_LabelPositions>(key(".Position"), GisParamsCodecPosition, Position(), ref.Position(),
                                  [this](TGIS_LabelPositions v) { SetPosition(v); });
  keys.Field(key(".PositionEx"), FPositionEx.get(), ref.FPositionEx.get());
  keys.Value<TGIS_LabelAlignment>(key(".Alignment"), GisParamsCodecAlignment, Alignment(), ref.Alignment(),
                                  [this](TGIS_LabelAlignment v) { SetAlignment(v); });
  keys.Value<double>(key(".Rotate"), GisParamsCodecFloat, Rotate(), ref.Rotate(), [this](double v) { SetRotate(v); });
  keys.Field(key(".RotateEx"), FRotateEx.get(), ref.FRotateEx.get());
  ColorKeys(keys, p, ref);
  OutlineKeys(keys, p, ref);
  SmartSizeKeys(keys, p, ref);
}

void TGIS_ParamsLabel::LoadFromIni(TGIS_Ini &ini)
{
  // The label serves as its own reference because the reading branches take the present value as
  // default and ignore the reference.
  GisParamsReadKeys(ini, [this](TGIS_ParamsKeys &keys) { Keys(keys, *this); });
}

void TGIS_ParamsLabel::SaveToIni(TGIS_Ini &ini)
{
  // Has to stay alive until Keys returns, as Keys works on the reference obtained from it.
  TGIS_ParamsReference<TGIS_ParamsLabel> ref(*this);
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Writing);
  Keys(keys, ref.Get());
}
