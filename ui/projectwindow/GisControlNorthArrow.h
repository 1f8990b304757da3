#pragma once

#include "ui/projectwindow/GisViewerAddOnControl.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TGIS_SymbolAbstract;

// A north-arrow picture that turns with the map, so that it points to geographic north at the
// centre of the viewer.
class TGIS_ControlNorthArrow : public TGIS_ViewerAddOnControl
{
public:
  explicit TGIS_ControlNorthArrow(QWidget *_owner = nullptr);
  // An off-screen north arrow drawing into Bitmap; false raises the bad-call error.
  explicit TGIS_ControlNorthArrow(bool _createbmp);
  ~TGIS_ControlNorthArrow() override;

  TColor Color1() const { return FColor1; }
  void SetColor1(TColor _value);
  TColor Color2() const { return FColor2; }
  void SetColor2(TColor _value);
  // A symbol name or file of the symbol library; empty draws the built-in picture Symbol.
  QString Path() const { return FPath; }
  void SetPath(const QString &_value);
  // The built-in picture, clamped to 0 .. SymbolCount - 1.
  int Symbol() const { return FSymbol; }
  void SetSymbol(int _value);
  int SymbolCount() const { return int(lstSymbolStreams.size()); }

  void PrintBmp(TGIS_Bitmap *_bmp) { PrintOnBitmap(_bmp, 0); }
  void PrintWmf(TGIS_Metafile *_wmf) { PrintOnMetafile(_wmf, 0); }
  void PrintClipboard() { PrintOnClipboard(0); }
  void PrintRect(QPagedPaintDevice *_printer, const TRect &_rect) { PrintOnPrinter(_printer, _rect, 0); }
  void PrintDC(TGIS_GDI *_dc, const TRect &_rect) { PrintOnGdi(_dc, _rect, 0); }
  void PrintDC(QPaintDevice *_dc, int _dpi, const TRect &_rect) { PrintOnDevice(_dc, _dpi, _rect, 0); }

  // The angle, in radians clockwise from straight up, at which north lies on the screen at the
  // centre of the viewer; 0 for an empty viewer or where it cannot be told.
  static double NorthAngle(const TGIS_Viewer &_viewer);
  // The resource names of the built-in pictures, in their order.
  static const std::vector<QString> &SymbolResourceNames();

protected:
  void DrawContent(TGIS_GDI *_canvas, const TRect &_rect, double _scale) override;
  TGIS_ThreadClass &SharedDrawLock() const override;

private:
  void InitArrowDefaults();
  void LoadSymbolStreams();
  void DrawArrow(TGIS_GDI *_canvas, const TRect &_rect);
  // The symbol drawn now: the picture, the Path's symbol or the font symbol.
  TGIS_SymbolAbstract *CurrentSymbol();
  // The attached viewer is updated, or the control when none is attached.
  void UpdateAfterChange();

  TColor FColor1 = clBlack;
  TColor FColor2 = clBlack;
  QString FPath;
  int FSymbol = 0;
  std::vector<QByteArray> lstSymbolStreams;
};
