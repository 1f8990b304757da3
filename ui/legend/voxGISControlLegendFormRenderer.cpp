// The Renderer page of the layer-properties dialog: the numeric expression of the section's
// renderer and its two sets of zones with their colour and size ramps.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/core/GisSqlQuery.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The range is symmetric around zero: a limit of 100 accepts -100 to 100, so the zone counts can
// be negative as well as positive. The limit of 1e307 used for the value bounds leaves them
// practically open while staying inside the range of a double.
TGIS_SpinEdit *MakeRendererValueSpin(QWidget *_parent, const QString &_name, double _limit, int _precision)
{
  auto *spin = NamedLegendControl(new TGIS_SpinEdit(_parent), _name);
  spin->SetMinVal(-_limit);
  spin->SetMaxVal(_limit);
  spin->SetIncrement(1);
  spin->SetPrecision(_precision);
  return spin;
}

// Auto-default is switched off because a push button in a dialog may otherwise take the Enter key,
// and finishing a number with Enter would then open a colour choice.
QPushButton *MakeRendererColorButton(QWidget *_parent, const QString &_name)
{
  auto *button = NamedLegendControl(new QPushButton(_parent), _name);
  button->setAutoDefault(false);
  return button;
}

// Whether an expression prepares as a query; an empty one counts as prepared.
bool RendererExpressionPrepares(const QString &_text)
{
  // Blank text never reaches the parser: a section without an expression is valid and just has no
  // renderer zones to edit.
  if (_text.trimmed().isEmpty())
    return true;
  try {
    TGIS_SqlQuery query;
    // Prepare answers -1 when the whole text was accepted; every other result counts as a failure.
    return query.Prepare(_text) == -1;
  } catch (const std::exception &) {
    // A parser exception is the same answer as a failed result, so callers can test half-typed
    // text on each keystroke without a handler of their own.
    return false;
  }
}

// Captions of the labels both tabs share, by the name after "lblRenderer" / "lblRendererEx".
struct RendererCaption
{
  // The suffix has to match a name given to the label and to the control in BuildRendererPage,
  // because both are looked up by object name.
  const char *Name;
  TGIS_MessageId Caption;
};
// The order of the entries is the order of the grid rows on both tabs, from Zones in row 0 to
// DefaultSize in row 8.
const RendererCaption RendererCaptions[] = {
    {"Zones", GIS_RS_LEGEND_PRM_ZONES},           {"MinVal", GIS_RS_LEGEND_PRM_MINVAL},
    {"MaxVal", GIS_RS_LEGEND_PRM_MAXVAL},         {"StartColor", GIS_RS_LEGEND_PRM_STARTCOLOR},
    {"EndColor", GIS_RS_LEGEND_PRM_ENDCOLOR},     {"DefaultColor", GIS_RS_LEGEND_PRM_DEFAULTCOLOR},
    {"StartSize", GIS_RS_LEGEND_PRM_STARTSIZE},   {"EndSize", GIS_RS_LEGEND_PRM_ENDSIZE},
    {"DefaultSize", GIS_RS_LEGEND_PRM_DEFAULTSIZE},
};

} // namespace

// Creates the controls, lays them out and connects their handlers last, so that nothing done while
// building reaches the handlers. The captions stay empty here; actRendererSetup fills them and
// actRendererRead brings in the values.
QWidget *TvoxGISControlLegendForm::BuildRendererPage()
{
  auto *page = new QWidget;
  lblRendererExpression = NamedLegendControl(new QLabel(page), QStringLiteral("lblRendererExpression"));
  cmbRendererExpression = NamedLegendControl(new QComboBox(page), QStringLiteral("cmbRendererExpression"));
  cmbRendererExpression->setEditable(true);
  lblRendererExpression->setBuddy(cmbRendererExpression);
  lblRendererRound = NamedLegendControl(new QLabel(page), QStringLiteral("lblRendererRound"));
  spnRendererRound = MakeRendererValueSpin(page, QStringLiteral("spnRendererRound"), 10, 0);
  lblRendererRound->setBuddy(spnRendererRound);
  pagRenderer = NamedLegendControl(new QTabWidget(page), QStringLiteral("pagRenderer"));
  tabRendererFirst = NamedLegendControl(new QWidget, QStringLiteral("tabRendererFirst"));
  tabRendererSecond = NamedLegendControl(new QWidget, QStringLiteral("tabRendererSecond"));
  // actRendererSetup sets the tab captions by index, so the first tab has to stay at 0 and the
  // second at 1.
  pagRenderer->addTab(tabRendererFirst, QString());
  pagRenderer->addTab(tabRendererSecond, QString());

  // One builder serves both tabs, so they cannot drift apart. The infix makes the object names:
  // "spn", "RendererEx" and "MinVal" give spnRendererExMinVal, while the first tab gets
  // spnRendererMinVal. The flag also picks the member that keeps each pointer.
  auto buildTab = [this](QWidget *_tab, bool _ex) {
    const QString infix = _ex ? QStringLiteral("RendererEx") : QStringLiteral("Renderer");
    auto label = [&](const char *_what) { return NamedLegendControl(new QLabel(_tab), QStringLiteral("lbl") + infix + QLatin1String(_what)); };
    auto spin = [&](const char *_what, double _limit, int _precision) {
      return MakeRendererValueSpin(_tab, QStringLiteral("spn") + infix + QLatin1String(_what), _limit, _precision);
    };
    // The converted name is a temporary that lives until the call returns, so the pointer passed
    // here is good for the length of that call only.
    auto size = [&](const char *_what) {
      return MakeLegendSizeSpin(_tab, (QStringLiteral("spn") + infix + QLatin1String(_what)).toLatin1().constData());
    };
    auto color = [&](const char *_what) { return MakeRendererColorButton(_tab, QStringLiteral("btn") + infix + QLatin1String(_what)); };
    (_ex ? lblRendererExZones : lblRendererZones) = label("Zones");
    (_ex ? lblRendererExMinVal : lblRendererMinVal) = label("MinVal");
    (_ex ? lblRendererExMaxVal : lblRendererMaxVal) = label("MaxVal");
    (_ex ? lblRendererExStartColor : lblRendererStartColor) = label("StartColor");
    (_ex ? lblRendererExEndColor : lblRendererEndColor) = label("EndColor");
    (_ex ? lblRendererExDefaultColor : lblRendererDefaultColor) = label("DefaultColor");
    (_ex ? lblRendererExStartSize : lblRendererStartSize) = label("StartSize");
    (_ex ? lblRendererExEndSize : lblRendererEndSize) = label("EndSize");
    (_ex ? lblRendererExDefaultSize : lblRendererDefaultSize) = label("DefaultSize");
    (_ex ? spnRendererExZones : spnRendererZones) = spin("Zones", 100, 0);
    (_ex ? spnRendererExMinVal : spnRendererMinVal) = spin("MinVal", 1e307, 15);
    (_ex ? spnRendererExMaxVal : spnRendererMaxVal) = spin("MaxVal", 1e307, 15);
    (_ex ? btnRendererExStartColor : btnRendererStartColor) = color("StartColor");
    (_ex ? btnRendererExEndColor : btnRendererEndColor) = color("EndColor");
    (_ex ? btnRendererExDefaultColor : btnRendererDefaultColor) = color("DefaultColor");
    (_ex ? spnRendererExStartSize : spnRendererStartSize) = size("StartSize");
    (_ex ? spnRendererExEndSize : spnRendererEndSize) = size("EndSize");
    (_ex ? spnRendererExDefaultSize : spnRendererDefaultSize) = size("DefaultSize");
    auto *grid = new QGridLayout(_tab);
    int row = 0;
    // Each row finds its label and control by name, trying a spin first and then a colour button.
    // A caption whose name has no label or control built above would leave a null pointer here, so
    // the table and the calls above must change together.
    for (const RendererCaption &caption : RendererCaptions) {
      auto *rowLabel = _tab->findChild<QLabel *>(QStringLiteral("lbl") + infix + QLatin1String(caption.Name));
      QWidget *control = _tab->findChild<QWidget *>(QStringLiteral("spn") + infix + QLatin1String(caption.Name));
      if (!control)
        control = _tab->findChild<QWidget *>(QStringLiteral("btn") + infix + QLatin1String(caption.Name));
      rowLabel->setBuddy(control);
      grid->addWidget(rowLabel, row, 0);
      grid->addWidget(control, row++, 1);
    }
    // The empty row after the last one takes the spare height and keeps the filled rows together
    // at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
  };
  buildTab(tabRendererFirst, false);
  buildTab(tabRendererSecond, true);

  auto *top = new QGridLayout;
  top->addWidget(lblRendererExpression, 0, 0, 1, 2);
  top->addWidget(cmbRendererExpression, 1, 0);
  top->addWidget(lblRendererRound, 0, 2);
  top->addWidget(spnRendererRound, 1, 2);
  top->setColumnStretch(0, 1);
  auto *layout = new QVBoxLayout(page);
  layout->addLayout(top);
  layout->addWidget(pagRenderer, 1);

  connect(cmbRendererExpression, &QComboBox::currentTextChanged, this, [this] { OnRendererExpressionChanged(); });
  // The section has one default size and one default colour, yet both tabs show them. Those
  // controls therefore go through handlers that copy the new value to the other tab first; the
  // other spins and buttons write to the section directly.
  for (TGIS_SpinEdit *spin : LegendWidgetsOf<TGIS_SpinEdit>(page)) {
    if (spin == spnRendererDefaultSize || spin == spnRendererExDefaultSize)
      spin->OnChange = [this](TGIS_SpinEdit *_sender) { RendererDefaultSizeChanged(_sender); };
    else
      spin->OnChange = [this](TGIS_SpinEdit *) { actRendererUpdate(); };
  }
  for (QPushButton *button : page->findChildren<QPushButton *>()) {
    connect(button, &QPushButton::clicked, this, [this, button] {
      // When PickColor returns false, the section is left as it was.
      if (!PickColor(button))
        return;
      if (button == btnRendererDefaultColor || button == btnRendererExDefaultColor)
        RendererDefaultColorPicked(button);
      else
        actRendererUpdate();
    });
  }
  return page;
}

// Sets the texts of the page built by BuildRendererPage. Both label prefixes are combined with the
// one caption table, so "lblRenderer" and "lblRendererEx" with "Zones" reach the two zone labels;
// a name without a label is passed over.
void TvoxGISControlLegendForm::actRendererSetup()
{
  lblRendererExpression->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_EXPRESSION));
  lblRendererRound->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_ROUND));
  pagRenderer->setTabText(0, GisLocalizedText(GIS_RS_LEGEND_TAB_FIRST));
  pagRenderer->setTabText(1, GisLocalizedText(GIS_RS_LEGEND_TAB_SECOND));
  for (const char *infix : {"lblRenderer", "lblRendererEx"})
    for (const RendererCaption &caption : RendererCaptions)
      if (auto *label = tabRenderer->findChild<QLabel *>(QLatin1String(infix) + QLatin1String(caption.Name)))
        label->setText(GisLocalizedText(caption.Caption));
}

// Copies the section's renderer into the controls. The update block matters: setting a control can
// fire its handler, and actRendererUpdate would then write the controls not yet filled, still
// holding older values, over the section being read.
void TvoxGISControlLegendForm::actRendererRead()
{
  if (!pParamsVec)
    return;
  BeginUpdateBlock();
  const TGIS_ParamsRender &render = *pParamsVec->Render();
  // A changed text also runs OnRendererExpressionChanged, which colours it for the new section.
  cmbRendererExpression->setEditText(render.Expression());
  spnRendererRound->SetValue(render.Round());
  spnRendererMinVal->SetValue(render.MinVal());
  spnRendererMaxVal->SetValue(render.MaxVal());
  spnRendererZones->SetValue(render.Zones());
  SetColorButton(btnRendererStartColor, render.StartColor());
  SetColorButton(btnRendererEndColor, render.EndColor());
  ShowLegendSize(spnRendererStartSize, render.StartSize());
  ShowLegendSize(spnRendererEndSize, render.EndSize());
  spnRendererExMinVal->SetValue(render.MinValEx());
  spnRendererExMaxVal->SetValue(render.MaxValEx());
  spnRendererExZones->SetValue(render.ZonesEx());
  SetColorButton(btnRendererExStartColor, render.StartColorEx());
  SetColorButton(btnRendererExEndColor, render.EndColorEx());
  ShowLegendSize(spnRendererExStartSize, render.StartSizeEx());
  ShowLegendSize(spnRendererExEndSize, render.EndSizeEx());
  for (QPushButton *button : {btnRendererDefaultColor, btnRendererExDefaultColor})
    SetColorButton(button, render.ColorDefault());
  for (TGIS_SpinEdit *spin : {spnRendererDefaultSize, spnRendererExDefaultSize})
    ShowLegendSize(spin, render.SizeDefault());
  // Still inside the block, so this call writes nothing to the section and only brings the enabled
  // states and the dependent updates in line with the values just shown.
  actRendererUpdate();
  EndUpdateBlock();
}

// Works in two halves. The first writes the controls to the section and is skipped while updates
// are blocked or there is no vector section; the second always runs and sets which controls are
// enabled.
void TvoxGISControlLegendForm::actRendererUpdate()
{
  if (!IsUpdateBlocked() && pParamsVec) {
    TGIS_ParamsRender &render = *pParamsVec->Render();
    // A value whose text is red keeps what the section had.
    auto number = [](TGIS_SpinEdit *_spin, auto _set) {
      if (_spin->Valid())
        _set(_spin->Value());
    };
    // An empty result from LegendSizeOf leaves the section's size unchanged, as an invalid number
    // does above.
    auto size = [](TGIS_SpinEdit *_spin, auto _set) {
      if (const std::optional<int32_t> value = LegendSizeOf(_spin))
        _set(*value);
    };
    number(spnRendererMinVal, [&](double _v) { render.SetMinVal(_v); });
    number(spnRendererMaxVal, [&](double _v) { render.SetMaxVal(_v); });
    render.SetStartColor(ColorOfButton(btnRendererStartColor));
    render.SetEndColor(ColorOfButton(btnRendererEndColor));
    size(spnRendererStartSize, [&](int32_t _v) { render.SetStartSize(_v); });
    size(spnRendererEndSize, [&](int32_t _v) { render.SetEndSize(_v); });
    number(spnRendererZones, [&](double _v) { render.SetZones(int32_t(_v)); });
    number(spnRendererExMinVal, [&](double _v) { render.SetMinValEx(_v); });
    number(spnRendererExMaxVal, [&](double _v) { render.SetMaxValEx(_v); });
    render.SetStartColorEx(ColorOfButton(btnRendererExStartColor));
    render.SetEndColorEx(ColorOfButton(btnRendererExEndColor));
    size(spnRendererExStartSize, [&](int32_t _v) { render.SetStartSizeEx(_v); });
    size(spnRendererExEndSize, [&](int32_t _v) { render.SetEndSizeEx(_v); });
    number(spnRendererExZones, [&](double _v) { render.SetZonesEx(int32_t(_v)); });
    // The default colour and size are read from the first tab alone. This relies on
    // RendererDefaultColorPicked and RendererDefaultSizeChanged having made the second tab equal
    // beforehand.
    render.SetColorDefault(ColorOfButton(btnRendererDefaultColor));
    size(spnRendererDefaultSize, [&](int32_t _v) { render.SetSizeDefault(_v); });
    number(spnRendererRound, [&](double _v) { render.SetRound(int32_t(_v)); });
    // The expression comes last because setting it can throw; by then the other values are already
    // in the section.
    try {
      render.SetExpression(cmbRendererExpression->currentText());
    } catch (const std::exception &) {
      // The expression stays red; OK and Apply refuse it.
    }
  }
  // Text of blanks alone counts as no expression, and without one both tabs and the rounding are
  // disabled.
  const bool expression = !cmbRendererExpression->currentText().trimmed().isEmpty();
  for (QWidget *widget : std::initializer_list<QWidget *>{lblRendererZones, spnRendererZones, lblRendererRound, spnRendererRound,
                                                          lblRendererExZones, spnRendererExZones})
    widget->setEnabled(expression);
  // A set is in use when its zone count is not zero. With an expression, 5 zones in the first tab
  // and 0 in the second, the whole first tab is enabled but only the zone row of the second.
  const bool first = expression && spnRendererZones->Value() != 0;
  const bool second = expression && spnRendererExZones->Value() != 0;
  // The zone row is left out, since disabling it at 0 would leave no way to enter another count.
  // The search is recursive, so the parent test limits it to the tab's own controls; widgets
  // inside a control follow that control.
  for (QWidget *widget : tabRendererFirst->findChildren<QWidget *>())
    if (widget != lblRendererZones && widget != spnRendererZones && widget->parentWidget() == tabRendererFirst)
      widget->setEnabled(first);
  for (QWidget *widget : tabRendererSecond->findChildren<QWidget *>())
    if (widget != lblRendererExZones && widget != spnRendererExZones && widget->parentWidget() == tabRendererSecond)
      widget->setEnabled(second);
  actSectionUpdate();
  actLayerIgnoreShapeParamsUpdate();
}

// Copies the picked colour to the other tab before updating. Without the copy, a colour picked on
// the second tab would be lost, as actRendererUpdate reads the first tab's button.
void TvoxGISControlLegendForm::RendererDefaultColorPicked(QPushButton *_picked)
{
  QPushButton *other = _picked == btnRendererDefaultColor ? btnRendererExDefaultColor : btnRendererDefaultColor;
  if (ColorOfButton(other) != ColorOfButton(_picked))
    SetColorButton(other, ColorOfButton(_picked));
  actRendererUpdate();
}

void TvoxGISControlLegendForm::RendererDefaultSizeChanged(TGIS_SpinEdit *_changed)
{
  TGIS_SpinEdit *other = _changed == spnRendererDefaultSize ? spnRendererExDefaultSize : spnRendererDefaultSize;
  // Equal values end the exchange: if setting the text below fires the other spin's handler, that
  // nested call stops here instead of passing the value back and forth.
  if (other->Value() == _changed->Value())
    return;
  other->setText(_changed->text());
  actRendererUpdate();
}

// Marks an expression that does not prepare in red and then updates the page in either case, so
// the enabled states follow the text while it is being typed.
void TvoxGISControlLegendForm::OnRendererExpressionChanged()
{
  const bool prepared = RendererExpressionPrepares(cmbRendererExpression->currentText());
  QPalette palette = cmbRendererExpression->palette();
  palette.setColor(QPalette::Text, prepared ? this->palette().color(QPalette::Text) : QColor(Qt::red));
  cmbRendererExpression->setPalette(palette);
  // The text of an editable combo box is drawn by its inner line edit, so the palette has to be
  // set there too.
  if (QLineEdit *edit = cmbRendererExpression->lineEdit())
    edit->setPalette(palette);
  // The result is kept on the combo box as a property, where it can be read without preparing the
  // query again.
  cmbRendererExpression->setProperty("queryValid", prepared);
  actRendererUpdate();
}

// Checks the expressions stored in all vector sections of the list, not just the one on the page.
// It stops at the first that does not prepare, warns with its index and text, and returns false; a
// layer that is not a vector layer passes at once.
bool TvoxGISControlLegendForm::RendererExpressionsPrepare()
{
  if (!IsVectorLayer())
    return true;
  for (int32_t i = 0; i < objParamsList->Count(); ++i) {
    auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(objParamsList->GetItem(i));
    if (!section || RendererExpressionPrepares(section->Render()->Expression()))
      continue;
    WarnSectionDoesNotPrepare(i, section->Render()->Expression());
    return false;
  }
  return true;
}
