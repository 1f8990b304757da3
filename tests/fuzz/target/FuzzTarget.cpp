#include "tests/fuzz/FuzzReaders.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

// One libFuzzer program per reader: the build names the reader (CARTEVA_FUZZ_READER).

namespace {

const TFuzzReader *fuzzedReader = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // Pictures, fonts and symbols need a GUI application; the offscreen one needs no display. It gets
  // arguments of its own: libFuzzer's are not its to read or take away.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int applicationArgc = 1;
  static char applicationName[] = "carteva_fuzz";
  static char *applicationArgv[] = {applicationName, nullptr};
  static std::unique_ptr<QGuiApplication> application =
      std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
  FuzzReadersSetUp();
  fuzzedReader = FuzzReaderNamed(QStringLiteral(CARTEVA_FUZZ_READER));
  if (!fuzzedReader)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FuzzRead(*fuzzedReader, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  return 0;
}
