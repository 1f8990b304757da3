/*
 * Builds the colour ramp of a grid layer, either from up to three colours with value steps or from
 * a ready ramp picked in a list. Prepare takes the value range from the layer, sets the create
 * mode and loads the ramps; Execute then shows the dialog. Changes of mode, values or list row
 * come together in UpdateControls, which decides what is enabled and whether Apply can be used.
 * Apply hands the values to the layer along with the params section and closes the dialog only if
 * the layer throws no standard exception. The layer and section are kept as plain pointers and
 * must outlive the run.
 */
#include "ui/legend/GisControlLegendGridWiz.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/GisColorRamps.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QVBoxLayout>

#include <array>
#include <charconv>
#include <initializer_list>

namespace {

// The starting colours (red in the low byte): blue, green and red.
const TColor GridWizMinColor = 0xFF0000;
const TColor GridWizMidColor = 0x00FF00;
const TColor GridWizMaxColor = 0x0000FF;

QColor GridWizQColor(TColor _color)
{
  // Red is the low byte and blue the third, so 0xFF0000 gives QColor(0, 0, 255), which is blue.
  return QColor(int(_color & 0xFF), int((_color >> 8) & 0xFF), int((_color >> 16) & 0xFF));
}

// A ramp row: the ramp's preview stretched over the row (less a pixel at top and bottom), its name
// written twice, offset by a pixel, in the first and in the last step's colour.
void PaintGridWizRamp(QPainter &_painter, const QRect &_rect, const QImage &_preview, const TGIS_GradientMap &_ramp,
                      const QFont &_font)
{
  // front() and back() below need at least one step.
  if (_ramp.Map.empty())
    return;
  if (!_preview.isNull())
    _painter.drawImage(_rect.adjusted(0, 1, 0, -1), _preview);
  _painter.setFont(_font);
  const QRect text = _rect.adjusted(5, 2, 0, 0);
  _painter.setPen(GridWizQColor(_ramp.Map.front().RGB));
  _painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, _ramp.Name);
  _painter.setPen(GridWizQColor(_ramp.Map.back().RGB));
  // The second writing goes one pixel up and left over the first, so the name stands out against
  // the ramp whichever of its colours lies behind.
  _painter.drawText(text.translated(-1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, _ramp.Name);
}

// Paints the rows of the open list. The combo's items hold only names; ramp and preview are asked
// from the wizard by row, so the rows must stay in step with the wizard's own tables. The wizard
// is held by reference and has to outlive the delegate.
class TGridWizRampDelegate : public QStyledItemDelegate
{
public:
  TGridWizRampDelegate(const TGIS_ControlLegendGridWiz &_wizard, QObject *_parent)
      : QStyledItemDelegate(_parent), wizard(_wizard)
  {
  }
  void paint(QPainter *_painter, const QStyleOptionViewItem &_option, const QModelIndex &_index) const override
  {
    _painter->save();
    _painter->fillRect(_option.rect, _option.palette.brush(
                                         (_option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base));
    // A row without a ramp gets only its background, and the focus frame if it has the focus.
    if (const TGIS_GradientMap *ramp = wizard.RampOfRow(_index.row()))
      PaintGridWizRamp(*_painter, _option.rect, wizard.RampPreview(_index.row()), *ramp, _option.font);
    if (_option.state & QStyle::State_HasFocus) {
      _painter->setPen(QPen(_option.palette.color(QPalette::Text), 1, Qt::DotLine));
      _painter->drawRect(_option.rect.adjusted(0, 0, -1, -1));
    }
    _painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem &_option, const QModelIndex &_index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(_option, _index);
    // Keeps room for one line of text plus the two pixels the name is set down from the top.
    size.setHeight(std::max(size.height(), _option.fontMetrics.height() + 4));
    return size;
  }

private:
  const TGIS_ControlLegendGridWiz &wizard;
};

// The closed list shows the chosen ramp as its rows do.
class TGridWizRampCombo : public QComboBox
{
public:
  TGridWizRampCombo(const TGIS_ControlLegendGridWiz &_wizard, QWidget *_parent) : QComboBox(_parent), wizard(_wizard) {}

protected:
  void paintEvent(QPaintEvent *) override
  {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and the arrow without a text, since the ramp painter writes the
    // name itself.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // With nothing selected the index is -1, RampOfRow returns null and the field stays empty.
    if (const TGIS_GradientMap *ramp = wizard.RampOfRow(currentIndex()))
      PaintGridWizRamp(painter, field, wizard.RampPreview(currentIndex()), *ramp, font());
  }

private:
  const TGIS_ControlLegendGridWiz &wizard;
};

TGIS_SpinEdit *MakeGridWizSpin(QWidget *_parent, const char *_name)
{
  auto *spin = new TGIS_SpinEdit(_parent);
  spin->setObjectName(QLatin1String(_name));
  spin->SetMode(spinVALUE);
  spin->SetPrecision(20);
  // The limits lie close to the ends of the double range, far beyond the largest single value of
  // about 3.4e38, so no finite grid height is cut off.
  spin->SetMinVal(-1e308);
  spin->SetMaxVal(1e308);
  return spin;
}

// A grid keeps its values in single precision: the wizard shows the shortest decimal that reads
// back into the same single value (-999.3, not the -999.299987792969 of its exact double).
double GridPrecisionValue(float _value)
{
  std::array<char, 32> digits{};
  // Without a precision to_chars writes the fewest digits that identify the single value, and
  // reading them as a double gives the neat decimal. 32 characters are more than the shortest form
  // of a float can take.
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), _value);
  // Starts from the exact double, which from_chars leaves untouched if it cannot read the digits.
  double value = _value;
  std::from_chars(digits.data(), written.ptr, value);
  return value;
}

} // namespace

TGIS_ControlLegendGridWiz::TGIS_ControlLegendGridWiz(QWidget *_parent)
    : TGIS_ControlDialog(_parent, QStringLiteral("TGIS_ControlLegendGridWiz"))
{
  setWindowTitle(QStringLiteral("Grid Ramp Wizard"));
  OnWarning = [this](const QString &_message) { QMessageBox::warning(this, windowTitle(), _message); };
  rbRampNew = NamedLegendControl(new QRadioButton(QStringLiteral("&Create new ramp"), this), "rbRampNew");
  rbRampAdd = NamedLegendControl(new QRadioButton(QStringLiteral("&Add new ramp to existing ramp"), this), "rbRampAdd");
  rbRampSelect = NamedLegendControl(new QRadioButton(QStringLiteral("&Select ramp from list"), this), "rbRampSelect");
  lblMin = NamedLegendControl(new QLabel(QStringLiteral("&Minimal value"), this), "lblMin");
  lblMax = NamedLegendControl(new QLabel(QStringLiteral("Ma&ximal value"), this), "lblMax");
  lblStep = NamedLegendControl(new QLabel(QStringLiteral("&Level every"), this), "lblStep");
  lblLegend = NamedLegendControl(new QLabel(QStringLiteral("&Legend every"), this), "lblLegend");
  lblRamps = NamedLegendControl(new QLabel(QStringLiteral("&Ramps"), this), "lblRamps");
  chkMid = NamedLegendControl(new QCheckBox(QStringLiteral("&Use &Average value"), this), "chkMid");
  chkMid->setChecked(true);
  edtMin = MakeGridWizSpin(this, "edtMin");
  edtMid = MakeGridWizSpin(this, "edtMid");
  edtMax = MakeGridWizSpin(this, "edtMax");
  edtStep = MakeGridWizSpin(this, "edtStep");
  edtLegend = MakeGridWizSpin(this, "edtLegend");
  btnMin = NamedLegendControl(new QPushButton(this), "btnMin");
  btnMid = NamedLegendControl(new QPushButton(this), "btnMid");
  btnMax = NamedLegendControl(new QPushButton(this), "btnMax");
  cbRampList = NamedLegendControl(new TGridWizRampCombo(*this, this), "cbRampList");
  cbRampList->setItemDelegate(new TGridWizRampDelegate(*this, cbRampList));
  cbRampList->setMinimumWidth(220);
  cbRampList->setMaxVisibleItems(16);
  lblMin->setBuddy(edtMin);
  lblMax->setBuddy(edtMax);
  lblStep->setBuddy(edtStep);
  lblLegend->setBuddy(edtLegend);
  lblRamps->setBuddy(cbRampList);
  btnNext = NamedLegendControl(new QPushButton(QStringLiteral("&Next >>"), this), "btnNext");
  btnApply = NamedLegendControl(new QPushButton(QStringLiteral("Apply"), this), "btnApply");
  btnCancel = NamedLegendControl(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
  btnHelp = NamedLegendControl(new QPushButton(QStringLiteral("Help"), this), "btnHelp");
  btnApply->setDefault(true);
  // Buttons in a dialog are auto-default and would take over the default mark when focused;
  // switching that off keeps it on Apply.
  for (QPushButton *button : {btnNext, btnCancel, btnHelp, btnMin, btnMid, btnMax})
    button->setAutoDefault(false);
  btnHelp->hide();
  dlgColor = new QColorDialog(this);
  dlgColor->setObjectName(QStringLiteral("dlgColor"));
  dlgColor->setOption(QColorDialog::DontUseNativeDialog);

  auto *grid = new QGridLayout;
  grid->addWidget(rbRampNew, 0, 0, 1, 3);
  grid->addWidget(rbRampAdd, 1, 0, 1, 3);
  grid->addWidget(lblMin, 2, 0);
  grid->addWidget(edtMin, 2, 1);
  grid->addWidget(btnMin, 2, 2);
  grid->addWidget(chkMid, 3, 0);
  grid->addWidget(edtMid, 3, 1);
  grid->addWidget(btnMid, 3, 2);
  grid->addWidget(lblMax, 4, 0);
  grid->addWidget(edtMax, 4, 1);
  grid->addWidget(btnMax, 4, 2);
  grid->addWidget(lblStep, 5, 0);
  grid->addWidget(edtStep, 5, 1);
  grid->addWidget(lblLegend, 6, 0);
  grid->addWidget(edtLegend, 6, 1);
  grid->addWidget(rbRampSelect, 7, 0, 1, 3);
  grid->addWidget(lblRamps, 8, 0);
  grid->addWidget(cbRampList, 8, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  // Apply sits where Next is: Next stays hidden, as the wizard has one page.
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnHelp);
  buttons->addStretch();
  buttons->addWidget(btnNext);
  buttons->addWidget(btnApply);
  buttons->addWidget(btnCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);
  btnNext->hide();

  for (QPushButton *button : {btnMin, btnMid, btnMax}) {
    button->setFixedSize(48, 24);
    connect(button, &QPushButton::clicked, this, [this, button] { PickButtonColor(button); });
  }
  TvoxGISControlLegendForm::SetColorButton(btnMin, GridWizMinColor);
  TvoxGISControlLegendForm::SetColorButton(btnMid, GridWizMidColor);
  TvoxGISControlLegendForm::SetColorButton(btnMax, GridWizMaxColor);
  // Signals are connected only after all controls exist, because ModeChanged and UpdateControls
  // reach into nearly all of them. A switch of mode toggles two radio buttons, one off and one on;
  // only the one switched on runs ModeChanged.
  for (QRadioButton *radio : {rbRampNew, rbRampAdd, rbRampSelect})
    connect(radio, &QRadioButton::toggled, this, [this](bool _checked) {
      if (_checked)
        ModeChanged();
    });
  connect(chkMid, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(cbRampList, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  for (TGIS_SpinEdit *spin : {edtMin, edtMid, edtMax, edtStep, edtLegend})
    spin->OnChange = [this](TGIS_SpinEdit *) { UpdateControls(); };
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { DoHelp(); });
}

TGIS_ControlLegendGridWiz::~TGIS_ControlLegendGridWiz() = default;

int TGIS_ControlLegendGridWiz::Execute(TGIS_LayerPixel *_layer, TGIS_ParamsSectionPixel *_params,
                                       const TGIS_HelpEvent &_onhelp)
{
  Prepare(_layer, _params, _onhelp);
  // 1 means the ramp was applied, 2 that the dialog was closed in any other way.
  return ShowModal() == QDialog::Accepted ? 1 : 2;
}

void TGIS_ControlLegendGridWiz::Prepare(TGIS_LayerPixel *_layer, TGIS_ParamsSectionPixel *_params,
                                        const TGIS_HelpEvent &_onhelp)
{
  FLayer = _layer;
  FParams = _params;
  FPageNumber = 0;
  SetHelpHandler(_onhelp);
  // The grid's value range, at the precision the layer keeps it.
  const double minimum = _layer ? GridPrecisionValue(_layer->MinHeight()) : 0;
  const double maximum = _layer ? GridPrecisionValue(_layer->MaxHeight()) : 0;
  edtMin->SetValue(minimum);
  edtMid->SetValue(minimum + (maximum - minimum) / 2);
  edtMax->SetValue(maximum);
  // A range of 0 to 500 gives a middle of 250, a level every 5 and a legend entry every 50. A flat
  // grid, or no layer, gives steps of 0, which StepsValid rejects, so the colour modes cannot be
  // applied until the reader enters steps above zero.
  edtStep->SetValue((maximum - minimum) / 100);
  edtLegend->SetValue((maximum - minimum) / 10);
  // Checking a radio button that is already checked sends no signal, so ModeChanged is called
  // directly then; otherwise the toggle calls it.
  if (rbRampNew->isChecked())
    ModeChanged();
  else
    rbRampNew->setChecked(true);
  LoadRamps(GisColorRampsResource());
}

// Reads the ramps and fills three tables that share the row number: the combo's items, FListed
// with the ramp's index in FRamps, and FPreviews with its picture. If the second of three ramps
// has no steps, FListed is 0, 2 and row 1 stands for FRamps[2].
void TGIS_ControlLegendGridWiz::LoadRamps(const QByteArray &_xml)
{
  FRamps = GisReadColorRamps(_xml);
  FListed.clear();
  FPreviews.clear();
  // The previews are made once at this width; painting stretches them to the row, so a later
  // resize needs no new ones.
  const int width = std::max(cbRampList->width(), cbRampList->minimumWidth());
  // Clearing and adding would each change the current index and run UpdateControls on half-filled
  // tables; it runs once at the end instead.
  const QSignalBlocker blocker(cbRampList);
  cbRampList->clear();
  for (std::size_t i = 0; i < FRamps.size(); ++i) {
    // A ramp without steps (a damaged resource) has nothing to draw or to hand on.
    if (FRamps[i].Map.empty())
      continue;
    FListed.push_back(i);
    FPreviews.push_back(GisColorRampPreview(FRamps[i], width));
    cbRampList->addItem(FRamps[i].Name);
  }
  // With no ramp to list the index is -1, and UpdateControls hides Apply while the list mode is
  // chosen.
  cbRampList->setCurrentIndex(cbRampList->count() > 0 ? 0 : -1);
  UpdateControls();
}

const TGIS_GradientMap *TGIS_ControlLegendGridWiz::RampOfRow(int _row) const
{
  if (_row < 0 || std::size_t(_row) >= FListed.size())
    return nullptr;
  // The pointer leads into FRamps and is valid only until LoadRamps replaces the ramps.
  return &FRamps[FListed[std::size_t(_row)]];
}

QImage TGIS_ControlLegendGridWiz::RampPreview(int _listIndex) const
{
  if (_listIndex < 0 || std::size_t(_listIndex) >= FPreviews.size())
    return {};
  return FPreviews[std::size_t(_listIndex)];
}

void TGIS_ControlLegendGridWiz::ModeChanged()
{
  const bool fromList = rbRampSelect->isChecked();
  // A ramp from the list brings its own colours and uses no steps, so these controls serve the two
  // colour modes alone.
  for (QWidget *widget : std::initializer_list<QWidget *>{edtStep, edtLegend, lblStep, lblLegend, btnMin, btnMid, btnMax})
    widget->setEnabled(!fromList);
  for (QWidget *widget : std::initializer_list<QWidget *>{cbRampList, lblRamps})
    widget->setEnabled(fromList);
  // The minimum and maximum are used in every mode: a listed ramp is passed to the layer with them
  // too.
  edtMin->setEnabled(true);
  edtMax->setEnabled(true);
  {
    // Blocked because the toggle would run UpdateControls before the mode is fully set. Each
    // change of mode sets the box anew, so going from create to add ticks it again even if the
    // reader had cleared it.
    const QSignalBlocker blocker(chkMid);
    chkMid->setChecked(!fromList);
  }
  chkMid->setEnabled(!fromList);
  // Has to come last: btnMid was enabled above with the other colour buttons, and UpdateControls
  // sets it by chkMid.
  UpdateControls();
}

// Tells whether both steps are readable numbers above zero, and colours their text as it goes. It
// does not stop at the first bad one: with a level step of 0 and a legend step of -5 both turn
// red.
bool TGIS_ControlLegendGridWiz::StepsValid()
{
  bool valid = true;
  for (TGIS_SpinEdit *spin : {edtStep, edtLegend}) {
    const bool above = spin->Valid() && spin->Value() > 0;
    QPalette colours = spin->palette();
    colours.setColor(QPalette::Text, above ? palette().color(QPalette::Text) : QColor(Qt::red));
    spin->setPalette(colours);
    valid = valid && above;
  }
  return valid;
}

void TGIS_ControlLegendGridWiz::UpdateControls()
{
  const bool fromList = rbRampSelect->isChecked();
  btnNext->setEnabled(true);
  btnNext->hide();
  // Steps matter only to the ramps made from colours; a step that cannot advance blocks Apply.
  const bool stepsValid = StepsValid();
  // In list mode Apply is hidden while no ramp is chosen; in the colour modes it stays visible and
  // is only disabled.
  if (fromList)
    btnApply->setVisible(cbRampList->currentIndex() >= 0);
  else
    btnApply->setVisible(true);
  // List mode ignores the steps, so a red step in the disabled edits does not hold up a ramp from
  // the list.
  btnApply->setEnabled(fromList || stepsValid);
  // The middle value and its colour follow the check box in all modes; in list mode ModeChanged
  // has cleared it, so both are off.
  edtMid->setEnabled(chkMid->isChecked());
  btnMid->setEnabled(chkMid->isChecked());
}

void TGIS_ControlLegendGridWiz::btnApplyClick()
{
  // Without both a layer and a section there is nothing to write to, and the click leaves the
  // dialog open.
  if (!FLayer || !FParams)
    return;
  try {
    if (rbRampSelect->isChecked()) {
      if (const TGIS_GradientMap *ramp = RampOfRow(cbRampList->currentIndex()))
        FLayer->GenerateRampEx(ramp->Map, edtMin->Value(), edtMax->Value(), FParams);
    } else {
      // Checked again here, so GenerateRamp gets only steps above zero whatever the state of the
      // button.
      if (!StepsValid())
        return;
      // The buttons themselves carry the colours, which are read back from them here. The last
      // argument is true to create a ramp and false to add to the existing one.
      FLayer->GenerateRamp(TvoxGISControlLegendForm::ColorOfButton(btnMin),
                           TvoxGISControlLegendForm::ColorOfButton(btnMid),
                           TvoxGISControlLegendForm::ColorOfButton(btnMax), edtMin->Value(), edtMid->Value(),
                           edtMax->Value(), chkMid->isChecked(), edtStep->Value(), edtLegend->Value(), FParams,
                           rbRampNew->isChecked());
    }
  } catch (const std::exception &error) {
    if (OnWarning)
      OnWarning(QString::fromUtf8(error.what()));
    // The dialog stays open with its entries, so the reader can correct them and apply again.
    return;
  }
  accept();
}

void TGIS_ControlLegendGridWiz::PickButtonColor(QPushButton *_button)
{
  dlgColor->setCurrentColor(GridWizQColor(TvoxGISControlLegendForm::ColorOfButton(_button)));
  // A cancelled colour dialog leaves the button's colour as it was.
  if (dlgColor->exec() != QDialog::Accepted)
    return;
  const QColor chosen = dlgColor->selectedColor();
  // Packs the colour the way GridWizQColor unpacks it: red 255, green 128, blue 0 become 0x0080FF.
  TvoxGISControlLegendForm::SetColorButton(
      _button, TColor(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16));
}

void TGIS_ControlLegendGridWiz::keyPressEvent(QKeyEvent *_event)
{
  // Handled before the base class, because QDialog answers Enter by clicking the default button,
  // which is Apply here. With Shift or another modifier the key goes on to the base class.
  if ((_event->key() == Qt::Key_Return || _event->key() == Qt::Key_Enter) && _event->modifiers() == Qt::NoModifier) {
    // Enter runs Next, which the one-page wizard does not use.
    btnNextClick();
    _event->accept();
    return;
  }
  TGIS_ControlDialog::keyPressEvent(_event);
}
