/*
 * Covers the sizes, offsets and drawing of picture and font symbols. Each test builds a symbol
 * through the list or directly, calls Prepare with a size, two colours, a rotation, a gap, a label
 * position and an absolute flag, then reads the derived values or draws. Negative sizes are pixels
 * and positive ones twips. Draw relies on what the last Prepare left behind, so a symbol can be
 * prepared again and again with other settings. What reaches the canvas is recorded, and one test
 * also compares pixels.
 */
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/render/GisSymbols.h"
#include "tests/gis/render/RecordingCanvas.h"
#include "tests/gis/render/SymbolFixtures.h"
#include "tests/gis/render/SymbolTestViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct PictureSymbolTest : ::testing::Test
{
  // Writes the picture file and builds its symbol in one go. Null means the build failed or gave
  // another kind, as the cast passes null through. A test that needs a side file cannot use this,
  // since that file must exist before the list builds the symbol.
  TGIS_SymbolPicture *Picture(const QString &name, int width, int height)
  {
    return dynamic_cast<TGIS_SymbolPicture *>(List.Prepare(Folder.Picture(name, width, height)));
  }

  SymbolFixtureFolder Folder;
  TGIS_SymbolList List;
  RecordingCanvasOnBitmap Surface;
  SymbolTestViewer Viewer{Surface.Canvas.get()};
};

} // namespace

TEST_F(PictureSymbolTest, StyleSizeBecomesTheDrawnHeight)
{
  TGIS_SymbolPicture *symbol = Picture(QStringLiteral("tall.png"), 16, 32);
  ASSERT_NE(symbol, nullptr);
  // The size sets the height and the width follows in proportion: 16 of 32 pixels is a scale of
  // 0.5, and 16 pixels of width become 8.
  symbol->Prepare(&Viewer, -16, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_DOUBLE_EQ(symbol->SymScale(), 0.5);
  EXPECT_EQ(symbol->Width(), 8);
  EXPECT_EQ(symbol->Height(), 16);
  EXPECT_EQ(symbol->Size(), 16);
  // Twips: 240 twips are 16 pixels at 96 pixels per inch.
  symbol->Prepare(&Viewer, 240, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_DOUBLE_EQ(symbol->SymScale(), 0.5);
  symbol->Unprepare();
  // After Unprepare the symbol no longer points at the viewer or canvas, so it may outlive both;
  // it has to be prepared again before the next drawing.
  EXPECT_EQ(symbol->SymViewer(), nullptr);
  EXPECT_EQ(symbol->SymCanvas(), nullptr);
}

TEST_F(PictureSymbolTest, DrawsCentredAndTurnsAboutTheAnchor)
{
  TGIS_SymbolPicture *symbol = Picture(QStringLiteral("mark.png"), 20, 10);
  ASSERT_NE(symbol, nullptr);
  symbol->Prepare(&Viewer, -10, clRed, clRed, std::numbers::pi / 2, 0, gisLabelPositionMiddleCenter, true);
  symbol->Draw(50, 40);
  ASSERT_EQ(Surface.Canvas->Pictures.size(), 1U);
  const RecordingCanvas::Picture &drawn = Surface.Canvas->Pictures[0];
  // The rectangle is the unturned one, 20 by 10 around (50, 40); the turn is carried by the angle
  // and the translation alone.
  EXPECT_EQ(drawn.Rect.Left, 40);
  EXPECT_EQ(drawn.Rect.Top, 35);
  EXPECT_EQ(drawn.Rect.Right, 60);
  EXPECT_EQ(drawn.Rect.Bottom, 45);
  EXPECT_DOUBLE_EQ(drawn.Angle, std::numbers::pi / 2);
  // The translation that makes the turn go about (50, 40): (x - round(-y), y - round(x)).
  EXPECT_EQ(drawn.Dx, 90);
  EXPECT_EQ(drawn.Dy, -10);
}

TEST_F(PictureSymbolTest, SideFileCenterShiftsTheDrawing)
{
  const QString path = Folder.Picture(QStringLiteral("arrow.png"), 20, 20);
  // Center values are percentages of the symbol's size, and a comma is accepted as the decimal
  // sign. The file is written before List.Prepare because the symbol reads it while being built.
  Folder.Text(QStringLiteral("arrow.png.ini"), "[VarovEDE Symbol]\nCenter.X=50\nCenter.Y=-25,0\n");
  auto *symbol = dynamic_cast<TGIS_SymbolPicture *>(List.Prepare(path));
  ASSERT_NE(symbol, nullptr);
  EXPECT_DOUBLE_EQ(symbol->Center().X, 50);
  EXPECT_DOUBLE_EQ(symbol->Center().Y, -25);
  symbol->Prepare(&Viewer, -20, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  symbol->Draw(100, 50);
  ASSERT_EQ(Surface.Canvas->Pictures.size(), 1U);
  // Right by half the size, up by a quarter.
  EXPECT_EQ(Surface.Canvas->Pictures[0].Rect.Left, 100 - 10 + 10);
  EXPECT_EQ(Surface.Canvas->Pictures[0].Rect.Top, 50 - 10 - 5);
}

TEST_F(PictureSymbolTest, PositionTableAndItsRotation)
{
  TGIS_SymbolPicture *symbol = Picture(QStringLiteral("box.png"), 30, 20);
  ASSERT_NE(symbol, nullptr);
  // The picture is drawn at its own 30 by 20 pixels, so the offsets are half of that, 15 and 10,
  // with negative y pointing up. Flow behaves like the centre position.
  const struct
  {
    TGIS_LabelPosition Position;
    int X, Y;
  } cases[] = {
      {gisLabelPositionUpLeft, -15, -10},   {gisLabelPositionUpCenter, 0, -10},   {gisLabelPositionUpRight, 15, -10},
      {gisLabelPositionMiddleLeft, -15, 0}, {gisLabelPositionMiddleCenter, 0, 0}, {gisLabelPositionMiddleRight, 15, 0},
      {gisLabelPositionDownLeft, -15, 10},  {gisLabelPositionDownCenter, 0, 10},  {gisLabelPositionDownRight, 15, 10},
      {gisLabelPositionFlow, 0, 0},
  };
  for (const auto &c : cases) {
    symbol->Prepare(&Viewer, -20, clRed, clRed, 0, 0, c.Position, true);
    EXPECT_EQ(symbol->SymOffset().X, c.X) << c.Position;
    EXPECT_EQ(symbol->SymOffset().Y, c.Y) << c.Position;
    // A quarter turn takes (x, y) to (-y, x); a half turn to (-x, -y).
    symbol->Prepare(&Viewer, -20, clRed, clRed, std::numbers::pi / 2, 0, c.Position, true);
    EXPECT_EQ(symbol->SymOffset().X, -c.Y) << c.Position;
    EXPECT_EQ(symbol->SymOffset().Y, c.X) << c.Position;
    // Not absolute: the viewer's rotation is added.
    Viewer.Rotation = std::numbers::pi / 2;
    symbol->Prepare(&Viewer, -20, clRed, clRed, std::numbers::pi / 2, 0, c.Position, false);
    Viewer.Rotation = 0;
    EXPECT_EQ(symbol->SymOffset().X, -c.X) << c.Position;
    EXPECT_EQ(symbol->SymOffset().Y, -c.Y) << c.Position;
  }
}

TEST_F(PictureSymbolTest, CenterShiftRoundsHalfToEven)
{
  TGIS_SymbolPicture *symbol = Picture(QStringLiteral("square.png"), 20, 20);
  ASSERT_NE(symbol, nullptr);
  // Both values are needed: rounding half up would turn 2.5 into 3, and cutting off the fraction
  // would turn 3.5 into 3. Only half to even gives 2 and 4.
  symbol->SetCenter({12.5, 17.5}); // 2.5 and 3.5 pixels of a 20-pixel symbol
  symbol->Prepare(&Viewer, -20, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_EQ(symbol->SymOffset().X, 2);
  EXPECT_EQ(symbol->SymOffset().Y, 4);
}

TEST_F(PictureSymbolTest, ZeroSizeDrawsNothing)
{
  TGIS_SymbolPicture *symbol = Picture(QStringLiteral("dot.png"), 4, 4);
  ASSERT_NE(symbol, nullptr);
  // A size of zero is valid input for Prepare and not an error; Draw then has to return without
  // touching the canvas.
  symbol->Prepare(&Viewer, 0, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_EQ(symbol->Size(), 0);
  symbol->Draw(10, 10);
  EXPECT_TRUE(Surface.Canvas->Pictures.empty());
}

namespace {

struct FontSymbolTest : ::testing::Test
{
  // Gives null when the name does not lead to a font symbol, so the tests assert on it before use.
  TGIS_SymbolFont *Font(const QString &name) { return dynamic_cast<TGIS_SymbolFont *>(List.Prepare(name)); }

  TGIS_SymbolList List;
  RecordingCanvasOnBitmap Surface;
  SymbolTestViewer Viewer{Surface.Canvas.get()};
};

} // namespace

TEST_F(FontSymbolTest, NameGivesFaceCharacterAndStyle)
{
  // A single character stands for itself, so 7 is the digit and not code 7. Longer text is read as
  // a decimal code, or as hexadecimal after a dollar sign: $41 is 0x41. Text that is neither gives
  // 0. The words after the character add up to the style, with NORMAL adding nothing.
  const struct
  {
    const char *Name;
    const char *Face;
    char16_t Char;
    TFontStyles Style;
  } cases[] = {
      {"Wingdings:225:NORMAL", "Wingdings", 225, {}},
      {"Arial:A:BOLD:ITALIC", "Arial", u'A', fsBold | fsItalic},
      {"Arial:$41", "Arial", 0x41, {}},
      {"Arial:7", "Arial", u'7', {}},
      {"Arial:xyz", "Arial", 0, {}},
  };
  for (const auto &c : cases) {
    TGIS_SymbolFont symbol{QString::fromLatin1(c.Name)};
    EXPECT_EQ(symbol.Font().Name(), QString::fromLatin1(c.Face)) << c.Name;
    EXPECT_EQ(symbol.Char().unicode(), c.Char) << c.Name;
    EXPECT_EQ(symbol.Font().Style(), c.Style) << c.Name;
    EXPECT_EQ(symbol.Font().Size(), 8) << c.Name;
  }
  // An empty name still builds a symbol here, with a question mark as its character, whereas the
  // list answers an empty name with null.
  EXPECT_EQ(TGIS_SymbolFont(QString()).Char(), QLatin1Char('?'));
}

TEST_F(FontSymbolTest, ZeroSizeMeasuresNothingAndDrawsNothing)
{
  TGIS_SymbolFont *symbol = Font(QStringLiteral("Wingdings:74"));
  ASSERT_NE(symbol, nullptr);
  symbol->Prepare(&Viewer, 0, clRed, clBlue, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_EQ(symbol->Width(), 0);
  EXPECT_EQ(symbol->Height(), 0);
  EXPECT_EQ(symbol->MeasureWidth(), 0);
  symbol->Draw(20, 20);
  EXPECT_TRUE(Surface.Canvas->Texts.empty());
}

TEST_F(FontSymbolTest, TinySizesDrawAtTwoPoints)
{
  TGIS_SymbolFont *symbol = Font(QStringLiteral("Arial:A"));
  ASSERT_NE(symbol, nullptr);
  // One pixel is 15 twips, or 0.75 points, which is raised to the smallest size of 2.
  symbol->Prepare(&Viewer, -1, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_EQ(symbol->PointSize(), 2);
  symbol->Draw(20, 20);
  ASSERT_EQ(Surface.Canvas->Texts.size(), 1U);
  EXPECT_EQ(Surface.Canvas->Texts[0].Size, 2);
  // 16 pixels are 240 twips, 12 points.
  symbol->Prepare(&Viewer, -16, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_EQ(symbol->PointSize(), 12);
}

TEST_F(FontSymbolTest, HaloOnlyWhenTheColoursDiffer)
{
  TGIS_SymbolFont *symbol = Font(QStringLiteral("Arial:X"));
  ASSERT_NE(symbol, nullptr);
  // A reference to the recorder's own vector, so that clearing it below empties the record before
  // each case.
  std::vector<RecordingCanvas::Text> &texts = Surface.Canvas->Texts;

  symbol->Prepare(&Viewer, -20, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, true);
  symbol->Draw(50, 50);
  ASSERT_EQ(texts.size(), 1U);
  EXPECT_EQ(texts[0].Color, clRed);
  // Copied as plain numbers, because the entry they come from is gone once the record is cleared.
  // They serve as the unshifted position for both devices.
  const int x = texts[0].X, y = texts[0].Y;

  const struct
  {
    TGIS_Device Device;
    std::vector<TPoint> Shifts;
  } cases[] = {
      {gisDeviceWindow, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}},
      {gisDeviceDC, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}}},
  };
  for (const auto &c : cases) {
    texts.clear();
    Viewer.DeviceKind = c.Device;
    symbol->Prepare(&Viewer, -20, clRed, clBlue, 0, 0, gisLabelPositionMiddleCenter, true);
    symbol->Draw(50, 50);
    ASSERT_EQ(texts.size(), c.Shifts.size() + 1) << c.Device;
    // The halo copies come first, each one pixel off and in the second colour, and the symbol
    // itself follows last so that it lies on top. A window gets four copies, a device context also
    // the four diagonal ones.
    for (std::size_t i = 0; i < c.Shifts.size(); ++i) {
      EXPECT_EQ(texts[i].X, x + c.Shifts[i].X) << c.Device << " " << i;
      EXPECT_EQ(texts[i].Y, y + c.Shifts[i].Y) << c.Device << " " << i;
      EXPECT_EQ(texts[i].Color, clBlue);
    }
    EXPECT_EQ(texts.back().X, x);
    EXPECT_EQ(texts.back().Color, clRed);
  }
}

TEST_F(FontSymbolTest, BlackIsStoredAsNonZero)
{
  TGIS_SymbolFont *symbol = Font(QStringLiteral("Arial:X"));
  ASSERT_NE(symbol, nullptr);
  // Pure black is 0, and both colours must come back as 0x010101, the nearest grey that is not
  // zero.
  symbol->Prepare(&Viewer, -20, clBlack, clBlack, 0, 0, gisLabelPositionMiddleCenter, true);
  EXPECT_EQ(symbol->SymColor1(), 0x010101);
  EXPECT_EQ(symbol->SymColor2(), 0x010101);
}

TEST_F(FontSymbolTest, TurnsTheCanvasFontAndUnprepareResetsIt)
{
  TGIS_SymbolFont *symbol = Font(QStringLiteral("Arial:X"));
  ASSERT_NE(symbol, nullptr);
  symbol->Prepare(&Viewer, -20, clRed, clRed, std::numbers::pi / 2, 0, gisLabelPositionMiddleCenter, true);
  // A quarter turn clockwise on screen is 270 degrees counter-clockwise.
  EXPECT_EQ(Surface.Canvas->Font()->Orientation(), 2700);
  symbol->Unprepare();
  EXPECT_EQ(Surface.Canvas->Font()->Orientation(), 0);
}

TEST_F(FontSymbolTest, SymbolFontCharacterDrawsAsItsUnicodeCharacterInSymbola)
{
  TGIS_SymbolFont *symbol = Font(QStringLiteral("Wingdings:225:NORMAL"));
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->DrawnText(), QString::fromUcs4(U"\U0001F869"));

  RecordingCanvasOnBitmap expected;
  SymbolTestViewer viewer(expected.Canvas.get());
  symbol->Prepare(&Viewer, -32, clBlack, clBlack, 0, 0, gisLabelPositionMiddleCenter, true);
  symbol->Draw(100, 60);
  ASSERT_EQ(Surface.Canvas->Texts.size(), 1U);
  // Size and position are taken over from the recorded call, so the comparison tests the face,
  // style, colour, alignment and character, but not where the symbol is placed.
  const RecordingCanvas::Text drawn = Surface.Canvas->Texts[0];

  TGIS_GDI32 &canvas = *expected.Canvas;
  canvas.Font()->SetName(QStringLiteral("Symbola"));
  canvas.Font()->SetStyle(TFontStyles());
  canvas.Font()->SetSize(drawn.Size);
  // The colour has to be 0x010101 and not clBlack, since that is how the symbol stores black;
  // otherwise the pixels would differ.
  canvas.Font()->SetColor(0x010101);
  canvas.Brush()->SetStyle(bsClear);
  canvas.SetTextAlign(24);
  canvas.TextOut(drawn.X, drawn.Y, QString::fromUcs4(U"\U0001F869"));

  const QImage &actual = Surface.Bitmap.Image();
  EXPECT_EQ(actual, expected.Bitmap.Image());
  // Two blank bitmaps would also be equal, so counting the pixels that are not white proves that a
  // glyph was really drawn.
  int inked = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      inked += actual.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_GT(inked, 20);
}
