// The Pixel page of the layer-properties dialog: the colour corrections and the band choice of a
// picture layer (a pixel layer that is not a grid).
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendBandCombo.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <cmath>
#include <initializer_list>

namespace {

// Edits the colour corrections and band choice of a pixel layer that is not a grid. actPixelRead
// fills the controls from the section under the update block, and actPixelUpdate writes them back
// and refreshes the sample. Layers of more than three bands take a longer way: the section's bands
// are lent to the layer's own parameters while the sample is rebuilt, and then put back. Read and
// update both return at once for any other kind of layer, so the page can stay connected whatever
// layer is loaded.
TGIS_SpinEdit *MakePixelCorrectionSpin(QWidget *_parent, const char *_name)
{
  auto *spin = NamedLegendControl(new TGIS_SpinEdit(_parent), _name);
  spin->SetMode(spinVALUE);
  spin->SetPrecision(0);
  spin->SetMinVal(-100);
  spin->SetMaxVal(100);
  spin->SetIncrement(5);
  return spin;
}

} // namespace

QWidget *TvoxGISControlLegendForm::BuildPixelPage()
{
  auto *page = new QWidget;
  auto *layout = new QGridLayout(page);
  // Pointers to members let one loop create the five label and spin pairs and store each in its
  // own field. The names in spinNames are matched by position, so both arrays must keep the same
  // order.
  const std::pair<QLabel *TvoxGISControlLegendForm::*, TGIS_SpinEdit *TvoxGISControlLegendForm::*> spins[] = {
      {&TvoxGISControlLegendForm::lblPixelRed, &TvoxGISControlLegendForm::spnPixelRed},
      {&TvoxGISControlLegendForm::lblPixelGreen, &TvoxGISControlLegendForm::spnPixelGreen},
      {&TvoxGISControlLegendForm::lblPixelBlue, &TvoxGISControlLegendForm::spnPixelBlue},
      {&TvoxGISControlLegendForm::lblPixelBrightness, &TvoxGISControlLegendForm::spnPixelBrightness},
      {&TvoxGISControlLegendForm::lblPixelContrast, &TvoxGISControlLegendForm::spnPixelContrast},
  };
  const char *const spinNames[][2] = {{"lblPixelRed", "spnPixelRed"},
                                      {"lblPixelGreen", "spnPixelGreen"},
                                      {"lblPixelBlue", "spnPixelBlue"},
                                      {"lblPixelBrightness", "spnPixelBrightness"},
                                      {"lblPixelContrast", "spnPixelContrast"}};
  // Serves both as the grid row and as the index into spinNames, so it must start at 0 and rise by
  // one for each pair.
  int row = 0;
  for (const auto &[label, spin] : spins) {
    this->*label = NamedLegendControl(new QLabel(page), spinNames[row][0]);
    this->*spin = MakePixelCorrectionSpin(page, spinNames[row][1]);
    (this->*label)->setBuddy(this->*spin);
    layout->addWidget(this->*label, row, 0);
    layout->addWidget(this->*spin, row, 1);
    ++row;
  }
  chkPixelInversion = NamedLegendControl(new QCheckBox(page), "chkPixelInversion");
  chkPixelGrayScale = NamedLegendControl(new QCheckBox(page), "chkPixelGrayScale");
  chkPixelHistogram = NamedLegendControl(new QCheckBox(page), "chkPixelHistogram");
  btnPixelReset = NamedLegendControl(new QPushButton(page), "btnPixelReset");
  btnPixelReset->setAutoDefault(false);
  layout->addWidget(chkPixelInversion, 0, 2);
  layout->addWidget(chkPixelGrayScale, 1, 2);
  layout->addWidget(chkPixelHistogram, 2, 2);
  layout->addWidget(btnPixelReset, 4, 2);
  lblPixelRedBand = NamedLegendControl(new QLabel(page), "lblPixelRedBand");
  lblPixelGreenBand = NamedLegendControl(new QLabel(page), "lblPixelGreenBand");
  lblPixelBlueBand = NamedLegendControl(new QLabel(page), "lblPixelBlueBand");
  lblPixelAlphaBand = NamedLegendControl(new QLabel(page), "lblPixelAlphaBand");
  cmbPixelRedBand = NamedLegendControl(new QComboBox(page), "cmbPixelRedBand");
  cmbPixelGreenBand = NamedLegendControl(new QComboBox(page), "cmbPixelGreenBand");
  cmbPixelBlueBand = NamedLegendControl(new QComboBox(page), "cmbPixelBlueBand");
  cmbPixelAlphaBand = NamedLegendControl(new QComboBox(page), "cmbPixelAlphaBand");
  const std::pair<QLabel *, QComboBox *> bands[] = {{lblPixelRedBand, cmbPixelRedBand},
                                                    {lblPixelGreenBand, cmbPixelGreenBand},
                                                    {lblPixelBlueBand, cmbPixelBlueBand},
                                                    {lblPixelAlphaBand, cmbPixelAlphaBand}};
  // The corrections fill rows 0 to 4, so the four bands take rows 5 to 8, and the stretch below
  // falls on row 9.
  row = 5;
  for (const auto &[label, combo] : bands) {
    label->setBuddy(combo);
    // The band controls stay hidden until actPixelRead has filled them for a picture layer.
    label->hide();
    combo->hide();
    layout->addWidget(label, row, 0);
    layout->addWidget(combo, row++, 1);
  }
  layout->setRowStretch(row, 1);
  layout->setColumnStretch(3, 1);
  ConnectStylePage(page, &TvoxGISControlLegendForm::actPixelUpdate);
  connect(btnPixelReset, &QPushButton::clicked, this, [this] { btnPixelResetClick(); });
  return page;
}

void TvoxGISControlLegendForm::actPixelSetup()
{
  const std::pair<QWidget *, TGIS_MessageId> captions[] = {
      {lblPixelRed, GIS_RS_LEGEND_PRM_RED},
      {lblPixelGreen, GIS_RS_LEGEND_PRM_GREEN},
      {lblPixelBlue, GIS_RS_LEGEND_PRM_BLUE},
      {lblPixelBrightness, GIS_RS_LEGEND_PRM_BRIGHTNESS},
      {lblPixelContrast, GIS_RS_LEGEND_PRM_CONTRAST},
      {lblPixelRedBand, GIS_RS_LEGEND_PRM_REDBAND},
      {lblPixelGreenBand, GIS_RS_LEGEND_PRM_GREENBAND},
      {lblPixelBlueBand, GIS_RS_LEGEND_PRM_BLUEBAND},
      {lblPixelAlphaBand, GIS_RS_LEGEND_PRM_ALPHABAND},
  };
  for (const auto &[label, caption] : captions)
    static_cast<QLabel *>(label)->setText(GisLocalizedText(caption));
  chkPixelInversion->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_INVERSION));
  chkPixelGrayScale->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_GRAYSCALE));
  chkPixelHistogram->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_HISTOGRAM));
  btnPixelReset->setText(GisLocalizedText(GIS_RS_BTN_RESET));
}

void TvoxGISControlLegendForm::actPixelRead()
{
  // The cast gives null for a missing layer as well as for one of another type, so one test covers
  // both.
  auto *layer = dynamic_cast<TGIS_LayerPixel *>(objLayer);
  if (!pParamsPix || !layer || layer->IsGridImage())
    return;
  BeginUpdateBlock();
  // The block lasts until the method returns and so also covers the closing actPixelUpdate. That
  // call then only refreshes the sample and does not write the values just read back into the
  // section.
  const auto guard = qScopeGuard([this] { EndUpdateBlock(); });
  TGIS_ParamsPixel &pixel = *pParamsPix->Pixel();
  spnPixelRed->SetValue(pixel.Red());
  spnPixelGreen->SetValue(pixel.Green());
  spnPixelBlue->SetValue(pixel.Blue());
  spnPixelBrightness->SetValue(pixel.Brightness());
  spnPixelContrast->SetValue(pixel.Contrast());
  chkPixelInversion->setChecked(pixel.Inversion());
  chkPixelGrayScale->setChecked(pixel.GrayScale());
  chkPixelHistogram->setChecked(pixel.Histogram());
  const std::pair<QComboBox *, int32_t> bands[] = {{cmbPixelRedBand, pixel.RedBand()},
                                                   {cmbPixelGreenBand, pixel.GreenBand()},
                                                   {cmbPixelBlueBand, pixel.BlueBand()},
                                                   {cmbPixelAlphaBand, pixel.AlphaBand()}};
  // Each combo is refilled first, since the number of bands depends on the layer and the stored
  // band can only be shown once the items are there.
  for (const auto &[combo, band] : bands) {
    FillLegendBandCombo(*combo, layer->BandsCount());
    ShowLegendBand(*combo, band);
  }
  for (QWidget *widget : std::initializer_list<QWidget *>{lblPixelRedBand, lblPixelGreenBand, lblPixelBlueBand,
                                                          lblPixelAlphaBand, cmbPixelRedBand, cmbPixelGreenBand,
                                                          cmbPixelBlueBand, cmbPixelAlphaBand})
    widget->show();
  actPixelUpdate();
}

void TvoxGISControlLegendForm::actPixelUpdate()
{
  auto *layer = dynamic_cast<TGIS_LayerPixel *>(objLayer);
  if (!pParamsPix || !layer || layer->IsGridImage())
    return;
  // During a read the controls may be only partly filled, so nothing is stored and only the sample
  // is refreshed.
  if (IsUpdateBlocked()) {
    actPreviewUpdate();
    return;
  }
  TGIS_ParamsPixel &pixel = *pParamsPix->Pixel();
  // Rounds to the nearest whole number on both sides of zero: 4.6 gives 5 and -4.6 gives -5, where
  // a cast would give 4 and -4.
  pixel.SetRed(int32_t(std::lround(spnPixelRed->Value())));
  pixel.SetGreen(int32_t(std::lround(spnPixelGreen->Value())));
  pixel.SetBlue(int32_t(std::lround(spnPixelBlue->Value())));
  pixel.SetBrightness(int32_t(std::lround(spnPixelBrightness->Value())));
  pixel.SetContrast(int32_t(std::lround(spnPixelContrast->Value())));
  pixel.SetInversion(chkPixelInversion->isChecked());
  pixel.SetGrayScale(chkPixelGrayScale->isChecked());
  pixel.SetHistogram(chkPixelHistogram->isChecked());
  // A combo that yields no band leaves the stored one unchanged; the same holds for the three
  // below.
  if (const auto band = LegendBandOf(*cmbPixelRedBand))
    pixel.SetRedBand(*band);
  if (const auto band = LegendBandOf(*cmbPixelGreenBand))
    pixel.SetGreenBand(*band);
  if (const auto band = LegendBandOf(*cmbPixelBlueBand))
    pixel.SetBlueBand(*band);
  if (const auto band = LegendBandOf(*cmbPixelAlphaBand))
    pixel.SetAlphaBand(*band);
  actLayerIgnoreShapeParamsUpdate();
  // A picture of more bands than it shows is cut again through the layer with the chosen bands.
  if (layer->BandsCount() > 3)
    RebuildSampleWithLayerBands();
  else
    actPreviewUpdate();
}

// Puts the five corrections to 0 and clears the three check boxes, but leaves the chosen bands
// alone.
void TvoxGISControlLegendForm::btnPixelResetClick()
{
  BeginUpdateBlock();
  {
    // The inner scope ends the block before actPixelUpdate is called. The eight changes thus lead
    // to one update, and that update is free to store them; inside the scope it would only refresh
    // the sample.
    const auto guard = qScopeGuard([this] { EndUpdateBlock(); });
    for (TGIS_SpinEdit *spin : {spnPixelRed, spnPixelGreen, spnPixelBlue, spnPixelBrightness, spnPixelContrast})
      spin->setText(QStringLiteral("0"));
    for (QCheckBox *box : {chkPixelInversion, chkPixelGrayScale, chkPixelHistogram})
      box->setChecked(false);
  }
  actPixelUpdate();
}

// Rebuilds the sample with the section's bands by lending them to the layer's own parameters for
// the length of this call. With layer bands 1, 2, 3 and section bands 4, 3, 2, the layer holds 4,
// 3, 2 during the rebuild and 1, 2, 3 again on return.
void TvoxGISControlLegendForm::RebuildSampleWithLayerBands()
{
  auto *layer = dynamic_cast<TGIS_LayerPixel *>(objLayer);
  if (!layer || !pParamsPix || !layer->PixelParams())
    return;
  TGIS_ParamsPixel &own = *layer->PixelParams();
  const TGIS_ParamsPixel &chosen = *pParamsPix->Pixel();
  // The values are saved before the first setter runs, and the guard keeps its own copy of them.
  const int32_t saved[] = {own.RedBand(), own.GreenBand(), own.BlueBand(), own.AlphaBand()};
  // Whatever the rebuild does, the layer draws its own bands again afterwards.
  const auto restore = qScopeGuard([&own, saved] {
    own.SetRedBand(saved[0]);
    own.SetGreenBand(saved[1]);
    own.SetBlueBand(saved[2]);
    own.SetAlphaBand(saved[3]);
  });
  own.SetRedBand(chosen.RedBand());
  own.SetGreenBand(chosen.GreenBand());
  own.SetBlueBand(chosen.BlueBand());
  own.SetAlphaBand(chosen.AlphaBand());
  // The page's sample builder runs inside this call, while the lent bands are in place. The
  // timer's redraw comes after they have been put back.
  pagMainChange();
}
