#pragma once

// Native SQL layers of an SQLite file replaced as a whole, and what a test compares them by: the
// database dumped whole, a layer's rows, and the rows a layer reads against those stored.

#include "tests/gis/sources/sqllayer/SqlImportFixture.h"

#include <QFile>

#include <stdexcept>

class LayerSqlReplacement : public LayerSqlImport
{
protected:
  // The "lakes" layer of the mixed source imported through its connector: the layer the
  // replacement tests replace. Returns the connector.
  QString ImportMixedLakes()
  {
    const QString connector = ImportConnector(QStringLiteral("lakes"));
    auto layer = TargetLayer(connector, QStringLiteral("lakes"));
    layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
    return connector;
  }
  // The database as it is now, kept aside so that every trial starts again from it.
  QString KeepDatabase() const
  {
    const QString kept = Database(QStringLiteral("old.sqlite"));
    if (!QFile::copy(Database(), kept))
      throw std::runtime_error("the database cannot be kept aside");
    return kept;
  }
  void RestoreDatabase(const QString &kept) const
  {
    if (!QFile::remove(Database()) || !QFile::copy(kept, Database()))
      throw std::runtime_error("the kept database cannot be put back");
  }
  // Every table of the database with its rows and the schema, as sqlite3 dumps it.
  QString Dump() const { return Sqlite3(Database(), QStringLiteral(".dump")); }
  // The geometry and attribute rows of a layer and its master row (without the coordinate system).
  QString Rows(const QString &table) const
  {
    return Sqlite3(Database(), QStringLiteral("SELECT * FROM %1_GEO ORDER BY UID; SELECT * FROM %1_FEA ORDER BY UID; "
                                              "SELECT NAME, XMIN, XMAX, YMIN, YMAX, SHAPETYPE FROM zazGISLayerSQL "
                                              "WHERE NAME = '%1'")
                                   .arg(table));
  }
  // The uids and the columns of the attribute table as the database holds them, and as a layer
  // reads them.
  QString StoredRows(const QString &table) const
  {
    return Sqlite3(Database(), QStringLiteral("SELECT GROUP_CONCAT(UID, ',') FROM (SELECT UID FROM %1_FEA ORDER BY UID); "
                                              "SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('%1_FEA') "
                                              "WHERE name <> 'UID'")
                                   .arg(table));
  }
  static QString LayerRows(TGIS_LayerVector &layer)
  {
    QStringList uids;
    for (TGIS_Shape *shape : layer.Loop())
      uids << QString::number(shape->Uid());
    QStringList fields;
    for (std::size_t i = 0; i < layer.Fields().size(); ++i)
      if (!layer.FieldInfo(int32_t(i))->Deleted() && !layer.FieldInfo(int32_t(i))->FileFormat())
        fields << layer.FieldInfo(int32_t(i))->Name();
    return uids.join(QLatin1Char(',')) + QLatin1Char('\n') + fields.join(QLatin1Char(','));
  }
  // The rows of the layer's attribute table, as the database holds them.
  QString StoredValues(const QString &table, const QString &field) const
  {
    return Sqlite3(Database(), QStringLiteral("SELECT GROUP_CONCAT(UID || '=' || %1, ',') FROM (SELECT * FROM %2_FEA "
                                              "ORDER BY UID)")
                                   .arg(field, table));
  }
};
