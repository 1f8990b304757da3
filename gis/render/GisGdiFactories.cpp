/*
 * Turns a type and a drawing target into a canvas of the matching back end, each factory passing
 * its target unchanged to the constructor whose parameter has that pointer type.
 */
#include "gis/render/GisGdiFactories.h"

#include "gis/render/GisGdi32.h"
#include "gis/render/GisGdiPlus.h"

std::unique_ptr<TGIS_GDI> CreateGdiOnCanvas(TGIS_GdiType type, TCanvas *canvas)
{
  switch (type) {
  case gisGDI32: return std::make_unique<TGIS_GDI32>(canvas);
  case gisGDIPLUS: return std::make_unique<TGIS_GDIPlus>(canvas);
  default: return nullptr;
  }
}

std::unique_ptr<TGIS_GDI> CreateGdiOnDC(TGIS_GdiType type, HDC dc, int dpi)
{
  switch (type) {
  case gisGDI32: return std::make_unique<TGIS_GDI32>(dc, dpi);
  case gisGDIPLUS: return std::make_unique<TGIS_GDIPlus>(dc, dpi);
  default: return nullptr;
  }
}

std::unique_ptr<TGIS_GDI> CreateGdiOnOwnBitmap(TGIS_GdiType type)
{
  // The null travels on as a TBitmap *, so the bitmap constructor is chosen and, finding no
  // bitmap, makes one of its own.
  return CreateGdiOnBitmap(type, nullptr);
}

std::unique_ptr<TGIS_GDI> CreateGdiOnBitmap(TGIS_GdiType type, TBitmap *bitmap)
{
  switch (type) {
  case gisGDI32: return std::make_unique<TGIS_GDI32>(bitmap);
  case gisGDIPLUS: return std::make_unique<TGIS_GDIPlus>(bitmap);
  default: return nullptr;
  }
}

std::unique_ptr<TGIS_GDI> CreateGdiUnbound(TGIS_GdiType type)
{
  switch (type) {
  case gisGDI32: return CreateGdiOnOwnBitmap(type);
  // The cast picks the constructor: a bare nullptr would fit the canvas, bitmap and metafile ones
  // alike and not compile.
  case gisGDIPLUS: return std::make_unique<TGIS_GDIPlus>(static_cast<TGIS_Metafile *>(nullptr));
  default: return nullptr;
  }
}

std::unique_ptr<TGIS_GDI> CreateGdiOnMetafile(TGIS_GdiType type, TGIS_Metafile *metafile)
{
  switch (type) {
  case gisGDI32: return std::make_unique<TGIS_GDI32>(metafile);
  case gisGDIPLUS: return std::make_unique<TGIS_GDIPlus>(metafile);
  default: return nullptr;
  }
}
