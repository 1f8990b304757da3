#pragma once

#include "gis/core/GisGridTypes.h"
#include "gis/core/GisTypes.h"
#include "platform/gdi/GdiTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QImage;
class TBitmap;
class TGIS_LayerPixel;
class TGIS_ShapePolygon;

struct TGIS_TransWeights;

// The transformation grid: resamples a raster layer into an output image, grid or bitmap when its
// pixels cannot be copied by a plain scale (another coordinate system, a rotated view or world
// file, a rectifying transform, a cutting polygon). A coarse grid of cells of about 10 x 3 source
// pixels is laid over the part of the raster that the request needs; only the cells' corners are
// projected exactly, each projected cell is split into two triangles and the output pixels of each
// triangle are mapped back into the source through an affine map, with bilinear weights.
//
// Output pixels are numbered from the request's lower-left corner (rows upwards) and stand for
// their centres, as io pixels do; a cell's pixels are placed exactly, so that cells meet without
// seams. One object serves one request; the layer is borrowed. Making one for a layer with a base
// rotation sets the layer's rotation centre to the first pixel's centre (the extent's upper-left
// corner moved in by half a cell), unless the world file gave it.
class T_TransClass
{
public:
  using T_PointSet = std::array<TGIS_Point, 4>;
  using T_IndexSet = std::array<int32_t, 3>;
  // 2 x 2, row by row.
  using T_TransMatrix = std::array<double, 4>;

  explicit T_TransClass(TGIS_LayerPixel *_layer);
  ~T_TransClass();
  T_TransClass(const T_TransClass &) = delete;
  T_TransClass &operator=(const T_TransClass &) = delete;

  // Layer coordinates to map coordinates: base rotation, then the layer's Project (transform,
  // coordinate systems, view rotation). RangeError tells whether the result left +-1e30 or is not
  // a number.
  TGIS_Point ProjectPoint(const TGIS_Point &_ptg);
  // An extent of the layer in the viewer's system (without the view rotation); without a viewer
  // the layer's own extent. A failed conversion gives the extent unconverted.
  TGIS_Extent LayerToMapExtent(const TGIS_Extent &_extent) const;
  // An extent of the viewer's system in the layer's own coordinates.
  TGIS_Extent MapToLayerExtent(const TGIS_Extent &_extent) const;

  // --- Outputs (GisPixelTransOutputs.cpp) ---------------------------------------------------------
  // _rows x _cols cells (rows first, top row first) covering the map extent; cells no source pixel
  // reaches, and those with more than half of their weight on no-value cells, keep their content.
  void TransformGrid(TGIS_GridArray &_grid, const TGIS_Extent &_extent, int32_t _cols, int32_t _rows);
  // A bottom-up 24-bit buffer (rows padded to 4 bytes) of _width x _height pixels for the map
  // extent, cleared to black first. With _prepared false the layer's FormatPrepare runs on the
  // source rectangle first. True when the source was complete (and when there was nothing to read).
  bool TransformToBuffer(uint8_t *_buffer, const TGIS_Extent &_extent, bool _prepared, int32_t _height,
                         int32_t _width);
  // As TransformToBuffer without clearing; also fills the layer's alpha buffer (_width x _height,
  // rows from the bottom), starting fully transparent, with interpolated alpha.
  bool TransformToBufferAlpha(uint8_t *_buffer, const TGIS_Extent &_extent, bool _prepared, int32_t _height,
                              int32_t _width);
  // A 24-bit bitmap (top-down) of _width x _height for the map extent; it is not cleared. The
  // layer's alpha buffer, when it has one, gets the alpha of each written pixel's nearest source.
  void TransformToBitmap(TBitmap &_bitmap, const TGIS_Extent &_extent, int32_t _width, int32_t _height);

  // --- Steps, public for the checks of the cell geometry (GisPixelTransGrid.cpp) ------------------
  // Sets up a request: the layer-space extent read, the io image's size, the cell grid and the
  // output numbering. Leaves the io size 0 when there is nothing to produce.
  void Prepare(const TGIS_Extent &_extent, int32_t _width, int32_t _height);
  // Projects the corners (layer units) of a cell, splits it, finds its output pixel range and
  // builds its two matrices; false when the cell is to be left out.
  bool PrepareCell(const T_PointSet &_corners);
  // Orders the projected cell into two triangles (trPoints in map or pixel units); false when the
  // cell cannot be drawn. Folded cells have their inconsistent corners repaired first.
  bool SplitCell();
  // The projected corner lies on the same side of the image of the line x = 0 as the corner does
  // of that line.
  bool IsCornerConsistent(const TGIS_Point &_source, const TGIS_Point &_projected);
  // Moves corner _i towards corner _j in twentieths until its projection is consistent.
  void RepairCorner(int32_t _i, int32_t _j);
  // The affine maps of both triangles from cell-box pixels into io pixels.
  void BuildMatrices();
  // The io point of a cell-box pixel; false outside both triangles. Points on the shared diagonal
  // belong to the counter-clockwise triangle.
  bool MapPixel(const TGIS_Point &_pixel, TGIS_Point &_source) const;
  // Runs the cell grid: each output pixel (column, row from the bottom) that a cell maps, with its
  // point in io pixels (pixel k's centre at k, rows upwards).
  void ForEachCellPixel(const std::function<void(int32_t, int32_t, const TGIS_Point &)> &_pixel);
  // Each output pixel (column, row from the bottom) within _width x _height and the cut that a
  // cell maps inside the band read, with the weights of its four source pixels.
  void ForEachOutputPixel(int32_t _width, int32_t _height, bool _topDown,
                          const std::function<void(int32_t, int32_t, const TGIS_TransWeights &)> &_pixel);
  // Rasterises the cutting polygon for an output of _width x _height covering _extent.
  void BuildCutMask(const TGIS_Extent &_extent, int32_t _width, int32_t _height);
  // The black first or last column, first or last row of a bottom-up buffer filled from their
  // neighbours, decided by probes.
  static void FillEdges(uint8_t *_buffer, int32_t _width, int32_t _height);

  bool RangeError = false;

  // How many objects the process has made: the projected extent is computed only when something
  // changed, which this lets a check observe.
  static int64_t InstancesMade();

  // --- Request and cell state, read by the checks --------------------------------------------------
  RGBQUAD internalTransparentColor{0, 0, 0, 0};
  TGIS_Point mpi{0, 0};
  TGIS_Point mpt{0, 0};
  double scX = 1;
  double ccw_scY = 1, cw_scY = 1;
  double ccw_shX = 0, cw_shX = 0;
  double veryClose = 1e-11;
  T_PointSet inPoints{};
  T_PointSet trPoints{};
  T_IndexSet cwPart{0, 2, 3};
  T_IndexSet ccwPart{0, 2, 1};
  T_TransMatrix cwTrMatrix{1, 0, 0, 1};
  T_TransMatrix ccwTrMatrix{1, 0, 0, 1};
  TRect in_img_rect{0, 0, 0, 0};
  int32_t iowidth = 0;
  int32_t ioheight = 0;
  int32_t prows_max = 0;
  int32_t pcols_max = 0;
  double cx = 0, cy = 0;
  TGIS_Extent ur_up_extent{0, 0, 0, 0};
  double w = 0, h = 0;
  TGIS_Extent r_p_extent{0, 0, 0, 0};
  double pw = 0, ph = 0;
  double dxx = 0, dyy = 0;
  int32_t maxrow_out = 0;
  int32_t maxcol_out = 0;
  double lpw = 0, lph = 0;
  int32_t ix = 0, iy = 0;
  int32_t w4b_in = 0, w4b_out = 0;
  int32_t row_start = 0, row_stop = 0, col_start = 0, col_stop = 0;
  int32_t black_idx = 0;
  // The cutting mask (8-bit, rows counted from the bottom) of the current request, if any.
  const QImage *CutMask() const { return cutbmp.get(); }

private:
  // The cutting mask lets the pixel (column, row from the bottom) through.
  bool insideCut(int32_t _column, int32_t _row) const;

  TGIS_LayerPixel *player;
  bool baseRotation;
  TGIS_ShapePolygon *cutpolygon = nullptr;
  std::unique_ptr<QImage> cutbmp;
};

// The four bilinear neighbours of a mapped io point: indexes and weights in the order near/near,
// far column/near row, near column/far row, far/far. Rows of a bottom-up io image count upwards
// (_topDown false) or, of a top-down one, downwards.
struct TGIS_TransWeights
{
  std::array<int32_t, 4> Column{};
  std::array<int32_t, 4> Row{};
  std::array<double, 4> Weight{};
};
// False when the nearest io pixel lies outside the io image.
bool GisTransBilinear(double _sx, double _sy, int32_t _width, int32_t _height, bool _topDown, TGIS_TransWeights &_out);
// The weighted value of four grid cells with no-value cells (-99999 or less) having their weight
// shared out to the others; false when more than half of the weight lies on no-value cells.
bool GisTransGridValue(const std::array<double, 4> &_weights, const std::array<float, 4> &_values, float &_result);
