#pragma once

#include <QString>

class TGIS_HierarchyGroup;
class TGIS_HierarchyManager;
class TGIS_LayerGroup;
class TLayerItem;
class TvoxGISControlLegend;

// Keeps one group layer per group of the viewer's hierarchy (in the hierarchy's group-layer list)
// and, in the legend's groups mode, makes the group rows with their layers and subgroups below.
// Group layers are found by name, exactly: a group renamed in the hierarchy gets a new group layer,
// and the one of the old name goes at the next check.
class THierarchyMapper
{
public:
  explicit THierarchyMapper(TvoxGISControlLegend *AControlLegend) : FControlLegend(AControlLegend) {}

  TvoxGISControlLegend *ControlLegend() const { return FControlLegend; }
  // Drops the group layers whose group the hierarchy no longer knows (their rows deselected first).
  void CheckHierarchy();
  // AddGroup for every top-level group, in order.
  void FillHierarchy();
  // The group layer of the group and, unless the legend only parses groups, the group's row (under
  // AParentLayerItem's row, or at the top) with the rows of its layers; then its subgroups.
  void AddGroup(TGIS_HierarchyGroup *AHierarchyGroup, TLayerItem *AParentLayerItem);
  // The group layer of the group's name (its caption flows back into the group), else a new one
  // read from the project and appended to the hierarchy's list.
  TGIS_LayerGroup *GetOrCreateGroupLayer(TGIS_HierarchyGroup *AHierarchyGroup);
  // The first group layer of exactly that name; nil when none.
  TGIS_LayerGroup *FindGroupLayer(const QString &AName) const;

private:
  TGIS_HierarchyManager *Hierarchy() const;

  TvoxGISControlLegend *FControlLegend;
};
