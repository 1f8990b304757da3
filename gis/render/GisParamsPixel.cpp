/*
 * Stores the display settings of a raster layer and exchanges them with "Pixel." keys in an INI.
 * Setters run through SetClamped, SetPlain or SetZones, each of which returns early on an equal
 * value and otherwise stores and calls Touch. Keys lists the settings once for both directions:
 * reading feeds the setters, so loaded values are clamped like any others, and writing compares
 * with a reference object. The zone lists take a separate path, going directly to the INI at the
 * moment Keys reaches them.
 */
#include "gis/render/GisParamsPixel.h"

#include "gis/viewer/GisIni.h"
#include "gis/render/GisParamsRead.h"

#include <algorithm>
#include <limits>

namespace {

// The lower bound for the band setters. It lies below 0, so band 0 remains a value of its own.
constexpr int32_t kNoBand = -1;
constexpr int32_t kAdjustLimit = 100;
// Used as the upper bound where a setting has no limit of its own, which leaves just the lower
// bound effective.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// The stored name of each zone list, in writing order.
const char *const kZoneKeys[TGIS_ParamsPixel::ZoneListCount] = {
  "Pixel.TransparentZone", "Pixel.GrayMapZone",     "Pixel.RedMapZone",       "Pixel.GreenMapZone",
  "Pixel.BlueMapZone",     "Pixel.FullRGBMapZone", "Pixel.AltitudeMapZone"};

}  // namespace

TGIS_ParamsPixel::TGIS_ParamsPixel() = default;
TGIS_ParamsPixel::~TGIS_ParamsPixel() = default;

std::unique_ptr<TGIS_ParamsAbstract> TGIS_ParamsPixel::Create() const { return std::make_unique<TGIS_ParamsPixel>(); }

// Takes a pointer to member so that one body serves all the integer settings. SetContrast(150)
// stores 100, and SetPage(-3) stores 0. The bounds are inclusive, and low must not exceed high, as
// std::clamp requires.
void TGIS_ParamsPixel::SetClamped(int32_t TGIS_ParamsPixel::*field, int32_t value, int32_t low, int32_t high)
{
  if (this->*field == value)
    return;
  this->*field = std::clamp(value, low, high);
  Touch();
}

// The counterpart of SetClamped for values without a range: flags, the grid value and the
// histogram path. Doubles are compared exactly, so the smallest difference counts as a change. The
// template body lives in this source file, so the setters that use it have to be defined here too.
template <typename T>
void TGIS_ParamsPixel::SetPlain(T TGIS_ParamsPixel::*field, const T &value)
{
  if (this->*field == value)
    return;
  this->*field = value;
  Touch();
}

void TGIS_ParamsPixel::SetPage(int32_t value) { SetClamped(&TGIS_ParamsPixel::FPage, value, 0, kMaxInt); }
void TGIS_ParamsPixel::SetRedBand(int32_t value) { SetClamped(&TGIS_ParamsPixel::FRedBand, value, kNoBand, kMaxInt); }
void TGIS_ParamsPixel::SetGreenBand(int32_t value)
{
  SetClamped(&TGIS_ParamsPixel::FGreenBand, value, kNoBand, kMaxInt);
}
void TGIS_ParamsPixel::SetBlueBand(int32_t value) { SetClamped(&TGIS_ParamsPixel::FBlueBand, value, kNoBand, kMaxInt); }
void TGIS_ParamsPixel::SetAlphaBand(int32_t value)
{
  SetClamped(&TGIS_ParamsPixel::FAlphaBand, value, kNoBand, kMaxInt);
}
void TGIS_ParamsPixel::SetGridBand(int32_t value) { SetClamped(&TGIS_ParamsPixel::FGridBand, value, kNoBand, kMaxInt); }
void TGIS_ParamsPixel::SetGridNoValue(double value) { SetPlain(&TGIS_ParamsPixel::FGridNoValue, value); }
void TGIS_ParamsPixel::SetGridShadow(bool value) { SetPlain(&TGIS_ParamsPixel::FGridShadow, value); }
void TGIS_ParamsPixel::SetRed(int32_t value)
{
  SetClamped(&TGIS_ParamsPixel::FRed, value, -kAdjustLimit, kAdjustLimit);
}
void TGIS_ParamsPixel::SetGreen(int32_t value)
{
  SetClamped(&TGIS_ParamsPixel::FGreen, value, -kAdjustLimit, kAdjustLimit);
}
void TGIS_ParamsPixel::SetBlue(int32_t value)
{
  SetClamped(&TGIS_ParamsPixel::FBlue, value, -kAdjustLimit, kAdjustLimit);
}
void TGIS_ParamsPixel::SetBrightness(int32_t value)
{
  SetClamped(&TGIS_ParamsPixel::FBrightness, value, -kAdjustLimit, kAdjustLimit);
}
void TGIS_ParamsPixel::SetContrast(int32_t value)
{
  SetClamped(&TGIS_ParamsPixel::FContrast, value, -kAdjustLimit, kAdjustLimit);
}
void TGIS_ParamsPixel::SetInversion(bool value) { SetPlain(&TGIS_ParamsPixel::FInversion, value); }
void TGIS_ParamsPixel::SetGrayScale(bool value) { SetPlain(&TGIS_ParamsPixel::FGrayScale, value); }
void TGIS_ParamsPixel::SetHistogram(bool value) { SetPlain(&TGIS_ParamsPixel::FHistogram, value); }
void TGIS_ParamsPixel::SetHistogramPath(const QString &value) { SetPlain(&TGIS_ParamsPixel::FHistogramPath, value); }

// Compares the whole list, including line order, so moving a line counts as a change. Passing the
// object's own list is harmless, because the comparison returns before the Clear.
void TGIS_ParamsPixel::SetZones(TZoneList list, const TStringList &lines)
{
  if (FZones[list].Lines() == lines.Lines())
    return;
  // AddStrings appends, so the old lines have to go first.
  FZones[list].Clear();
  FZones[list].AddStrings(lines);
  Touch();
}

void TGIS_ParamsPixel::Assign(const TGIS_ParamsAbstract *source)
{
  // Owns the default object when source is null. It has to live to the end of the method because
  // the base class reads it last.
  std::unique_ptr<TGIS_ParamsAbstract> fallback;
  if (source == nullptr) {
    fallback = Create();
    source = fallback.get();
  }
  // With a source of another kind the pixel settings stay as they are, and just the base class
  // call below sees it. Members are copied directly, without clamping or a Touch for each one, as
  // the source's setters have already limited its values.
  if (const auto *src = dynamic_cast<const TGIS_ParamsPixel *>(source)) {
    FPage = src->FPage;
    FRedBand = src->FRedBand;
    FGreenBand = src->FGreenBand;
    FBlueBand = src->FBlueBand;
    FAlphaBand = src->FAlphaBand;
    FGridBand = src->FGridBand;
    FGridNoValue = src->FGridNoValue;
    FGridShadow = src->FGridShadow;
    FGreen = src->FGreen;
    FBlue = src->FBlue;
    FRed = src->FRed;
    FBrightness = src->FBrightness;
    FContrast = src->FContrast;
    FInversion = src->FInversion;
    FGrayScale = src->FGrayScale;
    FHistogram = src->FHistogram;
    FHistogramPath = src->FHistogramPath;
    // The lines are copied, so later changes to one object's zones do not show in the other.
    for (int i = 0; i < ZoneListCount; ++i) {
      FZones[i].Clear();
      FZones[i].AddStrings(src->FZones[i]);
    }
  }
  TGIS_ParamsSpecific::Assign(source);
}

void TGIS_ParamsPixel::Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsPixel &ref)
{
  // Turns a suffix into the full key: "RedBand" becomes "Pixel.RedBand".
  const auto key = [](const char *suffix) { return QStringLiteral("Pixel.") + QLatin1String(suffix); };
  // The inner lambda captures this and set by value because it can run after this helper and Keys
  // have returned, when a surrounding read bracket closes. A reference to set would then be
  // dangling.
  const auto integer = [&](const char *suffix, int32_t value, int32_t reference, void (TGIS_ParamsPixel::*set)(int32_t)) {
    keys.Value<int32_t>(key(suffix), GisParamsCodecInteger, value, reference, [this, set](int32_t v) { (this->*set)(v); });
  };
  const auto boolean = [&](const char *suffix, bool value, bool reference, void (TGIS_ParamsPixel::*set)(bool)) {
    keys.Value<bool>(key(suffix), GisParamsCodecBoolean, value, reference, [this, set](bool v) { (this->*set)(v); });
  };
  // A new integer or flag setting needs one line here with matching getter, reference and setter.
  // It also needs a line in Assign, or copies would lose it.
  integer("Page", Page(), ref.Page(), &TGIS_ParamsPixel::SetPage);
  integer("RedBand", RedBand(), ref.RedBand(), &TGIS_ParamsPixel::SetRedBand);
  integer("GreenBand", GreenBand(), ref.GreenBand(), &TGIS_ParamsPixel::SetGreenBand);
  integer("BlueBand", BlueBand(), ref.BlueBand(), &TGIS_ParamsPixel::SetBlueBand);
  integer("AlphaBand", AlphaBand(), ref.AlphaBand(), &TGIS_ParamsPixel::SetAlphaBand);
  integer("GridBand", GridBand(), ref.GridBand(), &TGIS_ParamsPixel::SetGridBand);
  // Written out in full because the two helpers cover integers and flags but not doubles.
  keys.Value<double>(key("GridNoValue"), GisParamsCodecFloat, GridNoValue(), ref.GridNoValue(),
                     [this](double v) { SetGridNoValue(v); });
  boolean("GridShadow", GridShadow(), ref.GridShadow(), &TGIS_ParamsPixel::SetGridShadow);
  integer("Red", Red(), ref.Red(), &TGIS_ParamsPixel::SetRed);
  integer("Green", Green(), ref.Green(), &TGIS_ParamsPixel::SetGreen);
  integer("Blue", Blue(), ref.Blue(), &TGIS_ParamsPixel::SetBlue);
  integer("Brightness", Brightness(), ref.Brightness(), &TGIS_ParamsPixel::SetBrightness);
  integer("Contrast", Contrast(), ref.Contrast(), &TGIS_ParamsPixel::SetContrast);
  boolean("Inversion", Inversion(), ref.Inversion(), &TGIS_ParamsPixel::SetInversion);
  boolean("GrayScale", GrayScale(), ref.GrayScale(), &TGIS_ParamsPixel::SetGrayScale);
  boolean("Histogram", Histogram(), ref.Histogram(), &TGIS_ParamsPixel::SetHistogram);
  keys.String(key("HistogramPath"), HistogramPath(), ref.HistogramPath(),
              [this](const QString &v) { SetHistogramPath(v); });
  // The zone lists are read at once.
  for (int i = 0; i < ZoneListCount; ++i) {
    // The same index picks the name and the list, so kZoneKeys must keep the order of TZoneList.
    // Index 2 pairs "Pixel.RedMapZone" with the list returned by RedMapZones().
    const QString zoneKey = QLatin1String(kZoneKeys[i]);
    if (keys.IsReading()) {
      // The zones are read into a copy that starts with the present lines. SetZones needs the old
      // list still in place to tell whether anything changed; reading straight into FZones would
      // bypass the Touch.
      TStringList lines;
      lines.AddStrings(FZones[i]);
      keys.Ini().ReadZone(zoneKey, lines);
      SetZones(TZoneList(i), lines);
    } else {
      keys.Ini().WriteZone(zoneKey, FZones[i], ref.FZones[i]);
    }
  }
}

void TGIS_ParamsPixel::LoadFromIni(TGIS_Ini &ini)
{
  // The object is passed as its own reference, which fills the parameter; the zone branch for
  // reading does not use it.
  GisParamsReadKeys(ini, [this](TGIS_ParamsKeys &keys) { Keys(keys, *this); });
}

void TGIS_ParamsPixel::SaveToIni(TGIS_Ini &ini)
{
  // The reference is a newly built object, so values are compared with the class defaults, for
  // instance Brightness with 0 and GridNoValue with -99999.
  const TGIS_ParamsPixel reference;
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Writing);
  Keys(keys, reference);
}
