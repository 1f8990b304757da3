#pragma once

#include "gis/core/GisViewerTypes.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"

#include <vector>

class TGIS_GDI;

// What symbols, and the drawing that places them, need of the viewer they draw for. The viewer
// implements it; drawing code below the viewer holds only this, so the rendering layer does not
// depend on the viewer's own unit.
class IGIS_SymbolViewer
{
public:
  virtual ~IGIS_SymbolViewer() = default;

  // A style size (negative: pixels; positive: twips; from 1,000,000,000 on: twips scaled with
  // the map; from -1,000,000,000 down: a size that follows the zoom) in device pixels.
  virtual int TwipsToPixels(int size) const = 0;
  // Device pixels in twips at the resolution of the current canvas font.
  virtual int PixelsToTwips(int size) const = 0;
  // The view rotation in radians.
  virtual double RotationAngle() const = 0;
  // The canvas the viewer draws on now.
  virtual TGIS_GDI *Canvas() const = 0;
  // What the viewer draws on now.
  virtual TGIS_Device Device() const = 0;
  // The public point buffer of shape drawing, in device pixels; the caller fills it.
  virtual std::vector<TPoint> &DrawBuf() = 0;
  // The background colour.
  virtual TColor Color() const = 0;
};
