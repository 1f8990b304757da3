// The attribute grid's select mode over a large layer against plain drawing of the same picture.
//
// The 200,000-polygon shapefile of the attribute-grid benchmark is shown by the map control at
// 1920 x 1080 (offscreen) with the data set open over its layer. Ours: 10,000 rows (every
// twentieth) become the grid's selection: their uids are taken from the data set, the select mode
// clears the layer's selection and selects the rows' shapes, and the map repaints once; timed until
// that repaint has ended. The reference: the same 200,000 polygons, read once with OGR and turned
// into device points through the map's transform before anything is timed, drawn with QPainter on
// an image of the same size, then the 10,000 again in the selection colour.
//
// The sample's countries (240 rows, a few with thousands of vertices) all selected at once, as a
// reader selects every row of the grid, measure the same repaint on the program's own data.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "bench/NamedCellsShapefile.h"
#include "gis/render/GisCanvasShared.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisShapeDrawing.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxGridByData.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int SelectionMapWidth = 1920;
constexpr int SelectionMapHeight = 1080;
// Every this many rows one is selected: 10,000 of 200,000.
constexpr int SelectedRowStep = 20;

struct TGridSelectionScene
{
  TGridSelectionScene(const QString &AShapefile, int ARowStep)
  {
    map.SetBorderStyle(gisBorderNone);
    map.resize(SelectionMapWidth, SelectionMapHeight);
    map.show();
    auto owned = std::make_unique<TGIS_LayerSHP>();
    owned->SetPath(AShapefile);
    owned->Open();
    layer = static_cast<TGIS_LayerSHP *>(map.Add(std::move(owned)));
    map.FullExtent();
    map.OnAfterPaint = [this](TGIS_Object *) { ++Repaints; };
    QCoreApplication::processEvents();
    set.Open(layer, layer->Extent(), QStringLiteral("1 = 1"), nullptr, QString(), true, -1);
    for (int row = 0; row < set.RecordCount(); row += ARowStep)
      SelectedRows.push_back(row);
  }

  // The grid's selection change in select mode, up to the end of the map's repaint.
  int SelectRows()
  {
    std::vector<std::int32_t> uids;
    uids.reserve(SelectedRows.size());
    for (const int row : SelectedRows)
      uids.push_back(set.RecordUid(row));
    ApplyByDataSelection(map, *layer, uids, TvoxByDataMode::Select);
    QCoreApplication::processEvents();
    return int(map.Surface().pixel(SelectionMapWidth / 2, SelectionMapHeight / 2));
  }

  TGIS_ViewerWnd map;
  TGIS_LayerSHP *layer = nullptr;
  TGIS_DataSet set;
  std::vector<int> SelectedRows;
  int Repaints = 0;
};

// The same polygons in device points, all of them and the selected ones again in the selection colour.
struct TGridSelectionReference
{
  TGridSelectionReference(const TGIS_DrawTransform &ATransform, const std::vector<int> &ASelectedRows,
                          const QColor &ASelection)
    : image(SelectionMapWidth, SelectionMapHeight, QImage::Format_RGB32), selection(ASelection)
  {
    GDALDatasetH dataset = GDALOpenEx(NamedCellsShapefile().toLocal8Bit().constData(),
                                      GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    OGRLayerH source = GDALDatasetGetLayer(dataset, 0);
    OGR_L_ResetReading(source);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(source)) {
      QPolygon polygon;
      OGRGeometryH ring = OGR_G_GetGeometryRef(OGR_F_GetGeometryRef(feature), 0);
      for (int vertex = 0; vertex < OGR_G_GetPointCount(ring); ++vertex) {
        const TPoint pt = ATransform.ToDevice(OGR_G_GetX(ring, vertex), OGR_G_GetY(ring, vertex));
        polygon << QPoint(pt.X, pt.Y);
      }
      polygons.push_back(std::move(polygon));
      OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    for (const int row : ASelectedRows)
      selected.push_back(row);
  }

  int Paint()
  {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(QColor(255, 255, 192));
    for (const QPolygon &polygon : polygons)
      painter.drawPolygon(polygon);
    painter.setPen(selection);
    painter.setBrush(selection);
    for (const int row : selected)
      painter.drawPolygon(polygons[std::size_t(row)]);
    painter.end();
    return int(image.pixel(SelectionMapWidth / 2, SelectionMapHeight / 2));
  }

  QImage image;
  QColor selection;
  std::vector<QPolygon> polygons;
  std::vector<int> selected;
};

void GridSelection_SelectModeRepaint(benchmark::State &state)
{
  EnsureApplication();
  TGridSelectionScene scene(NamedCellsShapefile(), SelectedRowStep);
  TGridSelectionReference reference(TGIS_DrawTransform::FromViewer(scene.map), scene.SelectedRows,
                                    GisQtColorOf(scene.map.SelectionColor()));
  // The first selection fills the caches both ways; each measured one repaints the whole map.
  scene.SelectRows();
  reference.Paint();
  const int repaintsBefore = scene.Repaints;
  const int keptBefore = scene.map.SelectionRepaintsOverKeptLayers();
  AgainstReference(state, NamedCellsPolygonCount, [&] { return scene.SelectRows(); }, [&] { return reference.Paint(); });
  state.counters["repaints_per_change"] = double(scene.Repaints - repaintsBefore) / double(state.iterations());
  // The repaints that laid the kept picture of the layers back and gathered only the selection.
  state.counters["over_kept_layers"] =
      double(scene.map.SelectionRepaintsOverKeptLayers() - keptBefore) / double(state.iterations());
  state.counters["selected_rows"] = double(scene.SelectedRows.size());
}
BENCHMARK(GridSelection_SelectModeRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(MinTimeOrOnce<2>);

void GridSelection_SampleCountriesSelectAll(benchmark::State &state)
{
  EnsureApplication();
  TGridSelectionScene scene(QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp"), 1);
  scene.SelectRows();
  const int repaintsBefore = scene.Repaints;
  const int keptBefore = scene.map.SelectionRepaintsOverKeptLayers();
  for (auto _ : state)
    benchmark::DoNotOptimize(scene.SelectRows());
  state.counters["repaints_per_change"] = double(scene.Repaints - repaintsBefore) / double(state.iterations());
  state.counters["over_kept_layers"] =
      double(scene.map.SelectionRepaintsOverKeptLayers() - keptBefore) / double(state.iterations());
  state.counters["selected_rows"] = double(scene.SelectedRows.size());
}
BENCHMARK(GridSelection_SampleCountriesSelectAll)->Unit(benchmark::kMillisecond)->Apply(MinTimeOrOnce<2>);

} // namespace
