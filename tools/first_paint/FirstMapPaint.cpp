// Start-up to the first painted map, measured in fresh processes of the real window stack.
//
// Without arguments the program measures: it starts itself twice per round, once as a bare Qt
// widget window (the reference) and once as the program on the sample database, and takes the
// wall time from starting the process to the child's report of its first completed paint. The
// second round shows the time once the shapefiles' index files exist.
//
// It lives beside the program and reads bin/<its own name>.db, which the measuring run links to
// the program's database.
#include "app/voxProgramFile.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerHelper.h"
#include "shell/voxStartup.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const ReferenceMode = "--reference-window";
const char *const MapMode = "--map-window";
const char *const PaintedLine = "first-paint";

void ReportPaintedAndExit()
{
  std::printf("%s\n", PaintedLine);
  std::fflush(stdout);
  std::_Exit(0);
}

// The first paint of a map control that shows what a completed drawing pass of an open project
// with layers put on its surface. A paint can come earlier, while the surface is still empty or
// half drawn (a drawing pass paints its progress), so the watcher follows the passes of every
// map control from the first event it sees of it.
class TFirstMapPaintWatcher : public QObject
{
protected:
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override
  {
    auto *map = dynamic_cast<TGIS_ViewerWnd *>(AWatched);
    if (!map)
      return false;
    if (!FWatched.contains(map)) {
      FWatched.insert(map);
      TGIS_NotifyEvent chained = map->OnAfterPaint;
      map->OnAfterPaint = [this, map, chained](TGIS_Object *ASender) {
        if (chained)
          chained(ASender);
        if (TGIS_ViewerHelper::voxActive(*map) && !map->Items().empty())
          FDrawn.insert(map);
      };
    }
    if (AEvent->type() == QEvent::Paint && FDrawn.contains(map) && !map->IsBusy() && !map->Surface().isNull())
      ReportPaintedAndExit();
    return false;
  }

private:
  QSet<const QObject *> FWatched;
  QSet<const QObject *> FDrawn;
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
  return CartevaMain(argc, argv);
}

// Milliseconds from starting the child in AMode to its report; -1 when it never reports.
double TimeToFirstPaint(const QString &AProgram, const char *AMode)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer clock;
  clock.start();
  child.start(AProgram, {QString::fromLatin1(AMode)});
  while (child.waitForReadyRead(60000))
    while (child.canReadLine())
      if (child.readLine().trimmed() == PaintedLine) {
        const double elapsed = clock.nsecsElapsed() / 1e6;
        child.waitForFinished(5000);
        return elapsed;
      }
  child.kill();
  child.waitForFinished(5000);
  return -1;
}

int Measure(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  const QString program = QCoreApplication::applicationFilePath();
  const QString database = ActualExePath() + QStringLiteral("bin/") + ActualExeNameWoExt() + QStringLiteral(".db");
  QFile::remove(database);
  if (!QFile::link(ActualExePath() + QStringLiteral("bin/carteva.db"), database)) {
    std::fprintf(stderr, "cannot link the sample database to %s\n", qPrintable(database));
    return 1;
  }
  int status = 0;
  for (const char *round : {"first run", "second run"}) {
    const double reference = TimeToFirstPaint(program, ReferenceMode);
    const double map = TimeToFirstPaint(program, MapMode);
    std::printf("%s: bare Qt window %.1f ms, start-up to first map paint %.1f ms, ratio %.1f\n", round, reference, map,
                reference > 0 ? map / reference : 0.0);
    if (reference < 0 || map < 0)
      status = 1;
  }
  QFile::remove(database);
  return status;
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
