#include "app/voxApplicationWindow.h"

#include "app/voxAboutForm.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &MainForm()
{
  static QPointer<QWidget> form;
  return form;
}

} // namespace

QWidget *ApplicationMainForm()
{
  return MainForm().data();
}

void SetApplicationMainForm(QWidget *form)
{
  MainForm() = form;
}

void CloseSplashWindow()
{
  if (QWidget *form = ApplicationMainForm()) {
    QEvent event(WM_CLOSE_SPLASH);
    QCoreApplication::sendEvent(form, &event);
  } else if (TvoxAboutForm *splash = voxAboutForm()) {
    // Before the main window exists the splash window is closed here: it stays on top and
    // would hide the box.
    splash->CloseImmediate();
  }
}

void ActivateApplicationMainForm()
{
  QWidget *form = ApplicationMainForm();
  if (!form)
    return;
  if (form->isMinimized())
    form->showNormal();
  form->raise();
  form->activateWindow();
}
