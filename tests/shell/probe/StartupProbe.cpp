// The program's start-up in a process of its own, run exactly as the program runs it, except that
// message boxes are recorded instead of shown and the event log is kept in memory. When the
// program ends, each box's text is written to standard output as "box: <text>" and each log
// entry as "log: <text>" (line breaks as \r and \n), and the exit status is the program's. Tests
// copy it into prepared installations under the program's name.
#include "tests/app/RecordingEventLogSink.h"

#include "app/voxMessageDialog.h"
#include "shell/voxStartup.h"

#include <cstdio>

namespace {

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
