// Our JPEG decoder against libjpeg-turbo on 16- and 48-megapixel pictures made at start from the
// enlarged sample picture: 4:2:0 and 4:4:4 baseline at quality 90 and (16 megapixels) a
// progressive copy. Ours
// reads every line with DecodeLine; libjpeg-turbo decodes the same bytes with the accurate
// integer transform, no fancy upsampling and BGR output.

#include "bench/AgainstReference.h"
#include "bench/LibjpegEncode.h"
#include "gis/raster/GisFileJPEG.h"
#include "gis/core/GisMemoryStream.h"

#include <QImage>

#include <cstddef>
#include <cstdio>
#include <vector>


namespace {

const char *const JpegBenchSample = CARTEVA_SOURCE_DIR "/data/earth/earth.jpg";

QImage DecodeWithLibjpeg(const std::vector<uint8_t> &bytes, int *lines = nullptr)
{
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = FALSE;
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  QImage image(int(info.output_width), int(info.output_height), QImage::Format_BGR888);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.scanLine(int(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (lines)
    *lines = int(info.output_height);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

// The libjpeg-turbo pass of a benchmark: every line into one row buffer, as ours does; at 1/scale
// with its own reduced transforms.
int64_t ReadWithLibjpeg(const std::vector<uint8_t> &bytes, int scale = 1)
{
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = FALSE;
  info.out_color_space = JCS_EXT_BGR;
  info.scale_num = 1;
  info.scale_denom = unsigned(scale);
  jpeg_start_decompress(&info);
  std::vector<uint8_t> row(size_t(info.output_width) * 3);
  int64_t sum = 0;
  while (info.output_scanline < info.output_height) {
    JSAMPROW pointer = row.data();
    jpeg_read_scanlines(&info, &pointer, 1);
    sum += row[0];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return sum;
}

struct JpegBenchFiles
{
  std::vector<uint8_t> Baseline420, Baseline444, Progressive420;
};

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

// The sample picture enlarged to width x height and encoded; the progressive copy only when asked.
JpegBenchFiles MakeBenchFiles(int width, int height, bool progressive)
{
  const QImage enlarged = DecodeWithLibjpeg(JpegBenchSampleBytes())
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  JpegBenchFiles files{EncodeWithLibjpeg(enlarged, true, false), EncodeWithLibjpeg(enlarged, false, false), {}};
  if (progressive)
    files.Progressive420 = EncodeWithLibjpeg(enlarged, true, true);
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

// Every output line at 1/scale, asked for as the picture layer does: by full-size line number.
int64_t ReadWithOurs(const std::vector<uint8_t> &bytes, int scale = 1)
{
  TGIS_MemoryStream stream;
  stream.Write(bytes.data(), int32_t(bytes.size()));
  stream.Seek(0, soBeginning);
  TGIS_JPEGDecoder decoder;
  decoder.LoadFromStream(stream);
  if (decoder.Initialize(gisLayerDormantOff) != 0)
    return -1;
  decoder.SetScale(scale);
  const int width = (decoder.Width() + scale - 1) / scale;
  const int height = (decoder.Height() + scale - 1) / scale;
  std::vector<uint8_t> row(size_t(width) * 3);
  int64_t sum = 0;
  for (int line = 0; line < height; ++line) {
    decoder.DecodeLine(row.data(), line * scale, 0, width);
    sum += row[0];
  }
  return sum;
}

void JpegDecodeAgainstLibjpeg(benchmark::State &state, const std::vector<uint8_t> JpegBenchFiles::*file,
                              int scale = 1)
{
  const std::vector<uint8_t> &bytes = BenchFiles().*file;
  AgainstReference(state, MediumWidth * MediumHeight, [&] { return ReadWithOurs(bytes, scale); },
                   [&] { return ReadWithLibjpeg(bytes, scale); });
}

// The 8000 x 6000 picture at 1/scale (the argument).
void JpegDecodeLargeAgainstLibjpeg(benchmark::State &state, const std::vector<uint8_t> JpegBenchFiles::*file)
{
  const std::vector<uint8_t> &bytes = LargeBenchFiles().*file;
  const int scale = int(state.range(0));
  AgainstReference(state, int64_t(LargeWidth) * LargeHeight, [&] { return ReadWithOurs(bytes, scale); },
                   [&] { return ReadWithLibjpeg(bytes, scale); });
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
