#pragma once

#include "gis/core/GisRawBytes.h"
#include "gis/render/GisGdi.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeDrawing.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Turns the parts of an arc or polygon into device points in the viewer's buffer. Stored
// coordinates are read straight from the point block when the layer's projection leaves them as
// they are (or the shape keeps map coordinates); otherwise each point goes through the layer.
class TGIS_PartProjector
{
public:
  TGIS_PartProjector(const TGIS_Shape &shape, const TGIS_DrawTransform &tr) : shape(shape), tr(tr)
  {
    const TGIS_LayerVector *layer = shape.Layer();
    raw = !layer || shape.LockLevel() > gisLockExtent || layer->ProjectionIsIdentity();
  }

  // Places the points of a part from index w of buf: the first placed point, the part's last
  // point and every point farther than tolerance (|dx| + |dy|) from the last placed one. Points
  // that cannot be converted are left out. The count placed.
  std::int32_t Place(std::vector<TPoint> &buf, std::size_t w, std::int32_t part, std::int32_t tolerance) const
  {
    const std::int32_t size = shape.GetPartSize(part);
    if (buf.size() < w + std::size_t(size))
      buf.resize(w + std::size_t(size));
    TPoint *out = buf.data() + w;
    std::int32_t count = 0;
    TPoint last{0, 0};
    if (raw) {
      const std::uint8_t *at = shape.Points() + 16 * std::size_t(shape.GetPartOffset(part));
      for (std::int32_t j = 0; j < size; ++j, at += 16) {
        TPoint pt;
        if (!tr.TryToDevice(GisRawDouble(at), GisRawDouble(at + 8), pt))
          continue;
        if (count == 0 || j == size - 1 || Manhattan(pt, last) > tolerance) {
          out[count++] = pt;
          last = pt;
        }
      }
      return count;
    }
    for (std::int32_t j = 0; j < size; ++j) {
      double x = 0, y = 0;
      TPoint pt;
      if (!shape.DrawPointAt(part, j, x, y) || !tr.TryToDevice(x, y, pt))
        continue;
      if (count == 0 || j == size - 1 || Manhattan(pt, last) > tolerance) {
        out[count++] = pt;
        last = pt;
      }
    }
    return count;
  }

  // Places every non-empty part one after the other from the start of buf, each re-thinned below
  // the limit of one drawing call; the point count of each placed part goes to parts and, when
  // holes is given, a ring mark to holes. The number of parts placed.
  std::int32_t PlaceParts(std::vector<TPoint> &buf, std::vector<std::int32_t> &parts,
                          std::vector<std::int32_t> *holes, std::int32_t tolerance) const
  {
    const std::int32_t numParts = shape.GetNumParts();
    if (parts.size() < std::size_t(numParts))
      parts.resize(std::size_t(numParts));
    if (holes && holes->size() < std::size_t(numParts))
      holes->resize(std::size_t(numParts));
    std::int32_t placed = 0;
    std::size_t w = 0;
    for (std::int32_t part = 0; part < numParts; ++part) {
      if (shape.GetPartSize(part) == 0)
        continue;
      const std::int32_t count = PlaceWithinLimit(buf, w, part, tolerance);
      if (count == 0)
        continue;
      parts[std::size_t(placed)] = count;
      if (holes)
        (*holes)[std::size_t(placed)] = 1;
      ++placed;
      w += std::size_t(count);
    }
    return placed;
  }

  // Place, re-thinned with a tolerance one pixel larger each time while the part would reach the
  // largest point count of one drawing call.
  std::int32_t PlaceWithinLimit(std::vector<TPoint> &buf, std::size_t w, std::int32_t part,
                                std::int32_t tolerance) const
  {
    const std::int32_t limit = GisDrawBufferPointLimit();
    std::int32_t count = Place(buf, w, part, tolerance);
    while (count >= limit)
      count = Place(buf, w, part, ++tolerance);
    return count;
  }

private:
  static std::int64_t Manhattan(const TPoint &a, const TPoint &b)
  {
    return std::llabs(std::int64_t(a.X) - b.X) + std::llabs(std::int64_t(a.Y) - b.Y);
  }

  const TGIS_Shape &shape;
  const TGIS_DrawTransform &tr;
  bool raw = true;
};

// Gives the canvas's pens, brushes and fonts back when a shape's drawing ends, also by an error.
struct TGIS_CanvasHandlesRelease
{
  TGIS_GDI *canvas;
  ~TGIS_CanvasHandlesRelease() { canvas->ReleaseHandles(); }
};

// Runs _draw(viewer, drawable) for a shape that has something to draw on its viewer's canvas: shown,
// not deleted, not empty, and with a part left within _window; the canvas's handles are given back
// afterwards, also by an error.
template <class TShape, class Draw> void WithDrawableShape(TShape &_shape, TGIS_DrawWindow _window, Draw _draw)
{
  if (_shape.IsHidden() || _shape.IsDeleted() || _shape.IsEmpty())
    return;
  auto *viewer = _shape.Viewer();
  if (!viewer || !viewer->Canvas())
    return;
  TGIS_CanvasHandlesRelease release{viewer->Canvas()};
  TGIS_DrawableShape drawable = _shape.PrepareDrawShape(_window);
  if (!drawable)
    return;
  _draw(*viewer, *drawable);
}
