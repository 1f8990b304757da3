/*
 * Asks the user for the details of a layer field to add, modify or delete. Each Show method sets
 * the mode, prepares FXField, fills the editors through ShowField and runs the dialog. While it is
 * open, a change goes through fldChange, which has UpdateLimits fit width and decimals to the type
 * and then decides whether OK is enabled. OK copies the editors back into FXField before closing;
 * the layer itself is not changed here. FUpdatingLimits keeps changes made by the code from
 * starting that round again.
 */
#include "ui/projectwindow/GisControlAttributesFrm.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Dialogs.h"
#include "ui/legend/GisSpinEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The limits of a field's width and decimals by its type.
struct TAttributesFieldLimits
{
  TGIS_FieldType Type;
  bool Sizable;       // width (and, for numbers, decimals) may be chosen
  bool Decimals;      // decimals may be chosen
  int MinWidth;
  int MaxWidth;
};

constexpr TAttributesFieldLimits AttributesFieldLimits[] = {
    {gisFieldTypeString, true, false, 1, 255},
    {gisFieldTypeNumber, true, true, 1, 19},
    {gisFieldTypeFloat, false, false, 8, 8},
    {gisFieldTypeBoolean, false, false, 1, 1},
    {gisFieldTypeDate, false, false, 8, 8},
};

const TAttributesFieldLimits &AttributesLimitsOf(int _type)
{
  for (const TAttributesFieldLimits &limits : AttributesFieldLimits)
    if (limits.Type == _type)
      return limits;
  // An index with no entry, such as the -1 of a combo box without a selection, gets the limits of
  // a string.
  return AttributesFieldLimits[0];
}

// The order must follow the values of TGIS_FieldType: ShowField uses the type as the combo box
// index, and btnOKClick turns the index back into a type.
constexpr TGIS_MessageId AttributesTypeNames[] = {
    GIS_RS_ATTRIBUTES_DLG_CMBTYPE_STRING, GIS_RS_ATTRIBUTES_DLG_CMBTYPE_NUMBER, GIS_RS_ATTRIBUTES_DLG_CMBTYPE_FLOAT,
    GIS_RS_ATTRIBUTES_DLG_CMBTYPE_BOOLEAN, GIS_RS_ATTRIBUTES_DLG_CMBTYPE_DATE,
};

} // namespace

TGIS_ControlAttributesFrm::TGIS_ControlAttributesFrm(QWidget *_parent)
    : TGIS_ControlDialog(_parent, QStringLiteral("GIS_ControlAttributesFrm")), FXField(std::make_unique<TGIS_FieldInfo>())
{
  lblName = new QLabel(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_LBLNAME), this);
  lblType = new QLabel(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_LBLTYPE), this);
  lblWidth = new QLabel(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_LBLWIDTH), this);
  lblDecimal = new QLabel(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_LBLDECIMAL), this);
  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  cmbType = new QComboBox(this);
  cmbType->setObjectName(QStringLiteral("cmbType"));
  for (const TGIS_MessageId name : AttributesTypeNames)
    cmbType->addItem(GisLocalizedText(name));
  edtWidth = new TGIS_SpinEdit(this);
  edtWidth->setObjectName(QStringLiteral("edtWidth"));
  edtDecimal = new TGIS_SpinEdit(this);
  edtDecimal->setObjectName(QStringLiteral("edtDecimal"));
  for (TGIS_SpinEdit *spin : {edtWidth, edtDecimal}) {
    spin->SetIncrement(1);
    spin->SetMaxVal(255);
  }
  lblName->setBuddy(edtName);
  lblType->setBuddy(cmbType);
  lblWidth->setBuddy(edtWidth);
  lblDecimal->setBuddy(edtDecimal);

  auto *form = new QFormLayout;
  form->addRow(lblName, edtName);
  form->addRow(lblType, cmbType);
  form->addRow(lblWidth, edtWidth);
  form->addRow(lblDecimal, edtDecimal);
  QDialogButtonBox *buttons = MakeStandardButtons();
  // OK runs its step first: the name made unique and the values kept, then the dialog closes.
  disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
  disconnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { btnCancelClick(); });
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  // Connected last: adding the first entry to the combo box already changes its index, and
  // fldChange would run before the dialog is filled.
  connect(edtName, &QLineEdit::textChanged, this, [this] { fldChange(); });
  connect(cmbType, &QComboBox::currentIndexChanged, this, [this] { fldChange(); });
  edtWidth->OnChange = [this](TGIS_SpinEdit *) { fldChange(); };
  edtDecimal->OnChange = [this](TGIS_SpinEdit *) { fldChange(); };
}

// Defined here because deleting FXField needs the complete TGIS_FieldInfo.
TGIS_ControlAttributesFrm::~TGIS_ControlAttributesFrm() = default;

// --- Showing ------------------------------------------------------------------------------------

int TGIS_ControlAttributesFrm::ShowAdd(TGIS_LayerVector *_layer, const TGIS_HelpEvent &_help)
{
  SetHelpHandler(_help);
  return ShowAdd(_layer);
}

int TGIS_ControlAttributesFrm::ShowAdd(TGIS_LayerVector *_layer)
{
  oMode = modeAdd;
  oLayer = _layer;
  if (!_layer)
    return 0;
  edtName->setEnabled(true);
  cmbType->setEnabled(true);
  // A new field starts as text 64 wide. If the proposed name is already taken, btnOKClick adds a
  // number to it.
  FXField->SetNewName(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_NEWFIELD));
  FXField->SetFieldType(gisFieldTypeString);
  FXField->SetNewWidth(64);
  FXField->SetNewDecimal(0);
  ShowField();
  setWindowTitle(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_ADD));
  return ShowModal() == QDialog::Accepted ? mrOk : mrCancel;
}

int TGIS_ControlAttributesFrm::ShowModify(TGIS_LayerVector *_layer, const QString &_name, const TGIS_HelpEvent &_help)
{
  SetHelpHandler(_help);
  return ShowModify(_layer, _name);
}

int TGIS_ControlAttributesFrm::ShowModify(TGIS_LayerVector *_layer, const QString &_name)
{
  oMode = modeModify;
  oLayer = _layer;
  if (!_layer)
    return 0;
  edtName->setEnabled(true);
  // The type of an existing field cannot be changed, only its name and, where the type allows,
  // width and decimals.
  cmbType->setEnabled(false);
  LoadField(_layer, _name);
  ShowField();
  setWindowTitle(Format(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_MODIFY), {_name}));
  return ShowModal() == QDialog::Accepted ? mrOk : mrCancel;
}

int TGIS_ControlAttributesFrm::ShowDelete(TGIS_LayerVector *_layer, const QString &_name, const TGIS_HelpEvent &_help)
{
  SetHelpHandler(_help);
  return ShowDelete(_layer, _name);
}

int TGIS_ControlAttributesFrm::ShowDelete(TGIS_LayerVector *_layer, const QString &_name)
{
  oMode = modeDelete;
  oLayer = _layer;
  if (!_layer)
    return 0;
  // Must come before ShowField: UpdateLimits takes a disabled name as the sign that width and
  // decimals are locked too.
  edtName->setEnabled(false);
  cmbType->setEnabled(false);
  LoadField(_layer, _name);
  ShowField();
  setWindowTitle(Format(GisLocalizedText(GIS_RS_ATTRIBUTES_DLG_DELETE), {_name}));
  return ShowModal() == QDialog::Accepted ? mrOk : mrCancel;
}

void TGIS_ControlAttributesFrm::LoadField(TGIS_LayerVector *_layer, const QString &_name)
{
  const int index = _layer ? _layer->FindField(_name) : -1;
  const TGIS_FieldInfo *field = index >= 0 ? _layer->FieldInfo(index) : nullptr;
  if (!field)
    return;
  if (field->FileFormat())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FIELDREADONLY), _name, 0);
  // FXField is a copy, so cancelling leaves the layer's field as it was. Both the plain and the
  // New values are taken over; the editors show the New ones.
  FXField->SetDeleted(field->Deleted());
  FXField->SetSaved(field->Saved());
  FXField->SetFieldType(field->FieldType());
  FXField->SetName(field->Name());
  FXField->SetWidth(field->Width());
  FXField->SetDecimal(field->Decimal());
  FXField->SetNewName(field->NewName());
  FXField->SetNewWidth(field->NewWidth());
  FXField->SetNewDecimal(field->NewDecimal());
  FXField->SetBinary(field->Binary());
  FXField->SetExportName(field->ExportName());
  FXField->SetHidden(field->Hidden());
  FXField->SetReadOnly(field->ReadOnly());
  FXField->SetFileFormat(field->FileFormat());
}

void TGIS_ControlAttributesFrm::ShowField()
{
  {
    // The stored values all go in before the type's limits apply to them (a width of 25 with
    // 20 decimals is first kept, then lowered to 19 and 17).
    FUpdatingLimits = true;
    // The blockers silence only the name and type. The spin edits report through OnChange, where
    // FUpdatingLimits makes fldChange return at once.
    const QSignalBlocker nameSignals(edtName);
    const QSignalBlocker typeSignals(cmbType);
    edtName->setText(FXField->NewName());
    cmbType->setCurrentIndex(int(FXField->FieldType()));
    edtWidth->SetMinVal(0);
    edtDecimal->SetMinVal(0);
    // The range is opened far enough for the stored value, up to 300 for a width of 300, so that
    // setting it does not cut it.
    edtWidth->SetMaxVal(std::max(255, FXField->NewWidth()));
    edtDecimal->SetMaxVal(std::max(255, FXField->NewDecimal()));
    edtWidth->SetValue(FXField->NewWidth());
    edtDecimal->SetValue(FXField->NewDecimal());
    // Cleared before fldChange below, which would otherwise return without applying the limits or
    // setting OK.
    FUpdatingLimits = false;
  }
  fldChange();
  UpdateLimits();
}

// --- Limits and checks --------------------------------------------------------------------------

void TGIS_ControlAttributesFrm::UpdateLimits()
{
  if (FUpdatingLimits)
    return;
  // Setting bounds and values can fire OnChange, which leads back here through fldChange; the flag
  // ends that loop.
  FUpdatingLimits = true;
  const TAttributesFieldLimits &limits = AttributesLimitsOf(cmbType->currentIndex());
  const bool editable = edtName->isEnabled();
  edtWidth->setEnabled(limits.Sizable && editable);
  edtDecimal->setEnabled(limits.Decimals && editable);
  edtWidth->SetMinVal(limits.MinWidth);
  edtWidth->SetMaxVal(limits.MaxWidth);
  if (!limits.Sizable)
    edtWidth->SetValue(limits.MinWidth);
  else if (limits.Type == gisFieldTypeNumber && edtWidth->Value() > limits.MaxWidth)
    edtWidth->SetValue(limits.MaxWidth);
  int maxDecimal = 0;
  // Decimals stay at least two below the width: width 10 allows 8, and width 1 allows 0 rather
  // than -1.
  if (limits.Decimals)
    maxDecimal = std::max(0, std::min(int(Round(edtWidth->Value())), limits.MaxWidth) - 2);
  edtDecimal->SetMinVal(0);
  edtDecimal->SetMaxVal(maxDecimal);
  // Narrowing a number pulls its decimals along: going from width 10 with 8 decimals to width 5
  // lowers them to 3.
  if (!limits.Decimals || edtDecimal->Value() > maxDecimal)
    edtDecimal->SetValue(limits.Decimals ? maxDecimal : 0);
  FUpdatingLimits = false;
}

void TGIS_ControlAttributesFrm::fldChange()
{
  if (FUpdatingLimits)
    return;
  UpdateLimits();
  btnOK->setEnabled(!edtName->text().trimmed().isEmpty() && edtWidth->Valid() && edtDecimal->Valid());
}

void TGIS_ControlAttributesFrm::btnOKClick()
{
  const QString trimmed = edtName->text().trimmed();
  QString name = trimmed;
  // A field keeping its name, ignoring case, would find itself in the layer, so only new or
  // changed names are checked. The number is added to the typed name each time: with Area and
  // Area_0 taken, the result is Area_1.
  if (oLayer && (oMode == modeAdd || QString::compare(name, FXField->NewName(), Qt::CaseInsensitive) != 0))
    for (int k = 0; oLayer->FindField(name) >= 0; ++k)
      name = Format(QStringLiteral("%s_%d"), {trimmed, k});
  FXField->SetNewName(name);
  FXField->SetFieldType(TGIS_FieldType(std::clamp(cmbType->currentIndex(), 0, int(gisFieldTypeDate))));
  FXField->SetNewWidth(int(Round(edtWidth->Value())));
  FXField->SetNewDecimal(int(Round(edtDecimal->Value())));
}

void TGIS_ControlAttributesFrm::OkPressed()
{
  // Enter comes here without going through the button, so its state is tested by hand. The values
  // are stored before accept, so that FXField is complete when ShowModal returns.
  if (!btnOK->isEnabled())
    return;
  btnOKClick();
  accept();
}

void TGIS_ControlAttributesFrm::btnCancelClick()
{
  if (btnCancel->isEnabled())
    reject();
}

void TGIS_ControlAttributesFrm::keyPressEvent(QKeyEvent *_event)
{
  // Esc, Enter and F1 do not reach the base class, so the dialog closes by key only through the
  // same checks as the buttons.
  switch (_event->key()) {
  case Qt::Key_Escape:
    btnCancelClick();
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    OkPressed();
    break;
  case Qt::Key_F1:
    if (HelpHandler())
      HelpHandler()(this, objectName());
    break;
  default:
    TGIS_ControlDialog::keyPressEvent(_event);
    return;
  }
  _event->accept();
}
