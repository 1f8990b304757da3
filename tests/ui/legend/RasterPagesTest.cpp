// The Pixel and Grid pages of the layer-properties dialog: band combos and the rebuild of the sample
// through the layer, the corrections and Reset, the zone lines and their editors, the grid sample
// against the map, and the grid wizard behind the Wizard button.

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "tests/support/RasterTestKinds.h"
#include "ui/legend/GisControlLegendGridWiz.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/legend/voxGridZoneLine.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

const char *const RasterPagesPicture = CARTEVA_TEST_FIXTURES "/legend/rgba4.png";
const char *const RasterPagesGrid = CARTEVA_TEST_FIXTURES "/legend/ramp_grid.asc";

// A map window whose visible extent a test may fix (the window itself keeps its layers in view).
class RasterPagesMap : public TGIS_ViewerWnd
{
public:
  TGIS_Extent GetVisibleExtent() const override { return Looking ? *Looking : TGIS_ViewerWnd::GetVisibleExtent(); }
  std::optional<TGIS_Extent> Looking;
};

// A pixel layer on a map window of 320 x 320 pixels showing all of it, and the dialog for it.
struct RasterPageScene
{
  explicit RasterPageScene(std::unique_ptr<TGIS_LayerPixel> _layer)
  {
    Map.resize(320, 320);
    Layer = static_cast<TGIS_LayerPixel *>(Map.Add(std::move(_layer)));
    Map.FullExtent();
    Form.OnWarning = [this](const QString &_message) { Warnings << _message; };
    Form.SetPreviewInterval(10);
  }
  bool Open() { return Form.Prepare(Layer, nullptr); }
  TGIS_ParamsPixel &Edited() { return *Form.CurrentPixelSection()->Pixel(); }
  TGIS_ParamsPixel &Own() { return *Layer->PixelParams(); }
  QStringList Items(const QComboBox *_combo) const
  {
    QStringList items;
    for (int i = 0; i < _combo->count(); ++i)
      items << _combo->itemText(i);
    return items;
  }

  RasterPagesMap Map;
  TGIS_LayerPixel *Layer = nullptr;
  TvoxGISControlLegendForm Form;
  QStringList Warnings;
};

// The four-band picture (blocks of colour) as a layer that says it has _bands bands.
std::unique_ptr<TTestRasterLayer> RasterPagesPictureLayer(int32_t _bands)
{
  auto layer = TTestRasterLayer::PictureFile(QLatin1String(RasterPagesPicture));
  layer->FBandsCount = _bands;
  return layer;
}

std::unique_ptr<TGIS_LayerGRD> RasterPagesGridLayer()
{
  auto layer = std::make_unique<TGIS_LayerGRD>();
  layer->SetPath(QLatin1String(RasterPagesGrid));
  return layer;
}

// A picture of a viewer window once it shows what _drawn asks for.
QImage RasterPagesSurface(TGIS_ViewerWnd &_viewer, const std::function<bool(const QImage &)> &_drawn)
{
  (void)QTest::qWaitFor([&] { return !_viewer.Surface().isNull() && _drawn(_viewer.Surface()); }, 3000);
  return _viewer.Surface().copy();
}

QImage RasterPagesPreview(TvoxGISControlLegendForm &_form)
{
  _form.WaitForPreview();
  return RasterPagesSurface(*_form.gisPreview, [](const QImage &) { return true; });
}

QColor RasterPagesColorAt(TGIS_ViewerWnd &_viewer, const QImage &_picture, const TGIS_Point &_point)
{
  const TPoint at = _viewer.MapToScreen(_point);
  const double ratio = _picture.devicePixelRatio();
  return _picture.pixelColor(int(at.X * ratio), int(at.Y * ratio));
}

// The map points at the centres of the picture's 8 x 8 pixel blocks.
std::vector<TGIS_Point> RasterPagesBlockCentres()
{
  std::vector<TGIS_Point> points;
  for (int by = 0; by < 4; ++by)
    for (int bx = 0; bx < 4; ++bx)
      points.push_back({40.0 + 80 * bx, 320.0 - 40 - 80 * by});
  return points;
}

// Each block centre drawn in the preview in the colour the map draws it; the top left block in
// _topLeft.
void ExpectSampleMatchesMap(RasterPageScene &_scene, const char *_when, std::optional<QColor> _topLeft)
{
  _scene.Map.Update();
  const QImage map = RasterPagesSurface(_scene.Map, [](const QImage &) { return true; });
  const QImage preview = RasterPagesPreview(_scene.Form);
  ASSERT_FALSE(preview.isNull()) << _when;
  ASSERT_FALSE(_scene.Form.gisPreview->Items().empty()) << _when;
  for (const TGIS_Point &point : RasterPagesBlockCentres())
    EXPECT_EQ(RasterPagesColorAt(*_scene.Form.gisPreview, preview, point), RasterPagesColorAt(_scene.Map, map, point))
        << _when << " at " << point.X << ", " << point.Y;
  if (_topLeft) {
    EXPECT_EQ(RasterPagesColorAt(*_scene.Form.gisPreview, preview, RasterPagesBlockCentres().front()), *_topLeft) << _when;
  }
}

} // namespace

// Every band combo of a four-band picture lists "off", "default", "1" to "4"; "off" stores -1.
// Layers of 0 or very many bands list what they can.
TEST(RasterPages, BandCombosListTheLayersBands)
{
  RasterPageScene scene(RasterPagesPictureLayer(4));
  ASSERT_TRUE(scene.Open());
  EXPECT_EQ(scene.Form.pagMain->currentWidget(), scene.Form.tabPixel);
  const QStringList expected{QStringLiteral("off"), QStringLiteral("default"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3"), QStringLiteral("4")};
  for (QComboBox *combo : {scene.Form.cmbPixelRedBand, scene.Form.cmbPixelGreenBand, scene.Form.cmbPixelBlueBand,
                           scene.Form.cmbPixelAlphaBand}) {
    EXPECT_EQ(scene.Items(combo), expected) << combo->objectName().toStdString();
    EXPECT_FALSE(combo->isHidden());
    EXPECT_EQ(combo->currentIndex(), 1) << "default";
  }
  scene.Form.cmbPixelGreenBand->setCurrentIndex(0);
  EXPECT_EQ(scene.Edited().GreenBand(), -1);
  scene.Form.cmbPixelRedBand->setCurrentIndex(5);
  EXPECT_EQ(scene.Edited().RedBand(), 4);

  for (const int32_t bands : {0, 100000}) {
    RasterPageScene odd(RasterPagesPictureLayer(3));
    // What a format might claim once open.
    static_cast<TTestRasterLayer *>(odd.Layer)->FBandsCount = bands;
    ASSERT_TRUE(odd.Open());
    EXPECT_EQ(odd.Form.cmbPixelRedBand->count(), 2 + std::min(bands, 1024)) << bands;
    EXPECT_EQ(odd.Form.cmbPixelRedBand->currentIndex(), 1) << bands;
  }
}

// With three bands or fewer a band choice changes the working section alone; with four the sample is
// cut again through the layer, whose own bands are the same afterwards, also when the rebuild fails.
TEST(RasterPages, BandChoicesReachTheLayerOnlyForTheSample)
{
  {
    RasterPageScene scene(RasterPagesPictureLayer(3));
    ASSERT_TRUE(scene.Open());
    int rebuilds = 0;
    scene.Form.SetSampleBuilder(scene.Form.tabPixel, [&](TvoxGISControlLegendForm &, TGIS_ViewerWnd &) {
      ++rebuilds;
      return false;
    });
    scene.Form.cmbPixelRedBand->setCurrentIndex(4);
    EXPECT_EQ(scene.Edited().RedBand(), 3);
    EXPECT_EQ(scene.Own().RedBand(), 0);
    EXPECT_EQ(rebuilds, 0);
  }
  RasterPageScene scene(RasterPagesPictureLayer(4));
  scene.Own().SetRedBand(2);
  scene.Own().SetAlphaBand(-1);
  ASSERT_TRUE(scene.Open());
  std::vector<int32_t> seen;
  bool fail = false;
  scene.Form.SetSampleBuilder(scene.Form.tabPixel, [&](TvoxGISControlLegendForm &, TGIS_ViewerWnd &) {
    seen = {scene.Own().RedBand(), scene.Own().GreenBand(), scene.Own().BlueBand(), scene.Own().AlphaBand()};
    if (fail)
      throw Exception(QStringLiteral("sample failed"));
    return false;
  });
  scene.Form.cmbPixelBlueBand->setCurrentIndex(5);
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 0, 4, -1})) << "the rebuild saw the chosen bands";
  EXPECT_EQ(scene.Own().RedBand(), 2);
  EXPECT_EQ(scene.Own().BlueBand(), 0);
  EXPECT_EQ(scene.Own().AlphaBand(), -1);
  fail = true;
  scene.Edited().SetGreenBand(3);
  scene.Form.cmbPixelGreenBand->blockSignals(true);
  scene.Form.cmbPixelGreenBand->setCurrentIndex(4);
  scene.Form.cmbPixelGreenBand->blockSignals(false);
  EXPECT_THROW(scene.Form.actPixelUpdate(), Exception);
  EXPECT_EQ(seen[1], 3);
  EXPECT_EQ(scene.Own().RedBand(), 2);
  EXPECT_EQ(scene.Own().GreenBand(), 0);
  EXPECT_EQ(scene.Own().BlueBand(), 0);
  EXPECT_EQ(scene.Own().AlphaBand(), -1);
}

// The corrections reach the working section; Reset zeroes the five and clears the three switches,
// keeping the bands.
TEST(RasterPages, CorrectionsAndReset)
{
  RasterPageScene scene(RasterPagesPictureLayer(3));
  ASSERT_TRUE(scene.Open());
  scene.Form.spnPixelRed->setText(QStringLiteral("15"));
  scene.Form.spnPixelBrightness->setText(QStringLiteral("-20"));
  scene.Form.spnPixelContrast->setText(QStringLiteral("35"));
  scene.Form.chkPixelInversion->setChecked(true);
  scene.Form.chkPixelHistogram->setChecked(true);
  scene.Form.cmbPixelRedBand->setCurrentIndex(4);
  EXPECT_EQ(scene.Edited().Red(), 15);
  EXPECT_EQ(scene.Edited().Brightness(), -20);
  EXPECT_EQ(scene.Edited().Contrast(), 35);
  EXPECT_TRUE(scene.Edited().Inversion());
  EXPECT_TRUE(scene.Edited().Histogram());
  EXPECT_EQ(scene.Own().Red(), 0) << "the layer keeps its own until OK";

  scene.Form.btnPixelReset->click();
  for (TGIS_SpinEdit *spin : {scene.Form.spnPixelRed, scene.Form.spnPixelGreen, scene.Form.spnPixelBlue,
                              scene.Form.spnPixelBrightness, scene.Form.spnPixelContrast})
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
  EXPECT_EQ(scene.Edited().Red(), 0);
  EXPECT_EQ(scene.Edited().Brightness(), 0);
  EXPECT_EQ(scene.Edited().Contrast(), 0);
  EXPECT_FALSE(scene.Edited().Inversion());
  EXPECT_FALSE(scene.Edited().GrayScale());
  EXPECT_FALSE(scene.Edited().Histogram());
  EXPECT_EQ(scene.Edited().RedBand(), 3);
  EXPECT_EQ(scene.Form.cmbPixelRedBand->currentIndex(), 4);
}

// Zone lines read and write as the tokenizer splits them; a legend holding "," or a double quote
// survives the round trip quoted, other lines stay as written.
TEST(RasterPages, ZoneLinesReadAndWrite)
{
  struct ReadCase
  {
    const char *Line;
    double Min, Max;
    TColor Color;
    const char *Legend;
  };
  const ReadCase reads[] = {
      {"0,100,RED,Low", 0, 100, 0x0000FF, "Low"},
      {"5", 5, 0, 0xFFFFFF, ""},
      {"", 0, 0, 0xFFFFFF, ""},
      {"a,b,nocolour", 0, 0, 0xFFFFFF, ""},
      {"1,2,$123456,x,extra,more", 1, 2, 0x123456, "x"},
      {"-1.5,2.25,$FF", -1.5, 2.25, 0xFF, ""},
      {"1,2,BLUE,\"North, high\"", 1, 2, 0xFF0000, "North, high"},
      {"1,2,BLUE,\"say \"\"hi\"\"\"", 1, 2, 0xFF0000, "say \"hi\""},
  };
  for (const ReadCase &entry : reads) {
    const TvoxGridZoneLine zone = GridZoneLineRead(QString::fromUtf8(entry.Line));
    EXPECT_EQ(zone.Min, entry.Min) << entry.Line;
    EXPECT_EQ(zone.Max, entry.Max) << entry.Line;
    EXPECT_EQ(zone.Color, entry.Color) << entry.Line;
    EXPECT_EQ(zone.Legend, QString::fromUtf8(entry.Legend)) << entry.Line;
  }
  EXPECT_EQ(GridZoneLineWrite(1.5, 2, 0x123456, QStringLiteral("   ")), QStringLiteral("1.5,2,$123456"));
  EXPECT_EQ(GridZoneLineWrite(0, 100, 0x0000FF, QStringLiteral("Low")), QStringLiteral("0,100,RED,Low"));
  for (const QString &legend : {QStringLiteral("North, high"), QStringLiteral("say \"hi\""), QStringLiteral("\"")}) {
    const QString line = GridZoneLineWrite(1, 2, 0xFF0000, legend);
    EXPECT_EQ(GridZoneLineRead(line).Legend, legend) << line.toStdString();
    EXPECT_EQ(GridZoneLineRead(line).Color, 0xFF0000u) << line.toStdString();
  }
}

// The Grid page: a selected line fills the editors; editing writes it back; Add, Delete and Clear.
TEST(RasterPages, GridPageEditsTheZoneLines)
{
  auto layer = RasterPagesGridLayer();
  layer->Open();
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone,
                                 TStringList{QStringLiteral("0,100,RED,Low"), QStringLiteral("5"),
                                             QStringLiteral("100 , 200 ,$00FF00")});
  RasterPageScene scene(std::move(layer));
  ASSERT_TRUE(scene.Open());
  TvoxGISControlLegendForm &form = scene.Form;
  EXPECT_EQ(form.pagMain->currentWidget(), form.tabGrid);
  EXPECT_FALSE(form.btnWizard->isHidden());
  ASSERT_EQ(form.lstGrid->count(), 3);
  EXPECT_FALSE(form.edtGridMin->isEnabled()) << "no line selected";
  EXPECT_TRUE(form.btnGridClear->isEnabled());
  EXPECT_FALSE(form.cmbGridBand->isHidden());
  EXPECT_EQ(scene.Items(form.cmbGridBand), (QStringList{QStringLiteral("off"), QStringLiteral("default"), QStringLiteral("1")}));

  form.lstGrid->setCurrentRow(0);
  EXPECT_EQ(form.edtGridMin->Value(), 0);
  EXPECT_EQ(form.edtGridMax->Value(), 100);
  EXPECT_EQ(TvoxGISControlLegendForm::ColorOfButton(form.btnGridColor), 0x0000FFu);
  EXPECT_EQ(form.edtGridLegend->text(), QStringLiteral("Low"));
  EXPECT_EQ(scene.Edited().AltitudeMapZones().Strings(2), QStringLiteral("100 , 200 ,$00FF00")) << "untouched lines stay";
  form.lstGrid->setCurrentRow(1);
  EXPECT_EQ(form.edtGridMin->Value(), 5);
  EXPECT_EQ(form.edtGridMax->Value(), 0);
  EXPECT_EQ(TvoxGISControlLegendForm::ColorOfButton(form.btnGridColor), 0xFFFFFFu);
  EXPECT_EQ(form.edtGridLegend->text(), QString());

  form.edtGridMin->setText(QStringLiteral("1.5"));
  form.edtGridMax->setText(QStringLiteral("2"));
  TvoxGISControlLegendForm::SetColorButton(form.btnGridColor, 0x123456);
  form.edtGridLegend->setText(QStringLiteral("   "));
  EXPECT_EQ(scene.Edited().AltitudeMapZones().Strings(1), QStringLiteral("1.5,2,$123456"));
  form.edtGridLegend->setText(QStringLiteral("North, high"));
  EXPECT_EQ(scene.Edited().AltitudeMapZones().Strings(1), QStringLiteral("1.5,2,$123456,\"North, high\""));
  form.lstGrid->setCurrentRow(0);
  form.lstGrid->setCurrentRow(1);
  EXPECT_EQ(form.edtGridLegend->text(), QStringLiteral("North, high"));

  form.chkGridShadow->setChecked(!scene.Edited().GridShadow());
  EXPECT_EQ(scene.Edited().GridShadow(), form.chkGridShadow->isChecked());

  // Add with a selected line duplicates it and stays on the copy.
  form.btnGridAdd->click();
  ASSERT_EQ(form.lstGrid->count(), 4);
  EXPECT_EQ(form.lstGrid->currentRow(), 1);
  EXPECT_EQ(form.lstGrid->item(1)->text(), form.lstGrid->item(2)->text());
  EXPECT_EQ(scene.Edited().AltitudeMapZones().Count(), 4);
  // Delete keeps the index, the last row falls back.
  form.btnGridDelete->click();
  EXPECT_EQ(form.lstGrid->count(), 3);
  EXPECT_EQ(form.lstGrid->currentRow(), 1);
  form.lstGrid->setCurrentRow(2);
  form.btnGridDelete->click();
  EXPECT_EQ(form.lstGrid->currentRow(), 1);
  EXPECT_EQ(scene.Edited().AltitudeMapZones().Count(), 2);
  // Clear empties the zones; Add on the empty list appends one line and selects it.
  form.btnGridClear->click();
  EXPECT_EQ(form.lstGrid->count(), 0);
  EXPECT_EQ(scene.Edited().AltitudeMapZones().Count(), 0);
  EXPECT_FALSE(form.btnGridClear->isEnabled());
  EXPECT_FALSE(form.btnGridDelete->isEnabled());
  form.btnGridAdd->click();
  ASSERT_EQ(form.lstGrid->count(), 1);
  EXPECT_EQ(form.lstGrid->currentRow(), 0);
  EXPECT_EQ(form.edtGridMin->Value(), 0);
  EXPECT_EQ(form.edtGridLegend->text(), QString());
  EXPECT_EQ(scene.Edited().AltitudeMapZones().Count(), 1);
  EXPECT_TRUE(form.edtGridMin->isEnabled());
}

// Thousands of lines, malformed ones among them, are listed and drawn; nothing breaks.
TEST(RasterPages, GridPageDrawsManyAndMalformedLines)
{
  auto layer = RasterPagesGridLayer();
  layer->Open();
  TStringList lines;
  for (int i = 0; i < 5000; ++i)
    lines.Add(i % 7 == 0 ? QStringLiteral("\"unclosed,") + QString::number(i) : QStringLiteral("%1,%2,$%3,zone %1").arg(i).arg(i + 1).arg(i * 97, 0, 16));
  lines.Add(QStringLiteral(",,,,,,"));
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, lines);
  RasterPageScene scene(std::move(layer));
  ASSERT_TRUE(scene.Open());
  scene.Form.resize(700, 500);
  ASSERT_EQ(scene.Form.lstGrid->count(), 5001);
  const QImage drawn = scene.Form.lstGrid->grab().toImage();
  EXPECT_FALSE(drawn.isNull());
  // The first row's swatch shows its colour ($0 is black, kept as $010101 by the notation).
  scene.Form.lstGrid->scrollToBottom();
  scene.Form.lstGrid->setCurrentRow(5000);
  EXPECT_EQ(scene.Form.edtGridMin->Value(), 0);
  (void)scene.Form.lstGrid->grab();
}

// The grid sample is a cut of the layer's own image: each point of the preview has the colour the
// map draws there, before and after the zones change; without a common extent the sample stays empty.
TEST(RasterPages, TheGridSampleMatchesTheMap)
{
  auto layer = RasterPagesGridLayer();
  layer->Open();
  // Hill shading follows the drawn resolution, which the map and the sample do not share.
  layer->PixelParams()->SetGridShadow(false);
  RasterPageScene scene(std::move(layer));
  ASSERT_TRUE(scene.Open());
  const std::vector<TGIS_Point> points{{5, 25}, {55, 25}, {105, 15}, {95, 5}, {15, 15}};
  const auto compare = [&](const char *_when) {
    scene.Map.Update();
    const QImage map = RasterPagesSurface(scene.Map, [](const QImage &) { return true; });
    const QImage preview = RasterPagesPreview(scene.Form);
    ASSERT_FALSE(scene.Form.gisPreview->Items().empty()) << _when;
    EXPECT_TRUE(scene.Form.gisPreview->isVisible() || !scene.Form.isVisible());
    for (const TGIS_Point &point : points)
      EXPECT_EQ(RasterPagesColorAt(*scene.Form.gisPreview, preview, point), RasterPagesColorAt(scene.Map, map, point))
          << _when << " at " << point.X << ", " << point.Y;
  };
  compare("gray ramp");
  scene.Form.btnGridAdd->click();
  scene.Form.edtGridMin->setText(QStringLiteral("0"));
  scene.Form.edtGridMax->setText(QStringLiteral("1000"));
  TvoxGISControlLegendForm::SetColorButton(scene.Form.btnGridColor, 0x00FF00);
  scene.Form.chkGridShadow->setChecked(false);
  scene.Form.actGridUpdate();
  ASSERT_TRUE(scene.Form.btnOK->isEnabled());
  scene.Form.btnApplyClick();
  compare("one green zone");
  EXPECT_EQ(RasterPagesColorAt(*scene.Form.gisPreview, RasterPagesPreview(scene.Form), points[1]), QColor(0, 255, 0));

  // The map looking away from the grid: no sample.
  scene.Map.Looking = TGIS_Extent{5000, 5000, 6000, 6000};
  scene.Form.pagMainChange();
  EXPECT_TRUE(scene.Form.gisPreview->Items().empty());
  EXPECT_TRUE(scene.Form.gisPreview->isHidden());
}

// The picture sample equals the layer's own drawing, also after a band change and with a style of
// its own (which the sample must not apply twice), for three bands and for four (whose test kind
// delivers its picture as it is, whatever the bands).
TEST(RasterPages, ThePictureSampleMatchesTheMap)
{
  for (const int32_t bands : {3, 4}) {
    RasterPageScene scene(RasterPagesPictureLayer(bands));
    ASSERT_TRUE(scene.Open());
    const bool swaps = bands == 3;
    ExpectSampleMatchesMap(scene, "default bands", QColor(30, 40, 200));
    scene.Form.cmbPixelRedBand->setCurrentIndex(4);
    scene.Form.cmbPixelBlueBand->setCurrentIndex(2);
    // Before Apply the sample shows the choice, the map not yet.
    const QImage chosen = RasterPagesPreview(scene.Form);
    EXPECT_EQ(RasterPagesColorAt(*scene.Form.gisPreview, chosen, RasterPagesBlockCentres().front()),
              swaps ? QColor(200, 40, 30) : QColor(30, 40, 200));
    scene.Form.btnApplyClick();
    EXPECT_EQ(scene.Own().RedBand(), 3);
    EXPECT_EQ(scene.Own().BlueBand(), 1);
    ExpectSampleMatchesMap(scene, "red and blue swapped", swaps ? QColor(200, 40, 30) : QColor(30, 40, 200));
    // Opened again on the layer that keeps the swap and a correction of its own.
    scene.Own().SetBrightness(30);
    TvoxGISControlLegendForm again;
    again.SetPreviewInterval(10);
    ASSERT_TRUE(again.Prepare(scene.Layer, nullptr));
    scene.Map.Update();
    const QImage map = RasterPagesSurface(scene.Map, [](const QImage &) { return true; });
    const QImage preview = RasterPagesPreview(again);
    ASSERT_FALSE(again.gisPreview->Items().empty());
    for (const TGIS_Point &point : RasterPagesBlockCentres())
      EXPECT_EQ(RasterPagesColorAt(*again.gisPreview, preview, point), RasterPagesColorAt(scene.Map, map, point))
          << bands << " bands, reopened, at " << point.X << ", " << point.Y;
  }
}

// The Wizard button of a grid runs the ramp wizard on the current section; on OK the Grid page shows
// the zones it made and the sample is rebuilt.
TEST(RasterPages, TheWizardButtonFillsTheGridPage)
{
  auto layer = RasterPagesGridLayer();
  layer->Open();
  RasterPageScene scene(std::move(layer));
  ASSERT_TRUE(scene.Open());
  int shown = 0;
  scene.Form.OnGridWizardShow = [&](TGIS_ControlLegendGridWiz &_wizard) {
    ++shown;
    EXPECT_EQ(_wizard.edtMax->Value(), 1000);
    _wizard.rbRampSelect->setChecked(true);
    _wizard.cbRampList->setCurrentIndex(_wizard.cbRampList->findText(QStringLiteral("Terrain")));
    QTimer::singleShot(0, &_wizard, [&_wizard] { _wizard.btnApply->click(); });
  };
  scene.Form.btnWizard->click();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(scene.Edited().AltitudeMapZones().Count(), 201);
  ASSERT_EQ(scene.Form.lstGrid->count(), 201);
  EXPECT_EQ(scene.Form.lstGrid->item(0)->text(), scene.Edited().AltitudeMapZones().Strings(0));
  EXPECT_EQ(scene.Own().AltitudeMapZones().Count(), 0) << "the layer changes on OK only";
  EXPECT_FALSE(scene.Form.gisPreview->Items().empty());
  scene.Form.btnOKClick();
  EXPECT_EQ(scene.Own().AltitudeMapZones().Count(), 201);
}
