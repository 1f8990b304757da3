/*
 * Groups the controls that several style pages share and moves their values between a parameter
 * object and the widgets. Make creates the widgets and has to run before AddRows, Read or Update,
 * which use the stored pointers. Read fills the widgets from the parameters and Update writes them
 * back, leaving a parameter alone when its combo has no selection or its spin edit gives no value.
 * Pointers to member functions tell a group which getters and setters to use, so one group can
 * serve a fill as well as an outline.
 */
#include "ui/legend/voxLegendStyleGroups.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisParamsFeature.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <optional>

namespace {

// A control's or label's object name: its kind, then the page and the group, then its part
// ("cmb" "LineOutline" "Style").
QByteArray LegendGroupControlName(const char *_kind, const char *_name, const char *_part)
{
  // The result must match the names in the enabling and field-button tables. Callers pass
  // constData() of this temporary directly in a call, where it lives until the end of the full
  // expression; the pointer must not be kept longer.
  return QByteArray(_kind) + _name + _part;
}

} // namespace

// Each getter is paired with its setter in the field order of the struct. This set and the one
// below differ only in the properties they address, which lets the paint controls work on either.
const TLegendPaintParams LegendFillPaint = {&TGIS_ParamsFeature::Color,   &TGIS_ParamsFeature::SetColor,
                                            &TGIS_ParamsFeature::Bitmap,  &TGIS_ParamsFeature::SetBitmap,
                                            &TGIS_ParamsFeature::Pattern, &TGIS_ParamsFeature::SetPattern};
const TLegendPaintParams LegendOutlinePaint = {&TGIS_ParamsFeature::OutlineColor,   &TGIS_ParamsFeature::SetOutlineColor,
                                               &TGIS_ParamsFeature::OutlineBitmap,  &TGIS_ParamsFeature::SetOutlineBitmap,
                                               &TGIS_ParamsFeature::OutlinePattern, &TGIS_ParamsFeature::SetOutlinePattern};

// --- Paint ------------------------------------------------------------------------------------------

void TLegendPaintControls::Make(QWidget *_tab, const char *_name)
{
  // With the name LineOutline this makes btnLineOutlineColor, chkLineOutlineColor and
  // fbLineOutlineColor, the names under which the tables look them up. The tab is the parent and
  // so owns the widgets; the members merely point to them.
  Color = MakeLegendStyleButton(_tab, LegendGroupControlName("btn", _name, "Color").constData());
  ColorFromRenderer = MakeLegendUseRendererBox(_tab, LegendGroupControlName("chk", _name, "Color").constData());
  ColorField = MakeLegendFieldButton(_tab, LegendGroupControlName("fb", _name, "Color").constData());
  Bitmap = MakeLegendStyleButton(_tab, LegendGroupControlName("btn", _name, "Bitmap").constData());
  Pattern = MakeLegendPatternCombo(_tab, LegendGroupControlName("cmb", _name, "Pattern").constData());
}

// Takes the same name as Make, so that labels match their controls and are enabled or disabled
// with them. Only the colour has a renderer box and a field button.
void TLegendPaintControls::AddRows(TLegendStyleGrid &_grid, const char *_name) const
{
  _grid.Row(LegendGroupControlName("lbl", _name, "Color").constData(), GIS_RS_LEGEND_PRM_COLOR, Color, ColorFromRenderer, ColorField);
  _grid.Row(LegendGroupControlName("lbl", _name, "Bitmap").constData(), GIS_RS_LEGEND_PRM_BITMAP, Bitmap);
  _grid.Row(LegendGroupControlName("lbl", _name, "Pattern").constData(), GIS_RS_LEGEND_PRM_PATTERN, Pattern);
}

// Setting the bitmap button also marks it unchanged, so an Update right after this leaves the
// section's bitmap alone.
void TLegendPaintControls::Read(const TGIS_ParamsFeature &_params, const TLegendPaintParams &_paint) const
{
  ShowLegendColor(Color, ColorFromRenderer, (_params.*_paint.Color)());
  TvoxGISControlLegendForm::SetBitmapButton(Bitmap, (_params.*_paint.Bitmap)());
  ShowLegendComboIndex(Pattern, (_params.*_paint.Pattern)());
}

void TLegendPaintControls::Update(TGIS_ParamsFeature &_params, const TLegendPaintParams &_paint) const
{
  (_params.*_paint.SetColor)(LegendColorOf(Color, ColorFromRenderer));
  // The lambda stores the new bitmap and then reads the section's own back for the button to show.
  // It is not called at all when the button is unchanged.
  UpdateLegendBitmap(Bitmap, [&](const TGIS_Bitmap *_new) {
    (_params.*_paint.SetBitmap)(_new);
    return (_params.*_paint.Bitmap)();
  });
  // No selection means that the stored pattern had no item in the list, and it is then kept.
  if (const auto pattern = LegendComboIndex(Pattern))
    (_params.*_paint.SetPattern)(TBrushStyle(*pattern));
}

// --- Outline ----------------------------------------------------------------------------------------

void TLegendOutlineControls::Make(QWidget *_tab, const char *_page)
{
  Style = MakeLegendPenStyleCombo(_tab, LegendGroupControlName("cmb", _page, "OutlineStyle").constData());
  Width = MakeLegendSizeSpin(_tab, LegendGroupControlName("spn", _page, "OutlineWidth").constData());
  WidthFromRenderer = MakeLegendUseRendererBox(_tab, LegendGroupControlName("chk", _page, "OutlineWidth").constData());
  WidthField = MakeLegendFieldButton(_tab, LegendGroupControlName("fb", _page, "OutlineWidth").constData());
  // The paint group gets the page name extended by Outline, so page Area yields
  // btnAreaOutlineColor. The temporary string lasts until Make returns, which is enough because
  // the names are copied into the widgets.
  Paint.Make(_tab, (_page + QByteArray("Outline")).constData());
}

void TLegendOutlineControls::AddRows(TLegendStyleGrid &_grid, const char *_page) const
{
  _grid.Row(LegendGroupControlName("lbl", _page, "OutlineStyle").constData(), GIS_RS_LEGEND_PRM_STYLE, Style);
  _grid.Row(LegendGroupControlName("lbl", _page, "OutlineWidth").constData(), GIS_RS_LEGEND_PRM_WIDTH, Width, WidthFromRenderer, WidthField);
  Paint.AddRows(_grid, (_page + QByteArray("Outline")).constData());
}

// For a tab that holds nothing but the outline. A page that puts other rows on the same tab can
// call Make and AddRows with its own grid instead, since a tab takes one layout.
void TLegendOutlineControls::Build(QWidget *_tab, const char *_page)
{
  Make(_tab, _page);
  TLegendStyleGrid grid(_tab);
  AddRows(grid, _page);
  grid.Finish();
}

void TLegendOutlineControls::Read(const TGIS_ParamsFeature &_params) const
{
  ShowLegendComboIndex(Style, _params.OutlineStyle());
  ShowLegendSize(Width, WidthFromRenderer, _params.OutlineWidth());
  Paint.Read(_params, LegendOutlinePaint);
}

// Style and width are independent, so an invalid width does not hold back the style or the paint.
// A ticked box writes the renderer size whatever the spin edit contains.
void TLegendOutlineControls::Update(TGIS_ParamsFeature &_params) const
{
  if (const auto style = LegendComboIndex(Style))
    _params.SetOutlineStyle(TPenStyle(*style));
  if (const auto width = LegendSizeOf(Width, WidthFromRenderer))
    _params.SetOutlineWidth(*width);
  Paint.Update(_params, LegendOutlinePaint);
}

// --- Smart size -------------------------------------------------------------------------------------

void TLegendSmartSizeControls::Make(QWidget *_tab, const char *_page)
{
  Size = MakeLegendSizeSpin(_tab, LegendGroupControlName("spn", _page, "SmartSize").constData());
  Field = MakeLegendFieldCombo(_tab, LegendGroupControlName("cmb", _page, "SmartField").constData());
  // The layout is built here together with the controls, so the tab must not have one yet.
  TLegendStyleGrid grid(_tab);
  grid.Row(LegendGroupControlName("lbl", _page, "SmartSize").constData(), GIS_RS_LEGEND_PRM_SIZE, Size);
  grid.Row(LegendGroupControlName("lbl", _page, "SmartField").constData(), GIS_RS_LEGEND_PRM_FIELD, Field);
  grid.Finish();
}

void TLegendSmartSizeControls::Read(const TGIS_ParamsFeature &_params) const
{
  ShowLegendSize(Size, _params.SmartSize());
  // Sets the text and not an index, so a field that is missing from the list is still shown and
  // written back unchanged.
  Field->setEditText(_params.SmartSizeField());
}

void TLegendSmartSizeControls::Update(TGIS_ParamsFeature &_params) const
{
  if (const auto size = LegendSizeOf(Size))
    _params.SetSmartSize(*size);
  // Written even when the size is invalid. An emptied box clears the field name.
  _params.SetSmartSizeField(Field->currentText());
}

// The fixed size counts only while no field is named, since a field then supplies the size.
bool TLegendSmartSizeControls::SizeApplies() const
{
  return Field->currentText().isEmpty();
}

// Read and Update do not call this, so the size control does not follow the field through them
// alone.
void TLegendSmartSizeControls::EnableSize() const
{
  Size->setEnabled(SizeApplies());
}

// --- Symbol -----------------------------------------------------------------------------------------

void TLegendSymbolControls::Make(QWidget *_tab, const char *_name)
{
  Symbol = MakeLegendStyleButton(_tab, LegendGroupControlName("btn", _name, "Symbol").constData());
  // Gap and RotateField point to the page's own pointer members and are null for a page without
  // that control. They must be set before Make, which stores the new widget through them.
  if (Gap)
    *Gap = MakeLegendSizeSpin(_tab, LegendGroupControlName("spn", _name, "SymbolGap").constData());
  Rotate = MakeLegendAngleSpin(_tab, LegendGroupControlName("spn", _name, "SymbolRotate").constData());
  if (RotateField)
    *RotateField = MakeLegendFieldButton(_tab, LegendGroupControlName("fb", _name, "SymbolRotate").constData());
}

// Tests the same optional pointers as Make, so a row appears just for a control that was made. The
// nullptr stands for the renderer box, which rotation does not have.
void TLegendSymbolControls::AddRows(TLegendStyleGrid &_grid, const char *_name) const
{
  _grid.Row(LegendGroupControlName("lbl", _name, "Symbol").constData(), GIS_RS_LEGEND_PRM_SYMBOL, Symbol);
  if (Gap)
    _grid.Row(LegendGroupControlName("lbl", _name, "SymbolGap").constData(), GIS_RS_LEGEND_PRM_SYMBOLGAP, *Gap);
  _grid.Row(LegendGroupControlName("lbl", _name, "SymbolRotate").constData(), GIS_RS_LEGEND_PRM_SYMBOLROTATE, Rotate,
            nullptr, RotateField ? *RotateField : nullptr);
}

// A template because the symbol getters are addressed as members of the concrete parameter type.
// Without a gap control the gap getter is not used.
template <class TParams>
void TLegendSymbolControls::Read(const TParams &_params, const TLegendSymbolParams<TParams> &_symbol) const
{
  TvoxGISControlLegendForm::SetSymbolButton(Symbol, (_params.*_symbol.Symbol)());
  if (Gap)
    ShowLegendSize(*Gap, (_params.*_symbol.Gap)());
  ShowLegendAngle(Rotate, (_params.*_symbol.Rotate)());
}

// The current symbol is passed along so that it is kept while the button still shows its name. If
// the name cannot be resolved, a null symbol is written.
template <class TParams>
void TLegendSymbolControls::Update(TParams &_params, const TLegendSymbolParams<TParams> &_symbol) const
{
  (_params.*_symbol.SetSymbol)(LegendSymbolOf(Symbol, (_params.*_symbol.Symbol)()));
  // Covers two cases with one test: no gap control, or a gap control whose value cannot be
  // written. Both leave the stored gap alone.
  if (const auto gap = Gap ? LegendSizeOf(*Gap) : std::nullopt)
    (_params.*_symbol.SetGap)(*gap);
  if (const auto rotate = LegendAngleOf(Rotate))
    (_params.*_symbol.SetRotate)(*rotate);
}

// The template bodies are in this source, so other sources can link only to the types instantiated
// here. A new parameter type needs both a Read and a Update line, or the link fails.
template void TLegendSymbolControls::Read(const TGIS_ParamsLine &, const TLegendSymbolParams<TGIS_ParamsLine> &) const;
template void TLegendSymbolControls::Update(TGIS_ParamsLine &, const TLegendSymbolParams<TGIS_ParamsLine> &) const;
template void TLegendSymbolControls::Read(const TGIS_ParamsArea &, const TLegendSymbolParams<TGIS_ParamsArea> &) const;
template void TLegendSymbolControls::Update(TGIS_ParamsArea &, const TLegendSymbolParams<TGIS_ParamsArea> &) const;
template void TLegendSymbolControls::Read(const TGIS_ParamsMarker &, const TLegendSymbolParams<TGIS_ParamsMarker> &) const;
template void TLegendSymbolControls::Update(TGIS_ParamsMarker &, const TLegendSymbolParams<TGIS_ParamsMarker> &) const;

// --- Style and size ---------------------------------------------------------------------------------

template <class TParams, class TStyle>
void TLegendStyleSizeControls::Read(const TParams &_params, const TLegendStyleSizeParams<TParams, TStyle> &_bound) const
{
  // The style goes through int because the enum differs by page: pen, marker or chart style. The
  // combo's items must follow the order of that enum, and a value beyond them shows no selection.
  ShowLegendComboIndex(Style, int((_params.*_bound.Style)()));
  ShowLegendSize(Size, SizeFromRenderer, (_params.*_bound.Size)());
}

// Casts the index back to the page's own style type. For example, a ticked box with no style
// selected writes the renderer size and leaves the style as it was.
template <class TParams, class TStyle>
void TLegendStyleSizeControls::Update(TParams &_params, const TLegendStyleSizeParams<TParams, TStyle> &_bound) const
{
  if (const auto style = LegendComboIndex(Style))
    (_params.*_bound.SetStyle)(TStyle(*style));
  if (const auto size = LegendSizeOf(Size, SizeFromRenderer))
    (_params.*_bound.SetSize)(*size);
}

// Each line fixes a pair of parameter and style type, and both must match the accessor set that
// the page passes in.
template void TLegendStyleSizeControls::Read(const TGIS_ParamsLine &, const TLegendStyleSizeParams<TGIS_ParamsLine, TPenStyle> &) const;
template void TLegendStyleSizeControls::Update(TGIS_ParamsLine &, const TLegendStyleSizeParams<TGIS_ParamsLine, TPenStyle> &) const;
template void TLegendStyleSizeControls::Read(const TGIS_ParamsMarker &,
                                             const TLegendStyleSizeParams<TGIS_ParamsMarker, TGIS_MarkerStyle> &) const;
template void TLegendStyleSizeControls::Update(TGIS_ParamsMarker &,
                                               const TLegendStyleSizeParams<TGIS_ParamsMarker, TGIS_MarkerStyle> &) const;
template void TLegendStyleSizeControls::Read(const TGIS_ParamsChart &,
                                             const TLegendStyleSizeParams<TGIS_ParamsChart, TGIS_ChartStyle> &) const;
template void TLegendStyleSizeControls::Update(TGIS_ParamsChart &,
                                               const TLegendStyleSizeParams<TGIS_ParamsChart, TGIS_ChartStyle> &) const;

// --- A feature page's common controls -----------------------------------------------------------------

void TLegendFeatureControls::Read(const TGIS_ParamsFeature &_params) const
{
  // Works through the common base of the parameter types, so symbols and the style with its size
  // are not covered and are read by their own groups.
  Paint.Read(_params, LegendFillPaint);
  Outline.Read(_params);
  SmartSize.Read(_params);
  InLegend->setChecked(_params.ShowLegend());
}

// Writes the same four parts that Read shows. The fill and the outline use separate accessors, so
// neither overwrites the other's colour, bitmap or pattern.
void TLegendFeatureControls::Update(TGIS_ParamsFeature &_params) const
{
  Paint.Update(_params, LegendFillPaint);
  Outline.Update(_params);
  SmartSize.Update(_params);
  _params.SetShowLegend(InLegend->isChecked());
}
