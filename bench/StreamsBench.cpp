// Reading a layer file through the kernel's buffered file stream against the C library's and the C++
// library's buffered reading of the same file (in the page cache after the first pass).
//
// Small records: the headers, record lengths and coordinates of a shapefile are read a few bytes at a
// time with exact transfers; the reference is fread on a FILE. Lines: text formats are read line by
// line and decoded; the reference is std::getline on an ifstream and a Latin-1 conversion.

#include "bench/AgainstReference.h"
#include "gis/core/GisBufferedFileStream.h"
#include "platform/rtl/FileStream.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int64_t FileSize = 20 << 20;

// A ~20 MB file of CR LF lines of 20 to 120 characters, some of them Western European letters.
const QString &SampleFile()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("sample.txt"));
    std::mt19937 random(1);
    QByteArray bytes;
    bytes.reserve(FileSize + 200);
    while (bytes.size() < FileSize) {
      const int length = 20 + int(random() % 100);
      for (int i = 0; i < length; ++i)
        bytes += random() % 50 == 0 ? char(0xE9) : char('0' + random() % 60);
      bytes += "\r\n";
    }
    TFileStream(file, fmCreate).WriteBuffer(bytes.constData(), bytes.size());
    return file;
  }();
  return path;
}

void Streams_SmallRecords(benchmark::State &state)
{
  const int32_t recordSize = int32_t(state.range(0));
  const QByteArray path = SampleFile().toLocal8Bit();
  AgainstReference(
      state, FileSize / recordSize,
      [&] {
        TGIS_BufferedFileStream stream(SampleFile(), gisStreamRead);
        char record[64];
        int64_t sum = 0;
        const int64_t records = stream.Size() / recordSize;
        for (int64_t i = 0; i < records; ++i) {
          stream.ReadBuffer(record, recordSize);
          sum += record[0];
        }
        return sum;
      },
      [&] {
        FILE *file = std::fopen(path.constData(), "rb");
        char record[64];
        int64_t sum = 0;
        while (std::fread(record, 1, size_t(recordSize), file) == size_t(recordSize))
          sum += record[0];
        std::fclose(file);
        return sum;
      });
}

void Streams_ReadLine(benchmark::State &state)
{
  const std::string path = SampleFile().toStdString();
  AgainstReference(
      state, FileSize,
      [&] {
        TGIS_BufferedFileStream stream(SampleFile(), gisStreamRead);
        stream.SetCodePage(1252);
        qsizetype total = 0;
        while (!stream.Eof())
          total += stream.ReadLine().size();
        return total;
      },
      [&] {
        std::ifstream file(path, std::ios::binary);
        std::string line;
        qsizetype total = 0;
        while (std::getline(file, line))
          total += QString::fromLatin1(line.data(), qsizetype(line.size())).size();
        return total;
      });
}

} // namespace

BENCHMARK(Streams_SmallRecords)->Arg(4)->Arg(8)->Arg(28)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Streams_ReadLine)->UseManualTime()->Unit(benchmark::kMillisecond);
