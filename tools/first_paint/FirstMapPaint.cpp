// Start-up to the first painted map, measured in fresh processes of the real window stack.
//
// Without arguments the program measures: it starts itself twice per round, once as a bare Qt
// widget window (the reference) and once as the program on the sample database, and takes the
// wall time from starting the process to the child's report of its first paint of a drawn map.
// The second round shows the time once the shapefiles' index files exist.
//
// It lives beside the program and reads bin/<its own name>.db, which the measuring run links to
// the program's database. When no drawn map is seen (no display, no sample database, a program
// that fails to start or never draws within the time-out) it says why on standard error and ends
// with a non-zero status, printing no figure.
#include "app/voxMessageDialog.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisSubscribe.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerHelper.h"
#include "shell/voxStartup.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

const char *const ReferenceMode = "--reference-window";
const char *const MapMode = "--map-window";
const char *const PaintedLine = "first-paint";
// A start that has shown no drawn map by then counts as failed; a normal one takes a few seconds.
constexpr int StartTimeoutMs = 60000;
// The map child's status when the program showed a message box before its first map paint.
constexpr int MessageShownStatus = 3;

void ReportPaintedAndExit()
{
  std::printf("%s\n", PaintedLine);
  std::fflush(stdout);
  std::_Exit(0);
}

// The first paint of a map control that shows what a completed drawing pass of an open project
// with layers put on its surface. A paint can come earlier, while the surface is still empty or
// half drawn (a drawing pass paints its progress), so the watcher follows the passes of every map
// control from the first event it sees of it. It follows them as one of the viewer's subscribers,
// which the window's own handlers (OnAfterPaint and the like, assigned as the window pleases) never
// replace.
class TFirstMapPaintWatcher : public QObject, public IGIS_Subscribe
{
public:
  // The viewer's part of a map is told apart from its window's: the viewer reports its destruction
  // once the window's part is gone.
  void SubscribedEvent(TGIS_Object *ASender, int32_t AEvent, void *) override
  {
    const auto *viewer = dynamic_cast<const TGIS_Viewer *>(ASender);
    if (!viewer)
      return;
    if (AEvent == ViewerDestroyed) {
      FWatched.remove(viewer);
      FDrawn.remove(viewer);
    } else if (AEvent == PaintFinished && TGIS_ViewerHelper::voxActive(*viewer) && !viewer->Items().empty()) {
      FDrawn.insert(viewer);
    }
  }

protected:
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override
  {
    auto *map = dynamic_cast<TGIS_ViewerWnd *>(AWatched);
    if (!map)
      return false;
    if (!FWatched.contains(map)) {
      FWatched.insert(map);
      map->Subscribe(this);
    }
    if (AEvent->type() == QEvent::Paint && FDrawn.contains(map) && !map->IsBusy() && !map->Surface().isNull())
      ReportPaintedAndExit();
    return false;
  }

private:
  // The viewer's subscriber events (gis/core/GisSubscribe.h).
  static constexpr int32_t ViewerDestroyed = 0;
  static constexpr int32_t PaintFinished = 1;

  QSet<const TGIS_Viewer *> FWatched;
  QSet<const TGIS_Viewer *> FDrawn;
};

// The reference: a plain widget window to its first paint.
class TReferenceWindow : public QWidget
{
protected:
  void paintEvent(QPaintEvent *) override { ReportPaintedAndExit(); }
};

int RunReference(int argc, char **argv)
{
  QApplication application(argc, argv);
  TReferenceWindow window;
  window.resize(1024, 700);
  window.show();
  return application.exec();
}

int RunMap(int argc, char **argv)
{
  // The watcher is installed once the program has made its application object.
  static TFirstMapPaintWatcher watcher;
  qAddPreRoutine([] { QCoreApplication::instance()->installEventFilter(&watcher); });
  // A message box would wait for a person (and the time with it): the start has failed then.
  TvoxMessageDialogRecorder boxes;
  boxes.OnRecord = [](const TvoxRecordedDialog &ABox) {
    std::fprintf(stderr, "the program showed a message: %s\n", qPrintable(ABox.Text));
    std::fflush(stderr);
    std::_Exit(MessageShownStatus);
  };
  return CartevaMain(argc, argv);
}

// The milliseconds from starting the child in AMode to its report of a first paint, or, in
// AFailure, why there is none.
std::optional<double> TimeToFirstPaint(const QString &AProgram, const char *AMode, QString &AFailure)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer clock;
  clock.start();
  child.start(AProgram, {QString::fromLatin1(AMode)});
  if (!child.waitForStarted(StartTimeoutMs)) {
    AFailure = QStringLiteral("could not be started: ") + child.errorString();
    return std::nullopt;
  }
  const QDeadlineTimer deadline(StartTimeoutMs);
  for (;;) {
    while (child.canReadLine())
      if (child.readLine().trimmed() == PaintedLine) {
        const double elapsed = clock.nsecsElapsed() / 1e6;
        child.waitForFinished(5000);
        return elapsed;
      }
    if (child.state() == QProcess::NotRunning) {
      AFailure = child.exitStatus() == QProcess::CrashExit
                     ? QStringLiteral("crashed before its first paint")
                     : QStringLiteral("ended with status %1 before its first paint").arg(child.exitCode());
      return std::nullopt;
    }
    if (deadline.hasExpired()) {
      AFailure = QStringLiteral("showed no first paint within %1 s and was stopped").arg(StartTimeoutMs / 1000);
      child.kill();
      child.waitForFinished(5000);
      return std::nullopt;
    }
    child.waitForReadyRead(int(deadline.remainingTime()));
  }
}

// The program's database under the tool's name for the children, removed again when measuring ends.
class TLinkedDatabase
{
public:
  explicit TLinkedDatabase(const QString &ALink) : FLink(ALink) {}
  ~TLinkedDatabase() { QFile::remove(FLink); }
  TLinkedDatabase(const TLinkedDatabase &) = delete;
  TLinkedDatabase &operator=(const TLinkedDatabase &) = delete;

  bool LinkTo(const QString &ATarget)
  {
    QFile::remove(FLink);
    return QFile::link(ATarget, FLink);
  }

private:
  QString FLink;
};

int Fail(const QString &AText)
{
  std::fprintf(stderr, "carteva_first_paint: %s; no figure\n", qPrintable(AText));
  return 1;
}

int Measure(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  if (!HasDisplayPlatform(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment()))
    return Fail(QStringLiteral("needs a display (run it under xvfb-run -a, or with QT_QPA_PLATFORM=offscreen)"));
  const QString program = QCoreApplication::applicationFilePath();
  const QString sample = ActualExePath() + QStringLiteral("bin/carteva.db");
  if (!QFile::exists(sample))
    return Fail(QStringLiteral("the sample database %1 is missing (it is built with the program's files)").arg(sample));
  TLinkedDatabase database(ActualExePath() + QStringLiteral("bin/") + ActualExeNameWoExt() + QStringLiteral(".db"));
  if (!database.LinkTo(sample))
    return Fail(QStringLiteral("cannot link the sample database %1 beside it").arg(sample));
  for (const char *round : {"first run", "second run"}) {
    QString failure;
    const std::optional<double> reference = TimeToFirstPaint(program, ReferenceMode, failure);
    if (!reference)
      return Fail(QStringLiteral("%1: the bare Qt window %2").arg(QLatin1String(round), failure));
    const std::optional<double> map = TimeToFirstPaint(program, MapMode, failure);
    if (!map)
      return Fail(QStringLiteral("%1: the program on the sample database %2").arg(QLatin1String(round), failure));
    std::printf("%s: bare Qt window %.1f ms, start-up to first map paint %.1f ms, ratio %.1f\n", round, *reference,
                *map, *map / *reference);
    std::fflush(stdout);
  }
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc > 1 && qstrcmp(argv[1], ReferenceMode) == 0)
    return RunReference(argc, argv);
  if (argc > 1 && qstrcmp(argv[1], MapMode) == 0)
    return RunMap(1, argv);
  return Measure(argc, argv);
}
