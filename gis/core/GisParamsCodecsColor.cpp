#include "gis/core/GisParamsCodecs.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisParamsCodecsImpl.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>

namespace {

struct ColorName
{
  const char *name;
  TColor value;
};

// The colour names of stored texts, in the order they are tried; the values are all different, so
// the same table names a colour when it is written.
constexpr ColorName kColorNames[] = {
    {"AQUA", clAqua},     {"GRAY", clGray},       {"NAVY", clNavy},       {"SILVER", clSilver},
    {"BLACK", clBlack},   {"GREEN", clGreen},     {"OLIVE", clOlive},     {"TEAL", clTeal},
    {"BLUE", clBlue},     {"LIME", clLime},       {"PURPLE", clPurple},   {"WHITE", clWhite},
    {"FUCHSIA", clFuchsia}, {"MAROON", clMaroon}, {"RED", clRed},         {"YELLOW", clYellow},
    {"RENDER", GIS_RENDER_COLOR},
};

constexpr std::uint32_t kTopByte = 0xFF000000u;
constexpr std::uint32_t kLow24Bits = 0x00FFFFFFu;

// A number with something in its top byte and the low bits of the render colour is taken for the
// render colour, whatever the top byte holds.
TColor ColorOfNumber(std::int32_t number)
{
  const auto bits = static_cast<std::uint32_t>(number);
  if ((bits & kTopByte) != 0 && (bits & kLow24Bits) == (static_cast<std::uint32_t>(GIS_RENDER_COLOR) & kLow24Bits))
    return GIS_RENDER_COLOR;
  return number;
}

// "r:g:b"; text after a third ":" is not read. False when a channel is missing or not a number.
bool ReadColorTriplet(const QString &text, TColor &color)
{
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() < 3)
    return false;
  std::int32_t channels[3];
  for (int i = 0; i < 3; ++i) {
    if (!TryStrToInt(parts[i], channels[i]))
      return false;
  }
  color = GisMakeColor(channels[0], channels[1], channels[2]);
  return true;
}

TColor ReadColor(const QString &text, TColor defaultValue)
{
  for (const ColorName &name : kColorNames) {
    if (SameText(text, QLatin1String(name.name)))
      return name.value;
  }
  if (text.contains(QLatin1Char(':'))) {
    TColor color;
    return ReadColorTriplet(text, color) ? color : defaultValue;
  }
  std::int32_t number;
  if (!TryStrToInt(Trim(text), number))
    return defaultValue;
  return ColorOfNumber(number);
}

} // namespace

TColor ParseParamColor(const QString &text, TColor defaultValue)
{
  if (GisParamsCodecsImpl::IsNil(text))
    return defaultValue;
  return GisNonZeroColor(ReadColor(text, defaultValue));
}

QString FormatParamColor(TColor value)
{
  for (const ColorName &name : kColorNames) {
    if (name.value == value)
      return QLatin1String(name.name);
  }
  return QLatin1Char('$') + IntToHex(static_cast<std::uint32_t>(value), 1);
}
