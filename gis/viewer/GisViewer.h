#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisEvents.h"
#include "gis/core/GisGridTypes.h"
#include "gis/core/GisLayerModes.h"
#include "gis/core/GisPixelCapabilities.h"
#include "gis/core/GisTypes.h"
#include "gis/render/GisSymbolViewer.h"
#include "gis/viewer/GisEditor.h"
#include "gis/core/GisViewerTypes.h"
#include "platform/rtl/Color.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EGIS_PaintException;
class Exception;
class IGIS_Subscribe;
class QObject;
class TGIS_CSCoordinateSystem;
class TGIS_GDI;
class TGIS_HierarchyManager;
class TGIS_IniProject;
class TGIS_LabelsArea;
class TGIS_LayerAbstract;
class TGIS_Shape;
class TGIS_Metafile;
class TGIS_ViewerHourglassFilter;
class TGIS_ViewerNameIndex;
struct TGIS_KeptLayersPicture;
struct TGIS_LayersPictureView;
struct TGIS_LayerDrawRange;
class IGIS_PaintTileTarget;
class QPaintDevice;
class TBitmap;
class TCanvas;

// Logical pixels per inch of every viewer surface; the map widget scales by the device-pixel ratio.
inline constexpr int GIS_VIEWER_PPI = 96;
// The zoom of a viewer that nothing has placed yet.
inline constexpr double GIS_VIEWER_INITIAL_ZOOM = 1.0031415926535898;

// What a paint saves of the viewer while it draws somewhere else, and puts back afterwards.
class T_paintState
{
public:
  T_paintState();
  ~T_paintState();
  T_paintState(const T_paintState &) = delete;
  T_paintState &operator=(const T_paintState &) = delete;

  TGIS_Device Device = gisDeviceUnknown;
  TGIS_GDI *DCCanvas = nullptr;
  TGIS_Point Center{0, 0};
  TGIS_Extent Extent{0, 0, 0, 0};
  TPoint Shift{0, 0};
  int32_t Dpi = GIS_VIEWER_PPI;
  // A copy of the ghost's picture; nil when the ghost had none.
  std::unique_ptr<TBitmap> Cache;
};

using TGIS_PaintExceptionEvent = std::function<void(TGIS_Object *_sender, const EGIS_PaintException &_exception)>;
using TGIS_NotifyEvent = std::function<void(TGIS_Object *_sender)>;
using TGIS_LayerEvent = std::function<void(TGIS_Object *_sender, TGIS_LayerAbstract *_layer)>;
// Asks the caller for the value of a token (credentials of a source).
using TGIS_TemplateProducerEvent = std::function<QString(TGIS_Object *_sender, const QString &_token)>;

// The layers of a viewer, bottom first; the viewer owns them.
using TGIS_ViewerLayerList = std::vector<std::unique_ptr<TGIS_LayerAbstract>>;

// The map viewer: the ordered layers of one map, its coordinate system, the extent of all layers,
// and the zoom and viewport that place the map in a window. It converts between map and screen,
// turns style sizes into pixels, runs busy states with an hourglass and interruption by Esc,
// collects invalidations under a repaint lock and tells subscribed controls what happened.
//
// The viewer is not a widget. What a window does for it (its client size, invalidating and
// repainting, the top-level window whose input it filters while busy, the busy cursor) are
// virtual operations with empty defaults that the map window overrides.
//
// Map and screen: screen = Zoom * (map - (Extent.XMin + Viewport.X, Extent.YMax - Viewport.Y)),
// Y growing downward; the view rotation is applied separately (RotatedPoint, UnrotatedPoint).
//
// Symbols and the drawing below the viewer see it through IGIS_SymbolViewer.
class TGIS_Viewer : public TGIS_Object, public IGIS_SymbolViewer
{
public:
  TGIS_Viewer();
  ~TGIS_Viewer() override;

  // --- Virtual operations in slot order -------------------------------------------------------
  virtual void SetCopyright(const QString &) {}
  virtual QString GetFileCopyrights() const;
  virtual bool GetInPaint() const { return FInPaint > 0; }
  virtual bool GetInScreenContext() const { return FDevice != gisDeviceDC && FDeviceOld != gisDeviceDC; }
  virtual bool GetIsBusy() const { return !FBusyText.empty(); }
  virtual QString GetBusyText() const;
  virtual int32_t GetBusyLevel() const { return int32_t(FBusyText.size()); }
  virtual bool GetIsEmpty() const;
  virtual bool GetIsLocked() const { return FLocked.Level > 0; }
  virtual void SetZoom(double _value);
  virtual double GetZoomEx() const;
  virtual void SetZoomEx(double _value);
  virtual double GetScaleAsFloat() const;
  virtual void SetScaleAsFloat(double _value);
  virtual QString GetScaleAsText() const;
  virtual void SetScaleAsText(const QString &_value);
  virtual void SetCenter(const TGIS_Point &_value);
  // The size of the current device (the window's client size on a window).
  virtual int32_t GetClientWidth() const;
  virtual int32_t GetClientHeight() const;
  // Re-creates the cache, overlay, transparency, window and metafile canvases for the type;
  // refused while painting or busy, and for the current type once a window canvas exists.
  virtual void SetGDIType(TGIS_GdiType _value);
  // The canvas of the current device, and the platform canvas under it.
  virtual TGIS_GDI *GetCanvas() const;
  virtual TCanvas *GetVclCanvas() const;
  virtual TGIS_GDI *GetDeviceGhost() const { return FDeviceGhost.get(); }
  virtual TGIS_GDI *GetDeviceBitmap() const { return FDeviceBitmap.get(); }
  // Frees the bitmap canvas and, for a bitmap, makes one of the current type on it (not owned).
  virtual void SetDeviceBitmap(TBitmap *_value);
  virtual void SetOutCodePage(int32_t _value);
  virtual TRect GetDeviceRect() const { return GetDeviceRectEx(true); }
  virtual TRect GetDeviceRectEx(bool _withShift) const;
  virtual void SetIncrementalPaint(bool _value);
  virtual void SetFullPaint(bool _value);
  virtual void SetColor(TColor _value);
  virtual bool GetRestrictedDrag() const { return FRestrictedDrag && GetInScreenContext(); }
  virtual TGIS_Extent GetBigExtent() const { return GetBigExtentEx(FZoom); }
  virtual void SetBigExtentMargin(int32_t _value);
  virtual void SetRestrictedExtent(const TGIS_Extent &_value);
  virtual void SetRotationAngle(double _value);
  virtual void SetRotationPoint(const TGIS_Point &_value);
  virtual TGIS_Extent GetDeviceExtent() const;
  virtual TGIS_Extent GetVisibleExtent() const;
  virtual void SetVisibleExtent(const TGIS_Extent &_value);
  virtual TGIS_Extent GetTileExtent() const;
  virtual void SetCS(TGIS_CSCoordinateSystem *_value);
  virtual void SetTilePicture(const QImage &_value) { FTilePicture = _value; }
  virtual void SetSelectionPattern(const QImage &_value) { FSelectionPattern = _value; }
  virtual void SetSelectionTransparency(int32_t _value);
  virtual void SetEditor(const TGIS_Editor &_value) { FEditor.Assign(_value); }
  virtual void SetPrinterTileSize(int32_t _value);
  virtual void SetOnEditorSnapPoint(const TGIS_EditorSnapPointEvent &_value);
  virtual int32_t GetBusyTopObject() const;
  virtual void ReleaseAll();
  virtual void Close();
  // Draws the layers by DrawMode on the current device (the passes, selection and caches);
  // printing is filled by the export, printing to a printer lies outside this program.
  virtual void Draw();
  virtual void Print() {}
  // The visible extent rendered as an image onto the clipboard (PrintWmf, then the picture as an
  // image: the clipboard has no picture format here); nothing without a GUI application.
  virtual void PrintClipboard();
  virtual void Reposition();
  virtual void FullExtent();
  virtual void MoveViewport(int32_t &_dx, int32_t &_dy);

  // Marks the view for repainting (ignored while painting and on bitmaps and metafiles); Update
  // resets the labels, invalidates the whole view and repaints it at once.
  virtual void Invalidate();
  virtual void Update();

  // What a window does for the viewer ----------------------------------------------------------
  // The client size of the window; 0 without one.
  virtual int32_t ControlClientWidth() const { return 0; }
  virtual int32_t ControlClientHeight() const { return 0; }
  // The platform canvas on the window's surface, of the client size; nil without a window. The
  // window canvas is made on it when painting starts, and again when the window gives another.
  virtual TCanvas *ControlCanvas() const { return nullptr; }
  // Marks the whole window, or a rectangle of it, for repainting; ControlUpdate repaints what is
  // marked now (a window's paint runs PaintFull or PaintMinimum).
  virtual void ControlInvalidate(bool) {}
  virtual void ControlInvalidateRect(const TRect &, bool) {}
  virtual void ControlUpdate() {}
  // Shows the window's surface as it is now, while a long paint still draws (progress).
  virtual void ControlShowSurface() {}
  // The top-level window whose input the busy check filters; nil when the viewer has none.
  virtual QObject *TopWindow() const { return nullptr; }
  // Shows the busy cursor (on) or puts back the one it replaced (off). The default uses the
  // application's override cursor when there is a GUI application.
  virtual void ShowBusyCursor(bool _on);

  // --- Properties -----------------------------------------------------------------------------
  QString Copyright() const;
  QString FileCopyrights() const { return GetFileCopyrights(); }
  bool InPaint() const { return GetInPaint(); }
  bool InScreenContext() const { return GetInScreenContext(); }
  bool IsBusy() const { return GetIsBusy(); }
  QString BusyText() const { return GetBusyText(); }
  int32_t BusyLevel() const { return GetBusyLevel(); }
  bool IsEmpty() const { return GetIsEmpty(); }
  bool IsLocked() const { return GetIsLocked(); }

  const TGIS_ViewerLayerList &Items() const { return FItems; }
  TGIS_Extent Extent() const { return FExtent; }
  TGIS_Extent BigExtent() const { return GetBigExtent(); }
  TGIS_Extent RestrictedExtent() const { return FRestrictedExtent; }
  TGIS_Extent VisibleExtent() const { return GetVisibleExtent(); }
  TGIS_Extent TileExtent() const { return GetTileExtent(); }
  TGIS_Point Viewport() const { return FViewport; }
  TPoint ViewportOffset() const { return FViewportOffset; }
  void SetViewportOffset(const TPoint &_value) { FViewportOffset = _value; }
  TGIS_Point Center() const { return FCenter; }
  TGIS_Point CenterPtg() const { return FCenter; }
  double Zoom() const { return FZoom; }
  // Device pixels per screen pixel while the layers of a window on a high-density screen are drawn
  // at the screen's own resolution: for that pass the zoom, the client size and the sizes of styles
  // count in device pixels. 1 at every other time, so hit tests and overlays count in screen pixels.
  double PixelScale() const { return FPixelScale; }
  double ZoomEx() const { return GetZoomEx(); }
  double ScaleAsFloat() const { return GetScaleAsFloat(); }
  double Scale() const { return GetScaleAsFloat(); }
  void SetScale(double _value) { SetScaleAsFloat(_value); }
  QString ScaleAsText() const { return GetScaleAsText(); }
  double TemporaryScaleInternal() const { return FTemporaryScaleInternal; }
  void SetTemporaryScaleInternal(double _value) { FTemporaryScaleInternal = _value; }
  double RotationAngle() const override { return FRotationAngle; }
  TGIS_Point RotationPoint() const { return FRotationPoint; }
  TGIS_CSCoordinateSystem *CS() const { return FCS; }
  int32_t ClientWidth() const { return GetClientWidth(); }
  int32_t ClientHeight() const { return GetClientHeight(); }
  int32_t BigExtentMargin() const { return FBigExtentMargin; }
  bool RestrictedDrag() const { return GetRestrictedDrag(); }
  void SetRestrictedDrag(bool _value) { FRestrictedDrag = _value; }
  QString ProjectName() const { return FProjectName; }
  TGIS_IniProject *ProjectFile() const { return FProjectFile.get(); }
  // The tree of layer groups the legend shows; created with the viewer.
  TGIS_HierarchyManager *Hierarchy() const { return FHierarchy.get(); }
  TPoint PrintShiftPt() const { return FPrintShift; }
  // The visible extent at the start of the current paint.
  TGIS_Extent FullDrawExtent() const { return fullDrawExtent; }

  bool CachedPaint() const { return FCachedPaint; }
  void SetCachedPaint(bool _value) { FCachedPaint = _value; }
  bool OldCachedPaint() const { return FOldCachedPaint; }
  void SetOldCachedPaint(bool _value) { FOldCachedPaint = _value; }
  bool IncrementalPaint() const { return FIncrementalPaint; }
  bool FullPaint() const { return FFullPaint; }
  bool InIncrementalPaint() const { return FInIncrementalPaint; }
  bool InDirectPaint() const { return FInDirectPaint; }
  int32_t ChartLabelCache() const { return FChartLabelCache; }
  TGIS_DrawMode DrawMode() const { return FDrawMode; }
  void SetDrawMode(TGIS_DrawMode _value) { FDrawMode = _value; }
  TGIS_GDI *Canvas() const override { return GetCanvas(); }
  TCanvas *VclCanvas() const { return GetVclCanvas(); }
  TGIS_Device Device() const override { return FDevice; }
  TGIS_Device DeviceOld() const { return FDeviceOld; }
  TGIS_GDI *DeviceGhost() const { return GetDeviceGhost(); }
  TGIS_GdiType GDIType() const { return FGdiType; }
  TColor Color() const override { return FColor; }
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool _value);
  const QImage &TilePicture() const { return FTilePicture; }
  int32_t SelectionWidth() const { return FSelectionWidth; }
  void SetSelectionWidth(int32_t _value) { FSelectionWidth = _value; }
  bool SelectionOutlineOnly() const { return FSelectionOutlineOnly; }
  void SetSelectionOutlineOnly(bool _value) { FSelectionOutlineOnly = _value; }
  const QImage &SelectionPattern() const { return FSelectionPattern; }
  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor _value) { FSelectionColor = _value; }
  int32_t SelectionTransparency() const { return FSelectionTransparency; }
  bool InterruptByEsc() const { return FInterruptByEsc; }
  void SetInterruptByEsc(bool _value) { FInterruptByEsc = _value; }

  TGIS_Editor &Editor() { return FEditor; }
  int32_t Charset() const { return FCharset; }
  void SetCharset(int32_t) {}
  int32_t CodePage() const { return FCodePage; }
  void SetCodePage(int32_t _value) { FCodePage = _value; }
  int32_t OutCodePage() const { return FOutCodePage; }
  TGIS_MultiUser MultiUserMode() const { return FMultiUserMode; }
  void SetMultiUserMode(TGIS_MultiUser _value) { FMultiUserMode = _value; }
  bool UseRTree() const { return FUseRTree; }
  void SetUseRTree(bool _value) { FUseRTree = _value; }
  int32_t PrinterTileSize() const { return FPrinterTileSize; }
  bool PrinterModeDraft() const { return FPrinterModeDraft; }
  void SetPrinterModeDraft(bool _value) { FPrinterModeDraft = _value; }
  bool PrinterModeForceBitmap() const { return FPrinterModeForceBitmap; }
  void SetPrinterModeForceBitmap(bool _value) { FPrinterModeForceBitmap = _value; }
  QString PrintTitle() const { return FPrintTitle; }
  void SetPrintTitle(const QString &_value) { FPrintTitle = _value; }
  QString PrintSubtitle() const { return FPrintSubtitle; }
  void SetPrintSubtitle(const QString &_value) { FPrintSubtitle = _value; }
  QString PrintFooter() const { return FPrintFooter; }
  void SetPrintFooter(const QString &_value) { FPrintFooter = _value; }

  bool IsModified() const { return FIsModified; }
  void SetIsModified(bool _value) { FIsModified = _value; }
  void MarkModified() { FIsModified = true; }

  TGIS_LabelsArea &LabelsReg() { return *FLabelsReg; }
  // Work buffers of shape drawing; the viewer itself does not use them.
  std::vector<TPoint> &DrawBuf() override { return FDrawBuf; }
  std::vector<int32_t> &PartsBuf() { return FPartsBuf; }
  std::vector<int32_t> &HolesBuf() { return FHolesBuf; }

  // The clock of the hourglass, in milliseconds; a monotonic clock unless a test gives its own.
  void SetTickSource(std::function<int64_t()> _source);
  int64_t Ticks() const { return FTickSource(); }

  // --- Layers ---------------------------------------------------------------------------------
  // Adds the layer on top, takes it over, prepares and opens it; returns it. When this raises the
  // layer is destroyed and the list is as it was.
  TGIS_LayerAbstract *Add(std::unique_ptr<TGIS_LayerAbstract> _layer);
  // The name itself when no layer has it, else the first free "name [n]".
  QString UniqueLayerName(const QString &_name) const;
  // The layer of that name (letter case ignored), or the member "Sub" of a compound layer
  // "Group" for "Group.Sub"; nil when none.
  TGIS_LayerAbstract *Get(const QString &_name) const;
  // Removes and destroys the layer of that name; GIS_RS_ERR_LAYERNOEXIST when there is none.
  void Delete(const QString &_name);
  // Takes the layer out of the list and hands it to the caller, who owns it from then on: no
  // event fires and nothing is freed; the layer loses its viewer and its place among the groups.
  // GIS_RS_ERR_LAYERNOEXIST when the layer is not in the list.
  std::unique_ptr<TGIS_LayerAbstract> Detach(TGIS_LayerAbstract *_layer);
  // True while a project's layers are added one after another (OpenEx): the extent is then made
  // once, after the last, rather than after each (RecalcExtent does nothing meanwhile).
  bool AddingInBulk() const { return FAddingInBulk; }
  // While adding in bulk: the one layer of a kind that keeps a single source open at a time
  // (raster layers) that holds its source open, so that the next one puts only it to rest;
  // nil at first, and when that layer leaves the list.
  TGIS_LayerAbstract *BulkAwakeLayer() const { return FBulkAwakeLayer; }
  void SetBulkAwakeLayer(TGIS_LayerAbstract *_layer) { FBulkAwakeLayer = _layer; }
  void RevertAll();
  // The nearest shape to the map point within _prec (map units) over the active layers, asked
  // from the top layer down: vector, project and compound vector layers answer, others give
  // nothing, a layer that raises is skipped, and at equal distance the upper layer's shape stays.
  // Only visible shapes unless _visibleOnly is off. Nil when none is near enough.
  TGIS_Shape *Locate(const TGIS_Point &_ptg, double _prec) { return Locate(_ptg, _prec, true); }
  TGIS_Shape *Locate(const TGIS_Point &_ptg, double _prec, bool _visibleOnly);

  // --- Projects -------------------------------------------------------------------------------
  // A ".dezed" path opens as a project, any other as a single layer; an empty path does nothing.
  // Strict opening reports layers whose files are missing; non-strict skips them silently.
  void Open(const QString &_path, bool _strict = true);
  // Closes, then opens the project text (taken over) or, without one, the path as a single layer.
  // Layers that cannot be opened are reported together at the end (GIS_RS_ERR_LAYERMISSED), when
  // the viewer holds what could be opened.
  void OpenEx(std::unique_ptr<TGIS_IniProject> _iniFile, const QString &_path, bool _strict = true);
  // The viewer's keys of the project's main section.
  void ReadConfig();
  void WriteConfig();
  void RereadConfig();
  // Builds the group tree from the project's hierarchy section.
  void AddHierarchy();
  void SaveProject(bool _relativePath = true);
  // Saves under a new name. A failure raises and leaves the old project file, name and mark.
  void SaveProjectAs(const QString &_path, bool _relativePath = true);
  // Writes the whole project into the caller's text; the viewer's own project stays in place.
  void SaveProjectAsEx(TGIS_IniProject &_iniFile, const QString &_path, bool _relativePath = true);
  void SaveData();
  // Every layer's data and configuration, then the project (SaveProject with _relativePath).
  void SaveAll(bool _relativePath = true);
  // False while a save runs.
  bool MustSave() const;

  // --- Geometry and view ----------------------------------------------------------------------
  void RecalcExtent();
  double FullExtentZoom() const;
  TGIS_Extent GetBigExtentEx(double _zoom) const;
  void MoveViewportEx(double &_dx, double &_dy);
  void SetViewport(double _x, double _y);
  void CenterViewport(const TGIS_Point &_ptg) { SetCenter(_ptg); }

  TPoint MapToScreen(const TGIS_Point &_ptg) const;
  TGIS_Point MapToScreenEx(const TGIS_Point &_ptg) const;
  TPoint MapToScreen3D(const TGIS_Point3D &_ptg) const;
  TGIS_Point ScreenToMap(const TPoint &_pt) const;
  TGIS_Point ScreenToMapEx(const TGIS_Point &_pt) const;
  TGIS_Point3D ScreenToMap3D(const TPoint &_pt) const;
  TRect MapToScreenRect(const TGIS_Extent &_extent) const;
  TGIS_Extent ScreenToMapRect(const TRect &_rect) const;

  int32_t TwipsToPixels(int32_t _size) const override;
  int32_t PixelsToTwips(int32_t _size) const override;

  TGIS_Point RotatedPoint(const TGIS_Point &_ptg) const;
  TGIS_Point UnrotatedPoint(const TGIS_Point &_ptg) const;
  TGIS_Point3D RotatedPoint3D(const TGIS_Point3D &_ptg) const;
  TGIS_Point3D UnrotatedPoint3D(const TGIS_Point3D &_ptg) const;
  TGIS_Extent RotatedExtent(const TGIS_Extent &_extent) const;
  TGIS_Extent UnrotatedExtent(const TGIS_Extent &_extent) const;

  void SetCSByWKT(const QString &_wkt);
  void SetCSByEPSG(int32_t _epsg);
  void SetCSByWKTFile(const QString &_path);

  // --- Busy, lock and notification ------------------------------------------------------------
  void BusyPrepare(TGIS_Object *_sender, const QString &_text);
  void BusyRelease(TGIS_Object *_sender);
  void BusyShake(TGIS_Object *_sender, int64_t _pos, int64_t _end, bool &_abort);
  void HourglassPrepare();
  void HourglassRelease();
  bool HourglassShake();
  bool HourglassShakeEx();
  void Interrupt();

  void Lock();
  void Unlock();
  void UnlockNoInvalidate();
  // Invalidation as the repaint lock sees it: while locked the extents are collected and given to
  // the window once, at the last Unlock.
  void InvalidateExtent(const TGIS_Extent &_extent, bool _full);
  void InvalidateWholeMap();
  void InvalidateExtent(const TGIS_Extent &_extent) { InvalidateExtent(_extent, true); }
  // Drops the off-screen picture of the layers; the painting fills it again.
  void InvalidateCache();
  // Between these, the changes made are changes of the selection only (the grid's select mode): the
  // invalidations they make keep the picture of the layers under the selection, and the next paint
  // lays it back and gathers the selection again where no layer's drawing depends on it. Nested.
  void BeginSelectionChange();
  void EndSelectionChange();
  // How many paints laid the kept picture back and gathered only the selection over it.
  int32_t SelectionRepaintsOverKeptLayers() const { return selectionRepaints; }

  // --- Painting -------------------------------------------------------------------------------
  // One complete paint on the current device; nothing while a paint runs. PaintMinimum is the
  // quick pass of a pan: only layers that paint incrementally.
  void PaintFull();
  void PaintMinimum();
  // Start and finish the selection overlay of one Draw pass.
  void InitSelection();
  void DrawSelection();
  // Composes what is drawn until UnlockTransparent through the transparency device (on the ghost
  // or a bitmap only); the handle is transparency + 256 * addition, 100 meaning opaque.
  int32_t LockTransparent(int32_t _transparency) { return LockTransparent(_transparency, 0); }
  int32_t LockTransparent(int32_t _transparency, int32_t _addition);
  void UnlockTransparent(int32_t _handle);
  // The label and chart caches of one pass: PrepareCache answers non-zero when they are in use;
  // a layer drawing its labels (charts) into them switches the device with LockCacheLabel
  // (LockCacheChart) and back with UnlockCache of the device answered; PostCache merges them,
  // labels over charts.
  int32_t PrepareCache();
  void PostCache(int32_t _handle);
  TGIS_Device LockCacheLabel();
  TGIS_Device LockCacheChart();
  void UnlockCache(TGIS_Device _device);
  // The state of the view and device before the viewer is pointed somewhere else for a while,
  // and putting it back (which frees the state).
  std::unique_ptr<T_paintState> SavePaintState();
  void RestorePaintState(std::unique_ptr<T_paintState> &_state);
  // The cached picture stretched into the rectangle of the current canvas, over Color.
  void StretchCacheOnCanvas(const TRect &_rect);
  // Hands a layer's drawing failure to OnPaintException as EGIS_PaintException.
  void NotifyPaintException(const QString &_layerName, const Exception &_exception);

  void Subscribe(IGIS_Subscribe *_subscriber);
  void UnSubscribe(IGIS_Subscribe *_subscriber);
  void NotifySubscribers(int32_t _event, void *_context);

  // --- Export and printing (GisViewerExport.cpp, GisViewerPrint.cpp) --------------------------
  // The extent rendered into an image file whose writer the extension chooses (".bmp", ".png",
  // ".jpg", and what registered export targets take), tile by tile. Width and height 0 give an
  // image 1024 high; one side 0 follows the extent's aspect; the extent grows in one direction
  // to the image's aspect around its centre. Nothing (false) while painting or for the no-extent
  // value; every failure goes to OnPaintException and gives false, with the files removed; an
  // abort stops the painting and gives false, leaving the files that were there as they were;
  // true when the file was finished.
  bool ExportToImage(const QString &_path, const TGIS_Extent &_extent);
  bool ExportToImage(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                     int32_t _compression, int32_t _subformat, int32_t _dpi);
  // The raster layers' values over the extent into a grid file (".flt", ".grd", ...), in tiles of
  // 512 x 512 cells; cells no raster covers hold -99999. Sizes default as for images, without
  // fitting the extent. Failures raise (GIS_RS_ERR_FILEEXTENSION for a path no writer takes);
  // an abort, or a failure, removes the files made and leaves the old ones as they were. True
  // when the file was finished.
  bool ExportToGrid(const QString &_path, const TGIS_Extent &_extent);
  bool ExportToGrid(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                    int32_t _compression, int32_t _subformat);
  // Copies of the formats the path's writer takes; GIS_RS_ERR_FILEEXTENSION for none.
  TGIS_PixelCapabilitiesList ExportToImageCapabilities(const QString &_path);
  TGIS_PixelCapabilitiesList ExportToGridCapabilities(const QString &_path);
  // Every raster layer, bottom first, writes its values for the extent into the grid; true when
  // one of them did.
  bool GetGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid);

  // The extent rendered into _rect of the canvas (at _scale when above 1e-10; the scale used is
  // returned in it); the view is left as it was and failures go to OnPaintException.
  void PrintDC(TGIS_GDI *_canvas, const TRect &_rect, const TGIS_Extent &_extent, double &_scale);
  // The same on any paint device (a PDF writer, a printer, an image) at the given resolution.
  void PrintDC(QPaintDevice *_device, int32_t _dpi, const TRect &_rect, const TGIS_Extent &_extent,
               double &_scale);
  void PrintRect(TGIS_GDI *_canvas, const TRect &_rect, const TGIS_Extent &_extent, double &_scale);
  // On a printer or another paint device, at the device's own resolution.
  void PrintRect(QPaintDevice *_device, const TRect &_rect, const TGIS_Extent &_extent, double &_scale);
  // The visible extent into the whole bitmap; a 0 x 0 bitmap is made as high as the window and as
  // wide as the extent's aspect asks (a zero side follows the other).
  void PrintBmp(TBitmap *_bitmap);
  // The visible extent recorded into the picture, sized as PrintBmp sizes bitmaps.
  void PrintWmf(TGIS_Metafile *_metafile);
  // The size of the image being exported; (0, 0) when none.
  TPoint BigImageSize() const { return DeviceClientSize(gisDeviceBigImage); }

  // --- Events ---------------------------------------------------------------------------------
  TGIS_PaintExceptionEvent OnPaintException;
  TGIS_NotifyEvent OnExtentChange;
  TGIS_NotifyEvent OnZoomChange;
  TGIS_NotifyEvent OnVisibleExtentChange;
  TGIS_NotifyEvent OnBeforePaint;
  TGIS_NotifyEvent OnAfterPaint;
  TGIS_NotifyEvent OnPaint;
  TGIS_BusyEvent OnBusy;
  TGIS_LayerEvent OnLayerAdd;
  TGIS_LayerEvent OnLayerDelete;
  TGIS_TemplateProducerEvent OnPassword;
  TGIS_NotifyEvent OnProjectOpen;
  TGIS_NotifyEvent OnProjectClose;
  TGIS_NotifyEvent OnAfterUpdate;

protected:
  // A layer moves itself within the list (ZOrder).
  friend class TGIS_LayerAbstract;

  // The ground distance in metres between two map points of the window's middle row, or 0 when
  // it cannot be measured.
  double MeasureGroundDistance(int32_t _halfWidth, bool &_ellipsoidal) const;
  // The layer's removal from the map: events, editor and modified mark, before it is destroyed.
  void LayerRemovalSteps(TGIS_LayerAbstract *_layer);
  // Takes the layer out of FItems (and out of the name index); nothing when it is not there.
  std::unique_ptr<TGIS_LayerAbstract> TakeOutOfList(const TGIS_LayerAbstract *_layer);
  // A layer tells its viewer of its new name (SetName).
  void LayerRenamed(TGIS_LayerAbstract *_layer);
  // The name Add gives a layer that has none.
  QString DerivedLayerName(const TGIS_LayerAbstract &_layer) const;

  // The size an export or a print into a bitmap takes: negative sides raise GIS_RS_ERR_BADPARAM;
  // both 0 give _defaultHeight; a side 0 follows the other by the extent's aspect.
  static void FitSizeToExtent(const TGIS_Extent &_extent, int32_t &_width, int32_t &_height, int32_t _defaultHeight);

  // Painting steps --------------------------------------------------------------------------
  // The size of what the device draws on.
  TPoint DeviceClientSize(TGIS_Device _device) const;
  // The window canvas on the window's present surface (made or re-made when it changed).
  void EnsureWindowCanvas();
  // The ghost or the target bitmap: what transparency and the label and chart caches cover.
  TGIS_GDI *CacheBaseCanvas() const;
  // Background, then OnPaint or Draw, once on the current device.
  void PaintBackgroundAndLayers();
  // The tile walks: the device context and the exported image, each through the ghost.
  bool DeviceContextNeedsTiles() const;
  void PaintDeviceContextTiles();
  void PaintExportTiles();
  // Whether a layer takes part in the pass; the dormant rule after a layer was drawn.
  bool IsLayerDrawable(TGIS_LayerAbstract &_layer) const;
  // The kept picture of the layers (GisViewerKeptLayers.cpp).
  TGIS_LayersPictureView LayersPictureView() const;
  bool MayKeepLayersPicture() const;
  bool LayersIgnoreSelection(const TGIS_LayerDrawRange &_range);
  std::vector<std::uint64_t> SelectedFlagReadsOfLayers() const;
  std::vector<std::vector<std::int32_t>> LeftOutOfLayers() const;
  void KeepLayersPicture(const TGIS_LayerDrawRange &_range, const std::vector<std::uint64_t> &_readsBefore,
                         int32_t _failuresBefore);
  bool RepaintSelectionOverKeptLayers();
  void ApplyDormantRule(TGIS_LayerAbstract &_drawn);
  // Runs one paint step of a layer; a failure is reported and drawing goes on.
  template <typename Step> void RunLayerStep(TGIS_LayerAbstract &_layer, Step _step);
  // During a cached paint on a window: the ghost as drawn so far, copied to the window.
  void ShowPartlyPaintedCache();
  // The cached pass of a window whose screen has more device pixels than screen pixels counts in
  // device pixels (PixelScale); the end puts the screen's counting back. Nothing at a ratio of 1.
  void BeginDevicePixelPass(double _ratio);
  void EndDevicePixelPass();
  // A window rectangle as the ghost's pixels (scaled by the ratio the ghost was drawn at).
  TRect GhostRectOfWindowRect(const TRect &_rect) const;

  int32_t FInPaint = 0;
  struct TBusyEntry
  {
    QString Text;
    int32_t Marker;
  };
  std::vector<TBusyEntry> FBusyText;
  bool FInterruptByEsc = true;
  double FTemporaryScaleInternal = 0;
  bool FRestrictedDrag = true;
  bool FCachedPaint = true;
  bool FOldCachedPaint = false;
  bool FIncrementalPaint = true;
  bool FFullPaint = true;
  struct
  {
    int32_t Level = 0;
    bool Pending = false;
    TGIS_Extent Extent{0, 0, 0, 0};
    bool Full = false;
  } FLocked;
  bool FInIncrementalPaint = false;
  bool FInDirectPaint = false;
  // Set by the export's tile walk when the user stopped it before the last tile.
  bool FExportTilesAborted = false;
  int32_t FChartLabelCache = 0;
  TGIS_DrawMode FDrawMode = gisDrawAll;
  TGIS_Editor FEditor;
  QString FProjectName;
  std::unique_ptr<TGIS_IniProject> FProjectFile;
  std::unique_ptr<TGIS_HierarchyManager> FHierarchy;
  TGIS_ViewerLayerList FItems;
  // FItems by name; told of every layer entering or leaving FItems and of every rename.
  std::unique_ptr<TGIS_ViewerNameIndex> FNameIndex;
  bool FAddingInBulk = false;
  TGIS_LayerAbstract *FBulkAwakeLayer = nullptr;
  TGIS_Device FDevice = gisDeviceWindow;
  TGIS_Device FDeviceOld = gisDeviceUnknown;
  TGIS_GdiType FGdiType = gisGDI32;
  std::unique_ptr<TGIS_GDI> FDeviceBitmap;
  TGIS_Metafile *FDeviceMetafile = nullptr;
  std::unique_ptr<TGIS_GDI> FDeviceMetafileGDI;
  std::unique_ptr<TGIS_GDI> FDeviceGhost;
  std::unique_ptr<TGIS_GDI> FDeviceGhostLabel;
  std::unique_ptr<TGIS_GDI> FDeviceGhostChart;
  std::unique_ptr<TGIS_GDI> FCanvas;
  // The window's platform canvas FCanvas was made on.
  TCanvas *FCanvasSource = nullptr;
  // The image being exported tile by tile; not owned.
  IGIS_PaintTileTarget *FDeviceBigImage = nullptr;
  TGIS_GDI *FDeviceDCCanvas = nullptr;
  std::unique_ptr<TGIS_GDI> FDeviceTransparent;
  TGIS_Device FDeviceNonTransparent = gisDeviceUnknown;
  TGIS_Point FViewport{0, 0};
  TPoint FViewportOffset{0, 0};
  TGIS_Point FCenter{0, 0};
  TGIS_Extent FExtent;
  int32_t FBigExtentMargin = -10;
  TGIS_Extent FRestrictedExtent;
  double FRotationAngle = 0;
  TGIS_Point FRotationPoint{0, 0};
  double FZoom = GIS_VIEWER_INITIAL_ZOOM;
  double FPixelScale = 1;
  // What a device-pixel pass changed, to be put back exactly; the ratio the ghost holds.
  struct
  {
    double Zoom = 0;
    int32_t GhostPpi = GIS_VIEWER_PPI;
    double GhostRatio = 1;
  } devicePixelPass;
  TColor FColor = TColor(0xFFFFFF);
  bool FParentColor = false;
  QImage FTilePicture;
  int32_t FSelectionWidth = 100;
  bool FSelectionOutlineOnly = false;
  QImage FSelectionPattern;
  TColor FSelectionColor = TColor(0xFFFFFF);
  int32_t FSelectionTransparency = 100;
  TGIS_CSCoordinateSystem *FCS = nullptr;
  bool FUseRTree = false;
  int32_t FPrinterTileSize = 2700;
  bool FPrinterModeDraft = false;
  bool FPrinterModeForceBitmap = false;
  int32_t FCodePage = 0;
  int32_t FOutCodePage = 0;
  int32_t FCharset = 0;
  QString FPrintTitle;
  QString FPrintSubtitle;
  QString FPrintFooter;
  TGIS_MultiUser FMultiUserMode = gisDefault;
  bool FIsModified = false;

  std::vector<IGIS_Subscribe *> lstSubscribers;
  bool uponDestroy = false;
  struct
  {
    double Zoom = 0;
    TGIS_Extent Extent;
  } lastPaint;
  TColor oldColor;
  bool oldColorSet = false;
  TGIS_Extent oldGhostExtent;
  TGIS_Point originalViewport{0, 0};
  TGIS_Extent fullDrawExtent{0, 0, 0, 0};
  TPoint printSize{0, 0};
  TPoint FPrintShift{0, 0};
  double rotateSin = 0;
  double rotateCos = 1;
  double unrotateSin = 0;
  double unrotateCos = 1;
  int32_t iUponSave = 0;
  struct
  {
    QObject *Window = nullptr;
    int32_t Level = 0;
    int64_t CursorTime = 0;
    bool CursorShown = false;
    int64_t ShakeTime = 0;
    bool Interrupted = false;
  } hourglassState;
  struct
  {
    bool Saved = false;
    TColor Color;
    bool IncrementalPaint = true;
    int32_t CodePage = 0;
    int32_t OutCodePage = 0;
  } oldProperties;
  // The visible extent as the project stored it and as the view then showed it: a view left as
  // opened saves the stored numbers, so opening and saving does not drift in the last digits.
  struct
  {
    bool Known = false;
    TGIS_Extent Stored{0, 0, 0, 0};
    TGIS_Extent Shown{0, 0, 0, 0};
  } openedVisibleExtent;
  std::vector<TPoint> FDrawBuf;
  std::vector<int32_t> FPartsBuf;
  std::vector<int32_t> FHolesBuf;
  std::unique_ptr<TGIS_LabelsArea> FLabelsReg;
  std::unique_ptr<TGIS_KeptLayersPicture> keptLayers;
  int32_t FSelectionChangeLevel = 0;
  // Set while a pass gathers the selection over the kept picture; sound cleared when a layer's
  // drawing took anything else from the selection during it, so that the pass is drawn in full.
  bool repaintingSelection = false;
  bool selectionRepaintSound = true;
  int32_t selectionRepaints = 0;
  // The layer failures a pass reported, so that a pass with one keeps no picture.
  int32_t paintFailures = 0;
  std::function<int64_t()> FTickSource;
};
