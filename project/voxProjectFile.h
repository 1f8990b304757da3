/*
 * Declares the project document as a JSON tree together with the typed, named access to it. The
 * accessor families turn their names into a path or an owner, and the private core walks that path
 * from the inherited root, so the families share one set of rules for creating, checking,
 * comparing and replacing nodes. Returned nodes are plain pointers into the tree and are lost when
 * their member or a parent is replaced or removed. Tree walks add positions and name paths on top,
 * and the settings groups convert between node text and C++ values.
 */
#pragma once

#include "platform/rtl/Color.h"
#include "project/voxJSONFiles.h"
#include "project/voxOrvandelCartevaCommonUnit.h"
#include "project/voxProjectNodes.h"

#include <QString>
#include <QStringList>

// What the chapter walks give back.
struct TChapterJSONRec
{
  // The members are texts of the record's own, so a record stays usable after its node has been
  // replaced or removed.
  QString Name;
  QString Caption;
  QString MapOrViewLink;
};

// What the walks over maps and views give back; Level 0 for a map, 1 for a view, -2 for nothing.
struct TMapOrViewJSONRec
{
  // The defaults describe a failed search, with empty texts and a Level that is neither 0 nor 1;
  // test Level before using the names.
  QString MapName;
  QString ViewName;
  QString Caption;
  QString Project;
  int Level = -2;
};

// What the layer walks give back; Level 0 for a map layer, 1 for a view layer, -2 for nothing.
struct TLayerJSONRec
{
  QString MapName;
  QString ViewName;
  QString Name;
  QString Project;
  QString Configuration;
  QString PathWithoutDrive;
  int Level = -2;
};

// The project document: the JSON tree of one project (its table of contents, maps with their GIS
// project texts, views, layer configurations and settings), with families of small operations that
// find, create, replace and remove its nodes by name.
//
// Conventions shared by every accessor:
// - Get<Node>Value (path, ACheckType, ARecreate): the node or nullptr; it belongs to the document.
//   Without ACheckType a plain look-up; with it, a member of another kind than its template is
//   removed, and with ARecreate too a missing or removed member is made from its template, so the
//   walk always reaches the node (unless a name is empty or a section name is none of the three).
// - Get<Node>String: the node's text form (compact JSON, INI or the string itself); empty when the
//   node is missing.
// - Set<Node> (AModified, path, AValue): writes only when the text form differs; the new member is
//   appended at the end of its parent. Texts that do not parse raise "Wrong attribute value: " and
//   the text, leaving the document unchanged.
// - Delete<Node> (AModified, path): removes the node.
// Node names are matched ignoring the case of ASCII letters; section names "Editor", "Client" and
// "Common" exactly. Setters and deleters replace or remove the very member the look-up found,
// whatever its letter case.
class TvoxProjectFile : public TvoxMemJSONFile
{
public:
  using TvoxMemJSONFile::TvoxMemJSONFile;

  // The root: without ACheckType as it is; with it, a missing root or one that is no object is
  // replaced by the root template (ARecreate) or dropped.
  TJSONValue *GetRootValue(bool ACheckType, bool ARecreate);
  // The text of the node GetRootValue gives for the same flags, so asking for a checked text can
  // replace or drop the root as a side effect.
  QString GetRootString(bool ACheckType, bool ARecreate);

  // Checks every node against its template and repairs what it may. Repairs (creating and
  // replacing members) happen only for a document without a file name; a document bound to a file
  // fails at the first defect instead. "Editor" sections are checked only with AEditor.
  bool CreateOrRepair(bool AEditor);

  // --- Root members (the root's "Settings" in JSON text, its "Client" and "Editor" in INI text)

  TJSONValue *GetVersionValue(bool ACheckType, bool ARecreate);
  // An empty result means either a missing member or an empty one; the Value getter tells them
  // apart, since it gives nullptr when there is no node.
  QString GetVersionString(bool ACheckType, bool ARecreate);
  // AModified is an output: SetNode sets it to false first and to true only after it has stored
  // the value. A caller that adds up several changes has to combine the results in a flag of its
  // own.
  TJSONValue *SetVersion(bool &AModified, const QString &AValue);
  // Deleting what is not there is no error: AModified stays false and the document is left as it
  // was.
  void DeleteVersion(bool &AModified);

  // The pointer is a view into the tree, not a copy. SetEditorName with another text frees the old
  // value, so fetch the node again after a write.
  TJSONValue *GetEditorNameValue(bool ACheckType, bool ARecreate);
  // Reading with both flags set is not a pure read: it can add the member from its template, and
  // nothing in the result tells the caller that the document has grown.
  QString GetEditorNameString(bool ACheckType, bool ARecreate);
  // The stored text and AValue are compared exactly, letter case included, so a name that differs
  // only in case is written again and reported as modified.
  TJSONValue *SetEditorName(bool &AModified, const QString &AValue);
  void DeleteEditorName(bool &AModified);

  // A node pointer taken below this one, such as a section, dies with it when the whole of
  // "Settings" is replaced.
  TJSONValue *GetSettingsValue(bool ACheckType, bool ARecreate);
  QString GetSettingsString(bool ACheckType, bool ARecreate);
  // The comparison is between texts, not trees: with {"a":1} stored, {"a": 1} counts as different,
  // so the node is rebuilt and AModified becomes true. Sections that AValue does not contain are
  // gone afterwards.
  TJSONValue *SetSettings(bool &AModified, const QString &AValue);
  // Takes the sections below it along, because the removed pair owns its whole subtree.
  void DeleteSettings(bool &AModified);

  // The node itself is part of the JSON tree; INI is only the form the String getter and the
  // setter use.
  TJSONValue *GetSettingsClientValue(bool ACheckType, bool ARecreate);
  QString GetSettingsClientString(bool ACheckType, bool ARecreate);
  // AValue is INI text and is converted before the tree is touched, so a text that cannot be
  // converted leaves the stored section in place.
  TJSONValue *SetSettingsClient(bool &AModified, const QString &AValue);
  void DeleteSettingsClient(bool &AModified);

  // With ACheckType but without ARecreate a member of the wrong kind is removed and nullptr comes
  // back; this combination removes without adding anything.
  TJSONValue *GetSettingsEditorValue(bool ACheckType, bool ARecreate);
  QString GetSettingsEditorString(bool ACheckType, bool ARecreate);
  // Missing parents are made on the way: on a document without "Settings", a text that differs
  // from the empty one creates that node first.
  TJSONValue *SetSettingsEditor(bool &AModified, const QString &AValue);
  void DeleteSettingsEditor(bool &AModified);

  // ASection must match a section name letter for letter. "client" fails the test in the walk and
  // gives nullptr with whatever flags, although other node names ignore case.
  TJSONValue *GetSettingsSectionValue(const QString &ASection, bool ACheckType, bool ARecreate);
  // The generic form is the way to "Common", which has no named accessors of its own; "Client" and
  // "Editor" are reachable both ways.
  QString GetSettingsSectionString(const QString &ASection, bool ACheckType, bool ARecreate);
  // A wrong section name raises an exception once AValue is not empty. With an empty AValue the
  // missing node already equals it, so the call returns nullptr without raising.
  TJSONValue *SetSettingsSection(bool &AModified, const QString &ASection, const QString &AValue);
  // A wrong section name finds nothing and returns quietly, unlike in the setter.
  void DeleteSettingsSection(bool &AModified, const QString &ASection);

  // A parameter sits one step below its section, so both flags together can create the section and
  // the parameter in one call.
  TJSONValue *GetSettingsSectionParameterValue(const QString &ASection, const QString &AParameterName, bool ACheckType,
                                               bool ARecreate);
  // The matching setter is a template further down, because the value's C++ type varies while a
  // deletion needs the name alone.
  void DeleteSettingsSectionParameter(bool &AModified, const QString &ASection, const QString &AParameterName);

  // --- Maps and map layers

  TJSONValue *GetMapsValue(bool ACheckType, bool ARecreate);
  // Writes out the maps with everything below them, so it can be a long text; fetch a single map
  // when that is enough.
  QString GetMapsString(bool ACheckType, bool ARecreate);
  // Swaps the whole collection at once, which invalidates node pointers to maps, layers and views
  // taken before.
  TJSONValue *SetMaps(bool &AModified, const QString &AValue);
  void DeleteMaps(bool &AModified);

  // With both flags set an unknown name does not fail but adds a new map under that name. Use
  // plain look-ups to test whether a map exists.
  TJSONValue *GetMapValue(const QString &AMapName, bool ACheckType, bool ARecreate);
  QString GetMapString(const QString &AMapName, bool ACheckType, bool ARecreate);
  // A changed map moves to the end: from A, B, C, setting B leaves A, C, B. Walks by position then
  // meet the maps in the new order.
  TJSONValue *SetMap(bool &AModified, const QString &AMapName, const QString &AValue);
  // Removes the map with its project text, layers and views, since they are owned by the removed
  // pair.
  void DeleteMap(bool &AModified, const QString &AMapName);

  TJSONValue *GetMapCaptionValue(const QString &AMapName, bool ACheckType, bool ARecreate);
  QString GetMapCaptionString(const QString &AMapName, bool ACheckType, bool ARecreate);
  // Can create more than the caption: the setter builds missing parents, so a non-empty caption
  // for an unknown map brings that map into being. With an empty map name it raises an exception
  // instead.
  TJSONValue *SetMapCaption(bool &AModified, const QString &AMapName, const QString &AValue);
  void DeleteMapCaption(bool &AModified, const QString &AMapName);

  // The stored node is a JSON object built from the INI text of the GIS project, so the members
  // below it can be read without parsing that text again.
  TJSONValue *GetMapProjectValue(const QString &AMapName, bool ACheckType, bool ARecreate);
  QString GetMapProjectString(const QString &AMapName, bool ACheckType, bool ARecreate);
  // Replaces the map's "Project" only when the layer list of the new project text differs from the
  // stored one (the "VarovEDE" section, and "Path" and "Name" of each "VarovEDE Layer<n>" section
  // compared ignoring case); otherwise the stored "Project" is returned unchanged.
  TJSONValue *SetMapProject(bool &AModified, const QString &AMapName, const QString &AValue);
  // After this the next SetMapProject compares against an empty text, so it stores a project only
  // when the new text has a "VarovEDE" or a "VarovEDE Layer1" section.
  void DeleteMapProject(bool &AModified, const QString &AMapName);

  TJSONValue *GetMapSettingsValue(const QString &AMapName, bool ACheckType, bool ARecreate);
  QString GetMapSettingsString(const QString &AMapName, bool ACheckType, bool ARecreate);
  // AValue stands for the whole settings node: a caller that wants to change one section uses the
  // section setter, or includes the other sections in the text so that they are not lost.
  TJSONValue *SetMapSettings(bool &AModified, const QString &AMapName, const QString &AValue);
  void DeleteMapSettings(bool &AModified, const QString &AMapName);

  // Leads to the same node as GetMapSettingsSectionValue with "Client"; a pointer from one is
  // invalidated by a write through the other.
  TJSONValue *GetMapSettingsClientValue(const QString &AMapName, bool ACheckType, bool ARecreate);
  QString GetMapSettingsClientString(const QString &AMapName, bool ACheckType, bool ARecreate);
  // The properties-store setters further down also write into this section, so a text read earlier
  // and set back later undoes what they changed in between.
  TJSONValue *SetMapSettingsClient(bool &AModified, const QString &AMapName, const QString &AValue);
  void DeleteMapSettingsClient(bool &AModified, const QString &AMapName);

  TJSONValue *GetMapSettingsEditorValue(const QString &AMapName, bool ACheckType, bool ARecreate);
  QString GetMapSettingsEditorString(const QString &AMapName, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapSettingsEditor(bool &AModified, const QString &AMapName, const QString &AValue);
  void DeleteMapSettingsEditor(bool &AModified, const QString &AMapName);

  // The section name is tested at its own step of the walk, after the steps before it. With both
  // flags set a wrong name therefore gives nullptr, yet leaves a map made on the way in the tree.
  TJSONValue *GetMapSettingsSectionValue(const QString &AMapName, const QString &ASection, bool ACheckType,
                                         bool ARecreate);
  QString GetMapSettingsSectionString(const QString &AMapName, const QString &ASection, bool ACheckType,
                                      bool ARecreate);
  // Checks the section name and whether the parents can be made before it makes any of them, so a
  // refused call leaves no half-built map behind.
  TJSONValue *SetMapSettingsSection(bool &AModified, const QString &AMapName, const QString &ASection,
                                    const QString &AValue);
  void DeleteMapSettingsSection(bool &AModified, const QString &AMapName, const QString &ASection);

  // Gives the raw node of a parameter; the typed getter with the same path converts its text and
  // handles a missing value with a default.
  TJSONValue *GetMapSettingsSectionParameterValue(const QString &AMapName, const QString &ASection,
                                                  const QString &AParameterName, bool ACheckType, bool ARecreate);
  void DeleteMapSettingsSectionParameter(bool &AModified, const QString &AMapName, const QString &ASection,
                                         const QString &AParameterName);

  // "Layers" is the container of a level, while the accessors named for a single layer further
  // down address one member of it. AParentLayerNames and ALayerName say whose container is meant.
  TJSONValue *GetMapLayersValue(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                const QString &ALayerName, bool ACheckType, bool ARecreate);
  QString GetMapLayersString(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                             const QString &ALayerName, bool ACheckType, bool ARecreate);
  // Replaces a level with everything nested in it. Positions from the by-index walk are worthless
  // afterwards and have to be found again.
  TJSONValue *SetMapLayers(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                           const QString &ALayerName, const QString &AValue);
  // Removes the nested levels too, since each container is owned by the layer above it.
  void DeleteMapLayers(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                       const QString &ALayerName);

  // A layer is identified by its parents' names plus its own, so the same layer name may occur
  // under different parents without a clash.
  TJSONValue *GetMapLayerValue(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                               const QString &ALayerName, bool ACheckType, bool ARecreate);
  QString GetMapLayerString(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                            const QString &ALayerName, bool ACheckType, bool ARecreate);
  // The layer ends up last among its siblings when its text changes, which alters the order later
  // walks see. Setting the text it already has keeps its place.
  TJSONValue *SetMapLayer(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                          const QString &ALayerName, const QString &AValue);
  // Sub-layers are removed with it, so the absolute count can fall by more than one.
  void DeleteMapLayer(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                      const QString &ALayerName);

  TJSONValue *GetMapLayerConfigurationValue(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                            const QString &ALayerName, bool ACheckType, bool ARecreate);
  QString GetMapLayerConfigurationString(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                         const QString &ALayerName, bool ACheckType, bool ARecreate);
  // Replaces one member of an existing layer and leaves its other members in place; the layer
  // keeps its position in "Layers", because only the order inside the layer changes.
  TJSONValue *SetMapLayerConfiguration(bool &AModified, const QString &AMapName,
                                       const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                       const QString &AValue);
  void DeleteMapLayerConfiguration(bool &AModified, const QString &AMapName,
                                   const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

  TJSONValue *GetMapLayerPathWithoutDriverValue(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                                const QString &ALayerName, bool ACheckType, bool ARecreate);
  QString GetMapLayerPathWithoutDriverString(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                             const QString &ALayerName, bool ACheckType, bool ARecreate);
  // Compares exactly, unlike SetMapProject, which ignores letter case in layer paths; a path in
  // another case is therefore stored as a change here.
  TJSONValue *SetMapLayerPathWithoutDriver(bool &AModified, const QString &AMapName,
                                           const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                           const QString &AValue);
  void DeleteMapLayerPathWithoutDriver(bool &AModified, const QString &AMapName,
                                       const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

  TJSONValue *GetMapLayerProjectValue(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                      const QString &ALayerName, bool ACheckType, bool ARecreate);
  QString GetMapLayerProjectString(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                   const QString &ALayerName, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapLayerProject(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                 const QString &ALayerName, const QString &AValue);
  void DeleteMapLayerProject(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                             const QString &ALayerName);

  // Layer settings have no named "Client" or "Editor" accessors as maps and views do; pass the
  // section name to the section forms below.
  TJSONValue *GetMapLayerSettingsValue(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                       const QString &ALayerName, bool ACheckType, bool ARecreate);
  QString GetMapLayerSettingsString(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                    const QString &ALayerName, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapLayerSettings(bool &AModified, const QString &AMapName,
                                  const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                  const QString &AValue);
  void DeleteMapLayerSettings(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                              const QString &ALayerName);

  // The walk passes parents, layer and settings before it reaches the section. With both flags set
  // the missing levels among them are created, so plain look-ups suit a scan over many layers
  // better.
  TJSONValue *GetMapLayerSettingsSectionValue(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                              const QString &ALayerName, const QString &ASection, bool ACheckType,
                                              bool ARecreate);
  QString GetMapLayerSettingsSectionString(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                           const QString &ALayerName, const QString &ASection, bool ACheckType,
                                           bool ARecreate);
  // When several things are wrong, a text that does not parse is reported first, then a wrong
  // section name, then a parent that cannot be made.
  TJSONValue *SetMapLayerSettingsSection(bool &AModified, const QString &AMapName,
                                         const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                         const QString &ASection, const QString &AValue);
  void DeleteMapLayerSettingsSection(bool &AModified, const QString &AMapName,
                                     const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                     const QString &ASection);

  TJSONValue *GetMapLayerSettingsSectionParameterValue(const QString &AMapName,
                                                       const TDynamicStringArray &AParentLayerNames,
                                                       const QString &ALayerName, const QString &ASection,
                                                       const QString &AParameterName, bool ACheckType, bool ARecreate);
  void DeleteMapLayerSettingsSectionParameter(bool &AModified, const QString &AMapName,
                                              const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                              const QString &ASection, const QString &AParameterName);

  // --- Views and view layers

  TJSONValue *GetMapViewsValue(const QString &AMapName, bool ACheckType, bool ARecreate);
  QString GetMapViewsString(const QString &AMapName, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViews(bool &AModified, const QString &AMapName, const QString &AValue);
  void DeleteMapViews(bool &AModified, const QString &AMapName);

  // Both names are needed, because views of different maps may share a name.
  // GetMapOrViewValueByName finds a view when its map is not known.
  TJSONValue *GetMapViewValue(const QString &AMapName, const QString &AViewName, bool ACheckType, bool ARecreate);
  QString GetMapViewString(const QString &AMapName, const QString &AViewName, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapView(bool &AModified, const QString &AMapName, const QString &AViewName, const QString &AValue);
  // Links that chapters hold to the view are texts in another part of the tree and stay as they
  // are.
  void DeleteMapView(bool &AModified, const QString &AMapName, const QString &AViewName);

  TJSONValue *GetMapViewCaptionValue(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                     bool ARecreate);
  QString GetMapViewCaptionString(const QString &AMapName, const QString &AViewName, bool ACheckType, bool ARecreate);
  // Look-ups go by the view's member name, so a new caption leaves them working.
  TJSONValue *SetMapViewCaption(bool &AModified, const QString &AMapName, const QString &AViewName,
                                const QString &AValue);
  void DeleteMapViewCaption(bool &AModified, const QString &AMapName, const QString &AViewName);

  // A view has settings of its own below it; nothing in the walk falls back to those of its map
  // when they are missing.
  TJSONValue *GetMapViewSettingsValue(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                      bool ARecreate);
  QString GetMapViewSettingsString(const QString &AMapName, const QString &AViewName, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViewSettings(bool &AModified, const QString &AMapName, const QString &AViewName,
                                 const QString &AValue);
  void DeleteMapViewSettings(bool &AModified, const QString &AMapName, const QString &AViewName);

  // With a plain look-up nullptr may mean that the map, the view, its settings or the section is
  // missing; the result does not say which.
  TJSONValue *GetMapViewSettingsClientValue(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                            bool ARecreate);
  QString GetMapViewSettingsClientString(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                         bool ARecreate);
  TJSONValue *SetMapViewSettingsClient(bool &AModified, const QString &AMapName, const QString &AViewName,
                                       const QString &AValue);
  void DeleteMapViewSettingsClient(bool &AModified, const QString &AMapName, const QString &AViewName);

  // The properties-store getters for the editor's coordinate display type and last visible extent
  // read from this section.
  TJSONValue *GetMapViewSettingsEditorValue(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                            bool ARecreate);
  QString GetMapViewSettingsEditorString(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                         bool ARecreate);
  TJSONValue *SetMapViewSettingsEditor(bool &AModified, const QString &AMapName, const QString &AViewName,
                                       const QString &AValue);
  void DeleteMapViewSettingsEditor(bool &AModified, const QString &AMapName, const QString &AViewName);

  TJSONValue *GetMapViewSettingsSectionValue(const QString &AMapName, const QString &AViewName, const QString &ASection,
                                             bool ACheckType, bool ARecreate);
  QString GetMapViewSettingsSectionString(const QString &AMapName, const QString &AViewName, const QString &ASection,
                                          bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViewSettingsSection(bool &AModified, const QString &AMapName, const QString &AViewName,
                                        const QString &ASection, const QString &AValue);
  void DeleteMapViewSettingsSection(bool &AModified, const QString &AMapName, const QString &AViewName,
                                    const QString &ASection);

  TJSONValue *GetMapViewSettingsSectionParameterValue(const QString &AMapName, const QString &AViewName,
                                                      const QString &ASection, const QString &AParameterName,
                                                      bool ACheckType, bool ARecreate);
  // The section stays even if it becomes empty, so later look-ups of the section still succeed.
  void DeleteMapViewSettingsSectionParameter(bool &AModified, const QString &AMapName, const QString &AViewName,
                                             const QString &ASection, const QString &AParameterName);

  // The view's "Layers" is a tree separate from the map's: a layer of the same name in both is two
  // nodes, and a change to one does not reach the other.
  TJSONValue *GetMapViewLayersValue(const QString &AMapName, const QString &AViewName,
                                    const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                    bool ACheckType, bool ARecreate);
  QString GetMapViewLayersString(const QString &AMapName, const QString &AViewName,
                                 const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                 bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViewLayers(bool &AModified, const QString &AMapName, const QString &AViewName,
                               const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                               const QString &AValue);
  void DeleteMapViewLayers(bool &AModified, const QString &AMapName, const QString &AViewName,
                           const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

  // AMapName and AViewName fix the tree, AParentLayerNames and ALayerName the place in it. The
  // names below the view are matched against view layers, not against the map's layers.
  TJSONValue *GetMapViewLayerValue(const QString &AMapName, const QString &AViewName,
                                   const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                   bool ACheckType, bool ARecreate);
  QString GetMapViewLayerString(const QString &AMapName, const QString &AViewName,
                                const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViewLayer(bool &AModified, const QString &AMapName, const QString &AViewName,
                              const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                              const QString &AValue);
  void DeleteMapViewLayer(bool &AModified, const QString &AMapName, const QString &AViewName,
                          const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

  // When this is missing no map value stands in: a caller that wants to fall back to the map
  // layer's configuration has to ask GetMapLayerConfigurationValue itself.
  TJSONValue *GetMapViewLayerConfigurationValue(const QString &AMapName, const QString &AViewName,
                                                const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                                bool ACheckType, bool ARecreate);
  QString GetMapViewLayerConfigurationString(const QString &AMapName, const QString &AViewName,
                                             const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                             bool ACheckType, bool ARecreate);
  // Creates the view layer and its parents if needed, so a misspelt layer name results in a new
  // layer instead of an error.
  TJSONValue *SetMapViewLayerConfiguration(bool &AModified, const QString &AMapName, const QString &AViewName,
                                           const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                           const QString &AValue);
  void DeleteMapViewLayerConfiguration(bool &AModified, const QString &AMapName, const QString &AViewName,
                                       const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

  TJSONValue *GetMapViewLayerPathWithoutDriverValue(const QString &AMapName, const QString &AViewName,
                                                    const TDynamicStringArray &AParentLayerNames,
                                                    const QString &ALayerName, bool ACheckType, bool ARecreate);
  QString GetMapViewLayerPathWithoutDriverString(const QString &AMapName, const QString &AViewName,
                                                 const TDynamicStringArray &AParentLayerNames,
                                                 const QString &ALayerName, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViewLayerPathWithoutDriver(bool &AModified, const QString &AMapName, const QString &AViewName,
                                               const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                               const QString &AValue);
  void DeleteMapViewLayerPathWithoutDriver(bool &AModified, const QString &AMapName, const QString &AViewName,
                                           const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

  TJSONValue *GetMapViewLayerSettingsValue(const QString &AMapName, const QString &AViewName,
                                           const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                           bool ACheckType, bool ARecreate);
  QString GetMapViewLayerSettingsString(const QString &AMapName, const QString &AViewName,
                                        const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                        bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViewLayerSettings(bool &AModified, const QString &AMapName, const QString &AViewName,
                                      const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                      const QString &AValue);
  void DeleteMapViewLayerSettings(bool &AModified, const QString &AMapName, const QString &AViewName,
                                  const TDynamicStringArray &AParentLayerNames, const QString &ALayerName);

  TJSONValue *GetMapViewLayerSettingsSectionValue(const QString &AMapName, const QString &AViewName,
                                                  const TDynamicStringArray &AParentLayerNames,
                                                  const QString &ALayerName, const QString &ASection, bool ACheckType,
                                                  bool ARecreate);
  QString GetMapViewLayerSettingsSectionString(const QString &AMapName, const QString &AViewName,
                                               const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                               const QString &ASection, bool ACheckType, bool ARecreate);
  TJSONValue *SetMapViewLayerSettingsSection(bool &AModified, const QString &AMapName, const QString &AViewName,
                                             const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                             const QString &ASection, const QString &AValue);
  void DeleteMapViewLayerSettingsSection(bool &AModified, const QString &AMapName, const QString &AViewName,
                                         const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                         const QString &ASection);

  TJSONValue *GetMapViewLayerSettingsSectionParameterValue(const QString &AMapName, const QString &AViewName,
                                                           const TDynamicStringArray &AParentLayerNames,
                                                           const QString &ALayerName, const QString &ASection,
                                                           const QString &AParameterName, bool ACheckType,
                                                           bool ARecreate);
  // A missing part anywhere on this path leaves the document alone and AModified false.
  void DeleteMapViewLayerSettingsSectionParameter(bool &AModified, const QString &AMapName, const QString &AViewName,
                                                  const TDynamicStringArray &AParentLayerNames,
                                                  const QString &ALayerName, const QString &ASection,
                                                  const QString &AParameterName);

  // --- Chapters

  TJSONValue *GetChaptersValue(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                               bool ACheckType, bool ARecreate);
  QString GetChaptersString(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                            bool ACheckType, bool ARecreate);
  // Replaces one level of the table of contents with everything nested in it; the path names whose
  // level it is.
  TJSONValue *SetChapters(bool &AModified, const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                          const QString &AValue);
  void DeleteChapters(bool &AModified, const TDynamicStringArray &AParentChapterNames, const QString &AChapterName);

  // A chapter is addressed by name path, not by position, so adding or reordering siblings does
  // not disturb the address.
  TJSONValue *GetChapterValue(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                              bool ACheckType, bool ARecreate);
  QString GetChapterString(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName, bool ACheckType,
                           bool ARecreate);
  // The chapter is placed last among its siblings when it is written, which changes the order of
  // the table of contents that walks report.
  TJSONValue *SetChapter(bool &AModified, const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                         const QString &AValue);
  // Its sub-chapters go with it, but the map or view it links to stays, as the link is a text and
  // not ownership.
  void DeleteChapter(bool &AModified, const TDynamicStringArray &AParentChapterNames, const QString &AChapterName);

  TJSONValue *GetChapterCaptionValue(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                     bool ACheckType, bool ARecreate);
  QString GetChapterCaptionString(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                  bool ACheckType, bool ARecreate);
  // Leaves the chapter's own name alone, which is the key of its pair in the tree.
  TJSONValue *SetChapterCaption(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                const QString &AChapterName, const QString &AValue);
  void DeleteChapterCaption(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                            const QString &AChapterName);

  TJSONValue *GetChapterSettingsValue(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                      bool ACheckType, bool ARecreate);
  QString GetChapterSettingsString(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                   bool ACheckType, bool ARecreate);
  TJSONValue *SetChapterSettings(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                 const QString &AChapterName, const QString &AValue);
  void DeleteChapterSettings(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                             const QString &AChapterName);

  TJSONValue *GetChapterSettingsClientValue(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                            bool ACheckType, bool ARecreate);
  QString GetChapterSettingsClientString(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                         bool ACheckType, bool ARecreate);
  TJSONValue *SetChapterSettingsClient(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                       const QString &AChapterName, const QString &AValue);
  void DeleteChapterSettingsClient(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                   const QString &AChapterName);

  TJSONValue *GetChapterSettingsEditorValue(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                            bool ACheckType, bool ARecreate);
  QString GetChapterSettingsEditorString(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                         bool ACheckType, bool ARecreate);
  TJSONValue *SetChapterSettingsEditor(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                       const QString &AChapterName, const QString &AValue);
  void DeleteChapterSettingsEditor(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                   const QString &AChapterName);

  TJSONValue *GetChapterSettingsSectionValue(const TDynamicStringArray &AParentChapterNames,
                                             const QString &AChapterName, const QString &ASection, bool ACheckType,
                                             bool ARecreate);
  QString GetChapterSettingsSectionString(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                          const QString &ASection, bool ACheckType, bool ARecreate);
  TJSONValue *SetChapterSettingsSection(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                        const QString &AChapterName, const QString &ASection, const QString &AValue);
  void DeleteChapterSettingsSection(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                    const QString &AChapterName, const QString &ASection);

  TJSONValue *GetChapterSettingsSectionParameterValue(const TDynamicStringArray &AParentChapterNames,
                                                      const QString &AChapterName, const QString &ASection,
                                                      const QString &AParameterName, bool ACheckType, bool ARecreate);
  void DeleteChapterSettingsSectionParameter(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                             const QString &AChapterName, const QString &ASection,
                                             const QString &AParameterName);

  // --- Walks over chapters

  // The number of chapters at every depth below the named "Chapters" (the root's for an empty name).
  int GetChaptersAbsoluteCount(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                               bool ACheckType, bool ARecreate);
  // The AIndex-th chapter (from 1, depth-first) below the chapter the var arguments name; they
  // receive the found chapter's path and name, or are emptied when there is none.
  TJSONValue *GetChapterValueByIndex(int AIndex, TDynamicStringArray &AParentChapterNames, QString &AChapterName,
                                     bool ACheckType, bool ARecreate);
  // Fills a record for the chapter GetChapterValueByIndex finds. The var arguments are overwritten
  // just as there, so a loop over AIndex has to start each turn from fresh copies of the start
  // path, or the next search begins below the last hit.
  TChapterJSONRec GetChapterRecByIndex(int AIndex, TDynamicStringArray &AParentChapterNames, QString &AChapterName,
                                       const QString &ADefaultParemeterValue, bool ACheckType, bool ARecreate);
  // A chapter by name, searched first directly under the path, then below it (siblings before
  // their sub-chapters); the path receives the found chapter's parents.
  TJSONValue *GetChapterValueByName(const QString &AName, TDynamicStringArray &AParentChapterNames, bool ACheckType,
                                    bool ARecreate);
  // Both the text and the place come back: AParentChapterNames is replaced by the parents of the
  // hit, so pass a copy when the start path is needed again.
  QString GetChapterStringByName(const QString &AName, TDynamicStringArray &AParentChapterNames, bool ACheckType,
                                 bool ARecreate);
  // The first chapter of that exact name in depth-first order below AStartNode, with its position
  // among its siblings and the path of its parents.
  TJSONValue *GetChapterParamsByName(const QString &AChapterName, int &APosition,
                                     TDynamicStringArray &AParentChapterNames, TJSONValue *AStartNode,
                                     const QString &AStartNodeName);
  // The first member of the "Chapters" the path names (the root's for an empty path): its value,
  // and its name.
  TJSONValue *GetFirstChapterValue(const TDynamicStringArray &AParentChapterNames, bool ACheckType, bool ARecreate);
  QString GetFirstChapterString(const TDynamicStringArray &AParentChapterNames, bool ACheckType, bool ARecreate);

  // --- Walks over map layers and view layers

  // Moves the layer, unchanged, under the new name at the end of its holding "Layers".
  void RenameMapLayer(bool &AModified, const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                      const QString &AOldLayerName, const QString &ANewLayerName);
  // The names of the members of the named "Layers" (the map's for an empty layer name).
  TDynamicStringArray GetMapLayerNames(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                       const QString &ALayerName, bool ACheckType, bool ARecreate);
  // Counts nested layers too: a layer A with two sub-layers plus a layer B makes 4. It is the
  // upper limit of AIndex for the by-index walk from the same start.
  int GetMapLayersAbsoluteCount(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                const QString &ALayerName, bool ACheckType, bool ARecreate);
  // AParentLayerNames and ALayerName carry the start in and the found layer out. When AIndex is
  // beyond the count they come back empty, so the start is lost unless the caller kept it.
  TJSONValue *GetMapLayerValueByIndex(int AIndex, const QString &AMapName, TDynamicStringArray &AParentLayerNames,
                                      QString &ALayerName, bool ACheckType, bool ARecreate);
  TLayerJSONRec GetMapLayerRecByIndex(int AIndex, const QString &AMapName, TDynamicStringArray &AParentLayerNames,
                                      QString &ALayerName, bool ACheckType, bool ARecreate);

  // Follows RenameMapLayer for the tree of one view; the map's layer of the old name is not
  // renamed with it.
  void RenameMapViewLayer(bool &AModified, const QString &AMapName, const QString &AViewName,
                          const TDynamicStringArray &AParentLayerNames, const QString &AOldLayerName,
                          const QString &ANewLayerName);
  // Gives the direct members only, as copies of their names, so the list stays valid while the
  // caller renames or removes these layers.
  TDynamicStringArray GetMapViewLayerNames(const QString &AMapName, const QString &AViewName,
                                           const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                           bool ACheckType, bool ARecreate);
  int GetMapViewLayersAbsoluteCount(const QString &AMapName, const QString &AViewName,
                                    const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                    bool ACheckType, bool ARecreate);
  // AMapName and AViewName are inputs only, unlike in the walk over maps and views, so the search
  // cannot leave this view.
  TJSONValue *GetMapViewLayerValueByIndex(int AIndex, const QString &AMapName, const QString &AViewName,
                                          TDynamicStringArray &AParentLayerNames, QString &ALayerName, bool ACheckType,
                                          bool ARecreate);
  // Project stays empty: view layers have none.
  TLayerJSONRec GetMapViewLayerRecByIndex(int AIndex, const QString &AMapName, const QString &AViewName,
                                          TDynamicStringArray &AParentLayerNames, QString &ALayerName, bool ACheckType,
                                          bool ARecreate);

  // --- Walks over maps and views as one list (each map followed by its views)

  // With an empty map name the number of maps and views; with a map name the number of its views.
  int GetMapOrViewAbsoluteCount(const QString &AMapName, bool ACheckType, bool ARecreate);
  // Here both names are var arguments, because a position may fall on a map or on a view. For map
  // M1 with views V1 and V2, followed by M2, the order is M1, V1, V2, M2.
  TJSONValue *GetMapOrViewValueByIndex(int AIndex, QString &AMapName, QString &AViewName, bool ACheckType,
                                       bool ARecreate);
  // Level in the record says which of the two was met, so the caller need not test AViewName for
  // that.
  TMapOrViewJSONRec GetMapOrViewRecByIndex(int AIndex, QString &AMapName, QString &AViewName, bool ACheckType,
                                           bool ARecreate);
  // A view of the given map, or else a map of that name, or else the first view of that name in
  // map order; the var names receive what was found.
  TJSONValue *GetMapOrViewValueByName(const QString &AName, QString &AMapName, QString &AViewName, bool ACheckType,
                                      bool ARecreate);
  // The names are results as well as hints: AMapName chooses where the search begins and is then
  // overwritten by the map of the hit.
  QString GetMapOrViewStringByName(const QString &AName, QString &AMapName, QString &AViewName, bool ACheckType,
                                   bool ARecreate);
  TMapOrViewJSONRec GetMapOrViewRecByName(const QString &AName, QString &AMapName, QString &AViewName, bool ACheckType,
                                          bool ARecreate);
  TJSONValue *GetMapOrViewProjectValueByName(const QString &AName, QString &AMapName, QString &AViewName,
                                             bool ACheckType, bool ARecreate);
  QString GetMapOrViewProjectStringByName(const QString &AName, QString &AMapName, QString &AViewName, bool ACheckType,
                                          bool ARecreate);

  // --- Typed settings parameters
  //
  // A parameter is a string member of a settings section. The getters convert it (strings as they
  // are; Booleans "True"/"False" exactly; integers in decimal, EConvertError for other text;
  // enumerations by identifier in any letter case) and return True, or give the default and return
  // False when it is missing or names no value of the enumeration. The setters write the value's
  // text as a JSON string only when it differs, at the end of the section; they raise "Settings
  // node not exists!" when the section cannot be had. T: QString, bool, int, TGIS_ViewerMode,
  // TMapCoordinateDisplayType, TDesignStyle.

  template <typename T>
  bool GetSettingsSectionParameter(const QString &ASection, const QString &AParameterName, T &AParemeterValue,
                                   const T &ADefaultParemeterValue, bool ACheckType, bool ARecreate);
  // T is deduced from both AParemeterValue and ADefaultParemeterValue, so the two must have
  // exactly the same type: an int variable with a bool default does not compile.
  template <typename T>
  bool GetMapSettingsSectionParameter(const QString &AMapName, const QString &ASection, const QString &AParameterName,
                                      T &AParemeterValue, const T &ADefaultParemeterValue, bool ACheckType,
                                      bool ARecreate);
  // The template is only declared here. Its body has to be instantiated elsewhere for the types
  // listed above; another T compiles in the caller and then fails at link time.
  template <typename T>
  bool GetMapViewSettingsSectionParameter(const QString &AMapName, const QString &AViewName, const QString &ASection,
                                          const QString &AParameterName, T &AParemeterValue,
                                          const T &ADefaultParemeterValue, bool ACheckType, bool ARecreate);
  // False as a result still leaves AParemeterValue usable, since it then holds the default; the
  // return value only tells where the value came from.
  template <typename T>
  bool GetChapterSettingsSectionParameter(const TDynamicStringArray &AParentChapterNames, const QString &AChapterName,
                                          const QString &ASection, const QString &AParameterName, T &AParemeterValue,
                                          const T &ADefaultParemeterValue, bool ACheckType, bool ARecreate);
  // The default belongs to the call, so two callers that pass different defaults can see different
  // values for the same missing parameter.
  template <typename T>
  bool GetMapLayerSettingsSectionParameter(const QString &AMapName, const TDynamicStringArray &AParentLayerNames,
                                           const QString &ALayerName, const QString &ASection,
                                           const QString &AParameterName, T &AParemeterValue,
                                           const T &ADefaultParemeterValue, bool ACheckType, bool ARecreate);
  // Nothing falls back from the view layer to the map layer; pass the map layer's value as
  // ADefaultParemeterValue to get that effect.
  template <typename T>
  bool GetMapViewLayerSettingsSectionParameter(const QString &AMapName, const QString &AViewName,
                                               const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                               const QString &ASection, const QString &AParameterName,
                                               T &AParemeterValue, const T &ADefaultParemeterValue, bool ACheckType,
                                               bool ARecreate);
  // The colour form of the root's typed getter (TColor is the same C++ type as int): a colour
  // name ("clWhite") or an integer.
  bool GetSettingsSectionParameterColor(const QString &ASection, const QString &AParameterName, TColor &AParemeterValue,
                                        const TColor &ADefaultParemeterValue, bool ACheckType, bool ARecreate);

  // For text, T must come out as QString: a string literal would deduce a character array, which
  // is not among the types of the group.
  template <typename T>
  TJSONValue *SetSettingsSectionParameter(bool &AModified, const QString &ASection, const QString &AParameterName,
                                          const T &AValue);
  template <typename T>
  TJSONValue *SetMapSettingsSectionParameter(bool &AModified, const QString &AMapName, const QString &ASection,
                                             const QString &AParameterName, const T &AValue);
  // The value is stored as text whatever T is, so the number 5 becomes the JSON string "5" and not
  // a JSON number.
  template <typename T>
  TJSONValue *SetMapViewSettingsSectionParameter(bool &AModified, const QString &AMapName, const QString &AViewName,
                                                 const QString &ASection, const QString &AParameterName,
                                                 const T &AValue);
  template <typename T>
  TJSONValue *SetChapterSettingsSectionParameter(bool &AModified, const TDynamicStringArray &AParentChapterNames,
                                                 const QString &AChapterName, const QString &ASection,
                                                 const QString &AParameterName, const T &AValue);
  // The type is not stored with the value, so writer and reader have to agree on T for a
  // parameter.
  template <typename T>
  TJSONValue *SetMapLayerSettingsSectionParameter(bool &AModified, const QString &AMapName,
                                                  const TDynamicStringArray &AParentLayerNames,
                                                  const QString &ALayerName, const QString &ASection,
                                                  const QString &AParameterName, const T &AValue);
  // Pass an enumeration as its own type, not as int: an int is written in decimal, and the getter
  // of the enumeration looks for an identifier.
  template <typename T>
  TJSONValue *
  SetMapViewLayerSettingsSectionParameter(bool &AModified, const QString &AMapName, const QString &AViewName,
                                          const TDynamicStringArray &AParentLayerNames, const QString &ALayerName,
                                          const QString &ASection, const QString &AParameterName, const T &AValue);

  // --- Properties-store settings of maps and views
  //
  // Keys of the INI section <editor name> + ": TcxPropertiesStoreComponent" inside the node's
  // "Client" (or "Editor") settings section. The getters give the key's default when it is missing;
  // the setters write only a changed value, starting from ADefault... when the section is empty,
  // and replace the whole section with its INI form.

  bool GetMapSettingsClientMapClientShowLegend(const QString &AMapName, bool ACheckType, bool ARecreate);
  // An empty section takes over the other keys of ADefaultMapSettingsClient together with this
  // one; once the section has content the default text no longer matters.
  void SetMapSettingsClientMapClientShowLegend(bool &AModified, const QString &AMapName,
                                               const QString &ADefaultMapSettingsClient, bool AValue);
  // The INI section name contains the editor name, so after SetEditorName with another name the
  // values stored under the old one are not found.
  bool GetMapSettingsClientMapClientShowNorthArrow(const QString &AMapName, bool ACheckType, bool ARecreate);
  // Rewrites the whole "Client" section in its INI form, so node pointers into that section are
  // invalid after a change.
  void SetMapSettingsClientMapClientShowNorthArrow(bool &AModified, const QString &AMapName,
                                                   const QString &ADefaultMapSettingsClient, bool AValue);
  bool GetMapSettingsClientMapClientShowScale(const QString &AMapName, bool ACheckType, bool ARecreate);
  void SetMapSettingsClientMapClientShowScale(bool &AModified, const QString &AMapName,
                                              const QString &ADefaultMapSettingsClient, bool AValue);
  // The extent comes back as text, in the form XMin;YMin;XMax;YMax with a decimal comma, and has
  // to be taken apart by the caller.
  QString GetMapSettingsClientMapClientStartupVisibleExtent(const QString &AMapName, bool ACheckType, bool ARecreate);
  void SetMapSettingsClientMapClientStartupVisibleExtent(bool &AModified, const QString &AMapName,
                                                         const QString &ADefaultMapSettingsClient,
                                                         const QString &AValue);
  QString GetMapSettingsClientMapCoordinateSystemWKT(const QString &AMapName, bool ACheckType, bool ARecreate);
  // The WKT text and the EPSG code are separate keys, so a change of coordinate system takes two
  // calls, one to each setter.
  void SetMapSettingsClientMapCoordinateSystemWKT(bool &AModified, const QString &AMapName,
                                                  const QString &ADefaultMapSettingsClient, const QString &AValue);
  int GetMapSettingsClientMapCoordinateSystemEPSG(const QString &AMapName, bool ACheckType, bool ARecreate);
  void SetMapSettingsClientMapCoordinateSystemEPSG(bool &AModified, const QString &AMapName,
                                                   const QString &ADefaultMapSettingsClient, int AValue);
  // Read from "Client"; the editor's read-out type is a separate value in "Editor" and need not
  // agree with it.
  TMapCoordinateDisplayType GetMapSettingsClientMapClientCoordinateDisplayType(const QString &AMapName, bool ACheckType,
                                                                               bool ARecreate);
  void SetMapSettingsClientMapClientCoordinateDisplayType(bool &AModified, const QString &AMapName,
                                                          const QString &ADefaultMapSettingsClient,
                                                          TMapCoordinateDisplayType AValue);
  TMapCoordinateDisplayType GetMapSettingsEditorMapEditorCoordinateDisplayType(const QString &AMapName, bool ACheckType,
                                                                               bool ARecreate);
  // Here the default text must be one for the "Editor" section; it goes into another section than
  // the default of the client setters.
  void SetMapSettingsEditorMapEditorCoordinateDisplayType(bool &AModified, const QString &AMapName,
                                                          const QString &ADefaultMapSettingsEditor,
                                                          TMapCoordinateDisplayType AValue);
  QString GetMapSettingsEditorMapLastEditorVisibleExtent(const QString &AMapName, bool ACheckType, bool ARecreate);
  void SetMapSettingsEditorMapLastEditorVisibleExtent(bool &AModified, const QString &AMapName,
                                                      const QString &ADefaultMapSettingsEditor, const QString &AValue);

  // A view keeps these keys in its own "Client" section. A missing key gives the key's default and
  // not the value stored for the map.
  bool GetMapViewSettingsClientMapClientShowLegend(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                                   bool ARecreate);
  // ADefaultMapViewSettingsClient is separate from the map's default: pass the map's section text
  // here to let a new view start with the values of its map.
  void SetMapViewSettingsClientMapClientShowLegend(bool &AModified, const QString &AMapName, const QString &AViewName,
                                                   const QString &ADefaultMapViewSettingsClient, bool AValue);
  bool GetMapViewSettingsClientMapClientShowNorthArrow(const QString &AMapName, const QString &AViewName,
                                                       bool ACheckType, bool ARecreate);
  void SetMapViewSettingsClientMapClientShowNorthArrow(bool &AModified, const QString &AMapName,
                                                       const QString &AViewName,
                                                       const QString &ADefaultMapViewSettingsClient, bool AValue);
  bool GetMapViewSettingsClientMapClientShowScale(const QString &AMapName, const QString &AViewName, bool ACheckType,
                                                  bool ARecreate);
  // Writing to a view leaves the keys of its map and of its sibling views alone, as each has its
  // own section.
  void SetMapViewSettingsClientMapClientShowScale(bool &AModified, const QString &AMapName, const QString &AViewName,
                                                  const QString &ADefaultMapViewSettingsClient, bool AValue);
  QString GetMapViewSettingsClientMapClientStartupVisibleExtent(const QString &AMapName, const QString &AViewName,
                                                                bool ACheckType, bool ARecreate);
  void SetMapViewSettingsClientMapClientStartupVisibleExtent(bool &AModified, const QString &AMapName,
                                                             const QString &AViewName,
                                                             const QString &ADefaultMapViewSettingsClient,
                                                             const QString &AValue);
  QString GetMapViewSettingsClientMapCoordinateSystemWKT(const QString &AMapName, const QString &AViewName,
                                                         bool ACheckType, bool ARecreate);
  void SetMapViewSettingsClientMapCoordinateSystemWKT(bool &AModified, const QString &AMapName,
                                                      const QString &AViewName,
                                                      const QString &ADefaultMapViewSettingsClient,
                                                      const QString &AValue);
  int GetMapViewSettingsClientMapCoordinateSystemEPSG(const QString &AMapName, const QString &AViewName,
                                                      bool ACheckType, bool ARecreate);
  void SetMapViewSettingsClientMapCoordinateSystemEPSG(bool &AModified, const QString &AMapName,
                                                       const QString &AViewName,
                                                       const QString &ADefaultMapViewSettingsClient, int AValue);
  TMapCoordinateDisplayType GetMapViewSettingsClientMapClientCoordinateDisplayType(const QString &AMapName,
                                                                                   const QString &AViewName,
                                                                                   bool ACheckType, bool ARecreate);
  void SetMapViewSettingsClientMapClientCoordinateDisplayType(bool &AModified, const QString &AMapName,
                                                              const QString &AViewName,
                                                              const QString &ADefaultMapViewSettingsClient,
                                                              TMapCoordinateDisplayType AValue);
  TMapCoordinateDisplayType GetMapViewSettingsEditorMapEditorCoordinateDisplayType(const QString &AMapName,
                                                                                   const QString &AViewName,
                                                                                   bool ACheckType, bool ARecreate);
  // Despite its name ADefaultMapSettingsEditor serves the view here: it is the start text for the
  // view's own "Editor" section.
  void SetMapViewSettingsEditorMapEditorCoordinateDisplayType(bool &AModified, const QString &AMapName,
                                                              const QString &AViewName,
                                                              const QString &ADefaultMapSettingsEditor,
                                                              TMapCoordinateDisplayType AValue);
  QString GetMapViewSettingsEditorMapLastEditorVisibleExtent(const QString &AMapName, const QString &AViewName,
                                                             bool ACheckType, bool ARecreate);
  void SetMapViewSettingsEditorMapLastEditorVisibleExtent(bool &AModified, const QString &AMapName,
                                                          const QString &AViewName,
                                                          const QString &ADefaultMapSettingsEditor,
                                                          const QString &AValue);

private:
  // The core every accessor goes through: a walk from the root along the path's steps.
  TJSONValue *NodeValue(const TvoxNodePath &APath, bool ACheckType, bool ARecreate);
  // The walk without the path's last step.
  TJSONValue *ParentValue(const TvoxNodePath &APath, bool ACheckType, bool ARecreate);
  // Turns the node NodeValue finds into text in the form the path prescribes, so the same node
  // gives JSON or INI depending on the path used.
  QString NodeString(const TvoxNodePath &APath, bool ACheckType, bool ARecreate);
  // Compares, converts, checks the names and only then makes the parents and swaps the member. The
  // old value is freed, so a pointer obtained before the call is valid afterwards only if
  // AModified is false.
  TJSONValue *SetNode(bool &AModified, const TvoxNodePath &APath, const QString &AValue);
  // Looks up without creating, then removes the pair by index, so of several members with the same
  // name one goes and the rest stay.
  void DeleteNode(bool &AModified, const TvoxNodePath &APath);

  // The walks that chapters, map layers and view layers share.
  int TreeAbsoluteCount(const TvoxNodeTree &ATree, const TDynamicStringArray &AParentNames, const QString &AName,
                        bool ACheckType, bool ARecreate);
  // AParentNames and AName are overwritten with the place of the hit; ATree decides whether
  // chapters, map layers or view layers are meant.
  TJSONValue *TreeValueByIndex(const TvoxNodeTree &ATree, int AIndex, TDynamicStringArray &AParentNames, QString &AName,
                               bool ACheckType, bool ARecreate);
  // ACount is shared by reference across the recursion, so it keeps running from branch to branch
  // while AIndex stays the fixed target.
  TJSONValue *TreeVisit(const TvoxNodeTree &ATree, int AIndex, int &ACount, TDynamicStringArray &AParentNames,
                        QString &AName, bool ACheckType, bool ARecreate);
  TDynamicStringArray TreeChildNames(const TvoxNodeTree &ATree, const TDynamicStringArray &AParentNames,
                                     const QString &AName, bool ACheckType, bool ARecreate);
  // A pair's name has no setter, so a rename means a new pair that takes over the content, which
  // explains the move to the end.
  void RenameTreeNode(bool &AModified, const TvoxNodeTree &ATree, const TDynamicStringArray &AParentNames,
                      const QString &AOldName, const QString &ANewName);
  // AMapName and AViewName are handed over besides ATree because the record reports them; the tree
  // alone is enough for the search.
  TLayerJSONRec LayerRecByIndex(const TvoxNodeTree &ATree, int AIndex, const QString &AMapName,
                                const QString &AViewName, TDynamicStringArray &AParentLayerNames, QString &ALayerName,
                                bool ACheckType, bool ARecreate);
  TJSONValue *ChapterByName(const QString &AName, TDynamicStringArray &AParentChapterNames, bool ACheckType,
                            bool ARecreate);
  // Takes a node that has been found already and builds the record from it, so that the by-index
  // and the by-name search share one result form.
  TMapOrViewJSONRec MapOrViewRec(TJSONValue *AFound, const QString &AMapName, const QString &AViewName, bool ACheckType,
                                 bool ARecreate);

  // TvoxNodeOwner stands for the root, a map, a view, a chapter or a layer, which lets one body
  // per T serve the six public getters.
  template <typename T>
  bool GetParameter(const TvoxNodeOwner &AOwner, const QString &ASection, const QString &AParameterName,
                    T &AParemeterValue, const T &ADefaultParemeterValue, bool ACheckType, bool ARecreate);
  // The counterpart for the six public setters; they differ only in the owner they pass.
  template <typename T>
  TJSONValue *SetParameter(bool &AModified, const TvoxNodeOwner &AOwner, const QString &ASection,
                           const QString &AParameterName, const T &AValue);

  // The text of a properties-store key, quotes kept, or AMissing.
  QString StoreText(const TvoxNodeOwner &AOwner, const QString &ASection, const QString &AKey, const QString &AMissing,
                    bool ACheckType, bool ARecreate);
  // ADefault is a whole section text while AText is the text of one key; swapping the two
  // compiles, as both are strings.
  void SetStoreText(bool &AModified, const TvoxNodeOwner &AOwner, const QString &ASection, const QString &ADefault,
                    const QString &AKey, const QString &AText);
};
