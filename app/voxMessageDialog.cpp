/*
 * Builds message boxes from tables of buttons and types, then shows them modally or, while a
 * recorder is active, records and answers them without showing anything. ShowClassicMessageDialog
 * masks the text and creates the box; ShowMessageDialogForm places the form and obtains the
 * answer, for other dialogs too. Button kinds and results travel as properties on the box and its
 * buttons, which Record and ResultOf read back, so a message box built elsewhere must set the same
 * properties to be understood.
 */
#include "app/voxMessageDialog.h"

#include "platform/security/SecretMasking.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// A button a box can have. Buttons are added in table order, but Qt arranges them on screen by
// role and platform style.
struct ButtonKind
{
  TMsgDlgBtn Button;
  const char *Text;
  TModalResult Result;
  QMessageBox::ButtonRole Role;
};

constexpr ButtonKind ButtonKinds[] = {
    {mbYes, "&Yes", mrYes, QMessageBox::YesRole},
    {mbNo, "&No", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, "Cancel", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "&Abort", mrAbort, QMessageBox::RejectRole},
    {mbRetry, "&Retry", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "&Ignore", mrIgnore, QMessageBox::AcceptRole},
    {mbAll, "&All", mrAll, QMessageBox::YesRole},
    {mbNoToAll, "N&o to All", mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, "Yes to &All", mrYesToAll, QMessageBox::YesRole},
    {mbHelp, "&Help", mrNone, QMessageBox::HelpRole},
    {mbClose, "&Close", mrClose, QMessageBox::RejectRole},
};

struct TypeKind
{
  TMsgDlgType Type;
  // Null makes the box take the application's display name as its title.
  const char *Caption;
  QMessageBox::Icon Icon;
};

constexpr TypeKind TypeKinds[] = {
    {mtWarning, "Warning", QMessageBox::Warning},
    {mtError, "Error", QMessageBox::Critical},
    {mtInformation, "Information", QMessageBox::Information},
    {mtConfirmation, "Confirm", QMessageBox::Question},
    {mtCustom, nullptr, QMessageBox::NoIcon},
};

// Properties by which a shown or recorded box tells its kinds.
const char *const DlgTypeProperty = "voxMsgDlgType";
const char *const ButtonProperty = "voxMsgDlgBtn";
const char *const ResultProperty = "voxModalResult";

TvoxMessageDialogRecorder *&ActiveRecorder()
{
  static TvoxMessageDialogRecorder *recorder = nullptr;
  return recorder;
}

// No button at all counts as Cancel. A button lacking the property gives 0, since an invalid
// variant converts to that.
TModalResult ResultOf(const QAbstractButton *button)
{
  return button ? button->property(ResultProperty).toInt() : mrCancel;
}

TvoxRecordedDialog Record(const QDialog &form, int helpContext)
{
  TvoxRecordedDialog record;
  record.Caption = form.windowTitle();
  record.HelpContext = helpContext;
  record.Position = form.pos();
  // For other dialogs the text, type and buttons keep the record's defaults.
  if (const auto *box = dynamic_cast<const QMessageBox *>(&form)) {
    record.Text = box->text();
    record.DlgType = TMsgDlgType(box->property(DlgTypeProperty).toInt());
    for (const QAbstractButton *button : box->buttons())
      record.Buttons |= TMsgDlgBtn(button->property(ButtonProperty).toInt());
    if (const QPushButton *button = box->defaultButton())
      record.DefaultButton = TMsgDlgBtn(button->property(ButtonProperty).toInt());
  }
  return record;
}

} // namespace

// Recorders nest: each remembers the one it displaces and its destructor puts that one back, so
// they must be destroyed in the reverse order of their creation.
TvoxMessageDialogRecorder::TvoxMessageDialogRecorder() : FPrevious(ActiveRecorder())
{
  ActiveRecorder() = this;
}

TvoxMessageDialogRecorder::~TvoxMessageDialogRecorder()
{
  ActiveRecorder() = FPrevious;
}

std::unique_ptr<QMessageBox> CreateMessageDialog(const QString &message, TMsgDlgType dlgType,
                                                 TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
  auto box = std::make_unique<QMessageBox>();
  for (const TypeKind &kind : TypeKinds)
    if (kind.Type == dlgType) {
      box->setIcon(kind.Icon);
      box->setWindowTitle(kind.Caption ? QString::fromLatin1(kind.Caption) : QGuiApplication::applicationDisplayName());
    }
  box->setProperty(DlgTypeProperty, int(dlgType));
  // Messages may quote what a server sent (an HTML page, an exception report): shown as written,
  // never interpreted as rich text.
  box->setTextFormat(Qt::PlainText);
  box->setText(message);

  // Keyed by kind so that the default and Escape choices below find null for a button the box
  // lacks, and skip it.
  QMap<TMsgDlgBtn, QPushButton *> made;
  for (const ButtonKind &kind : ButtonKinds) {
    if (!buttons.testFlag(kind.Button))
      continue;
    QPushButton *button = box->addButton(QString::fromLatin1(kind.Text), kind.Role);
    button->setProperty(ButtonProperty, int(kind.Button));
    button->setProperty(ResultProperty, kind.Result);
    made.insert(kind.Button, button);
  }
  if (QPushButton *button = made.value(defaultButton))
    box->setDefaultButton(button);
  // Escape answers as Cancel, else as No, else as OK, when the box has that button.
  for (TMsgDlgBtn escape : {mbCancel, mbNo, mbOK})
    if (QPushButton *button = made.value(escape)) {
      box->setEscapeButton(button);
      break;
    }
  return box;
}

TModalResult ShowClassicMessageDialog(const QString &message, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                      int helpContext, TMsgDlgBtn defaultButton)
{
  // Without a widget application (a tool, a test helper) there is nobody to show a box to.
  if (!ActiveRecorder() && !qobject_cast<QApplication *>(QCoreApplication::instance())) {
    // The "%s" keeps percent signs in the message from being taken as format directives; mrNone
    // tells the caller that nobody answered.
    qWarning("%s", qUtf8Printable(MaskSecrets(message)));
    return mrNone;
  }
  // Masked before the box exists, so the screen and any recording get the same masked text.
  // CreateMessageDialog itself does not mask.
  std::unique_ptr<QMessageBox> box = CreateMessageDialog(MaskSecrets(message), dlgType, buttons, defaultButton);
  return ShowMessageDialogForm(std::move(box), helpContext, -1, -1, QString());
}

TModalResult ShowMessageDialogForm(std::unique_ptr<QDialog> form, int helpContext, int left, int top,
                                   const QString &helpFileName)
{
  form->setProperty("HelpContext", helpContext);
  form->setProperty("HelpFile", helpFileName);
  // A laid-out form takes its natural size before it is placed; others keep the size they were given.
  if (form->layout())
    form->adjustSize();
  // One coordinate of 0 or more is enough to skip centring; a negative one keeps the form's own.
  // Left 100 with top -1 moves the form to x 100 at its present y.
  if (left >= 0 || top >= 0) {
    form->move(left >= 0 ? left : form->x(), top >= 0 ? top : form->y());
  } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    // A 400 by 200 frame in an available area of 1920 by 1040 at the origin lands at 760, 420.
    QRect frame = form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
  }

  auto *box = dynamic_cast<QMessageBox *>(form.get());
  if (TvoxMessageDialogRecorder *recorder = ActiveRecorder()) {
    // Stored before the handler runs, and the answers are looked at after it, so a handler can
    // still queue the answer for the very dialog it is told about.
    recorder->FRecords.push_back(Record(*form, helpContext));
    if (recorder->OnRecord)
      recorder->OnRecord(recorder->FRecords.back());
    // Each dialog uses up one queued answer, oldest first. With none left, a message box answers
    // with its default button, and everything else with mrNone.
    if (!recorder->Answers.empty()) {
      const TModalResult answer = recorder->Answers.front();
      recorder->Answers.pop_front();
      return answer;
    }
    if (box)
      return box->defaultButton() ? ResultOf(box->defaultButton()) : mrNone;
    return mrNone;
  }
  const int code = form->exec();
  // With custom buttons the code from exec is not a usable answer, so the clicked button decides.
  // It belongs to the box, which lives until this function returns.
  if (box)
    return ResultOf(box->clickedButton());
  // Other forms pass their own code through, except that Rejected, which is 0, becomes mrCancel.
  return code == QDialog::Rejected ? mrCancel : code;
}
