/*
 * Tests symbols made from SVG drawings: how they are cached, how their height follows from the
 * view box, how streams are read and how they are drawn. Some tests go through the symbol list,
 * others construct the symbol straight from a stream to look at it alone. For drawing, Prepare
 * sets scale and colours, Draw places the result around an anchor and Unprepare ends the use of
 * the viewer. The recording canvas keeps the calls, so points and colours can be checked without
 * looking at pixels.
 */
#include "gis/core/GisUtilsFiles.h"
#include "gis/render/GisFileSVG.h"
#include "gis/render/GisSymbolSVG.h"
#include "gis/render/GisSymbols.h"
#include "tests/gis/render/SymbolFixtures.h"
#include "tests/gis/render/SymbolTestViewer.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The polygon stays the same for each view box, so differences between the cases come from the box
// alone.
QByteArray SvgWithViewBoxForSymbolTest(const char *viewBox)
{
  return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"") + viewBox +
         "\"><polygon points=\"0,0 100,0 100,100\"/></svg>";
}

// Saves the current folder before changing it and goes back on destruction, so that a relative
// name can be resolved inside a test without affecting later ones.
struct CurrentFolderForSvgSymbolTest
{
  explicit CurrentFolderForSvgSymbolTest(const QString &folder) : Saved(GisGetCurrentDir()) { GisSetCurrentDir(folder); }
  ~CurrentFolderForSvgSymbolTest() { GisRestoreCurrentDir(Saved); }
  QString Saved;
};

} // namespace

TEST(SymbolSvg, FilesAreCachedUnderTheirAbsolutePath)
{
  SymbolFixtureFolder folder;
  const QString path = folder.Text(QStringLiteral("arrow.svg"), SvgWithViewBoxForSymbolTest("0 0 100 100"));
  const CurrentFolderForSvgSymbolTest current(folder.Folder.path());
  TGIS_SymbolList list;
  TGIS_SymbolAbstract *symbol = list.Prepare(QStringLiteral("arrow.svg"));
  ASSERT_NE(dynamic_cast<TGIS_SymbolSVG *>(symbol), nullptr);
  EXPECT_EQ(symbol->Name(), path);
  EXPECT_TRUE(symbol->IsFileBased());
  EXPECT_TRUE(symbol->AutoCenter());
  EXPECT_EQ(list.Prepare(path), symbol);
}

TEST(SymbolSvg, HeightComesFromTheViewBox)
{
  struct Case
  {
    const char *ViewBox;
    double Height;
  };
  // The last two numbers of a view box are width and height, so the origin of -50 does not matter.
  // An ordinary box gives its height, the two very long, thin ones their diagonal, and an empty
  // box gives 1, which keeps the scale from dividing by zero.
  const Case cases[] = {
      {"0 0 612 792", 792},
      {"0 0 1000 5", std::sqrt(1000.0 * 1000 + 5 * 5)},
      {"0 0 5 1000", std::sqrt(1000.0 * 1000 + 5 * 5)},
      {"0 0 0 0", 1},
      {"-50 -50 100 100", 100},
  };
  for (const Case &c : cases) {
    auto stream = StreamOf(SvgWithViewBoxForSymbolTest(c.ViewBox));
    TGIS_SymbolSVG symbol(QStringLiteral("priv://box.svg"), stream.get());
    EXPECT_DOUBLE_EQ(symbol.SymHeight(), c.Height) << c.ViewBox;
  }

  auto stream = StreamOf(SvgWithViewBoxForSymbolTest("0 0 612 792"));
  TGIS_SymbolSVG symbol(QStringLiteral("priv://page.svg"), stream.get());
  SymbolTestViewer viewer;
  symbol.Prepare(&viewer, -53, clBlack, clBlack, 0, 0, gisLabelPositionUpLeft, false);
  EXPECT_EQ(symbol.Height(), 53);
  // At a height of 53 the scale is 53 / 792, so the width is 612 * 53 / 792 = 40.95, rounded to
  // 41.
  EXPECT_EQ(symbol.Width(), static_cast<int>(std::lround(612 * 53.0 / 792)));
  // Centred on the anchor whatever the position.
  EXPECT_EQ(symbol.SymOffset().X, 0);
  EXPECT_EQ(symbol.SymOffset().Y, 0);
}

TEST(SymbolSvg, StreamsAreReadWholeAndKeepTheirPosition)
{
  TGIS_SymbolList list;
  // Position 7 lies inside the opening tag, so the right edge of 100 below can only be found if
  // reading starts at the beginning.
  auto stream = StreamOf(SvgWithViewBoxForSymbolTest("0 0 100 100"), 7);
  TGIS_SymbolAbstract *north = list.Prepare(QStringLiteral("priv://northarrowres_N.svg"), stream.get());
  ASSERT_NE(dynamic_cast<TGIS_SymbolSVG *>(north), nullptr);
  EXPECT_FALSE(north->IsFileBased());
  EXPECT_EQ(stream->Position(), 7);
  EXPECT_EQ(static_cast<TGIS_SymbolSVG *>(north)->Drawing()->GetSVGViewBox().Right, 100);
}

TEST(SymbolSvg, UnreadableDrawingsGiveNilAndAReason)
{
  SymbolFixtureFolder folder;
  // Three separate failures: no file, tags that do not match, and a file without content. Each
  // must give one message that names the file.
  const QString names[] = {
      folder.Path(QStringLiteral("missing.svg")),
      folder.Text(QStringLiteral("broken.svg"), "<svg><g></svg>"),
      folder.Text(QStringLiteral("empty.svg"), ""),
  };
  TGIS_SymbolList list;
  for (const QString &name : names) {
    CapturedMessages log("carteva.gis");
    EXPECT_EQ(list.Prepare(name), nullptr) << name.toStdString();
    ASSERT_EQ(log.Messages().size(), 1) << name.toStdString();
    EXPECT_TRUE(log.Messages()[0].contains(name)) << log.Messages()[0].toStdString();
  }
}

TEST(SymbolSvg, DrawsCentredWithColoursByRole)
{
  auto stream = StreamOf(R"(<svg viewBox="0 0 100 100">
    <polygon points="0,0 100,0 100,100" stroke="black"/>
    <polygon points="0,0 10,0 10,10" fill="lime"/>
  </svg>)");
  TGIS_SymbolSVG symbol(QStringLiteral("priv://two.svg"), stream.get());
  TRecordingCanvas canvas(200, 200);
  SymbolTestViewer viewer(&canvas);
  symbol.Prepare(&viewer, -50, 0x0000FF, 0xFF0000, 0, 0, gisLabelPositionMiddleCenter, true);
  symbol.Draw(100, 100);
  symbol.Unprepare();
  const std::vector<TRecordedCall> polygons = canvas.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(polygons.size(), 2u);
  // A size of 50 for a box of 100 is a scale of 0.5. Centred on (100, 100) the drawing spans 75 to
  // 125, so the corner (0, 0) lands at 75 and (100, 100) at 125.
  EXPECT_EQ(polygons[0].Points[0].X, 75);
  EXPECT_EQ(polygons[0].Points[0].Y, 75);
  EXPECT_EQ(polygons[0].Points[2].X, 125);
  EXPECT_EQ(polygons[0].Points[2].Y, 125);
  // The polygon without a fill takes the first colour and its black stroke the second, while the
  // lime fill of the other polygon is kept as written.
  EXPECT_EQ(polygons[0].BrushColor, 0x0000FFu);
  EXPECT_EQ(polygons[0].PenColor, 0xFF0000u);
  EXPECT_EQ(polygons[1].BrushColor, 0x00FF00u);

  // Nothing at a size below one pixel.
  canvas.Clear();
  symbol.Prepare(&viewer, 0, 0x0000FF, 0xFF0000, 0, 0, gisLabelPositionMiddleCenter, true);
  symbol.Draw(100, 100);
  symbol.Unprepare();
  EXPECT_TRUE(canvas.Calls().empty());
}
