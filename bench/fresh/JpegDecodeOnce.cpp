// One JPEG decode as a fresh process meets it, for the JPEG decoding benchmarks: the file is read
// into memory (the bytes a caller holds), then decoded once, every line at 1/scale into one row
// buffer, by our decoder or by libjpeg-turbo (the accurate integer transform, no fancy upsampling,
// BGR output). Nothing else runs before the decode, so its allocations meet the heap of a program
// that has just started.
//
//   carteva_jpeg_decode_once ours|reference SCALE FILE
//
// prints the decode's wall seconds, CPU seconds, minor page faults and a checksum of the rows on
// one line; exits with 1 when the file cannot be read or decoded.

#include "bench/LibjpegDecode.h"
#include "gis/raster/GisFileJPEG.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::vector<uint8_t> ReadWholeFile(const char *path)
{
  std::vector<uint8_t> bytes;
  if (FILE *file = std::fopen(path, "rb")) {
    std::fseek(file, 0, SEEK_END);
    bytes.resize(size_t(std::max(0L, std::ftell(file))));
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
  }
  return bytes;
}

// Every output line at 1/scale, asked for as the picture layer does: by full-size line number,
// from the bytes where they lie.
int64_t ReadWithOurs(const std::vector<uint8_t> &bytes, int scale)
{
  TGIS_JPEGDecoder decoder;
  decoder.LoadFromMemory(bytes.data(), int64_t(bytes.size()));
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

int64_t ReadWithLibjpeg(const std::vector<uint8_t> &bytes, int scale)
{
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  StartLibjpegDecode(info, errors, bytes, scale);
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

double ClockSeconds(clockid_t clock)
{
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

long MinorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ours|reference SCALE FILE\n", argv[0]);
    return 1;
  }
  const bool ours = std::strcmp(argv[1], "ours") == 0;
  const int scale = std::atoi(argv[2]);
  const std::vector<uint8_t> bytes = ReadWholeFile(argv[3]);
  if (bytes.empty() || scale < 1)
    return 1;
  const long faults = MinorFaults();
  const double cpu = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double wall = ClockSeconds(CLOCK_MONOTONIC);
  const int64_t sum = ours ? ReadWithOurs(bytes, scale) : ReadWithLibjpeg(bytes, scale);
  const double wallEnd = ClockSeconds(CLOCK_MONOTONIC);
  const double cpuEnd = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const long faultsEnd = MinorFaults();
  if (sum < 0)
    return 1;
  std::printf("%.9f %.9f %ld %lld\n", wallEnd - wall, cpuEnd - cpu, faultsEnd - faults, static_cast<long long>(sum));
  return 0;
}
