/*
 * Gives small modal dialogs a common window style, a standard button row, a centred start and help
 * by button or F1. A derived dialog calls MakeStandardButtons while it builds its layout, and
 * ShowModal runs it. The help handler may be set before or after the buttons are made, since both
 * places update the Help button's visibility.
 */
#include "ui/legend/GisControlDialog.h"

#include "gis/core/GisResource.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

TGIS_ControlDialog::TGIS_ControlDialog(QWidget *_parent, const QString &_name) : QDialog(_parent)
{
  setObjectName(_name);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
}

QDialogButtonBox *TGIS_ControlDialog::MakeStandardButtons(Qt::Orientation _orientation)
{
  auto *box = new QDialogButtonBox(_orientation, this);
  btnOK = box->addButton(GisLocalizedText(GIS_RS_BTN_OK), QDialogButtonBox::AcceptRole);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = box->addButton(GisLocalizedText(GIS_RS_BTN_CANCEL), QDialogButtonBox::RejectRole);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(GisLocalizedText(GIS_RS_BTN_HELP), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  // Otherwise Help would act as the default button while focused, and Enter would open help
  // instead of confirming.
  btnHelp->setAutoDefault(false);
  btnHelp->setVisible(bool(FOnHelp));
  connect(btnHelp, &QPushButton::clicked, this, [this] { DoHelp(); });
  box->addButton(btnHelp, QDialogButtonBox::HelpRole);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return box;
}

void TGIS_ControlDialog::SetHelpHandler(const TGIS_HelpEvent &_onhelp)
{
  FOnHelp = _onhelp;
  if (btnHelp)
    btnHelp->setVisible(bool(FOnHelp));
}

int TGIS_ControlDialog::ShowModal()
{
  // The size must be settled before centring: a 400 x 300 frame on a free area of 1920 x 1040 at
  // the origin goes to (760, 370).
  adjustSize();
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  return exec();
}

void TGIS_ControlDialog::DoHelp()
{
  if (FOnHelp)
    FOnHelp(this, objectName());
}

void TGIS_ControlDialog::keyPressEvent(QKeyEvent *_event)
{
  // A plain F1 is consumed even without a handler; other keys must reach QDialog, which handles
  // Esc and Enter.
  if (_event->key() == Qt::Key_F1 && _event->modifiers() == Qt::NoModifier) {
    DoHelp();
    _event->accept();
    return;
  }
  QDialog::keyPressEvent(_event);
}

QStringList GisDialogNameFilters(const QString &_filter)
{
  const QStringList parts = _filter.split(QLatin1Char('|'));
  QStringList filters;
  // A last part without a partner is dropped, so an empty filter text gives an empty list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters;
}
