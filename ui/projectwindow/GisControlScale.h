#pragma once

#include "ui/projectwindow/GisViewerAddOnControl.h"

#include <QLocale>
#include <QString>

#include <functional>

class TGIS_CSUnits;

// Where the bar and its label go in a drawing rectangle: computed once per drawing, so that what
// is drawn and what is measured agree.
struct TGIS_ScaleBarLayout
{
  // False when nothing but the background is drawn.
  bool Drawn = false;
  QString Label;
  // Ground length of the available pixels and of the bar, in the label's unit.
  double Length = 0;
  double Bar = 0;
  int BarPixels = 0;
  int X0 = 0;
  // The exact segment width; every segment is round(Segment) pixels wide.
  double Segment = 0;
};

// The scale bar of a map viewer: a bar of alternately coloured segments whose total length is a
// ground distance with one significant digit per segment, the distance written under it.
class TGIS_ControlScale : public TGIS_ViewerAddOnControl
{
public:
  explicit TGIS_ControlScale(QWidget *_owner = nullptr);
  // An off-screen scale bar drawing into Bitmap; false raises the bad-call error.
  explicit TGIS_ControlScale(bool _createbmp);
  ~TGIS_ControlScale() override;

  TColor TextColor() const { return FTextColor; }
  void SetTextColor(TColor _value);
  // Number of segments: below 1 gives 1, above 100 gives 50.
  int Dividers() const { return FDividers; }
  void SetDividers(int _value);
  TColor DividerColor1() const { return FDividerColor1; }
  void SetDividerColor1(TColor _value);
  TColor DividerColor2() const { return FDividerColor2; }
  void SetDividerColor2(TColor _value);
  // The unit the bar measures in; nil gives the metre.
  const TGIS_CSUnits *Units() const { return FUnits; }
  void SetUnits(const TGIS_CSUnits *_value);
  // The unit's code; an unknown code gives the metre.
  int UnitsEPSG() const;
  void SetUnitsEPSG(int _value);

  // _scale is the map scale as a fraction (1:25,000 is 0.00004); 0 or less means the viewer's.
  void PrintBmp(TGIS_Bitmap *_bmp, double _scale) { PrintOnBitmap(_bmp, _scale); }
  void PrintWmf(TGIS_Metafile *_wmf, double _scale) { PrintOnMetafile(_wmf, _scale); }
  void PrintClipboard(double _scale) { PrintOnClipboard(_scale); }
  void PrintRect(QPagedPaintDevice *_printer, const TRect &_rect, double _scale)
  {
    PrintOnPrinter(_printer, _rect, _scale);
  }
  void PrintDC(TGIS_GDI *_dc, const TRect &_rect, double _scale) { PrintOnGdi(_dc, _rect, _scale); }
  void PrintDC(QPaintDevice *_dc, int _dpi, const TRect &_rect, double _scale)
  {
    PrintOnDevice(_dc, _dpi, _rect, _scale);
  }

  // The ground length of _pixels pixels at the scale on a canvas of _ppi pixels per inch, in the unit.
  static double PixelsToUnits(double _scale, int _ppi, const TGIS_CSUnits &_unit, double _pixels);
  // The largest multiple of _dividers not above _length whose segment has one significant digit.
  static double RoundLength(double _length, int _dividers);
  // Where the bar goes in a rectangle _width pixels wide, with _textHeight the height of "0";
  // _hasCS: the map has a known coordinate system (the unit then adapts to the length).
  TGIS_ScaleBarLayout Layout(double _scale, int _ppi, int _width, int _textHeight, bool _hasCS) const;

  // The measurement system that picks the default unit ("Metric" or "US"); the system locale's
  // unless a test gives its own. An empty function restores the locale's.
  static void SetMeasurementSystemSource(std::function<QLocale::MeasurementSystem()> _source);

protected:
  void DrawContent(TGIS_GDI *_canvas, const TRect &_rect, double _scale) override;
  TGIS_ThreadClass &SharedDrawLock() const override;

private:
  void InitScaleDefaults();
  void DrawScale(TGIS_GDI *_canvas, const TRect &_rect, double _scale);

  TColor FTextColor = clBlack;
  int FDividers = 5;
  TColor FDividerColor1 = clBlack;
  TColor FDividerColor2 = clWhite;
  const TGIS_CSUnits *FUnits = nullptr;
};
