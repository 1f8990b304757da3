// The map control: construction, what the window does for the viewer, the viewer operations it
// follows, modes and cursors, keys and the frame.

#include "ui/mapcontrol/GisViewerWnd.h"

#include "gis/core/GisGlobalOptions.h"
#include "gis/core/GisPointsAndExtents.h"
#include "ui/mapcontrol/GisViewerWndCursors.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Canvas.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

namespace {

// A single border is drawn as a sunken edge of two pixels.
constexpr int BorderWidth = 2;

} // namespace

TGIS_ViewerWnd::TGIS_ViewerWnd(QWidget *_parent) : QWidget(_parent)
{
  extentOld = GisNoExtent();
  lastExtent = GisNoExtent();
  stateVisibleExtentChanged.Extent = GisNoExtent();
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  resize(100, 100);
  setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
  // The viewer base has an event of the same name as the control's own. The base one is taken
  // here, so the scroll bars are updated before the host is told, with the control as sender.
  TGIS_Viewer::OnExtentChange = [this](TGIS_Object *) {
    UpdateScrollBars();
    if (OnExtentChange)
      OnExtentChange(this);
  };
  Editor().OnChange = [this](TGIS_Object *_editor) {
    if (OnEditorChange)
      OnEditorChange(_editor);
  };
  SetCachedPaint(true);
  SetIncrementalPaint(true);
  {
    // The colour of the platform's window background, as a TColor (blue in the high byte).
    const QColor base = palette().color(QPalette::Base);
    SetColor(TColor(base.red() | (base.green() << 8) | (base.blue() << 16)));
  }
  timerIncremental.setInterval(IncrementalDelay);
  timerZoomBy.setInterval(IncrementalDelay);
  timerZoomBy.setSingleShot(true);
  QObject::connect(&timerIncremental, &QTimer::timeout, this, [this] { IncrementalTimerCheck(); });
  QObject::connect(&timerZoomBy, &QTimer::timeout, this, [this] { ZoomByTimerCheck(); });
  // A single shot with no delay fires once control is back in the event loop, so the render runs
  // outside the call that asked for it.
  FRenderTimer.setSingleShot(true);
  FRenderTimer.setInterval(0);
  QObject::connect(&FRenderTimer, &QTimer::timeout, this, [this] { RenderSurface(); });
  // Taken after the resize and the margins: 100 pixels less 2 on each side leave a client area of
  // 96 by 96.
  FClientSize = ClientRect().size();
  ApplyModeCursor();
}

TGIS_ViewerWnd::~TGIS_ViewerWnd()
{
  timerIncremental.stop();
  timerZoomBy.stop();
  FRenderTimer.stop();
  // The handlers capture this, and the viewer base outlives the control's own members during
  // destruction, so a late call would reach members already gone.
  TGIS_Viewer::OnExtentChange = nullptr;
  Editor().OnChange = nullptr;
}

// --- Viewer overrides --------------------------------------------------------------------------

void TGIS_ViewerWnd::FullExtent()
{
  TGIS_Viewer::FullExtent();
  // Without a client area there is no view to read back, so the whole extent of the map is
  // remembered for the later resize.
  if (ClientRect().isEmpty()) {
    if (!IsEmpty())
      lastExtent = Extent();
  } else if (Zoom() > 0) {
    lastExtent = VisibleExtent();
  }
}

void TGIS_ViewerWnd::SetVisibleExtent(const TGIS_Extent &_value)
{
  TGIS_Viewer::SetVisibleExtent(_value);
  if (!IsEmpty() && !GisIsEmptyExtent(_value))
    lastExtent = _value;
}

void TGIS_ViewerWnd::Reposition()
{
  TGIS_Viewer::Reposition();
  // Here the extent the view arrived at is remembered, whereas SetVisibleExtent keeps the one
  // asked for.
  lastExtent = VisibleExtent();
}

void TGIS_ViewerWnd::SetRotationAngle(double _value)
{
  TGIS_Viewer::SetRotationAngle(_value);
  lastExtent = VisibleExtent();
}

void TGIS_ViewerWnd::SetTilePicture(const QImage &_value)
{
  TGIS_Viewer::SetTilePicture(_value);
  Update();
}

void TGIS_ViewerWnd::Close()
{
  // Cleared before the base closes, so that a paint set off by closing does not already count on
  // the old picture.
  FSurfaceShowsMap = false;
  TGIS_Viewer::Close();
}

void TGIS_ViewerWnd::ReleaseAll()
{
  timerIncremental.stop();
  timerZoomBy.stop();
  Editor().OnChange = nullptr;
  // Extent changes during the release reach neither the scroll bars nor the host; the handler is
  // put back once the base is done.
  TGIS_Viewer::OnExtentChange = nullptr;
  TGIS_Viewer::ReleaseAll();
  TGIS_Viewer::OnExtentChange = [this](TGIS_Object *) {
    UpdateScrollBars();
    if (OnExtentChange)
      OnExtentChange(this);
  };
}

// --- What the window does for the viewer -------------------------------------------------------

QRect TGIS_ViewerWnd::ClientRect() const
{
  // isVisibleTo also holds for a bar whose window is not shown yet, so the area is right before
  // the first show. The bars' size hints are used, not their current geometry: a width of 96 with
  // a bar of 16 leaves 80.
  QRect r = contentsRect();
  if (FVertBar && FVertBar->isVisibleTo(this))
    r.setRight(r.right() - FVertBar->sizeHint().width());
  if (FHorzBar && FHorzBar->isVisibleTo(this))
    r.setBottom(r.bottom() - FHorzBar->sizeHint().height());
  return r;
}

int32_t TGIS_ViewerWnd::ControlClientWidth() const
{
  // The stored size is returned, not ClientRect, so a resize that arrives while a paint runs
  // cannot change the size halfway through it.
  return FClientSize.width();
}

int32_t TGIS_ViewerWnd::ControlClientHeight() const
{
  return FClientSize.height();
}

TCanvas *TGIS_ViewerWnd::ControlCanvas() const
{
  return FSurfaceCanvas.get();
}

void TGIS_ViewerWnd::ControlInvalidate(bool)
{
  QueueRender();
}

void TGIS_ViewerWnd::ControlInvalidateRect(const TRect &, bool)
{
  // The paint redraws the whole surface from the cache, so a part queues the same render.
  QueueRender();
}

void TGIS_ViewerWnd::ControlUpdate()
{
  // Draws a stale surface now, without waiting for the queued render; a surface that is up to date
  // costs nothing.
  if (FSurfaceStale)
    RenderSurface();
}

QObject *TGIS_ViewerWnd::TopWindow() const
{
  return window();
}

// --- Modes and cursors -------------------------------------------------------------------------

void TGIS_ViewerWnd::SetMode(TGIS_ViewerMode _value)
{
  // An unchanged mode is not filtered out: SetModeCursor sets the current mode again to show a new
  // cursor, and OnModeChange fires then too.
  FMode = _value;
  ApplyModeCursor();
  if (OnModeChange)
    OnModeChange(this);
}

void TGIS_ViewerWnd::SetModeCursor(TGIS_Cursor &_field, TGIS_ViewerMode _mode, TGIS_Cursor _value)
{
  _field = _value;
  if (FMode == _mode)
    SetMode(FMode);
}

void TGIS_ViewerWnd::ApplyModeCursor()
{
  struct TModeCursor
  {
    TGIS_Cursor Property;
    TGIS_Cursor BuiltIn;
  };
  // FMode indexes this table, so the rows must follow the numeric order of TGIS_ViewerMode; a mode
  // added there needs its row here.
  const TModeCursor table[] = {
      {FCursorForSelect, crGisHandPoint}, {FCursorForDrag, crGisHandGrab},
      {FCursorForZoom, crGisHandZoom},    {FCursorForEdit, crGisHandEdit},
      {FCursorForZoomEx, crGisHandZoom},  {FCursorForUserDefined, crGisHandZoom},
  };
  const TModeCursor &entry = table[FMode];
  FActiveCursor = entry.Property != 0 ? entry.Property : entry.BuiltIn;
  setCursor(GisViewerWndCursor(FActiveCursor));
}

// --- Frame, keys and dialog code ---------------------------------------------------------------

void TGIS_ViewerWnd::SetBorderStyle(TGIS_BorderStyle _value)
{
  if (_value == FBorderStyle)
    return;
  FBorderStyle = _value;
  // Dropping the border gives the client area 4 more pixels each way, so the scroll bars are laid
  // out again after the margins change.
  const int w = _value == gisBorderSingle ? BorderWidth : 0;
  setContentsMargins(w, w, w, w);
  LayoutScrollBars();
  update();
}

int32_t TGIS_ViewerWnd::DlgCode()
{
  // -1 means not asked yet. The option is read once and kept, so a change made after the first
  // call has no effect on this control.
  if (FDlgCode < 0) {
    const QString value = GisGlobalOptions().Values(QStringLiteral("TGIS_ViewerWnd.DlgcWantArrows"));
    FDlgCode = value == u"DLGC_WANTARROWS" ? 1 : 0;
  }
  return FDlgCode;
}

bool TGIS_ViewerWnd::focusNextPrevChild(bool _next)
{
  // Arrow keys asked for by the dialog code stay with the control; Tab still moves on.
  return QWidget::focusNextPrevChild(_next);
}

void TGIS_ViewerWnd::keyPressEvent(QKeyEvent *_event)
{
  // Keys can arrive in the middle of a paint when it pumps events. They are accepted even when
  // they do nothing, so that no parent acts on them meanwhile.
  if (IsBusy() || InPaint() || FRendering) {
    // While busy only Esc counts: it stops the work at its next check.
    if (_event->key() == Qt::Key_Escape)
      Interrupt();
    _event->accept();
    return;
  }
  switch (_event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (DlgCode() == 1) {
      QWidget::keyPressEvent(_event);
      // The base handler ignores keys it does not use, so the accept has to come after it to keep
      // the arrow from the parent.
      _event->accept();
      return;
    }
    _event->ignore();
    return;
  default: QWidget::keyPressEvent(_event);
  }
}

void TGIS_ViewerWnd::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  // The map goes first and the frame over it. In a widget 100 pixels wide the outer lines lie at 0
  // and 99 and the inner ones at 1 and 98, which are the pixels the margins keep free.
  PaintShownSurface(painter);
  if (FBorderStyle == gisBorderSingle) {
    // A sunken edge: dark above and left, light below and right.
    const QRect r = rect();
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    painter.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    // Drawn after the dark lines, so the top right and bottom left corners, shared by both, end up
    // light.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
  }
}
