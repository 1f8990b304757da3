/*
 * Copies a sample shapefile set into a folder, edits and saves it there, and describes the result
 * as text. The summary reads the layer through a fresh object, checks that the shape, table and
 * index counts agree, and only then appends one digest over the raw files. All steps find the set
 * by the same base name in the folder, so the copy has to be made before the save.
 */
#include "tools/write_kill/ShapefileSaveKillMode.h"

#include "gis/core/GisException.h"
#include "gis/core/GisVariant.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

const QString countriesFolder = QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/");
const QStringList countriesExtensions{"shp", "shx", "dbf", "prj", "cpg"};

QString countriesPath(const QString &folder) { return QDir(folder).filePath(QStringLiteral("countries.shp")); }

QByteArray fileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The table without its date of last update (bytes 1 to 3).
QByteArray tableBytes(const QString &path)
{
  QByteArray bytes = fileBytes(path);
  // Overwriting with zeros keeps the length and the other bytes as they were. The 9-byte
  // "(missing)" marker also passes this test, so an absent table is hashed as that marker with
  // three bytes zeroed, the same on every run.
  if (bytes.size() > 4)
    bytes.replace(1, 3, QByteArray(3, '\0'));
  return bytes;
}

} // namespace

void PrepareShapefileSaveKill(const QString &folder)
{
  for (const QString &extension : countriesExtensions) {
    const QString target = QDir(folder).filePath(QStringLiteral("countries.") + extension);
    // QFile::copy does not overwrite, so a folder that already holds one of these files ends in
    // the exception.
    if (!QFile::copy(countriesFolder + QStringLiteral("countries.") + extension, target))
      throw Exception(QStringLiteral("cannot copy the sample countries to \"%1\"").arg(target));
    // The copy takes over the sample's permissions; without this, a read-only source tree would
    // give files the save cannot write.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
}

void WriteShapefileSaveKill(const QString &folder)
{
  TGIS_LayerSHP layer;
  layer.SetPath(countriesPath(folder));
  layer.Open();
  // The field has to exist before record 3 is given a value in it below.
  layer.AddField(QStringLiteral("KILLED"), gisFieldTypeNumber, 6, 0);
  layer.GetShape(1)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Saved by the kill probe")));
  layer.GetShape(2)->MakeEditable()->Delete();
  layer.GetShape(3)->MakeEditable()->SetField(QStringLiteral("KILLED"), Variant(std::int32_t(137)));
  layer.SaveData();
  if (layer.MustSave())
    throw Exception(QStringLiteral("the save of \"%1\" left edits unsaved").arg(layer.Path()));
}

QByteArray SummariseShapefileSaveKill(const QString &folder)
{
  const QString path = countriesPath(folder);
  QByteArray summary;
  try {
    TGIS_LayerSHP layer;
    layer.SetPath(path);
    layer.Open();
    std::int32_t shapes = 0;
    for (TGIS_Shape *shape : layer.Loop()) {
      ++shapes;
      const TGIS_Extent box = shape->Extent();
      // Seventeen significant digits tell any two doubles apart, so even a last-bit change in a
      // box shows up in the text.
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
    // A layer without a table counts as -1, which no shape count can equal.
    const std::int32_t tableRecords = layer.DataFile() ? layer.DataFile()->RecordsCount() : -1;
    // An index file is a 100-byte header and 8 bytes a record, so 900 bytes mean 100 records. A
    // missing file has size 0 and gives -12, which also fails the comparison.
    const std::int32_t indexRecords = std::int32_t((QFile(layer.PathSHX()).size() - 100) / 8);
    if (shapes != tableRecords || shapes != indexRecords)
      return QStringLiteral("files disagree: %1 shapes, %2 table records, %3 index records")
          .arg(shapes)
          .arg(tableRecords)
          .arg(indexRecords)
          .toUtf8();
  } catch (const Exception &e) {
    return QStringLiteral("unreadable: %1").arg(e.Message()).toUtf8();
  }
  QCryptographicHash files(QCryptographicHash::Sha1);
  for (const QString &extension : countriesExtensions) {
    const QString file = QDir(folder).filePath(QStringLiteral("countries.") + extension);
    files.addData(extension == u"dbf" ? tableBytes(file) : fileBytes(file));
  }
  return summary + "files " + files.result().toHex();
}
