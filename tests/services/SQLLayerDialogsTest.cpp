/*
 * Drives the open and save dialogs for stored layers over a SQLite file and, at the end, over a
 * PostgreSQL server, and checks the list query behind them directly. A test configures the dialog,
 * hands CsWhenModal a callback and then calls Execute; the callback works the shown dialog with
 * clicks and keys while Execute waits, and in most tests ends on confirm or cancel. Questions and
 * errors go to a recorder, which gives the answers queued in advance. What happened is then read
 * from the dialog's properties, the recorder and the database itself.
 */
#include "SQLLayerStoreFixture.h"

#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "services/voxConnectionUtils.h"
#include "services/voxOpenLayerFromSQLDialogUnit.h"
#include "services/voxSaveLayerToSQLDialogUnit.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The kind "all" is a member like the others here, so it is left to each dialog whether to offer
// it: the open dialog does and the save dialog does not.
const TSQLLayerTypes kEveryLayerKind{sltLayerTypeAll, sltLayerTypeVector, sltLayerTypePixel, sltLayerTypeGrid};

// The rows the grid shows, "name kind", in its order.
QStringList LayerGridRows(const TvoxSQLLayerDialog &ADialog)
{
  QStringList rows;
  const QAbstractItemModel *model = ADialog.cxGrid1->model();
  // Column 0 holds the name and column 1 the kind, so a row reads like "photo pixel". An empty
  // grid gives an empty list.
  for (int row = 0; row < model->rowCount(); ++row)
    rows << model->index(row, 0).data().toString() + QLatin1Char(' ') + model->index(row, 1).data().toString();
  return rows;
}

// Clicks the first row whose name matches exactly, as a user would, so that focus and selection
// change through the grid's own handling. A missing name adds a failure but does not stop the
// caller, which goes on with the row focused before.
void ClickLayerRow(TvoxSQLLayerDialog &ADialog, const QString &AName)
{
  const QAbstractItemModel *model = ADialog.cxGrid1->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    if (index.data().toString() == AName) {
      // visualRect is in the coordinates of the viewport, so the click has to be sent there and
      // not to the grid widget.
      QTest::mouseClick(ADialog.cxGrid1->viewport(), Qt::LeftButton, {}, ADialog.cxGrid1->visualRect(index).center());
      return;
    }
  }
  ADD_FAILURE() << "no row " << AName.toStdString();
}

void PickFilterItem(TvoxSQLLayerDialog &ADialog, const QString &AText)
{
  const int index = ADialog.edtFilter->findText(AText);
  // findText gives -1 for a text that is not offered. The assertion then leaves this helper only,
  // so the caller carries on with the old filter item.
  ASSERT_GE(index, 0) << AText.toStdString();
  ADialog.edtFilter->setCurrentIndex(index);
}

// The dialogs over the fixture store, through the chain of the case: the ADO chain with the ODBC
// text of the file, or the dbExpress chain with a caller's connection to it.
class SQLLayerDialogs : public ::testing::TestWithParam<bool>
{
protected:
  bool IsAdo() const { return GetParam(); }

  // Has to run before Execute, since it decides which of the two chains the dialog uses to reach
  // the store file.
  void Connect(TvoxSQLLayerDialog &ADialog) const
  {
    if (IsAdo()) {
      ADialog.SetUseADOConnection(true);
      ADialog.SetADOConnectionString(store.AdoConnectionString());
      return;
    }
    // As an application's dbExpress connection lists its parameters, the driver's name among them.
    TSQLConnection callers;
    callers.DriverName = QStringLiteral("Odbc");
    callers.Params().SetText(QStringLiteral("DriverName=Odbc\nDriver=SQLite3\nDatabase=") + store.Path);
    ADialog.SetUseADOConnection(false);
    // The connection is a local that ends with this function, before a test calls Execute, so the
    // dialog has to work from what it takes during this call.
    ADialog.SetCallerSQLConnection(callers);
  }

  // The rows of the open dialog for each filter item picked in turn, "item: rows".
  QStringList RowsPerFilterItem()
  {
    TvoxOpenLayerFromSQLDialog open(nullptr);
    Connect(open);
    open.SetFilter(kEveryLayerKind);
    open.SetDefaultExt(sltLayerTypeAll);
    QStringList listed;
    // Capturing by reference holds because the callback runs inside Execute, while this frame is
    // still alive.
    CsWhenModal([&listed](QDialog &AShown) {
      auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
      // All four items are picked in one showing, so each list also proves that changing the item
      // refreshes the grid. A kind without layers leaves the bare prefix, as in "vector: ".
      for (const QString item : {"all", "vector", "pixel", "grid"}) {
        PickFilterItem(dialog, item);
        listed << item + QStringLiteral(": ") + LayerGridRows(dialog).join(QStringLiteral(", "));
      }
      dialog.btnCancel->click();
    });
    // The callback ends on cancel, so a false result is the expected one here.
    EXPECT_FALSE(open.Execute());
    return listed;
  }

  // GoogleTest builds a new fixture object for each test, so neither stored layers nor recorded
  // messages carry over; a test writes the tables it needs first.
  TSQLLayerStoreFile store;
  // Lives as long as the test, so a message that was not expected shows up in its records as well.
  TvoxMessageDialogRecorder recorder;
};

// The result becomes the last part of the test's name, as in
// Chains/SQLLayerDialogs.TheRowTakenSetsTheNameAndTheKind/ADO. GoogleTest needs these suffixes to
// be unique and free of spaces and punctuation.
std::string LayerDialogChainName(const ::testing::TestParamInfo<bool> &AInfo)
{
  return AInfo.param ? "ADO" : "dbExpress";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Chains, SQLLayerDialogs, ::testing::Bool(), LayerDialogChainName);

// WriteAll stores a project too. It stays out of "all" because that kind binds 'unknown' to the
// project line of the query, and 'project' = 'unknown' is never true.
TEST_P(SQLLayerDialogs, EachFilterItemListsItsKindAndAllListsEveryLayerButNoProject)
{
  store.WriteAll();
  EXPECT_EQ(RowsPerFilterItem(), (QStringList{QStringLiteral("all: countries vector, photo pixel, relief grid"),
                                              QStringLiteral("vector: countries vector"),
                                              QStringLiteral("pixel: photo pixel"), QStringLiteral("grid: relief grid")}));
  EXPECT_TRUE(recorder.Records().empty()) << RecordedDialogTexts(recorder).toStdString();
}

TEST_P(SQLLayerDialogs, OnlyTheCatalogueTablesThatExistAreAsked)
{
  // Pixel stores alone: the lines of the missing tables would have failed the whole statement.
  store.WriteStores();
  // Images and grids share one catalogue table and are told apart by IMAGETYPE, so both kinds are
  // still listed while the vector item comes out empty.
  EXPECT_EQ(RowsPerFilterItem(), (QStringList{QStringLiteral("all: photo pixel, relief grid"), QStringLiteral("vector: "),
                                              QStringLiteral("pixel: photo pixel"), QStringLiteral("grid: relief grid")}));
  EXPECT_TRUE(recorder.Records().empty()) << RecordedDialogTexts(recorder).toStdString();
}

TEST_P(SQLLayerDialogs, ADatabaseWithoutCataloguesListsNothingAndTakesANewName)
{
  // An unrelated table gives the file content without any of the catalogue tables the list is made
  // from.
  store.Sqlite3(QStringLiteral("CREATE TABLE other (x integer)"));
  TvoxSaveLayerToSQLDialog save(nullptr);
  Connect(save);
  save.SetFilter(kEveryLayerKind);
  save.SetDefaultExt(sltLayerTypeVector);
  save.SetDenomination(QStringLiteral("my roads"));
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveLayerToSQLDialog &>(AShown);
    // With no catalogue there is no statement to list from, as voxSQLLayerListQuery returns an
    // empty text, yet the dataset still has to be active with zero rows.
    EXPECT_TRUE(dialog.cdsGISLayer->Active());
    EXPECT_EQ(dialog.cxGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(dialog.cbxvoxDenomination->isEnabled());
    // The name set before Execute is shown in its safe form: the space turns into an underscore
    // and the letters into upper case.
    EXPECT_EQ(dialog.cbxvoxDenomination->currentText(), QStringLiteral("MY_ROADS"));
    dialog.btnConfirm->click();
  });
  // No kind is demanded: the store is a target all the same.
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.Denomination(), QStringLiteral("MY_ROADS"));
  // The kind follows the focused row, and a typed name in an empty grid has none. A caller must be
  // ready for the unknown kind after a successful save.
  EXPECT_EQ(save.LayerType(), sltLayerTypeUnknown);
  EXPECT_TRUE(recorder.Records().empty()) << RecordedDialogTexts(recorder).toStdString();
}

TEST_P(SQLLayerDialogs, TheRowTakenSetsTheNameAndTheKind)
{
  store.WriteAll();
  TvoxOpenLayerFromSQLDialog open(nullptr);
  Connect(open);
  open.SetFilter(kEveryLayerKind);
  open.SetDefaultExt(sltLayerTypeAll);
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    const struct
    {
      QString Name;
      // The list is sorted by name, so these run from its last row to its first, and each click
      // lands on a row other than the one before.
      TSQLLayerType Kind;
    } rows[] = {{kStoredGrid, sltLayerTypeGrid}, {kStoredImage, sltLayerTypePixel}, {kStoredCountries, sltLayerTypeVector}};
    for (const auto &row : rows) {
      ClickLayerRow(dialog, row.Name);
      EXPECT_EQ(dialog.edtvoxDenomination->text(), row.Name);
      EXPECT_EQ(dialog.LayerType(), row.Kind) << row.Name.toStdString();
    }
    // Another filter item lists other rows: the name goes with the focused row.
    PickFilterItem(dialog, QStringLiteral("grid"));
    // The focused row was the vector layer, which the grid item does not list. Keeping its name
    // would let confirm return a layer that is no longer on show.
    EXPECT_EQ(dialog.edtvoxDenomination->text(), QString());
    EXPECT_EQ(dialog.LayerType(), sltLayerTypeUnknown);
    ClickLayerRow(dialog, kStoredGrid);
    dialog.btnConfirm->click();
  });
  EXPECT_TRUE(open.Execute()) << RecordedDialogTexts(recorder).toStdString();
  EXPECT_EQ(open.Denomination(), kStoredGrid);
  EXPECT_EQ(open.LayerType(), sltLayerTypeGrid);
  // The caller reopens the connection it needs.
  ASSERT_NE(open.SQLConnection(), nullptr);
  EXPECT_FALSE(open.SQLConnection()->Connected());

  // The same dialog object is run again and cancelled. Although a row is clicked, the name and
  // kind end up empty, so neither this choice nor the confirmed one of the first run remains.
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    ClickLayerRow(dialog, kStoredGrid);
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.Denomination(), QString());
  EXPECT_EQ(open.LayerType(), sltLayerTypeUnknown);
}

TEST_P(SQLLayerDialogs, DeletingARowAsksAndNoKeepsTheLayer)
{
  store.WriteAll();
  TvoxOpenLayerFromSQLDialog open(nullptr);
  Connect(open);
  open.SetFilter(kEveryLayerKind);
  open.SetDefaultExt(sltLayerTypeAll);
  // Answers are queued before Execute because the question appears while the callback is running
  // and nothing else could reply to it.
  recorder.Answers = {mrNo};
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    ClickLayerRow(dialog, kStoredCountries);
    QTest::keyClick(dialog.cxGrid1, Qt::Key_Delete);
    // The question comes after the key press, as a step of its own.
    QCoreApplication::processEvents();
    EXPECT_EQ(LayerGridRows(dialog).size(), 3);
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(open.Execute());
  ASSERT_EQ(recorder.Records().size(), 1u);
  EXPECT_EQ(recorder.Records().front().Text, QStringLiteral("Delete 'countries'?"));
  // No is the default button, so pressing Enter on the question keeps the layer.
  EXPECT_EQ(recorder.Records().front().Buttons, TMsgDlgButtons(mbYes) | mbNo);
  EXPECT_EQ(recorder.Records().front().DefaultButton, TMsgDlgButtons(mbNo));
  // The feature table itself is counted, since the grid could still show a row whose data is gone.
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT count(*) FROM countries_FEA")), QStringLiteral("240"));
}

TEST_P(SQLLayerDialogs, DeletingOnYesDropsTheRowsStoredLayerAndRefreshesTheList)
{
  store.WriteAll();
  TvoxSaveLayerToSQLDialog save(nullptr);
  Connect(save);
  // Without "all" in the filter the dialog lists one kind at a time, so deleting the only vector
  // layer must leave an empty grid, and the filter has to change before the grid layer can be
  // clicked.
  save.SetFilter({sltLayerTypeVector, sltLayerTypePixel, sltLayerTypeGrid});
  save.SetDefaultExt(sltLayerTypeVector);
  // One answer for each of the two deletions; the record count further down confirms that exactly
  // two questions were put.
  recorder.Answers = {mrYes, mrYes};
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveLayerToSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    // The row's own name is deleted, not the upper-case safe name the field reads back.
    ClickLayerRow(dialog, kStoredCountries);
    EXPECT_EQ(dialog.Denomination(), QStringLiteral("COUNTRIES"));
    QTest::keyClick(dialog.cxGrid1, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(LayerGridRows(dialog), QStringList());
    PickFilterItem(dialog, QStringLiteral("grid"));
    ClickLayerRow(dialog, kStoredGrid);
    QTest::keyClick(dialog.cxGrid1, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(LayerGridRows(dialog), QStringList());
    PickFilterItem(dialog, QStringLiteral("pixel"));
    EXPECT_EQ(LayerGridRows(dialog), QStringList{QStringLiteral("photo pixel")});
    dialog.btnCancel->click();
  });
  // Cancel decides only what Execute returns. The deletions were carried out when they were
  // confirmed and are not undone by it.
  EXPECT_FALSE(save.Execute());
  ASSERT_EQ(recorder.Records().size(), 2u) << RecordedDialogTexts(recorder).toStdString();
  EXPECT_EQ(recorder.Records().back().Text, QStringLiteral("Delete 'relief'?"));
  // Tables, indexes, the R-tree and triggers of both are gone; the image store and the stored
  // project stay.
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%countries%' OR name LIKE "
                                         "'%relief%'")),
            QString());
  // The catalogue table stays while its row goes, so the next listing still finds the table and
  // simply gets no vector layers.
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT count(*) FROM zazGISLayerSQL")), QStringLiteral("0"));
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT NAME FROM zazGISPixelStore2")), QStringLiteral("photo"));
  EXPECT_EQ(store.Sqlite3(QStringLiteral("SELECT SzazDenomination FROM zazGISProject")), QStringLiteral("stored map"));
}

// Works on the filter properties alone, without a connection or Execute, so the combo box has to
// be filled by SetFilter itself. The items come in alphabetical order whatever the order of the
// kinds in the set.
TEST(SQLLayerDialogFilter, TheSaveDialogNeverOffersAllAndKeepsTheKindSelected)
{
  TvoxSaveLayerToSQLDialog save(nullptr);
  save.SetFilter(kEveryLayerKind);
  EXPECT_EQ(CsComboItems(*save.edtFilter), (QStringList{QStringLiteral("grid"), QStringLiteral("pixel"),
                                                        QStringLiteral("vector")}));
  // A new filter selects nothing by itself: the kind reads unknown until SetDefaultExt picks one
  // that is offered.
  EXPECT_EQ(save.DefaultExt(), sltLayerTypeUnknown);
  save.SetDefaultExt(sltLayerTypePixel);
  EXPECT_EQ(save.DefaultExt(), sltLayerTypePixel);
  // Pixel is also in the narrower set, so it stays selected although the items are replaced. The
  // later set with vector alone drops it, and the selection falls back to unknown instead of
  // moving to the one item left.
  save.SetFilter({sltLayerTypePixel, sltLayerTypeGrid});
  EXPECT_EQ(save.Filter(), (TSQLLayerTypes{sltLayerTypePixel, sltLayerTypeGrid}));
  EXPECT_EQ(CsComboItems(*save.edtFilter), (QStringList{QStringLiteral("grid"), QStringLiteral("pixel")}));
  EXPECT_EQ(save.DefaultExt(), sltLayerTypePixel);
  save.SetFilter({sltLayerTypeVector});
  EXPECT_EQ(save.DefaultExt(), sltLayerTypeUnknown);

  TvoxOpenLayerFromSQLDialog open(nullptr);
  open.SetFilter(kEveryLayerKind);
  EXPECT_EQ(CsComboItems(*open.edtFilter), (QStringList{QStringLiteral("all"), QStringLiteral("grid"),
                                                        QStringLiteral("pixel"), QStringLiteral("vector")}));
  open.SetDefaultExt(sltLayerTypeAll);
  EXPECT_EQ(open.DefaultExt(), sltLayerTypeAll);
}

TEST(SQLLayerDialogFilter, AKindTheFilterDoesNotOfferListsNothingUntilAnItemIsPicked)
{
  TSQLLayerStoreFile store;
  store.WriteAll();
  TvoxOpenLayerFromSQLDialog open(nullptr);
  open.SetUseADOConnection(true);
  open.SetADOConnectionString(store.AdoConnectionString());
  open.SetFilter({sltLayerTypeVector, sltLayerTypeGrid});
  open.SetDefaultExt(sltLayerTypePixel);
  // Pixel is not among the vector and grid items offered, so the request is not kept, and the
  // combo box shows no item, index -1.
  EXPECT_EQ(open.DefaultExt(), sltLayerTypeUnknown);
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
    EXPECT_EQ(dialog.edtFilter->currentIndex(), -1);
    EXPECT_TRUE(dialog.cdsGISLayer->Active());
    // The store does hold layers, but the unknown kind binds values that match no line of the
    // query. The dataset is therefore open and empty, and picking an item is enough to fill it.
    EXPECT_EQ(LayerGridRows(dialog), QStringList());
    PickFilterItem(dialog, QStringLiteral("vector"));
    EXPECT_EQ(LayerGridRows(dialog), QStringList{QStringLiteral("countries vector")});
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(open.Execute());
}

TEST(SQLLayerDialogName, ATypedNameTheMaskRefusesIsReplacedByItsSafeForm)
{
  TSQLLayerStoreFile store;
  TvoxMessageDialogRecorder recorder;
  TvoxSaveLayerToSQLDialog save(nullptr);
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(store.AdoConnectionString());
  save.SetFilter({sltLayerTypeVector});
  save.SetDefaultExt(sltLayerTypeVector);
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxSaveLayerToSQLDialog &>(AShown);
    // The editable combo box keeps its text in an inner line edit, and that is where keys and
    // selection have to go.
    QLineEdit *field = dialog.cbxvoxDenomination->lineEdit();
    // More than a quarter of it replaced: the prefix and a number.
    QTest::keyClick(field, Qt::Key_9);
    // Pending events are run before the field is read, so a correction that is put off until after
    // the key press has been made by then.
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->text().startsWith(QLatin1String("LAYER_"))) << field->text().toStdString();
    // The replacement is left selected, and QLineEdit::insert overwrites a selection, so the next
    // text starts afresh instead of being added to the generated name.
    EXPECT_EQ(field->selectedText(), field->text());
    // Less replaced: the name with its first character made safe.
    field->insert(QStringLiteral("1abc"));
    // Of the four characters in 1abc one is replaced, which is exactly a quarter and not more. The
    // name is therefore kept: the 1 becomes an underscore and the rest goes to upper case, giving
    // _ABC.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), QStringLiteral("_ABC"));
    // What the mask takes is read back in upper case.
    field->setText(QStringLiteral("roads_2"));
    EXPECT_EQ(dialog.Denomination(), QStringLiteral("ROADS_2"));
    dialog.btnConfirm->click();
  });
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.Denomination(), QStringLiteral("ROADS_2"));
  // One message for each refused text, 9 and 1abc. The name roads_2 passes the mask and adds none.
  ASSERT_EQ(recorder.Records().size(), 2u) << RecordedDialogTexts(recorder).toStdString();
  for (const TvoxRecordedDialog &record : recorder.Records())
    EXPECT_EQ(record.Text, QStringLiteral("Invalid input!"));
}

TEST(SQLLayerDialogName, WithoutAConnectionBothDialogsReportTheMissingServer)
{
  TvoxMessageDialogRecorder recorder;
  TvoxSaveLayerToSQLDialog save(nullptr);
  save.SetDenomination(QStringLiteral("roads"));
  // No callback is set up, as Execute has to come back by itself when there is no connection. It
  // also clears the name given beforehand, so a caller cannot mistake it for a choice.
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(save.Denomination(), QString());
  TvoxOpenLayerFromSQLDialog open(nullptr);
  EXPECT_FALSE(open.Execute());
  ASSERT_EQ(recorder.Records().size(), 2u);
  for (const TvoxRecordedDialog &record : recorder.Records())
    EXPECT_EQ(record.Text, QStringLiteral("Missing DB server!"));
}

// The project and vector tables give one line each and the pixel store table seven, one per
// IMAGETYPE value. UNION joins the lines, and the closing ORDER BY sorts the joined result, not
// just the last line.
TEST(SQLLayerListQuery, AllThreeTablesGiveTheNineLinesAndMissingOnesAreLeftOut)
{
  EXPECT_EQ(voxSQLLayerListQuery(true, true, true),
            QStringLiteral(
                "SELECT SzazDenomination AS NAME, 'project' AS TYPE FROM zazGISProject where 'project' = :prmType1 UNION\r\n"
                "SELECT NAME, 'vector' AS TYPE FROM zazGISLayerSQL where 'vector' = :prmType2 UNION\r\n"
                "SELECT NAME, 'pixel' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType3 UNION\r\n"
                "SELECT NAME, 'pixel' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType4 UNION\r\n"
                "SELECT NAME, 'pixel' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType5 UNION\r\n"
                "SELECT NAME, 'pixel' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType6 UNION\r\n"
                "SELECT NAME, 'pixel' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType7 UNION\r\n"
                "SELECT NAME, 'pixel' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType8 UNION\r\n"
                "SELECT NAME, 'grid' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType9 ORDER BY NAME"));
  // Without the pixel store table its seven lines go, and the ORDER BY has to move to the last
  // line that remains; a trailing UNION would break the statement.
  EXPECT_EQ(voxSQLLayerListQuery(true, true, false),
            QStringLiteral(
                "SELECT SzazDenomination AS NAME, 'project' AS TYPE FROM zazGISProject where 'project' = :prmType1 UNION\r\n"
                "SELECT NAME, 'vector' AS TYPE FROM zazGISLayerSQL where 'vector' = :prmType2 ORDER BY NAME"));
  // No table leaves no line to select from, so the text is empty and does not consist of an ORDER
  // BY alone.
  EXPECT_EQ(voxSQLLayerListQuery(false, false, false), QString());
}

TEST(SQLLayerListQuery, EachKindBindsItsOwnValuesAndTheRestListNothing)
{
  // Writes each parameter as name=value and adds an i to integers, so that a -1 bound as text
  // would be told apart from the number.
  const auto values = [](TSQLLayerType AKind) {
    QStringList texts;
    for (const auto &parameter : voxSQLLayerListParameters(AKind))
      texts << parameter.first + QLatin1Char('=') + parameter.second.AsString() +
                   (parameter.second.IsIntegral() ? QStringLiteral("i") : QString());
    return texts.join(QLatin1Char(' '));
  };
  // These values switch a line off: 'unknown' equals neither 'project' nor 'vector', and -1 is
  // none of the image types 0 to 6 that the kinds bind. All nine parameters are bound whatever the
  // kind, so the statement can stay the same and only the values change.
  const QString nothing = QStringLiteral("prmType1=unknown prmType2=unknown prmType3=-1i prmType4=-1i prmType5=-1i "
                                         "prmType6=-1i prmType7=-1i prmType8=-1i prmType9=-1i");
  EXPECT_EQ(values(sltLayerTypeUnknown), nothing);
  // Image types 0 to 5 are listed as pixel and 6 as grid. For "all" these and the vector line are
  // switched on together, while the project line stays off.
  EXPECT_EQ(values(sltLayerTypeAll), QStringLiteral("prmType1=unknown prmType2=vector prmType3=0i prmType4=1i "
                                                    "prmType5=2i prmType6=3i prmType7=4i prmType8=5i prmType9=6i"));
  EXPECT_EQ(values(sltLayerTypeVector), QStringLiteral("prmType1=unknown prmType2=vector prmType3=-1i prmType4=-1i "
                                                       "prmType5=-1i prmType6=-1i prmType7=-1i prmType8=-1i prmType9=-1i"));
  EXPECT_EQ(values(sltLayerTypePixel), QStringLiteral("prmType1=unknown prmType2=unknown prmType3=0i prmType4=1i "
                                                      "prmType5=2i prmType6=3i prmType7=4i prmType8=5i prmType9=-1i"));
  EXPECT_EQ(values(sltLayerTypeGrid), QStringLiteral("prmType1=unknown prmType2=unknown prmType3=-1i prmType4=-1i "
                                                     "prmType5=-1i prmType6=-1i prmType7=-1i prmType8=-1i prmType9=6i"));
}

TEST(SQLLayerDialogBadInput, BrokenCataloguesAndConnectionsAreShownOnceMaskedAndTheDialogStaysUsable)
{
  TSQLLayerStoreFile store;
  // The catalogue table exists, so its line gets into the query, but it has no NAME column and the
  // query fails. The first text thus connects and breaks on listing, while the second names a
  // driver that is not there and breaks on connecting.
  store.Sqlite3(QStringLiteral("CREATE TABLE zazGISLayerSQL (X integer)"));
  const QString password = QStringLiteral("Secret7");
  const QString texts[] = {
      store.AdoConnectionString() + QStringLiteral(";PWD=") + password,
      QStringLiteral("Driver=No Such Driver;Server=db;UID=ada;PWD=") + password,
  };
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    // Made anew for each text, so the count of one below holds for each failure separately.
    TvoxMessageDialogRecorder recorder;
    TvoxOpenLayerFromSQLDialog open(nullptr);
    open.SetUseADOConnection(true);
    open.SetADOConnectionString(text);
    open.SetFilter(kEveryLayerKind);
    open.SetDefaultExt(sltLayerTypeAll);
    // Starts as false and is set in the callback alone, so the check after Execute also fails if
    // the dialog was never shown.
    bool usable = false;
    CsWhenModal([&usable](QDialog &AShown) {
      auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
      usable = dialog.btnSetDBConnection->isVisible() && dialog.btnSetDBConnection->isEnabled();
      EXPECT_EQ(dialog.cxGrid1->model()->rowCount(), 0);
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_TRUE(usable);
    EXPECT_EQ(recorder.Records().size(), 1u) << RecordedDialogTexts(recorder).toStdString();
    // Both texts carry the password, and neither message may repeat it, even where the connection
    // text is part of the error.
    EXPECT_FALSE(RecordedDialogTexts(recorder).contains(password)) << RecordedDialogTexts(recorder).toStdString();
  }
}

TEST(SQLLayerDelete, AConnectorNoLayerKindTakesIsReportedRatherThanPassedOver)
{
  TvoxMessageDialogRecorder recorder;
  // Parameters without the driver's name: the composed connector names no connection kind.
  TSQLConnection dbx;
  dbx.DriverName = QStringLiteral("Odbc");
  dbx.Params().SetText(QStringLiteral("Driver=SQLite3\nDatabase=/nonexistent/store.sqlite"));
  // The failure arrives as a message and not as an exception, which would fail this test. A caller
  // that needs to know whether the layer is gone has to look at the store.
  DeleteSQLLayer(&dbx, QStringLiteral("roads"), sltLayerTypeVector);
  ASSERT_EQ(recorder.Records().size(), 1u);
  EXPECT_EQ(recorder.Records().front().Text, QStringLiteral("Can't delete layer 'roads'!"));
  EXPECT_EQ(recorder.Records().front().DlgType, mtError);
}

// Starts the test server with none of the fixture's stored layers; why it did not start, else empty.
static QString StartWithoutStoredLayers(TPostgresServerEnvironment &AServer)
{
  const QString started = AServer.Start();
  if (started.isEmpty()) {
    // The server is shared by the tests, so tables of an earlier one may still be there; IF EXISTS
    // lets the first run pass too. PostgreSQL folds these unquoted names to lower case, which is
    // why the later checks look for names such as 'countries%'.
    AServer.Psql(QStringLiteral("DROP TABLE IF EXISTS zazGISLayerSQL, zazGISPixelStore2, countries_GEO, "
                                "countries_FEA, countries_IDX, photo, relief CASCADE"));
    RegisterBuiltinLayerKinds();
  }
  return started;
}

// The open dialog over the test server's store through ADO, listing every kind of layer.
static void ListEveryKindOfTheServersStore(TvoxOpenLayerFromSQLDialog &AOpen, TPostgresServerEnvironment &AServer)
{
  AOpen.SetUseADOConnection(true);
  AOpen.SetADOConnectionString(AServer.AdoConnectionText());
  AOpen.SetFilter(kEveryLayerKind);
  AOpen.SetDefaultExt(sltLayerTypeAll);
}

TEST(SQLLayerDialogsPostgres, TheServersStoredLayersAreListedAndAVectorLayerDeletedOnYes)
{
  TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
  const QString started = StartWithoutStoredLayers(server);
  // An empty text means the server started. Otherwise the test ends here with the reason, before
  // anything tries to write to the server.
  ASSERT_TRUE(started.isEmpty()) << started.toStdString();
  // The target pairs the connection text, marked as ADO by its prefix, with the SQL dialect the
  // layers are written in.
  const TSQLLayerStoreTarget target{QStringLiteral("ADO=") + server.AdoConnectionText(), QStringLiteral("POSTGRESQL")};
  WriteStoredCountries(target);
  WriteStoredRasters(target);

  TvoxMessageDialogRecorder recorder;
  recorder.Answers = {mrYes};
  TvoxOpenLayerFromSQLDialog open(nullptr);
  ListEveryKindOfTheServersStore(open, server);
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    // The server's stores are catalogued under their schema-qualified names.
    EXPECT_EQ(LayerGridRows(dialog), (QStringList{QStringLiteral("countries vector"),
                                                  QStringLiteral("public.photo pixel"),
                                                  QStringLiteral("public.relief grid")}));
    ClickLayerRow(dialog, kStoredCountries);
    QTest::keyClick(dialog.cxGrid1, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(LayerGridRows(dialog), (QStringList{QStringLiteral("public.photo pixel"),
                                                  QStringLiteral("public.relief grid")}));
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(recorder.Records().size(), 1u) << RecordedDialogTexts(recorder).toStdString();
  // No table whose name begins with countries may remain, so the check covers the layer's side
  // tables along with its main ones. The next query counts catalogue rows, and so needs the
  // catalogue table itself to have stayed.
  EXPECT_EQ(server.Psql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename LIKE 'countries%'")),
            QStringLiteral("0"));
  EXPECT_EQ(server.Psql(QStringLiteral("SELECT count(*) FROM zazGISLayerSQL")), QStringLiteral("0"));
}

// The server's pixel stores are catalogued under their schema-qualified names: Yes on such a row
// drops the store's tile table and its catalogue row, and leaves the other store alone.
TEST(SQLLayerDialogsPostgres, APixelStoreListedWithItsSchemaIsDeletedOnYes)
{
  TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
  const QString started = StartWithoutStoredLayers(server);
  ASSERT_TRUE(started.isEmpty()) << started.toStdString();
  WriteStoredRasters({QStringLiteral("ADO=") + server.AdoConnectionText(), QStringLiteral("POSTGRESQL")});
  // Asked before and after the deletion, expecting 1 and then 0, so the zero cannot come from a
  // store that was never written. The schema and the table name are compared apart, as the tile
  // table is called photo and not public.photo.
  const QString photoTables = QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND "
                                             "tablename = 'photo'");
  ASSERT_EQ(server.Psql(photoTables), QStringLiteral("1"));

  TvoxMessageDialogRecorder recorder;
  recorder.Answers = {mrYes};
  TvoxOpenLayerFromSQLDialog open(nullptr);
  ListEveryKindOfTheServersStore(open, server);
  CsWhenModal([](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    ClickLayerRow(dialog, QStringLiteral("public.photo"));
    QTest::keyClick(dialog.cxGrid1, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(LayerGridRows(dialog), QStringList{QStringLiteral("public.relief grid")});
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(open.Execute());
  ASSERT_EQ(recorder.Records().size(), 1u) << RecordedDialogTexts(recorder).toStdString();
  EXPECT_EQ(recorder.Records().front().Text, QStringLiteral("Delete 'public.photo'?"));
  EXPECT_EQ(server.Psql(photoTables), QStringLiteral("0"));
  // Joining the names checks two things at once: the row of public.photo is gone and public.relief
  // is the only one left.
  EXPECT_EQ(server.Psql(QStringLiteral("SELECT string_agg(name, ',') FROM zazGISPixelStore2")),
            QStringLiteral("public.relief"));
  EXPECT_EQ(server.Psql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'relief'")),
            QStringLiteral("1"));
}
