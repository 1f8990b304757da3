#pragma once

#include "gis/raster/GisLayerPixel.h"
#include "gis/storage/GisPictureRowCache.h"

#include <memory>

class TGIS_JPEGDecoder;

// A JPEG picture as a raster layer (also ".psi" pictures): rows come line by line from the
// kernel's own decoder, which decodes at 1/2, 1/4 or 1/8 of the size while the picture is drawn
// reduced; with Antialias the whole picture is resampled once (Lanczos) to the drawn size. Placed
// by a world file (".jgw", ".jfw", ".jpgw", ".piw" in turn) or a raster table; opened from a Stream
// it has no side files and its owner sets the extent.
class TGIS_LayerJPG : public TGIS_LayerPixel
{
public:
  TGIS_LayerJPG();
  ~TGIS_LayerJPG() override;

  void Alive() override;
  void Dormant() override;
  void SetAntialias(bool _value) override;
  // Chooses the decoder's reduction; returns 1 / reduction, or with Antialias the zoom limited to
  // 0.0125 .. 2 (the smoothed picture's size follows it).
  double GetZoomFactor(double _dwidth, double _swidth) override;
  double SetupExtZoom(double _dwidth, double _swidth, double _dheight, double _sheight) override;
  void SetupLineReader(T_GetLineFunc &_func) override;
  int32_t ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) override;

  // The reduction the decoder works at now (1, 2, 4 or 8).
  int32_t DecoderScale() const;
  // What of the picture could not be decoded although it opened (the data cut inside a scan, a
  // scan missing, bytes between segments), naming the file; empty while nothing of the kind was
  // met. What was decoded is shown, grey for the rest; the log tells the damage once.
  const QString &DamageNote() const { return damageNote; }
  // The size of the smoothed picture, 0 until a zoom set it.
  int32_t ScaledWidth() const { return scaledWidth; }
  int32_t ScaledHeight() const { return scaledHeight; }

protected:
  void StampAndReadConfig() override;

private:
  // The open step: the decoder, the picture's size, its georeference, the pixel layer's step.
  void openPicture();
  // Sets the decoder's reduction for the zoom and gives back what the decoder took.
  int32_t applyDecoderScale(double _dwidth, double _swidth);
  // The smoothed reader: rows of the picture resampled to scaledWidth x scaledHeight.
  int32_t readScaledLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);
  void buildScaledPicture();
  // How many bytes of decoded rows the layer keeps for the next drawing: none while the decoder
  // keeps the whole picture itself or the layer is to save memory, else MemoryThreshold megapixels.
  int64_t rowCacheLimit() const;
  // Takes the decoder's damage into the note (and the log) when it is first met.
  void noteDamage();

  std::unique_ptr<TGIS_JPEGDecoder> jpegDecoder;
  // A picture above MemoryThreshold is held by the decoder one strip at a time, and every drawing
  // decoded all of it again: the rows of the last drawing are kept here.
  TGIS_PictureRowCache rowCache;
  std::unique_ptr<QImage> scaledBmp;
  int32_t scaledWidth = 0;
  int32_t scaledHeight = 0;
  QString damageNote;
  uint16_t notedDamage = 0; // the decoder's damage code the note tells
};
