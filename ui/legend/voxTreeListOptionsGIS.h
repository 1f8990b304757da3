#pragma once

#include "ui/legend/voxLegendTypes.h"

// The legend's switches: what the reader may do in the legend and what it shows. Plain values;
// the legend reads them when it builds and when it decides about selection.
struct TvoxTreeListOptionsGIS
{
  bool AllowActivateLayer = true;
  bool AllowCollapseLayer = true;
  bool AllowMoveLayers = true;
  bool AllowSelectLayer = true;
  bool AllowSelectMultipleLayers = false;
  TAllowToSetLayerProperties AllowToSetLayerProperties = aslpAllowed;
  bool ShowDefaultLayerItemImages = false;
  bool ShowDefaultValueItemImages = true;
  bool ShowHiddenLayers = false;
  bool ShowHiddenLegendItems = false;
  bool ShowHiddenSections = false;
  bool ShowHiddenLabels = false;
  bool ShowSubLayers = true;
  bool QuickEditCaption = true;
  bool QuickEditCoordinateSystem = true;
  bool QuickEditIncludeInLegend = true;
  bool QuickEditSectionVisible = true;
  bool QuickEditLabelVisible = true;
  bool QuickEditAllowToSetLayerProperties = true;

  bool operator==(const TvoxTreeListOptionsGIS &) const = default;
};
