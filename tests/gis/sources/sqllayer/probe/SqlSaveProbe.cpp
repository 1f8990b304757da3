// One of several programs saving new shapes into one SQL layer at once: opens the layer of the
// connector given as the second argument with the SQLite engine library of the first, adds as many
// squares as the third argument says, saving after every fifth, and prints the uid of each on a
// line of its own. Ends with 1 and the error on the error stream when a save failed, after a line
// "unsaved" with the number of shapes the layer still holds in memory and whether it is modified.
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  if (argc < 4)
    return 2;
  GisSqliteLibraryName() = QString::fromLocal8Bit(argv[1]);
  TGIS_LayerSqlSqlite layer;
  try {
    layer.SetPath(QString::fromLocal8Bit(argv[2]));
    layer.Open();
    const int count = QByteArray(argv[3]).toInt();
    const QString name = QStringLiteral("probe %1").arg(QCoreApplication::applicationPid());
    for (int index = 0; index < count; ++index) {
      TGIS_Shape *shape = layer.CreateShape(gisShapeTypePolygon);
      shape->AddPart();
      const double x = index;
      for (const TGIS_Point &point : {TGIS_Point{x, 0}, TGIS_Point{x + 1, 0}, TGIS_Point{x + 1, 1}, TGIS_Point{x, 0}})
        shape->AddPoint(point);
      shape->SetField(QStringLiteral("NAME"), Variant(name));
      std::printf("%d\n", shape->Uid());
      if (index % 5 == 4 || index + 1 == count)
        layer.SaveData();
    }
  } catch (const Exception &e) {
    std::printf("unsaved %d %d\n", int(layer.Items().size()), layer.IsModified ? 1 : 0);
    std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
