/*
 * Checks how a small HTML-like markup is parsed, laid out into lines and drawn on a canvas.
 * Constructing a label does the parsing and layout at once against the canvas font, leaving
 * elements, lines and a bounding box to inspect; drawing is a separate step. Drawing is verified
 * through a canvas that records its calls, so tests compare text, positions and colours rather
 * than pixels. Expected sizes are measured on the same canvas, which keeps them independent of the
 * exact font metrics. Boxes count their right and bottom edges as inside, hence the many "- 1"
 * terms.
 */
#include "tests/support/ImageProbes.h"
#include "tests/support/RecordingCanvas.h"

#include "gis/render/GisHtmlLabel.h"

#include <gtest/gtest.h>

namespace {

// A recording canvas with DejaVu Sans 10 points, upright and plain, in blue.
struct MarkupCanvas : TRecordingCanvas
{
  // The font is fixed here because labels start from the canvas font. Blue is used so that text
  // colour can be told apart from the red, yellow and lime that tests pass elsewhere.
  MarkupCanvas() : TRecordingCanvas(400, 200)
  {
    Font()->SetName(QStringLiteral("DejaVu Sans"));
    Font()->SetStyle({});
    Font()->SetSize(10);
    Font()->SetColor(clBlue);
  }
};

// Each laid-out line as its element texts joined by "|" (a rule shows as "-").
QStringList LineTexts(const TGIS_HtmlLabel &label)
{
  QStringList lines;
  for (const auto &line : label.Lines()) {
    QStringList texts;
    for (const T_htmlText *element : line->oElements)
      texts << (element->bHorzLine ? QStringLiteral("-") : element->sText);
    lines << texts.join(QLatin1Char('|'));
  }
  return lines;
}

int LineHeight(MarkupCanvas &canvas)
{
  return canvas.TextHeight(QStringLiteral("x"));
}

} // namespace

TEST(TGIS_HtmlLabel, AWordWiderThanTheBoxIsCutAndWrappedFirst)
{
  MarkupCanvas canvas;
  // The two spare pixels let "Wonder" fit, but not the next letter.
  const int box = canvas.TextWidth(QStringLiteral("Wonder")) + 2;
  TGIS_HtmlLabel cut(&canvas, QStringLiteral("Wonderful"), 1, box, 100);
  // The letters that do not fit are dropped and do not move to a further line.
  EXPECT_EQ(LineTexts(cut), QStringList{QStringLiteral("Wonder")});

  TGIS_HtmlLabel wrapped(&canvas, QStringLiteral("a Wonderful"), 1, box, 100);
  // The long word moves to a line of its own before it is cut, and the blank before it stays at
  // the end of the first line.
  EXPECT_EQ(LineTexts(wrapped), (QStringList{QStringLiteral("a "), QStringLiteral("Wonder")}));
  EXPECT_EQ(wrapped.BoundingBox().Right, canvas.TextWidth(QStringLiteral("Wonder")) - 1);
  EXPECT_EQ(wrapped.BoundingBox().Bottom, 2 * LineHeight(canvas) - 1);
}

TEST(TGIS_HtmlLabel, LineBreaksBlanksAndMerging)
{
  MarkupCanvas canvas;
  const int h = LineHeight(canvas);
  TGIS_HtmlLabel breaks(&canvas, QStringLiteral("A<BR><BR>B"), 1, 300, 100);
  // The second break produces a line without elements. It has height 0, so "B" starts at h and not
  // at 2 * h, and the total height is that of two lines.
  EXPECT_EQ(LineTexts(breaks), (QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")}));
  EXPECT_EQ(breaks.Lines()[1]->iHeight, 0) << "no blank line";
  EXPECT_EQ(breaks.Lines()[2]->iYOffset, h);
  EXPECT_EQ(breaks.BoundingBox().Bottom, 2 * h - 1);

  TGIS_HtmlLabel blanks(&canvas, QStringLiteral("  A   B  \r  C"), 1, 300, 100);
  // Runs of blanks shrink to one, blanks at the start of a line or before a break vanish, and a
  // carriage return breaks the line. "A B" has no "|" in it because neighbours in the same look
  // are merged on the line, while Elements still lists them one by one.
  EXPECT_EQ(LineTexts(blanks), (QStringList{QStringLiteral("A B"), QStringLiteral("C")}));
  ASSERT_EQ(blanks.Elements().size(), 5u) << "A, blank, B, line break, C";
  EXPECT_TRUE(blanks.Elements()[1]->bSpace);
  EXPECT_TRUE(blanks.Elements()[3]->bNewLine);

  TGIS_HtmlLabel nbsp(&canvas, QStringLiteral("<NBSP>A   B</NBSP> C"), 1, 300, 100);
  // Blanks between the NBSP tags are kept as written; after the closing tag the ordinary rules
  // apply again.
  EXPECT_EQ(LineTexts(nbsp), QStringList{QStringLiteral("A   B C")});

  canvas.Clear();
  TRect rect = {10, 10, 310, 110};
  canvas.DrawText(QStringLiteral("A&amp;B"), rect, 1, 0, {10, 10}, false, true);
  const std::vector<TRecordedCall> texts = canvas.CallsNamed(QStringLiteral("TextOut"));
  ASSERT_EQ(texts.size(), 1u) << "adjacent runs in one look are one TextOut";
  EXPECT_EQ(texts[0].Text, QStringLiteral("A&B"));
}

TEST(TGIS_HtmlLabel, SingleAndFollowAlignmentsUseTheFirstLineOnly)
{
  MarkupCanvas canvas;
  const int h = LineHeight(canvas);
  // Both codes stand for one-line alignments. The text after the break is neither counted in the
  // box nor drawn.
  for (const int align : {0, 4}) {
    TGIS_HtmlLabel label(&canvas, QStringLiteral("AAAA<BR>B"), align, 300, 100);
    EXPECT_EQ(label.CountedLines(), 1);
    EXPECT_EQ(label.BoundingBox().Bottom, h - 1);
    canvas.Clear();
    label.Draw({0, 0, 300, 100}, {0, 0}, 0, 0, clRed);
    const std::vector<TRecordedCall> texts = canvas.CallsNamed(QStringLiteral("TextOut"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, QStringLiteral("AAAA"));
  }
  // Right alignment serves as the contrast: both lines are drawn, the second one line height
  // lower.
  TGIS_HtmlLabel right(&canvas, QStringLiteral("AAAA<BR>B"), 3, 300, 100);
  canvas.Clear();
  right.Draw({0, 0, 300, 100}, {0, 0}, 0, 0, clRed);
  const std::vector<TRecordedCall> texts = canvas.CallsNamed(QStringLiteral("TextOut"));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Ints[0], 300 - canvas.TextWidth(QStringLiteral("B"))) << "right aligned in the box";
  EXPECT_EQ(texts[1].Ints[1], h);
}

TEST(TGIS_HtmlLabel, EntitiesAndUnfinishedTagsShowAsText)
{
  MarkupCanvas canvas;
  TGIS_HtmlLabel entities(&canvas, QStringLiteral("&lt;B&gt;x"), 1, 300, 100);
  EXPECT_EQ(LineTexts(entities), QStringList{QStringLiteral("<B>x")});
  // Entities are decoded after tags have been recognised, so a decoded "<B>" is plain text and
  // does not switch to bold.
  EXPECT_FALSE(entities.Elements()[0]->oFont->Style().testFlag(fsBold));

  TGIS_HtmlLabel open(&canvas, QStringLiteral("Hello <FONT SIZE=20"), 1, 300, 100);
  // For a tag that is never closed, its name stays as text while the bracket and the attributes
  // are lost.
  EXPECT_EQ(LineTexts(open), QStringList{QStringLiteral("Hello FONT")});

  TGIS_HtmlLabel unknown(&canvas, QStringLiteral("<XYZ>A&foo;B&amp"), 1, 300, 100);
  // An unknown tag and an unknown entity both vanish, whereas an entity without its semicolon is
  // kept as typed.
  EXPECT_EQ(LineTexts(unknown), QStringList{QStringLiteral("AB&amp")});
  TGIS_HtmlLabel entityThenTag(&canvas, QStringLiteral("a&b<B>c"), 1, 300, 100);
  // An ampersand begins a new element, and the tag ends it before any semicolon is found. The
  // pieces are "a", "&b" and "c", and only the last is bold.
  EXPECT_EQ(entityThenTag.Elements().size(), 3u);
  EXPECT_EQ(entityThenTag.Elements()[1]->sText, QStringLiteral("&b"));
  EXPECT_TRUE(entityThenTag.Elements()[2]->oFont->Style().testFlag(fsBold));
}

TEST(TGIS_HtmlLabel, MalformedMarkupIsLaidOutAsPlainText)
{
  MarkupCanvas canvas;
  // A closing bracket outside a tag makes the whole text malformed. The label then starts over and
  // shows the source text literally, tags included.
  TGIS_HtmlLabel stray(&canvas, QStringLiteral("<B>a > b</B>"), 1, 300, 100);
  EXPECT_TRUE(stray.MarkupError());
  EXPECT_EQ(LineTexts(stray), QStringList{QStringLiteral("<B>a > b</B>")});
  EXPECT_FALSE(stray.Elements()[0]->oFont->Style().testFlag(fsBold)) << "the tags read before count for nothing";

  // An opening bracket inside a tag is the other malformed case. Blanks are still normalised in
  // the literal text, so the tab shows as one blank.
  TGIS_HtmlLabel nested(&canvas, QStringLiteral("x<B<I>>\ty"), 1, 300, 100);
  EXPECT_TRUE(nested.MarkupError());
  EXPECT_EQ(LineTexts(nested), QStringList{QStringLiteral("x<B<I>> y")});
  // Parsing changes the canvas font along the way, so it has to be restored on the error path too.
  EXPECT_EQ(canvas.Font()->Style(), TFontStyles()) << "the canvas font is as it was";
}

TEST(TGIS_HtmlLabel, LinesThatDoNotFitAreDroppedFromTheBottom)
{
  MarkupCanvas canvas;
  const int h = LineHeight(canvas);
  // A height of 2 * h holds exactly two lines. One pixel less than h, as below, holds none, and
  // the bounding box is then all zeros.
  TGIS_HtmlLabel two(&canvas, QStringLiteral("A<BR>B<BR>C"), 1, 300, 2 * h);
  EXPECT_EQ(LineTexts(two), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  TGIS_HtmlLabel none(&canvas, QStringLiteral("A<BR>B"), 1, 300, h - 1);
  EXPECT_TRUE(none.Lines().empty());
  const TRect box = none.BoundingBox();
  // Joining the four edges with a bitwise or gives 0 only if every one of them is 0.
  EXPECT_EQ(box.Left | box.Top | box.Right | box.Bottom, 0);
}

TEST(TGIS_HtmlLabel, TagsChangeTheFontOfLaterElements)
{
  MarkupCanvas canvas;
  TGIS_HtmlLabel label(&canvas,
                       QStringLiteral("<CLR RED=255 GREEN=x BLUE=300>r</CLR>g<FONT SIZE=20 SCALE=50 "
                                      "COLOR=\"#FF8000\" FACE=Verdana NAME=Arial>f</FONT>"
                                      "<FONT COLOR=navy SIZE=big>n</FONT><FONT>d</FONT><FONT NAME=\"No Such Face\">z"),
                       1, 300, 100);
  const auto &e = label.Elements();
  ASSERT_EQ(e.size(), 6u);
  // TColor stores blue, green, red from the top byte down, so red 255, green 0 and blue 255 read
  // as 0xFF00FF.
  EXPECT_EQ(e[0]->oFont->Color(), 0xFF00FF) << "red 255, a green that is no number 0, blue taken at 255";
  // The closing tag brings back the colour in force before the opening tag.
  EXPECT_EQ(e[1]->oFont->Color(), clBlue);
  // SCALE is a percentage of SIZE: 20 at 50 gives 10.
  EXPECT_EQ(e[2]->oFont->Size(), 10);
  // The attribute is written red first: FF, 80, 00 becomes 0x0080FF in TColor order. In the same
  // way navy, a half-strength blue, is 0x800000 below.
  EXPECT_EQ(e[2]->oFont->Color(), 0x0080FF);
  EXPECT_EQ(e[2]->oFont->Name(), QStringLiteral("Verdana")) << "FACE wins over NAME";
  EXPECT_EQ(e[3]->oFont->Color(), 0x800000);
  EXPECT_EQ(e[3]->oFont->Size(), 10) << "a size that is no number leaves the size";
  // A FONT tag without attributes does not inherit from the canvas; it sets a default size, face
  // and colour of its own.
  EXPECT_EQ(e[4]->oFont->Size(), 8) << "without SIZE the size is 8";
  EXPECT_EQ(e[4]->oFont->Name(), QStringLiteral("Tahoma"));
  EXPECT_EQ(e[4]->oFont->Color(), 0);
  EXPECT_EQ(e[5]->oFont->Name(), QStringLiteral("DejaVu Sans")) << "a face without a stand-in is refused";
  // All those font changes live in the elements, and the canvas font ends with its starting
  // values.
  EXPECT_EQ(canvas.Font()->Size(), 10);
  EXPECT_EQ(canvas.Font()->Color(), clBlue);
}

TEST(TGIS_HtmlLabel, StyleTagsSwitchOnAndOff)
{
  MarkupCanvas canvas;
  TGIS_HtmlLabel label(&canvas, QStringLiteral("<B>b</B><I>i</I><ITA>t</ITA><U>u</U><STRONG>s</STRONG>n"), 1, 300, 100);
  const auto &e = label.Elements();
  ASSERT_EQ(e.size(), 6u);
  const TFontStyles expected[] = {fsBold, fsItalic, fsItalic, fsUnderline, fsBold, {}};
  for (std::size_t i = 0; i < e.size(); ++i)
    EXPECT_EQ(e[i]->oFont->Style(), expected[i]) << e[i]->sText.toStdString();
}

TEST(TGIS_HtmlLabel, CaseRunsRulesAndUnderlines)
{
  MarkupCanvas canvas;
  TGIS_HtmlLabel cases(&canvas, QStringLiteral("<UCP>abc</UCP>def<SCP>GHI</SCP>J"), 1, 300, 100);
  // The case tags convert the text itself, so after conversion all four runs share one look and
  // merge into a single element.
  EXPECT_EQ(LineTexts(cases), QStringList{QStringLiteral("ABCdefghiJ")});

  const int h = LineHeight(canvas);
  TGIS_HtmlLabel rule(&canvas, QStringLiteral("A<HR>B"), 1, 300, 100);
  EXPECT_EQ(LineTexts(rule), (QStringList{QStringLiteral("A"), QStringLiteral("-"), QStringLiteral("B")}));
  // A rule takes a line of its own, 3 pixels high, which adds 3 to the two text lines in the box.
  EXPECT_EQ(rule.Lines()[1]->iHeight, 3);
  EXPECT_EQ(rule.BoundingBox().Bottom, 2 * h + 3 - 1);
  canvas.Clear();
  rule.Draw({0, 0, 300, 100}, {0, 0}, 0, 0, clRed);
  const std::vector<TRecordedCall> lines = canvas.CallsNamed(QStringLiteral("DrawLine"));
  ASSERT_EQ(lines.size(), 1u);
  // The rule spans the full box width and lies in the middle of its three rows: it starts at h, so
  // y is h + 1. It takes the colour of the font.
  EXPECT_EQ(lines[0].Ints, (std::vector<std::int64_t>{0, h + 1, 300, h + 1}));
  EXPECT_EQ(lines[0].PenColor, clBlue);

  TGIS_HtmlLabel underlined(&canvas, QStringLiteral("<U>A</U>"), 1, 300, 100);
  // Underlined text reserves extra room below the line, as reported by the canvas.
  EXPECT_EQ(underlined.BoundingBox().Bottom, h + canvas.GetSpace4Underline() - 1);
}

TEST(TGIS_HtmlLabel, NarrowAndNegativeBoxesEndWithoutHanging)
{
  MarkupCanvas canvas;
  // In these widths hardly a letter fits, or none at all. Layout must still move forward through
  // the text and must not leave empty elements on a line.
  for (const int width : {0, 1, -50}) {
    TGIS_HtmlLabel plain(&canvas, QStringLiteral("Hello world"), 1, width, 100);
    TGIS_HtmlLabel italic(&canvas, QStringLiteral("<I>Hello world</I>"), 1, width, 100);
    for (const TGIS_HtmlLabel *label : {&plain, &italic})
      for (const auto &line : label->Lines())
        for (const T_htmlText *element : line->oElements)
          EXPECT_FALSE(element->sText.isEmpty());
    EXPECT_EQ(italic.BoundingBox().Right, 0);
  }
  TGIS_HtmlLabel zero(&canvas, QStringLiteral("A"), 1, 300, 0);
  EXPECT_TRUE(zero.Lines().empty());
}

namespace {

// A canvas whose fonts cannot be outlined: halos are drawn by offsets.
struct BitmapFontCanvas : MarkupCanvas
{
  bool GetTextMetrics(QChar &breakChar, int &height, int &ascent, bool &trueType) override
  {
    // The real metrics are still needed for layout, so only the flag that chooses the halo method
    // is overridden.
    const bool result = MarkupCanvas::GetTextMetrics(breakChar, height, ascent, trueType);
    trueType = false;
    return result;
  }
};

} // namespace

TEST(TGIS_HtmlLabel, HalosAreStrokedPathsOrOffsetCopies)
{
  MarkupCanvas outlined;
  // The halo takes the pen colour, while the letters on top take the font colour.
  outlined.Pen()->SetColor(clYellow);
  TRect rect = {10, 10, 200, 60};
  outlined.DrawText(QStringLiteral("Halo"), rect, 1, 0, {10, 10}, true, true);
  EXPECT_EQ(outlined.Count(QStringLiteral("BeginPath")), 1);
  const std::vector<TRecordedCall> strokes = outlined.CallsNamed(QStringLiteral("StrokePath"));
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].PenWidth, 3);
  EXPECT_EQ(strokes[0].PenColor, clYellow);
  // One TextOut supplies the outline for the path, the other draws the letters over the stroked
  // halo.
  EXPECT_EQ(outlined.Count(QStringLiteral("TextOut")), 2);
  EXPECT_GT(CountPixels(outlined.Image(), {255, 255, 0}), 20) << "the stroked outline shows";

  BitmapFontCanvas offsets;
  offsets.Font()->SetPixelsPerInch(200); // halo width 200 div 96 = 2
  offsets.Pen()->SetColor(clLime);
  rect = {10, 10, 300, 100};
  offsets.DrawText(QStringLiteral("Halo"), rect, 1, 0, {10, 10}, true, true);
  const std::vector<TRecordedCall> texts = offsets.CallsNamed(QStringLiteral("TextOut"));
  // A halo width of 2 means offsets from -2 to 2 in both directions, 25 copies in all. The first
  // lands at 10 - 2 = 8 on both axes, and the real text comes last so that it covers the copies.
  ASSERT_EQ(texts.size(), 26u) << "5 by 5 offsets, then the text";
  EXPECT_EQ(texts.front().FontColor, clLime);
  EXPECT_EQ(texts.front().Ints, (std::vector<std::int64_t>{8, 8}));
  EXPECT_EQ(texts.back().FontColor, clBlue);
  EXPECT_EQ(offsets.Count(QStringLiteral("StrokePath")), 0);
}

TEST(TGIS_HtmlLabel, DrawTextWithoutDrawingGivesTheBoundingBox)
{
  MarkupCanvas canvas;
  // With inclusive edges, 50 to 349 is a box 300 wide. It goes in as the space allowed and comes
  // back as the space used, measured from 0, 0 and unaffected by the turn.
  TRect rect = {50, 50, 349, 149};
  canvas.DrawText(QStringLiteral("Map<BR>Legend"), rect, 1, 0.5, {50, 50}, false, false);
  EXPECT_EQ(rect.Left, 0);
  EXPECT_EQ(rect.Top, 0);
  EXPECT_EQ(rect.Right, canvas.TextWidth(QStringLiteral("Legend")) - 1);
  EXPECT_EQ(rect.Bottom, 2 * canvas.TextHeight(QStringLiteral("x")) - 1);
  EXPECT_EQ(canvas.Count(QStringLiteral("TextOut")), 0);
  EXPECT_EQ(canvas.GetSpace4Underline(), 1) << "the transformation is removed";
}
