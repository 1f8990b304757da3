/*
 * Shows one shape's field values in a two-column grid and writes edits back. ShowShape keeps the
 * editable shape and its layer, and ReloadValues fills the rows from them. Typed text goes from
 * the delegate's editor through GridSetEditText into the cell, after which UpdateButtons checks
 * the rows to decide whether OK is enabled. OkClick writes the cells to the shape, while
 * ReloadValues throws the edits away, so the grid is the only store of values not yet applied.
 * FReloading keeps the filling of the grid from counting as editing.
 */
#include "ui/projectwindow/GisControlAttributes.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisVariant.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/render/GisDateParse.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "ui/legend/GisStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int AttributesMetreCode = 9001;
constexpr int AttributesMetricUnitsCode = 904201;
constexpr int AttributesUSUnitsCode = 904202;
// Doubles as the mark of a column not yet sized: DoLayout replaces a name column of exactly this
// width with FColumnWidth and leaves other widths alone.
constexpr int AttributesInitialNameColumn = 80;

// The leading blank sets these rows apart from layer fields: GridSelectCell, RowFieldIndex and
// OkClick test for it, so it must stay.
const QString AttributesAreaRow = QStringLiteral(" GIS_AREA");
const QString AttributesLengthRow = QStringLiteral(" GIS_LENGTH");

QColor AttributesQColor(TColor _color)
{
  // The lowest byte is red and the third blue: 0x00FF8000 gives red 0, green 128, blue 255.
  const TColor rgb = ColorToRGB(_color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The grid's cells are painted by the control, and a typed value reaches the cell (and the
// control's validation) with every keystroke, not only when the editor closes.
class TAttributesCellDelegate : public QStyledItemDelegate
{
public:
  explicit TAttributesCellDelegate(TGIS_ControlAttributes *_control) : QStyledItemDelegate(_control), FControl(_control)
  {
  }

  void paint(QPainter *_painter, const QStyleOptionViewItem &_option, const QModelIndex &_index) const override
  {
    const bool focused = _option.state & QStyle::State_HasFocus;
    FControl->GridDrawCell(*_painter, _index.column(), _index.row(), _option.rect, focused);
  }

  QWidget *createEditor(QWidget *_parent, const QStyleOptionViewItem &_option,
                        const QModelIndex &_index) const override
  {
    auto *editor = new QLineEdit(_parent);
    editor->setFrame(false);
    editor->installEventFilter(FControl);
    const int col = _index.column();
    const int row = _index.row();
    // textEdited reports typing but not setText, so filling the editor with the cell's text is no
    // edit. Column and row are captured as numbers because a model index must not be kept beyond
    // the call.
    QObject::connect(editor, &QLineEdit::textEdited, FControl,
                     [control = FControl, col, row](const QString &_text) { control->GridSetEditText(col, row, _text); });
    (void)_option;
    return editor;
  }

private:
  TGIS_ControlAttributes *FControl;
};

// The number a Number or Float cell holds, "." or "," as its decimal separator.
bool AttributesReadNumber(const QString &_text, double &_value)
{
  try {
    // Text that is no number raises an exception, which becomes false; infinity and NaN are
    // refused too. The value counts only after true.
    _value = GisStrToFloatAnySep(_text.trimmed());
    return std::isfinite(_value);
  } catch (const Exception &) {
    return false;
  }
}

bool AttributesBooleanText(const QString &_text)
{
  if (_text.isEmpty())
    return false;
  // Only the first character decides, in either case: "true" passes by its T, while "2" fails.
  QChar first = _text.at(0);
  if (first.isLower())
    first = first.toUpper();
  return QStringLiteral("01FNTY").contains(first);
}

} // namespace

TGIS_ControlAttributes::TGIS_ControlAttributes(QWidget *_aowner) : QWidget(_aowner)
{
  setObjectName(QStringLiteral("GIS_ControlAttributes"));
  // Any system other than metric, US or UK imperial, selects the US units. No shape is set yet, so
  // SetUnits does not call ReloadValues, which needs the grid and buttons made below.
  const bool metric = QLocale::system().measurementSystem() == QLocale::MetricSystem;
  SetUnitsEPSG(metric ? AttributesMetricUnitsCode : AttributesUSUnitsCode);

  oGrid = new TGIS_StringGrid(this);
  oGrid->setObjectName(QStringLiteral("oGrid"));
  oGrid->setColumnCount(2);
  oGrid->setRowCount(1);
  oGrid->setColumnWidth(0, AttributesInitialNameColumn);
  oGrid->horizontalHeader()->hide();
  oGrid->verticalHeader()->hide();
  oGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  oGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  oGrid->setFrameShape(QFrame::NoFrame);
  oGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  oGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  oGrid->setItemDelegate(new TAttributesCellDelegate(this));
  oGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  oGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  oGrid->installEventFilter(this);
  oGrid->viewport()->installEventFilter(this);
  oGrid->OnColumnResize = [this](TGIS_StringGrid *) { GridColumnResize(); };
  // GridSelectCell decides whether the new cell may be current. If not, a name gives way to the
  // value beside it, row 3 column 0 to row 3 column 1, and the header gives way to the value cell
  // just left, or to no cell if there was none.
  connect(oGrid, &QTableWidget::currentCellChanged, this, [this](int _row, int _col, int _prevRow, int _prevCol) {
    bool canSelect = true;
    GridSelectCell(_col, _row, canSelect);
    if (canSelect || _row < 0)
      return;
    // The header and the name column are never current: back to the value of the same row.
    const QSignalBlocker blocker(oGrid);
    if (_row > 0)
      oGrid->setCurrentCell(_row, 1);
    else if (_prevRow > 0 && _prevCol == 1)
      oGrid->setCurrentCell(_prevRow, _prevCol);
    else
      oGrid->setCurrentCell(-1, -1);
    bool again = true;
    // The move above was made with the grid's signals blocked, so the rules for the cell now
    // current are applied by hand.
    GridSelectCell(oGrid->currentColumn(), oGrid->currentRow(), again);
  });
  connect(oGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *_item) {
    if (!FReloading && _item)
      GridSetEditText(_item->column(), _item->row(), _item->text());
  });
  oGrid->hide();

  oBtnOk = new QPushButton(GisLocalizedText(GIS_RS_BTN_OK), this);
  oBtnOk->setObjectName(QStringLiteral("oBtnOk"));
  oBtnCancel = new QPushButton(GisLocalizedText(GIS_RS_BTN_CANCEL), this);
  oBtnCancel->setObjectName(QStringLiteral("oBtnCancel"));
  for (QPushButton *button : {oBtnOk, oBtnCancel}) {
    button->setEnabled(false);
    button->setAutoDefault(false);
  }
  connect(oBtnOk, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(oBtnCancel, &QPushButton::clicked, this, [this] { ReloadValues(); });

  oPopup = new QMenu(this);
  oPopup->setObjectName(QStringLiteral("oPopup"));
  oPopup->addAction(GisLocalizedText(GIS_RS_ATTRIBUTES_MNUADD), this, [this] { AddFieldClick(); });
  oPopup->addAction(GisLocalizedText(GIS_RS_ATTRIBUTES_MNUMODIFY), this, [this] { ModifyFieldClick(); });
  oPopup->addAction(GisLocalizedText(GIS_RS_ATTRIBUTES_MNUDELETE), this, [this] { DeleteFieldClick(); });
  oPopup->addSeparator();
  oPopup->addAction(GisLocalizedText(GIS_RSX_ATTRIBUTES_MNUCOPY), this, [this] { CopyClick(); });

  // Set only when all children exist: DoLayout uses the grid and both buttons, and returns early
  // until then.
  bCreated = true;
  DoLayout();
}

TGIS_ControlAttributes::~TGIS_ControlAttributes()
{
  uponDestroy = true;
}

QAction *TGIS_ControlAttributes::MenuItem(int _index) const
{
  // The separator counts as an entry: Add, Modify and Delete are 0 to 2, the separator 3 and Copy
  // 4, matching the iMnu fields. An index outside the list gives null.
  const QList<QAction *> items = oPopup->actions();
  return _index >= 0 && _index < items.size() ? items.at(_index) : nullptr;
}

// --- Showing a shape ----------------------------------------------------------------------------

void TGIS_ControlAttributes::ShowShape(TGIS_Shape *_shape)
{
  if (!_shape) {
    Clear();
    return;
  }
  // The returned shape, not the one passed in, is read and written from here on.
  oShape = _shape->MakeEditable();
  oLayer = oShape ? oShape->Layer() : nullptr;
  if (!oShape || !oLayer) {
    Clear();
    return;
  }
  oGrid->show();
  ReloadValues();
  if (oGrid->currentColumn() != 1 && oGrid->rowCount() > 1)
    oGrid->setCurrentCell(1, 1);
  DoLayout();
  update();
}

void TGIS_ControlAttributes::Clear()
{
  oShape = nullptr;
  oLayer = nullptr;
  oField.clear();
  oGrid->HideEditor();
  oGrid->hide();
  UpdateButtons(false);
  update();
}

void TGIS_ControlAttributes::ReloadValues()
{
  oBtnOk->setText(GisLocalizedText(GIS_RS_BTN_OK));
  oBtnCancel->setText(GisLocalizedText(GIS_RS_BTN_CANCEL));
  // Set before the editor closes and the cells change, so that neither counts as an edit.
  FReloading = true;
  oGrid->HideEditor();
  // Whatever the reading meets, the buttons end disabled: the grid holds the shape's values.
  struct TButtonsEndDisabled
  {
    TGIS_ControlAttributes *Control;
    ~TButtonsEndDisabled()
    {
      Control->FReloading = false;
      Control->UpdateButtons(false);
    }
  } buttonsEndDisabled{this};
  oBtnOk->setEnabled(false);
  if (!oShape || !oLayer)
    return;

  std::vector<const TGIS_FieldInfo *> visible;
  for (const auto &field : oLayer->Fields())
    if (field && field->Flags().Contains(8))
      visible.push_back(field.get());
  const int internalRows = FShowInternalFields ? 2 : 0;
  // Three visible fields with internal rows give 1 + 3 + 2 = 6 rows: the header in 0, the fields
  // in 1 to 3, the area in 4 and the length in 5.
  oGrid->setRowCount(1 + int(visible.size()) + internalRows);
  oGrid->SetCells(0, 0, FShowInternalFields ? QStringLiteral("UID") : QString());
  oGrid->SetCells(1, 0, FShowInternalFields ? QString::number(oShape->Uid()) : QString());

  int row = 1;
  for (const TGIS_FieldInfo *field : visible) {
    oGrid->SetCells(0, row, field->NewName());
    QString text;
    try {
      // A value that is null, empty or cannot be read shows as an empty cell, so one failing field
      // does not stop the rest.
      const Variant value = FAllowNull ? oShape->GetFieldEx(field->NewName()) : oShape->GetField(field->NewName());
      text = value.IsNull() || value.IsEmpty() ? QString() : value.AsString();
    } catch (const Exception &) {
      text.clear();
    }
    oGrid->SetCells(1, row, text);
    ++row;
  }
  if (FShowInternalFields) {
    const TGIS_CSCoordinateSystem *cs = oLayer->CS();
    const bool knownSystem = cs && cs->EPSG() != 0;
    // A unit is applied only to a non-zero value in a layer with a known coordinate system;
    // otherwise the bare number is shown. The metre stands in when no unit is set.
    const TGIS_CSUnits *units = FUnits ? FUnits : GisCSUnitsListInstance()->ByEPSG(AttributesMetreCode);
    for (const bool area : {true, false}) {
      double value = 0;
      try {
        value = oShape->GetFieldEx(area ? QStringLiteral("GIS_AREA") : QStringLiteral("GIS_LENGTH")).AsDouble();
      } catch (const Exception &) {
        value = 0;
      }
      QString text;
      if (knownSystem && value != 0 && units)
        text = area ? units->AsAreal(value, true, QStringLiteral("%s2")) : units->AsLinear(value, true);
      else
        text = GisVarToString(Variant(value));
      oGrid->SetCells(0, row, area ? AttributesAreaRow : AttributesLengthRow);
      oGrid->SetCells(1, row, text);
      ++row;
    }
  }
  for (int r = 0; r < oGrid->rowCount(); ++r)
    if (QTableWidgetItem *name = oGrid->item(r, 0))
      name->setFlags(name->flags() & ~Qt::ItemIsEditable);
  // The current cell may stay in place while its row now shows another field. No signal comes
  // then, so the editing rule is applied here.
  bool canSelect = true;
  GridSelectCell(oGrid->currentColumn(), oGrid->currentRow(), canSelect);
}

// --- Validation and editing ---------------------------------------------------------------------

int TGIS_ControlAttributes::RowFieldIndex(int _row) const
{
  // A row is matched by its shown name, not its position: rows count visible fields only, so row
  // numbers and field indexes can differ.
  if (!oLayer || _row <= 0 || _row >= oGrid->rowCount())
    return -1;
  const QString name = oGrid->Cells(0, _row);
  if (name.isEmpty() || name.startsWith(QLatin1Char(' ')))
    return -1;
  return oLayer->FindField(name);
}

bool TGIS_ControlAttributes::IsLayerFieldRow(int _row) const
{
  return RowFieldIndex(_row) >= 0;
}

bool TGIS_ControlAttributes::IsRowValueValid(int ARow) const
{
  if (!oShape || !oLayer)
    return false;
  const int index = RowFieldIndex(ARow);
  // Rows without a layer field, such as area and length, count as valid; otherwise they would keep
  // OK disabled.
  if (index < 0)
    return true;
  const QString text = oGrid->Cells(1, ARow).trimmed();
  if (text.isEmpty())
    return true;
  const TGIS_FieldInfo *field = oLayer->FieldInfo(index);
  if (!field)
    return true;
  double number = 0;
  switch (field->FieldType()) {
  case gisFieldTypeNumber:
    if (!AttributesReadNumber(text, number))
      return false;
    // Without decimals the number must be whole: "3.0" passes, "3.5" does not.
    return field->NewDecimal() != 0 || std::trunc(number) == number;
  case gisFieldTypeFloat:
    return AttributesReadNumber(text, number);
  case gisFieldTypeString:
    return true;
  case gisFieldTypeBoolean:
    return AttributesBooleanText(text);
  case gisFieldTypeDate: {
    TDateTime date = 0;
    try {
      return GisTryStrToDateTime(text, *GisFormatSettings(), date);
    } catch (const Exception &) {
      return false;
    }
  }
  }
  return false;
}

void TGIS_ControlAttributes::SetEditing(bool _on)
{
  FEditing = _on;
  oGrid->setEditTriggers(_on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void TGIS_ControlAttributes::GridSelectCell(int _col, int _row, bool &_canSelect)
{
  _canSelect = _col == 1 && _row > 0;
  if (!_canSelect)
    return;
  const QString name = oGrid->Cells(0, _row);
  if (name.startsWith(QLatin1Char(' '))) {
    SetEditing(false);
    return;
  }
  const int index = RowFieldIndex(_row);
  const TGIS_FieldInfo *field = index >= 0 ? oLayer->FieldInfo(index) : nullptr;
  if (!FReadOnly && field && !field->ReadOnly())
    SetEditing(true);
}

void TGIS_ControlAttributes::GridSetEditText(int _col, int _row, const QString &_value)
{
  if (FReloading)
    return;
  // Typing arrives before the grid's cell has the text, so it is stored here, where UpdateButtons
  // will read it. The grid's signals are blocked so that itemChanged does not call this method
  // again.
  if (_col == 1 && _row > 0 && _row < oGrid->rowCount() && oGrid->Cells(1, _row) != _value) {
    const QSignalBlocker blocker(oGrid);
    oGrid->SetCells(1, _row, _value);
  }
  UpdateButtons(true);
  oGrid->viewport()->update();
}

void TGIS_ControlAttributes::UpdateButtons(bool _edited)
{
  if (!_edited) {
    oBtnOk->setEnabled(false);
    oBtnCancel->setEnabled(false);
    return;
  }
  // Cancel is enabled by any edit, but OK needs all rows to be valid; the loop stops at the first
  // one that is not.
  oBtnCancel->setEnabled(true);
  bool valid = true;
  for (int row = 1; row < oGrid->rowCount() && valid; ++row)
    valid = IsRowValueValid(row);
  oBtnOk->setEnabled(valid);
}

void TGIS_ControlAttributes::OkClick()
{
  if (!oShape || !oLayer)
    return;
  oGrid->HideEditor();
  for (int row = 1; row < oGrid->rowCount(); ++row) {
    const QString name = oGrid->Cells(0, row);
    if (name.startsWith(QLatin1Char(' ')))
      continue;
    const QString text = oGrid->Cells(1, row);
    const int index = oLayer->FindField(name);
    const TGIS_FieldInfo *field = index >= 0 ? oLayer->FieldInfo(index) : nullptr;
    // An emptied cell of a field that is not text means no value; a text field keeps the empty text.
    const bool noValue = text.trimmed().isEmpty() && field && field->FieldType() != gisFieldTypeString;
    try {
      oShape->SetField(name, noValue ? Variant() : Variant(text));
    } catch (const std::exception &error) {
      // Earlier rows are written; this one and the rest wait for the reader's correction.
      const QString reason = ExceptionMessage(error);
      const QString message =
          QStringLiteral("The value \"%1\" of the field \"%2\" was not applied: %3").arg(text.left(200), name, reason);
      voxAppHelper().ShowAndLogErrorMessage(message, message);
      return;
    }
  }
  // Reached only when no row was refused. The cells are not read again, so they keep the text as
  // typed.
  oShape->Invalidate();
  UpdateButtons(false);
}

bool TGIS_ControlAttributes::GridKeyDown(int _key)
{
  // True makes eventFilter stop the key. Esc reloads all rows, not just the cell being edited.
  switch (_key) {
  case Qt::Key_Escape:
    ReloadValues();
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    OkClick();
    return true;
  case Qt::Key_F1:
    HelpClick();
    return true;
  default:
    return false;
  }
}

void TGIS_ControlAttributes::HelpClick()
{
  if (OnHelp)
    OnHelp(this, objectName());
}

// --- Painting and layout ------------------------------------------------------------------------

void TGIS_ControlAttributes::GridDrawCell(QPainter &_painter, int _col, int _row, const QRect &_rect, bool _focused)
{
  _painter.save();
  _painter.fillRect(_rect, AttributesQColor(_row == 0 ? FColorHeader : FColorGrid));
  QColor text = palette().color(QPalette::WindowText);
  // Without a shape IsRowValueValid returns false, so oShape is tested first to keep the values
  // from turning red.
  if (_col == 1 && _row > 0 && oShape && !IsRowValueValid(_row))
    text = Qt::red;
  _painter.setPen(text);
  _painter.setFont(font());
  const QRect textRect = _rect.adjusted(2, 2, 0, 0);
  _painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    oGrid->Cells(_col, _row).left(1000));
  if (_focused) {
    _painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // A one-pixel outline reaches past the right and bottom edges of its rectangle, so it is drawn
    // one pixel smaller to stay inside the cell.
    _painter.drawRect(_rect.adjusted(0, 0, -1, -1));
  }
  _painter.restore();
}

void TGIS_ControlAttributes::GridColumnResize()
{
  DoLayout();
}

void TGIS_ControlAttributes::DoLayout()
{
  if (!bCreated || uponDestroy)
    return;
  QPalette gridPalette = oGrid->palette();
  gridPalette.setColor(QPalette::Base, AttributesQColor(FColorGrid));
  oGrid->setPalette(gridPalette);
  oGrid->setFont(font());
  const QFontMetrics metrics(font());
  int width = 0;
  int height = 0;
  for (QPushButton *button : {oBtnOk, oBtnCancel}) {
    button->setFont(font());
    width = std::max(width, metrics.horizontalAdvance(button->text()));
    height = std::max(height, metrics.height());
  }
  width += 14;
  height += 6;
  const int top = 0;
  int gridHeight = this->height() - 2 * top;
  if (!FReadOnly)
    gridHeight -= height + 4;
  oGrid->setGeometry(0, top, this->width(), std::max(0, gridHeight));
  const int buttonTop = this->height() - height - top - 2;
  // Both buttons share the width of the wider caption plus 14, and the pair is centred. A caption
  // 30 wide gives 44; in a control 200 wide OK starts at (200 - 88 - 4) / 2 = 54 and Cancel at
  // 102.
  const int okLeft = (this->width() - 2 * width - 4) / 2;
  oBtnOk->setGeometry(okLeft, buttonTop, width, height);
  oBtnCancel->setGeometry(okLeft + width + 4, buttonTop, width, height);
  oBtnOk->setVisible(!FReadOnly);
  oBtnCancel->setVisible(!FReadOnly);

  oGrid->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
  oGrid->verticalHeader()->setMinimumSectionSize(1);
  {
    // With the header's signals blocked, setting the widths does not lead back here through
    // GridColumnResize.
    const QSignalBlocker blocker(oGrid->horizontalHeader());
    if (oGrid->columnWidth(0) == AttributesInitialNameColumn)
      oGrid->setColumnWidth(0, FColumnWidth);
    const int scroll = oGrid->verticalScrollBar()->isVisible() ? oGrid->verticalScrollBar()->width() : 0;
    // The value column takes what is left, at least 1 pixel: a grid 200 wide with a name column of
    // 80 and no scroll bar gives 119.
    oGrid->setColumnWidth(1, std::max(1, oGrid->width() - scroll - oGrid->columnWidth(0) - 1));
  }
  // Without a shape, without rows below the header or in read-only mode, editing ends switched
  // off, even if SetReadOnly has just switched it on.
  if (!(oShape && oGrid->rowCount() > 1) || FReadOnly)
    SetEditing(false);
}

void TGIS_ControlAttributes::paintEvent(QPaintEvent *_event)
{
  QWidget::paintEvent(_event);
}

void TGIS_ControlAttributes::resizeEvent(QResizeEvent *_event)
{
  QWidget::resizeEvent(_event);
  DoLayout();
}

bool TGIS_ControlAttributes::eventFilter(QObject *_watched, QEvent *_event)
{
  if (_event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(_event);
    const bool editor = qobject_cast<QLineEdit *>(_watched) != nullptr;
    if ((_watched == oGrid || editor) && GridKeyDown(key->key()))
      return true;
  } else if (_event->type() == QEvent::MouseButtonPress && _watched == oGrid->viewport()) {
    const auto *mouse = static_cast<QMouseEvent *>(_event);
    GridMouseDown(mouse->button(), mouse->position().toPoint());
    // The press ends here, so a right click does not move the current cell.
    if (mouse->button() == Qt::RightButton)
      return true;
  }
  return QWidget::eventFilter(_watched, _event);
}

// --- Setters ------------------------------------------------------------------------------------

void TGIS_ControlAttributes::SetReadOnly(bool _value)
{
  FReadOnly = _value;
  if (_value)
    oGrid->HideEditor();
  SetEditing(!_value);
  DoLayout();
}

void TGIS_ControlAttributes::SetColorHeader(TColor _value)
{
  FColorHeader = _value;
  oGrid->viewport()->update();
  update();
}

void TGIS_ControlAttributes::SetColorGrid(TColor _value)
{
  FColorGrid = _value;
  // DoLayout puts FColorGrid into the grid's palette. FColorHeader is read only while painting, so
  // SetColorHeader needs just a repaint.
  DoLayout();
  oGrid->viewport()->update();
  update();
}

void TGIS_ControlAttributes::SetUnits(const TGIS_CSUnits *_value)
{
  FUnits = _value ? _value : GisCSUnitsListInstance()->ByEPSG(AttributesMetreCode);
  // Area and length are texts already formatted in the old unit, so the rows are read again; edits
  // not yet applied are lost with that.
  if (oShape)
    ReloadValues();
  update();
}

int TGIS_ControlAttributes::UnitsEPSG() const
{
  return FUnits ? FUnits->EPSG() : AttributesMetreCode;
}

void TGIS_ControlAttributes::SetUnitsEPSG(int _value)
{
  SetUnits(GisCSUnitsListInstance()->ByEPSG(_value));
}
