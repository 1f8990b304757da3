#pragma once

#include "services/GisControlCsHelper.h"

#include <QDialog>

class QDialogButtonBox;
class QKeyEvent;
class QPushButton;
class TGIS_CSCoordinateSystem;

// What the coordinate-system dialogs (the chooser and the setup) share: Execute opens on a system
// (nil counts as the unknown system) and answers the modal result (1 OK, 2 Cancel), CS being the
// system after OK; OK, Cancel and Help (shown only with a help handler, which gets the form's name);
// and the keys of the whole form: Esc cancels, Enter presses OK while it is enabled, F1 asks for
// help. An open drop-down takes its own keys.
class TGIS_ControlCSDialog : public QDialog
{
public:
  int Execute(TGIS_CSCoordinateSystem *_cs);
  // The same, with a Help button that calls _onhelp.
  int Execute(TGIS_CSCoordinateSystem *_cs, const TGIS_HelpEvent &_onhelp);
  TGIS_CSCoordinateSystem *CS() const { return FCS; }

  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnHelp = nullptr;

  void reject() override;

protected:
  explicit TGIS_ControlCSDialog(QWidget *_owner);

  // OK (the default), Cancel and Help in a box for the form's layout.
  QDialogButtonBox *MakeButtons();
  // The key preview over every control of the form; installed once they all exist.
  void InstallKeyPreview();

  // Shows FCS in the form as Execute opens.
  virtual void ShowCS() = 0;
  virtual void btnOKClick() = 0;
  // Whether Enter in the target is the control's own (a new line in a text).
  virtual bool KeepsEnter(QObject *_target) const;

  TGIS_CSCoordinateSystem *FCS = nullptr;
  TGIS_HelpEvent pOnHelp;

private:
  void btnHelpClick();
  bool frmKeyDown(QObject *_target, QKeyEvent *_event);
};
