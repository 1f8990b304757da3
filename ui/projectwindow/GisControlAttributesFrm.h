#pragma once

#include "ui/legend/GisControlDialog.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TGIS_FieldInfo;
class TGIS_LayerVector;
class TGIS_SpinEdit;

// The field dialog of the attribute control: adds a field to a layer, or shows one to rename and
// resize (modify) or to confirm its deletion. The result waits in XField: the new name (made
// unique in the layer), type, width and decimals. Each Show returns the modal result (mrOk,
// mrCancel), 0 without a layer; a form without _help keeps the help handler it has.
class TGIS_ControlAttributesFrm : public TGIS_ControlDialog
{
public:
  explicit TGIS_ControlAttributesFrm(QWidget *_parent = nullptr);
  ~TGIS_ControlAttributesFrm() override;

  int ShowAdd(TGIS_LayerVector *_layer, const TGIS_HelpEvent &_help);
  int ShowAdd(TGIS_LayerVector *_layer);
  int ShowModify(TGIS_LayerVector *_layer, const QString &_name, const TGIS_HelpEvent &_help);
  int ShowModify(TGIS_LayerVector *_layer, const QString &_name);
  int ShowDelete(TGIS_LayerVector *_layer, const QString &_name, const TGIS_HelpEvent &_help);
  int ShowDelete(TGIS_LayerVector *_layer, const QString &_name);

  const TGIS_FieldInfo &XField() const { return *FXField; }

  // The field _name of the layer into XField; nothing when the layer lacks it. A field of the file
  // format itself raises GIS_RS_ERR_FIELDREADONLY.
  void LoadField(TGIS_LayerVector *_layer, const QString &_name);
  // The editors take XField's new name, type, width and decimals.
  void ShowField();
  // The width and decimal editors' ranges and enabling for the chosen type.
  void UpdateLimits();
  void fldChange();
  // The name made unique where needed and the editors' values into XField.
  void btnOKClick();
  void btnCancelClick();

  QLineEdit *edtName = nullptr;
  QComboBox *cmbType = nullptr;
  TGIS_SpinEdit *edtWidth = nullptr;
  TGIS_SpinEdit *edtDecimal = nullptr;

protected:
  void keyPressEvent(QKeyEvent *_event) override;

private:
  enum TAttributesFrmMode { modeAdd = 0, modeModify = 1, modeDelete = 2 };
  void OkPressed();

  std::unique_ptr<TGIS_FieldInfo> FXField;
  TAttributesFrmMode oMode = modeAdd;
  TGIS_LayerVector *oLayer = nullptr;
  QLabel *lblName = nullptr;
  QLabel *lblType = nullptr;
  QLabel *lblWidth = nullptr;
  QLabel *lblDecimal = nullptr;
  bool FUpdatingLimits = false;
};
