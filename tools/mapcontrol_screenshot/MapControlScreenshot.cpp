// Shows the map control with the sample countries read from their shapefile, performs a zoom box
// with the mouse and saves the screen with ImageMagick's "import -window root" (run it under
// xvfb-run). A layer path (a shapefile, a .divez connector) may follow the picture's name, or the
// word "sql": the countries are then first copied into the native SQL tables of an SQLite file in
// a temporary folder, and the map shows that copy through an embedded connector:
//
//   xvfb-run -s "-screen 0 800x600x24" build/tools/mapcontrol_screenshot shot.png [countries.shp | sql]
//
// With --lines-and-charts it shows South Asia instead: the countries with their names, the
// disputed borders named along their lines, and small pie charts on a few countries:
//
//   xvfb-run -s "-screen 0 800x600x24" build/tools/mapcontrol_screenshot --lines-and-charts shot.png
//
// With "cgm-symbols" in place of the shapefile it shows instead points marked with the CGM drawings
// of tests/fixtures/cgm at two sizes and turned by 30 degrees, without the zoom box.

#include "gis/core/GisColors.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/StringList.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

void SendMouse(QWidget *_target, QEvent::Type _type, QPoint _pt, Qt::MouseButtons _buttons)
{
  const Qt::MouseButton button = _type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(_type, QPointF(_pt), _target->mapToGlobal(QPointF(_pt)), button, _buttons, Qt::NoModifier);
  QApplication::sendEvent(_target, &event);
  QApplication::processEvents();
}

// A layer of points in a row marked with the symbol file at a size in pixels and a rotation.
std::unique_ptr<TGIS_LayerVector> CgmMarkerLayer(const char *_file, int _y, int _size, double _degrees)
{
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetName(QString::fromLatin1(_file));
  for (int x = 0; x < 3; ++x) {
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypePoint);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{100.0 * x, double(_y)});
  }
  layer->RecalcExtent();
  TGIS_ParamsMarker *marker = layer->Params()->Marker();
  marker->SetSymbol(GlobalSymbolList()->Prepare(QStringLiteral(CARTEVA_SOURCE_DIR "/tests/fixtures/cgm/") +
                                                QString::fromLatin1(_file)));
  marker->SetSize(-_size);
  marker->SetSymbolRotate(_degrees * 3.14159265358979 / 180);
  marker->SetColor(GIS_RENDER_COLOR);
  marker->SetOutlineColor(GIS_RENDER_COLOR);
  return layer;
}

void Pause(int _ms)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < _ms)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

int SaveScreen(const QString &output, const TGIS_ViewerWnd &map)
{
  const int result = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
  std::printf("zoom %.4f, saved %s (import exit %d)\n", map.Zoom(), qPrintable(output), result);
  return result == 0 ? 0 : 1;
}

std::unique_ptr<TGIS_LayerAbstract> OpenSampleLayer(const char *name)
{
  return CreateLayerForPath(QString::fromLatin1(name),
                            QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/") + QLatin1String(name) +
                                QStringLiteral(".shp"));
}

// Style lines of the countries: names in the middle; with charts, only a few countries, each
// with a pie of four values in the chart colours and no name (the other layer names it).
TStringList LinesAndChartsCountryStyle(bool charts)
{
  TStringList lines;
  for (const char *line : {"Area.Color=$A0C87F", "Area.OutlineColor=$404040", "Label.Field=NAME",
                           "Label.Position=MIDDLECENTER", "Label.Font.Size=8", "Label.Pattern=CLEAR",
                           "Label.Color=$FFFFFF"})
    lines.Add(QString::fromLatin1(line));
  if (charts)
    for (const char *line :
         {"Query=ISO_A3 = 'IND' OR ISO_A3 = 'CHN' OR ISO_A3 = 'PAK' OR ISO_A3 = 'AFG' OR ISO_A3 = 'MMR'",
          "Label.Visible=NO", "Chart.Style=PIE", "Chart.Size=-34", "Chart.Values=0:0:4:3:2:1"})
      lines.Add(QString::fromLatin1(line));
  return lines;
}

int ShowLinesAndCharts(const QString &output)
{
  QWidget window;
  window.setWindowTitle(QStringLiteral("Map control"));
  auto *layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Disputed borders named along their lines; pies on five countries")));
  auto *map = new TGIS_ViewerWnd(&window);
  map->setMinimumSize(720, 500);
  layout->addWidget(map);

  RegisterBuiltinLayerKinds();
  std::unique_ptr<TGIS_LayerAbstract> countries = OpenSampleLayer("countries");
  std::unique_ptr<TGIS_LayerAbstract> charted = OpenSampleLayer("countries");
  std::unique_ptr<TGIS_LayerAbstract> borders = OpenSampleLayer("disputed_borders");
  auto *countryLayer = dynamic_cast<TGIS_LayerVector *>(countries.get());
  auto *chartLayer = dynamic_cast<TGIS_LayerVector *>(charted.get());
  auto *borderLayer = dynamic_cast<TGIS_LayerVector *>(borders.get());
  if (!countryLayer || !chartLayer || !borderLayer) {
    std::fprintf(stderr, "the sample shapefiles did not open\n");
    return 1;
  }
  countryLayer->ParamsList()->LoadFromStrings(LinesAndChartsCountryStyle(false));
  chartLayer->SetName(QStringLiteral("charted"));
  chartLayer->ParamsList()->LoadFromStrings(LinesAndChartsCountryStyle(true));
  TGIS_ParamsSectionVector &line = *borderLayer->Params();
  line.Line()->SetColor(TColor(0x0000C0));
  line.Line()->SetWidth(-2);
  TGIS_ParamsLabel &labels = *line.Labels();
  labels.SetField(QStringLiteral("name"));
  labels.SetAlignment(gisLabelAlignmentFollow);
  // The borders come in many short parts: the needed chord may shrink below the text.
  labels.SetPosition(TGIS_LabelPositions(gisLabelPositionUpCenter) | gisLabelPositionFlow);
  labels.SetDuplicates(false);
  labels.SetPattern(bsClear);
  labels.SetColor(TColor(0xFFFFFF));
  TFont font = labels.Font();
  font.SetColor(TColor(0x000080));
  labels.SetFont(font);
  map->Add(std::move(countries));
  map->Add(std::move(charted));
  map->Add(std::move(borders));
  map->RecalcExtent();
  window.move(20, 20);
  window.show();
  Pause(300);
  map->SetVisibleExtent(TGIS_Extent{58, 4, 102, 42});
  Pause(1500);
  return SaveScreen(output, *map);
}

// Gives the writing helpers of the layer to the copy below.
class TScreenshotSqlCopy : public TGIS_LayerSqlSqlite
{
public:
  using TGIS_LayerSqlSqlite::FormatSql;
};

// Copies the shapes and names of the vector layer into the native SQL tables of the database
// and returns the embedded connector of the copy.
QString CopyIntoSqlite(TGIS_LayerVector &_source, const QString &_database)
{
  const QString connector = QStringLiteral("Storage=Native\\nLayer=countries\\nDialect=SQLITE\\nSqlite=") + _database;
  TScreenshotSqlCopy copy;
  copy.SetPath(QString(connector).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
  copy.ReadSqlParameters();
  copy.CreateLayerMasterTable();
  copy.SetCS(_source.CS());
  copy.CreateLayerTables(_source.Extent(), gisShapeTypePolygon, gisDimensionXY);
  TGIS_DbAbstract *db = copy.Engine();
  db->sqlExec(copy.FormatSql(QStringLiteral("ALTER TABLE %s ADD NAME VARCHAR(64)"),
                             {TGIS_SqlArg::AsName(copy.TableFeatures())}),
              {});
  const QString insertGeo = copy.FormatSql(QStringLiteral("INSERT INTO %s VALUES (?,?,?,?,?,?,?)"),
                                           {TGIS_SqlArg::AsName(copy.TableGeometry())});
  const QString insertFea =
      copy.FormatSql(QStringLiteral("INSERT INTO %s VALUES (?,?)"), {TGIS_SqlArg::AsName(copy.TableFeatures())});
  db->sqlExec(QStringLiteral("BEGIN"), {});
  for (TGIS_Shape *shape : _source.Loop()) {
    QByteArray bytes;
    shape->ExportToVAR(bytes);
    const TGIS_Extent box = shape->Extent();
    db->sqlExec(insertGeo, {Variant(shape->Uid()), Variant(box.XMin), Variant(box.XMax), Variant(box.YMin),
                            Variant(box.YMax),
                            Variant(TGIS_LayerSqlAbstract::ShapeTypeCode(shape->ShapeType(), gisDimensionXY)),
                            Variant::FromBytes(bytes)});
    db->sqlExec(insertFea, {Variant(shape->Uid()), Variant(shape->GetField(QStringLiteral("NAME")).AsString())});
  }
  db->sqlExec(QStringLiteral("COMMIT"), {});
  copy.BuildIndexTable();
  copy.CloseConnection();
  return connector + QStringLiteral("\\n.divez");
}

} // namespace

int main(int argc, char **argv)
{
  QApplication application(argc, argv);
  if (argc > 2 && QLatin1String(argv[1]) == QLatin1String("--lines-and-charts"))
    return ShowLinesAndCharts(QString::fromLocal8Bit(argv[2]));
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mapcontrol.png");

  QWidget window;
  window.setWindowTitle(QStringLiteral("Map control"));
  auto *layout = new QVBoxLayout(&window);
  const bool cgmSymbols = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("cgm-symbols");
  layout->addWidget(new QLabel(cgmSymbols ? QStringLiteral("CGM markers: 60 pixels, 60 pixels, 120 pixels turned by 30 degrees")
                                          : QStringLiteral("A zoom box from (120, 80) to (420, 300)")));
  auto *map = new TGIS_ViewerWnd(&window);
  map->setMinimumSize(640, 420);
  layout->addWidget(map);

  RegisterBuiltinLayerKinds();
  if (cgmSymbols) {
    map->Add(CgmMarkerLayer("shapes_binary.cgm", 200, 60, 0));
    map->Add(CgmMarkerLayer("graph_clear.cgm", 100, 60, 0));
    map->Add(CgmMarkerLayer("shapes_clear.cgm", 0, 120, 30));
    map->RecalcExtent();
    window.move(40, 40);
    window.show();
    Pause(300);
    map->FullExtent();
    map->SetZoom(map->Zoom() * 0.6);
    Pause(1000);
    const int saved = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
    std::printf("saved %s (import exit %d)\n", qPrintable(output), saved);
    return saved == 0 ? 0 : 1;
  }
  const QString countriesShp = QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp");
  QString shapefile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : countriesShp;
  QTemporaryDir sqlFolder;
  if (shapefile == QLatin1String("sql")) {
    // The engine the build puts into the bin folder beside this program.
    GisSqliteLibraryName() = QCoreApplication::applicationDirPath() + QStringLiteral("/bin/voxDB.so");
    std::unique_ptr<TGIS_LayerAbstract> source = CreateLayerForPath(QStringLiteral("countries"), countriesShp);
    source->Open();
    shapefile = CopyIntoSqlite(dynamic_cast<TGIS_LayerVector &>(*source),
                               sqlFolder.filePath(QStringLiteral("countries.sqlite")));
    window.setWindowTitle(QStringLiteral("Map control: countries from SQL tables"));
  }
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(QStringLiteral("countries"), shapefile);
  auto *countries = dynamic_cast<TGIS_LayerVector *>(made.get());
  if (!countries) {
    std::fprintf(stderr, "not a vector layer: %s\n", qPrintable(shapefile));
    return 1;
  }
  countries->Params()->Area()->SetColor(TColor(0x7FC8A0));
  countries->Params()->Area()->SetOutlineColor(TColor(0x404040));
  map->Add(std::move(made));
  map->RecalcExtent();
  window.move(40, 40);
  window.show();
  Pause(300);
  map->FullExtent();
  Pause(300);

  map->SetMode(gisZoom);
  SendMouse(map, QEvent::MouseButtonPress, {120, 80}, Qt::LeftButton);
  for (int step = 1; step <= 10; ++step)
    SendMouse(map, QEvent::MouseMove, {120 + 30 * step, 80 + 22 * step}, Qt::LeftButton);
  SendMouse(map, QEvent::MouseButtonRelease, {420, 300}, Qt::NoButton);
  Pause(1000);

  return SaveScreen(output, *map);
}
