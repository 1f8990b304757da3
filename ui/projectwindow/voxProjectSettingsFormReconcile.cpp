// Reconciling the viewer's layers with the map's project text after the map opened: the text's
// names given to the layers, the layers the viewer could not open tried once more, and layers
// whose data has gone taken out, at every depth of project layers.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxFailureBoxText.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisIniSections.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/security/SecretMasking.h"
#include "project/voxProjectFile.h"
#include "services/GisLayerProjectHelper.h"
#include "services/GisViewerHelper.h"
#include "services/voxLayerKinds.h"
#include "services/voxProgramKeys.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxLayerLevel.h"

#include <QFileInfo>

namespace {

// Name is read in the project text and in a project layer's own file, Path and Caption in the text
// alone.
const QString ReconcileNameKey = QStringLiteral("Name");
const QString ReconcilePathKey = QStringLiteral("Path");
const QString ReconcileCaptionKey = QStringLiteral("Caption");

QString ReconcileLayerSection(int ANumber)
{
  // Layer sections are numbered from 1 without gaps. The walks below end at the first number that
  // has no section.
  return GIS_INI_LAYER_HEADER + QString::number(ANumber);
}

QString ReconcileSubLayerSection(const QString &ASection, int ANumber)
{
  // Sub-layers are numbered from 0 behind a dot, so the first one of layer 3 has a section name
  // ending in "3.0".
  return ASection + QLatin1Char('.') + QString::number(ANumber);
}

// Paths written by other systems may carry doubled separators, even several times over.
QString CollapseDoubledBackslashes(QString APath)
{
  // One pass only halves a run of backslashes, so it is repeated: four become two, then one.
  while (APath.contains(QLatin1String("\\\\")))
    APath.replace(QLatin1String("\\\\"), QLatin1String("\\"));
  return APath;
}

QString SectionPath(const TMemIniFile &AIni, const QString &ASection)
{
  return CollapseDoubledBackslashes(AIni.ReadString(ASection, ReconcilePathKey, QString()));
}

// The section's Caption, else its Name: what the reports call the layer.
QString SectionCaption(const TMemIniFile &AIni, const QString &ASection)
{
  const QString caption = AIni.ReadString(ASection, ReconcileCaptionKey, QString());
  return caption.isEmpty() ? AIni.ReadString(ASection, ReconcileNameKey, QString()) : caption;
}

bool HasNoFolder(const QString &APath)
{
  // Both kinds of separator are checked, as the text may come from another system.
  return !APath.contains(QLatin1Char('/')) && !APath.contains(QLatin1Char('\\'));
}

// The folder the level's relative paths were opened against: the project text's base folder at
// the top, the project layer's own folder inside it.
QString LevelBaseFolder(const TvoxLayerLevel &ALevel, const QString &AProject)
{
  if (ALevel.Parent)
    return GisExistingFileDir(ALevel.Parent->Path());
  // At the top there is no parent layer to ask, so the base folder is worked out from the lines of
  // the project text.
  TStringList lines;
  lines.SetText(AProject);
  return TGIS_ViewerHelper::ResolveProjectBasePath(lines);
}

// Whether the section's path names the layer's source: a project file without folder by file name,
// anything else as the whole path, a relative one also resolved as opening resolved it.
bool SectionPathNamesLayer(const QString &ASectionPath, const TGIS_LayerAbstract &ALayer, const QString &ABaseFolder)
{
  // The layer's path is collapsed as the section's path was, or the same source could look
  // different.
  const QString layerPath = CollapseDoubledBackslashes(ALayer.Path());
  if (IsProjectFilePath(ASectionPath) && HasNoFolder(ASectionPath))
    return QFileInfo(layerPath).fileName().compare(ASectionPath, Qt::CaseInsensitive) == 0;
  // A section with "roads.shp" and the base folder "C:\maps" fits a layer opened as
  // "C:\maps\roads.shp" through the second comparison. Letter case does not matter in either.
  return layerPath.compare(ASectionPath, Qt::CaseInsensitive) == 0 ||
         layerPath.compare(GisAbsolutePath(ABaseFolder, ASectionPath), Qt::CaseInsensitive) == 0;
}

// The "vox" keys of the text's section reach the own file's section: absent ones are written,
// different ones replaced, equal ones left alone.
void CopySystemKeys(const TMemIniFile &AText, const QString &ATextSection, TGIS_IniFile &AOwn,
                    const QString &AOwnSection)
{
  for (const QString &key : AText.ReadSection(ATextSection)) {
    // The prefix is compared with its letter case. Other keys are not touched, and a "vox" key
    // that exists in the own file alone stays there.
    if (!key.startsWith(QLatin1String("vox")))
      continue;
    const QString value = AText.ReadString(ATextSection, key, QString());
    // An absent key and a key with an empty value are told apart, so an empty value in the text is
    // still written when the own file lacks the key.
    const std::optional<QString> stored = AOwn.FindValue(AOwnSection, key);
    if (stored && *stored == value)
      continue;
    if (stored)
      AOwn.DeleteKey(AOwnSection, key);
    AOwn.WriteString(AOwnSection, key, value);
  }
}

// The first layer section of the own file whose Name is exactly AName; empty when none.
QString OwnLayerSectionNamed(TGIS_IniFile &AOwn, const QString &AName)
{
  for (int n = 1;; ++n) {
    const QString section = ReconcileLayerSection(n);
    // The first missing number ends the search, so sections behind a gap are not found.
    if (!AOwn.TestSection(section))
      return QString();
    if (AOwn.ReadString(section, ReconcileNameKey, QString()) == AName)
      return section;
  }
}

QString OwnSubLayerSectionNamed(TGIS_IniFile &AOwn, const QString &ALayerSection, const QString &AName)
{
  // Starts at 0, unlike the search for layer sections, because sub-layers are numbered from there.
  for (int m = 0;; ++m) {
    const QString section = ReconcileSubLayerSection(ALayerSection, m);
    if (!AOwn.TestSection(section))
      return QString();
    if (AOwn.ReadString(section, ReconcileNameKey, QString()) == AName)
      return section;
  }
}

// The layer sections' "vox" keys, and those of their named sub-layer sections, reach the sections
// of the own file that carry the same names.
void CopyLayerSectionsSystemKeys(const TMemIniFile &AText, TGIS_IniFile &AOwn)
{
  for (int n = 1;; ++n) {
    const QString section = ReconcileLayerSection(n);
    if (!AText.SectionExists(section))
      return;
    const QString name = AText.ReadString(section, ReconcileNameKey, QString());
    // A section without a name has nothing to be matched by and is skipped, but the walk goes on
    // to the next number.
    if (name.isEmpty())
      continue;
    // Matched by name and not by number, since the two files may list the layers in a different
    // order: section 1 of the text can belong to section 4 of the own file.
    const QString own = OwnLayerSectionNamed(AOwn, name);
    if (own.isEmpty())
      continue;
    CopySystemKeys(AText, section, AOwn, own);
    for (int m = 0;; ++m) {
      const QString subLayer = ReconcileSubLayerSection(section, m);
      // Ends the sub-layers of this layer only; the outer loop goes on with the next layer
      // section.
      if (!AText.SectionExists(subLayer))
        break;
      const QString subName = AText.ReadString(subLayer, ReconcileNameKey, QString());
      if (subName.isEmpty())
        continue;
      const QString ownSubLayer = OwnSubLayerSectionNamed(AOwn, own, subName);
      if (!ownSubLayer.isEmpty())
        CopySystemKeys(AText, subLayer, AOwn, ownSubLayer);
    }
  }
}

TGIS_IniFile *OwnProjectIni(TGIS_LayerProject *AProjectLayer)
{
  // Null covers the top level, where there is no project layer, and a project layer without a
  // project file, so callers have one pointer to test. The returned file still belongs to the
  // layer's project.
  if (!AProjectLayer || !TGIS_LayerProjectHelper::voxHasProjectFile(*AProjectLayer))
    return nullptr;
  TGIS_IniProject *own = TGIS_LayerProjectHelper::voxProjectFile(*AProjectLayer);
  return own ? own->IniObj() : nullptr;
}

// A layer source that exists as a file; options after "?" are not part of the file name.
bool LayerFileExists(const QString &APath)
{
  // "C:\maps\a.tif?x=1" is looked up as "C:\maps\a.tif". A folder does not count as a file here.
  const QString file = APath.section(QLatin1Char('?'), 0, 0);
  return !file.isEmpty() && QFileInfo(file).isFile();
}

QStringList WithName(const QStringList &AParentNames, const QString &AName)
{
  // Works on a copy, so layers next to each other on a level all start from the same list of
  // parent names.
  QStringList names = AParentNames;
  names << AName;
  return names;
}

} // namespace

void TvoxProjectSettingsForm::StoreReconciledProject(TGIS_LayerAbstract *AParentLayer)
{
  // A null parent also gives null here and stands for the top level, where the project of the
  // whole map is stored.
  auto *project = dynamic_cast<TGIS_LayerProject *>(AParentLayer);
  if (!project) {
    SaveActiveMapProject(false);
    return;
  }
  const QString cleaned =
      SimplifyMapOrLayerProject(TGIS_LayerProjectHelper::voxProjectAsString(*project, false));
  SaveActiveMapLayerProject(project, cleaned, false);
  // The own file gets the same cleaned text that was just stored in the document, so the two do
  // not drift apart.
  if (TGIS_IniFile *own = OwnProjectIni(project)) {
    TStringList lines;
    lines.SetText(cleaned);
    own->SetStrings(lines);
  }
}

bool TvoxProjectSettingsForm::RenameLayers(TGIS_LayerAbstract *AParentLayer, const QString &AProject,
                                           TvoxLayerListOwners &AErrorList, const QStringList &AParentNames)
{
  const TvoxLayerLevel level = TvoxLayerLevel::Of(*gvwMap, AParentLayer);
  if (!level.Valid() || !TGIS_ViewerHelper::voxActive(*gvwMap))
    return false;
  TMemIniFile ini;
  SetMemIniFileText(ini, AProject);
  const QString baseFolder = LevelBaseFolder(level, AProject);
  bool renamed = false;
  int index = 0;
  // Text sections and viewer layers are walked side by side: n counts sections, index counts
  // layers. With sections A, B, C and layers for A and C, B does not fit the second layer and is
  // reported, index stays, and C then meets that layer.
  for (int n = 1; ini.SectionExists(ReconcileLayerSection(n)) && index < level.Count(); ++n) {
    const QString section = ReconcileLayerSection(n);
    const QString name = ini.ReadString(section, ReconcileNameKey, QString());
    const QString path = SectionPath(ini, section);
    if (name.isEmpty() || path.isEmpty()) {
      // A section without name or path cannot be checked, but it still stands for one layer, so
      // the position moves on with it.
      ++index;
      continue;
    }
    TGIS_LayerAbstract *layer = level.At(index);
    // Empty entries of the level are passed over until a layer is found or the level ends.
    while (!layer && ++index < level.Count())
      layer = level.At(index);
    if (!layer)
      break;
    if (!SectionPathNamesLayer(path, *layer, baseFolder)) {
      // The section is reported and consumed; the next section meets the same layer.
      NoteLayerListOwner(AErrorList, level.Owner());
      const QString caption = SectionCaption(ini, section);
      voxAppHelper().ShowAndLogErrorMessage(QStringLiteral("Can't set layer name: ") + caption,
                                            QStringLiteral("Can't set layer name: ") + caption +
                                                QStringLiteral(". Layer not found!"));
      continue;
    }
    // Compared with letter case, so a name that differs only in case is set too.
    if (layer->Name() != name) {
      layer->SetName(name);
      renamed = true;
    }
    if (auto *project = dynamic_cast<TGIS_LayerProject *>(layer)) {
      const QStringList names = WithName(AParentNames, name);
      // The nested level has its own project text in the document, found by the names of the
      // parents and the name just set. Without a document the text is empty and the nested walk
      // ends at once.
      const QString stored = FProjectFile ? FProjectFile->GetMapLayerProjectString(ActiveMapName(), AParentNames,
                                                                                    name, false, false)
                                          : QString();
      // The nested call stands before the "||", so it runs even when something was renamed
      // already.
      renamed = RenameLayers(project, stored, AErrorList, names) || renamed;
    }
    ++index;
  }
  return renamed;
}

bool TvoxProjectSettingsForm::CreateMissingLayers(TGIS_LayerAbstract *AParentLayer, const QString &AProject,
                                                  TvoxLayerListOwners &AErrorList, const QStringList &AParentNames)
{
  const TvoxLayerLevel level = TvoxLayerLevel::Of(*gvwMap, AParentLayer);
  // Returns whether some layer could not be opened, not whether one was created. Layers are looked
  // up by name here, so RenameLayers has to run first, or an open layer under another name would
  // be taken for missing and opened a second time.
  if (!level.Valid())
    return false;
  TMemIniFile ini;
  SetMemIniFileText(ini, AProject);
  TGIS_IniFile *own = OwnProjectIni(level.Parent);
  if (own)
    CopySystemKeys(ini, GIS_INI_PROJECT_HEADER, *own, GIS_INI_PROJECT_HEADER);
  const QString baseFolder = LevelBaseFolder(level, AProject);
  bool failed = false;
  for (int n = 1;; ++n) {
    const QString section = ReconcileLayerSection(n);
    if (!ini.SectionExists(section))
      break;
    const QString name = ini.ReadString(section, ReconcileNameKey, QString());
    if (name.isEmpty())
      continue;
    const QString path = SectionPath(ini, section);
    TGIS_LayerAbstract *layer = level.Get(name);
    // Without a path there is nothing to try again, so the layer is reported and the next section
    // follows.
    if (!layer && path.isEmpty()) {
      const QString text = QStringLiteral("Can't open layer: ") + SectionCaption(ini, section);
      voxAppHelper().ShowAndLogErrorMessage(text, text);
      failed = true;
      continue;
    }
    if (!layer) {
      try {
        std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(name, GisAbsolutePath(baseFolder, path));
        if (made) {
          // The plain pointer is taken while made still owns the layer, because made is empty
          // after the move. The handler needs it to tell OnPasswordEvent which layer is asking,
          // and is set before Add so that a request during opening is answered.
          TGIS_LayerAbstract *asking = made.get();
          made->OnPassword = [this, asking](TGIS_Object *, const QString &AKey) {
            return OnPasswordEvent(asking, AKey);
          };
          if (level.Parent)
            level.Parent->Add(std::move(made));
          else
            gvwMap->Add(std::move(made));
        }
      } catch (const std::exception &e) {
        const auto *error = dynamic_cast<const Exception *>(&e);
        // Only logged, with secrets masked. The message for the user comes below, once the layer
        // is found to be still missing.
        voxAppHelper().LogErrorMessage(QStringLiteral("Can't open layer: ") + name + QStringLiteral(". ") +
                                       MaskSecrets(error ? error->Message() : QString::fromUtf8(e.what())));
      }
      // Looked up again by name, which covers the three ways to fail: nothing was made, an
      // exception came, or the layer was not taken into the level.
      layer = level.Get(name);
    }
    if (!layer) {
      // The box names the log by its file, as the notice above the map does.
      ShowErrorOnCompleteWindow(voxFailureBoxText(QStringLiteral("Can't open layer: ") + SectionCaption(ini, section) +
                                                      QStringLiteral(". Please see the log file!"),
                                                  QString()));
      failed = true;
      continue;
    }
    // Applies to a project layer that was just added as well, so its own missing layers are tried
    // in the same run.
    if (auto *project = dynamic_cast<TGIS_LayerProject *>(layer)) {
      const QString stored = FProjectFile ? FProjectFile->GetMapLayerProjectString(ActiveMapName(), AParentNames,
                                                                                    name, false, false)
                                          : QString();
      failed = CreateMissingLayers(project, stored, AErrorList, WithName(AParentNames, name)) || failed;
    }
  }
  // Copied before the store below, which replaces the lines of the own file.
  if (own)
    CopyLayerSectionsSystemKeys(ini, *own);
  // Runs whether or not a layer failed. Nested levels have been stored by then, as their calls
  // came back inside the loop.
  StoreReconciledProject(level.Parent);
  return failed;
}

bool TvoxProjectSettingsForm::RemoveMissingLayers(TGIS_LayerAbstract *AParentLayer, TvoxLayerListOwners &AErrorList)
{
  const TvoxLayerLevel level = TvoxLayerLevel::Of(*gvwMap, AParentLayer);
  if (!level.Valid())
    return false;
  bool removed = false;
  // Runs from the last layer to the first, so removing one does not shift the positions still to
  // be visited.
  for (int i = level.Count() - 1; i >= 0; --i) {
    TGIS_LayerAbstract *layer = level.At(i);
    if (!layer)
      continue;
    if (auto *project = dynamic_cast<TGIS_LayerProject *>(layer)) {
      TGIS_IniProject *ownProject = TGIS_LayerProjectHelper::voxHasProjectFile(*project)
                                        ? TGIS_LayerProjectHelper::voxProjectFile(*project)
                                        : nullptr;
      if (ownProject)
        ownProject->SetLayer(nullptr);
      // A project layer must be open to stay. Beyond that it needs an existing file, or no project
      // of its own, or the key that marks its project as virtual; one with a project, no file and
      // no such key goes.
      const bool stays = project->IsOpened() &&
                         (LayerFileExists(project->Path()) || !ownProject ||
                          ownProject->ReadBoolean(voxKeyVirtualProjectLayer, false));
      if (stays) {
        // Only a layer that stays is searched inside. One that goes takes its nested layers with
        // it.
        removed = RemoveMissingLayers(project, AErrorList) || removed;
        continue;
      }
    } else {
      const bool fileBased =
          TGIS_LayerAbstractHelper::voxIsFileBased(*layer) || TGIS_LayerAbstractHelper::voxHasFileBasedConnector(*layer);
      // A layer that is not open goes in any case. An open one goes only when it depends on a file
      // and that file is missing, so an open layer from a server stays without a file check.
      if (layer->IsOpened() && !(fileBased && !LayerFileExists(layer->Path())))
        continue;
    }
    // The path is taken before the layer goes; shown and logged without the secrets it may carry.
    const QString shownPath = GisPathForDisplay(layer->Path());
    // The list holds plain layer pointers that MapPostProcessing goes through later. The entry is
    // dropped before the layer is deleted, or the list would point to a layer that no longer
    // exists.
    ForgetLayerListOwner(AErrorList, layer);
    bool gone = false;
    if (!level.Parent) {
      // At the top the viewer's helper removes the layer, and anything but mrYes means that it is
      // still there.
      gone = TGIS_ViewerHelper::voxRemoveLayerEx(*gvwMap, &AErrorList, layer, true, false, false, {},
                                                 gclControlLegend, false, false, false) == mrYes;
    } else if (!TGIS_ViewerHelper::voxIsLayerInternal(*gvwMap, layer) &&
               !TGIS_ViewerHelper::voxIsLayerAutoGenerated(*gvwMap, layer)) {
      // Reached for nested layers that are neither internal nor generated automatically; those two
      // kinds are left in place. The layer pointer must not be used after this call.
      level.Parent->Delete(layer->Name());
      gone = true;
    }
    // A layer that was kept is neither reported nor counted as removed.
    if (!gone)
      continue;
    // The level has lost a layer, so its project is noted for storing again.
    NoteLayerListOwner(AErrorList, level.Owner());
    const QString text = QStringLiteral("Missing layer: ") + shownPath;
    voxAppHelper().ShowAndLogErrorMessage(text, text);
    removed = true;
  }
  // Stored even when nothing was removed, and after the nested levels, which were stored by their
  // own calls.
  StoreReconciledProject(level.Parent);
  return removed;
}
