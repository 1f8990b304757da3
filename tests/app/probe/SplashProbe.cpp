// Shows the splash window as start-up does (both pictures from the resources, faded in) and saves
// a picture of the whole screen into the PNG file given as the first argument, to look at the
// window under a virtual X server:
//   xvfb-run -s '-screen 0 1280x800x24' build/tests/app_splash_probe /tmp/splash.png [old]
// With "old" the window takes the old style. Logs go to a temporary folder.
#include "app/voxAboutForm.h"
#include "app/voxAppHelper.h"
#include "app/voxApplication.h"

#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
  QTemporaryDir logFolder;
  qputenv("XDG_DATA_HOME", logFolder.path().toLocal8Bit());
  TvoxApplication application(argc, argv);
  if (argc < 2)
    return 2;
  const QString pictureFile = QString::fromLocal8Bit(argv[1]);
  if (argc > 2 && qstrcmp(argv[2], "old") == 0)
    SetAboutFormNewStyleIsPossibleOverride(false);

  auto *form = new TvoxAboutForm(nullptr, &voxAboutForm(), dmPrimary, poScreenCenter);
  form->Lock();
  form->LoadOldStyleImageFromResource(QStringLiteral("AboutFormOldStyleImage"));
  form->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage"));
  form->SetMessageText(QStringLiteral("Please wait..."));
  form->setCursor(Qt::WaitCursor);
  form->SetDisableCloseActions(true);
  form->Unlock();
  form->ThreadedFadeIn(4);

  int result = 1;
  QTimer::singleShot(2500, &application, [&] {
    if (QScreen *screen = QGuiApplication::primaryScreen())
      result = screen->grabWindow(0).save(pictureFile, "PNG") ? 0 : 1;
    if (TvoxAboutForm *splash = voxAboutForm())
      splash->ThreadedFadeOutClose(1);
    application.quit();
  });
  application.exec();
  FreeAppHelper();
  return result;
}
