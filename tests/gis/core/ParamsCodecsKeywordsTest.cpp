/*
 * Checks the codecs that turn enumeration values and sets into words and back. The single-word
 * codecs share one helper, ExpectKeywordCodec, which runs a table of words through the parse and
 * format functions and then tries texts that must not be recognised. Positions and font styles are
 * sets written as words joined by ":", so they have tables of their own, followed by a loop that
 * writes and reads back the possible combinations. Words are matched in any case, but without
 * trimming, and "nil" keeps the caller's default.
 */
#include "gis/core/GisParamsCodecs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The words of one keyword codec with the values they stand for, as stored texts write them.
template <typename T>
struct WordCase
{
  const char *word;
  // The default given to the helper should differ from the values of near misses such as " SOLID";
  // otherwise a wrongly accepted text would go unnoticed.
  T value;
};

// Every word reads as its value in any case and is written back as itself; "nil", the empty text
// and unknown words give the default (or the codec's fallback).
template <typename T>
void ExpectKeywordCodec(T (*parse)(const QString &, T), QString (*format)(T),
                        const std::vector<WordCase<T>> &words, T defaultValue, T fallback)
{
  for (const WordCase<T> &c : words) {
    const QString word = QString::fromUtf8(c.word);
    // The word is read as stored and then in lower and upper case, since some words are mixed,
    // such as "OnDem". Writing must restore the stored spelling exactly.
    EXPECT_EQ(parse(word, defaultValue), c.value) << c.word;
    EXPECT_EQ(parse(word.toLower(), defaultValue), c.value) << c.word;
    EXPECT_EQ(parse(word.toUpper(), defaultValue), c.value) << c.word;
    // A codec without a writer passes a null format function and is checked for reading only.
    if (format) {
      EXPECT_EQ(format(c.value), word) << c.word;
    }
  }
  // Only this exact lower-case text must give the default. The texts below, "NIL" among them, must
  // give the fallback, which for some codecs is a different value.
  EXPECT_EQ(parse(QStringLiteral("nil"), defaultValue), defaultValue);
  // The blanks around SOLID show that nothing is trimmed, and "Off:Dem" shows that a single-word
  // codec does not split its text at ":".
  for (const char *other : {"", "x", "NIL", " SOLID", "SOLID ", "Off:Dem"})
    EXPECT_EQ(parse(QString::fromUtf8(other), defaultValue), fallback) << other;
}

template <typename T>
void ExpectKeywordCodec(T (*parse)(const QString &, T), QString (*format)(T),
                        const std::vector<WordCase<T>> &words, T defaultValue)
{
  // For most codecs an unknown text and "nil" have the same result, so the default also serves as
  // the fallback.
  ExpectKeywordCodec(parse, format, words, defaultValue, defaultValue);
}

} // namespace

TEST(ParamKeywords, PenStyles)
{
  // psInsideFrame has no word of its own, so a result equal to it can only come from the default.
  ExpectKeywordCodec<TPenStyle>(ParseParamPen, FormatParamPen,
                                {{"SOLID", psSolid},
                                 {"DASH", psDash},
                                 {"DOT", psDot},
                                 {"DASHDOT", psDashDot},
                                 {"DASHDOTDOT", psDashDotDot},
                                 {"CLEAR", psClear}},
                                psInsideFrame);
  // Pen styles without a word are written as an empty text, which reads as the default.
  for (const TPenStyle style : {psInsideFrame, psUserStyle, psAlternate})
    EXPECT_EQ(FormatParamPen(style), QString()) << int(style);
}

TEST(ParamKeywords, BrushStyles)
{
  ExpectKeywordCodec<TBrushStyle>(ParseParamPattern, FormatParamPattern,
                                  {{"SOLID", bsSolid},
                                   {"TRANSPARENT", bsClear},
                                   {"HORIZONTAL", bsHorizontal},
                                   {"VERTICAL", bsVertical},
                                   {"FDIAGONAL", bsFDiagonal},
                                   {"BDIAGONAL", bsBDiagonal},
                                   {"CROSS", bsCross},
                                   {"DIAGCROSS", bsDiagCross}},
                                  bsCross);
  // CLEAR is a word for pens only; the clear brush is written TRANSPARENT. Here it is unknown and
  // gives the default, not bsClear.
  EXPECT_EQ(ParseParamPattern(QStringLiteral("CLEAR"), bsSolid), bsSolid);
}

TEST(ParamKeywords, MarkerStyles)
{
  ExpectKeywordCodec<TGIS_MarkerStyle>(ParseParamMarker, FormatParamMarker,
                                       {{"BOX", gisMarkerStyleBox},
                                        {"CIRCLE", gisMarkerStyleCircle},
                                        {"CROSS", gisMarkerStyleCross},
                                        {"DIAGCROSS", gisMarkerStyleDiagCross},
                                        {"TRIANGLEUP", gisMarkerStyleTriangleUp},
                                        {"TRIANGLEDOWN", gisMarkerStyleTriangleDown},
                                        {"TRIANGLELEFT", gisMarkerStyleTriangleLeft},
                                        {"TRIANGLERIGHT", gisMarkerStyleTriangleRight}},
                                       gisMarkerStyleCircle);
}

TEST(ParamKeywords, LabelAlignments)
{
  ExpectKeywordCodec<TGIS_LabelAlignment>(ParseParamAlignment, FormatParamAlignment,
                                          {{"SINGLE", gisLabelAlignmentSingle},
                                           {"LEFTJUSTIFY", gisLabelAlignmentLeftJustify},
                                           {"CENTER", gisLabelAlignmentCenter},
                                           {"RIGHTJUSTIFY", gisLabelAlignmentRightJustify},
                                           {"FOLLOW", gisLabelAlignmentFollow}},
                                          gisLabelAlignmentLeftJustify);
}

TEST(ParamKeywords, ChartStyles)
{
  ExpectKeywordCodec<TGIS_ChartStyle>(ParseParamChart, FormatParamChart,
                                      {{"PIE", gisChartStylePie}, {"BAR", gisChartStyleBar}},
                                      gisChartStyleBar);
}

TEST(ParamKeywords, GroundAndBasement)
{
  ExpectKeywordCodec<TGIS_3DGroundType>(ParseParamGround, FormatParamGround,
                                        {{"OnDem", gis3DGroundTypeOnDem},
                                         {"AboveDem", gis3DGroundTypeAboveDem},
                                         {"AboveZero", gis3DGroundTypeAboveZero}},
                                        gis3DGroundTypeAboveDem);
  ExpectKeywordCodec<TGIS_3DBasementType>(ParseParamBasement, FormatParamBasement,
                                          {{"Off", gis3DBasementTypeOff}, {"Lowest", gis3DBasementTypeLowest}},
                                          gis3DBasementTypeLowest);
  // A value outside the enumeration is still written as a word that reads.
  EXPECT_EQ(FormatParamGround(static_cast<TGIS_3DGroundType>(9)), QStringLiteral("AboveZero"));
  // The writer falls back to a fixed word instead of an empty text. For the basement this is the
  // first word, Off; for the ground above it is the last one, AboveZero.
  EXPECT_EQ(FormatParamBasement(static_cast<TGIS_3DBasementType>(9)), QStringLiteral("Off"));
}

TEST(ParamKeywords, LayerModes)
{
  ExpectKeywordCodec<TGIS_LayerDormantMode>(ParseParamDormant, FormatParamDormant,
                                            {{"OFF", gisLayerDormantOff},
                                             {"STANDARD", gisLayerDormantStandard},
                                             {"AGRESSIVE", gisLayerDormantAgressive}},
                                            gisLayerDormantStandard);
  // The stored word has a single G. The usual spelling is not accepted as a second form, so
  // changing the word would make existing texts read as the default.
  EXPECT_EQ(ParseParamDormant(QStringLiteral("AGGRESSIVE"), gisLayerDormantOff), gisLayerDormantOff);

  // The 3D type and the multi-user mode fall back to their first value for an unknown text; only
  // "nil" keeps the present one.
  ExpectKeywordCodec<TGIS_3DLayerType>(ParseParam3DLayerType, FormatParam3DLayerType,
                                       {{"Off", gis3DLayerTypeOff},
                                        {"Dem", gis3DLayerTypeDem},
                                        {"Shapes", gis3DLayerTypeShapes}},
                                       gis3DLayerTypeShapes, gis3DLayerTypeOff);
  // No word stands for gisDefault, so it shows up only as the fallback. The type argument has to
  // be spelled out here, as it can't be deduced from a null format function.
  ExpectKeywordCodec<TGIS_MultiUser>(ParseParamMultiUser, nullptr,
                                     {{"SingleUser", gisSingleUser}, {"MultiUser", gisMultiUser}},
                                     gisMultiUser, gisDefault);
}

TEST(ParseParamPosition, WordsFromLeftToRight)
{
  const TGIS_LabelPositions kDefault = gisLabelPositionMiddleCenter;
  struct Case
  {
    const char *text;
    int expected;
  };
  // The values are bit masks: UPLEFT is 0x001, then the other places follow row by row up to
  // DOWNRIGHT at 0x100, and FLOW is 0x200. A repeated word changes nothing, so the third-row style
  // text DOWNRIGHT:UPCENTER:DOWNRIGHT is 0x100 + 0x002 = 0x102. ANY is 0x1FE, all places but
  // UPLEFT, and it replaces the earlier words: UPLEFT:ANY loses bit 0x001. Reading goes on after
  // an unknown word, so UPLEFT::FLOW becomes the default 0x010 at the empty word and ends as
  // 0x210.
  const Case cases[] = {
      {"UPLEFT", 0x001},
      {"upright", 0x004},
      {"UPLEFT:FLOW", 0x201},
      {"DOWNRIGHT:UPCENTER:DOWNRIGHT", 0x102},
      {"MIDDLELEFT:MIDDLERIGHT:DOWNLEFT:DOWNCENTER", 0x0E8},
      {"ANY", 0x1FE},
      {"any:FLOW", 0x3FE},
      {"UPLEFT:ANY", 0x1FE},
      // An unknown word, an empty one included, replaces what was read so far by the default.
      {"nil", 0x010},
      {"LEFT", 0x010},
      {"", 0x010},
      {"UPLEFT:", 0x010},
      {"UPLEFT::FLOW", 0x210},
      {"UPLEFT:BAD", 0x010},
      {"BAD:UPLEFT", 0x011},
      {"UPLEFT FLOW", 0x010},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseParamPosition(QString::fromUtf8(c.text), kDefault).toInt(), c.expected) << c.text;
}

TEST(FormatParamPosition, BitOrderAndRoundTrip)
{
  // Words come out from the lowest bit to the highest, whatever the order in the expression. The
  // mask 0x1FE is written as its eight places, not as ANY.
  EXPECT_EQ(FormatParamPosition(gisLabelPositionFlow | gisLabelPositionUpLeft), QStringLiteral("UPLEFT:FLOW"));
  EXPECT_EQ(FormatParamPosition(TGIS_LabelPositions::fromInt(0x1FE)),
            QStringLiteral("UPCENTER:UPRIGHT:MIDDLELEFT:MIDDLECENTER:MIDDLERIGHT:DOWNLEFT:DOWNCENTER:DOWNRIGHT"));
  EXPECT_EQ(FormatParamPosition(TGIS_LabelPositions()), QString());
  // Every set of the ten positions reads back; the empty one (an empty text) reads as the default.
  for (int bits = 1; bits < 0x400; ++bits) {
    // The masks run from 0x001 to 0x3FF. The default is FLOW, so a written word that the reader
    // did not know would replace the set by FLOW and show up as a difference.
    const auto set = TGIS_LabelPositions::fromInt(bits);
    EXPECT_EQ(ParseParamPosition(FormatParamPosition(set), gisLabelPositionFlow), set) << bits;
  }
  // An empty set can't be told from an empty text, so it is the one set that does not survive.
  EXPECT_EQ(ParseParamPosition(FormatParamPosition(TGIS_LabelPositions()), gisLabelPositionFlow),
            TGIS_LabelPositions(gisLabelPositionFlow));
}

TEST(ParseParamFontStyle, WordsFromLeftToRight)
{
  const TFontStyles kDefault = fsUnderline;
  struct Case
  {
    const char *text;
    int expected;
  };
  // NORMAL clears what was read before it but does not end the reading: BOLD:NORMAL:ITALIC sets
  // bold, drops it and ends as italic alone. An unknown word puts in the default in the same way,
  // so HEAVY:BOLD is underline plus bold.
  const Case cases[] = {
      {"NORMAL", 0},
      {"bold", fsBold},
      {"BOLD:ITALIC", fsBold | fsItalic},
      {"STRIKEOUT:UNDERLINE:Italic:Bold", fsBold | fsItalic | fsUnderline | fsStrikeOut},
      {"BOLD:NORMAL", 0},
      {"BOLD:NORMAL:ITALIC", fsItalic},
      // An unknown word, an empty one included, makes the result the default.
      {"nil", fsUnderline},
      {"", fsUnderline},
      {"HEAVY", fsUnderline},
      {"BOLD:", fsUnderline},
      {"ITALIC:HEAVY", fsUnderline},
      {"HEAVY:BOLD", fsUnderline | fsBold},
      {"BOLD ITALIC", fsUnderline},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseParamFontStyle(QString::fromUtf8(c.text), kDefault).toInt(), c.expected) << c.text;
}

TEST(FormatParamFontStyle, FixedOrderAndRoundTrip)
{
  // Unlike an empty set of positions, an empty set of styles has a word. Without it the text would
  // be empty and read as the default.
  EXPECT_EQ(FormatParamFontStyle(TFontStyles()), QStringLiteral("NORMAL"));
  EXPECT_EQ(FormatParamFontStyle(fsStrikeOut | fsBold), QStringLiteral("BOLD:STRIKEOUT"));
  EXPECT_EQ(FormatParamFontStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut),
            QStringLiteral("BOLD:ITALIC:UNDERLINE:STRIKEOUT"));
  for (int bits = 0; bits < 0x10; ++bits) {
    // The loop can therefore start at 0 and cover all 16 sets. The underline default would reveal
    // a set that was written as an unreadable text.
    const auto styles = TFontStyles::fromInt(bits);
    EXPECT_EQ(ParseParamFontStyle(FormatParamFontStyle(styles), fsUnderline), styles) << bits;
  }
}
