#pragma once

#include "gis/raster/GisLayerPixel.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// A raster kind for tests of the pixel layer and of everything drawn or read through it. Its rows
// come from memory: a QImage (24-bit, or 1-, 4- or 8-bit with the image's colour table as the
// palette) or a grid array of values. It is opened from a path so that the side files beside the
// path apply: the world file (extension made from the path's as formats do: ".png" -> ".pgw",
// ".jpg" -> ".jgw"; WorldFileExtension overrides it), ".prj" and ".trn". The path's own file is
// opened as the layer's source stream while the layer is alive (when it exists), never read.
//
//   auto layer = TTestRasterLayer::Picture(folder.filePath("earth.png"), image);
//   viewer.Add(std::move(layer));            // or layer->Open() without a viewer
//   layer->ReadRow(row, firstPixel, pixels)  // what the current line reader delivers
//
// Fields a format would set may be changed between making and opening (BandsCount, file
// information, grid range); the protected state that checks look at is public here.
class TTestRasterLayer : public TGIS_LayerPixel
{
public:
  // A picture. _bits 24 reads the image as BGR triplets through the base reader of an imported
  // bitmap; 1, 4 and 8 deliver raw packed rows of palette indexes (most significant bits first)
  // to the palette readers. The image is converted to what the depth needs.
  static std::unique_ptr<TTestRasterLayer> Picture(const QString &_path, const QImage &_image, int32_t _bits = 24)
  {
    auto layer = std::make_unique<TTestRasterLayer>();
    layer->SetPath(_path);
    layer->setPicture(_image, _bits);
    return layer;
  }

  // The picture read from the path itself (a fixture that reference tools read too).
  static std::unique_ptr<TTestRasterLayer> PictureFile(const QString &_path, int32_t _bits = 24)
  {
    return Picture(_path, QImage(_path), _bits);
  }

  // A grid of values (rows first), shown through the grid colouring; cells equal to _noData have no
  // value. Its range is that of the other cells (the no-data value when there are none).
  static std::unique_ptr<TTestRasterLayer> Grid(const QString &_path, TGIS_GridArray _grid,
                                                float _noData = GIS_GRID_NOVALUE)
  {
    auto layer = std::make_unique<TTestRasterLayer>();
    layer->SetPath(_path);
    layer->setGrid(std::move(_grid), _noData);
    return layer;
  }

  // The world-file extension ReadWorldFile is given at opening.
  QString WorldFileExtension;

  // Row _row from pixel _first, _pixels pixels, through the current line reader; the bytes it
  // delivered are the result's size (the buffer beyond them is cut off). The buffer starts filled
  // with _fill, so that untouched bytes show.
  std::vector<uint8_t> ReadRow(int32_t _row, int32_t _first, int32_t _pixels, uint8_t _fill = 0xEE)
  {
    std::vector<uint8_t> buffer(std::size_t(std::max(_pixels, 0)) * 3, _fill);
    if (!getLineFunc || _pixels <= 0)
      return {};
    const int32_t delivered = getLineFunc(buffer.data(), _row, 3 * _first, 3 * _pixels);
    buffer.resize(std::size_t(std::clamp(delivered, 0, 3 * _pixels)));
    return buffer;
  }
  // Row through ReadBitmapLine itself, with the raw arguments (bytes, not pixels).
  int32_t ReadBitmapLineRaw(uint8_t *_buffer, int32_t _row, int32_t _start, int32_t _bytes)
  {
    return ReadBitmapLine(_buffer, _row, _start, _bytes);
  }

  // The source stream is open (the layer is alive).
  bool IsSourceOpen() const { return FileStream() != nullptr; }
  // How often ReadBitmapLine was asked for raw palette rows.
  int32_t RawRowReads = 0;
  // The first pixel of the leftmost row part ReadBitmapLine was asked for (INT32_MAX before any).
  int32_t LowestPixelRead = INT32_MAX;
  // Called with the row before ReadBitmapLine reads it (a check may throw from it).
  std::function<void(int32_t)> OnReadLine;

  // Protected state that checks look at or set before opening.
  using TGIS_LayerPixel::ApplyColorCorrection;
  using TGIS_LayerPixel::ApplyColorMapping;
  using TGIS_LayerPixel::ConvertLineToGray;
  using TGIS_LayerPixel::EqualizeHistogram;
  using TGIS_LayerPixel::FBandsCount;
  using TGIS_LayerPixel::FBitHeight;
  using TGIS_LayerPixel::FBitWidth;
  using TGIS_LayerPixel::FCellHeight;
  using TGIS_LayerPixel::FCellWidth;
  using TGIS_LayerPixel::FFileInfo;
  using TGIS_LayerPixel::FIsNativeGridImage;
  using TGIS_LayerPixel::FPixelFileInfo;
  using TGIS_LayerPixel::InvertPalette;
  using TGIS_LayerPixel::IsTransparentPixel;
  using TGIS_LayerPixel::MakeGrayPalette;
  using TGIS_LayerPixel::ReadDoubleBE;
  using TGIS_LayerPixel::ReadDoubleLE;
  using TGIS_LayerPixel::ReadWorldFile;
  using TGIS_LayerPixel::baseCellHeight;
  using TGIS_LayerPixel::baseCellWidth;
  using TGIS_LayerPixel::baseProjectedExtent;
  using TGIS_LayerPixel::baseRotation;
  using TGIS_LayerPixel::bandsIdxMapArray;
  using TGIS_LayerPixel::bandsIdxReMapArray;
  using TGIS_LayerPixel::bitPalette;
  using TGIS_LayerPixel::blueTransp;
  using TGIS_LayerPixel::colorNoData;
  using TGIS_LayerPixel::colorsNo;
  using TGIS_LayerPixel::corRGB;
  using TGIS_LayerPixel::alphaBuffer;
  using TGIS_LayerPixel::defaultPartialTransparent;
  using TGIS_LayerPixel::greenTransp;
  using TGIS_LayerPixel::hisGray;
  using TGIS_LayerPixel::iAlphaBand;
  using TGIS_LayerPixel::iBlueBand;
  using TGIS_LayerPixel::iGreenBand;
  using TGIS_LayerPixel::iRedBand;
  using TGIS_LayerPixel::imageType;
  using TGIS_LayerPixel::impAlpha;
  using TGIS_LayerPixel::internalTransparentColor;
  using TGIS_LayerPixel::isBasicHistogram;
  using TGIS_LayerPixel::isFromNet;
  using TGIS_LayerPixel::isGrayScaleImage;
  using TGIS_LayerPixel::isPartialTransparent;
  using TGIS_LayerPixel::makeFullRGBMap;
  using TGIS_LayerPixel::makeSomeCorrection;
  using TGIS_LayerPixel::makeTransparent;
  using TGIS_LayerPixel::redTransp;
  using TGIS_LayerPixel::rowsNr;
  using TGIS_LayerPixel::scaleX;
  using TGIS_LayerPixel::scaleXFactor;
  using TGIS_LayerPixel::scaleY;
  using TGIS_LayerPixel::scaleYFactor;
  using TGIS_LayerPixel::sizeShadow;

protected:
  void StampAndReadConfig() override
  {
    // As a format opens its file: the source, the raster's description, then the georeference.
    Alive();
    FBitWidth = width;
    FBitHeight = height;
    realBitCount = bits;
    realLineWidth = rawRowBytes;
    intLineWidth = 3 * width;
    if (!palette.empty()) {
      colorsNo = int32_t(palette.size());
      for (qsizetype i = 0; i < palette.size() && i < 256; ++i)
        bitPalette[i] = RGBQUAD{uint8_t(qBlue(palette[i])), uint8_t(qGreen(palette[i])), uint8_t(qRed(palette[i])), 0};
    }
    QString extension = WorldFileExtension;
    if (extension.isEmpty()) {
      const QString suffix = QFileInfo(Path()).suffix();
      extension = suffix.size() >= 2 ? QStringLiteral(".") + suffix.front() + suffix.back() + QLatin1Char('w')
                                     : QStringLiteral(".wld");
    }
    ReadWorldFile(extension);
    TGIS_LayerPixel::StampAndReadConfig();
  }

  int32_t ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) override
  {
    if (OnReadLine)
      OnReadLine(_linenr);
    if (_bytes > 0)
      LowestPixelRead = std::min(LowestPixelRead, _start / 3);
    if (rawRows.empty())
      return TGIS_LayerPixel::ReadBitmapLine(_buffer, _linenr, _start, _bytes);
    ++RawRowReads;
    if (_linenr < 0 || std::size_t(_linenr) >= rawRows.size() || _start < 0 || _bytes <= 0)
      return 0;
    const QByteArray &row = rawRows[std::size_t(_linenr)];
    const int32_t count = std::min<int32_t>(_bytes, int32_t(row.size()) - _start);
    if (count <= 0)
      return 0;
    std::memcpy(_buffer, row.constData() + _start, std::size_t(count));
    return count;
  }

protected:
  void setPicture(const QImage &_image, int32_t _bits)
  {
    width = _image.width();
    height = _image.height();
    bits = _bits;
    if (_bits == 24) {
      impBmp = std::make_unique<QImage>(_image.convertToFormat(QImage::Format_BGR888));
      rawRowBytes = 3 * width;
      return;
    }
    const QImage indexed = _image.format() == QImage::Format_Indexed8 ? _image
                                                                      : _image.convertToFormat(QImage::Format_Indexed8);
    palette = indexed.colorTable();
    rawRowBytes = (width * _bits + 7) / 8;
    const int32_t perByte = 8 / _bits;
    for (int32_t y = 0; y < height; ++y) {
      QByteArray row(rawRowBytes, '\0');
      const uchar *indexes = indexed.constScanLine(y);
      for (int32_t x = 0; x < width; ++x) {
        const int32_t shift = 8 - _bits * (x % perByte + 1);
        const uint8_t mask = uint8_t((1 << _bits) - 1);
        row[x / perByte] = char(uint8_t(row[x / perByte]) | uint8_t((indexes[x] & mask) << shift));
      }
      rawRows.push_back(row);
    }
  }

private:
  void setGrid(TGIS_GridArray _grid, float _noData)
  {
    height = int32_t(_grid.size());
    width = _grid.empty() ? 0 : int32_t(_grid.front().size());
    bits = 32;
    rawRowBytes = 4 * width;
    FNoDataValue = _noData;
    FIsNativeGridImage = true;
    FIsGridImage = true;
    FGridBand = 1;
    FBandsCount = 1;
    bool any = false;
    for (const TGIS_SingleArray &row : _grid)
      for (float value : row)
        if (value != _noData) {
          FMinZ = any ? std::min(FMinZ, value) : value;
          FMaxZ = any ? std::max(FMaxZ, value) : value;
          any = true;
        }
    if (!any)
      FMinZ = FMaxZ = _noData;
    impGrid = std::move(_grid);
  }

  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 24;
  int32_t rawRowBytes = 0;
  QList<QRgb> palette;
  std::vector<QByteArray> rawRows;
};
