#pragma once

#include "services/voxLayerKinds.h"

#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"
#include "gis/sources/sqllayer/GisLayerSqlAdo.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/vcl/Bitmap.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <gtest/gtest.h>

// Layers kept on the test PostgreSQL server, made through the kernel's writers and reached
// through an application's ADO or dbExpress connection.

class SQLLayerPostgres : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const QString error = Server().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    RegisterBuiltinLayerKinds();
    ado.SetConnectionString(Server().AdoConnectionText());
    dbx.DriverName = QStringLiteral("Odbc");
    dbx.Params().SetText(QStringLiteral("DriverName=Odbc\nDriver=PostgreSQL Unicode\nHostName=%1\nPort=%2\n"
                                        "Database=%3\nUser_Name=%4")
                             .arg(Server().SocketFolder())
                             .arg(Server().Port())
                             .arg(QLatin1String(kTestPgDatabase), QLatin1String(kTestPgUser)));
  }

  static TPostgresServerEnvironment &Server() { return TPostgresServerEnvironment::Get(); }

  static QString PgConnectorLines()
  {
    return QStringLiteral("\r\nDialect=POSTGRESQL\r\nADO=") + Server().AdoConnectionText();
  }

  // A vector layer's tables and master row, made through the ADO binding with the PostgreSQL dialect.
  static void MakeVectorLayer(const QString &vector)
  {
    const QString connection = PgConnectorLines();
    TGIS_LayerSqlAdo maker;
    maker.SetPath(QStringLiteral("Storage=Native\r\nLayer=") + vector + connection);
    maker.ReadSqlParameters();
    try {
      maker.CreateLayerMasterTable();
    } catch (const Exception &) {
      // Made by an earlier test.
    }
    maker.DropLayerTables();
    maker.CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
    maker.CloseConnection();
  }

  // That layer, and a store with one tile.
  static void MakeLayers(const QString &vector, const QString &store)
  {
    MakeVectorLayer(vector);
    const QString connection = PgConnectorLines();
    TGIS_FilePixelStoreAdo2 tiles(QStringLiteral("Storage=PixelStore2\r\nLayer=") + store + connection,
                                  TGIS_Extent{0, 0, 512, 512}, 512, 512, 90, 100, 96, nullptr);
    TBitmap tile(512, 512, pf24bit);
    tile.ImageForWriting().fill(Qt::darkGreen);
    tiles.Write(0, 0, tile);
  }

  static QString Count(const QString &sql) { return Server().Psql(sql); }

  TADOConnection ado;
  TSQLConnection dbx;
};
