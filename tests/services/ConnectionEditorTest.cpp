/*
 * Drives the connection string editor and the dialogs it opens as a user would, and checks the
 * string that comes out and where passwords end up. EditConnectionString blocks while its dialog
 * is open, so a test first queues the steps with CsWhenModal and then makes the call, which
 * changes the text in place and returns whether it changed. A password leaves the string for the
 * password cache and shows only as a mask. The cache and the data-link folder outlive a single
 * test, so the fixture empties both.
 */
#include "gis/core/GisPasswordList.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcConnectionText.h"
#include "platform/db/OdbcDataSet.h"
#include "services/voxADOConnectionEditorFormUnit.h"
#include "services/voxConnectionBuildForm.h"
#include "services/voxConnectionPasswords.h"
#include "services/voxConnectionUtils.h"
#include "services/voxSaveProjectToSQLDialogUnit.h"
#include "tests/services/SQLProjectStoreTestSupport.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The cast is unchecked, so the queued step must be certain that the editor is the dialog being
// shown.
TvoxADOConnectionEditorForm &ShownEditor(QDialog &AShown)
{
  return static_cast<TvoxADOConnectionEditorForm &>(AShown);
}

// Answers the next file dialog with the path.
void ChooseFileInNextDialog(const QString &APath)
{
  // The path is captured by value because the step runs after this function has returned.
  CsWhenModal([APath](QDialog &AShown) {
    auto *files = qobject_cast<QFileDialog *>(&AShown);
    ASSERT_NE(files, nullptr);
    files->selectFile(APath);
    AShown.accept();  // QFileDialog takes the selected file as it accepts
  });
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller needs a
// check that some content is there.
QByteArray ReadWholeFile(const QString &APath)
{
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text as UTF-16LE bytes, to look for it in a data-link file.
QByteArray Utf16LeBytes(const QString &AText)
{
  // size() counts 16-bit units, hence the doubling. The array copies the bytes and so does not
  // depend on AText afterwards.
  return QByteArray(reinterpret_cast<const char *>(AText.utf16()), AText.size() * 2);
}

// Gives each test an empty password cache, its own message recorder and its own store. Cached
// passwords would otherwise carry over, as the cache is keyed by database and user and not by
// test.
class ConnectionEditor : public ::testing::Test
{
protected:
  void SetUp() override { GisPasswordCache().Clear(); }
  void TearDown() override
  {
    GisPasswordCache().Clear();
    // Tests compare the editor's whole file list with the one file they made, so a leftover file
    // would break them. entryList gives bare names, which is why the folder is put in front again.
    for (const QString &name : QDir(voxDataLinkFolder()).entryList(QDir::Files))
      QFile::remove(voxDataLinkFolder() + QLatin1Char('/') + name);
  }

  TvoxMessageDialogRecorder recorder;
  TSQLiteStoreFile store;
};

} // namespace

TEST_F(ConnectionEditor, TheDataLinkFolderIsTheOwnersAlone)
{
  const QFileInfo folder(voxDataLinkFolder());
  EXPECT_TRUE(folder.isDir());
  EXPECT_EQ(folder.fileName(), QStringLiteral("Data Links"));
  // The mask keeps only the rights of group and others, and none may remain: mode 0700 passes,
  // while 0750 fails on the group's read and execute bits.
  EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
}

TEST_F(ConnectionEditor, AFileInTheDataLinkFolderShowsByNameAndComesBackUnchanged)
{
  const QString inFolder = voxDataLinkFolder() + QStringLiteral("/store.udl");
  TvoxADOConnectionEditorForm::voxCreateUDLFile(inFolder, store.AdoConnectionString());
  // This file is never created: the editor has to show the path as given, in full, and must not
  // add it to the list.
  const QString elsewhere = store.Folder() + QStringLiteral("/other.udl");
  struct Case
  {
    QString given;
    QString shown;
  };
  const Case cases[] = {
      {QStringLiteral("FILE NAME=") + inFolder, QStringLiteral("store.udl")},
      {QStringLiteral("FILE NAME=") + inFolder + QLatin1Char(';'), QStringLiteral("store.udl")},
      {QStringLiteral("FILE NAME=") + elsewhere, elsewhere},
  };
  for (const Case &c : cases) {
    QString text = c.given;
    QString shown;
    QStringList listed;
    // The step fills these locals while EditConnectionString is running, and they are compared
    // after it returns.
    CsWhenModal([&shown, &listed](QDialog &AShown) {
      TvoxADOConnectionEditorForm &editor = ShownEditor(AShown);
      shown = editor.cbxDataLinkFile->currentText();
      for (int i = 0; i < editor.cbxDataLinkFile->count(); ++i)
        listed << editor.cbxDataLinkFile->itemText(i);
      EXPECT_TRUE(editor.rbtUseDataLinkFile->isChecked());
      EXPECT_TRUE(editor.cbxDataLinkFile->isEnabled());
      EXPECT_FALSE(editor.edtConnectionString->isEnabled());
      editor.btnOk->click();
    });
    EXPECT_FALSE(EditConnectionString(text, QStringLiteral("Edit connection string"))) << c.given.toStdString();
    // The text must come back to the letter, so in the second case the closing semicolon is still
    // there.
    EXPECT_EQ(text, c.given);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(listed, QStringList{QStringLiteral("store.udl")});
  }
}

TEST_F(ConnectionEditor, TheSameKeysAndValuesInAnotherOrderOrCaseAreNoChange)
{
  QString text = QStringLiteral("Driver=SQLite3;Database=/data/Store.sqlite");
  CsWhenModal([](QDialog &AShown) {
    TvoxADOConnectionEditorForm &editor = ShownEditor(AShown);
    EXPECT_TRUE(editor.rbtUseConnectionString->isChecked());
    EXPECT_EQ(editor.edtConnectionString->text(), QStringLiteral("Driver=SQLite3;Database=/data/Store.sqlite"));
    // Differs in order, letter case, a space and a closing semicolon, none of which counts as a
    // change. The caller's text then keeps its old spelling and does not take this one.
    editor.edtConnectionString->setText(QStringLiteral("DATABASE=/DATA/store.sqlite; driver=sqlite3;"));
    editor.btnOk->click();
  });
  EXPECT_FALSE(EditConnectionString(text, QStringLiteral("Edit connection string")));
  EXPECT_EQ(text, QStringLiteral("Driver=SQLite3;Database=/data/Store.sqlite"));

  // Another database name is a real change, so the call returns true and the new text is taken
  // over.
  CsWhenModal([](QDialog &AShown) {
    ShownEditor(AShown).edtConnectionString->setText(QStringLiteral("Driver=SQLite3;Database=/data/other.sqlite"));
    ShownEditor(AShown).btnOk->click();
  });
  EXPECT_TRUE(EditConnectionString(text, QStringLiteral("Edit connection string")));
  EXPECT_EQ(text, QStringLiteral("Driver=SQLite3;Database=/data/other.sqlite"));

  // Cancelling returns false just as an unchanged string does, so the result alone does not tell
  // the two apart.
  CsWhenModal([](QDialog &AShown) { ShownEditor(AShown).btnCancel->click(); });
  EXPECT_FALSE(EditConnectionString(text, QStringLiteral("Edit connection string")));
}

TEST_F(ConnectionEditor, TheDataLinkChoiceWithAnEmptyBoxGivesAnEmptyString)
{
  QString text = store.AdoConnectionString();
  CsWhenModal([](QDialog &AShown) {
    TvoxADOConnectionEditorForm &editor = ShownEditor(AShown);
    // Choosing the data-link file turns off the two buttons that work on a connection string,
    // building and saving.
    editor.rbtUseDataLinkFile->click();
    EXPECT_TRUE(editor.cbxDataLinkFile->isEnabled());
    EXPECT_FALSE(editor.btnBuild->isEnabled());
    EXPECT_FALSE(editor.btnSaveAsUDLFile->isEnabled());
    // With no file named, the result is an empty string and not a bare "FILE NAME=". As the text
    // held a connection before, this counts as a change.
    editor.cbxDataLinkFile->setCurrentText(QString());
    editor.btnOk->click();
  });
  EXPECT_TRUE(EditConnectionString(text, QStringLiteral("Edit connection string")));
  EXPECT_EQ(text, QString());
}

TEST_F(ConnectionEditor, ASavedDataLinkFileIsTheOwnersHoldsNoPasswordAndOpensTheDatabase)
{
  store.MakeStore({QStringLiteral("through the link")});
  // The semicolon and braces would break up a plain item, so the value has to be quoted in the
  // connection string. The mask keeps that quoting and reads {***} where a plain password shows
  // ***.
  const QString password = QStringLiteral("Secret;{7}");
  const QString path = voxDataLinkFolder() + QStringLiteral("/saved.udl");
  QString text = store.AdoConnectionString() + QLatin1Char(';') + OdbcConnectionItem(QStringLiteral("PWD"), password);
  QStringList listed;
  CsWhenModal([&path, &listed, &password](QDialog &AShown) {
    TvoxADOConnectionEditorForm &editor = ShownEditor(AShown);
    EXPECT_FALSE(editor.edtConnectionString->text().contains(password));
    EXPECT_TRUE(editor.edtConnectionString->text().endsWith(QLatin1String(";Password={***};")))
        << editor.edtConnectionString->text().toStdString();
    EXPECT_TRUE(editor.btnSaveAsUDLFile->isEnabled());
    // Must be queued before the click, because the click opens the file dialog and waits there
    // until it is answered.
    ChooseFileInNextDialog(path);
    editor.btnSaveAsUDLFile->click();
    for (int i = 0; i < editor.cbxDataLinkFile->count(); ++i)
      listed << editor.cbxDataLinkFile->itemText(i);
    // Saving alone does not switch to the file, so the test selects it as a user would. The bare
    // name typed next comes back as the full path.
    editor.rbtUseDataLinkFile->click();
    editor.cbxDataLinkFile->setCurrentText(QStringLiteral("saved.udl"));
    editor.btnOk->click();
  });
  EXPECT_TRUE(EditConnectionString(text, QStringLiteral("Edit connection string")));
  EXPECT_EQ(text, QStringLiteral("FILE NAME=") + path);
  EXPECT_EQ(listed, QStringList{QStringLiteral("saved.udl")});
  // Clears the permitted read and write bits of the owner, and anything left over is a failure:
  // mode 0600 passes, 0644 does not.
  EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser),
            QFileDevice::Permissions());
  // Finding the database path first shows that the file was really read, since the two checks for
  // absent text would also pass on an empty array.
  const QByteArray bytes = ReadWholeFile(path);
  EXPECT_TRUE(bytes.contains(Utf16LeBytes(store.Path)));
  EXPECT_FALSE(bytes.contains(Utf16LeBytes(QStringLiteral("Secret"))));
  EXPECT_FALSE(bytes.contains(Utf16LeBytes(QStringLiteral("PWD"))));
  // The password stays in the cache under the database and no user.
  EXPECT_EQ(GisPasswordCache().Get(store.Path, QString()), password);

  // Connects with nothing but the link to the file. Reading back the name stored at the start
  // shows that it leads to the same database.
  TADOConnection connection;
  connection.SetConnectionString(text);
  TOdbcDataSet dataSet(&connection);
  dataSet.SetCommandText(QStringLiteral("SELECT SzazDenomination FROM zazGISProject"));
  dataSet.Open();
  ASSERT_FALSE(dataSet.Eof());
  EXPECT_EQ(dataSet.FieldAsString(0), QStringLiteral("through the link"));
}

TEST_F(ConnectionEditor, BuildTakesThePasswordIntoTheCacheAndShowsTheStringWithoutIt)
{
  TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
  // Start returns its error as text, so an empty string means the server is running.
  ASSERT_TRUE(server.Start().isEmpty());
  // The server is shared by the program's tests: the store's dialog below is to meet no table that
  // an earlier test left.
  server.Psql(QStringLiteral("DROP TABLE IF EXISTS zazGISProject"));
  const QString password = QLatin1String(kTestPgPassword);
  // Holds neither password nor port: both have to come from the build form.
  QString text = QStringLiteral("Driver={PostgreSQL Unicode};Servername=") + server.SocketFolder() +
                 QStringLiteral(";Database=carteva;UID=ada");
  const QString wrongTestText = QStringLiteral("Test connection failed");
  CsWhenModal([&server, &password](QDialog &AShown) {
    TvoxADOConnectionEditorForm &editor = ShownEditor(AShown);
    EXPECT_TRUE(editor.btnBuild->isEnabled());
    // Queued from inside the editor's own step, because the build form opens on top of the editor
    // when its button is clicked.
    CsWhenModal([&server, &password](QDialog &ABuild) {
      auto &form = static_cast<TvoxConnectionBuildForm &>(ABuild);
      EXPECT_EQ(form.cbxDriver->currentText(), QStringLiteral("PostgreSQL Unicode"));
      EXPECT_EQ(form.edtServer->text(), server.SocketFolder());
      EXPECT_EQ(form.edtUser->text(), QStringLiteral("ada"));
      EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
      form.spePort->setValue(server.Port());
      // The wrong password goes first, so the failure is record 0 and the success record 1. The
      // cache must end up with the second password, not this one.
      form.edtPassword->setText(QStringLiteral("wrong-") + password);
      form.btnTest->click();
      form.edtPassword->setText(password);
      form.btnTest->click();
      form.btnOk->click();
    });
    editor.btnBuild->click();
    EXPECT_FALSE(editor.edtConnectionString->text().contains(password));
    EXPECT_TRUE(editor.edtConnectionString->text().contains(QLatin1String("Password=***")));
    // The form took its port from server.Port(), so this holds only while the server listens on
    // 5432.
    EXPECT_TRUE(editor.edtConnectionString->text().contains(QLatin1String("Port=5432")));
    editor.btnOk->click();
  });
  EXPECT_TRUE(EditConnectionString(text, QStringLiteral("Edit connection string")));
  EXPECT_FALSE(text.contains(password));
  // For a server the cache key is the server and user name, while the SQLite tests use the
  // database path and an empty user.
  EXPECT_EQ(GisPasswordCache().Get(server.SocketFolder(), QStringLiteral("ada")), password);
  ASSERT_EQ(recorder.Records().size(), 2u);
  EXPECT_TRUE(recorder.Records().at(0).Text.startsWith(wrongTestText)) << recorder.Records().at(0).Text.toStdString();
  EXPECT_EQ(recorder.Records().at(1).Text, QStringLiteral("Test connection succeeded."));
  EXPECT_FALSE(RecordedDialogTexts(recorder).contains(password));

  // The store's dialog connects with the kept password; nothing it remembers holds it.
  TvoxSaveProjectToSQLDialog save(nullptr);
  save.SetUseADOConnection(true);
  save.SetADOConnectionString(text);
  CsWhenModal([this](QDialog &AShown) {
    EXPECT_TRUE(static_cast<TvoxSaveProjectToSQLDialog &>(AShown).cdsGISProject->Active())
        << "messages shown: " << RecordedDialogTexts(recorder).toStdString();
  });
  // The step only looks at the dialog and accepts nothing, so Execute returns false, yet the
  // connection string is still remembered.
  EXPECT_FALSE(save.Execute());
  EXPECT_FALSE(save.ADOConnectionString().contains(password));
  EXPECT_TRUE(LastADOConnectionString().contains(server.SocketFolder()));
  EXPECT_FALSE(LastADOConnectionString().contains(password));
  EXPECT_FALSE(LoggedTexts().contains(password));
  EXPECT_FALSE(RecordedDialogTexts(recorder).contains(password));
  // A failed ASSERT above skips this line, so the drop at the start is needed as well.
  server.Psql(QStringLiteral("DROP TABLE IF EXISTS zazGISProject"));
}

TEST_F(ConnectionEditor, APasswordTypedIntoTheFieldLeavesIt)
{
  QString text = store.AdoConnectionString();
  CsWhenModal([](QDialog &AShown) {
    TvoxADOConnectionEditorForm &editor = ShownEditor(AShown);
    editor.edtConnectionString->setText(editor.edtConnectionString->text() + QStringLiteral(";Password=typed-7"));
    // setText does not emit editingFinished, the signal a user sends by leaving the field, so the
    // test emits it to have the password taken out.
    emit editor.edtConnectionString->editingFinished();
    EXPECT_TRUE(editor.edtConnectionString->text().endsWith(QLatin1String(";Password=***;")))
        << editor.edtConnectionString->text().toStdString();
    editor.btnOk->click();
  });
  // A password alone is no change to the string: the call returns false although the cache has
  // gained an entry.
  EXPECT_FALSE(EditConnectionString(text, QStringLiteral("Edit connection string")));
  EXPECT_EQ(GisPasswordCache().Get(store.Path, QString()), QStringLiteral("typed-7"));
  // The way back: the cached password is appended to a string that has none, in plain form because
  // it needs no quoting.
  EXPECT_EQ(voxWithCachedConnectionPassword(store.AdoConnectionString()),
            store.AdoConnectionString() + QStringLiteral(";Password=typed-7;"));
}

TEST_F(ConnectionEditor, BrowsingPutsTheChosenFilesPathInTheBox)
{
  const QString path = store.Folder() + QStringLiteral("/picked.dsn");
  // An empty file is enough, as only its path is checked. The temporary QFile closes it at the end
  // of the statement.
  QFile(path).open(QIODevice::WriteOnly);
  QString text;
  CsWhenModal([&path](QDialog &AShown) {
    TvoxADOConnectionEditorForm &editor = ShownEditor(AShown);
    editor.rbtUseDataLinkFile->click();
    ChooseFileInNextDialog(path);
    editor.btnBrowse->click();
    EXPECT_EQ(editor.cbxDataLinkFile->currentText(), path);
    editor.btnOk->click();
  });
  EXPECT_TRUE(EditConnectionString(text, QStringLiteral("Edit connection string")));
  // A .dsn file gets the same "FILE NAME=" prefix as a .udl file, and its full path because it
  // lies outside the data-link folder.
  EXPECT_EQ(text, QStringLiteral("FILE NAME=") + path);
}
