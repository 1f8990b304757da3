// The Chart page of the layer-properties dialog: a pie or bar chart at each shape, drawn from up to
// eight value expressions with their legends, kept as colon-separated texts.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/core/GisTypesUI.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Edits a chart kept as two colon-separated texts: the values text is minimum, maximum and eight
// value expressions, and the legend text has the legends at the same positions. BuildChartPage
// makes the controls and wires them through ConnectChartPage, and actChartSetup fills in texts and
// styles. actChartRead splits the stored texts into the controls, and actChartUpdate joins them
// again. The property legendEdited on each legend edit is shared state that records whether the
// legend is the reader's own text.
const char *const ChartStyleNames[] = {"PIE", "BAR"};
// The colours of the eight chart values: red, lime, blue, fuchsia, aqua, green, white, black.
const char *const ChartSwatchColors[] = {"#FF0000", "#00FF00", "#0000FF", "#FF00FF",
                                         "#00FFFF", "#008000", "#FFFFFF", "#000000"};
// Must agree with the eight colours above and with the two tabs of four rows that BuildChartPage
// lays out.
const int ChartValueSlots = 8;
// The texts have no escape for this character, so a part that holds one cannot be told from two
// parts.
const QChar ChartSeparator = QLatin1Char(':');
const TLegendStyleSizeParams<TGIS_ParamsChart, TGIS_ChartStyle> ChartStyleSizeParams = {
    &TGIS_ParamsChart::Style, &TGIS_ParamsChart::SetStyle, &TGIS_ParamsChart::Size, &TGIS_ParamsChart::SetSize};

// An edit of a part of a colon-separated chart text: the separator key is refused, and a text that
// holds one anyway (pasted) shows red.
class TChartPartEdit : public QLineEdit
{
public:
  explicit TChartPartEdit(QWidget *_parent) : QLineEdit(_parent)
  {
    // The signal also comes for pasted text and text set by code. Each time the palette starts
    // from the default, so the red goes away once the last colon is removed.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &_text) {
      QPalette shown;
      if (_text.contains(ChartSeparator))
        shown.setColor(QPalette::Text, Qt::red);
      setPalette(shown);
    });
  }

protected:
  void keyPressEvent(QKeyEvent *_event) override
  {
    // Accepting the event without passing it on drops the key and keeps it from reaching the
    // parent widget. A paste shortcut does not carry the colon as its text, so it goes on to the
    // base class.
    if (_event->text().contains(ChartSeparator)) {
      _event->accept();
      return;
    }
    QLineEdit::keyPressEvent(_event);
  }
};

bool ChartPartIsWritable(const QLineEdit *_edit)
{
  return !_edit->text().contains(ChartSeparator);
}

QLineEdit *MakeChartPartEdit(QWidget *_parent, const QString &_name)
{
  auto *edit = new TChartPartEdit(_parent);
  edit->setObjectName(_name);
  return edit;
}

QLabel *MakeChartHead(QWidget *_parent, const char *_name)
{
  auto *head = new QLabel(_parent);
  head->setObjectName(QLatin1String(_name));
  return head;
}

} // namespace

// Splits the text anew and returns the part at a zero-based position: in "0:100:POP:" position 2
// gives POP. A negative position, or one past the end, gives an empty string, so a short or empty
// stored text simply loads as empty fields.
QString TvoxGISControlLegendForm::ChartTextPart(const QString &_text, int _index)
{
  if (_index < 0)
    return QString();
  const QStringList parts = _text.split(ChartSeparator);
  return _index < parts.size() ? parts[_index] : QString();
}

QWidget *TvoxGISControlLegendForm::BuildChartPage()
{
  auto *page = new QWidget;
  pagChart = new QTabWidget(page);
  pagChart->setObjectName(QStringLiteral("pagChart"));
  auto *chart = new QWidget;
  chart->setObjectName(QStringLiteral("tabChartChart"));
  pagChart->addTab(chart, QString());
  (new QVBoxLayout(page))->addWidget(pagChart);

  cmbChartStyle = new QComboBox(chart);
  cmbChartStyle->setObjectName(QStringLiteral("cmbChartStyle"));
  spnChartSize = MakeLegendSizeSpin(chart, "spnChartSize");
  chkChartSize = MakeLegendUseRendererBox(chart, "chkChartSize");
  edtChartMinVal = MakeChartPartEdit(chart, QStringLiteral("edtChartMinVal"));
  edtChartMaxVal = MakeChartPartEdit(chart, QStringLiteral("edtChartMaxVal"));
  chkChartInLegend = MakeLegendInLegendBox(chart, "chkChartInLegend");
  TLegendStyleGrid chartGrid(chart);
  chartGrid.Row("lblChartStyle", GIS_RS_LEGEND_PRM_STYLE, cmbChartStyle);
  lblChartSize = chartGrid.Row("lblChartSize", GIS_RS_LEGEND_PRM_SIZE, spnChartSize, chkChartSize);
  lblChartMinVal = chartGrid.Row("lblChartMinVal", GIS_RS_LEGEND_PRM_MINIMUM, edtChartMinVal);
  lblChartMaxVal = chartGrid.Row("lblChartMaxVal", GIS_RS_LEGEND_PRM_MAXIMUM, edtChartMaxVal);
  chartGrid.Wide(chkChartInLegend);
  chartGrid.Finish();

  // Two tabs of four values: swatch, value combo, legend edit.
  for (int tab = 0; tab < 2; ++tab) {
    auto *values = new QWidget;
    values->setObjectName(tab == 0 ? QStringLiteral("tabChartValues14") : QStringLiteral("tabChartValues58"));
    pagChart->addTab(values, QString());
    auto *grid = new QGridLayout(values);
    grid->addWidget(MakeChartHead(values, tab == 0 ? "lblChartValues14" : "lblChartValues58"), 0, 1);
    grid->addWidget(MakeChartHead(values, tab == 0 ? "lblChartLegends14" : "lblChartLegends58"), 0, 2);
    for (int row = 0; row < 4; ++row) {
      // Slots count through both tabs from 0 while object names count from 1: row 2 of the second
      // tab is slot 6, named cmbChartValue7.
      const int slot = tab * 4 + row;
      shpChartColor[slot] = new QLabel(values);
      shpChartColor[slot]->setObjectName(QStringLiteral("shpChartColor%1").arg(slot + 1));
      shpChartColor[slot]->setFixedSize(16, 16);
      shpChartColor[slot]->setStyleSheet(
          QStringLiteral("background-color: %1; border: 1px solid gray;").arg(QLatin1String(ChartSwatchColors[slot])));
      cmbChartValue[slot] = MakeLegendFieldCombo(values, QStringLiteral("cmbChartValue%1").arg(slot + 1).toLatin1().constData());
      edtChartLegend[slot] = MakeChartPartEdit(values, QStringLiteral("edtChartLegend%1").arg(slot + 1));
      grid->addWidget(shpChartColor[slot], row + 1, 0);
      grid->addWidget(cmbChartValue[slot], row + 1, 1);
      grid->addWidget(edtChartLegend[slot], row + 1, 2);
    }
    // Row 0 holds the heads and rows 1 to 4 the values; the empty row 5 takes the spare height.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
  }
  ConnectChartPage();
  return page;
}

void TvoxGISControlLegendForm::ConnectChartPage()
{
  auto update = [this] { actChartUpdate(); };
  connect(cmbChartStyle, &QComboBox::currentIndexChanged, this, update);
  spnChartSize->OnChange = [update](TGIS_SpinEdit *) { update(); };
  connect(chkChartSize, &QCheckBox::toggled, this, update);
  connect(chkChartInLegend, &QCheckBox::toggled, this, update);
  connect(edtChartMinVal, &QLineEdit::textChanged, this, update);
  connect(edtChartMaxVal, &QLineEdit::textChanged, this, update);
  // Each value leads its legend until the reader types a legend of their own.
  for (int slot = 0; slot < ChartValueSlots; ++slot) {
    QComboBox *value = cmbChartValue[slot];
    QLineEdit *legend = edtChartLegend[slot];
    // The signal comes for picked, typed and set text alike, so loading a changed value in
    // actChartRead runs this too.
    connect(value, &QComboBox::currentTextChanged, this,
            [this, legend](const QString &_text) { LinkLegendToValue(_text, legend, [this] { actChartUpdate(); }); });
    // textEdited comes only when the user edits, not from setText; a legend filled in by code is
    // thus not taken for the reader's own.
    connect(legend, &QLineEdit::textEdited, this,
            [this, value, legend] { LegendEdited(value->currentText(), legend, [this] { actChartUpdate(); }); });
  }
}

void TvoxGISControlLegendForm::actChartSetup()
{
  pagChart->setTabText(0, GisLocalizedText(GIS_RS_LEGEND_TAB_CHART));
  pagChart->setTabText(1, GisLocalizedText(GIS_RS_LEGEND_TAB_VALUES14));
  pagChart->setTabText(2, GisLocalizedText(GIS_RS_LEGEND_TAB_VALUES58));
  for (const char *name : {"lblChartValues14", "lblChartValues58"})
    findChild<QLabel *>(QLatin1String(name))->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_VALUES));
  for (const char *name : {"lblChartLegends14", "lblChartLegends58"})
    findChild<QLabel *>(QLatin1String(name))->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_LEGENDS));
  // Clearing and filling the list changes its current index, which would otherwise run
  // actChartUpdate with a style nobody chose.
  const QSignalBlocker blocker(cmbChartStyle);
  cmbChartStyle->clear();
  for (const char *name : ChartStyleNames)
    cmbChartStyle->addItem(QLatin1String(name));
  for (QLineEdit *legend : edtChartLegend)
    legend->setProperty("legendEdited", 0);
}

void TvoxGISControlLegendForm::actChartRead()
{
  ReadStylePage(
      [this](TGIS_ParamsSectionVector &_section) {
        const TGIS_ParamsChart &chart = *_section.Chart();
        const QString values = _section.Render()->Chart();
        const QString legends = chart.Legend();
        ChartStyleSize().Read(chart, ChartStyleSizeParams);
        chkChartInLegend->setChecked(chart.ShowLegend());
        edtChartMinVal->setText(ChartTextPart(values, 0));
        edtChartMaxVal->setText(ChartTextPart(values, 1));
        for (int slot = 0; slot < ChartValueSlots; ++slot) {
          // The value goes before its legend: setting the value can make the linked legend change,
          // and the stored legend must have the last word. The offset of 2 skips minimum and
          // maximum in both texts.
          cmbChartValue[slot]->setEditText(ChartTextPart(values, slot + 2));
          edtChartLegend[slot]->setText(ChartTextPart(legends, slot + 2));
          // A stored legend that differs from its value was typed by the reader.
          edtChartLegend[slot]->setProperty("legendEdited",
                                            edtChartLegend[slot]->text() != cmbChartValue[slot]->currentText() ? 1 : 0);
        }
      },
      &TvoxGISControlLegendForm::actChartUpdate);
}

void TvoxGISControlLegendForm::actChartUpdate()
{
  UpdateStylePage(
      [this](TGIS_ParamsSectionVector &_section) {
        TGIS_ParamsChart &chart = *_section.Chart();
        ChartStyleSize().Update(chart, ChartStyleSizeParams);
        chart.SetShowLegend(chkChartInLegend->isChecked());
        // A part holding the separator would shift every later part: such a text is not written.
        if (ChartPartIsWritable(edtChartMinVal) && ChartPartIsWritable(edtChartMaxVal)) {
          // All eight slots are written, empty ones too, so positions stay fixed: 0, 100 and a
          // single value POP give "0:100:POP::::::::".
          QString values = edtChartMinVal->text() + ChartSeparator + edtChartMaxVal->text() + ChartSeparator;
          for (QComboBox *value : cmbChartValue)
            values += value->currentText() + ChartSeparator;
          _section.Render()->SetChart(values);
          // Taken back from the render parameters rather than from the local text, so the chart
          // holds what the renderer's parameters return.
          chart.SetValues(_section.Render()->Chart());
        }
        // Checked apart from the limits: a colon in one legend keeps the whole stored legend text,
        // while the values can still be written.
        if (std::all_of(std::begin(edtChartLegend), std::end(edtChartLegend), ChartPartIsWritable)) {
          // Two empty parts stand where the values text has minimum and maximum, so a legend and
          // its value share one position.
          QString legends = QStringLiteral("::");
          for (QLineEdit *legend : edtChartLegend)
            legends += legend->text() + ChartSeparator;
          chart.SetLegend(legends);
        }
      },
      [this](TGIS_ParamsSectionVector &) {
        for (QWidget *control : std::initializer_list<QWidget *>{lblChartSize, spnChartSize})
          control->setEnabled(!chkChartSize->isChecked());
        // The list index is compared with the enum value, so BAR must stand at that position in
        // ChartStyleNames. Limits disabled for a pie keep their text and are still written.
        const bool bar = cmbChartStyle->currentIndex() == gisChartStyleBar;
        for (QWidget *control :
             std::initializer_list<QWidget *>{lblChartMinVal, edtChartMinVal, lblChartMaxVal, edtChartMaxVal})
          control->setEnabled(bar);
      });
}
