/*
 * Converts between GDI character set numbers and their names by a linear search of one fixed
 * table, used in both directions.
 */
#include "gis/render/GisParamCodecs.h"

#include "platform/rtl/SysUtils.h"

namespace {

struct TCharsetName
{
  const char *Name;
  int32_t Value;
};

constexpr TCharsetName CharsetNames[] = {
    {"ANSI", 0},         {"DEFAULT", 1},      {"SYMBOL", 2},       {"MAC", 77},
    {"SHIFTJIS", 128},   {"HANGEUL", 129},    {"JOHAB", 130},      {"GB2312", 134},
    {"CHINESEBIG5", 136}, {"GREEK", 161},     {"TURKISH", 162},    {"VIETNAMESE", 163},
    {"HEBREW", 177},     {"ARABIC", 178},     {"BALTIC", 186},     {"RUSSIAN", 204},
    {"THAI", 222},       {"EASTEUROPE", 238}, {"OEM", 255},
};

} // namespace

int32_t ParseParamFontCharset(const QString &text, int32_t defaultValue)
{
  for (const auto &c : CharsetNames) {
    // The number must match digit for digit: "204" gives 204, but "0204" gives the default.
    if (SameText(text, QLatin1String(c.Name)) || text == IntToStr(c.Value))
      return c.Value;
  }
  return defaultValue;
}

QString FormatParamFontCharset(int32_t value)
{
  for (const auto &c : CharsetNames) {
    if (c.Value == value)
      return QLatin1String(c.Name);
  }
  // 3 has no name, so it is written as "DEFAULT" and reads back as 1.
  return QStringLiteral("DEFAULT");
}
