#include "services/voxLayerOpenProblems.h"

#include "app/voxFailureBoxText.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisViewer.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The failures of opening a file that the reader can act on, in words.
struct TFileFailureWords
{
  int Errno;
  const char *Words;
};
constexpr TFileFailureWords FileFailureWords[] = {
    {ENOENT, "file not found"},
    {ENOTDIR, "file not found"},
    {EACCES, "permission denied"},
    {EPERM, "permission denied"},
};

// The viewer's layer of a project entry: by its name, or by its path when the entry has no name.
const TGIS_LayerAbstract *HeldLayer(const TGIS_Viewer &AViewer, const QString &AName, const QString &APath)
{
  if (!AName.isEmpty())
    return AViewer.Get(AName);
  for (const auto &layer : AViewer.Items())
    if (layer && layer->Path().compare(APath, Qt::CaseInsensitive) == 0)
      return layer.get();
  return nullptr;
}

// A layer as the legend names it: by its caption, by its name when it has none.
QString ShownName(const QString &ACaption, const QString &AName)
{
  return ACaption.trimmed().isEmpty() ? AName : ACaption;
}

QString ShownName(const TGIS_LayerAbstract &ALayer)
{
  return ShownName(ALayer.Caption(), ALayer.Name());
}

// The caption a project gives its layer n; the viewer may not have given it to the layer yet.
QString ProjectCaption(const TGIS_IniProject &AProject, int32_t n)
{
  return AProject.IniObj()->ReadString(AProject.LayerSectionName(n, 0), QStringLiteral("Caption"), QString());
}

} // namespace

std::vector<TvoxLayerOpenProblem> voxLayerOpenProblems(const TGIS_Viewer &AViewer)
{
  std::vector<TvoxLayerOpenProblem> problems;
  TGIS_IniProject *project = AViewer.ProjectFile();
  if (!project)
    return problems;
  const QString baseFolder = GisExtractFilePath(AViewer.ProjectName());
  for (int32_t n = 1; n <= project->PrjLayersCount(); ++n) {
    const QString name = project->GetPrjLayerName(n);
    const QString path = GisAbsolutePath(baseFolder, project->GetPrjLayerPath(n));
    const QString shown = GisPathForDisplay(path.section(QLatin1Char('?'), 0, 0));
    const TGIS_LayerAbstract *layer = HeldLayer(AViewer, name, path);
    // The project's caption first: a layer just opened may not carry it yet.
    const QString caption =
        ShownName(ProjectCaption(*project, n), layer ? ShownName(*layer) : name);
    if (!layer)
      problems.push_back(
          {caption, shown, QString(), voxLayerFileCause(path.section(QLatin1Char('?'), 0, 0)), false, name});
    else if (const auto *shapefile = dynamic_cast<const TGIS_LayerSHP *>(layer);
             shapefile && !shapefile->DamageNote().isEmpty())
      problems.push_back({caption, shown, shapefile->DamageNote(), QString(), true, layer->Name()});
  }
  return problems;
}

std::vector<TvoxLayerOpenProblem> voxDamagedLayers(const TGIS_Viewer &AViewer)
{
  std::vector<TvoxLayerOpenProblem> damaged;
  for (const auto &layer : AViewer.Items())
    if (const auto *shapefile = dynamic_cast<const TGIS_LayerSHP *>(layer.get());
        shapefile && !shapefile->DamageNote().isEmpty())
      damaged.push_back({ShownName(*layer), GisPathForDisplay(layer->Path().section(QLatin1Char('?'), 0, 0)),
                         shapefile->DamageNote(), QString(), true, layer->Name()});
  return damaged;
}

void voxNameProblemsAsShown(std::vector<TvoxLayerOpenProblem> &AProblems, const TGIS_Viewer &AViewer)
{
  for (TvoxLayerOpenProblem &problem : AProblems)
    if (const TGIS_LayerAbstract *layer = problem.Id.isEmpty() ? nullptr : AViewer.Get(problem.Id))
      problem.Name = ShownName(layer->Caption(), problem.Name);
}

QString voxLayerFileCause(const QString &APath)
{
  if (APath.isEmpty() || GisIsNonFilePath(APath))
    return QString();
  // Not blocking: a path that names a pipe must not hold the window.
  const int descriptor = ::open(QFile::encodeName(GisLocateFile(APath)).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor >= 0) {
    ::close(descriptor);
    return QString();
  }
  const int failure = errno;
  for (const TFileFailureWords &words : FileFailureWords)
    if (words.Errno == failure)
      return QString::fromLatin1(words.Words);
  return QString();
}

QString voxLayerPlaceText(const QString &AMapName, const QString &AViewName)
{
  const QString map = QStringLiteral("map \"%1\"").arg(AMapName);
  if (AViewName.isEmpty())
    return map;
  const QString view = QStringLiteral("view \"%1\"").arg(AViewName);
  return AMapName.isEmpty() ? view : view + QStringLiteral(" of ") + map;
}

QString voxLayerOpenProblemLogText(const TvoxLayerOpenProblem &AProblem, const QString &APlace)
{
  if (AProblem.Opened)
    return QStringLiteral("Layer \"%1\" of %2 is incomplete (%3): %4.")
        .arg(AProblem.Name, APlace, AProblem.Path, AProblem.Damage);
  if (!AProblem.Cause.isEmpty())
    return QStringLiteral("Layer \"%1\" of %2 could not be opened (%3): %4.")
        .arg(AProblem.Name, APlace, AProblem.Path, AProblem.Cause);
  return QStringLiteral("Layer \"%1\" of %2 could not be opened (%3).").arg(AProblem.Name, APlace, AProblem.Path);
}

QString voxLayerOpenProblemText(const TvoxLayerOpenProblem &AProblem, const QString &APlace)
{
  // The reader is sent to the log by its file: where the program writes it is nowhere else shown.
  return voxLayerOpenProblemLogText(AProblem, APlace) + QStringLiteral(" Please see the log file: ") +
         voxLogFileName();
}

QString voxLayerOpenFailureLogText(const TvoxLayerOpenProblem &AProblem, const QString &AProjectPath,
                                   const QString &ADetails)
{
  QString text = QStringLiteral("Can't open layer \"%1\" (%2) of project \"%3\"")
                     .arg(AProblem.Name, AProblem.Path, GisPathForDisplay(AProjectPath));
  if (!AProblem.Cause.isEmpty())
    text += QStringLiteral(": ") + AProblem.Cause;
  if (!ADetails.isEmpty())
    text += QStringLiteral(". ") + ADetails;
  return text;
}
