/*
 * Opens, configures and saves a map together with its project. Open tells a project from a single
 * layer by the extension and hands over to OpenEx, which closes the old map, reads the viewer's
 * keys, adds the layers, builds the hierarchy and restores the visible extent. The saves go the
 * other way: the project's text is rebuilt first, then the viewer, the layers and the groups write
 * their configurations into it. FProjectFile is the project in use, FIsModified the viewer's
 * unsaved mark, and iUponSave silences MustSave while a save runs.
 */
#include "gis/viewer/GisViewer.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/viewer/GisHierarchy.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/security/SecretMasking.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

const QString ProjectExtension = QStringLiteral(".dezed");
// WriteConfig stores systems with codes from here up by their WKT, with 0 as the code.
constexpr int32_t FirstAutomaticEPSG = 7000000;
constexpr TColor DefaultBackgroundColor = 0xFFFFFF;
// One layer a line; the log writes what it is given, so no carriage return rides along.
const QString ErrorLineBreak = QStringLiteral("\n");

// The first run of decimal digits of a hierarchy line as a number; none gives nothing.
std::optional<qlonglong> hierarchyLineNumber(const QString &line)
{
  static const QRegularExpression digits(QStringLiteral("[0-9]+"));
  const QRegularExpressionMatch match = digits.match(line);
  if (!match.hasMatch())
    return std::nullopt;
  // A run of digits too long for the type gives 0, as toLongLong does on overflow.
  return match.captured().toLongLong();
}

// Index2 before Index10: lines compare by their numbers when one of them has one.
bool hierarchyLineBefore(const QString &a, const QString &b)
{
  const std::optional<qlonglong> na = hierarchyLineNumber(a);
  const std::optional<qlonglong> nb = hierarchyLineNumber(b);
  // A line without a number counts as 0 here, so it comes before Index1. Equal numbers compare as
  // equal, and the stable sort keeps their order.
  if (na || nb)
    return na.value_or(0) < nb.value_or(0);
  return CompareText(a, b) < 0;
}

// Files must exist; addresses, multi-line connectors and SQL configurations always do.
bool layerSourceExists(const QString &path)
{
  return GisIsNonFilePath(path) || GisIsSqlLayerConfig(path) || GisFileExists(path);
}

// The line of the opening's error for a layer whose path is too long for the system.
QString pathTooLongNotice(const QString &layerName)
{
  return GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_FILEREAD), layerName, ENAMETOOLONG) +
         QStringLiteral("; ") + GisPathTooLongReason();
}

// Marks the viewer as adding a project's layers for the time of the loop.
class TAddingInBulk
{
public:
  // Holds references to the viewer's own fields, so the destructor resets them even when the loop
  // is left by an exception.
  TAddingInBulk(bool &adding, TGIS_LayerAbstract *&awake) : adding(adding), awake(awake) { adding = true; }
  ~TAddingInBulk()
  {
    adding = false;
    awake = nullptr;
  }
  TAddingInBulk(const TAddingInBulk &) = delete;
  TAddingInBulk &operator=(const TAddingInBulk &) = delete;

private:
  bool &adding;
  TGIS_LayerAbstract *&awake;
};

// Raises the save counter for the time of a save, so MustSave answers False meanwhile.
class TUponSave
{
public:
  // A counter rather than a flag, so that a save inside another does not end the outer one's
  // silence.
  explicit TUponSave(int32_t &counter) : counter(counter) { ++counter; }
  ~TUponSave() { --counter; }
  TUponSave(const TUponSave &) = delete;
  TUponSave &operator=(const TUponSave &) = delete;

private:
  int32_t &counter;
};

} // namespace

// An empty path just clears the modified mark and leaves the map open. A project that cannot be
// loaded closes the current map before the error goes on, so the old map does not stay behind a
// failed opening.
void TGIS_Viewer::Open(const QString &_path, bool _strict)
{
  if (_path.isEmpty()) {
    FIsModified = false;
    return;
  }
  if (!SameText(GisExtractFileExt(_path), ProjectExtension)) {
    OpenEx(nullptr, _path, _strict);
    return;
  }
  std::unique_ptr<TGIS_IniProject> project;
  try {
    // A project that is missing must say so: an empty text would open as an empty map.
    if (!GisFileExists(_path))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), GisPathForDisplay(_path), 2);
    project = std::make_unique<TGIS_IniProject>(nullptr, _path);
  } catch (...) {
    Close();
    throw;
  }
  OpenEx(std::move(project), _path, _strict);
}

// With a project it adds every layer it can and collects the failures of the others; without one
// the path is opened as a single layer. The collected failures are thrown at the very end, when
// the map is already usable, so an exception from here does not mean that nothing was opened.
void TGIS_Viewer::OpenEx(std::unique_ptr<TGIS_IniProject> _iniFile, const QString &_path, bool _strict)
{
  QString errors;
  bool busy = false;
  bool locked = false;
  // Shared by each way out. The flags are set when the lock and the busy state are taken, so an
  // early failure releases just what was acquired.
  const auto finalSteps = [&] {
    if (locked) {
      locked = false;
      Unlock();
    }
    // One layer with an unknown coordinate system is enough to reset that of the whole viewer.
    const bool unknownCS = std::any_of(FItems.begin(), FItems.end(), [](const auto &layer) {
      return dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(layer->CS()) != nullptr;
    });
    if (unknownCS && !FItems.empty())
      SetCS(nullptr);
    if (busy) {
      busy = false;
      BusyRelease(this);
    }
    // Comes last, since opening is not an edit and the steps before must not leave the map marked
    // as changed.
    FIsModified = false;
  };

  Close();
  openedVisibleExtent.Known = false;
  oldColor = Color();
  oldColorSet = true;
  if (_path.isEmpty()) {
    finalSteps();
    return;
  }

  try {
    if (OnProjectOpen)
      OnProjectOpen(this);
    FIsModified = false;
    const QString folder = GisExtractFilePath(_path);
    const QString baseFolder = !folder.isEmpty() && GisDirectoryExists(folder) ? folder : QString();

    if (_iniFile) {
      FProjectFile = std::move(_iniFile);
      BusyPrepare(this, Format(GisLocalizedText(GIS_RS_BUSY_OPEN), {GisExtractFileNameNoExt(GisPathForDisplay(_path))}));
      busy = true;
      bool abort = false;
      BusyShake(this, 1, 100, abort);
      // The viewer's keys are read before any layer is added, so the project's coordinate system
      // and code page are already in place for the layers.
      ReadConfig();
      BusyShake(this, 5, 100, abort);
      FProjectName = _path;

      Lock();
      locked = true;
      {
        const TAddingInBulk bulk(FAddingInBulk, FBulkAwakeLayer);
        const int32_t count = FProjectFile->PrjLayersCount();
        // The project numbers its layers from 1. An abort ends the loop, but the steps after it
        // still run for the layers added so far.
        for (int32_t n = 1; n <= count && !abort; ++n) {
          // Layers share the range from 5 to 100: with four of them the first shows 95 / 4 + 5,
          // rounded to 29, and the fourth 100.
          BusyShake(this, Round(double(n) * 95 / count + 5), 100, abort);
          const QString path = GisAbsolutePath(baseFolder, FProjectFile->GetPrjLayerPath(n));
          // The part before a driver's "?"; the path itself, not a copy, when there is none.
          const qsizetype query = path.indexOf(QLatin1Char('?'));
          const QString sourcePath = query < 0 ? path : path.left(query);
          // Without _strict a missing source is passed over in silence; with it the layer goes on,
          // and a failure to create or add it is listed in the errors.
          if (!_strict && !layerSourceExists(GisIsNonFilePath(path) ? path : sourcePath))
            continue;
          if (!GisIsNonFilePath(path) && GisPathTooLong(sourcePath)) {
            // No file has such a path; the notice names the layer, since the path cannot be shown.
            errors += ErrorLineBreak + pathTooLongNotice(FProjectFile->GetPrjLayerName(n));
            continue;
          }
          std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(FProjectFile->GetPrjLayerName(n), path);
          if (!layer) {
            // No kind takes the path: the map would lose the layer without a word.
            errors += ErrorLineBreak + GisPathForDisplay(path);
            continue;
          }
          TGIS_LayerAbstract *added = nullptr;
          try {
            added = Add(std::move(layer));
          } catch (const Exception &e) {
            // The message ends up in the exception shown to the caller, and a layer's error may
            // quote its connection, so secrets are masked first.
            errors += ErrorLineBreak + MaskSecrets(e.Message());
            continue;
          }
          const QString configBefore = added->ConfigName();
          added->SetConfigName(GisAbsolutePath(baseFolder, FProjectFile->GetPrjLayerConfig(n)));
          // The configuration is read again only if the project names another one than the layer
          // had after being added; a difference in letter case does not count.
          if (!SameText(configBefore, added->ConfigName()))
            added->ReadConfig();
        }
      }
      RecalcExtent();
      AddHierarchy();
      FullExtent();
      FProjectFile->SetLayer(nullptr);
      // The full extent just shown is the default for each key the project lacks, so a project
      // without a stored extent opens on the whole map.
      const TGIS_Extent full = GetVisibleExtent();
      TGIS_Extent visible;
      visible.XMin = FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.XMin"), full.XMin);
      visible.XMax = FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.XMax"), full.XMax);
      visible.YMin = FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.YMin"), full.YMin);
      visible.YMax = FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.YMax"), full.YMax);
      SetVisibleExtent(visible);
      // What was asked for and what the viewer made of it are kept apart, as they may differ;
      // WriteConfig uses the pair to tell whether the view has moved.
      openedVisibleExtent.Known = true;
      openedVisibleExtent.Stored = visible;
      openedVisibleExtent.Shown = GetVisibleExtent();
    } else if (std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QString(), _path)) {
      Add(std::move(layer));
      AddHierarchy();
      FullExtent();
    }
  } catch (...) {
    // The layers added so far, whose extent was left for the end of the loop.
    RecalcExtent();
    finalSteps();
    throw;
  }
  finalSteps();
  // Each notice begins with a line break, so the list starts on a line of its own below the
  // message.
  if (!errors.isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERMISSED), errors, 0);
}

void TGIS_Viewer::ReadConfig()
{
  if (!FProjectFile)
    return;
  FProjectFile->SetLayer(nullptr);
  // Taken before the project's values replace them below.
  oldProperties.Color = Color();
  oldProperties.IncrementalPaint = IncrementalPaint();
  oldProperties.CodePage = FCodePage;
  oldProperties.OutCodePage = FOutCodePage;
  oldProperties.Saved = true;

  FCodePage = FProjectFile->ReadInteger(QStringLiteral("CodePage"), GisSystemCodePage());
  FProjectFile->SetGisCodePage(FOutCodePage);
  FProjectFile->SetSysCodePage(GisSystemCodePage());
  SetColor(FProjectFile->ReadColor(QStringLiteral("BackgroundColor"), Color()));
  SetIncrementalPaint(FProjectFile->ReadBoolean(QStringLiteral("IncrementalPaint"), IncrementalPaint()));

  const int32_t epsg = FProjectFile->ReadInteger(QStringLiteral("CS.EPSG"), 0);
  const QString wkt = FProjectFile->ReadString(QStringLiteral("CS.WKT"), QString());
  // A project without a code and without WKT leaves the current coordinate system as it is.
  if (epsg <= 0 && wkt.isEmpty())
    return;
  TGIS_CSCoordinateSystem *cs = epsg > 0 ? TGIS_CSFactory::ByEPSG(epsg) : GisCSUnknownCoordinateSystemInstance();
  // The code has priority; the WKT is the fallback when the code is absent or yields no system
  // with a valid code.
  if (!cs || cs->EPSG() < 1)
    cs = TGIS_CSFactory::ByWKT(wkt);
  if (cs)
    FCS = cs;
}

void TGIS_Viewer::WriteConfig()
{
  if (!FProjectFile)
    return;
  if (FCodePage == 0)
    FCodePage = GisSystemCodePage();
  if (FOutCodePage == 0)
    SetOutCodePage(GisSystemCodePage());
  FProjectFile->SetLayer(nullptr);
  FProjectFile->WriteColor(QStringLiteral("BackgroundColor"), Color(), DefaultBackgroundColor);
  FProjectFile->WriteBoolean(QStringLiteral("IncrementalPaint"), IncrementalPaint(), true);
  FProjectFile->WriteInteger(QStringLiteral("CodePage"), FCodePage, 0);
  TGIS_Extent visible = GetVisibleExtent();
  // If the view is still where the opening put it, the extent read from the project is written
  // back unchanged. Otherwise opening and saving alone would alter the stored numbers.
  if (openedVisibleExtent.Known && GisIsSameExtent(visible, openedVisibleExtent.Shown))
    visible = openedVisibleExtent.Stored;
  FProjectFile->WriteFloat(QStringLiteral("VisibleExtent.XMin"), visible.XMin, 0);
  FProjectFile->WriteFloat(QStringLiteral("VisibleExtent.XMax"), visible.XMax, 0);
  FProjectFile->WriteFloat(QStringLiteral("VisibleExtent.YMin"), visible.YMin, 0);
  FProjectFile->WriteFloat(QStringLiteral("VisibleExtent.YMax"), visible.YMax, 0);
  const int32_t epsg = FCS ? FCS->EPSG() : 0;
  // Both keys are written in either case, so no stale value contradicts the other: 4326 is stored
  // as the code with an empty WKT, 7000001 as code 0 with the full WKT.
  if (epsg >= FirstAutomaticEPSG) {
    FProjectFile->WriteInteger(QStringLiteral("CS.EPSG"), 0, 0);
    FProjectFile->WriteString(QStringLiteral("CS.WKT"), FCS->FullWKT(), QString());
  } else {
    FProjectFile->WriteInteger(QStringLiteral("CS.EPSG"), epsg, 0);
    FProjectFile->WriteString(QStringLiteral("CS.WKT"), QString(), QString());
  }
}

void TGIS_Viewer::RereadConfig()
{
  if (FProjectFile)
    ReadConfig();
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    (*it)->RereadConfig();
}

void TGIS_Viewer::AddHierarchy()
{
  FHierarchy->ClearGroups();
  QStringList lines;
  // Without a project there are no lines, and all layers are left to AddOtherLayers.
  if (FProjectFile) {
    TStringList values;
    FProjectFile->IniObj()->ReadSectionValues(GIS_INI_HIERARCHY_HEADER, values);
    lines = values.Lines();
  }
  std::stable_sort(lines.begin(), lines.end(), hierarchyLineBefore);
  FHierarchy->ParseHierarchy(lines);
  FHierarchy->AddOtherLayers();
  // Building the hierarchy is not a change by the user, so the mark is cleared after the last
  // step.
  FHierarchy->SetIsModified(false);
}

namespace {

// Steps 3 to 5 of a save: the viewer's keys, each layer's configuration (its own file saved, or
// written into the project when that file cannot be saved), and the groups' sections.
void writeProjectConfigurations(TGIS_Viewer &viewer)
{
  viewer.WriteConfig();
  for (const auto &layer : viewer.Items()) {
    // Must precede the check below, since writing is what can make the layer's own file need a
    // save.
    layer->WriteConfig();
    TGIS_Ini *own = layer->ConfigFile();
    if (!own || !own->MustSave() || !layer->UseConfig())
      continue;
    try {
      own->Save();
    } catch (const Exception &) {
      // The switch is turned off just for the second writing, then restored, so that the layer
      // keeps using its own file later.
      layer->SetUseConfig(false);
      layer->WriteConfig();
      layer->SetUseConfig(true);
      // The project now holds these settings, so the failed file must not go on asking for a save.
      own->ClearSave();
    }
  }
  for (const auto &group : viewer.Hierarchy()->Layers()) {
    group->SetViewer(&viewer);
    group->WriteConfig();
  }
}

} // namespace

// A project without a name still gets its configurations written in memory, but nothing is saved
// and the modified marks stay. They also stay if the save throws.
void TGIS_Viewer::SaveProject(bool _relativePath)
{
  TUponSave upon(iUponSave);
  if (FProjectFile)
    FProjectFile->SetUseRelativePath(_relativePath);
  const bool named = FProjectFile && !FProjectName.isEmpty();
  if (named)
    FProjectFile->BuildProject(this);
  writeProjectConfigurations(*this);
  if (named) {
    FProjectFile->Save();
    FIsModified = false;
    FHierarchy->SetIsModified(false);
  }
}

void TGIS_Viewer::SaveProjectAs(const QString &_path, bool _relativePath)
{
  TUponSave upon(iUponSave);
  auto project = std::make_unique<TGIS_IniProject>(nullptr, _path);
  TStringList lines;
  if (FProjectFile)
    FProjectFile->IniObj()->GetStrings(lines);
  // The new project starts from the old text, so entries that the rebuild does not touch are
  // carried over.
  project->IniObj()->SetStrings(lines);
  project->SetUseRelativePath(_relativePath);
  std::unique_ptr<TGIS_IniProject> previous = std::move(FProjectFile);
  FProjectFile = std::move(project);
  try {
    FProjectFile->BuildProject(this);
    writeProjectConfigurations(*this);
    FProjectFile->Save();
  } catch (...) {
    // The old project stays in place, with its name and its unsaved mark.
    FProjectFile = std::move(previous);
    throw;
  }
  // The name and the marks change after the save has succeeded, never before.
  FProjectName = _path;
  FIsModified = false;
  FHierarchy->SetIsModified(false);
}

// Fills the caller's project without saving it; the viewer's project name and modified marks are
// left alone.
void TGIS_Viewer::SaveProjectAsEx(TGIS_IniProject &_iniFile, const QString &_path, bool _relativePath)
{
  Q_UNUSED(_path);
  TUponSave upon(iUponSave);
  TStringList lines;
  if (FProjectFile)
    FProjectFile->IniObj()->GetStrings(lines);
  _iniFile.IniObj()->SetStrings(lines);
  _iniFile.SetUseRelativePath(_relativePath);
  // The caller's text stands in for the project for the time of the rebuild; it stays the caller's.
  TGIS_IniProject *own = FProjectFile.release();
  // The pointer does not own the caller's object here. Both ways out must release it before
  // putting the own project back, or reset would delete it.
  FProjectFile.reset(&_iniFile);
  try {
    FProjectFile->BuildProject(this);
    writeProjectConfigurations(*this);
  } catch (...) {
    (void)FProjectFile.release();
    FProjectFile.reset(own);
    throw;
  }
  (void)FProjectFile.release();
  FProjectFile.reset(own);
}

void TGIS_Viewer::SaveData()
{
  TUponSave upon(iUponSave);
  // Ends the edit in progress before the layers are saved.
  FEditor.EndEdit();
  for (const auto &layer : FItems)
    layer->SaveData();
  FIsModified = false;
}

void TGIS_Viewer::SaveAll(bool _relativePath)
{
  {
    TUponSave upon(iUponSave);
    FEditor.EndEdit();
    for (const auto &layer : FItems)
      layer->SaveAll();
  }
  // Runs after the block above, so the layers have been saved before the project is built;
  // SaveProject raises the counter for itself.
  SaveProject(_relativePath);
  // Needed for a map without a named project, where SaveProject leaves the mark set.
  FIsModified = false;
}

bool TGIS_Viewer::MustSave() const
{
  if (iUponSave > 0)
    return false;
  if (FIsModified)
    return true;
  if (FProjectFile && !FProjectName.isEmpty() && FProjectFile->MustSave())
    return true;
  // Layers that are not persistent do not count, however much they have changed.
  return std::any_of(FItems.begin(), FItems.end(),
                     [](const auto &layer) { return layer->IsPersistent() && layer->MustSave(); });
}
