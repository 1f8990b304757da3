#include "services/voxLayerOpenProblems.h"

#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/viewer/GisViewer.h"

namespace {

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

// A held layer as the legend names it: by its caption, by its name when it has none.
QString ShownName(const TGIS_LayerAbstract &ALayer)
{
  return ALayer.Caption().isEmpty() ? ALayer.Name() : ALayer.Caption();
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
    if (!layer)
      problems.push_back({name, shown, QString(), false});
    else if (const auto *shapefile = dynamic_cast<const TGIS_LayerSHP *>(layer);
             shapefile && !shapefile->DamageNote().isEmpty())
      problems.push_back({ShownName(*layer), shown, shapefile->DamageNote(), true});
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
                         shapefile->DamageNote(), true});
  return damaged;
}

QString voxLayerOpenProblemText(const TvoxLayerOpenProblem &AProblem, const QString &AMapName)
{
  if (AProblem.Opened)
    return QStringLiteral("Layer \"%1\" of map \"%2\" is incomplete (%3): %4.")
        .arg(AProblem.Name, AMapName, AProblem.Path, AProblem.Damage);
  return QStringLiteral("Layer \"%1\" of map \"%2\" could not be opened (%3). Please see the log file!")
      .arg(AProblem.Name, AMapName, AProblem.Path);
}
