// The reader's command for adding the layers of project files: each layer of each chosen file
// copied into the map as AddAndProcessLayer copies it.

#include "services/GisViewerHelper.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/security/SecretMasking.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisViewerLockScope.h"
#include "services/voxAddLayerReport.h"
#include "services/voxAddLayerSources.h"
#include "services/voxAddLayerSteps.h"
#include "services/voxCancelCheck.h"
#include "services/voxLayerOpenProblems.h"

namespace TGIS_ViewerHelper {

namespace {

const QString IniProjectExtension = QStringLiteral(".ini");

// A project file that could not be read: a warning that lets the others go on, or an error.
void reportUnreadableProject(const QString &APath, const std::exception &AError, bool AWarningOnly)
{
  const QString shown = voxLayerPathForMessage(APath);
  const QString suffix = voxExceptionSuffix(AError);
  if (AWarningOnly) {
    const QString message = QStringLiteral("Can't open project '") + shown + QStringLiteral("'!");
    voxAppHelper().ShowAndLogWarningMessage(message, message + suffix, 1, 0);
  } else {
    const QString message = QStringLiteral("Can't open project layer '") + shown + QStringLiteral("'!");
    voxAppHelper().ShowAndLogErrorMessage(message, message + suffix, 1, 0);
  }
}

// A project file in INI form: a ".dezed" one, or the same sections kept under the name ".ini", which
// the viewer by itself would take for a single layer. A project some of whose layers could not be
// opened gives the others when the caller takes the missing ones (AUnopened): they are logged and
// added to the list, for the caller to name where the reader looks. A file that holds no layer of a
// project says so instead of adding nothing without a word.
void openProjectFile(TGIS_ViewerBmp &ASource, const QString &APath, std::vector<TvoxLayerOpenProblem> *AUnopened)
{
  size_t unopened = 0;
  try {
    if (SameText(GisExtractFileExt(APath), IniProjectExtension))
      ASource.OpenEx(std::make_unique<TGIS_IniProject>(nullptr, APath), APath);
    else
      ASource.Open(APath);
  } catch (const Exception &e) {
    if (!AUnopened || !ASource.ProjectFile())
      throw;
    std::vector<TvoxLayerOpenProblem> failed;
    for (TvoxLayerOpenProblem &problem : voxLayerOpenProblems(ASource))
      if (!problem.Opened)
        failed.push_back(std::move(problem));
    if (failed.empty())
      throw;
    // The kernel's message names a file only: the log says which layer of which project it was,
    // with that message where it can only be that layer's.
    const QString details = MaskSecrets(e.Message());
    for (const TvoxLayerOpenProblem &problem : failed)
      voxAppHelper().LogWarningMessage(
          voxLayerOpenFailureLogText(problem, APath, failed.size() == 1 ? details : QString()));
    if (failed.size() > 1)
      voxAppHelper().LogWarningMessage(details);
    unopened = failed.size();
    AUnopened->insert(AUnopened->end(), std::make_move_iterator(failed.begin()), std::make_move_iterator(failed.end()));
  }
  if (ASource.Items().empty() && unopened == 0)
    throw Exception(QStringLiteral("The file holds no layer of a project."));
}

// The layers of one project file, from its last to its first: 6, or the child's 2, or its 7
// without AWarningOnly. A missing file gives 7; one that cannot be read is reported and gives 6.
int addLayersOfProjectFile(TGIS_Viewer &AViewer, const QString &APath, int &ACounter, bool AWarningOnly,
                           TvoxAddedLayers *AList, bool AUseConfig, const QString &ANamePrefix, bool AGenerateNames,
                           std::vector<TvoxLayerOpenProblem> *AUnopened)
{
  if (!GisFileExists(APath))
    return mrNo;
  try {
    TGIS_ViewerBmp source;
    openProjectFile(source, APath, AUnopened);
    const auto &layers = source.Items();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      const int added = AddAndProcessLayer(AViewer, nullptr, layer->get(), (*layer)->PathWithDriver(), ACounter,
                                           AWarningOnly, AList, AUseConfig, ANamePrefix, AGenerateNames);
      if (voxAddingStops(added, AWarningOnly))
        return added;
    }
  } catch (const std::exception &e) {
    reportUnreadableProject(APath, e, AWarningOnly);
  }
  return mrYes;
}

} // namespace

int voxAddLayersFromProjectsFiles(TGIS_Viewer &AViewer, bool &AChanged, bool AWarningOnly, TvoxAddedLayers *AList,
                                  bool AUseConfig, bool AUpdate, bool ARecalcExtent, const QString &ANamePrefix,
                                  bool AGenerateNames, std::vector<TvoxLayerOpenProblem> *AUnopened)
{
  if (AList)
    AList->clear();
  if (AUnopened)
    AUnopened->clear();
  int counter = 0;
  const TvoxCancelCheck check(AViewer, AChanged);
  if (!voxActive(AViewer))
    return check.Apply(mrNo, AChanged);

  const QStringList files =
      voxAskFilesToAdd(fkProjects, QStringLiteral("Add layers from projects..."), voxProjectFilesFilter(),
                       QStringLiteral("dezed"), true);
  if (files.isEmpty())
    return check.Apply(mrNo, AChanged);

  bool completed = true;
  {
    TvoxViewerLockScope lock(AViewer);
    for (const QString &file : files) {
      const int added =
          addLayersOfProjectFile(AViewer, file, counter, AWarningOnly, AList, AUseConfig, ANamePrefix, AGenerateNames,
                                 AUnopened);
      if (voxAddingStops(added, AWarningOnly)) {
        completed = false;
        break;
      }
    }
    voxShowAddedLayers(AViewer, counter, ARecalcExtent, AUpdate);
  }
  if (completed)
    AChanged = false;
  // A stop after some files still counts as done: what was added stays in the map.
  return check.Apply(mrYes, AChanged);
}

} // namespace TGIS_ViewerHelper
