/*
 * Checks saving projects into a database table and opening them from there, by name or through the
 * store's dialogs. The suite is parameterised, so each test runs against every store case. A test
 * usually stores the sample project, queues what the next dialog should do, makes the call and
 * then compares the table's row with the viewer. After a save or an open from the store the viewer
 * counts as based on it, and later saves depend on that.
 */
#include "SQLProjectStoreFixture.h"

#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxOpenProjectFromSQLDialogUnit.h"
#include "services/voxProgramKeys.h"
#include "services/voxSQLProjectStore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using namespace viewer_helper_test;
using namespace TGIS_ViewerHelper;

namespace {

// The project services over the SQL project store: saving under the project's name or a chosen
// one, and opening by name or through the store's open dialog.
class ViewerHelperSQLStore : public SQLProjectStoreFixture
{
protected:
  // In the next save dialog of the store: records the proposed name, types the name and confirms.
  void ChooseStoreName(const QString &name)
  {
    // The handler runs later, inside the save call, so it keeps its own copy of the name.
    WhenDialog<TvoxSaveProjectToSQLDialog>([this, name](TvoxSaveProjectToSQLDialog &dialog) {
      ShownTitle = dialog.windowTitle();
      ProposedName = dialog.cbxvoxDenomination->currentText();
      dialog.cbxvoxDenomination->setEditText(name);
      dialog.btnConfirm->click();
    });
  }
  // In the next open dialog of the store: records the listed names, takes the row of the name and
  // confirms.
  void ChooseStoredProject(const QString &name)
  {
    WhenDialog<TvoxOpenProjectFromSQLDialog>([this, name](TvoxOpenProjectFromSQLDialog &dialog) {
      ShownTitle = dialog.windowTitle();
      const QAbstractItemModel *model = dialog.cxGrid1->model();
      // The loop goes on after a match, so Listed holds all the rows in the order shown.
      for (int row = 0; row < model->rowCount(); ++row) {
        Listed << model->index(row, 0).data().toString();
        if (Listed.back() == name) {
          dialog.cxGrid1->setFocus();
          dialog.cxGrid1->setCurrentIndex(model->index(row, 0));
        }
      }
      // The name is typed as well as selected in the grid, and it comes after the selection so
      // that the field holds it when the dialog is confirmed.
      dialog.edtvoxDenomination->setText(name);
      dialog.btnConfirm->click();
    });
  }

  // The sample project stored under the name; the viewer then holds it from the store.
  void StoreSample(const QString &name)
  {
    // The table has to exist first, because this save goes straight to the table without the
    // dialog that would make it.
    MakeStoreTable();
    OpenSampleProject();
    ASSERT_EQ(voxSaveProjectIntoSQLTable(*Viewer, Connection.get(), name, true), 6);
  }

  int SaveAs(bool &changed) { return voxSaveProjectIntoSQLServerAs(*Viewer, Connection.get(), changed, true); }

  QString ShownTitle;
  QString ProposedName;
  QStringList Listed;
};

// No table is made beforehand: the save dialog has to create it. The proposed name comes from the
// project's denomination, and the name typed instead is written back to the project.
TEST_P(ViewerHelperSQLStore, SavingUnderAChosenNameMakesTheTableAndKeepsTheProjectThere)
{
  OpenSampleProject();
  voxWriteProjectParam(*Viewer, voxKeyDenomination, QStringLiteral("atlas"));
  ChooseStoreName(QStringLiteral("my atlas"));
  bool changed = true;
  EXPECT_EQ(SaveAs(changed), 6);
  EXPECT_EQ(ShownTitle, QStringLiteral("Save project file as..."));
  EXPECT_EQ(ProposedName, QStringLiteral("atlas"));
  EXPECT_FALSE(changed);
  EXPECT_EQ(Query(QStringLiteral("SELECT SzazDenomination FROM zazGISProject")), QStringLiteral("my atlas"));
  EXPECT_TRUE(voxIsProjectSQLServerBased(*Viewer));
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(voxReadProjectParam(*Viewer, voxKeyDenomination), QStringLiteral("my atlas"));
  EXPECT_TRUE(Boxes.Records().empty()) << BoxTexts().join(u'\n').toStdString();
}

TEST_P(ViewerHelperSQLStore, AStoredNameIsOverwrittenOnlyAfterYes)
{
  StoreSample(QStringLiteral("world"));
  const QString before = Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject"));
  // Makes the project differ from its row, so an overwrite can be seen in the stored text.
  Viewer->SetColor(0x102030);
  bool changed = true;

  ChooseStoreName(QStringLiteral("world"));
  Boxes.Answers = {mrNo};
  EXPECT_EQ(SaveAs(changed), 7);
  ASSERT_EQ(BoxTexts(), QStringList{QStringLiteral("File 'world' exist. Overwrite it?")});
  EXPECT_EQ(Boxes.Records()[0].Buttons, TMsgDlgButtons(mbYes) | mbNo);
  // No is the default button, so an answer given without care keeps the stored project.
  EXPECT_EQ(Boxes.Records()[0].DefaultButton, TMsgDlgButtons(mbNo));
  EXPECT_EQ(Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject")), before);
  EXPECT_TRUE(changed);

  ChooseStoreName(QStringLiteral("world"));
  // The records of the first attempt are dropped before the second one is scripted.
  Boxes.Clear();
  Boxes.Answers = {mrYes};
  EXPECT_EQ(SaveAs(changed), 6);
  EXPECT_NE(Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject")), before);
  // Still one row: the overwrite replaced the text and did not add a second project of the same
  // name.
  EXPECT_EQ(RowCount(), QStringLiteral("1"));
  EXPECT_FALSE(changed);
}

TEST_P(ViewerHelperSQLStore, ACancelledSaveDialogChangesNothing)
{
  OpenSampleProject();
  WhenDialog<TvoxSaveProjectToSQLDialog>([](TvoxSaveProjectToSQLDialog &dialog) { dialog.btnCancel->click(); });
  bool changed = false;
  EXPECT_EQ(SaveAs(changed), 2);
  EXPECT_TRUE(voxIsProjectFileBased(*Viewer));
  // The count can be read although nothing was saved, which shows that the table exists and is
  // empty.
  EXPECT_EQ(RowCount(), QStringLiteral("0")) << "the dialog made the table";
}

TEST_P(ViewerHelperSQLStore, SavingAChangedStoreProjectUpdatesItsRow)
{
  StoreSample(QStringLiteral("world"));
  const QString before = Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject"));
  bool changed = false;
  // Unchanged: nothing is written.
  EXPECT_EQ(voxSaveProject(*Viewer, Connection.get(), changed, true, TTargets(taFile) | taSQLServer), 7);
  // The parameter marks the project itself as changed. The caller's flag stays false, so the save
  // has to notice the change from the project.
  voxWriteProjectParam(*Viewer, voxKeyDescription, QStringLiteral("changed"));
  ASSERT_TRUE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(voxSaveProject(*Viewer, Connection.get(), changed, true, TTargets(taFile) | taSQLServer), 6);
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(RowCount(), QStringLiteral("1"));
  EXPECT_NE(Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject")), before);
  // Compared without carriage returns, so line ends may differ between the store and the viewer
  // but the content may not.
  EXPECT_EQ(WithoutCarriageReturns(Query(QStringLiteral("SELECT SzazProjectFile FROM zazGISProject"))),
            WithoutCarriageReturns(ViewerProjectText()));
  EXPECT_TRUE(Boxes.Records().empty()) << BoxTexts().join(u'\n').toStdString();
}

// The name has to be looked up before the current project is closed; otherwise a misspelt name
// would cost the user the open map.
TEST_P(ViewerHelperSQLStore, OpeningAnUnknownNameKeepsTheCurrentProject)
{
  StoreSample(QStringLiteral("world"));
  const QString name = Viewer->ProjectName();
  bool changed = false;
  EXPECT_EQ(voxOpenProjectFromSQLServer(*Viewer, Connection.get(), QStringLiteral("nowhere"), changed, true, false,
                                        TTargets(taFile)),
            7);
  EXPECT_EQ(Viewer->ProjectName(), name);
  EXPECT_EQ(LayerNames(), (QStringList{QStringLiteral("countries"), QStringLiteral("disputed_borders")}));
  EXPECT_TRUE(Boxes.Records().empty()) << BoxTexts().join(u'\n').toStdString();
}

TEST_P(ViewerHelperSQLStore, AStoredProjectOpensByName)
{
  StoreSample(QStringLiteral("world"));
  // The viewer's project name while the project is held from the store. Opening it again has to
  // give the same one.
  const QString folder = Viewer->ProjectName();
  Viewer->Close();
  // Gives the open another project to replace. Its mark is then cleared, so no question about
  // saving comes up.
  OpenNamedProject(QStringLiteral("Noname.dezed"), true);
  Viewer->ProjectFile()->ClearSave();
  bool changed = false;
  EXPECT_EQ(voxOpenProjectFromSQLServer(*Viewer, Connection.get(), QStringLiteral("world"), changed, true, true,
                                        TTargets(taFile)),
            6);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Viewer->ProjectName(), folder);
  EXPECT_TRUE(voxIsProjectSQLServerBased(*Viewer));
  EXPECT_EQ(LayerNames(), (QStringList{QStringLiteral("countries"), QStringLiteral("disputed_borders")}));
  EXPECT_FALSE(voxProjectChanged(*Viewer, changed));
}

TEST_P(ViewerHelperSQLStore, TheReadersOpenTakesTheStoreThroughItsDialogAndFitsTheView)
{
  // Stored zoomed out far beyond the map.
  MakeStoreTable();
  OpenSampleProject();
  Viewer->SetVisibleExtent(TGIS_Extent{-9000, -9000, 9000, 9000});
  // The stored view really has to be far out, or the zoom check at the end would prove nothing.
  ASSERT_LT(Viewer->Zoom(), Viewer->FullExtentZoom() / 2);
  ASSERT_EQ(voxSaveProjectIntoSQLTable(*Viewer, Connection.get(), QStringLiteral("world"), true), 6);
  // A second row gives the dialog something to choose from. It is written last but listed first,
  // so the list is sorted by name.
  voxWriteProjectStoreRow(Connection.get(), false, QStringLiteral("another"), QString(),
                          QStringLiteral("[VarovEDE]\r\n"));
  Viewer->Close();
  ChooseStoredProject(QStringLiteral("world"));
  bool changed = false;
  // The store is the one source allowed: no chooser.
  EXPECT_EQ(voxOpenProject(*Viewer, Connection.get(), changed, true, false, false, TTargets(taFile),
                           TTargets(taSQLServer)),
            6);
  EXPECT_EQ(ShownTitle, QStringLiteral("Open project..."));
  EXPECT_EQ(Listed, (QStringList{QStringLiteral("another"), QStringLiteral("world")}));
  EXPECT_EQ(LayerNames(), (QStringList{QStringLiteral("countries"), QStringLiteral("disputed_borders")}));
  EXPECT_TRUE(voxIsProjectSQLServerBased(*Viewer));
  EXPECT_DOUBLE_EQ(Viewer->Zoom(), Viewer->FullExtentZoom()) << "the view shows the whole map";
  EXPECT_FALSE(changed);
  EXPECT_TRUE(Boxes.Records().empty()) << BoxTexts().join(u'\n').toStdString();
}

// A text that cannot be read as a project gives 7 and leaves the open layers alone. A readable
// text without reachable layers gives 6 and replaces the project by an empty one, with a warning
// if a layer was lost and the open was not forced.
TEST_P(ViewerHelperSQLStore, BadStoredTextsNeverReplaceTheProjectByNothing)
{
  struct Case
  {
    const char *Label;
    QString Text;
    bool Force;
    int Expected;
    QStringList Layers;  // after the open
    QStringList Boxes;
    bool Unreachable;  // what the open tells through AExtChanged
  };
  const QStringList kept{QStringLiteral("countries"), QStringLiteral("disputed_borders")};
  // One value of 3 * 1024 * 1024 characters, to show that the length alone does not stop a project
  // from being stored and opened.
  const QString enormous =
      QStringLiteral("[VarovEDE]\r\nvoxDescription=") + QString(3 * 1024 * 1024, QLatin1Char('x')) + QStringLiteral("\r\n");
  const QString missingLayer = QStringLiteral("[VarovEDE]\r\n[VarovEDE Layer1]\r\nName=gone\r\nPath=") +
                               Folder.filePath(QStringLiteral("gone.shp")) + QStringLiteral("\r\n");
  const Case cases[] = {
    {"empty", QString(), false, 7, kept, {}, false},
    {"not INI", QStringLiteral("just some words\r\nand more"), false, 7, kept, {}, false},
    {"sections twice", QStringLiteral("[VarovEDE]\r\n[VarovEDE]\r\n"), false, 7, kept, {}, false},
    {"enormous", enormous, false, 6, {}, {}, false},
    {"missing layer file", missingLayer, false, 6, {}, {QStringLiteral("One or more layers are unreachable!")}, true},
    {"missing layer file, forced", missingLayer, true, 6, {}, {}, true},
  };
  MakeStoreTable();
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    // Each case gets a row of its own: "bad 1", "bad 2" and so on.
    const QString name = QStringLiteral("bad %1").arg(++n);
    voxWriteProjectStoreRow(Connection.get(), false, name, QString(), c.Text);
    // Opened anew in every round, because the cases that succeed replace it and the refused ones
    // need layers to keep.
    OpenSampleProject();
    Boxes.Clear();
    bool changed = false;
    EXPECT_EQ(voxOpenProjectFromSQLServer(*Viewer, Connection.get(), name, changed, true, c.Force, TTargets(taFile)),
              c.Expected);
    EXPECT_EQ(LayerNames(), c.Layers);
    EXPECT_EQ(BoxTexts(), c.Boxes);
    // Forcing hides the message but not the flag: the last two cases both report the lost layer.
    EXPECT_EQ(changed, c.Unreachable);
  }
}

TEST_P(ViewerHelperSQLStore, TheCallersConnectionIsPointedAtTheChosenDatabase)
{
  MakeStoreTable();
  OpenSampleProject();
  // The caller's connection reaches another database; the dialog starts from the store's.
  if (auto *ado = dynamic_cast<TADOConnection *>(Connection.get())) {
    // An ADO connection names its database in the connection string, so the test can point it
    // elsewhere and see the save bring it back to the store's.
    ado->SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + Folder.filePath(QStringLiteral("other.db")));
    // Opened on purpose, since only an open connection can show that it is opened again after the
    // switch.
    ado->Open();
    ChooseStoreName(QStringLiteral("world"));
    bool changed = true;
    EXPECT_EQ(SaveAs(changed), 6);
    EXPECT_FALSE(ado->ConnectionString().contains(QLatin1String("other.db")));
    EXPECT_TRUE(ado->Connected()) << "an open connection is opened again";
  } else {
    // Other kinds of connection are not pointed elsewhere here; they only have to be still open
    // after the save.
    Connection->Open();
    ChooseStoreName(QStringLiteral("world"));
    bool changed = true;
    EXPECT_EQ(SaveAs(changed), 6);
    EXPECT_TRUE(Connection->Connected());
  }
  // The count is read from the store's database, so the row did not end up in other.db.
  EXPECT_EQ(RowCount(), QStringLiteral("1"));
  EXPECT_TRUE(Boxes.Records().empty()) << BoxTexts().join(u'\n').toStdString();
}

// Runs every TEST_P above once for each entry of kAllStoreCases, with StoreCaseName giving the
// name shown for the run.
INSTANTIATE_TEST_SUITE_P(Stores, ViewerHelperSQLStore, ::testing::ValuesIn(kAllStoreCases), StoreCaseName);

} // namespace
