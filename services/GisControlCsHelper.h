#pragma once

#include <QComboBox>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QKeyEvent;
class TGIS_CSAbstract;
class TGIS_CSAbstractList;

// The help event of the coordinate-system dialogs: the control that asked and the form's name.
using TGIS_HelpEvent = std::function<void(QObject *_sender, const QString &_name)>;

// The forms' key preview: every key press inside the dialog reaches _handler first; a handler
// answering true consumes the key. Installed after the dialog's controls exist.
void GisCSInstallKeyPreview(QDialog *_dialog, std::function<bool(QObject *_target, QKeyEvent *_event)> _handler);

// A combo box that tells its helper when its list is about to drop down.
class TGIS_CSComboBox : public QComboBox
{
public:
  explicit TGIS_CSComboBox(QWidget *_parent = nullptr);
  void showPopup() override;

  std::function<void()> OnDropDown;
};

// Binds a combo box to a catalogue list (not owned) with filtering, type-ahead search and
// selection by code; owned by the form, which frees it before its combo box. The combo box never
// holds the whole catalogue item by item: its list model is filled in one reset, sorted, when the
// list drops down; typing searches an array of the entries' upper-cased names, made once and made
// again when the catalogue's count changes.
class TGIS_CSAbstractListHelper : public QObject
{
public:
  // Called with the helper whenever the selection changes (the combo box's change event).
  using TChangeEvent = std::function<void(TGIS_CSAbstractListHelper &_sender)>;

  // Takes over the combo box's drop-down, keys and change, and selects the list's first entry
  // (which runs _onchange already).
  TGIS_CSAbstractListHelper(TGIS_CSComboBox *_combo, TGIS_CSAbstractList *_list, TChangeEvent _onchange = {});
  ~TGIS_CSAbstractListHelper() override;

  // Selects the first shown entry of the code, clears the search and runs the change event; a code
  // no shown entry has changes nothing.
  void ByEPSG(int32_t _epsg);

  bool ShowUnitsLinear() const { return bUnitsLinear; }
  bool ShowUnitsAngular() const { return bUnitsAngular; }
  bool ShowUnitsAreal() const { return bUnitsAreal; }
  bool ShowUnitsAuto() const { return bUnitsAuto; }
  bool ShowProjRevertible() const { return bProjRevertible; }
  bool ShowProjUnrevertible() const { return bProjUnRevertible; }
  bool ShowProjStandard() const { return bProjStandard; }
  bool ShowProjGrid() const { return bProjGrid; }
  void SetShowUnitsLinear(bool _value) { SetFlag(bUnitsLinear, _value); }
  void SetShowUnitsAngular(bool _value) { SetFlag(bUnitsAngular, _value); }
  void SetShowUnitsAreal(bool _value) { SetFlag(bUnitsAreal, _value); }
  void SetShowUnitsAuto(bool _value) { SetFlag(bUnitsAuto, _value); }
  void SetShowProjRevertible(bool _value) { SetFlag(bProjRevertible, _value); }
  void SetShowProjUnrevertible(bool _value) { SetFlag(bProjUnRevertible, _value); }
  void SetShowProjStandard(bool _value) { SetFlag(bProjStandard, _value); }
  void SetShowProjGrid(bool _value) { SetFlag(bProjGrid, _value); }

  TGIS_CSAbstract *SelectedObject() const { return oSelected; }
  // The type-ahead search text (upper case).
  const QString &SearchText() const { return sSearch; }
  // The code of the selected entry; 0 when nothing is selected.
  int32_t SelectedEPSG() const;

  // One key as the combo box's key press: a character (code above 31) or Backspace (8).
  void ComboKeyPress(QChar _key);
  // The drop-down's items for the current search, in one reset of the combo box's model.
  void FillItems();

protected:
  bool eventFilter(QObject *_watched, QEvent *_event) override;

private:
  struct TNamedEntry;
  class TListModel;

  void SetFlag(bool &_flag, bool _value);
  bool IsHidden(const TGIS_CSAbstract *_entry) const;
  // The shown entries with their names, made again when the catalogue's count has changed.
  const std::vector<TNamedEntry> &Entries();
  void InvalidateEntries();
  // Index into Entries of the first entry whose upper-cased name holds _search; -1 for none.
  int FindEntry(const QString &_search);
  void SearchAndSelect();
  // Shows the entry in the combo box (without its change signal) and selects its name's part
  // from _start, _length characters long (nothing with _length 0).
  void ShowEntry(const TNamedEntry &_entry, int _start, int _length);
  void ComboChange();
  // Text that reached the edit field without a key press (pasted, deleted): searched for whole.
  void TextEdited(const QString &_text);

  bool bUnitsLinear = true;
  bool bUnitsAngular = true;
  bool bUnitsAreal = false;
  bool bUnitsAuto = false;
  bool bProjRevertible = false;
  bool bProjUnRevertible = false;
  bool bProjStandard = false;
  bool bProjGrid = false;

  TGIS_CSAbstractList *oList;
  TGIS_CSComboBox *oCombo;
  TListModel *oModel;  // owned by the combo box
  QString sSearch;
  TGIS_CSAbstract *oSelected = nullptr;
  TChangeEvent oldOnChange;

  std::vector<TNamedEntry> FEntries;
  int32_t FEntriesCount = -1;
  qsizetype FLongestName = 0;
};
