#pragma once

#include "ProjectFileTestSupport.h"
#include "SQLProjectStoreTestSupport.h"

#include "gis/viewer/GisViewer.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "services/GisIniHelper.h"
#include "services/voxConnectionUtils.h"
#include "services/voxSaveProjectToSQLDialogUnit.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QPushButton>

#include <memory>
#include <string>

namespace viewer_helper_test {

// Where the store lives and which stand-in reaches it.
enum class TStoreDatabase { SQLite, PostgreSQL };
enum class TStoreChain { ADO, DbExpress };

struct TStoreCase
{
  TStoreDatabase Database;
  TStoreChain Chain;
};

inline std::string StoreCaseName(const ::testing::TestParamInfo<TStoreCase> &AInfo)
{
  return std::string(AInfo.param.Database == TStoreDatabase::SQLite ? "SQLite" : "PostgreSQL") +
         (AInfo.param.Chain == TStoreChain::ADO ? "_ADO" : "_dbExpress");
}

// The store on a real SQLite file in the test's folder or on a database of the PostgreSQL test
// server, its table made by the save dialog, reached by the connection of the case's stand-in;
// the rows read back independently with sqlite3 or psql. A project "map.dezed" with copies of the
// sample shapefiles in the folder gives real layers.
class SQLProjectStoreFixture : public ProjectFileFixture, public ::testing::WithParamInterface<TStoreCase>
{
protected:
  void SetUp() override
  {
    ProjectFileFixture::SetUp();
    if (IsPostgres()) {
      const QString error = Server().Start();
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      Server().Psql(QStringLiteral("DROP TABLE IF EXISTS zazGISProject"));
    }
    LastADOConnectionString() = AdoText();
    Connection = MakeConnection();
  }
  void TearDown() override
  {
    Connection.reset();
    LastADOConnectionString().clear();
    ProjectFileFixture::TearDown();
  }

  static TPostgresServerEnvironment &Server() { return TPostgresServerEnvironment::Get(); }
  bool IsPostgres() const { return GetParam().Database == TStoreDatabase::PostgreSQL; }
  bool IsAdo() const { return GetParam().Chain == TStoreChain::ADO; }

  // The ADO connection string of the store (no password: the test server trusts its user).
  QString AdoText() const
  {
    return IsPostgres() ? Server().AdoConnectionText() : QStringLiteral("Driver=SQLite3;Database=") + Store.Path;
  }
  // A connection of the case's stand-in to the store, closed.
  std::unique_ptr<TCustomConnection> MakeConnection() const
  {
    if (IsAdo()) {
      auto ado = std::make_unique<TADOConnection>();
      ado->SetConnectionString(AdoText());
      return ado;
    }
    auto dbx = std::make_unique<TSQLConnection>();
    dbx->DriverName = QStringLiteral("Odbc");
    if (IsPostgres())
      dbx->Params().SetText(QStringLiteral("Driver=PostgreSQL Unicode\nHostName=%1\nPort=%2\nDatabase=%3\nUser_Name=%4")
                                .arg(Server().SocketFolder())
                                .arg(Server().Port())
                                .arg(QLatin1String(kTestPgDatabase), QLatin1String(kTestPgUser)));
    else
      dbx->Params().SetText(QStringLiteral("Driver=SQLite3\nDatabase=") + Store.Path);
    return dbx;
  }

  // Runs SQL through sqlite3 or psql; the output ("|" between columns, one row a line).
  QString Query(const QString &ASql) const { return IsPostgres() ? Server().Psql(ASql) : Store.Sqlite3(ASql); }
  QString RowCount() const { return Query(QStringLiteral("SELECT count(*) FROM zazGISProject")); }

  // The store's table as the save dialog makes it (the dialog cancelled once it listed the store).
  void MakeStoreTable()
  {
    TvoxSaveProjectToSQLDialog dialog(nullptr);
    dialog.SetUseADOConnection(true);
    dialog.SetADOConnectionString(AdoText());
    WhenDialog<TvoxSaveProjectToSQLDialog>([](TvoxSaveProjectToSQLDialog &shown) { shown.btnCancel->click(); });
    EXPECT_FALSE(dialog.Execute());
  }

  // "map.dezed" in the folder with the countries and the disputed borders (relative paths),
  // opened; its path.
  QString OpenSampleProject()
  {
    CopySample(QStringLiteral("countries"), true);
    CopySample(QStringLiteral("disputed_borders"), true);
    const QString path = WriteFile(QStringLiteral("map.dezed"),
                                   "[VarovEDE]\r\nvoxDescription=The world\r\n"
                                   "[VarovEDE Layer1]\r\nName=countries\r\nPath=countries.shp\r\n"
                                   "[VarovEDE Layer2]\r\nName=disputed_borders\r\nPath=disputed_borders.shp\r\n");
    Viewer->Open(path);
    EXPECT_EQ(Viewer->Items().size(), 2u);
    return path;
  }

  // The viewer's project text as it holds it in memory.
  QString ViewerProjectText() const
  {
    return Viewer->ProjectFile() ? TGIS_IniHelper::voxAsString(*Viewer->ProjectFile()) : QString();
  }

  // The text without carriage returns, as the command-line clients show stored texts.
  static QString WithoutCarriageReturns(QString AText) { return AText.remove(QLatin1Char('\r')); }

  TSQLiteStoreFile Store;
  std::unique_ptr<TCustomConnection> Connection;
};

inline const TStoreCase kAllStoreCases[] = {
    {TStoreDatabase::SQLite, TStoreChain::ADO},
    {TStoreDatabase::SQLite, TStoreChain::DbExpress},
    {TStoreDatabase::PostgreSQL, TStoreChain::ADO},
    {TStoreDatabase::PostgreSQL, TStoreChain::DbExpress},
};

} // namespace viewer_helper_test
