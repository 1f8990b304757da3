#pragma once

#include "gis/core/GisTypes.h"
#include "gis/core/GisViewerTypes.h"
#include "platform/rtl/Color.h"

#include <QImage>

#include <cstdint>
#include <vector>

class TGIS_LayerAbstract;

// How a layer of the list went into the picture: switches that change what it draws without
// necessarily invalidating the cache.
struct TGIS_LayerPictureState
{
  const TGIS_LayerAbstract *Layer = nullptr;
  bool Drawable = false;
  int32_t Transparency = 100;
  int32_t Addition = 0;
  bool LabelsOnTop = true;
  bool CachedPaint = true;

  bool operator==(const TGIS_LayerPictureState &) const = default;
};

// What a map cache's picture of the layers was drawn for: the view, the canvas, the background and
// the layers in their order. A kept picture stands for another pass only where all of it is equal.
struct TGIS_LayersPictureView
{
  TGIS_Extent Extent{0, 0, 0, 0};
  double Zoom = 0;
  double PixelScale = 1;
  int32_t Width = 0;
  int32_t Height = 0;
  TGIS_GdiType Gdi = gisGDI32;
  TColor Background = TColor(0);
  qint64 TilePicture = 0;
  std::vector<TGIS_LayerPictureState> Layers;

  bool operator==(const TGIS_LayersPictureView &_other) const
  {
    return Extent.XMin == _other.Extent.XMin && Extent.YMin == _other.Extent.YMin &&
           Extent.XMax == _other.Extent.XMax && Extent.YMax == _other.Extent.YMax && Zoom == _other.Zoom &&
           PixelScale == _other.PixelScale && Width == _other.Width && Height == _other.Height &&
           Gdi == _other.Gdi && Background == _other.Background && TilePicture == _other.TilePicture &&
           Layers == _other.Layers;
  }
};

// The cache's picture of the layers just before the selection is filled over it, kept while only the
// selection changes (see TGIS_Viewer::BeginSelectionChange).
struct TGIS_KeptLayersPicture
{
  TGIS_LayersPictureView View;
  QImage Pixels;
  // Each layer's shapes left out below their smart size while the picture was drawn.
  std::vector<std::vector<std::int32_t>> LeftOut;
  bool Valid = false;
};
