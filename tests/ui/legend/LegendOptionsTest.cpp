/*
 * Checks how a legend's GIS options react when they are set one by one, assigned as a whole,
 * changed during loading or driven from the tree's own view options. The tests build a form with a
 * legend, mostly with fixture layers, take the options object from the legend and watch the
 * effects through event handlers, the rebuild counter, node and column state and paint events. The
 * handlers capture locals by reference, so they are only valid while the test body runs. Rebuild
 * counts are compared with a baseline read beforehand, because the setup may already have raised
 * them.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "app/voxActionList.h"
#include "ui/legend/voxTreeListColumn.h"
#include "ui/legend/voxTreeListOptionsGIS.h"
#include "ui/legend/voxTreeListOptionsView.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <vector>

namespace {

// One switch of the options as the table test walks them: a change to its other value, and the
// same value again.
struct OptionsSwitchCase
{
  // Doubles as the trace label and as the text expected in the event log, so it must equal the
  // name that LEGEND_LOG_EVENT writes for the same switch.
  const char *Name;
  std::function<void(TvoxTreeListOptionsGIS &)> Change;
  std::function<void(TvoxTreeListOptionsGIS &)> Repeat;
};

// Makes a table entry from a switch name: the name is turned into the label and pasted into the
// setter, so ShowSubLayers gives o.SetShowSubLayers(!o.ShowSubLayers()). The getter runs when the
// lambda is called, not when the table is built, so a switch that an earlier case has dragged
// along is still flipped from its current value.
#define LEGEND_BOOL_SWITCH(Name)                                                                                       \
  OptionsSwitchCase                                                                                                    \
  {                                                                                                                    \
    #Name, [](TvoxTreeListOptionsGIS &o) { o.Set##Name(!o.Name()); }, [](TvoxTreeListOptionsGIS &o) { o.Set##Name(o.Name()); } \
  }

// Names every event that fires, in order.
#define LEGEND_LOG_EVENT(Name)                                                                                         \
  options.OnAfter##Name##Changed = [&](TvoxTreeListOptionsGIS *sender, TvoxGISControlLegend *legend) {                 \
    EXPECT_EQ(sender, &options);                                                                                       \
    EXPECT_EQ(legend, form.Legend);                                                                                    \
    fired << QStringLiteral(#Name);                                                                                    \
  }

// Counts the paints of a widget.
class LegendPaintCounter : public QObject
{
public:
  bool eventFilter(QObject *, QEvent *AEvent) override
  {
    if (AEvent->type() == QEvent::Paint)
      ++Paints;
    // False passes the event on to the widget, which still paints as usual; true would swallow it.
    return false;
  }
  int Paints = 0;
};

} // namespace

// All handlers write into one list, and each change is compared with the entire list. A missing
// event, a repeated one and one fired by another switch therefore all fail the same check. The
// action of the coordinate system column is tested after the table, because its event also carries
// the old and the new action.
TEST(LegendOptions, EverySetterFiresItsOwnEventOnceAndOnlyOnAChangeInSlotOrder)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.Painted();
  TvoxTreeListOptionsGIS &options = form.Legend->OptionsGIS();
  // The logging macro uses the names options, form and fired directly, so these locals must exist
  // under these names before its first use.
  QStringList fired;
  LEGEND_LOG_EVENT(AllowActivateLayer);
  LEGEND_LOG_EVENT(AllowCollapseLayer);
  LEGEND_LOG_EVENT(AllowMoveLayers);
  LEGEND_LOG_EVENT(AllowSelectLayer);
  LEGEND_LOG_EVENT(AllowSelectMultipleLayers);
  LEGEND_LOG_EVENT(AllowToSetLayerProperties);
  LEGEND_LOG_EVENT(ShowDefaultLayerItemImages);
  LEGEND_LOG_EVENT(ShowDefaultValueItemImages);
  LEGEND_LOG_EVENT(ShowHiddenLayers);
  LEGEND_LOG_EVENT(ShowHiddenLegendItems);
  LEGEND_LOG_EVENT(ShowHiddenSections);
  LEGEND_LOG_EVENT(ShowHiddenLabels);
  LEGEND_LOG_EVENT(ShowSubLayers);
  LEGEND_LOG_EVENT(QuickEditCaption);
  LEGEND_LOG_EVENT(QuickEditCoordinateSystem);
  LEGEND_LOG_EVENT(QuickEditIncludeInLegend);
  LEGEND_LOG_EVENT(QuickEditSectionVisible);
  LEGEND_LOG_EVENT(QuickEditLabelVisible);
  LEGEND_LOG_EVENT(QuickEditAllowToSetLayerProperties);
  QAction *oldAction = nullptr;
  QAction *newAction = nullptr;
  options.OnAfterQuickEditCoordinateSystemActionChanged = [&](TvoxTreeListOptionsGIS *, TvoxGISControlLegend *,
                                                               QAction *AOld, QAction *ANew) {
    fired << QStringLiteral("QuickEditCoordinateSystemAction");
    oldAction = AOld;
    newAction = ANew;
  };

  // Each switch goes to its other value; the ones it drags along (AllowSelectLayer off takes
  // moving, multiple selection and the permission with it) fire nothing of their own.
  const OptionsSwitchCase cases[] = {
      LEGEND_BOOL_SWITCH(AllowActivateLayer),
      LEGEND_BOOL_SWITCH(AllowCollapseLayer),
      LEGEND_BOOL_SWITCH(AllowMoveLayers),
      LEGEND_BOOL_SWITCH(AllowSelectLayer),
      LEGEND_BOOL_SWITCH(AllowSelectMultipleLayers),
      {"AllowToSetLayerProperties",
       [](TvoxTreeListOptionsGIS &o) {
         // This one is not a bool, so the change picks between two values. The AllowSelectLayer
         // case before it has left aslpDisallowed behind, which is not aslpPerLayerControlled, so
         // the setter gets aslpPerLayerControlled, a real change.
         o.SetAllowToSetLayerProperties(o.AllowToSetLayerProperties() == aslpPerLayerControlled ? aslpAllowed
                                                                                                : aslpPerLayerControlled);
       },
       [](TvoxTreeListOptionsGIS &o) { o.SetAllowToSetLayerProperties(o.AllowToSetLayerProperties()); }},
      LEGEND_BOOL_SWITCH(ShowDefaultLayerItemImages),
      LEGEND_BOOL_SWITCH(ShowDefaultValueItemImages),
      LEGEND_BOOL_SWITCH(ShowHiddenLayers),
      LEGEND_BOOL_SWITCH(ShowHiddenLegendItems),
      LEGEND_BOOL_SWITCH(ShowHiddenSections),
      LEGEND_BOOL_SWITCH(ShowHiddenLabels),
      LEGEND_BOOL_SWITCH(ShowSubLayers),
      LEGEND_BOOL_SWITCH(QuickEditCaption),
      LEGEND_BOOL_SWITCH(QuickEditCoordinateSystem),
      LEGEND_BOOL_SWITCH(QuickEditIncludeInLegend),
      LEGEND_BOOL_SWITCH(QuickEditSectionVisible),
      LEGEND_BOOL_SWITCH(QuickEditLabelVisible),
      LEGEND_BOOL_SWITCH(QuickEditAllowToSetLayerProperties),
  };
  // The options are not reset between cases: each one starts from the state the earlier ones left,
  // so the order of the table matters.
  for (const OptionsSwitchCase &c : cases) {
    SCOPED_TRACE(c.Name);
    fired.clear();
    c.Change(options);
    // A list of exactly one name also proves that switches dragged along by this change stayed
    // silent.
    EXPECT_EQ(fired, QStringList{QString::fromLatin1(c.Name)});
    fired.clear();
    c.Repeat(options);
    EXPECT_TRUE(fired.isEmpty());
  }

  // The twentieth: the action of the Coordinate system column's button.
  QAction *builtIn = form.Legend->BuiltInQuickEditCoordinateSystemAction();
  ASSERT_NE(builtIn, nullptr);
  ASSERT_EQ(options.QuickEditCoordinateSystemAction(), builtIn);
  // Owned by the form's owner object, so the test need not delete it and it outlives the remaining
  // steps.
  auto *foreign = new QAction(&form.Owner);
  fired.clear();
  options.SetQuickEditCoordinateSystemAction(foreign);
  EXPECT_EQ(fired, QStringList{QStringLiteral("QuickEditCoordinateSystemAction")});
  // The old action is still the one read before the change, so the event reports the true
  // transition and not the new action twice.
  EXPECT_EQ(oldAction, builtIn);
  EXPECT_EQ(newAction, foreign);
  fired.clear();
  options.SetQuickEditCoordinateSystemAction(foreign);
  EXPECT_TRUE(fired.isEmpty());
  // Nil brings a built-in action back, and the event names it.
  options.SetQuickEditCoordinateSystemAction(nullptr);
  // The log was cleared before the repeated set and stayed empty, so this single entry belongs to
  // the reset with nullptr.
  EXPECT_EQ(fired, QStringList{QStringLiteral("QuickEditCoordinateSystemAction")});
  EXPECT_EQ(oldAction, foreign);
  EXPECT_NE(newAction, nullptr);
  // The legend is asked again instead of comparing with builtIn, so the check holds whether the
  // same built-in action returns or a new one is made.
  EXPECT_EQ(newAction, static_cast<QAction *>(form.Legend->BuiltInQuickEditCoordinateSystemAction()));
}

#undef LEGEND_BOOL_SWITCH
#undef LEGEND_LOG_EVENT

// The dependence is one-way: switching selection off also switches off what needs it, switching it
// on restores only selection itself, and switching on a dependant switches selection on first.
TEST(LegendOptions, AllowSelectLayerOffTakesItsDependantsAlongAndOnAgainGivesNoneBack)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.Painted();
  TvoxTreeListOptionsGIS &options = form.Legend->OptionsGIS();
  // Needed so that the second setSelected adds a row to the selection; the count of 2 then proves
  // there is something for the next step to clear.
  options.SetAllowSelectMultipleLayers(true);
  form.Legend->FindLayerNode(a)->setSelected(true);
  form.Legend->FindLayerNode(b)->setSelected(true);
  ASSERT_EQ(form.Legend->SelectedLayerCount(), 2);

  options.SetAllowSelectLayer(false);
  EXPECT_FALSE(options.AllowMoveLayers());
  EXPECT_FALSE(options.AllowSelectMultipleLayers());
  EXPECT_EQ(options.AllowToSetLayerProperties(), aslpDisallowed);
  EXPECT_TRUE(form.Legend->SelectedNodes().isEmpty());
  // With moving off, the view must not offer drag and drop either.
  EXPECT_EQ(form.Legend->dragDropMode(), QAbstractItemView::NoDragDrop);

  options.SetAllowSelectLayer(true);
  EXPECT_FALSE(options.AllowMoveLayers());
  EXPECT_FALSE(options.AllowSelectMultipleLayers());
  EXPECT_EQ(options.AllowToSetLayerProperties(), aslpDisallowed);
  // The rows may be selected again.
  form.Legend->FindLayerNode(a)->setSelected(true);
  EXPECT_EQ(form.Legend->GIS_Layer(), a);

  // Switches that need selection bring it back themselves.
  options.SetAllowSelectLayer(false);
  // Turning a dependant on pulls AllowSelectLayer from false to true. Selection is then switched
  // off once more, so that the permission setter is tested from the same starting point.
  options.SetAllowMoveLayers(true);
  EXPECT_TRUE(options.AllowSelectLayer());
  options.SetAllowSelectLayer(false);
  options.SetAllowToSetLayerProperties(aslpPerLayerControlled);
  EXPECT_TRUE(options.AllowSelectLayer());
}

// The tree's own MultiSelect option ignores false: it keeps reading true and the view stays in
// ExtendedSelection. Setting true afterwards changes nothing either.
TEST(LegendOptions, MultipleSelectionOfTheTreeCannotBeSwitchedOff)
{
  LegendFixtureForm form;
  form.Legend->OptionsSelection().SetMultiSelect(false);
  EXPECT_TRUE(form.Legend->OptionsSelection().MultiSelect());
  EXPECT_EQ(form.Legend->selectionMode(), QAbstractItemView::ExtendedSelection);
  form.Legend->OptionsSelection().SetMultiSelect(true);
  EXPECT_EQ(form.Legend->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Tests the coupling in both directions: the view's Buttons option drives AllowCollapseLayer
// silently, while the switch drives buttons, root and line style and does fire its event.
TEST(LegendOptions, ExpandButtonsAndAllowCollapseLayerFollowEachOther)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *parent = form.Viewer.AddFixture(QStringLiteral("parent"));
  form.AddMember(*parent, QStringLiteral("member"));
  form.Viewer.Painted();
  TvoxTreeListOptionsGIS &options = form.Legend->OptionsGIS();
  int collapseEvents = 0;
  options.OnAfterAllowCollapseLayerChanged = [&](TvoxTreeListOptionsGIS *, TvoxGISControlLegend *) {
    ++collapseEvents;
  };
  // Closed beforehand, so that finding the node expanded later proves the rebuild opened it.
  form.Legend->FindLayerNode(parent)->setExpanded(false);
  const int rebuilds = form.Legend->RebuildCount();

  // The buttons switched off directly: the switch follows without its event, the tree is rebuilt
  // with every row open.
  form.Legend->OptionsView().SetButtons(false);
  EXPECT_FALSE(options.AllowCollapseLayer());
  // The event belongs to the switch's own setter; a change that arrives through the view options
  // must not fire it.
  EXPECT_EQ(collapseEvents, 0);
  EXPECT_GT(form.Legend->RebuildCount(), rebuilds);
  EXPECT_FALSE(form.Legend->rootIsDecorated());
  EXPECT_FALSE(form.Legend->itemsExpandable());
  EXPECT_TRUE(form.Legend->FindLayerNode(parent)->isExpanded());

  // The switch on again: buttons, root and lines come back, and its event fires once.
  options.SetAllowCollapseLayer(true);
  // Still counted from zero, so this one event comes from the setter alone, although it changes
  // several view options on the way.
  EXPECT_EQ(collapseEvents, 1);
  EXPECT_TRUE(form.Legend->OptionsView().Buttons());
  EXPECT_TRUE(form.Legend->OptionsView().ShowRoot());
  EXPECT_EQ(form.Legend->OptionsView().TreeLineStyle(), tlsDot);
  EXPECT_TRUE(form.Legend->rootIsDecorated());
  EXPECT_TRUE(form.Legend->itemsExpandable());
  options.SetAllowCollapseLayer(false);
  EXPECT_EQ(form.Legend->OptionsView().TreeLineStyle(), tlsNone);
  EXPECT_FALSE(form.Legend->OptionsView().Buttons());
}

// Runs each quick-edit setter through a member pointer and checks the column it controls. Editing
// and ReadOnly must be opposites after each step, and each step must cost exactly one rebuild.
TEST(LegendOptions, QuickEditSwitchesMakeTheirColumnEditableOrReadOnlyAndRebuild)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.Painted();
  TvoxTreeListOptionsGIS &options = form.Legend->OptionsGIS();
  struct Case
  {
    const char *Name;
    int Column;
    void (TvoxTreeListOptionsGIS::*Set)(bool);
  };
  const Case cases[] = {
      {"Caption", bicCaption, &TvoxTreeListOptionsGIS::SetQuickEditCaption},
      {"Coordinate system", bicCoordinateSystem, &TvoxTreeListOptionsGIS::SetQuickEditCoordinateSystem},
      {"Include in legend", bicIncludeInLegend, &TvoxTreeListOptionsGIS::SetQuickEditIncludeInLegend},
      {"Section visible", bicSectionVisible, &TvoxTreeListOptionsGIS::SetQuickEditSectionVisible},
      {"Label visible", bicLabelVisible, &TvoxTreeListOptionsGIS::SetQuickEditLabelVisible},
      {"Permission", bicAllowToSetLayerPropertiesPerLayer,
       &TvoxTreeListOptionsGIS::SetQuickEditAllowToSetLayerProperties},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TvoxTreeListColumn *column = form.Legend->BuiltInColumn(c.Column);
    ASSERT_NE(column, nullptr);
    // False comes first because the switches start on; a first step to true would be no change and
    // could not be expected to add a rebuild.
    for (bool on : {false, true}) {
      // Read again for each step, so that every setter call is measured on its own.
      const int rebuilds = form.Legend->RebuildCount();
      (options.*c.Set)(on);
      EXPECT_EQ(column->Editing(), on);
      EXPECT_EQ(column->ReadOnly(), !on);
      EXPECT_EQ(form.Legend->RebuildCount(), rebuilds + 1);
    }
  }
  // The permission column stays read-only while the dialog is never allowed.
  TvoxTreeListColumn *permission = form.Legend->BuiltInColumn(bicAllowToSetLayerPropertiesPerLayer);
  // The loop left the quick-edit switch of this column on, so the read-only state now comes from
  // the permission alone and goes away again with aslpPerLayerControlled.
  options.SetAllowToSetLayerProperties(aslpDisallowed);
  EXPECT_TRUE(permission->ReadOnly());
  options.SetAllowToSetLayerProperties(aslpPerLayerControlled);
  EXPECT_FALSE(permission->ReadOnly());
}

// Assigns value sets of growing effect: an equal set does nothing, a picture switch only repaints,
// and a set that changes the rows rebuilds once. None of them fires the watched events.
TEST(LegendOptions, AssignTakesAllSwitchesWithoutEventsAndEqualOnesChangeNothing)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.Painted();
  form.Legend->resize(300, 200);
  form.Legend->show();
  // Lets the first show, layout and paint finish before the counter is installed, otherwise those
  // paints would be counted as an effect of Assign.
  QApplication::processEvents();
  TvoxTreeListOptionsGIS &options = form.Legend->OptionsGIS();
  int events = 0;
  options.OnAfterShowHiddenLayersChanged = [&](TvoxTreeListOptionsGIS *, TvoxGISControlLegend *) { ++events; };
  options.OnAfterAllowSelectLayerChanged = [&](TvoxTreeListOptionsGIS *, TvoxGISControlLegend *) { ++events; };
  options.OnAfterShowDefaultLayerItemImagesChanged = [&](TvoxTreeListOptionsGIS *, TvoxGISControlLegend *) {
    ++events;
  };
  LegendPaintCounter paints;
  // An item view paints its rows on the viewport, so a filter on the legend itself would miss
  // these events.
  form.Legend->viewport()->installEventFilter(&paints);

  const int rebuilds = form.Legend->RebuildCount();
  TvoxTreeListOptionsGISValues values = options.Values();
  options.Assign(values);
  // Qt delivers repaint requests through the event loop; without this call the count would be zero
  // even if a repaint had been requested.
  QApplication::processEvents();
  EXPECT_EQ(paints.Paints, 0) << "equal options repaint nothing";
  EXPECT_EQ(form.Legend->RebuildCount(), rebuilds);

  values.ShowDefaultLayerItemImages = true;
  options.Assign(values);
  QApplication::processEvents();
  EXPECT_GT(paints.Paints, 0);
  EXPECT_EQ(form.Legend->RebuildCount(), rebuilds) << "a picture switch only repaints";
  EXPECT_TRUE(options.ShowDefaultLayerItemImages());

  values.ShowHiddenLayers = true;
  values.AllowSelectLayer = false;
  options.Assign(values);
  // Two switches changed in one Assign, yet only one rebuild: the set is applied as a whole, not
  // setter by setter.
  EXPECT_EQ(form.Legend->RebuildCount(), rebuilds + 1);
  EXPECT_TRUE(options.ShowHiddenLayers());
  // Only AllowSelectLayer was edited in the value set; the dependants follow it here as they do
  // with the single setter.
  EXPECT_FALSE(options.AllowMoveLayers()) << "the scratch set follows AllowSelectLayer off";
  EXPECT_EQ(options.AllowToSetLayerProperties(), aslpDisallowed);
  // Covers all three Assign calls above, as the counter was never reset.
  EXPECT_EQ(events, 0);

  // From another options object (another legend's).
  LegendFixtureForm other;
  other.Legend->OptionsGIS().Assign(options);
  EXPECT_EQ(other.Legend->OptionsGIS().Values(), options.Values());
}

// While loading, setters store the value and fire their event but leave the tree alone. Rebuilding
// on a change resumes after Loaded.
TEST(LegendOptions, SettersWhileTheLegendLoadsStoreWithoutRebuilding)
{
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  legend->BeginLoading();
  int events = 0;
  legend->OptionsGIS().OnAfterShowHiddenLayersChanged = [&](TvoxTreeListOptionsGIS *, TvoxGISControlLegend *) {
    ++events;
  };
  const int rebuilds = legend->RebuildCount();
  legend->OptionsGIS().SetShowHiddenLayers(true);
  legend->OptionsGIS().SetQuickEditCaption(false);
  EXPECT_TRUE(legend->OptionsGIS().ShowHiddenLayers());
  EXPECT_EQ(events, 1);
  // Two setters have run, and the one for QuickEditCaption would rebuild at once outside loading.
  EXPECT_EQ(legend->RebuildCount(), rebuilds);
  legend->Loaded();
  EXPECT_FALSE(legend->IsLoading());
  legend->OptionsGIS().SetShowHiddenLayers(false);
  // The baseline dates from before Loaded, so Loaded and this setter together may account for one
  // rebuild only.
  EXPECT_EQ(legend->RebuildCount(), rebuilds + 1);
  delete legend;
}

// The constructor refuses a null legend and a legend whose owner is gone, each with its own
// message. Reaching ADD_FAILURE means that it did not throw.
TEST(LegendOptions, OptionsNeedALegendWithAnOwner)
{
  try {
    TvoxTreeListOptionsGIS options(nullptr);
    ADD_FAILURE() << "options without a legend";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Missing control legend!"));
  }
  QWidget host;
  auto *owner = new QObject;
  auto *legend = new TvoxGISControlLegend(owner, &host);
  // The legend must survive its owner and report a null Owner, which is the state the second half
  // needs.
  delete owner;
  ASSERT_EQ(legend->Owner(), nullptr);
  try {
    TvoxTreeListOptionsGIS options(legend);
    ADD_FAILURE() << "options of a legend without owner";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Missing control legend owner!"));
  }
}

// Checks a default-constructed options struct as well as the one held by a new legend, so the
// legend must not override these defaults.
TEST(LegendOptions, TheDialogLimitsDefaultTo256And16384)
{
  const TvoxControlLegendOptionsDialog defaults;
  EXPECT_EQ(defaults.VectorWizardUniqueLimit, 256);
  EXPECT_EQ(defaults.VectorWizardUniqueSearchLimit, 16384);
  LegendFixtureForm form;
  EXPECT_EQ(form.Legend->OptionsDialog().VectorWizardUniqueLimit, 256);
  EXPECT_EQ(form.Legend->OptionsDialog().VectorWizardUniqueSearchLimit, 16384);
}
