#include "tests/fuzz/FuzzReaders.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

// One libFuzzer program per reader: the build names the reader (CARTEVA_FUZZ_READER).

namespace {

const TFuzzReader *fuzzedReader = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  // Pictures, fonts and symbols need a GUI application; the offscreen one needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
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
