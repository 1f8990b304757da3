// A layer's configuration moved between the layer and any INI object or text, and the single
// parameters of its configuration file.

#include "services/GisLayerAbstractHelper.h"

#include "app/voxBasicFunctions.h"
#include "gis/core/GisCodePages.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/render/GisParamsList.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "services/GisIniHelper.h"

#include <functional>
#include <utility>
#include <vector>

namespace TGIS_LayerAbstractHelper {

namespace {

const QString MissingConfigFileMessage = QStringLiteral("Missing config file!");

// Visits one level only; sub-layers of sub-layers are not reached. Null entries are skipped but
// still counted, so the index passed to AStep is the real position in SubLayers.
void forEachSubLayer(TGIS_LayerAbstract &ALayer, const std::function<void(TGIS_LayerAbstract &, int32_t)> &AStep)
{
  const TGIS_LayerAbstractList *members = ALayer.SubLayers();
  if (!members)
    return;
  for (size_t k = 0; k < members->size(); ++k)
    if (TGIS_LayerAbstract *member = (*members)[k].get())
      AStep(*member, int32_t(k));
}

// The output code page of what the INI is read for, and the system's.
void setReadCodePages(TGIS_LayerAbstract &ALayer, TGIS_Ini &AIni)
{
  // A layer in a viewer takes the viewer's output code page, and its own only when it stands
  // alone.
  AIni.SetGisCodePage(ALayer.Viewer() ? ALayer.Viewer()->OutCodePage() : ALayer.OutCodePage());
  AIni.SetSysCodePage(GisSystemCodePage());
}

// Options and style sections of the layer and its sub-layers; with the coordinate systems when
// asked.
void readOptionsAndStyles(TGIS_LayerAbstract &ALayer, TGIS_Ini &AIni, bool AWithCS)
{
  AIni.SetLayer(&ALayer);
  AIni.SetSection(0);
  {
    // ReadConfigOptions and ReadConfigCS take no INI argument; the scope ties the layer to AIni
    // for the length of the block.
    TGIS_ConfigSectionScope scope(ALayer, AIni);
    ALayer.ReadConfigOptions();
    ALayer.ParamsList()->LoadFromIni(AIni);
    if (AWithCS) {
      // Loading the styles may leave another section selected, so section 0 is chosen again before
      // the coordinate system is read.
      AIni.SetLayer(&ALayer);
      AIni.SetSection(0);
      ALayer.ReadConfigCS();
    }
  }
  forEachSubLayer(ALayer, [&](TGIS_LayerAbstract &member, int32_t) {
    TGIS_ConfigSectionScope scope(member, AIni);
    AIni.SetSubLayer(&member);
    AIni.SetSubSection(0);
    member.ReadConfigOptions();
    // A sub-layer may lack a parameter list, whereas the layer itself must have one.
    if (member.ParamsList())
      member.ParamsList()->LoadFromIni(AIni, true);
    if (AWithCS) {
      AIni.SetSubLayer(&member);
      AIni.SetSubSection(0);
      member.ReadConfigCS();
    }
  });
}

void invalidateViewer(TGIS_LayerAbstract &ALayer)
{
  if (TGIS_Viewer *viewer = ALayer.Viewer())
    viewer->InvalidateExtent(viewer->VisibleExtent(), false);
}

// Expects the caller to hold the INI's lock, as voxWriteConfigEx does. Clearing comes before the
// first write, for the layer and again for each sub-layer; done later it would take away what had
// just been written.
void writeConfigUnlocked(TGIS_LayerAbstract &ALayer, TGIS_Ini &AIni)
{
  AIni.SetLayer(&ALayer);
  AIni.ClearSections();
  AIni.SetSection(0);
  {
    TGIS_ConfigSectionScope scope(ALayer, AIni);
    ALayer.WriteConfigOptions();
  }
  ALayer.ParamsList()->SaveToIni(AIni);
  // Layer number 0 names a configuration's own family, but a project's main section: a project
  // text keeps its sub-layer names in the sections it numbers itself.
  const bool ownConfiguration = dynamic_cast<TGIS_IniProject *>(&AIni) == nullptr;
  forEachSubLayer(ALayer, [&](TGIS_LayerAbstract &member, int32_t k) {
    if (ownConfiguration)
      AIni.AddSubLayer(&member, 0, k);
    AIni.SetSubLayer(&member);
    AIni.ClearSubSections();
    AIni.SetSubSection(0);
    TGIS_ConfigSectionScope scope(member, AIni);
    member.WriteConfigOptions();
    if (member.ParamsList())
      member.ParamsList()->SaveToIni(AIni, true);
  });
}

} // namespace

void voxWriteConfigEx(TGIS_LayerAbstract &ALayer, TGIS_Ini *AConfig)
{
  if (!AConfig)
    return;
  AConfig->Lock();
  try {
    writeConfigUnlocked(ALayer, *AConfig);
  } catch (...) {
    // The lock is released on failure too, and the exception passed on; otherwise the INI would
    // stay locked.
    AConfig->Unlock();
    throw;
  }
  AConfig->Unlock();
}

void voxWriteConfigEx(TGIS_LayerAbstract &ALayer, QString &AConfig)
{
  TGIS_Ini ini(&ALayer, QString());
  voxWriteConfigEx(ALayer, &ini);
  // The INI object is local to the call, and AConfig is assigned only after the write succeeded,
  // so an exception leaves the caller's text as it was.
  AConfig = TGIS_IniHelper::voxAsString(ini);
}

void voxReadConfigEx(TGIS_LayerAbstract &ALayer, TGIS_Ini *AConfig)
{
  if (!AConfig)
    return;
  // Defaults come first so that a key the INI lacks ends at its default and not at the layer's
  // earlier value. They also set the unknown coordinate system, which is why this read includes
  // the systems.
  voxSetDefaults(ALayer);
  setReadCodePages(ALayer, *AConfig);
  readOptionsAndStyles(ALayer, *AConfig, true);
  invalidateViewer(ALayer);
}

void voxReadConfigEx(TGIS_LayerAbstract &ALayer, const QString &AConfig)
{
  TGIS_Ini ini(&ALayer, QString());
  SetConfigText(ini, AConfig);
  voxReadConfigEx(ALayer, &ini);
}

void voxReadConfigKeepingCS(TGIS_LayerAbstract &ALayer, const QString &AConfig)
{
  // The systems are noted before the read, which resets them, and put back afterwards, so even a
  // system named in AConfig does not last. The list holds plain pointers: the layer and its
  // sub-layers must survive the read.
  std::vector<std::pair<TGIS_LayerAbstract *, TGIS_CSCoordinateSystem *>> systems{{&ALayer, ALayer.CS()}};
  forEachSubLayer(ALayer, [&](TGIS_LayerAbstract &member, int32_t) { systems.emplace_back(&member, member.CS()); });
  voxReadConfigEx(ALayer, AConfig);
  for (const auto &[layer, cs] : systems)
    layer->SetCSField(cs);
}

void voxReadConfig(TGIS_LayerAbstract &ALayer)
{
  TGIS_Ini *config = ALayer.ConfigFile();
  if (!config)
    return;
  ALayer.ParamsList()->Clear();
  setReadCodePages(ALayer, *config);
  // Coordinate systems are left out in both reads here, so the layer keeps the one it has;
  // voxCopyConfigFileFrom sets it separately for that reason.
  readOptionsAndStyles(ALayer, *config, false);

  TGIS_IniProject *project = ALayer.Viewer() ? ALayer.Viewer()->ProjectFile() : nullptr;
  // A layer that uses a configuration file present on disk stops here. With UseConfig off, or with
  // the file missing, the project is read as well.
  if (!project || (ALayer.UseConfig() && GisFileExists(ALayer.ConfigName())))
    return;
  // The project's sections override the configuration file's.
  setReadCodePages(ALayer, *project);
  readOptionsAndStyles(ALayer, *project, false);
  invalidateViewer(ALayer);
}

void voxRereadConfig(TGIS_LayerAbstract &ALayer)
{
  TGIS_Ini *config = ALayer.ConfigFile();
  if (!config)
    return;
  // voxReadConfig works from the INI object in memory, not from the disk, so the object has to be
  // refreshed before it is called.
  config->Reread();
  ALayer.ParamsList()->Clear();
  ALayer.ParamsList()->ClearAndSetDefaults();
  voxReadConfig(ALayer);
}

bool voxSaveConfig(TGIS_LayerAbstract &ALayer)
{
  if (!ALayer.ConfigFile())
    return false;
  // An existing file passes without a further test; only for a missing one does CanCreateTextFile
  // decide.
  if (!GisFileExists(ALayer.ConfigName()) && !CanCreateTextFile(ALayer.ConfigName()))
    return false;
  ALayer.WriteConfig();
  return true;
}

QString ConfigText(const TGIS_LayerAbstract &ALayer)
{
  const TGIS_Ini *config = ALayer.ConfigFile();
  return config ? TGIS_IniHelper::voxAsString(*config) : QString();
}

void SetConfigText(TGIS_LayerAbstract &ALayer, const QString &AValue)
{
  if (TGIS_Ini *config = ALayer.ConfigFile())
    SetConfigText(*config, AValue);
}

void SetConfigText(TGIS_Ini &AIni, const QString &AValue)
{
  TGIS_IniFile *file = AIni.IniObj();
  if (!file)
    return;
  TStringList lines;
  lines.SetText(AValue);
  // Replaces all lines at once, so keys absent from AValue are gone afterwards.
  file->SetStrings(lines);
}

QString voxReadParam(TGIS_LayerAbstract &ALayer, int32_t ASection, const QString &AParam, const QString &ADefault)
{
  TGIS_Ini *config = ALayer.ConfigFile();
  if (!config)
    return ADefault;
  return TGIS_IniHelper::voxReadLayerParam(*config, &ALayer, ASection, AParam, ADefault);
}

void voxWriteParam(TGIS_LayerAbstract &ALayer, int32_t ASection, const QString &AParam, const QString &AValue)
{
  TGIS_Ini *config = ALayer.ConfigFile();
  // Reading can fall back to ADefault, but a write without a file would be lost unnoticed, so it
  // raises.
  if (!config)
    throw Exception(MissingConfigFileMessage);
  TGIS_IniHelper::voxWriteLayerParam(*config, &ALayer, ASection, AParam, AValue);
}

// ASection is a section's name here, not a style number as in voxReadParam and voxWriteParam, and
// the layer's own section is not selected.
void voxDeleteParam(TGIS_LayerAbstract &ALayer, const QString &ASection, const QString &AParam)
{
  TGIS_Ini *config = ALayer.ConfigFile();
  if (!config)
    throw Exception(MissingConfigFileMessage);
  TGIS_IniHelper::voxDeleteParam(*config, ASection, AParam);
}

} // namespace TGIS_LayerAbstractHelper
