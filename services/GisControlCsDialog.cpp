/*
 * Runs the modal life of a coordinate-system form: Execute stores the help handler and the system,
 * has the subclass display it through ShowCS, and blocks in exec until something calls done.
 * MakeButtons must have run before Execute, which already touches btnHelp. The key preview clicks
 * the same OK and Cancel buttons as the mouse, so both ways share one path.
 */
#include "services/GisControlCsDialog.h"

#include "gis/core/GisResource.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/vcl/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

TGIS_ControlCSDialog::TGIS_ControlCSDialog(QWidget *_owner) : QDialog(_owner) {}

int TGIS_ControlCSDialog::Execute(TGIS_CSCoordinateSystem *_cs)
{
  return Execute(_cs, TGIS_HelpEvent());
}

int TGIS_ControlCSDialog::Execute(TGIS_CSCoordinateSystem *_cs, const TGIS_HelpEvent &_onhelp)
{
  pOnHelp = _onhelp;
  btnHelp->setVisible(bool(pOnHelp));
  FCS = _cs ? _cs : GisCSUnknownCoordinateSystemInstance();
  ShowCS();
  return exec();
}

void TGIS_ControlCSDialog::reject()
{
  // QDialog sends its own ways out here, such as closing the window, so they end with the same
  // result as the Cancel button.
  done(mrCancel);
}

QDialogButtonBox *TGIS_ControlCSDialog::MakeButtons()
{
  auto *buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton(GisLocalizedText(GIS_RS_BTN_OK), QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton(GisLocalizedText(GIS_RS_BTN_CANCEL), QDialogButtonBox::RejectRole);
  btnHelp = buttons->addButton(GisLocalizedText(GIS_RS_BTN_HELP), QDialogButtonBox::HelpRole);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnOK->setDefault(true);
  // The click goes to btnOKClick and not to accept, so the subclass decides whether the form
  // closes and with what result.
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  return buttons;
}

void TGIS_ControlCSDialog::InstallKeyPreview()
{
  GisCSInstallKeyPreview(this, [this](QObject *_target, QKeyEvent *_event) { return frmKeyDown(_target, _event); });
}

bool TGIS_ControlCSDialog::KeepsEnter(QObject *_target) const
{
  (void)_target;
  return false;
}

void TGIS_ControlCSDialog::btnHelpClick()
{
  if (pOnHelp)
    pOnHelp(this, objectName());
}

bool TGIS_ControlCSDialog::frmKeyDown(QObject *_target, QKeyEvent *_event)
{
  if (QApplication::activePopupWidget())
    return false;
  switch (_event->key()) {
  case Qt::Key_Escape:
    btnCancel->click();
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (KeepsEnter(_target))
      return false;
    // With OK disabled the key is still consumed, so it does not reach the focused control.
    if (btnOK->isEnabled())
      btnOK->click();
    return true;
  case Qt::Key_F1:
    btnHelpClick();
    return true;
  default:
    return false;
  }
}
