#pragma once

#include "tests/support/RasterTestKinds.h"

#include "gis/raster/GisLayerPixel.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

// The fixtures of the pixel layer (tests/fixtures/raster, see COMMANDS.txt there).
inline QString PixelFixture(const QString &_name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/raster/") + _name;
}

inline void WritePixelSideFile(const QString &_path, const QByteArray &_text)
{
  QFile file(_path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << _path.toStdString();
  file.write(_text);
}

// The value of a grid layer's cell under a map point; none where the grid does not reach or the
// cell holds no value.
inline std::optional<double> GridValueAt(TGIS_LayerPixel &_grid, const TGIS_Point &_point)
{
  TGIS_PixelBGR color;
  TGIS_DoubleArray values;
  bool transparent = false;
  if (!_grid.Locate(_point, color, values, transparent) || transparent || values.size() != 1)
    return std::nullopt;
  return values[0];
}

// A 24-bit picture of the size, every pixel a different colour.
inline QImage PixelTestImage(int _width, int _height)
{
  QImage image(_width, _height, QImage::Format_RGB888);
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x)
      image.setPixel(x, y, qRgb((10 * x + 5) % 256, (20 * y + 7) % 256, (x + y) % 256 + 1));
  return image;
}

// An indexed picture whose pixel (x, y) is palette entry _index(x, y).
template <typename IndexOf>
QImage PixelPaletteImage(int _width, int _height, const QList<QRgb> &_palette, IndexOf _index)
{
  QImage image(_width, _height, QImage::Format_Indexed8);
  image.setColorTable(_palette);
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x)
      image.setPixel(x, y, uint(_index(x, y)));
  return image;
}

// A temporary folder holding the tests' rasters and side files.
class PixelFolder
{
public:
  PixelFolder() { EXPECT_TRUE(folder.isValid()); }
  QString Path(const QString &_name) const { return folder.filePath(_name); }

private:
  QTemporaryDir folder;
};
