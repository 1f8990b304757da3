// The attribute grid over a large layer against a table filled in advance.
//
// At start GDAL writes a shapefile of 200,000 polygons with an integer and two text fields. Ours: the
// data set opened over our shapefile layer (the uids gathered), its table model set on an offscreen
// QTableView of 1280 x 800, the columns best-fitted over 50 records, the view scrolled to the end and
// one viewport painted. The reference: a QStandardItemModel filled with the same 200,000 rows read in
// one OGR cursor pass, then the same view steps. Both layers are opened once, before anything is timed.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "bench/NamedCellsShapefile.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisDataSetModel.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The grid's steps on a view of the model: best fit, scroll to the end, one painted viewport. The
// painted image's first pixel keeps the work alive.
int ShowInGrid(QAbstractItemModel &AModel, const std::function<bool(int)> &AHidden)
{
  QTableView view;
  view.resize(1280, 800);
  view.setModel(&AModel);
  for (int column = 0; column < AModel.columnCount(); ++column)
    view.setColumnHidden(column, AHidden(column));
  view.horizontalHeader()->setResizeContentsPrecision(50);
  view.resizeColumnsToContents();
  view.show();
  view.scrollToBottom();
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  view.render(&painter);
  painter.end();
  return int(image.pixel(640, 400)) + AModel.rowCount();
}

int OursGrid(TGIS_LayerSHP &ALayer)
{
  TGIS_DataSet set;
  set.Open(&ALayer, ALayer.Extent(), QStringLiteral("1 = 1"), nullptr, QString(), true, -1);
  TGIS_DataSetModel model;
  model.SetDataSet(&set);
  return ShowInGrid(model, [&](int AColumn) { return set.FieldDefs()[std::size_t(AColumn)].Name.startsWith(u"GIS_"); });
}

int ReferenceGrid(OGRLayerH ALayer)
{
  QStandardItemModel model(0, 3);
  model.setHorizontalHeaderLabels({QStringLiteral("VALUE"), QStringLiteral("NAME"), QStringLiteral("CODE")});
  OGR_L_ResetReading(ALayer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(ALayer)) {
    QList<QStandardItem *> row;
    row << new QStandardItem(QString::number(OGR_F_GetFieldAsInteger(feature, 0)))
        << new QStandardItem(QString::fromUtf8(OGR_F_GetFieldAsString(feature, 1)))
        << new QStandardItem(QString::fromUtf8(OGR_F_GetFieldAsString(feature, 2)));
    model.appendRow(row);
    OGR_F_Destroy(feature);
  }
  return ShowInGrid(model, [](int) { return false; });
}

void AttributeGrid_OpenBestFitScrollPaint(benchmark::State &state)
{
  EnsureApplication();
  const QString path = NamedCellsShapefile();
  TGIS_LayerSHP ours;
  ours.SetPath(path);
  ours.Open();
  GDALDatasetH dataset = GDALOpenEx(path.toLocal8Bit().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                    nullptr, nullptr);
  OGRLayerH reference = GDALDatasetGetLayer(dataset, 0);
  AgainstReference(state, NamedCellsPolygonCount, [&] { return OursGrid(ours); }, [&] { return ReferenceGrid(reference); });
  GDALClose(dataset);
}
BENCHMARK(AttributeGrid_OpenBestFitScrollPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(MinTimeOrOnce<2>);

} // namespace
