// The program's start-up in a process of its own, run exactly as the program runs it, except that
// message boxes are recorded instead of shown and the event log is kept in memory. When the
// program ends, each box's text is written to standard output as "box: <text>" and each log
// entry as "log: <text>" (line breaks as \r and \n), and the exit status is the program's. Tests
// copy it into prepared installations under the program's name.
//
// With CARTEVA_PROBE_CLOSE_WHEN_OPEN set, the probe closes the main window as a user would, once
// start-up is over (the splash and the hourglass gone) with a project window open; it then writes
// "opened: <project window titles>".
#include "tests/app/RecordingEventLogSink.h"

#include "app/voxApplicationWindow.h"
#include "app/voxMessageDialog.h"
#include "shell/voxMainForm.h"
#include "shell/voxSplashLink.h"
#include "shell/voxStartup.h"
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace {

void Print(const char *kind, QString text);

// Started with the application object: looks every 50 ms for the open project and closes the main
// window then.
void CloseMainFormWhenAProjectIsOpen()
{
  if (qEnvironmentVariableIsEmpty("CARTEVA_PROBE_CLOSE_WHEN_OPEN"))
    return;
  auto *timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto *form = dynamic_cast<TvoxMainForm *>(ApplicationMainForm());
    // Start-up is over when its hourglass is gone: the projects open while the event loop runs.
    if (!form || !form->isVisible() || SplashWindowExists() || QGuiApplication::overrideCursor() ||
        form->ProjectWindows().isEmpty())
      return;
    timer->stop();
    QStringList titles;
    for (const TvoxProjectSettingsForm *project : form->ProjectWindows())
      titles << project->windowTitle();
    Print("opened", titles.join(QLatin1String(", ")));
    form->close();
  });
  timer->start(50);
}
Q_COREAPP_STARTUP_FUNCTION(CloseMainFormWhenAProjectIsOpen)

void Print(const char *kind, QString text)
{
  text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
  std::printf("%s: %s\n", kind, text.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
  const auto log = std::make_shared<RecordingEventLogSink>();
  SetEventLogSink(log);
  int status;
  {
    TvoxMessageDialogRecorder boxes;
    status = CartevaMain(argc, argv);
    for (const TvoxRecordedDialog &box : boxes.Records())
      Print("box", box.Text);
  }
  for (const TEventLogEntry &entry : log->Entries)
    Print("log", entry.Message);
  SetEventLogSink(nullptr);
  return status;
}
