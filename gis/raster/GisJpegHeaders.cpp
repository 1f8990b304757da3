/*
 * Reads the marker segments of a JPEG stream and fills the state that decoding needs: frame
 * layout, quantisation and Huffman tables, restart interval and scan parameters. ParseHeaders
 * drives it, handing a segment to its reader, which returns 0 to go on or a result code that ends
 * the parse. One call stops after the frame header, and a later call goes on from there to the
 * scan. The frame header also chooses between decoding strip by strip and collecting the whole
 * frame's coefficients, and sizes the buffers for that choice. Tables must therefore be in place
 * by the time a scan header refers to them.
 */
#include "gis/raster/GisJpegCodec.h"

#include "gis/raster/GisJpegResultCodes.h"
#include "gis/raster/GisJpegTables.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The result code of a marker that ends the header parse (0 when the marker is no refusal).
uint16_t RefusalOf(int marker)
{
  struct Range
  {
    int First, Last;
    // With Counting set, 0xC6 in the range 0xC5 to 0xC7 gives 28 + 1 = 29; without it the whole
    // range shares one code.
    uint16_t Code; // code of First; the range counts up
    bool Counting;
  };
  static constexpr Range Ranges[] = {
      {0xC3, 0xC3, 27, false}, {0xC5, 0xC7, 28, true}, {0xC8, 0xC8, 31, false}, {0xC9, 0xCB, 32, true},
      {0xCC, 0xCC, 38, false}, {0xCD, 0xCF, 35, true}, {0xD0, 0xD7, 74, true},  {0xD8, 0xD8, 8, false},
      {0xDC, 0xDC, 39, false}, {0xDE, 0xDE, 41, false}, {0xDF, 0xDF, 42, false}, {0xF0, 0xFD, 43, true},
      {0x01, 0x01, 57, false}, {0x02, 0xBF, 58, false},
  };
  for (const Range &range : Ranges)
    if (marker >= range.First && marker <= range.Last)
      return uint16_t(range.Code + (range.Counting ? marker - range.First : 0));
  return 83;
}

} // namespace

T_jpegDecoder::T_jpegDecoder()
{
  piece.Attach(nullptr);
}

T_jpegDecoder::~T_jpegDecoder() = default;

int T_jpegDecoder::ReadByte()
{
  // A byte is 0 to 255, so -1 can stand for both a missing stream and a failed read.
  uint8_t value = 0;
  if (!oStream || oStream->Read(&value, 1) != 1)
    return -1;
  return value;
}

int T_jpegDecoder::ReadWord()
{
  // Big-endian, as JPEG stores its words: 01 2C gives 300. Both bytes are read before either is
  // tested, and one failure makes the whole word -1, which no valid word can be.
  const int high = ReadByte();
  const int low = ReadByte();
  return high < 0 || low < 0 ? -1 : (high << 8) | low;
}

bool T_jpegDecoder::ReadBytes(void *buffer, int count)
{
  // A count of zero succeeds without touching the stream, as for a Huffman table without symbols
  // or a segment without a body.
  return count <= 0 || (oStream && oStream->Read(buffer, count) == count);
}

int T_jpegDecoder::ReadMarkerCode()
{
  // Bytes before the FF, and FF 00 pairs, belong to no segment: passed over and counted, as the
  // writers' own readers pass them over.
  int64_t skipped = 0;
  int code;
  for (;;) {
    int byte;
    while ((byte = ReadByte()) != 0xFF) {
      if (byte < 0)
        return -1;
      ++skipped;
    }
    // Further FF bytes before the code are fill and are not counted as skipped. The bytes 12 FF 00
    // FF DB count 1 + 2 = 3 skipped and return 0xDB.
    while ((code = ReadByte()) == 0xFF) {
    }
    // The end of the stream (-1) leaves the loop here too, so the skipped bytes are still noted
    // before -1 is returned.
    if (code != 0)
      break;
    skipped += 2;
  }
  if (skipped > 0) {
    skippedBytes += skipped;
    NoteDamage(jpegResultBytesSkipped);
  }
  return code;
}

uint16_t T_jpegDecoder::SkipSegment()
{
  // The length includes its own two bytes, hence the - 2 below; a failed read (-1) is refused by
  // the same test.
  const int length = ReadWord();
  if (length < 2)
    return 83;
  const int64_t target = oStream->Position() + length - 2;
  // A segment may end exactly at the end of the stream, but not beyond it.
  if (target > oStream->Size())
    return 83;
  oStream->Seek(target, soBeginning);
  return 0;
}

uint16_t T_jpegDecoder::ReadColorMarkerSegment(int marker)
{
  const int64_t start = oStream->Position();
  const int length = ReadWord();
  if (length < 2)
    return 83;
  uint8_t body[16] = {};
  // At most 16 bytes are looked at. The stream then returns to the length word so that SkipSegment
  // passes the segment by its declared size, however long it is.
  const int size = std::min(length - 2, int(sizeof(body)));
  if (!ReadBytes(body, size))
    return 83;
  JpegNoteColorMarker(marker, body, size, stDecoder.colorMarkers);
  oStream->Seek(start, soBeginning);
  return SkipSegment();
}

uint16_t T_jpegDecoder::ParseHeaders(bool checkSOI)
{
  if (!oStream)
    return 85;
  // Reads from the current position, so a call that continues after the frame header has to pass
  // false.
  if (checkSOI && (ReadByte() != 0xFF || ReadByte() != 0xD8))
    return 68;
  for (;;) {
    const int marker = ReadMarkerCode();
    if (marker < 0)
      return 83;
    // A result of 0 can mean a frame header read, a scan about to start or the end of the image;
    // markerNext tells the caller which.
    stDecoder.markerNext = marker;
    uint16_t result = 0;
    switch (marker) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
      return ReadFrameHeader(marker);
    case 0xC4:
      result = ReadHuffmanTables();
      definedDHT = true;
      break;
    case 0xDB:
      result = ReadQuantizationTables();
      break;
    case 0xDD:
      result = ReadRestartInterval();
      break;
    case 0xDA:
      if (!stDecoder.bDetectedSOF)
        return 15;
      // Streams may leave out their Huffman tables and rely on the standard ones. Quantisation
      // tables already read from the stream are kept.
      if (!definedDHT)
        LoadDefaultTables(1.0, true);
      result = ReadScanHeader();
      if (result)
        return result;
      ++scansRead;
      // On the strip path the parse stops at the first entropy-coded byte and remembers it. On the
      // coefficient path the scan is decoded here and the loop goes on to the next marker, so that
      // later scans add to the same frame.
      if (!coefficientPath) {
        scanStart = oStream->Position();
        return 0;
      }
      result = DecodeCoefficientScan();
      break;
    case 0xD9:
      return 0;
    default:
      // APP0 and APP14 can tell how the colours are coded; the other application segments and
      // comments are passed over.
      if (marker == 0xE0 || marker == 0xEE)
        result = ReadColorMarkerSegment(marker);
      else if ((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE)
        result = SkipSegment();
      else
        return RefusalOf(marker);
    }
    if (result)
      return result;
  }
}

uint16_t T_jpegDecoder::ReadFrameHeader(int marker)
{
  T_stDecoder &d = stDecoder;
  if (d.bDetectedSOF)
    return 1;
  d.bDetectedSOF = true;
  d.markerSOF = marker;
  // Also true for 0xC1, an extended sequential frame, which thus takes the coefficient path. Code
  // that needs the real progressive rules tests markerSOF for 0xC2, as ReadScanHeader does.
  isProgressive = marker != 0xC0;
  const int length = ReadWord();
  const int precision = ReadByte();
  const int height = ReadWord();
  const int width = ReadWord();
  const int count = ReadByte();
  if (precision != 8)
    return marker != 0xC0 && precision == 12 ? 3 : 2;
  // Zero would mean that the height follows in a DNL marker, which RefusalOf refuses as well.
  if (height == 0)
    return 4;
  if (width <= 0)
    return 6;
  if (height < 0)
    return 83;
  if (count != 1 && count != 3 && count != 4)
    return 9;
  if (length != 8 + 3 * count)
    return 10;
  int blocks = 0;
  for (int c = 0; c < count; ++c) {
    const int id = ReadByte();
    const int sampling = ReadByte();
    const int table = ReadByte();
    if (id < 0 || sampling < 0 || table < 0)
      return 83;
    d.arComponent[c] = uint8_t(id);
    d.arHorzSampling[c] = sampling >> 4;
    d.arVertSampling[c] = sampling & 15;
    if (d.arHorzSampling[c] < 1 || d.arHorzSampling[c] > 4)
      return 11;
    if (d.arVertSampling[c] < 1 || d.arVertSampling[c] > 4)
      return 12;
    if (table > 3)
      return 13;
    d.nQuantTableSel[c] = uint8_t(table);
    // The index of the component's first block in an MCU: factors 2x2, 1x1, 1x1 give 0, 4 and 5,
    // with 6 blocks in all.
    d.arBlockFirst[c] = blocks;
    blocks += d.arHorzSampling[c] * d.arVertSampling[c];
  }
  d.iHeight = height;
  d.iWidth = width;
  d.nComponentsFrame = count;
  if (count == 1) {
    // A lone component is coded block by block whatever its factors say.
    d.arHorzSampling[0] = d.arVertSampling[0] = 1;
    blocks = 1;
  }
  // Sets arCols and arRows, which the MCU sizes below divide by, and needs the lone component's
  // factors already reset.
  if (const uint16_t refused = ChooseSampledLayout())
    return refused;
  if (blocks > MaxBlocksInMcu)
    return jpegResultTooManyBlocks;
  d.nBlocksInMcu = blocks;
  // Rounded up to whole MCUs: a width of 100 with 16 columns gives 112, or 7 MCUs across.
  d.iWidthR = (width + d.arCols - 1) / d.arCols * d.arCols;
  d.nHorzMcu = d.iWidthR / d.arCols;
  d.nVertMcu = (height + d.arRows - 1) / d.arRows;
  d.nMcuSize = 64 * blocks;
  coefficientPath = isProgressive;
  // Must come before SetUpStrips, which sizes everything by coefficientPath.
  if (!coefficientPath && count > 1)
    PeekFirstScan();
  return SetUpStrips();
}

uint16_t T_jpegDecoder::ChooseSampledLayout()
{
  T_stDecoder &d = stDecoder;
  const int count = d.nComponentsFrame;
  const int h = *std::max_element(d.arHorzSampling, d.arHorzSampling + count);
  const int v = *std::max_element(d.arVertSampling, d.arVertSampling + count);
  // Every component's samples are upsampled by a whole ratio to the largest factors.
  for (int c = 0; c < count; ++c)
    if (h % d.arHorzSampling[c] != 0 || v % d.arVertSampling[c] != 0)
      return 14;
  // An MCU covers 8 samples for each step of the largest factor, so 2x2 gives 16 x 16 pixels.
  d.arCols = 8 * h;
  d.arRows = 8 * v;
  const int h0 = d.arHorzSampling[0];
  const int v0 = d.arVertSampling[0];
  // True when the first component has full resolution and the other two have one block each per
  // MCU. Formats 3, 1 and 2 stand for 1x1, 2x2 and either of 2x1 and 1x2.
  const bool chromaWhole = count == 3 && h == h0 && v == v0 && d.arHorzSampling[1] == 1 && d.arVertSampling[1] == 1 &&
                           d.arHorzSampling[2] == 1 && d.arVertSampling[2] == 1;
  // The layouts with a writer of their own; any other is stored spread.
  if (count == 1)
    d.imageFormat = 0;
  else if (chromaWhole && h0 == 1 && v0 == 1)
    d.imageFormat = 3;
  else if (chromaWhole && h0 == 2 && v0 == 2)
    d.imageFormat = 1;
  else if (chromaWhole && h0 * v0 == 2)
    d.imageFormat = 2;
  else
    d.imageFormat = 4;
  return 0;
}

void T_jpegDecoder::PeekFirstScan()
{
  // A sequential frame whose first scan holds fewer components than the frame has its
  // components in separate scans: it is read whole, through the coefficient buffer.
  const int64_t start = oStream->Position();
  // What the look ahead passes over is counted when the parse reads it.
  const int64_t skipped = skippedBytes;
  const uint16_t damage = damageCode;
  // The bound keeps a stream of endless small segments from holding up the look ahead.
  for (int guard = 0; guard < 1000; ++guard) {
    const int marker = ReadMarkerCode();
    // Stops at the end of the image or at another frame header; 0xC4 and 0xCC lie in the same
    // range but are table segments, to be skipped.
    if (marker < 0 || marker == 0xD9 || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC))
      break;
    if (marker == 0xDA) {
      ReadWord();
      const int count = ReadByte();
      coefficientPath = count > 0 && count < stDecoder.nComponentsFrame;
      break;
    }
    if (SkipSegment())
      break;
  }
  skippedBytes = skipped;
  damageCode = damage;
  oStream->Seek(start, soBeginning);
}

uint16_t T_jpegDecoder::SetUpStrips()
{
  const T_stDecoder &d = stDecoder;
  bytesPerPixel = JpegBytesPerSample(JpegLayoutOf(d));
  bytesPerLine = int64_t(d.iWidthR) * bytesPerPixel;
  if (coefficientPath) {
    stripHeight = d.iHeight;
    stripNo = 1;
    // A frame read whole holds its coefficients and its picture at once: a few bytes of file may
    // declare gigabytes of them, so what it may take is bounded by the file's size.
    const int64_t coefficientBytes = int64_t(d.nVertMcu) * d.nHorzMcu * d.nMcuSize * 2;
    // Computed in 64 bits, since the header's sizes can overflow an int. A 1000 x 1000 frame with
    // 2x2 sampling has 63 x 63 MCUs of 384 coefficients, 3,048,192 bytes at two bytes each.
    const int64_t pictureBytes = int64_t(d.nVertMcu) * d.arRows * bytesPerLine;
    if (coefficientBytes + pictureBytes > std::max(WholeFrameFloorBytes, WholeFrameBytesPerFileByte * oStream->Size()))
      return jpegResultBeyondTheFile;
    if (coefficientBytes > MaxBufferBytes)
      return jpegResultNoMemory;
  } else {
    stripHeight = d.arRows;
    stripNo = (d.iHeight + d.arRows - 1) / d.arRows;
  }
  partsNo = stripNo;
  const int64_t pixels = int64_t(d.iWidth) * d.iHeight;
  // The threshold is in millions of pixels: a picture within it keeps all its strips in memory,
  // unless dormant mode is aggressive; otherwise one strip is held at a time.
  bufferedPartsNo = dormantMode != gisLayerDormantAgressive && int64_t(FMemoryThreshold) * 1000000 >= pixels
                        ? stripNo
                        : 1;
  // Whole MCU rows are stored: a full-frame strip of 1000 lines with 16-line MCUs takes 1008
  // lines.
  arImagePartSize = int64_t(d.arRows) * ((stripHeight + d.arRows - 1) / d.arRows) * bytesPerLine;
  if (arImagePartSize > MaxBufferBytes)
    return jpegResultNoMemory;

  arImageSize = bufferedPartsNo * arImagePartSize;
  // Falling back to one part still works when all strips together are too large, as the single
  // part has passed the limit above.
  if (arImageSize > MaxBufferBytes || arImageSize <= 0) {
    bufferedPartsNo = 1;
    arImageSize = arImagePartSize;
  }
  // The buffer is tried once, untouched, so that a size the system cannot give is known now.
  std::unique_ptr<uint8_t[]> trial(new (std::nothrow) uint8_t[size_t(arImageSize)]);
  if (!trial)
    return jpegResultNoMemory;
  arCheckpoints.assign(size_t(stripNo), T_jpegCheckpoint());
  return 0;
}

uint16_t T_jpegDecoder::ReadHuffmanTables()
{
  int remaining = ReadWord() - 2;
  // A failed length read arrives here as -3.
  if (remaining < -1)
    return 83;
  while (remaining > 0) {
    const int kind = ReadByte();
    if (kind < 0)
      return 83;
    if ((kind >> 4) > 1)
      return 62;
    if ((kind & 15) > 3)
      return 65;
    uint8_t counts[16];
    if (!ReadBytes(counts, 16))
      return 83;
    int total = 0;
    for (uint8_t count : counts)
      total += count;
    // The first test keeps the symbols within their array, the second within the segment; 17 is
    // the kind byte plus the 16 counts.
    if (total > 256 || total > remaining - 17)
      return 63;
    uint8_t symbols[256];
    if (!ReadBytes(symbols, total))
      return 83;
    const bool ac = (kind >> 4) == 1;
    // Slots 0 to 3 hold DC tables and 4 to 7 AC tables, so kind 0x11 goes to slot 5. A later
    // definition rebuilds the same object.
    auto &table = stDecoder.arHuffman[(ac ? 4 : 0) + (kind & 15)];
    if (!table)
      table = std::make_unique<T_stHuffman>();
    table->Build(counts, symbols, ac);
    remaining -= 17 + total;
  }
  return 0;
}

uint16_t T_jpegDecoder::ReadQuantizationTables()
{
  int remaining = ReadWord() - 2;
  // The smallest table takes 65 bytes, so a shorter remainder ends the loop and is refused by the
  // final test.
  while (remaining > 64) {
    const int kind = ReadByte();
    if (kind < 0)
      return 83;
    const int precision = kind >> 4;
    const int number = kind & 15;
    if (precision > 1)
      return 22;
    if (number > 3)
      return 23;
    const int bytes = 64 * (precision + 1);
    if (remaining < 1 + bytes)
      return 25;
    uint8_t raw[128];
    if (!ReadBytes(raw, bytes))
      return 83;
    for (int k = 0; k < 64; ++k) {
      const uint32_t value = precision ? uint32_t(raw[2 * k] << 8 | raw[2 * k + 1]) : raw[k];
      // A zero divisor is not allowed in a quantisation table.
      if (value == 0)
        return 24;
      // Kept in two orders: zig-zag, as the stream gives it, and natural, by position in the
      // block.
      arQuantization[number][k] = value;
      arQuantNatural[number][JpegNaturalOrder[k]] = int32_t(value);
    }
    arQuantDefined[number] = true;
    remaining -= 1 + bytes;
  }
  return remaining == 0 ? 0 : 25;
}

uint16_t T_jpegDecoder::ReadRestartInterval()
{
  if (ReadWord() != 4)
    return 26;
  const int interval = ReadWord();
  if (interval < 0)
    return 83;
  stDecoder.nRestartInterval = interval;
  // INT_MAX stands for no restart interval. ReadScanHeader reloads the count at every scan.
  stDecoder.nRestartPending = interval ? interval : INT_MAX;
  return 0;
}

uint16_t T_jpegDecoder::ReadScanHeader()
{
  T_stDecoder &d = stDecoder;
  const int length = ReadWord();
  const int count = ReadByte();
  // Any of the frame's components may share a scan (Y alone, then Cb and Cr together).
  if (count < 1 || count > d.nComponentsFrame)
    return 16;
  if (length != 6 + 2 * count)
    return 17;
  // Baseline frames may use two tables of each class, the other frames four.
  const int tableLimit = d.markerSOF == 0xC0 ? 1 : 3;
  for (int i = 0; i < count; ++i) {
    const int id = ReadByte();
    const int tables = ReadByte();
    if (id < 0 || tables < 0)
      return 83;
    int component = -1;
    for (int c = 0; c < d.nComponentsFrame; ++c)
      if (d.arComponent[c] == id)
        component = c;
    if (component < 0)
      return 67;
    if ((tables >> 4) > tableLimit)
      return 60;
    if ((tables & 15) > tableLimit)
      return 61;
    if (!arQuantDefined[d.nQuantTableSel[component]])
      return 86;
    d.nCurrComponent[i] = component;
    d.nEntropyDestSelDC[i] = tables >> 4;
    d.nEntropyDestSelAC[i] = tables & 15;
    // A table the stream never defined is replaced by one without codes, so that the decoder finds
    // an object in every slot the scan selects.
    for (int table : {tables >> 4, 4 + (tables & 15)})
      if (!d.arHuffman[table]) {
        static constexpr uint8_t none[16] = {};
        d.arHuffman[table] = std::make_unique<T_stHuffman>();
        d.arHuffman[table]->Build(none, none, table >= 4);
      }
  }
  const int ss = ReadByte();
  const int se = ReadByte();
  const int approximation = ReadByte();
  // Testing the last byte is enough: a stream that ended earlier fails here too.
  if (approximation < 0)
    return 83;
  const int ah = approximation >> 4;
  const int al = approximation & 15;
  if (d.markerSOF == 0xC2) {
    if (ss > 63)
      return 18;
    // A progressive scan holds either the DC coefficient alone or a band of AC coefficients, and
    // an AC band belongs to one component.
    if ((ss == 0 && se != 0) || (ss > 0 && (se < ss || se > 63)))
      return 19;
    if (ss > 0 && count != 1)
      return 16;
    if (ah > 13)
      return 20;
    if (al > 13)
      return 21;
  } else {
    // A sequential scan carries all 64 coefficients at full precision, so the progressive fields
    // have fixed values.
    if (ss != 0)
      return 18;
    if (se != 63)
      return 19;
    if (ah != 0)
      return 20;
    if (al != 0)
      return 21;
  }
  d.nComponentsScan = count;
  d.nSpectralSelStart = ss;
  d.nSpectralSelEnd = se;
  d.nApproxBitHi = ah;
  d.nApproxBitLo = al;
  // DC predictors, the end-of-band run and the restart count start afresh with each scan; values
  // left from the previous one would corrupt the first blocks.
  std::memset(d.arLdc, 0, sizeof(d.arLdc));
  d.nRestartNext = 0;
  d.iEobrun = 0;
  d.nRestartPending = d.nRestartInterval ? d.nRestartInterval : INT_MAX;
  return 0;
}

void T_jpegDecoder::LoadDefaultTables(double factor, bool onlyMissingQuantization)
{
  for (int t = 0; t < 3; ++t) {
    // The flag spares quantisation tables alone; the four Huffman slots below are rebuilt in
    // either case.
    if (onlyMissingQuantization && arQuantDefined[t])
      continue;
    for (int k = 0; k < 64; ++k) {
      // Rounded to nearest and held within 1 to 255, so no divisor becomes zero: an entry of 11 at
      // factor 0.5 gives 6.
      const double scaled = std::floor(JpegDefaultQuantization[k] * factor + 0.5);
      const uint32_t value = scaled >= 1 ? uint32_t(scaled > 255 ? 255 : scaled) : 1;
      arQuantization[t][k] = value;
      arQuantNatural[t][JpegNaturalOrder[k]] = int32_t(value);
    }
    arQuantDefined[t] = true;
  }
  const T_jpegHuffmanSpec *specs[4] = {&JpegLuminanceDC, &JpegChrominanceDC, &JpegLuminanceAC, &JpegChrominanceAC};
  // The same slot numbering as in ReadHuffmanTables: DC tables 0 and 1, then AC tables 0 and 1
  // offset by 4.
  const int tableSlots[4] = {0, 1, 4, 5};
  for (int i = 0; i < 4; ++i) {
    auto &table = stDecoder.arHuffman[tableSlots[i]];
    if (!table)
      table = std::make_unique<T_stHuffman>();
    table->Build(specs[i]->Counts, specs[i]->Symbols, tableSlots[i] >= 4);
  }
  definedDHT = true;
}
