#pragma once

#include "ui/legend/voxLegendTypes.h"

#include <QTreeWidgetItem>

class TLegendItem;
class TvoxGISControlLegend;

// A node of the legend tree. It owns the legend item attached to it (its data) and frees it when
// it is deleted, through the legend's node-deletion step while it still stands in the legend.
// Whether it shows a check box in the first column is its parent's choice (check-group kind).
class TvoxLegendNode : public QTreeWidgetItem
{
public:
  static constexpr int NodeType = QTreeWidgetItem::UserType + 45;

  TvoxLegendNode();
  ~TvoxLegendNode() override;

  TLegendItem *Data() const { return FData; }
  // Attaches the item; the node owns it from now on. Any item attached before is not freed.
  void SetData(TLegendItem *AItem) { FData = AItem; }
  // Detaches the item without freeing it.
  TLegendItem *TakeData();

  // The check-group kind of this node: whether its children carry check boxes.
  TvoxNodeCheckGroupType CheckGroupType() const { return FCheckGroupType; }
  void SetCheckGroupType(TvoxNodeCheckGroupType AValue);

  // The check state the legend knows of: what it set last, or the reader's change once the legend
  // took it in (NoteChecked). A model state that differs from it is a change not yet taken in.
  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue);
  void NoteChecked(bool AValue) { FChecked = AValue; }
  bool ShowsCheckBox() const { return FShowsCheckBox; }
  // Whether the node's check box may be switched.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue);

  // Shows or hides the first column's check box as the parent's (or the root's) kind says.
  void ApplyCheckBox(TvoxNodeCheckGroupType AParentKind);

  // The legend the node stands in; for a row the legend builds outside its tree (to put it in
  // with its rows at once), the legend it is built for.
  TvoxGISControlLegend *Legend() const;
  // Marks a top-level row built outside the tree for ALegend; nullptr once it stands in the tree.
  void SetBuiltFor(TvoxGISControlLegend *ALegend) { FBuiltFor = ALegend; }

  // Children that are legend nodes, in order.
  TvoxLegendNode *ChildNode(int AIndex) const;
  TvoxLegendNode *ParentNode() const;

private:
  TLegendItem *FData = nullptr;
  TvoxGISControlLegend *FBuiltFor = nullptr;
  TvoxNodeCheckGroupType FCheckGroupType = ncgNone;
  bool FChecked = false;
  bool FEnabled = true;
  bool FShowsCheckBox = false;
};
