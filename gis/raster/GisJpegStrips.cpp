// Sequential (SOF0) frames read strip by strip: one row of MCUs at a time, from the checkpoint
// of the nearest strip reached before.

#include "gis/raster/GisJpegCodec.h"

#include "gis/raster/GisJpegEntropy.h"
#include "gis/raster/GisJpegIdct.h"
#include "gis/raster/GisJpegIdctFirstSample.h"
#include "gis/raster/GisJpegPixels.h"
#include "gis/raster/GisJpegResultCodes.h"

#include <algorithm>
#include <cstring>

void T_jpegDecoder::GreyRest(int fromMcu)
{
  const T_stDecoder &d = stDecoder;
  if (arImage.empty() || fromMcu >= d.nHorzMcu)
    return;
  const int64_t from = int64_t(fromMcu) * d.arCols * bytesPerPixel;
  uint8_t *slot = arImage.data() + nPartOffset;
  const int64_t rows = arImagePartSize / bytesPerLine;
  for (int64_t row = 0; row < rows; ++row)
    std::memset(slot + row * bytesPerLine + from, 128, size_t(bytesPerLine - from));
}

void T_jpegDecoder::WriteMcu(uint8_t *dst, int step)
{
  const T_stDecoder &d = stDecoder;
  const T_jpegLayout layout = JpegLayoutOf(d);
  if (layout != jpegLayoutSpread) {
    JpegWriteMcuAtStep(layout, arMcuPixels, dst, bytesPerLine, step);
    return;
  }
  T_jpegSampling sampling;
  sampling.Components = d.nComponentsFrame;
  for (int c = 0; c < d.nComponentsFrame; ++c) {
    sampling.H[c] = d.arHorzSampling[c];
    sampling.V[c] = d.arVertSampling[c];
    sampling.First[c] = d.arBlockFirst[c];
  }
  sampling.HMax = d.arCols / 8;
  sampling.VMax = d.arRows / 8;
  JpegWriteSpreadMcu(sampling, arMcuPixels, dst, bytesPerLine, step);
}

bool T_jpegDecoder::DecodeStripRow(int strip, bool render)
{
  T_stDecoder &d = stDecoder;
  ++StripReads;
  const int components = d.nComponentsFrame;
  const T_stHuffman *dcTables[4];
  const T_stHuffman *acTables[4];
  const uint32_t *quant[4];
  int blocks[4];
  for (int c = 0; c < components; ++c) {
    dcTables[c] = d.arHuffman[d.nEntropyDestSelDC[c]].get();
    acTables[c] = d.arHuffman[4 + d.nEntropyDestSelAC[c]].get();
    quant[c] = arQuantization[d.nQuantTableSel[c]];
    blocks[c] = d.arHorzSampling[c] * d.arVertSampling[c];
  }
  // The transform keeps the samples the writer stores: the first component's every scale-th,
  // and so the others' in the 1x1 layout; in the others their chroma covers two columns or rows,
  // and half the step keeps what the writer takes of it. A spread frame's component covers the
  // largest factors over its own, and its step shrinks by the larger ratio; a ratio that does not
  // divide the scale (3) needs every sample.
  const int scale = CurrentScale();
  int steps[4];
  for (int c = 0; c < components; ++c) {
    if (d.imageFormat == 4) {
      const int across = d.arCols / 8 / d.arHorzSampling[c];
      const int down = d.arRows / 8 / d.arVertSampling[c];
      const bool divides = scale % across == 0 && scale % down == 0;
      steps[c] = divides ? std::max(scale / std::max(across, down), 1) : 1;
    } else {
      steps[c] = c == 0 || d.imageFormat == 3 ? scale : std::max(scale / 2, 1);
    }
  }
  alignas(16) int32_t block[65] = {};
  uint8_t *slot = arImage.data() + nPartOffset;
  const bool lastStrip = strip == stripNo - 1;
  // One MCU's blocks, the reader's state held in the window meanwhile and stored back at the end.
  const auto decodeMcu = [&] {
    T_jpegBitWindow bits(reader);
    for (int c = 0; c < components; ++c) {
      const bool shown = render;
      for (int b = 0; b < blocks[c]; ++b) {
        if (!shown) {
          JpegDecodeSequentialBlock<false>(bits, *dcTables[c], *acTables[c], d.arLdc[c], quant[c], block);
          continue;
        }
        uint8_t *out = arMcuPixels[d.arBlockFirst[c] + b];
        const int extent =
            JpegDecodeSequentialBlock<true>(bits, *dcTables[c], *acTables[c], d.arLdc[c], quant[c], block);
        // At 1/8 the commonest blocks give their one kept sample here, without a call.
        const bool sampled = steps[c] == 8 && (extent <= 3 ? JpegIdctFirstSampleOfCorner(block, out)
                                                            : extent <= 10 && JpegIdctFirstSampleOfFirstFour(block, out));
        if (!sampled && extent > 1)
          JpegIdctSequential(block, out, 8, steps[c], extent);
        else if (!sampled)
          JpegIdctDcOnly(block[0], out, 8, steps[c]);
        JpegClearBlock(block, extent);
      }
    }
  };
  for (int m = 0; m < d.nHorzMcu; ++m) {
    decodeMcu();
    if (render)
      WriteMcu(slot + int64_t(m) * d.arCols * bytesPerPixel, scale);
    if (reader.RanDry()) {
      NoteDamage(jpegResultScanCut);
      if (render)
        GreyRest(m);
      return false;
    }
    if (--d.nRestartPending == 0 && !(lastStrip && m == d.nHorzMcu - 1) && !Restart()) {
      NoteDamage(83);
      if (render)
        GreyRest(m + 1);
      return false;
    }
  }
  return true;
}

void T_jpegDecoder::DecodeStrip(int strip)
{
  T_stDecoder &d = stDecoder;
  ++StripDecodes;
  nPart = strip;
  if (scanStart <= 0 || d.nComponentsScan != d.nComponentsFrame) {
    GreyRest(0);
    return;
  }
  if (arCheckpoints[0].Offset == 0) {
    T_jpegCheckpoint &first = arCheckpoints[0];
    first = T_jpegCheckpoint();
    first.Offset = scanStart;
    first.RstPending = d.nRestartInterval ? d.nRestartInterval : INT_MAX;
  }
  int start = strip;
  while (arCheckpoints[size_t(start)].Offset == 0)
    --start;
  const int64_t chunk = int64_t(d.iWidthR) * d.nComponentsFrame * 16;
  piece.Attach(oStream.get(), inputBytes);
  for (int s = start; s <= strip; ++s) {
    const T_jpegCheckpoint &here = arCheckpoints[size_t(s)];
    int64_t limit = -1;
    for (int next = s + 1; next < stripNo; ++next)
      if (arCheckpoints[size_t(next)].Offset) {
        limit = arCheckpoints[size_t(next)].Offset;
        break;
      }
    piece.Start(here.Offset, limit, chunk);
    reader.Open(piece);
    reader.SetState(here.Bits);
    std::memcpy(d.arLdc, here.Ldc, sizeof(d.arLdc));
    d.nRestartPending = here.RstPending;
    d.nRestartNext = here.RstNext;
    const bool ok = DecodeStripRow(s, s == strip);
    if (!ok) {
      if (s != strip)
        GreyRest(0);
      return;
    }
    if (s + 1 < stripNo && arCheckpoints[size_t(s + 1)].Offset == 0) {
      T_jpegCheckpoint &next = arCheckpoints[size_t(s + 1)];
      next.Offset = reader.Offset();
      next.Bits = reader.State();
      std::memcpy(next.Ldc, d.arLdc, sizeof(next.Ldc));
      next.RstPending = d.nRestartPending;
      next.RstNext = d.nRestartNext;
    }
  }
}
