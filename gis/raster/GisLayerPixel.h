#pragma once

#include "gis/core/GisGridTypes.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisGridSource.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Color.h"

#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QImage;
class TBitmap;
class TGIS_ParamsPixel;
class TGIS_ShapePolygon;
class T_TransClass;
class TGIS_DrawBandBuffer;

// What a raster's file says about its pixels; kept by the layer for the legend and the export.
class TGIS_PixelFileInfo
{
public:
  int32_t BitsPerPixel = 0;
  int32_t BandsNumber = 0;
  bool GridImage = false;
  bool GrayScaleImage = false;
};

// One altitude zone of a grid: values MinVal..MaxVal (both inclusive) shown in RGB, a style colour
// (red in the low byte).
struct TGIS_AltitudeZone
{
  double MinVal = -3.4e38;
  double MaxVal = 3.4e38;
  int32_t RGB = 0;
};

// A stop of a colour ramp: a position along the value range in percent and its colour.
struct TGIS_ColorMap
{
  double Index = 0;
  TColor RGB = 0;
};

// A named ramp offered by the legend's grid wizard.
struct TGIS_GradientMap
{
  QString Name;
  std::vector<TGIS_ColorMap> Map;
};

// A line reader: fills _buffer with row _linenr of the raster as BGR triplets (blue, green, red
// bytes), from output byte _start (pixel _start div 3), _bytes bytes; returns the bytes delivered.
using T_GetLineFunc = std::function<int32_t(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)>;

// One level's entry of a per-channel table: the output bytes in row order.
struct TGIS_PixelBGR
{
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
};
using TGIS_PixelBGRTable = std::array<TGIS_PixelBGR, 256>;
using TGIS_PixelHistogram = std::array<int32_t, 256>;
// One mask per level of a channel: bit k set when the level lies inside transparency rule k.
using TGIS_PixelTransparencyMask = std::array<uint64_t, 256>;

// The base of every raster layer: a raster's size in pixels and cells, its bands and pages, its
// georeference (cell size, world-file rotation and flips, the extent half a cell beyond the first
// pixel's centre), its extent and cell count in the viewer's system, its style section, and the
// colour and transparency tables through which its rows are shown.
//
// A format fills, in its open step and before calling this StampAndReadConfig: BitWidth and
// BitHeight (FBitWidth, FBitHeight), realBitCount, realLineWidth, intLineWidth (3 x width), for
// palette rasters colorsNo and bitPalette, optionally the cell and band counts, pages, the grid
// fields and PixelFileInfo; it calls ReadWorldFile with its world-file extension. It delivers rows
// by overriding ReadBitmapLine (raw row bytes for 1-, 4- and 8-bit rasters, which the palette readers
// turn into BGR triplets; BGR triplets for the others) or by installing a reader in SetupLineReader.
//
// Colours inside the pixel pipeline are 0x00RRGGBB (blue in the low byte, as they lie in a row);
// style colours (red in the low byte) are exchanged where they enter.
class TGIS_LayerPixel : public TGIS_LayerAbstract, public IGIS_GridSource
{
  friend class T_TransClass;

public:
  TGIS_LayerPixel();
  ~TGIS_LayerPixel() override;

  // The selected style section as a pixel section.
  TGIS_ParamsSectionPixel *Params() const override;
  // Its pixel values.
  TGIS_ParamsPixel *PixelParams() const;

  // --- Virtual operations, in slot order ------------------------------------------------------
  virtual void SetIsGridImage(bool _value);
  // Smoothing is for layers that can do it: the base keeps false.
  virtual void SetAntialias(bool) { FAntialias = false; }
  // Pages are for multi-page formats: the base ignores the page.
  virtual void SetCurrentPage(int32_t) {}
  // Takes the polygon; nil frees the one held; the polygon already held is kept.
  virtual void SetCuttingPolygon(std::unique_ptr<TGIS_ShapePolygon> _value);
  // The style's altitude map zones parsed into altitudeZones.
  virtual void PrepareAltitudeZones();
  // The source rectangle of band _band of the current drawing, also kept in partSrcRect.
  virtual TRect SetPartSourceRect(int32_t _band);
  // Decides, from the style, alpha handling, bands, grid use and which colour tables are in force,
  // and builds them. Nothing without a viewer.
  virtual void PrepareDrawSettings();
  // The factor of the resolution level that serves a requested width: 1.0 in the base.
  virtual double GetZoomFactor(double _dwidth, double _swidth);
  virtual double SetupExtZoom(double _dwidth, double _swidth, double _dheight, double _sheight);
  virtual void FormatPrepare(const TRect &) {}
  virtual void GetRefreshState(bool &_abort, bool &_ready, bool &_pending);
  // Keeps an assigned reader, else the 8-bit palette reader or ReadBitmapLine.
  virtual void SetupLineReader(T_GetLineFunc &_func);
  // Rows of the imported bitmap or grid; formats read their file.
  virtual int32_t ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);
  virtual void ApplyLineTransparency(uint8_t *_alpha, int32_t _linenr, int32_t _first, int32_t _count);
  // A grid value's display colour (0x00RRGGBB) through the corrections that _params asks for.
  virtual uint32_t MapGridValue(TGIS_ParamsSectionPixel *_params, float _val);
  // One colour (0x00RRGGBB) through the chain of colour corrections that _params asks for.
  virtual uint32_t MapColorValue(TGIS_ParamsSectionPixel *_params, uint32_t _color);
  // The display colour (0x00RRGGBB) of a grid value: altitude zones, else a gray ramp.
  virtual uint32_t GetColorRamp(double _val);
  // Draws the part of the raster inside the extent; false while nothing is drawn.
  virtual bool DrawExtent(const TGIS_Extent &_extent);
  // The part of the raster inside the map extent sampled into the 24-bit bitmap (the pixels the
  // raster does not cover stay as they were; black source pixels come out as (1, 1, 1)).
  virtual bool DrawExtentToBitmap(const TGIS_Extent &_extent, TBitmap &_bitmap);
  // The cells of the grid (rows first) that the raster covers, -99999 where it has no value; an
  // image gives 0.35 R + 0.45 G + 0.2 B.
  virtual bool ReadGridForExtent(const TGIS_Extent &_extent, TGIS_GridArray &_grid);
  // _count values of row _line from column _left into _buffer; the values delivered.
  virtual int32_t ReadGridLineInternal(float *_buffer, int32_t _line, int32_t _left, int32_t _count);
  // A line reader that turns the band's grid values into ramp colours with hill shading.
  virtual int32_t ReadGridShadowLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);
  // The native values of one cell (column, row): one for a grid, three for an image (the band
  // value first); false outside the raster or when _values is too short.
  virtual bool ReadPixelValue(const TPoint &_cell, TGIS_DoubleArray &_values);

  // --- Overrides of the layer base, in slot order ---------------------------------------------
  void SetExtent(const TGIS_Extent &value) override;
  // Installs the transform; one with a cutting polygon (WKT) gives the layer that polygon as its
  // cutting polygon (a text that does not parse as a polygon gives none).
  void SetTransform(std::unique_ptr<TGIS_Transform> value) override;
  void StampAndReadConfig() override;
  void ReadConfigOptions() override;
  void WriteConfigOptions() override;
  // "Dem" for a raster of grid values, else "Off".
  TGIS_3DLayerType Default3DLayerType() const override;
  // The base's opening; then, where the raster has no "<path>.prj" of its own, the "<name>.prj"
  // beside it (its extension replaced, as GDAL and ESRI tools name it) gives its system.
  void Open() override;
  void Paint() override;
  bool Draw() override;
  void DrawEditingPoints() override {}
  void PaintLabel() override {}
  void PaintChart() override {}
  bool DrawLabel() override { return false; }
  bool DrawChart() override { return false; }
  void RevertAll() override {}
  bool MustSave() const override { return false; }
  void RecalcExtent() override {}
  void RecalcProjectedExtent() override;
  // Opens the source stream when none is open; Dormant closes it.
  void Alive() override;
  void Dormant() override;

  // --- Properties -----------------------------------------------------------------------------
  QString PathTAB() const { return FPathTAB; }
  void SetPathTAB(const QString &_value) { FPathTAB = _value; }
  int32_t BitWidth() const { return FBitWidth; }
  int32_t BitHeight() const { return FBitHeight; }
  int32_t CellWidth() const { return FCellWidth; }
  int32_t CellHeight() const { return FCellHeight; }
  int32_t BandsCount() const { return FBandsCount; }
  int32_t PagesCount() const { return FPagesCount; }
  int32_t CurrentPage() const { return FCurrentPage; }
  bool IsNativeGridImage() const { return FIsNativeGridImage; }
  bool IsGridImage() const { return FIsGridImage; }
  const TGIS_PixelFileInfo &PixelFileInfo() const { return *FPixelFileInfo; }
  float MinHeight() const { return FMinZ; }
  void SetMinHeight(float _value) { FMinZ = _value; }
  float MaxHeight() const { return FMaxZ; }
  void SetMaxHeight(float _value) { FMaxZ = _value; }
  TGIS_ShapePolygon *CuttingPolygon() const { return FCuttingPolygon.get(); }
  bool ExtraFill() const { return FExtraFill; }
  void SetExtraFill(bool _value) { FExtraFill = _value; }
  float NoDataValue() const { return FNoDataValue; }
  void SetNoDataValue(float _value) { FNoDataValue = _value; }
  int32_t GridBand() const { return FGridBand; }
  void SetGridBand(int32_t _value) { FGridBand = _value; }
  int32_t MemoryThreshold() const { return FMemoryThreshold; }
  void SetMemoryThreshold(int32_t _value) { FMemoryThreshold = _value; }
  bool Antialias() const { return FAntialias; }

  // --- Other public operations ----------------------------------------------------------------
  // Lets a format with levels choose the level for a drawn width.
  void SetCurrentFileScale(double _dwidth, double _swidth) { GetZoomFactor(_dwidth, _swidth); }
  // The georeference from the six world-file numbers (A, D, B, E, C, F).
  void SetWorld(double _a, double _d, double _b, double _e, double _c, double _f);

  // Hill shading for the values that follow (row -1: no carried state); true only when a viewer
  // with full painting shows it.
  bool SetShadowEx(bool _value, int32_t _row);
  bool SetShadow(bool _value) { return SetShadowEx(_value, -1); }

  // Drawing must go through the transformation grid: base rotation, cutting polygon, active
  // transform, or a reprojection or view rotation that is not negligible.
  bool NeedsTransformedDraw();
  bool IsCSConversionNeeded() const;
  bool IsViewerRotated() const;

  // The world file's rotation and flips about the first pixel's centre, and back.
  TGIS_Point RotatePoint(const TGIS_Point &_ptg) const;
  TGIS_Point UnrotatePoint(const TGIS_Point &_ptg) const;
  TGIS_Extent RotateExtent(const TGIS_Extent &_extent) const;
  TGIS_Extent UnrotateExtent(const TGIS_Extent &_extent) const;

  // --- Drawing on the map (GisLayerPixelDraw.cpp) ---------------------------------------------
  // One tile of the layer whose extent is given in layer units; with _frame its screen rectangle
  // is outlined too (on the direct path).
  bool DrawReprojected(const TGIS_Extent &_extent, bool _frame);

  // --- Bands of rows ---------------------------------------------------------------------------
  // Waits (see WaitForFormat) for the format, then fills the bottom-up buffer (rows of 3 x _width
  // bytes padded to 4) from the source rectangle; true when the format reported its data ready.
  // With a line reader, a non-empty source and rows that fit in _size, every pixel of every row is
  // written (the padding is left alone); otherwise nothing is.
  bool ReadBand(uint8_t *_buffer, int64_t _size, const TRect &_rect, int32_t _rows, int32_t _width);
  void ReadBandRows(uint8_t *_buffer, int64_t _size, const TRect &_rect, int32_t _rows, int32_t _width);
  // One destination row of BGR triplets from a source row, nearest neighbour stepped by _acc (a
  // 1-bit source and-combines the pixels that meet on one destination pixel).
  void ResampleRGBLine(const uint8_t *_src, uint8_t *_dst, int32_t _srcWidth, int32_t _dstWidth, double _acc) const;
  void ResampleAlphaLine(const uint8_t *_src, uint8_t *_dst, int32_t _srcWidth, int32_t _dstWidth,
                         double _acc) const;
  // _count cells of _dst from _start out of _srcCount values of _src from _offset; _scale is
  // destination cells a source cell (below 1: a smoothed three-cell kernel).
  void ResampleGridRow(const TGIS_SingleArray &_src, int32_t _offset, int32_t _srcCount, TGIS_SingleArray &_dst,
                       int32_t _start, int32_t _count, double _scale, double _acc) const;
  // Level 0 stays free for transparency: zero bytes of an image line become 1.
  void ReplaceZeroChannels(uint8_t *_line, int32_t _bytes) const;
  // Triplets carrying grid values in one band become ramp colours, in place.
  void GridLineToColors(uint8_t *_line, int32_t _bytes);

  // --- Colour ramps written as altitude zones ----------------------------------------------------
  // Zones from _startColor (over _middleColor with _useMiddle) to _endColor every _rampInterval,
  // labelled every _legendInterval, into _params (or the layer's own section). An interval that
  // cannot advance raises EGIS_Exception before anything is written.
  void GenerateRamp(TColor _startColor, TColor _middleColor, TColor _endColor, double _minValue, double _midValue,
                    double _maxValue, bool _useMiddle, double _rampInterval, double _legendInterval,
                    TGIS_ParamsSectionPixel *_params, bool _clearMapZones);
  // Zones along the colour stops (positions in percent of min..max), ten a segment.
  void GenerateRampEx(const std::vector<TGIS_ColorMap> &_stops, double _min, double _max,
                      TGIS_ParamsSectionPixel *_params);

  // --- Import, export and data access (GisLayerPixelAccess.cpp, GisLayerPixelQuery.cpp) ---------
  // An empty in-memory raster (or, with _grid, a grid of no-data cells) of _width columns over the
  // extent; a height of 0 gives square cells. Nothing for a width of 0 or an extent without area.
  void Build(const QString &_path, const TGIS_Extent &_extent, uint32_t _width, uint32_t _height, bool _grid,
             int32_t _subformat = 0);
  // Another pixel layer's content for the extent, as values (grids) or as a picture; a size of 0
  // is derived from the other size or the source's cell size.
  void ImportLayer(TGIS_LayerPixel *_layer, const TGIS_Extent &_extent, uint32_t _width = 0, uint32_t _height = 0);
  void ExportLayer(TGIS_LayerPixel *_layer, const TGIS_Extent &_extent, uint32_t _width = 0, uint32_t _height = 0);
  void InitializeGrid(int32_t _bitWidth, int32_t _bitHeight, float _minZ, float _maxZ, float _noDataValue,
                      const TGIS_Extent &_extent);
  // The bitmap placed at the extent drawn into the imported bitmap; false when nothing overlaps.
  bool PutBitmap(const TGIS_Extent &_extent, TBitmap *_bitmap);
  // The layer drawn for the map extent into the bitmap (through the transformation grid when
  // drawing needs it).
  virtual bool GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap);
  bool GetBitmap(const TGIS_Extent &_extent, TBitmap &_bitmap) { return GetBitmapInternal(_extent, _bitmap); }
  // The grid's cells (rows first) filled with the values of the map extent.
  virtual bool GetGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid);
  // The viewer's grid export reads the layer through GetGrid.
  bool ReadGridValues(const TGIS_Extent &_extent, TGIS_GridArray &_grid) override { return GetGrid(_extent, _grid); }
  // The grid placed at the extent written into the in-memory grid; then its value range anew,
  // infinite values becoming no-data.
  bool PutGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid);
  // The transformation-grid path of GetBitmapInternal and GetGrid alone.
  void GetTransformedBitmap(TBitmap &_bitmap, const TGIS_Extent &_extent, int32_t _width, int32_t _height);
  void GetTransformedGrid(TGIS_GridArray &_grid, const TGIS_Extent &_extent, int32_t _width, int32_t _height);
  // _count pixels of row _line from column _left as BGR triplets; the pixels read.
  int32_t ReadRGBLine(uint8_t *_buffer, int32_t _line, int32_t _left, int32_t _count);
  // _count grid values of row _line from column _left; the values read.
  int32_t ReadGridLine(TGIS_SingleArray &_buffer, int32_t _line, int32_t _left, int32_t _count);
  void WriteGridValue(int32_t _line, int32_t _left, float _value);
  // One grid value; GIS_GRID_NOVALUE when it cannot be read.
  float ReadGridValue(int32_t _line, int32_t _left);
  // The pixel under a map point: its displayed colour, native values and transparency.
  virtual bool Locate(const TGIS_Point &_ptg, TGIS_PixelBGR &_rgbMapped, TGIS_DoubleArray &_nativesVals, bool &_transparency);
  // The pixels of the extent whose values lie within start .. stop (one value for grids, blue,
  // green and red for images), at _zoom times the raster's resolution.
  int32_t CountPixels(const TGIS_DoubleArray &_ntvsValsStart, const TGIS_DoubleArray &_ntvsValsStop,
                      const TGIS_Extent &_extent, double _zoom = 1.0);

  // Lanczos resampling of the whole source into the whole destination (both made 24-bit).
  static void ScaleBitmap(TBitmap &_source, TBitmap &_destination);

  // Builds the colour correction tables from the style, and the three transparency masks.
  void PrepareColorTables();
  void BuildTransparencyMasks();
  // The histograms of a sample of rows (fraction of the rows; below 0: 200 rows).
  void CalcBasicHistogram(double _fraction = -1);

protected:
  // --- Georeference (for formats) ---------------------------------------------------------------
  // Reads the world file of the extension (".jgw") beside the raster; without one the raster
  // stays at the origin in pixel units.
  void ReadWorldFile(const QString &_ext);
  // ReadWorldFile with each extension in turn while the extent is still (0, 0, 0, 0); a layer read
  // from a stream has no side files and stays at (0, 0, 0, 0).
  void ReadWorldFiles(const QStringList &_exts);

  // --- Drawing (GisLayerPixelDraw.cpp) ---------------------------------------------------------
  // The drawing's bands: how many (rowsNr), and each band's source and destination.
  void PrepareBands();
  TGIS_Extent BandSrcExtent(int32_t _band) const;
  TGIS_Extent BandDestExtent(int32_t _band) const;
  TRect BandDestRect(int32_t _band) const;
  // The ground size of one drawn pixel for hill shading (sizeShadow).
  void SetShadowSize(const TGIS_Extent &_extent, int32_t _columns);
  // Over the whole DIB of infoHeader (biWidth x biHeight, rows padded to 4 bytes): the mask is 255
  // in all three bytes of a transparent pixel, else 0; the output is the image with transparent
  // pixels black.
  void BuildTransparencyMask(const uint8_t *_image, uint8_t *_mask) const;
  void ApplyTransparencyMask(const uint8_t *_image, uint8_t *_output) const;
  // Blends the c x r band image, drawn at _dest shifted by (_k, _m) with size _w x _h, into the
  // canvas bitmap by its alpha.
  void BlendPartialTransparency(const uint8_t *_image, const TRect &_dest, int32_t _c, int32_t _r, int32_t _w,
                                int32_t _h, double _k, double _m);

  // --- Line reading -----------------------------------------------------------------------------
  void InitLineReading();
  int32_t ReadLine1Bit(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);
  int32_t ReadLine4Bit(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);
  int32_t ReadLine8Bit(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);
  // The palette as gray levels (colorsNo entries); two-colour or gray palette image.
  void MakeGrayPalette();
  void RaisePaletteZeros();
  void InvertPalette();
  double ReadDoubleLE();
  double ReadDoubleBE();
  // The open source stream: the layer's own or the Stream handed in; nil while dormant.
  TStream *FileStream() const { return fileStream; }

  // --- Colour tables ---------------------------------------------------------------------------
  void ResetColorCorrection();
  void BuildRGBMap();
  void BuildGrayMap();
  void BuildFullRGBMap();
  void PrepareGrayWeights();
  void EqualizeHistogram();
  void ResetHistogram();
  void AddLineToHistogram(const uint8_t *_line, int32_t _bytes);
  void UpdateGrayHistogram();
  // In place on _bytes bytes of BGR triplets.
  void ConvertLineToGray(uint8_t *_line, int32_t _bytes) const;
  void ApplyColorCorrection(uint8_t *_line, int32_t _bytes) const;
  void ApplyColorMapping(uint8_t *_line, int32_t _bytes) const;
  // The line chain on one triplet: gray or correction, then the full-colour mapping.
  void ApplyColorChain(uint8_t *_triplet, bool _grayScale, bool _correction) const;
  // The masks of a pixel's levels share a bit.
  bool IsTransparentPixel(uint8_t _blue, uint8_t _green, uint8_t _red) const
  {
    return (redTransp[_red] & greenTransp[_green] & blueTransp[_blue]) != 0;
  }
  // Grid values to the colours of a row (3 bytes a value, blue first): ramp colours, and the
  // no-data colour for no-data values (which makes the layer transparent); the bytes written.
  int32_t GridValuesToColors(const float *_values, int32_t _count, uint8_t *_buffer);
  // Level 0 of all three channels marked transparent: black stands for cells without a value.
  void MarkBlackTransparent();
  // The shading step on a colour for the value (Part of GetColorRamp).
  uint32_t ApplyShading(uint32_t _color, double _val);
  // Makes the viewer's other raster layers dormant.
  void MakeOthersDormant();
  // Polls the format until it stops reporting pending data (calling FormatPrepare of _prepare
  // meanwhile unless the format drives itself), the user interrupts, or FormatWaitLimit passes on
  // formatWaitClock; true when the format reported ready.
  bool WaitForFormat(const TRect *_prepare);
  std::function<std::chrono::steady_clock::time_point()> formatWaitClock;
  static constexpr std::chrono::seconds FormatWaitLimit{30};

  friend void CopyPixelBasicHistogram(TGIS_LayerPixel *_first, TGIS_LayerPixel *_second);

  // --- State ---------------------------------------------------------------------------------
  int32_t imageType = 0;
  bool makeGrayMap = false;
  bool makeRGBMap = false;
  bool makeRedMap = false;
  bool makeGreenMap = false;
  bool makeBlueMap = false;
  bool isHistogram = false;
  bool isBasicHistogram = false;
  bool isInverted = false;
  std::array<RGBQUAD, 256> paletteCpy{};
  TGIS_PixelHistogram hisRed{}, hisGreen{}, hisBlue{}, hisGray{};
  TGIS_PixelBGRTable corRGB{};
  TGIS_PixelBGRTable mapRGB{};
  TGIS_PixelBGRTable corFullRGB{};
  TGIS_PixelBGRTable isCorFullRGB{};
  TGIS_PixelBGRTable mapGray2RGB{};
  TGIS_Extent baseProjectedExtent{0, 0, 0, 0};
  int32_t baseCellWidth = 0;
  int32_t baseCellHeight = 0;
  bool wasTransform = false;
  bool activeTransform = false;
  int32_t rowsNr = 0;
  bool isFromNet = false;
  bool isProgressiveView = false;
  bool noBigImgMinMax = false;
  TRect workDestRect{0, 0, 0, 0};
  TRect workSrcRect{0, 0, 0, 0};
  TRect partSrcRect{0, 0, 0, 0};
  bool specialImport = false;
  bool useCallBack = false;
  bool isEffectivePartialTransparent = false;
  bool isPartialTransparent = false;
  bool defaultPartialTransparent = false;
  // The format delivers an alpha of its own (a picture's alpha channel, served by
  // ApplyLineTransparency): with the style's alpha band 0 it is drawn partially transparent.
  bool formatAlpha = false;
  uint8_t *alphaBuffer = nullptr;
  TGIS_Extent workDestExtent{0, 0, 0, 0};
  TGIS_Extent workSrcExtent{0, 0, 0, 0};
  bool makeFullRGBMap = false;
  bool makeSomeCorrection = false;
  // The imported picture (24-bit, BGR bytes) and its alpha (width x height bytes).
  std::unique_ptr<QImage> impBmp;
  std::vector<uint8_t> impAlpha;
  const uint8_t *workAlpha = nullptr;
  double sizeShadow = 0;
  TGIS_GridArray impGrid;
  // Hill shading carry: the previous value of the row and the smoothed gradient.
  std::array<double, 2> prevShadow{0, 0};
  bool isShadow = false;
  std::array<uint8_t, 8> testMask{};
  bool isColorMapping = false;
  std::vector<TGIS_AltitudeZone> altitudeZones;
  uint32_t colorNoData = 0;
  RGBQUAD internalTransparentColor{0, 0, 0, 0};
  TGIS_SingleArray gridValBuf;
  std::array<int32_t, 4> bandsMap{0, 1, 2, 3};
  int32_t iRedBand = 0;
  int32_t iGreenBand = 0;
  int32_t iBlueBand = 0;
  int32_t iAlphaBand = 0;
  int32_t iGridBand = 0;
  QString FPathTAB;
  int32_t FBitWidth = 0;
  int32_t FBitHeight = 0;
  int32_t FCellWidth = 0;
  int32_t FCellHeight = 0;
  int32_t FBandsCount = 0;
  bool FExtraFill = false;
  int32_t FPagesCount = 0;
  int32_t FCurrentPage = 0;
  bool FIsGridImage = false;
  bool FIsNativeGridImage = false;
  float FMinZ = 0;
  float FMaxZ = 0;
  int32_t FGridBand = 0;
  float FNoDataValue = GIS_GRID_NOVALUE;
  std::unique_ptr<TGIS_PixelFileInfo> FPixelFileInfo;
  int32_t FMemoryThreshold = 12;
  std::unique_ptr<TGIS_ShapePolygon> FCuttingPolygon;
  bool FAntialias = false;
  double extZoom = 1.0;
  double extZoomX = 1.0;
  double extZoomY = 1.0;
  bool isGrayScaleImage = false;
  bool is48BitsPerPixel = false;
  int32_t colorsNo = 0;
  // The device-independent description of the raster: header and palette as one BITMAPINFO.
  struct TBitmapInfo256
  {
    BITMAPINFOHEADER infoHeader{};
    std::array<RGBQUAD, 256> bitPalette{};
  } bitmapInfo;
  BITMAPINFOHEADER &infoHeader = bitmapInfo.infoHeader;
  std::array<RGBQUAD, 256> &bitPalette = bitmapInfo.bitPalette;
  double scaleX = 0;
  double scaleY = 0;
  double yRotDivSc = 0;
  double xRotDivSc = 0;
  double cntrRotX = 0;
  double cntrRotFactX = 0;
  double cntrRotY = 0;
  double cntrRotFactY = 0;
  double scxF_yRotDivScxRotDivSMcsyF = 1;
  double scyF_yRotDivScxRotDivSMcsxF = 1;
  int32_t scaleXFactor = 1;
  int32_t scaleYFactor = 1;
  bool baseRotation = false;
  // The rotation centre came from the world file (the first pixel's centre) and stays.
  bool rotationCentreFromWorld = false;
  int32_t realBitCount = 24;
  int32_t realLineWidth = 0;
  int32_t intLineWidth = 0;
  bool makeTransparent = false;
  TGIS_PixelTransparencyMask redTransp{}, greenTransp{}, blueTransp{};
  std::array<int32_t, 4> bandsIdxMapArray{0, 1, 2, 3};
  std::array<int32_t, 4> bandsIdxReMapArray{0, 1, 2, 3};
  TGIS_GridArray gridCol;
  T_GetLineFunc getLineFunc;

private:
  // The opening both drawing operations share: a positive zoom, a canvas, a visible style section
  // for the scale, no skipping in an incremental pass; then the drawing settings. _transformed and
  // _wasTransparent are taken before the settings change.
  bool openDrawGate(bool &_transformed, bool &_wasTransparent);
  // A filled band onto the canvas at (_x, _y), _w x _h from _c x _r pixels: through the mask pair
  // when colours are transparent or the band was transformed, blended when the alpha is, else copied.
  void putBandOnCanvas(TGIS_DrawBandBuffer &_buffer, TGIS_DrawBandBuffer &_mask, int64_t _size, const TRect &_dest,
                       int32_t _x, int32_t _y, int64_t _c, int64_t _r, int64_t _w, int64_t _h, double _k, double _m,
                       bool _transformed);
  // A tile that needs the transformation grid: drawn by DrawExtent with the layer re-described as
  // the tile alone, then restored.
  bool drawTransformedTile(const TGIS_Extent &_extent);
  // The system from "<name>.prj" when the raster is a file without a "<path>.prj".
  void readSharedPrjFile();
  // The georeference state from the six numbers, without the negligible-rotation check.
  void setWorldState(double _a, double _d, double _b, double _e, double _c, double _f);
  // Clears baseRotation when the world file's rotation moves the raster by less than a quarter cell.
  void dropNegligibleRotation();
  // Keeps the number of cells and gives them the aspect of the projected extent.
  void recountCells(bool _rotated);
  bool isNegligibleTransformation();
  void closeFileStream();

  TStream *fileStream = nullptr;
  bool ownsFileStream = false;
};

// Copies the four histograms toward the layer without them (from the first when both have them).
void CopyPixelBasicHistogram(TGIS_LayerPixel *_first, TGIS_LayerPixel *_second);

// Bytes 1 2 3 4 as 4 3 2 1, and as 2 1 4 3.
int32_t GisSwapInt32(int32_t _value);
int32_t GisSwapWords16(int32_t _value);

// Brightness and contrast on a per-channel table: shifts in percent of 255, contrast -100..100.
void GisAdjustRGBTable(TGIS_PixelBGRTable &_table, int32_t _redShift, int32_t _greenShift, int32_t _blueShift,
                       int32_t _contrast);
