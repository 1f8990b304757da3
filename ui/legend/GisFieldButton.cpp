/*
 * Binds a style value to an attribute field and swaps the value's control for a panel with the
 * field's name. SetFieldControl places the button first; CheckField then copies a field in and
 * decides which of the two shows. A click runs the field dialog on the copy in FField, and the
 * owner learns of a change through OnCommitClick.
 */
#include "ui/legend/GisFieldButton.h"

#include "gis/render/GisParamsBase.h"
#include "ui/legend/GisControlFieldFactor.h"
#include "ui/legend/GisSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int FieldButtonSize = 21;
constexpr int FieldButtonGap = 2;

} // namespace

TGIS_FieldButton::TGIS_FieldButton(QWidget *_parent)
    : QPushButton(QStringLiteral("..."), _parent), FField(std::make_unique<TGIS_ParamsField>(nullptr))
{
  resize(FieldButtonSize, FieldButtonSize);
  setAutoDefault(false);
  FPanel = new QLabel(QStringLiteral("fld:"), this);
  FPanel->setObjectName(QStringLiteral("pnlField"));
  FPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FPanel->setAlignment(Qt::AlignCenter);
  FPanel->setAutoFillBackground(true);
  FPanel->hide();
  connect(this, &QPushButton::clicked, this, [this] { ShowFieldDialog(); });
}

TGIS_FieldButton::~TGIS_FieldButton()
{
  // The panel may live on the button's parent while a field is bound.
  delete FPanel.data();
}

void TGIS_FieldButton::SetFieldControl(QWidget *_control)
{
  FFieldControl = _control;
  if (!_control)
    return;
  // Starts unbound: the panel goes back under the button and stays hidden until CheckField shows
  // it.
  FPanel->setParent(this);
  FPanel->setGeometry(_control->geometry());
  // Uses the control's own coordinates, so button and control need the same parent. A control at x
  // 100 that is 60 wide puts the button at 162.
  move(_control->x() + _control->width() + FieldButtonGap, _control->y());
  FPanel->hide();
}

void TGIS_FieldButton::CheckField(const TGIS_ParamsField *_field, bool _linear, bool _native)
{
  FUnitsType = _linear ? gisCSUnitsTypeLinear : gisCSUnitsTypeAngular;
  FNative = _native;
  const QString name = _field ? GisParamsFieldName(_field->Field()) : QString();
  FPanel->setText(QStringLiteral("fld:%1").arg(name));
  if (name.isEmpty()) {
    FPanel->hide();
    FPanel->setParent(this);
    if (FFieldControl)
      FFieldControl->show();
  } else {
    if (FFieldControl) {
      // The panel must be a sibling of the control to take over its geometry; as a child it would
      // be clipped to the small button.
      FPanel->setParent(parentWidget());
      FPanel->setGeometry(FFieldControl->geometry());
      FFieldControl->hide();
    }
    // Changing the parent hides a widget, so the panel has to be shown again. It stays hidden when
    // the button was hidden, or when there is no control and the panel is still the button's
    // child.
    FPanel->setVisible(!isHidden() && FPanel->parentWidget() != this);
  }
  FField->Assign(_field);
}

void TGIS_FieldButton::ShowFieldDialog()
{
  TGIS_ControlFieldFactor dialog(this);
  dialog.UnitsType = FUnitsType;
  dialog.IsNative = FNative;
  dialog.FillFields(FieldsList);
  // findText gives -1 for a name that is not listed; the first entry is chosen then.
  dialog.cmbFields->setCurrentIndex(std::max(dialog.cmbFields->findText(FField->Field(), Qt::MatchExactly), 0));
  dialog.FillUnits();
  dialog.spnFactor->SetValue(FField->Factor());
  dialog.chkScalable->setChecked(FField->Scalable());
  if (dialog.Execute(OnHelp) != QDialog::Accepted)
    return;
  // Only the stored field changes here. The panel and the control stay as they are until
  // CheckField is called.
  FField->SetField(dialog.cmbFields->currentText());
  FField->SetFactor(dialog.spnFactor->Value());
  FField->SetScalable(dialog.chkScalable->isChecked());
  if (OnCommitClick)
    OnCommitClick(this);
}

void TGIS_FieldButton::changeEvent(QEvent *_event)
{
  QPushButton::changeEvent(_event);
  if (_event->type() == QEvent::EnabledChange)
    ColourPanelText();
}

void TGIS_FieldButton::ColourPanelText()
{
  QPalette colours = FPanel->palette();
  // A bound panel is no child of the button and does not follow its enabled state, so the colour
  // is taken from the button's palette and set by hand. QLabel draws its text in WindowText.
  colours.setColor(QPalette::WindowText, isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                                                     : palette().color(QPalette::Disabled, QPalette::Text));
  FPanel->setPalette(colours);
}
