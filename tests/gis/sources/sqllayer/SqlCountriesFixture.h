#pragma once

// The countries of the sample data copied into native SQL tables of an SQLite file, and the
// layer that opens them through the registry, for the tests of reading and uids.

#include "tests/gis/sources/sqllayer/SqlLayerFixture.h"

#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"

#include <set>


inline const QString &SqlReadCountriesPath()
{
  static const QString path = QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp");
  return path;
}

inline std::unique_ptr<TGIS_LayerSHP> SqlReadOpenShapefile()
{
  auto shp = std::make_unique<TGIS_LayerSHP>();
  shp->SetPath(SqlReadCountriesPath());
  shp->SetName(QStringLiteral("countries"));
  shp->Open();
  return shp;
}

// The uids a search finds, in ascending order.
inline std::set<int32_t> SqlReadUids(TGIS_LayerVector &layer, const TGIS_Extent &extent, const QString &query)
{
  std::set<int32_t> uids;
  for (TGIS_Shape *shape : layer.Loop(extent, query))
    uids.insert(shape->Uid());
  return uids;
}

class LayerSqlRead : public SqlLayerFixture
{
protected:
  // Copies the countries into SQL tables named table of the database (NAME kept as a field),
  // through the schema operations and bound values; geometry rows hold the byte-array form.
  void CopyCountries(const QString &table, const QStringList &more = {})
  {
    auto shp = SqlReadOpenShapefile();
    auto sql = OpenLayer(Connector(Database(), table, more));
    try {
      sql->CreateLayerMasterTable();
    } catch (const EGIS_Exception &) {
      // Made by an earlier layer of the database.
    }
    sql->CreateLogMasterTable();
    sql->SetCS(shp->CS());
    sql->CreateLayerTables(shp->Extent(), gisShapeTypePolygon, gisDimensionXY);
    TGIS_DbAbstract *db = sql->Engine();
    db->sqlExec(sql->Format(QStringLiteral("ALTER TABLE %s ADD NAME VARCHAR(25)"),
                            {TGIS_SqlArg::AsName(sql->TableFeatures())}),
                {});
    const QString insertGeo = sql->Format(QStringLiteral("INSERT INTO %s VALUES (?,?,?,?,?,?,?)"),
                                          {TGIS_SqlArg::AsName(sql->TableGeometry())});
    const QString insertFea = sql->Format(QStringLiteral("INSERT INTO %s VALUES (?,?)"),
                                          {TGIS_SqlArg::AsName(sql->TableFeatures())});
    db->sqlExec(QStringLiteral("BEGIN"), {});
    for (TGIS_Shape *shape : shp->Loop()) {
      QByteArray bytes;
      shape->ExportToVAR(bytes);
      const TGIS_Extent box = shape->Extent();
      const int32_t code = TGIS_LayerSqlAbstract::ShapeTypeCode(shape->ShapeType(), gisDimensionXY);
      db->sqlExec(insertGeo, {Variant(shape->Uid()), Variant(box.XMin), Variant(box.XMax), Variant(box.YMin),
                              Variant(box.YMax), Variant(code), Variant::FromBytes(bytes)});
      db->sqlExec(insertFea, {Variant(shape->Uid()), Variant(shape->GetField(QStringLiteral("NAME")).AsString())});
    }
    db->sqlExec(QStringLiteral("COMMIT"), {});
    sql->BuildIndexTable();
    sql->CloseConnection();
  }

  // A .divez file with the connector.
  QString WriteConnectorFile(const QString &connector, const QString &name = QStringLiteral("countries.divez"))
  {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VarovEDE Layer]\r\n" + connector.toUtf8());
    return file.fileName();
  }

  // Opens a connector file, or connector text embedded in a layer path (given the extension line
  // the services write after it).
  static std::unique_ptr<TGIS_LayerSqlSqlite> OpenSqlite(const QString &path, QStringList *executed = nullptr)
  {
    RegisterBuiltinLayerKinds();
    const QString extension = QStringLiteral(".divez");
    std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(
        QStringLiteral("countries"), path.endsWith(extension) ? path : path + QStringLiteral("\r\n") + extension);
    auto *sqlite = dynamic_cast<TGIS_LayerSqlSqlite *>(made.get());
    if (!sqlite)
      return nullptr;
    made.release();
    std::unique_ptr<TGIS_LayerSqlSqlite> layer(sqlite);
    if (executed)
      layer->SetOnSQLExecute([executed](const QString &text) { executed->append(text); });
    layer->Open();
    return layer;
  }
};

