// Rendering a map extent onto another canvas for a while: a device context or any paint device
// (a PDF writer, a printer), a bitmap, a recorded picture and the clipboard. The view is put back
// afterwards, whatever happened.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisMetafile.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisViewerSurface.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>

namespace {

// The canvas of a print clipped to its rectangle for the paint, the clip removed afterwards.
class TPrintClipScope
{
public:
  TPrintClipScope(TGIS_GDI &_canvas, const TRect &_rect) : dc(_canvas.Handle())
  {
    // A canvas whose handle is null is painted without this clip, and the destructor then leaves
    // it alone as well.
    if (dc)
      Gdi::IntersectClipRect(dc, _rect.Left, _rect.Top, _rect.Right, _rect.Bottom);
  }
  ~TPrintClipScope()
  {
    if (dc)
      Gdi::SelectClipRgn(dc, nullptr);
  }
  TPrintClipScope(const TPrintClipScope &) = delete;
  TPrintClipScope &operator=(const TPrintClipScope &) = delete;

private:
  HDC dc;
};

} // namespace

// Borrows the viewer itself to draw: its state is saved, pointed at the canvas, painted with and
// put back. _scale goes both ways: above 1e-10 it asks for that scale, otherwise the zoom that
// fits the extent stays, and on success it returns the scale reached. After a reported exception
// it keeps the caller's value.
void TGIS_Viewer::PrintDC(TGIS_GDI *_canvas, const TRect &_rect, const TGIS_Extent &_extent, double &_scale)
{
  if (!_canvas)
    return;
  std::unique_ptr<T_paintState> state = SavePaintState();
  try {
    FDevice = gisDeviceDC;
    FDeviceDCCanvas = _canvas;
    // A rectangle from 100 to 900 across and 50 to 650 down gives a size of 800 by 600 and, below,
    // a shift of 100, 50.
    printSize = {_rect.Right - _rect.Left, _rect.Bottom - _rect.Top};
    SetVisibleExtent(_extent);
    // Applied after the extent, because SetScaleAsFloat changes the zoom that the extent has just
    // set.
    if (_scale > 1e-10)
      SetScaleAsFloat(_scale);
    FLabelsReg->Reset();
    FPrintShift = {_rect.Left, _rect.Top};
    {
      // The binding comes first because the clip needs the canvas's handle; on leaving the block
      // the clip goes first, while the canvas is still bound.
      TGIS_CanvasBinding binding(_canvas);
      TPrintClipScope clip(*_canvas, _rect);
      PaintFull();
    }
    // Read before the state is restored, or the caller would get the scale of the screen.
    _scale = ScaleAsFloat();
  } catch (const Exception &e) {
    NotifyPaintException(QString(), e);
  }
  RestorePaintState(state);
}

void TGIS_Viewer::PrintDC(QPaintDevice *_device, int32_t _dpi, const TRect &_rect, const TGIS_Extent &_extent,
                          double &_scale)
{
  if (!_device)
    return;
  QPainter painter(_device);
  if (!painter.isActive())
    return;
  TCanvas platformCanvas(&painter, QSize(_device->width(), _device->height()), _dpi);
  // Destroyed in reverse order: this canvas, then the platform canvas it draws on, then the
  // painter under both.
  const std::unique_ptr<TGIS_GDI> canvas = CreateGdiOnCanvas(FGdiType, &platformCanvas);
  PrintDC(canvas.get(), _rect, _extent, _scale);
}

void TGIS_Viewer::PrintRect(TGIS_GDI *_canvas, const TRect &_rect, const TGIS_Extent &_extent, double &_scale)
{
  PrintDC(_canvas, _rect, _extent, _scale);
}

void TGIS_Viewer::PrintRect(QPaintDevice *_device, const TRect &_rect, const TGIS_Extent &_extent, double &_scale)
{
  if (_device)
    PrintDC(_device, _device->logicalDpiX(), _rect, _extent, _scale);
}

void TGIS_Viewer::PrintBmp(TBitmap *_bitmap)
{
  if (!_bitmap)
    return;
  const TGIS_Extent kept = VisibleExtent();
  try {
    int32_t width = _bitmap->Width();
    int32_t height = _bitmap->Height();
    // The bitmap takes on the fitted size, so its width and height may differ afterwards from what
    // the caller set.
    FitSizeToExtent(kept, width, height, ClientHeight());
    _bitmap->SetSize(width, height);
  } catch (const Exception &e) {
    NotifyPaintException(QString(), e);
    return;
  }
  TCanvas *platformCanvas = _bitmap->Canvas();
  platformCanvas->Lock();
  {
    const std::unique_ptr<TGIS_GDI> canvas =
        CreateGdiOnDC(FGdiType, platformCanvas->Handle(), platformCanvas->Font()->PixelsPerInch());
    // Zero asks for no scale, so PrintDC keeps the zoom of the extent.
    double scale = 0;
    PrintDC(canvas.get(), TRect{0, 0, _bitmap->Width(), _bitmap->Height()}, kept, scale);
  }
  platformCanvas->Unlock();
  Lock();
  SetVisibleExtent(kept);
  UnlockNoInvalidate();
}

void TGIS_Viewer::PrintWmf(TGIS_Metafile *_metafile)
{
  if (!_metafile)
    return;
  const TGIS_Extent kept = VisibleExtent();
  try {
    int32_t width = _metafile->Width();
    int32_t height = _metafile->Height();
    FitSizeToExtent(kept, width, height, ClientHeight());
    _metafile->SetWidth(width);
    _metafile->SetHeight(height);
  } catch (const Exception &e) {
    NotifyPaintException(QString(), e);
    return;
  }
  // The recording is opened here and closed by PostCanvas; the inner block makes sure the drawing
  // canvas is gone before that.
  _metafile->CreateCanvas(nullptr);
  {
    const std::unique_ptr<TGIS_GDI> canvas = CreateGdiOnMetafile(FGdiType, _metafile);
    double scale = 0;
    PrintDC(canvas.get(), TRect{0, 0, _metafile->Width(), _metafile->Height()}, kept, scale);
  }
  _metafile->PostCanvas();
  Lock();
  SetVisibleExtent(kept);
  UnlockNoInvalidate();
}

void TGIS_Viewer::PrintClipboard()
{
  // The clipboard belongs to a GUI application; under a plain QCoreApplication the cast gives null
  // and nothing is copied.
  auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
  if (!application)
    return;
  TGIS_Metafile metafile;
  PrintWmf(&metafile);
  // PrintWmf reports its errors instead of throwing, so an empty picture is caught here and the
  // clipboard keeps its content.
  if (!metafile.Metafile() || metafile.Width() <= 0 || metafile.Height() <= 0)
    return;
  QImage image(metafile.Width(), metafile.Height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The block ends the painter before the image is handed over.
    QPainter painter(&image);
    painter.drawPicture(0, 0, *metafile.Metafile());
  }
  QGuiApplication::clipboard()->setImage(image);
}
