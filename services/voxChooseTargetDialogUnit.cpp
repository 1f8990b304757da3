/*
 * Shows a small modal form with one radio button for each offered target and reports the one
 * chosen. The radio buttons themselves hold the choice: setTargets shows the offered ones and
 * checks the first, Target reads them back, and done moves the check to a hidden fourth button
 * when the form closes without Ok. The parts are placed by hand in LayOut, which runs again after
 * a change of targets, message or size.
 */
#include "services/voxChooseTargetDialogUnit.h"

#include "app/voxTextInputDialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>

TvoxChooseTargetDialog::TvoxChooseTargetDialog(QWidget *AOwner)
    : TvoxChooseTargetDialog(AOwner, TTargets(taFile) | taSQLServer | taWebService)
{
}

TvoxChooseTargetDialog::TvoxChooseTargetDialog(QWidget *AOwner, TTargets ATargets)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
  setWindowTitle(QStringLiteral("Choose target"));
  lblMessage = new QLabel(QStringLiteral("Choose target:"), this);
  rbtFile = new QRadioButton(QStringLiteral("file"), this);
  rbtSQLServer = new QRadioButton(QStringLiteral("SQL server"), this);
  rbtWebService = new QRadioButton(QStringLiteral("Web service"), this);
  // Never shown. Checking it is how the choice is cleared, because an exclusive button group does
  // not let its checked button be unchecked by itself.
  rbtUnknown = new QRadioButton(this);
  rbtUnknown->hide();
  auto *group = new QButtonGroup(this);
  for (QRadioButton *option : {rbtFile, rbtSQLServer, rbtWebService, rbtUnknown}) {
    group->addButton(option);
    // Double clicks are caught in eventFilter, which relies on this filter being set on radio
    // buttons only.
    option->installEventFilter(this);
  }
  rbtFile->setChecked(true);

  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The height of 1 is a placeholder; LayOut fixes the real one.
  resize(std::max(lblMessage->sizeHint().width(), 2 * btnOk->sizeHint().width()) + 12 * SpacingUnit(), 1);
  // Must follow the creation of the label, the options and both buttons, since LayOut measures
  // them.
  setTargets(ATargets);
  btnOk->setFocus();
}

QString TvoxChooseTargetDialog::Title() const { return windowTitle(); }
void TvoxChooseTargetDialog::setTitle(const QString &AValue) { setWindowTitle(AValue); }
QString TvoxChooseTargetDialog::Message() const { return lblMessage->text(); }
void TvoxChooseTargetDialog::setMessage(const QString &AValue)
{
  lblMessage->setText(AValue);
  LayOut();
}
QString TvoxChooseTargetDialog::FileOptionMessage() const { return rbtFile->text(); }
void TvoxChooseTargetDialog::setFileOptionMessage(const QString &AValue) { rbtFile->setText(AValue); }
QString TvoxChooseTargetDialog::SQLServerOptionMessage() const { return rbtSQLServer->text(); }
void TvoxChooseTargetDialog::setSQLServerOptionMessage(const QString &AValue) { rbtSQLServer->setText(AValue); }
QString TvoxChooseTargetDialog::WebServiceOptionMessage() const { return rbtWebService->text(); }
void TvoxChooseTargetDialog::setWebServiceOptionMessage(const QString &AValue) { rbtWebService->setText(AValue); }

int TvoxChooseTargetDialog::SpacingUnit() const
{
  // A horizontal dialog unit is a quarter of the average character width, so a width of 8 gives 5
  // * 8 / 4 = 10. Multiplying before dividing keeps the rounding small.
  return 5 * GetAverageCharSize(fontMetrics()).width() / 4;
}

void TvoxChooseTargetDialog::setTargets(TTargets AValue)
{
  // taUnknown is taken out whatever the caller passes, so Targets does not report it.
  FTargets = AValue & ~TTargets(taUnknown);
  rbtFile->setVisible(FTargets.testFlag(taFile));
  rbtSQLServer->setVisible(FTargets.testFlag(taSQLServer));
  rbtWebService->setVisible(FTargets.testFlag(taWebService));
  // isHidden tells an option's own setting; isVisible would be false for all of them while the
  // form itself is not shown yet.
  for (QRadioButton *option : {rbtFile, rbtSQLServer, rbtWebService})
    if (!option->isHidden()) {
      option->setChecked(true);
      break;
    }
  LayOut();
}

void TvoxChooseTargetDialog::LayOut()
{
  const int a = SpacingUnit();
  // Qt's sizes are of the client area; the window frame lies outside it.
  const int okWidth = btnOk->sizeHint().width();
  const int cancelWidth = btnCancel->sizeHint().width();
  // Room for the button row: a margin of 2 * a on both sides and a between the buttons.
  setMinimumWidth(okWidth + cancelWidth + 5 * a);
  const int clientWidth = std::max(width(), minimumWidth());

  lblMessage->setGeometry(2 * a, 2 * a, clientWidth - 4 * a, lblMessage->sizeHint().height());
  const int optionHeight = rbtFile->sizeHint().height();
  // QRect's bottom is the last row inside the label, hence the 1.
  const int fileTop = lblMessage->geometry().bottom() + 1 + 2 * a;
  int shown = 0;
  for (QRadioButton *option : {rbtFile, rbtSQLServer, rbtWebService}) {
    if (option->isHidden())
      continue;
    // Counting only shown options leaves no gap for a hidden one: with a = 10 and options 20 high,
    // they start 0, 30 and 60 below fileTop.
    option->setGeometry(4 * a, fileTop + shown * (optionHeight + a), clientWidth - 6 * a, optionHeight);
    ++shown;
  }
  const int okHeight = btnOk->sizeHint().height();
  const int buttonsTop = fileTop + shown * (a + optionHeight) + a;
  btnCancel->setGeometry(clientWidth - cancelWidth - 2 * a, buttonsTop, cancelWidth, okHeight);
  btnOk->setGeometry(clientWidth - cancelWidth - 3 * a - okWidth, buttonsTop, okWidth, okHeight);
  // The buttons end at fileTop + shown * (a + optionHeight) + a + okHeight, so 2 * a stays free
  // below them.
  setFixedHeight(3 * a + fileTop + okHeight + shown * (a + optionHeight));
  // Resizing leads back here through resizeEvent; the test ends that once the width fits.
  if (width() != clientWidth)
    resize(clientWidth, height());
}

void TvoxChooseTargetDialog::resizeEvent(QResizeEvent *AEvent)
{
  QDialog::resizeEvent(AEvent);
  LayOut();
}

TTarget TvoxChooseTargetDialog::Target() const
{
  if (rbtFile->isChecked())
    return taFile;
  if (rbtSQLServer->isChecked())
    return taSQLServer;
  if (rbtWebService->isChecked())
    return taWebService;
  return taUnknown;
}

bool TvoxChooseTargetDialog::Execute()
{
  // After a cancelled run rbtUnknown stays checked until another option is checked, so Ok alone
  // does not prove a choice.
  return exec() == QDialog::Accepted && Target() != taUnknown;
}

// Both accept and reject pass through here, so Escape and closing the window are covered along
// with the Cancel button.
void TvoxChooseTargetDialog::done(int AResult)
{
  // Any close but Ok leaves no choice behind.
  if (AResult != QDialog::Accepted)
    rbtUnknown->setChecked(true);
  QDialog::done(AResult);
}

bool TvoxChooseTargetDialog::eventFilter(QObject *AWatched, QEvent *AEvent)
{
  if (AEvent->type() == QEvent::MouseButtonDblClick && AWatched != rbtUnknown) {
    static_cast<QRadioButton *>(AWatched)->setChecked(true);
    // Goes through the button, so a double click closes the form the same way as Ok.
    btnOk->click();
    return true;
  }
  return QDialog::eventFilter(AWatched, AEvent);
}
