/*
 * Imports one of two sample shapefiles into the same named layer of an SQLite file and describes
 * that layer as text. Preparation and the write share one import routine and differ only in the
 * sample, so the second import meets the content of the first. The summary opens the layer through
 * the same connector text, which ties all three steps to one database in the folder.
 */
#include "tools/write_kill/SqliteImportKillMode.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisVariant.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"

#include <QDir>

namespace {

const QString sampleFolder = QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/");

// The layer of the folder's database, one transaction a write.
QString connector(const QString &folder)
{
  // The engine the program ships, beside it in the build.
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  // The settings are joined into one text that is handed over as the layer's path, so no connector
  // file is written to the folder. The engine's library name is set above on each call, before a
  // layer gets the chance to open the database.
  return QStringList{QStringLiteral("Storage=Native"), QStringLiteral("Layer=borders"),
                     QStringLiteral("Dialect=SQLITE"),
                     QStringLiteral("Sqlite=") + QDir(folder).filePath(QStringLiteral("layers.sqlite")),
                     QStringLiteral("ENGINEOPTIONS=16")}
      .join(QStringLiteral("\r\n"));
}

void importSample(const QString &folder, const QString &sample)
{
  TGIS_LayerSHP source;
  source.SetPath(sampleFolder + sample);
  source.Open();
  // The layer is not opened here; its name and connector are set first because the import needs to
  // know where to write.
  TGIS_LayerSqlSqlite layer;
  layer.SetName(QStringLiteral("borders"));
  layer.SetPath(connector(folder));
  layer.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
}

} // namespace

void PrepareSqliteImportKill(const QString &folder) { importSample(folder, QStringLiteral("disputed_borders.shp")); }

void WriteSqliteImportKill(const QString &folder) { importSample(folder, QStringLiteral("countries.shp")); }

QByteArray SummariseSqliteImportKill(const QString &folder)
{
  QByteArray summary;
  try {
    // A new layer object reads the database again, so nothing held in memory by an import can
    // reach the summary.
    TGIS_LayerSqlSqlite layer;
    layer.SetName(QStringLiteral("borders"));
    layer.SetPath(connector(folder));
    layer.Open();
    // The extent comes from the layer and not from the shapes below, so one that does not match
    // the imported shapes changes the summary.
    const TGIS_Extent extent = layer.Extent();
    summary += QStringLiteral("extent %1 %2 %3 %4\n")
                   .arg(extent.XMin, 0, 'g', 17)
                   .arg(extent.YMin, 0, 'g', 17)
                   .arg(extent.XMax, 0, 'g', 17)
                   .arg(extent.YMax, 0, 'g', 17)
                   .toUtf8();
    for (TGIS_Shape *shape : layer.Loop()) {
      const TGIS_Extent box = shape->Extent();
      summary += QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(shape->Uid())
                     .arg(box.XMin, 0, 'g', 17)
                     .arg(box.YMin, 0, 'g', 17)
                     .arg(box.XMax, 0, 'g', 17)
                     .arg(box.YMax, 0, 'g', 17)
                     .arg(shape->GetNumPoints())
                     .toUtf8();
      for (const auto &field : layer.Fields())
        if (!field->Deleted())
          summary += '|' + GisVarToString(shape->GetField(field->NewName())).toUtf8();
      summary += '\n';
    }
  } catch (const Exception &e) {
    // Lines gathered before the failure are dropped, so a half-read layer cannot pass for a
    // shorter one.
    return QStringLiteral("unreadable: %1").arg(e.Message()).toUtf8();
  }
  return summary;
}
