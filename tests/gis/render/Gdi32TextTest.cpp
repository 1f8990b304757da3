/*
 * Checks how text drawn through a TGIS_GDI canvas lands on a bitmap. Most tests set font, brush
 * and alignment, call TextOut, then probe the image against its white ground. Expected boxes are
 * not fixed numbers: ExpectedTextBox derives them from the metrics of the same canvas, so they
 * follow whatever size the font gives. Other tests read state back instead, such as the character
 * set, the measures and the current alignment.
 */
#include "tests/gis/render/CanvasOnBitmap.h"
#include "tests/support/ImageProbes.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiFonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {


// The empty style is set explicitly because a newly made TGIS_Font starts bold. Blue keeps the
// glyphs apart from both the white ground and the yellow brush.
void UseBlueDejaVu(TGIS_GDI &canvas, int size = 12)
{
  canvas.Font()->SetName(QStringLiteral("DejaVu Sans"));
  canvas.Font()->SetStyle({});
  canvas.Font()->SetSize(size);
  canvas.Font()->SetColor(clBlue);
}

// The box TextOut fills for text at (x, y) with the alignment, from the canvas's own metrics.
QRect ExpectedTextBox(TGIS_GDI &canvas, const QString &text, int x, int y, int align)
{
  QChar breakChar;
  int height = 0;
  int ascent = 0;
  bool trueType = false;
  canvas.GetTextMetrics(breakChar, height, ascent, trueType);
  const int width = canvas.TextWidth(text);
  // The masked values are compared whole, since 6 contains the bit of 2 and 24 the bit of 8. For
  // align 10 the masks give 2 and 8, so a 30 by 15 box for (100, 50) starts at (70, 35).
  int left = x;
  if ((align & 6) == 6)
    left = x - width / 2;
  else if ((align & 6) == 2)
    left = x - width;
  int top = y;
  if ((align & 24) == 24)
    top = y - ascent;
  else if ((align & 24) == 8)
    top = y - height;
  return QRect(left, top, width, height);
}

} // namespace

TEST(TGIS_GDI32Text, AlignmentPlacesTheFilledBoxAsTheMetricsPredict)
{
  for (const int align : {0, 6, 8, 24, 2 | 8}) {
    CanvasOnBitmap target(200, 100);
    UseBlueDejaVu(*target.Canvas);
    target.Canvas->Brush()->SetColor(clYellow);
    target.Canvas->SetTextAlign(align);
    target.Canvas->TextOut(100, 50, QStringLiteral("Map"));
    // The yellow fill counts as ink, so this compares the whole filled box; a glyph pixel reaching
    // outside it would fail too.
    EXPECT_EQ(InkBox(target.Image(), White), ExpectedTextBox(*target.Canvas, QStringLiteral("Map"), 100, 50, align))
        << "alignment " << align;
  }
}

TEST(TGIS_GDI32Text, ASolidBrushFillsTheTextBoxAndAClearOneDoesNot)
{
  CanvasOnBitmap solid(200, 100);
  UseBlueDejaVu(*solid.Canvas);
  solid.Canvas->Brush()->SetColor(clYellow);
  solid.Canvas->TextOut(20, 20, QStringLiteral("Map"));
  const QRect box = ExpectedTextBox(*solid.Canvas, QStringLiteral("Map"), 20, 20, 0);
  EXPECT_EQ(PixelAt(solid.Image(), box.left(), box.top()), Yellow);
  // QRect takes right() and bottom() as the last pixels inside, so this corner still belongs to
  // the fill.
  EXPECT_EQ(PixelAt(solid.Image(), box.right(), box.bottom()), Yellow);

  CanvasOnBitmap clear(200, 100);
  UseBlueDejaVu(*clear.Canvas);
  clear.Canvas->Brush()->SetStyle(bsClear);
  clear.Canvas->TextOut(20, 20, QStringLiteral("Map"));
  EXPECT_EQ(CountPixels(clear.Image(), Yellow), 0);
  const QRect ink = InkBox(clear.Image(), White);
  ASSERT_FALSE(ink.isNull());
  EXPECT_TRUE(box.contains(ink));
  // Ink equal to the box would mean that a background was painted after all.
  EXPECT_NE(ink, box);
  EXPECT_EQ(PixelAt(clear.Image(), box.left(), box.top()), White);
}

TEST(TGIS_GDI32Text, OrientationTurnsTheTextCounterClockwiseAboutItsPoint)
{
  CanvasOnBitmap upright(200, 200);
  UseBlueDejaVu(*upright.Canvas, 14);
  upright.Canvas->Brush()->SetStyle(bsClear);
  upright.Canvas->TextOut(100, 100, QStringLiteral("LT"));
  const QRect flat = InkBox(upright.Image(), White);

  CanvasOnBitmap turned(200, 200);
  UseBlueDejaVu(*turned.Canvas, 14);
  turned.Canvas->Brush()->SetStyle(bsClear);
  // Orientation counts tenths of a degree, so 900 is a quarter turn. A pixel at (110, 103) moves
  // to (103, 90): the upright right edge becomes the top and the left edge the bottom.
  turned.Canvas->Font()->SetOrientation(900);
  turned.Canvas->TextOut(100, 100, QStringLiteral("LT"));
  const QRect ink = InkBox(turned.Image(), White);

  // A quarter turn counter-clockwise on a screen: (100 + dx, 100 + dy) goes to (100 + dy, 100 - dx).
  const QRect expected(QPoint(100 + (flat.top() - 100), 100 - (flat.right() - 100)),
                       QPoint(100 + (flat.bottom() - 100), 100 - (flat.left() - 100)));
  // Glyphs turned are not hinted as upright ones: along the text a pixel or two may differ.
  EXPECT_NEAR(ink.left(), expected.left(), 1);
  EXPECT_NEAR(ink.right(), expected.right(), 1);
  EXPECT_NEAR(ink.top(), expected.top(), 2);
  EXPECT_NEAR(ink.bottom(), expected.bottom(), 2);
  EXPECT_EQ(turned.Canvas->GetSpace4Underline(), 1) << "the transformation is gone afterwards";
}

TEST(TGIS_GDI32Text, TheDefaultFaceIsTheSystemFace)
{
  CanvasOnBitmap byName(200, 60);
  byName.Canvas->Font()->SetName(QStringLiteral("default"));
  byName.Canvas->Font()->SetSize(12);
  byName.Canvas->Brush()->SetStyle(bsClear);
  byName.Canvas->TextOut(5, 5, QStringLiteral("Default face"));

  CanvasOnBitmap bySystem(200, 60);
  bySystem.Canvas->Font()->SetName(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  bySystem.Canvas->Font()->SetSize(12);
  bySystem.Canvas->Brush()->SetStyle(bsClear);
  bySystem.Canvas->TextOut(5, 5, QStringLiteral("Default face"));

  EXPECT_EQ(byName.Canvas->Handle()->Font.Font.families().value(0), Gdi::DefaultFontFace());
  EXPECT_EQ(byName.Image(), bySystem.Image());
  // Two blank images would be equal as well, so some ink is required.
  EXPECT_FALSE(InkBox(byName.Image(), White).isNull());
}

TEST(TGIS_GDI32Text, AMissingCharacterSetFallsBackToTheFacesLastOne)
{
  const struct {
    const char *Face;
    TFontCharset Asked;
    TFontCharset Reported;
  } cases[] = {
      {"DejaVu Sans", 128, 255}, // Shift-JIS: DejaVu has no Japanese; its last set is OEM (Latin)
      {"DejaVu Sans", 161, 161}, // Greek is there
      {"DejaVu Sans", 1, 1},
      {"Tahoma", 204, 204},      // through its stand-in
      {"No Such Face At All", 161, 1},
  };
  for (const auto &c : cases) {
    CanvasOnBitmap target(50, 30);
    target.Canvas->Font()->SetName(QLatin1String(c.Face));
    target.Canvas->Font()->SetCharset(c.Asked);
    target.Canvas->TextOut(0, 0, QStringLiteral("x"));
    // The set is read after a draw and through the property that took the asked value, so a
    // fallback shows up as a changed Charset.
    EXPECT_EQ(target.Canvas->Font()->Charset(), c.Reported) << c.Face << " " << int(c.Asked);
  }
}

TEST(TGIS_GDI32Text, MeasuresAndMetricsComeFromTheSelectedFont)
{
  CanvasOnBitmap target;
  UseBlueDejaVu(*target.Canvas, 10);
  QChar breakChar;
  int height = 0;
  int ascent = 0;
  bool trueType = false;
  ASSERT_TRUE(target.Canvas->GetTextMetrics(breakChar, height, ascent, trueType));
  EXPECT_EQ(breakChar, QLatin1Char(' '));
  EXPECT_TRUE(trueType);
  EXPECT_GT(height, ascent);
  EXPECT_EQ(target.Canvas->TextHeight(QStringLiteral("x")), height);
  const int narrow = target.Canvas->TextWidth(QStringLiteral("i"));
  EXPECT_GT(target.Canvas->TextWidth(QStringLiteral("iii")), 2 * narrow);
  EXPECT_EQ(target.Canvas->TextWidth(QString()), 0);

  // The variable height still holds the value for size 10, against which the larger font is
  // compared.
  target.Canvas->Font()->SetSize(20);
  EXPECT_GT(target.Canvas->TextHeight(QStringLiteral("x")), height) << "a changed size makes a new font";
}

TEST(TGIS_GDI32Text, HtmlAlignmentAddsRightToLeftReadingForItsCharacterSets)
{
  CanvasOnBitmap target;
  target.Canvas->Font()->SetName(QStringLiteral("DejaVu Sans"));
  target.Canvas->Font()->SetCharset(1);
  target.Canvas->SetHtmlTextAlign(0);
  // SetTextAlign returns the alignment it replaces and so serves as the getter here. It also
  // leaves 0 behind, so the second half starts without the reading flag.
  EXPECT_EQ(target.Canvas->SetTextAlign(0), static_cast<int>(TA_RTLREADING));
  target.Canvas->Font()->SetCharset(0);
  target.Canvas->SetHtmlTextAlign(6);
  EXPECT_EQ(target.Canvas->SetTextAlign(0), 6);
}
