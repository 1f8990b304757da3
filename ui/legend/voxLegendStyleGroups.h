#pragma once

// The groups of controls the feature pages of the layer-properties dialog (Line, Area, Marker,
// Label) show alike for the same parameters of every feature style: a paint (colour, bitmap,
// pattern), the outline, the smart size and the "in legend" box.
//
// A group is a view of the dialog's own widget members: the dialog keeps its named widgets, and the
// group makes, reads and writes them the same way on every page. Controls are named after the page
// and the group ("btnLineColor", "cmbAreaOutlineStyle", "spnMarkerSmartSize" ...).

#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;
class TGIS_Bitmap;
class TGIS_FieldButton;
class TGIS_ParamsFeature;
class TGIS_SpinEdit;
class TGIS_SymbolAbstract;
class TLegendStyleGrid;

// Which paint of a feature a paint group edits: the fill's or the outline's.
struct TLegendPaintParams
{
  TColor (TGIS_ParamsFeature::*Color)() const;
  void (TGIS_ParamsFeature::*SetColor)(TColor);
  const TGIS_Bitmap *(TGIS_ParamsFeature::*Bitmap)() const;
  void (TGIS_ParamsFeature::*SetBitmap)(const TGIS_Bitmap *);
  TBrushStyle (TGIS_ParamsFeature::*Pattern)() const;
  void (TGIS_ParamsFeature::*SetPattern)(TBrushStyle);
};
extern const TLegendPaintParams LegendFillPaint, LegendOutlinePaint;

// The colour with its Use-renderer box and field button, the bitmap and the pattern.
struct TLegendPaintControls
{
  QPushButton *&Color;
  QCheckBox *&ColorFromRenderer;
  TGIS_FieldButton *&ColorField;
  QPushButton *&Bitmap;
  QComboBox *&Pattern;

  // Makes the controls on the tab in their tab order; _name is the page and, for an outline,
  // "Outline" ("Line", "LineOutline").
  void Make(QWidget *_tab, const char *_name);
  void AddRows(TLegendStyleGrid &_grid, const char *_name) const;
  void Read(const TGIS_ParamsFeature &_params, const TLegendPaintParams &_paint) const;
  void Update(TGIS_ParamsFeature &_params, const TLegendPaintParams &_paint) const;
};

// The outline's style, its width with the Use-renderer box and field button, and its paint.
struct TLegendOutlineControls
{
  QComboBox *&Style;
  TGIS_SpinEdit *&Width;
  QCheckBox *&WidthFromRenderer;
  TGIS_FieldButton *&WidthField;
  TLegendPaintControls Paint;

  // Makes the controls on the tab in their tab order (_page: "Line"), then their rows.
  void Make(QWidget *_tab, const char *_page);
  void AddRows(TLegendStyleGrid &_grid, const char *_page) const;
  // Both, on a tab that holds only the outline.
  void Build(QWidget *_tab, const char *_page);
  void Read(const TGIS_ParamsFeature &_params) const;
  void Update(TGIS_ParamsFeature &_params) const;
};

// The smart size and the field that gives it instead.
struct TLegendSmartSizeControls
{
  TGIS_SpinEdit *&Size;
  QComboBox *&Field;

  // Makes the controls and the rows of their tab, which they fill.
  void Make(QWidget *_tab, const char *_page);
  void Read(const TGIS_ParamsFeature &_params) const;
  void Update(TGIS_ParamsFeature &_params) const;
  // The size counts only while no field gives it.
  bool SizeApplies() const;
  void EnableSize() const;
};

// Which symbol of a feature a symbol group edits, by the feature's accessors: the symbol, its gap
// (none where the feature has none) and its rotation.
template <class TParams> struct TLegendSymbolParams
{
  TGIS_SymbolAbstract *(TParams::*Symbol)() const;
  void (TParams::*SetSymbol)(TGIS_SymbolAbstract *);
  int32_t (TParams::*Gap)() const;
  void (TParams::*SetGap)(int32_t);
  double (TParams::*Rotate)() const;
  void (TParams::*SetRotate)(double);
};

// The symbol button, the gap's spin edit (none where the feature has no gap) and the rotation's
// with its field button (none where the rotation takes no field). For the line, area and marker
// parameters.
struct TLegendSymbolControls
{
  QPushButton *&Symbol;
  TGIS_SpinEdit **Gap;
  TGIS_SpinEdit *&Rotate;
  TGIS_FieldButton **RotateField;

  // Makes the controls on the tab in their tab order; _name is the page and, for an outline,
  // "Outline" ("Line", "AreaOutline").
  void Make(QWidget *_tab, const char *_name);
  void AddRows(TLegendStyleGrid &_grid, const char *_name) const;

  template <class TParams> void Read(const TParams &_params, const TLegendSymbolParams<TParams> &_symbol) const;
  template <class TParams> void Update(TParams &_params, const TLegendSymbolParams<TParams> &_symbol) const;
};

// Which style and size of a feature a style-and-size group edits, by the feature's accessors: the
// line's style and width, the marker's or the chart's style and size.
template <class TParams, class TStyle> struct TLegendStyleSizeParams
{
  TStyle (TParams::*Style)() const;
  void (TParams::*SetStyle)(TStyle);
  int32_t (TParams::*Size)() const;
  void (TParams::*SetSize)(int32_t);
};

// The style list and the size with its Use-renderer box: the Line, Marker and Chart pages.
struct TLegendStyleSizeControls
{
  QComboBox *&Style;
  TGIS_SpinEdit *&Size;
  QCheckBox *&SizeFromRenderer;

  template <class TParams, class TStyle>
  void Read(const TParams &_params, const TLegendStyleSizeParams<TParams, TStyle> &_bound) const;
  template <class TParams, class TStyle>
  void Update(TParams &_params, const TLegendStyleSizeParams<TParams, TStyle> &_bound) const;
};

// What every feature page has: the feature's paint, outline, smart size and its "in legend" box.
struct TLegendFeatureControls
{
  TLegendPaintControls Paint;
  TLegendOutlineControls Outline;
  TLegendSmartSizeControls SmartSize;
  QCheckBox *&InLegend;

  void Read(const TGIS_ParamsFeature &_params) const;
  void Update(TGIS_ParamsFeature &_params) const;
};
