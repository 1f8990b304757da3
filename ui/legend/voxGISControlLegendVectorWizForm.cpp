// The rendering wizard's form: its three pages, the moves between them and the enabling of their
// controls. The analysis and the styles it makes are in ...VectorWizAnalysis.cpp.
#include "ui/legend/voxGISControlLegendVectorWizForm.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisSqlQuery.h"
#include "gis/vector/GisLayerVector.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace {

QRadioButton *MakeWizardRadio(QWidget *_parent, const char *_name, TGIS_MessageId _caption)
{
  auto *radio = new QRadioButton(GisLocalizedText(_caption), _parent);
  radio->setObjectName(QLatin1String(_name));
  return radio;
}

// Qt makes push buttons in a dialog auto-default, so Enter could press whichever has the focus.
// That is turned off here; BuildPages names Apply as the default, and keyPressEvent decides what
// Enter does on each page.
QPushButton *MakeWizardButton(QWidget *_parent, const char *_name, TGIS_MessageId _caption)
{
  auto *button = new QPushButton(GisLocalizedText(_caption), _parent);
  button->setObjectName(QLatin1String(_name));
  button->setAutoDefault(false);
  return button;
}

// The three value edits share these limits, close to the full range of a double, so the edits
// themselves put hardly any bound on a range.
TGIS_SpinEdit *MakeWizardValueEdit(QWidget *_parent, const char *_name)
{
  auto *edit = new TGIS_SpinEdit(_parent);
  edit->setObjectName(QLatin1String(_name));
  edit->SetMode(spinVALUE);
  edit->SetMinVal(-1e308);
  edit->SetMaxVal(1e308);
  edit->SetPrecision(20);
  return edit;
}

// A set keeps one bit per shape type, at the position of the type's enum value: a type numbered 3
// is tested with 1 << 3, which is 8.
bool WizardShapeSetHolds(TGIS_ShapeSet _set, TGIS_ShapeType _type)
{
  return (_set & (TGIS_ShapeSet(1) << unsigned(_type))) != 0;
}

} // namespace

// The generator behind RandomColor is seeded from the clock, so each form makes its own run of
// colours. OnError gets a default that shows the message, and a caller may replace it. BuildPages
// must run before ShowPage, which already uses the buttons and the page stack.
TvoxGISControlLegendVectorWizForm::TvoxGISControlLegendVectorWizForm(QWidget *_parent)
    : QDialog(_parent), FRandom(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()))
{
  setObjectName(QStringLiteral("voxGISControlLegendVectorWizForm"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(GisLocalizedText(GIS_RS_LEGEND_WIZARD_RENDER));
  OnError = [](const QString &_message) { voxAppHelper().ShowErrorMessage(_message); };
  BuildPages();
  ShowPage(0);
}

// The widgets are deleted by their Qt parents, so nothing has to be released by hand.
TvoxGISControlLegendVectorWizForm::~TvoxGISControlLegendVectorWizForm() = default;

void TvoxGISControlLegendVectorWizForm::BuildPages()
{
  stkPages = new QStackedWidget(this);
  stkPages->setObjectName(QStringLiteral("stkPages"));
  // The order of these calls fixes the page numbers that iPage, ShowPage and actNextPage rely on:
  // 0 formula, 1 analysis, 2 rendering. The stack becomes the parent of each panel, which is built
  // without one.
  stkPages->addWidget(BuildFormulaPanel());
  stkPages->addWidget(BuildAnalyzePanel());
  stkPages->addWidget(BuildRenderPanel());

  btnPreviousPage = MakeWizardButton(this, "btnPreviousPage", GIS_RS_BTN_PREVIOUS);
  btnNextPage = MakeWizardButton(this, "btnNextPage", GIS_RS_BTN_NEXT);
  btnApply = MakeWizardButton(this, "btnApply", GIS_RS_BTN_APPLY);
  btnApply->setDefault(true);
  btnCancel = MakeWizardButton(this, "btnCancel", GIS_RS_BTN_CANCEL);
  connect(btnPreviousPage, &QPushButton::clicked, this, [this] { actPreviousPage(); });
  connect(btnNextPage, &QPushButton::clicked, this, [this] { actNextPage(); });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnPreviousPage);
  buttons->addWidget(btnNextPage);
  buttons->addWidget(btnApply);
  buttons->addWidget(btnCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(stkPages, 1);
  layout->addLayout(buttons);

  // One update of the controls after every change.
  for (QRadioButton *radio : findChildren<QRadioButton *>())
    connect(radio, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  // findChildren searches the whole tree, so the pages must already be in the stack when these
  // loops run. A radio button or check box added later would need its own connection.
  for (QCheckBox *box : findChildren<QCheckBox *>())
    connect(box, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  for (TGIS_SpinEdit *edit : {edtAnalyzeMin, edtAnalyzeMax, edtAnalyzeAvg})
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  // The check only colours the text and notes the result in a property; Next stays available for a
  // formula shown in red, and AnalyzeFormula is what refuses it. Blank text counts as prepared, so
  // an empty box is not coloured.
  connect(cmbFormula, &QComboBox::currentTextChanged, this, [this](const QString &_text) {
    // A formula that does not prepare shows red.
    bool prepared = false;
    try {
      TGIS_SqlQuery query;
      prepared = _text.trimmed().isEmpty() || query.Prepare(_text) == -1;
    } catch (const std::exception &) {
      prepared = false;
    }
    // The line edit inside the combo box is given the same palette, so that the typed text changes
    // colour with its box.
    QPalette shown = cmbFormula->palette();
    shown.setColor(QPalette::Text, prepared ? palette().color(QPalette::Text) : QColor(Qt::red));
    cmbFormula->setPalette(shown);
    if (QLineEdit *edit = cmbFormula->lineEdit())
      edit->setPalette(shown);
    cmbFormula->setProperty("formulaValid", prepared);
    UpdateControls();
  });
  resize(460, 360);
}

QWidget *TvoxGISControlLegendVectorWizForm::BuildFormulaPanel()
{
  pnlFormula = new QWidget;
  pnlFormula->setObjectName(QStringLiteral("pnlFormula"));
  // The combo box comes before its label because the label is made with the control it belongs to.
  // The other panels keep to the same order.
  cmbFormula = MakeLegendFieldCombo(pnlFormula, "cmbFormula");
  lblFormula = MakeLegendLabel(pnlFormula, "lblFormula", GIS_RS_LEGEND_WIZARD_FORMULA, cmbFormula);
  auto *layout = new QVBoxLayout(pnlFormula);
  layout->addWidget(lblFormula);
  layout->addWidget(cmbFormula);
  layout->addStretch();
  return pnlFormula;
}

QWidget *TvoxGISControlLegendVectorWizForm::BuildAnalyzePanel()
{
  pnlAnalyze = new QWidget;
  pnlAnalyze->setObjectName(QStringLiteral("pnlAnalyze"));
  // Both radio buttons have the panel as their parent, which makes them one exclusive pair in Qt.
  // ShowAnalysis lifts that for a moment to clear them.
  rdbAnalyzeUnique = MakeWizardRadio(pnlAnalyze, "rdbAnalyzeUnique", GIS_RS_LEGEND_WIZARD_RDBUNIQUE);
  rdbAnalyzeContinous = MakeWizardRadio(pnlAnalyze, "rdbAnalyzeContinous", GIS_RS_LEGEND_WIZARD_RDBCONTINOUS);
  memAnalyzeUnique = new QPlainTextEdit(pnlAnalyze);
  memAnalyzeUnique->setObjectName(QStringLiteral("memAnalyzeUnique"));
  memAnalyzeUnique->setReadOnly(true);
  // Without wrapping, each value stays on one line of the box, however long it is.
  memAnalyzeUnique->setLineWrapMode(QPlainTextEdit::NoWrap);
  lblAnalyzeUnique = MakeLegendLabel(pnlAnalyze, "lblAnalyzeUnique", GIS_RS_LEGEND_WIZARD_LBLUNIQUE, memAnalyzeUnique);
  edtAnalyzeMin = MakeWizardValueEdit(pnlAnalyze, "edtAnalyzeMin");
  edtAnalyzeMax = MakeWizardValueEdit(pnlAnalyze, "edtAnalyzeMax");
  edtAnalyzeAvg = MakeWizardValueEdit(pnlAnalyze, "edtAnalyzeAvg");
  lblAnalyzeMin = MakeLegendLabel(pnlAnalyze, "lblAnalyzeMin", GIS_RS_LEGEND_WIZARD_LBLMIN, edtAnalyzeMin);
  lblAnalyzeMax = MakeLegendLabel(pnlAnalyze, "lblAnalyzeMax", GIS_RS_LEGEND_WIZARD_LBLMAX, edtAnalyzeMax);
  // This check box takes the place of a label for edtAnalyzeAvg, which UpdateControls shows only
  // while the box is checked.
  chkAnalyzeAvg = new QCheckBox(GisLocalizedText(GIS_RS_LEGEND_WIZARD_CHKAVG), pnlAnalyze);
  chkAnalyzeAvg->setObjectName(QStringLiteral("chkAnalyzeAvg"));
  chkAnalyzeLog = new QCheckBox(GisLocalizedText(GIS_RS_LEGEND_WIZARD_CHKLOG), pnlAnalyze);
  chkAnalyzeLog->setObjectName(QStringLiteral("chkAnalyzeLog"));

  auto *unique = new QVBoxLayout;
  unique->addWidget(rdbAnalyzeUnique);
  unique->addWidget(lblAnalyzeUnique);
  unique->addWidget(memAnalyzeUnique, 1);
  auto *continuous = new QGridLayout;
  continuous->addWidget(rdbAnalyzeContinous, 0, 0, 1, 2);
  continuous->addWidget(lblAnalyzeMin, 1, 0);
  continuous->addWidget(edtAnalyzeMin, 1, 1);
  continuous->addWidget(lblAnalyzeMax, 2, 0);
  continuous->addWidget(edtAnalyzeMax, 2, 1);
  continuous->addWidget(chkAnalyzeAvg, 3, 0);
  continuous->addWidget(edtAnalyzeAvg, 3, 1);
  continuous->addWidget(chkAnalyzeLog, 4, 0, 1, 2);
  // The empty row below the controls takes the spare height, so the rows above stay together at
  // the top.
  continuous->setRowStretch(5, 1);
  auto *layout = new QHBoxLayout(pnlAnalyze);
  layout->addLayout(unique, 1);
  layout->addLayout(continuous, 1);
  return pnlAnalyze;
}

QWidget *TvoxGISControlLegendVectorWizForm::BuildRenderPanel()
{
  pnlRender = new QWidget;
  pnlRender->setObjectName(QStringLiteral("pnlRender"));
  // Each group box is the parent of its own radio buttons, so the choice of feature and the choice
  // of property are exclusive separately. With one common parent, picking a line would uncheck the
  // colour.
  grpRenderFeature = new QGroupBox(GisLocalizedText(GIS_RS_LEGEND_WIZARD_GRPSHAPE), pnlRender);
  grpRenderFeature->setObjectName(QStringLiteral("grpRenderFeature"));
  rdbRenderMarker = MakeWizardRadio(grpRenderFeature, "rdbRenderMarker", GIS_RS_LEGEND_WIZARD_RDBMARKER);
  rdbRenderLine = MakeWizardRadio(grpRenderFeature, "rdbRenderLine", GIS_RS_LEGEND_WIZARD_RDBLINE);
  rdbRenderArea = MakeWizardRadio(grpRenderFeature, "rdbRenderArea", GIS_RS_LEGEND_WIZARD_RDBAREA);
  auto *features = new QVBoxLayout(grpRenderFeature);
  for (QRadioButton *radio : {rdbRenderMarker, rdbRenderLine, rdbRenderArea})
    features->addWidget(radio);
  features->addStretch();
  grpRenderValue = new QGroupBox(GisLocalizedText(GIS_RS_LEGEND_WIZARD_GRPVALUE), pnlRender);
  grpRenderValue->setObjectName(QStringLiteral("grpRenderValue"));
  rdbRenderSize = MakeWizardRadio(grpRenderValue, "rdbRenderSize", GIS_RS_LEGEND_WIZARD_RBDSIZE);
  rdbRenderOutlineWidth = MakeWizardRadio(grpRenderValue, "rdbRenderOutlineWidth", GIS_RS_LEGEND_WIZARD_OUTLINEWIDTH);
  rdbRenderColor = MakeWizardRadio(grpRenderValue, "rdbRenderColor", GIS_RS_LEGEND_WIZARD_RBDCOLOR);
  rdbRenderOutlineColor = MakeWizardRadio(grpRenderValue, "rdbRenderOutlineColor", GIS_RS_LEGEND_WIZARD_OUTLINECOLOR);
  // A property is chosen from the start; the feature is chosen later, in actNextPage, from the
  // shape type. The signals are not connected yet, so this does not reach UpdateControls before
  // the buttons exist.
  rdbRenderColor->setChecked(true);
  auto *values = new QVBoxLayout(grpRenderValue);
  for (QRadioButton *radio : {rdbRenderSize, rdbRenderOutlineWidth, rdbRenderColor, rdbRenderOutlineColor})
    values->addWidget(radio);
  values->addStretch();
  auto *layout = new QHBoxLayout(pnlRender);
  layout->addWidget(grpRenderFeature);
  layout->addWidget(grpRenderValue);
  return pnlRender;
}

// --- Opening ------------------------------------------------------------------------------------------

int TvoxGISControlLegendVectorWizForm::Execute(TGIS_LayerVector *_layer, TGIS_ShapeType _shapeType, TGIS_ParamsList *_params)
{
  Prepare(_layer, _shapeType, _params);
  return exec() == QDialog::Accepted ? 1 : 2;
}

void TvoxGISControlLegendVectorWizForm::Prepare(TGIS_LayerVector *_layer, TGIS_ShapeType _shapeType, TGIS_ParamsList *_params)
{
  objLayer = _layer;
  // An unknown shape type is replaced by the layer's default. With no layer it stays unknown, and
  // actNextPage then falls back to markers.
  oType = _shapeType == gisShapeTypeUnknown && _layer ? _layer->DefaultShapeType() : _shapeType;
  objParams = _params;
  // The list is filled from objLayer, so the layer has to be stored first. ShowPage then brings a
  // form that is used again back to its first page.
  FillFormulaList();
  ShowPage(0);
}

void TvoxGISControlLegendVectorWizForm::FillFormulaList()
{
  // Blocking keeps the formula check and UpdateControls from running at each step of the refill.
  // Next is therefore out of date until the caller updates the controls, as Prepare does through
  // ShowPage.
  const QSignalBlocker blocker(cmbFormula);
  cmbFormula->clear();
  // Virtual fields come before the layer's own, so the first entry, preselected below, is a
  // virtual field whenever there is one.
  cmbFormula->addItems(LegendVirtualFieldNames() + LegendQueryFieldNames(objLayer));
  cmbFormula->setCurrentIndex(0);
  cmbFormula->setPalette(QPalette());
}

// --- Pages --------------------------------------------------------------------------------------------

void TvoxGISControlLegendVectorWizForm::ShowPage(int _page)
{
  // iPage must be set before UpdateControls, which uses it to pick the controls to adjust.
  iPage = _page;
  stkPages->setCurrentIndex(_page);
  btnNextPage->setVisible(_page < 2);
  btnApply->setVisible(_page == 2);
  UpdateControls();
}

// Each page is checked on the way forward only. Leaving the formula page runs the analysis anew
// each time, even for an unchanged formula, and overwrites edited bounds and the chosen way to
// render.
void TvoxGISControlLegendVectorWizForm::actNextPage()
{
  switch (iPage) {
  case 0:
    if (cmbFormula->currentText().trimmed().isEmpty())
      return;
    try {
      AnalyzeFormula();
    } catch (const std::exception &error) {
      // The wizard stays on the formula page after a failure, so the reader can correct the text
      // and try again.
      if (OnError)
        OnError(QString::fromUtf8(error.what()));
      return;
    }
    ShowPage(1);
    break;
  case 1:
    // An empty bound stops the move with no message. The average is asked for only when its box is
    // checked.
    if (edtAnalyzeMin->text().isEmpty() || edtAnalyzeMax->text().isEmpty() ||
        (chkAnalyzeAvg->isChecked() && edtAnalyzeAvg->text().isEmpty()))
      return;
    // The feature is preset from the shape type on each move to the last page, which replaces a
    // choice made there earlier. Arcs give a line, polygons an area, and anything else a marker.
    switch (oType) {
    case gisShapeTypeArc: rdbRenderLine->setChecked(true); break;
    case gisShapeTypePolygon: rdbRenderArea->setChecked(true); break;
    default: rdbRenderMarker->setChecked(true); break;
    }
    ShowPage(2);
    break;
  default: break;
  }
}

// Going back repeats no work: from the last page the analysis page is found as it was left.
void TvoxGISControlLegendVectorWizForm::actPreviousPage()
{
  if (iPage > 0)
    ShowPage(iPage - 1);
}

// Execute answers 2 after this. Nothing has to be undone, since only btnApplyClick writes to the
// caller's list.
void TvoxGISControlLegendVectorWizForm::btnCancelClick()
{
  done(QDialog::Rejected);
}

// Enter is handled here and not passed on, so it moves through the pages instead of reaching
// QDialog's own default-button handling. With Next disabled it does nothing. Escape takes the same
// path as the Cancel button.
void TvoxGISControlLegendVectorWizForm::keyPressEvent(QKeyEvent *_event)
{
  switch (_event->key()) {
  case Qt::Key_Escape: btnCancelClick(); return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // On the last page Apply stands where Next was.
    if (iPage == 2)
      btnApplyClick();
    else if (btnNextPage->isEnabled())
      actNextPage();
    return;
  default: break;
  }
  QDialog::keyPressEvent(_event);
}

// Works out the state of the controls from the current page and choices, so it can be called at
// any time and as often as needed. It changes only visibility and enabling, never a checked state
// or a text, and so cannot trigger itself through the signals connected in BuildPages.
void TvoxGISControlLegendVectorWizForm::UpdateControls()
{
  btnPreviousPage->setEnabled(iPage > 0);
  // The same blank test as in actNextPage; on the later pages Next is not held back here.
  btnNextPage->setEnabled(iPage != 0 || !cmbFormula->currentText().trimmed().isEmpty());
  if (iPage == 1) {
    // Whether a radio button is enabled decides if its controls are shown, and whether it is
    // checked decides if they can be used. Texts therefore hide the range controls, while numbers
    // rendered as unique values show them greyed.
    const bool uniqueOn = rdbAnalyzeUnique->isEnabled();
    const bool continuousOn = rdbAnalyzeContinous->isEnabled();
    const bool unique = rdbAnalyzeUnique->isChecked();
    const bool continuous = rdbAnalyzeContinous->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{lblAnalyzeUnique, memAnalyzeUnique}) {
      control->setVisible(uniqueOn);
      control->setEnabled(unique);
    }
    for (QWidget *control :
         std::initializer_list<QWidget *>{lblAnalyzeMin, edtAnalyzeMin, lblAnalyzeMax, edtAnalyzeMax, chkAnalyzeAvg, chkAnalyzeLog}) {
      control->setVisible(continuousOn);
      control->setEnabled(continuous);
    }
    edtAnalyzeAvg->setVisible(chkAnalyzeAvg->isChecked());
    edtAnalyzeAvg->setEnabled(continuous);
  }
  if (iPage == 2) {
    // Without a layer the set is empty and all three features are disabled.
    const TGIS_ShapeSet shapes = objLayer ? objLayer->SupportedShapes() : 0;
    // Points and multipoints are both drawn with markers, so either one is enough.
    rdbRenderMarker->setEnabled(WizardShapeSetHolds(shapes, gisShapeTypePoint) ||
                                WizardShapeSetHolds(shapes, gisShapeTypeMultiPoint));
    rdbRenderLine->setEnabled(WizardShapeSetHolds(shapes, gisShapeTypeArc));
    rdbRenderArea->setEnabled(WizardShapeSetHolds(shapes, gisShapeTypePolygon));
    // Areas have no size to set, as in WizardStyleSection. Disabling the button does not uncheck
    // it, so a size chosen before switching to areas stays selected.
    rdbRenderSize->setEnabled(rdbRenderMarker->isChecked() || rdbRenderLine->isChecked());
  }
}
