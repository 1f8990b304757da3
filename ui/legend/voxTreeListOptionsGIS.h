#pragma once

#include "ui/legend/voxLegendTypes.h"

#include <functional>

class QAction;
class TvoxGISControlLegend;
class TvoxTreeListOptionsGIS;
class TvoxTreeListOptionsView;

// The legend's switches as plain values: what the reader may do in the legend and what it shows.
// A host fills one and hands it to the legend's options at once (TvoxTreeListOptionsGIS::Assign).
struct TvoxTreeListOptionsGISValues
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

  bool operator==(const TvoxTreeListOptionsGISValues &) const = default;
};

using TvoxTreeListOptionsGISEvent = std::function<void(TvoxTreeListOptionsGIS *Sender, TvoxGISControlLegend *AContolLegend)>;
using TvoxTreeListOptionsGISActionEvent = std::function<void(
    TvoxTreeListOptionsGIS *Sender, TvoxGISControlLegend *AContolLegend, QAction *AOldAction, QAction *ANewAction)>;

// The legend's switches as the legend owns them: each setter stores a changed value, applies what
// the switch means to the legend (columns made editable, selection cleared, images put in place,
// the tree rebuilt) and then fires the switch's OnAfter...Changed event. Rebuilds and repaints are
// skipped while the legend loads or goes.
class TvoxTreeListOptionsGIS
{
public:
  // "Missing control legend!" without a legend, "Missing control legend owner!" when the legend
  // has no owner.
  explicit TvoxTreeListOptionsGIS(TvoxGISControlLegend *AControlLegend);
  virtual ~TvoxTreeListOptionsGIS() = default;
  TvoxTreeListOptionsGIS(const TvoxTreeListOptionsGIS &) = delete;
  TvoxTreeListOptionsGIS &operator=(const TvoxTreeListOptionsGIS &) = delete;

  TvoxGISControlLegend *ControlLegend() const { return FControlLegend; }
  const TvoxTreeListOptionsGISValues &Values() const { return FValues; }

  // Takes all nineteen switches at once, without events: with AllowSelectLayer off the values'
  // AllowMoveLayers goes off and AllowToSetLayerProperties becomes aslpDisallowed; values equal
  // to the current ones change and repaint nothing.
  void Assign(const TvoxTreeListOptionsGISValues &ASource);
  void Assign(const TvoxTreeListOptionsGIS &ASource) { Assign(ASource.Values()); }

  bool AllowActivateLayer() const { return FValues.AllowActivateLayer; }
  void SetAllowActivateLayer(bool AValue) { ChangeSwitch(swAllowActivateLayer, AValue); }
  bool AllowCollapseLayer() const { return FValues.AllowCollapseLayer; }
  void SetAllowCollapseLayer(bool AValue) { ChangeSwitch(swAllowCollapseLayer, AValue); }
  bool AllowMoveLayers() const { return FValues.AllowMoveLayers; }
  void SetAllowMoveLayers(bool AValue) { ChangeSwitch(swAllowMoveLayers, AValue); }
  bool AllowSelectLayer() const { return FValues.AllowSelectLayer; }
  void SetAllowSelectLayer(bool AValue) { ChangeSwitch(swAllowSelectLayer, AValue); }
  bool AllowSelectMultipleLayers() const { return FValues.AllowSelectMultipleLayers; }
  void SetAllowSelectMultipleLayers(bool AValue) { ChangeSwitch(swAllowSelectMultipleLayers, AValue); }
  TAllowToSetLayerProperties AllowToSetLayerProperties() const { return FValues.AllowToSetLayerProperties; }
  void SetAllowToSetLayerProperties(TAllowToSetLayerProperties AValue);
  bool ShowDefaultLayerItemImages() const { return FValues.ShowDefaultLayerItemImages; }
  void SetShowDefaultLayerItemImages(bool AValue) { ChangeSwitch(swShowDefaultLayerItemImages, AValue); }
  bool ShowDefaultValueItemImages() const { return FValues.ShowDefaultValueItemImages; }
  void SetShowDefaultValueItemImages(bool AValue) { ChangeSwitch(swShowDefaultValueItemImages, AValue); }
  bool ShowHiddenLayers() const { return FValues.ShowHiddenLayers; }
  void SetShowHiddenLayers(bool AValue) { ChangeSwitch(swShowHiddenLayers, AValue); }
  bool ShowHiddenLegendItems() const { return FValues.ShowHiddenLegendItems; }
  void SetShowHiddenLegendItems(bool AValue) { ChangeSwitch(swShowHiddenLegendItems, AValue); }
  bool ShowHiddenSections() const { return FValues.ShowHiddenSections; }
  void SetShowHiddenSections(bool AValue) { ChangeSwitch(swShowHiddenSections, AValue); }
  bool ShowHiddenLabels() const { return FValues.ShowHiddenLabels; }
  void SetShowHiddenLabels(bool AValue) { ChangeSwitch(swShowHiddenLabels, AValue); }
  bool ShowSubLayers() const { return FValues.ShowSubLayers; }
  void SetShowSubLayers(bool AValue) { ChangeSwitch(swShowSubLayers, AValue); }
  bool QuickEditCaption() const { return FValues.QuickEditCaption; }
  void SetQuickEditCaption(bool AValue) { ChangeSwitch(swQuickEditCaption, AValue); }
  bool QuickEditCoordinateSystem() const { return FValues.QuickEditCoordinateSystem; }
  void SetQuickEditCoordinateSystem(bool AValue) { ChangeSwitch(swQuickEditCoordinateSystem, AValue); }
  bool QuickEditIncludeInLegend() const { return FValues.QuickEditIncludeInLegend; }
  void SetQuickEditIncludeInLegend(bool AValue) { ChangeSwitch(swQuickEditIncludeInLegend, AValue); }
  bool QuickEditSectionVisible() const { return FValues.QuickEditSectionVisible; }
  void SetQuickEditSectionVisible(bool AValue) { ChangeSwitch(swQuickEditSectionVisible, AValue); }
  bool QuickEditLabelVisible() const { return FValues.QuickEditLabelVisible; }
  void SetQuickEditLabelVisible(bool AValue) { ChangeSwitch(swQuickEditLabelVisible, AValue); }
  bool QuickEditAllowToSetLayerProperties() const { return FValues.QuickEditAllowToSetLayerProperties; }
  void SetQuickEditAllowToSetLayerProperties(bool AValue) { ChangeSwitch(swQuickEditAllowToSetLayerProperties, AValue); }
  // The action of the Coordinate system column's button; nil puts the built-in action back.
  QAction *QuickEditCoordinateSystemAction() const;
  void SetQuickEditCoordinateSystemAction(QAction *AValue);

  TvoxTreeListOptionsGISEvent OnAfterAllowActivateLayerChanged;
  TvoxTreeListOptionsGISEvent OnAfterAllowCollapseLayerChanged;
  TvoxTreeListOptionsGISEvent OnAfterAllowMoveLayersChanged;
  TvoxTreeListOptionsGISEvent OnAfterAllowSelectLayerChanged;
  TvoxTreeListOptionsGISEvent OnAfterAllowSelectMultipleLayersChanged;
  TvoxTreeListOptionsGISEvent OnAfterAllowToSetLayerPropertiesChanged;
  TvoxTreeListOptionsGISEvent OnAfterShowDefaultLayerItemImagesChanged;
  TvoxTreeListOptionsGISEvent OnAfterShowDefaultValueItemImagesChanged;
  TvoxTreeListOptionsGISEvent OnAfterShowHiddenLayersChanged;
  TvoxTreeListOptionsGISEvent OnAfterShowHiddenLegendItemsChanged;
  TvoxTreeListOptionsGISEvent OnAfterShowHiddenSectionsChanged;
  TvoxTreeListOptionsGISEvent OnAfterShowHiddenLabelsChanged;
  TvoxTreeListOptionsGISEvent OnAfterShowSubLayersChanged;
  TvoxTreeListOptionsGISEvent OnAfterQuickEditCaptionChanged;
  TvoxTreeListOptionsGISEvent OnAfterQuickEditCoordinateSystemChanged;
  TvoxTreeListOptionsGISEvent OnAfterQuickEditIncludeInLegendChanged;
  TvoxTreeListOptionsGISEvent OnAfterQuickEditSectionVisibleChanged;
  TvoxTreeListOptionsGISEvent OnAfterQuickEditLabelVisibleChanged;
  TvoxTreeListOptionsGISEvent OnAfterQuickEditAllowToSetLayerPropertiesChanged;
  TvoxTreeListOptionsGISActionEvent OnAfterQuickEditCoordinateSystemActionChanged;

protected:
  // --- Virtual operations in slot order ---
  virtual void DoAfterAllowActivateLayerChanged();
  virtual void DoAfterAllowCollapseLayerChanged();
  virtual void DoAfterAllowMoveLayersChanged();
  virtual void DoAfterAllowSelectLayerChanged();
  virtual void DoAfterAllowSelectMultipleLayersChanged();
  virtual void DoAfterAllowToSetLayerPropertiesChanged();
  virtual void DoAfterShowDefaultLayerItemImagesChanged();
  virtual void DoAfterShowDefaultValueItemImagesChanged();
  virtual void DoAfterShowHiddenLayersChanged();
  virtual void DoAfterShowHiddenLegendItemsChanged();
  virtual void DoAfterShowHiddenSectionsChanged();
  virtual void DoAfterShowHiddenLabelsChanged();
  virtual void DoAfterShowSubLayersChanged();
  virtual void DoAfterQuickEditCaptionChanged();
  virtual void DoAfterQuickEditCoordinateSystemChanged();
  virtual void DoAfterQuickEditIncludeInLegendChanged();
  virtual void DoAfterQuickEditSectionVisibleChanged();
  virtual void DoAfterQuickEditLabelVisibleChanged();
  virtual void DoAfterQuickEditAllowToSetLayerPropertiesChanged();
  virtual void DoAfterQuickEditCoordinateSystemActionChanged(QAction *AOldAction, QAction *ANewAction);

private:
  friend class TvoxTreeListOptionsView;

  // The on/off switches in slot order, each with its rule in SwitchRules.
  enum TSwitchId
  {
    swAllowActivateLayer,
    swAllowCollapseLayer,
    swAllowMoveLayers,
    swAllowSelectLayer,
    swAllowSelectMultipleLayers,
    swShowDefaultLayerItemImages,
    swShowDefaultValueItemImages,
    swShowHiddenLayers,
    swShowHiddenLegendItems,
    swShowHiddenSections,
    swShowHiddenLabels,
    swShowSubLayers,
    swQuickEditCaption,
    swQuickEditCoordinateSystem,
    swQuickEditIncludeInLegend,
    swQuickEditSectionVisible,
    swQuickEditLabelVisible,
    swQuickEditAllowToSetLayerProperties,
    swCount
  };
  // What a switch is: its stored value, the effect of a change on the legend and its event step.
  struct TSwitchRule
  {
    bool TvoxTreeListOptionsGISValues::*Value;
    void (TvoxTreeListOptionsGIS::*Effect)();
    void (TvoxTreeListOptionsGIS::*AfterChanged)();
  };
  static const TSwitchRule SwitchRules[];
  // Stores a changed switch, runs its effect, then its event step.
  void ChangeSwitch(TSwitchId ASwitch, bool AValue);
  void Fire(const TvoxTreeListOptionsGISEvent &AEvent);

  // The effects, each on the stored values.
  void ApplyCheckGroups();
  void ApplyCollapse();
  void ApplyMoveLayers();
  void ApplySelectLayer();
  void ApplySelectMultipleLayers();
  void ApplyAllowToSetLayerProperties();
  void ApplyImages();
  // A quick-edit switch makes its built-in column editable or read-only.
  template <int ABuiltInColumn, bool TvoxTreeListOptionsGISValues::*ASwitch> void ApplyQuickEditColumn();
  void ApplyQuickEditAllowToSetLayerProperties();
  // Makes the built-in column editable or read-only, then rebuilds.
  void ApplyColumnEditable(int ABuiltInColumn, bool AEditable);
  void Rebuild();
  // Whether the legend may rebuild and repaint now (not loading, not going).
  bool LegendIsSettled() const;

  TvoxGISControlLegend *FControlLegend;
  TvoxTreeListOptionsGISValues FValues;
};
