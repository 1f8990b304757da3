#pragma once

// What the style pages of the layer-properties dialog share: the controls' kinds, their conversion
// to and from the style model, the fill classes and the enabling tables.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>

#include <QAnyStringView>
#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class TGIS_FieldButton;
class TGIS_LayerVector;
class QString;
class TGIS_Bitmap;
class TGIS_ParamsField;
class TGIS_ParamsSectionVector;
class TGIS_SpinEdit;
class TGIS_SymbolAbstract;

// The widgets of a kind under the root. The kernel's own controls declare no meta-object, so
// findChildren would take any line edit for a spin edit and any push button for a field button.
template <class T> QList<T *> LegendWidgetsOf(const QWidget *_root)
{
  QList<T *> found;
  for (QWidget *widget : _root->findChildren<QWidget *>())
    if (auto *typed = dynamic_cast<T *>(widget))
      found << typed;
  return found;
}

// --- Field lists ---------------------------------------------------------------------------------
// The fields every attribute query knows, offered first in formula and field combo boxes.
QStringList LegendVirtualFieldNames();
// The layer's fields as a query names them (not deleted, hidden or of the file format; a name
// that cannot be written in a query is left out and logged), then its join fields as "db." names.
// Empty without a layer.
QStringList LegendQueryFieldNames(TGIS_LayerVector *_layer);

// --- Making the controls ----------------------------------------------------------------------------
// The control, given its object name.
template <class T> T *NamedLegendControl(T *_control, QAnyStringView _name)
{
  _control->setObjectName(_name);
  return _control;
}
// A style page's inner tabs laid out on the page: "pag<Page>" with the tabs "tab<Page><Tab>" in order.
QTabWidget *MakeLegendPageTabs(QWidget *_page, const char *_name, std::initializer_list<const char *> _tabs);
// The captions of the tabs, in order.
void SetLegendTabTexts(QTabWidget *_tabs, std::initializer_list<int> _captions);
// Sizes: style sizes with a unit, 0 to 5,000,000,000. Angles: whole degrees, -180 to 360, step 5.
TGIS_SpinEdit *MakeLegendSizeSpin(QWidget *_parent, const char *_name);
TGIS_SpinEdit *MakeLegendAngleSpin(QWidget *_parent, const char *_name);
// Drop-down lists of pen styles and brush patterns; the item index is the style's value.
QComboBox *MakeLegendPenStyleCombo(QWidget *_parent, const char *_name);
QComboBox *MakeLegendPatternCombo(QWidget *_parent, const char *_name);

QCheckBox *MakeLegendUseRendererBox(QWidget *_parent, const char *_name);
QCheckBox *MakeLegendInLegendBox(QWidget *_parent, const char *_name);
// A label reading the caption (a message id) that stands for _buddy.
QLabel *MakeLegendLabel(QWidget *_parent, const char *_name, int _caption, QWidget *_buddy);
// Colour, bitmap and symbol buttons.
QPushButton *MakeLegendStyleButton(QWidget *_parent, const char *_name);
TGIS_FieldButton *MakeLegendFieldButton(QWidget *_parent, const char *_name);
// An editable list of the layer's fields.
QComboBox *MakeLegendFieldCombo(QWidget *_parent, const char *_name);

// The rows of a style tab: label, control, Use-renderer box, field button.
class TLegendStyleGrid
{
public:
  explicit TLegendStyleGrid(QWidget *_tab);
  QLabel *Row(const char *_labelName, int _caption, QWidget *_control, QCheckBox *_box = nullptr,
              TGIS_FieldButton *_fieldButton = nullptr);
  void Wide(QWidget *_widget);
  // Ends the tab with a stretch below the rows.
  void Finish();

private:
  QWidget *FTab;
  QGridLayout *FLayout;
  int FRow = 0;
};

// --- Values -----------------------------------------------------------------------------------------
// A spin edit remembers the style value it showed, so that a page read and written without a change
// writes back exactly what it read (pixel sizes and angles that are no whole degrees included).
void ShowLegendSize(TGIS_SpinEdit *_spin, int32_t _size);
// The size to write rounded half to even; nothing while the text is red or the size too large.
std::optional<int32_t> LegendSizeOf(TGIS_SpinEdit *_spin);
// Angles are stored in radians and shown in degrees.
void ShowLegendAngle(TGIS_SpinEdit *_spin, double _radians);
std::optional<double> LegendAngleOf(TGIS_SpinEdit *_spin);
// A value beside a "Use renderer" box: the box is ticked for the RENDER value, else the control
// shows the value.
void ShowLegendColor(QPushButton *_button, QCheckBox *_box, uint32_t _color);
uint32_t LegendColorOf(const QPushButton *_button, const QCheckBox *_box);
void ShowLegendSize(TGIS_SpinEdit *_spin, QCheckBox *_box, int32_t _size);
std::optional<int32_t> LegendSizeOf(TGIS_SpinEdit *_spin, const QCheckBox *_box);
// A combo's item index as a style value; nothing when no item is chosen.
std::optional<int> LegendComboIndex(const QComboBox *_combo);
void ShowLegendComboIndex(QComboBox *_combo, int _index);
// The bitmap a button stands for, written into the section only when the reader picked a file or
// pressed Reset: the file is loaded again (a file that vanished or is damaged gives none). Calls
// _store with the new bitmap (nullptr for none) and marks the button unchanged again.
// _store returns the section's bitmap after the change, which the button then shows.
void UpdateLegendBitmap(QPushButton *_button, const std::function<const TGIS_Bitmap *(const TGIS_Bitmap *_new)> &_store);
// The symbol a button names: the held one while the name is the same, else the process-wide
// symbol list's symbol of that name (none for a file that is missing or of no symbol kind).
TGIS_SymbolAbstract *LegendSymbolOf(const QPushButton *_button, TGIS_SymbolAbstract *_held);

// --- Field buttons ------------------------------------------------------------------------------------
enum TLegendFieldKind { lfkSize, lfkColor, lfkAngle };
struct TLegendFieldButtonRow
{
  const char *Button;
  const char *Control;
  // The Use-renderer box that disables the button while ticked; nullptr where the enabling table
  // decides.
  const char *Box;
  TLegendFieldKind Kind;
  TGIS_ParamsField *(*Binding)(TGIS_ParamsSectionVector &_section);
};
using TLegendFieldButtonTable = std::span<const TLegendFieldButtonRow>;
extern const TLegendFieldButtonTable LegendLineFieldButtons, LegendAreaFieldButtons, LegendMarkerFieldButtons,
    LegendLabelFieldButtons;

// Binds each button to its control; a commit copies the button's field into the section's binding
// and runs the page's Update.
void ConnectLegendFieldButtons(QWidget *_root, TLegendFieldButtonTable _table,
                               const std::function<TGIS_ParamsSectionVector *()> &_section,
                               const std::function<void()> &_update);
// Shows each binding on its button (by kind) and enables the buttons that have a box while it is
// not ticked.
void CheckLegendFieldButtons(QWidget *_root, TLegendFieldButtonTable _table, TGIS_ParamsSectionVector &_section);

// --- Enabling -----------------------------------------------------------------------------------------
// The fill classes: a drawn symbol (font, CGM, SVG, line program), a picture symbol, a bitmap with
// no such symbol, neither.
enum TLegendStyleClass { lscDrawn, lscPicture, lscBitmap, lscNone };
TLegendStyleClass LegendStyleClassOf(const TGIS_SymbolAbstract *_symbol, const TGIS_Bitmap *_bitmap);

// A control's rule in one class: off, on, enabled unless its Use-renderer box is ticked, enabled
// while the page has no outline bitmap, or both of the last two.
enum TLegendStyleRule { lsrOff, lsrOn, lsrUnlessTicked, lsrNoOutlineBitmap, lsrNoOutlineBitmapUnlessTicked };
struct TLegendEnablingRow
{
  // Object names separated by spaces.
  const char *Controls;
  const char *Box;
  // By class, in the order of TLegendStyleClass.
  TLegendStyleRule Rules[4];
};
using TLegendEnablingTable = std::span<const TLegendEnablingRow>;
extern const TLegendEnablingTable LegendLineEnabling, LegendAreaFillEnabling, LegendAreaOutlineEnabling,
    LegendMarkerEnabling;

bool LegendRuleEnables(TLegendStyleRule _rule, bool _ticked, bool _outlineBitmap);
void ApplyLegendEnabling(QWidget *_root, TLegendEnablingTable _table, TLegendStyleClass _class, bool _outlineBitmap);
