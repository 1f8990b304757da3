// The Layer and Section pages of the layer-properties dialog.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisSqlQuery.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds and runs two pages on one pattern: a build method makes the controls and connects them, a
// read method fills them through ReadWithBlock, and an update method takes the edits back. The
// Layer page writes to the form's own fields, while the Section page writes straight into the
// current section, pParams. Filling a control fires the same signals as typing, so both updates
// check the update block before they store anything. The section legend follows the query until
// the user types another text; the "legendEdited" property on the legend edit carries that state
// between calls.
const double LegendFormNoLimit = 1.7e308;

// Sets the range, step and digits but no value; the read methods supply that later, under the
// update block.
TGIS_SpinEdit *LegendFormSpin(QWidget *_parent, const char *_name, double _min, double _max, double _step, int _precision)
{
  auto *spin = NamedLegendControl(new TGIS_SpinEdit(_parent), _name);
  spin->SetMinVal(_min);
  spin->SetMaxVal(_max);
  spin->SetIncrement(_step);
  spin->SetPrecision(_precision);
  return spin;
}

QPushButton *LegendFormPageButton(QWidget *_parent, const QString &_caption, const char *_name)
{
  auto *button = NamedLegendControl(new QPushButton(_caption, _parent), _name);
  // Qt makes push buttons in a dialog auto-default, so Enter in a text field could press one of
  // them. Turning it off keeps Enter from opening the chooser or changing a scale.
  button->setAutoDefault(false);
  return button;
}

} // namespace

// --- Layer page -------------------------------------------------------------------------------------

QWidget *TvoxGISControlLegendForm::BuildLayerPage()
{
  auto *page = new QWidget;
  pagLayer = NamedLegendControl(new QTabWidget(page), "pagLayer");
  // Both tab pages are made without a parent; addTab hands them to pagLayer, which then owns them.
  tabLayerParams = NamedLegendControl(new QWidget, "tabLayerParams");
  tabLayerInfo = NamedLegendControl(new QWidget, "tabLayerInfo");
  // The captions are empty until actLayerSetup sets them by index, so the order of these two calls
  // must match the indexes 0 and 1 used there.
  pagLayer->addTab(tabLayerParams, QString());
  pagLayer->addTab(tabLayerInfo, QString());
  auto *pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(pagLayer);

  edtLayerPath = NamedLegendControl(new QLineEdit(tabLayerParams), "edtLayerPath");
  edtLayerName = NamedLegendControl(new QLineEdit(tabLayerParams), "edtLayerName");
  edtLayerCaption = NamedLegendControl(new QLineEdit(tabLayerParams), "edtLayerCaption");
  edtLayerCS = NamedLegendControl(new QLineEdit(tabLayerParams), "edtLayerCS");
  // These three only display what the layer reports, and actLayerUpdate never reads them back. The
  // coordinate system is changed through btnLayerCS alone.
  for (QLineEdit *edit : {edtLayerPath, edtLayerName, edtLayerCS})
    edit->setReadOnly(true);
  btnLayerCS = LegendFormPageButton(tabLayerParams, GisLocalizedText(GIS_RS_LEGEND_PRM_SELECT), "btnLayerCS");
  chkLayerCachedPaint = NamedLegendControl(new QCheckBox(tabLayerParams), "chkLayerCachedPaint");
  chkLayerIncrementalPaint = NamedLegendControl(new QCheckBox(tabLayerParams), "chkLayerIncrementalPaint");
  chkLayerLabelsOnTop = NamedLegendControl(new QCheckBox(tabLayerParams), "chkLayerLabelsOnTop");
  spnLayerTransparency = LegendFormSpin(tabLayerParams, "spnLayerTransparency", 0, 100, 10, 0);
  spnLayerAddition = LegendFormSpin(tabLayerParams, "spnLayerAddition", 0, 100, 10, 0);
  auto *params = new QGridLayout(tabLayerParams);
  // The counter moves on with the last widget of each row, so a label and its editor share a row.
  // The path takes row 0, the coordinate system with its button row 3 and the addition row 8.
  int row = 0;
  params->addWidget(MakeLegendLabel(tabLayerParams, "lblLayerPath", GIS_RS_LEGEND_PRM_PATH, edtLayerPath), row, 0);
  params->addWidget(edtLayerPath, row++, 1, 1, 2);
  params->addWidget(MakeLegendLabel(tabLayerParams, "lblLayerName", GIS_RS_LEGEND_PRM_NAME, edtLayerName), row, 0);
  params->addWidget(edtLayerName, row++, 1, 1, 2);
  params->addWidget(MakeLegendLabel(tabLayerParams, "lblLayerCaption", GIS_RS_LEGEND_PRM_CAPTION, edtLayerCaption), row, 0);
  params->addWidget(edtLayerCaption, row++, 1, 1, 2);
  params->addWidget(MakeLegendLabel(tabLayerParams, "lblLayerCS", GIS_RS_LEGEND_PRM_CS, edtLayerCS), row, 0);
  params->addWidget(edtLayerCS, row, 1);
  params->addWidget(btnLayerCS, row++, 2);
  params->addWidget(chkLayerCachedPaint, row++, 1, 1, 2);
  params->addWidget(chkLayerIncrementalPaint, row++, 1, 1, 2);
  params->addWidget(chkLayerLabelsOnTop, row++, 1, 1, 2);
  params->addWidget(MakeLegendLabel(tabLayerParams, "lblLayerTransparency", GIS_RS_LEGEND_PRM_TRANSPARENCY, spnLayerTransparency), row, 0);
  params->addWidget(spnLayerTransparency, row++, 1);
  params->addWidget(MakeLegendLabel(tabLayerParams, "lblLayerAddition", GIS_RS_LEGEND_PRM_ADDITION, spnLayerAddition), row, 0);
  params->addWidget(spnLayerAddition, row++, 1);
  // The counter is now 9, one past the last used row; this empty row takes the spare height and
  // keeps the controls together at the top.
  params->setRowStretch(row, 1);
  params->setColumnStretch(1, 1);

  memLayerInfo = NamedLegendControl(new QPlainTextEdit(tabLayerInfo), "memLayerInfo");
  memLayerInfo->setReadOnly(true);
  memLayerComments = NamedLegendControl(new QPlainTextEdit(tabLayerInfo), "memLayerComments");
  edtLayerCodePage = LegendFormSpin(tabLayerInfo, "edtLayerCodePage", 0, 9999999, 1, 0);
  edtLayerOutCodePage = LegendFormSpin(tabLayerInfo, "edtLayerOutCodePage", 0, 9999999, 1, 0);
  auto *info = new QGridLayout(tabLayerInfo);
  info->addWidget(MakeLegendLabel(tabLayerInfo, "lblLayerInfo", GIS_RS_LEGEND_PRM_INFO, memLayerInfo), 0, 0, 1, 2);
  info->addWidget(memLayerInfo, 1, 0, 1, 2);
  info->addWidget(MakeLegendLabel(tabLayerInfo, "lblLayerComments", GIS_RS_LEGEND_PRM_COMMENTS, memLayerComments), 2, 0, 1, 2);
  info->addWidget(memLayerComments, 3, 0, 1, 2);
  info->addWidget(MakeLegendLabel(tabLayerInfo, "lblLayerCodePage", GIS_RS_LEGEND_PRM_CODEPAGE, edtLayerCodePage), 4, 0);
  info->addWidget(edtLayerCodePage, 4, 1);
  lblLayerOutCodePage = MakeLegendLabel(tabLayerInfo, "lblLayerOutCodePage", GIS_RS_LEGEND_PRM_OUTCODEPAGE, edtLayerOutCodePage);
  info->addWidget(lblLayerOutCodePage, 5, 0);
  info->addWidget(edtLayerOutCodePage, 5, 1);

  // One handler serves every edit because actLayerUpdate copies the whole page each time. The
  // signals used here also fire when the program sets a value, so a read reaches this handler too.
  auto update = [this] { actLayerUpdate(); };
  connect(edtLayerCaption, &QLineEdit::textChanged, this, update);
  for (QCheckBox *check : {chkLayerCachedPaint, chkLayerIncrementalPaint, chkLayerLabelsOnTop})
    connect(check, &QCheckBox::toggled, this, update);
  for (TGIS_SpinEdit *spin : {spnLayerTransparency, spnLayerAddition, edtLayerCodePage, edtLayerOutCodePage})
    spin->OnChange = [this](TGIS_SpinEdit *) { actLayerUpdate(); };
  connect(memLayerComments, &QPlainTextEdit::textChanged, this, update);
  connect(btnLayerCS, &QPushButton::clicked, this, [this] { ChooseLayerCS(); });
  return page;
}

// Sets captions and visibility only and reads nothing from the layer, so it needs the built page
// but no layer.
void TvoxGISControlLegendForm::actLayerSetup()
{
  pagLayer->setTabText(0, GisLocalizedText(GIS_RS_LEGEND_TAB_PARAMS));
  pagLayer->setTabText(1, GisLocalizedText(GIS_RS_LEGEND_TAB_INFO));
  pagLayer->setCurrentIndex(0);
  chkLayerCachedPaint->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_CACHEDPAINT));
  chkLayerIncrementalPaint->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_INCREMENTALPAINT));
  chkLayerLabelsOnTop->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_LABELSONTOP));
  // The output code page is kept on the layer but not offered.
  lblLayerOutCodePage->hide();
  edtLayerOutCodePage->hide();
}

// Shows values from two sources: path, name, coordinate system and file info come from the layer,
// the rest from the form's fields. Those fields must therefore be loaded before this runs.
void TvoxGISControlLegendForm::actLayerRead()
{
  if (!objLayer)
    return;
  // The fill has to run under the block. Otherwise the first changed text would call
  // actLayerUpdate, which copies all controls at once: with iTransparency at 50 and the spin edit
  // still at 0, the field would become 0 before its own line below reads it.
  ReadWithBlock(
      [this] {
        edtLayerPath->setText(GisPathForDisplay(objLayer->Path()));
        edtLayerName->setText(objLayer->Name());
        edtLayerCaption->setText(sCaption);
        // A layer without a coordinate system shows an empty text.
        edtLayerCS->setText(objLayer->CS() ? objLayer->CS()->FriendlyName() : QString());
        chkLayerCachedPaint->setChecked(bCachedPaint);
        chkLayerIncrementalPaint->setChecked(bIncrementalPaint);
        chkLayerLabelsOnTop->setChecked(bLabelsOnTop);
        spnLayerTransparency->SetValue(iTransparency);
        spnLayerAddition->SetValue(iAddition);
        memLayerComments->setPlainText(sComments);
        memLayerInfo->setPlainText(objLayer->FileInfo());
        edtLayerCodePage->SetValue(iCodePage);
        edtLayerOutCodePage->SetValue(iOutCodePage);
        // BuildLayerPage does not make this check box, so it must already exist when the Layer
        // page is read.
        chkLayerIgnoreShapeParams->setChecked(bIgnoreShapeParams);
      },
      [this] { actLayerUpdate(); });
}

// Stores the edits in the form's fields and leaves the layer itself alone. With no layer, or
// during a read, nothing is stored.
void TvoxGISControlLegendForm::actLayerUpdate()
{
  // The layer's own properties are the form's, so they are written whenever no read is running.
  if (iBlockUpdates == 0 && objLayer) {
    sCaption = edtLayerCaption->text();
    bCachedPaint = chkLayerCachedPaint->isChecked();
    bIncrementalPaint = chkLayerIncrementalPaint->isChecked();
    bLabelsOnTop = chkLayerLabelsOnTop->isChecked();
    // The spin edit holds a double, and a plain cast would cut 49.9999 down to 49; rounding gives
    // 50.
    iTransparency = int(std::lround(spnLayerTransparency->Value()));
    iAddition = int(std::lround(spnLayerAddition->Value()));
    sComments = memLayerComments->toPlainText();
    iCodePage = int(std::lround(edtLayerCodePage->Value()));
    iOutCodePage = int(std::lround(edtLayerOutCodePage->Value()));
    bIgnoreShapeParams = chkLayerIgnoreShapeParams->isChecked();
  }
  // Stands outside the condition, so it also runs after a blocked read.
  actLayerIgnoreShapeParamsUpdate();
}

void TvoxGISControlLegendForm::ChooseLayerCS()
{
  if (!objLayer)
    return;
  // Stays null unless the chooser fills it. The layer is changed only when the chooser returns 1
  // and has also given a system.
  TGIS_CSCoordinateSystem *chosen = nullptr;
  // The new system is set on the layer at once; Cancel of the dialog does not take it back.
  if (voxCoordinateSystemChooser()(objLayer->CS(), QString(), chosen) == 1 && chosen) {
    objLayer->SetCS(chosen);
    // Refreshes the system's name and the file info. Edits already made on this page survive the
    // reread, because each change has been stored in the form's fields.
    actLayerRead();
  }
}

// --- Section page -------------------------------------------------------------------------------------

QWidget *TvoxGISControlLegendForm::BuildSectionPage()
{
  auto *page = new QWidget;
  chkSectionVisible = NamedLegendControl(new QCheckBox(GisLocalizedText(GIS_RS_LEGEND_PRM_VISIBLE), page), "chkSectionVisible");
  // The range of both limits runs from 0 to LegendFormNoLimit, so it includes the two values that
  // the x buttons set.
  spnSectionMinScale = LegendFormSpin(page, "spnSectionMinScale", 0, LegendFormNoLimit, 0, 0);
  spnSectionMaxScale = LegendFormSpin(page, "spnSectionMaxScale", 0, LegendFormNoLimit, 0, 0);
  for (TGIS_SpinEdit *spin : {spnSectionMinScale, spnSectionMaxScale})
    spin->SetMode(spinSCALE);
  const QString current = GisLocalizedText(GIS_RS_LEGEND_PRM_SCALE_CURRENT);
  btnSectionMinScaleCurrent = LegendFormPageButton(page, current, "btnSectionMinScaleCurrent");
  btnSectionMaxScaleCurrent = LegendFormPageButton(page, current, "btnSectionMaxScaleCurrent");
  btnSectionMinScaleDefault = LegendFormPageButton(page, QStringLiteral("x"), "btnSectionMinScaleDefault");
  btnSectionMaxScaleDefault = LegendFormPageButton(page, QStringLiteral("x"), "btnSectionMaxScaleDefault");
  cmbSectionQuery = NamedLegendControl(new QComboBox(page), "cmbSectionQuery");
  cmbSectionQuery->setEditable(true);
  // Without this, Enter in the editable combo would add the typed query to its list.
  cmbSectionQuery->setInsertPolicy(QComboBox::NoInsert);
  edtSectionLegend = NamedLegendControl(new QLineEdit(page), "edtSectionLegend");
  // These two labels are kept in fields because actSectionUpdate hides them together with their
  // editors; the scale labels stay visible and need no field.
  lblSectionQuery = MakeLegendLabel(page, "lblSectionQuery", GIS_RS_LEGEND_PRM_QUERY, cmbSectionQuery);
  lblSectionLegend = MakeLegendLabel(page, "lblSectionLegend", GIS_RS_LEGEND_PRM_LEGEND, edtSectionLegend);

  auto *layout = new QGridLayout(page);
  layout->addWidget(chkSectionVisible, 0, 0, 1, 4);
  layout->addWidget(MakeLegendLabel(page, "lblSectionMinScale", GIS_RS_LEGEND_PRM_MINSCALE, spnSectionMinScale), 1, 0, 1, 4);
  layout->addWidget(spnSectionMinScale, 2, 0, 1, 2);
  layout->addWidget(btnSectionMinScaleCurrent, 2, 2);
  layout->addWidget(btnSectionMinScaleDefault, 2, 3);
  layout->addWidget(MakeLegendLabel(page, "lblSectionMaxScale", GIS_RS_LEGEND_PRM_MAXSCALE, spnSectionMaxScale), 3, 0, 1, 4);
  layout->addWidget(spnSectionMaxScale, 4, 0, 1, 2);
  layout->addWidget(btnSectionMaxScaleCurrent, 4, 2);
  layout->addWidget(btnSectionMaxScaleDefault, 4, 3);
  layout->addWidget(lblSectionQuery, 5, 0, 1, 4);
  layout->addWidget(cmbSectionQuery, 6, 0, 1, 4);
  layout->addWidget(lblSectionLegend, 7, 0, 1, 4);
  layout->addWidget(edtSectionLegend, 8, 0, 1, 4);
  layout->setRowStretch(9, 1);
  // The scale edits span columns 0 and 1, so stretching column 1 widens them while the buttons in
  // columns 2 and 3 keep their size.
  layout->setColumnStretch(1, 1);

  connect(chkSectionVisible, &QCheckBox::toggled, this, [this] { actSectionUpdate(); });
  for (TGIS_SpinEdit *spin : {spnSectionMinScale, spnSectionMaxScale})
    spin->OnChange = [this](TGIS_SpinEdit *) { actSectionUpdate(); };
  // The viewer is looked up at each click, not once at build time, so the buttons follow whatever
  // layer the form holds then.
  auto viewerScale = [this] {
    TGIS_Viewer *viewer = objLayer ? objLayer->Viewer() : nullptr;
    return viewer ? viewer->ScaleAsFloat() : 0.0;
  };
  // The limits are set one percent to either side, so the current scale lies inside the range and
  // not on its edge: a scale of 0.001 gives a minimum of 0.00099 and, below, a maximum of 0.00101.
  connect(btnSectionMinScaleCurrent, &QPushButton::clicked, this, [this, viewerScale] { spnSectionMinScale->SetValue(viewerScale() * 0.99); });
  connect(btnSectionMaxScaleCurrent, &QPushButton::clicked, this, [this, viewerScale] { spnSectionMaxScale->SetValue(viewerScale() * 1.01); });
  connect(btnSectionMinScaleDefault, &QPushButton::clicked, this, [this] { spnSectionMinScale->SetValue(0); });
  connect(btnSectionMaxScaleDefault, &QPushButton::clicked, this, [this] { spnSectionMaxScale->SetValue(LegendFormNoLimit); });
  connect(cmbSectionQuery, &QComboBox::currentTextChanged, this, [this] { OnSectionQueryChanged(); });
  // textEdited fires only for the user's typing, not for setText. With textChanged, a legend
  // copied from the query would pass through here as if it had been typed.
  connect(edtSectionLegend, &QLineEdit::textEdited, this, [this] {
    if (IsVectorLayer())
      LegendEdited(cmbSectionQuery->currentText(), edtSectionLegend, [this] { actSectionUpdate(); });
    else
      actSectionUpdate();
  });
  return page;
}

void TvoxGISControlLegendForm::actSectionSetup()
{
  // 0 means that the legend follows the query; actSectionRead works the mark out again from the
  // stored texts.
  edtSectionLegend->setProperty("legendEdited", 0);
}

void TvoxGISControlLegendForm::actSectionRead()
{
  if (!pParams)
    return;
  ReadWithBlock(
      [this] {
        // The query must be set before the legend. Changing it runs OnSectionQueryChanged, which
        // may copy the query into the legend edit; the stored legend set further down then
        // replaces that copy, and the mark is worked out last from the two final texts.
        if (pParamsVec)
          cmbSectionQuery->setEditText(pParamsVec->Query());
        chkSectionVisible->setChecked(pParams->Visible());
        double minScale = 0;
        double maxScale = 0;
        SectionScales(*pParams, minScale, maxScale);
        spnSectionMinScale->SetValue(minScale);
        spnSectionMaxScale->SetValue(maxScale);
        edtSectionLegend->setText(pParams->Legend());
        // A stored legend that differs from the query was typed by the reader.
        edtSectionLegend->setProperty("legendEdited", edtSectionLegend->text() != cmbSectionQuery->currentText() ? 1 : 0);
      },
      [this] { actSectionUpdate(); });
}

// Stores the page in the section and rewrites the section's line in the list. The button states
// and the visibility below are refreshed even while updates are blocked, so a read brings them up
// to date too. An unblocked call needs a current section in pParams.
void TvoxGISControlLegendForm::actSectionUpdate()
{
  const bool vector = IsVectorLayer();
  if (!IsUpdateBlocked()) {
    // Selecting a row can signal back into the form. The block keeps handlers that check it from
    // acting before the section has received its new values.
    BeginUpdateBlock();
    // With no row selected the first one is taken; an empty list has no current item, and the text
    // below is skipped.
    if (lstParams->currentRow() < 0 && lstParams->count() > 0)
      lstParams->setCurrentRow(0);
    if (QListWidgetItem *item = lstParams->currentItem()) {
      // The expression combo belongs to another page and may not exist, hence the null test.
      // Layers that are not vector pass empty texts.
      const QString expression = vector && cmbRendererExpression ? cmbRendererExpression->currentText() : QString();
      const QString query = vector ? cmbSectionQuery->currentText() : QString();
      item->setText(SectionListText(chkSectionVisible->isChecked(), ScaleToText(spnSectionMinScale->Value()),
                                    ScaleToText(spnSectionMaxScale->Value()), expression, query));
    }
    EndUpdateBlock();
    pParams->SetVisible(chkSectionVisible->isChecked());
    const double minScale = spnSectionMinScale->Value();
    const double maxScale = spnSectionMaxScale->Value();
    // The comparison must come before the new scales are stored, or it would always find them
    // equal. A changed scale limit opens the zoom limits fully, so that old ones do not narrow the
    // new range; an edit of the legend alone leaves them as they are.
    if (minScale != pParams->MinScale() || maxScale != pParams->MaxScale()) {
      pParams->SetMinZoom(0);
      pParams->SetMaxZoom(LegendFormNoLimit);
    }
    pParams->SetMinScale(minScale);
    pParams->SetMaxScale(maxScale);
    pParams->SetLegend(edtSectionLegend->text());
    // The query comes last because SetQuery may throw; by then the visibility, scales and legend
    // are already stored.
    if (pParamsVec) {
      try {
        pParamsVec->SetQuery(cmbSectionQuery->currentText());
      } catch (const std::exception &) {
        // A query that does not prepare stays red; OK and Apply refuse it.
      }
    }
  }
  // An x button is enabled only while its field shows some text to remove.
  btnSectionMinScaleDefault->setEnabled(!spnSectionMinScale->text().isEmpty());
  btnSectionMaxScaleDefault->setEnabled(!spnSectionMaxScale->text().isEmpty());
  for (QWidget *widget : std::initializer_list<QWidget *>{lblSectionQuery, cmbSectionQuery, lblSectionLegend, edtSectionLegend})
    widget->setVisible(vector);
  actLayerIgnoreShapeParamsUpdate();
}

// Colours the query by whether it can be prepared, then lets the legend follow it. The link and
// the update run for a faulty query too, since actSectionUpdate catches the exception.
void TvoxGISControlLegendForm::OnSectionQueryChanged()
{
  const QString text = cmbSectionQuery->currentText();
  bool prepared = true;
  // A blank query counts as valid and is not prepared at all.
  if (!text.trimmed().isEmpty()) {
    try {
      // The text is tried on a local object, so the section's own query is untouched by the test.
      // Only a result of -1 counts as success; any other result or an exception marks the text as
      // faulty.
      TGIS_SqlQuery query;
      prepared = query.Prepare(text) == -1;
    } catch (const std::exception &) {
      prepared = false;
    }
  }
  QPalette palette = cmbSectionQuery->palette();
  // The normal colour is taken from the form, because the combo's own palette may still hold the
  // red of the previous text.
  palette.setColor(QPalette::Text, prepared ? this->palette().color(QPalette::Text) : QColor(Qt::red));
  cmbSectionQuery->setPalette(palette);
  if (QLineEdit *edit = cmbSectionQuery->lineEdit())
    edit->setPalette(palette);
  // Keeps the result on the control, so it can be read without preparing the text again.
  cmbSectionQuery->setProperty("queryValid", prepared);
  LinkLegendToValue(text, edtSectionLegend, [this] { actSectionUpdate(); });
}

// --- Legend link ----------------------------------------------------------------------------------------

void TvoxGISControlLegendForm::LinkLegendToValue(const QString &_value, QLineEdit *_legend, const std::function<void()> &_action)
{
  // A property that was never set also reads as 0, so a new legend edit follows the value from the
  // start.
  if (_legend->property("legendEdited").toInt() == 0)
    _legend->setText(_value);
  // Equal texts join the two again. If the user typed "A" and the value later becomes "A", the
  // mark drops to 0, and a next value of "AB" is copied into the legend.
  if (_legend->text() == _value)
    _legend->setProperty("legendEdited", 0);
  if (_action)
    _action();
}

// The counterpart of LinkLegendToValue for typing in the legend itself. A text other than the
// value cuts the link, even an empty one, so a cleared legend stays empty; typing the value back
// restores the link.
void TvoxGISControlLegendForm::LegendEdited(const QString &_value, QLineEdit *_legend, const std::function<void()> &_action)
{
  _legend->setProperty("legendEdited", _legend->text() != _value ? 1 : 0);
  if (_action)
    _action();
}
