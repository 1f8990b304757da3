// The combo-box helper of the coordinate-system dialogs: filtering, type-ahead and selection by code.

#include "services/GisControlCsHelper.h"

#include "gis/cs/GisCsBase.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

// ---- Key preview ------------------------------------------------------------------------------

namespace {

// Event filter parented to the dialog, which deletes it along with its other children.
class TKeyPreview : public QObject
{
public:
  TKeyPreview(QDialog *_dialog, std::function<bool(QObject *, QKeyEvent *)> _handler)
      : QObject(_dialog), FDialog(_dialog), FHandler(std::move(_handler))
  {
  }

  // A control of the dialog itself, not one of a window of its own that the dialog owns (a file
  // dialog it opens): such a window keeps its own keys.
  bool Previews(const QObject *_watched) const
  {
    const auto *widget = qobject_cast<const QWidget *>(_watched);
    return widget && widget->window() == FDialog;
  }

protected:
  bool eventFilter(QObject *_watched, QEvent *_event) override
  {
    if (_event->type() != QEvent::KeyPress || !Previews(_watched))
      return false;
    // A key that the handler declines and the control ignores travels up to the parent widgets,
    // which are filtered too, so the handler can see one key press again with another target.
    return FHandler(_watched, static_cast<QKeyEvent *>(_event));
  }

private:
  QDialog *FDialog;
  std::function<bool(QObject *, QKeyEvent *)> FHandler;
};

} // namespace

void GisCSInstallKeyPreview(QDialog *_dialog, std::function<bool(QObject *, QKeyEvent *)> _handler)
{
  auto *preview = new TKeyPreview(_dialog, std::move(_handler));
  // Installed last, the preview runs before the controls' own filters (the helpers' type-ahead).
  _dialog->installEventFilter(preview);
  // The search covers all depths but finds just the widgets that exist now; a control added later
  // gets no filter of its own.
  for (QWidget *child : _dialog->findChildren<QWidget *>())
    if (preview->Previews(child))
      child->installEventFilter(preview);
}

// ---- Combo box --------------------------------------------------------------------------------

TGIS_CSComboBox::TGIS_CSComboBox(QWidget *_parent) : QComboBox(_parent)
{
  // This comes before setCompleter because it creates the line edit, which brings a default
  // completer with it. That completer would compete with the helper, which writes the found name
  // into the field itself.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setMaxVisibleItems(20);
  // Measuring thousands of names for the width would cost more than the names themselves.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(30);
  if (auto *list = qobject_cast<QListView *>(view()))
    list->setUniformItemSizes(true);
}

void TGIS_CSComboBox::showPopup()
{
  // The rows are filled before the base class opens the list, so the popup is sized for the new
  // rows.
  if (OnDropDown)
    OnDropDown();
  QComboBox::showPopup();
}

// ---- Helper -----------------------------------------------------------------------------------

struct TGIS_CSAbstractListHelper::TNamedEntry
{
  TGIS_CSAbstract *Entry;
  QString Name;
  QString Upper;
  int Rank;  // position of the name in the sorted list
};

// The items of the drop-down: entries with their names, replaced as a whole.
class TGIS_CSAbstractListHelper::TListModel : public QAbstractListModel
{
public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex &_parent) const override { return _parent.isValid() ? 0 : int(FRows.size()); }
  QVariant data(const QModelIndex &_index, int _role) const override
  {
    if (!_index.isValid() || _index.row() >= int(FRows.size()))
      return {};
    if (_role == Qt::DisplayRole || _role == Qt::EditRole)
      return FRows[std::size_t(_index.row())]->Name;
    return {};
  }

  // The rows are borrowed pointers into the helper's FEntries, so they have to be given up before
  // that array is rebuilt.
  void Reset(std::vector<const TNamedEntry *> _rows)
  {
    beginResetModel();
    FRows = std::move(_rows);
    endResetModel();
  }
  int RowOf(const TGIS_CSAbstract *_entry) const
  {
    for (std::size_t i = 0; i < FRows.size(); ++i)
      if (FRows[i]->Entry == _entry)
        return int(i);
    return -1;
  }
  TGIS_CSAbstract *EntryAt(int _row) const
  {
    return _row >= 0 && _row < int(FRows.size()) ? FRows[std::size_t(_row)]->Entry : nullptr;
  }

private:
  std::vector<const TNamedEntry *> FRows;
};

TGIS_CSAbstractListHelper::TGIS_CSAbstractListHelper(TGIS_CSComboBox *_combo, TGIS_CSAbstractList *_list,
                                                     TChangeEvent _onchange)
    : oList(_list), oCombo(_combo), oModel(new TListModel(_combo)),
      oldOnChange(std::move(_onchange))
{
  oCombo->setModel(oModel);
  oCombo->OnDropDown = [this] { FillItems(); };
  oCombo->installEventFilter(this);
  oCombo->lineEdit()->installEventFilter(this);
  connect(oCombo, &QComboBox::currentIndexChanged, this, [this](int) { ComboChange(); });
  connect(oCombo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &_text) { TextEdited(_text); });
  oCombo->clearEditText();
  // QChar() has code 0, which is neither a character nor Backspace: the search stays empty and
  // SearchAndSelect takes the first entry. An empty list selects nothing and runs no change event.
  ComboKeyPress(QChar());
}

TGIS_CSAbstractListHelper::~TGIS_CSAbstractListHelper()
{
  // The callback captures this helper, so it must not outlive it; the combo box therefore still
  // has to exist here.
  oCombo->OnDropDown = nullptr;
}

int32_t TGIS_CSAbstractListHelper::SelectedEPSG() const
{
  return oSelected ? oSelected->EPSG() : 0;
}

void TGIS_CSAbstractListHelper::SetFlag(bool &_flag, bool _value)
{
  if (_flag == _value)
    return;
  _flag = _value;
  InvalidateEntries();
  // The flag and the cache are updated first because IsHidden and SearchAndSelect depend on them.
  // A selection that is still shown is kept without a change event.
  if (!oSelected || IsHidden(oSelected)) {
    sSearch.clear();
    SearchAndSelect();
  }
}

// A projection has to pass two pairs of flags: a revertible one that is not a grid needs both
// bProjRevertible and bProjStandard. As all four start false, no projection shows until one flag
// of each pair is set. Entries that are neither units nor projections are never hidden.
bool TGIS_CSAbstractListHelper::IsHidden(const TGIS_CSAbstract *_entry) const
{
  if (const auto *units = dynamic_cast<const TGIS_CSUnits *>(_entry)) {
    switch (units->UnitsType()) {
    case gisCSUnitsTypeLinear:
      return !bUnitsLinear;
    case gisCSUnitsTypeAngular:
      return !bUnitsAngular;
    case gisCSUnitsTypeAreal:
      return !bUnitsAreal;
    case gisCSUnitsTypeAuto:
      return !bUnitsAuto;
    }
    return false;
  }
  if (const auto *projection = dynamic_cast<const TGIS_CSProjAbstract *>(_entry)) {
    return (projection->IsRevertible() && !bProjRevertible) || (!projection->IsRevertible() && !bProjUnRevertible) ||
           (!projection->IsGrid() && !bProjStandard) || (projection->IsGrid() && !bProjGrid);
  }
  return false;
}

void TGIS_CSAbstractListHelper::InvalidateEntries()
{
  FEntriesCount = -1;
}

// Just the count is compared, so a change that keeps it, such as a flag, has to call
// InvalidateEntries. A rebuild replaces the array, and references or pointers to earlier entries
// must not be used after it.
const std::vector<TGIS_CSAbstractListHelper::TNamedEntry> &TGIS_CSAbstractListHelper::Entries()
{
  const int32_t count = oList->Count();
  if (count == FEntriesCount)
    return FEntries;
  // The drop-down may show rows of the old array: it gives them up before the array goes.
  {
    // With signals on, emptying the model could run ComboChange, which would call Entries again in
    // the middle of this rebuild.
    const QSignalBlocker blocker(oCombo);
    oModel->Reset({});
  }
  FEntries.clear();
  FEntries.reserve(std::size_t(count));
  FLongestName = 0;
  for (int32_t i = 0; i < count; ++i) {
    TGIS_CSAbstract *entry = oList->GetItem(i);
    if (!entry || IsHidden(entry))
      continue;
    const QString name = entry->FriendlyName();
    FEntries.push_back({entry, name, name.toUpper(), 0});
    FLongestName = std::max(FLongestName, FEntries.back().Upper.size());
  }
  // Sorted once here, so that every fill orders its rows by a number.
  std::vector<int> order(FEntries.size());
  // FEntries stays in catalogue order and only the indices are sorted. For the names b, C, a the
  // order becomes 2, 0, 1, which gives b rank 1, C rank 2 and a rank 0. The stable sort leaves
  // equal names in catalogue order.
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return FEntries[std::size_t(a)].Name.compare(FEntries[std::size_t(b)].Name, Qt::CaseInsensitive) < 0;
  });
  for (std::size_t rank = 0; rank < order.size(); ++rank)
    FEntries[std::size_t(order[rank])].Rank = int(rank);
  FEntriesCount = count;
  return FEntries;
}

int TGIS_CSAbstractListHelper::FindEntry(const QString &_search)
{
  const std::vector<TNamedEntry> &entries = Entries();
  // The match may lie anywhere in the name, and the first one in catalogue order wins, not the
  // first by alphabet.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Upper.contains(_search))
      return int(i);
  return -1;
}

// If WG found "WGS 84", just WG is selected in the field, so a typed s extends the search to WGS.
// With nothing or the whole text selected, the key starts a new search.
void TGIS_CSAbstractListHelper::ComboKeyPress(QChar _key)
{
  oCombo->hidePopup();
  QLineEdit *edit = oCombo->lineEdit();
  // While just the part found by the last search is selected, the search goes on.
  if (!edit->hasSelectedText() || edit->selectedText() == edit->text())
    sSearch.clear();
  if (_key.unicode() > 31)
    sSearch += (_key >= QLatin1Char('a') && _key <= QLatin1Char('z')) ? QChar(_key.unicode() - 32) : _key;
  else if (_key.unicode() == 8 && !sSearch.isEmpty())
    sSearch.chop(1);
  SearchAndSelect();
}

void TGIS_CSAbstractListHelper::SearchAndSelect()
{
  const std::vector<TNamedEntry> &entries = Entries();
  if (entries.empty())
    return;
  if (!sSearch.isEmpty()) {
    // No name is longer than the longest one; and a text that matches nothing keeps its longest
    // matching start, found by halving (a start of a match matches too) rather than letter by letter.
    if (sSearch.size() > FLongestName)
      sSearch.truncate(FLongestName);
    int found = FindEntry(sSearch);
    if (found < 0) {
      qsizetype matching = 0;
      qsizetype failing = sSearch.size();
      // The start of length matching is known to be found (length 0 counts as found) and the one
      // of length failing is not. If names hold WG but not WGX, the bounds go from 0 and 3 to 1
      // and 3, then 2 and 3, and WG remains.
      while (failing - matching > 1) {
        const qsizetype middle = (matching + failing) / 2;
        if (FindEntry(sSearch.left(middle)) >= 0)
          matching = middle;
        else
          failing = middle;
      }
      sSearch.truncate(matching);
      found = sSearch.isEmpty() ? -1 : FindEntry(sSearch);
    }
    if (found >= 0) {
      const TNamedEntry &entry = entries[std::size_t(found)];
      ShowEntry(entry, int(entry.Upper.indexOf(sSearch)), int(sSearch.size()));
      // ShowEntry blocks the combo box's signals, so the change has to be reported by hand.
      ComboChange();
      return;
    }
  }
  ShowEntry(entries.front(), 0, 0);
  ComboChange();
}

void TGIS_CSAbstractListHelper::ShowEntry(const TNamedEntry &_entry, int _start, int _length)
{
  const QSignalBlocker blocker(oCombo);
  int row = oModel->RowOf(_entry.Entry);
  if (row < 0) {
    // An entry missing from the current rows becomes the only row, which lets the combo box show
    // it without filling the whole list; FillItems replaces the row at the next drop-down.
    oModel->Reset({&_entry});
    row = 0;
  }
  oCombo->setCurrentIndex(row);
  QLineEdit *edit = oCombo->lineEdit();
  // Setting an index that is already current leaves the field alone, so the name is written here
  // to replace what was typed.
  edit->setText(_entry.Name);
  // The position comes from the upper-cased name, which can be longer than the name itself: SSE is
  // found at 4 in STRASSE, but Straße has six letters, so the length 3 is cut to 2.
  if (_length > 0 && _start >= 0)
    edit->setSelection(_start, std::min<int>(_length, int(_entry.Name.size()) - _start));
  else
    edit->setCursorPosition(0);
}

void TGIS_CSAbstractListHelper::ComboChange()
{
  // Reads the selection back from the model, so the entry must already be the current row. Without
  // a current row the first shown entry takes its place.
  TGIS_CSAbstract *selected = oModel->EntryAt(oCombo->currentIndex());
  if (!selected) {
    const std::vector<TNamedEntry> &entries = Entries();
    if (!entries.empty()) {
      ShowEntry(entries.front(), 0, 0);
      selected = entries.front().Entry;
    }
  }
  oSelected = selected;
  if (oldOnChange)
    oldOnChange(*this);
}

void TGIS_CSAbstractListHelper::ByEPSG(int32_t _epsg)
{
  for (const TNamedEntry &entry : Entries()) {
    if (entry.Entry->EPSG() != _epsg)
      continue;
    ShowEntry(entry, 0, 0);
    sSearch.clear();
    oCombo->lineEdit()->deselect();
    oCombo->lineEdit()->setCursorPosition(0);
    oSelected = entry.Entry;
    if (oldOnChange)
      oldOnChange(*this);
    // Leaving at once matters: the handler may change a flag and so rebuild the array that this
    // loop walks.
    return;
  }
}

void TGIS_CSAbstractListHelper::FillItems()
{
  const std::vector<TNamedEntry> &entries = Entries();
  std::vector<const TNamedEntry *> rows;
  rows.reserve(entries.size());
  for (const TNamedEntry &entry : entries)
    if (sSearch.isEmpty() || entry.Upper.contains(sSearch))
      rows.push_back(&entry);
  std::sort(rows.begin(), rows.end(), [](const TNamedEntry *a, const TNamedEntry *b) { return a->Rank < b->Rank; });

  // The model's reset clears the edit field: the text and its selection are put back.
  QLineEdit *edit = oCombo->lineEdit();
  const QString text = edit->text();
  const int start = edit->selectionStart();
  const int length = int(edit->selectedText().size());
  // Otherwise the reset would run ComboChange with no current row and replace the user's selection
  // with the first entry.
  const QSignalBlocker blocker(oCombo);
  oModel->Reset(std::move(rows));
  // A selected entry that the search filters out gives row -1: the list opens with no current row
  // while oSelected stays as it was.
  oCombo->setCurrentIndex(oModel->RowOf(oSelected));
  edit->setText(text);
  if (length > 0)
    edit->setSelection(start, length);
  else
    edit->setCursorPosition(0);
}

void TGIS_CSAbstractListHelper::TextEdited(const QString &_text)
{
  sSearch.clear();
  for (const QChar c : _text)
    sSearch += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
  // ShowEntry rewrites the field with setText, which does not emit textEdited, so this does not
  // call itself again.
  SearchAndSelect();
}

bool TGIS_CSAbstractListHelper::eventFilter(QObject *_watched, QEvent *_event)
{
  if (_event->type() != QEvent::KeyPress || (_watched != oCombo && _watched != oCombo->lineEdit()))
    return false;
  const auto *key = static_cast<QKeyEvent *>(_event);
  // Tested before the modifiers, so Backspace with Ctrl also shortens the search by one character.
  if (key->key() == Qt::Key_Backspace) {
    ComboKeyPress(QChar(8));
    return true;
  }
  // Keys with Ctrl, Alt or Meta (paste, the drop-down's Alt+Down) and keys without a character
  // (arrows, Delete, Enter, Esc, function keys) go on to the combo box.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  const QString text = key->text();
  if (text.isEmpty() || text.front().unicode() <= 31 || text.front().unicode() == 127)
    return false;
  // One key event can carry several characters. Consuming it keeps the line edit from inserting
  // them a second time beside the found name.
  for (const QChar c : text)
    ComboKeyPress(c);
  return true;
}
