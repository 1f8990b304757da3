#pragma once

#include "gis/core/GisThreadClass.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_HierarchyManager;
class TGIS_LayerAbstract;
class TGIS_LayerGroup;
class TGIS_Viewer;

// How deep groups may nest. A project file asking for more is refused on reading, and a move that
// would nest deeper does nothing, so that every tree the program holds can be saved and read back
// and every walk over it stays shallow.
// Deep enough for any tree a person builds (the legend is tested a hundred deep), shallow enough
// that the recursive walks of the legend and the hierarchy stay far from the stack's end.
inline constexpr int32_t GisMaxHierarchyDepth = 256;

// A named group of the legend tree: its subgroups (owned) and its layers (not owned; a layer may
// stand twice). The name is the group's identity, the caption what the legend shows.
class TGIS_HierarchyGroup : public TGIS_ThreadClass
{
public:
  explicit TGIS_HierarchyGroup(const QString &_name);
  ~TGIS_HierarchyGroup() override;

  int32_t GroupsCount() const { return int32_t(FGroups.size()); }
  TGIS_HierarchyGroup *GetGroup(int32_t _index) const;
  int32_t LayersCount() const { return int32_t(FLayers.size()); }
  TGIS_LayerAbstract *GetLayer(int32_t _index) const;
  TGIS_HierarchyGroup *Parent() const { return FParent; }
  TGIS_HierarchyManager *Manager() const { return FManager; }
  bool IsModified() const { return FIsModified; }
  QString Name() const { return FName; }
  QString Caption() const { return FCaption; }
  // Also renames the manager's group layer of this name.
  void SetCaption(const QString &_value);

  // The group of that name in this group's subtree (exact comparison), nil when none.
  TGIS_HierarchyGroup *FindGroup(const QString &_name) const;
  // The group of that name in the subtree, else a new subgroup (caption from the project text).
  TGIS_HierarchyGroup *CreateGroup(const QString &_name);
  void AddGroup(std::unique_ptr<TGIS_HierarchyGroup> _group);
  void InsertGroup(std::unique_ptr<TGIS_HierarchyGroup> _group, int32_t _index);
  void AddLayer(TGIS_LayerAbstract *_layer);
  void InsertLayer(TGIS_LayerAbstract *_layer, int32_t _index);
  void ClearGroups();
  void DeleteGroup(const QString &_name);
  // Every occurrence, here and in the subgroups.
  void DeleteLayer(TGIS_LayerAbstract *_layer);

private:
  friend class TGIS_HierarchyManager;
  bool holdsLayer(const TGIS_LayerAbstract *_layer) const;
  void clearModifiedTree();
  // Takes the subgroup out of this group's list, handing it over.
  std::unique_ptr<TGIS_HierarchyGroup> takeGroup(TGIS_HierarchyGroup *_group);
  void appendHierarchyLines(const QString &_parentPath, QStringList &_lines) const;
  void collectTree(std::vector<const TGIS_HierarchyGroup *> &_groups) const;
  bool contains(const TGIS_HierarchyGroup *_group) const;
  // 1 for a top-level group.
  int32_t depth() const;
  // 1 for a group without subgroups.
  int32_t subtreeHeight() const;
  // Frees the groups and their subtrees one group at a time, never nesting destructors.
  static void freeGroups(std::vector<std::unique_ptr<TGIS_HierarchyGroup>> &_groups);
  static void freeGroup(std::unique_ptr<TGIS_HierarchyGroup> _group);

  std::vector<std::unique_ptr<TGIS_HierarchyGroup>> FGroups;
  std::vector<TGIS_LayerAbstract *> FLayers;
  TGIS_HierarchyGroup *FParent = nullptr;
  bool FIsModified = false;
  TGIS_HierarchyManager *FManager = nullptr;
  QString FName;
  QString FCaption;
};

// The tree of layer groups of a viewer, and its text form in project files: the lines of the
// hierarchy section ("Index<i>=<path>=<layers>") and the group sections.
class TGIS_HierarchyManager : public TGIS_ThreadClass
{
public:
  TGIS_HierarchyManager();
  ~TGIS_HierarchyManager() override;

  int32_t GroupsCount() const { return int32_t(FGroups.size()); }
  TGIS_HierarchyGroup *GetGroup(int32_t _index) const;
  TGIS_Viewer *Viewer() const { return FViewer; }
  void SetViewer(TGIS_Viewer *_value) { FViewer = _value; }
  bool IsModified() const { return FIsModified; }
  // False also clears the mark of every group.
  void SetIsModified(bool _value);
  // One group layer per group name seen since the last ClearGroups, in order of appearance.
  const std::vector<std::unique_ptr<TGIS_LayerGroup>> &Layers() const { return FLayers; }
  // Appends a group layer, taking it over; nil is ignored.
  TGIS_LayerGroup *AddGroupLayer(std::unique_ptr<TGIS_LayerGroup> _layer);
  // Frees the first occurrence of the group layer; false when the list does not hold it.
  bool RemoveGroupLayer(const TGIS_LayerGroup *_layer);

  TGIS_HierarchyGroup *FindGroup(const QString &_name) const;
  // The group of that name anywhere in the tree, else a new top-level group.
  TGIS_HierarchyGroup *CreateGroup(const QString &_name);
  void AddGroup(std::unique_ptr<TGIS_HierarchyGroup> _group);
  void InsertGroup(std::unique_ptr<TGIS_HierarchyGroup> _group, int32_t _index);
  void DeleteGroup(const QString &_name);
  void ClearGroups();
  // Into (out of) every top-level group.
  void AddLayer(TGIS_LayerAbstract *_layer);
  void InsertLayer(TGIS_LayerAbstract *_layer, int32_t _index);
  void DeleteLayer(TGIS_LayerAbstract *_layer);
  void MoveGroup(const QString &_source, const QString &_target);
  void MoveGroupEx(const QString &_source, const QString &_target, int32_t _index);
  void MoveLayer(const QString &_from, const QString &_to, TGIS_LayerAbstract *_layer);
  // The viewer's persistent layers that no group holds go into the "Other" group.
  void AddOtherLayers();

  void ParseHierarchy(const QString &_text);
  void ParseHierarchy(const QStringList &_lines);
  void AddHierarchyLine(const QString &_path, const QString &_layers);
  QString GetHierarchy();
  QString GetGroups();

private:
  friend class TGIS_HierarchyGroup;
  // The mark of every change; the viewer learns of changes of groups and persistent layers.
  void markModified(bool _concernsViewer);
  // The group's caption from its section of the viewer's project text, when there is one.
  QString captionFromProject(const QString &_name, const QString &_caption) const;
  bool holdsLayer(const TGIS_LayerAbstract *_layer) const;
  std::unique_ptr<TGIS_HierarchyGroup> takeGroup(TGIS_HierarchyGroup *_group);
  // A line of the hierarchy section; lineNumber names it in the error of a path nesting too deep.
  void addHierarchyLine(const QString &_path, const QString &_layers, int32_t _lineNumber);

  std::vector<std::unique_ptr<TGIS_HierarchyGroup>> FGroups;
  TGIS_Viewer *FViewer = nullptr;
  bool FIsModified = false;
  std::vector<std::unique_ptr<TGIS_LayerGroup>> FLayers;
};
