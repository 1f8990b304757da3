#pragma once

#include "platform/rtl/Color.h"
#include "ui/legend/GisControlDialog.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QPainter;
class QPushButton;
class TGIS_CSUnits;
class TGIS_LayerVector;
class TGIS_Shape;
class TGIS_StringGrid;

// The attributes of one shape as a two-column grid: field names and values. Row 0 is a header
// ("UID" and the shape's uid when internal fields are shown); rows from 1 on are the visible
// fields of the shape's layer, then, with internal fields, " GIS_AREA" and " GIS_LENGTH" (a name
// beginning with a blank is no layer field: never edited, never applied). Values can be edited
// and applied (OK, Enter) or reloaded (Cancel, Esc); a right click on a name offers to add,
// modify or delete a field of the layer, and to copy the grid to the clipboard.
class TGIS_ControlAttributes : public QWidget
{
public:
  explicit TGIS_ControlAttributes(QWidget *_aowner = nullptr);
  ~TGIS_ControlAttributes() override;

  // The shape (made editable) and its layer are shown; nil clears the control.
  void ShowShape(TGIS_Shape *_shape);
  // Forgets shape and layer, hides the grid and disables both buttons.
  void Clear();
  // Every cell from row 0 on: cells separated by a tab, rows by a carriage return alone. Tabs and
  // line breaks inside a value become single blanks, so that columns and rows stay whole.
  void CopyToClipboard();
  QString ClipboardText() const;

  // Rows 1 .. : whether the value text suits its field (false when no shape is shown).
  bool IsRowValueValid(int ARow) const;

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool _value);
  bool AllowNull() const { return FAllowNull; }
  void SetAllowNull(bool _value) { FAllowNull = _value; }
  bool AllowRestructure() const { return FAllowRestructure; }
  void SetAllowRestructure(bool _value) { FAllowRestructure = _value; }
  bool ShowInternalFields() const { return FShowInternalFields; }
  void SetShowInternalFields(bool _value) { FShowInternalFields = _value; }
  TColor ColorHeader() const { return FColorHeader; }
  void SetColorHeader(TColor _value);
  TColor ColorGrid() const { return FColorGrid; }
  void SetColorGrid(TColor _value);
  int FieldNameColumnSize() const { return FColumnWidth; }
  void SetFieldNameColumnSize(int _value) { FColumnWidth = _value; }
  // The unit areas and lengths are shown in; nil gives the metre (9001), as does a code missing
  // from the catalogue.
  const TGIS_CSUnits *Units() const { return FUnits; }
  void SetUnits(const TGIS_CSUnits *_value);
  int UnitsEPSG() const;
  void SetUnitsEPSG(int _value);

  TGIS_Shape *Shape() const { return oShape; }
  TGIS_LayerVector *Layer() const { return oLayer; }
  TGIS_StringGrid *Grid() const { return oGrid; }
  QPushButton *BtnOk() const { return oBtnOk; }
  QPushButton *BtnCancel() const { return oBtnCancel; }
  QMenu *Popup() const { return oPopup; }
  QAction *MenuItem(int _index) const;
  // The field name under the last right click; empty when none.
  const QString &PopupField() const { return oField; }

  // Help asked with F1: the control and its name.
  TGIS_HelpEvent OnHelp;
  // A field of the layer was added, renamed or deleted.
  std::function<void(TGIS_LayerVector *_layer)> OnRestructure;

  // --- Handlers (the grid's events, the buttons and the field menu) ----------------------------
  // True when the key was handled.
  bool GridKeyDown(int _key);
  // A press on the grid at a point of its viewport; a right click on a name opens the field menu.
  void GridMouseDown(Qt::MouseButton _button, const QPoint &_at);
  void GridSelectCell(int _col, int _row, bool &_canSelect);
  void GridColumnResize();
  void GridDrawCell(QPainter &_painter, int _col, int _row, const QRect &_rect, bool _focused);
  void GridSetEditText(int _col, int _row, const QString &_value);
  // Writes the edited values into the shape. A value the shape refuses is shown and logged with
  // the field, the value and the reason: rows before it stay written, it and the rows after it
  // are not, and the buttons stay enabled for a correction.
  void OkClick();
  void ReloadValues();
  void HelpClick();
  void AddFieldClick();
  void ModifyFieldClick();
  void DeleteFieldClick();
  void CopyClick() { CopyToClipboard(); }

protected:
  void paintEvent(QPaintEvent *_event) override;
  void resizeEvent(QResizeEvent *_event) override;
  bool eventFilter(QObject *_watched, QEvent *_event) override;

private:
  void DoLayout();
  void UpdateButtons(bool _edited);
  void SetEditing(bool _on);
  bool IsLayerFieldRow(int _row) const;
  // The layer field a row names, nil for the header, internal rows and names the layer lacks.
  int RowFieldIndex(int _row) const;
  void ApplyRestructure();

  bool FReadOnly = false;
  bool FAllowNull = false;
  bool FAllowRestructure = true;
  bool FShowInternalFields = true;
  TColor FColorHeader = clBtnFace;
  TColor FColorGrid = clWindow;
  const TGIS_CSUnits *FUnits = nullptr;
  bool bCreated = false;
  bool FEditing = false;
  bool FReloading = false;
  TGIS_StringGrid *oGrid = nullptr;
  QPushButton *oBtnOk = nullptr;
  QPushButton *oBtnCancel = nullptr;
  QMenu *oPopup = nullptr;
  TGIS_LayerVector *oLayer = nullptr;
  TGIS_Shape *oShape = nullptr;
  QString oField;
  int iMnuAdd = 0;
  int iMnuModify = 1;
  int iMnuDelete = 2;
  int iMnuCopy = 4;
  bool uponDestroy = false;
  int FColumnWidth = 80;
};
