// The 3D page of the layer-properties dialog: how the layer takes part in 3D (set on the layer at
// once) and the current section's Z and M adjustments.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisParamsBase.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

namespace {

// Builds the page that edits how a layer is treated in 3D, and moves values between its controls
// and the layer and section parameters. Build3DPage makes and wires the controls, act3DSetup gives
// them their texts and list items, and act3DRead then loads the current values, so the three must
// run in that order. Edits go to act3DUpdate, which first writes the controls back and then
// refreshes what is visible. act3DRead calls the same method inside an update block, where the
// writing half is skipped. M, ground and basement values need pParamsVec.
TGIS_SpinEdit *Make3DSpin(QWidget *_parent, const char *_name, double _limit, double _step, int _precision)
{
  auto *spin = NamedLegendControl(new TGIS_SpinEdit(_parent), _name);
  spin->SetMinVal(-_limit);
  spin->SetMaxVal(_limit);
  spin->SetIncrement(_step);
  spin->SetPrecision(_precision);
  return spin;
}

} // namespace

QWidget *TvoxGISControlLegendForm::Build3DPage()
{
  auto *page = new QWidget;
  rdb3DAs2D = NamedLegendControl(new QRadioButton(page), "rdb3DAs2D");
  rdb3DAsDEM = NamedLegendControl(new QRadioButton(page), "rdb3DAsDEM");
  rdb3DAs3DShapes = NamedLegendControl(new QRadioButton(page), "rdb3DAs3DShapes");
  // Scales are edited in percent, while the parameters hold factors: the range of -999 to 999
  // means -9.99 to 9.99, and one step of 10 changes the factor by 0.1.
  spn3DScaleZ = Make3DSpin(page, "spn3DScaleZ", 999, 10, 0);
  spn3DScaleM = Make3DSpin(page, "spn3DScaleM", 999, 10, 0);
  spn3DFalseZ = Make3DSpin(page, "spn3DFalseZ", 100000000, 1, 4);
  spn3DFalseM = Make3DSpin(page, "spn3DFalseM", 100000000, 1, 4);
  cmb3DAdjustZ = NamedLegendControl(new QComboBox(page), "cmb3DAdjustZ");
  cmb3DAdjustBasement = NamedLegendControl(new QComboBox(page), "cmb3DAdjustBasement");
  lbl3DScaleZ = NamedLegendControl(new QLabel(page), "lbl3DScaleZ");
  lbl3DScaleM = NamedLegendControl(new QLabel(page), "lbl3DScaleM");
  lbl3DFalseZ = NamedLegendControl(new QLabel(page), "lbl3DFalseZ");
  lbl3DFalseM = NamedLegendControl(new QLabel(page), "lbl3DFalseM");
  lbl3DAdjustZ = NamedLegendControl(new QLabel(page), "lbl3DAdjustZ");
  lbl3DAdjustBasement = NamedLegendControl(new QLabel(page), "lbl3DAdjustBasement");
  fbFalseZ = NamedLegendControl(new TGIS_FieldButton(page), "fbFalseZ");
  fbFalseM = NamedLegendControl(new TGIS_FieldButton(page), "fbFalseM");

  auto *layout = new QGridLayout(page);
  layout->addWidget(rdb3DAs2D, 0, 0, 1, 3);
  layout->addWidget(rdb3DAsDEM, 1, 0, 1, 3);
  layout->addWidget(rdb3DAs3DShapes, 2, 0, 1, 3);
  // The order here fixes the grid rows, counted from 3 below the radio buttons: false Z lands on
  // row 4 and false M on row 6. The field buttons are placed on those rows by number, so moving a
  // pair means changing them too.
  const std::pair<QLabel *, QWidget *> rows[] = {{lbl3DScaleZ, spn3DScaleZ},       {lbl3DFalseZ, spn3DFalseZ},
                                                 {lbl3DScaleM, spn3DScaleM},       {lbl3DFalseM, spn3DFalseM},
                                                 {lbl3DAdjustZ, cmb3DAdjustZ}, {lbl3DAdjustBasement, cmb3DAdjustBasement}};
  int row = 3;
  for (const auto &[label, control] : rows) {
    label->setBuddy(control);
    layout->addWidget(label, row, 0);
    layout->addWidget(control, row++, 1);
  }
  // The field buttons sit right of their values; the button places itself beside its control.
  layout->addWidget(fbFalseZ, 4, 2);
  layout->addWidget(fbFalseM, 6, 2);
  layout->setRowStretch(row, 1);
  layout->setColumnStretch(1, 1);
  fbFalseZ->SetFieldControl(spn3DFalseZ);
  fbFalseM->SetFieldControl(spn3DFalseM);

  // A change of choice emits toggled twice, once for the button going off; acting only on the one
  // going on gives a single update, made when the new choice is set.
  for (QRadioButton *radio : {rdb3DAs2D, rdb3DAsDEM, rdb3DAs3DShapes})
    connect(radio, &QRadioButton::toggled, this, [this](bool _checked) {
      if (_checked)
        act3DUpdate();
    });
  for (TGIS_SpinEdit *spin : {spn3DScaleZ, spn3DScaleM, spn3DFalseZ, spn3DFalseM})
    spin->OnChange = [this](TGIS_SpinEdit *) { act3DUpdate(); };
  // The activated signal comes only for a choice by the user, so filling the lists or setting
  // their index from code does not start an update.
  for (QComboBox *combo : {cmb3DAdjustZ, cmb3DAdjustBasement})
    connect(combo, &QComboBox::activated, this, [this] { act3DUpdate(); });
  // The picked field goes into the section's FalseZEx before the update, since act3DUpdate passes
  // that object to CheckField. With no such object or no field the assignment is skipped and the
  // page is only updated.
  fbFalseZ->OnCommitClick = [this](TGIS_FieldButton *_button) {
    if (pParams && pParams->FalseZEx() && _button->Field())
      pParams->FalseZEx()->Assign(_button->Field());
    act3DUpdate();
  };
  fbFalseM->OnCommitClick = [this](TGIS_FieldButton *_button) {
    if (pParamsVec && pParamsVec->FalseMEx() && _button->Field())
      pParamsVec->FalseMEx()->Assign(_button->Field());
    act3DUpdate();
  };
  return page;
}

void TvoxGISControlLegendForm::act3DSetup()
{
  rdb3DAs2D->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_TREAT_AS_2D));
  rdb3DAsDEM->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_TREAT_AS_DEM));
  rdb3DAs3DShapes->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_TREAT_AS_3DSHAPES));
  lbl3DScaleZ->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_SCALE_Z));
  lbl3DScaleM->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_SCALE_M));
  lbl3DFalseZ->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_FALSE_Z));
  lbl3DFalseM->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_FALSE_M));
  lbl3DAdjustZ->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_ADJUST_Z));
  lbl3DAdjustBasement->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_ADJUST_BASEMENT));
  // Clearing first keeps a second call from doubling the items. The order is a contract with
  // act3DRead and act3DUpdate, which work by index: 0 relative to zero, 1 above the DEM, 2 on the
  // DEM.
  cmb3DAdjustZ->clear();
  cmb3DAdjustZ->addItems({GisLocalizedText(GIS_RS_LEGEND_PRM_RELATIVE_0), GisLocalizedText(GIS_RS_LEGEND_PRM_RELATIVE_DEM),
                          GisLocalizedText(GIS_RS_LEGEND_PRM_EQUAL_DEM)});
  cmb3DAdjustBasement->clear();
  cmb3DAdjustBasement->addItems({GisLocalizedText(GIS_RS_LEGEND_PRM_OFF), GisLocalizedText(GIS_RS_LEGEND_PRM_LOWEST)});
}

void TvoxGISControlLegendForm::act3DRead()
{
  if (!pParams || !objLayer)
    return;
  // Setting a radio button or spin edit can call act3DUpdate at once; unblocked, the first one
  // would write controls not yet loaded over the section's values.
  BeginUpdateBlock();
  switch (objLayer->View3D.Mode) {
  case gis3DLayerTypeDem: rdb3DAsDEM->setChecked(true); break;
  case gis3DLayerTypeShapes: rdb3DAs3DShapes->setChecked(true); break;
  default: rdb3DAs2D->setChecked(true); break;
  }
  // A factor of 1.5 shows as 150; rounding matches the spin edit's zero decimals, so 0.256 shows
  // as 26.
  spn3DScaleZ->SetValue(std::round(pParams->ScaleZ() * 100));
  spn3DFalseZ->SetValue(pParams->FalseZ());
  if (pParamsVec) {
    spn3DScaleM->SetValue(std::round(pParamsVec->ScaleM() * 100));
    spn3DFalseM->SetValue(pParamsVec->FalseM());
    switch (pParamsVec->Ground()) {
    case gis3DGroundTypeAboveDem: cmb3DAdjustZ->setCurrentIndex(1); break;
    case gis3DGroundTypeOnDem: cmb3DAdjustZ->setCurrentIndex(2); break;
    default: cmb3DAdjustZ->setCurrentIndex(0); break;
    }
    cmb3DAdjustBasement->setCurrentIndex(pParamsVec->Basement() == gis3DBasementTypeLowest ? 1 : 0);
  }
  // Called while still blocked, so it only refreshes visibility. The call is needed because a
  // radio button that was already checked emits no signal.
  act3DUpdate();
  EndUpdateBlock();
}

void TvoxGISControlLegendForm::act3DUpdate()
{
  if (!IsUpdateBlocked() && objLayer) {
    // The treatment belongs to the layer, not to the working copy: it changes at once.
    objLayer->View3D.Mode = rdb3DAsDEM->isChecked()        ? gis3DLayerTypeDem
                            : rdb3DAs3DShapes->isChecked() ? gis3DLayerTypeShapes
                                                           : gis3DLayerTypeOff;
    pParams->SetScaleZ(spn3DScaleZ->Value() / 100);
    pParams->SetFalseZ(spn3DFalseZ->Value());
    if (pParamsVec) {
      pParamsVec->SetScaleM(spn3DScaleM->Value() / 100);
      pParamsVec->SetFalseM(spn3DFalseM->Value());
      const int ground = cmb3DAdjustZ->currentIndex();
      // Index 0 and the -1 of an empty list both give the above-zero ground, the same default
      // act3DRead uses for other ground types.
      pParamsVec->SetGround(ground == 1 ? gis3DGroundTypeAboveDem : ground == 2 ? gis3DGroundTypeOnDem : gis3DGroundTypeAboveZero);
      pParamsVec->SetBasement(cmb3DAdjustBasement->currentIndex() == 1 ? gis3DBasementTypeLowest : gis3DBasementTypeOff);
    }
  }
  const bool vectorLayer = IsVectorLayer();
  const bool zShown = rdb3DAsDEM->isChecked() || rdb3DAs3DShapes->isChecked();
  const bool mShown = rdb3DAs3DShapes->isChecked();
  rdb3DAs3DShapes->setVisible(vectorLayer);
  // spn3DFalseZ is left out of this list, and spn3DFalseM of the next, because their visibility
  // also depends on a bound field and is settled below.
  for (QWidget *widget : std::initializer_list<QWidget *>{lbl3DScaleZ, spn3DScaleZ, lbl3DFalseZ})
    widget->setVisible(zShown);
  for (QWidget *widget : std::initializer_list<QWidget *>{lbl3DScaleM, spn3DScaleM, lbl3DFalseM, lbl3DAdjustZ, cmb3DAdjustZ,
                                                          lbl3DAdjustBasement, cmb3DAdjustBasement})
    widget->setVisible(mShown);
  fbFalseZ->setVisible(zShown);
  fbFalseM->setVisible(mShown);
  // A bound field hides its value control behind the panel; CheckField decides which shows.
  if (pParams && zShown)
    fbFalseZ->CheckField(pParams->FalseZEx());
  else
    spn3DFalseZ->setVisible(zShown);
  if (pParamsVec && mShown)
    fbFalseM->CheckField(pParamsVec->FalseMEx());
  else
    spn3DFalseM->setVisible(mShown);
  actLayerIgnoreShapeParamsUpdate();
  actPreviewUpdate();
}
