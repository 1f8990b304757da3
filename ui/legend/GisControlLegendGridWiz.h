#pragma once

#include "gis/raster/GisLayerPixel.h"
#include "ui/legend/GisControlDialog.h"

#include <QImage>

#include <functional>
#include <vector>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TGIS_ParamsSectionPixel;
class TGIS_SpinEdit;

// The grid colour-ramp wizard: fills a grid layer's pixel section with altitude zones, either as a
// new or an added ramp between two or three chosen colours (GenerateRamp), or from one of the named
// ramps of the resource "COLORRAMPS" (GenerateRampEx).
class TGIS_ControlLegendGridWiz : public TGIS_ControlDialog
{
public:
  explicit TGIS_ControlLegendGridWiz(QWidget *_parent = nullptr);
  ~TGIS_ControlLegendGridWiz() override;

  // Prepare, then shows the wizard modally: 1 (OK) after Apply, 2 (Cancel) otherwise.
  int Execute(TGIS_LayerPixel *_layer, TGIS_ParamsSectionPixel *_params, const TGIS_HelpEvent &_onhelp = {});
  // The filling half of Execute: the values from the layer's grid range, the first mode, the ramps.
  void Prepare(TGIS_LayerPixel *_layer, TGIS_ParamsSectionPixel *_params, const TGIS_HelpEvent &_onhelp = {});
  // Reads the ramps from the document and lists those with steps (Prepare reads the resource).
  void LoadRamps(const QByteArray &_xml);
  const std::vector<TGIS_GradientMap> &Ramps() const { return FRamps; }
  // The listed ramp's preview (one pixel high, as wide as the list).
  QImage RampPreview(int _listIndex) const;
  // The ramp behind a row of the list, or nullptr.
  const TGIS_GradientMap *RampOfRow(int _row) const;

  // The radio buttons' handler: enabling by mode, then the idle rules.
  void ModeChanged();
  // Enabling and visibility that follow the current values (the idle update of the wizard).
  void UpdateControls();
  // Generates the zones by the chosen mode and closes with OK; a failure of the generation is
  // reported and the wizard stays open.
  void btnApplyClick();
  void btnNextClick() {}

  // Where a failure of Apply goes (a message box unless a test listens).
  std::function<void(const QString &_message)> OnWarning;

  QRadioButton *rbRampNew = nullptr, *rbRampAdd = nullptr, *rbRampSelect = nullptr;
  QComboBox *cbRampList = nullptr;
  QLabel *lblRamps = nullptr, *lblMin = nullptr, *lblMax = nullptr, *lblStep = nullptr, *lblLegend = nullptr;
  TGIS_SpinEdit *edtMin = nullptr, *edtMid = nullptr, *edtMax = nullptr, *edtStep = nullptr, *edtLegend = nullptr;
  QCheckBox *chkMid = nullptr;
  QPushButton *btnMin = nullptr, *btnMid = nullptr, *btnMax = nullptr;
  QPushButton *btnNext = nullptr, *btnApply = nullptr;
  QColorDialog *dlgColor = nullptr;

protected:
  void keyPressEvent(QKeyEvent *_event) override;

private:
  void PickButtonColor(QPushButton *_button);
  // A step of 0 or below cannot advance the ramp: its edit turns red; true when both are above 0.
  bool StepsValid();

  TGIS_LayerPixel *FLayer = nullptr;
  TGIS_ParamsSectionPixel *FParams = nullptr;
  TGIS_HelpEvent FOnHelp;
  std::vector<TGIS_GradientMap> FRamps;
  // Indexes into FRamps of the listed ramps (those with steps), in list order.
  std::vector<std::size_t> FListed;
  std::vector<QImage> FPreviews;
  int FPageNumber = 0;
};
