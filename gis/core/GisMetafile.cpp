#include "gis/core/GisMetafile.h"

#include "gis/core/GisException.h"
#include "gis/core/GisFileWriteError.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPictureSource.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "platform/rtl/Stream.h"
#include "platform/system/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QtEndian>

namespace {

// "WMF" or "EMF" when the bytes begin a Windows metafile, else the empty text.
QString WindowsMetafileKind(const QByteArray &head)
{
  const auto word = [&head](qsizetype at) { return qFromLittleEndian<quint16>(head.constData() + at); };
  const auto dword = [&head](qsizetype at) { return qFromLittleEndian<quint32>(head.constData() + at); };
  if (head.size() >= 44 && dword(0) == 1 && dword(40) == 0x464D4520)  // " EMF"
    return QStringLiteral("EMF");
  if (head.size() >= 4 && dword(0) == 0x9AC6CDD7)  // the placeable header's key
    return QStringLiteral("WMF");
  // The plain header: type 1 (memory) or 2 (disk), 9 words long, version 1 or 3.
  if (head.size() >= 6 && (word(0) == 1 || word(0) == 2) && word(2) == 9 &&
      (word(4) == 0x0100 || word(4) == 0x0300))
    return QStringLiteral("WMF");
  return QString();
}

// The picture in its file format.
QByteArray PictureBytes(QPicture &picture)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer);
  return bytes;
}

QString Quoted(const QString &prefix, const QString &reference)
{
  return reference.isEmpty() ? prefix : prefix + QStringLiteral(" \"") + reference + QLatin1Char('"');
}

} // namespace

TGIS_Metafile::TGIS_Metafile() : FMetafile(std::make_unique<QPicture>()) {}

TGIS_Metafile::~TGIS_Metafile()
{
  // The canvas paints on the picture: it goes first.
  GisFreeAndNil(FCanvas);
  GisFreeAndNil(FMetafile);
}

void TGIS_Metafile::CreateCanvas(QPaintDevice * /*referenceDevice*/)
{
  if (!FMetafile || FCanvas)
    return;
  // A picture shares its recording with the copies Assign made of it: recording anew into the
  // shared data would empty them. A new recording starts from nothing, so a fresh picture serves.
  if (!FMetafile->isDetached())
    FMetafile = std::make_unique<QPicture>();
  FMetafile->setBoundingRect(QRect(0, 0, FWidth, FHeight));
  FCanvas = std::make_unique<QPainter>(FMetafile.get());
  FCanvas->setRenderHint(QPainter::SmoothPixmapTransform);
}

void TGIS_Metafile::PostCanvas()
{
  GisFreeAndNil(FCanvas);
}

void TGIS_Metafile::SetWidth(int32_t value)
{
  PostCanvas();
  FWidth = value;
}

void TGIS_Metafile::SetHeight(int32_t value)
{
  PostCanvas();
  FHeight = value;
}

void TGIS_Metafile::Assign(TGIS_Metafile *source)
{
  if (source == this)
    return;
  PostCanvas();
  if (source && source->FMetafile) {
    source->PostCanvas();
    FPath = source->FPath;
    FWidth = source->FWidth;
    FHeight = source->FHeight;
    FMetafile = std::make_unique<QPicture>(*source->FMetafile);
  } else {
    FPath.clear();
    GisFreeAndNil(FMetafile);
  }
}

void TGIS_Metafile::ReadPicture(QIODevice &device, const QString &reference)
{
  const QString kind = WindowsMetafileKind(device.peek(44));
  if (!kind.isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_UNSUPPORTEDFEATURE), Quoted(kind, reference), 0);
  // Checked here so that other data is refused without the picture reader's complaints.
  QPicture picture;
  if (!device.peek(4).startsWith("QPIC") || !picture.load(&device))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), reference, 0);
  PostCanvas();
  *FMetafile = picture;
}

void TGIS_Metafile::LoadFromFile(const QString &fileName)
{
  if (!FMetafile)
    return;
  FPath = GisReadPictureFile(fileName, [this](QIODevice &device, const QString &path) { ReadPicture(device, path); });
}

void TGIS_Metafile::LoadFromStream(TStream &stream)
{
  if (!FMetafile)
    return;
  GisReadPictureStream(stream, [this](QIODevice &device, const QString &reference) { ReadPicture(device, reference); });
  FPath.clear();
}

void TGIS_Metafile::LoadFromClipboardFormat(const QMimeData &data)
{
  if (!FMetafile)
    return;
  QByteArray bytes = data.data(GisMetafileMimeType());
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  ReadPicture(buffer, QString());
  FPath.clear();
}

void TGIS_Metafile::SaveToFile(const QString &fileName)
{
  if (!FMetafile)
    return;
  PostCanvas();
  const QString path = GisFileNameToWrite(GisAbsolutePath(QString(), fileName));
  if (const TAtomicFileWrite written = WriteFileAtomically(path, PictureBytes(*FMetafile)); !written)
    GisRaiseFileWriteError(path, written.ErrorText, int32_t(written.Error));
}

void TGIS_Metafile::SaveToStream(TStream &stream)
{
  if (!FMetafile)
    return;
  PostCanvas();
  // Written as a whole, so that a short write raises the stream's own error instead of leaving a
  // truncated picture behind a reported success.
  const QByteArray bytes = PictureBytes(*FMetafile);
  stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TGIS_Metafile::SaveToClipboardFormat(QMimeData &data)
{
  if (!FMetafile)
    return;
  PostCanvas();
  data.setData(GisMetafileMimeType(), PictureBytes(*FMetafile));
}

QString GisMetafileMimeType()
{
  return QStringLiteral("application/x-qpicture");
}

int32_t GisMetafileWidthPx(const QPicture &metafile)
{
  return metafile.boundingRect().width();
}

int32_t GisMetafileHeightPx(const QPicture &metafile)
{
  return metafile.boundingRect().height();
}
