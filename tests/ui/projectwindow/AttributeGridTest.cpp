#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisDataSetModel.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "gis/vector/GisFieldInfo.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/DataSetTestLayers.h"
#include "tests/support/OgrInfoFixture.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxGridByData.h"
#include "ui/projectwindow/voxGridCsvExport.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include <string>
#include <utility>

// The attribute grid under the map: the legend's vector layer as a table, shown and hidden with the
// legend's selection and "Show data".

namespace {

const QString AttributeGridDataDir = QStringLiteral(CARTEVA_BIN_DIR "/../data/naturalearth/");

QStringList VisibleColumnNames(const QTableView *AGrid)
{
  QStringList names;
  const QHeaderView *header = AGrid->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical))
      names << AGrid->model()->headerData(logical, Qt::Horizontal).toString();
  }
  return names;
}

} // namespace

class AttributeGridTest : public ProjectWindowWorldTest
{
protected:
  TvoxProjectSettingsForm *OpenWorld() { return ProjectWindowWorldTest::OpenWorld(ProjectWindowWorldDocument(true)); }

  static TGIS_LayerAbstract *LayerNamed(TvoxProjectSettingsForm *AProject, const QString &AName)
  {
    for (const auto &layer : AProject->gvwMap->Items())
      if (layer->Name() == AName)
        return layer.get();
    return nullptr;
  }

  // Clicks the layer's row in the legend, as a reader does; without ASettle only the legend's queued
  // selection step runs (a fill in slices has just begun).
  static void ClickLegendRow(TvoxProjectSettingsForm *AProject, const QString &AName, bool ASettle = true)
  {
    TvoxGISControlLegend *legend = AProject->gclControlLegend;
    TGIS_LayerAbstract *layer = LayerNamed(AProject, AName);
    ASSERT_NE(layer, nullptr) << AName.toStdString();
    TvoxLegendNode *row = legend->FindLayerNode(layer);
    ASSERT_NE(row, nullptr) << AName.toStdString();
    legend->scrollToItem(row);
    QTest::mouseClick(legend->viewport(), Qt::LeftButton, Qt::NoModifier, legend->visualItemRect(row).center());
    if (ASettle)
      Settle();
    else
      QCoreApplication::processEvents();
  }

  static bool GridShown(TvoxProjectSettingsForm *AProject)
  {
    return AProject->lgLayerData->isVisible() && AProject->lsiMapDataSplitter->isVisible();
  }
};

// The sample's countries: 240 rows with the file's six columns and values as GDAL reads them; the
// borders: 46 rows. The internal columns are hidden, rows keyed by their uids, no cell editable.
TEST_F(AttributeGridTest, ClickingALayerInTheLegendShowsItsRowsUnderTheMap)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  EXPECT_FALSE(GridShown(project)) << "no grid before a layer is chosen";
  EXPECT_EQ(project->lcoMapData->orientation(), Qt::Vertical);
  EXPECT_EQ(project->lcoMapData->widget(1), project->lgLayerData);
  EXPECT_TRUE(project->actShowData->isChecked());

  ClickLegendRow(project, QStringLiteral("countries"));
  ASSERT_TRUE(GridShown(project));
  const QTableView *grid = project->grData;
  const QAbstractItemModel *model = grid->model();
  EXPECT_EQ(model->objectName(), QStringLiteral("dsGISDataSet"));
  ASSERT_EQ(model->rowCount(), 240);
  EXPECT_EQ(VisibleColumnNames(grid), QStringList({"iso_a2", "NAME", "FIPS_10_", "ISO_A3", "WB_A2", "WB_A3"}));
  EXPECT_EQ(project->dsGISDataSet->headerData(0, Qt::Horizontal).toString(), QStringLiteral("GIS_UID"));
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_GT(grid->columnWidth(project->gdseGISDataSet->FieldIndex(QStringLiteral("NAME"))), 0);

  const OgrInfoLayer info =
      ReadOgrInfoLayer(QStringLiteral(CARTEVA_TEST_FIXTURES "/naturalearth/countries.ogrinfo.txt"));
  ASSERT_EQ(int(info.features.size()), 240);
  const QStringList columns = VisibleColumnNames(grid);
  QStringList names;
  for (int row = 0; row < 240; ++row) {
    EXPECT_EQ(project->dsGISDataSet->RecordUid(row), row + 1) << "rows are keyed by GIS_UID";
    EXPECT_EQ(model->index(row, 0).data().toString(), QString::number(row + 1));
    for (const QString &column : columns) {
      const QModelIndex cell = model->index(row, project->gdseGISDataSet->FieldIndex(column));
      EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable);
      const QString expected = info.features[std::size_t(row)].values.at(column).second;
      EXPECT_EQ(cell.data().toString(), expected == u"(null)" ? QString() : expected)
          << row << " " << column.toStdString();
    }
    names << model->index(row, project->gdseGISDataSet->FieldIndex(QStringLiteral("NAME"))).data().toString();
  }
  EXPECT_TRUE(names.contains(QString::fromUtf8("Côte d'Ivoire")));
  EXPECT_TRUE(names.contains(QString::fromUtf8("Curaçao")));

  ClickLegendRow(project, QStringLiteral("disputed_borders"));
  ASSERT_TRUE(GridShown(project));
  EXPECT_EQ(grid->model()->rowCount(), 46);
  EXPECT_EQ(project->gdseGISDataSet->Layer()->Name(), QStringLiteral("disputed_borders"));
}

TEST_F(AttributeGridTest, ShowDataOffHidesTheGridAndOnShowsItAgain)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ClickLegendRow(project, QStringLiteral("countries"));
  ASSERT_TRUE(GridShown(project));
  EXPECT_TRUE(project->actShowData->isEnabled());

  project->actShowData->trigger();
  Settle();
  EXPECT_FALSE(project->actShowData->isChecked());
  EXPECT_FALSE(GridShown(project));
  EXPECT_FALSE(project->gdseGISDataSet->Active());
  EXPECT_EQ(project->grData->model()->rowCount(), 0);

  project->actShowData->trigger();
  Settle();
  EXPECT_TRUE(GridShown(project));
  EXPECT_EQ(project->grData->model()->rowCount(), 240);
}

// A vector layer without records and a layer that is not a vector layer both hide the grid.
TEST_F(AttributeGridTest, AnEmptyLayerOrOneThatIsNotVectorHidesTheGrid)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ClickLegendRow(project, QStringLiteral("countries"));
  ASSERT_TRUE(GridShown(project));

  auto empty = std::make_unique<CountingLayerForDataSetTests>(0);
  empty->SetName(QStringLiteral("empty"));
  project->gvwMap->Add(std::move(empty));
  const QString file = Folder.filePath(QStringLiteral("inner.dezed"));
  {
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QStringLiteral("[VarovEDE]\r\n[VarovEDE Layer1]\r\nName=inner countries\r\nPath=%1countries.shp\r\n")
                   .arg(AttributeGridDataDir)
                   .toUtf8());
  }
  auto inner = std::make_unique<TGIS_LayerProject>();
  inner->SetName(QStringLiteral("inner"));
  inner->SetPath(file);
  project->gvwMap->Add(std::move(inner));
  project->gvwMap->repaint();
  Settle();

  ClickLegendRow(project, QStringLiteral("empty"));
  EXPECT_FALSE(GridShown(project));
  EXPECT_FALSE(project->gdseGISDataSet->Active());

  ClickLegendRow(project, QStringLiteral("countries"));
  ASSERT_TRUE(GridShown(project));
  ClickLegendRow(project, QStringLiteral("inner"));
  EXPECT_EQ(project->gclControlLegend->GIS_Layer(), LayerNamed(project, QStringLiteral("inner")));
  EXPECT_FALSE(GridShown(project));
  EXPECT_FALSE(project->gdseGISDataSet->Active());
  EXPECT_FALSE(project->actShowData->isEnabled()) << "Show data needs a vector layer";
}

// A layer of 200,000 records: the first rows show at once, the rest arrives while the window runs, and
// a new legend selection or the layer's removal ends the fill.
TEST_F(AttributeGridTest, ALargeLayerFillsInSlicesThatAnotherSelectionOrTheLayersRemovalStops)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  std::vector<std::pair<int, int>> busy;
  project->OnBusy = [&](QObject *, int APos, int AEnd, const QString &AText, bool &) {
    EXPECT_EQ(AText, QStringLiteral("Loading data"));
    busy.emplace_back(APos, AEnd);
  };
  auto created = std::make_unique<CountingLayerForDataSetTests>(200000);
  created->SetName(QStringLiteral("large"));
  project->gvwMap->Add(std::move(created));
  project->gvwMap->repaint();
  Settle();

  ClickLegendRow(project, QStringLiteral("large"), false);
  ASSERT_TRUE(GridShown(project));
  EXPECT_TRUE(project->gdseGISDataSet->IsBusy());
  EXPECT_GT(project->grData->model()->rowCount(), 0);
  EXPECT_LT(project->grData->model()->rowCount(), 200000) << "the first rows show before the fill ends";
  ASSERT_FALSE(busy.empty());
  EXPECT_EQ(busy.front(), std::make_pair(0, -1));
  // The slices are measured in time, so how far the fill is when the grid first shows depends on the
  // machine's speed: the progress at uid 1000 comes while the window runs.
  const auto progressAt1000 = [&] { return std::find(busy.begin(), busy.end(), std::make_pair(50, 100)) != busy.end(); };
  QDeadlineTimer deadline(30000);
  while (!progressAt1000() && project->gdseGISDataSet->IsBusy() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(progressAt1000()) << "progress at uid 1000";
  ASSERT_TRUE(project->gdseGISDataSet->IsBusy()) << "the fill is still running";

  // Another layer chosen mid-fill ends it: the busy level closes and no progress follows.
  ClickLegendRow(project, QStringLiteral("countries"));
  EXPECT_FALSE(project->gdseGISDataSet->IsBusy());
  ASSERT_FALSE(busy.empty());
  const auto closed = std::find(busy.begin(), busy.end(), std::make_pair(-1, -1));
  ASSERT_NE(closed, busy.end());
  const std::size_t count = busy.size();
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(busy.size(), count);
  EXPECT_EQ(project->grData->model()->rowCount(), 240);

  // The layer removed mid-fill: the set closes first, the grid hides.
  ClickLegendRow(project, QStringLiteral("large"), false);
  ASSERT_TRUE(project->gdseGISDataSet->IsBusy());
  project->gvwMap->Delete(QStringLiteral("large"));
  EXPECT_FALSE(project->gdseGISDataSet->Active());
  EXPECT_FALSE(GridShown(project));
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();

  // The map closing ends a fill too.
  auto again = std::make_unique<CountingLayerForDataSetTests>(200000);
  again->SetName(QStringLiteral("large"));
  project->gvwMap->Add(std::move(again));
  project->gvwMap->repaint();
  Settle();
  ClickLegendRow(project, QStringLiteral("large"), false);
  ASSERT_TRUE(project->gdseGISDataSet->IsBusy());
  project->MapCloseWithoutActualizingProjectFile();
  EXPECT_FALSE(project->gdseGISDataSet->Active());
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
}

// Showing 200,000 records reads only the shapes of the rows shown and of the best fit.
TEST(AttributeGridModel, ScrollingToTheEndAndBackReadsOnlyTheRowsShown)
{
  CountingLayerForDataSetTests layer(200000);
  TGIS_DataSet set;
  set.Open(&layer, layer.Extent(), QStringLiteral("1 = 1"), nullptr, QString(), true, -1);
  ASSERT_EQ(set.RecordCount(), 200000);
  TGIS_DataSetModel model;
  model.SetDataSet(&set);
  QTableView view;
  view.resize(600, 400);
  view.setModel(&model);
  for (int column = 0; column < model.columnCount(); ++column)
    view.setColumnHidden(column, model.headerData(column, Qt::Horizontal).toString().startsWith(u"GIS_"));
  view.horizontalHeader()->setResizeContentsPrecision(50);
  view.resizeColumnsToContents();
  const int bestFitReads = layer.ShapeReads;
  EXPECT_LE(bestFitReads, 50);
  view.show();
  QCoreApplication::processEvents();
  view.repaint();
  const auto rowsShown = [&] {
    const int top = view.rowAt(0);
    const int bottom = view.rowAt(view.viewport()->height() - 1);
    return (bottom < 0 ? model.rowCount() - 1 : bottom) - top + 1;
  };
  int shown = rowsShown();
  view.scrollToBottom();
  view.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(view.rowAt(view.viewport()->height() - 1), 199999);
  shown += rowsShown();
  view.scrollToTop();
  view.repaint();
  QCoreApplication::processEvents();
  EXPECT_LE(layer.ShapeReads, shown + 50);
  EXPECT_GT(layer.ShapeReads, bestFitReads) << "the rows at the end were read when shown";
}

// Bad input shows without a crash: 300 fields, names differing only in letter case, a text of
// 100,000 characters, a shape that raises while its cell is drawn (one log line for the layer).
TEST(AttributeGridModel, WideLongAndUnreadableRecordsAreShown)
{
  CountingLayerForDataSetTests layer(100);
  for (int i = 0; i < 300; ++i)
    layer.AddFieldInternal(QStringLiteral("F%1").arg(i), gisFieldTypeString, 10, 0);
  auto twin = std::make_unique<TGIS_FieldInfo>();
  twin->SetName(QStringLiteral("name"));
  twin->SetNewName(QStringLiteral("name"));
  twin->SetSaved(true);
  layer.Fields().push_back(std::move(twin));
  layer.RaisingUid = 7;
  TGIS_DataSet set;
  set.Open(&layer, layer.Extent(), QString(), nullptr, QString(), true, -1);
  TGIS_DataSetModel model;
  model.SetDataSet(&set);
  EXPECT_EQ(model.columnCount(), 5 + 2 + 300 + 1);
  CapturedMessages log("carteva.gis");
  QTableView view;
  view.resize(800, 300);
  view.setModel(&model);
  view.horizontalHeader()->setResizeContentsPrecision(50);
  view.resizeColumnsToContents();
  view.show();
  view.scrollTo(model.index(6, 6));
  view.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(model.index(6, 5).data().toString(), QString()) << "the unreadable shape's cell is empty";
  EXPECT_EQ(model.index(7, 5).data().toString(), QStringLiteral("Record 8"));
  EXPECT_EQ(log.Messages().size(), 1);

  // A text of 100,000 characters is kept whole.
  TGIS_LayerVector memory;
  memory.AddField(QStringLiteral("TEXT"), gisFieldTypeString, 254, 0);
  TGIS_Shape *shape = memory.CreateShape(gisShapeTypePoint);
  shape->AddPoint(TGIS_Point{1, 1});
  shape->SetField(QStringLiteral("TEXT"), Variant(QString(100000, QLatin1Char('x'))));
  memory.RecalcExtent();
  TGIS_DataSet longSet;
  longSet.Open(&memory, GisWholeWorldExtent(), QString(), nullptr, QString(), true, -1);
  TGIS_DataSetModel longModel;
  longModel.SetDataSet(&longSet);
  QTableView longView;
  longView.setModel(&longModel);
  longView.resizeColumnsToContents();
  longView.show();
  longView.repaint();
  EXPECT_EQ(longModel.index(0, longSet.FieldIndex(QStringLiteral("TEXT"))).data().toString().size(), 100000);
}

// --- Acting on the map from the grid's rows ---

namespace {

// The grid's row whose NAME is AName; -1 when none.
int GridRowNamed(TvoxProjectSettingsForm *AProject, const QString &AName)
{
  const int column = AProject->gdseGISDataSet->FieldIndex(QStringLiteral("NAME"));
  for (int row = 0; row < AProject->dsGISDataSet->rowCount(); ++row)
    if (AProject->dsGISDataSet->index(row, column).data().toString() == AName)
      return row;
  return -1;
}

// Adds the rows to the grid's selection one after another, as Ctrl+clicks do.
void PickGridRows(TvoxProjectSettingsForm *AProject, const QList<int> &ARows)
{
  QItemSelectionModel *selection = AProject->grData->selectionModel();
  for (const int row : ARows)
    selection->select(AProject->dsGISDataSet->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The export read back by Python's csv module (tests/fixtures/projectwindow/read_grid_csv.py).
QJsonObject ReadCsvWithPython(const QString &APath)
{
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral(CARTEVA_TEST_FIXTURES "/projectwindow/read_grid_csv.py"), APath});
  EXPECT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QStringList CsvColumn(const QJsonObject &ACsv, const QString &AName)
{
  const QJsonArray rows = ACsv.value(u"rows").toArray();
  const int column = int(rows.at(0).toArray().toVariantList().indexOf(AName));
  QStringList values;
  for (qsizetype row = 1; row < rows.size(); ++row)
    values << rows.at(row).toArray().at(column).toString();
  return values;
}

} // namespace

TEST_F(AttributeGridTest, TheSixByDataButtonsSitUnderTheGridAndFollowTheUpdateRules)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  const QList<QAction *> byData = {project->actSelectByData, project->actCenterByData, project->actZoomToByData,
                                   project->actNoneByData,   project->actFlashByData,  project->actExportData};
  const QStringList buttons = {"bSelectByData", "bCenterByData", "bZoomToByData",
                               "bNoneByData",   "bFlashByData",  "bExportData"};
  for (int i = 0; i < byData.size(); ++i) {
    const auto *button = project->dxLayoutGroup3->findChild<QToolButton *>(buttons[i]);
    ASSERT_NE(button, nullptr) << buttons[i].toStdString();
    EXPECT_EQ(button->defaultAction(), byData[i]);
    EXPECT_FALSE(byData[i]->isEnabled()) << "no grid yet";
  }
  EXPECT_TRUE(project->lgLayerData->isAncestorOf(project->dxLayoutGroup3));
  EXPECT_TRUE(project->actNoneByData->isChecked()) << "Nothing at start";
  EXPECT_EQ(project->actZoomToByData->text(), QStringLiteral("Zoom to element(s)"));

  ClickLegendRow(project, QStringLiteral("countries"));
  for (QAction *action : byData)
    EXPECT_EQ(action->isEnabled(), action != project->actFlashByData) << action->objectName().toStdString();
  PickGridRows(project, {4});
  EXPECT_TRUE(project->actFlashByData->isEnabled()) << "a picked row lets the shapes flash";

  // One mode at a time; the last choice stays through a new legend selection.
  project->actZoomToByData->trigger();
  project->actCenterByData->trigger();
  EXPECT_TRUE(project->actCenterByData->isChecked());
  EXPECT_FALSE(project->actZoomToByData->isChecked());
  EXPECT_FALSE(project->actNoneByData->isChecked());
  ClickLegendRow(project, QStringLiteral("disputed_borders"));
  EXPECT_TRUE(project->actCenterByData->isChecked());

  project->actShowData->trigger();
  Settle();
  for (QAction *action : byData)
    EXPECT_FALSE(action->isEnabled()) << "Show data off: " << action->objectName().toStdString();
  project->actShowData->trigger();
  Settle();
  EXPECT_TRUE(project->actExportData->isEnabled());
}

// A legend layer that is not vector has no rows for the by-data actions: all six are disabled.
TEST_F(AttributeGridTest, ALegendLayerThatIsNotVectorDisablesTheByDataActions)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  std::unique_ptr<TGIS_LayerAbstract> picture =
      CreateLayerForPath(QStringLiteral("earth"), QStringLiteral(CARTEVA_BIN_DIR "/../data/earth/earth.jpg"));
  ASSERT_TRUE(picture);
  project->gvwMap->Add(std::move(picture));
  Settle();
  const QList<QAction *> byData = {project->actSelectByData, project->actCenterByData, project->actZoomToByData,
                                   project->actNoneByData,   project->actFlashByData,  project->actExportData};
  ClickLegendRow(project, QStringLiteral("countries"));
  PickGridRows(project, {4});
  for (QAction *action : byData)
    ASSERT_TRUE(action->isEnabled()) << "countries: " << action->objectName().toStdString();

  ClickLegendRow(project, QStringLiteral("earth"));
  for (QAction *action : byData)
    EXPECT_FALSE(action->isEnabled()) << "the picture: " << action->objectName().toStdString();
}

// Picked rows act on the map by the checked mode: Brazil selected, then the map zoomed to Chile; the
// legend's next selection deselects the rows' shapes.
TEST_F(AttributeGridTest, PickedRowsSelectOrZoomToTheirShapesByTheCheckedMode)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ClickLegendRow(project, QStringLiteral("countries"));
  auto *countries = static_cast<TGIS_LayerVector *>(LayerNamed(project, QStringLiteral("countries")));
  const int brazil = GridRowNamed(project, QStringLiteral("Brazil"));
  const int chile = GridRowNamed(project, QStringLiteral("Chile"));
  ASSERT_GE(brazil, 0);
  ASSERT_GE(chile, 0);
  const std::int32_t brazilUid = project->dsGISDataSet->RecordUid(brazil);

  const TGIS_Extent whole = project->gvwMap->VisibleExtent();
  PickGridRows(project, {brazil});
  EXPECT_FALSE(countries->GetShape(brazilUid)->IsSelected()) << "Nothing mode leaves the map alone";

  project->actSelectByData->trigger();
  EXPECT_TRUE(countries->GetShape(brazilUid)->IsSelected()) << "the mode's action re-runs the rows";
  EXPECT_TRUE(GisIsSameExtent(project->gvwMap->VisibleExtent(), whole));

  project->actZoomToByData->trigger();
  project->grData->selectRow(chile);
  const std::int32_t chileUid = project->dsGISDataSet->RecordUid(chile);
  EXPECT_FALSE(countries->GetShape(brazilUid)->IsSelected());
  EXPECT_TRUE(countries->GetShape(chileUid)->IsSelected());
  const TGIS_Extent chileExtent = countries->GetShape(chileUid)->Extent();
  const TGIS_Extent shown = project->gvwMap->VisibleExtent();
  EXPECT_TRUE(GisExtentContainsExtent(shown, chileExtent));
  const double chileHeight = chileExtent.YMax - chileExtent.YMin;
  EXPECT_NEAR(shown.YMax - shown.YMin, chileHeight / 0.8, chileHeight * 0.01) << "Chile is tall: a fifth more";

  ClickLegendRow(project, QStringLiteral("disputed_borders"));
  EXPECT_FALSE(countries->GetShape(chileUid)->IsSelected()) << "the legend's selection deselects the rows' shapes";
}

// Typing a name in the grid moves the pick letter by letter; the map follows the row the letters lead
// to once, when the typing pauses: a repaint after each letter would keep the window busy while the
// next letters come, and they would be lost.
TEST_F(AttributeGridTest, ATypedNameActsOnTheMapOnceTheTypingPauses)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ClickLegendRow(project, QStringLiteral("countries"));
  auto *countries = static_cast<TGIS_LayerVector *>(LayerNamed(project, QStringLiteral("countries")));
  const int chile = GridRowNamed(project, QStringLiteral("Chile"));
  ASSERT_GT(chile, 0);
  const std::int32_t chileUid = project->dsGISDataSet->RecordUid(chile);
  project->actSelectByData->trigger();
  const int name = project->gdseGISDataSet->FieldIndex(QStringLiteral("NAME"));
  project->grData->setCurrentIndex(project->dsGISDataSet->index(0, name));
  EXPECT_TRUE(countries->GetShape(project->dsGISDataSet->RecordUid(0))->IsSelected()) << "a click acts at once";
  // The window may still repaint for the click: each repaint records which pick the map shows.
  const std::int32_t firstUid = project->dsGISDataSet->RecordUid(0);
  int showingChile = 0;
  int showingAnotherPick = 0;
  project->gvwMap->OnAfterUpdate = [&](TGIS_Object *) {
    if (countries->GetShape(chileUid)->IsSelected())
      ++showingChile;
    else if (!countries->GetShape(firstUid)->IsSelected())
      ++showingAnotherPick;
  };

  QTest::keyClicks(project->grData, QStringLiteral("Chil"));
  EXPECT_EQ(project->grData->currentIndex().row(), chile);
  EXPECT_FALSE(countries->GetShape(chileUid)->IsSelected()) << "not while the letters come";
  // On a loaded machine a repaint may outlast a fixed wait: wait for the pick to reach the map.
  EXPECT_TRUE(QTest::qWaitFor([&] { return showingChile > 0; }, 20000));
  QTest::qWait(QApplication::keyboardInputInterval());
  EXPECT_FALSE(countries->GetShape(firstUid)->IsSelected());
  // The window may repaint again for its own reasons; it never showed the rows on the way.
  EXPECT_EQ(showingAnotherPick, 0) << "no repaint for the rows the first letters led to";
  project->gvwMap->OnAfterUpdate = nullptr;
}

TEST_F(AttributeGridTest, FlashGoesThroughThePickedRowsInSelectionOrder)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ClickLegendRow(project, QStringLiteral("countries"));
  std::vector<std::int32_t> flashed;
  const auto original = ByDataShapeFlasher();
  ByDataShapeFlasher() = [&](TGIS_Shape &AShape) { flashed.push_back(AShape.Uid()); };
  PickGridRows(project, {30, 5, 17});
  project->actFlashByData->trigger();
  ByDataShapeFlasher() = original;
  EXPECT_EQ(flashed, std::vector<std::int32_t>({31, 6, 18}));
}

// Three picked countries give a header and three rows that Python's csv reads back with the same
// names; without a pick every row is written.
TEST_F(AttributeGridTest, ExportWritesThePickedRowsOrAllAsUtf8Csv)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ClickLegendRow(project, QStringLiteral("countries"));
  const QString path = Folder.filePath(QStringLiteral("countries.csv"));
  QString title;
  project->sdExportToXLSFileDialog = [&](QWidget *, const QString &ATitle) {
    title = ATitle;
    return path;
  };
  const QStringList names = {QString::fromUtf8("Côte d'Ivoire"), QStringLiteral("Brazil"), QStringLiteral("Japan")};
  PickGridRows(project, {GridRowNamed(project, names[0]), GridRowNamed(project, names[1]),
                         GridRowNamed(project, names[2])});
  project->actExportData->trigger();
  EXPECT_EQ(title, QStringLiteral("Export data"));
  QJsonObject csv = ReadCsvWithPython(path);
  EXPECT_TRUE(csv.value(u"bom").toBool());
  EXPECT_TRUE(csv.value(u"crlf").toBool());
  const QJsonArray rows = csv.value(u"rows").toArray();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows.at(0).toArray().toVariantList(),
            QVariantList({"iso_a2", "NAME", "FIPS_10_", "ISO_A3", "WB_A2", "WB_A3"}));
  QStringList exported = CsvColumn(csv, QStringLiteral("NAME"));
  exported.sort();
  QStringList expected = names;
  expected.sort();
  EXPECT_EQ(exported, expected);

  project->grData->clearSelection();
  project->actExportData->trigger();
  csv = ReadCsvWithPython(path);
  EXPECT_EQ(csv.value(u"rows").toArray().size(), 241) << "no pick exports every row";

  // A file that cannot be written (a file stands where its folder belongs) is named in the box.
  ASSERT_TRUE(QFile(Folder.filePath(QStringLiteral("blocker"))).open(QIODevice::WriteOnly));
  const QString blocked = Folder.filePath(QStringLiteral("blocker/countries.csv"));
  project->sdExportToXLSFileDialog = [&](QWidget *, const QString &) { return blocked; };
  Boxes.Clear();
  project->actExportData->trigger();
  ASSERT_EQ(BoxTexts().size(), 1);
  EXPECT_TRUE(BoxTexts().front().startsWith(QStringLiteral("Can't export data to \"") + blocked + QStringLiteral("\": ")))
      << BoxTexts().front().toStdString();
}

// Texts a spreadsheet would split, run or break come back whole; numbers stay numbers; a path that
// cannot be written leaves no file and says why.
TEST(AttributeGridExport, AwkwardTextsComeBackWholeAndAFailedWriteLeavesNoFile)
{
  TGIS_LayerVector memory;
  memory.AddField(QStringLiteral("TEXT"), gisFieldTypeString, 254, 0);
  memory.AddField(QStringLiteral("VALUE"), gisFieldTypeFloat, 10, 3);
  const QStringList texts = {QStringLiteral("a,b"),     QStringLiteral("say \"hi\""), QStringLiteral("line\nbreak"),
                             QStringLiteral("=1+1"),    QStringLiteral("tab\there"),  QStringLiteral("-3"),
                             QString(100000, QLatin1Char('x'))};
  for (int i = 0; i < texts.size(); ++i) {
    TGIS_Shape *shape = memory.CreateShape(gisShapeTypePoint);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{double(i), 1});
    shape->SetField(QStringLiteral("TEXT"), Variant(texts[i]));
    shape->SetField(QStringLiteral("VALUE"), Variant(-2.5 * i));
  }
  memory.RecalcExtent();
  TGIS_DataSet set;
  set.Open(&memory, GisWholeWorldExtent(), QString(), nullptr, QString(), true, -1);
  ASSERT_EQ(set.RecordCount(), texts.size());
  TvoxGridCsvExport what;
  what.Fields = {set.FieldIndex(QStringLiteral("TEXT")), set.FieldIndex(QStringLiteral("VALUE"))};
  for (int record = 0; record < set.RecordCount(); ++record)
    what.Records.push_back(record);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("awkward.csv"));
  QString error;
  ASSERT_TRUE(WriteGridCsv(set, what, path, error)) << error.toStdString();
  const QJsonObject csv = ReadCsvWithPython(path);
  const QStringList expectedTexts = {QStringLiteral("a,b"),  QStringLiteral("say \"hi\""), QStringLiteral("line\nbreak"),
                                     QStringLiteral("'=1+1"), QStringLiteral("tab\there"), QStringLiteral("'-3"),
                                     QString(100000, QLatin1Char('x'))};
  EXPECT_EQ(CsvColumn(csv, QStringLiteral("TEXT")), expectedTexts);
  EXPECT_EQ(CsvColumn(csv, QStringLiteral("VALUE")),
            QStringList({"0", "-2.5", "-5", "-7.5", "-10", "-12.5", "-15"})) << "numbers are not defused";

  // A folder that cannot be made (a file stands in its place): the writer fails whoever runs the test.
  const QString blocker = folder.filePath(QStringLiteral("blocker"));
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString refused = blocker + QStringLiteral("/refused.csv");
  error.clear();
  EXPECT_FALSE(WriteGridCsv(set, what, refused, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(refused));
}

// "Flash element(s)" shows the picked shape on the window in red and in yellow by turns, for the
// rounds and pauses a flash takes, whichever canvas draws the map; then the map is drawn again.
TEST_F(AttributeGridTest, FlashElementsShowsThePickedShapeOnTheWindowInBothPhases)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ClickLegendRow(project, QStringLiteral("countries"));
  const int brazil = GridRowNamed(project, QStringLiteral("Brazil"));
  ASSERT_GE(brazil, 0);
  TGIS_ViewerWnd *map = project->gvwMap;
  const auto countOf = [](const QImage &AImage, QRgb AColour) {
    int count = 0;
    for (int y = 0; y < AImage.height(); ++y)
      for (int x = 0; x < AImage.width(); ++x)
        count += (AImage.pixel(x, y) & 0xFFFFFF) == (AColour & 0xFFFFFF);
    return count;
  };

  for (const TGIS_GdiType canvas : {gisGDI32, gisGDIPLUS}) {
    map->SetGDIType(canvas);
    map->Update();
    Settle();
    PickGridRows(project, {brazil});
    const int redBefore = countOf(map->Surface(), qRgb(255, 0, 0));
    const int yellowBefore = countOf(map->Surface(), qRgb(255, 255, 0));

    // How many red and yellow pixels the window shows at each of its paints while the flash runs.
    struct TShownPhases : QObject
    {
      std::function<void()> OnPaint;
      bool eventFilter(QObject *, QEvent *AEvent) override
      {
        if (AEvent->type() == QEvent::Paint)
          OnPaint();
        return false;
      }
    } shown;
    std::vector<std::pair<int, int>> phases;
    shown.OnPaint = [&] {
      phases.emplace_back(countOf(map->Surface(), qRgb(255, 0, 0)), countOf(map->Surface(), qRgb(255, 255, 0)));
    };
    std::int64_t now = 0;
    map->SetTickSource([&] { return now += 20; });
    map->installEventFilter(&shown);
    project->actFlashByData->trigger();
    map->removeEventFilter(&shown);
    map->SetTickSource(nullptr);

    // Four rounds, each a red and a yellow phase shown for 100 ms of the map's clock: a country's
    // fill, far more pixels than its outline.
    ASSERT_GE(phases.size(), 8u) << "canvas " << int(canvas);
    for (std::size_t i = 0; i < 8; ++i) {
      const bool red = i % 2 == 0;
      const int shownColour = red ? phases[i].first - redBefore : phases[i].second - yellowBefore;
      EXPECT_GT(shownColour, 2000) << "canvas " << int(canvas) << " phase " << i;
    }
    EXPECT_GE(now, 8 * 100);
    Settle();
    EXPECT_EQ(countOf(map->Surface(), qRgb(255, 255, 0)), yellowBefore) << "the map is drawn again after the flash";
  }
}

// Showing and hiding the grid under the map takes no width from the panels beside the map.
TEST_F(AttributeGridTest, TheSidePanelsKeepTheirWidthsWhileTheGridShowsAndHides)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  const auto widths = [project] {
    return std::pair{project->logChaptersTreeList->width(), project->logMapOrViewLayers->width()};
  };
  // The first time by a click in the legend, then by "Show data".
  MainForm->resize(1280, 800);
  Settle();
  auto before = widths();
  ClickLegendRow(project, QStringLiteral("countries"));
  ASSERT_TRUE(GridShown(project));
  EXPECT_EQ(widths(), before) << "grid shown by the legend";
  for (const QSize frame : {QSize(1280, 800), QSize(800, 560)}) {
    SCOPED_TRACE(std::to_string(frame.width()) + " x " + std::to_string(frame.height()));
    project->actShowData->trigger();
    MainForm->resize(frame);
    Settle();
    ASSERT_FALSE(GridShown(project));
    before = widths();
    for (const bool shown : {true, false, true}) {
      project->actShowData->trigger();
      Settle();
      ASSERT_EQ(GridShown(project), shown);
      EXPECT_EQ(widths(), before) << (shown ? "grid shown" : "grid hidden");
    }
  }
}

// In a small window the by-data buttons wrap rather than cut their captions: each button is as
// wide as its caption asks and lies wholly inside the grid's part of the window.
TEST_F(AttributeGridTest, EveryByDataButtonShowsItsWholeCaptionInASmallWindow)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  MainForm->resize(800, 560);
  Settle();
  ClickLegendRow(project, QStringLiteral("countries"));
  ASSERT_TRUE(GridShown(project));
  const QRect gridPart(project->lgLayerData->mapTo(project, QPoint(0, 0)), project->lgLayerData->size());
  const QList<QToolButton *> buttons = project->dxLayoutGroup3->findChildren<QToolButton *>();
  ASSERT_EQ(buttons.size(), 6);
  for (const QToolButton *button : buttons) {
    SCOPED_TRACE(button->text().toStdString());
    ASSERT_TRUE(button->isVisible());
    // The style's margins around a tool button's caption are in its size hint.
    EXPECT_GE(button->width(), button->sizeHint().width());
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->contentsRect().width());
    const QRect inWindow(button->mapTo(project, QPoint(0, 0)), button->size());
    EXPECT_TRUE(gridPart.contains(inWindow)) << "button at " << inWindow.x() << "," << inWindow.y() << " "
                                             << inWindow.width() << "x" << inWindow.height();
  }
}
