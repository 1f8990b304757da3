/*
 * Drives row reordering in the legend tree and checks that the viewer's drawing order follows it.
 * The reorder tests select rows, call DragDrop with a target row and a drop mode, then compare the
 * captions of the top rows with the viewer's own layer list. Mode 1 places the dragged rows before
 * the target and mode 2 after it, while AcceptsDrop and GetDropModeEx also know modes 0 and 3. The
 * viewer lists its layers bottom first, so without ReverseOrder the rows read that list backwards.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "services/GisViewerHelper.h"

#include <QApplication>
#include <QHeaderView>

namespace {

// A legend with multiple selection over the named layers (the viewer's list order, bottom first).
struct ReorderLegendForm : LegendFixtureForm
{
  // The order handler is attached last, so whatever adding the layers and the first Painted()
  // report is not counted and OrderChanges starts at 0.
  explicit ReorderLegendForm(const QStringList &ANames, bool AReverseOrder = false)
  {
    AllowSelectMultipleLayers();
    Legend->SetReverseOrder(AReverseOrder);
    for (const QString &name : ANames)
      Layers[name] = Viewer.AddFixture(name);
    Viewer.Painted();
    Legend->OnOrderChanged = [this](QObject *) { ++OrderChanges; };
  }
  // at() throws for a name that was never added, where operator[] would need a non-const map and
  // add a null layer.
  TvoxLegendNode *Row(const QString &AName) const { return Legend->FindLayerNode(Layers.at(AName)); }
  void Select(const QStringList &ANames) const
  {
    Legend->ClearAllSelection(false);
    for (const QString &name : ANames)
      Row(name)->setSelected(true);
  }
  // The viewer's layers from the top of the drawing order down.
  QStringList DrawingOrderTopFirst() const
  {
    // Prepending turns the bottom-first list round: layers A, B, C come out as C, B, A.
    QStringList names;
    for (const auto &layer : Viewer.Items())
      names.prepend(layer->Name());
    return names;
  }

  // Plain pointers: a test that takes a layer out of the viewer must keep the returned unique_ptr
  // as long as it uses the entry.
  std::map<QString, TLegendFixtureLayer *> Layers;
  int OrderChanges = 0;
};

} // namespace

TEST(LegendDragDrop, TheBottomRowDraggedToTheTopIsDrawnOnTopOrFirstWhenReversed)
{
  struct Case
  {
    bool Reverse;
    QStringList RowsBefore;
    const char *Dragged;
    int ExpectedZOrder;
  };
  // Without ReverseOrder the top row is drawn last (ZOrder 0); reversed, the top row is drawn
  // first, so it gets the highest position from the top.
  const Case cases[] = {{false, {"C", "B", "A"}, "A", 0}, {true, {"A", "B", "C"}, "C", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Reverse ? "reversed" : "plain");
    ReorderLegendForm form({"A", "B", "C"}, c.Reverse);
    // The first of these rows is the drop target below, so a wrong start order would make the drop
    // meaningless.
    ASSERT_EQ(form.TopCaptions(), c.RowsBefore);
    const QString dragged = QString::fromLatin1(c.Dragged);
    form.Select({dragged});
    // Plain: C, B, A with A dropped before C gives A, C, B, and A has ZOrder 0. Reversed: A, B, C
    // with C dropped before A gives C, A, B, and C has ZOrder 2.
    form.Legend->DragDrop(form.Row(c.RowsBefore.first()), 1);
    EXPECT_EQ(form.TopCaptions().first(), dragged);
    EXPECT_EQ(form.Layers[dragged]->ZOrder(), c.ExpectedZOrder);
    EXPECT_EQ(form.OrderChanges, 1);
    EXPECT_TRUE(form.Legend->MapUpdateScheduled());
    EXPECT_EQ(form.Legend->GIS_Layer(), form.Layers[dragged]) << "the dragged row stays selected";
  }
}

TEST(LegendDragDrop, NonAdjacentRowsEndAdjacentInTheirOrderWhereTheLowestWasDropped)
{
  ReorderLegendForm form({"A", "B", "C", "D", "E", "F"});
  ASSERT_EQ(form.TopCaptions(), QStringList({"F", "E", "D", "C", "B", "A"}));
  // Selected out of their order; the lowest row, A, is dropped before B.
  form.Select({"C", "A", "E"});
  // Without the dragged rows F, D, B remain. The block goes in before B in row order E, C, A, not
  // in the order of selection, which gives F, D, E, C, A, B.
  form.Legend->DragDrop(form.Row(QStringLiteral("B")), 1);
  EXPECT_EQ(form.TopCaptions(), QStringList({"F", "D", "E", "C", "A", "B"}));
  EXPECT_EQ(form.DrawingOrderTopFirst(), form.TopCaptions());
  EXPECT_EQ(form.OrderChanges, 1);

  // Dropped after the last row, the block ends there.
  form.Select({"F", "C"});
  // D, E, A, B remain once F and C are lifted out, and the block follows B.
  form.Legend->DragDrop(form.Row(QStringLiteral("B")), 2);
  EXPECT_EQ(form.TopCaptions(), QStringList({"D", "E", "A", "B", "F", "C"}));
  EXPECT_EQ(form.DrawingOrderTopFirst(), form.TopCaptions());
}

TEST(LegendDragDrop, ADropOntoADraggedRowOrWithALayerGoneChangesNothing)
{
  ReorderLegendForm form({"A", "B", "C"});
  const QStringList rows = form.TopCaptions();
  form.Select({"A", "C"});
  // The target is itself one of the dragged rows, so there is no place to insert at; both modes
  // must leave the rows alone.
  form.Legend->DragDrop(form.Row(QStringLiteral("A")), 1);
  form.Legend->DragDrop(form.Row(QStringLiteral("C")), 2);
  EXPECT_EQ(form.TopCaptions(), rows);

  // A layer leaves the viewer while its row is dragged: nothing is moved or written.
  TGIS_LayerAbstract *a = form.Layers[QStringLiteral("A")];
  form.Select({"A"});
  // Holding the returned pointer keeps the layer object alive while the legend still has a row for
  // it.
  std::unique_ptr<TGIS_LayerAbstract> gone = TGIS_ViewerHelper::voxRemoveLayer(form.Viewer, nullptr, a);
  // Taken after the removal, so the comparison shows the effect of the drop alone.
  const QStringList order = form.DrawingOrderTopFirst();
  form.Legend->DragDrop(form.Row(QStringLiteral("C")), 1);
  EXPECT_EQ(form.DrawingOrderTopFirst(), order);
  // The target's layer gone: the same.
  form.Viewer.Painted();
  form.Select({"B"});
  std::unique_ptr<TGIS_LayerAbstract> target =
      TGIS_ViewerHelper::voxRemoveLayer(form.Viewer, nullptr, form.Layers[QStringLiteral("C")]);
  // TopNode(0) reaches the row of C by position, as the rows were C, B after the last Painted().
  form.Legend->DragDrop(form.TopNode(0), 1);
  EXPECT_EQ(form.DrawingOrderTopFirst(), QStringList({"B"}));
  EXPECT_EQ(form.OrderChanges, 0);
}

TEST(LegendDragDrop, OnlyTopLevelLayerRowsMayDropBeforeOrAfterAnotherTopLevelRow)
{
  LegendFixtureForm form;
  form.AllowSelectMultipleLayers();
  TLegendFixtureLayer *parent = form.Viewer.AddFixture(QStringLiteral("parent"));
  TLegendFixtureLayer *other = form.Viewer.AddFixture(QStringLiteral("other"));
  TGIS_LayerAbstract *member = form.AddMember(*parent, QStringLiteral("member"));
  form.Viewer.Painted();
  TvoxLegendNode *parentRow = form.Legend->FindLayerNode(parent);
  TvoxLegendNode *otherRow = form.Legend->FindLayerNode(other);
  TvoxLegendNode *memberRow = form.Legend->FindLayerNode(member);

  // AcceptsDrop is given no dragged rows; it judges the current selection.
  otherRow->setSelected(true);
  EXPECT_FALSE(form.Legend->AcceptsDrop(0, parentRow));
  EXPECT_TRUE(form.Legend->AcceptsDrop(1, parentRow));
  EXPECT_TRUE(form.Legend->AcceptsDrop(2, parentRow));
  EXPECT_FALSE(form.Legend->AcceptsDrop(3, parentRow));
  EXPECT_FALSE(form.Legend->AcceptsDrop(1, otherRow)) << "onto itself";
  EXPECT_FALSE(form.Legend->AcceptsDrop(1, memberRow)) << "among sublayers";
  EXPECT_FALSE(form.Legend->AcceptsDrop(1, nullptr));

  // The other row stays selected too, so one sublayer row in a mixed selection is enough for a
  // refusal.
  memberRow->setSelected(true);
  EXPECT_FALSE(form.Legend->AcceptsDrop(1, parentRow)) << "a sublayer row is dragged along";
  memberRow->setSelected(false);

  form.Legend->SetMode(clmControlLegendModeGroups);
  EXPECT_FALSE(form.Legend->AcceptsDrop(1, form.Legend->FindLayerNode(parent)));
  form.Legend->SetMode(clmControlLegendModeLayers);
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.AllowMoveLayers = false;
  form.Legend->SetOptionsGIS(options);
  // The row is looked up and selected again, so that the refusal comes from the option and not
  // from an empty selection.
  form.Viewer.Painted();
  form.Legend->FindLayerNode(other)->setSelected(true);
  EXPECT_FALSE(form.Legend->AcceptsDrop(1, form.Legend->FindLayerNode(parent)));
  EXPECT_EQ(form.Legend->dragDropMode(), QAbstractItemView::NoDragDrop);
}

TEST(LegendDragDrop, TheDropModeSplitsARowAtItsMiddleAndTheHeaderGivesThree)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.Painted();
  form.Legend->resize(300, 200);
  form.Legend->show();
  QApplication::processEvents();
  TvoxLegendNode *first = form.TopNode(0);
  const QRect bounds = form.Legend->visualItemRect(first);
  ASSERT_GT(bounds.height(), 2);
  // Equals top + height / 2 rounded down: a row at 0 with height 17 splits at 8, so 0 to 7 give
  // mode 1 and 8 to 16 give mode 2.
  const int middle = (2 * bounds.top() + bounds.height()) / 2;
  const int x = bounds.left() + 5;

  struct Case
  {
    int Y;
    uint8_t Mode;
    bool OnFirst;
  };
  // Y counts from the top of the viewport, so the header above it has negative values: -1 is its
  // lowest line and minus its height the topmost.
  const Case cases[] = {
      {bounds.top(), 1, true},
      {middle - 1, 1, true},
      {middle, 2, true},
      {bounds.top() + bounds.height() - 1, 2, true},
      {form.Legend->viewport()->height() - 1, 0, false},
      {-1, 3, false},
      {-form.Legend->header()->height(), 3, false},
  };
  for (const Case &c : cases) {
    // The target goes in by reference and may be replaced. Starting from the first row lets the
    // test see whether the call changed it.
    TvoxLegendNode *target = first;
    EXPECT_EQ(form.Legend->GetDropModeEx(x, c.Y, target), c.Mode) << c.Y;
    EXPECT_EQ(target == first, c.OnFirst) << c.Y;
    if (c.Mode == 0) {
      EXPECT_EQ(target, nullptr);
    }
  }
}

TEST(LegendDragDrop, ActualizeMapSetsNothingWhenTheRowsAlreadyShowTheDrawingOrder)
{
  ReorderLegendForm form({"A", "B", "C"});
  form.Legend->ActualizeMap();
  EXPECT_EQ(form.OrderChanges, 0);
  EXPECT_FALSE(form.Legend->MapUpdateScheduled());
  // A layer moved behind the legend's back is put back where its row stands.
  form.Layers[QStringLiteral("C")]->SetZOrder(2);
  // SetZOrder(2) sent C to the bottom, leaving B, A, C. The rows still read C, B, A and
  // ActualizeMap writes that order to the viewer, reporting one change.
  form.Legend->ActualizeMap();
  EXPECT_EQ(form.DrawingOrderTopFirst(), QStringList({"C", "B", "A"}));
  EXPECT_EQ(form.OrderChanges, 1);
}
