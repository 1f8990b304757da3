#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisEvents.h"
#include "gis/core/GisLayerModes.h"
#include "gis/core/GisTypes.h"
#include "gis/core/GisReadWriteEvent.h"

#include <QDateTime>
#include <QFlags>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGIS_CSCoordinateSystem;
class TGIS_Ini;
class TGIS_LayerAbstract;
class TGIS_ParamsList;
class TGIS_ParamsSection;
class TGIS_Transform;
class TGIS_Viewer;
class TStream;

// Sub-type flags of a layer, one bit each, kept in one byte.
enum TGIS_LayerSubType : std::uint8_t {
  // The data lives in a file, database or service, not only in memory: the layer belongs in
  // project files and its addition, removal or move marks the viewer modified.
  gisLayerSubTypePersistent = 0x02,
  // The layer can be written; without it the layer is read-only once prepared.
  gisLayerSubTypeExportable = 0x04,
};
Q_DECLARE_FLAGS(TGIS_LayerSubTypeSet, TGIS_LayerSubType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGIS_LayerSubTypeSet)

// Member layers shown under a layer; the layer owns them.
using TGIS_LayerAbstractList = std::vector<std::unique_ptr<TGIS_LayerAbstract>>;

// A paint step a caller does instead of the layer: (sender, layer).
using TGIS_LayerPaintEvent = std::function<void(TGIS_Object *_sender, TGIS_LayerAbstract *_layer)>;
// Asks the caller for the value of a token (credentials of a source).
using TGIS_LayerPasswordEvent = std::function<QString(TGIS_Object *_sender, const QString &_token)>;
// Visits a layer of a tree; setting _abort skips the layer's members.
using TGIS_ForEachLayerProc = std::function<void(TGIS_LayerAbstract *_layer, bool &_abort)>;

// How a layer takes part in the 3D view (configuration key Layer3D).
struct TGIS_LayerView3D
{
  TGIS_3DLayerType Mode = gis3DLayerTypeOff;
};

// The base of every layer: what a layer has whatever its source. Path and driver, name and
// caption, the extent in its own coordinates and in the viewer's, the coordinate system, the
// flags that steer drawing, the place in its viewer's or parent's list, and the open sequence
// every kind follows (Prepare, then Open: StampAndReadConfig, PrepareStructure,
// ApplyConfigParams). Drawing is left to the kinds.
//
// The viewer owns its layers; a layer knows its viewer and, as a member of another layer, its
// parent. Destroying a layer never touches a list: whoever removes it runs the removal first.
class TGIS_LayerAbstract : public TGIS_BaseObjectDisposable
{
public:
  TGIS_LayerAbstract();
  ~TGIS_LayerAbstract() override;

  // --- Property accessors, virtual, in slot order ---------------------------------------------
  // The path or connection text of the source, without the driver. Setting a file path that
  // holds "?" takes the text after the first "?" as the driver name; any other text is stored
  // whole and leaves the driver as it was.
  virtual QString Path() const { return FPath; }
  virtual void SetPath(const QString &value);
  // The path, followed by "?" and the driver when there is one.
  virtual QString PathWithDriver() const;
  // A source stream handed to the layer; not owned.
  virtual TStream *Stream() const { return FStream; }
  virtual void SetStream(TStream *value) { FStream = value; }
  // The text shown to the reader (legend).
  virtual QString Caption() const { return FCaption; }
  virtual void SetCaption(const QString &value) { FCaption = value; }
  virtual int32_t Tag() const { return FTag; }
  virtual void SetTag(int32_t value) { FTag = value; }
  virtual void *TagPointer() const { return FTagPointer; }
  virtual void SetTagPointer(void *value) { FTagPointer = value; }
  // Non-zero marks a layer the system keeps for its own use (not counted by ZOrderEx).
  virtual int32_t TagInternal() const { return FTagInternal; }
  virtual void SetTagInternal(int32_t value) { FTagInternal = value; }
  // An object the caller attaches; the layer owns it.
  virtual void SetUserObject(std::unique_ptr<TGIS_Object> value);
  // The layer's name, unique within its viewer (letter case ignored).
  virtual QString Name() const { return FName; }
  virtual void SetName(const QString &value);
  virtual QString FileInfo() const { return FFileInfo; }
  virtual QString FileCopyrights() const { return FFileCopyright; }
  virtual QString Comments() const { return FComments; }
  virtual void SetComments(const QString &value) { FComments = value; }
  virtual bool IsLocked() const { return FIsLocked; }
  virtual bool IsOpened() const { return FIsOpened; }
  virtual bool DirectMode() const;
  virtual QDateTime Age() const { return FAge; }
  virtual TGIS_LayerSubTypeSet SubType() const { return FSubType; }
  virtual TGIS_Viewer *Viewer() const { return FViewer; }
  virtual void SetViewer(TGIS_Viewer *value) { FViewer = value; }
  virtual TGIS_Ini *ConfigFile() const { return FConfigFile.get(); }
  virtual TGIS_Extent Extent() const { return FExtent; }
  virtual void SetExtent(const TGIS_Extent &value);
  virtual TGIS_Extent3D Extent3D() const { return FExtent3D; }
  virtual void SetExtent3D(const TGIS_Extent3D &value);
  virtual TGIS_Extent ProjectedExtent() const { return FProjectedExtent; }
  virtual void SetProjectedExtent(const TGIS_Extent &value) { FProjectedExtent = value; }
  virtual bool Active() const { return FActive; }
  virtual void SetActive(bool value);
  virtual bool LabelsOnTop() const { return FLabelsOnTop; }
  virtual void SetLabelsOnTop(bool value) { FLabelsOnTop = value; }
  virtual bool HideFromLegend() const { return FHideFromLegend; }
  virtual void SetHideFromLegend(bool value) { FHideFromLegend = value; }
  virtual bool Collapsed() const { return FCollapsed; }
  virtual void SetCollapsed(bool value) { FCollapsed = value; }
  // 0 for the top layer of the list, -1 without a viewer.
  virtual int32_t ZOrder() const;
  virtual void SetZOrder(int32_t value);
  // The place among the layers shown in the legend, 0 for the topmost of them.
  virtual int32_t ZOrderEx() const;
  virtual void SetZOrderEx(int32_t value);
  virtual bool UseConfig() const { return FUseConfig; }
  virtual void SetUseConfig(bool value) { FUseConfig = value; }
  // The configuration file's name; finding and opening the file comes with the layer
  // configuration.
  virtual QString ConfigName() const { return FConfigName; }
  // Chooses and opens the configuration file: the name trimmed, ".ini" appended unless it ends
  // so; a persistent layer without a file name of its own takes "_DUMMY", which means none.
  virtual void SetConfigName(const QString &value);
  virtual bool IncrementalPaint() const { return FIncrementalPaint; }
  virtual void SetIncrementalPaint(bool value) { FIncrementalPaint = value; }
  virtual bool CachedPaint() const { return FCachedPaint; }
  virtual void SetCachedPaint(bool value) { FCachedPaint = value; }
  // Opacity percentage, 0..100.
  virtual int32_t Transparency() const { return FTransparency; }
  virtual void SetTransparency(int32_t value);
  // Additive blending percentage, 0..100.
  virtual int32_t Addition() const { return FAddition; }
  virtual void SetAddition(int32_t value);
  virtual TGIS_LayerDormantMode DormantMode() const { return FDormantMode; }
  virtual void SetDormantMode(TGIS_LayerDormantMode value) { FDormantMode = value; }
  // Own code page, else the viewer's, else the system's ANSI code page.
  virtual int32_t CodePage() const;
  virtual void SetCodePage(int32_t value);
  virtual int32_t OutCodePage() const;
  virtual void SetOutCodePage(int32_t value);
  virtual int32_t Charset() const { return FCharset; }
  // The member layers; nil when there are none.
  virtual TGIS_LayerAbstractList *SubLayers() const { return FSubLayers.get(); }
  virtual void SetSubLayers(std::unique_ptr<TGIS_LayerAbstractList> value) { FSubLayers = std::move(value); }
  virtual QString SubLayersField() const { return FSubLayersField; }
  virtual void SetSubLayersField(const QString &value) { FSubLayersField = value; }
  virtual TGIS_LayerAbstract *ParentLayer() const { return FParentLayer; }
  virtual void SetParentLayer(TGIS_LayerAbstract *value) { FParentLayer = value; }
  // Never nil: a layer without a system holds the shared unknown one.
  virtual TGIS_CSCoordinateSystem *CS() const { return FCS; }
  virtual void SetCS(TGIS_CSCoordinateSystem *value);
  virtual TGIS_MultiUser MultiUserMode() const { return FMultiUserMode; }
  virtual void SetMultiUserMode(TGIS_MultiUser value) { FMultiUserMode = value; }
  virtual bool IsReadOnly() const { return FIsReadOnly; }
  // The selected style section, with no shape bound to it; nil before the kind adds its first.
  virtual TGIS_ParamsSection *Params() const;
  // Copies the given section into the selected one.
  virtual void SetParams(const TGIS_ParamsSection *value);
  virtual TGIS_ParamsList *ParamsList() const { return FParamsList.get(); }
  virtual TGIS_Transform *Transform() const { return FTransform.get(); }
  virtual void SetTransform(std::unique_ptr<TGIS_Transform> value);

  // --- Operations, virtual, in slot order -----------------------------------------------------
  // First step of Open after Prepare; kinds open their source here and call the base.
  virtual void StampAndReadConfig();
  virtual void PrepareStructure() {}
  virtual void ApplyConfigParams() {}
  // Runs after the layer has been added to a viewer or a project layer.
  virtual void HasViewer() {}
  // The general keys of the section the configuration or project text is positioned on (the
  // coordinate system; the others; all of them, written in a fixed order).
  virtual void ReadConfigCS();
  virtual void ReadConfigOptions();
  virtual void WriteConfigOptions();
  // How this kind of layer takes part in the 3D view unless its configuration says otherwise;
  // the Layer3D key is left out of a written section while it equals this.
  virtual TGIS_3DLayerType Default3DLayerType() const { return gis3DLayerTypeOff; }
  virtual void Prepare();
  virtual void Open();
  virtual void ReOpen();
  virtual void Move(int32_t step);
  virtual void MoveEx(int32_t step);
  // Reads the own configuration file, then the layer's project section over it, with styles.
  virtual void ReadConfig();
  // One key of the layer's first section: configuration file, else project text; empty else.
  virtual QString ReadConfigParam(const QString &_key);
  virtual void RereadConfig();
  // Writes keys and styles into the configuration file, else the project text (memory only).
  virtual void WriteConfig();
  // Drawing belongs to the kinds: the base raises EAbstractError.
  virtual void Paint();
  virtual bool Draw();
  virtual void DrawEditingPoints();
  virtual void PaintLabel();
  virtual void PaintChart();
  virtual bool DrawLabel();
  virtual bool DrawChart();
  // Whether everything the layer draws but its selection stays the same whatever is selected, so
  // that a kept picture of it holds while only the selection changes; false unless a kind knows.
  virtual bool PictureIgnoresSelection() { return false; }
  // Gathers the layer's selection on the canvas as Paint does, drawing nothing else but the labels
  // and charts Paint puts into the viewer's caches. Only where PictureIgnoresSelection holds.
  virtual void PaintSelectionOnly() {}
  // What the layer's drawing takes from the selection besides the selection itself. The reads of
  // the selected flag as a field while drawing, counted: a pass during which they grow drew a
  // picture that depends on the selection. And the shapes its last shape pass left out below their
  // smart size (by uid, in drawing order), which it would have drawn selected: two passes drew the
  // same picture of the layer only where these are the same.
  virtual std::uint64_t SelectedFlagReads() const { return 0; }
  virtual const std::vector<std::int32_t> *LeftOutBelowSmartSize() const { return nullptr; }
  virtual void RevertAll();
  virtual void SaveData() {}
  virtual void SaveAll();
  virtual bool MustSave() const;
  virtual void RecalcExtent() {}
  virtual void RecalcProjectedExtent();
  virtual void Lock() { FIsLocked = true; }
  virtual void Unlock();
  // Layer coordinates to the viewer's map coordinates in place (transform, coordinate system,
  // view rotation) and back. A point that cannot be converted goes beyond 1e30 in X and Y, which
  // drawing and clipping skip.
  virtual void Project_Ref(TGIS_Point &_ptg);
  virtual void Unproject_Ref(TGIS_Point &_ptg);
  virtual void Project3D_Ref(TGIS_Point3D &_ptg);
  virtual void Unproject3D_Ref(TGIS_Point3D &_ptg);
  virtual TGIS_Point Project(const TGIS_Point &_ptg);
  virtual TGIS_Point3D Project3D(const TGIS_Point3D &_ptg);
  virtual TGIS_Point Unproject(const TGIS_Point &_ptg);
  virtual TGIS_Point3D Unproject3D(const TGIS_Point3D &_ptg);
  virtual void Alive() {}
  virtual void Dormant() {}
  // True when the kind takes the path; _replacement may name another path to open instead.
  virtual bool PreRecognize(const QString &_path, QString &_replacement);
  virtual void SetCSByWKT(const QString &_wkt);
  virtual void SetCSByEPSG(int32_t _epsg);
  // A missing file leaves the system unchanged.
  virtual void SetCSByWKTFile(const QString &_path);

  // --- Other operations -----------------------------------------------------------------------
  TGIS_LayerAbstract *RootLayer();
  void ForEachSubLayer(const TGIS_ForEachLayerProc &_proc);
  bool IsSubLayer() const;
  bool ViewerHourglassShake() const;
  // Binds the viewer's canvas for drawing (its AssignCanvasEx); ReleaseCanvas hands the answer
  // back.
  bool ObtainCanvas() const;
  void ReleaseCanvas(bool _obtained) const;
  TGIS_Extent LayerToViewerExtent(const TGIS_Extent &_extent) const;
  TGIS_Extent ViewerToLayerExtent(const TGIS_Extent &_extent) const;
  TGIS_Extent ViewerScreenExtent() const;
  TGIS_Extent ViewerDrawExtent() const;
  TGIS_Extent TransformExtent(bool _forward, const TGIS_Extent &_extent) const;
  // Project_Ref leaves points as they are (no active transform, no reprojection, no view
  // rotation), so drawing may read stored coordinates directly.
  bool ProjectionIsIdentity() const;
  // The sections in force for the style name (empty: the sections without one) at the viewer's
  // scale or zoom, in list order; the list's first section is selected afterwards. Run once per
  // drawing, so that shapes need not test the ranges.
  void PrepareParamsCache(const QString &_style);
  // Selects the cached section at the index; with _moveToEnd it also goes to the end of the cache.
  void SelectCachedParamsEx(int32_t _index, bool _moveToEnd);
  void SelectCachedParams(int32_t _index) { SelectCachedParamsEx(_index, false); }
  const std::vector<TGIS_ParamsSection *> &ParamsCache() const { return paramsCache; }

  // The INI text the general keys are read from and written to: the one a read or write of the
  // configuration has positioned (configuration file, project text), else the own file. Set by
  // whoever positions a text for ReadConfigCS and the like; nil goes back to the own file.
  TGIS_Ini *ConfigSection() const;
  void SetConfigSection(TGIS_Ini *value) { FConfigSection = value; }
  TGIS_Ini *ConfigSectionOverride() const { return FConfigSection; }

  // The code pages as set on the layer itself: 0 while it follows its viewer or the system.
  int32_t OwnCodePage() const { return FCodePage; }
  int32_t OwnOutCodePage() const { return FOutCodePage; }
  // Stores the coordinate system alone, without the setter's extent recalculation; nil is
  // ignored.
  void SetCSField(TGIS_CSCoordinateSystem *value)
  {
    if (value)
      FCS = value;
  }

  // The driver name given after "?" in the path.
  QString Driver() const { return FDriver; }
  bool IsPersistent() const { return FSubType.testFlag(gisLayerSubTypePersistent); }
  bool IsExportable() const { return FSubType.testFlag(gisLayerSubTypeExportable); }
  bool IsPrepared() const { return FIsPrepared; }
  TGIS_Object *UserObject() const { return FUserObject.get(); }
  TPoint MaxTileSize() const { return FMaxTileSize; }
  // A kind that must always be drawn through the viewer's cache (printing goes through bitmaps).
  bool ForceCachedMode() const { return forceCachedMode; }

  TGIS_LayerView3D View3D;
  // Unsaved changes; read and written directly.
  bool IsModified = false;

  TGIS_LayerPaintEvent OnPaintLayer;
  TGIS_LayerPaintEvent OnPaintLabel;
  TGIS_LayerPaintEvent OnPaintChart;
  TGIS_LayerPasswordEvent OnPassword;
  TGIS_ReadWriteEvent OnRead;
  TGIS_ReadWriteEvent OnWrite;
  TGIS_BusyEvent OnBusy;

protected:
  // The list the layer lives in: its parent's members for a sub-layer, else its viewer's layers;
  // nil without either.
  TGIS_LayerAbstractList *OwnerList() const;
  // The cached projected extent's keys: recomputed through WGS 84 only when one changed.
  struct TProjectedExtentKeys
  {
    int32_t ViewerEPSG = 0;
    int32_t LayerEPSG = 0;
    TGIS_Extent Base{0, 0, 0, 0};
    double RotationAngle = 0;
    TGIS_Point RotationPoint{0, 0};
  };
  // Both systems known (non-zero codes) and different: points go through WGS 84.
  bool NeedsReprojection() const;

  TStream *FStream = nullptr;
  int32_t FTag = 0;
  void *FTagPointer = nullptr;
  int32_t FTagInternal = 0;
  std::unique_ptr<TGIS_Object> FUserObject;
  QString FComments;
  TGIS_Extent FProjectedExtent;
  TProjectedExtentKeys FProjectedExtentKeys;
  bool FActive = true;
  bool FLabelsOnTop = true;
  bool FHideFromLegend = false;
  bool FCollapsed = false;
  bool FUseConfig = true;
  bool FIncrementalPaint = false;
  bool FCachedPaint = true;
  int32_t FTransparency = 100;
  int32_t FAddition = 0;
  TGIS_LayerDormantMode FDormantMode = gisLayerDormantStandard;
  bool FIsLocked = false;
  bool FIsPrepared = false;
  bool FIsOpened = false;
  std::unique_ptr<TGIS_Ini> FConfigFile;
  int32_t FCodePage = 0;
  int32_t FCodePageForced = 0;
  int32_t FOutCodePage = 0;
  int32_t FCharset = 0;
  QString FConfigName;
  TGIS_CSCoordinateSystem *FCS = nullptr;
  QString FSubLayersField;
  TGIS_LayerAbstract *FParentLayer = nullptr;
  TGIS_MultiUser FMultiUserMode = gisDefault;
  bool FIsReadOnly = false;
  // The selected section; the list keeps it pointing there.
  TGIS_ParamsSection *FParams = nullptr;
  std::unique_ptr<TGIS_ParamsList> FParamsList;
  std::unique_ptr<TGIS_Transform> FTransform;
  TPoint FMaxTileSize{2147483647, 2147483647};
  QString FFileInfo;
  QString FFileCopyright;
  QDateTime FAge;
  // Each kind sets its flags in its constructor.
  TGIS_LayerSubTypeSet FSubType;
  TGIS_Extent FExtent;
  TGIS_Extent3D FExtent3D;
  // Set by kinds that must always be drawn through the viewer's cache.
  bool forceCachedMode = false;
  // Set by a kind while its drawing runs.
  bool inDraw = false;
  // The sections in force at the current scale, in drawing order; not owned.
  std::vector<TGIS_ParamsSection *> paramsCache;

private:
  // ReadConfig's and WriteConfig's steps on one text: the layer's first section, its styles, and
  // each sub-layer's.
  void readConfigFrom(TGIS_Ini &ini);
  void writeConfigTo(TGIS_Ini &ini, bool writeSubLayerNames);

  TGIS_Ini *FConfigSection = nullptr;
  TGIS_Viewer *FViewer = nullptr;
  QString FPath;
  QString FDriver;
  QString FCaption;
  QString FName;
  std::unique_ptr<TGIS_LayerAbstractList> FSubLayers;
};

// Points a layer's configuration section at an INI text for the time of a read or write, and
// back to what it was, also when the work raises.
class TGIS_ConfigSectionScope
{
public:
  TGIS_ConfigSectionScope(TGIS_LayerAbstract &_layer, TGIS_Ini &_ini)
      : layer(_layer), previous(_layer.ConfigSectionOverride())
  {
    layer.SetConfigSection(&_ini);
  }
  ~TGIS_ConfigSectionScope() { layer.SetConfigSection(previous); }
  TGIS_ConfigSectionScope(const TGIS_ConfigSectionScope &) = delete;
  TGIS_ConfigSectionScope &operator=(const TGIS_ConfigSectionScope &) = delete;

private:
  TGIS_LayerAbstract &layer;
  TGIS_Ini *previous;
};
