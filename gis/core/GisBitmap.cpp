/*
 * Loads pictures from files, streams, resources and the clipboard into a QImage that also keeps a
 * path. All but the clipboard go through LoadPicture, which reads all the bytes, checks them,
 * decodes them and only then replaces the pixels. The path is changed last, after the pixels are
 * in place, so an exception on the way leaves both as they were.
 */
#include "gis/core/GisBitmap.h"

#include "gis/core/GisException.h"
#include "gis/core/GisJpegPicture.h"
#include "gis/core/GisPictureHeader.h"
#include "gis/core/GisPictureSource.h"
#include "gis/core/GisResource.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>

namespace {

// Bitmaps fill areas and mark buttons: a picture that would decode to more than this is refused
// before its pixels are allocated.
constexpr qint64 MaxBitmapBytes = 64LL * 1024 * 1024;

// The picture in a bitmap format: 32-bit ARGB with an alpha channel, 24-bit otherwise.
QImage AsBitmap(const QImage &picture)
{
  return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
}

} // namespace

TGIS_Bitmap::TGIS_Bitmap() = default;

TGIS_Bitmap::~TGIS_Bitmap() = default;

void TGIS_Bitmap::Assign(const QImage &source)
{
  // Called on the base class explicitly, as it replaces the pixels only; the path is settled
  // separately below.
  QImage::operator=(source);
  const auto *bitmap = dynamic_cast<const TGIS_Bitmap *>(&source);
  FPath = bitmap ? bitmap->FPath : QString();
}

void TGIS_Bitmap::LoadPicture(QIODevice &device, const QString &reference)
{
  QByteArray bytes = device.readAll();
  // Judged from the encoded bytes, ahead of either decoder. The limit is 67,108,864 bytes, which
  // is 4096 x 4096 pixels at four bytes each.
  const QString refusal = GisPictureRefusal(bytes, MaxBitmapBytes);
  if (!refusal.isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), Exception(refusal), reference, 0);
  // JPEG pictures go through the kernel's own decoder; other formats through Qt's readers.
  if (GisIsJpegData(bytes)) {
    // Filled in by the decoder; on failure it supplies both the sentence and the number of the
    // exception.
    uint16_t code = 0;
    const QImage picture = GisDecodeJpegPicture(bytes, &code);
    if (picture.isNull())
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), Exception(GisJpegResultSentence(code)), reference,
                           int32_t(code));
    QImage::operator=(picture);
    return;
  }
  // The device was read to its end above, so the reader gets the bytes through a buffer. The
  // buffer only points at them, so they must outlive it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QImage picture = reader.read();
  if (picture.isNull())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), reference, int32_t(reader.error()));
  QImage::operator=(AsBitmap(picture));
}

void TGIS_Bitmap::LoadFromFile(const QString &fileName)
{
  // The assignment happens after the callback has loaded the picture; if that throws, the old path
  // stays.
  FPath = GisReadPictureFile(fileName, [this](QIODevice &device, const QString &path) { LoadPicture(device, path); });
}

void TGIS_Bitmap::LoadFromStream(TStream &stream)
{
  GisReadPictureStream(stream, [this](QIODevice &device, const QString &reference) { LoadPicture(device, reference); });
  FPath.clear();
}

void TGIS_Bitmap::LoadFromClipboardFormat(const QMimeData &data)
{
  // Data without an image gives a null picture, so it meets the same error as an image that cannot
  // be converted.
  const QImage picture = data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage();
  if (picture.isNull())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), QString(), 0);
  QImage::operator=(AsBitmap(picture));
  FPath.clear();
}

void TGIS_Bitmap::LoadFromResourceName(const QString &name)
{
  // "icon" becomes ":/icon", while ":/icon" is used as it stands.
  const QString resource = name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":/") + name;
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), resource, int32_t(file.error()));
  LoadPicture(file, resource);
  FPath.clear();
}

void TGIS_Bitmap::LoadFromResourceID(int id)
{
  LoadFromResourceName(QString::number(id));
}
