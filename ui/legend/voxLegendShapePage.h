#pragma once

// The Line and Marker pages of the layer-properties dialog are one page for two features: a style
// list and a size (the line's width, the marker's size) with its Use-renderer box and field button,
// then the feature's paint, symbol and "in legend" box on the first tab, its outline on the second
// and its smart size on the third. What differs between the two is data: the feature's accessors,
// the style list's kind and the page's field-button and enabling tables.

#include "ui/legend/voxLegendStyleControls.h"
#include "ui/legend/voxLegendStyleGroups.h"

class QTabWidget;
class TGIS_ParamsSectionVector;

// Which feature of the working section a shape page edits, through which accessors, and the page's
// tables.
template <class TParams, class TStyle> struct TLegendShapePageParams
{
  TParams *(TGIS_ParamsSectionVector::*Feature)();
  TLegendStyleSizeParams<TParams, TStyle> StyleSize;
  TLegendSymbolParams<TParams> Symbol;
  // The tables, by address: they are other files' constants.
  const TLegendFieldButtonTable *FieldButtons;
  const TLegendEnablingTable *Enabling;
};

struct TLegendShapePageControls
{
  // The page's tab of the dialog, in which the tables find their controls by name.
  QWidget *&Page;
  TLegendStyleSizeControls StyleSize;
  TGIS_FieldButton *&SizeField;
  TLegendFeatureControls Feature;
  TLegendSymbolControls Symbol;

  // Makes the controls of the three tabs in their tab order, after the style list the page has made
  // on the first tab: _page names the page ("Line"), _size the size's part of the names ("Width")
  // and _sizeCaption its label.
  void Make(QTabWidget *_tabs, const char *_page, const char *_size, int _sizeCaption);
  // Shows the feature's parameters; writes the controls back into them.
  template <class TParams, class TStyle>
  void Read(TGIS_ParamsSectionVector &_section, const TLegendShapePageParams<TParams, TStyle> &_bound) const;
  template <class TParams, class TStyle>
  void Update(TGIS_ParamsSectionVector &_section, const TLegendShapePageParams<TParams, TStyle> &_bound) const;
  // The field buttons show their bindings, and the controls are enabled by the smart size's field,
  // the fill's class (symbol, picture, bitmap, none) and the outline's bitmap.
  template <class TParams, class TStyle>
  void Enable(TGIS_ParamsSectionVector &_section, const TLegendShapePageParams<TParams, TStyle> &_bound) const;
};
