// The shared design of the viewer's add-on panels: subscription, repainting after the viewer,
// painting onto the viewer, and the output entry points.

#include "ui/projectwindow/GisViewerAddOnControl.h"

#include "gis/core/GisBitmap.h"
#include "gis/core/GisException.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisMetafile.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisThreadClass.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/viewer/GisViewer.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Draws a step; a failure is logged and ends the drawing, never the caller's paint.
template <typename Step> void DrawGuarded(Step _step)
{
  try {
    // Objects created inside the step, such as TAssignedCanvas, are unwound before a handler below
    // runs, so the canvas is already released when the message is logged.
    _step();
  } catch (const Exception &_error) {
    qCWarning(GisLog).noquote() << QStringLiteral("Map add-on not drawn: %1").arg(_error.Message());
  } catch (const std::exception &_error) {
    qCWarning(GisLog).noquote() << QStringLiteral("Map add-on not drawn: %1").arg(QString::fromLocal8Bit(_error.what()));
  }
}

// A canvas object assigned for one drawing and released after it.
class TAssignedCanvas
{
public:
  explicit TAssignedCanvas(TGIS_GDI *_canvas) : canvas(_canvas)
  {
    // A canvas that is already assigned is left as it is and set stays false. The destructor
    // passes set to ReleaseCanvas, which tells it whether this object made the assignment.
    set = !canvas->AssignedCanvas() && canvas->AssignCanvas();
  }
  ~TAssignedCanvas() { canvas->ReleaseCanvas(set); }
  TAssignedCanvas(const TAssignedCanvas &) = delete;
  TAssignedCanvas &operator=(const TAssignedCanvas &) = delete;

private:
  TGIS_GDI *canvas;
  bool set = false;
};

// Sets a flag for the lifetime of the object, so that it is cleared also when drawing raises.
class TFlagScope
{
public:
  explicit TFlagScope(bool &_flag) : flag(_flag) { flag = true; }
  // The flag goes back to false, not to its earlier value, so two scopes on the same flag must not
  // be nested.
  ~TFlagScope() { flag = false; }
  TFlagScope(const TFlagScope &) = delete;
  TFlagScope &operator=(const TFlagScope &) = delete;

private:
  bool &flag;
};

// Lower bound for the resolution given to PrintOnDevice: a dpi of 0 or 5 is drawn as 10.
constexpr int MinimumDeviceDpi = 10;

} // namespace

TGIS_ViewerAddOnControl::TGIS_ViewerAddOnControl(QWidget *_owner) : QWidget(_owner)
{
  FBitmap = std::make_unique<TBitmap>();
  // With this attribute Qt does not erase the widget before paintEvent. The background comes from
  // the picture instead, which Paint fills with FColor before the content is drawn.
  setAttribute(Qt::WA_OpaquePaintEvent);
  InitDefaults();
}

TGIS_ViewerAddOnControl::TGIS_ViewerAddOnControl(bool _createbmp, const QString &_caller) : QWidget(nullptr)
{
  // Raised before the picture exists. As the constructor does not finish, the destructor and its
  // BeginDestroy do not run for this object.
  if (!_createbmp)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), _caller, 0);
  FBitmap = std::make_unique<TBitmap>();
  // From here on Paint, Update, SetVisible and SetTransparent leave the widget's window alone, and
  // Paint leaves the background to DrawContent.
  FOwnsBitmap = true;
  InitDefaults();
}

TGIS_ViewerAddOnControl::~TGIS_ViewerAddOnControl()
{
  // Does nothing when a derived destructor has already called it.
  BeginDestroy();
}

void TGIS_ViewerAddOnControl::BeginDestroy()
{
  if (uponDestroy)
    return;
  // Set before the resources go, so that a Paint reached while unsubscribing returns at its first
  // test.
  uponDestroy = true;
  ReleaseResources();
}

void TGIS_ViewerAddOnControl::InitDefaults()
{
  FFreeThread = false;
  FVisible = true;
  FTransparent = false;
  gdiType = gisGDI32;
}

void TGIS_ViewerAddOnControl::ReleaseResources()
{
  if (FGIS_Viewer)
    FGIS_Viewer->UnSubscribe(this);
  FGIS_Viewer = nullptr;
  // The canvas object draws on the picture's canvas: it goes first.
  oCanvas.reset();
  oCanvasSource = nullptr;
  FBitmap.reset();
}

void TGIS_ViewerAddOnControl::SetGIS_Viewer(TGIS_Viewer *_value)
{
  if (_value == FGIS_Viewer)
    return;
  if (FGIS_Viewer)
    FGIS_Viewer->UnSubscribe(this);
  // The old viewer is unsubscribed through the old pointer first. The early return above keeps a
  // repeated call from subscribing twice.
  FGIS_Viewer = _value;
  if (FGIS_Viewer)
    FGIS_Viewer->Subscribe(this);
  Update();
}

void TGIS_ViewerAddOnControl::SetVisible(bool _value)
{
  FVisible = _value;
  // A transparent control has no window content of its own to show or hide: the viewer has to
  // redraw, and CanDrawOnViewer then reads FVisible.
  if (FTransparent) {
    if (FGIS_Viewer)
      FGIS_Viewer->Invalidate();
  } else if (!FOwnsBitmap) {
    QWidget::setVisible(_value);
    // Reading the flag also clears it, so several paint requests made while hidden lead to one
    // painting. Without such a request the existing picture is shown again.
    if (_value && std::exchange(FPaintWhenShown, false))
      Paint();
  }
}

void TGIS_ViewerAddOnControl::SetTransparent(bool _value)
{
  FTransparent = _value;
  if (FOwnsBitmap)
    return;
  // Hiding the widget leaves FVisible untouched, so turning transparency off brings back the
  // visibility that was last asked for.
  if (_value)
    QWidget::setVisible(false);
  else if (FVisible)
    QWidget::setVisible(true);
}

void TGIS_ViewerAddOnControl::SetColor(TColor _value)
{
  if (_value == FColor)
    return;
  FColor = _value;
  Update();
}

void TGIS_ViewerAddOnControl::SetFont(const TFont &_value)
{
  FFont.Assign(_value);
  Update();
}

QImage TGIS_ViewerAddOnControl::Picture() const
{
  return FBitmap ? FBitmap->Image() : QImage();
}

bool TGIS_ViewerAddOnControl::HasUsableViewer() const
{
  return FGIS_Viewer && !FGIS_Viewer->IsEmpty();
}

void TGIS_ViewerAddOnControl::Update()
{
  if (!FOwnsBitmap)
    QWidget::update();
  // QWidget::update only queues a paint event, so the picture is renewed here before paintEvent
  // copies it.
  Paint();
}

void TGIS_ViewerAddOnControl::EnsurePictureCanvas()
{
  TCanvas *source = FBitmap->Canvas();
  // Only the source canvas is compared. A changed gdiType is handled by ViewerRepainted, which
  // drops oCanvas and so forces the rebuild here.
  if (oCanvas && oCanvasSource == source)
    return;
  oCanvas = CreateGdiOnCanvas(gdiType, source);
  oCanvasSource = source;
}

void TGIS_ViewerAddOnControl::Paint()
{
  if (uponDestroy || !FBitmap)
    return;
  if (FTransparent && !bDeviceDC) {
    // The panel's own picture is not touched on this path. A request that cannot be met now is
    // dropped, as the next viewer repaint calls Paint again.
    if (CanDrawOnViewer())
      PaintOnViewer();
    return;
  }
  // Nobody sees a hidden panel (a project window keeps its north arrow hidden unless asked for,
  // and drawing it reads its symbol): it is painted when it is shown.
  if (!FOwnsBitmap && !FVisible && !bDeviceDC) {
    FPaintWhenShown = true;
    return;
  }
  const int w = std::max(0, width());
  const int h = std::max(0, height());
  if (FBitmap->Width() != w || FBitmap->Height() != h) {
    // The canvas object refers to the picture's canvas, so it is dropped before the resize and
    // made anew by EnsurePictureCanvas.
    oCanvas.reset();
    oCanvasSource = nullptr;
    FBitmap->SetSize(w, h);
  }
  if (w > 0 && h > 0) {
    EnsurePictureCanvas();
    const TRect rect{0, 0, w, h};
    DrawGuarded([&] {
      TAssignedCanvas assigned(oCanvas.get());
      if (!FOwnsBitmap) {
        // The panel paints itself first; the drawing may leave it as it is.
        oCanvas->Brush()->SetStyle(bsSolid);
        oCanvas->Brush()->SetColor(ColorToRGB(FColor));
        oCanvas->FillRect(rect);
      }
      // Without a usable viewer the scale is 0, which DrawContent must accept even though there is
      // no viewer scale to fall back on.
      DrawContent(oCanvas.get(), rect, HasUsableViewer() ? FGIS_Viewer->ScaleAsFloat() : 0);
    });
    // Placed outside the guarded step, so the surface is ended after a failed drawing too.
    if (FBitmap->Surface())
      FBitmap->Surface()->End();
  }
  if (!FOwnsBitmap)
    QWidget::update();
}

void TGIS_ViewerAddOnControl::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  const QImage picture = Picture();
  if (picture.isNull())
    return;
  painter.drawImage(0, 0, picture);
}

void TGIS_ViewerAddOnControl::mouseDoubleClickEvent(QMouseEvent *_event)
{
  if (OnDblClick)
    OnDblClick(this);
  // An accepted event is not passed on to the parent widget, whether or not a handler is set.
  _event->accept();
}

// --- The viewer -------------------------------------------------------------------------------

void TGIS_ViewerAddOnControl::SubscribedEvent(TGIS_Object *, int32_t _event, void *)
{
  switch (_event) {
  // The pointer is dropped without UnSubscribe; from then on HasUsableViewer is false and the
  // destructor has nothing to detach from.
  case 0: FGIS_Viewer = nullptr; break;
  case 1: ViewerRepainted(); break;
  case 3:
    if (FTransparent && !bDeviceDC) {
      // Set before Invalidate, so that a repaint arriving at once already finds the panel blocked.
      // CanDrawOnViewer stays false until event 4, which paints nothing itself.
      bBlocked = true;
      if (FGIS_Viewer)
        FGIS_Viewer->Invalidate();
    }
    break;
  case 4: bBlocked = false; break;
  default: break;
  }
}

void TGIS_ViewerAddOnControl::ViewerRepainted()
{
  if (!HasUsableViewer())
    return;
  const TGIS_Device device = FGIS_Viewer->Device();
  if (device != gisDeviceWindow && device != gisDeviceBitmap)
    return;
  // The panel takes over the viewer's kind of canvas. PrintOnDevice and PrintOnMetafile create
  // their canvases from the same gdiType.
  if (FGIS_Viewer->GDIType() != gdiType) {
    gdiType = FGIS_Viewer->GDIType();
    oCanvas.reset();
    oCanvasSource = nullptr;
  }
  Paint();
}

bool TGIS_ViewerAddOnControl::CanDrawOnViewer() const
{
  // PaintOnViewer draws through PrintOnGdi, which sets bDeviceDC, so this test also stops a nested
  // call while that drawing is running.
  if (!FTransparent || bDeviceDC || !FVisible || !HasUsableViewer() || bBlocked)
    return false;
  const TGIS_Device device = FGIS_Viewer->Device();
  return device == gisDeviceWindow || device == gisDeviceBitmap;
}

void TGIS_ViewerAddOnControl::PaintOnViewer()
{
  TGIS_GDI *canvas = FGIS_Viewer->Canvas();
  if (!canvas)
    return;
  QPoint origin = pos();
  // Going through global coordinates works when panel and viewer have different parents: a panel
  // at (110, 220) and a viewer at (100, 200) give the origin (10, 20). A viewer that is no widget
  // leaves pos().
  if (const auto *viewerWidget = dynamic_cast<const QWidget *>(FGIS_Viewer))
    origin = mapToGlobal(QPoint(0, 0)) - viewerWidget->mapToGlobal(QPoint(0, 0));
  const TRect rect{origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
  PrintOnGdi(canvas, rect, FGIS_Viewer->ScaleAsFloat());
}

// --- Outputs ------------------------------------------------------------------------------------

void TGIS_ViewerAddOnControl::PrintOnGdi(TGIS_GDI *_dc, const TRect &_rect, double _scale)
{
  if (!_dc)
    return;
  // DrawContent sees this through DrawingIntoDevice and keeps the target's background.
  TFlagScope deviceScope(bDeviceDC);
  DrawGuarded([&] {
    TAssignedCanvas assigned(_dc);
    DrawContent(_dc, _rect, _scale);
  });
}

void TGIS_ViewerAddOnControl::PrintOnDevice(QPaintDevice *_dc, int _dpi, const TRect &_rect, double _scale)
{
  if (!_dc)
    return;
  QPainter painter;
  // QPainter refuses a device that is already being painted on; nothing is drawn then.
  if (!painter.begin(_dc))
    return;
  {
    TFlagScope deviceScope(bDeviceDC);
    // The canvas borrows the painter, so the enclosing block destroys it before painter.end().
    TCanvas canvas(&painter, QSize(_dc->width(), _dc->height()), std::max(_dpi, MinimumDeviceDpi));
    DrawGuarded([&] {
      const std::unique_ptr<TGIS_GDI> gdi = CreateGdiOnCanvas(gdiType, &canvas);
      if (!gdi)
        return;
      // Declared after gdi and therefore destroyed first: the canvas is released while its object
      // still exists.
      TAssignedCanvas assigned(gdi.get());
      DrawContent(gdi.get(), _rect, _scale);
    });
  }
  painter.end();
}

void TGIS_ViewerAddOnControl::PrintOnBitmap(TGIS_Bitmap *_bmp, double _scale)
{
  // A viewer with layers is required here even when _scale is positive.
  if (!_bmp || _bmp->isNull() || !HasUsableViewer())
    return;
  PrintOnDevice(_bmp, _bmp->logicalDpiX(), TRect{0, 0, _bmp->width(), _bmp->height()}, _scale);
}

void TGIS_ViewerAddOnControl::PrintOnMetafile(TGIS_Metafile *_wmf, double _scale)
{
  if (!_wmf)
    return;
  _wmf->PostCanvas();
  _wmf->SetWidth(width());
  _wmf->SetHeight(height());
  _wmf->CreateCanvas(nullptr);
  // Without a recording painter the drawing is skipped, but the closing PostCanvas still runs.
  if (QPainter *recording = _wmf->Canvas()) {
    TFlagScope deviceScope(bDeviceDC);
    TCanvas canvas(recording, QSize(width(), height()), GIS_VIEWER_PPI);
    DrawGuarded([&] {
      const std::unique_ptr<TGIS_GDI> gdi = CreateGdiOnCanvas(gdiType, &canvas);
      if (!gdi)
        return;
      TAssignedCanvas assigned(gdi.get());
      DrawContent(gdi.get(), TRect{0, 0, width(), height()}, _scale);
    });
  }
  _wmf->PostCanvas();
}

void TGIS_ViewerAddOnControl::PrintOnClipboard(double _scale)
{
  // The clipboard takes no recorded pictures: the drawing goes there as an image over the
  // panel's background.
  if (width() <= 0 || height() <= 0)
    return;
  QImage image(width(), height(), QImage::Format_RGB32);
  const TColor background = ColorToRGB(FColor);
  // TColor holds red in its lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The fill is
  // done here because drawing into a device does not paint the panel's background.
  image.fill(QColor(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF));
  PrintOnDevice(&image, GIS_VIEWER_PPI, TRect{0, 0, width(), height()}, _scale);
  if (QClipboard *clipboard = QApplication::clipboard())
    clipboard->setImage(image);
}

void TGIS_ViewerAddOnControl::PrintOnPrinter(QPagedPaintDevice *_printer, const TRect &_rect, double _scale)
{
  if (!_printer)
    return;
  // _rect is passed on unchanged, so it is in the printer's device pixels.
  PrintOnDevice(_printer, _printer->logicalDpiX(), _rect, _scale);
}
