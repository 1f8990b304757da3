#pragma once

#include "gis/render/GisGdi.h"

#include <memory>

// The canvas factories, one per kind of target. gisGDI32 gives TGIS_GDI32, gisGDIPLUS gives
// TGIS_GDIPlus, any other value nil; the caller owns the canvas.

// On an existing platform canvas (a window, scale bar, north arrow); resolution from its font.
std::unique_ptr<TGIS_GDI> CreateGdiOnCanvas(TGIS_GdiType type, TCanvas *canvas);
// Owning a platform canvas bound to the device context, at the given resolution (printing).
std::unique_ptr<TGIS_GDI> CreateGdiOnDC(TGIS_GdiType type, HDC dc, int dpi);
// Owning an internal bitmap (the viewer's ghost device).
std::unique_ptr<TGIS_GDI> CreateGdiOnOwnBitmap(TGIS_GdiType type);
// On the caller's bitmap; nullptr gives an own bitmap.
std::unique_ptr<TGIS_GDI> CreateGdiOnBitmap(TGIS_GdiType type, TBitmap *bitmap);
// GDI: as CreateGdiOnOwnBitmap; GDI+: no canvas and no bitmap yet (the label, chart and
// transparent devices, which receive their target later).
std::unique_ptr<TGIS_GDI> CreateGdiUnbound(TGIS_GdiType type);
// On the metafile's canvas.
std::unique_ptr<TGIS_GDI> CreateGdiOnMetafile(TGIS_GdiType type, TGIS_Metafile *metafile);
