#pragma once

#include "ui/legend/GisControlDialog.h"

#include "app/voxFileDialogFolders.h"
#include "gis/core/GisResource.h"

#include <functional>

class QFileDialog;
class QFrame;
class QLayout;

// What the pickers of a file-backed style (a bitmap, a symbol) share: a sunken preview panel, side
// buttons with the last one, Reset, at the bottom, the standard buttons below, and the open dialog
// of the files they take. The controls are made in their tab order: the panel first, then the
// picker's own side controls, then Reset, the standard buttons and the open dialog.
class TGIS_ControlPicker : public TGIS_ControlDialog
{
public:
  QFrame *pnlMain = nullptr;
  QPushButton *btnReset = nullptr;
  QFileDialog *dlgOpen = nullptr;

protected:
  // Makes the preview panel; _name as TGIS_ControlDialog's.
  TGIS_ControlPicker(QWidget *_parent, const QString &_name);

  // Lays the preview's own layout inside the panel's frame.
  void FitIntoPanel(QLayout *_layout);
  // A side button with the caption, named _name, that Enter does not press.
  QPushButton *MakeSideButton(TGIS_MessageId _caption, const char *_name);
  // Reset (calling _onReset), the standard buttons and the open dialog of the filter text for files
  // of the kind, then the layout with the side controls above Reset.
  void FinishPicker(const QList<QWidget *> &_sideTop, TvoxFileKind _kind, const QString &_filter,
                    std::function<void()> _onReset);
  // Runs the open dialog: the chosen file, empty when cancelled. It starts in the folder of the
  // file the picker holds when that exists, else where the program's dialogs start for the kind.
  QString RunOpenDialog();

private:
  // One existing file, named dlgOpen, with the name filters of the filter text (GisDialogNameFilters).
  QFileDialog *MakeOpenFileDialog(const QString &_filter);

  TvoxFileKind FFileKind = fkPictures;
  // The preview, at its right the side controls from the top and Reset at the bottom, the standard
  // buttons below both; the dialog keeps the size of its contents.
  void LayOutPicker(const QList<QWidget *> &_sideTop, QWidget *_buttons);
};
