/*
 * Drives the save and open dialogs for stored projects through their own widgets, then checks the
 * name they return, the messages they raise and what is left in the database. A test sets up a
 * dialog's connection, hands CsWhenModal a callback, and only then calls Execute, during which the
 * callback inspects or clicks the shown dialog. A callback that neither confirms nor cancels still
 * ends in a false Execute. Message boxes land in a recorder that the test reads afterwards, and
 * database contents are read back by separate SQL queries. The last test calls the table statement
 * function directly, with no dialog or database.
 */
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "services/voxConnectionUtils.h"
#include "services/voxOpenProjectFromSQLDialogUnit.h"
#include "services/voxSaveProjectToSQLDialogUnit.h"
#include "tests/services/SQLProjectStoreTestSupport.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The helpers are static so that the callbacks given to CsWhenModal can call them without
// capturing the fixture.
class SQLProjectDialogs : public ::testing::Test
{
protected:
  // The names the grid shows, in its order.
  static QStringList GridNames(const TvoxSQLProjectDialog &ADialog)
  {
    // Column 0 holds the name and column 1 the description. Reading the view's own model gives the
    // rows in the order displayed, so callers can compare sorting too.
    QStringList names;
    const QAbstractItemModel *model = ADialog.cxGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
      names << model->index(row, 0).data().toString();
    return names;
  }

  // The grid's index of the row with the name.
  static QModelIndex GridRowOf(const TvoxSQLProjectDialog &ADialog, const QString &AName)
  {
    const QAbstractItemModel *model = ADialog.cxGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 0).data().toString() == AName)
        return model->index(row, 0);
    // An invalid index means that no row has the name; ClickGridRow turns that into a test
    // failure.
    return QModelIndex();
  }

  // ASSERT_TRUE needs a void function and leaves only this helper, so after a missing row the
  // calling callback still runs on.
  static void ClickGridRow(TvoxSQLProjectDialog &ADialog, const QString &AName, bool ADouble = false)
  {
    const QModelIndex index = GridRowOf(ADialog, AName);
    ASSERT_TRUE(index.isValid()) << AName.toStdString();
    // visualRect answers in viewport coordinates, which is why the clicks go to the viewport and
    // not to the table widget. The row has to be laid out and scrolled into view for the point to
    // hit it, so callers activate the dialog first.
    const QPoint at = ADialog.cxGrid1->visualRect(index).center();
    QTest::mouseClick(ADialog.cxGrid1->viewport(), Qt::LeftButton, {}, at);
    if (ADouble)
      QTest::mouseDClick(ADialog.cxGrid1->viewport(), Qt::LeftButton, {}, at);
  }

  // The names of the dialog's list as the chain reads them, the dialog then cancelled.
  static QStringList ListedNames(TvoxSQLProjectDialog &ADialog)
  {
    // The callback writes through a reference to this local, which is sound because it runs inside
    // Execute, before the function returns. The false result is expected: reading the names
    // confirms nothing.
    QStringList names;
    CsWhenModal([&names](QDialog &AShown) { names = GridNames(static_cast<TvoxSQLProjectDialog &>(AShown)); });
    EXPECT_FALSE(ADialog.Execute());
    return names;
  }

  // GoogleTest builds a new fixture object for each test, so neither the store nor the recorded
  // messages carry over. The exact record counts in the tests depend on that.
  TSQLiteStoreFile store;
  TvoxMessageDialogRecorder recorder;
};

} // namespace

TEST_F(SQLProjectDialogs, WithoutAnyConnectionBothDialogsReportTheMissingServer)
{
  // A name is proposed first so that the check after Execute proves something: a failed save
  // empties the name instead of leaving "PROJECT" to be taken as a choice.
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetDenomination(QStringLiteral("PROJECT"));
  save.SetUseADOConnection(false);
  EXPECT_EQ(save.SQLConnection(), nullptr);
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(save.Denomination(), QString());
  TvoxOpenProjectFromSQLDialog open(nullptr);
  open.SetUseADOConnection(false);
  EXPECT_FALSE(open.Execute());
  // One record for each of the two dialogs: neither fails silently, and neither reports the same
  // fault twice.
  ASSERT_EQ(recorder.Records().size(), 2u);
  for (const TvoxRecordedDialog &record : recorder.Records()) {
    EXPECT_EQ(record.Text, QStringLiteral("Missing DB server!"));
    EXPECT_EQ(record.DlgType, mtError);
    EXPECT_EQ(record.Buttons, TMsgDlgButtons(mbClose));
  }
}

TEST_F(SQLProjectDialogs, AnEmptyAdoStringLeavesOnlySettingAConnectionOrCancelling)
{
  // An empty ADO string is not reported as an error. The dialog still appears, with its dataset
  // closed and its name field and confirm button disabled, so that a connection can be set from
  // there.
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(QString());
  bool looked = false;
  CsWhenModal([&looked](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveProjectToSQLDialog &>(AShown);
    EXPECT_FALSE(dialog.cdsGISProject->Active());
    EXPECT_EQ(dialog.cxGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(dialog.btnSetDBConnection->isVisible());
    EXPECT_TRUE(dialog.btnSetDBConnection->isEnabled());
    EXPECT_FALSE(dialog.cbxvoxDenomination->isEnabled());
    EXPECT_FALSE(dialog.btnConfirm->isEnabled());
    dialog.btnCancel->click();
    looked = true;
  });
  EXPECT_FALSE(save.Execute());
  // Execute would also return false if the dialog had never appeared, and the callback's checks
  // would then be skipped unnoticed. The flag rules that out.
  EXPECT_TRUE(looked);
  EXPECT_TRUE(recorder.Records().empty()) << RecordedDialogTexts(recorder).toStdString();
}

TEST_F(SQLProjectDialogs, SavingMakesTheTableAndItsIndexOnceOnSQLite)
{
  // Both runs use the same file. The first finds no table and has to make it; the second has to
  // recognise the existing one and leave it alone.
  for (int run = 0; run < 2; ++run) {
    TvoxSaveProjectToSQLDialog save(nullptr);
    save.SetDenomination(QStringLiteral("First"));
    save.SetUseADOConnection(true);
    save.SetADOConnectionString(store.AdoConnectionString());
    bool looked = false;
    CsWhenModal([&looked](QDialog &AShown) {
      auto &dialog = static_cast<TvoxSaveProjectToSQLDialog &>(AShown);
      EXPECT_TRUE(dialog.cdsGISProject->Active());
      EXPECT_TRUE(dialog.cbxvoxDenomination->isEnabled());
      EXPECT_EQ(dialog.cbxvoxDenomination->currentText(), QStringLiteral("First"));
      dialog.btnConfirm->click();
      looked = true;
    });
    EXPECT_TRUE(save.Execute());
    EXPECT_TRUE(looked);
    EXPECT_EQ(save.Denomination(), QStringLiteral("First"));
    // The dataset was active while the dialog was shown and has to be closed again once Execute
    // returns.
    EXPECT_FALSE(save.cdsGISProject->Active());
  }
  // A second statement would have failed ("already exists") and been shown.
  EXPECT_TRUE(recorder.Records().empty()) << RecordedDialogTexts(recorder).toStdString();
  // Sorting by type puts "index" before "table", so the text is fixed. As the whole catalogue is
  // compared, an additional table or index would fail the test as well.
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master ORDER BY type")),
            QStringLiteral("index zazGISProject_IDX_1\ntable zazGISProject"));
  // The catalogue query above gives only types and names. The .schema output includes the index's
  // statement, which shows that it is unique.
  EXPECT_TRUE(store.Sqlite3(QStringLiteral(".schema zazGISProject")).contains(QLatin1String("CREATE UNIQUE INDEX")));
  // The remembered connection is the dialog's, as one line.
  EXPECT_TRUE(LastADOConnectionString().contains(store.Path));
}

TEST_F(SQLProjectDialogs, SavingMakesTheTableAndItsIndexOnceOnPostgreSQL)
{
  TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
  ASSERT_TRUE(server.Start().isEmpty());
  // The server is shared, unlike the SQLite file, and may still hold this table. Dropping it makes
  // the first run start without one.
  server.Psql(QStringLiteral("DROP TABLE IF EXISTS zazGISProject"));
  for (int run = 0; run < 2; ++run) {
    TvoxSaveProjectToSQLDialog save(nullptr);
    save.SetUseADOConnection(true);
    save.SetADOConnectionString(server.AdoConnectionText());
    // The dialog is cancelled in both runs, yet the table and its index are expected below: they
    // are made when the dialog opens, not when a name is confirmed.
    CsWhenModal([](QDialog &AShown) {
      auto &dialog = static_cast<TvoxSaveProjectToSQLDialog &>(AShown);
      EXPECT_TRUE(dialog.cdsGISProject->Active());
      dialog.btnCancel->click();
    });
    EXPECT_FALSE(save.Execute());
  }
  EXPECT_TRUE(recorder.Records().empty()) << RecordedDialogTexts(recorder).toStdString();
  // PostgreSQL folds unquoted identifiers to lower case, so zazGISProject is catalogued as
  // zazgisproject and the string compared here has to be written that way.
  EXPECT_EQ(server.Psql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'zazgisproject'")),
            QStringLiteral("1"));
  EXPECT_EQ(server.Psql(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE tablename = 'zazgisproject'")),
            QStringLiteral("CREATE UNIQUE INDEX zazgisproject_idx_1 ON public.zazgisproject USING btree "
                           "(szazdenomination)"));
  // The values go in by position: name, description, project file. The NULL description must not
  // keep the row out of the list.
  server.Psql(QStringLiteral("INSERT INTO zazGISProject VALUES ('on the server', NULL, '[VarovEDE]')"));
  TvoxOpenProjectFromSQLDialog open(nullptr);
  open.SetUseADOConnection(true);
  open.SetADOConnectionString(server.AdoConnectionText());
  EXPECT_EQ(ListedNames(open), QStringList{QStringLiteral("on the server")});
}

TEST_F(SQLProjectDialogs, TheOpenDialogNeverMakesTheTable)
{
  // The store file has no table yet, the same state in which the save dialog would make one.
  TvoxOpenProjectFromSQLDialog open(nullptr);
  open.SetUseADOConnection(true);
  open.SetADOConnectionString(store.AdoConnectionString());
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenProjectFromSQLDialog &>(AShown);
    EXPECT_FALSE(dialog.cdsGISProject->Active());
    EXPECT_EQ(dialog.cxGrid1->model()->rowCount(), 0);
    EXPECT_EQ(dialog.edtvoxDenomination->text(), QString());
    EXPECT_FALSE(dialog.edtvoxDenomination->isEnabled());
  });
  EXPECT_FALSE(open.Execute());
  // Counting every catalogue entry, not just zazGISProject, shows that opening left the database
  // without tables or indexes.
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringLiteral("0"));
}

TEST_F(SQLProjectDialogs, ADoubleClickOnARowConfirmsThatRowsName)
{
  store.MakeStore({QStringLiteral("Alpha"), QStringLiteral("beta")});
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetDenomination(QStringLiteral("New one"));
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(store.AdoConnectionString());
  CsWhenModal([](QDialog &AShown) {
    ActivateShownDialog(AShown);
    ClickGridRow(static_cast<TvoxSQLProjectDialog &>(AShown), QStringLiteral("beta"), true);
  });
  // No button is clicked, so a true result can only come from the double click. The row's name
  // then replaces the proposed "New one".
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.Denomination(), QStringLiteral("beta"));
}

TEST_F(SQLProjectDialogs, TheFirstFocusOnTheListKeepsTheProposedName)
{
  store.MakeStore({QStringLiteral("Alpha"), QStringLiteral("beta")});
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetDenomination(QStringLiteral("Proposed"));
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(store.AdoConnectionString());
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveProjectToSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    // The list took the focus first as the form became active, and passed it on.
    EXPECT_EQ(dialog.cbxvoxDenomination->currentText(), QStringLiteral("Proposed"));
    // Focus resting on the cancel button shows that the list gave it up. Had the list's first
    // focus counted as taking a row, a stored name would have replaced "Proposed".
    EXPECT_EQ(QApplication::focusWidget(), dialog.btnCancel);
    // Later, the row taken becomes the name.
    ClickGridRow(dialog, QStringLiteral("Alpha"));
    EXPECT_EQ(dialog.cbxvoxDenomination->currentText(), QStringLiteral("Alpha"));
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(save.Execute());
  // "Alpha" was in the name field when the dialog was cancelled, but cancelling returns an empty
  // name whatever was picked.
  EXPECT_EQ(save.Denomination(), QString());
}

TEST_F(SQLProjectDialogs, TheListIsSortedByNameAndSearchedByKeyboard)
{
  // The rows are inserted out of order, so the sorted list below cannot simply be the insertion
  // order.
  store.MakeStore({QStringLiteral("delta"), QStringLiteral("Alpha"), QStringLiteral("charlie"), QStringLiteral("Bravo")});
  TvoxOpenProjectFromSQLDialog open(nullptr);
  open.SetUseADOConnection(true);
  open.SetADOConnectionString(store.AdoConnectionString());
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenProjectFromSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    EXPECT_EQ(GridNames(dialog), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                              QStringLiteral("charlie"), QStringLiteral("delta")}));
    EXPECT_EQ(dialog.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(dialog.cxGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    // The click gives the search a known starting row. Typing "ch" then moves from Alpha past
    // Bravo to charlie, and the name field has to follow the current row without another click.
    ClickGridRow(dialog, QStringLiteral("Alpha"));
    dialog.cxGrid1->keyboardSearch(QStringLiteral("ch"));
    EXPECT_EQ(dialog.edtvoxDenomination->text(), QStringLiteral("charlie"));
    dialog.btnConfirm->click();
  });
  EXPECT_TRUE(open.Execute()) << RecordedDialogTexts(recorder).toStdString();
  EXPECT_EQ(open.Denomination(), QStringLiteral("charlie"));
}

TEST_F(SQLProjectDialogs, ConfirmingWithoutANameWarnsAndStays)
{
  store.MakeStore({QStringLiteral("Alpha")});
  TvoxOpenProjectFromSQLDialog open(nullptr);
  open.SetUseADOConnection(true);
  open.SetADOConnectionString(store.AdoConnectionString());
  CsWhenModal([](QDialog &AShown) {
    // Calling accept directly tests the refusal in the accepting path itself, whatever the state
    // of the confirm button. The dialog has to be still visible right after the call.
    AShown.accept();
    EXPECT_TRUE(AShown.isVisible());
  });
  EXPECT_FALSE(open.Execute());
  ASSERT_EQ(recorder.Records().size(), 1u);
  EXPECT_EQ(recorder.Records().front().Text, QStringLiteral("Project not selected!"));
  EXPECT_EQ(recorder.Records().front().DlgType, mtWarning);
}

TEST_F(SQLProjectDialogs, DeletingAStoredProjectAsksFirst)
{
  // The quotes, semicolon and comment dashes would break or cut short a DELETE statement that took
  // the name in as plain text. Exactly this row has to go.
  const QString odd = QStringLiteral("it's; \"odd\" -- name");
  store.MakeStore({QStringLiteral("Alpha"), odd});
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(store.AdoConnectionString());
  // The answers are used in order: the first Delete key is answered No and both rows stay, the
  // second is answered Yes and one row is left.
  recorder.Answers = {mrNo, mrYes};
  CsWhenModal([&odd](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveProjectToSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    ClickGridRow(dialog, odd);
    QTest::keyClick(dialog.cxGrid1, Qt::Key_Delete);
    EXPECT_EQ(GridNames(dialog).size(), 2);
    QTest::keyClick(dialog.cxGrid1, Qt::Key_Delete);
    EXPECT_EQ(GridNames(dialog), QStringList{QStringLiteral("Alpha")});
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(save.Execute());
  ASSERT_EQ(recorder.Records().size(), 2u);
  for (const TvoxRecordedDialog &record : recorder.Records()) {
    EXPECT_EQ(record.Text, QStringLiteral("Delete '%1'?").arg(odd));
    EXPECT_EQ(record.Buttons, TMsgDlgButtons(mbYes) | mbNo);
    // No is the default button, so confirming the question by reflex keeps the project.
    EXPECT_EQ(record.DefaultButton, TMsgDlgButtons(mbNo));
  }
  // Read from the file itself: the deletion is already stored and is not undone by cancelling the
  // dialog afterwards.
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT SzazDenomination FROM zazGISProject")), QStringLiteral("Alpha"));
}

TEST_F(SQLProjectDialogs, TheDbExpressChainListsWhatTheAdoChainLists)
{
  store.MakeStore({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("semi;colon 'quoted'")});
  TvoxOpenProjectFromSQLDialog ado(nullptr);
  ado.SetUseADOConnection(true);
  ado.SetADOConnectionString(store.AdoConnectionString());
  const QStringList adoNames = ListedNames(ado);

  TSQLConnection callers;
  callers.DriverName = QStringLiteral("SQLite");
  callers.Params().SetText(QStringLiteral("Driver=SQLite3\nDatabase=") + store.Path);
  TvoxOpenProjectFromSQLDialog dbExpress(nullptr);
  dbExpress.SetUseADOConnection(false);
  dbExpress.SetCallerSQLConnection(callers);
  ASSERT_NE(dbExpress.SQLConnection(), nullptr);
  EXPECT_EQ(dbExpress.SQLConnection(), &dbExpress.scoSQLConnection());
  const QStringList dbExpressNames = ListedNames(dbExpress);
  // The ADO names are checked against a written list first; comparing the two chains only with
  // each other would also pass if both came back empty.
  EXPECT_EQ(adoNames, (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("semi;colon 'quoted'")}));
  EXPECT_EQ(dbExpressNames, adoNames);
  EXPECT_TRUE(recorder.Records().empty()) << RecordedDialogTexts(recorder).toStdString();
}

TEST_F(SQLProjectDialogs, ExtraColumnsNullDescriptionsAndManyRowsAreListed)
{
  // Extra comes before the name column and More after the project file, so the list has to find
  // its columns by name, not position. Odd rows get a NULL description and even rows 'd'. The zero
  // padding makes text order equal number order, from P00001 to P03000.
  store.Sqlite3(QStringLiteral(
      "CREATE TABLE zazGISProject (Extra INTEGER, SzazDenomination varchar(260) NOT NULL, SzazDescription "
      "varchar(2000) NULL, SzazProjectFile text NOT NULL, More text);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO zazGISProject SELECT i, printf('P%05d', i), CASE WHEN i % 2 THEN NULL ELSE 'd' END, 'x', NULL "
      "FROM n;"));
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(store.AdoConnectionString());
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveProjectToSQLDialog &>(AShown);
    // All 3000 rows have to be in the model at once. The assertion leaves the callback if they are
    // not, before cells are read by index.
    ASSERT_EQ(dialog.cxGrid1->model()->rowCount(), 3000);
    EXPECT_EQ(dialog.cxGrid1->model()->index(0, 0).data().toString(), QStringLiteral("P00001"));
    // Row 0 is i = 1, where 1 % 2 is 1 and the description is NULL, shown as empty text. Row 1 is
    // i = 2, which has 'd'.
    EXPECT_EQ(dialog.cxGrid1->model()->index(0, 1).data().toString(), QString());
    EXPECT_EQ(dialog.cxGrid1->model()->index(1, 1).data().toString(), QStringLiteral("d"));
  });
  EXPECT_FALSE(save.Execute());
}

TEST_F(SQLProjectDialogs, NamesBeyondTheLimitOrWithLineBreaksAreRefused)
{
  store.MakeStore({});
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(store.AdoConnectionString());
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveProjectToSQLDialog &>(AShown);
    QLineEdit *field = dialog.cbxvoxDenomination->lineEdit();
    // The limit matches the varchar(260) name column: of 300 characters the first 260 stay.
    field->setText(QString(300, QLatin1Char('n')));
    EXPECT_EQ(field->text().size(), 260);
    field->setText(QStringLiteral("kept"));
    // A line break is refused as a whole rather than cut: the field returns to its last good text,
    // "kept", and selects it, ready to be typed over.
    field->setText(QStringLiteral("two\nlines"));
    EXPECT_EQ(field->text(), QStringLiteral("kept"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("kept"));
    dialog.btnConfirm->click();
  });
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.Denomination(), QStringLiteral("kept"));
  // Only the line break raised a message; shortening the long name to 260 characters was silent.
  ASSERT_EQ(recorder.Records().size(), 1u);
  EXPECT_EQ(recorder.Records().front().Text, QStringLiteral("Invalid input!"));
}

TEST_F(SQLProjectDialogs, BadConnectionsAreShownMaskedAndLeaveTheDialogUsable)
{
  const QString password = QLatin1String(kTestPgPassword);
  // Four ways to fail: a brace that is never closed, a driver that is not installed, a server
  // folder that does not exist, and a connection file that is missing. The first three carry the
  // password that must not surface.
  const QString texts[] = {
      QStringLiteral("Driver={SQLite3;Database=x;PWD=") + password,
      QStringLiteral("Driver=No Such Driver;Server=db;UID=ada;PWD=") + password,
      QStringLiteral("Driver={PostgreSQL Unicode};Servername=/nonexistent;Port=5432;Database=x;UID=ada;PWD=") +
          password,
      QStringLiteral("FILE NAME=") + store.Folder() + QStringLiteral("/missing.udl"),
  };
  for (const QString &text : texts) {
    // The recorder outlives each pass of the loop, so it is emptied here; otherwise an earlier
    // message would satisfy the check that this text was reported.
    recorder.Clear();
    TvoxSaveProjectToSQLDialog save(nullptr);
    save.SetUseADOConnection(true);
    save.SetADOConnectionString(text);
    bool shown = false;
    CsWhenModal([&shown](QDialog &AShown) {
      shown = static_cast<TvoxSQLProjectDialog &>(AShown).btnSetDBConnection->isVisible();
    });
    EXPECT_FALSE(save.Execute());
    // Unlike a failing dbExpress connection, a bad ADO string still brings up the dialog, with the
    // button for setting another connection.
    EXPECT_TRUE(shown) << text.toStdString();
    EXPECT_FALSE(recorder.Records().empty()) << text.toStdString();
    EXPECT_FALSE(RecordedDialogTexts(recorder).contains(password)) << RecordedDialogTexts(recorder).toStdString();
  }
  // Message boxes are not the only way out for the text: the log and the remembered connection
  // string are checked for the password too.
  EXPECT_FALSE(LoggedTexts().contains(password));
  EXPECT_FALSE(LastADOConnectionString().contains(password));
}

TEST_F(SQLProjectDialogs, AFailingDbExpressConnectionCancelsTheDialog)
{
  TSQLConnection callers;
  callers.DriverName = QStringLiteral("SQLite");
  callers.Params().SetText(QStringLiteral("Driver=No Such Driver\nDatabase=x\nPassword=") +
                           QLatin1String(kTestPgPassword));
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetDenomination(QStringLiteral("kept?"));
  save.SetCallerSQLConnection(callers);
  bool shown = false;
  // The callback only notes that a dialog appeared. It should not run at all, because the
  // connection fails before the dialog is shown.
  CsWhenModal([&shown](QDialog &) { shown = true; });
  EXPECT_FALSE(save.Execute());
  // The watch for a dialog ends here, finding none, rather than in a later test.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_EQ(save.Denomination(), QString());
  EXPECT_FALSE(recorder.Records().empty());
  EXPECT_FALSE(RecordedDialogTexts(recorder).contains(QLatin1String(kTestPgPassword)));
}

TEST(SQLProjectTableStatements, EachKnownProductGetsItsTypesAndOthersNone)
{
  EXPECT_EQ(voxProjectTableStatements(QStringLiteral("Microsoft SQL Server")),
            (QStringList{QStringLiteral("CREATE TABLE zazGISProject (SzazDenomination nvarchar(260) NOT NULL, "
                                        "SzazDescription nvarchar(2000) NULL, SzazProjectFile nvarchar(max) NOT NULL )"),
                         QStringLiteral("CREATE UNIQUE NONCLUSTERED INDEX zazGISProject_IDX_1 ON zazGISProject "
                                        "(SzazDenomination ASC)")}));
  // SQLite and PostgreSQL share one pair of statements, with varchar and text where SQL Server
  // gets nvarchar and a nonclustered index.
  const QStringList expectedElsewhere = {
      QStringLiteral("CREATE TABLE zazGISProject (SzazDenomination varchar(260) NOT NULL, SzazDescription "
                     "varchar(2000) NULL, SzazProjectFile text NOT NULL )"),
      QStringLiteral("CREATE UNIQUE INDEX zazGISProject_IDX_1 ON zazGISProject (SzazDenomination)")};
  EXPECT_EQ(voxProjectTableStatements(QStringLiteral("SQLite")), expectedElsewhere);
  EXPECT_EQ(voxProjectTableStatements(QStringLiteral("PostgreSQL")), expectedElsewhere);
  // A product the function does not know, or an empty product name, yields no statements instead
  // of falling back to the general pair.
  EXPECT_TRUE(voxProjectTableStatements(QStringLiteral("MySQL")).isEmpty());
  EXPECT_TRUE(voxProjectTableStatements(QString()).isEmpty());
}
