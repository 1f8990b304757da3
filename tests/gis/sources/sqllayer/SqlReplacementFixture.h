#pragma once

// Native SQL layers of an SQLite file replaced as a whole, and what a test compares them by: the
// database dumped whole, a layer's rows, and the rows a layer reads against those stored.

#include "tests/gis/sources/sqllayer/SqlImportFixture.h"

class LayerSqlReplacement : public LayerSqlImport
{
protected:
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
