#pragma once

#include "gis/core/GisSubscribe.h"
#include "gis/core/GisViewerTypes.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Font.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QPaintDevice;
class QPagedPaintDevice;
class TBitmap;
class TCanvas;
class TGIS_Bitmap;
class TGIS_GDI;
class TGIS_Metafile;
class TGIS_ThreadClass;
class TGIS_Viewer;

// A panel that draws something about a map viewer (the scale bar, the north arrow): it follows the
// viewer through its notifications, repaints after every viewer paint, can paint onto the viewer
// itself when transparent, and draws into bitmaps, metafiles, the clipboard, printers and any
// paint device.
//
// Painting draws through a canvas of the viewer's kind into the panel's own picture; paintEvent
// only copies that picture. A control made off-screen has no window to show and keeps the picture
// in Bitmap.
class TGIS_ViewerAddOnControl : public QWidget, public IGIS_Subscribe
{
public:
  ~TGIS_ViewerAddOnControl() override;
  TGIS_ViewerAddOnControl(const TGIS_ViewerAddOnControl &) = delete;
  TGIS_ViewerAddOnControl &operator=(const TGIS_ViewerAddOnControl &) = delete;

  // The viewer followed; nil detaches. Changing it moves the subscription and repaints.
  TGIS_Viewer *GIS_Viewer() const { return FGIS_Viewer; }
  void SetGIS_Viewer(TGIS_Viewer *_value);
  // The control's own visibility: a transparent control stays hidden and shows on the viewer.
  bool Visible() const { return FVisible; }
  void SetVisible(bool _value);
  // Paint onto the viewer instead of the panel.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool _value);
  // Draw without the shared drawing lock.
  bool FreeThread() const { return FFreeThread; }
  void SetFreeThread(bool _value) { FFreeThread = _value; }
  // The picture of an off-screen control; nil for a panel.
  TBitmap *Bitmap() const { return FOwnsBitmap ? FBitmap.get() : nullptr; }
  // Background colour and text font of the panel; changing either repaints.
  TColor Color() const { return FColor; }
  void SetColor(TColor _value);
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &_value);
  // The picture the panel shows (its last painting). A hidden panel is painted when it is shown.
  QImage Picture() const;

  // Repaints the panel's picture now (and marks the window for showing it).
  void Update();
  void Draw() { Paint(); }
  virtual void Paint();

  void SubscribedEvent(TGIS_Object *_sender, int32_t _event, void *_context) override;

  std::function<void(QObject *_sender)> OnDblClick;

protected:
  // A panel owned by the widget.
  explicit TGIS_ViewerAddOnControl(QWidget *_owner);
  // An off-screen control with a bitmap of its own; _createbmp false raises the bad-call error
  // naming _caller.
  TGIS_ViewerAddOnControl(bool _createbmp, const QString &_caller);

  // Draws the content into the rectangle of the canvas; _scale 0 or less means the viewer's.
  virtual void DrawContent(TGIS_GDI *_canvas, const TRect &_rect, double _scale) = 0;
  // The lock all controls of one kind share.
  virtual TGIS_ThreadClass &SharedDrawLock() const = 0;

  // The output entry points; the derived controls give them their own signatures.
  void PrintOnGdi(TGIS_GDI *_dc, const TRect &_rect, double _scale);
  void PrintOnDevice(QPaintDevice *_dc, int _dpi, const TRect &_rect, double _scale);
  void PrintOnBitmap(TGIS_Bitmap *_bmp, double _scale);
  void PrintOnMetafile(TGIS_Metafile *_wmf, double _scale);
  void PrintOnClipboard(double _scale);
  void PrintOnPrinter(QPagedPaintDevice *_printer, const TRect &_rect, double _scale);

  // Stops following the viewer and drawing; the derived controls call it first in their
  // destructors, so that no notification reaches a half-destroyed control.
  void BeginDestroy();
  // True while drawing into a foreign canvas or device (which keeps its background).
  bool DrawingIntoDevice() const { return bDeviceDC; }
  // A viewer is attached and holds layers.
  bool HasUsableViewer() const;

  void paintEvent(QPaintEvent *_event) override;
  void mouseDoubleClickEvent(QMouseEvent *_event) override;

private:
  void InitDefaults();
  void ReleaseResources();
  void ViewerRepainted();
  bool CanDrawOnViewer() const;
  void PaintOnViewer();
  // Rebuilds the canvas object over the picture when the kind or the picture changed.
  void EnsurePictureCanvas();

  bool FVisible = true;
  bool FTransparent = false;
  bool FFreeThread = false;
  bool FOwnsBitmap = false;
  TGIS_Viewer *FGIS_Viewer = nullptr;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool bBlocked = false;
  TGIS_GdiType gdiType = gisGDI32;
  // The picture: the off-screen bitmap, or the panel's surface.
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TGIS_GDI> oCanvas;
  TCanvas *oCanvasSource = nullptr;
  bool bDeviceDC = false;
  bool uponDestroy = false;
  // A paint was asked for while the panel was hidden.
  bool FPaintWhenShown = false;
};
