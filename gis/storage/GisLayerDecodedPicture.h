#pragma once

#include "gis/raster/GisLayerPixel.h"
#include "gis/storage/GisDecodedPicture.h"

// The base of the picture layers whose files the platform's image readers decode whole (PNG, GIF):
// the first image is kept as BGR rows, with its alpha when it is partially transparent (drawn
// blended through the viewer's cache) or a transparent colour of its own when its pixels are
// either clear or opaque. Dormant drops the picture; Alive reads it again from the file or the
// Stream. Opened from a Stream the layer has no side files and its owner sets the extent.
class TGIS_LayerDecodedPicture : public TGIS_LayerPixel
{
public:
  ~TGIS_LayerDecodedPicture() override;

  void Alive() override;
  void Dormant() override;
  int32_t ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) override;
  // The picture's own alpha when the style's alpha band is 0; rows and pixels follow extZoom.
  void ApplyLineTransparency(uint8_t *_alpha, int32_t _linenr, int32_t _first, int32_t _count) override;

  // The picture is held (not dropped by Dormant).
  bool HasPicture() const { return !picture.Rows.isNull(); }

protected:
  TGIS_LayerDecodedPicture();

  // What a kind says about itself: its world-file extensions, its file information text (width,
  // height and bit count fill %1, %2 and %3) and bit count, and a check of the file's first bytes.
  struct TPictureKind
  {
    QStringList WorldFileExtensions;
    QString FileInfoFormat;
    int32_t BitCount = 24;
    std::function<bool(const QByteArray &_bytes)> AcceptsBytes;
  };
  // The kind's open step: reads and decodes the picture (GIS_RS_ERR_FILEREAD with the path when it
  // cannot), describes its rows, transparency and georeference, then the pixel layer's step.
  void openPicture(const TPictureKind &_kind);

  TGIS_DecodedPicture picture;

private:
  // The bytes of the Stream (from its start) or of the file; false when neither can be read.
  bool readSourceBytes(QByteArray &_bytes) const;
  // Reads and decodes the picture; raises GIS_RS_ERR_FILEREAD when that fails.
  void loadPicture();
  // Writes the clear colour's bytes of the line from byte _first up to _end at _buffer.
  void fillClear(uint8_t *_buffer, int32_t _first, int32_t _end) const;
  // The alpha of the picture's pixel (Alpha within Rows, ClearAlpha around them).
  uint8_t alphaAt(int32_t _x, int32_t _y) const;

  std::function<bool(const QByteArray &_bytes)> acceptsBytes;
};
