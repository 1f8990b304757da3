// The attribute control's field menu (add, modify, delete a field of the shown layer through the
// field dialog) and its copy of the grid to the clipboard.
#include "ui/projectwindow/GisControlAttributes.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "ui/legend/GisStringGrid.h"
#include "ui/projectwindow/GisControlAttributesFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace {

// A value as one cell of the copied text: tabs and line breaks would split its column or row.
QString AttributesClipboardCell(QString _text)
{
  // The pair goes first so that it leaves a single space: "a\r\nb" becomes "a b", where the loop
  // below alone would leave two.
  _text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (const QChar breaking : {QChar(u'\t'), QChar(u'\r'), QChar(u'\n')})
    _text.replace(breaking, QLatin1Char(' '));
  return _text;
}

} // namespace

// --- The field menu -----------------------------------------------------------------------------

void TGIS_ControlAttributes::GridMouseDown(Qt::MouseButton _button, const QPoint &_at)
{
  // Both lookups give -1 for a point beside the cells. A row of -1 passes the test below, so a
  // right click under the last row still opens the menu, with modify and delete disabled.
  const int col = oGrid->columnAt(_at.x());
  const int row = oGrid->rowAt(_at.y());
  // Cleared before the test, so a click that opens no menu also forgets the field of an earlier
  // one; the modify and delete handlers return on an empty oField.
  oField.clear();
  if (!FAllowRestructure || FReadOnly || _button != Qt::RightButton || col == 1 || row == 0)
    return;
  const bool dataRow = row > 0 && row < oGrid->rowCount();
  if (dataRow)
    oField = oGrid->Cells(0, row);
  // A name that starts with a space marks a row that the menu will neither modify nor delete;
  // oField still holds it.
  const bool layerRow = dataRow && !oField.startsWith(QLatin1Char(' '));
  MenuItem(iMnuAdd)->setText(GisLocalizedText(GIS_RS_ATTRIBUTES_MNUADD));
  MenuItem(iMnuModify)->setText(GisLocalizedText(GIS_RS_ATTRIBUTES_MNUMODIFY));
  MenuItem(iMnuDelete)->setText(GisLocalizedText(GIS_RS_ATTRIBUTES_MNUDELETE));
  MenuItem(iMnuCopy)->setText(GisLocalizedText(GIS_RSX_ATTRIBUTES_MNUCOPY));
  MenuItem(iMnuModify)->setEnabled(layerRow);
  MenuItem(iMnuDelete)->setEnabled(layerRow);
  oPopup->popup(oGrid->viewport()->mapToGlobal(_at));
}

// The field handlers call this last, inside their try blocks, once layer and grid agree again; an
// exception from the handler is therefore shown like one from the layer.
void TGIS_ControlAttributes::ApplyRestructure()
{
  if (OnRestructure && oLayer)
    OnRestructure(oLayer);
}

void TGIS_ControlAttributes::AddFieldClick()
{
  if (!oShape || !oLayer || !FAllowRestructure)
    return;
  TGIS_ControlAttributesFrm dialog(this);
  if (dialog.ShowAdd(oLayer, OnHelp) == QDialog::Accepted) {
    const TGIS_FieldInfo &field = dialog.XField();
    try {
      // The layer changes before the grid: if it refuses the field by throwing, no row has been
      // inserted yet.
      oLayer->AddField(field.NewName(), field.FieldType(), field.NewWidth(), field.NewDecimal());
      // With internal fields shown, the new row goes above the last two: in a grid of 8 rows it
      // becomes row 6. Otherwise it is appended as row 8.
      const int row = oGrid->rowCount() - (FShowInternalFields ? 2 : 0);
      oGrid->insertRow(row);
      oGrid->SetCells(0, row, field.NewName());
      oGrid->SetCells(1, row, QString());
      // Only the editable flag is taken from the name cell; its other flags stay as they are.
      oGrid->item(row, 0)->setFlags(oGrid->item(row, 0)->flags() & ~Qt::ItemIsEditable);
      oGrid->scrollToItem(oGrid->item(row, 0));
      ApplyRestructure();
    } catch (const std::exception &error) {
      voxAppHelper().ShowErrorMessage(ExceptionMessage(error));
    }
  }
  update();
  oGrid->viewport()->update();
}

void TGIS_ControlAttributes::ModifyFieldClick()
{
  if (!oShape || !oLayer || oField.isEmpty())
    return;
  // A copy, because oField is a member that GridMouseDown rewrites, while the old name is still
  // needed after the dialog closes to find the grid row.
  const QString name = oField;
  try {
    TGIS_ControlAttributesFrm dialog(this);
    if (dialog.ShowModify(oLayer, name, OnHelp) == QDialog::Accepted) {
      const TGIS_FieldInfo &field = dialog.XField();
      oLayer->RenameField(name, field.NewName(), field.NewWidth(), field.NewDecimal());
      // The search starts below the heading row and stops at the first match, so just one row
      // takes the new name.
      for (int row = 1; row < oGrid->rowCount(); ++row)
        if (oGrid->Cells(0, row) == name) {
          oGrid->SetCells(0, row, field.NewName());
          break;
        }
      ApplyRestructure();
    }
  } catch (const std::exception &error) {
    voxAppHelper().ShowErrorMessage(ExceptionMessage(error));
  }
  update();
  oGrid->viewport()->update();
}

void TGIS_ControlAttributes::DeleteFieldClick()
{
  if (!oShape || !oLayer || oField.isEmpty())
    return;
  const QString name = oField;
  try {
    TGIS_ControlAttributesFrm dialog(this);
    if (dialog.ShowDelete(oLayer, name, OnHelp) == QDialog::Accepted) {
      oLayer->DeleteField(name);
      for (int row = 1; row < oGrid->rowCount(); ++row)
        if (oGrid->Cells(0, row) == name) {
          oGrid->DeleteRowEx(row);
          break;
        }
      // The deleted name must not stay selected: with oField empty, another call returns at the
      // top until a new right click picks a row.
      oField.clear();
      ApplyRestructure();
    }
  } catch (const std::exception &error) {
    voxAppHelper().ShowErrorMessage(ExceptionMessage(error));
  }
  update();
  oGrid->viewport()->update();
}

// --- Clipboard ----------------------------------------------------------------------------------

QString TGIS_ControlAttributes::ClipboardText() const
{
  // The heading row is copied too. Tabs part the cells and a carriage return parts the rows, with
  // none after the last, which is why each cell is stripped of both first.
  QStringList rows;
  for (int row = 0; row < oGrid->rowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < oGrid->columnCount(); ++col)
      cells << AttributesClipboardCell(oGrid->Cells(col, row));
    rows << cells.join(QLatin1Char('\t'));
  }
  return rows.join(QLatin1Char('\r'));
}

void TGIS_ControlAttributes::CopyToClipboard()
{
  if (QClipboard *clipboard = QApplication::clipboard())
    clipboard->setText(ClipboardText());
}

