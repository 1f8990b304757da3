/*
 * Translates between the words of stored texts and enum values, character set numbers and flag
 * sets. The tables hold the vocabulary, and a few templates do the searching: by name when
 * reading, by value when writing. The public functions mostly just pair a table with a template
 * and choose what an unmatched word or value becomes. Apart from the constant tables there is no
 * shared state, so calls may come in any order. Changing a word in a table changes both what is
 * read and what is written.
 */
#include "gis/core/GisParamsCodecs.h"

#include "gis/core/GisParamsCodecsImpl.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>

using GisParamsCodecsImpl::IsNil;

namespace {

// One row of a table. The value type is a parameter so that the same lookups serve the enums and
// the plain int numbers of the character sets.
template <typename T>
struct Keyword
{
  const char *name;
  T value;
};

// The keyword tables of stored texts. Each is read without regard to case and written as listed.

constexpr Keyword<TPenStyle> kPenStyles[] = {
    {"SOLID", psSolid},
    {"DASH", psDash},
    {"DOT", psDot},
    {"DASHDOT", psDashDot},
    {"DASHDOTDOT", psDashDotDot},
    {"CLEAR", psClear},
};

// The word for the clear style is not the one used for pens: "CLEAR" matches nothing here and
// reads as the default.
constexpr Keyword<TBrushStyle> kBrushStyles[] = {
    {"SOLID", bsSolid},
    {"TRANSPARENT", bsClear},
    {"HORIZONTAL", bsHorizontal},
    {"VERTICAL", bsVertical},
    {"FDIAGONAL", bsFDiagonal},
    {"BDIAGONAL", bsBDiagonal},
    {"CROSS", bsCross},
    {"DIAGCROSS", bsDiagCross},
};

constexpr Keyword<TGIS_MarkerStyle> kMarkerStyles[] = {
    {"BOX", gisMarkerStyleBox},
    {"CIRCLE", gisMarkerStyleCircle},
    {"CROSS", gisMarkerStyleCross},
    {"DIAGCROSS", gisMarkerStyleDiagCross},
    {"TRIANGLEUP", gisMarkerStyleTriangleUp},
    {"TRIANGLEDOWN", gisMarkerStyleTriangleDown},
    {"TRIANGLELEFT", gisMarkerStyleTriangleLeft},
    {"TRIANGLERIGHT", gisMarkerStyleTriangleRight},
};

constexpr Keyword<TGIS_LabelAlignment> kAlignments[] = {
    {"SINGLE", gisLabelAlignmentSingle},
    {"LEFTJUSTIFY", gisLabelAlignmentLeftJustify},
    {"CENTER", gisLabelAlignmentCenter},
    {"RIGHTJUSTIFY", gisLabelAlignmentRightJustify},
    {"FOLLOW", gisLabelAlignmentFollow},
};

constexpr Keyword<TGIS_ChartStyle> kChartStyles[] = {
    {"PIE", gisChartStylePie},
    {"BAR", gisChartStyleBar},
};

// The mixed case matters only for writing; "ondem" reads the same as "OnDem".
constexpr Keyword<TGIS_3DGroundType> kGroundTypes[] = {
    {"OnDem", gis3DGroundTypeOnDem},
    {"AboveDem", gis3DGroundTypeAboveDem},
    {"AboveZero", gis3DGroundTypeAboveZero},
};

constexpr Keyword<TGIS_3DBasementType> kBasementTypes[] = {
    {"Off", gis3DBasementTypeOff},
    {"Lowest", gis3DBasementTypeLowest},
};

// The spelling "AGRESSIVE" is part of the stored format. If it were changed here, texts already
// stored with it would read as the default.
constexpr Keyword<TGIS_LayerDormantMode> kDormantModes[] = {
    {"OFF", gisLayerDormantOff},
    {"STANDARD", gisLayerDormantStandard},
    {"AGRESSIVE", gisLayerDormantAgressive},
};

constexpr Keyword<TGIS_3DLayerType> k3DLayerTypes[] = {
    {"Off", gis3DLayerTypeOff},
    {"Dem", gis3DLayerTypeDem},
    {"Shapes", gis3DLayerTypeShapes},
};

// gisDefault has no word of its own; ParseParamMultiUser passes it as the fallback for unmatched
// texts.
constexpr Keyword<TGIS_MultiUser> kMultiUserModes[] = {
    {"SingleUser", gisSingleUser},
    {"MultiUser", gisMultiUser},
};

// The character sets that have names in stored texts.
constexpr Keyword<int> kCharsets[] = {
    {"ANSI", 0},          {"DEFAULT", 1},      {"SYMBOL", 2},    {"MAC", 77},
    {"SHIFTJIS", 128},    {"HANGEUL", 129},    {"JOHAB", 130},   {"GB2312", 134},
    {"CHINESEBIG5", 136}, {"GREEK", 161},      {"TURKISH", 162}, {"VIETNAMESE", 163},
    {"HEBREW", 177},      {"ARABIC", 178},     {"BALTIC", 186},  {"RUSSIAN", 204},
    {"THAI", 222},        {"EASTEUROPE", 238}, {"OEM", 255},
};

// This must remain a value listed in kCharsets, because FormatParamFontCharset uses the row found
// for it without a null test.
constexpr int kDefaultCharset = 1;

// Label positions in bit order.
constexpr Keyword<TGIS_LabelPosition> kPositions[] = {
    {"UPLEFT", gisLabelPositionUpLeft},
    {"UPCENTER", gisLabelPositionUpCenter},
    {"UPRIGHT", gisLabelPositionUpRight},
    {"MIDDLELEFT", gisLabelPositionMiddleLeft},
    {"MIDDLECENTER", gisLabelPositionMiddleCenter},
    {"MIDDLERIGHT", gisLabelPositionMiddleRight},
    {"DOWNLEFT", gisLabelPositionDownLeft},
    {"DOWNCENTER", gisLabelPositionDownCenter},
    {"DOWNRIGHT", gisLabelPositionDownRight},
    {"FLOW", gisLabelPositionFlow},
};

// What "ANY" reads as: every box position but the upper left.
constexpr TGIS_LabelPositions kAnyPosition = TGIS_LabelPositions::fromInt(0x1FE);

// Font styles in the order they are written.
constexpr Keyword<TFontStyle> kFontStyles[] = {
    {"BOLD", fsBold},
    {"ITALIC", fsItalic},
    {"UNDERLINE", fsUnderline},
    {"STRIKEOUT", fsStrikeOut},
};

const char *const kNoPosition = "";
// Used in both directions: when reading, the word clears the styles gathered so far; when writing,
// it stands for the empty set.
const char *const kNoFontStyle = "NORMAL";
// Only read, never written: FormatSet spells out the positions one by one.
const char *const kAnyPositionWord = "ANY";

// Gives a pointer into the constant table, or null when no name matches. The array length is
// deduced, so a row can be added to a table without adjusting a count.
template <typename T, std::size_t N>
const Keyword<T> *FindName(const Keyword<T> (&table)[N], const QString &text)
{
  for (const Keyword<T> &keyword : table) {
    if (SameText(text, QLatin1String(keyword.name)))
      return &keyword;
  }
  return nullptr;
}

// The first row with the value wins, so if two words shared a value, the earlier one would be
// written and the later one only read.
template <typename T, std::size_t N>
const Keyword<T> *FindValue(const Keyword<T> (&table)[N], T value)
{
  for (const Keyword<T> &keyword : table) {
    if (keyword.value == value)
      return &keyword;
  }
  return nullptr;
}

// The value of a keyword of the table; otherwise the fallback, and for "nil" the default.
template <typename T, std::size_t N>
T ParseKeyword(const Keyword<T> (&table)[N], const QString &text, T defaultValue, T fallback)
{
  // Must come before the lookup, because default and fallback can differ: for a 3D layer type
  // "nil" gives the caller's default, while an unknown word gives gis3DLayerTypeOff.
  if (IsNil(text))
    return defaultValue;
  const Keyword<T> *keyword = FindName(table, text);
  return keyword ? keyword->value : fallback;
}

template <typename T, std::size_t N>
T ParseKeyword(const Keyword<T> (&table)[N], const QString &text, T defaultValue)
{
  // Passing the default twice makes an unknown word act just like "nil".
  return ParseKeyword(table, text, defaultValue, defaultValue);
}

// The keyword of the value; empty for a value the table does not name.
template <typename T, std::size_t N>
QString FormatKeyword(const Keyword<T> (&table)[N], T value)
{
  const Keyword<T> *keyword = FindValue(table, value);
  return keyword ? QString(QLatin1String(keyword->name)) : QString();
}

// The keyword of the value; the given word for a value the table does not name.
template <typename T, std::size_t N>
QString FormatKeyword(const Keyword<T> (&table)[N], T value, const char *otherWord)
{
  const Keyword<T> *keyword = FindValue(table, value);
  return QLatin1String(keyword ? keyword->name : otherWord);
}

// A flag set from words of the table joined by ":". The whole word sets the set to the whole
// value; an unknown word sets it to the default, and words after it add to that; "nil" gives the
// default.
template <typename Flags, typename T, std::size_t N>
Flags ParseSet(const Keyword<T> (&table)[N], const QString &text, Flags defaultValue, const char *wholeWord,
               Flags wholeValue)
{
  if (IsNil(text))
    return defaultValue;
  Flags result;
  // Order matters, as a word may replace what came before it: "BOLD:NORMAL:ITALIC" adds bold,
  // clears the set, then adds italic, leaving italic alone. Empty parts are kept by split, so a
  // trailing ":" yields an empty word, which matches nothing and takes the last branch.
  for (const QString &word : text.split(QLatin1Char(':'))) {
    if (SameText(word, QLatin1String(wholeWord)))
      result = wholeValue;
    else if (const Keyword<T> *keyword = FindName(table, word))
      result |= keyword->value;
    else
      result = defaultValue;
  }
  return result;
}

// The words of the members of a flag set in table order, joined by ":"; the empty set gives
// the given word.
template <typename Flags, typename T, std::size_t N>
QString FormatSet(const Keyword<T> (&table)[N], Flags value, const char *emptyWord)
{
  QStringList words;
  // Walking the table rather than the set makes the output independent of the order in which the
  // words were read: "FLOW:UPLEFT" is written back as "UPLEFT:FLOW". A bit without a row in the
  // table is left out.
  for (const Keyword<T> &keyword : table) {
    if (value.testFlag(keyword.value))
      words += QLatin1String(keyword.name);
  }
  return words.isEmpty() ? QString(QLatin1String(emptyWord)) : words.join(QLatin1Char(':'));
}

} // namespace

TPenStyle ParseParamPen(const QString &text, TPenStyle defaultValue)
{
  return ParseKeyword(kPenStyles, text, defaultValue);
}

QString FormatParamPen(TPenStyle value)
{
  // A style without a word gives an empty text, which ParseParamPen then reads as its default.
  return FormatKeyword(kPenStyles, value);
}

TBrushStyle ParseParamPattern(const QString &text, TBrushStyle defaultValue)
{
  return ParseKeyword(kBrushStyles, text, defaultValue);
}

QString FormatParamPattern(TBrushStyle value)
{
  return FormatKeyword(kBrushStyles, value);
}

TGIS_MarkerStyle ParseParamMarker(const QString &text, TGIS_MarkerStyle defaultValue)
{
  return ParseKeyword(kMarkerStyles, text, defaultValue);
}

QString FormatParamMarker(TGIS_MarkerStyle value)
{
  return FormatKeyword(kMarkerStyles, value);
}

TGIS_LabelAlignment ParseParamAlignment(const QString &text, TGIS_LabelAlignment defaultValue)
{
  return ParseKeyword(kAlignments, text, defaultValue);
}

QString FormatParamAlignment(TGIS_LabelAlignment value)
{
  return FormatKeyword(kAlignments, value);
}

TGIS_ChartStyle ParseParamChart(const QString &text, TGIS_ChartStyle defaultValue)
{
  return ParseKeyword(kChartStyles, text, defaultValue);
}

QString FormatParamChart(TGIS_ChartStyle value)
{
  return FormatKeyword(kChartStyles, value);
}

TGIS_3DGroundType ParseParamGround(const QString &text, TGIS_3DGroundType defaultValue)
{
  return ParseKeyword(kGroundTypes, text, defaultValue);
}

QString FormatParamGround(TGIS_3DGroundType value)
{
  // Every value but the named ones is written as the lowest level.
  return FormatKeyword(kGroundTypes, value, "AboveZero");
}

TGIS_3DBasementType ParseParamBasement(const QString &text, TGIS_3DBasementType defaultValue)
{
  return ParseKeyword(kBasementTypes, text, defaultValue);
}

QString FormatParamBasement(TGIS_3DBasementType value)
{
  // A value missing from the table is written as a real keyword, not as an empty text as for pens
  // and patterns, so reading it back gives gis3DBasementTypeOff whatever the reader's default is.
  return FormatKeyword(kBasementTypes, value, "Off");
}

TGIS_LayerDormantMode ParseParamDormant(const QString &text, TGIS_LayerDormantMode defaultValue)
{
  return ParseKeyword(kDormantModes, text, defaultValue);
}

QString FormatParamDormant(TGIS_LayerDormantMode value)
{
  return FormatKeyword(kDormantModes, value);
}

TGIS_3DLayerType ParseParam3DLayerType(const QString &text, TGIS_3DLayerType defaultValue)
{
  // The separate fallback means that a misspelt word switches the type off instead of keeping the
  // default.
  return ParseKeyword(k3DLayerTypes, text, defaultValue, gis3DLayerTypeOff);
}

QString FormatParam3DLayerType(TGIS_3DLayerType value)
{
  return FormatKeyword(k3DLayerTypes, value, "Off");
}

TGIS_MultiUser ParseParamMultiUser(const QString &text, TGIS_MultiUser defaultValue)
{
  return ParseKeyword(kMultiUserModes, text, defaultValue, gisDefault);
}

int ParseParamFontCharset(const QString &text, int defaultValue)
{
  for (const Keyword<int> &charset : kCharsets) {
    // The number is compared as text, not parsed: "204" matches RUSSIAN, but "0204" does not. A
    // number without a row, such as "5", gives the default, and so does "nil", which therefore
    // needs no test of its own.
    if (SameText(text, QLatin1String(charset.name)) || text == IntToStr(charset.value))
      return charset.value;
  }
  return defaultValue;
}

QString FormatParamFontCharset(int value)
{
  const Keyword<int> *charset = FindValue(kCharsets, value);
  // A number without a name does not survive a round trip: 5 is written as "DEFAULT" and reads
  // back as 1.
  if (!charset)
    charset = FindValue(kCharsets, kDefaultCharset);
  return QLatin1String(charset->name);
}

TGIS_LabelPositions ParseParamPosition(const QString &text, TGIS_LabelPositions defaultValue)
{
  // "ANY" replaces the set, so "ANY:UPLEFT" ends with the upper left included, while "UPLEFT:ANY"
  // loses it.
  return ParseSet(kPositions, text, defaultValue, kAnyPositionWord, kAnyPosition);
}

QString FormatParamPosition(TGIS_LabelPositions value)
{
  return FormatSet(kPositions, value, kNoPosition);
}

TFontStyles ParseParamFontStyle(const QString &text, TFontStyles defaultValue)
{
  // The empty set passed as the whole value is what makes "NORMAL" clear the styles read before
  // it.
  return ParseSet(kFontStyles, text, defaultValue, kNoFontStyle, TFontStyles());
}

QString FormatParamFontStyle(TFontStyles value)
{
  // Bold with underline gives "BOLD:UNDERLINE"; "NORMAL" appears only on its own, for the empty
  // set.
  return FormatSet(kFontStyles, value, kNoFontStyle);
}
