// The decoder's life: initialising on a stream, the strip slots, line requests, dormancy.

#include "gis/raster/GisJpegCodec.h"

#include "gis/raster/GisJpegPixels.h"
#include "gis/raster/GisJpegResultCodes.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>
#include <new>

uint16_t T_jpegDecoder::Initialize(TGIS_LayerDormantMode mode)
{
  if (!oStream)
    return 85;
  try {
    dormantMode = mode;
    T_stDecoder &d = stDecoder;
    d.bDetectedSOF = false;
    d.nRestartInterval = 0;
    d.nRestartPending = INT_MAX;
    d.nComponentsScan = 0;
    isProgressive = false;
    coefficientPath = false;
    scanStart = 0;
    resumeStart = 0;
    lastParseResult = 0;
    damageCode = 0;
    skippedBytes = 0;
    scansRead = 0;
    nPart = -1;
    stripNo = 0;
    arCheckpoints.clear();
    ReleaseBuffers();
    oStream->Seek(0, soBeginning);
    const uint16_t result = ParseHeaders(true);
    if (result == 0 && d.bDetectedSOF)
      resumeStart = oStream->Position();
    if (coefficientPath && FScale > 1)
      FScale = 1;
    return result;
  } catch (const std::bad_alloc &) {
    ReleaseBuffers();
    return jpegResultNoMemory;
  }
}

uint16_t T_jpegDecoder::Reinitialize(TGIS_LayerDormantMode mode)
{
  if (!oStream)
    return 85;
  const bool scanKnown = !coefficientPath && stDecoder.bDetectedSOF && scanStart > 0 && !arCheckpoints.empty() &&
                         arCheckpoints[0].Offset > 0;
  if (!scanKnown || scanStart > 700)
    return Initialize(mode);
  dormantMode = mode;
  T_stDecoder &d = stDecoder;
  for (size_t s = 1; s < arCheckpoints.size(); ++s)
    arCheckpoints[s] = T_jpegCheckpoint();
  T_jpegCheckpoint &first = arCheckpoints[0];
  first = T_jpegCheckpoint();
  first.Offset = scanStart;
  first.RstPending = d.nRestartInterval ? d.nRestartInterval : INT_MAX;
  std::fill(arPartsScales.begin(), arPartsScales.end(), 0);
  std::memset(d.arLdc, 0, sizeof(d.arLdc));
  d.nRestartNext = 0;
  // The damage seen was the other stream's.
  damageCode = 0;
  skippedBytes = 0;
  nPart = arImage.empty() ? nPart : -1;
  oStream->Seek(0, soBeginning);
  return 0;
}

void T_jpegDecoder::ReleaseBuffers()
{
  decltype(arImage)().swap(arImage);
  std::vector<int16_t>().swap(arCoefficient);
  std::vector<int32_t>().swap(arPartsScales);
}

uint16_t T_jpegDecoder::AllocateBuffers()
{
  if (!stDecoder.bDetectedSOF || !arImage.empty())
    return 0;
  const T_stDecoder &d = stDecoder;
  if (coefficientPath && arCoefficient.empty())
    arCoefficient.assign(size_t(int64_t(d.nVertMcu) * d.nHorzMcu * d.nMcuSize), 0);
  // Sequential strips write every byte of their slot (the undecoded rest turns grey), and the
  // coefficient path renders every MCU of its one slot after the parse, however far that got
  // (blocks no scan reached are zero and turn grey): neither needs the slot cleared first. The
  // coefficients must start at zero.
  arImage.resize(size_t(arImageSize));
  arPartsScales.assign(size_t(bufferedPartsNo), 0);
  return 0;
}

namespace {

// Above 8 gives 8; else rounded toward zero to an even number, and of those 2, 4 and 8 are kept.
int JpegScaleOf(int value)
{
  if (value > 8)
    return 8;
  value -= value % 2;
  return value == 2 || value == 4 || value == 8 ? value : 1;
}

} // namespace

void T_jpegDecoder::SetScale(int value)
{
  // Before the frame is known only the value is kept; the buffers come with the frame.
  Alive();
  FScale = stDecoder.bDetectedSOF && coefficientPath ? 1 : JpegScaleOf(value);
}

int T_jpegDecoder::CurrentScale() const
{
  return coefficientPath ? 1 : std::max(FScale, 1);
}

void T_jpegDecoder::Alive()
{
  try {
    AllocateBuffers();
  } catch (const std::bad_alloc &) {
    ReleaseBuffers();
  }
}

void T_jpegDecoder::Dormant()
{
  if (bufferedPartsNo > 1) {
    bufferedPartsNo = 1;
    arImageSize = arImagePartSize;
  }
  if (nPart != -1)
    nPart = stripNo;
  ReleaseBuffers();
}

void T_jpegDecoder::NoteDamage(uint16_t code)
{
  if (damageCode == 0 || damageCode == jpegResultBytesSkipped)
    damageCode = code;
}

void T_jpegDecoder::ResumeParse()
{
  oStream->Seek(resumeStart, soBeginning);
  scansRead = 0;
  // The coefficient buffer is fresh here: made when the buffers are, released with them.
  lastParseResult = ParseHeaders(false);
  if (lastParseResult != 0)
    NoteDamage(lastParseResult);
  else if (scansRead == 0)
    NoteDamage(jpegResultNoScan);
  if (!coefficientPath)
    return;
  ++StripDecodes;
  RenderCoefficients();
}

void T_jpegDecoder::ChooseAndDecode(int strip)
{
  AllocateBuffers();
  const int scale = CurrentScale();
  const bool several = bufferedPartsNo > 1;
  const int slot = several ? std::min(strip, bufferedPartsNo - 1) : 0;
  // A slot decoded at this scale or a finer one serves without decoding; with one slot only
  // while it still holds the strip asked for.
  const bool held = arPartsScales[size_t(slot)] > 0 && arPartsScales[size_t(slot)] <= scale;
  if (held && (several || strip == nPart)) {
    nPartOffset = int64_t(slot) * arImagePartSize;
    nPart = strip;
    return;
  }
  nPartOffset = int64_t(slot) * arImagePartSize;
  nPartNeeded = strip;
  if (coefficientPath) {
    ResumeParse();
    nPart = 0;
    arPartsScales[0] = 1;
    return;
  }
  if (scanStart <= 0)
    ResumeParse();
  DecodeStrip(strip);
  arPartsScales[size_t(slot)] = scale;
}

int T_jpegDecoder::DecodeLine(uint8_t *buffer, int line, int skip, int count)
{
  const T_stDecoder &d = stDecoder;
  if (!buffer || !d.bDetectedSOF || stripNo <= 0 || !oStream)
    return 0;
  const int scale = CurrentScale();
  const int width = (d.iWidth + scale - 1) / scale;
  skip = std::max(skip, 0);
  count = std::min(count, width - skip);
  if (count <= 0)
    return 0;
  line = std::max(line, 0);
  int strip = line / stripHeight;
  // Only rows that are multiples of the scale are decoded at it.
  int row = line % stripHeight / scale * scale;
  if (strip >= stripNo) {
    strip = stripNo - 1;
    const int lastRow = coefficientPath ? d.iHeight - 1 : stripHeight - 1;
    row = lastRow / scale * scale;
  }
  try {
    ChooseAndDecode(strip);
  } catch (const std::bad_alloc &) {
    ReleaseBuffers();
    return 0;
  }
  if (arImage.empty())
    return 0;
  return ConvertRow(buffer, row, skip, count);
}

int T_jpegDecoder::ConvertRow(uint8_t *buffer, int row, int skip, int count)
{
  const T_stDecoder &d = stDecoder;
  T_jpegLineFormat format;
  format.Layout = JpegLayoutOf(d);
  format.ComponentsJpeg = FComponentsJpeg;
  format.ColorSpace = JpegColorSpaceOf(d);
  format.OnlyBlue = FDecodeMode == 3 && JpegPackedPairs(format.Layout);
  format.Step = CurrentScale();
  const uint8_t *samples = arImage.data() + nPartOffset + int64_t(row) * bytesPerLine;
  return JpegConvertRow(format, samples, skip, count, buffer);
}
