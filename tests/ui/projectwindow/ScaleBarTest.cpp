/*
 * Checks the scale bar control from its arithmetic up to its pixels. The first tests call the
 * rounding, unit conversion and layout directly with fixed numbers, and later ones draw the bar at
 * the same scale and look for those numbers in the image. Most drawing tests attach a bar to an
 * off-screen viewer, directly or through a fixture, then compare its picture with a known
 * background colour. The viewer tests rely on the bar being subscribed to its viewer: a viewer
 * draw repaints it, and detaching or destroying the viewer must end that link. Locale and
 * measurement system are process-wide settings, so the tests that change them set them again
 * before they end.
 */
#include "tests/ui/projectwindow/MapFurnitureTestSupport.h"

#include "gis/core/GisBitmap.h"
#include "gis/core/GisException.h"
#include "gis/core/GisMetafile.h"
#include "gis/cs/GisCsUnits.h"
#include "ui/projectwindow/GisControlScale.h"

#include <QClipboard>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// A map scale of 1:10,000. At 96 pixels per inch, 200 pixels are 200 / 96 * 0.0254 = 0.0529167 m
// on paper and so about 529.17 m on the ground, which is where the 500 m bars below come from.
constexpr double ScaleBarTenThousand = 1e-4;
// Neither black nor white, so both kinds of segment stand out against it.
constexpr Rgb ScaleBarGrey{128, 128, 128};
// The same colour as the 0xC0C0C0 given to the bar in the output test.
constexpr Rgb ScaleBarPanel{192, 192, 192};

// A scale bar counting its paints.
class TCountingScaleBar : public TGIS_ControlScale
{
public:
  using TGIS_ControlScale::TGIS_ControlScale;
  // Counts each call before handing it to the real painting, so a paint that draws nothing still
  // counts.
  void Paint() override
  {
    ++Paints;
    TGIS_ControlScale::Paint();
  }
  int Paints = 0;
};

// A geographic map of Europe and an off-screen scale bar whose drawing leaves 200 pixels for the
// bar at 96 pixels per inch.
struct TScaleBarFixture
{
  // The bar keeps a margin of one text height at each side, so the width is built from the
  // measured font height to leave exactly 200 pixels whatever font the machine has. The unit is
  // set explicitly because the default follows the measurement system.
  TScaleBarFixture() : viewer(MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326)), bar(true)
  {
    bar.SetUnitsEPSG(9001);
    textHeight = FurnitureTextHeight(bar.Font());
    bar.resize(200 + 2 * textHeight, 60);
    bar.SetGIS_Viewer(viewer.get());
  }
  // The bar drawn at the scale into an image of the control's size over grey.
  QImage DrawAt(double _scale)
  {
    QImage image(bar.width(), bar.height(), QImage::Format_RGB32);
    image.fill(QColor(ScaleBarGrey.R, ScaleBarGrey.G, ScaleBarGrey.B));
    bar.PrintDC(&image, 96, TRect{0, 0, image.width(), image.height()}, _scale);
    return image;
  }

  // Declared before the bar: members are destroyed in reverse order, so the bar goes while its
  // viewer still exists.
  std::unique_ptr<TGIS_ViewerBmp> viewer;
  TGIS_ControlScale bar;
  int textHeight = 0;
};

// The runs of white pixels of the row, as [first, last] pairs.
std::vector<std::pair<int, int>> WhiteRunsOfScaleRow(const QImage &_image, int _row)
{
  // Pixels are visited left to right, so a white pixel either extends the last run or opens a new
  // one. White at 3, 4 and 7 gives [3, 4] and [7, 7].
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < _image.width(); ++x) {
    if (!(PixelAt(_image, x, _row) == White))
      continue;
    if (!runs.empty() && runs.back().second == x - 1)
      runs.back().second = x;
    else
      runs.emplace_back(x, x);
  }
  return runs;
}

} // namespace

TEST(GisControlScale, RoundLengthKeepsOneSignificantDigitPerSegment)
{
  // The length is divided into segments, each segment is cut down to one significant digit, and
  // the result is multiplied back. 529.1667 over 5 is 105.83, cut to 100, giving 500; 10 over 4 is
  // 2.5, cut to 2, giving 8. It cuts and does not round to nearest: 9.99 becomes 9, so a bar never
  // outgrows its room.
  const struct
  {
    double length;
    int dividers;
    double bar;
  } cases[] = {
      {105.83, 1, 100},  {0.10583, 1, 0.1}, {9.99, 1, 9},   {0.0000095, 1, 0.000009},  // exponent text
      {529.1667, 5, 500}, {0.5291667, 5, 0.5}, {7, 1, 7},   {1e21 * 3.7, 1, 3e21},
      {0, 5, 0},          {1.0, 1, 1},         {10, 4, 8},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(TGIS_ControlScale::RoundLength(c.length, c.dividers), c.bar) << c.length << " / " << c.dividers;
  EXPECT_EQ(TGIS_ControlScale::RoundLength(std::numeric_limits<double>::quiet_NaN(), 5), 0);
}

TEST(GisControlScale, GroundLengthMatchesTheRecordedReference)
{
  const TGIS_CSUnits *metre = GisCSUnitsListInstance()->ByEPSG(9001);
  ASSERT_NE(metre, nullptr);
  const double reference = FurnitureReference(QStringLiteral("ground_length_m"));
  ASSERT_FALSE(std::isnan(reference));
  EXPECT_NEAR(TGIS_ControlScale::PixelsToUnits(ScaleBarTenThousand, 96, *metre, 200), reference, 1e-5);
  const TGIS_CSUnits *foot = GisCSUnitsListInstance()->ByEPSG(9002);
  ASSERT_NE(foot, nullptr);
  // The same ground length in feet of 0.3048 m, about 1736.11; the number is larger, and so is the
  // tolerance.
  EXPECT_NEAR(TGIS_ControlScale::PixelsToUnits(ScaleBarTenThousand, 96, *foot, 200), reference / 0.3048, 1e-4);
}

TEST(GisControlScale, LayoutAtTenThousandInMetresAndMetric)
{
  TGIS_ControlScale bar(true);
  bar.SetUnitsEPSG(9001);
  // A fixed height instead of a measured one, so the expected pixels don't depend on a font: the
  // width is 226, with 200 left for the bar.
  const int textHeight = 13;
  const TGIS_ScaleBarLayout metres = bar.Layout(ScaleBarTenThousand, 96, 200 + 2 * textHeight, textHeight, true);
  ASSERT_TRUE(metres.Drawn);
  EXPECT_EQ(metres.Label, QStringLiteral("500 m"));
  // 500 m of the 529.17 m that fill 200 pixels take 188.98 pixels, rounded to 189. The 37 pixels
  // left over are halved by integer division, so the bar starts at 18.
  EXPECT_EQ(metres.BarPixels, 189);
  EXPECT_EQ(metres.X0, (226 - 189) / 2);

  bar.SetUnitsEPSG(904201);
  const TGIS_ScaleBarLayout metric = bar.Layout(ScaleBarTenThousand, 96, 200 + 2 * textHeight, textHeight, true);
  ASSERT_TRUE(metric.Drawn);
  EXPECT_EQ(metric.Label, QStringLiteral("0.5 km"));
  // 0.5 km is the same ground length as 500 m, so only the label changes.
  EXPECT_EQ(metric.BarPixels, 189);

  // Without a coordinate system the number stands alone, in the bar's own unit.
  const TGIS_ScaleBarLayout plain = bar.Layout(ScaleBarTenThousand, 96, 200 + 2 * textHeight, textHeight, false);
  EXPECT_EQ(plain.Label, QStringLiteral("500"));
  EXPECT_EQ(plain.BarPixels, 189);
  // A plain number has no group separators, and a decimal one the locale's decimal point.
  EXPECT_EQ(bar.Layout(ScaleBarTenThousand / 10, 96, 226, textHeight, false).Label, QStringLiteral("5000"));
  // The default locale holds for the whole process, so it is set to English again below before
  // other tests format numbers. At this scale 200 pixels cover about 0.529 m, which becomes 0.5.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(bar.Layout(ScaleBarTenThousand * 1000, 96, 226, textHeight, false).Label, QStringLiteral("0,5"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(GisControlScale, LayoutLeavesOnlyTheBackgroundWithoutRoomOrScale)
{
  TGIS_ControlScale bar(true);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    double scale;
    // A width of 26 is exactly the two margins of 13 and leaves no pixel for the bar; 10 and 0 are
    // narrower still.
    int width;
  } cases[] = {{0, 226}, {-1, 226}, {nan, 226}, {std::numeric_limits<double>::infinity(), 226},
               {ScaleBarTenThousand, 26}, {ScaleBarTenThousand, 10}, {ScaleBarTenThousand, 0}};
  for (const auto &c : cases)
    EXPECT_FALSE(bar.Layout(c.scale, 96, c.width, 13, true).Drawn) << c.scale << " at " << c.width;
  // Extreme scales still give a bar that fits.
  for (const double scale : {1e-12, 1e12}) {
    const TGIS_ScaleBarLayout layout = bar.Layout(scale, 96, 226, 13, true);
    EXPECT_TRUE(layout.Drawn) << scale;
    EXPECT_GT(layout.BarPixels, 0);
    EXPECT_LE(layout.BarPixels, 200);
  }
}

TEST(GisControlScale, SegmentsAlternateAtTheirRoundedPositions)
{
  TScaleBarFixture fixture;
  const QImage image = fixture.DrawAt(ScaleBarTenThousand);
  const QRect drawn = InkBox(image, ScaleBarGrey);
  ASSERT_FALSE(drawn.isEmpty());
  const int x0 = (fixture.bar.width() - 189) / 2;
  EXPECT_EQ(drawn.left(), x0);
  // The segments' top edge is the first row with drawing; inside the bar the even segments are white.
  const std::vector<std::pair<int, int>> runs = WhiteRunsOfScaleRow(image, drawn.top() + 1);
  ASSERT_EQ(runs.size(), 2u);
  // Five segments of 37.8 pixels have their borders at 38, 76, 113, 151 and 189 after rounding.
  // Each border is rounded from the bar's start, so errors don't add up and the widths vary
  // between 37 and 38. The second and fourth segments are white, and the 1 added or taken off
  // skips the outline pixels.
  EXPECT_EQ(runs[0].first, x0 + 38 + 1);
  EXPECT_EQ(runs[0].second, x0 + 76 - 1);
  EXPECT_EQ(runs[1].first, x0 + 113 + 1);
  EXPECT_EQ(runs[1].second, x0 + 151 - 1);
  // The last segment starts at 151 and is 38 wide; its outline closes at 189.
  EXPECT_LT(PixelAt(image, x0 + 189, drawn.top() + 1).R, 8);
  EXPECT_EQ(PixelAt(image, x0 + 190, drawn.top() + 1), ScaleBarGrey);
}

TEST(GisControlScale, DeviceResolutionScalesTheBar)
{
  TScaleBarFixture fixture;
  // Twice the resolution over twice the width: the same ground length, twice the pixels.
  QImage image(2 * fixture.bar.width(), 2 * fixture.bar.height(), QImage::Format_RGB32);
  image.fill(QColor(ScaleBarGrey.R, ScaleBarGrey.G, ScaleBarGrey.B));
  fixture.bar.PrintDC(&image, 192, TRect{0, 0, image.width(), image.height()}, ScaleBarTenThousand);
  const QRect drawn = InkBox(image, ScaleBarGrey);
  const QRect single = InkBox(fixture.DrawAt(ScaleBarTenThousand), ScaleBarGrey);
  // The outline is drawn at both ends, so a bar of 189 pixels covers 190 columns.
  EXPECT_EQ(single.width(), 189 + 1);
  // The length stays at 500 m for any room between 500 and just under 1000 m, so small differences
  // in the doubled margins can't change it; the tolerance covers rounding to pixels.
  EXPECT_NEAR(drawn.width(), 2 * 189 + 1, 2);
}

TEST(GisControlScale, DividersAndUnitsSetters)
{
  TGIS_ControlScale bar(true);
  const struct
  {
    int given;
    // Values below 1 become 1. 100 is still accepted, while 101 falls to 50 and not to the nearest
    // allowed value.
    int kept;
  } dividers[] = {{0, 1}, {-7, 1}, {101, 50}, {100, 100}, {1, 1}, {7, 7}};
  for (const auto &c : dividers) {
    bar.SetDividers(c.given);
    EXPECT_EQ(bar.Dividers(), c.kept) << c.given;
  }
  const struct
  {
    int given;
    // Codes that name no known unit, here 123456 and 0, fall back to 9001.
    int kept;
  } units[] = {{9036, 9036}, {123456, 9001}, {0, 9001}, {904202, 904202}, {9002, 9002}};
  for (const auto &c : units) {
    bar.SetUnitsEPSG(c.given);
    EXPECT_EQ(bar.UnitsEPSG(), c.kept) << c.given;
  }
  // The last unit set was 9002, so getting 9001 shows that null selects the fallback and doesn't
  // keep the current unit.
  bar.SetUnits(nullptr);
  EXPECT_EQ(bar.UnitsEPSG(), 9001);
}

TEST(GisControlScale, DefaultsFollowTheMeasurementSystem)
{
  const struct
  {
    QLocale::MeasurementSystem system;
    int unit;
  } cases[] = {{QLocale::MetricSystem, 904201}, {QLocale::ImperialUSSystem, 904202}, {QLocale::ImperialUKSystem, 904202}};
  for (const auto &c : cases) {
    // Set before the bar is created, since the test is about the unit a new bar starts with.
    TGIS_ControlScale::SetMeasurementSystemSource([&] { return c.system; });
    TGIS_ControlScale bar(true);
    EXPECT_EQ(bar.UnitsEPSG(), c.unit);
    EXPECT_EQ(bar.Dividers(), 5);
    EXPECT_EQ(bar.DividerColor1(), clBlack);
    EXPECT_EQ(bar.DividerColor2(), clWhite);
    EXPECT_EQ(bar.TextColor(), clBlack);
    EXPECT_TRUE(bar.Visible());
    EXPECT_FALSE(bar.Transparent());
    EXPECT_FALSE(bar.FreeThread());
  }
  // The source refers to the local table of cases, so it must be cleared before the table goes out
  // of scope; a bar created later could otherwise call into dead data.
  TGIS_ControlScale::SetMeasurementSystemSource({});
}

TEST(GisControlScale, OffScreenCreationWithoutBitmapIsABadCall)
{
  try {
    TGIS_ControlScale bar(false);
    FAIL() << "no exception";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0006"))) << error.Message().toStdString();
    EXPECT_TRUE(error.Message().contains(QStringLiteral("TGIS_ControlScale.Create"))) << error.Message().toStdString();
  }
  TGIS_ControlScale bar(true);
  EXPECT_NE(bar.Bitmap(), nullptr);
  // Only the bar created for off-screen use has a bitmap of its own; a panel has none.
  TGIS_ControlScale panel;
  EXPECT_EQ(panel.Bitmap(), nullptr);
}

TEST(GisControlScale, WithoutAUsableViewerOnlyTheBackgroundIsPainted)
{
  TScaleBarFixture fixture;
  // Matches the 0xF0F0F0 given to the bars. With three equal parts, the byte order of the colour
  // value doesn't matter.
  const Rgb background{240, 240, 240};
  fixture.bar.SetColor(TColor(0xF0F0F0));

  // Attached and drawing: something besides the background.
  fixture.bar.Paint();
  EXPECT_FALSE(InkBox(fixture.bar.Picture(), background).isEmpty());

  // Detached, on a panel: the panel's background.
  TGIS_ControlScale panel;
  panel.SetColor(TColor(0xF0F0F0));
  panel.resize(226, 60);
  panel.Paint();
  ASSERT_FALSE(panel.Picture().isNull());
  EXPECT_TRUE(InkBox(panel.Picture(), background).isEmpty());

  // An empty viewer, or a control too narrow for a bar.
  TGIS_ViewerBmp empty(300, 200);
  panel.SetGIS_Viewer(&empty);
  panel.Paint();
  EXPECT_TRUE(InkBox(panel.Picture(), background).isEmpty());
  // Moves the panel off the empty viewer, which is declared after it and so is destroyed first.
  panel.SetGIS_Viewer(fixture.viewer.get());
  // Just the two margins, so nothing is left for the bar although the viewer is usable.
  panel.resize(2 * fixture.textHeight, 60);
  panel.Paint();
  EXPECT_TRUE(InkBox(panel.Picture(), background).isEmpty());
  panel.resize(0, 0);
  EXPECT_NO_THROW(panel.Paint());
  panel.resize(5000, 3000);
  EXPECT_NO_THROW(panel.Paint());
  panel.SetGIS_Viewer(nullptr);
}

TEST(GisControlScale, ViewerRepaintRepaintsTheBarOnce)
{
  auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
  TCountingScaleBar bar(true);
  bar.resize(226, 60);
  bar.SetGIS_Viewer(viewer.get());
  // Attaching may paint the bar by itself; only the paints caused by drawing the viewer are to be
  // counted.
  bar.Paints = 0;
  viewer->Draw();
  EXPECT_EQ(bar.Paints, 1);
  viewer->Draw();
  EXPECT_EQ(bar.Paints, 2);
  bar.SetGIS_Viewer(nullptr);
  bar.Paints = 0;
  viewer->Draw();
  EXPECT_EQ(bar.Paints, 0);
}

TEST(GisControlScale, PanelShowsItsPictureAndReportsDoubleClicks)
{
  auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
  QWidget host;
  // Owned by the host widget, which is declared after the viewer and so deletes the bar before the
  // viewer goes.
  auto *bar = new TGIS_ControlScale(&host);
  bar->setGeometry(0, 0, 226, 60);
  host.resize(226, 60);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  bar->SetGIS_Viewer(viewer.get());
  // A viewer drawing with antialiasing switches the bar's canvas to the same kind.
  viewer->SetGDIType(gisGDIPLUS);
  viewer->Draw();
  // Images compare equal only in the same format, so both sides are converted. The corner pixel
  // serves as the background, as no colour was set here.
  const QImage picture = bar->Picture().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(InkBox(picture, PixelAt(picture, 0, 0)).isEmpty());
  EXPECT_EQ(bar->grab().toImage().convertToFormat(QImage::Format_RGB32), picture);

  int clicks = 0;
  bar->OnDblClick = [&](QObject *_sender) {
    EXPECT_EQ(_sender, bar);
    ++clicks;
  };
  QTest::mouseDClick(bar, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  bar->SetGIS_Viewer(nullptr);
}

TEST(GisControlScale, TransparentBarPaintsOntoTheViewerExceptWhileDragged)
{
  auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
  // The same grey as ScaleBarGrey, so any other colour in the bar's area was put there by the bar.
  viewer->SetColor(TColor(0x808080));
  TGIS_ControlScale bar(true);
  bar.setGeometry(40, 120, 226, 60);
  bar.SetGIS_Viewer(viewer.get());
  bar.SetTransparent(true);
  // Copies the bar's rectangle out of the viewer's bitmap anew at each call, so it must be called
  // after the draw it is to check.
  const auto barArea = [&] { return viewer->Bitmap()->Image().copy(40, 120, 226, 60); };

  viewer->Draw();
  EXPECT_FALSE(InkBox(barArea(), ScaleBarGrey).isEmpty());

  // After event 3 the bar stays off the viewer's bitmap, even through a full draw, until event 4
  // lets it paint there again.
  viewer->NotifySubscribers(3, nullptr);
  viewer->Draw();
  EXPECT_TRUE(InkBox(barArea(), ScaleBarGrey).isEmpty());

  viewer->NotifySubscribers(4, nullptr);
  viewer->Draw();
  EXPECT_FALSE(InkBox(barArea(), ScaleBarGrey).isEmpty());

  // Hidden while transparent: nothing on the viewer either.
  bar.SetVisible(false);
  viewer->Draw();
  EXPECT_TRUE(InkBox(barArea(), ScaleBarGrey).isEmpty());
  bar.SetGIS_Viewer(nullptr);
}

TEST(GisControlScale, ViewerDestroyedFirstLeavesTheBarDetached)
{
  // Outlives the viewer in the inner block. The bar must drop its pointer when the viewer goes, or
  // the update below would use a destroyed object.
  TGIS_ControlScale bar(true);
  bar.resize(226, 60);
  {
    auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
    bar.SetGIS_Viewer(viewer.get());
  }
  EXPECT_EQ(bar.GIS_Viewer(), nullptr);
  EXPECT_NO_THROW(bar.Update());
}

TEST(GisControlScale, OutputsGiveThePanelsPixels)
{
  TScaleBarFixture fixture;
  fixture.bar.SetColor(TColor(0xC0C0C0));
  fixture.bar.Paint();
  const QImage panel = fixture.bar.Picture().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(InkBox(panel, ScaleBarPanel).isEmpty());

  // Onto a bitmap of the panel's colour.
  TGIS_Bitmap bitmap;
  // Only the image part of the bitmap is replaced, which gives it the panel's size and format
  // before the fill.
  static_cast<QImage &>(bitmap) = QImage(panel.size(), QImage::Format_RGB32);
  bitmap.fill(QColor(0xC0, 0xC0, 0xC0));
  // A scale of 0 gives the same drawing as the panel, whose scale comes from the attached viewer.
  fixture.bar.PrintBmp(&bitmap, 0);
  EXPECT_EQ(bitmap.convertToFormat(QImage::Format_RGB32), panel);

  // A metafile played over the panel's colour.
  TGIS_Metafile metafile;
  fixture.bar.PrintWmf(&metafile, 0);
  EXPECT_EQ(metafile.Width(), panel.width());
  QImage played(panel.size(), QImage::Format_RGB32);
  played.fill(QColor(0xC0, 0xC0, 0xC0));
  {
    // The painter ends with this block, so the drawing is finished before the images are compared.
    QPainter painter(&played);
    painter.drawPicture(0, 0, *metafile.Metafile());
  }
  EXPECT_EQ(played, panel);

  // The clipboard holds the drawing as an image.
  fixture.bar.PrintClipboard(0);
  // No background is prepared here as it was for the other two, so the clipboard image must bring
  // the bar's colour itself.
  EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), panel);

  // A paged device receives a drawing; nothing happens without one.
  QTemporaryDir folder;
  QPdfWriter pdf(folder.filePath(QStringLiteral("bar.pdf")));
  EXPECT_NO_THROW(fixture.bar.PrintRect(&pdf, TRect{0, 0, 2000, 500}, ScaleBarTenThousand));
  EXPECT_NO_THROW(fixture.bar.PrintRect(nullptr, TRect{0, 0, 10, 10}, 0));
  EXPECT_NO_THROW(fixture.bar.PrintBmp(nullptr, 0));
  EXPECT_NO_THROW(fixture.bar.PrintWmf(nullptr, 0));
}
