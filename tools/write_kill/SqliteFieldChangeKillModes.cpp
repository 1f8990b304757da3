#include "tools/write_kill/SqliteFieldChangeKillModes.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisVariant.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>

namespace {

const QString layerName = QStringLiteral("names");

// Names a database column cannot carry as they are, so only the name map keeps them.
const QString spacedName = QStringLiteral("a b");
const QString quotedName = QStringLiteral("we'ird");
const QString nonLatinName = QStringLiteral("名前");
const QString addedName = QStringLiteral("new one");
// The fields of a second source imported over the layer: other columns, named by the map too.
const QString dashedName = QStringLiteral("x-y");
const QString accentedName = QStringLiteral("année");
const QString slashedName = QStringLiteral("p/q");

constexpr int recordCount = 4;

// The connector file of the folder's layer (the name map is the FLD file beside it), writing in
// one transaction a save.
QString connectorFile(const QString &folder)
{
  // The engine the program ships, beside it in the build.
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  const QString path = QDir(folder).filePath(QStringLiteral("names.divez"));
  if (!QFile::exists(path)) {
    QFile file(path);
    const QByteArray connector = QStringList{QStringLiteral("[VarovEDE Layer]"), QStringLiteral("Storage=Native"),
                                             QStringLiteral("Layer=") + layerName, QStringLiteral("Dialect=SQLITE"),
                                             QStringLiteral("Sqlite=") + QDir(folder).filePath(QStringLiteral("layers.sqlite")),
                                             QStringLiteral("ENGINEOPTIONS=16")}
                                     .join(QStringLiteral("\r\n"))
                                     .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(connector) != connector.size())
      throw Exception(QStringLiteral("cannot write %1").arg(path));
  }
  return path;
}

std::unique_ptr<TGIS_LayerSqlSqlite> layerOf(const QString &folder)
{
  auto layer = std::make_unique<TGIS_LayerSqlSqlite>();
  layer->SetName(layerName);
  layer->SetPath(connectorFile(folder));
  return layer;
}

// A few points with a value in each named field, imported as the layer.
void prepareNamedFields(const QString &folder)
{
  TGIS_LayerVector source;
  source.AddField(spacedName, gisFieldTypeString, 12, 0);
  source.AddField(quotedName, gisFieldTypeNumber, 5, 0);
  source.AddField(nonLatinName, gisFieldTypeString, 12, 0);
  for (int record = 1; record <= recordCount; ++record) {
    TGIS_Shape *shape = source.CreateShape(gisShapeTypePoint);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{double(record), double(2 * record)});
    shape->SetField(spacedName, Variant(QStringLiteral("row %1").arg(record)));
    shape->SetField(quotedName, Variant(record * 7));
    shape->SetField(nonLatinName, Variant(QStringLiteral("値%1").arg(record)));
  }
  source.RecalcExtent();
  layerOf(folder)->ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
}

// Other points whose fields have other names needing the map, imported in place of the layer.
void importOtherNamedFields(const QString &folder)
{
  TGIS_LayerVector source;
  source.AddField(dashedName, gisFieldTypeNumber, 6, 0);
  source.AddField(accentedName, gisFieldTypeString, 8, 0);
  source.AddField(slashedName, gisFieldTypeFloat, 10, 3);
  for (int record = 1; record <= recordCount + 1; ++record) {
    TGIS_Shape *shape = source.CreateShape(gisShapeTypePoint);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{double(-record), double(3 * record)});
    shape->SetField(dashedName, Variant(record * 11));
    shape->SetField(accentedName, Variant(QStringLiteral("an %1").arg(record)));
    shape->SetField(slashedName, Variant(record + 0.25));
  }
  source.RecalcExtent();
  layerOf(folder)->ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
}

// A text field added and filled in every record.
void addField(const QString &folder)
{
  const auto layer = layerOf(folder);
  layer->Open();
  layer->AddField(addedName, gisFieldTypeString, 10, 0);
  for (TGIS_Shape *shape : layer->Loop())
    shape->MakeEditable()->SetField(addedName, Variant(QStringLiteral("new %1").arg(shape->Uid())));
  layer->SaveData();
}

void deleteField(const QString &folder)
{
  const auto layer = layerOf(folder);
  layer->Open();
  layer->DeleteField(quotedName);
  layer->SaveData();
}

// The layer opened afresh: each field's user name and type, then each record's uid and values.
QByteArray summariseFields(const QString &folder)
{
  try {
    const auto layer = layerOf(folder);
    layer->Open();
    QByteArray summary;
    QStringList names;
    for (const auto &field : layer->Fields())
      if (!field->Deleted() && !field->FileFormat() && !field->Temporary()) {
        names << field->NewName();
        summary += QStringLiteral("field [%1] type %2\n").arg(field->NewName()).arg(int(field->FieldType())).toUtf8();
      }
    for (TGIS_Shape *shape : layer->Loop()) {
      summary += QByteArray::number(shape->Uid());
      for (const QString &name : names)
        summary += '|' + GisVarToString(shape->GetField(name)).toUtf8();
      summary += '\n';
    }
    return summary;
  } catch (const Exception &e) {
    return QStringLiteral("unreadable: %1").arg(e.Message()).toUtf8();
  }
}

constexpr TWriteKillMode sqliteFieldChangeKillModes[] = {
    {"sqlite-field-add", prepareNamedFields, addField, summariseFields},
    {"sqlite-field-delete", prepareNamedFields, deleteField, summariseFields},
    {"sqlite-import-named", prepareNamedFields, importOtherNamedFields, summariseFields},
};

} // namespace

std::span<const TWriteKillMode> SqliteFieldChangeKillModes() { return sqliteFieldChangeKillModes; }
