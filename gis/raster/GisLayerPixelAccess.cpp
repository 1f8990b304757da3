// A raster's content for programs: in-memory rasters and grids built empty or imported from
// another pixel layer, bitmaps and grids written into them, and bitmaps and grids read for a map
// extent (through the transformation grid when drawing needs it).

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisPixelTransClass.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisViewer.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

#include <cmath>
#include <limits>

namespace {

// nearbyint follows the current rounding mode; in the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t AccessRound(double _value) { return int32_t(std::nearbyint(_value)); }

// Strict comparisons, so an inverted extent, one collapsed to a line or a point, and one with a
// NaN side all count as having no area.
bool AccessHasArea(const TGIS_Extent &_extent) { return _extent.XMin < _extent.XMax && _extent.YMin < _extent.YMax; }

// Overlapping with some area: extents that only touch at an edge do not count.
bool AccessOverlaps(const TGIS_Extent &_a, const TGIS_Extent &_b)
{
  return _a.XMin < _b.XMax && _a.XMax > _b.XMin && _a.YMin < _b.YMax && _a.YMax > _b.YMin;
}

bool AccessIntersectionHasArea(const TGIS_Extent &_a, const TGIS_Extent &_b)
{
  return AccessHasArea(GisExtentIntersection(_a, _b));
}

} // namespace

// --- Building and importing --------------------------------------------------------------------

void TGIS_LayerPixel::Build(const QString &, const TGIS_Extent &_extent, uint32_t _width, uint32_t _height, bool _grid,
                            int32_t)
{
  if (_width == 0 || !AccessHasArea(_extent))
    return;
  const int32_t width = int32_t(_width);
  scaleX = (_extent.XMax - _extent.XMin) / width;
  // Without a height the rows take the column size as theirs: an extent of 100 x 50 with 200
  // columns has cells of 0.5, which gives 100 rows. A very flat extent can round to 0 rows, and
  // then nothing is built.
  const int32_t rows = _height != 0 ? int32_t(_height) : AccessRound((_extent.YMax - _extent.YMin) / scaleX);
  if (rows <= 0)
    return;
  // Negative as in a world file, because row numbers grow downwards while Y grows upwards; 100
  // rows over a height of 50 give -0.5.
  scaleY = -(_extent.YMax - _extent.YMin) / rows;
  if (_grid) {
    FIsNativeGridImage = true;
    FIsGridImage = true;
    FNoDataValue = GIS_GRID_NOVALUE;
    MarkBlackTransparent();
    // Rows first: impGrid[row][column]. Every cell starts as no-data, so the grid reads as empty
    // until values are written.
    impGrid.assign(std::size_t(rows), TGIS_SingleArray(std::size_t(width), FNoDataValue));
  } else {
    // BGR888 keeps blue first in memory, the byte order of the triplets that line readers deliver.
    impBmp = std::make_unique<QImage>(width, rows, QImage::Format_BGR888);
    impBmp->fill(Qt::black);
  }
  // Named with its class, so this class's own SetExtent override does not run; the scale and the
  // projected extent are set by hand here instead.
  TGIS_LayerAbstract::SetExtent(_extent);
  SetProjectedExtent(_extent);
  baseProjectedExtent = _extent;
  FBitWidth = FCellWidth = baseCellWidth = width;
  intLineWidth = 3 * width;
  realBitCount = 24;
  FBitHeight = FCellHeight = baseCellHeight = rows;
  // The row length padded up to 4 bytes, while intLineWidth stays unpadded: 5 columns give an
  // intLineWidth of 15 and a realLineWidth of 16.
  realLineWidth = (3 * width + 3) / 4 * 4;
  // The qualified call bypasses virtual dispatch, so rows come from the in-memory picture or grid
  // even if a derived format overrides ReadBitmapLine. The reader captures this and must not
  // outlive the layer.
  getLineFunc = [this](uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) {
    return TGIS_LayerPixel::ReadBitmapLine(_buffer, _linenr, _start, _bytes);
  };
}

void TGIS_LayerPixel::ImportLayer(TGIS_LayerPixel *_layer, const TGIS_Extent &_extent, uint32_t _width,
                                  uint32_t _height)
{
  const double extentWidth = _extent.XMax - _extent.XMin;
  const double extentHeight = _extent.YMax - _extent.YMin;
  if (!_layer || extentWidth == 0 || extentHeight == 0)
    return;
  int32_t width = int32_t(_width);
  // A missing width follows the given height through the extent's aspect, or else the source's
  // cell size. For an extent of 200 x 100, a height of 50 gives 100 columns; with no size at all,
  // source cells 0.5 wide give 400.
  if (width == 0)
    width = _height != 0 ? AccessRound(extentWidth / extentHeight * _height)
                         : (_layer->scaleX != 0 ? AccessRound(extentWidth / _layer->scaleX) : 0);
  int32_t height = int32_t(_height);
  // Tests the requested _width, not the width derived above. With both sizes 0 the height thus
  // comes from the source's own scaleY, and cells that are not square keep their shape; abs is
  // needed because scaleY is normally negative.
  if (height == 0)
    height = _width != 0 ? AccessRound(std::abs(extentHeight / extentWidth * _width))
                         : (_layer->scaleY != 0 ? AccessRound(std::abs(extentHeight / _layer->scaleY)) : 0);
  if (width <= 0 || height <= 0)
    return;

  internalTransparentColor = _layer->internalTransparentColor;
  // A source colour with rgbReserved 0 counts as not set and is replaced by black with rgbReserved
  // 1. The resulting colour is also the background of the imported picture.
  if (internalTransparentColor.rgbReserved == 0)
    internalTransparentColor = RGBQUAD{0, 0, 0, 1};

  // Values are kept for native grids, and for images used as grids whose bands or depth would not
  // fit a 24-bit picture. Everything else is imported as a drawn picture.
  const bool asValues = _layer->FIsNativeGridImage ||
                        (_layer->FIsGridImage && (_layer->FBandsCount > 3 || _layer->is48BitsPerPixel));
  if (asValues) {
    FNoDataValue = GIS_GRID_NOVALUE;
    MarkBlackTransparent();
    impBmp.reset();
    impGrid.assign(std::size_t(height), TGIS_SingleArray(std::size_t(width), FNoDataValue));
    _layer->Alive();
    // The result is not needed: when a source drawn through the transformation grid does not meet
    // the extent, GetGrid returns before writing and the cells keep the no-data value assigned
    // above.
    _layer->GetGrid(_extent, impGrid);
    FIsNativeGridImage = true;
  } else {
    impGrid.clear();
    impBmp = std::make_unique<QImage>(width, height, QImage::Format_BGR888);
    // Direct drawing leaves pixels outside the source raster as they were, so this fill is what
    // shows there.
    impBmp->fill(QColor(internalTransparentColor.rgbRed, internalTransparentColor.rgbGreen,
                        internalTransparentColor.rgbBlue));
    _layer->Alive();
    // The source's alpha pointer is redirected to this layer's impAlpha, one byte a pixel, for the
    // one drawing call. It has to be put back on both the normal and the exception path, or the
    // source would keep pointing into another layer's memory.
    uint8_t *sourceAlpha = _layer->alphaBuffer;
    if (_layer->isPartialTransparent || _layer->defaultPartialTransparent) {
      isPartialTransparent = _layer->isPartialTransparent;
      defaultPartialTransparent = _layer->defaultPartialTransparent;
      impAlpha.assign(std::size_t(width) * std::size_t(height), 0);
      _layer->alphaBuffer = impAlpha.data();
    }
    TBitmap bitmap(width, height, pf24bit);
    // The drawing starts from the filled picture, so the background survives wherever nothing is
    // drawn.
    bitmap.Assign(*impBmp);
    try {
      _layer->GetBitmapInternal(_extent, bitmap);
    } catch (...) {
      _layer->alphaBuffer = sourceAlpha;
      throw;
    }
    _layer->alphaBuffer = sourceAlpha;
    *impBmp = bitmap.Image().convertToFormat(QImage::Format_BGR888);
  }

  FBitWidth = FCellWidth = baseCellWidth = width;
  intLineWidth = 3 * width;
  FBitHeight = FCellHeight = baseCellHeight = height;
  SetExtent(_extent);
  Params()->Assign(_layer->Params());
  // Has to follow Assign, which brings in the source's style; the no-data value must be the one
  // this layer's cells actually hold.
  PixelParams()->SetGridNoValue(FNoDataValue);
  FIsGridImage = _layer->FIsGridImage;
  FMinZ = _layer->FMinZ;
  FMaxZ = _layer->FMaxZ;
  FBandsCount = _layer->FBandsCount;
  FGridBand = _layer->FGridBand;
  bandsIdxReMapArray = _layer->FBandsCount <= 4 ? _layer->bandsIdxReMapArray : std::array<int32_t, 4>{0, 1, 2, 3};
  infoHeader = _layer->infoHeader;
  // The copied header still describes the source's size and depth. Rows are now delivered as BGR
  // triplets of the new size, for grids too, so these fields are corrected.
  infoHeader.biWidth = width;
  infoHeader.biHeight = height;
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = 24;
  bitPalette = _layer->bitPalette;
  makeSomeCorrection = _layer->makeSomeCorrection;
  isFromNet = _layer->isFromNet;

  TGIS_Viewer *sourceViewer = _layer->Viewer();
  // The extent was given in map units, so a source shown in a viewer yields content in the
  // viewer's system; only a source without a viewer yields its own.
  SetCS(sourceViewer ? sourceViewer->CS() : _layer->CS());
  isHistogram = false;
  // The source's histograms are sampled now if it has none yet. A source with specialImport set is
  // neither sampled nor copied from.
  if (!_layer->specialImport) {
    isBasicHistogram = _layer->isBasicHistogram;
    if (!_layer->isBasicHistogram)
      _layer->CalcBasicHistogram();
    hisRed = _layer->hisRed;
    hisGreen = _layer->hisGreen;
    hisBlue = _layer->hisBlue;
    hisGray = _layer->hisGray;
  } else {
    isBasicHistogram = false;
  }
  isInverted = _layer->isInverted;
  isShadow = _layer->isShadow;
  makeTransparent = true;
  realBitCount = 24;
  realLineWidth = (3 * width + 3) / 4 * 4;
  redTransp = _layer->redTransp;
  greenTransp = _layer->greenTransp;
  blueTransp = _layer->blueTransp;
  // Needed a second time: copying the source's three masks has just overwritten the level 0 marks
  // made when the grid was allocated, and cells without a value would come out as opaque black.
  if (asValues)
    MarkBlackTransparent();
  corRGB = _layer->corRGB;
  getLineFunc = [this](uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) {
    return TGIS_LayerPixel::ReadBitmapLine(_buffer, _linenr, _start, _bytes);
  };
}

// The target layer does the work, so the rules for sizes of 0 and for empty extents are those of
// ImportLayer. A null target is ignored.
void TGIS_LayerPixel::ExportLayer(TGIS_LayerPixel *_layer, const TGIS_Extent &_extent, uint32_t _width,
                                  uint32_t _height)
{
  if (_layer)
    _layer->ImportLayer(this, _extent, _width, _height);
}

// Like Build with a grid, but the caller chooses the no-data value and states the value range. The
// range is stored as given, since the new cells hold no values to measure; PutGrid later replaces
// it with a measured one.
void TGIS_LayerPixel::InitializeGrid(int32_t _bitWidth, int32_t _bitHeight, float _minZ, float _maxZ,
                                     float _noDataValue, const TGIS_Extent &_extent)
{
  if (_extent.XMax - _extent.XMin == 0 || _extent.YMax - _extent.YMin == 0 || _bitWidth <= 0 || _bitHeight <= 0)
    return;
  // Set before the cells are allocated, because they are filled with it; the style section
  // receives the same value below so that both agree.
  FNoDataValue = _noDataValue;
  FMinZ = _minZ;
  FMaxZ = _maxZ;
  MarkBlackTransparent();
  impGrid.assign(std::size_t(_bitHeight), TGIS_SingleArray(std::size_t(_bitWidth), FNoDataValue));
  FBitWidth = FCellWidth = _bitWidth;
  intLineWidth = 3 * _bitWidth;
  FBitHeight = FCellHeight = _bitHeight;
  SetExtent(_extent);
  PixelParams()->SetGridNoValue(FNoDataValue);
  FIsGridImage = true;
  FIsNativeGridImage = true;
}

// --- Writing into the in-memory raster ------------------------------------------------------------

namespace {

// A pixel layer that describes a caller's bitmap or grid for the time of one call, placed at an
// extent, in the system and viewer of the layer it is written into.
class TAccessCarrierLayer : public TGIS_LayerPixel
{
public:
  // Only a reference is kept, so the target layer must outlive the carrier.
  TAccessCarrierLayer(TGIS_LayerPixel &_target) : target(_target) {}
  // This body runs before the base class destroys its members, which is the last chance to take
  // the lent image out of the unique_ptr before it would be deleted.
  ~TAccessCarrierLayer() override
  {
    // The caller's bitmap and grid stay the caller's.
    (void)impBmp.release();
    impGrid.clear();
    SetViewer(nullptr);
  }
  // Fills the same geometry fields as Build but allocates no content; HoldBitmap or HoldGrid
  // supplies that. Both counts must be positive because they are divisors, and the callers reject
  // empty pictures and grids beforehand.
  void Attach(const TGIS_Extent &_extent, int32_t _columns, int32_t _rows)
  {
    SetCS(TGIS_CSFactory::ByEPSG(target.CS()->EPSG()));
    SetViewer(target.Viewer());
    scaleX = (_extent.XMax - _extent.XMin) / _columns;
    scaleY = -(_extent.YMax - _extent.YMin) / _rows;
    TGIS_LayerAbstract::SetExtent(_extent);
    SetProjectedExtent(_extent);
    baseProjectedExtent = _extent;
    FBitWidth = FCellWidth = baseCellWidth = _columns;
    FBitHeight = FCellHeight = baseCellHeight = _rows;
    intLineWidth = 3 * _columns;
    realBitCount = 24;
    realLineWidth = (3 * _columns + 3) / 4 * 4;
    getLineFunc = [this](uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) {
      return TGIS_LayerPixel::ReadBitmapLine(_buffer, _linenr, _start, _bytes);
    };
  }
  // Lends the caller's picture (nil ends the loan); the carrier never frees it.
  void HoldBitmap(QImage *_image)
  {
    (void)impBmp.release();
    // The former pointer is released first, since reset alone would delete an image that belongs
    // to the caller.
    impBmp.reset(_image);
  }
  // Swapping avoids copying the cells, but leaves the caller's variable without its grid until
  // ReleaseGrid is called.
  void HoldGrid(TGIS_GridArray &_grid, float _noData)
  {
    impGrid.swap(_grid);
    FIsGridImage = true;
    FIsNativeGridImage = true;
    FNoDataValue = _noData;
    MarkBlackTransparent();
  }
  // Must run before the carrier is destroyed, on the exception path too: the destructor clears
  // impGrid and the caller's values would be lost with it.
  void ReleaseGrid(TGIS_GridArray &_grid) { impGrid.swap(_grid); }

private:
  TGIS_LayerPixel &target;
};

} // namespace

bool TGIS_LayerPixel::PutBitmap(const TGIS_Extent &_extent, TBitmap *_bitmap)
{
  if (!impBmp || impBmp->isNull() || !AccessHasArea(_extent) || !AccessOverlaps(_extent, Extent()) || !_bitmap ||
      _bitmap->Width() <= 0 || _bitmap->Height() <= 0)
    return false;
  // Declared before the carrier so that it is destroyed after it; the carrier only borrows its
  // address.
  QImage picture = _bitmap->Image().convertToFormat(QImage::Format_BGR888);
  TAccessCarrierLayer carrier(*this);
  carrier.Attach(_extent, picture.width(), picture.height());
  carrier.HoldBitmap(&picture);
  *impBmp = impBmp->convertToFormat(QImage::Format_BGR888);
  TBitmap target(impBmp->width(), impBmp->height(), pf24bit);
  // The target begins as a copy of the current picture, so everything outside the placed bitmap is
  // preserved.
  target.Assign(*impBmp);
  try {
    // Drawn for the whole extent of this layer rather than for _extent, because the target has
    // this layer's full pixel size and each pixel must land on its own cell.
    carrier.GetBitmap(ProjectedExtent(), target);
  } catch (...) {
    carrier.HoldBitmap(nullptr);
    throw;
  }
  carrier.HoldBitmap(nullptr);
  *impBmp = target.Image().convertToFormat(QImage::Format_BGR888);
  return true;
}

bool TGIS_LayerPixel::PutGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid)
{
  if (impGrid.empty() || !AccessHasArea(_extent) || !AccessOverlaps(_extent, Extent()) || _grid.empty() ||
      _grid.front().empty())
    return false;
  const int32_t rows = int32_t(_grid.size());
  const int32_t columns = int32_t(_grid.front().size());
  // The column count comes from the first row and is used for all of them, so a ragged grid is
  // refused before anything is changed.
  for (const TGIS_SingleArray &row : _grid)
    if (int32_t(row.size()) != columns)
      return false;
  {
    TAccessCarrierLayer carrier(*this);
    carrier.Attach(_extent, columns, rows);
    carrier.HoldGrid(_grid, FNoDataValue);
    try {
      // Writes straight into this layer's cells. If it throws, the caller gets its grid back, but
      // cells already written here stay changed.
      carrier.GetGrid(Extent(), impGrid);
    } catch (...) {
      carrier.ReleaseGrid(_grid);
      throw;
    }
    carrier.ReleaseGrid(_grid);
  }
  // An inverted start lets the first real value set both ends. If every cell is no-data, the range
  // stays inverted, with FMinZ above FMaxZ.
  FMinZ = 3.4e38f;
  FMaxZ = -3.4e38f;
  const long double limit = 3.4e38L;
  for (TGIS_SingleArray &row : impGrid)
    for (float &value : row) {
      if (value == FNoDataValue)
        continue;
      // NaN needs its own test because every comparison with it is false; it would otherwise pass
      // both limits as an ordinary value.
      if (std::isnan(value) || (long double)value <= -limit || (long double)value >= limit) {
        value = FNoDataValue;
        PixelParams()->SetGridNoValue(FNoDataValue);
        continue;
      }
      FMinZ = std::min(FMinZ, value);
      FMaxZ = std::max(FMaxZ, value);
    }
  return true;
}

// --- Reading for an extent --------------------------------------------------------------------

bool TGIS_LayerPixel::GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap)
{
  // Asked first, so that what PrepareDrawSettings changes cannot influence the choice of path.
  const bool transformed = NeedsTransformedDraw();
  PrepareDrawSettings();
  if (transformed) {
    if (!AccessIntersectionHasArea(_extent, ProjectedExtent()))
      return false;
    GetTransformedBitmap(_bitmap, _extent, _bitmap.Width(), _bitmap.Height());
    return true;
  }
  // The result is dropped: on this path the method returns true even when the extent misses the
  // raster and the bitmap stays as it was.
  DrawExtentToBitmap(_extent, _bitmap);
  return true;
}

bool TGIS_LayerPixel::GetGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid)
{
  if (!NeedsTransformedDraw()) {
    ReadGridForExtent(_extent, _grid);
    return true;
  }
  // The emptiness test comes first because front() below requires at least one row. The size is
  // read from that first row, so all rows should be equally long.
  if (_grid.empty() || !AccessIntersectionHasArea(_extent, ProjectedExtent()))
    return false;
  GetTransformedGrid(_grid, _extent, int32_t(_grid.front().size()), int32_t(_grid.size()));
  return true;
}

void TGIS_LayerPixel::GetTransformedBitmap(TBitmap &_bitmap, const TGIS_Extent &_extent, int32_t _width,
                                           int32_t _height)
{
  // Converts the caller's own bitmap, which stays 24-bit after the call.
  if (_bitmap.PixelFormat() != pf24bit)
    _bitmap.SetPixelFormat(pf24bit);
  T_TransClass trans(this);
  trans.TransformToBitmap(_bitmap, _extent, _width, _height);
}

void TGIS_LayerPixel::GetTransformedGrid(TGIS_GridArray &_grid, const TGIS_Extent &_extent, int32_t _width,
                                         int32_t _height)
{
  T_TransClass trans(this);
  trans.TransformGrid(_grid, _extent, _width, _height);
}
