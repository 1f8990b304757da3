// The grid colour-ramp wizard: its ramp resource, the ramps' one-pixel previews, the values it
// starts with from the grid's range, its modes and what Apply writes into the pixel section.

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "platform/rtl/StringList.h"
#include "tests/support/RasterTestKinds.h"
#include "ui/legend/GisColorRamps.h"
#include "ui/legend/GisControlLegendGridWiz.h"
#include "ui/legend/GisSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace {

const char *const GridWizFixtureGrid = CARTEVA_TEST_FIXTURES "/legend/ramp_grid.asc";

QByteArray GridWizFixtureText(const char *_name)
{
  QFile file(QLatin1String(CARTEVA_TEST_FIXTURES "/legend/") + QLatin1String(_name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASCII grid of values 0 to 1000, opened.
std::unique_ptr<TGIS_LayerGRD> OpenRampGrid()
{
  auto layer = std::make_unique<TGIS_LayerGRD>();
  layer->SetPath(QLatin1String(GridWizFixtureGrid));
  layer->Open();
  return layer;
}

// A grid whose cells all hold the same value.
std::unique_ptr<TTestRasterLayer> OpenFlatGrid(const QTemporaryDir &_folder)
{
  TGIS_GridArray values(4, TGIS_SingleArray(4, 7.0f));
  auto layer = TTestRasterLayer::Grid(_folder.filePath(QStringLiteral("flat.grd")), values);
  layer->Open();
  return layer;
}

QRgb GridWizPixel(const QImage &_image, int _x)
{
  return _image.pixel(_x, 0);
}

} // namespace

// The resource holds the 71 ramps in their order with 575 steps (as xmllint counted them), and the
// three ramps of fixed steps.
TEST(GridWizard, TheRampResourceHoldsTheSeventyOneRamps)
{
  const std::vector<TGIS_GradientMap> ramps = GisReadColorRamps(GisColorRampsResource());
  ASSERT_EQ(ramps.size(), 71u);
  const std::size_t steps =
      std::accumulate(ramps.begin(), ramps.end(), std::size_t(0), [](std::size_t _sum, const TGIS_GradientMap &_ramp) {
        return _sum + _ramp.Map.size();
      });
  EXPECT_EQ(steps, 575u);
  const QList<QByteArray> counted = GridWizFixtureText("colorramps.counts.txt").split('\n');
  ASSERT_GE(counted.size(), 2);
  EXPECT_EQ(counted[0].toInt(), 71);
  EXPECT_EQ(counted[1].toInt(), 575);
  EXPECT_EQ(ramps.front().Name, QStringLiteral("Accents"));
  EXPECT_EQ(ramps[16].Name, QStringLiteral("CoolWarm"));
  EXPECT_EQ(ramps[16].Map.size(), 65u);
  EXPECT_EQ(ramps.back().Name, QStringLiteral("YlOrRd"));

  struct FixedRamp
  {
    const char *Name;
    std::vector<std::pair<double, TColor>> Steps;
  };
  const FixedRamp fixed[] = {
      {"BlueRed1", {{0, 0xFF0000}, {100, 0x0000FF}}},
      {"GrayScale", {{0, 0x000000}, {100, 0xFFFFFF}}},
      {"Rainbow", {{0, 0xFF6699}, {20, 0xFF0000}, {40, 0x00FF00}, {60, 0x00FFFF}, {80, 0x0066FF}, {100, 0x0000FF}}},
  };
  for (const FixedRamp &expected : fixed) {
    const auto found = std::find_if(ramps.begin(), ramps.end(),
                                    [&](const TGIS_GradientMap &_ramp) { return _ramp.Name == QLatin1String(expected.Name); });
    ASSERT_NE(found, ramps.end()) << expected.Name;
    ASSERT_EQ(found->Map.size(), expected.Steps.size()) << expected.Name;
    for (std::size_t i = 0; i < expected.Steps.size(); ++i) {
      EXPECT_EQ(found->Map[i].Index, expected.Steps[i].first) << expected.Name << " step " << i;
      EXPECT_EQ(found->Map[i].RGB, expected.Steps[i].second) << expected.Name << " step " << i;
    }
  }
}

// Offsets written with a comma read as well; a document cut in half keeps the ramps before the cut,
// and the wizard lists only those with steps while its other modes still work.
TEST(GridWizard, ADamagedResourceLeavesTheRampsReadSoFar)
{
  const std::vector<TGIS_GradientMap> comma =
      GisReadColorRamps("<ColorRamps><ColorRamp name=\"A\"><step offset=\"12,5\" rgb=\"255\"/></ColorRamp></ColorRamps>");
  ASSERT_EQ(comma.size(), 1u);
  ASSERT_EQ(comma[0].Map.size(), 1u);
  EXPECT_EQ(comma[0].Map[0].Index, 12.5);

  const QByteArray whole = GisColorRampsResource();
  const QByteArray half = whole.left(whole.size() / 2);
  const std::vector<TGIS_GradientMap> ramps = GisReadColorRamps(half);
  ASSERT_GT(ramps.size(), 10u);
  ASSERT_LT(ramps.size(), 71u);
  const std::vector<TGIS_GradientMap> all = GisReadColorRamps(whole);
  for (std::size_t i = 0; i + 1 < ramps.size(); ++i) {
    EXPECT_EQ(ramps[i].Name, all[i].Name);
    EXPECT_EQ(ramps[i].Map.size(), all[i].Map.size()) << ramps[i].Name.toStdString();
  }
  EXPECT_TRUE(GisReadColorRamps(QByteArray()).empty());
  EXPECT_TRUE(GisReadColorRamps("<ColorRamps><ColorRamp name=\"x\"><step offset=\"a\" rgb=\"1\"/>").size() == 1);

  auto layer = OpenRampGrid();
  TGIS_ParamsSectionPixel section;
  TGIS_ControlLegendGridWiz wizard;
  wizard.Prepare(layer.get(), &section);
  // A ramp left without steps (its first step's offset does not read) is not listed.
  wizard.LoadRamps("<ColorRamps><ColorRamp name=\"Good\"><step offset=\"0\" rgb=\"1\"/><step offset=\"100\" rgb=\"2\"/>"
                   "</ColorRamp><ColorRamp name=\"Bad\"><step offset=\"x\" rgb=\"3\"/></ColorRamp></ColorRamps>");
  ASSERT_EQ(wizard.cbRampList->count(), 1);
  EXPECT_EQ(wizard.cbRampList->itemText(0), QStringLiteral("Good"));
  wizard.LoadRamps(half);
  EXPECT_EQ(std::size_t(wizard.cbRampList->count()),
            std::size_t(std::count_if(ramps.begin(), ramps.end(), [](const TGIS_GradientMap &_r) { return !_r.Map.empty(); })));
  wizard.LoadRamps(QByteArray());
  EXPECT_EQ(wizard.cbRampList->count(), 0);
  wizard.rbRampNew->setChecked(true);
  wizard.btnApplyClick();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_GT(section.Pixel()->AltitudeMapZones().Count(), 10);
}

// The preview: ceiling steps along each pair, segment ends rounded half to even, black drawn as
// $010101, a pair of equal offsets drawing nothing.
TEST(GridWizard, RampPreviewsFollowTheInterpolation)
{
  struct PreviewCase
  {
    const char *Name;
    TGIS_GradientMap Ramp;
    int Width;
    std::vector<QRgb> Expected;  // 0 stands for a pixel left transparent
  };
  const PreviewCase cases[] = {
      {"rising red, black start", {QStringLiteral("r"), {{0, 0x000000}, {100, 0x00000A}}}, 4,
       {qRgb(1, 1, 1), qRgb(3, 0, 0), qRgb(5, 0, 0), qRgb(8, 0, 0)}},
      {"falling red", {QStringLiteral("f"), {{0, 0x00000A}, {100, 0x000000}}}, 4,
       {qRgb(10, 0, 0), qRgb(8, 0, 0), qRgb(5, 0, 0), qRgb(3, 0, 0)}},
      // 25 % of 10 pixels is 2.5: the red-to-green pair starts at 2 (even), so pixel 3 is its second
      // (8 pixels: 255 - 31, 32); 35 % (3.5) starts it at 4, pixel 5 its second (6 pixels).
      {"ties to even at 2.5", {QStringLiteral("t"), {{0, 0x0000FF}, {25, 0x0000FF}, {100, 0x00FF00}}}, 10,
       {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(224, 32, 0)}},
      {"ties to even at 3.5", {QStringLiteral("u"), {{0, 0x0000FF}, {35, 0x0000FF}, {100, 0x00FF00}}}, 10,
       {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(213, 43, 0)}},
      {"two steps at one offset", {QStringLiteral("s"), {{50, 0x0000FF}, {50, 0xFF0000}}}, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const PreviewCase &entry : cases) {
    const QImage preview = GisColorRampPreview(entry.Ramp, entry.Width);
    ASSERT_EQ(preview.width(), entry.Width) << entry.Name;
    ASSERT_EQ(preview.height(), 1) << entry.Name;
    for (std::size_t x = 0; x < entry.Expected.size(); ++x) {
      const QRgb pixel = GridWizPixel(preview, int(x));
      if (entry.Expected[x] == 0)
        EXPECT_EQ(qAlpha(pixel), 0) << entry.Name << " x " << x;
      else
        EXPECT_EQ(pixel, entry.Expected[x]) << entry.Name << " x " << x;
    }
  }
  // Across a ramp of the resource no pixel stays undrawn.
  for (const TGIS_GradientMap &ramp : GisReadColorRamps(GisColorRampsResource())) {
    const QImage preview = GisColorRampPreview(ramp, 200);
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(qAlpha(GridWizPixel(preview, x)), 255) << ramp.Name.toStdString() << " x " << x;
  }
}

// The 0-to-1000 grid opens with its range (that of gdalinfo -mm) and steps of a hundredth and a
// tenth of it, creating a new ramp, the average and its colour on.
TEST(GridWizard, OpensWithTheValuesOfTheGridRange)
{
  auto layer = OpenRampGrid();
  const QByteArray reference = GridWizFixtureText("ramp_grid.asc.gdalinfo.txt").trimmed();
  ASSERT_TRUE(reference.startsWith("Computed Min/Max=")) << reference.constData();
  const QList<QByteArray> range = reference.mid(int(strlen("Computed Min/Max="))).split(',');
  ASSERT_EQ(range.size(), 2);
  EXPECT_EQ(double(layer->MinHeight()), range[0].toDouble());
  EXPECT_EQ(double(layer->MaxHeight()), range[1].toDouble());

  TGIS_ParamsSectionPixel section;
  TGIS_ControlLegendGridWiz wizard;
  wizard.Prepare(layer.get(), &section);
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Grid Ramp Wizard"));
  EXPECT_EQ(wizard.edtMin->Value(), 0);
  EXPECT_EQ(wizard.edtMid->Value(), 500);
  EXPECT_EQ(wizard.edtMax->Value(), 1000);
  EXPECT_EQ(wizard.edtStep->Value(), 10);
  EXPECT_EQ(wizard.edtLegend->Value(), 100);
  EXPECT_TRUE(wizard.rbRampNew->isChecked());
  EXPECT_TRUE(wizard.chkMid->isChecked());
  EXPECT_TRUE(wizard.edtMid->isEnabled());
  EXPECT_FALSE(wizard.cbRampList->isEnabled());
  EXPECT_FALSE(wizard.btnApply->isHidden());
  EXPECT_TRUE(wizard.btnNext->isHidden());
  EXPECT_TRUE(wizard.btnHelp->isHidden()) << "no help handler";
  EXPECT_EQ(wizard.cbRampList->count(), 71);
  EXPECT_EQ(wizard.cbRampList->currentIndex(), 0);

  bool helped = false;
  wizard.Prepare(layer.get(), &section, [&](QObject *, const QString &) { helped = true; });
  EXPECT_FALSE(wizard.btnHelp->isHidden());
  wizard.btnHelp->click();
  EXPECT_TRUE(helped);
}

// Adding a ramp keeps the section's zones, a new ramp replaces them; choosing from the list switches
// the steps and colours off, and without a chosen ramp hides Apply.
TEST(GridWizard, ModesDecideWhatApplyWrites)
{
  auto layer = OpenRampGrid();
  TGIS_ParamsSectionPixel section;
  section.Pixel()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, TStringList{QStringLiteral("-5,-1,RED,kept")});
  {
    TGIS_ControlLegendGridWiz wizard;
    wizard.Prepare(layer.get(), &section);
    wizard.rbRampAdd->setChecked(true);
    wizard.btnApplyClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const QStringList zones = section.Pixel()->AltitudeMapZones().Lines();
    ASSERT_GT(zones.size(), 100);
    EXPECT_EQ(zones.front(), QStringLiteral("-5,-1,RED,kept"));
  }
  {
    TGIS_ControlLegendGridWiz wizard;
    wizard.Prepare(layer.get(), &section);
    wizard.btnApplyClick();
    const QStringList zones = section.Pixel()->AltitudeMapZones().Lines();
    ASSERT_GT(zones.size(), 100);
    EXPECT_FALSE(zones.contains(QStringLiteral("-5,-1,RED,kept")));
    EXPECT_TRUE(zones.front().startsWith(QStringLiteral("0,10,"))) << zones.front().toStdString();
  }
  {
    TGIS_ControlLegendGridWiz wizard;
    wizard.Prepare(layer.get(), &section);
    wizard.rbRampSelect->setChecked(true);
    EXPECT_FALSE(wizard.chkMid->isChecked());
    EXPECT_FALSE(wizard.chkMid->isEnabled());
    for (QWidget *off : std::initializer_list<QWidget *>{wizard.edtStep, wizard.edtLegend, wizard.edtMid, wizard.btnMin,
                                                         wizard.btnMid, wizard.btnMax})
      EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(wizard.cbRampList->isEnabled());
    EXPECT_TRUE(wizard.edtMin->isEnabled());
    wizard.cbRampList->setCurrentIndex(-1);
    EXPECT_TRUE(wizard.btnApply->isHidden());
    wizard.btnApplyClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted) << "OK also without a ramp";
    wizard.cbRampList->setCurrentIndex(wizard.cbRampList->findText(QStringLiteral("Terrain")));
    EXPECT_FALSE(wizard.btnApply->isHidden());
    wizard.btnApplyClick();
    const QStringList zones = section.Pixel()->AltitudeMapZones().Lines();
    // Ten zones a segment of the 21-step ramp, and the closing one.
    EXPECT_EQ(zones.size(), 201);
    EXPECT_TRUE(zones.back().startsWith(QStringLiteral("1000,1000,"))) << zones.back().toStdString();
  }
}

// A grid of equal values gives steps of 0: both edits turn red and Apply stays off until they are
// above 0.
TEST(GridWizard, StepsOfZeroKeepApplyOff)
{
  QTemporaryDir folder;
  auto layer = OpenFlatGrid(folder);
  ASSERT_EQ(layer->MinHeight(), layer->MaxHeight());
  TGIS_ParamsSectionPixel section;
  TGIS_ControlLegendGridWiz wizard;
  wizard.Prepare(layer.get(), &section);
  EXPECT_EQ(wizard.edtStep->Value(), 0);
  EXPECT_FALSE(wizard.btnApply->isEnabled());
  EXPECT_EQ(wizard.edtStep->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(wizard.edtLegend->palette().color(QPalette::Text), QColor(Qt::red));
  wizard.btnApplyClick();
  EXPECT_NE(wizard.result(), QDialog::Accepted);
  EXPECT_EQ(section.Pixel()->AltitudeMapZones().Count(), 0);

  wizard.edtStep->setText(QStringLiteral("1"));
  EXPECT_FALSE(wizard.btnApply->isEnabled()) << "the legend step is still 0";
  wizard.edtLegend->setText(QStringLiteral("-2"));
  EXPECT_FALSE(wizard.btnApply->isEnabled());
  wizard.edtLegend->setText(QStringLiteral("2"));
  EXPECT_TRUE(wizard.btnApply->isEnabled());
  EXPECT_NE(wizard.edtStep->palette().color(QPalette::Text), QColor(Qt::red));
  // Choosing from the list does not use the steps.
  wizard.edtStep->setText(QStringLiteral("0"));
  wizard.rbRampSelect->setChecked(true);
  EXPECT_TRUE(wizard.btnApply->isEnabled());
}

// A grid keeps single-precision values: its range shows as the decimals it was written with, not
// the noise of their exact doubles, in each of the wizard's fields.
TEST(GridWizard, ShowsTheRangeAtTheGridsPrecision)
{
  QTemporaryDir folder;
  struct RangeCase
  {
    float Low;
    float High;
    const char *LowText;
    const char *HighText;
  };
  const RangeCase cases[] = {
      {-999.3f, 1234.5f, "-999.3", "1234.5"},
      {0.1f, 0.7f, "0.1", "0.7"},
      {-12.25f, 3.2e6f, "-12.25", "3200000"},
  };
  for (const RangeCase &range : cases) {
    TGIS_GridArray values(2, TGIS_SingleArray(2, range.Low));
    values[1][1] = range.High;
    auto layer = TTestRasterLayer::Grid(folder.filePath(QStringLiteral("range.grd")), values);
    layer->Open();
    TGIS_ParamsSectionPixel section;
    TGIS_ControlLegendGridWiz wizard;
    wizard.Prepare(layer.get(), &section);
    EXPECT_EQ(wizard.edtMin->text(), QLatin1String(range.LowText));
    EXPECT_EQ(wizard.edtMax->text(), QLatin1String(range.HighText));
    for (TGIS_SpinEdit *field : {wizard.edtMid, wizard.edtStep, wizard.edtLegend})
      EXPECT_LE(field->text().size(), 12) << field->objectName().toStdString() << " " << field->text().toStdString();
  }
}
