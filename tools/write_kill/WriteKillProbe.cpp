// The child the kill harness stops dead: performs one mode's write on a folder the harness
// prepared, after writing one byte to its standard output to say that the write begins.
//   write_kill_probe <mode> <folder>
#include "tools/write_kill/ExportCallKillModes.h"
#include "tools/write_kill/SqliteFieldChangeKillModes.h"
#include "tools/write_kill/WriteKillModes.h"

#include "platform/rtl/Exception.h"

#include <QCoreApplication>

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  const TWriteKillMode *mode = argc == 3 ? FindWriteKillMode(QString::fromLocal8Bit(argv[1])) : nullptr;
  if (!mode) {
    std::fprintf(stderr, "usage: write_kill_probe <mode> <folder>; modes:");
    for (const std::span<const TWriteKillMode> modes : {WriteKillModes(), ExportCallKillModes(), SqliteFieldChangeKillModes()})
      for (const TWriteKillMode &known : modes)
        std::fprintf(stderr, " %s", known.Name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  if (::write(STDOUT_FILENO, "w", 1) != 1)
    return 3;
  // A preloaded fault shim counts the file-system calls of the write alone.
  if (const auto arm = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "WriteKillShimArm")))
    arm();
  try {
    mode->Write(QString::fromLocal8Bit(argv[2]));
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
    return 1;
  }
  return 0;
}
