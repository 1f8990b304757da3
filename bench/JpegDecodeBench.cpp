// Our JPEG decoder against libjpeg-turbo on 16- and 48-megapixel pictures made at start from the
// enlarged sample picture: 4:2:0 and 4:4:4 baseline at quality 90 and (16 megapixels) a
// progressive copy. Each decode runs in a fresh process of its own (`carteva_jpeg_decode_once`,
// ours and libjpeg-turbo's in turn), so that it meets the heap of a program that has just started
// rather than pages earlier benchmarks left mapped. Ours reads every line with DecodeLine;
// libjpeg-turbo decodes the same bytes with the accurate integer transform, no fancy upsampling
// and BGR output. The times are those the processes measure around the decode alone.

#include "bench/LibjpegDecode.h"
#include "bench/LibjpegEncode.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

const char *const JpegBenchSample = CARTEVA_SOURCE_DIR "/data/earth/earth.jpg";

QImage DecodeWithLibjpeg(const std::vector<uint8_t> &bytes)
{
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  StartLibjpegDecode(info, errors, bytes);
  QImage image(int(info.output_width), int(info.output_height), QImage::Format_BGR888);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.scanLine(int(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

std::vector<uint8_t> JpegBenchSampleBytes()
{
  std::vector<uint8_t> sample;
  if (FILE *file = std::fopen(JpegBenchSample, "rb")) {
    std::fseek(file, 0, SEEK_END);
    sample.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    sample.resize(std::fread(sample.data(), 1, sample.size(), file));
    std::fclose(file);
  }
  return sample;
}

// The pictures' files, in a temporary folder that lives as long as the program.
struct JpegBenchFiles
{
  QString Baseline420, Baseline444, Progressive420;
};

QString WrittenBenchFile(const QString &name, const std::vector<uint8_t> &bytes)
{
  static QTemporaryDir folder;
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!folder.isValid() || !file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
    throw std::runtime_error("the benchmark's JPEG files cannot be written");
  return path;
}

// The sample picture enlarged to width x height and encoded; the progressive copy only when asked.
JpegBenchFiles MakeBenchFiles(int width, int height, bool progressive)
{
  const QImage enlarged = DecodeWithLibjpeg(JpegBenchSampleBytes())
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
  JpegBenchFiles files;
  files.Baseline420 = WrittenBenchFile(size + QStringLiteral("_420.jpg"), EncodeWithLibjpeg(enlarged, true, false));
  files.Baseline444 = WrittenBenchFile(size + QStringLiteral("_444.jpg"), EncodeWithLibjpeg(enlarged, false, false));
  if (progressive)
    files.Progressive420 =
        WrittenBenchFile(size + QStringLiteral("_420p.jpg"), EncodeWithLibjpeg(enlarged, true, true));
  return files;
}

// 5664 x 2832: 16.0 megapixels.
constexpr int MediumWidth = 5664;
constexpr int MediumHeight = 2832;
// 8000 x 6000: 48 megapixels, a large camera's picture.
constexpr int LargeWidth = 8000;
constexpr int LargeHeight = 6000;

const JpegBenchFiles &BenchFiles()
{
  static const JpegBenchFiles files = MakeBenchFiles(MediumWidth, MediumHeight, true);
  return files;
}

const JpegBenchFiles &LargeBenchFiles()
{
  static const JpegBenchFiles files = MakeBenchFiles(LargeWidth, LargeHeight, false);
  return files;
}

// What a decode's own process measured around the decode.
struct FreshDecode
{
  double Seconds = 0;
  double CpuSeconds = 0;
  double MinorFaults = 0;
};

FreshDecode DecodeInFreshProcess(const char *decoder, const QString &file, int scale)
{
  QProcess process;
  process.start(QStringLiteral(CARTEVA_JPEG_DECODE_ONCE),
                {QString::fromLatin1(decoder), QString::number(scale), file});
  const bool ended = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
                     process.exitCode() == 0;
  const QList<QByteArray> fields = process.readAllStandardOutput().simplified().split(' ');
  if (!ended || fields.size() != 4)
    throw std::runtime_error("a JPEG decode in its own process failed");
  return {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble()};
}

// Ours and libjpeg-turbo's decode of the file at 1/scale, each in a process of its own, in turn.
// The reported time is ours; "vs_reference" is our time over the reference's and
// "vs_reference_cpu" the same of CPU time (below 1 is faster than the reference); "faults" and
// "reference_faults" are the minor page faults of one decode.
void AgainstLibjpegInFreshProcesses(benchmark::State &state, const QString &file, int64_t pixels, int scale)
{
  FreshDecode ours, reference;
  for (auto _ : state) {
    const FreshDecode one = DecodeInFreshProcess("ours", file, scale);
    const FreshDecode other = DecodeInFreshProcess("reference", file, scale);
    ours.Seconds += one.Seconds;
    ours.CpuSeconds += one.CpuSeconds;
    ours.MinorFaults += one.MinorFaults;
    reference.Seconds += other.Seconds;
    reference.CpuSeconds += other.CpuSeconds;
    reference.MinorFaults += other.MinorFaults;
    state.SetIterationTime(one.Seconds);
  }
  const double iterations = double(state.iterations());
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["vs_reference"] = reference.Seconds > 0 ? ours.Seconds / reference.Seconds : 0;
  state.counters["vs_reference_cpu"] = reference.CpuSeconds > 0 ? ours.CpuSeconds / reference.CpuSeconds : 0;
  state.counters["faults"] = iterations > 0 ? ours.MinorFaults / iterations : 0;
  state.counters["reference_faults"] = iterations > 0 ? reference.MinorFaults / iterations : 0;
}

void JpegDecodeAgainstLibjpeg(benchmark::State &state, QString JpegBenchFiles::*file, int scale = 1)
{
  AgainstLibjpegInFreshProcesses(state, BenchFiles().*file, int64_t(MediumWidth) * MediumHeight, scale);
}

// The 8000 x 6000 picture at 1/scale (the argument).
void JpegDecodeLargeAgainstLibjpeg(benchmark::State &state, QString JpegBenchFiles::*file)
{
  AgainstLibjpegInFreshProcesses(state, LargeBenchFiles().*file, int64_t(LargeWidth) * LargeHeight,
                                 int(state.range(0)));
}

void Jpeg_Decode420(benchmark::State &state)
{
  JpegDecodeAgainstLibjpeg(state, &JpegBenchFiles::Baseline420);
}

void Jpeg_Decode444(benchmark::State &state)
{
  JpegDecodeAgainstLibjpeg(state, &JpegBenchFiles::Baseline444);
}

void Jpeg_DecodeProgressive(benchmark::State &state)
{
  JpegDecodeAgainstLibjpeg(state, &JpegBenchFiles::Progressive420);
}

// The baseline pictures at 1/2, 1/4 and 1/8 (the argument), against libjpeg-turbo's scale_denom.
void Jpeg_DecodeScaled420(benchmark::State &state)
{
  JpegDecodeAgainstLibjpeg(state, &JpegBenchFiles::Baseline420, int(state.range(0)));
}

void Jpeg_DecodeScaled444(benchmark::State &state)
{
  JpegDecodeAgainstLibjpeg(state, &JpegBenchFiles::Baseline444, int(state.range(0)));
}

void Jpeg_DecodeLarge420(benchmark::State &state)
{
  JpegDecodeLargeAgainstLibjpeg(state, &JpegBenchFiles::Baseline420);
}

void Jpeg_DecodeLarge444(benchmark::State &state)
{
  JpegDecodeLargeAgainstLibjpeg(state, &JpegBenchFiles::Baseline444);
}

} // namespace

BENCHMARK(Jpeg_Decode420)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg_Decode444)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg_DecodeProgressive)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg_DecodeScaled420)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg_DecodeScaled444)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
// The 8000 x 6000 picture, full size and at 1/8.
BENCHMARK(Jpeg_DecodeLarge420)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg_DecodeLarge444)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
