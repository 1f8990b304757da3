/*
 * Runs the project store's read, probe and write functions against real tables, once for each
 * pairing of database and connection class. Most tests make the table, open the sample project,
 * save it over the C++ connection and then check the rows through the separate sqlite3 or psql
 * client, so an error shared by writer and reader can't cancel itself out. The table has to exist
 * before a save, because a save without it throws. In these tests a save gives 6 when the row was
 * stored and 7 when nothing was, and the recorded message boxes show whether a step stayed quiet.
 */
#include "SQLProjectStoreFixture.h"

#include "app/voxProgramFile.h"
#include "gis/core/GisUtilsFileNames.h"
#include "platform/db/Connection.h"
#include "services/voxProgramKeys.h"
#include "services/voxSQLProjectStore.h"

#include <QDir>

using namespace viewer_helper_test;
using namespace TGIS_ViewerHelper;

namespace {

// Adds save, read and trigger helpers to the store fixture. The triggers live in the database, not
// in this object: on SQLite they vanish with the test's own file, on PostgreSQL with the table
// that the next SetUp drops.
class SQLProjectStore : public SQLProjectStoreFixture
{
protected:
  // Hands back the save's result code unchanged and lets database exceptions through, since the
  // failure tests tell a returned 7 from a thrown error.
  int Write(const QString &name, bool relativePaths = true)
  {
    return voxSaveProjectIntoSQLTable(*Viewer, Connection.get(), name, relativePaths);
  }

  QString StoredText(const QString &name)
  {
    // A failed read is reported without stopping the test, because a fatal assertion can't be used
    // in a function that returns a value. The caller then compares whatever the reader left in the
    // text.
    QString text;
    EXPECT_TRUE(ReadProjectTextFromSQLStore(Connection.get(), name, text)) << name.toStdString();
    return text;
  }

  // A trigger that refuses every new or changed row with a message naming a password.
  void RefuseWrites()
  {
    if (IsPostgres()) {
      // The function outlives the table that SetUp drops, so OR REPLACE lets a later test on the
      // same server define it again. The trigger below needs no such clause, as it goes with its
      // table.
      Query(QStringLiteral("CREATE OR REPLACE FUNCTION zaz_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN RAISE EXCEPTION 'refused; PWD=hunter2;'; END$$"));
      Query(QStringLiteral("CREATE TRIGGER zaz_refuse BEFORE INSERT OR UPDATE ON zazGISProject FOR EACH ROW "
                           "EXECUTE FUNCTION zaz_refuse()"));
    } else {
      // SQLite takes a single event per trigger, so insert and update each get their own. A test
      // that lifts the refusal must drop both here, but only one on PostgreSQL.
      Query(QStringLiteral("CREATE TRIGGER zaz_refuse_insert BEFORE INSERT ON zazGISProject BEGIN "
                           "SELECT RAISE(ABORT, 'refused; PWD=hunter2;'); END; "
                           "CREATE TRIGGER zaz_refuse_update BEFORE UPDATE ON zazGISProject BEGIN "
                           "SELECT RAISE(ABORT, 'refused; PWD=hunter2;'); END;"));
    }
  }
  // A trigger that silently skips every new row: the insert changes no row.
  void SkipInserts()
  {
    if (IsPostgres()) {
      // A BEFORE row trigger that returns NULL makes PostgreSQL skip the row without an error.
      Query(QStringLiteral("CREATE OR REPLACE FUNCTION zaz_skip() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN RETURN NULL; END$$"));
      Query(QStringLiteral("CREATE TRIGGER zaz_skip BEFORE INSERT ON zazGISProject FOR EACH ROW "
                           "EXECUTE FUNCTION zaz_skip()"));
    } else {
      // RAISE(IGNORE) abandons the row without an error, so the statement ends normally with zero
      // changed rows.
      Query(QStringLiteral("CREATE TRIGGER zaz_skip BEFORE INSERT ON zazGISProject BEGIN "
                           "SELECT RAISE(IGNORE); END;"));
    }
  }
};

TEST_P(SQLProjectStore, TheDialogsTableTestSucceedsOnTheEmptyStore)
{
  MakeStoreTable();
  EXPECT_EQ(RowCount(), QStringLiteral("0"));
  // The table probe has a separate function for each connection class. The static_cast in the
  // other branch holds because MakeConnection builds only these two classes.
  if (auto *ado = dynamic_cast<TADOConnection *>(Connection.get()))
    EXPECT_TRUE(TableExistsAdo(ado, QStringLiteral("zazGISProject")));
  else
    EXPECT_TRUE(TableExistsDbx(static_cast<TSQLConnection *>(Connection.get()), QStringLiteral("zazGISProject")));
  // An unknown name is an ordinary answer, so the probe must return false without showing a
  // message box.
  EXPECT_FALSE(ProjectExistsInSQLStore(Connection.get(), QStringLiteral("anything")));
  EXPECT_TRUE(Boxes.Records().empty()) << BoxTexts().join(u'\n').toStdString();
}

TEST_P(SQLProjectStore, ANewNameAddsARowAndAStoredNameReplacesIt)
{
  MakeStoreTable();
  OpenSampleProject();
  ASSERT_EQ(Write(QStringLiteral("world")), 6);
  EXPECT_EQ(RowCount(), QStringLiteral("1"));
  // Joining the columns in SQL lets one comparison cover both. The description comes from
  // voxDescription in the sample project, which shows that the save copies it into its own column.
  EXPECT_EQ(Query(QStringLiteral("SELECT SzazDenomination || '|' || SzazDescription FROM zazGISProject")),
            QStringLiteral("world|The world"));
  const QString first = StoredText(QStringLiteral("world"));

  // The description lives both in its column and in the project text. Changing it together with
  // the colour makes a replaced row visible in both places, while the count of 1 rules out a
  // second row.
  voxWriteProjectParam(*Viewer, voxKeyDescription, QStringLiteral("The whole world"));
  Viewer->SetColor(0x204080);
  ASSERT_EQ(Write(QStringLiteral("world")), 6);
  EXPECT_EQ(RowCount(), QStringLiteral("1"));
  EXPECT_EQ(Query(QStringLiteral("SELECT SzazDescription FROM zazGISProject")), QStringLiteral("The whole world"));
  EXPECT_NE(StoredText(QStringLiteral("world")), first);

  // The viewer's project already carries the name "world" from the earlier saves. Saving it under
  // another name must add a row and leave "world" in place, not rename it.
  ASSERT_EQ(Write(QStringLiteral("copy")), 6);
  EXPECT_EQ(RowCount(), QStringLiteral("2"));
  EXPECT_EQ(Query(QStringLiteral("SELECT SzazDenomination FROM zazGISProject ORDER BY SzazDenomination")),
            QStringLiteral("copy\nworld"));
  EXPECT_TRUE(Boxes.Records().empty()) << BoxTexts().join(u'\n').toStdString();
}

TEST_P(SQLProjectStore, TheViewerHoldsTheProjectReopenedFromTheStoredText)
{
  MakeStoreTable();
  OpenSampleProject();
  const QStringList layersBefore = LayerNames();
  ASSERT_EQ(Write(QStringLiteral("world"), true), 6);

  const QString stored = StoredText(QStringLiteral("world"));
  // After a save the viewer must hold exactly the stored text, so later edits start from what the
  // database has.
  EXPECT_EQ(ViewerProjectText(), stored);
  EXPECT_EQ(WithoutCarriageReturns(Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject"))),
            WithoutCarriageReturns(stored))
      << "what the database holds is what the program read";
  // Both forms of the folder are brought to a trailing separator before comparing. The project
  // name is now this folder and no longer the path of map.dezed.
  const QString folder = GisIncludeTrailingSeparator(Folder.path());
  EXPECT_EQ(Viewer->ProjectName(), folder);
  EXPECT_TRUE(voxIsProjectSQLServerBased(*Viewer));
  bool changed = false;
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(LayerNames(), layersBefore);

  // Absolute layer paths although relative ones were asked for; the name and base folder written.
  TGIS_IniProject text(nullptr, QString());
  // The stored text is parsed by a separate object without viewer or file name, so the paths
  // checked below come from the text itself and not from the live project.
  TStringList lines;
  lines.SetText(stored);
  text.IniObj()->SetStrings(lines);
  // Layer numbers start at 1, as in the section names: "countries.shp" from Layer1 must come back
  // as the full path in the test's folder.
  EXPECT_EQ(text.GetPrjLayerPath(1), Folder.filePath(QStringLiteral("countries.shp")));
  EXPECT_EQ(text.GetPrjLayerPath(2), Folder.filePath(QStringLiteral("disputed_borders.shp")));
  EXPECT_EQ(text.IniObj()->ReadString(QStringLiteral("VarovEDE"), voxKeyDenomination, QString()),
            QStringLiteral("world"));
  EXPECT_EQ(GisIncludeTrailingSeparator(text.IniObj()->ReadString(QStringLiteral("VarovEDE"), voxKeyBasePath, {})),
            folder);
}

TEST_P(SQLProjectStore, AnEmptyBaseFolderBecomesTheProjectsOwnOrTheProgramsFolder)
{
  MakeStoreTable();
  // Each case opens its project through a callback, so opening happens inside the loop, just
  // before its own save, and not while the table of cases is built.
  struct Case
  {
    const char *Label;
    std::function<void()> Open;
    QString Expected;
  };
  const Case cases[] = {
    {"a project file", [this] { OpenSampleProject(); }, GisIncludeTrailingSeparator(Folder.path())},
    {"a project without folder", [this] { OpenNamedProject(QStringLiteral("Noname.dezed"), true); },
     GisIncludeTrailingSeparator(ActualExePath())},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    c.Open();
    // The fallback is reached only when no base folder is set, so a project that already had one
    // would prove nothing here.
    ASSERT_TRUE(voxReadProjectParam(*Viewer, voxKeyBasePath).isEmpty());
    // The label doubles as the row's name, so the second case adds a row instead of replacing the
    // first.
    ASSERT_EQ(Write(QString::fromLatin1(c.Label)), 6);
    EXPECT_EQ(GisIncludeTrailingSeparator(voxReadProjectParam(*Viewer, voxKeyBasePath)), c.Expected);
    EXPECT_EQ(Viewer->ProjectName(), c.Expected);
  }
}

TEST_P(SQLProjectStore, ReadingWithoutANameLeavesTheConnectionAlone)
{
  // Starts with a text so that the check below proves the reader empties it even when it refuses
  // to read.
  QString text = QStringLiteral("old");
  EXPECT_FALSE(ReadProjectTextFromSQLStore(Connection.get(), QString(), text));
  EXPECT_TRUE(text.isEmpty());
  // A closed connection after the call shows that the empty name was turned away before any
  // attempt to connect.
  EXPECT_FALSE(Connection->Connected());
  EXPECT_FALSE(ReadProjectTextFromSQLStore(nullptr, QStringLiteral("world"), text));
  // This test makes no table, so a save that got as far as the insert would throw. The plain 7
  // means the empty name stopped it earlier.
  EXPECT_EQ(Write(QString()), 7);
  EXPECT_FALSE(Connection->Connected());
  EXPECT_TRUE(Boxes.Records().empty());
}

TEST_P(SQLProjectStore, AMissingTableReadsAsNoRowAndMakesTheWriteRaise)
{
  OpenSampleProject();
  QString text;
  // The table is left out on purpose. The reader treats that like an unknown name, whereas the
  // save further down must raise, or the caller would take the project for stored.
  EXPECT_FALSE(ReadProjectTextFromSQLStore(Connection.get(), QStringLiteral("world"), text));
  EXPECT_TRUE(Boxes.Records().empty()) << "a missing table is no error of the reader";
  bool changed = false;
  EXPECT_THROW(Write(QStringLiteral("world")), EDatabaseError);
  // Both values were empty before the save, so finding them empty shows that the failed save left
  // neither its name nor its base folder behind.
  EXPECT_TRUE(voxReadProjectParam(*Viewer, voxKeyDenomination).isEmpty());
  EXPECT_TRUE(voxReadProjectParam(*Viewer, voxKeyBasePath).isEmpty());
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
  EXPECT_TRUE(voxIsProjectFileBased(*Viewer));
}

TEST_P(SQLProjectStore, AFailedWriteLeavesTheProjectAsItWas)
{
  MakeStoreTable();
  OpenSampleProject();
  // Non-empty former values are needed to tell a true restore from mere clearing. The base folder
  // also holds a placeholder, which must come back as written and not expanded.
  voxWriteProjectParam(*Viewer, voxKeyDenomination, QStringLiteral("former"));
  voxWriteProjectParam(*Viewer, voxKeyBasePath, QStringLiteral("%Documents%/maps"));
  // The two writes above mark the project as changed. Clearing the mark gives an unchanged project
  // to start from, so a mark left by the failed save would show.
  Viewer->ProjectFile()->ClearSave();
  const QString projectName = Viewer->ProjectName();
  bool changed = false;
  ASSERT_FALSE(voxProjectChanged(*Viewer, changed));

  RefuseWrites();
  QString message;
  try {
    Write(QStringLiteral("world"));
    ADD_FAILURE() << "the refused write did not raise";
  } catch (const EDatabaseError &e) {
    message = e.Message();
  }
  // The message must keep the database's reason while losing the password that the trigger put
  // into it.
  EXPECT_TRUE(message.contains(QLatin1String("refused"))) << message.toStdString();
  EXPECT_FALSE(message.contains(QLatin1String("hunter2"))) << message.toStdString();
  EXPECT_EQ(voxReadProjectParam(*Viewer, voxKeyDenomination), QStringLiteral("former"));
  EXPECT_EQ(voxReadProjectParam(*Viewer, voxKeyBasePath), QStringLiteral("%Documents%/maps"));
  // Putting the former values back must not itself count as a change.
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(Viewer->ProjectName(), projectName);
  EXPECT_EQ(RowCount(), QStringLiteral("0"));

  // A changed project stays changed.
  Query(IsPostgres() ? QStringLiteral("DROP TRIGGER zaz_refuse ON zazGISProject")
                     : QStringLiteral("DROP TRIGGER zaz_refuse_insert; DROP TRIGGER zaz_refuse_update;"));
  // The refusing triggers are dropped first, or the insert would raise instead of quietly changing
  // no row.
  SkipInserts();
  // One value is deleted and the other written as empty text. Both read as empty, and the edits
  // leave the project changed, which is the state the second failed save must keep.
  voxDeleteProjectParam(*Viewer, QStringLiteral("VarovEDE"), voxKeyBasePath);
  voxWriteProjectParam(*Viewer, voxKeyDenomination, QString());
  ASSERT_TRUE(voxProjectChanged(*Viewer, changed));
  // Without an exception the count of changed rows is the sole sign of failure, so zero rows has
  // to end in 7 and undo the save's work on the project.
  EXPECT_EQ(Write(QStringLiteral("world")), 7) << "an insert that changed no row";
  EXPECT_TRUE(voxReadProjectParam(*Viewer, voxKeyDenomination).isEmpty());
  EXPECT_TRUE(voxReadProjectParam(*Viewer, voxKeyBasePath).isEmpty());
  EXPECT_TRUE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(Viewer->ProjectName(), projectName);
  EXPECT_EQ(LayerNames(), (QStringList{QStringLiteral("countries"), QStringLiteral("disputed_borders")}));
}

TEST_P(SQLProjectStore, NamesAreBoundSoEveryCharacterIsStoredAndFound)
{
  MakeStoreTable();
  // The names hold quotes, statement ends, comment marks and the statement's own parameter name,
  // any of which would break or alter SQL built by pasting. The last one has 260 characters, the
  // full width of the name column.
  const QString names[] = {
    QStringLiteral("it's \"quoted\""),
    QStringLiteral("it''s"),
    QStringLiteral("a; DROP TABLE zazGISProject; --"),
    QStringLiteral("/* comment */ -- line"),
    QStringLiteral(":prmSzazDenomination ?"),
    QString(260, QLatin1Char('n')),
  };
  for (const QString &name : names) {
    SCOPED_TRACE(name.toStdString());
    // Reopening the sample project before each save drops the name that the previous round left in
    // the project.
    OpenSampleProject();
    ASSERT_EQ(Write(name), 6);
    EXPECT_TRUE(ProjectExistsInSQLStore(Connection.get(), name));
    EXPECT_EQ(voxReadProjectParam(*Viewer, voxKeyDenomination), name);
  }
  // Six names must give six rows: the DROP TABLE text stayed data, and "it's" and "it''s" forms
  // were not merged into one another.
  EXPECT_EQ(RowCount(), QString::number(std::size(names)));
  EXPECT_EQ(Query(QStringLiteral("SELECT count(*) FROM zazGISProject WHERE length(SzazDenomination) = 260")),
            QStringLiteral("1"));
  // Near misses must not match: "it's" is only the start of the first name, and 259 letters are
  // one short of the stored 260.
  EXPECT_FALSE(ProjectExistsInSQLStore(Connection.get(), QStringLiteral("it's")));
  EXPECT_FALSE(ProjectExistsInSQLStore(Connection.get(), QString(259, QLatin1Char('n'))));
}

TEST_P(SQLProjectStore, ReplacingARowByAnOddNameLeavesEveryOtherRowAsItWas)
{
  MakeStoreTable();
  // Pasted into the update's WHERE clause, names like the first would match every row. One wrongly
  // quoted name would thus overwrite the others.
  const QStringList names{
      QStringLiteral("x' OR '1'='1"),
      QStringLiteral("back\\' OR 1=1 -- "),
      QStringLiteral("ends with a backslash\\"),
      QStringLiteral("semi'; DELETE FROM zazGISProject; --"),
      QStringLiteral("block /* comment */ 'end"),
  };
  // Builds a text that is unique to row and version, so a row overwritten by another's text is
  // recognised. The bystander uses index -1, which no name in the list has.
  const auto text = [](qsizetype index, const char *version) {
    return QStringLiteral("[VarovEDE]\r\nTitle=project %1 %2\r\n").arg(index).arg(QLatin1String(version));
  };
  // The second argument chooses between adding a row (false) and replacing the row of that name
  // (true).
  voxWriteProjectStoreRow(Connection.get(), false, QStringLiteral("bystander"), QString(), text(-1, "kept"));
  for (qsizetype i = 0; i < names.size(); ++i)
    voxWriteProjectStoreRow(Connection.get(), false, names[i], QString(), text(i, "first"));
  for (qsizetype i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    // The result is the number of changed rows, so 1 means that the name matched its own row and
    // no other.
    EXPECT_EQ(voxWriteProjectStoreRow(Connection.get(), true, names[i], QStringLiteral("d"), text(i, "second")), 1);
    EXPECT_EQ(RowCount(), QString::number(names.size() + 1));
    EXPECT_EQ(StoredText(QStringLiteral("bystander")), text(-1, "kept"));
    // Rows up to i have been replaced and later ones not. With i = 1, rows 0 and 1 hold "second"
    // while rows 2 to 4 still hold "first".
    for (qsizetype other = 0; other < names.size(); ++other)
      EXPECT_EQ(StoredText(names[other]), text(other, other <= i ? "second" : "first")) << other;
  }
}

TEST_P(SQLProjectStore, TheStoredTextKeepsNoPassword)
{
  MakeStoreTable();
  OpenSampleProject();
  // The layer's connector for opening over a connection names a password.
  voxWriteLayerParam(*Viewer, Viewer->Items()[0].get(), voxKeyPath,
                     QStringLiteral("[VarovEDE Layer]\\nStorage=Native\\nDriver=SQLite3\\n"
                                    "Database=nowhere.sqlite;PWD=hunter2\\nLayer=roads"));
  // Makes sure the password is in the project before the save. Otherwise its absence from the
  // database would say nothing.
  ASSERT_TRUE(ViewerProjectText().contains(QLatin1String("hunter2")));
  ASSERT_EQ(Write(QStringLiteral("secret")), 6);
  const QString inDatabase = Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject"));
  EXPECT_FALSE(inDatabase.contains(QLatin1String("hunter2"))) << inDatabase.toStdString();
  // Only the value is taken out: the PWD key and the rest of the connector stay, so the layer
  // keeps its description of where to connect.
  EXPECT_TRUE(inDatabase.contains(QLatin1String("Database=nowhere.sqlite;PWD="))) << inDatabase.toStdString();
}

TEST_P(SQLProjectStore, AConnectionThatFailsIsReportedOncePerProbeWithItsPasswordMasked)
{
  std::unique_ptr<TCustomConnection> broken;
  // The folder does not exist, so it fails both as the place of a SQLite file and as the server's
  // socket folder. The failure needs no network.
  const QString missing = Folder.filePath(QStringLiteral("no/such/folder"));
  if (IsAdo()) {
    auto ado = std::make_unique<TADOConnection>();
    ado->SetConnectionString(
        IsPostgres() ? QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Servername=%1;Port=5432;"
                                      "Database=carteva;UID=ada;PWD=hunter2;")
                           .arg(missing)
                     : QStringLiteral("Driver=SQLite3;Database=%1/store.sqlite;NoCreat=1;PWD=hunter2;").arg(missing));
    broken = std::move(ado);
  } else {
    auto dbx = std::make_unique<TSQLConnection>();
    dbx->DriverName = QStringLiteral("Odbc");
    dbx->Params().SetText(IsPostgres()
                              ? QStringLiteral("Driver=PostgreSQL Unicode\nHostName=%1\nPort=5432\nDatabase=carteva\n"
                                               "User_Name=ada\nPassword=hunter2")
                                    .arg(missing)
                              : QStringLiteral("Driver=SQLite3\nDatabase=%1/store.sqlite\nPassword=hunter2").arg(missing));
    broken = std::move(dbx);
  }
  broken->AfterConnect = nullptr;
  OpenSampleProject();
  QString text;
  EXPECT_FALSE(ReadProjectTextFromSQLStore(broken.get(), QStringLiteral("world"), text));
  // A connection that can't be opened ends the save with 7 and a message box, unlike a missing
  // table, which raises.
  EXPECT_EQ(voxSaveProjectIntoSQLTable(*Viewer, broken.get(), QStringLiteral("world"), true), 7);
  // One box comes from the read and one from the save. A third would mean that a call reported the
  // same failure twice.
  ASSERT_EQ(Boxes.Records().size(), 2u) << BoxTexts().join(u'\n').toStdString();
  for (const TvoxRecordedDialog &record : Boxes.Records()) {
    EXPECT_TRUE(record.Text.startsWith(QStringLiteral("Can't connect to database! "))) << record.Text.toStdString();
    EXPECT_FALSE(record.Text.contains(QLatin1String("hunter2"))) << record.Text.toStdString();
    EXPECT_EQ(record.DlgType, mtError);
  }
  EXPECT_TRUE(voxReadProjectParam(*Viewer, voxKeyDenomination).isEmpty());
}

// Two databases times two connection classes give four runs of each test above, with names such as
// SQLite_ADO.
INSTANTIATE_TEST_SUITE_P(Stores, SQLProjectStore, ::testing::ValuesIn(kAllStoreCases), StoreCaseName);

// The ADO stand-in commits the transaction its connection holds, so the row is there for others.
class SQLProjectStoreAdo : public SQLProjectStore
{
};

TEST_P(SQLProjectStoreAdo, AHeldTransactionIsCommittedAfterTheWrite)
{
  MakeStoreTable();
  OpenSampleProject();
  // The cast holds because this suite is instantiated with the ADO cases alone.
  auto &ado = static_cast<TADOConnection &>(*Connection);
  ado.Open();
  // The save finds a transaction already open, at depth 1, and must end it. The client that counts
  // the rows uses a connection of its own and would not see an uncommitted one.
  ado.StartTransaction();
  ASSERT_EQ(ado.TransactionDepth(), 1);
  ASSERT_EQ(Write(QStringLiteral("world")), 6);
  EXPECT_EQ(ado.TransactionDepth(), 0);
  EXPECT_EQ(RowCount(), QStringLiteral("1"));
}

// Tests belong to the suite they name, so those of the base class are not repeated here.
INSTANTIATE_TEST_SUITE_P(Stores, SQLProjectStoreAdo,
                         ::testing::Values(TStoreCase{TStoreDatabase::SQLite, TStoreChain::ADO},
                                           TStoreCase{TStoreDatabase::PostgreSQL, TStoreChain::ADO}),
                         StoreCaseName);

// Needs no database and so runs once, outside the parameterised suites. It pins the parameter
// names too, because the values are bound by them: renaming one in a statement alone would break
// the binding.
TEST(SQLProjectStoreStatements, TheStatementsAreSentAsWritten)
{
  EXPECT_EQ(voxProjectStoreSelectStatement,
            QStringLiteral("SELECT SzazProjectFile FROM zazGISProject WHERE SzazDenomination = :prmSzazDenomination"));
  EXPECT_EQ(voxProjectStoreUpdateStatement,
            QStringLiteral("UPDATE zazGISProject SET SzazDescription = :prmSzazDescription, SzazProjectFile = "
                           ":prmSzazProjectFile WHERE SzazDenomination = :prmSzazDenomination"));
  EXPECT_EQ(voxProjectStoreInsertStatement,
            QStringLiteral("INSERT INTO zazGISProject (SzazDenomination, SzazDescription, SzazProjectFile) VALUES "
                           "(:prmSzazDenomination, :prmSzazDescription, :prmSzazProjectFile)"));
}

} // namespace
