#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Font.h"
#include "tests/support/ImageProbes.h"

#include <QFile>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>

// A layer of a given extent and coordinate system that draws nothing.
class TMapFurnitureLayer : public TGIS_LayerAbstract
{
public:
  TMapFurnitureLayer(const TGIS_Extent &_extent, int32_t _epsg) : SourceExtent(_extent), SourceEPSG(_epsg)
  {
    SetName(QStringLiteral("furniture"));
  }
  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    if (SourceEPSG != 0)
      SetCSByEPSG(SourceEPSG);
    SetExtent(SourceExtent);
  }
  void RevertAll() override {}
  void Paint() override {}
  bool Draw() override { return false; }

  TGIS_Extent SourceExtent;
  int32_t SourceEPSG;
};

// An off-screen viewer of 300 x 200 pixels holding one layer of the extent.
inline std::unique_ptr<TGIS_ViewerBmp> MakeFurnitureViewer(const TGIS_Extent &_extent, int32_t _epsg)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(300, 200);
  viewer->Add(std::make_unique<TMapFurnitureLayer>(_extent, _epsg));
  if (_epsg != 0)
    viewer->SetCSByEPSG(_epsg);
  viewer->FullExtent();
  return viewer;
}

// The middle column of the topmost drawn row, or -1 when nothing is drawn.
inline int TopmostDrawnColumn(const QImage &_image, Rgb _background)
{
  const QRect bounds = InkBox(_image, _background);
  if (bounds.isEmpty())
    return -1;
  int first = -1, last = -1;
  for (int x = 0; x < _image.width(); ++x)
    if (!(PixelAt(_image, x, bounds.top()) == _background)) {
      if (first < 0)
        first = x;
      last = x;
    }
  return (first + last) / 2;
}

// The height of the text "0" in the font on a canvas of 96 pixels per inch.
inline int FurnitureTextHeight(const TFont &_font)
{
  QImage image(10, 10, QImage::Format_RGB32);
  Gdi::TSurface surface(&image);
  TCanvas canvas(&surface, 96);
  std::unique_ptr<TGIS_GDI> gdi = CreateGdiOnCanvas(gisGDI32, &canvas);
  gdi->Font()->Assign(_font);
  const int height = gdi->TextHeight(QStringLiteral("0"));
  surface.End();
  return height;
}

// A reference value recorded in the fixture file with the tool that made it.
inline double FurnitureReference(const QString &_key)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/projectwindow/map_furniture_reference.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return qQNaN();
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(_key + QLatin1Char(' ')))
      return line.mid(_key.size() + 1).toDouble();
  }
  return qQNaN();
}
