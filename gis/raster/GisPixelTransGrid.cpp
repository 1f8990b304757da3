// The geometry of the transformation grid: which part of the raster a request reads, the coarse
// grid of cells laid over it, each cell's projected corners split into two triangles, and the
// affine map of each triangle from output pixels back into source pixels.

#include "gis/raster/GisPixelTransClass.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/viewer/GisTransform.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double TransPi = 3.14159265358979323846;

// A double that becomes a row, column or size: clamped into the 32-bit range first (NaN gives 0).
int32_t TransInt(double _value)
{
  if (!(_value == _value))
    return 0;
  return int32_t(std::clamp(_value, -2147483647.0, 2147483647.0));
}
int32_t TransRound(double _value) { return TransInt(double(Round(std::clamp(_value, -4e9, 4e9)))); }
int32_t TransTrunc(double _value) { return TransInt(std::trunc(_value)); }
int32_t TransFloor(double _value) { return TransInt(std::floor(_value)); }

double TransCross(const TGIS_Point &_a, const TGIS_Point &_b, const TGIS_Point &_c)
{
  return (_b.X - _a.X) * (_c.Y - _a.Y) - (_b.Y - _a.Y) * (_c.X - _a.X);
}

int TransSign(double _value) { return _value > 0 ? 1 : (_value < 0 ? -1 : 0); }

// The smaller magnitude over the larger.
double TransRatio(double _a, double _b)
{
  const double a = std::abs(_a);
  const double b = std::abs(_b);
  const double larger = std::max(a, b);
  return larger > 0 ? std::min(a, b) / larger : 1;
}

// The direction of a vector in [0, 2 pi).
double TransAngle(double _x, double _y)
{
  if (_x == 0)
    return _y > 0 ? TransPi / 2 : 3 * TransPi / 2;
  double a = std::atan2(_y, _x);
  if (a < 0)
    a += 2 * TransPi;
  return a;
}

bool TransExtentIsFinite(const TGIS_Extent &_e)
{
  return std::isfinite(_e.XMin) && std::isfinite(_e.YMin) && std::isfinite(_e.XMax) && std::isfinite(_e.YMax);
}

TGIS_Extent TransIntersect(const TGIS_Extent &_a, const TGIS_Extent &_b)
{
  return TGIS_Extent{std::max(_a.XMin, _b.XMin), std::max(_a.YMin, _b.YMin), std::min(_a.XMax, _b.XMax),
                     std::min(_a.YMax, _b.YMax)};
}

// Lower bound moved down onto the coarse grid of _step cells from _origin (keeping at least half a
// step of margin), upper bound moved up by half a step or onto the end.
void TransSnapAxis(double &_min, double &_max, double _origin, double _end, double _cell, int32_t _step)
{
  if (!(_cell > 0))
    return;
  if (_min > _origin && TransTrunc((_min - _origin) / _cell) > 0) {
    const int32_t n = TransTrunc((_min - _origin) / (_step * _cell));
    if (n == 0) {
      _min = _origin;
    } else {
      const double d = _origin + n * _step * _cell;
      _min = TransTrunc((_min - d) / _cell) < 5 ? d - _step * _cell : d;
    }
  }
  if (_end > _max)
    _max = TransTrunc((_end - _max) / _cell) < 5 ? _end : _max + 5 * _cell;
}

} // namespace

// --- Bilinear weights --------------------------------------------------------------------------------

bool GisTransBilinear(double _sx, double _sy, int32_t _width, int32_t _height, bool _topDown, TGIS_TransWeights &_out)
{
  if (!std::isfinite(_sx) || !std::isfinite(_sy))
    return false;
  const int32_t column = TransRound(_sx);
  const int32_t roundedRow = TransRound(_sy);
  const int32_t row = _topDown ? _height - roundedRow - 1 : roundedRow;
  if (column < 0 || column >= _width || row < 0 || row >= _height)
    return false;
  const double ox = column - _sx;
  const double oy = _topDown ? _sy - roundedRow : roundedRow - _sy;
  // One axis: the neighbour on the side of the exact position and the two weights.
  const auto axis = [](int32_t _index, double _offset, int32_t _count, int32_t &_far, double &_nearW, double &_farW) {
    _far = _index;
    _nearW = 1;
    _farW = 0;
    if (_offset > 0 && _index - 1 >= 0) {
      _far = _index - 1;
      _nearW = 1 - _offset;
      _farW = _offset;
    } else if (_offset < 0 && _index + 1 < _count) {
      _far = _index + 1;
      _nearW = 1 + _offset;
      _farW = -_offset;
    }
  };
  int32_t farColumn = 0, farRow = 0;
  double nearX = 1, farX = 0, nearY = 1, farY = 0;
  axis(column, ox, _width, farColumn, nearX, farX);
  axis(row, oy, _height, farRow, nearY, farY);
  _out.Column = {column, farColumn, column, farColumn};
  _out.Row = {row, row, farRow, farRow};
  _out.Weight = {nearX * nearY, farX * nearY, nearX * farY, farX * farY};
  return true;
}

bool GisTransGridValue(const std::array<double, 4> &_weights, const std::array<float, 4> &_values, float &_result)
{
  constexpr float TransNoValue = -99999;
  std::array<double, 4> weight = _weights;
  double missing = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(_values[i] <= TransNoValue) || !(weight[i] > 0))
      continue;
    missing += weight[i];
    double others = 0;
    for (std::size_t k = 0; k < 4; ++k)
      if (k != i)
        others += weight[k];
    if (others > 0)
      for (std::size_t k = 0; k < 4; ++k)
        if (k != i)
          weight[k] += weight[k] * weight[i] / others;
    weight[i] = 0;
    if (missing > 0.5)
      return false;
  }
  double sum = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (weight[i] != 0)
      sum += weight[i] * _values[i];
  _result = float(sum);
  return true;
}

// --- Preparation -------------------------------------------------------------------------------------

void T_TransClass::Prepare(const TGIS_Extent &_extent, int32_t _width, int32_t _height)
{
  iowidth = 0;
  ioheight = 0;
  maxcol_out = _width - 1;
  maxrow_out = _height - 1;
  const TGIS_Extent e = player->Extent();
  const double ew = e.XMax - e.XMin;
  const double eh = e.YMax - e.YMin;
  if (!TransExtentIsFinite(e) || !(std::abs(ew) > std::abs(e.XMax) * 1e-15 + 1e-300) ||
      !(std::abs(eh) > std::abs(e.YMax) * 1e-15 + 1e-300) || ew < 0 || eh < 0)
    return;
  if (_width < 1 || _height < 1 || !TransExtentIsFinite(_extent))
    return;
  const TGIS_Extent pe = player->ProjectedExtent();
  if (player->FBitWidth <= 0 || player->FBitHeight <= 0 || player->baseCellWidth <= 0 ||
      player->baseCellHeight <= 0 || !TransExtentIsFinite(pe))
    return;
  TGIS_Viewer *viewer = player->Viewer();
  const bool convert =
    player->IsCSConversionNeeded() || baseRotation || (player->Transform() && player->Transform()->Active());
  const bool rotated = player->IsViewerRotated();
  double cm = 0;

  // How much the output reduces the source.
  const double sy = (pe.YMax - pe.YMin) / player->FBitHeight;
  const double sx = (pe.XMax - pe.XMin) / player->FBitWidth;
  double rx = 1, ry = 1;
  // How many output pixels an io pixel becomes where the output enlarges (1 where it reduces).
  double enlargeX = 1, enlargeY = 1;
  if (sx > 0 && sy > 0) {
    const double left = std::trunc((_extent.XMin - pe.XMin) / sx);
    const double top = std::trunc((pe.YMax - _extent.YMax) / sy);
    const double right = double(Round((_extent.XMax - pe.XMin) / sx + 0.4999));
    const double bottom = double(Round((pe.YMax - _extent.YMin) / sy + 0.4999));
    if (right - left > 0) {
      rx = std::min(1.0, _width / (right - left));
      enlargeX = std::clamp(_width / (right - left), 1.0, 64.0);
    }
    if (bottom - top > 0) {
      ry = std::min(1.0, _height / (bottom - top));
      enlargeY = std::clamp(_height / (bottom - top), 1.0, 64.0);
    }
  }

  r_p_extent = _extent;
  const TGIS_Extent x2 =
    rotated ? TransIntersect(viewer->UnrotatedExtent(_extent), player->baseProjectedExtent) : _extent;
  if (convert) {
    ur_up_extent = MapToLayerExtent(x2);
    if (!TransExtentIsFinite(ur_up_extent) || !(ur_up_extent.XMin <= ur_up_extent.XMax))
      return;
    // A layer in degrees in a map whose projection turns about another meridian: the source
    // beyond half a turn from that meridian would wrap across the map.
    if (auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(viewer ? viewer->CS() : nullptr)) {
      TGIS_CSProjAbstract *projection = projected->Projection();
      const double meridian = projection ? projection->CentralMeridian() : 0;
      if (std::isfinite(meridian) && meridian != 0 && std::abs(e.XMin) <= 189 && std::abs(e.XMax) <= 189)
        cm = meridian * 180 / TransPi;
    }
    const double gx = (ur_up_extent.XMax - ur_up_extent.XMin) / 10;
    const double gy = (ur_up_extent.YMax - ur_up_extent.YMin) / 10;
    ur_up_extent = TGIS_Extent{ur_up_extent.XMin - gx, ur_up_extent.YMin - gy, ur_up_extent.XMax + gx,
                               ur_up_extent.YMax + gy};
    if (cm != 0) {
      ur_up_extent.XMin = std::max(ur_up_extent.XMin, cm - 180);
      ur_up_extent.XMax = std::min(ur_up_extent.XMax, cm + 180);
    }
    ur_up_extent = TransIntersect(ur_up_extent, e);
    if (player->Transform() && player->Transform()->Active()) {
      // The polynomial may bend the rectangle: grow it until its image covers the request.
      for (int step = 0; step < 10; ++step) {
        const TGIS_Extent p = LayerToMapExtent(ur_up_extent);
        const double left = std::max(0.0, p.XMin - _extent.XMin);
        const double right = std::max(0.0, _extent.XMax - p.XMax);
        const double bottom = std::max(0.0, p.YMin - _extent.YMin);
        const double top = std::max(0.0, _extent.YMax - p.YMax);
        const double cellX = ew / player->baseCellWidth;
        const double cellY = eh / player->baseCellHeight;
        if (left == 0 && right == 0 && bottom == 0 && top == 0) {
          ur_up_extent = TGIS_Extent{ur_up_extent.XMin - 100 * cellX, ur_up_extent.YMin - 100 * cellY,
                                     ur_up_extent.XMax + 100 * cellX, ur_up_extent.YMax + 100 * cellY};
          break;
        }
        if (!TransExtentIsFinite(p))
          break;
        const double u = ur_up_extent.XMax - ur_up_extent.XMin;
        const double v = ur_up_extent.YMax - ur_up_extent.YMin;
        const double wx = _extent.XMax - _extent.XMin;
        const double wy = _extent.YMax - _extent.YMin;
        const auto grow = [](double _gap, double _size, double _span) {
          return _span > 0 ? _gap * _size / _span : 0.0;
        };
        ur_up_extent.XMin -= grow(left, u, wx - right);
        ur_up_extent.XMax += grow(right, u, wx - left);
        ur_up_extent.YMin -= grow(bottom, v, wy - top);
        ur_up_extent.YMax += grow(top, v, wy - bottom);
      }
      ur_up_extent = TransIntersect(ur_up_extent, e);
    }
  } else {
    // Only the raster's own area can be read.
    ur_up_extent = TransIntersect(x2, e);
  }
  if (!TransExtentIsFinite(ur_up_extent) || !(ur_up_extent.XMin < ur_up_extent.XMax) ||
      !(ur_up_extent.YMin < ur_up_extent.YMax))
    return;

  // The read part snapped to a coarse grid, so that nearby requests read alike, then out to whole
  // source pixels, so that the io image's pixels are the source's own.
  const double cw = ew / player->baseCellWidth;
  const double ch = eh / player->baseCellHeight;
  TransSnapAxis(ur_up_extent.XMin, ur_up_extent.XMax, e.XMin, e.XMax, cw, 10);
  TransSnapAxis(ur_up_extent.YMin, ur_up_extent.YMax, e.YMin, e.YMax, ch, 3);
  constexpr double Slack = 1e-9;
  int32_t colFirst = std::clamp(TransFloor((ur_up_extent.XMin - e.XMin) / cw + Slack), 0, player->baseCellWidth);
  int32_t colEnd =
    std::clamp(TransInt(std::ceil((ur_up_extent.XMax - e.XMin) / cw - Slack)), 0, player->baseCellWidth);
  const int32_t rowFirst = std::clamp(TransFloor((e.YMax - ur_up_extent.YMax) / ch + Slack), 0, player->baseCellHeight);
  const int32_t rowEnd =
    std::clamp(TransInt(std::ceil((e.YMax - ur_up_extent.YMin) / ch - Slack)), 0, player->baseCellHeight);
  if (cm != 0) {
    // The snapping must not reach back beyond half a turn from the central meridian.
    colFirst = std::max(colFirst, TransInt(std::ceil((cm - 180 - e.XMin) / cw - Slack)));
    colEnd = std::min(colEnd, TransFloor((cm + 180 - e.XMin) / cw + Slack));
  }
  if (colEnd <= colFirst || rowEnd <= rowFirst)
    return;
  ur_up_extent = TGIS_Extent{e.XMin + colFirst * cw, e.YMax - rowEnd * ch, e.XMin + colEnd * cw, e.YMax - rowFirst * ch};
  in_img_rect = TRect{colFirst, rowFirst, colEnd - 1, rowEnd - 1};

  pw = (_extent.XMax - _extent.XMin) / _width;
  ph = (_extent.YMax - _extent.YMin) / _height;
  if (!(pw > 0) || !(ph > 0))
    return;
  // Output pixels are numbered from the request's lower-left corner, rows upwards; a pixel stands
  // for its centre, as an io pixel does.
  dxx = _extent.XMin;
  dyy = _extent.YMin;
  ix = 0;
  iy = 0;

  // The reduction judged from the projected extent misleads where the map shows only part of the
  // raster's span (a central meridian's cut): the box of the part read decides too, the less
  // reducing of the two winning.
  {
    TGIS_Extent box = convert ? TransIntersect(LayerToMapExtent(ur_up_extent), player->baseProjectedExtent) : ur_up_extent;
    if (rotated)
      box = viewer->RotatedExtent(box);
    box = TransIntersect(box, _extent);
    const double boxColumns = (box.XMax - box.XMin) / pw;
    const double boxRows = (box.YMax - box.YMin) / ph;
    if (std::isfinite(boxColumns) && boxColumns > 0) {
      rx = std::max(rx, std::min(1.0, boxColumns / (colEnd - colFirst)));
      enlargeX = std::max(enlargeX, std::clamp(boxColumns / (colEnd - colFirst), 1.0, 64.0));
    }
    if (std::isfinite(boxRows) && boxRows > 0) {
      ry = std::max(ry, std::min(1.0, boxRows / (rowEnd - rowFirst)));
      enlargeY = std::max(enlargeY, std::clamp(boxRows / (rowEnd - rowFirst), 1.0, 64.0));
    }
  }
  const double u = ur_up_extent.XMax - ur_up_extent.XMin;
  const double v = ur_up_extent.YMax - ur_up_extent.YMin;
  // An io image never larger than the source part it is read from nor than the memory allows.
  const int32_t ioW = std::max(1, TransRound((colEnd - colFirst) * rx));
  const int32_t ioH = std::max(1, TransRound((rowEnd - rowFirst) * ry));
  if (int64_t(ioW) * ioH > (int64_t(1) << 28))
    return;
  // Cells of about 10 x 3 io pixels; where the output enlarges, of about 10 x 3 output pixels, so
  // that the straight triangles stay as close to the projection.
  pcols_max = TransRound(ioW * enlargeX / 10.0);
  prows_max = TransRound(ioH * enlargeY / 3.0);
  cy = v / (prows_max + 1);
  cx = u / (pcols_max + 1);
  iowidth = ioW;
  ioheight = ioH;
  h = v / ioheight;
  w = u / iowidth;
  w4b_in = (3 * iowidth + 3) / 4 * 4;

  // The overview level that serves the io width, chosen without disturbing the drawing's window.
  const TRect keptWork = player->workSrcRect;
  player->extZoom = player->GetZoomFactor(iowidth, in_img_rect.Right - in_img_rect.Left + 1);
  player->workSrcRect = keptWork;
  if (player->extZoom < 1) {
    const double z = player->extZoom;
    const bool lastColumn = in_img_rect.Right + 1 == player->baseCellWidth;
    in_img_rect = TRect{TransTrunc(in_img_rect.Left * z), TransTrunc(in_img_rect.Top * z),
                        lastColumn ? TransTrunc(in_img_rect.Right * z) : TransRound(in_img_rect.Right * z),
                        TransRound(in_img_rect.Bottom * z)};
  }
  in_img_rect.Right = std::min(in_img_rect.Right, player->baseCellWidth - 1);
  in_img_rect.Bottom = std::min(in_img_rect.Bottom, player->baseCellHeight - 1);
  in_img_rect.Left = std::max(in_img_rect.Left, 0);
  in_img_rect.Top = std::max(in_img_rect.Top, 0);

  const auto larger = [](double _a, double _b) { return std::max(std::abs(_a), std::abs(_b)); };
  const double m = std::max({larger(r_p_extent.XMin, r_p_extent.XMax), larger(r_p_extent.YMin, r_p_extent.YMax),
                             larger(ur_up_extent.XMin, ur_up_extent.XMax), larger(ur_up_extent.YMin, ur_up_extent.YMax)});
  const int32_t k = m > 0 ? std::max(1, TransTrunc(std::log10(m))) : 1;
  veryClose = std::pow(10.0, k) * 1e-12;
}

// --- Cells -------------------------------------------------------------------------------------------

void T_TransClass::ForEachCellPixel(const std::function<void(int32_t, int32_t, const TGIS_Point &)> &_pixel)
{
  if (iowidth <= 0 || ioheight <= 0)
    return;
  const TGIS_Extent &u = ur_up_extent;
  for (int32_t j = 0; j <= prows_max; ++j)
    for (int32_t k = 0; k <= pcols_max; ++k) {
      // Neighbouring cells share their edges exactly (the same sums give the same corners), and
      // output pixels are placed exactly, so no seam stays between cells without an overlap; an
      // overlap would let a cell's own approximation overwrite its neighbour's.
      const double x0 = u.XMin + k * cx;
      const double y0 = u.YMin + j * cy;
      const double y1 = j == prows_max ? u.YMax : std::min(u.YMin + (j + 1) * cy, u.YMax);
      const double x1 = k == pcols_max ? u.XMax : std::min(u.XMin + (k + 1) * cx, u.XMax);
      if (!PrepareCell(T_PointSet{TGIS_Point{x0, y0}, TGIS_Point{x0, y1}, TGIS_Point{x1, y1}, TGIS_Point{x1, y0}}))
        continue;
      TGIS_Point source;
      for (int32_t r = row_start; r <= row_stop; ++r)
        for (int32_t c = col_start; c <= col_stop; ++c)
          if (MapPixel(TGIS_Point{double(c - col_start), double(r - row_start)}, source))
            _pixel(c, r, source);
    }
}

bool T_TransClass::PrepareCell(const T_PointSet &_corners)
{
  inPoints = _corners;
  for (std::size_t i = 0; i < 4; ++i) {
    trPoints[i] = ProjectPoint(inPoints[i]);
    if (RangeError)
      return false;
  }
  if (!SplitCell())
    return false;
  double minX = trPoints[0].X, maxX = minX, minY = trPoints[0].Y, maxY = minY;
  for (const TGIS_Point &p : trPoints) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  if (!(minX < r_p_extent.XMax && minY < r_p_extent.YMax && maxX > r_p_extent.XMin && maxY > r_p_extent.YMin))
    return false;
  if (!(pw > 0) || !(ph > 0))
    return false;
  // The cell's corners in output pixels (pixel k's centre at k + 0.5) and the pixels it may cover.
  const double left = (minX - dxx) / pw, right = (maxX - dxx) / pw;
  const double bottom = (minY - dyy) / ph, top = (maxY - dyy) / ph;
  const int32_t colStart = TransFloor(std::max(left, -1.0));
  const int32_t colStop = TransInt(std::ceil(std::min(right, maxcol_out + 1.0)));
  const int32_t rowStart = TransFloor(std::max(bottom, -1.0));
  const int32_t rowStop = TransInt(std::ceil(std::min(top, maxrow_out + 1.0)));
  lpw = pw;
  lph = ph;
  if ((maxX - minX) / pw < 1e-7 || (maxY - minY) / ph < 1e-7)
    return false;
  row_start = std::clamp(rowStart, 0, std::max(maxrow_out, 0));
  row_stop = std::clamp(rowStop, 0, std::max(maxrow_out, 0));
  col_start = std::clamp(colStart, 0, std::max(maxcol_out, 0));
  col_stop = std::clamp(colStop, 0, std::max(maxcol_out, 0));
  for (TGIS_Point &p : inPoints)
    p = TGIS_Point{(p.X - ur_up_extent.XMin) / w - 0.5, (p.Y - ur_up_extent.YMin) / h - 0.5};
  for (TGIS_Point &p : trPoints)
    p = TGIS_Point{(p.X - dxx) / pw - 0.5 - col_start, (p.Y - dyy) / ph - 0.5 - row_start};
  BuildMatrices();
  return true;
}

bool T_TransClass::SplitCell()
{
  const auto clockwiseAreas = [this](double &_d1, double &_d2) {
    _d1 = -TransCross(trPoints[0], trPoints[1], trPoints[2]);
    _d2 = -TransCross(trPoints[2], trPoints[3], trPoints[0]);
  };
  double d1 = 0, d2 = 0;
  clockwiseAreas(d1, d2);
  int split = 0;
  double r = 0;
  if (d1 > 0 && d2 > 0) {
    r = TransRatio(d1, d2);
  } else if (d1 < 0 && d2 < 0) {
    r = TransRatio(d1, d2);
    split = 3;
  } else {
    std::array<bool, 4> consistent{};
    bool any = false;
    for (std::size_t i = 0; i < 4; ++i) {
      consistent[i] = IsCornerConsistent(inPoints[i], trPoints[i]);
      any = any || consistent[i];
    }
    if (!any)
      return false;
    // The neighbours each corner is repaired from, in order of preference.
    static constexpr int32_t RepairFrom[4][3] = {{3, 1, 2}, {2, 0, 3}, {1, 3, 0}, {0, 2, 1}};
    for (int32_t i = 0; i < 4; ++i) {
      if (consistent[std::size_t(i)])
        continue;
      for (int32_t from : RepairFrom[i])
        if (consistent[std::size_t(from)]) {
          RepairCorner(i, from);
          break;
        }
    }
    clockwiseAreas(d1, d2);
    r = (d1 <= veryClose || d2 <= veryClose) ? -1 : TransRatio(d1, d2);
  }
  if (1 - r > veryClose) {
    const double e1 = -TransCross(trPoints[1], trPoints[2], trPoints[3]);
    const double e2 = -TransCross(trPoints[3], trPoints[0], trPoints[1]);
    if (e1 <= 0 || e2 <= 0)
      return false;
    if (r < TransRatio(e1, e2))
      split = 1;
  }
  switch (split) {
  case 1:
    cwPart = {1, 3, 0};
    ccwPart = {1, 3, 2};
    break;
  case 3:
    cwPart = {0, 2, 1};
    ccwPart = {0, 2, 3};
    break;
  default:
    cwPart = {0, 2, 3};
    ccwPart = {0, 2, 1};
  }
  return true;
}

bool T_TransClass::IsCornerConsistent(const TGIS_Point &_source, const TGIS_Point &_projected)
{
  const TGIS_Point a{0, 0};
  const TGIS_Point b{0, 1};
  const TGIS_Point a2 = ProjectPoint(a);
  const TGIS_Point b2 = ProjectPoint(b);
  return TransSign(TransCross(a, b, _source)) == TransSign(TransCross(a2, b2, _projected));
}

void T_TransClass::RepairCorner(int32_t _i, int32_t _j)
{
  const TGIS_Point from = inPoints[std::size_t(_i)];
  const TGIS_Point step{(inPoints[std::size_t(_j)].X - from.X) / 20, (inPoints[std::size_t(_j)].Y - from.Y) / 20};
  for (int n = 1; n <= 20; ++n) {
    const TGIS_Point p{from.X + n * step.X, from.Y + n * step.Y};
    const TGIS_Point q = ProjectPoint(p);
    if (RangeError)
      continue;
    if (IsCornerConsistent(p, q)) {
      trPoints[std::size_t(_i)] = q;
      return;
    }
  }
}

void T_TransClass::BuildMatrices()
{
  const std::size_t e = std::size_t(cwPart[0]);
  const std::size_t f = std::size_t(cwPart[1]);
  mpi = inPoints[e];
  mpt = trPoints[e];
  const TGIS_Point s0{inPoints[f].X - mpi.X, inPoints[f].Y - mpi.Y};
  const TGIS_Point t0{trPoints[f].X - mpt.X, trPoints[f].Y - mpt.Y};
  const double c = TransAngle(s0.X, s0.Y);
  const double d = TransAngle(t0.X, t0.Y);
  const double cc = std::cos(c), sc = std::sin(c), cd = std::cos(d), sd = std::sin(d);
  const double along = t0.X * cd + t0.Y * sd;
  scX = along != 0 ? (s0.X * cc + s0.Y * sc) / along : 1;
  const auto matrix = [&](std::size_t _g, double &_scY, double &_shX, T_TransMatrix &_m) {
    const TGIS_Point s{inPoints[_g].X - mpi.X, inPoints[_g].Y - mpi.Y};
    const TGIS_Point t{trPoints[_g].X - mpt.X, trPoints[_g].Y - mpt.Y};
    const double sa = s.X * cc + s.Y * sc;
    const double sp = s.Y * cc - s.X * sc;
    const double ta = t.X * cd + t.Y * sd;
    const double tp = t.Y * cd - t.X * sd;
    _scY = std::abs(tp) > veryClose ? sp / tp : 1;
    _shX = std::abs(sp) > veryClose ? (sa - ta * scX) / sp : 0;
    if (std::abs(_shX) <= veryClose)
      _shX = 0;
    // R(c) x H x D x R(-d): H x D = ((scX, shX scY), (0, scY)).
    const double hd00 = scX, hd01 = _shX * _scY, hd11 = _scY;
    // (H x D) x R(-d), R(-d) = ((cd, sd), (-sd, cd)).
    const double a00 = hd00 * cd - hd01 * sd;
    const double a01 = hd00 * sd + hd01 * cd;
    const double a10 = -hd11 * sd;
    const double a11 = hd11 * cd;
    // R(c) x that, R(c) = ((cc, -sc), (sc, cc)).
    _m = {cc * a00 - sc * a10, cc * a01 - sc * a11, sc * a00 + cc * a10, sc * a01 + cc * a11};
    for (double &v : _m)
      if (std::abs(v) < veryClose)
        v = 0;
  };
  matrix(std::size_t(cwPart[2]), cw_scY, cw_shX, cwTrMatrix);
  matrix(std::size_t(ccwPart[2]), ccw_scY, ccw_shX, ccwTrMatrix);
}

bool T_TransClass::MapPixel(const TGIS_Point &_pixel, TGIS_Point &_source) const
{
  const auto inside = [&](const T_IndexSet &_part, int _sign) {
    const TGIS_Point &a = trPoints[std::size_t(_part[0])];
    const TGIS_Point &b = trPoints[std::size_t(_part[1])];
    const TGIS_Point &c = trPoints[std::size_t(_part[2])];
    const double k1 = TransCross(a, b, _pixel), k2 = TransCross(b, c, _pixel), k3 = TransCross(c, a, _pixel);
    return _sign > 0 ? (k1 >= 0 && k2 >= 0 && k3 >= 0) : (k1 <= 0 && k2 <= 0 && k3 <= 0);
  };
  const T_TransMatrix *m = nullptr;
  if (inside(ccwPart, 1))
    m = &ccwTrMatrix;
  else if (inside(cwPart, -1))
    m = &cwTrMatrix;
  else
    return false;
  const double dx = _pixel.X - mpt.X;
  const double dy = _pixel.Y - mpt.Y;
  _source = TGIS_Point{mpi.X + (*m)[0] * dx + (*m)[1] * dy, mpi.Y + (*m)[2] * dx + (*m)[3] * dy};
  return true;
}
