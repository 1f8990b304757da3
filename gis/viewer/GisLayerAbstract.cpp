/*
 * Implements what layers share whatever their source: setters that keep the viewer up to date, the
 * opening sequence, saving and walks through the layer tree. Open prepares the layer, runs the
 * steps that kinds override, then checks the extent and applies the side files. Changes of extent,
 * coordinate system or transform make the viewer recalculate its own extent. A layer may have no
 * viewer, so the pointer is tested before use.
 */
#include "gis/viewer/GisLayerAbstract.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisTransform.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisGdi.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/AbstractError.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

TGIS_LayerAbstract::TGIS_LayerAbstract()
    : FProjectedExtent(GisNoExtent()), FCharset(GisCodePageToCharset(0)), FCS(GisCSUnknownCoordinateSystemInstance()),
      FParamsList(std::make_unique<TGIS_ParamsList>(&FParams)), FExtent(GisNoExtent()), FExtent3D(GisNoExtent3D())
{
  FParamsList->SetLayer(this);
}

// Defined here because the header only forward-declares types held by unique_ptr members, and
// destroying those needs the full types.
TGIS_LayerAbstract::~TGIS_LayerAbstract() = default;

void TGIS_LayerAbstract::SetPath(const QString &value)
{
  // Only the first "?" splits a file path: "a.shp?x?y" gives the path "a.shp" and the driver
  // "x?y".
  const qsizetype query = value.indexOf(QLatin1Char('?'));
  if (query >= 0 && !GisIsNonFilePath(value)) {
    FPath = value.left(query);
    FDriver = value.mid(query + 1);
  } else {
    FPath = value;
  }
}

QString TGIS_LayerAbstract::PathWithDriver() const
{
  return FDriver.isEmpty() ? FPath : FPath + QLatin1Char('?') + FDriver;
}

void TGIS_LayerAbstract::SetUserObject(std::unique_ptr<TGIS_Object> value)
{
  FUserObject = std::move(value);
}

void TGIS_LayerAbstract::SetName(const QString &value)
{
  if (value == FName)
    return;
  // The search ignores letter case, so it finds this very layer when only the case changes:
  // that rename is allowed.
  if (FViewer) {
    const TGIS_LayerAbstract *holder = FViewer->Get(value);
    if (holder && holder != this)
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYEREXIST), value, 0);
  }
  // The name is stored before the viewer is told, so the viewer finds the new one on the layer.
  FName = value;
  if (FViewer)
    FViewer->LayerRenamed(this);
}

bool TGIS_LayerAbstract::DirectMode() const
{
  if (!FActive || !FViewer || !FViewer->CachedPaint() || FCachedPaint || FViewer->Items().empty())
    return false;
  // The layer's own flag is not enough: the last layer of the viewer's list must be uncached too.
  return !FViewer->Items().back()->CachedPaint();
}

void TGIS_LayerAbstract::SetExtent(const TGIS_Extent &value)
{
  if (GisIsSameExtent(value, FExtent))
    return;
  FExtent = value;
  FExtent3D.XMin = value.XMin;
  FExtent3D.YMin = value.YMin;
  FExtent3D.XMax = value.XMax;
  FExtent3D.YMax = value.YMax;
  // A Z range whose maximum lies below its minimum becomes 0..0; an ordered one is kept.
  if (FExtent3D.ZMax < FExtent3D.ZMin) {
    FExtent3D.ZMin = 0;
    FExtent3D.ZMax = 0;
  }
  // The layer's own extent stands in as the projected one until RecalcProjectedExtent works it
  // out.
  FProjectedExtent = value;
  // A locked layer holds this recalculation back, and Unlock makes up for it.
  if (FViewer && !FIsLocked)
    FViewer->RecalcExtent();
}

void TGIS_LayerAbstract::SetExtent3D(const TGIS_Extent3D &value)
{
  // The Z range is stored first because SetExtent looks at it. SetExtent compares X and Y only, so
  // a change in Z alone returns early there.
  FExtent3D = value;
  SetExtent(GisExtent3DTo2D(value));
}

void TGIS_LayerAbstract::SetActive(bool value)
{
  const bool switchedOn = value && !FActive;
  FActive = value;
  // Only a switch from off to on opens the layer, and only once it is prepared; before that, just
  // the flag is stored.
  if (switchedOn && FIsPrepared)
    Open();
}

void TGIS_LayerAbstract::SetTransparency(int32_t value)
{
  FTransparency = std::clamp(value, 0, 100);
}

void TGIS_LayerAbstract::SetAddition(int32_t value)
{
  FAddition = std::clamp(value, 0, 100);
}

int32_t TGIS_LayerAbstract::CodePage() const
{
  if (FCodePage > 0)
    return FCodePage;
  if (FViewer && FViewer->CodePage() != 0)
    return FViewer->CodePage();
  return GisSystemCodePage();
}

void TGIS_LayerAbstract::SetCodePage(int32_t value)
{
  FCodePage = value;
  // Open puts this value back after its configuration and structure steps, which may have set
  // another code page.
  FCodePageForced = value;
}

int32_t TGIS_LayerAbstract::OutCodePage() const
{
  if (FOutCodePage > 0)
    return FOutCodePage;
  if (FViewer && FViewer->OutCodePage() != 0)
    return FViewer->OutCodePage();
  return GisSystemCodePage();
}

void TGIS_LayerAbstract::SetOutCodePage(int32_t value)
{
  if (value == FOutCodePage)
    return;
  FOutCodePage = value;
  FCharset = GisCodePageToCharset(value);
}

void TGIS_LayerAbstract::SetCS(TGIS_CSCoordinateSystem *value)
{
  // Null becomes the shared unknown system, so FCS can be used without a test. Systems are
  // compared by EPSG code, so another object with the same code does not replace the held one.
  TGIS_CSCoordinateSystem *cs = value ? value : GisCSUnknownCoordinateSystemInstance();
  if (cs->EPSG() == FCS->EPSG())
    return;
  FCS = cs;
  if (FViewer)
    FViewer->RecalcExtent();
}

void TGIS_LayerAbstract::SetTransform(std::unique_ptr<TGIS_Transform> value)
{
  // Two unique owners do not hold the same object, so the pointers match only when both are null.
  if (value.get() == FTransform.get())
    return;
  FTransform = std::move(value);
  if (FViewer)
    FViewer->RecalcExtent();
}

// --- Open sequence -----------------------------------------------------------------------------

namespace {

// Locks the viewer's repaint for a scope, so every exit, also by an exception, unlocks it.
class TViewerLock
{
public:
  explicit TViewerLock(TGIS_Viewer *viewer) : FViewer(viewer)
  {
    if (FViewer)
      FViewer->Lock();
  }
  ~TViewerLock()
  {
    if (FViewer)
      FViewer->Unlock();
  }
  // A copy would unlock the viewer a second time.
  TViewerLock(const TViewerLock &) = delete;
  TViewerLock &operator=(const TViewerLock &) = delete;

private:
  TGIS_Viewer *FViewer;
};

bool IsBadBound(double value)
{
  // The negated test also catches NaN, for which a comparison is false; a plain "> 1e100" would
  // let it pass.
  return !(std::abs(value) <= 1e100);
}

} // namespace

void TGIS_LayerAbstract::StampAndReadConfig()
{
  // Only compared with other times: the universal clock reads no time zone (the legend opens a
  // layer for every sample it draws).
  FAge = QDateTime::currentDateTimeUtc();
  // Setting the name to itself makes SetConfigName open the configuration file again.
  if (FUseConfig)
    SetConfigName(ConfigName());
}

void TGIS_LayerAbstract::Prepare()
{
  if (FIsPrepared)
    return;
  TViewerLock lock(FViewer);
  // The path must be absolute before the configuration name is derived from it.
  FPath = GisAbsolutePath(QString(), FPath);
  if (ConfigName().isEmpty())
    SetConfigName(FPath);
  if (FUseConfig)
    SetConfigName(ConfigName());
  ReadConfig();
  if (FConfigFile) {
    FConfigFile->SetLayer(this);
    // ReadConfigCS reads from the section the file is positioned on, so the position is set first.
    FConfigFile->SetSection(0);
    ReadConfigCS();
  }
  if (!IsExportable())
    FIsReadOnly = true;
  // Marks set while the configuration was read do not count as unsaved changes.
  IsModified = false;
  FIsPrepared = true;
}

void TGIS_LayerAbstract::Open()
{
  TViewerLock lock(FViewer);
  if (FIsOpened)
    return;
  // Prepare clears IsModified, so a layer with unsaved changes skips it.
  if (!IsModified)
    Prepare();

  // Set before the steps run, so that a call of Open from within them returns at once.
  FIsOpened = true;
  // The code and the forced code page are remembered here because the steps below may replace them
  // with the source's own; a non-zero remembered value wins.
  const int32_t configuredEPSG = FCS->EPSG();
  const int32_t forcedCodePage = FCodePageForced;

  StampAndReadConfig();
  PrepareStructure();
  ApplyConfigParams();

  if (forcedCodePage != 0)
    SetCodePage(forcedCodePage);
  if (configuredEPSG != 0)
    SetCSByEPSG(configuredEPSG);

  // The "no extent" value is exempt from the bounds tests, as it only means that the extent is
  // still to be calculated, which happens next.
  if (!GisIsSameExtent(FExtent, GisNoExtent()) &&
      (IsBadBound(FExtent.XMin) || IsBadBound(FExtent.YMin) || IsBadBound(FExtent.XMax) ||
       IsBadBound(FExtent.YMax) || FExtent.XMin > FExtent.XMax || FExtent.YMin > FExtent.YMax))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERBADEXTENT), FName, 0);
  if (GisIsNoExtent(FExtent))
    RecalcExtent();

  // A layer without a path (one made in memory) has no side files: "./.prj" is none of its own; nor
  // has a layer that reads a stream handed to it, whatever path it carries.
  const bool fileSource = !FPath.isEmpty() && !GisIsSqlLayerConfig(FPath) && !FStream;
  if (fileSource && GisFileExists(FPath + QStringLiteral(".trn")))
    SetTransform(LoadTransformFile(FPath + QStringLiteral(".trn")));
  // A raster layer's SetTransform also takes the transform's cutting polygon as its own.

  RecalcProjectedExtent();

  // Read last, so the system from a .prj file takes precedence over the EPSG code applied above.
  if (fileSource && GisFileExists(FPath + QStringLiteral(".prj")))
    SetCSByWKTFile(FPath + QStringLiteral(".prj"));
}

void TGIS_LayerAbstract::ReOpen()
{
  RevertAll();
  // Both flags must be cleared, since Prepare and Open return at once while theirs is set.
  FIsPrepared = false;
  FIsOpened = false;
  Open();
}

void TGIS_LayerAbstract::Paint() { AbstractError(); }
bool TGIS_LayerAbstract::Draw() { AbstractError(); }
void TGIS_LayerAbstract::DrawEditingPoints() { AbstractError(); }
void TGIS_LayerAbstract::PaintLabel() { AbstractError(); }
void TGIS_LayerAbstract::PaintChart() { AbstractError(); }
bool TGIS_LayerAbstract::DrawLabel() { AbstractError(); }
bool TGIS_LayerAbstract::DrawChart() { AbstractError(); }
void TGIS_LayerAbstract::RevertAll() { AbstractError(); }

// --- Saving ------------------------------------------------------------------------------------

bool TGIS_LayerAbstract::MustSave() const
{
  // A layer that cannot be written reports nothing to save, even when its configuration or
  // transform has changed.
  if (!IsExportable())
    return false;
  if (IsModified)
    return true;
  if (FSubLayers)
    for (const auto &member : *FSubLayers)
      if (member && member->IsModified)
        return true;
  if (FConfigFile && !FConfigName.isEmpty() && FConfigFile->MustSave())
    return true;
  // An inactive transform does not count, and SaveAll skips it likewise.
  return FTransform && FTransform->Active() && FTransform->MustSave();
}

void TGIS_LayerAbstract::SaveAll()
{
  if (FConfigFile && !FConfigName.isEmpty() && FConfigFile->MustSave()) {
    // A configuration that cannot be written keeps its unsaved mark, and the caller learns of it:
    // clearing the mark would lose the changes silently.
    try {
      FConfigFile->Save();
    } catch (const Exception &e) {
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), e, FConfigName, 0);
    }
  }
  // The same file name from which Open loads the transform.
  if (FTransform && FTransform->Active() && FTransform->MustSave())
    FTransform->SaveToFile(FPath + QStringLiteral(".trn"));
  // Data is saved only for an exportable layer; the configuration and transform above are saved
  // either way.
  if (MustSave())
    SaveData();
}

void TGIS_LayerAbstract::Unlock()
{
  if (FViewer)
    FViewer->RecalcExtent();
  FIsLocked = false;
}

bool TGIS_LayerAbstract::PreRecognize(const QString &, QString &_replacement)
{
  // The base accepts whatever path it is given and offers no replacement.
  _replacement.clear();
  return true;
}

void TGIS_LayerAbstract::SetCSByWKT(const QString &_wkt)
{
  const QString text = Trim(_wkt);
  // Blank text resets the layer to the unknown system, as a code of 0 or less does in SetCSByEPSG.
  SetCS(text.isEmpty() ? nullptr : TGIS_CSFactory::ByWKT(text));
}

void TGIS_LayerAbstract::SetCSByEPSG(int32_t _epsg)
{
  SetCS(_epsg <= 0 ? nullptr : TGIS_CSFactory::ByEPSG(_epsg));
}

void TGIS_LayerAbstract::SetCSByWKTFile(const QString &_path)
{
  if (GisFileExists(_path))
    SetCS(TGIS_CSFactory::ByWKTFile(_path));
}

// --- Tree and viewer services ------------------------------------------------------------------

TGIS_LayerAbstract *TGIS_LayerAbstract::RootLayer()
{
  // A layer without a parent is its own root.
  TGIS_LayerAbstract *layer = this;
  while (layer->FParentLayer)
    layer = layer->FParentLayer;
  return layer;
}

void TGIS_LayerAbstract::ForEachSubLayer(const TGIS_ForEachLayerProc &_proc)
{
  if (!_proc)
    return;
  // The flag is local to this call, so aborting skips this layer's members but not its siblings.
  bool abort = false;
  _proc(this, abort);
  if (abort)
    return;
  // TODO(project layers): a project layer's items are visited too.
  if (FSubLayers)
    for (const auto &member : *FSubLayers)
      if (member)
        member->ForEachSubLayer(_proc);
}

bool TGIS_LayerAbstract::IsSubLayer() const
{
  // A parent link alone is not enough; the parent must also hold a member list.
  return FParentLayer && FParentLayer->SubLayers();
}

bool TGIS_LayerAbstract::ViewerHourglassShake() const
{
  return FViewer && FViewer->HourglassShake();
}

bool TGIS_LayerAbstract::ObtainCanvas() const
{
  TGIS_GDI *canvas = FViewer ? FViewer->Canvas() : nullptr;
  // Without a viewer or canvas the answer is false, and ReleaseCanvas then does nothing.
  return canvas && canvas->AssignCanvasEx();
}

void TGIS_LayerAbstract::ReleaseCanvas(bool _obtained) const
{
  if (TGIS_GDI *canvas = FViewer ? FViewer->Canvas() : nullptr)
    canvas->ReleaseCanvas(_obtained);
}
