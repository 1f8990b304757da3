#pragma once

#include "gis/core/GisTypes.h"
#include "gis/viewer/GisLayerAbstract.h"

#include <QStringList>

#include <memory>

class TGIS_IniProject;
class TGIS_Shape;

// A project file (".dezed") shown as one layer: its layers become this layer's members, created
// through the layer registry, drawn inside the viewer's pass with the viewer's rules, located
// over as one, and their extent is this layer's. Member names are qualified with this layer's
// name ("P.roads"). A project that reaches itself, under any spelling of its path, or that nests
// deeper than GIS_PROJECT_LAYER_MAX_DEPTH project layers, is refused.
class TGIS_LayerProject : public TGIS_LayerAbstract
{
public:
  TGIS_LayerProject();
  ~TGIS_LayerProject() override;

  QString FileCopyrights() const override;
  // The members follow this layer into its viewer.
  void SetViewer(TGIS_Viewer *value) override;
  void StampAndReadConfig() override;
  // The project file's main section: code pages and coordinate system; nothing without a file.
  void ReadConfig() override;
  void RereadConfig() override;
  void Paint() override;
  bool Draw() override;
  void DrawEditingPoints() override;
  void PaintLabel() override;
  void PaintChart() override;
  bool DrawLabel() override;
  bool DrawChart() override;
  void RevertAll() override;
  void RecalcExtent() override;
  void RecalcProjectedExtent() override;

  // Makes the layer a member, named, opened and configured from the project file; the layer is
  // taken over also when this raises (it is then destroyed).
  TGIS_LayerAbstract *Add(std::unique_ptr<TGIS_LayerAbstract> _layer);
  // Removes and destroys the member of exactly that name; GIS_RS_ERR_LAYERNOEXIST when none.
  void Delete(const QString &_name);
  // The member of that name, letter case ignored; nil when none.
  TGIS_LayerAbstract *Get(const QString &_name) const;
  // The layer when it is a member of this layer or, depth first, of a project member; else nil.
  TGIS_LayerAbstract *Get(const TGIS_LayerAbstract *_layer) const;
  // The nearest shape over the active members, top member first; at equal distance the lower
  // member's shape wins.
  TGIS_Shape *LocateEx(const TGIS_Point &_ptg, double _prec, int32_t _uid, double &_dist, int32_t &_part,
                       TGIS_Point &_proj, bool _visibleOnly);
  TGIS_Shape *LocateEx(const TGIS_Point &_ptg, double _prec, int32_t _uid, double &_dist, int32_t &_part,
                       TGIS_Point &_proj);
  // Fills the members from the project file; raises GIS_RS_ERR_LAYERMISSED for members that
  // failed while added, after the others were loaded. Nothing for a layer built in memory.
  void LoadProjectLayers();
  // Makes this a layer built in memory: it holds an empty project text of its own and reads no
  // file, whatever its path names; members come through Add, and the text is the owner's to
  // rewrite (a project file added to a map is copied into such a layer, member by member).
  void MakeInMemory();
  bool InMemory() const { return FInMemory; }
  // False when the path names (canonically) the viewer's project or this layer or one of its
  // ancestors, or when this layer is nested too deep already.
  bool IsNestingAllowed(const QString &_path) const;
  // This layer's name, ".", the name; "%s [%d]" numbered when a member has it already.
  QString UniqueMemberName(const QString &_name) const;

  const TGIS_LayerAbstractList &Items() const { return FItems; }
  const QStringList &Hierarchy() const { return FHierarchy; }
  TGIS_IniProject *ProjectFile() const { return FProjectFile.get(); }

private:
  // The name Add derives for a member that has none.
  QString DerivedMemberName(const TGIS_LayerAbstract &_layer) const;
  // Member draws of the labels, charts and editing points; failures wrapped with the reference.
  template <typename Step> void RunMemberStep(int32_t _refCode, Step _step);
  // Project layers between this one and the viewer, this one included.
  int32_t NestingDepth() const;
  // One member's drawing in the pass, with the viewer's reporting.
  void DrawMember(TGIS_LayerAbstract &_member);
  void DrawMembersOnTop(int _first, int _last);

  TGIS_LayerAbstractList FItems;
  QStringList FHierarchy;
  std::unique_ptr<TGIS_IniProject> FProjectFile;
  // The project file's layer section the member being loaded comes from; 0 outside loading.
  int32_t loadingSection = 0;
  bool FInMemory = false;
};

// The deepest nesting of project layers opened; a deeper one is refused.
inline constexpr int32_t GIS_PROJECT_LAYER_MAX_DEPTH = 16;
