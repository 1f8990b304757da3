/*
 * Checks the pen, brush and font state objects on their own, without drawing. They pin down which
 * setters raise the Changed flag, how values convert between the portable and the native form, and
 * what Assign carries over. SelectBrush lowers that flag again.
 */
#include "gis/render/GisGdi32.h"
#include "platform/vcl/Font.h"

#include <gtest/gtest.h>

TEST(TGIS_Pen, AZeroWidthThroughSetLinePenClearsThePenUntilTheStyleIsSetAgain)
{
  // The cast picks the bitmap overload, since a bare nullptr would not say which pointer type is
  // meant.
  TGIS_GDI32 canvas(static_cast<TBitmap *>(nullptr));
  canvas.SetLinePen(clRed, psDash, nullptr, bsSolid, 0);
  EXPECT_EQ(canvas.Pen()->Style(), psClear);
  EXPECT_EQ(canvas.Pen()->Width(), 0);

  canvas.Pen()->SetWidth(3);
  EXPECT_EQ(canvas.Pen()->Style(), psClear) << "a width alone does not bring the line back";
  canvas.SetLinePen(clRed, psDash, nullptr, bsSolid, 3);
  EXPECT_EQ(canvas.Pen()->Style(), psDash);
  EXPECT_EQ(canvas.Pen()->Width(), 3);
}

TEST(TGIS_Pen, SettersMarkChangedOnlyOnARealChangeAndTheLogBrushFollowsTheColour)
{
  TGIS_Pen pen;
  EXPECT_FALSE(pen.Changed());
  // These values equal the defaults of a new pen, so writing them again must leave the flag down.
  pen.SetColor(clBlack);
  pen.SetWidth(1);
  pen.SetStyle(psSolid);
  EXPECT_FALSE(pen.Changed());
  pen.SetColor(clBlue);
  EXPECT_TRUE(pen.Changed());
  EXPECT_EQ(pen.LogBrush().color, clBlue);

  TGIS_Pen other;
  other.SetLogBrush({2, clLime, 3});
  EXPECT_EQ(other.Color(), clLime);
  other.SetEndCap(0x200);
  pen.Assign(other);
  EXPECT_EQ(pen.Color(), clLime);
  EXPECT_EQ(pen.LogBrush().style, 2u);
  EXPECT_EQ(pen.LogBrush().hatch, HBITMAP{3});
  EXPECT_EQ(pen.EndCap(), 0x200);
  EXPECT_EQ(pen.Join(), 0);
}

TEST(TGIS_Brush, AHatchStoresStyleTwoWithItsIndexAndReadsBack)
{
  TGIS_Brush brush;
  brush.SetStyle(bsDiagCross);
  EXPECT_EQ(brush.NativeStyle(), 2);
  // A hatch takes two fields: the native style 2 says that it is a hatch, and the bitmap handle
  // field holds its index, 5 for the diagonal cross.
  EXPECT_EQ(brush.GetHbitmap(), HBITMAP{5});
  EXPECT_EQ(brush.Style(), bsDiagCross);

  TGIS_Brush32 fresh;
  fresh.SetStyle(bsDiagCross);
  // Selecting lowers the flag, so the next check sees only the effect of setting the same hatch
  // twice.
  fresh.SelectBrush(nullptr);
  ASSERT_FALSE(fresh.Changed());
  fresh.SetStyle(bsDiagCross);
  EXPECT_FALSE(fresh.Changed()) << "the same hatch again is no change";

  brush.SetStyle(bsClear);
  EXPECT_EQ(brush.NativeStyle(), 1);
  EXPECT_EQ(brush.GetHbitmap(), HBITMAP{0});
  brush.SetHbitmap(0x123456);
  EXPECT_EQ(brush.NativeStyle(), 3);
  EXPECT_EQ(brush.Style(), static_cast<TBrushStyle>(3)) << "a pattern brush reads as the value 3";
}

TEST(TGIS_Font, SizeAndHeightConvertAtTheResolution)
{
  TGIS_Font font(96);
  EXPECT_EQ(font.Size(), 8);
  // Height is minus size times resolution over 72, rounded: 8 * 96 / 72 = 10.67 gives -11. At 300
  // a size of 10 gives 41.67 and so -42.
  EXPECT_EQ(font.Height(), -11);
  font.SetSize(10);
  EXPECT_EQ(font.Height(), -13);
  font.SetPixelsPerInch(300);
  EXPECT_EQ(font.Height(), -42);
  EXPECT_EQ(font.Size(), 10);

  TGIS_Font unset(0);
  // A resolution of zero or less never sticks; 96 applies instead.
  EXPECT_EQ(unset.PixelsPerInch(), 96);
  unset.SetPixelsPerInch(-5);
  EXPECT_EQ(unset.PixelsPerInch(), 96);
  EXPECT_EQ(unset.Size(), 8);
}

TEST(TGIS_Font, EmptyNamesAreIgnoredAndColourNeverMarksChanged)
{
  TGIS_Font font(96);
  EXPECT_EQ(font.Name(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(font.Style(), TFontStyles(fsBold));
  font.SetName(QString());
  EXPECT_EQ(font.Name(), QStringLiteral("MS Sans Serif"));
  EXPECT_FALSE(font.Changed());
  font.SetColor(clRed);
  EXPECT_FALSE(font.Changed());
  font.SetName(QStringLiteral("Arial"));
  EXPECT_TRUE(font.Changed());
}

TEST(TGIS_Font, AssignTakesBlackAsTheNonZeroBlack)
{
  TGIS_Font source(96);
  source.SetColor(clBlack);
  source.SetName(QStringLiteral("Verdana"));
  source.SetSize(12);
  source.SetOrientation(450);
  TGIS_Font target(300);
  target.Assign(source);
  // Plain black is 0, yet Assign stores the nearly black 0x010101, from a TGIS_Font and from a
  // TFont alike.
  EXPECT_EQ(target.Color(), 0x010101);
  EXPECT_EQ(target.Name(), QStringLiteral("Verdana"));
  EXPECT_EQ(target.Size(), 12) << "the size in points travels, the resolution stays";
  // The height is worked out anew at the target's resolution: 12 * 300 / 72 = 50.
  EXPECT_EQ(target.Height(), -50);
  EXPECT_EQ(target.Orientation(), 450);

  TFont vcl;
  vcl.SetColor(clBlack);
  target.Assign(vcl);
  EXPECT_EQ(target.Color(), 0x010101);
  EXPECT_EQ(target.Vcl()->Height(), target.Height());
}
