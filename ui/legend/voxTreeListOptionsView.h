#pragma once

class TvoxGISControlLegend;

// How the tree draws the lines between nodes. Qt's styles draw the branch indicators; "none"
// also means no expand buttons and every node expanded.
enum TvoxTreeLineStyle { tlsNone, tlsDot, tlsSolid };

// The legend's view options: the expand buttons are kept in step with the legend's
// AllowCollapseLayer switch. Buttons are the tree's root decoration and expandable items.
class TvoxTreeListOptionsView
{
public:
  explicit TvoxTreeListOptionsView(TvoxGISControlLegend *AControlLegend);

  bool Buttons() const { return FButtons; }
  // A change is shown at once; then AllowCollapseLayer takes the value (without its event) and
  // the legend is rebuilt.
  void SetButtons(bool AValue);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool AValue);
  TvoxTreeLineStyle TreeLineStyle() const { return FTreeLineStyle; }
  void SetTreeLineStyle(TvoxTreeLineStyle AValue);

private:
  // Puts the options on the tree.
  void Apply();

  TvoxGISControlLegend *FControlLegend;
  bool FButtons = true;
  bool FShowRoot = true;
  TvoxTreeLineStyle FTreeLineStyle = tlsDot;
};

// The legend's selection options: multiple selection is always on in the tree (the legend itself
// limits what may be selected), so switching it off is not taken.
class TvoxTreeListOptionsSelection
{
public:
  explicit TvoxTreeListOptionsSelection(TvoxGISControlLegend *AControlLegend);

  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool AValue);

private:
  TvoxGISControlLegend *FControlLegend;
  bool FMultiSelect = true;
};
