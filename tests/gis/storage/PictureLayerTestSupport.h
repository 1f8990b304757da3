#pragma once

// Shared by the picture layer tests: the fixtures, a folder for copies with side files, layers
// opened from a path or a stream, and an off-screen viewer that shows an extent exactly.

#include "gis/core/GisMemoryStream.h"
#include "gis/storage/GisLayerGIF.h"
#include "gis/storage/GisLayerJPG.h"
#include "gis/storage/GisLayerPNG.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline QString PictureFixture(const QString &_name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/raster/") + _name;
}

inline QString EarthPicturePath() { return QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/earth/earth.jpg"); }

inline QByteArray PictureBytes(const QString &_path)
{
  QFile file(_path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary folder for pictures and their side files.
class PictureFolder
{
public:
  PictureFolder() { EXPECT_TRUE(folder.isValid()); }
  QString Path(const QString &_name) const { return folder.filePath(_name); }
  // Writes the bytes as the named file; its path.
  QString Write(const QString &_name, const QByteArray &_bytes) const
  {
    QFile file(Path(_name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << _name.toStdString();
    file.write(_bytes);
    return Path(_name);
  }

private:
  QTemporaryDir folder;
};

// The picture layer kinds, opened from a path without a viewer.
template <typename T> std::unique_ptr<T> OpenPictureLayer(const QString &_path)
{
  auto layer = std::make_unique<T>();
  layer->SetPath(_path);
  layer->SetName(QStringLiteral("picture"));
  layer->Open();
  return layer;
}

// A layer reading a copy of the bytes from a stream (the stream is kept with the layer's owner).
struct PictureStreamLayer
{
  std::unique_ptr<TGIS_MemoryStream> Stream;
  std::unique_ptr<TGIS_LayerPixel> Layer;
};
template <typename T> PictureStreamLayer OpenPictureStream(const QByteArray &_bytes, const QString &_path = {})
{
  PictureStreamLayer result;
  result.Stream = std::make_unique<TGIS_MemoryStream>();
  result.Stream->Write(_bytes.constData(), int32_t(_bytes.size()));
  auto layer = std::make_unique<T>();
  layer->SetName(QStringLiteral("streamed"));
  if (!_path.isEmpty())
    layer->SetPath(_path);
  layer->SetStream(result.Stream.get());
  layer->Open();
  result.Layer = std::move(layer);
  return result;
}

// An off-screen viewer with a white background.
inline std::unique_ptr<TGIS_ViewerBmp> PictureViewer(int _width, int _height)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(_width, _height);
  viewer->SetColor(TColor(0xFFFFFF));
  viewer->SetRestrictedDrag(false);
  return viewer;
}

inline QImage PictureDrawn(const TGIS_ViewerBmp &_viewer)
{
  return _viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
}

// The mean and largest difference of the colour channels of two pictures of one size.
struct PictureDifference
{
  double Mean = 0;
  int Largest = 0;
};
inline PictureDifference ComparePictures(const QImage &_a, const QImage &_b)
{
  PictureDifference d;
  const QImage a = _a.convertToFormat(QImage::Format_RGB32);
  const QImage b = _b.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size() || a.isNull()) {
    d.Mean = 1e9;
    d.Largest = 1 << 20;
    return d;
  }
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (const int c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) {
        sum += c;
        d.Largest = std::max(d.Largest, c);
      }
    }
  d.Mean = sum / (3.0 * a.width() * a.height());
  return d;
}

// Renders kept for looking at: written to the folder CARTEVA_RENDER_DIR names, when it is set.
inline void KeepPictureRender(const QImage &_image, const char *_name)
{
  const QByteArray folder = qgetenv("CARTEVA_RENDER_DIR");
  if (!folder.isEmpty())
    _image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(_name) + QStringLiteral(".png"));
}
