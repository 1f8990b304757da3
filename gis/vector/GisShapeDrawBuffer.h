#pragma once

#include "gis/core/GisRawBytes.h"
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
