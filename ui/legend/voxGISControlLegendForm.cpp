/*
 * Runs the modal dialog that edits a layer's general values and its list of parameter sections.
 * Prepare takes the layer's values into the form's own members and list, and the pages edit only
 * those until OK or Apply sends them back through WriteToLayer. The selected row of the section
 * list decides which section pParams, pParamsVec and pParamsPix point at, and the style pages read
 * and write through these pointers. Filling controls runs inside a counted update block, so the
 * signals it causes do not come back as edits. The buttons first wait for the preview timer and
 * any running redraw, so a write does not overlap one.
 */
#include "ui/legend/voxGISControlLegendForm.h"

#include "app/voxAppHelper.h"
#include "platform/rtl/Exception.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisSqlQuery.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisJoinTable.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisQueryFieldName.h"
#include "gis/viewer/GisViewer.h"
#include "ui/legend/GisControlLegendGridWiz.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxGISControlLegendVectorWizForm.h"
#include "ui/legend/voxLegendStyleControls.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Auto-default is switched off because push buttons in a QDialog have it on, and Enter would then
// press whichever button had the focus. Enter is handled in keyPressEvent instead.
QPushButton *MakeLegendFormButton(QWidget *_parent, const QString &_caption, const char *_name)
{
  auto *button = new QPushButton(_caption, _parent);
  button->setObjectName(QLatin1String(_name));
  button->setAutoDefault(false);
  return button;
}

// A set keeps one bit per shape type, at the position of the type's enum value: a type of value 3
// is tested with 1 << 3 = 8.
bool ShapeSetHolds(TGIS_ShapeSet _set, TGIS_ShapeType _type)
{
  return (_set & (TGIS_ShapeSet(1) << unsigned(_type))) != 0;
}

} // namespace

// BuildFrame has to come first: it creates the widgets that the rest of the constructor uses,
// btnWizard among them.
TvoxGISControlLegendForm::TvoxGISControlLegendForm(QWidget *_parent)
    : QDialog(_parent), objParamsList(std::make_unique<TGIS_ParamsList>())
{
  setObjectName(QStringLiteral("voxGISControlLegendForm"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The default warning is a modal message box. It is a replaceable callback, and the places that
  // call it check it for being empty first.
  OnWarning = [this](const QString &_message) { QMessageBox::warning(this, windowTitle(), _message); };
  BuildFrame();
  actLayerSetup();
  actSectionSetup();
  act3DSetup();
  actRendererSetup();
  actLineSetup();
  actAreaSetup();
  actMarkerSetup();
  actLabelSetup();
  actChartSetup();
  actPixelSetup();
  actGridSetup();
  RegisterStyleSamples();
  RegisterRasterSamples();
  // Stays hidden until ShowTabsForLayer knows whether the layer has a wizard.
  btnWizard->hide();
}

TvoxGISControlLegendForm::~TvoxGISControlLegendForm() = default;

void TvoxGISControlLegendForm::BuildFrame()
{
  pagMain = new QTabWidget(this);
  pagMain->setObjectName(QStringLiteral("pagMain"));
  // The tabs of the main page control in their order, each with its caption and the page it holds.
  struct TFormTab
  {
    // Member pointers let one table both build a page and store it in its own field, so a new tab
    // needs only one more row here.
    QWidget *TvoxGISControlLegendForm::*Tab;
    const char *Name;
    TGIS_MessageId Caption;
    QWidget *(TvoxGISControlLegendForm::*Build)();
  };
  using F = TvoxGISControlLegendForm;
  static const TFormTab Tabs[] = {
      {&F::tabLayer, "tabLayer", GIS_RS_LEGEND_PAG_LAYER, &F::BuildLayerPage},
      {&F::tabSection, "tabSection", GIS_RS_LEGEND_PAG_SECTION, &F::BuildSectionPage},
      {&F::tabRenderer, "tabRenderer", GIS_RS_LEGEND_PAG_RENDERER, &F::BuildRendererPage},
      {&F::tabLine, "tabLine", GIS_RS_LEGEND_PAG_LINE, &F::BuildLinePage},
      {&F::tabArea, "tabArea", GIS_RS_LEGEND_PAG_AREA, &F::BuildAreaPage},
      {&F::tabMarker, "tabMarker", GIS_RS_LEGEND_PAG_MARKER, &F::BuildMarkerPage},
      {&F::tabLabel, "tabLabel", GIS_RS_LEGEND_PAG_LABEL, &F::BuildLabelPage},
      {&F::tabChart, "tabChart", GIS_RS_LEGEND_PAG_CHART, &F::BuildChartPage},
      {&F::tabPixel, "tabPixel", GIS_RS_LEGEND_PAG_PIXEL, &F::BuildPixelPage},
      {&F::tabGrid, "tabGrid", GIS_RS_LEGEND_PAG_GRID, &F::BuildGridPage},
      {&F::tab3D, "tab3D", GIS_RS_LEGEND_PAG_3D, &F::Build3DPage},
  };
  // The field is filled after its builder returns, so a builder cannot yet use the tab pointer of
  // its own page or of a later one.
  for (const TFormTab &entry : Tabs) {
    QWidget *tab = (this->*entry.Build)();
    tab->setObjectName(QLatin1String(entry.Name));
    this->*entry.Tab = tab;
    pagMain->addTab(tab, GisLocalizedText(entry.Caption));
  }
  pagMain->setCurrentWidget(tabLayer);
  // Connected only once the tabs are in: adding the first tab already emits currentChanged, and
  // the section list and its buttons do not exist at that point.
  connect(pagMain, &QTabWidget::currentChanged, this, [this] { pagMainChange(); });

  lstParams = new QListWidget(this);
  lstParams->setObjectName(QStringLiteral("lstParams"));
  connect(lstParams, &QListWidget::currentRowChanged, this, [this] {
    // While the list is being refilled the row changes several times. Those changes are ignored
    // here, and actParamsListUpdate calls lstParamsClick once at the end.
    if (iBlockUpdates == 0)
      lstParamsClick();
  });
  connect(lstParams, &QListWidget::itemDoubleClicked, this, [this] { pagMain->setCurrentWidget(tabSection); });
  btnAdd = MakeLegendFormButton(this, QStringLiteral("+"), "btnAdd");
  btnDelete = MakeLegendFormButton(this, QStringLiteral("-"), "btnDelete");
  btnClear = MakeLegendFormButton(this, QStringLiteral("x"), "btnClear");
  btnWizard = MakeLegendFormButton(this, GisLocalizedText(GIS_RS_BTN_WIZARD), "btnWizard");
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
  connect(btnWizard, &QPushButton::clicked, this, [this] { btnWizardClick(); });
  chkLayerIgnoreShapeParams = new QCheckBox(GisLocalizedText(GIS_RS_LEGEND_PRM_IGNORESHAPEPARAMS), this);
  chkLayerIgnoreShapeParams->setObjectName(QStringLiteral("chkLayerIgnoreShapeParams"));
  // Uses clicked and not toggled, so a setChecked from the code does not count as the user's
  // choice.
  connect(chkLayerIgnoreShapeParams, &QCheckBox::clicked, this, [this] { actLayerUpdate(); });

  gisPreview = new TGIS_ViewerWnd(this);
  gisPreview->setObjectName(QStringLiteral("gisPreview"));
  gisPreview->SetBorderStyle(gisBorderNone);
  // A disabled viewer takes no mouse or keyboard input, so the preview cannot be panned or zoomed.
  gisPreview->setEnabled(false);
  gisPreview->setFixedSize(120, 120);
  gisPreview->hide();
  tmrUpdate = new QTimer(this);
  tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
  tmrUpdate->setInterval(500);
  // The timer repeats until it is stopped, and WaitForPreview loops for as long as it is active.
  // Whatever handles the tick therefore has to stop it in the end.
  tmrUpdate->setSingleShot(false);
  connect(tmrUpdate, &QTimer::timeout, this, [this] { PreviewTimerFired(); });

  btnOK = MakeLegendFormButton(this, GisLocalizedText(GIS_RS_BTN_OK), "btnOK");
  btnCancel = MakeLegendFormButton(this, GisLocalizedText(GIS_RS_BTN_CANCEL), "btnCancel");
  btnApply = MakeLegendFormButton(this, GisLocalizedText(GIS_RS_BTN_APPLY), "btnApply");
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  dlgColor = new QColorDialog(this);
  dlgColor->setObjectName(QStringLiteral("dlgColor"));
  dlgColor->setOption(QColorDialog::DontUseNativeDialog);
  dlgFont = new QFontDialog(this);
  dlgFont->setObjectName(QStringLiteral("dlgFont"));
  dlgFont->setOption(QFontDialog::DontUseNativeDialog);

  auto *listButtons = new QHBoxLayout;
  listButtons->addWidget(btnAdd);
  listButtons->addWidget(btnDelete);
  listButtons->addWidget(btnClear);
  listButtons->addStretch();
  auto *side = new QVBoxLayout;
  side->addWidget(lstParams, 1);
  side->addLayout(listButtons);
  side->addWidget(chkLayerIgnoreShapeParams);
  side->addWidget(gisPreview, 0, Qt::AlignHCenter);
  side->addWidget(btnWizard);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnOK);
  bottom->addWidget(btnCancel);
  bottom->addWidget(btnApply);
  auto *layout = new QGridLayout(this);
  layout->addWidget(pagMain, 0, 0);
  layout->addLayout(side, 0, 1);
  layout->addLayout(bottom, 1, 0, 1, 2);
  layout->setColumnStretch(0, 1);
  resize(680, 460);
}

bool TvoxGISControlLegendForm::IsVectorLayer() const
{
  return dynamic_cast<TGIS_LayerVector *>(objLayer) != nullptr;
}

// True while controls are being filled, or while no section is selected and there is nothing to
// write to. Blocks nest, so one read inside another stays blocked until the outer one ends.
bool TvoxGISControlLegendForm::IsUpdateBlocked() const
{
  return iBlockUpdates >= 1 || !pParams;
}

// Releases its block before calling _update, so the update may write unless an outer block is
// still open. When _read throws, the block is released and _update is not called.
void TvoxGISControlLegendForm::ReadWithBlock(const std::function<void()> &_read, const std::function<void()> &_update)
{
  BeginUpdateBlock();
  try {
    _read();
  } catch (...) {
    EndUpdateBlock();
    throw;
  }
  EndUpdateBlock();
  _update();
}

// Unlike ReadWithBlock, the update runs inside the block. An update built on UpdateStylePage then
// skips its write step and only sets which controls are enabled, so showing a section does not
// change it.
void TvoxGISControlLegendForm::ReadStylePage(const TStylePageStep &_show, void (TvoxGISControlLegendForm::*_update)())
{
  if (!pParamsVec)
    return;
  BeginUpdateBlock();
  _show(*pParamsVec);
  (this->*_update)();
  EndUpdateBlock();
}

void TvoxGISControlLegendForm::UpdateStylePage(const TStylePageStep &_write, const TStylePageStep &_enable)
{
  if (!pParamsVec)
    return;
  // Writing depends on the block, but enabling does not: the enabled state must follow the values
  // both after an edit and after a read.
  if (!IsUpdateBlocked())
    _write(*pParamsVec);
  _enable(*pParamsVec);
  // Comes after the write, so that the preview and the serial check in
  // actLayerIgnoreShapeParamsUpdate both see the new values.
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}

// --- Opening ------------------------------------------------------------------------------------

int TvoxGISControlLegendForm::Execute(TGIS_LayerAbstract *_layer, TvoxGISControlLegend *_legend)
{
  if (!_layer)
    throw Exception(QStringLiteral("Missing layer!"));
  // Prepare has already reported its failure, so the caller gets the same 2 as for a cancelled
  // dialog.
  if (!Prepare(_layer, _legend))
    return 2;
  const int result = exec();
  return result == QDialog::Accepted ? 1 : 2;
}

// Returns false after logging and showing the error of a failed load; only a missing layer is
// thrown to the caller. It may run again on the same form, so it resets what an earlier layer left
// behind.
bool TvoxGISControlLegendForm::Prepare(TGIS_LayerAbstract *_layer, TvoxGISControlLegend *_legend)
{
  if (!_layer)
    throw Exception(QStringLiteral("Missing layer!"));
  objLayer = _layer;
  objLegend = _legend;
  try {
    // Needs objLayer, which is why the layer is stored before anything else is read.
    FillFieldLists();
    QString format;
    if (IsVectorLayer())
      format = GisLocalizedText(GIS_RS_LEGEND_DLGVECTOR);
    else if (dynamic_cast<TGIS_LayerPixel *>(_layer))
      format = GisLocalizedText(GIS_RS_LEGEND_DLGPIXEL);
    else
      format = GisLocalizedText(GIS_RS_GENERAL_ALLPROJECT) + QStringLiteral(": %s");
    // The caption replaces the %s of the localized title; the fallback title gets its %s appended
    // just above.
    setWindowTitle(QString(format).replace(QStringLiteral("%s"), _layer->Caption()));
    ShowTabsForLayer();

    // These point into the list that is about to be overwritten. While pParams is null,
    // IsUpdateBlocked holds, so no page writes before lstParamsClick picks a section.
    pParams = nullptr;
    pParamsVec = nullptr;
    pParamsPix = nullptr;
    objParamsList->Assign(*_layer->ParamsList());
    // Taken right after the fill, so that loading the list is not mistaken for an edit when
    // actParamsListUpdate below compares serials.
    iParamsListSerial = objParamsList->Serial();
    sCaption = _layer->Caption();
    bCachedPaint = _layer->CachedPaint();
    bIncrementalPaint = _layer->IncrementalPaint();
    bLabelsOnTop = _layer->LabelsOnTop();
    iTransparency = _layer->Transparency();
    iAddition = _layer->Addition();
    sComments = _layer->Comments();
    iCodePage = _layer->CodePage();
    iOutCodePage = _layer->OutCodePage();
    if (auto *vector = dynamic_cast<TGIS_LayerVector *>(_layer))
      bIgnoreShapeParams = vector->IgnoreShapeParams();

    pagMainChange();
    actParamsListUpdate();
    actLayerRead();
  } catch (const std::exception &error) {
    const QString message = QString::fromUtf8(error.what());
    voxAppHelper().LogWarningMessage(message);
    if (OnWarning)
      OnWarning(message);
    // Without a layer WriteToLayer refuses to run, so a half-loaded form cannot write anything.
    objLayer = nullptr;
    pParams = nullptr;
    pParamsVec = nullptr;
    pParamsPix = nullptr;
    return false;
  }
  return true;
}

// The field buttons get only the query field names, while the combo boxes get the virtual names in
// front of them. A layer that is not a vector one is passed on as null.
void TvoxGISControlLegendForm::FillFieldLists()
{
  FButtonFields = LegendQueryFieldNames(dynamic_cast<TGIS_LayerVector *>(objLayer));
  FComboFields = LegendVirtualFieldNames() + FButtonFields;
  QList<QComboBox *> combos{cmbSectionQuery,     cmbRendererExpression, cmbLineSmartField, cmbAreaSmartField,
                            cmbMarkerSmartField, cmbLabelField,         cmbLabelSmartField};
  for (QComboBox *combo : cmbChartValue)
    combos << combo;
  for (QComboBox *combo : combos) {
    // Clearing a combo box also drops its text, so the typed expression is kept and put back, even
    // when it is not one of the new items.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(FComboFields);
    combo->setEditText(text);
  }
  for (TGIS_FieldButton *button : LegendWidgetsOf<TGIS_FieldButton>(this))
    button->FieldsList = FButtonFields;
}

// The section and 3D tabs are not switched here. A pixel layer shows either the grid tab or the
// pixel tab, not both, and a layer that is neither vector nor pixel has no style tabs.
void TvoxGISControlLegendForm::ShowTabsForLayer()
{
  auto show = [this](QWidget *_tab, bool _shown) { pagMain->setTabVisible(pagMain->indexOf(_tab), _shown); };
  auto *vector = dynamic_cast<TGIS_LayerVector *>(objLayer);
  auto *pixel = dynamic_cast<TGIS_LayerPixel *>(objLayer);
  const bool grid = pixel && pixel->IsGridImage();
  const TGIS_ShapeSet shapes = vector ? vector->SupportedShapes() : 0;
  show(tabRenderer, vector);
  show(tabLine, vector && ShapeSetHolds(shapes, gisShapeTypeArc));
  show(tabArea, vector && (ShapeSetHolds(shapes, gisShapeTypePolygon) || ShapeSetHolds(shapes, gisShapeTypeMultiPatch)));
  show(tabMarker, vector && (ShapeSetHolds(shapes, gisShapeTypePoint) || ShapeSetHolds(shapes, gisShapeTypeMultiPoint)));
  show(tabLabel, vector);
  show(tabChart, vector);
  show(tabPixel, pixel && !grid);
  show(tabGrid, grid);
  btnWizard->setVisible(vector || grid);
  QWidget *first = tabLayer;
  if (vector) {
    switch (vector->DefaultShapeType()) {
    case gisShapeTypePoint:
    case gisShapeTypeMultiPoint: first = tabMarker; break;
    case gisShapeTypeArc: first = tabLine; break;
    case gisShapeTypePolygon:
    case gisShapeTypeMultiPatch: first = tabArea; break;
    default: break;
    }
    // The default shape type may be missing from the supported shapes, which leaves its tab
    // hidden. The layer page is opened instead.
    if (!pagMain->isTabVisible(pagMain->indexOf(first)))
      first = tabLayer;
  } else if (pixel) {
    first = grid ? tabGrid : tabPixel;
  }
  // Silences the form's own handler only; Prepare calls pagMainChange itself once the layer's
  // values are loaded.
  const QSignalBlocker blocker(pagMain);
  pagMain->setCurrentWidget(first);
}

// --- The section list -------------------------------------------------------------------------------

QString TvoxGISControlLegendForm::ScaleToText(double _scale)
{
  // Zero and huge values stand for no limit and give an empty text, which SectionListText takes as
  // an open end.
  if (_scale == 0 || _scale > 1e300)
    return QString();
  // From 1 upwards the scale reads as an enlargement, 5 giving "5:1"; below 1 it is inverted,
  // 0.0001 giving "1:10000". The numbers are rounded to whole ones.
  if (_scale >= 1)
    return QString::asprintf("%.0f:1", _scale);
  return QString::asprintf("1:%.0f", 1 / _scale);
}

QString TvoxGISControlLegendForm::SectionListText(bool _visible, const QString &_minText, const QString &_maxText,
                                                  const QString &_renderExpression, const QString &_query)
{
  QString text = GisLocalizedText(_visible ? GIS_RS_LEGEND_SEC_VISIBLE : GIS_RS_LEGEND_SEC_HIDDEN);
  // One limit is enough to show the range, and the open end stays blank: with only a maximum of
  // 1:1000 it reads "[ ..1:1000 ]".
  if (!_minText.isEmpty() || !_maxText.isEmpty())
    text += QStringLiteral(" %1[ %2..%3 ]").arg(GisLocalizedText(GIS_RS_LEGEND_SEC_SCALE), _minText, _maxText);
  // Passing both strings to one arg call replaces the places in a single pass, so a %1 or %2
  // inside the query stays as typed.
  if (!_query.isEmpty())
    text += QStringLiteral(" %1[ %2 ]").arg(GisLocalizedText(GIS_RS_LEGEND_SEC_QUERY), _query);
  if (!_renderExpression.isEmpty())
    text += QStringLiteral(" %1[ %2 ]").arg(GisLocalizedText(GIS_RS_LEGEND_SEC_RENDERER), _renderExpression);
  return text;
}

// Scale limits win over zoom limits. Zoom limits are converted only when there are no scale limits
// and the layer has a viewer to take the current ratio from; otherwise the section's own scales
// are returned.
void TvoxGISControlLegendForm::SectionScales(const TGIS_ParamsSection &_section, double &_min, double &_max) const
{
  _min = _section.MinScale();
  _max = _section.MaxScale();
  const bool noScaleLimits = _section.MinScale() == 0 && _section.MaxScale() > 8.5e307;
  const bool zoomLimits = _section.MinZoom() != 0 || _section.MaxZoom() < 8.5e307;
  TGIS_Viewer *viewer = objLayer ? objLayer->Viewer() : nullptr;
  if (!noScaleLimits || !zoomLimits || !viewer)
    return;
  const double scale = viewer->ScaleAsFloat();
  // Converts by proportion to the current view: at scale 0.001 and ZoomEx 4, a zoom of 2 gives 2 *
  // 0.001 / 4 = 0.0005, shown as 1:2000. Negative zooms are measured against Zoom with the sign
  // dropped. A viewer at zoom 0 gives 0, which shows as no limit.
  auto toScale = [&](double _zoom) {
    if (_zoom >= 0)
      return viewer->ZoomEx() != 0 ? _zoom * scale / viewer->ZoomEx() : 0.0;
    return viewer->Zoom() != 0 ? -_zoom * scale / viewer->Zoom() : 0.0;
  };
  _min = _section.MinZoom() != 0 ? toScale(_section.MinZoom()) : 0;
  // Without a maximum zoom the section's MaxScale is kept. It is above 8.5e307 on this path, so
  // the text stays blank.
  _max = _section.MaxZoom() < 8.5e307 ? toScale(_section.MaxZoom()) : _section.MaxScale();
}

void TvoxGISControlLegendForm::actParamsListUpdate()
{
  const bool vector = IsVectorLayer();
  // Clearing, adding and selecting rows all change the current row. The block keeps lstParamsClick
  // from running on a half-filled list.
  BeginUpdateBlock();
  lstParams->clear();
  for (int32_t i = 0; i < objParamsList->Count(); ++i) {
    TGIS_ParamsSection *section = objParamsList->GetItem(i);
    double minScale = 0;
    double maxScale = 0;
    SectionScales(*section, minScale, maxScale);
    auto *vectorSection = vector ? dynamic_cast<TGIS_ParamsSectionVector *>(section) : nullptr;
    lstParams->addItem(SectionListText(section->Visible(), ScaleToText(minScale), ScaleToText(maxScale),
                                       vectorSection ? vectorSection->Render()->Expression() : QString(),
                                       vectorSection ? vectorSection->Query() : QString()));
  }
  // The row comes from the list's own selection, so whoever wants another row must set that first,
  // as SelectRow does.
  lstParams->setCurrentRow(objParamsList->Selected());
  EndUpdateBlock();
  lstParamsClick();
  actLayerIgnoreShapeParamsUpdate();
}

void TvoxGISControlLegendForm::lstParamsClick()
{
  const int row = lstParams->currentRow();
  if (row < 0 || row >= objParamsList->Count())
    return;
  // The first section has to stay, so the button is off on row 0; btnDeleteClick checks the same
  // again.
  btnDelete->setEnabled(row > 0);
  BeginUpdateBlock();
  try {
    objParamsList->SetSelected(row);
    // The three pointers must be set before the reads below, which fill the pages from them. The
    // vector and pixel ones are null when the layer is of another kind.
    pParams = objParamsList->GetItem(row);
    pParamsVec = IsVectorLayer() ? dynamic_cast<TGIS_ParamsSectionVector *>(pParams) : nullptr;
    pParamsPix = dynamic_cast<TGIS_LayerPixel *>(objLayer) ? dynamic_cast<TGIS_ParamsSectionPixel *>(pParams) : nullptr;
    actSectionRead();
    actRendererRead();
    actLineRead();
    actAreaRead();
    actMarkerRead();
    actLabelRead();
    actChartRead();
    actPixelRead();
    actGridRead();
    act3DRead();
  } catch (...) {
    // An unbalanced counter would leave the form blocked for good, with no edit reaching a
    // section, so it is released on failure too.
    EndUpdateBlock();
    throw;
  }
  EndUpdateBlock();
}

void TvoxGISControlLegendForm::SelectRow(int _row)
{
  objParamsList->SetSelected(_row);
  actParamsListUpdate();
}

void TvoxGISControlLegendForm::btnAddClick()
{
  objParamsList->Add();
  actParamsListUpdate();
}

void TvoxGISControlLegendForm::btnDeleteClick()
{
  if (lstParams->count() < 2)
    return;
  const int row = lstParams->currentRow();
  if (row <= 0)
    return;
  objParamsList->SetSelected(row);
  objParamsList->Delete();
  // The row that moved up is selected, or the new last one. With three sections, deleting row 2
  // leaves two and selects min(2, 1) = 1; deleting row 1 also selects 1, the former row 2.
  SelectRow(std::min(row, objParamsList->Count() - 1));
}

void TvoxGISControlLegendForm::btnClearClick()
{
  objParamsList->ClearAndSetDefaults();
  // Going through SelectRow takes the rows, the section pointers and the pages anew from the reset
  // list.
  SelectRow(0);
}

int32_t TvoxGISControlLegendForm::WizardUniqueLimit() const
{
  // A form opened without a legend has no dialog options to ask, so the wizard's own defaults
  // apply.
  return objLegend ? objLegend->OptionsDialog().VectorWizardUniqueLimit : TvoxGISControlLegendVectorWizForm::DefaultUniqueLimit;
}

int32_t TvoxGISControlLegendForm::WizardUniqueSearchLimit() const
{
  return objLegend ? objLegend->OptionsDialog().VectorWizardUniqueSearchLimit
                   : TvoxGISControlLegendVectorWizForm::DefaultUniqueSearchLimit;
}

void TvoxGISControlLegendForm::btnWizardClick()
{
  auto *vector = dynamic_cast<TGIS_LayerVector *>(objLayer);
  if (!vector) {
    RunGridWizard();
    return;
  }
  TvoxGISControlLegendVectorWizForm wizard(this);
  wizard.iUniqueLimit = WizardUniqueLimit();
  wizard.iUniqueSearchLimit = WizardUniqueSearchLimit();
  // The open page tells the wizard which shape type to style; from any page other than marker,
  // line and area the type stays unknown.
  TGIS_ShapeType type = gisShapeTypeUnknown;
  if (pagMain->currentWidget() == tabMarker)
    type = gisShapeTypePoint;
  else if (pagMain->currentWidget() == tabLine)
    type = gisShapeTypeArc;
  else if (pagMain->currentWidget() == tabArea)
    type = gisShapeTypePolygon;
  // The wizard works on the form's list and not on the layer's, so its result still waits for OK
  // or Apply.
  wizard.Prepare(vector, type, objParamsList.get());
  if (OnWizardShow)
    OnWizardShow(wizard);
  if (wizard.exec() != QDialog::Accepted)
    return;
  pagMainChange();
  actParamsListUpdate();
}

void TvoxGISControlLegendForm::RunGridWizard()
{
  auto *pixel = dynamic_cast<TGIS_LayerPixel *>(objLayer);
  // The grid wizard works on one section, so it also needs one to be selected.
  if (!pixel || !pixel->IsGridImage() || !pParamsPix)
    return;
  TGIS_ControlLegendGridWiz wizard(this);
  wizard.Prepare(pixel, pParamsPix);
  if (OnGridWizardShow)
    OnGridWizardShow(wizard);
  if (wizard.ShowModal() != QDialog::Accepted)
    return;
  pagMainChange();
  // Only the grid page is read again; the rows of the section list are left as they are.
  actGridRead();
}

void TvoxGISControlLegendForm::actLayerIgnoreShapeParamsUpdate()
{
  const int32_t serial = objParamsList->Serial();
  // Any change of the list's serial since the last call switches the flag on, for example 7 at
  // loading and 8 after an edit. With an equal serial the current value stays.
  if (serial != iParamsListSerial)
    bIgnoreShapeParams = true;
  iParamsListSerial = serial;
  const QSignalBlocker blocker(chkLayerIgnoreShapeParams);
  chkLayerIgnoreShapeParams->setChecked(bIgnoreShapeParams);
}

void TvoxGISControlLegendForm::SetSectionListArea()
{
  const bool onLayerPage = pagMain->currentWidget() == tabLayer;
  for (QWidget *widget : std::initializer_list<QWidget *>{btnAdd, btnDelete, btnClear, lstParams})
    widget->setVisible(!onLayerPage);
  // Only vector layers have this flag, so the check box is hidden for the others on every page.
  chkLayerIgnoreShapeParams->setVisible(!onLayerPage && IsVectorLayer());
}

// --- OK, Apply, Cancel ------------------------------------------------------------------------------

bool TvoxGISControlLegendForm::QueriesPrepare()
{
  if (!IsVectorLayer())
    return true;
  for (int32_t i = 0; i < objParamsList->Count(); ++i) {
    auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(objParamsList->GetItem(i));
    // An empty query means no condition, so there is nothing to prepare.
    if (!section || section->Query().trimmed().isEmpty())
      continue;
    bool prepared = false;
    try {
      TGIS_SqlQuery query;
      // -1 is the result that counts as success; any other result, like an exception, marks the
      // query as failed.
      prepared = query.Prepare(section->Query()) == -1;
    } catch (const std::exception &) {
      prepared = false;
    }
    if (!prepared) {
      WarnSectionDoesNotPrepare(i, section->Query());
      // Stops at the first failing section, so the user gets one warning at a time.
      return false;
    }
  }
  return true;
}

void TvoxGISControlLegendForm::WarnSectionDoesNotPrepare(int32_t _index, const QString &_text)
{
  // The row's text lets the user find the section; its zero-based index is used when the list has
  // no such row.
  const QString message = QStringLiteral("%1: %2\n%3")
                              .arg(GisLocalizedText(GIS_RS_ERR_SQLQUERY), _text,
                                   _index < lstParams->count() ? lstParams->item(_index)->text() : QString::number(_index));
  voxAppHelper().LogWarningMessage(message);
  if (OnWarning)
    OnWarning(message);
}

bool TvoxGISControlLegendForm::WriteToLayer()
{
  // All checks come before the first assignment, so a failed one leaves the layer untouched and
  // the dialog open.
  if (!objLayer || !QueriesPrepare() || !RendererExpressionsPrepare())
    return false;
  objLayer->ParamsList()->Assign(*objParamsList);
  objLayer->SetCaption(sCaption);
  objLayer->SetCachedPaint(bCachedPaint);
  objLayer->SetIncrementalPaint(bIncrementalPaint);
  objLayer->SetLabelsOnTop(bLabelsOnTop);
  objLayer->SetTransparency(iTransparency);
  objLayer->SetAddition(iAddition);
  objLayer->SetComments(sComments);
  objLayer->SetCodePage(iCodePage);
  objLayer->SetOutCodePage(iOutCodePage);
  if (auto *vector = dynamic_cast<TGIS_LayerVector *>(objLayer))
    vector->SetIgnoreShapeParams(bIgnoreShapeParams);
  // The legend is told last, when the layer already holds all the new values.
  if (objLegend)
    objLegend->DoLayerParamsChanged(objLayer);
  return true;
}

// Returns true when the click may go on now. A click during a write is dropped, and one during a
// redraw is queued to run again from the event loop. When _writes is true, the caller must clear
// FWriting after its work.
bool TvoxGISControlLegendForm::ButtonClickMayRun(void (TvoxGISControlLegendForm::*_click)(), bool _writes)
{
  if (FWriting)
    return false;
  if (iBusy != 0) {
    // Clicked from inside a redraw's own event processing: the redraw ends first.
    QTimer::singleShot(0, this, [this, _click] { (this->*_click)(); });
    return false;
  }
  // Set before the wait, because WaitForPreview processes events and a queued click could
  // otherwise start a second write from there.
  FWriting = _writes;
  WaitForPreview();
  return true;
}

void TvoxGISControlLegendForm::btnOKClick()
{
  if (!ButtonClickMayRun(&TvoxGISControlLegendForm::btnOKClick, true))
    return;
  const bool written = WriteToLayer();
  // Cleared whether or not the write succeeded, so the user can correct a query and click again.
  FWriting = false;
  if (written)
    done(QDialog::Accepted);
}

void TvoxGISControlLegendForm::btnApplyClick()
{
  if (!ButtonClickMayRun(&TvoxGISControlLegendForm::btnApplyClick, true))
    return;
  const bool written = WriteToLayer();
  FWriting = false;
  if (!written)
    return;
  // The dialog stays open after Apply, so the map and the legend are refreshed here; after OK,
  // ExecuteLayerPropertiesForm does it.
  if (TGIS_Viewer *viewer = objLayer->Viewer())
    viewer->Update();
  if (objLegend)
    objLegend->ActualizeControlLegend();
}

void TvoxGISControlLegendForm::btnCancelClick()
{
  if (ButtonClickMayRun(&TvoxGISControlLegendForm::btnCancelClick, false))
    done(QDialog::Rejected);
}

void TvoxGISControlLegendForm::WaitForPreview()
{
  // Sleeps between events, and the timer's own tick wakes it at the latest. User input is left in
  // the queue, so nothing can be clicked or typed in the middle of the wait.
  while (tmrUpdate->isActive())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  // Polls without sleeping, so it does not depend on another event arriving once iBusy drops to
  // zero.
  while (iBusy != 0)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TvoxGISControlLegendForm::keyPressEvent(QKeyEvent *_event)
{
  switch (_event->key()) {
  // Takes the Cancel button's path instead of QDialog's own reject, so Escape waits for the
  // preview as well.
  case Qt::Key_Escape: btnCancelClick(); return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // The memos take their own line breaks before the form sees the key; guard anyway.
    if (focusWidget() == memLayerInfo || focusWidget() == memLayerComments)
      break;
    btnOKClick();
    return;
  default: break;
  }
  QDialog::keyPressEvent(_event);
}

void TvoxGISControlLegendForm::closeEvent(QCloseEvent *_event)
{
  // Closing by the window frame bypasses the buttons, so the wait is repeated here. QDialog then
  // rejects the dialog, and Execute returns 2.
  WaitForPreview();
  _event->accept();
  QDialog::closeEvent(_event);
}

// --- The entry the legend calls -----------------------------------------------------------------------

int ExecuteLayerPropertiesForm(TGIS_LayerAbstract *_layer, TvoxGISControlLegend *_legend)
{
  TvoxGISControlLegendForm form(_legend);
  form.setWindowModality(Qt::ApplicationModal);
  const int result = form.Execute(_layer, _legend);
  // OK only writes to the layer, so the map and the legend are refreshed here, after the form is
  // hidden. A null layer does not get this far, because Execute throws on it.
  if (result == 1) {
    form.hide();
    if (TGIS_Viewer *viewer = _layer->Viewer())
      viewer->Update();
    if (_legend)
      _legend->ActualizeControlLegend();
  }
  return result;
}
