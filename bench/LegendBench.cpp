// The legend over 500 layers: a full rebuild of its tree and a refresh of its rows after a zoom,
// each against building as many plain tree items in a plain tree widget in the same run; and the
// rebuild that keeps half the rows collapsed and ten selected against the same rebuild of a legend
// whose reader changed nothing.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"

#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "ui/legend/voxGISControlLegend.h"

#include <QObject>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int LegendBenchLayers = 500;

class TLegendBenchLayer : public TGIS_LayerAbstract
{
public:
  explicit TLegendBenchLayer(const QString &_name)
  {
    SetName(_name);
    SetCaption(_name);
    ParamsList()->SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  }
  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    SetExtent(TGIS_Extent{0, 0, 100, 100});
  }
  void RevertAll() override {}
  void Paint() override {}
  bool Draw() override { return false; }
};

class TLegendBenchViewer : public TGIS_Viewer
{
public:
  TLegendBenchViewer()
  {
    FProjectName = QStringLiteral("bench.dezed");
    for (int i = 0; i < LegendBenchLayers; ++i)
      Add(std::make_unique<TLegendBenchLayer>(QStringLiteral("Layer %1").arg(i)));
  }
  int32_t ControlClientWidth() const override { return 800; }
  int32_t ControlClientHeight() const override { return 600; }
};

// As many rows as the legend makes, in a plain tree widget of as many columns.
int BuildPlainTreeItems(QTreeWidget &ATree)
{
  ATree.clear();
  for (int i = 0; i < LegendBenchLayers; ++i) {
    auto *item = new QTreeWidgetItem;
    ATree.insertTopLevelItem(0, item);
    item->setText(0, QStringLiteral("Layer %1").arg(i));
    item->setCheckState(0, Qt::Checked);
  }
  return ATree.topLevelItemCount();
}

// Widgets need the application first.
struct LegendBenchApplication
{
  LegendBenchApplication() { EnsureApplication(); }
};

struct LegendBenchSetUp : LegendBenchApplication
{
  LegendBenchSetUp()
  {
    Legend = new TvoxGISControlLegend(&Owner);
    Legend->CreateWnd();
    Legend->SetGIS_Viewer(&Viewer);
    Plain.setColumnCount(8);
    Viewer.SetZoom(1.0);
    Legend->ActualizeFromViewer();
  }
  ~LegendBenchSetUp() { delete Legend; }

  QObject Owner;
  TLegendBenchViewer Viewer;
  TvoxGISControlLegend *Legend = nullptr;
  QTreeWidget Plain;
};

void BM_LegendRebuild500Layers(benchmark::State &state)
{
  LegendBenchSetUp setUp;
  AgainstReference(
      state, LegendBenchLayers,
      [&] {
        setUp.Legend->ActualizeControlLegend();
        return setUp.Legend->topLevelItemCount();
      },
      [&] { return BuildPlainTreeItems(setUp.Plain); });
}
BENCHMARK(BM_LegendRebuild500Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LegendRefreshAfterZoom500Layers(benchmark::State &state)
{
  LegendBenchSetUp setUp;
  const int rebuilds = setUp.Legend->RebuildCount();
  double zoom = 1.0;
  AgainstReference(
      state, LegendBenchLayers,
      [&] {
        // Another zoom, the same layers: the rows are refreshed in place.
        zoom = zoom == 1.0 ? 2.0 : 1.0;
        setUp.Viewer.SetZoom(zoom);
        setUp.Legend->ActualizeFromViewer();
        return setUp.Legend->topLevelItemCount();
      },
      [&] { return BuildPlainTreeItems(setUp.Plain); });
  if (setUp.Legend->RebuildCount() != rebuilds)
    state.SkipWithError("a zoom rebuilt the legend");
}
BENCHMARK(BM_LegendRefreshAfterZoom500Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

// Half the layer rows collapsed and ten rows selected (several may be), kept across every rebuild.
struct LegendBenchKeptStates : LegendBenchSetUp
{
  LegendBenchKeptStates()
  {
    TvoxTreeListOptionsGISValues options = Legend->OptionsGIS().Values();
    options.AllowSelectMultipleLayers = true;
    Legend->SetOptionsGIS(options);
    for (std::size_t i = 0; i < Viewer.Items().size(); i += 2)
      Viewer.Items()[i]->SetCollapsed(true);
    Legend->ActualizeControlLegend();
    for (std::size_t i = 0; i < 10; ++i)
      Legend->SetGIS_Layer(Viewer.Items()[i * 7].get());
  }
  int Rebuild()
  {
    Legend->ActualizeControlLegend();
    return Legend->SelectedLayerCount();
  }
};

void BM_LegendRebuild500LayersKeepingStates(benchmark::State &state)
{
  LegendBenchKeptStates kept;
  LegendBenchSetUp plain;
  AgainstReference(
      state, LegendBenchLayers, [&] { return kept.Rebuild(); },
      [&] {
        plain.Legend->ActualizeControlLegend();
        return plain.Legend->topLevelItemCount();
      });
  if (kept.Legend->SelectedLayerCount() != 10)
    state.SkipWithError("the selection was not kept");
}
BENCHMARK(BM_LegendRebuild500LayersKeepingStates)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
