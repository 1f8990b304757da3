#include "gis/core/GisJpegPicture.h"

#include "gis/raster/GisFileJPEG.h"
#include "gis/raster/GisJpegResultCodes.h"

bool GisIsJpegData(const char *data, int64_t size)
{
  return size >= 3 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xD8 && uint8_t(data[2]) == 0xFF;
}

namespace {

// A decoder over the caller's bytes, read where they lie, initialised with one slot: a whole
// picture is read in order, each strip once, and the picture itself is the only full copy.
uint16_t InitializeOver(TGIS_JPEGDecoder &decoder, const QByteArray &bytes)
{
  decoder.LoadFromMemory(bytes.constData(), bytes.size());
  return decoder.Initialize(gisLayerDormantAgressive);
}

} // namespace

QImage GisDecodeJpegPicture(const QByteArray &bytes, uint16_t *code)
{
  TGIS_JPEGDecoder decoder;
  const uint16_t result = InitializeOver(decoder, bytes);
  if (code)
    *code = result;
  if (result != 0 || decoder.Width() <= 0 || decoder.Height() <= 0)
    return QImage();
  QImage image(decoder.Width(), decoder.Height(), QImage::Format_BGR888);
  if (image.isNull()) {
    if (code)
      *code = 88;
    return QImage();
  }
  for (int line = 0; line < image.height(); ++line)
    decoder.DecodeLine(image.scanLine(line), line, 0, image.width());
  if (code)
    *code = decoder.DamageCode();
  return image;
}

QString GisJpegResultSentence(uint16_t code)
{
  return JpegResultSentence(code);
}
