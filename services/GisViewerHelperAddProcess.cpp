// Adding one layer given by a path or by a source layer, prepared for the map: a project file
// becomes a layer built in memory whose members are copied from it one by one, so that the map no
// longer depends on the file; any other layer gets its system, a generated name, an extent and the
// formatting of the layer it was copied from.

#include "services/GisViewerHelper.h"

#include "app/voxProgramFile.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisLayerProjectHelper.h"
#include "services/voxAddLayerReport.h"
#include "services/voxAddLayerSteps.h"
#include "services/voxLayerKinds.h"
#include "services/voxProgramKeys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace TGIS_ViewerHelper {

namespace {

// What stays the same through one call and its recursion into project files.
struct TAddingRun
{
  TGIS_Viewer &Viewer;
  int &Counter;
  bool WarningOnly;
  TvoxAddedLayers *List;
  bool UseConfig;
  QString NamePrefix;
  bool GenerateNames;
  // The project files being expanded, outermost first, each in one spelling: a file that names
  // itself, directly or through others, would otherwise be expanded until the stack ends.
  QStringList ProjectChain;
};

QString addingChainSpelling(const QString &APath)
{
  if (GisIsNonFilePath(APath))
    return APath;
  const QFileInfo info(APath);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Keeps a project file in the chain while it is expanded.
class TAddingChainLink
{
public:
  TAddingChainLink(QStringList &AChain, const QString &ASpelling) : chain(AChain) { chain.append(ASpelling); }
  ~TAddingChainLink() { chain.removeLast(); }
  TAddingChainLink(const TAddingChainLink &) = delete;
  TAddingChainLink &operator=(const TAddingChainLink &) = delete;

private:
  QStringList &chain;
};

void countAddedLayer(TAddingRun &ARun, TGIS_LayerAbstract *ALayer)
{
  ++ARun.Counter;
  if (ARun.List)
    ARun.List->push_back(ALayer);
}

// Takes a counted layer back out of the count and the list; the pointer is only compared.
void uncountAddedLayer(TAddingRun &ARun, const TGIS_LayerAbstract *ALayer)
{
  --ARun.Counter;
  if (ARun.List)
    std::erase(*ARun.List, ALayer);
}

// Removes (and frees) a layer from wherever it was added: the project layer or the viewer. A layer
// that is in neither (its adding raised and freed it) is left alone: the pointer is only compared
// until the layer is found.
void withdrawAddedLayer(TAddingRun &ARun, TGIS_LayerProject *AProjectLayer, const TGIS_LayerAbstract *ALayer)
{
  if (AProjectLayer) {
    if (const auto &members = AProjectLayer->Items();
        std::any_of(members.begin(), members.end(), [&](const auto &m) { return m.get() == ALayer; }))
      AProjectLayer->Delete(ALayer->Name());
    return;
  }
  const auto &items = ARun.Viewer.Items();
  if (std::any_of(items.begin(), items.end(), [&](const auto &item) { return item.get() == ALayer; }))
    ARun.Viewer.Delete(ALayer->Name());
}

bool continuesAfterChild(const TAddingRun &ARun, int AChildResult)
{
  return AChildResult != mrCancel && (AChildResult != mrNo || ARun.WarningOnly);
}

int addAndProcess(TAddingRun &ARun, TGIS_LayerProject *AProjectLayer, TGIS_LayerAbstract *ASourceLayer,
                  const QString &APath);

// The project layer built in memory for a project file, named with the prefix and a new GUID, its
// path that name in the program's folder (a file that is never written).
std::unique_ptr<TGIS_LayerAbstract> createInMemoryProjectLayer(const TAddingRun &ARun)
{
  const QString name = voxGeneratedLayerName(ARun.NamePrefix);
  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(name, ActualExePath() + name + QStringLiteral(".dezed"));
  auto *project = dynamic_cast<TGIS_LayerProject *>(layer.get());
  if (!project)
    throw Exception(QStringLiteral("No project layer kind is registered."));
  project->MakeInMemory();
  return layer;
}

// The layer's own project text rebuilt from its members and marked as built from APath.
void completeInMemoryProjectLayer(TGIS_LayerProject &ALayer, TGIS_Viewer &ASourceViewer, const QString &APath)
{
  const QString caption = ALayer.Caption();
  TGIS_LayerProjectHelper::voxCopyLayerFormattingFrom(ALayer, &ASourceViewer);
  ALayer.SetCaption(caption);

  TGIS_IniProject *project = ALayer.ProjectFile();
  TStringList lines;
  lines.SetText(TGIS_LayerProjectHelper::voxProjectAsString(ALayer, false));
  project->IniObj()->SetStrings(lines);
  project->SetLayer(nullptr);
  project->WriteBoolean(voxKeyVirtualProjectLayer, true, false);
  project->WriteString(voxKeyOriginalPath, APath, QString());
}

// A project file's layers copied into a project layer built in memory. No value when the file gave
// no layer (it is then no project); otherwise the result, the built layer withdrawn again when a
// child stopped it.
std::optional<int> expandProjectFile(TAddingRun &ARun, TGIS_LayerProject *AProjectLayer,
                                     TGIS_LayerAbstract *ASourceLayer, const QString &APath)
{
  const QString spelling = addingChainSpelling(APath);
  if (ARun.ProjectChain.contains(spelling))
    throw Exception(QStringLiteral("The project file contains itself."));
  const TAddingChainLink link(ARun.ProjectChain, spelling);

  TGIS_ViewerBmp source;
  source.Open(APath);
  if (source.Items().empty())
    return std::nullopt;

  std::unique_ptr<TGIS_LayerAbstract> created = createInMemoryProjectLayer(ARun);
  auto *built = static_cast<TGIS_LayerProject *>(created.get());
  built->SetCaption(ASourceLayer ? ASourceLayer->Caption() : APath);
  built->SetCS(ASourceLayer ? ASourceLayer->CS() : source.CS());
  // Adding raises (and frees the layer) when it fails.
  if (AProjectLayer)
    AProjectLayer->Add(std::move(created));
  else
    ARun.Viewer.Add(std::move(created));

  const bool counted = !AProjectLayer;
  if (counted)
    countAddedLayer(ARun, built);
  const auto withdraw = [&] {
    if (counted)
      uncountAddedLayer(ARun, built);
    withdrawAddedLayer(ARun, AProjectLayer, built);
  };
  try {
    for (const auto &child : source.Items()) {
      const int result = addAndProcess(ARun, built, child.get(), child->PathWithDriver());
      if (!continuesAfterChild(ARun, result)) {
        withdraw();
        return result;
      }
    }
    completeInMemoryProjectLayer(*built, source, APath);
  } catch (...) {
    withdraw();
    throw;
  }
  return mrYes;
}

// One layer that is no project file: its system, name, place in the map and formatting.
int addSingleLayer(TAddingRun &ARun, TGIS_LayerProject *AProjectLayer, TGIS_LayerAbstract *ASourceLayer,
                   const QString &APath, std::unique_ptr<TGIS_LayerAbstract> ALayer)
{
  TGIS_LayerAbstract *const layer = ALayer.get();
  bool added = false;
  try {
    if (!TGIS_LayerAbstractHelper::voxIsProjectLayer(*layer)) {
      layer->Open();
      if (ASourceLayer)
        layer->SetCS(ASourceLayer->CS());
    }
    if (voxAskLayerCoordinateSystem(ARun.Viewer, *layer, GisExtractFileName(APath)) != mrOk)
      return mrCancel;
    if (ARun.GenerateNames) {
      layer->SetName(voxGeneratedLayerName(ARun.NamePrefix));
      layer->SetCaption(ASourceLayer ? ASourceLayer->Caption() : TGIS_LayerAbstractHelper::voxPathCaption(*layer));
    }

    if (AProjectLayer) {
      AProjectLayer->Add(std::move(ALayer));
      added = true;
    } else {
      added = voxAddLayerWithExtent(ARun.Viewer, ALayer, GisWholeWorldExtent(), GisWholeWorldExtent(), false, false,
                                    false);
    }
    if (!added)
      return mrNo;

    // A layer that keeps its formatting in a configuration file of its own keeps that.
    if (ASourceLayer && !(layer->UseConfig() && GisFileExists(layer->ConfigName())))
      TGIS_LayerAbstractHelper::voxCopyLayerFormattingFrom(*layer, ASourceLayer, false, true);
    layer->SetUseConfig(ARun.UseConfig);
    if (AProjectLayer)
      layer->SetCachedPaint(true);
    else
      countAddedLayer(ARun, layer);
    return mrYes;
  } catch (...) {
    // An adding that raised has freed the layer already; one that went through is taken back.
    if (!ALayer)
      withdrawAddedLayer(ARun, AProjectLayer, layer);
    throw;
  }
}

int addAndProcess(TAddingRun &ARun, TGIS_LayerProject *AProjectLayer, TGIS_LayerAbstract *ASourceLayer,
                  const QString &APath)
{
  const QString path = ASourceLayer ? ASourceLayer->PathWithDriver() : APath;
  try {
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QString(), path);
    if (!layer || TGIS_LayerAbstractHelper::voxIsProjectLayer(*layer)) {
      layer.reset();
      if (const std::optional<int> expanded = expandProjectFile(ARun, AProjectLayer, ASourceLayer, path))
        return *expanded;
      voxReportCantAddLayer(path, voxUnknownTypeSuffix(), ARun.WarningOnly);
      return mrNo;
    }
    return addSingleLayer(ARun, AProjectLayer, ASourceLayer, path, std::move(layer));
  } catch (const std::exception &e) {
    voxReportCantAddLayer(path, voxExceptionSuffix(e), ARun.WarningOnly);
    return mrNo;
  }
}

} // namespace

int AddAndProcessLayer(TGIS_Viewer &AViewer, TGIS_LayerProject *AProjectLayer, TGIS_LayerAbstract *ASourceLayer,
                       const QString &APath, int &ACounter, bool AWarningOnly, TvoxAddedLayers *AList,
                       bool AUseConfig, const QString &ANamePrefix, bool AGenerateNames)
{
  TAddingRun run{AViewer, ACounter, AWarningOnly, AList, AUseConfig, ANamePrefix, AGenerateNames, {}};
  return addAndProcess(run, AProjectLayer, ASourceLayer, APath);
}

} // namespace TGIS_ViewerHelper
