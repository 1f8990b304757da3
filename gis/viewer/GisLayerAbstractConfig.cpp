/*
 * Keeps a layer's settings in step with an ini, which is either a configuration file of its own or
 * the viewer's project. SetConfigName settles the name and opens the file if it exists. ReadConfig
 * applies the file first and the project on top, while WriteConfig stores into just one of them.
 * Both go through readConfigFrom and writeConfigTo, which place the ini on the layer, then on each
 * sub-layer, and call the option methods. These take their ini from ConfigSection, not from an
 * argument, so a scope must be in place before they run.
 */
#include "gis/viewer/GisLayerAbstract.h"

#include "gis/core/GisCodePages.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/render/GisParamsList.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The configuration name of a layer that keeps its settings in the project text only.
const QString NoConfigurationName = QStringLiteral("_DUMMY");
const QString ConfigExtension = QStringLiteral(".ini");
// Codes from here on are given by the catalogue to systems without an EPSG code.
constexpr int32_t FirstAutomaticEPSG = 7000000;

// The Yes/No keys read after Caption and Comments, in their order, with the value a layer has
// when the key is absent from what is written.
struct TLayerFlagKey
{
  // A row of the table serves both directions, so a flag added to it is read and written without
  // further code.
  const char16_t *key;
  bool (TGIS_LayerAbstract::*get)() const;
  void (TGIS_LayerAbstract::*set)(bool);
  // Used for writing only; on reading, an absent key leaves the layer's current value.
  bool writtenDefault;
};

const TLayerFlagKey layerFlagKeys[] = {
    {u"Collapsed", &TGIS_LayerAbstract::Collapsed, &TGIS_LayerAbstract::SetCollapsed, false},
    {u"LabelsOnTop", &TGIS_LayerAbstract::LabelsOnTop, &TGIS_LayerAbstract::SetLabelsOnTop, true},
    {u"HideFromLegend", &TGIS_LayerAbstract::HideFromLegend, &TGIS_LayerAbstract::SetHideFromLegend, false},
    {u"CachedPaint", &TGIS_LayerAbstract::CachedPaint, &TGIS_LayerAbstract::SetCachedPaint, true},
    {u"IncrementalPaint", &TGIS_LayerAbstract::IncrementalPaint, &TGIS_LayerAbstract::SetIncrementalPaint, false},
};

QString keyName(const char16_t *key) { return QString::fromUtf16(key); }

// The extension as a file name has it: from the last "." after the last separator on.
bool endsWithIniExtension(const QString &name) { return SameText(GisExtractFileExt(name), ConfigExtension); }

} // namespace

// FConfigSection, when set, goes before the layer's own file. That lets the same option methods
// work on the project or, for a sub-layer, on the parent's ini. Null means there is nothing to
// read or write, and the callers return.
TGIS_Ini *TGIS_LayerAbstract::ConfigSection() const
{
  return FConfigSection ? FConfigSection : FConfigFile.get();
}

void TGIS_LayerAbstract::SetConfigName(const QString &value)
{
  const QString name = Trim(value);
  // Compared with the stored name, extension included, so an open file is kept only when its full
  // name is given again, in whatever case.
  if (FConfigFile && SameText(name, Trim(FConfigName)))
    return;
  FConfigFile.reset();
  FConfigName = name;
  if (IsPersistent() &&
      (FConfigName.isEmpty() || GisIsSqlLayerConfig(FConfigName) || FConfigName.contains(QLatin1String("://")) ||
       FConfigName.contains(QLatin1Char('{'))))
    FConfigName = NoConfigurationName;
  if (!FConfigName.isEmpty() && !endsWithIniExtension(FConfigName))
    FConfigName += ConfigExtension;
  // The stand-in name means "no file": a file of that name in the current folder is not ours.
  if (FConfigName.isEmpty() || SameText(FConfigName, NoConfigurationName + ConfigExtension))
    return;
  if (GisFileExists(FConfigName))
    FConfigFile = std::make_unique<TGIS_Ini>(this, FConfigName);
}

// A positive CS.EPSG is tried first. CS.WKT is used when that code is absent or gives no system
// with a code of at least 1. With neither key present, or no system found, FCS stays as it was.
void TGIS_LayerAbstract::ReadConfigCS()
{
  TGIS_Ini *ini = ConfigSection();
  if (!ini)
    return;
  const int32_t epsg = ini->ReadInteger(QStringLiteral("CS.EPSG"), 0);
  const QString wkt = ini->ReadString(QStringLiteral("CS.WKT"), QString());
  if (epsg <= 0 && wkt.isEmpty())
    return;
  TGIS_CSCoordinateSystem *cs = epsg > 0 ? TGIS_CSFactory::ByEPSG(epsg) : GisCSUnknownCoordinateSystemInstance();
  if (!cs || cs->EPSG() < 1)
    cs = TGIS_CSFactory::ByWKT(wkt);
  // Stored directly: the extents are recomputed by the open sequence, not here.
  if (cs)
    FCS = cs;
}

// Each option is read with the layer's current value as the default, so an absent key changes
// nothing. This is what allows ReadConfig to apply two sources in turn: with Transparency 50 in
// the file and no such key in the project, the layer ends with 50.
void TGIS_LayerAbstract::ReadConfigOptions()
{
  TGIS_Ini *ini = ConfigSection();
  if (!ini)
    return;
  SetCodePage(ini->ReadInteger(QStringLiteral("CodePage"), CodePage()));
  // Read again with 0 as the default, to tell a code page given in the ini from one the layer
  // merely has already.
  FCodePageForced = ini->ReadInteger(QStringLiteral("CodePage"), 0);
  SetCaption(ini->ReadString(QStringLiteral("Caption"), Caption()));
  SetComments(ini->ReadString(QStringLiteral("Comments"), Comments()));
  SetActive(ini->ReadBoolean(QStringLiteral("Active"), Active()));
  for (const TLayerFlagKey &flag : layerFlagKeys)
    (this->*flag.set)(ini->ReadBoolean(keyName(flag.key), (this->*flag.get)()));
  SetTransparency(ini->ReadInteger(QStringLiteral("Transparency"), Transparency()));
  SetAddition(ini->ReadInteger(QStringLiteral("Addition"), Addition()));
  SetDormantMode(ini->ReadDormant(QStringLiteral("DormantMode"), DormantMode()));
  View3D.Mode = ini->Read3DLayerType(QStringLiteral("Layer3D"), View3D.Mode);

  const TGIS_Extent3D none = GisNoExtent3D();
  TGIS_Extent3D extent = none;
  extent.XMin = ini->ReadFloat(QStringLiteral("Extent.XMin"), none.XMin);
  extent.XMax = ini->ReadFloat(QStringLiteral("Extent.XMax"), none.XMax);
  extent.YMin = ini->ReadFloat(QStringLiteral("Extent.YMin"), none.YMin);
  extent.YMax = ini->ReadFloat(QStringLiteral("Extent.YMax"), none.YMax);
  extent.ZMin = ini->ReadFloat(QStringLiteral("Extent.ZMin"), none.ZMin);
  extent.ZMax = ini->ReadFloat(QStringLiteral("Extent.ZMax"), none.ZMax);
  // Missing bounds keep their "no extent" values, and the test looks at X and Y alone, so Z bounds
  // by themselves do not replace the layer's extent.
  if (!GisIsNoExtent(GisExtent3DTo2D(extent)))
    SetExtent3D(extent);
}

void TGIS_LayerAbstract::WriteConfigOptions()
{
  TGIS_Ini *ini = ConfigSection();
  if (!ini)
    return;
  // The default passed is the opposite of the value, so the two never match and the state counts
  // as differing from its default whether on or off.
  ini->WriteBoolean(QStringLiteral("Active"), Active(), !Active());
  ini->WriteString(QStringLiteral("Caption"), Caption(), QString());
  ini->WriteString(QStringLiteral("Comments"), Comments(), QString());
  for (const TLayerFlagKey &flag : layerFlagKeys)
    ini->WriteBoolean(keyName(flag.key), (this->*flag.get)(), flag.writtenDefault);
  ini->WriteInteger(QStringLiteral("Transparency"), Transparency(), 100);
  ini->WriteInteger(QStringLiteral("Addition"), Addition(), 0);
  ini->WriteDormant(QStringLiteral("DormantMode"), DormantMode(), gisLayerDormantStandard);
  ini->WriteInteger(QStringLiteral("CodePage"), CodePage(), 0);
  ini->Write3DLayerType(QStringLiteral("Layer3D"), View3D.Mode, Default3DLayerType());
  const int32_t epsg = FCS ? FCS->EPSG() : 0;
  // An automatic code such as 7000001 is written as CS.EPSG 0 with the full WKT, which sends
  // ReadConfigCS down its WKT path. A code such as 4326 is written alone with an empty WKT, so the
  // two keys never describe different systems.
  if (epsg >= FirstAutomaticEPSG) {
    ini->WriteInteger(QStringLiteral("CS.EPSG"), 0, 0);
    ini->WriteString(QStringLiteral("CS.WKT"), FCS->FullWKT(), QString());
  } else {
    ini->WriteInteger(QStringLiteral("CS.EPSG"), epsg, 0);
    ini->WriteString(QStringLiteral("CS.WKT"), QString(), QString());
  }
}

// The caller must already have set the ini to this layer; only the section is chosen here.
// Sub-layers are read afterwards, each under its own scope, because otherwise their
// ReadConfigOptions would look to their own files.
void TGIS_LayerAbstract::readConfigFrom(TGIS_Ini &ini)
{
  TGIS_ConfigSectionScope scope(*this, ini);
  ini.SetSection(0);
  ReadConfigOptions();
  FParamsList->LoadFromIni(ini);
  if (!FSubLayers)
    return;
  for (const auto &member : *FSubLayers) {
    if (!member)
      continue;
    TGIS_ConfigSectionScope memberScope(*member, ini);
    ini.SetSubLayer(member.get());
    ini.SetSubSection(0);
    member->ReadConfigOptions();
    if (member->ParamsList())
      member->ParamsList()->LoadFromIni(ini, true);
  }
}

// Sets the layer itself, unlike readConfigFrom, and clears the old sections before writing, so
// that style sections since removed do not linger.
void TGIS_LayerAbstract::writeConfigTo(TGIS_Ini &ini, bool writeSubLayerNames)
{
  TGIS_ConfigSectionScope scope(*this, ini);
  ini.SetLayer(this);
  ini.ClearSections();
  ini.SetSection(0);
  WriteConfigOptions();
  FParamsList->SaveToIni(ini);
  if (!FSubLayers)
    return;
  for (size_t i = 0; i < FSubLayers->size(); ++i) {
    TGIS_LayerAbstract *member = (*FSubLayers)[i].get();
    if (!member)
      continue;
    // The number passed is the position in the list, and empty places count: in a list of A, null,
    // C, the last is added as 2.
    if (writeSubLayerNames)
      ini.AddSubLayer(member, 0, int32_t(i));
    TGIS_ConfigSectionScope memberScope(*member, ini);
    ini.SetSubLayer(member);
    ini.ClearSubSections();
    ini.SetSubSection(0);
    member->WriteConfigOptions();
    if (member->ParamsList())
      member->ParamsList()->SaveToIni(ini, true);
  }
}

void TGIS_LayerAbstract::ReadConfig()
{
  FParamsList->Clear();
  if (FConfigFile) {
    FConfigFile->SetGisCodePage(FViewer ? FViewer->OutCodePage() : OutCodePage());
    FConfigFile->SetSysCodePage(GisSystemCodePage());
    FConfigFile->SetLayer(this);
    readConfigFrom(*FConfigFile);
  }
  TGIS_IniProject *project = FViewer ? FViewer->ProjectFile() : nullptr;
  if (project) {
    // The project is positioned first because Section() is asked for the name to test; a layer
    // without a section there keeps what its file gave.
    project->SetLayer(this);
    project->SetSection(0);
    if (!project->Section().isEmpty() && project->IniObj() && project->IniObj()->TestSection(project->Section())) {
      project->SetLayer(this);
      readConfigFrom(*project);
    }
    FViewer->InvalidateExtent(FViewer->VisibleExtent(), false);
  }
}

// Looks in one source only: with an own file, a key missing there gives an empty string even if
// the project has it. The call also leaves the ini positioned on this layer's section 0.
QString TGIS_LayerAbstract::ReadConfigParam(const QString &_key)
{
  TGIS_Ini *ini = FConfigFile.get();
  if (!ini && FViewer)
    ini = FViewer->ProjectFile();
  if (!ini)
    return QString();
  ini->SetLayer(this);
  ini->SetSection(0);
  return ini->ReadString(_key, QString());
}

// Does nothing for a layer without its own file, even when the project holds its settings.
void TGIS_LayerAbstract::RereadConfig()
{
  if (!FConfigFile)
    return;
  FConfigFile->Reread();
  FParamsList->ClearAndSetDefaults();
  ReadConfig();
}

// The own file is used only while it is open, enabled by FUseConfig and still on disk; otherwise
// the settings go to the project, if there is one. The lock is released on both ways out, and an
// exception is passed on to the caller.
void TGIS_LayerAbstract::WriteConfig()
{
  if (FConfigFile && FUseConfig && GisFileExists(FConfigName)) {
    FConfigFile->Lock();
    try {
      writeConfigTo(*FConfigFile, true);
    } catch (...) {
      FConfigFile->Unlock();
      throw;
    }
    FConfigFile->Unlock();
    return;
  }
  if (TGIS_IniProject *project = FViewer ? FViewer->ProjectFile() : nullptr)
    writeConfigTo(*project, false);
}
