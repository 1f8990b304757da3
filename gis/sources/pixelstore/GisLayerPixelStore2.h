#pragma once

#include "gis/sources/pixelstore/GisLayerPixelSql.h"

#include <memory>
#include <vector>

class TBitmap;
class TGIS_FilePixelStoreAbstract2;

// A raster whose pixels or grid values live in a pixel store: the layer opens the store, describes
// the raster to the pixel layer (size, pixel size, 512 x 512 cells, image or grid) and, for every
// operation that reads pixels, walks the tiles of the level the zoom needs and presents each tile
// in turn as the current piece of raster, so that the pixel layer's row readers and drawing work
// on one tile at a time. The engine kinds create the store of their engine.
//
// Image tiles are drawn smoothed (Antialias): each tile is reduced once to the size it is drawn
// at (kept per tile position of the level), edge tiles padded first so that the fill beyond the
// raster does not bleed in. Grid tiles are coloured by zones or ramps with hill shading that
// carries across the tiles of one row of tiles and restarts at the next row.
class TGIS_LayerPixelStoreAbstract2 : public TGIS_LayerPixelSqlAbstract
{
public:
  TGIS_LayerPixelStoreAbstract2();
  ~TGIS_LayerPixelStoreAbstract2() override;

  TGIS_FilePixelStoreAbstract2 *Store() const { return FStore.get(); }
  TGIS_DbAbstract *Engine() const override;

  // --- Overrides, in slot order ---------------------------------------------------------------
  // A store has no source file to open: its tiles come through its engine. (The pixel layer's
  // would look for the connector text as a file before every tile.)
  void Alive() override;
  bool Draw() override;
  // Ignored for grids and when unchanged; else the row reader follows.
  void SetAntialias(bool _value) override;
  // 1 without Antialias; else the reduced tile for the drawn size (z between 0.125 and 1).
  double GetZoomFactor(double _dwidth, double _swidth) override;
  void SetupLineReader(T_GetLineFunc &_func) override;
  // One row segment of the current tile: BGR bytes of an image tile, ramp colours of a grid tile.
  int32_t ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) override;
  // The current tile's value at (column, row); no-data outside the tile.
  bool ReadPixelValue(const TPoint &_cell, TGIS_DoubleArray &_values) override;
  int32_t ReadGridLineInternal(float *_buffer, int32_t _line, int32_t _left, int32_t _count) override;
  bool DrawExtentToBitmap(const TGIS_Extent &_extent, TBitmap &_bitmap) override;
  bool ReadGridForExtent(const TGIS_Extent &_extent, TGIS_GridArray &_grid) override;
  bool GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap) override;
  bool GetGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid) override;
  // The pixel under a point of the viewer: the tile holding it is loaded first.
  bool Locate(const TGIS_Point &_ptg, TGIS_PixelBGR &_rgbMapped, TGIS_DoubleArray &_nativesVals,
              bool &_transparency) override;
  // The stores of the layer's database.
  std::unique_ptr<TStringList> GetAvailableLayers() override;

  // The row reader of smoothed drawing: rows of the reduced tile.
  int32_t ReadScaledLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);

  // The number of reduced tiles made since the layer opened (each made once per tile position and
  // size).
  int32_t ScaledTilesMade() const { return scaledTilesMade; }

protected:
  void StampAndReadConfig() override;
  // The value range of a grid from the tiles of the coarsest level finer than a 512th of its width.
  void ComputeGridMinMax();
  // Presents the store's current tile to the pixel layer. An image tile's bitmap file header is
  // checked first; a damaged one makes the tile blank (the store's colour) and is logged.
  void PrepareCell();
  // The hill shading carry of every row and of the row being read: no value.
  void ResetShadowColumn();

  std::unique_ptr<TGIS_FilePixelStoreAbstract2> FStore;

private:
  // Pads an edge tile (columns right of the raster, rows below it) with its last valid pixels.
  void padEdgeTile(QImage &_tile) const;
  bool isTransformNeeded() const;
  void freeScaledBitmaps();

  // The reduced copy of the current tile for smoothed drawing (one of scaledBmpList).
  std::shared_ptr<TBitmap> scaledBmp;
  int32_t scaledWidth = 0;
  int32_t scaledHeight = 0;
  TGIS_Extent currentExt{0, 0, 0, 0};
  std::vector<std::shared_ptr<TBitmap>> scaledBmpList;
  int32_t scaledScopeSize = -1;
  int32_t scaledTilesMade = 0;
  // The current tile's grid values (the store's tile grid).
  const TGIS_GridArray *arGrid = nullptr;
  // The current image tile is blank: its stream was damaged.
  bool blankCell = false;
  // The extent of the tile presented last (the pixel layer's current piece of raster).
  TGIS_Extent presentedExtent{0, 0, 0, 0};
  bool hasPresentedCell = false;
};
