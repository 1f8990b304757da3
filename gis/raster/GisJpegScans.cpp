// Frames read whole (progressive, extended sequential, and sequential frames whose components
// come in separate scans): every scan goes into the coefficient buffer, which is rendered once
// when the parse has ended.

#include "gis/raster/GisJpegCodec.h"

#include "gis/raster/GisJpegEntropy.h"
#include "gis/raster/GisJpegIdct.h"
#include "gis/raster/GisJpegPixels.h"
#include "gis/raster/GisJpegResultCodes.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>

namespace {

// The sequential block decoder multiplies by a quantization table as it decodes. Ones keep the
// coefficients raw in the buffer, since RenderCoefficients applies the real table later and they
// would otherwise be scaled twice.
constexpr uint32_t UnitQuantization[80] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The read-ahead for a scan: sixteen sample rows of all components, but at least 64 KB. A width of
// 1000 with 3 components gives 48000 and is raised to 65536; a width of 2000 gives 96000.
int64_t ScanChunk(const T_stDecoder &d)
{
  return std::max<int64_t>(int64_t(d.iWidthR) * d.nComponentsFrame * 16, 65536);
}

} // namespace

T_jpegLayout JpegLayoutOf(const T_stDecoder &d)
{
  switch (d.imageFormat) {
  case 0: return jpegLayoutGrey;
  case 1: return jpegLayout420;
  // Format 2 stands for both two-block shapes, so the first component's horizontal factor has to
  // tell 16x8 from 8x16.
  case 2: return d.arHorzSampling[0] == 2 ? jpegLayout422 : jpegLayout440;
  case 4: return jpegLayoutSpread;
  default: return jpegLayout444;
  }
}

// Moves past a restart marker and resets what the entropy coder carries from block to block. On
// false no marker could be read, and the counters and predictors are left as they were.
bool T_jpegDecoder::Restart()
{
  T_stDecoder &d = stDecoder;
  // A marker starts on a byte boundary, so the padding bits left from the last block must go
  // before it is read.
  reader.ClearBits();
  if (reader.ReadMarker() < 0)
    return false;
  // Restart markers are numbered 0 to 7 in a cycle, so 7 is followed by 0.
  d.nRestartNext = (d.nRestartNext + 1) & 7;
  // Without an interval the countdown starts so high that it does not reach 0 in practice.
  d.nRestartPending = d.nRestartInterval ? d.nRestartInterval : INT_MAX;
  // DC values are coded as differences from the previous block, and after a restart that
  // prediction begins again at 0. A run of empty blocks does not cross a restart either.
  std::memset(d.arLdc, 0, sizeof(d.arLdc));
  d.iEobrun = 0;
  return true;
}

// Walks over entropy-coded bytes without decoding them and leaves the stream on the 0xFF of the
// next marker that is not a restart marker, or at the end of the data.
void T_jpegDecoder::SkipScanData()
{
  piece.Attach(oStream.get(), inputBytes);
  piece.Start(oStream->Position(), -1, 65536);
  reader.Open(piece);
  for (;;) {
    // The test below needs two bytes, so the piece is extended when only one is left. If it cannot
    // grow, that last byte counts as consumed.
    if (reader.P + 1 >= reader.End && !piece.Grow(reader.P, reader.End)) {
      reader.P = reader.End;
      break;
    }
    // FF 00 is a stuffed data byte and FF D0 to FF D7 are restarts, so both belong to the scan. In
    // FF FF the first byte is fill: stepping one byte lets the second be tested with its own code.
    if (reader.P + 1 < reader.End && reader.P[0] == 0xFF && reader.P[1] != 0 && reader.P[1] != 0xFF &&
        (reader.P[1] < 0xD0 || reader.P[1] > 0xD7))
      break;
    ++reader.P;
  }
  oStream->Seek(reader.Offset(), soBeginning);
}

// Decodes one scan into arCoefficient and returns 0, 69 for a bad refinement or 83 for a missing
// restart marker. Data that run out are noted as damage and still return 0, so the blocks decoded
// so far can be rendered. The DC predictors, the end-of-band run and the restart countdown are
// used as found, so they must be set before the call.
uint16_t T_jpegDecoder::DecodeCoefficientScan()
{
  T_stDecoder &d = stDecoder;
  if (arCoefficient.empty()) {
    SkipScanData();
    return 0;
  }
  piece.Attach(oStream.get(), inputBytes);
  piece.Start(oStream->Position(), -1, ScanChunk(d));
  reader.Open(piece);
  reader.ClearBits();

  const bool progressive = d.markerSOF == 0xC2;
  const int ss = d.nSpectralSelStart;
  const int se = d.nSpectralSelEnd;
  const int ah = d.nApproxBitHi;
  const int al = d.nApproxBitLo;
  uint16_t result = 0;
  // The 65th entry takes coefficients that a damaged run places past the block's end.
  int32_t sequential[65] = {};

  // One block of component slot i of the scan.
  auto decodeBlock = [&](int i, int16_t *block) -> bool {
    const int c = d.nCurrComponent[i];
    const T_stHuffman &dc = *d.arHuffman[d.nEntropyDestSelDC[i]];
    // DC tables fill the first four places of arHuffman, AC tables the next four.
    const T_stHuffman &ac = *d.arHuffman[4 + d.nEntropyDestSelAC[i]];
    if (!progressive) {
      int extent;
      {
        // The window holds the reader's bit state and stores it back when it is destroyed. This
        // scope must close before afterUnit asks the reader whether it ran dry or restarts it.
        T_jpegBitWindow bits(reader);
        extent = JpegDecodeSequentialBlock<true>(bits, dc, ac, d.arLdc[c], UnitQuantization, sequential);
      }
      for (int k = 0; k < 64; ++k)
        block[k] = int16_t(uint16_t(uint32_t(sequential[k])));
      // The scratch block must be all zero for the next call, and only the part up to extent was
      // touched.
      JpegClearBlock(sequential, extent);
      return true;
    }
    if (ss == 0) {
      if (ah == 0)
        JpegDecodeDcFirst(reader, dc, d.arLdc[c], al, block);
      else
        JpegDecodeDcRefine(reader, al, block);
      return true;
    }
    if (ah == 0) {
      JpegDecodeAcFirst(reader, ac, ss, se, al, d.iEobrun, block);
      return true;
    }
    if (!JpegDecodeAcRefine(reader, ac, ss, se, al, d.iEobrun, block)) {
      result = 69;
      return false;
    }
    return true;
  };
  // After each unit of the restart interval; false ends the scan.
  auto afterUnit = [&](bool last) -> bool {
    if (reader.RanDry()) {
      NoteDamage(jpegResultScanCut);
      return false;
    }
    // No restart marker follows the scan's last unit, so none is looked for there even when the
    // countdown reaches 0.
    if (--d.nRestartPending == 0 && !last && !Restart()) {
      result = 83;
      return false;
    }
    return true;
  };

  if (d.nComponentsScan > 1) {
    const int mcus = d.nHorzMcu * d.nVertMcu;
    for (int m = 0; m < mcus; ++m) {
      int16_t *mcu = arCoefficient.data() + int64_t(m) * d.nMcuSize;
      bool ok = true;
      for (int i = 0; i < d.nComponentsScan && ok; ++i) {
        const int c = d.nCurrComponent[i];
        const int blocks = d.arHorzSampling[c] * d.arVertSampling[c];
        for (int b = 0; b < blocks && ok; ++b) {
          ok = decodeBlock(i, mcu + (d.arBlockFirst[c] + b) * 64);
        }
      }
      if (!ok || !afterUnit(m == mcus - 1))
        break;
    }
  } else {
    // A scan of one component holds only the blocks that cover its real size, not the padding that
    // fills up the MCUs. A width of 17 with h = 2 and hMax = 2 gives 17 samples and 3 block
    // columns, though the two MCUs store 4.
    const int c = d.nCurrComponent[0];
    const int h = d.arHorzSampling[c];
    const int v = d.arVertSampling[c];
    const int hMax = d.arCols / 8;
    const int vMax = d.arRows / 8;
    const int64_t columns = ((int64_t(d.iWidth) * h + hMax - 1) / hMax + 7) / 8;
    const int64_t rows = ((int64_t(d.iHeight) * v + vMax - 1) / vMax + 7) / 8;
    bool ok = true;
    for (int64_t by = 0; by < rows && ok; ++by)
      for (int64_t bx = 0; bx < columns && ok; ++bx) {
        // Finds the block's place in the MCU-ordered buffer. With h = v = 2, block column 3 of row
        // 1 lies in MCU 1 as its inner block 1 x 2 + 1 = 3.
        const int64_t mcu = (by / v) * d.nHorzMcu + bx / h;
        const int inner = int((by % v) * h + bx % h);
        int16_t *block = arCoefficient.data() + mcu * d.nMcuSize + (d.arBlockFirst[c] + inner) * 64;
        ok = decodeBlock(0, block) && afterUnit(by == rows - 1 && bx == columns - 1);
      }
  }
  // The reader fetched ahead in chunks, so the stream is put back to where decoding really
  // stopped.
  oStream->Seek(reader.Offset(), soBeginning);
  return result;
}

// Dequantizes and transforms every stored block and writes the MCUs at full size into the slot at
// nPartOffset. It needs the coefficients of all scans, as progressive scans add to the same
// blocks.
void T_jpegDecoder::RenderCoefficients()
{
  const T_stDecoder &d = stDecoder;
  if (arCoefficient.empty() || arImage.empty())
    return;
  const int shown = d.nComponentsFrame;
  int32_t block[64];
  uint8_t *slot = arImage.data() + nPartOffset;
  for (int my = 0; my < d.nVertMcu; ++my)
    for (int mx = 0; mx < d.nHorzMcu; ++mx) {
      const int16_t *mcu = arCoefficient.data() + (int64_t(my) * d.nHorzMcu + mx) * d.nMcuSize;
      for (int c = 0; c < shown; ++c) {
        const int32_t *quant = arQuantNatural[d.nQuantTableSel[c]];
        const int blocks = d.arHorzSampling[c] * d.arVertSampling[c];
        for (int b = 0; b < blocks; ++b) {
          const int index = d.arBlockFirst[c] + b;
          const int16_t *coefficients = mcu + index * 64;
          bool acZero = true;
          for (int k = 1; k < 64 && acZero; ++k)
            acZero = coefficients[k] == 0;
          // With every AC coefficient 0 the block is flat, and the DC value alone gives its
          // samples without the full transform.
          if (acZero) {
            JpegIdctDcOnly(int32_t(uint32_t(coefficients[0]) * uint32_t(quant[0])), arMcuPixels[index], 8);
            continue;
          }
          // The product is taken unsigned because damaged data could overflow a signed one, which
          // is undefined in C++.
          for (int k = 0; k < 64; ++k)
            block[k] = int32_t(uint32_t(coefficients[k]) * uint32_t(quant[k]));
          JpegIdct8x8(block, arMcuPixels[index], 8);
        }
      }
      WriteMcu(slot + int64_t(my) * d.arRows * bytesPerLine + int64_t(mx) * d.arCols * bytesPerPixel, 1);
    }
}
