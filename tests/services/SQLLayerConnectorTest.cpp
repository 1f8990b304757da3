/*
 * Checks the one-line connector text composed from ADO, dbExpress and AD connections, the inputs
 * for which no connector is made, and the deletion of layers through such connections. The layout
 * tests compare the complete text. The deletion tests create real SQLite layers, delete them
 * through DeleteSQLLayer, and then look into the database with the sqlite3 program, so the result
 * is judged from outside the code that made it.
 */
#include "services/voxLayerKinds.h"

#include "app/voxAppHelper.h"
#include "app/voxCipher.h"
#include "app/voxMessageDialog.h"
#include "platform/db/AdConnection.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "platform/vcl/Bitmap.h"
#include "gis/viewer/GisLayerRegistry.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// User and password are handed to the composer encrypted with the application's mask, and the
// expected connectors hold them in plain form, so composing has to decrypt them.
QString ConnectorCipher(const QString &APlain)
{
  return EncryptStringAES(voxAppHelper().AESEncryptionMask(), APlain);
}

// "\n" in the expectations below is the two characters backslash and n.
QString ConnectorLines(std::initializer_list<const char *> ALines)
{
  QStringList lines;
  for (const char *line : ALines)
    lines << QString::fromLatin1(line);
  return lines.join(QStringLiteral("\\n"));
}

} // namespace

TEST(SQLLayerConnector, AdoConnectionLayout)
{
  TADOConnection ado;
  // The string already ends in a semicolon, and the expected text shows a single one before
  // Application Name. The later search for a semicolon right before a line break makes sure none
  // is left hanging at the end of a line.
  ado.SetConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Initial Catalog=gis;"));
  const QString connector = ComposeSQLLayerConnector(sltLayerTypeVector, QStringLiteral("roads"), QStringLiteral("MSSQL"),
                                                     ConnectorCipher(QStringLiteral("bob")),
                                                     ConnectorCipher(QStringLiteral("S3cret")), &ado, QString());
  EXPECT_EQ(connector,
            ConnectorLines({"[VarovEDE Layer]", "Storage=Native",
                            "ADO=Provider=SQLOLEDB;Data Source=srv;Initial Catalog=gis;Application Name=test_services;"
                            "USER ID=bob;PASSWORD=S3cret",
                            "Dialect=MSSQL", "Layer=roads", "LoginPrompt=0", ".divez"}));
  EXPECT_FALSE(connector.contains(QStringLiteral(";\\n")));

  // A grid lives in the pixel store; extra parameters become lines of their own.
  const QString grid = ComposeSQLLayerConnector(sltLayerTypeGrid, QStringLiteral("dem"), QStringLiteral("MSSQL"), QString(),
                                                QString(), &ado, QStringLiteral("Cache=1,Tile=256;"));
  // The comma and the semicolon in the extra parameters both end a line, so "Cache=1,Tile=256;"
  // gives two lines and an empty one. With no user or password given, neither key is written. The
  // last line differs by storage: .divez for the native vector layer above, .dudiz for the pixel
  // store.
  EXPECT_EQ(grid, ConnectorLines({"[VarovEDE Layer]", "Storage=PixelStore2",
                                  "ADO=Provider=SQLOLEDB;Data Source=srv;Initial Catalog=gis;Application Name=test_services",
                                  "Dialect=MSSQL", "Layer=dem", "Cache=1", "Tile=256", "", "LoginPrompt=0", ".dudiz"}));
}

TEST(SQLLayerConnector, DbExpressAndSQLiteLayouts)
{
  TSQLConnection dbx;
  dbx.DriverName = QStringLiteral("MSSQL");
  dbx.GetDriverFunc = QStringLiteral("getSQLDriverMSSQL");
  dbx.VendorLib = QStringLiteral("sqlncli10.dll");
  dbx.LibraryName = QStringLiteral("dbxmss.dll");
  dbx.Params().SetText(QStringLiteral("HostName=srv\nDatabase=gis\nUser_Name=bob\nPassword=old"));
  // The password passed in replaces the one among the connection's parameters, while the empty
  // user leaves User_Name=bob as it was. The parameter lines are joined with semicolons into one,
  // followed by the login prompt and the driver settings.
  EXPECT_EQ(ComposeSQLLayerConnector(sltLayerTypePixel, QStringLiteral("photo"), QStringLiteral("MSSQL"), QString(),
                                     ConnectorCipher(QStringLiteral("new")), &dbx, QString()),
            ConnectorLines({"[VarovEDE Layer]", "Storage=PixelStore2",
                            "HostName=srv;Database=gis;User_Name=bob;Password=new;LoginPrompt=0;"
                            "GetDriverFunc=getSQLDriverMSSQL;VendorLib=sqlncli10.dll;LibraryName=dbxmss.dll",
                            "Dialect=MSSQL", "Layer=photo", "LoginPrompt=0", ".dudiz"}));

  TADConnection sqlite;
  sqlite.Params().SetText(QStringLiteral("DriverID=SQLite\nDatabase=C:\\maps\\gis.db"));
  // Backslashes in the path are doubled because a backslash followed by n separates lines in a
  // connector; a folder name starting with n would otherwise be cut there. The dialect is the one
  // passed in, even though the connection is an SQLite one.
  EXPECT_EQ(ComposeSQLLayerConnector(sltLayerTypeVector, QStringLiteral("roads"), QStringLiteral("MSSQL"), QString(),
                                     QString(), &sqlite, QString()),
            ConnectorLines({"[VarovEDE Layer]", "Storage=Native", "Sqlite=C:\\\\maps\\\\gis.db", "Dialect=MSSQL",
                            "Layer=roads", "LoginPrompt=0", ".divez"}));
}

TEST(SQLLayerConnector, NoConnectorWhereItWouldBeWrong)
{
  TADOConnection ado;
  ado.SetConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
  TADConnection otherKind;
  otherKind.Params().SetText(QStringLiteral("DriverID=Ora\nDatabase=x"));
  struct TCase
  {
    const char *What;
    TSQLLayerType Type;
    QString Name;
    TCustomConnection *Connection;
    QString Extra;
  };
  // Each row spoils one input. A driver of Ora yields no connection line, and a break in the name
  // or the extra parameters, whether real or written as backslash and n, would start a connector
  // line of its own. All of them must give an empty result.
  const TCase cases[] = {
      {"no connection", sltLayerTypeVector, QStringLiteral("roads"), nullptr, QString()},
      {"no name", sltLayerTypeVector, QString(), &ado, QString()},
      {"unknown kind", sltLayerTypeUnknown, QStringLiteral("roads"), &ado, QString()},
      {"all kinds", sltLayerTypeAll, QStringLiteral("roads"), &ado, QString()},
      {"no connection line", sltLayerTypeVector, QStringLiteral("roads"), &otherKind, QString()},
      {"name with an escaped break", sltLayerTypeVector, QStringLiteral("x\\nStorage=Evil"), &ado, QString()},
      {"name with a break", sltLayerTypeVector, QStringLiteral("x\r\nADO=Evil"), &ado, QString()},
      {"extra with a break", sltLayerTypeVector, QStringLiteral("roads"), &ado, QStringLiteral("a=1\nADO=Evil")},
      {"extra with an escaped break", sltLayerTypeVector, QStringLiteral("roads"), &ado, QStringLiteral("a=1\\nADO=x")},
  };
  for (const TCase &c : cases)
    EXPECT_TRUE(ComposeSQLLayerConnector(c.Type, c.Name, QStringLiteral("MSSQL"), QString(), QString(), c.Connection, c.Extra)
                    .isEmpty())
        << c.What;
}

TEST(SQLLayerConnector, DeletingWithoutAConnectorReportsTheInvalidLink)
{
  // The recorder keeps the message boxes, so their text and type can be checked afterwards.
  TvoxMessageDialogRecorder boxes;
  TADConnection otherKind;
  otherKind.Params().SetText(QStringLiteral("DriverID=Ora\nDatabase=x"));
  // Both calls get as far as composing and receive no connector, the first for its driver and the
  // second for the break in its name, so each reports an error naming the layer.
  DeleteSQLLayer(&otherKind, QStringLiteral("roads"), sltLayerTypeVector);
  TADOConnection ado;
  ado.SetConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
  DeleteSQLLayer(&ado, QStringLiteral("x\\nStorage=Evil"), sltLayerTypePixel);
  ASSERT_EQ(boxes.Records().size(), 2u);
  EXPECT_EQ(boxes.Records()[0].Text, QStringLiteral("Can't delete layer 'roads'!"));
  EXPECT_EQ(boxes.Records()[0].DlgType, mtError);
  EXPECT_EQ(boxes.Records()[1].Text, QStringLiteral("Can't delete layer 'x\\nStorage=Evil'!"));

  // Nothing to do, nothing to report.
  boxes.Clear();
  // A null connection, an empty name and the all-kinds type also give no connector, but here the
  // deletion ends silently.
  DeleteSQLLayer(nullptr, QStringLiteral("roads"), sltLayerTypeVector);
  DeleteSQLLayer(&otherKind, QString(), sltLayerTypeVector);
  DeleteSQLLayer(&otherKind, QStringLiteral("roads"), sltLayerTypeAll);
  EXPECT_TRUE(boxes.Records().empty());
}

TEST(SQLLayerConnector, DeletingAnSQLiteLayerDropsItsTablesAndMasterRow)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("gis.sqlite"));
  // The library name is a setting shared by the whole process, so the old value is kept and put
  // back at the end for the tests that follow.
  const QString savedLibrary = GisSqliteLibraryName();
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  RegisterBuiltinLayerKinds();
  {
    // The parameters are read from the path before any table is made, and the connection is closed
    // before the sqlite3 program and the deletion use the same file.
    TGIS_LayerSqlSqlite maker;
    maker.SetPath(QStringLiteral("Storage=Native\r\nLayer=roads\r\nDialect=SQLITE\r\nSqlite=") + database);
    maker.ReadSqlParameters();
    maker.CreateLayerMasterTable();
    maker.CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
    maker.BuildIndexTable();
    maker.CloseConnection();
  }
  // Standard error is added to the output, so a failed query shows up as text that doesn't match
  // the expected value; an empty answer therefore means no rows and not a missing table.
  const auto sqlite3 = [&](const QString &sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {database, sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
  };
  // The three tables must exist first, or the empty answer after the deletion would prove nothing.
  ASSERT_EQ(sqlite3(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('roads_GEO', 'roads_FEA', 'roads_IDX')")),
            QStringLiteral("3"));
  TADConnection connection;
  connection.Params().SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + database);
  DeleteSQLLayer(&connection, QStringLiteral("roads"), sltLayerTypeVector);
  // Nothing of the layer stays: tables, indexes, the R-tree with its own tables, triggers.
  EXPECT_EQ(sqlite3(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%roads%'")), QString());
  // The master table itself stays and only the layer's row goes.
  EXPECT_EQ(sqlite3(QStringLiteral("SELECT COUNT(*) FROM zazGISLayerSQL")), QStringLiteral("0"));
  GisSqliteLibraryName() = savedLibrary;
}

TEST(SQLLayerConnector, DeletingAStoredRasterDropsItsTileTableAndMasterRow)
{
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("gis.sqlite"));
  const QString savedLibrary = GisSqliteLibraryName();
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  RegisterBuiltinLayerKinds();
  const QString connector = QStringLiteral("Storage=PixelStore2\r\nDialect=SQLITE\r\nSqlite=") + database;
  // Two rasters share one database so that the deletion can be seen to touch the named one alone.
  // Each store covers 512 by 512 pixels and gets one tile of that size, which is why each table
  // counts one row.
  for (const char *name : {"relief", "kept"}) {
    TGIS_FilePixelStoreSqlite2 store(connector + QStringLiteral("\r\nLayer=") + QString::fromLatin1(name),
                                     TGIS_Extent{0, 0, 512, 512}, 512, 512, 90, 100, 96, nullptr);
    TBitmap tile(512, 512, pf24bit);
    tile.ImageForWriting().fill(Qt::darkGreen);
    store.Write(0, 0, tile);
  }
  const auto sqlite3 = [&](const QString &sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {database, sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
  };
  ASSERT_EQ(sqlite3(QStringLiteral("SELECT COUNT(*) FROM relief")), QStringLiteral("1"));
  TADConnection connection;
  connection.Params().SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + database);
  // The grid type leads to the pixel store, as in the composed layouts, so the tile table is
  // dropped and not a set of vector tables.
  DeleteSQLLayer(&connection, QStringLiteral("relief"), sltLayerTypeGrid);
  EXPECT_EQ(sqlite3(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%relief%'")), QString());
  // The only name left in the master table is the other raster, whose tile is then counted to show
  // that its data survived too.
  EXPECT_EQ(sqlite3(QStringLiteral("SELECT NAME FROM zazGISPixelStore2")), QStringLiteral("kept"));
  EXPECT_EQ(sqlite3(QStringLiteral("SELECT COUNT(*) FROM kept")), QStringLiteral("1"));
  GisSqliteLibraryName() = savedLibrary;
}
