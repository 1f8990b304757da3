// Runs a few hundred kill trials of the writes of the kill harness and counts what each left:
// the old data, the new data, or a mix (a write that a kill left half done, which must not be).
//   write_kill_runner [mode ...] [--runs N] [--seed S]
// Without modes, every mode. Exits with 1 when any trial found a mix.
#include "tools/write_kill/WriteKillModes.h"
#include "tools/write_kill/WriteKillTrials.h"

#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  int runs = 300;
  unsigned seed = std::random_device{}();
  QStringList modeNames;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == u"--runs" && i + 1 < arguments.size())
      runs = arguments[++i].toInt();
    else if (arguments[i] == u"--seed" && i + 1 < arguments.size())
      seed = arguments[++i].toUInt();
    else
      modeNames << arguments[i];
  }
  if (modeNames.isEmpty())
    for (const TWriteKillMode &mode : WriteKillModes())
      modeNames << QString::fromLatin1(mode.Name);

  const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("write_kill_probe"));
  std::mt19937 random(seed);
  std::printf("seed %u\n", seed);
  int mixed = 0;
  for (const QString &name : modeNames) {
    const TWriteKillMode *mode = FindWriteKillMode(name);
    if (!mode) {
      std::fprintf(stderr, "unknown mode %s\n", qPrintable(name));
      return 2;
    }
    try {
      const TWriteKillTrials trials(*mode, probe);
      int old = 0, written = 0, mix = 0;
      for (int run = 0; run < runs; ++run) {
        const TWriteKillTrials::TResult result = trials.RunOne(random);
        switch (result.Outcome) {
        case TWriteKillTrials::TOutcome::Old: ++old; break;
        case TWriteKillTrials::TOutcome::New: ++written; break;
        case TWriteKillTrials::TOutcome::Mixed:
          ++mix;
          std::printf("%s: killed after %lld us: %s\n", mode->Name, static_cast<long long>(result.KilledAfter.count()),
                      result.Summary.constData());
          break;
        }
      }
      std::printf("%s: write %lld us; %d runs: %d old, %d new, %d mixed\n", mode->Name,
                  static_cast<long long>(trials.WriteTime().count()), runs, old, written, mix);
      mixed += mix;
    } catch (const Exception &e) {
      std::fprintf(stderr, "%s: %s\n", mode->Name, qPrintable(e.Message()));
      return 2;
    }
  }
  return mixed == 0 ? 0 : 1;
}
