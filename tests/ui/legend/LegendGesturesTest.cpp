/*
 * Sends keys and double clicks to a shown legend and checks the gestures made with Alt. Alt+Up and
 * Alt+Down move the selected layer rows as one block, and the viewer's drawing order has to match
 * the rows afterwards. Alt+Enter and Alt+double click ask for the layer properties, which the form
 * records by layer name through OnShowLayerDialog. Other tests hold the cases in which a gesture
 * must change nothing, and the one in which a window binds the same key.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "ui/legend/voxTreeListOptionsGIS.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <map>

namespace {

// A shown legend with multiple selection over the named layers (the viewer's list order, bottom
// first), which counts the layer-properties dialogs it would open.
struct GestureLegendForm : LegendFixtureForm
{
  // The legend is shown and the pending events are processed because the tests need real row
  // positions for double clicks and scrolling.
  explicit GestureLegendForm(const QStringList &ANames)
  {
    AllowSelectMultipleLayers();
    for (const QString &name : ANames)
      Layers[name] = Viewer.AddFixture(name);
    Viewer.Painted();
    Legend->OnShowLayerDialog = [this](QObject *, TGIS_LayerAbstract *ALayer) { Dialogs << ALayer->Name(); };
    Legend->resize(300, 400);
    Legend->show();
    QApplication::processEvents();
  }
  TvoxLegendNode *Row(const QString &AName) const { return Legend->FindLayerNode(Layers.at(AName)); }
  // Selects the rows in this order; the last one is the focused row.
  void Select(const QStringList &ANames) const
  {
    Legend->ClearAllSelection(false);
    for (const QString &name : ANames)
      Row(name)->setSelected(true);
    // NoUpdate moves the focus alone and keeps the selection made above. The list must not be
    // empty, since last() needs an element.
    Legend->setCurrentItem(Row(ANames.last()), 0, QItemSelectionModel::NoUpdate);
  }
  QStringList SelectedCaptions() const
  {
    QStringList captions;
    for (TvoxLegendNode *node : Legend->SelectedNodes())
      captions << node->text(0);
    // Sorted so that the comparison does not depend on the order in which the legend returns its
    // selected nodes: D and C come out as C, D.
    captions.sort();
    return captions;
  }
  QStringList DrawingOrderTopFirst() const
  {
    QStringList names;
    for (const auto &layer : Viewer.Items())
      names.prepend(layer->Name());
    return names;
  }
  // Sends the key with Alt; whether the legend took it.
  bool AltKey(int AKey, bool AAutoRepeat = false) const
  {
    // sendEvent delivers the key at once, so the result can be read on return. The accepted flag
    // is cleared when a widget ignores the key.
    QKeyEvent event(QEvent::KeyPress, AKey, Qt::AltModifier, QString(), AAutoRepeat);
    QApplication::sendEvent(Legend, &event);
    return event.isAccepted();
  }
  void DoubleClick(const QString &AName, Qt::KeyboardModifiers AModifiers) const
  {
    QTest::mouseDClick(Legend->viewport(), Qt::LeftButton, AModifiers, Legend->visualItemRect(Row(AName)).center());
  }

  std::map<QString, TLegendFixtureLayer *> Layers;
  // Names of the layers whose properties were asked for, in order. Tests clear it between steps.
  QStringList Dialogs;
};

} // namespace

TEST(LegendGestures, AltDownMovesTheSelectedLayersBelowTheNextUnselectedOneAndTheMapFollows)
{
  GestureLegendForm form({"A", "B", "C", "D", "E"});
  ASSERT_EQ(form.TopCaptions(), QStringList({"E", "D", "C", "B", "A"}));
  form.Select({"D", "C"});
  EXPECT_TRUE(form.AltKey(Qt::Key_Down));
  // The block D, C goes below B, the next unselected row: E, D, C, B, A becomes E, B, D, C, A.
  EXPECT_EQ(form.TopCaptions(), QStringList({"E", "B", "D", "C", "A"}));
  EXPECT_EQ(form.DrawingOrderTopFirst(), form.TopCaptions());
  EXPECT_EQ(form.SelectedCaptions(), QStringList({"C", "D"}));
  EXPECT_EQ(form.Legend->currentItem(), form.Row(QStringLiteral("C")));

  // Up again, past B.
  EXPECT_TRUE(form.AltKey(Qt::Key_Up));
  EXPECT_EQ(form.TopCaptions(), QStringList({"E", "D", "C", "B", "A"}));
  EXPECT_EQ(form.DrawingOrderTopFirst(), form.TopCaptions());
  EXPECT_EQ(form.SelectedCaptions(), QStringList({"C", "D"}));

  // Rows apart end together in their order below the anchor.
  form.Select({"E", "C"});
  // The anchor is B, the first unselected row below C, the lowest selected one. Taking out E and C
  // leaves D, B, A, and the block goes in after B.
  EXPECT_TRUE(form.AltKey(Qt::Key_Down));
  EXPECT_EQ(form.TopCaptions(), QStringList({"D", "B", "E", "C", "A"}));
  EXPECT_EQ(form.DrawingOrderTopFirst(), form.TopCaptions());
}

TEST(LegendGestures, AltUpOnTheFirstRowAndAltDownOnTheLastDoNothingAndTakeTheKey)
{
  GestureLegendForm form({"A", "B", "C"});
  int orderChanges = 0;
  form.Legend->OnOrderChanged = [&](QObject *) { ++orderChanges; };
  const QStringList rows = form.TopCaptions();
  form.Select({"C"});
  // The key counts as taken though there is no row to pass.
  EXPECT_TRUE(form.AltKey(Qt::Key_Up));
  EXPECT_EQ(form.TopCaptions(), rows);
  form.Select({"A"});
  EXPECT_TRUE(form.AltKey(Qt::Key_Down));
  EXPECT_EQ(form.TopCaptions(), rows);
  // The block already ends at the last row, so no unselected row is left below it, and B may not
  // change places with A.
  form.Select({"B", "A"});
  EXPECT_TRUE(form.AltKey(Qt::Key_Down));
  EXPECT_EQ(form.TopCaptions(), rows);
  EXPECT_EQ(orderChanges, 0);
  EXPECT_EQ(form.DrawingOrderTopFirst(), rows);
}

TEST(LegendGestures, AltUpAndDownLeaveRowsAloneWhereMovingDoesNotApply)
{
  struct Case
  {
    const char *Name;
    // Runs after the common setup, in which B is selected and focused, and adds the one condition
    // that should stop the move.
    std::function<void(GestureLegendForm &)> Arrange;
  };
  const Case cases[] = {
      {"nothing selected", [](GestureLegendForm &f) { f.Legend->ClearAllSelection(false); }},
      {"moving not allowed", [](GestureLegendForm &f) { f.Legend->OptionsGIS().SetAllowMoveLayers(false); }},
      {"a sub-layer row focused",
       [](GestureLegendForm &f) {
         // B stays selected and only the focus goes to the sublayer row, unlike the next case,
         // where the sublayer row joins the selection.
         f.Legend->setCurrentItem(f.Legend->FindLayerNode(f.Layers.at(QStringLiteral("B"))->SubLayers()->front().get()),
                                  0, QItemSelectionModel::NoUpdate);
       }},
      {"a sub-layer row selected",
       [](GestureLegendForm &f) {
         f.Legend->FindLayerNode(f.Layers.at(QStringLiteral("B"))->SubLayers()->front().get())->setSelected(true);
       }},
      {"groups mode", [](GestureLegendForm &f) { f.Legend->SetMode(clmControlLegendModeGroups); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    GestureLegendForm form({"A", "B", "C"});
    form.AddMember(*form.Layers.at(QStringLiteral("B")), QStringLiteral("member"));
    // The member was added after the legend had been built, so the rows are brought up to date
    // before a case looks for its node.
    form.Legend->ActualizeControlLegend();
    // B is the middle row, so a move that was wrongly allowed would show: C, B, A would become C,
    // A, B.
    form.Select({"B"});
    c.Arrange(form);
    const QStringList order = form.DrawingOrderTopFirst();
    // One key: the tree's own handling may select another row, which a second key could move.
    form.AltKey(Qt::Key_Down);
    EXPECT_EQ(form.DrawingOrderTopFirst(), order);
    // In groups mode the top rows are not compared with the layers, so there only the drawing
    // order is checked.
    if (form.Legend->Mode() == clmControlLegendModeLayers) {
      EXPECT_EQ(form.TopCaptions(), order);
    }
  }
}

TEST(LegendGestures, AltMovesKeepFoldedRowsAndScrollTheFocusedRowIntoView)
{
  QStringList names;
  for (int i = 0; i < 40; ++i)
    names << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
  GestureLegendForm form(names);
  TLegendFixtureLayer *parent = form.Layers.at(QStringLiteral("L38"));
  form.AddMember(*parent, QStringLiteral("member"));
  form.Legend->ActualizeControlLegend();
  // Far too low for 40 rows, so the focused row can stay visible only if the legend scrolls.
  form.Legend->resize(300, 150);
  QApplication::processEvents();
  TvoxLegendNode *parentRow = form.Row(QStringLiteral("L38"));
  ASSERT_GT(parentRow->childCount(), 0);
  // Folded before the moves start, and L39 passes this row in its first step.
  form.Legend->collapseItem(parentRow);
  form.Select({"L39"});

  const QRect area = form.Legend->viewport()->rect();
  // 39 steps take L39 from position 0 to position 39, the last. Steps after the first are sent as
  // auto-repeat, as from a held key.
  for (int step = 0; step < 39; ++step) {
    ASSERT_TRUE(form.AltKey(Qt::Key_Down, step > 0));
    QApplication::processEvents();
    const QRect focused = form.Legend->visualItemRect(form.Legend->currentItem());
    // Both left corners inside the viewport mean that the row is visible over its full height.
    ASSERT_TRUE(area.contains(focused.topLeft()) && area.contains(focused.bottomLeft())) << "step " << step;
  }
  EXPECT_EQ(form.TopCaptions().last(), QStringLiteral("L39"));
  EXPECT_EQ(form.Legend->currentItem(), form.Row(QStringLiteral("L39")));
  EXPECT_FALSE(form.Row(QStringLiteral("L38"))->isExpanded()) << "the folded row stays folded";
  EXPECT_EQ(form.DrawingOrderTopFirst(), form.TopCaptions());
}

TEST(LegendGestures, HeldAltDownOverManyLayersKeepsTheMapInTheRowsOrderAtEveryStep)
{
  QStringList names;
  for (int i = 0; i < 500; ++i)
    names << QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
  GestureLegendForm form(names);
  // L498 stands unselected between the two. The first step closes that gap by putting both below
  // L496.
  form.Select({"L499", "L497"});
  for (int step = 0; step < 25; ++step) {
    ASSERT_TRUE(form.AltKey(Qt::Key_Down, true));
    // Compared at each step, not just at the end, so a map that lags behind the rows for one key
    // press is noticed.
    ASSERT_EQ(form.DrawingOrderTopFirst(), form.TopCaptions()) << "step " << step;
  }
  const QStringList rows = form.TopCaptions();
  EXPECT_EQ(rows.indexOf(QStringLiteral("L497")), rows.indexOf(QStringLiteral("L499")) + 1) << "together, in order";
  // L499 goes from position 0 to 2 in the first step and by one in each later step, which makes 26
  // after 25 steps.
  EXPECT_GE(rows.indexOf(QStringLiteral("L499")), 25);
}

TEST(LegendGestures, AltEnterAndAltDoubleClickOpenTheLayerPropertiesWherePermitted)
{
  struct Case
  {
    const char *Name;
    TAllowToSetLayerProperties Permission;
    bool QuickEditPermission;
    bool HostAllows;
    bool Opens;
  };
  // The host's consent counts only under aslpPerLayerControlled, and there the quick edit of the
  // permission must be on as well. Under aslpDisallowed it does not help.
  const Case cases[] = {
      {"allowed", aslpAllowed, true, true, true},
      {"disallowed", aslpDisallowed, true, true, false},
      {"per layer, host agrees", aslpPerLayerControlled, true, true, true},
      {"per layer, host refuses", aslpPerLayerControlled, true, false, false},
      {"per layer without the permission column", aslpPerLayerControlled, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    GestureLegendForm form({"A", "B"});
    form.Legend->OptionsGIS().SetAllowToSetLayerProperties(c.Permission);
    form.Legend->OptionsGIS().SetQuickEditAllowToSetLayerProperties(c.QuickEditPermission);
    form.Legend->OnGetAllowToSetLayerPropertiesForLayer = [&](QObject *, TGIS_LayerAbstract *, bool &AValue, bool) {
      AValue = c.HostAllows;
    };
    form.Select({"A"});
    const bool taken = form.AltKey(Qt::Key_Return);
    // The key is taken even in the cases in which no dialog opens.
    EXPECT_EQ(taken, true) << "Alt+Enter on one selected layer is the legend's";
    EXPECT_EQ(form.Dialogs, c.Opens ? QStringList{"A"} : QStringList{});
    form.Dialogs.clear();
    // A was the selected row until now, so an entry for B shows that the dialog belongs to the row
    // that was clicked.
    form.DoubleClick(QStringLiteral("B"), Qt::AltModifier);
    EXPECT_EQ(form.Dialogs, c.Opens ? QStringList{"B"} : QStringList{});
  }
}

TEST(LegendGestures, OnlyAltWithOneSelectedRowOpensTheDialogAndAltKeepsTheRowOpen)
{
  GestureLegendForm form({"A", "B"});
  form.AddMember(*form.Layers.at(QStringLiteral("B")), QStringLiteral("member"));
  form.Legend->ActualizeControlLegend();
  QApplication::processEvents();
  TvoxLegendNode *b = form.Row(QStringLiteral("B"));
  ASSERT_GT(b->childCount(), 0);
  form.Legend->expandItem(b);

  form.DoubleClick(QStringLiteral("B"), Qt::NoModifier);
  EXPECT_TRUE(form.Dialogs.isEmpty());
  // The plain double click may have folded the row, so it is opened again before the test checks
  // that Alt keeps it open.
  form.Legend->expandItem(b);
  form.DoubleClick(QStringLiteral("B"), Qt::AltModifier);
  EXPECT_EQ(form.Dialogs, QStringList{"B"});
  EXPECT_TRUE(b->isExpanded()) << "Alt+double click does not fold the row";
  // The tree's own setting must still be on, so that a later double click without Alt folds rows
  // as before.
  EXPECT_TRUE(form.Legend->expandsOnDoubleClick());

  form.Dialogs.clear();
  form.Select({"A", "B"});
  // Key_Enter is the key on the number pad, a different code from the Key_Return used elsewhere.
  form.AltKey(Qt::Key_Enter);
  EXPECT_TRUE(form.Dialogs.isEmpty()) << "two selected rows";
  // Built by hand because AltKey always adds the Alt modifier.
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  form.Select({"A"});
  QApplication::sendEvent(form.Legend, &plain);
  EXPECT_TRUE(form.Dialogs.isEmpty()) << "Enter without Alt";
}

// A window that binds Alt+Enter to an action of its own: with the focus in the legend, the key is
// the legend's gesture and the action does not run.
TEST(LegendGestures, AltEnterInTheFocusedLegendIsTheLegendsNotTheWindowsShortcut)
{
  // The window outlives the form, which deletes the legend it put into the window.
  QWidget window;
  GestureLegendForm form({"A", "B"});
  form.Legend->setParent(&window);
  int windowAction = 0;
  QAction action(&window);
  action.setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Return));
  QObject::connect(&action, &QAction::triggered, [&windowAction] { ++windowAction; });
  window.addAction(&action);
  window.show();
  // Qt matches a window shortcut in the active window only, so without this the action could not
  // compete for the key.
  QApplication::setActiveWindow(&window);
  form.Legend->setFocus();
  QApplication::processEvents();
  form.Select({"A"});
  // QTest passes the key through Qt's shortcut handling first. The sendEvent in AltKey skips that
  // step, so with it the window's action would never get its chance.
  QTest::keyClick(form.Legend, Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(form.Dialogs, QStringList{"A"});
  EXPECT_EQ(windowAction, 0);
}
