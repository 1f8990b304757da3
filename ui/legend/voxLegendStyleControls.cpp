/*
 * Builds the widgets of the style pages, converts their contents to and from stored style values,
 * and decides which of them are enabled. The constant tables find widgets by object name under a
 * root, so a name has to change in the table and where the widget is made together. Show functions
 * put a stored value into a control and the Of functions take it back, where an empty optional
 * means that nothing is to be written. Spin edits carry the stored value as dynamic properties, so
 * it survives unchanged only if the Show call came first.
 */
#include "ui/legend/voxLegendStyleControls.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisBitmap.h"
#include "gis/core/GisColors.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTypesUI.h"
#include "gis/render/GisParamsBase.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbolCGM.h"
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbolLine.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/render/GisSymbolSVG.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisJoinTable.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisQueryFieldName.h"
#include "platform/rtl/Math.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The position in this list is the pen style's number, as the index is cast straight to the style
// when a page is written. A new name inserted in the middle would shift the meaning of those after
// it.
const char *const LegendPenStyleNames[] = {"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT", "CLEAR"};
const char *const LegendPatternNames[] = {"SOLID",     "TRANSPARENT", "HORIZONTAL", "VERTICAL",
                                          "FDIAGONAL", "BDIAGONAL",   "CROSS",      "DIAGCROSS"};

// Adds the items in array order and relies on that order, because the callers store the index and
// not the text. The span takes arrays of different lengths, here six pen styles or eight patterns.
QComboBox *MakeLegendKeywordCombo(QWidget *_parent, const char *_name, std::span<const char *const> _items)
{
  auto *combo = new QComboBox(_parent);
  combo->setObjectName(QLatin1String(_name));
  for (const char *item : _items)
    combo->addItem(QLatin1String(item));
  return combo;
}

// Sizes beyond an int32 cannot be stored; a spin edit showing one writes nothing.
const double LegendLargestSize = double(std::numeric_limits<int32_t>::max());

// Tells whether the spin edit still holds what the last Show call left in it. Exact comparison of
// doubles works because both sides come from Value() and neither is recomputed. A spin edit that
// was never filled by a Show call has no such property and counts as changed.
bool LegendSpinShowsReadValue(const TGIS_SpinEdit *_spin)
{
  const QVariant shown = _spin->property("styleShown");
  return shown.isValid() && shown.toDouble() == _spin->Value();
}

// Short names that keep the tables below readable as columns.
constexpr TLegendStyleRule RuleOff = lsrOff, RuleOn = lsrOn, RuleUnt = lsrUnlessTicked, RuleNoOB = lsrNoOutlineBitmap,
                           RuleNoOBUnt = lsrNoOutlineBitmapUnlessTicked;

// The four rules of a row stand for a drawn symbol, a picture symbol, a bitmap and neither, in
// that order. A Use-renderer box that needs a rule has a row of its own without the ticked
// condition: if it shared its control's rule, ticking it would disable it and it could not be
// unticked. With a bitmap and no symbol, for example, the line colour is off while the line style
// is on.
const TLegendEnablingRow LineEnablingRows[] = {
    {"lblLineStyle cmbLineStyle", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblLineWidth spnLineWidth", "chkLineWidth", {RuleUnt, RuleUnt, RuleUnt, RuleUnt}},
    {"lblLineColor btnLineColor", "chkLineColor", {RuleUnt, RuleOff, RuleOff, RuleUnt}},
    {"chkLineColor", nullptr, {RuleOn, RuleOff, RuleOff, RuleOn}},
    {"lblLineBitmap btnLineBitmap", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblLinePattern cmbLinePattern", nullptr, {RuleOff, RuleOff, RuleOff, RuleOn}},
    {"lblLineSymbol btnLineSymbol", nullptr, {RuleOn, RuleOn, RuleOn, RuleOn}},
    {"lblLineSymbolGap spnLineSymbolGap lblLineSymbolRotate spnLineSymbolRotate fbLineSymbolRotate", nullptr, {RuleOn, RuleOn, RuleOff, RuleOff}},
    {"lblLineOutlineStyle cmbLineOutlineStyle", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblLineOutlineWidth spnLineOutlineWidth", "chkLineOutlineWidth", {RuleOff, RuleOff, RuleUnt, RuleUnt}},
    {"chkLineOutlineWidth", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblLineOutlineColor btnLineOutlineColor", "chkLineOutlineColor", {RuleUnt, RuleOff, RuleNoOBUnt, RuleNoOBUnt}},
    {"chkLineOutlineColor", nullptr, {RuleOn, RuleOff, RuleNoOB, RuleOn}},
    {"lblLineOutlineBitmap btnLineOutlineBitmap", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblLineOutlinePattern cmbLineOutlinePattern", nullptr, {RuleOff, RuleOff, RuleNoOB, RuleNoOB}},
};

// The rotation spin edit and its field button have separate rows because they differ for a bitmap:
// the angle can then be set, but not bound to a field.
const TLegendEnablingRow AreaFillEnablingRows[] = {
    {"lblAreaPattern cmbAreaPattern", nullptr, {RuleOff, RuleOff, RuleOff, RuleOn}},
    {"lblAreaBitmap btnAreaBitmap", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblAreaColor btnAreaColor", "chkAreaColor", {RuleUnt, RuleOff, RuleOff, RuleUnt}},
    {"chkAreaColor", nullptr, {RuleOn, RuleOff, RuleOff, RuleOn}},
    {"lblAreaSymbol btnAreaSymbol", nullptr, {RuleOn, RuleOn, RuleOn, RuleOn}},
    {"lblAreaSymbolGap spnAreaSymbolGap lblAreaSymbolSize spnAreaSymbolSize", nullptr, {RuleOn, RuleOn, RuleOff, RuleOff}},
    {"lblAreaSymbolRotate spnAreaSymbolRotate", nullptr, {RuleOn, RuleOn, RuleOn, RuleOff}},
    {"fbAreaSymbolRotate", nullptr, {RuleOn, RuleOn, RuleOff, RuleOff}},
};

// The area outline has a table apart from the fill, so each can be applied with its own class.
// None of these rows uses an outline-bitmap rule, so that argument has no effect with this table.
const TLegendEnablingRow AreaOutlineEnablingRows[] = {
    {"lblAreaOutlineStyle cmbAreaOutlineStyle", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblAreaOutlineWidth spnAreaOutlineWidth", "chkAreaOutlineWidth", {RuleUnt, RuleUnt, RuleUnt, RuleUnt}},
    {"chkAreaOutlineWidth", nullptr, {RuleOn, RuleOn, RuleOn, RuleOn}},
    {"lblAreaOutlineColor btnAreaOutlineColor", "chkAreaOutlineColor", {RuleUnt, RuleOff, RuleOff, RuleUnt}},
    {"chkAreaOutlineColor", nullptr, {RuleOn, RuleOff, RuleOff, RuleOn}},
    {"lblAreaOutlineBitmap btnAreaOutlineBitmap", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblAreaOutlinePattern cmbAreaOutlinePattern", nullptr, {RuleOff, RuleOff, RuleOff, RuleOn}},
    {"lblAreaOutlineSymbol btnAreaOutlineSymbol", nullptr, {RuleOn, RuleOn, RuleOn, RuleOn}},
    {"lblAreaOutlineSymbolGap spnAreaOutlineSymbolGap", nullptr, {RuleOn, RuleOn, RuleOff, RuleOff}},
    {"lblAreaOutlineSymbolRotate spnAreaOutlineSymbolRotate", nullptr, {RuleOn, RuleOn, RuleOn, RuleOff}},
};

// Marker size follows its box in all four classes, whereas the outline width is off for both
// symbol classes. The outline colour and pattern also give way to an outline bitmap where the fill
// is a bitmap or plain.
const TLegendEnablingRow MarkerEnablingRows[] = {
    {"lblMarkerStyle cmbMarkerStyle", nullptr, {RuleOff, RuleOff, RuleOff, RuleOn}},
    {"lblMarkerSize spnMarkerSize", "chkMarkerSize", {RuleUnt, RuleUnt, RuleUnt, RuleUnt}},
    {"lblMarkerColor btnMarkerColor", "chkMarkerColor", {RuleUnt, RuleOff, RuleOff, RuleUnt}},
    {"chkMarkerColor", nullptr, {RuleOn, RuleOff, RuleOff, RuleOn}},
    {"lblMarkerBitmap btnMarkerBitmap", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblMarkerPattern cmbMarkerPattern", nullptr, {RuleOff, RuleOff, RuleOff, RuleOn}},
    {"lblMarkerSymbol btnMarkerSymbol", nullptr, {RuleOn, RuleOn, RuleOn, RuleOn}},
    {"lblMarkerSymbolRotate spnMarkerSymbolRotate fbMarkerSymbolRotate", nullptr, {RuleOn, RuleOn, RuleOff, RuleOff}},
    {"lblMarkerOutlineStyle cmbMarkerOutlineStyle", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblMarkerOutlineWidth spnMarkerOutlineWidth", "chkMarkerOutlineWidth", {RuleOff, RuleOff, RuleUnt, RuleUnt}},
    {"chkMarkerOutlineWidth", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblMarkerOutlineColor btnMarkerOutlineColor", "chkMarkerOutlineColor", {RuleUnt, RuleOff, RuleNoOBUnt, RuleNoOBUnt}},
    {"chkMarkerOutlineColor", nullptr, {RuleOn, RuleOff, RuleNoOB, RuleOn}},
    {"lblMarkerOutlineBitmap btnMarkerOutlineBitmap", nullptr, {RuleOff, RuleOff, RuleOn, RuleOn}},
    {"lblMarkerOutlinePattern cmbMarkerOutlinePattern", nullptr, {RuleOff, RuleOff, RuleNoOB, RuleNoOB}},
};

// The lambdas capture nothing, which lets them convert to the plain function pointer in the row.
// They fetch the binding from the section passed in at the time of use, so the tables hold no
// pointer into a particular section.
const TLegendFieldButtonRow LineFieldButtonRows[] = {
    {"fbLineWidth", "spnLineWidth", "chkLineWidth", lfkSize, [](TGIS_ParamsSectionVector &_s) { return _s.Line()->WidthEx(); }},
    {"fbLineColor", "btnLineColor", "chkLineColor", lfkColor, [](TGIS_ParamsSectionVector &_s) { return _s.Line()->ColorEx(); }},
    {"fbLineSymbolRotate", "spnLineSymbolRotate", nullptr, lfkAngle,
     [](TGIS_ParamsSectionVector &_s) { return _s.Line()->SymbolRotateEx(); }},
    {"fbLineOutlineColor", "btnLineOutlineColor", "chkLineOutlineColor", lfkColor,
     [](TGIS_ParamsSectionVector &_s) { return _s.Line()->OutlineColorEx(); }},
    {"fbLineOutlineWidth", "spnLineOutlineWidth", "chkLineOutlineWidth", lfkSize,
     [](TGIS_ParamsSectionVector &_s) { return _s.Line()->OutlineWidthEx(); }},
};

// A null box goes with the rotation buttons, whose state is set by the enabling tables. The colour
// and width buttons are absent from those tables and depend on their box alone.
const TLegendFieldButtonRow AreaFieldButtonRows[] = {
    {"fbAreaColor", "btnAreaColor", "chkAreaColor", lfkColor, [](TGIS_ParamsSectionVector &_s) { return _s.Area()->ColorEx(); }},
    {"fbAreaSymbolRotate", "spnAreaSymbolRotate", nullptr, lfkAngle,
     [](TGIS_ParamsSectionVector &_s) { return _s.Area()->SymbolRotateEx(); }},
    {"fbAreaOutlineColor", "btnAreaOutlineColor", "chkAreaOutlineColor", lfkColor,
     [](TGIS_ParamsSectionVector &_s) { return _s.Area()->OutlineColorEx(); }},
    {"fbAreaOutlineWidth", "spnAreaOutlineWidth", "chkAreaOutlineWidth", lfkSize,
     [](TGIS_ParamsSectionVector &_s) { return _s.Area()->OutlineWidthEx(); }},
};

const TLegendFieldButtonRow MarkerFieldButtonRows[] = {
    {"fbMarkerSize", "spnMarkerSize", "chkMarkerSize", lfkSize, [](TGIS_ParamsSectionVector &_s) { return _s.Marker()->SizeEx(); }},
    {"fbMarkerColor", "btnMarkerColor", "chkMarkerColor", lfkColor,
     [](TGIS_ParamsSectionVector &_s) { return _s.Marker()->ColorEx(); }},
    {"fbMarkerSymbolRotate", "spnMarkerSymbolRotate", nullptr, lfkAngle,
     [](TGIS_ParamsSectionVector &_s) { return _s.Marker()->SymbolRotateEx(); }},
    {"fbMarkerOutlineColor", "btnMarkerOutlineColor", "chkMarkerOutlineColor", lfkColor,
     [](TGIS_ParamsSectionVector &_s) { return _s.Marker()->OutlineColorEx(); }},
    {"fbMarkerOutlineWidth", "spnMarkerOutlineWidth", "chkMarkerOutlineWidth", lfkSize,
     [](TGIS_ParamsSectionVector &_s) { return _s.Marker()->OutlineWidthEx(); }},
};

// The rows for font colour, position and rotation have no box, so CheckLegendFieldButtons does not
// change whether those buttons are enabled. The position button is tied to a whole group, which
// works because the control is looked up as a plain QWidget.
const TLegendFieldButtonRow LabelFieldButtonRows[] = {
    {"fbLabelColor", "btnLabelColor", "chkLabelColor", lfkColor, [](TGIS_ParamsSectionVector &_s) { return _s.Labels()->ColorEx(); }},
    {"fbLabelFontColor", "btnLabelFont", nullptr, lfkColor,
     [](TGIS_ParamsSectionVector &_s) { return _s.Labels()->FontColorEx(); }},
    {"fbLabelOutlineColor", "btnLabelOutlineColor", "chkLabelOutlineColor", lfkColor,
     [](TGIS_ParamsSectionVector &_s) { return _s.Labels()->OutlineColorEx(); }},
    {"fbLabelOutlineWidth", "spnLabelOutlineWidth", "chkLabelOutlineWidth", lfkSize,
     [](TGIS_ParamsSectionVector &_s) { return _s.Labels()->OutlineWidthEx(); }},
    {"fbLabelPosition", "grpLabelPosition", nullptr, lfkSize,
     [](TGIS_ParamsSectionVector &_s) { return _s.Labels()->PositionEx(); }},
    {"fbLabelRotate", "spnLabelRotate", nullptr, lfkAngle, [](TGIS_ParamsSectionVector &_s) { return _s.Labels()->RotateEx(); }},
};

// Looks the widget up by name as a QWidget and then casts it. A null name, an unknown name and a
// widget of another type all give nullptr, so rows without a box need no special case in the
// callers.
template <class T> T *LegendChild(QWidget *_root, const char *_name)
{
  return _name ? dynamic_cast<T *>(_root->findChild<QWidget *>(QLatin1String(_name))) : nullptr;
}

} // namespace

// These spans only refer to the arrays above, which live as long as the program. The extern
// declarations in the header give the constants external linkage; without them a const at
// namespace scope would be visible in this source alone.
const TLegendEnablingTable LegendLineEnabling{LineEnablingRows};
const TLegendEnablingTable LegendAreaFillEnabling{AreaFillEnablingRows};
const TLegendEnablingTable LegendAreaOutlineEnabling{AreaOutlineEnablingRows};
const TLegendEnablingTable LegendMarkerEnabling{MarkerEnablingRows};
const TLegendFieldButtonTable LegendLineFieldButtons{LineFieldButtonRows};
const TLegendFieldButtonTable LegendAreaFieldButtons{AreaFieldButtonRows};
const TLegendFieldButtonTable LegendMarkerFieldButtons{MarkerFieldButtonRows};
const TLegendFieldButtonTable LegendLabelFieldButtons{LabelFieldButtonRows};

QStringList LegendVirtualFieldNames()
{
  return {QStringLiteral("GIS_UID"),     QStringLiteral("GIS_SELECTED"), QStringLiteral("GIS_AREA"),
          QStringLiteral("GIS_LENGTH"),  QStringLiteral("GIS_COORD_Z"),  QStringLiteral("GIS_COORD_M"),
          QStringLiteral("GIS_NOW")};
}

// Builds the list in layer order, with the join fields after the layer's own. Duplicate names are
// not merged.
QStringList LegendQueryFieldNames(TGIS_LayerVector *_layer)
{
  QStringList names;
  if (!_layer)
    return names;
  for (const auto &field : _layer->Fields()) {
    if (field->Deleted() || field->Hidden() || field->FileFormat())
      continue;
    bool ok = true;
    // The field's current name is turned into its query form here, and ok reports whether that was
    // possible. A failure costs only this one field, and the log names it so that its absence from
    // the lists can be explained.
    const QString name = GisQueryFieldName(field->NewName(), &ok);
    if (!ok) {
      voxAppHelper().LogWarningMessage(
          QStringLiteral("The field %1 cannot be written in a query and is left out of the lists").arg(field->NewName()));
      continue;
    }
    names << name;
  }
  if (IGIS_JoinTable *join = _layer->JoinTable())
    for (int32_t i = 0; i < join->FieldCount(); ++i)
      names << QStringLiteral("db.") + join->FieldName(i);
  return names;
}

QCheckBox *MakeLegendUseRendererBox(QWidget *_parent, const char *_name)
{
  auto *box = new QCheckBox(GisLocalizedText(GIS_RS_LEGEND_PRM_USERENDERER), _parent);
  box->setObjectName(QLatin1String(_name));
  return box;
}

QCheckBox *MakeLegendInLegendBox(QWidget *_parent, const char *_name)
{
  auto *box = new QCheckBox(GisLocalizedText(GIS_RS_LEGEND_PRM_INCLUDEINLEGEND), _parent);
  box->setObjectName(QLatin1String(_name));
  return box;
}

QPushButton *MakeLegendStyleButton(QWidget *_parent, const char *_name)
{
  auto *button = new QPushButton(_parent);
  button->setObjectName(QLatin1String(_name));
  // In a dialog a push button is auto-default unless told otherwise, and pressing Enter could then
  // trigger this button instead of the dialog's own default.
  button->setAutoDefault(false);
  button->setMinimumWidth(60);
  return button;
}

TGIS_FieldButton *MakeLegendFieldButton(QWidget *_parent, const char *_name)
{
  auto *button = new TGIS_FieldButton(_parent);
  button->setObjectName(QLatin1String(_name));
  return button;
}

// Names are composed from the page and the tab: page Line with tab Symbol gives pagLine and
// tabLineSymbol. The tabs start without captions, which SetLegendTabTexts supplies. The page must
// not have a layout yet, since one is installed here.
QTabWidget *MakeLegendPageTabs(QWidget *_page, const char *_name, std::initializer_list<const char *> _tabs)
{
  auto *pages = new QTabWidget(_page);
  pages->setObjectName(QLatin1String("pag") + QLatin1String(_name));
  QList<QWidget *> tabs;
  for (const char *tab : _tabs) {
    // The tab widgets are made without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    tabs << new QWidget;
    tabs.last()->setObjectName(QLatin1String("tab") + QLatin1String(_name) + QLatin1String(tab));
  }
  for (QWidget *tab : tabs)
    pages->addTab(tab, QString());
  (new QVBoxLayout(_page))->addWidget(pages);
  return pages;
}

// Captions are matched to tabs by position alone, so they must be listed in the same order as the
// tabs given to MakeLegendPageTabs.
void SetLegendTabTexts(QTabWidget *_tabs, std::initializer_list<int> _captions)
{
  int index = 0;
  for (int caption : _captions)
    _tabs->setTabText(index++, GisLocalizedText(TGIS_MessageId(caption)));
}

QComboBox *MakeLegendFieldCombo(QWidget *_parent, const char *_name)
{
  auto *combo = new QComboBox(_parent);
  combo->setObjectName(QLatin1String(_name));
  // Editable, so the text can be a name or expression that is not in the list. The list itself
  // starts empty and is filled by the caller.
  combo->setEditable(true);
  return combo;
}

// The layout installs itself on the tab and belongs to it. The grid object is therefore just a
// helper for adding rows and may be a local variable that ends before the tab does.
TLegendStyleGrid::TLegendStyleGrid(QWidget *_tab) : FTab(_tab), FLayout(new QGridLayout(_tab))
{
  // Column 1 holds the controls and takes up the spare width, while labels, field buttons and
  // boxes keep their natural size.
  FLayout->setColumnStretch(1, 1);
}

QLabel *MakeLegendLabel(QWidget *_parent, const char *_name, int _caption, QWidget *_buddy)
{
  auto *label = NamedLegendControl(new QLabel(GisLocalizedText(TGIS_MessageId(_caption)), _parent), _name);
  // The buddy link lets a mnemonic in the caption move the focus to the control.
  label->setBuddy(_buddy);
  return label;
}

// Puts the label in column 0, the control in 1, the field button in 2 and the box in 3. The box
// comes before the field button in the parameters but after it on screen. Missing parts leave
// their cell empty, so columns stay aligned between rows.
QLabel *TLegendStyleGrid::Row(const char *_labelName, int _caption, QWidget *_control, QCheckBox *_box,
                              TGIS_FieldButton *_fieldButton)
{
  QLabel *label = MakeLegendLabel(FTab, _labelName, _caption, _control);
  FLayout->addWidget(label, FRow, 0);
  FLayout->addWidget(_control, FRow, 1);
  if (_fieldButton)
    FLayout->addWidget(_fieldButton, FRow, 2);
  if (_box)
    FLayout->addWidget(_box, FRow, 3);
  ++FRow;
  return label;
}

// Takes a whole row across the four columns that Row uses.
void TLegendStyleGrid::Wide(QWidget *_widget)
{
  FLayout->addWidget(_widget, FRow++, 0, 1, 4);
}

// The stretch goes to the first unused row, so this has to be the last call. A row added
// afterwards would land in the stretching row and be spread over the free height.
void TLegendStyleGrid::Finish()
{
  FLayout->setRowStretch(FRow, 1);
}

TGIS_SpinEdit *MakeLegendSizeSpin(QWidget *_parent, const char *_name)
{
  auto *spin = new TGIS_SpinEdit(_parent);
  spin->setObjectName(QLatin1String(_name));
  spin->SetMode(spinUNITS);
  spin->SetPrecision(0);
  spin->SetMinVal(0);
  // This limit lies above the int32 maximum of 2,147,483,647, so a valid entry may still be too
  // large to store. LegendSizeOf makes that check.
  spin->SetMaxVal(5000000000.0);
  spin->SetIncrement(1);
  return spin;
}

TGIS_SpinEdit *MakeLegendAngleSpin(QWidget *_parent, const char *_name)
{
  auto *spin = new TGIS_SpinEdit(_parent);
  spin->setObjectName(QLatin1String(_name));
  spin->SetMode(spinVALUE);
  // Without decimals an angle such as 0.5 radians, about 28.65 degrees, has no exact display.
  // ShowLegendAngle therefore keeps the radians beside the shown number.
  spin->SetPrecision(0);
  spin->SetMinVal(-180);
  spin->SetMaxVal(360);
  spin->SetIncrement(5);
  return spin;
}

QComboBox *MakeLegendPenStyleCombo(QWidget *_parent, const char *_name)
{
  return MakeLegendKeywordCombo(_parent, _name, LegendPenStyleNames);
}

QComboBox *MakeLegendPatternCombo(QWidget *_parent, const char *_name)
{
  return MakeLegendKeywordCombo(_parent, _name, LegendPatternNames);
}

void ShowLegendSize(TGIS_SpinEdit *_spin, int32_t _size)
{
  _spin->SetValue(_size);
  _spin->setProperty("styleValue", _size);
  // Read back after SetValue rather than taken from _size, because the spin edit may hold a
  // slightly different number than it was given. Comparing with _size would then make an untouched
  // control look edited.
  _spin->setProperty("styleShown", _spin->Value());
}

// Tries three cases in turn: invalid text gives nothing, an untouched control gives the stored
// size, and an edited one gives its rounded value.
std::optional<int32_t> LegendSizeOf(TGIS_SpinEdit *_spin)
{
  if (!_spin->Valid())
    return std::nullopt;
  // This comes before the range check so that a stored size outside the range for typed values is
  // still returned as it was read.
  if (LegendSpinShowsReadValue(_spin))
    return _spin->property("styleValue").toInt();
  const double value = _spin->Value();
  // Checked on the double before the conversion, since converting a number outside int32 is
  // undefined in C++. 2,147,483,647 passes and 2,147,483,648 gives nothing.
  if (value > LegendLargestSize || value < 0)
    return std::nullopt;
  return int32_t(Round(value));
}

void ShowLegendAngle(TGIS_SpinEdit *_spin, double _radians)
{
  _spin->SetValue(_radians * 180 / std::numbers::pi);
  _spin->setProperty("styleValue", _radians);
  _spin->setProperty("styleShown", _spin->Value());
}

// Undoes ShowLegendAngle without rounding loss. If 0.5 radians was read and the control is
// untouched, 0.5 comes back, whereas the displayed 29 degrees would give about 0.506. A newly
// typed 45 gives about 0.785.
std::optional<double> LegendAngleOf(TGIS_SpinEdit *_spin)
{
  if (!_spin->Valid())
    return std::nullopt;
  if (LegendSpinShowsReadValue(_spin))
    return _spin->property("styleValue").toDouble();
  return _spin->Value() * std::numbers::pi / 180;
}

// For the renderer colour the button is left alone, so it keeps its earlier colour, and that is
// what LegendColorOf returns once the box is unticked.
void ShowLegendColor(QPushButton *_button, QCheckBox *_box, uint32_t _color)
{
  const bool render = _color == uint32_t(GIS_RENDER_COLOR);
  _box->setChecked(render);
  if (!render)
    TvoxGISControlLegendForm::SetColorButton(_button, _color);
}

uint32_t LegendColorOf(const QPushButton *_button, const QCheckBox *_box)
{
  return _box->isChecked() ? uint32_t(GIS_RENDER_COLOR) : TvoxGISControlLegendForm::ColorOfButton(_button);
}

// As with colours, the spin edit is not touched for the renderer size, so the special number never
// appears as if it were a real size.
void ShowLegendSize(TGIS_SpinEdit *_spin, QCheckBox *_box, int32_t _size)
{
  const bool render = _size == GIS_RENDER_SIZE;
  _box->setChecked(render);
  if (!render)
    ShowLegendSize(_spin, _size);
}

std::optional<int32_t> LegendSizeOf(TGIS_SpinEdit *_spin, const QCheckBox *_box)
{
  // Decided before the spin edit is looked at, so invalid text there does not stop the renderer
  // size from being written.
  if (_box->isChecked())
    return GIS_RENDER_SIZE;
  return LegendSizeOf(_spin);
}

std::optional<int> LegendComboIndex(const QComboBox *_combo)
{
  const int index = _combo->currentIndex();
  return index >= 0 ? std::optional<int>(index) : std::nullopt;
}

// A value with no item, such as 6 in the list of six pen styles, clears the selection instead of
// choosing a wrong item. LegendComboIndex then gives nothing, and the writing code leaves the
// stored value as it was.
void ShowLegendComboIndex(QComboBox *_combo, int _index)
{
  _combo->setCurrentIndex(_index >= 0 && _index < _combo->count() ? _index : -1);
}

void UpdateLegendBitmap(QPushButton *_button, const std::function<const TGIS_Bitmap *(const TGIS_Bitmap *_new)> &_store)
{
  // Needed for a bitmap that has no path in the tool tip: going on would find an empty path and
  // store no bitmap, although nothing was changed.
  if (!TvoxGISControlLegendForm::BitmapButtonChanged(_button))
    return;
  const QString path = _button->toolTip();
  // The bitmap is local, so the pointer passed to _store is valid only during that call. An empty
  // path, a failed load and a null image all lead to nullptr.
  TGIS_Bitmap loaded;
  bool ok = false;
  if (!path.isEmpty()) {
    try {
      loaded.LoadFromFile(path);
      ok = !loaded.isNull();
    } catch (const std::exception &) {
      // A file that vanished or is damaged gives no bitmap.
    }
  }
  // The store runs first, and the button is then set from the bitmap it returns. The button so
  // refers to the section's bitmap and not to the local one.
  TvoxGISControlLegendForm::SetBitmapButton(_button, _store(ok ? &loaded : nullptr));
}

// The tool tip holds the symbol's name. While it matches the held symbol, that same object is
// returned and the global list is not asked. A name the list rejects with an exception gives
// nullptr, which a caller writes as no symbol.
TGIS_SymbolAbstract *LegendSymbolOf(const QPushButton *_button, TGIS_SymbolAbstract *_held)
{
  const QString name = _button->toolTip();
  if (_held && _held->Name() == name)
    return _held;
  try {
    return GlobalSymbolList()->Prepare(name);
  } catch (const std::exception &) {
    return nullptr;
  }
}

// Run this once the widgets exist, as each button in the table must be found under _root. The
// handler replaces an earlier OnCommitClick of that button.
void ConnectLegendFieldButtons(QWidget *_root, TLegendFieldButtonTable _table,
                               const std::function<TGIS_ParamsSectionVector *()> &_section,
                               const std::function<void()> &_update)
{
  for (const TLegendFieldButtonRow &row : _table) {
    auto *button = LegendChild<TGIS_FieldButton>(_root, row.Button);
    button->SetFieldControl(LegendChild<QWidget>(_root, row.Control));
    const auto binding = row.Binding;
    // Captures copies, because the parameters are references that may end before the first click.
    // The section is asked for at each click, so the commit reaches the current one. Without a
    // section or a field nothing is assigned, but the page is still updated.
    button->OnCommitClick = [_section, _update, binding](TGIS_FieldButton *_sender) {
      if (TGIS_ParamsSectionVector *section = _section(); section && _sender->Field())
        binding(*section)->Assign(_sender->Field());
      _update();
    };
  }
}

void CheckLegendFieldButtons(QWidget *_root, TLegendFieldButtonTable _table, TGIS_ParamsSectionVector &_section)
{
  for (const TLegendFieldButtonRow &row : _table) {
    auto *button = LegendChild<TGIS_FieldButton>(_root, row.Button);
    const TGIS_ParamsField *binding = row.Binding(_section);
    // The kind picks the flags for CheckField, so a new kind needs a case here or its buttons will
    // not show their binding.
    switch (row.Kind) {
    case lfkSize: button->CheckField(binding); break;
    case lfkColor: button->CheckField(binding, false, true); break;
    case lfkAngle: button->CheckField(binding, false); break;
    }
    // A row without a box is skipped here, which keeps this from overriding the state that
    // ApplyLegendEnabling gives to the rotation buttons.
    if (const auto *box = LegendChild<QCheckBox>(_root, row.Box))
      button->setEnabled(!box->isChecked());
  }
}

// Symbols are tested before the bitmap, so a section with both a drawn symbol and a bitmap counts
// as drawn. A null symbol fails each cast, and it falls through to the bitmap test, as does a
// symbol of a kind not listed.
TLegendStyleClass LegendStyleClassOf(const TGIS_SymbolAbstract *_symbol, const TGIS_Bitmap *_bitmap)
{
  if (dynamic_cast<const TGIS_SymbolFont *>(_symbol) || dynamic_cast<const TGIS_SymbolCGM *>(_symbol) ||
      dynamic_cast<const TGIS_SymbolSVG *>(_symbol) || dynamic_cast<const TGIS_SymbolLine *>(_symbol) ||
      dynamic_cast<const TGIS_SymbolLineEx *>(_symbol))
    return lscDrawn;
  if (dynamic_cast<const TGIS_SymbolPicture *>(_symbol))
    return lscPicture;
  if (_bitmap && !_bitmap->isNull())
    return lscBitmap;
  return lscNone;
}

// Only the combined rule looks at both flags: it enables when there is no outline bitmap and the
// box is unticked, and either one alone disables.
bool LegendRuleEnables(TLegendStyleRule _rule, bool _ticked, bool _outlineBitmap)
{
  switch (_rule) {
  case lsrOff: return false;
  case lsrOn: return true;
  case lsrUnlessTicked: return !_ticked;
  case lsrNoOutlineBitmap: return !_outlineBitmap;
  case lsrNoOutlineBitmapUnlessTicked: return !_outlineBitmap && !_ticked;
  }
  return false;
}

// Works out one result per row and gives it to each control named there. With class lscBitmap and
// an outline bitmap, the third rule applies: the line outline style stays on, while its colour and
// pattern go off.
void ApplyLegendEnabling(QWidget *_root, TLegendEnablingTable _table, TLegendStyleClass _class, bool _outlineBitmap)
{
  for (const TLegendEnablingRow &row : _table) {
    const auto *box = LegendChild<QCheckBox>(_root, row.Box);
    // The class is used as an index, so the enum order and the rule order must stay the same. A
    // row without a box counts as unticked.
    const bool enabled = LegendRuleEnables(row.Rules[_class], box && box->isChecked(), _outlineBitmap);
    // Names that are not found are passed over, so a table may list controls that a page does not
    // have.
    for (const QString &name : QString::fromLatin1(row.Controls).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (auto *control = _root->findChild<QWidget *>(name))
        control->setEnabled(enabled);
  }
}
