#include "app/voxLostPasswordPrompt.h"

#include "app/voxTextInputDialog.h"
#include "gis/core/GisPasswordList.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QThread>

#include <memory>

bool AskLostPassword(const QString &ASourceName, QString &APassword)
{
  // A layer opening on a worker thread, or in a program without windows, cannot show a form: no
  // password, so the layer stays closed.
  const auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!application || QThread::currentThread() != application->thread())
    return false;
  const std::unique_ptr<QDialog> form =
      CreateTextInputDialog(QStringLiteral("Password"), QStringLiteral("Password for '%1':").arg(ASourceName), 0,
                            QString(), 300);
  auto *edit = form->findChild<QLineEdit *>();
  edit->setEchoMode(QLineEdit::Password);
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
  }
  // Shown for itself, never recorded in place of a person: a recorded answer could only be empty,
  // and an empty password must come from the reader.
  if (form->exec() != QDialog::Accepted)
    return false;
  APassword = edit->text();
  return true;
}

void InstallLostPasswordPrompt()
{
  GisLostPasswordPrompt() = &AskLostPassword;
}
