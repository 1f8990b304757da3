#pragma once

#include "gis/core/GisTypes.h"
#include "services/voxLayerListOwners.h"
#include "services/voxTargets.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <variant>
#include <vector>

class TCustomConnection;
class TGIS_CSCoordinateSystem;
class TGIS_LayerAbstract;
class TGIS_LayerProject;
class TGIS_LayerVector;
class TGIS_Viewer;
class TSQLConnection;
class TStringList;
class TvoxLegendLayerHolder;
struct TvoxLayerOpenProblem;

// Layers passed to an operation (to remove, to leave alone); none is an empty span.
using TvoxLayers = std::span<TGIS_LayerAbstract *const>;

// The program's operations on a map viewer: what kind of project it holds and whether it
// changed, closing and starting projects, the program's keys of the project text, layer ids and
// guarded removal, the extents the services need, and opening a map's project text.
//
// Results of the interactive operations are modal results: 6 done, 7 not done, 2 cancelled by
// the user. Every operation ends with the cancel check: a 2 becomes 7 when the project's state
// changed after all.
namespace TGIS_ViewerHelper {

// --- Project kinds and state ---------------------------------------------------------------------

// Decided on the project name alone: unknown (no folder, no file name), memory-based (a file name
// without folder), file-based (folder and file name); SQL-Server-based: no file name and a
// project text with a "VarovEDE" section.
bool voxIsProjectUnknownBased(const TGIS_Viewer &AViewer);
bool voxIsProjectMemoryBased(const TGIS_Viewer &AViewer);
bool voxIsProjectFileBased(const TGIS_Viewer &AViewer);
bool voxIsProjectSQLServerBased(const TGIS_Viewer &AViewer);
// The viewer has a project text object.
bool voxHasProjectFile(const TGIS_Viewer &AViewer);
// A project is open: the project name is not empty.
bool voxActive(const TGIS_Viewer &AViewer);
// The project name has a folder part.
bool voxHasProjectPath(const TGIS_Viewer &AViewer);

// The caller's flag, else the viewer's own must-save state; false without an open project.
bool voxChanged(const TGIS_Viewer &AViewer, bool AExtChanged);
// The caller's flag, a memory-based project, the project text's must-save mark, or a persistent
// layer's changed configuration; false without an open project.
bool voxProjectChanged(const TGIS_Viewer &AViewer, bool AExtChanged);
// Some layer of an open project reports changed data.
bool voxDataChanged(const TGIS_Viewer &AViewer);

// --- Closing and new projects --------------------------------------------------------------------

// Saves the project where its kind says (voxSaveProjectByKind) through one replaceable function;
// SetSaveProjectFunction replaces it for tests (an empty function puts the real save back).
using TvoxSaveProjectFunction = std::function<int(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection,
                                                  bool &AExtChanged, bool ARelativePath, TTargets ASaveTargets)>;
void SetSaveProjectFunction(TvoxSaveProjectFunction AFunction);
int voxSaveProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                   TTargets ASaveTargets);

// How long closing waits for a busy viewer before it gives up (result 7, nothing closed).
void SetBusyWaitLimit(std::chrono::milliseconds ALimit);
std::chrono::milliseconds BusyWaitLimit();

// Asks "Save changes?" for a changed project (unless AForce), saves on Yes, then closes the
// project: 6 closed, 7 not closed (nothing open, a failed save, a viewer that stayed busy),
// 2 cancelled.
int voxCloseProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                    bool AForce, TTargets ASaveTargets);
// "Noname.dezed", or the first free "Noname(n).dezed" (n from 2) in the current folder.
QString voxNewProjectName();
// Closes the project, asks for the map's coordinate system and opens an empty memory-based
// project of the new name in it.
int voxNewProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                  bool AForce, TTargets ASaveTargets);
// Lets the user choose the map's coordinate system (confirming AMessage first when given) and
// fits the view: the chooser's result, 1 when applied, 2 for the map's own system or a No.
int voxChangeCoordinateSystem(TGIS_Viewer &AViewer, const QString &AMessage);

// --- Saving projects ---------------------------------------------------------------------------
// Every successful save clears the project's must-save mark and AExtChanged. An exception from
// writing reaches the caller with the old file, the mark and the project's name as they were.

// A changed project saved where it belongs: a file-based one into its file, an SQL-Server-based one
// into the store under its voxDenomination, any other where the person chooses (voxSaveProjectAs).
// 7 for nothing open or nothing changed (changed data alone is saved by voxSaveData).
int voxSaveProjectByKind(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                         bool ARelativePath, TTargets ASaveTargets);
// Saves where the person chooses among the targets of ASaveTargets (a file; the SQL store only with a
// connection on a machine with ADO): the chooser "Choose save target" for two, the one target
// directly. 2 when the chooser was cancelled, 7 when nothing can be chosen.
int voxSaveProjectAs(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                     bool ARelativePath, TTargets ASaveTargets);
// A changed file-based project written into its own file; 7 for any other.
int voxSaveProjectAsFile(TGIS_Viewer &AViewer, bool &AExtChanged, bool ARelativePath);
// The project written into a file the person chooses in "Save project file as..." (proposed:
// voxDenomination, else the project's file name, else "PROJECT"), after "File '<name>' exist.
// Overwrite it?" for an existing one; the project is then kept in that file. 2 when the dialog was
// cancelled, 7 for a No.
int voxSaveProjectAsFileAs(TGIS_Viewer &AViewer, bool &AExtChanged, bool ARelativePath);
// A changed SQL-Server-based project written into the SQL store under its voxDenomination; 7 without
// a connection or a name.
int voxSaveProjectIntoSQLServer(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                                bool ARelativePath);
// The project written into the SQL store under a name the person chooses.
int voxSaveProjectIntoSQLServerAs(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                                  bool ARelativePath);
// The project's text written into the store's table under the name (6 written, 7 not).
int voxSaveProjectIntoSQLTable(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, const QString &AName,
                               bool ARelativePath);
// The layers' changed data of a file-based project saved: 6, else 7 without doing anything.
int voxSaveData(TGIS_Viewer &AViewer);
// The project (voxSaveProject), then the data (voxSaveData), then everything else of the layers.
// 6 when the project or the data was saved, 7 when neither was, 2 when a dialog was cancelled.
int voxSaveAll(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
               TTargets ASaveTargets);

// --- Opening projects ----------------------------------------------------------------------------

// The reader's "Open project": closes the project (asking "Save changes?" unless ACloseForce; a
// project that stays open ends the operation), lets the person choose the source among AOpenTargets
// (a file; the SQL store only with a connection on a machine with ADO; one source is used directly)
// and opens the project: a file of the registry's project kinds ("plan.DEZED" too) chosen in "Open
// project...", or a project of the SQL store. Layers that cannot be opened are left out, with "One
// or more layers are unreachable!" unless AOpenForce; AExtChanged then says so. 6 opened, 7 not, 2
// the close question or the chooser cancelled.
int voxOpenProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                   bool ACloseForce, bool AOpenForce, TTargets ASaveTargets, TTargets AOpenTargets);
// The SQL branch of voxOpenProject: the store's open dialog, the connection pointed at the chosen
// database and the project opened from the store (6, 7 or 2).
int voxOpenProjectFromSQLStoreDialog(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                                     bool ARelativePath, bool AOpenForce, TTargets ASaveTargets);
// Opens the project stored in the SQL store under AFileName (6, 7 or 2).
int voxOpenProjectFromSQLServer(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, const QString &AFileName,
                                bool &AExtChanged, bool ARelativePath, bool AForce, TTargets ASaveTargets);
// Opens project text whose layers' voxPath keys carry connection placeholders, filled from the
// connection when one is given (with the enciphered password), relative paths resolving against
// the program's folder; then sets the project's identifier and gives every layer one. Layers that
// cannot be opened raise after the identifiers are set.
void voxOpenEx(TGIS_Viewer &AViewer, const QString &AString, const QString &AGISProjectID,
               TSQLConnection *ASQLConnection, const QString &APassword);

// --- Project and layer keys ----------------------------------------------------------------------

// Keys of the project's main section, and of a layer's main section; empty text and no effect
// without a project text.
QString voxReadProjectParam(const TGIS_Viewer &AViewer, const QString &AParam);
void voxWriteProjectParam(TGIS_Viewer &AViewer, const QString &AParam, const QString &AValue);
void voxDeleteProjectParam(TGIS_Viewer &AViewer, const QString &ASection, const QString &AKey);
QString voxReadLayerParam(const TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer, const QString &AParam);
void voxWriteLayerParam(TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer, const QString &AParam,
                        const QString &AValue);

// --- Counting and testing layers -----------------------------------------------------------------

// All layers with AAll, else those not generated for the collection.
int voxLayerCount(const TGIS_Viewer &AViewer, bool AAll);
// With both flags and nothing to leave out: any layer. Otherwise a layer that is not generated,
// not internal (unless AInternal) and not in AExcept.
bool voxHasLayers(const TGIS_Viewer &AViewer, bool AInternal, bool AAutoGenerated, TvoxLayers AExcept = {});
// The same for vector layers.
bool voxHasVectorLayers(const TGIS_Viewer &AViewer, bool AInternal, bool AAutoGenerated, TvoxLayers AExcept = {});
// The viewer's editor is editing a shape.
bool voxInEdit(TGIS_Viewer &AViewer);

// --- Texts ---------------------------------------------------------------------------------------

// The scale with the user's thousand separator ("1:25,000"); empty without a project or extent.
QString voxScaleAsTextWithThousandSeparator(const TGIS_Viewer &AViewer);
// The open project as project text, layer paths relative to the project's folder when
// ARelativePath; empty without an open project. Writing it leaves the project's changed mark as
// it was.
QString voxProjectAsString(TGIS_Viewer &AViewer, bool ARelativePath);
// The viewer's formatting as INI text with the single section "VarovEDE Layer" (keys that differ
// from the defaults only).
QString voxSaveFormattingToString(const TGIS_Viewer &AViewer);
// The vector layer the project key voxSelectionMaskLayer names; nullptr for none or another kind.
TGIS_LayerVector *voxSelectionMaskLayer(const TGIS_Viewer &AViewer);

// --- Layer identity ------------------------------------------------------------------------------

// A layer's voxID; empty for no layer, without a project text, or when it cannot be read.
QString GetLayerID(const TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer);
// Stores the id when it differs from the stored one. Raises "LayerID can't be empty." for an
// empty id, and "GISProjectID can't be empty." for the project's.
void SetLayerID(TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer, const QString &ALayerID);
void SetGISProjectID(TGIS_Viewer &AViewer, const QString &AGISProjectID);
// Gives the layer (each layer, the project; the project first, then every layer) a new compact
// GUID when its id is empty.
void CreateMissingIDForLayer(TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer);
void CreateMissingIDForLayers(TGIS_Viewer &AViewer);
void CreateMissingIDForProject(TGIS_Viewer &AViewer);
void CreateMissingIDs(TGIS_Viewer &AViewer);

// The first layer whose id equals ALayerID exactly (whose name equals ALayerName, letter case
// ignored); nullptr for an empty text or without a project text.
TGIS_LayerAbstract *GetLayerByID(const TGIS_Viewer &AViewer, const QString &ALayerID);
TGIS_LayerAbstract *GetLayerByName(const TGIS_Viewer &AViewer, const QString &ALayerName);
// The guard keys voxInternal and voxAutoGenerated ("True", any letter case).
bool voxIsLayerInternal(const TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer);
bool voxIsLayerAutoGenerated(const TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer);

// --- Adding layers -------------------------------------------------------------------------------
// Failures are reported as "Can't add layer '<path>'!", the path in its display form with every
// secret masked (an embedded connector may carry a password).

// Layers an adding operation put into the viewer, in the order they came.
using TvoxAddedLayers = std::vector<TGIS_LayerAbstract *>;

// Adds the layer to the viewer once it has an extent: its own, else its system's validity extent,
// else the viewer system's validity extent, else the viewer's extent; when none gives one, or with
// AAsk, the reader enters it in the extent dialog (starting at ADefaultExtent within
// ADefaultMaxExtent). True when added, the viewer then owning the layer (ALayer empty); false when the
// dialog was cancelled or no extent was found, the layer then staying the caller's.
bool voxAddLayerWithExtent(TGIS_Viewer &AViewer, std::unique_ptr<TGIS_LayerAbstract> &ALayer,
                           const TGIS_Extent &ADefaultExtent, const TGIS_Extent &ADefaultMaxExtent, bool AUpdate,
                           bool ARecalcExtent, bool AAsk);
// Adds the layer to the viewer and gives it an identifier when it has none.
TGIS_LayerAbstract *voxAdd(TGIS_Viewer &AViewer, std::unique_ptr<TGIS_LayerAbstract> _layer);

// Adds the layer of the path, or a copy of ASourceLayer (from its path with driver), into the
// project layer or, without one, into the viewer (with an extent, see voxAddLayerWithExtent). A
// project file becomes a project layer built in memory (named APrefix and a GUID, its main section
// marked voxVirtualProjectLayer with voxOriginalPath) into which its layers are added the same way,
// recursively; a project file that contains itself is reported for that child. A layer without a
// system on a map with one is given one by the reader in the chooser. With AGenerateNames a layer
// is named APrefix and a GUID and captioned like its source (or by its path). A copy takes its
// source's formatting unless it uses a configuration file of its own that exists. Layers added to
// the viewer are counted and listed; failures are reported (warnings with AWarningOnly, errors
// otherwise), and a child that fails inside a project file withdraws the whole project layer
// unless AWarningOnly. 6 added, 7 not added, 2 the reader cancelled the chooser.
int AddAndProcessLayer(TGIS_Viewer &AViewer, TGIS_LayerProject *AProjectLayer, TGIS_LayerAbstract *ASourceLayer,
                       const QString &APath, int &ACounter, bool AWarningOnly, TvoxAddedLayers *AList,
                       bool AUseConfig, const QString &ANamePrefix, bool AGenerateNames);

// Adds the layer of ANameAndPath named AName to the open project's map (in ACoordinateSystem when
// given; renamed ANewName when that is given, taking its path, or else AName, as caption when it
// has none). 6 added (ALayer the layer, AExtChanged cleared), 7 not: nothing open, an unknown kind,
// no extent, a failure (reported as errors naming AName). Ends with the cancel check.
int voxAddLayer(TGIS_Viewer &AViewer, const QString &AName, const QString &ANameAndPath,
                TGIS_CSCoordinateSystem *ACoordinateSystem, TGIS_LayerAbstract *&ALayer, bool &AExtChanged,
                bool AUseConfig, bool AUpdate, bool ARecalcExtent, const QString &ANewName);

// The reader's "Add layers..." command: the source (the chooser when several of AOpenTargets are
// allowed; the SQL server only with a connection on a machine with ADO, and its branch not here yet),
// then files chosen in the file dialog (several) or a web service address, each added with
// AddAndProcessLayer under one lock of the viewer, the extent recomputed (ARecalcExtent) and the
// viewer updated (AUpdate) once at the end when a layer was added (always for a web service). The
// list is cleared first and holds the added layers. 6 done (AChanged cleared), 7 nothing added,
// a failure without AWarningOnly, or no source allowed, 2 the chooser cancelled. Ends with the
// cancel check.
int voxAddLayers(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AChanged, bool AWarningOnly,
                 TTargets AOpenTargets, TvoxAddedLayers *AList, bool AUseConfig, bool AUpdate, bool ARecalcExtent,
                 const QString &ANamePrefix, bool AGenerateNames);
// The reader's "Add layers of projects..." command: project files chosen in the file dialog, the
// layers of each added from its last to its first with AddAndProcessLayer; a file that cannot be
// read is reported ("Can't open project" as a warning with AWarningOnly, else "Can't open project
// layer"). With AUnopened (cleared first), a project some of whose layers cannot be opened gives the
// others, and the missing ones come into that list (their failure logged) for the caller to name;
// without it such a project is reported as one that cannot be read. 6, or 7 when nothing is open or
// the dialog was cancelled.
int voxAddLayersFromProjectsFiles(TGIS_Viewer &AViewer, bool &AChanged, bool AWarningOnly, TvoxAddedLayers *AList,
                                  bool AUseConfig, bool AUpdate, bool ARecalcExtent, const QString &ANamePrefix,
                                  bool AGenerateNames, std::vector<TvoxLayerOpenProblem> *AUnopened = nullptr);
// One layer chosen by the reader, returned in ALayer (nullptr when none was added): a single file or
// a web service address, prepared here and not counted; ANewName renames it (its path becomes the
// caption of a layer without one). Every failure is an error, whatever AForce. A chosen file that
// no longer exists adds nothing and gives 6.
int voxAddLayer(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool AForce,
                TTargets AOpenTargets, TGIS_LayerAbstract *&ALayer, bool AUseConfig, bool AUpdate, bool ARecalcExtent,
                const QString &ANewName);

// --- Removal -------------------------------------------------------------------------------------

// Removes (and frees) one layer after its guards: internal and generated layers unless forced,
// layers in AExceptions never; refusals are shown unless ASilent. With AAsk the user confirms (the
// question names the layer by its caption). 6 removed, 7 not.
int voxRemoveLayerEx(TGIS_Viewer &AViewer, TvoxLayerListOwners *AParentList, const QString &ALayerName, bool ASilent,
                     bool AForceInternal, bool AForceAutoGenerated, TvoxLayers AExceptions,
                     TvoxLegendLayerHolder *ALegend, bool AUpdate, bool ARecalcExtent, bool AAsk = true);
int voxRemoveLayerEx(TGIS_Viewer &AViewer, TvoxLayerListOwners *AParentList, TGIS_LayerAbstract *ALayer, bool ASilent,
                     bool AForceInternal, bool AForceAutoGenerated, TvoxLayers AExceptions,
                     TvoxLegendLayerHolder *ALegend, bool AUpdate, bool ARecalcExtent, bool AAsk = true);
// Removes the listed layers after one question (AQuestion, or the standard one, followed by the
// layers' captions); refused layers are skipped silently. 6 when the removal ran, 7 for nothing to remove or a No.
int voxRemoveLayersEx(TGIS_Viewer &AViewer, TvoxLayerListOwners *AParentList, TvoxLayers ALayers,
                      const QString &AQuestion, bool ASilent, bool AForceInternal, bool AForceAutoGenerated,
                      TvoxLayers AExceptions, TvoxLegendLayerHolder *ALegend, bool AUpdate, bool ARecalcExtent,
                      bool AAsk = true);
// The same for every layer, from the last to the first.
int voxRemoveAllLayersEx(TGIS_Viewer &AViewer, TvoxLayerListOwners *AParentList, bool ASilent, bool AForceInternal,
                         bool AForceAutoGenerated, TvoxLayers AExceptions, TvoxLegendLayerHolder *ALegend,
                         bool AUpdate, bool ARecalcExtent, bool AAsk = true);
// Takes a layer out of the viewer without freeing it and hands it to the caller: no event fires.
// Nothing for no layer (or no layer of that name); a layer of another viewer raises.
std::unique_ptr<TGIS_LayerAbstract> voxRemoveLayer(TGIS_Viewer &AViewer, TvoxLayerListOwners *AParentList,
                                                   TGIS_LayerAbstract *ALayer);
std::unique_ptr<TGIS_LayerAbstract> voxRemoveLayer(TGIS_Viewer &AViewer, TvoxLayerListOwners *AParentList,
                                                   const QString &ALayerName);

// --- Selection and editing -----------------------------------------------------------------------

void voxDeselectAll(TGIS_Viewer &AViewer);
// Every vector layer but AVectorLayer (all of them for nullptr).
void voxDeselectAllExcept(TGIS_Viewer &AViewer, TGIS_LayerVector *AVectorLayer);
// The vector layer the editor edits; nullptr when none.
TGIS_LayerVector *voxEditedVectorLayer(TGIS_Viewer &AViewer);

// --- Extents -------------------------------------------------------------------------------------

// The viewer's extent within its coordinate system's validity extent; the no-extent value
// without a project or coordinate system.
TGIS_Extent MaxValidityExtent(const TGIS_Viewer &AViewer);
// The visible extent cut to MaxValidityExtent (all zero when they do not overlap).
TGIS_Extent VisibleExtentCorrectedToMaxValidityExtent(const TGIS_Viewer &AViewer);
// The visible extent shows AExtent: it fits in one direction within |ADelta| and lies inside in
// the other; an empty extent always counts as shown.
bool IsZoomedToExtent(const TGIS_Viewer &AViewer, const TGIS_Extent &AExtent, double ADelta);
// Zooms out to the full extent when that needs a smaller zoom; then true when the zoom still
// differs from the full-extent zoom by more than |ADelta|. False when nothing was done.
bool RestoreToFullExtentIfBigger(TGIS_Viewer &AViewer, double ADelta);

// --- Opening project text ------------------------------------------------------------------------

// The folder relative layer paths of a project text resolve against: voxBasePath of "VarovEDE"
// with doubled backslashes collapsed and folder placeholders expanded, taken relative to the
// program's folder; the program's folder when the key is empty. The lines become the INI's own
// rendering of the text.
QString ResolveProjectBasePath(TStringList &AProjectLines);
// Replaces the viewer's project by the project text and fits the view; layers that cannot be
// opened are left out, with the warning "One or more layers are unreachable!" unless AForce.
// AExtChanged is raised when the project opened. Always 6.
int voxOpenProjectFromString(TGIS_Viewer &AViewer, const QString &AProjectFile, bool &AExtChanged, bool ARelativePath,
                             bool AForce);

} // namespace TGIS_ViewerHelper
