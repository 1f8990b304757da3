/*
 * Runs small line programs, strings that start with "&", along a polyline and compares the strokes
 * and polygons that reach a recording canvas. Run compiles the program, prepares it through the
 * viewer and walks the line; Strokes and Dashes then give actual and expected points in the same
 * form. Shapes pile up on the canvas between runs, so tests that count after several runs clear
 * them first. Other tests build the symbol directly to check compile errors and limits.
 */
#include "gis/core/GisException.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbols.h"
#include "tests/gis/render/RecordingCanvas.h"
#include "tests/gis/render/SymbolTestViewer.h"
#include "tests/support/CapturedMessages.h"

#include <gtest/gtest.h>

namespace {

using Points = std::vector<TPoint>;

struct LineProgramTest : ::testing::Test
{
  // Runs the program along the line, prepared at the size (pixels) with green and blue.
  void Run(const QString &program, Points line, int size = -1)
  {
    // Compiling happens in this constructor, so a syntax error throws before anything is drawn.
    Symbol = std::make_unique<TGIS_SymbolLineEx>(program);
    Viewer.Points = std::move(line);
    // A negative size is a width in pixels. Green is the colour a program starts with and the one
    // COLOR(0) returns to; blue is the one COLOR(1) selects.
    Symbol->Prepare(&Viewer, size, clGreen, clBlue, 0, 0, gisLabelPositionMiddleCenter, false);
    DrawPolylineWithSymbol(&Viewer, Symbol.get(), static_cast<int>(Viewer.Points.size()));
  }

  std::vector<Points> Strokes() const
  {
    std::vector<Points> strokes;
    for (const RecordingCanvas::Shape &s : Surface.Canvas->Lines)
      strokes.push_back(s.Points);
    return strokes;
  }

  // Horizontal strokes along y = 50, as (from x, to x).
  static std::vector<Points> Dashes(std::initializer_list<std::pair<int, int>> spans)
  {
    std::vector<Points> dashes;
    for (const auto &[from, to] : spans)
      dashes.push_back({{from, 50}, {to, 50}});
    return dashes;
  }

  // Members are built in this order, and the viewer takes the surface's canvas, so the surface
  // must come first.
  RecordingCanvasOnBitmap Surface{200, 120};
  SymbolTestViewer Viewer{Surface.Canvas.get()};
  std::unique_ptr<TGIS_SymbolLineEx> Symbol;
};

bool SamePoints(const std::vector<Points> &actual, const std::vector<Points> &expected)
{
  // Comparing the counts first, here and for each stroke, keeps the indexing below within both
  // lists.
  if (actual.size() != expected.size())
    return false;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i].size() != expected[i].size())
      return false;
    for (std::size_t j = 0; j < actual[i].size(); ++j)
      if (actual[i][j].X != expected[i][j].X || actual[i][j].Y != expected[i][j].Y)
        return false;
  }
  return true;
}

std::string Describe(const std::vector<Points> &strokes)
{
  std::string text;
  for (const Points &s : strokes) {
    text += "[";
    for (const TPoint &p : s)
      text += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    text += "]";
  }
  return text;
}

// At 100 pixels long, this line makes a percentage equal to the same number of pixels.
const Points Straight = {{0, 50}, {100, 50}};

} // namespace

TEST_F(LineProgramTest, DashesFollowTheLineToItsEnd)
{
  // Short names, blanks for commas, line breaks and comments inside an argument list must all
  // compile alike. One pass covers 15 pixels, so passes start at 0, 15 and so on to 90, and the
  // seventh dash ends exactly at 100.
  for (const char *program : {"&FOR(100%) DRAW(10,0) MOVE(5,0) END()",
                              "&F(100%)D(10 0)M(5,0)E()",
                              "&FOR(100%)\r\n; a dash and a gap\r\nDRAW(10,\r\n0) ; the stroke\r\nMOVE(5,0)\r\nEND()\r\n"}) {
    Surface.Canvas->Lines.clear();
    Run(QString::fromLatin1(program), Straight);
    const std::vector<Points> strokes = Strokes();
    EXPECT_TRUE(SamePoints(strokes, Dashes({{0, 10}, {15, 25}, {30, 40}, {45, 55}, {60, 70}, {75, 85}, {90, 100}})))
        << program << ": " << Describe(strokes);
  }
}

TEST_F(LineProgramTest, DashesTurnAtVertices)
{
  // Distance is measured along the bent line. The second dash runs from 15 to 25, past the corner
  // at 20, and is one straight stroke from (15,50) to (20,55) that leaves the corner out. The
  // third starts at 30, which is (20,60).
  Run(QStringLiteral("&FOR() DRAW(10,0) MOVE(5,0) END()"), {{0, 50}, {20, 50}, {20, 70}});
  const std::vector<Points> strokes = Strokes();
  EXPECT_TRUE(SamePoints(strokes, std::vector<Points>{{{0, 50}, {10, 50}}, {{15, 50}, {20, 55}}, {{20, 60}, {20, 70}}}))
      << Describe(strokes);
}

TEST_F(LineProgramTest, TicksAcrossTheLineEveryStep)
{
  // The first pair is an offset from the current position and the next is relative to the point
  // before it: 50 - 3 = 47, then 47 + 6 = 53. The fifth tick is at 80, and reaching 100 ends the
  // loop, so none stands at the end.
  for (const char *program : {"&FOR() OUTLINE(0,-3,0,6) MOVE(20,0) END()", "&FOR(100%) OUTLINE(0,-3,0,6) MOVE(20,0) END()"}) {
    Surface.Canvas->Lines.clear();
    Run(QString::fromLatin1(program), Straight);
    std::vector<Points> ticks;
    for (int x = 0; x < 100; x += 20)
      ticks.push_back({{x, 47}, {x, 53}});
    const std::vector<Points> strokes = Strokes();
    EXPECT_TRUE(SamePoints(strokes, ticks)) << program << ": " << Describe(strokes);
  }
}

TEST_F(LineProgramTest, FilledSquareAtTheMiddleTurnsWithTheLine)
{
  // Starting from (50,50), the offsets add up one after another: (45,45), (55,45), (55,55),
  // (45,55).
  Run(QStringLiteral("&GOTO(50%) FILL(-5,-5,10,0,0,10,-10,0)"), Straight);
  ASSERT_EQ(Surface.Canvas->Polygons.size(), 1U);
  EXPECT_TRUE(SamePoints(std::vector<Points>{Surface.Canvas->Polygons[0].Points}, std::vector<Points>{{{45, 45}, {55, 45}, {55, 55}, {45, 55}}}));
  EXPECT_EQ(Surface.Canvas->Polygons[0].BrushColor, clGreen);

  // Along a line going down, the frame turns a quarter.
  Surface.Canvas->Polygons.clear();
  // Along is now down and across is sideways, so 5 to the negative side becomes x = 55, and 10
  // along goes from y = 50 to 60.
  Run(QStringLiteral("&GOTO(50%) FILL(0,-5,10,0)"), {{50, 0}, {50, 100}});
  ASSERT_EQ(Surface.Canvas->Polygons.size(), 1U);
  EXPECT_TRUE(SamePoints(std::vector<Points>{Surface.Canvas->Polygons[0].Points}, std::vector<Points>{{{55, 50}, {55, 60}}}));
}

TEST_F(LineProgramTest, NegativeForCountsFromTheEnd)
{
  // The loop ends 10 pixels before the end, at 90. A seventh pass would start exactly there, so
  // only six dashes appear.
  Run(QStringLiteral("&FOR(-10) DRAW(10,0) MOVE(5,0) END()"), Straight);
  const std::vector<Points> strokes = Strokes();
  EXPECT_TRUE(SamePoints(strokes, Dashes({{0, 10}, {15, 25}, {30, 40}, {45, 55}, {60, 70}, {75, 85}})))
      << Describe(strokes);
}

TEST_F(LineProgramTest, ColorSwitchesPenAndBrush)
{
  // COLOR with one number picks a prepared colour, with three it gives red, green and blue. In the
  // last call 256 keeps only its low 8 bits, 0, which leaves pure green.
  Run(QStringLiteral("&DRAW(10,0) COLOR(255,0,0) DRAW(10,0) COLOR(1) DRAW(10,0) COLOR(0) DRAW(10,0) "
                     "COLOR(0,255,256) DRAW(10,0)"),
      Straight);
  const std::vector<RecordingCanvas::Shape> &lines = Surface.Canvas->Lines;
  ASSERT_EQ(lines.size(), 5U);
  const TColor expected[] = {clGreen, clRed, clBlue, clGreen, 0x00FF00};
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].PenColor, expected[i]) << i;
  EXPECT_EQ(lines[2].BrushColor, clBlue);
}

TEST_F(LineProgramTest, WidthInTenthsOfTheLineWidth)
{
  // 2W is two tenths of the line width: 2 pixels of 10 and 4 of 20. For a 2-pixel line it would be
  // 0.4, and the pen is held at 1.
  const struct
  {
    int Size;
    int Width;
  } cases[] = {{-10, 2}, {-20, 4}, {-2, 1}};
  for (const auto &c : cases) {
    Surface.Canvas->Lines.clear();
    Run(QStringLiteral("&DRAW(10,0) WIDTH(2W) DRAW(10,0)"), Straight, c.Size);
    ASSERT_EQ(Surface.Canvas->Lines.size(), 2U);
    EXPECT_EQ(Surface.Canvas->Lines[0].PenWidth, -c.Size) << c.Size;
    EXPECT_EQ(Surface.Canvas->Lines[1].PenWidth, c.Width) << c.Size;
  }
}

TEST_F(LineProgramTest, ArgumentUnits)
{
  // 10 pixels at 96 dpi are 150 twips, 10 pixels; 150 twips are 10 pixels; 5 tenths of a
  // 20-pixel line are 10 pixels; 10 % of 100 pixels are 10 pixels.
  for (const char *program : {"&DRAW(10,0)", "&DRAW(10P,0)", "&DRAW(10X,0)", "&DRAW(150T,0)", "&DRAW(5W,0)",
                              "&DRAW(10%,0)"}) {
    Surface.Canvas->Lines.clear();
    Run(QString::fromLatin1(program), Straight, -20);
    EXPECT_TRUE(SamePoints(Strokes(), Dashes({{0, 10}}))) << program;
  }
}

TEST_F(LineProgramTest, SyntaxErrorsNameTheReadingPosition)
{
  // The number after "line" counts characters, not lines, and usually points just past what was
  // read: "&MOVE(10)" has nine characters and reports 10. Names are case-sensitive, so "Draw" is
  // unknown. The loop limit applies to negative counts and percentages as well.
  const struct
  {
    const char *Program;
    const char *Message;
  } cases[] = {
      {"&MOVE(10)", "999 Syntax BAD NUMBER OF ARGUMENTS, line 10"},
      {"&Draw(10,0)", "999 Syntax UNKNOWN TOKEN, line 7"},
      {"&DRAW(10,0) JUMP(5)", "999 Syntax UNKNOWN TOKEN, line 18"},
      {"&COLOR(255T)", "999 Syntax UNKNOWN TOKEN, line 12"},
      {"&FOR(1,2)", "999 Syntax BAD NUMBER OF ARGUMENTS, line 10"},
      {"&DRAW(10,0)d", "999 Syntax UNKNOWN TOKEN, line 13"},
      {"&DRAW(10;\r,0)", "999 Syntax UNKNOWN TOKEN, line 9"},
      {"&FOR(2147483647) MOVE(1,0) END()", "999 Syntax LOOP TOO LONG, line 17"},
      {"&FOR(-1000001%) END()", "999 Syntax LOOP TOO LONG, line 16"},
  };
  for (const auto &c : cases) {
    try {
      TGIS_SymbolLineEx symbol{QString::fromLatin1(c.Program)};
      // Reached only if the constructor did not throw, which is itself a failure.
      ADD_FAILURE() << c.Program << " compiled";
    } catch (const EGIS_Exception &error) {
      EXPECT_EQ(error.Message(), QString::fromLatin1(c.Message)) << c.Program;
      EXPECT_EQ(error.ErrNo, 999);
    }
  }
  // Through the symbol list the same error does not escape: the caller gets null and the log one
  // message with the reason.
  TGIS_SymbolList list;
  CapturedMessages log("carteva.gis");
  EXPECT_EQ(list.Prepare(QStringLiteral("&MOVE(10)")), nullptr);
  ASSERT_EQ(log.Messages().size(), 1);
  EXPECT_TRUE(log.Messages()[0].contains(QStringLiteral("BAD NUMBER OF ARGUMENTS"))) << log.Messages()[0].toStdString();
}

TEST_F(LineProgramTest, LineAndStrayNumbersCompileNothing)
{
  // The four entries belong to DRAW alone, the first of them carrying its argument 10.
  TGIS_SymbolLineEx symbol(QStringLiteral("&LINE(1 2 3) 7 DRAW(10,0)"));
  const std::vector<T_Command> &program = symbol.Program();
  ASSERT_EQ(program.size(), 4U);
  EXPECT_EQ(program[0].Token, 20);
  EXPECT_EQ(program[0].Value, 10);
  EXPECT_EQ(program[2].Token, 1);
  EXPECT_EQ(program[3].Token, 7);
}

TEST_F(LineProgramTest, LoopThatDoesNotAdvanceStops)
{
  // The position never moves, so the end of the line would never be reached. The loop must give up
  // after one pass, which leaves a single stroke.
  Run(QStringLiteral("&FOR() DRAW(0,0) END()"), Straight);
  EXPECT_EQ(Surface.Canvas->Lines.size(), 1U);
}

TEST_F(LineProgramTest, OnePointOrShapesWithoutPointsDrawNothing)
{
  // One point gives the line no direction to draw along. The second run has a proper line, but its
  // shapes have no points.
  Run(QStringLiteral("&DRAW(10,0) OUTLINE(0,-3,0,6)"), {{10, 10}});
  Run(QStringLiteral("&OUTLINE() FILL()"), Straight);
  EXPECT_TRUE(Surface.Canvas->Lines.empty());
  EXPECT_TRUE(Surface.Canvas->Polygons.empty());
}

TEST_F(LineProgramTest, ZeroSizeDrawsNothing)
{
  Run(QStringLiteral("&DRAW(10,0)"), Straight, 0);
  EXPECT_TRUE(Surface.Canvas->Lines.empty());
}

TEST_F(LineProgramTest, TheLongestLoopCompiles)
{
  // One million is still allowed, with either sign and with a unit; 1000001 is refused in the
  // syntax cases above.
  EXPECT_NO_THROW(TGIS_SymbolLineEx(QStringLiteral("&FOR(1000000) MOVE(1,0) END()")));
  EXPECT_NO_THROW(TGIS_SymbolLineEx(QStringLiteral("&FOR(-1000000T) MOVE(1,0) END()")));
}

TEST_F(LineProgramTest, ARunStopsAfterItsBudgetOfSteps)
{
  // A million passes of one pixel each reach the budget before the stroke after the loop.
  Run(QStringLiteral("&FOR(100%) MOVE(1,0) END() DRAW(0,5)"), {{0, 50}, {5000000, 50}});
  EXPECT_TRUE(Surface.Canvas->Lines.empty());
  // The same program on a short line needs only 500 passes and draws its last stroke, which shows
  // that the budget caused the empty result above.
  Run(QStringLiteral("&FOR(100%) MOVE(1,0) END() DRAW(0,5)"), {{0, 50}, {500, 50}});
  EXPECT_EQ(Surface.Canvas->Lines.size(), 1U);
}

TEST_F(LineProgramTest, StepsOfExtremeLengthInEitherDirectionAreEquallyLong)
{
  // Steps beyond what plain twips hold are as long as the longest plain one, whatever their sign,
  // so a step there and back returns to the start.
  for (const char *program : {"&MOVE(2147483647T,0) MOVE(-2147483648T,0) DRAW(10,0)",
                              "&MOVE(2147483647P,0) MOVE(-2147483648P,0) DRAW(10,0)",
                              "&MOVE(2147483647X,0) MOVE(-2147483648X,0) DRAW(10,0)",
                              "&MOVE(0,-2147483648P) MOVE(0,2147483647P) DRAW(10,0)"}) {
    Surface.Canvas->Lines.clear();
    Run(QString::fromLatin1(program), Straight);
    // The dash starts at 0 only if the two moves cancel exactly; the last program checks this
    // across the line instead of along it.
    EXPECT_TRUE(SamePoints(Strokes(), Dashes({{0, 10}}))) << program << " " << Describe(Strokes());
  }
}
