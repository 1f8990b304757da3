#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisLayerModes.h"

#include <QString>

#include <cstdint>
#include <memory>

class TStream;
class T_jpegDecoder;

// Reads a JPEG image line by line (baseline, extended and progressive frames) without ever
// holding it whole as RGB: baseline images are decoded in strips of one MCU row, kept as packed
// YCbCr in strip slots (all of them up to MemoryThreshold megapixels, else one), with a
// checkpoint per strip reached so that any strip decodes again without reading from the start.
// Other frames are decoded whole into one strip. Failures are result codes; nothing raises
// except LoadFromFile's open error.
class TGIS_JPEGDecoder : public TGIS_ObjectDisposable
{
public:
  TGIS_JPEGDecoder();
  ~TGIS_JPEGDecoder() override;

  // The input: a buffered file stream on the path (its open error raises), or a copy of the
  // stream from its position to its end.
  void LoadFromFile(const QString &path);
  void LoadFromStream(TStream &stream);
  // The input: size bytes the caller holds, read where they lie and never copied. The caller
  // keeps them, unchanged, until another load or the decoder's end.
  void LoadFromMemory(const void *bytes, int64_t size);

  // Parses from SOI to the end of the frame header: 0 when the image can be read (Width and
  // Height are then valid), else the codec's result code.
  uint16_t Initialize(TGIS_LayerDormantMode mode);
  // For another stream with the same headers: resumes at the recorded scan start when it lies
  // within the first 700 bytes, else initialises again.
  uint16_t Reinitialize(TGIS_LayerDormantMode mode);
  // The default tables: quantization tables 0 to 2 at the factor, the example Huffman tables.
  void LoadDefaultTables(double factor);

  int Width() const;
  int Height() const;
  int MemoryThreshold() const;
  void SetMemoryThreshold(int megapixels);
  // 0 converts colour; 1 copies the three components of a 1x1 layout, 2 copies them reversed.
  void SetComponentsJpeg(int value);
  // 3: one byte per pixel (blue) for the packed layouts; else three.
  void SetDecodeMode(int value);
  // The reduction of the output: 1, 2, 4 or 8 (reads 0 until set). Any value is mapped: above 8
  // gives 8, else it is rounded toward zero to an even number and 2, 4 and 8 kept, anything else
  // giving 1; frames decoded whole (progressive, extended, components in separate scans) are
  // always read at 1. Lines are then asked for at full-size numbers (the output line times the
  // scale), with skip and count in output pixels.
  int Scale() const;
  void SetScale(int value);
  // True when strip 0's checkpoint (the scan start) has been recorded.
  bool JpegInitialized() const;

  // Writes count pixels (B, G, R) of the image line from pixel skip on; the bytes written. Lines
  // past the last strip give its last row sampled at the scale, a negative line line 0; skip
  // and count are cut to the row.
  int DecodeLine(uint8_t *buffer, int line, int skip, int count);

  void Alive();
  void Dormant();

  // The result code at which the parse resumed for the first line ended (not reported by
  // DecodeLine, which reads whatever was decoded).
  uint16_t LastParseResult() const;
  // The first problem met after the frame header, by the decoding so far (0 for none): the lines
  // then show what was decoded, grey for the rest. JpegResultSentence says it in words.
  uint16_t DamageCode() const;
  // The bytes passed over before markers (junk, FF 00 pairs between segments).
  int64_t SkippedBytes() const;
  // Both in words; empty while the data are sound.
  QString DamageNote() const;
  // How many times a strip (or a whole-image frame) was decoded into a slot.
  int64_t StripDecodes() const;
  // How many strip rows of a baseline image were read from the stream, passed through or not.
  int64_t StripReads() const;

private:
  std::unique_ptr<T_jpegDecoder> oDecoder;
};
