/*
 * Checks the small sample pictures the legend draws for value rows, from the sample viewer that
 * makes them to the delegate that paints them into a cell. The tests set up section colours on
 * fixture layers, let the viewer paint so that the legend builds its rows, then play a row's
 * metafile onto an image and count pixels. Exact colour counts serve filled areas; antialiased
 * lines need a looser test, because their edges are blended. One sample viewer is shared by the
 * rows, so the last test looks for traces one row leaves in the next.
 */
#include "tests/ui/legend/LegendValueRowsSupport.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisMetafile.h"
#include "gis/viewer/GisViewerWMF.h"
#include "ui/legend/voxLegendCellDelegate.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <set>

namespace {

// The sample played onto a transparent 16 x 16 image.
QImage PlayedSampleOf(const TValueItem &ARow)
{
  // Starts fully transparent, so any pixel with alpha above zero was drawn by the sample.
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // GISMetafile is dereferenced unchecked: the row must already have a drawn sample.
  ARow.GISMetafile()->Metafile()->play(&painter);
  return image;
}

// Counts exact matches only, so blended edge pixels are left out. QColor built from a QRgb drops
// the alpha, which makes an untouched transparent pixel read as black; black is therefore no
// colour to ask for on a transparent sample.
int PixelsOfColour(const QImage &AImage, const QColor &AColour)
{
  int count = 0;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x)
      if (QColor(AImage.pixel(x, y)) == AColour)
        ++count;
  return count;
}

// Pixels drawn where the red line is, at any coverage: an antialiased edge blends the line's
// colour, which keeps red well above green and blue.
int RedPixelsOfSampleTest(const QImage &AImage)
{
  int count = 0;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x) {
      // fromRgba keeps the alpha, which the next line needs to skip the transparent background.
      const QColor pixel(QColor::fromRgba(AImage.pixel(x, y)));
      // Adds 1 or 0. The line colour (200, 40, 40) passes because 200 is above 40 + 40; a grey
      // (120, 120, 120) fails because 120 is not above 160.
      count += pixel.alpha() > 0 && pixel.red() > pixel.green() + 40 && pixel.red() > pixel.blue() + 40;
    }
  return count;
}

// Counts distinct pixel values, alpha included. The untouched background is one of them, so a
// blank sample gives 1 and anything above 1 means that something was drawn.
std::size_t ColoursOfSampleTest(const QImage &AImage)
{
  std::set<QRgb> colours;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x)
      colours.insert(AImage.pixel(x, y));
  return colours.size();
}

// TColor is BGR.
TColor TColorOfSampleTest(const QColor &AColour)
{
  // Red goes into the lowest byte: (238, 232, 213) becomes 0xD5E8EE.
  return TColor(uint32_t(AColour.red()) | uint32_t(AColour.green()) << 8 | uint32_t(AColour.blue()) << 16);
}

} // namespace

// The sample viewer must hold its four layers in a fixed order, each with a single shape of one
// part, found under the number 1.
TEST(LegendSamples, TheSampleViewerHoldsFourOneShapeLayers)
{
  QObject owner;
  TvoxGISControlLegend legend(&owner);
  ASSERT_NE(legend.ViewerWMF(), nullptr);
  EXPECT_EQ(legend.ViewerWMF()->Metafile()->Width(), 1) << "made at 1 x 1 with the legend";
  legend.RecreateViewerWMF(16, 16);
  // Taken after RecreateViewerWMF, since a reference from before could point to a viewer that has
  // been replaced.
  const TGIS_ViewerWMF &viewer = *legend.ViewerWMF();
  EXPECT_EQ(viewer.Metafile()->Width(), 16);
  // Name and type are listed apart because the fourth layer is named for pixels but holds a
  // polygon.
  const struct
  {
    QString Name;
    TGIS_ShapeType Type;
  } expected[] = {{QStringLiteral("ENUM_gisShapeTypePoint"), gisShapeTypePoint},
                  {QStringLiteral("ENUM_gisShapeTypeArc"), gisShapeTypeArc},
                  {QStringLiteral("ENUM_gisShapeTypePolygon"), gisShapeTypePolygon},
                  {QStringLiteral("ENUM_gisShapeTypePixel"), gisShapeTypePolygon}};
  ASSERT_EQ(viewer.Items().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    auto *layer = dynamic_cast<TGIS_LayerVector *>(viewer.Items()[i].get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Name(), expected[i].Name);
    EXPECT_EQ(layer->SupportedShapes(), GisShapeSetOf(expected[i].Type));
    ASSERT_NE(layer->GetShape(1), nullptr) << i;
    EXPECT_EQ(layer->GetShape(1)->GetNumParts(), 1);
  }
}

// Uses three clearly different colours, so that a count can tell fill, outline and line apart.
TEST(LegendSamples, AreaAndLineSamplesAreDrawnInTheirStylesColours)
{
  LegendFixtureForm form;
  const QColor fill(238, 232, 213);
  const QColor outline(120, 120, 120);
  const QColor border(200, 40, 40);
  TLegendVectorFixtureLayer *area = AddLegendVectorLayer(form, QStringLiteral("countries"), LegendPolygonShapes);
  area->Section().Area()->SetShowLegend(true);
  area->Section().Area()->SetColor(TColorOfSampleTest(fill));
  area->Section().Area()->SetOutlineColor(TColorOfSampleTest(outline));
  TLegendVectorFixtureLayer *line = AddLegendVectorLayer(form, QStringLiteral("borders"), LegendArcShapes);
  line->Section().Line()->SetShowLegend(true);
  line->Section().Line()->SetColor(TColorOfSampleTest(border));
  line->Section().Line()->SetWidth(1);
  form.Viewer.Painted();

  // The borders are the top row, the countries below.
  const std::vector<TValueItem *> borderRows = LegendValueRowsOf(form, 0);
  const std::vector<TValueItem *> areaRows = LegendValueRowsOf(form, 1);
  ASSERT_EQ(borderRows.size(), 1u);
  ASSERT_EQ(areaRows.size(), 1u);
  ASSERT_NE(areaRows[0]->GISMetafile(), nullptr);
  const QImage areaSample = PlayedSampleOf(*areaRows[0]);
  // Out of 256 pixels. The inside of an area is not blended, so exact matching works here.
  EXPECT_GT(PixelsOfColour(areaSample, fill), 40) << "the area fills a part of the sample";
  EXPECT_GT(PixelsOfColour(areaSample, outline), 8) << "and its outline crosses it";
  const QImage lineSample = PlayedSampleOf(*borderRows[0]);
  EXPECT_GT(RedPixelsOfSampleTest(lineSample), 8) << "the line crosses the sample";
  // The area's fill must not show up in the line's sample, although both come from the same
  // legend.
  EXPECT_EQ(PixelsOfColour(lineSample, fill), 0);
}

// The area's colour is set to GIS_RENDER_COLOR, so the sample has to take its colour from the
// render's range instead of a fixed section colour.
TEST(LegendSamples, ARenderRowsSampleAndCaptionComeFromItsRange)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Area()->SetShowLegend(true);
  section.Area()->SetColor(GIS_RENDER_COLOR);
  section.Area()->SetOutlineWidth(0);
  section.Render()->SetExpression(QStringLiteral("1"));
  section.Render()->SetMinVal(0);
  section.Render()->SetMaxVal(100);
  section.Render()->SetZones(2);
  // In BGR order 0x0000FF is red and 0xFF0000 is blue, so the first row is expected as QColor(255,
  // 0, 0).
  section.Render()->SetStartColor(TColor(0x0000FF));
  section.Render()->SetEndColor(TColor(0xFF0000));
  form.Viewer.Painted();
  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0]->ItemCaption().isEmpty()) << "the range's legend text";
  EXPECT_NE(rows[0]->ItemCaption(), rows[1]->ItemCaption());
  EXPECT_GT(PixelsOfColour(PlayedSampleOf(*rows[0]), QColor(255, 0, 0)), 40) << "the first range in the start colour";
}

// Paints one caption cell straight through the delegate into an image, so neither a visible window
// nor the event loop is needed.
TEST(LegendSamples, TheDelegatePlaysTheSampleAtTheStartOfTheCaptionCell)
{
  LegendFixtureForm form;
  form.Legend->resize(400, 200);
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  layer->Section().Area()->SetShowLegend(true);
  layer->Section().Area()->SetColor(TColor(0x00FF00));
  // Same green as the fill, so that the outline counts towards the sample's pixels too.
  layer->Section().Area()->SetOutlineColor(TColor(0x00FF00));
  form.Viewer.Painted();
  form.Legend->expandAll();
  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u);

  const QModelIndex index = form.Legend->indexFromItem(rows[0]->Node(), 0);
  QStyleOptionViewItem option;
  option.initFrom(form.Legend);
  option.rect = QRect(0, 0, 200, 20);
  QImage cell(200, 20, QImage::Format_ARGB32);
  cell.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read or filled again.
    QPainter painter(&cell);
    form.Legend->itemDelegate()->paint(&painter, option, index);
  }
  EXPECT_GT(PixelsOfColour(cell.copy(0, 0, 24, 20), QColor(0, 255, 0)), 40) << "the sample at the start";
  // Columns 24 to 39 are left unchecked; from column 40 on no part of the sample may appear.
  EXPECT_EQ(PixelsOfColour(cell.copy(40, 0, 160, 20), QColor(0, 255, 0)), 0);
  EXPECT_GE(form.Legend->itemDelegate()->sizeHint(option, index).height(), 16);

  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.ShowDefaultValueItemImages = false;
  form.Legend->SetOptionsGIS(options);
  // Wipes the first sample, whose green would otherwise still be counted after the second paint.
  cell.fill(Qt::white);
  {
    QPainter painter(&cell);
    form.Legend->itemDelegate()->paint(&painter, option, index);
  }
  EXPECT_EQ(PixelsOfColour(cell, QColor(0, 255, 0)), 0) << "no samples when value-row images are off";
}

// A hard-edged line would leave only its own colour and the background, so a third colour shows
// that blending took place.
TEST(LegendSamples, TheFirstSamplesAreDrawnByTheAntialiasedCanvas)
{
  LegendFixtureForm form;
  ASSERT_EQ(form.Legend->GDIType(), gisGDIPLUS) << "the legend starts on the antialiased back end";
  const QColor border(200, 40, 40);
  TLegendVectorFixtureLayer *line = AddLegendVectorLayer(form, QStringLiteral("borders"), LegendArcShapes);
  line->Section().Line()->SetShowLegend(true);
  line->Section().Line()->SetColor(TColorOfSampleTest(border));
  line->Section().Line()->SetWidth(1);
  form.Viewer.Painted();

  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_NE(rows[0]->GISMetafile(), nullptr);
  const QImage sample = PlayedSampleOf(*rows[0]);
  // The diagonal line is drawn, and its edges are blended into the background: more colours than
  // the line's and the background's.
  std::set<QRgb> colours;
  for (int y = 0; y < sample.height(); ++y)
    for (int x = 0; x < sample.width(); ++x)
      colours.insert(sample.pixel(x, y));
  EXPECT_GT(RedPixelsOfSampleTest(sample), 8) << "the line crosses the sample";
  EXPECT_GT(colours.size(), 2u) << "its edges are blended";
}

TEST(LegendSamples, SamplesDrawnOneAfterAnotherAreThoseOfANewSampleViewerEach)
{
  // One sample viewer serves every row of a rebuild; each row's picture must be its own and the
  // same as a viewer made for that row alone draws, whatever rows came before it.
  LegendFixtureForm form;
  // Mixes area, line and point layers of different colours, some with labels, so that neighbouring
  // rows need different things from the shared viewer.
  const struct
  {
    TGIS_ShapeSet Shapes;
    QColor Colour;
    bool Labelled;
  } layers[] = {{LegendPolygonShapes, QColor(238, 232, 213), false},
                {LegendArcShapes, QColor(200, 40, 40), false},
                {LegendPointShapes, QColor(30, 160, 60), true},
                {LegendPolygonShapes, QColor(40, 60, 220), true},
                {LegendArcShapes, QColor(20, 20, 20), false}};
  for (std::size_t i = 0; i < std::size(layers); ++i) {
    TGIS_ParamsSectionVector &section =
        AddLegendVectorLayer(form, QStringLiteral("L%1").arg(i), layers[i].Shapes)->Section();
    const TColor colour = TColorOfSampleTest(layers[i].Colour);
    // Every layer gets all three parameter sets; the shapes it supports decide which of them is
    // sampled.
    section.Area()->SetShowLegend(true);
    section.Area()->SetColor(colour);
    section.Line()->SetShowLegend(true);
    section.Line()->SetColor(colour);
    // Widths run from 0 to 4 with the layer's index, so a width left over from another row would
    // change the picture.
    section.Line()->SetWidth(int32_t(i));
    section.Marker()->SetShowLegend(true);
    section.Marker()->SetColor(colour);
    if (layers[i].Labelled) {
      section.Labels()->SetShowLegend(true);
      section.Labels()->SetValue(QStringLiteral("Name"));
    }
  }
  form.Viewer.Painted();

  std::vector<TValueItem *> rows;
  for (int top = 0; top < int(std::size(layers)); ++top)
    for (TValueItem *row : LegendValueRowsOf(form, top)) {
      // The layers are listed last first: top row t shows layer count - 1 - t.
      const QColor colour = layers[std::size(layers) - 1 - std::size_t(top)].Colour;
      // Stops before the sample is played, since PlayedSampleOf does not check for null.
      ASSERT_NE(row->GISMetafile(), nullptr);
      if (row->LegendValueType() == lvtArea) {
        EXPECT_GT(PixelsOfColour(PlayedSampleOf(*row), colour), 20) << "the area sample shows its own fill";
      }
      EXPECT_GT(ColoursOfSampleTest(PlayedSampleOf(*row)), 1u) << "something is drawn over the background";
      rows.push_back(row);
    }
  // Five layers give one shape row each, and the two labelled ones add a label row: 5 + 2 = 7.
  ASSERT_EQ(rows.size(), 7u);

  // Drawn again one after another through the kept viewer, then each through a new viewer, on
  // the back end the legend draws with now.
  std::vector<QImage> kept;
  for (TValueItem *row : rows) {
    // Preparation comes before drawing for each row, because the viewer still holds the state of
    // the previous one.
    row->PrepareSampleViewer();
    row->DrawSample();
    // Stored as an image, so that drawing the same row again in the next loop cannot alter it.
    kept.push_back(PlayedSampleOf(*row));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]->ItemCaption().toStdString());
    // Starts each row from a fresh viewer at 1 x 1, the size it has in a new legend, so nothing of
    // an earlier row can remain.
    form.Legend->RecreateViewerWMF(1, 1);
    rows[i]->PrepareSampleViewer();
    rows[i]->DrawSample();
    EXPECT_TRUE(kept[i] == PlayedSampleOf(*rows[i]));
    // Two blank images would also be equal, so the comparison counts only if something was drawn.
    EXPECT_GT(ColoursOfSampleTest(kept[i]), 1u) << "something is drawn over the background";
  }
}
