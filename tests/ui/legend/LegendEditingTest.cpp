/*
 * Edits cells of the legend tree and checks what reaches the layers. A change made on a row
 * through setText, setCheckState, a click or an editor should be written to its layer, reported
 * through OnLayerActiveChanged or OnLayerParamsChanged, and lead to a delayed map update. The
 * other half of the tests covers changes that must write nothing: the legend's own cell writing,
 * refused cells, and rows whose layer has left the viewer. EditingLegendForm supplies three layers
 * and a clock set by hand, and LegendEditReports records the callbacks.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "app/voxMessageDialog.h"
#include "services/GisViewerHelper.h"
#include "ui/legend/voxLegendRowContent.h"
#include "ui/legend/voxTreeListColumn.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QMouseEvent>

namespace {

// Counts what the legend reports while a test edits its cells.
struct LegendEditReports
{
  // The handlers capture this, so the object must not be copied or moved, and the legend must
  // report nothing more once it is gone. It also replaces handlers that were set on the legend
  // before.
  explicit LegendEditReports(TvoxGISControlLegend &ALegend)
  {
    ALegend.OnLayerActiveChanged = [this](QObject *, TGIS_LayerAbstract *layer) { Active << layer; };
    ALegend.OnLayerParamsChanged = [this](QObject *, TGIS_LayerAbstract *layer) { Params << layer; };
  }
  // One entry per report, so the tests can check both how often a change was reported and for
  // which layer.
  QList<TGIS_LayerAbstract *> Active;
  QList<TGIS_LayerAbstract *> Params;
};

// The legend over layers A, B, C (rows C, B, A from the top), built, with a clock the test sets.
struct EditingLegendForm : LegendFixtureForm
{
  EditingLegendForm()
  {
    for (const char *name : {"A", "B", "C"})
      Layers << Viewer.AddFixture(QString::fromLatin1(name));
    // The lambda reads Now at each call, so a test moves the time on by assigning to it. No test
    // has to wait for a real timer.
    Legend->SetTickSource([this] { return Now; });
    Viewer.Painted();
  }
  TvoxLegendNode *RowOf(TGIS_LayerAbstract *ALayer) const { return Legend->FindLayerNode(ALayer); }
  // Turns a built-in column constant into the position at which the column is shown, which is what
  // the row calls such as setText expect.
  int Column(int ABuiltIn) const { return Legend->DisplayIndexOfBuiltInColumn(ABuiltIn); }

  // Kept in the order of adding: index 0 is A, the bottom row, and index 2 is C, the top row.
  QList<TLegendFixtureLayer *> Layers;
  int64_t Now = 0;
};

} // namespace

TEST(LegendEditing, UncheckingALayerRowSwitchesItOffAndTheMapFollowsOneSecondLater)
{
  EditingLegendForm form;
  LegendEditReports reports(*form.Legend);
  TLegendFixtureLayer *a = form.Layers[0];
  // Building the legend may already have updated the viewer, so the test counts from here and not
  // from zero.
  const int updates = form.Viewer.Updates;

  // Column 0 carries the check box that stands for the layer's Active state.
  form.RowOf(a)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(a->Active());
  EXPECT_EQ(reports.Active, QList<TGIS_LayerAbstract *>{a});
  EXPECT_TRUE(reports.Params.isEmpty());
  EXPECT_TRUE(form.Legend->MapUpdateScheduled());

  // The change was made at tick 0, so 999 is still short of the 1000 ticks that make a second, and
  // 1500 is past them. The tick is called by hand in both cases.
  form.Now = 999;
  form.Legend->MapUpdateTimerTick();
  EXPECT_EQ(form.Viewer.Updates, updates) << "not before a second has passed";
  form.Now = 1500;
  form.Legend->MapUpdateTimerTick();
  EXPECT_EQ(form.Viewer.Updates, updates + 1);

  // Checking it again switches it back on, once.
  form.RowOf(a)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(a->Active());
  // The first entry is from unchecking, so a total of two means that checking reported once.
  EXPECT_EQ(reports.Active.size(), 2);
}

TEST(LegendEditing, TheLegendsOwnCheckCopyingFiresNothing)
{
  EditingLegendForm form;
  LegendEditReports reports(*form.Legend);
  // A rebuild copies the switched-off layer's state into its new row.
  form.Layers[1]->SetActive(false);
  form.Viewer.Painted();
  EXPECT_EQ(form.RowOf(form.Layers[1])->checkState(0), Qt::Unchecked);
  // So does a change made while the programmatic flag is set.
  {
    // The flag is set for as long as this object lives. The inner braces end it before the
    // expectations run.
    const TvoxProgrammaticCheck programmatic;
    form.RowOf(form.Layers[0])->setCheckState(0, Qt::Unchecked);
  }
  EXPECT_TRUE(form.Layers[0]->Active());
  EXPECT_TRUE(reports.Active.isEmpty());
  EXPECT_FALSE(form.Legend->MapUpdateScheduled());
}

TEST(LegendEditing, AClickOnTheCheckBoxSwitchesTheLayerEvenWhereTheCaptionIsReadOnly)
{
  EditingLegendForm form;
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.QuickEditCaption = false;
  options.AllowToSetLayerProperties = aslpDisallowed;
  form.Legend->SetOptionsGIS(options);
  form.Legend->resize(400, 300);
  form.Legend->show();
  QApplication::processEvents();
  TvoxLegendNode *row = form.RowOf(form.Layers[2]);
  // Makes sure the options above really turned the caption into a read-only cell, as the test
  // would otherwise prove nothing.
  ASSERT_EQ(row->Data()->CellTypeEx(bicCaption), cteDisabledText);

  QStyleOptionViewItem option;
  option.initFrom(form.Legend->viewport());
  option.rect = form.Legend->visualItemRect(row);
  // The style works out the check box rectangle from these features, so without HasCheckIndicator
  // there would be no box to aim at.
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect box = form.Legend->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, form.Legend);
  // A full click is a press and a release. The release carries no held button, because buttons()
  // describes the state after the event.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, QPointF(box.center()), form.Legend->viewport()->mapToGlobal(QPointF(box.center())),
                      Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.Legend->viewport(), &click);
  }
  EXPECT_FALSE(form.Layers[2]->Active());
  EXPECT_EQ(form.Legend->findChild<QLineEdit *>(), nullptr) << "no caption editor opens";
}

TEST(LegendEditing, ACaptionEditedToItselfReportsNothingAndToAnotherTextOnce)
{
  EditingLegendForm form;
  LegendEditReports reports(*form.Legend);
  TLegendFixtureLayer *b = form.Layers[1];
  TvoxLegendNode *row = form.RowOf(b);
  const int caption = form.Column(bicCaption);

  // The caption is already B, so the cell gets the text it had and nothing may be written.
  row->setText(caption, QStringLiteral("B"));
  EXPECT_TRUE(reports.Params.isEmpty());
  EXPECT_FALSE(form.Legend->MapUpdateScheduled());

  row->setText(caption, QStringLiteral("Rivers"));
  EXPECT_EQ(b->Caption(), QStringLiteral("Rivers"));
  EXPECT_EQ(reports.Params, QList<TGIS_LayerAbstract *>{b});
  EXPECT_TRUE(form.Legend->MapUpdateScheduled());
  // The legend's own writing of the same cell is not an edit.
  SetNodeTextUnmarked(row, caption, QStringLiteral("Lakes"));
  EXPECT_EQ(b->Caption(), QStringLiteral("Rivers"));
  // Still the one report from the change to Rivers, although the cell now reads Lakes.
  EXPECT_EQ(reports.Params.size(), 1);
}

TEST(LegendEditing, WhichCellsMayBeEditedFollowsTheRowsCellKindsAndTheColumns)
{
  struct Case
  {
    const char *What;
    TAllowToSetLayerProperties Allow;
    bool QuickEdit;
    // What the host answers for the layer; the flags after it are the expected results for the
    // four cells.
    bool Permitted;
    bool Caption, CoordinateSystem, IncludeInLegend, Permission;
  };
  // The last two rows differ in cause but not in result: a host refusal and switched-off quick
  // edits both lock three cells. The permission cell stays editable even for a refused layer, so
  // the refusal can be taken back there.
  const Case cases[] = {
      {"everything allowed", aslpAllowed, true, true, true, true, true, true},
      {"permitted per layer", aslpPerLayerControlled, true, true, true, true, true, true},
      {"refused per layer", aslpPerLayerControlled, true, false, false, false, false, true},
      {"quick edits off", aslpDisallowed, false, true, false, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    EditingLegendForm form;
    TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
    options.AllowToSetLayerProperties = c.Allow;
    options.QuickEditCaption = options.QuickEditCoordinateSystem = options.QuickEditIncludeInLegend = c.QuickEdit;
    form.Legend->SetOptionsGIS(options);
    form.Legend->OnGetAllowToSetLayerPropertiesForLayer = [&](QObject *, TGIS_LayerAbstract *, bool &AValue, bool) {
      AValue = c.Permitted;
    };
    // Fetched only after SetOptionsGIS, which can rebuild the rows and leave an older pointer
    // dangling.
    TvoxLegendNode *row = form.RowOf(form.Layers[0]);
    EXPECT_EQ(form.Legend->CanEditCell(row, form.Column(bicCaption)), c.Caption);
    EXPECT_EQ(form.Legend->CanEditCell(row, form.Column(bicCoordinateSystem)), c.CoordinateSystem);
    EXPECT_EQ(form.Legend->CanEditCell(row, form.Column(bicIncludeInLegend)), c.IncludeInLegend);
    EXPECT_EQ(form.Legend->CanEditCell(row, form.Column(bicAllowToSetLayerPropertiesPerLayer)), c.Permission);
    // Name and path are read-only in each of the four cases, whatever the options and the host
    // say.
    EXPECT_FALSE(form.Legend->CanEditCell(row, form.Column(bicName)));
    EXPECT_FALSE(form.Legend->CanEditCell(row, form.Column(bicPath)));
    // The "Legend:" row has no caption to edit.
    EXPECT_FALSE(form.Legend->CanEditCell(form.Legend->FindLayerItem(form.Layers[0])->LegendNode(),
                                          form.Column(bicCaption)));
  }
}

TEST(LegendEditing, OpeningAnEditorAsksTheCellAndTheCoordinateSystemButtonShowsTheLayersSystem)
{
  EditingLegendForm form;
  form.Legend->resize(400, 300);
  form.Legend->show();
  QApplication::processEvents();
  TvoxLegendNode *row = form.RowOf(form.Layers[0]);
  const int caption = form.Column(bicCaption);
  const int coordinateSystem = form.Column(bicCoordinateSystem);
  form.Legend->setColumnHidden(coordinateSystem, false);

  // The name cell is tried first, while no editor is open. The caption editor opened next stays
  // open, so in the other order the search for a QLineEdit would find it.
  form.Legend->edit(form.Legend->model()->index(form.Legend->indexOfTopLevelItem(row), form.Column(bicName)));
  EXPECT_EQ(form.Legend->findChild<QLineEdit *>(), nullptr) << "names are never edited";
  form.Legend->edit(form.Legend->model()->index(form.Legend->indexOfTopLevelItem(row), caption));
  EXPECT_NE(form.Legend->findChild<QLineEdit *>(), nullptr);

  row->setText(coordinateSystem, QStringLiteral("WGS 84"));
  EXPECT_TRUE(form.Legend->CanEditCell(row, coordinateSystem));
  ASSERT_NE(form.Legend->GetCoordinateSystemButtonAction(), nullptr);
  // The text comes from the cell written above, and it is read after CanEditCell has been asked
  // about that cell.
  EXPECT_EQ(form.Legend->GetCoordinateSystemButtonAction()->text(), QStringLiteral("WGS 84"));
}

TEST(LegendEditing, FocusingTheCoordinateSystemColumnSwitchesTheImmediateEditorOn)
{
  EditingLegendForm form;
  TvoxLegendNode *row = form.RowOf(form.Layers[0]);
  EXPECT_FALSE(form.Legend->ImmediateEditor());
  // The steps build on each other: the name column leaves the switch off, the coordinate system
  // column turns it on, and moving on to the caption does not turn it off again.
  form.Legend->setCurrentItem(row, form.Column(bicName));
  EXPECT_FALSE(form.Legend->ImmediateEditor());
  form.Legend->setCurrentItem(row, form.Column(bicCoordinateSystem));
  EXPECT_TRUE(form.Legend->ImmediateEditor());
  form.Legend->setCurrentItem(row, form.Column(bicCaption));
  EXPECT_TRUE(form.Legend->ImmediateEditor()) << "it stays on";
}

TEST(LegendEditing, IncludeInLegendOnATopLevelRowSetsHideFromLegendAndNothingOnASubLayerRow)
{
  LegendFixtureForm form;
  LegendEditReports reports(*form.Legend);
  TLegendFixtureLayer *parent = form.Viewer.AddFixture(QStringLiteral("parent"));
  TGIS_LayerAbstract *member = form.AddMember(*parent, QStringLiteral("member"));
  form.Viewer.Painted();
  const int include = form.Legend->DisplayIndexOfBuiltInColumn(bicIncludeInLegend);

  TvoxLegendNode *row = form.Legend->FindLayerNode(parent);
  // The cell and the property are opposites: unchecked means HideFromLegend is true.
  row->setCheckState(include, Qt::Unchecked);
  EXPECT_TRUE(parent->HideFromLegend());
  EXPECT_EQ(reports.Params, QList<TGIS_LayerAbstract *>{parent});

  TvoxLegendNode *memberRow = form.Legend->FindLayerNode(member);
  ASSERT_NE(memberRow, nullptr);
  // A sublayer row has no value of its own here, and the partly checked state shows that Null.
  ASSERT_EQ(memberRow->checkState(include), Qt::PartiallyChecked);
  // The check is taken back: the member is not changed, the cell returns to its partly checked
  // state, and the single report is still the one for the parent.
  memberRow->setCheckState(include, Qt::Checked);
  EXPECT_FALSE(member->HideFromLegend());
  EXPECT_EQ(memberRow->checkState(include), Qt::PartiallyChecked) << "the Null cell shows Null again";
  EXPECT_EQ(reports.Params.size(), 1);
}

TEST(LegendEditing, ThePermissionCellAsksTheHostToStoreItAndReportsWhatTheHostNowAnswers)
{
  EditingLegendForm form;
  LegendEditReports reports(*form.Legend);
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.AllowToSetLayerProperties = aslpPerLayerControlled;
  form.Legend->SetOptionsGIS(options);
  // Plays the part of the host's storage. A layer without an entry gets the default that the
  // legend passes in.
  std::map<TGIS_LayerAbstract *, bool> stored;
  form.Legend->OnGetAllowToSetLayerPropertiesForLayer = [&](QObject *, TGIS_LayerAbstract *layer, bool &AValue,
                                                            bool ADefault) {
    AValue = stored.count(layer) ? stored[layer] : ADefault;
  };
  form.Legend->OnSetAllowToSetLayerPropertiesForLayer = [&](QObject *, TGIS_LayerAbstract *layer, bool AValue) {
    stored[layer] = AValue;
  };
  const int permission = form.Column(bicAllowToSetLayerPropertiesPerLayer);
  TvoxLegendNode *row = form.RowOf(form.Layers[0]);
  row->setCheckState(permission, Qt::Unchecked);
  // Exactly one entry: the legend asked the host to store the answer for the edited layer and for
  // no other.
  EXPECT_EQ(stored, (std::map<TGIS_LayerAbstract *, bool>{{form.Layers[0], false}}));
  EXPECT_EQ(reports.Params, QList<TGIS_LayerAbstract *>{form.Layers[0]});

  // A host that keeps nothing: the cell shows its answer again and nothing is reported.
  form.Legend->OnSetAllowToSetLayerPropertiesForLayer = nullptr;
  TvoxLegendNode *other = form.RowOf(form.Layers[1]);
  other->setCheckState(permission, Qt::Unchecked);
  EXPECT_EQ(other->checkState(permission), Qt::Checked);
  EXPECT_EQ(reports.Params.size(), 1);
}

TEST(LegendEditing, RowsWhoseLayerLeftTheViewerWriteNothing)
{
  EditingLegendForm form;
  LegendEditReports reports(*form.Legend);
  TLegendFixtureLayer *b = form.Layers[1];
  TvoxLegendNode *row = form.RowOf(b);
  // Keeps B alive, so that the expectations below can still read its properties. Painted() is not
  // called, and the test goes on editing the old row.
  std::unique_ptr<TGIS_LayerAbstract> gone = TGIS_ViewerHelper::voxRemoveLayer(form.Viewer, nullptr, b);
  ASSERT_EQ(gone.get(), b);

  row->setText(form.Column(bicCaption), QStringLiteral("Rivers"));
  row->setCheckState(0, Qt::Unchecked);
  row->setCheckState(form.Column(bicIncludeInLegend), Qt::Unchecked);
  EXPECT_EQ(b->Caption(), QStringLiteral("B"));
  EXPECT_TRUE(b->Active());
  EXPECT_FALSE(b->HideFromLegend());
  EXPECT_TRUE(reports.Active.isEmpty());
  EXPECT_TRUE(reports.Params.isEmpty());
  EXPECT_FALSE(form.Legend->MapUpdateScheduled());
}

TEST(LegendEditing, CollapsingALayerRowWritesCollapsedUnlessLayerRowsMustStayOpen)
{
  EditingLegendForm form;
  TLegendFixtureLayer *a = form.Layers[0];
  TvoxLegendNode *row = form.RowOf(a);
  form.Legend->show();
  QApplication::processEvents();
  // Qt signals a collapse only for a row that was open, so a closed row here would make the next
  // step test nothing.
  ASSERT_TRUE(row->isExpanded());
  form.Legend->collapseItem(row);
  EXPECT_TRUE(a->Collapsed());
  form.Legend->expandItem(row);
  EXPECT_FALSE(a->Collapsed());

  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.AllowCollapseLayer = false;
  form.Legend->SetOptionsGIS(options);
  // The expand buttons went with the switch, which rebuilt the rows.
  row = form.RowOf(a);
  form.Legend->collapseItem(row);
  // The collapse does not last, and the layer's Collapsed property stays as it was.
  EXPECT_TRUE(row->isExpanded());
  EXPECT_FALSE(a->Collapsed());
}

TEST(LegendEditing, ATypedCaptionPassesTheColumnsCheckBeforeTheLayerGetsIt)
{
  EditingLegendForm form;
  LegendEditReports reports(*form.Legend);
  // Records the message boxes, so the refusal can be checked by its text. It has to exist before
  // the first value is committed.
  TvoxMessageDialogRecorder boxes;
  form.Legend->BuiltInColumn(bicCaption)->OnValidate = [](QObject *, QVariant &AValue, QString &AErrorText, bool &AError) {
    if (AValue.toString().isEmpty()) {
      AErrorText = QStringLiteral("Caption cannot be empty!");
      AError = true;
    }
  };
  TvoxLegendNode *row = form.RowOf(form.Layers[0]);
  const QModelIndex index =
      form.Legend->model()->index(form.Legend->indexOfTopLevelItem(row), form.Column(bicCaption));
  QAbstractItemDelegate *delegate = form.Legend->itemDelegateForIndex(index);
  // This editor is never opened in the tree. Passing it to setModelData takes the same path as
  // committing a typed text.
  QLineEdit editor;
  // The empty text fails the check: one box, no write. Rivers passes: one write and one report, no
  // further box.
  for (const char *typed : {"", "Rivers"}) {
    editor.setText(QString::fromLatin1(typed));
    delegate->setModelData(&editor, form.Legend->model(), index);
  }
  EXPECT_EQ(form.Layers[0]->Caption(), QStringLiteral("Rivers"));
  EXPECT_EQ(reports.Params.size(), 1);
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records().front().Text, QStringLiteral("Caption cannot be empty!"));
}
