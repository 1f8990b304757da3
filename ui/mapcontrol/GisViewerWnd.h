#pragma once

#include "app/voxScenarioLocator.h"
#include "gis/viewer/GisViewer.h"

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QScrollBar;
namespace Gdi {
class TSurface;
}

// Which mouse key runs the mode action.
enum TGIS_ModeMouseButton : std::uint8_t { gisMouseLeft, gisMouseMiddle, gisMouseRight };
// The frame around the map, and which scroll bars it shows.
enum TGIS_BorderStyle : std::uint8_t { gisBorderNone, gisBorderSingle };
enum TGIS_ScrollStyle : std::uint8_t { gisScrollNone, gisScrollHorizontal, gisScrollVertical, gisScrollBoth };

// A cursor of the control: 0 uses the mode's built-in cursor; GisViewerWndCursors.h lists the rest.
using TGIS_Cursor = int32_t;

using TGIS_EditorChangeEvent = std::function<void(TGIS_Object *_sender)>;

// The map control: a viewer shown in a widget, driven by the mouse according to a mode (select,
// drag, zoom rectangle, continuous zoom, edit), quick repaints while the map is dragged and a full
// one a moment later, animated zooming by a factor about a point, the visible extent kept across
// resizes, and optional scroll bars.
//
// The map is drawn into an image surface of the client size; paintEvent only copies it. An
// invalidation marks the surface stale and queues a render that runs the paint handler (outside
// paintEvent, so the busy pumping of a long paint cannot recurse into it).
class TGIS_ViewerWnd : public QWidget, public TGIS_Viewer, public TvoxScenarioMapPlaces
{
public:
  explicit TGIS_ViewerWnd(QWidget *_parent = nullptr);
  ~TGIS_ViewerWnd() override;

  // --- Viewer overrides ----------------------------------------------------------------------
  void FullExtent() override;
  // The extent asked for is what a resize fits again, so a map opened before its window took its
  // final size (or without any size yet) fills the window once it has it.
  void SetVisibleExtent(const TGIS_Extent &_value) override;
  void Reposition() override;
  void SetRotationAngle(double _value) override;
  void SetTilePicture(const QImage &_value) override;
  void MoveViewport(int32_t &_dx, int32_t &_dy) override;
  void ReleaseAll() override;
  // The surface keeps the closed project's picture only until the next paint, which is a full one.
  void Close() override;

  // --- What the window does for the viewer ---------------------------------------------------
  int32_t ControlClientWidth() const override;
  int32_t ControlClientHeight() const override;
  TCanvas *ControlCanvas() const override;
  void ControlInvalidate(bool _erase) override;
  void ControlInvalidateRect(const TRect &_rect, bool _erase) override;
  void ControlUpdate() override;
  void ControlShowSurface() override;
  QObject *TopWindow() const override;

  // --- Zooming -------------------------------------------------------------------------------
  // Zooms by the factor keeping the client point (x, y) in place, animated on the cached picture;
  // calls within 600 ms of each other multiply into one zoom. A factor of 0 or below does nothing.
  void ZoomBy(double _factor, int32_t _x, int32_t _y, int32_t _steps = 3);
  // Applies the pending zoom now (the zoom timer's handler).
  void ApplyZoomBy();
  // The incremental timer's check: the full repaint after quick ones, when it is due.
  void IncrementalTimerCheck();
  // The zoom timer's check: the pending zoom is applied once 600 ms of the control's clock have
  // passed since the last ZoomBy.
  void ZoomByTimerCheck();

  // --- Where the map is drawn in the widget --------------------------------------------------
  // The part of the widget inside the frame and beside the scroll bars, where the map is drawn.
  QRect ClientRect() const;
  // The viewer (client) pixel under a widget position: the pixel whose area holds it, counted from
  // the top-left of the client rectangle, as the viewer's conversions take it.
  TPoint ClientPoint(const QPointF &_pos) const;
  // The widget point of a viewer point: the inverse of ClientPoint.
  QPoint WidgetPoint(const TPoint &_pt) const;

  // --- Properties ----------------------------------------------------------------------------
  TGIS_ViewerMode Mode() const { return FMode; }
  void SetMode(TGIS_ViewerMode _value);
  TGIS_ModeMouseButton ModeMouseButton() const { return FModeMouseButton; }
  void SetModeMouseButton(TGIS_ModeMouseButton _value) { FModeMouseButton = _value; }
  TGIS_BorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TGIS_BorderStyle _value);
  TGIS_ScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TGIS_ScrollStyle _value);
  TGIS_Cursor CursorForSelect() const { return FCursorForSelect; }
  void SetCursorForSelect(TGIS_Cursor _value) { SetModeCursor(FCursorForSelect, gisSelect, _value); }
  TGIS_Cursor CursorForDrag() const { return FCursorForDrag; }
  void SetCursorForDrag(TGIS_Cursor _value) { SetModeCursor(FCursorForDrag, gisDrag, _value); }
  TGIS_Cursor CursorForZoom() const { return FCursorForZoom; }
  void SetCursorForZoom(TGIS_Cursor _value) { SetModeCursor(FCursorForZoom, gisZoom, _value); }
  TGIS_Cursor CursorForZoomEx() const { return FCursorForZoomEx; }
  void SetCursorForZoomEx(TGIS_Cursor _value) { SetModeCursor(FCursorForZoomEx, gisZoomEx, _value); }
  TGIS_Cursor CursorForEdit() const { return FCursorForEdit; }
  void SetCursorForEdit(TGIS_Cursor _value) { SetModeCursor(FCursorForEdit, gisEdit, _value); }
  TGIS_Cursor CursorForUserDefined() const { return FCursorForUserDefined; }
  void SetCursorForUserDefined(TGIS_Cursor _value) { SetModeCursor(FCursorForUserDefined, gisUserDefined, _value); }
  // The cursor the control shows now.
  TGIS_Cursor ActiveCursor() const { return FActiveCursor; }
  int32_t MinZoomSize() const { return FMinZoomSize; }
  void SetMinZoomSize(int32_t _value) { FMinZoomSize = _value; }
  bool AutoCenter() const { return FAutoCenter; }
  void SetAutoCenter(bool _value) { FAutoCenter = _value; }
  bool View3D() const { return false; }
  bool View3DCapable() const { return false; }
  // The answer to the dialog-code question: 1 when arrow keys reach the control, else 0.
  int32_t DlgCode();
  // The surface the map is drawn into (the picture the window shows).
  const QImage &Surface() const { return FSurface; }
  QScrollBar *HorizontalScrollBar() const { return FHorzBar; }
  QScrollBar *VerticalScrollBar() const { return FVertBar; }

  // --- Events --------------------------------------------------------------------------------
  TGIS_NotifyEvent OnResize;
  TGIS_NotifyEvent OnExtentChange;
  TGIS_EditorChangeEvent OnEditorChange;
  TGIS_NotifyEvent OnAfterVisibleExtentChanged;
  TGIS_NotifyEvent OnModeChange;

protected:
  void paintEvent(QPaintEvent *_event) override;
  void resizeEvent(QResizeEvent *_event) override;
  void mousePressEvent(QMouseEvent *_event) override;
  void mouseMoveEvent(QMouseEvent *_event) override;
  void mouseReleaseEvent(QMouseEvent *_event) override;
  void mouseDoubleClickEvent(QMouseEvent *_event) override;
  void keyPressEvent(QKeyEvent *_event) override;
  void contextMenuEvent(QContextMenuEvent *_event) override;
  bool focusNextPrevChild(bool _next) override;
  bool event(QEvent *_event) override;
  // The widget point where the map shows the place (WGS 84 degrees), nothing when out of sight.
  std::optional<QPoint> ScenarioPointOfPlace(double ALongitude, double ALatitude) const override;

private:
  // Mode actions of the mode mouse key.
  void MousePressAction(const TPoint &_pt, Qt::KeyboardModifiers _modifiers);
  void MouseMoveAction(const TPoint &_pt, Qt::MouseButtons _buttons);
  void MouseReleaseAction(const TPoint &_pt);
  bool IsModeButton(Qt::MouseButton _button) const;
  bool AcceptsModeAction() const;
  // Zoom-box feedback and the zoom gestures' ends.
  bool IsZoomBox() const { return FMode == gisZoom || (FMode == gisZoomEx && !FCachedPaint); }
  void DrawZoomFrame(const TPoint &_from, const TPoint &_to);
  void DrawTrackLine(const TPoint &_from, const TPoint &_to);
  void ReleaseZoomBox();
  void ReleaseDrag();
  double ContinuousZoomFactor(const TPoint &_pt) const;
  // The cached picture scaled by the factor about the point, on the surface.
  void ShowScaledCache(double _factor, const TPoint &_about);
  // Runs a drawing step on the window canvas outside a paint, then shows the surface.
  void OnWindowCanvas(const std::function<void(TGIS_GDI &)> &_step);
  // The same, showing again only the region the step drew in (client pixels).
  void OnWindowCanvas(const std::function<void(TGIS_GDI &)> &_step, const QRegion &_drawn);
  // Gestures: the visible extent recorded when one began, and its end.
  void BeginGesture();
  void EndGesture();
  void FireAfterVisibleExtentChanged();

  // The surface, the queued render and the paint handler.
  void EnsureSurface();
  // Physical pixels per logical one on the screen the control is on.
  double SurfacePixelRatio() const;
  void QueueRender();
  void RenderSurface();
  void ScrollSurface(int32_t _dx, int32_t _dy);
  // A drag moves the picture the window shows, not the surface: the window's pixels are scrolled
  // and only the strips that come into view are painted (with the background until the drag ends).
  void MoveShownPicture(int32_t _dx, int32_t _dy);
  // Moves the surface to where the window shows it, before anyone draws on it or reads it.
  void SettleDragShift();
  // The paint handler's part inside the frame: the surface where it is shown.
  void PaintShownSurface(QPainter &_painter);
  bool IsSameAsExtentOld() const;

  // Cursors and modes.
  void ApplyModeCursor();
  void SetModeCursor(TGIS_Cursor &_field, TGIS_ViewerMode _mode, TGIS_Cursor _value);

  // Scroll bars.
  void LayoutScrollBars();
  void UpdateScrollBars();
  void UpdateScrollBar(QScrollBar *_bar, bool _horizontal);
  void ScrollBarAction(QScrollBar *_bar, bool _horizontal, int _action);
  int32_t ScrollableLength(bool _horizontal) const;

  TGIS_Point startViewportPos{0, 0};
  TPoint mousePos{0, 0};
  TPoint mousePosOld{INT32_MIN, INT32_MIN};
  TGIS_Extent extentOld;
  double zoomOld = 0;
  double zoomByVal = 1;
  // A zoom waits for the zoom timer; kept apart from the factor so that it never scales the zoom.
  bool zoomByPending = false;
  TGIS_Extent lastExtent;
  struct
  {
    TGIS_Extent Extent;
    bool Ready = true;
  } stateVisibleExtentChanged;
  // The pause (ms) after the last incremental change before the map is drawn in full.
  static constexpr int IncrementalDelay = 600;
  QTimer timerIncremental;
  QTimer timerZoomBy;
  bool zoomByApplying = false;
  // The clock's ticks at the last ZoomBy that left a zoom pending.
  int64_t zoomByLast = 0;
  int64_t timerLast = 0;
  bool inIncrementalPaint = false;
  TGIS_BorderStyle FBorderStyle = gisBorderSingle;
  TGIS_ScrollStyle FScrollBars = gisScrollNone;
  TGIS_ViewerMode FMode = gisSelect;
  int32_t FDlgCode = -1;
  TGIS_ModeMouseButton FModeMouseButton = gisMouseLeft;
  bool FDragging = false;
  bool FZooming = false;
  bool FEditing = false;
  TGIS_Cursor FCursorForSelect = 0;
  TGIS_Cursor FCursorForDrag = 0;
  TGIS_Cursor FCursorForZoom = 0;
  TGIS_Cursor FCursorForZoomEx = 0;
  TGIS_Cursor FCursorForEdit = 0;
  TGIS_Cursor FCursorForUserDefined = 0;
  TGIS_Cursor FActiveCursor = 0;
  int32_t FMinZoomSize = -5;
  bool FAutoCenter = false;
  // The right key as mode key withholds the context menu of its release.
  bool FWithholdContextMenu = false;

  QImage FSurface;
  std::unique_ptr<Gdi::TSurface> FSurfaceDevice;
  std::unique_ptr<TCanvas> FSurfaceCanvas;
  // The client size the viewer sees; follows the widget except while a paint runs.
  QSize FClientSize{0, 0};
  QTimer FRenderTimer;
  bool FSurfaceStale = false;
  bool FRendering = false;
  // Whether the surface holds a full paint of the layers now open. A quick paint keeps what the
  // surface shows and draws only the layers that take part in quick paints, so without such a
  // picture (a first paint, a project just opened) it would show an empty map until the full
  // repaint.
  bool FSurfaceShowsMap = false;
  // How far the window shows the surface moved by a drag (logical pixels), until it is settled.
  QPoint FDragShift{0, 0};
  QScrollBar *FHorzBar = nullptr;
  QScrollBar *FVertBar = nullptr;
  bool FScrollBarsUpdating = false;
};
