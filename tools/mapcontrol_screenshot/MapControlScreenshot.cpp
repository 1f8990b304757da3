// Shows the map control with the sample countries read from their shapefile, performs a zoom box
// with the mouse and saves the screen with ImageMagick's "import -window root" (run it under
// xvfb-run). A layer path (a shapefile, a .divez connector) may follow the picture's name, or the
// word "sql": the countries are then first copied into the native SQL tables of an SQLite file in
// a temporary folder, and the map shows that copy through an embedded connector:
//
//   xvfb-run -s "-screen 0 800x600x24" build/mapcontrol_screenshot shot.png [countries.shp | sql]

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/sources/GisDbSqliteLibrary.h"
#include "gis/sources/GisLayerSqlSqlite.h"
#include "gis/sources/GisSqlFormat.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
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

void Pause(int _ms)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < _ms)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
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
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mapcontrol.png");

  QWidget window;
  window.setWindowTitle(QStringLiteral("Map control"));
  auto *layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("A zoom box from (120, 80) to (420, 300)")));
  auto *map = new TGIS_ViewerWnd(&window);
  map->setMinimumSize(640, 420);
  layout->addWidget(map);

  RegisterBuiltinLayerKinds();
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

  const int result = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
  std::printf("zoom %.4f, saved %s (import exit %d)\n", map->Zoom(), qPrintable(output), result);
  return result == 0 ? 0 : 1;
}
