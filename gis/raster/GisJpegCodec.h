#pragma once

#include "gis/core/GisLayerModes.h"
#include "gis/raster/GisJpegBitReader.h"
#include "gis/raster/GisJpegHuffman.h"
#include "gis/raster/GisJpegPixels.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TStream;

// Allocates without clearing: the strip slots are written whole before they are read.
template <typename T> struct T_jpegUninitialisedAllocator : std::allocator<T>
{
  template <typename U> struct rebind
  {
    using other = T_jpegUninitialisedAllocator<U>;
  };
  template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
  template <typename U, typename... Args> void construct(U *p, Args &&...args)
  {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
};

// The frame and scan state of a JPEG stream.
struct T_stDecoder
{
  int markerNext = 0;
  int markerSOF = 0;
  int iHeight = 0;
  int iWidth = 0;
  int iWidthR = 0;
  int nComponentsFrame = 0;
  uint8_t arComponent[4] = {};
  int arHorzSampling[4] = {};
  int arVertSampling[4] = {};
  uint8_t nQuantTableSel[4] = {};
  // 0 one component; 1 first component 2x2; 2 first component 2x1 or 1x2 (the others 1x1 in
  // both); 3 all 1x1; 4 any other sampling, four components among them: stored spread.
  int imageFormat = 0;
  int nHorzMcu = 0;
  int nVertMcu = 0;
  int nMcuSize = 0;  // coefficients per MCU kept in the coefficient buffer (every block)
  int arRows = 8;    // MCU height in samples: 8 times the largest vertical factor
  int arCols = 8;    // MCU width in samples: 8 times the largest horizontal factor
  int nBlocksInMcu = 0;          // blocks of an interleaved MCU, all components
  int arBlockFirst[4] = {};      // first block of each component within an MCU

  int nComponentsScan = 0;
  int nCurrComponent[4] = {};
  int nEntropyDestSelDC[4] = {};
  int nEntropyDestSelAC[4] = {};
  int nSpectralSelStart = 0;
  int nSpectralSelEnd = 0;
  int nApproxBitHi = 0;
  int nApproxBitLo = 0;

  int nRestartInterval = 0;
  int nRestartPending = INT_MAX;
  int nRestartNext = 0;

  std::unique_ptr<T_stHuffman> arHuffman[8]; // DC 0 to 3, then AC 0 to 3
  int arLdc[4] = {};
  int iEobrun = 0;
  bool bDetectedSOF = false;
  T_jpegColorMarkers colorMarkers;
};

// What the frame's components mean (GisJpegColorSpace.h).
inline T_jpegColorSpace JpegColorSpaceOf(const T_stDecoder &d)
{
  return JpegColorSpaceOf(d.nComponentsFrame, d.arComponent, d.colorMarkers);
}

// The sample layout of the frame.
T_jpegLayout JpegLayoutOf(const T_stDecoder &d);

// Where a strip's compressed data starts and the decoder state there.
struct T_jpegCheckpoint
{
  int64_t Offset = 0; // 0: none recorded
  T_jpegBitState Bits;
  int Ldc[4] = {};
  int RstPending = INT_MAX;
  int RstNext = 0;
};

// The decoding work area of one JPEG stream: its codec state, strip buffer and checkpoints.
class T_jpegDecoder
{
public:
  static constexpr int MaxBlocksInMcu = 10;
  static constexpr int64_t MaxBufferBytes = int64_t(1) << 30;
  // What a frame read whole (coefficients and picture) may take: this much whatever the file, and
  // beyond it this much per byte of the file.
  static constexpr int64_t WholeFrameFloorBytes = int64_t(512) << 20;
  static constexpr int64_t WholeFrameBytesPerFileByte = 64;

  T_jpegDecoder();
  ~T_jpegDecoder();

  // Result codes of the steps (0 success).
  uint16_t ParseHeaders(bool checkSOI);
  void LoadDefaultTables(double factor, bool onlyMissingQuantization);
  uint16_t Initialize(TGIS_LayerDormantMode mode);
  uint16_t Reinitialize(TGIS_LayerDormantMode mode);
  int DecodeLine(uint8_t *buffer, int line, int skip, int count);
  void Alive();
  void Dormant();
  // Maps the value to 1, 2, 4 or 8 (1 for frames decoded whole) after making the buffers.
  void SetScale(int value);
  // The scale lines are decoded and read at: 1 until set, and for frames decoded whole.
  int CurrentScale() const;

  int FScale = 0; // 0 until set
  int FMemoryThreshold = 12;
  T_stDecoder stDecoder;
  int FComponentsJpeg = 0;
  int FDecodeMode = 1;
  alignas(16) uint8_t arMcuPixels[MaxBlocksInMcu][64] = {};
  // Quantization tables: zig-zag order with spare entries for runs past the block's end, and the
  // same in natural order; a table never defined has Defined false.
  uint32_t arQuantization[4][80] = {};
  int32_t arQuantNatural[4][64] = {};
  bool arQuantDefined[4] = {};

  std::vector<uint8_t, T_jpegUninitialisedAllocator<uint8_t>> arImage;
  int64_t arImageSize = 0;
  int64_t arImagePartSize = 0;
  std::vector<int32_t> arPartsScales;
  int bufferedPartsNo = 1;
  int64_t nPartOffset = 0;
  std::vector<int16_t> arCoefficient;
  int bytesPerPixel = 3;
  int64_t bytesPerLine = 0;
  int nPartNeeded = 0;
  int nPart = -1;
  std::vector<T_jpegCheckpoint> arCheckpoints;
  std::unique_ptr<TStream> oStream;
  // The input's bytes when they lie in memory (the caller's, read in place), else nothing.
  const uint8_t *inputBytes = nullptr;
  int stripHeight = 8;
  int stripNo = 0;
  int partsNo = 0;
  bool isProgressive = false;
  bool coefficientPath = false; // decoded whole through the coefficient buffer
  TGIS_LayerDormantMode dormantMode = gisLayerDormantOff;
  bool definedDHT = false;
  int64_t scanStart = 0;   // first byte after the first scan header (SOF0); 0 until reached
  int64_t resumeStart = 0; // first byte after the frame header, where the parse goes on
  int64_t StripDecodes = 0; // strips transformed into a slot, for the tests' counting
  int64_t StripReads = 0;   // strip rows entropy-decoded, passed through or not
  uint16_t lastParseResult = 0; // where the parse resumed for the first line ended

  T_jpegPiece piece;
  T_jpegBitReader reader;

  // The first problem met once the frame header was read (0 none; bytes passed over before a
  // marker only until a worse one): the decoding went on and shows what it reached.
  uint16_t damageCode = 0;
  int64_t skippedBytes = 0; // bytes passed over before markers
  int scansRead = 0;        // scans whose data were decoded or reached since the frame header
  void NoteDamage(uint16_t code);

private:
  uint16_t ReadFrameHeader(int marker);
  // The frame's layout (imageFormat) and MCU size from its components' factors, or 14.
  uint16_t ChooseSampledLayout();
  uint16_t ReadHuffmanTables();
  uint16_t ReadQuantizationTables();
  uint16_t ReadRestartInterval();
  uint16_t ReadScanHeader();
  uint16_t SkipSegment();
  // An APP0 or APP14 segment: its colour marker noted, the rest skipped.
  uint16_t ReadColorMarkerSegment(int marker);
  void PeekFirstScan();
  uint16_t SetUpStrips();
  uint16_t AllocateBuffers();
  void ReleaseBuffers();
  bool ReadBytes(void *buffer, int count);
  int ReadByte();
  int ReadWord();
  int ReadMarkerCode();

  // Whole-image frames (GisJpegScans.cpp).
  uint16_t DecodeCoefficientScan();
  void SkipScanData();
  void RenderCoefficients();
  bool Restart();

  // Sequential strips (GisJpegStrips.cpp).
  void DecodeStrip(int strip);
  bool DecodeStripRow(int strip, bool render);
  void GreyRest(int fromMcu);
  // The decoded MCU (arMcuPixels) into the slot at dst, every step-th sample.
  void WriteMcu(uint8_t *dst, int step);

  void ResumeParse();
  void ChooseAndDecode(int strip);
  int ConvertRow(uint8_t *buffer, int row, int skip, int count);

  friend class T_jpegScanDecoder;
};
