#pragma once

#include "gis/cs/GisCsUnits.h"
#include "ui/legend/GisControlDialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>

class TGIS_ParamsField;

// The small "..." button beside a style value's control. It binds the value to an attribute field
// (Field: name, factor, scalable) through the field-factor dialog; while a field is bound the
// value control is hidden and a sunken panel "fld:NAME" takes its place.
class TGIS_FieldButton : public QPushButton
{
public:
  explicit TGIS_FieldButton(QWidget *_parent = nullptr);
  ~TGIS_FieldButton() override;

  // The value control the button belongs to; the button moves to its right (left + width + 2, same
  // top) and the panel takes its bounds. A control that is destroyed is dropped.
  QWidget *FieldControl() const { return FFieldControl.data(); }
  void SetFieldControl(QWidget *_control);
  // The bound field (empty name: the control's own value counts).
  TGIS_ParamsField *Field() const { return FField.get(); }
  // The field names the dialog offers.
  QStringList FieldsList;
  // Takes over the field (name, factor, scalable) and shows the panel or the control; _linear
  // chooses the dialog's units kind, _native disables its factor, units and Scalable.
  void CheckField(const TGIS_ParamsField *_field, bool _linear = true, bool _native = false);
  // Opens the field-factor dialog; on OK writes the choice into Field and fires OnCommitClick.
  void ShowFieldDialog();
  // The panel shown over the control's place.
  QLabel *Panel() const { return FPanel; }

  std::function<void(TGIS_FieldButton *_sender)> OnCommitClick;
  TGIS_HelpEvent OnHelp;

protected:
  void changeEvent(QEvent *_event) override;

private:
  void ColourPanelText();

  QPointer<QWidget> FFieldControl;
  std::unique_ptr<TGIS_ParamsField> FField;
  // Guarded: while a field is bound the panel belongs to the button's parent, which may free it first.
  QPointer<QLabel> FPanel;
  TGIS_CSUnitsType FUnitsType = gisCSUnitsTypeLinear;
  bool FNative = false;
};
