// One of several programs claiming uids of one SQL layer at once: opens the layer of the
// connector given as the second argument with the SQLite engine library of the first, asks it
// for as many new uids as the third argument says and prints each on a line of its own. Ends
// with 1 and the error on the error stream when a uid could not be claimed.
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  if (argc < 4)
    return 2;
  GisSqliteLibraryName() = QString::fromLocal8Bit(argv[1]);
  try {
    TGIS_LayerSqlSqlite layer;
    layer.SetPath(QString::fromLocal8Bit(argv[2]));
    layer.Open();
    const int count = QByteArray(argv[3]).toInt();
    for (int index = 0; index < count; ++index)
      std::printf("%d\n", layer.GetNewUid());
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
