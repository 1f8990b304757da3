// A grid raster's rows in the legend: one a zone that carries a legend text, its sample in the
// zone's colour, and the "Legend:" row's Include in legend summing up those zones.

#include "tests/ui/legend/LegendValueRowsSupport.h"

#include "tests/support/RasterTestKinds.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewerWMF.h"
#include "platform/rtl/StringList.h"

#include <QTemporaryDir>

namespace {

TTestRasterLayer *AddLegendGridLayer(LegendFixtureForm &AForm, const QTemporaryDir &AFolder,
                                     std::initializer_list<const char *> AZones)
{
  // Cell values are 10 * row + column, so grid row 1 holds 10 to 13 and the largest value is 33.
  // Each ten-wide zone the tests pass therefore covers exactly one grid row.
  TGIS_GridArray values(4, TGIS_SingleArray(4, 0));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      values[std::size_t(r)][std::size_t(c)] = float(10 * r + c);
  auto layer = TTestRasterLayer::Grid(AFolder.filePath(QStringLiteral("heights.grd")), values);
  TStringList zones;
  for (const char *zone : AZones)
    zones.Add(QString::fromLatin1(zone));
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones);
  // The viewer takes over the layer here, so the zones are set first and callers work with the
  // pointer that Add returns.
  return static_cast<TTestRasterLayer *>(AForm.Viewer.Add(std::move(layer)));
}

QStringList LegendGridZonesOf(TTestRasterLayer &ALayer) { return ALayer.PixelParams()->AltitudeMapZones().Lines(); }

} // namespace

// The second zone has no fourth field, so four zones must give three rows. The quoted text of the
// third zone must stay one caption although it holds a comma.
TEST(LegendGridRows, ZonesWithLegendTextsGetOneRowEachWithTheirColour)
{
  LegendFixtureForm form;
  QTemporaryDir folder;
  AddLegendGridLayer(form, folder,
                     {"0,9,$0000FF,Low", "10,19,$00FF00", "20,29,$FF0000,\"Middle, wide\"", "30,39,$808080,High"});
  form.Viewer.Painted();
  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 3u) << "the three-field zone has no row";
  const QStringList captions = {QStringLiteral("Low"), QStringLiteral("Middle, wide"), QStringLiteral("High")};
  // Indexed by legend row, not by zone: the $00FF00 of the zone without a row is left out, so
  // index 1 is the third zone's $FF0000.
  const TColor colours[] = {TColor(0x0000FF), TColor(0xFF0000), TColor(0x808080)};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->LegendValueType(), lvtPixel);
    EXPECT_EQ(rows[i]->ItemCaption(), captions[qsizetype(i)]);
    rows[i]->PrepareSampleViewer();
    rows[i]->DrawSample();
    // Each pass takes the sample from the legend's own ViewerWMF, so a row is prepared, drawn and
    // checked before the next one. The cast is unchecked and relies on item 3 being the vector
    // layer of the sample.
    auto *sample = static_cast<TGIS_LayerVector *>(form.Legend->ViewerWMF()->Items()[3].get());
    EXPECT_TRUE(sample->Active());
    EXPECT_EQ(sample->Params()->Area()->Color(), colours[i]);
    ASSERT_NE(rows[i]->GISMetafile(), nullptr);
  }
}

// Null stands for "nothing to sum up", which is not the same as 0.
TEST(LegendGridRows, IncludeInLegendSumsUpTheZonesAndChangesNoStyle)
{
  LegendFixtureForm form;
  QTemporaryDir folder;
  TTestRasterLayer *layer = AddLegendGridLayer(form, folder, {"0,9,$0000FF", "10,19,$00FF00"});
  form.Viewer.Painted();
  TvoxLegendNode *node = form.TopItem(0)->LegendNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(LegendSwitchCell(form, node, bicIncludeInLegend), QVariant()) << "no zone with a legend text";
  EXPECT_TRUE(LegendValueRowsOf(form, 0).empty());

  TStringList zones;
  zones.Add(QStringLiteral("0,9,$0000FF"));
  zones.Add(QStringLiteral("10,19,$00FF00,Hills"));
  // The first zone still has no text, yet the cell becomes 1 and not Null: a zone without a text
  // is not counted as switched off.
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones);
  form.Viewer.Painted();
  node = form.TopItem(0)->LegendNode();
  EXPECT_EQ(LegendSwitchCell(form, node, bicIncludeInLegend), QVariant(1));
  EXPECT_EQ(LegendValueRowsOf(form, 0).size(), 1u);

  const QStringList before = LegendGridZonesOf(*layer);
  const bool visible = layer->Params()->Visible();
  TLegendGroupItem *group = LegendGroupOf(form, 0);
  // The cell starts at 1, so Unchecked comes first to make a real change, and Checked then covers
  // the way back. Neither may touch the zones or the layer's visibility.
  for (const Qt::CheckState state : {Qt::Unchecked, Qt::Checked}) {
    group->Node()->setCheckState(form.Legend->DisplayIndexOfBuiltInColumn(bicIncludeInLegend), state);
    group->ActualizeValueItemsIncludeInLegend();
    EXPECT_EQ(LegendGridZonesOf(*layer), before);
    EXPECT_EQ(layer->Params()->Visible(), visible);
  }
}
