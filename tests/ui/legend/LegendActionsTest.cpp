/*
 * Exercises legend actions that work on selected layers or open a dialog: changing the coordinate
 * system, removing layers and editing layer properties. The tests put fixture layers in a viewer,
 * paint it so that rows exist, set up a selection, and replace the modal part with a scripted
 * answer: a chooser function, a recorder of message boxes, or a timer that presses Cancel. They
 * then compare the return code, the layers, the reported changes and the viewer's lock or update
 * count. The coordinate-system chooser is shared by the whole process, so a scope object has to
 * put it back before the next test runs.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "app/voxActionList.h"
#include "app/voxMessageDialog.h"
#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "platform/vcl/Dialogs.h"
#include "services/voxCoordinateSystemUtils.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

// Answers the coordinate-system chooser for one test and puts the previous chooser back.
class LegendChooserScope
{
public:
  // The accessor hands out a reference to the shared chooser, so the old value has to be copied in
  // the initializer, before the body overwrites it.
  explicit LegendChooserScope(TvoxCoordinateSystemChooser AChooser) : FPrevious(voxCoordinateSystemChooser())
  {
    voxCoordinateSystemChooser() = std::move(AChooser);
  }
  // Restoring in the destructor also covers a test that leaves early through ASSERT or an
  // exception.
  ~LegendChooserScope() { voxCoordinateSystemChooser() = FPrevious; }
  // A copy would restore the same previous chooser a second time, possibly over one installed in
  // between.
  LegendChooserScope(const LegendChooserScope &) = delete;
  LegendChooserScope &operator=(const LegendChooserScope &) = delete;

private:
  TvoxCoordinateSystemChooser FPrevious;
};

// A layer whose styles fail to prepare again once its system changed, as one with a wrong
// expression does; or with any other failure.
class CsFailingLegendLayer : public TLegendFixtureLayer
{
public:
  using TLegendFixtureLayer::TLegendFixtureLayer;
  // The base call comes first, so the new system is already stored when the exception leaves. With
  // both flags set the wrong expression wins, because its throw ends the method.
  void SetCS(TGIS_CSCoordinateSystem *_value) override
  {
    TLegendFixtureLayer::SetCS(_value);
    if (WrongExpression)
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SQLQUERY), QStringLiteral("POP >"), 0);
    if (OtherFailure)
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), QStringLiteral("x"), 0);
  }
  // Both failures use the same exception class and differ in what they carry, so the legend cannot
  // tell them apart by type alone. The flags start false because the form's constructor already
  // calls SetCS on this layer.
  bool WrongExpression = false;
  bool OtherFailure = false;
};

// A legend with multiple selection over three layers in 4326, 3857 and no system; the first two
// selected in the order given.
struct CsActionLegendForm : LegendFixtureForm
{
  // Painting builds the rows that SelectAll looks up later. The report handler is attached last,
  // so Reported holds nothing from the setup.
  CsActionLegendForm()
  {
    AllowSelectMultipleLayers();
    auto first = std::make_unique<CsFailingLegendLayer>(QStringLiteral("first"));
    // The raw pointer has to be taken before the move, which leaves the unique_ptr null. From then
    // on the viewer owns the layer.
    First = first.get();
    Viewer.Add(std::move(first));
    Mercator = Viewer.AddFixture(QStringLiteral("mercator"));
    Plain = Viewer.AddFixture(QStringLiteral("plain"));
    First->SetCS(TGIS_CSFactory::ByEPSG(4326));
    Mercator->SetCS(TGIS_CSFactory::ByEPSG(3857));
    Viewer.Painted();
    Legend->OnLayerParamsChanged = [this](QObject *, TGIS_LayerAbstract *layer) { Reported << layer; };
  }
  // Selects First, then Mercator, then Plain; the order matters because the action starts from the
  // first selected layer. The casts give the braced list one element type, without which it could
  // not be deduced from two different pointer classes.
  void SelectAll() const
  {
    for (TGIS_LayerAbstract *layer : {static_cast<TGIS_LayerAbstract *>(First), static_cast<TGIS_LayerAbstract *>(Mercator),
                                      static_cast<TGIS_LayerAbstract *>(Plain)})
      Legend->FindLayerNode(layer)->setSelected(true);
  }

  CsFailingLegendLayer *First = nullptr;
  TLegendFixtureLayer *Mercator = nullptr;
  TLegendFixtureLayer *Plain = nullptr;
  // Layers in the order they were reported, repeats included, so comparing it with a list also
  // checks order and number.
  QList<TGIS_LayerAbstract *> Reported;
};

// The returned function captures both arguments by value and can outlive this call. It ignores the
// current system and the text it is given, and writes AOut whatever the result is, so a cancelling
// chooser hands back its null as well.
TvoxCoordinateSystemChooser ChoosingLegendChooser(int AResult, TGIS_CSCoordinateSystem *AChosen)
{
  return [=](TGIS_CSCoordinateSystem *, const QString &, TGIS_CSCoordinateSystem *&AOut) {
    AOut = AChosen;
    return AResult;
  };
}

} // namespace

// With 3857 chosen, First changes from 4326, Mercator keeps what it has and Plain gets its first
// system, which gives two reports for three layers.
TEST(LegendCoordinateSystemAction, TheFirstSelectedLayersChoiceGoesToEverySelectedLayer)
{
  CsActionLegendForm form;
  form.SelectAll();
  TGIS_CSCoordinateSystem *mercator = TGIS_CSFactory::ByEPSG(3857);
  const LegendChooserScope chooser(ChoosingLegendChooser(mrOk, mercator));
  // Building the form may already have raised the counter, so the test measures the difference and
  // not the absolute value.
  const int updates = form.Viewer.Updates;
  EXPECT_EQ(form.Legend->ExecuteQuickEditCoordinateSystem(), mrOk);
  for (TGIS_LayerAbstract *layer : {static_cast<TGIS_LayerAbstract *>(form.First),
                                    static_cast<TGIS_LayerAbstract *>(form.Mercator),
                                    static_cast<TGIS_LayerAbstract *>(form.Plain)})
    EXPECT_TRUE(layer->CS() && layer->CS()->IsSame(mercator)) << layer->Name().toStdString();
  // The layer that had the system already is not reported.
  EXPECT_EQ(form.Reported, (QList<TGIS_LayerAbstract *>{form.First, form.Plain}));
  // Two changed layers cost a single viewer update, so the changes have to be gathered and not
  // drawn one by one.
  EXPECT_EQ(form.Viewer.Updates, updates + 1);
  EXPECT_FALSE(form.Viewer.IsLocked());
}

TEST(LegendCoordinateSystemAction, ACancelledChoiceChangesNothingAndKeepsTheView)
{
  CsActionLegendForm form;
  form.SelectAll();
  const LegendChooserScope chooser(ChoosingLegendChooser(mrCancel, nullptr));
  // An extent chosen by hand makes a reset or recomputed view visible in the comparison below.
  form.Viewer.SetVisibleExtent(TGIS_Extent{10, 10, 30, 30});
  const TGIS_Extent before = form.Viewer.VisibleExtent();
  // Plain was given no system, so the test remembers whatever pointer it starts with, null
  // included, and expects the same one back.
  TGIS_CSCoordinateSystem *plainBefore = form.Plain->CS();
  const int updates = form.Viewer.Updates;
  EXPECT_EQ(form.Legend->ExecuteQuickEditCoordinateSystem(), mrCancel);
  // Comparing pointers works because the factory hands out the same object for repeated requests
  // of one code.
  EXPECT_EQ(form.First->CS(), TGIS_CSFactory::ByEPSG(4326));
  EXPECT_EQ(form.Plain->CS(), plainBefore);
  EXPECT_TRUE(form.Reported.isEmpty());
  EXPECT_EQ(form.Viewer.Updates, updates);
  EXPECT_NEAR(form.Viewer.VisibleExtent().XMin, before.XMin, 1e-9);
  EXPECT_NEAR(form.Viewer.VisibleExtent().XMax, before.XMax, 1e-9);
}

// Two refusals in turn: first no layer is selected, then three are selected but the project is
// closed.
TEST(LegendCoordinateSystemAction, NothingRunsWithoutAnOpenProjectOrASelectedLayer)
{
  CsActionLegendForm form;
  int runs = 0;
  // This chooser answers mrCancel, just as the refused action does, so the return code alone could
  // not show whether it ran; the counter does.
  const LegendChooserScope chooser([&](TGIS_CSCoordinateSystem *, const QString &, TGIS_CSCoordinateSystem *&) {
    ++runs;
    return mrCancel;
  });
  EXPECT_EQ(form.Legend->ExecuteQuickEditCoordinateSystem(), mrCancel);
  form.SelectAll();
  form.Viewer.SetProjectOpen(false);
  EXPECT_EQ(form.Legend->ExecuteQuickEditCoordinateSystem(), mrCancel);
  EXPECT_EQ(runs, 0);
}

TEST(LegendCoordinateSystemAction, AWrongExpressionAfterTheChangeCountsAsSuccessOtherFailuresPass)
{
  {
    CsActionLegendForm form;
    form.SelectAll();
    // Set only after the form is built, since its constructor calls SetCS on this layer and would
    // throw there.
    form.First->WrongExpression = true;
    const LegendChooserScope chooser(ChoosingLegendChooser(mrOk, TGIS_CSFactory::ByEPSG(3857)));
    EXPECT_EQ(form.Legend->ExecuteQuickEditCoordinateSystem(), mrOk);
    // The exception came after the system was stored, so the layer keeps 3857 and the action still
    // answers mrOk.
    EXPECT_TRUE(form.First->CS()->IsSame(TGIS_CSFactory::ByEPSG(3857)));
    EXPECT_FALSE(form.Viewer.IsLocked());
  }
  {
    CsActionLegendForm form;
    form.SelectAll();
    form.First->OtherFailure = true;
    const LegendChooserScope chooser(ChoosingLegendChooser(mrOk, TGIS_CSFactory::ByEPSG(3857)));
    EXPECT_THROW(form.Legend->ExecuteQuickEditCoordinateSystem(), EGIS_Exception);
    // The exception reaches the caller, yet the lock has to be gone, so the unlocking must also
    // happen while the stack unwinds.
    EXPECT_FALSE(form.Viewer.IsLocked());
  }
}

// Triggering the action differs from calling the execute method directly: the exception ends in
// one message box and does not leave trigger().
TEST(LegendCoordinateSystemAction, TheBuiltInActionReportsAChooserThatRaisesAndReleasesTheViewer)
{
  CsActionLegendForm form;
  form.SelectAll();
  TvoxMessageDialogRecorder boxes;
  // The explicit int is needed because a body that only throws would be deduced as returning void,
  // which does not fit the chooser's type.
  const LegendChooserScope chooser([](TGIS_CSCoordinateSystem *, const QString &, TGIS_CSCoordinateSystem *&) -> int {
    throw Exception(QStringLiteral("chooser broke"));
  });
  TAction *action = form.Legend->BuiltInQuickEditCoordinateSystemAction();
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_FALSE(form.Viewer.IsLocked());
  // ASSERT stops here on a wrong count, because front() on an empty list is undefined.
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_TRUE(boxes.Records().front().Text.contains(QStringLiteral("chooser broke")));
}

TEST(LegendCoordinateSystemAction, TheActionIsEnabledWhileALayerIsSelectedAndQuickEditIsOn)
{
  CsActionLegendForm form;
  TAction *action = form.Legend->BuiltInQuickEditCoordinateSystemAction();
  ASSERT_NE(action, nullptr);
  // No layer is selected yet, so the update handler has to disable the action.
  form.Legend->BuiltInQuickEditCoordinateSystemActionUpdateEvent(action);
  EXPECT_FALSE(action->isEnabled());
  form.Legend->SetGIS_Layer(form.Plain);
  EXPECT_TRUE(action->isEnabled()) << "the selection step updates it";
  // The options are read as a set of values, changed in one field and written back whole, which
  // keeps the other settings.
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.QuickEditCoordinateSystem = false;
  form.Legend->SetOptionsGIS(options);
  form.Legend->BuiltInQuickEditCoordinateSystemActionUpdateEvent(action);
  EXPECT_FALSE(action->isEnabled());
}

TEST(LegendRemoval, ASelectedSubLayerIsLeftOutAndTheQuestionIsForOneLayer)
{
  LegendFixtureForm form;
  form.AllowSelectMultipleLayers();
  TLegendFixtureLayer *parent = form.Viewer.AddFixture(QStringLiteral("parent"));
  TLegendFixtureLayer *other = form.Viewer.AddFixture(QStringLiteral("other"));
  TGIS_LayerAbstract *member = form.AddMember(*parent, QStringLiteral("member"));
  form.Viewer.Painted();
  form.Legend->FindLayerNode(member)->setSelected(true);
  form.Legend->FindLayerNode(other)->setSelected(true);
  // The sublayer counts as selected, so leaving it out happens in the removal and not in the
  // selection.
  ASSERT_EQ(form.Legend->SelectedLayerCount(), 2);

  TvoxMessageDialogRecorder boxes;
  // The answer is queued before the call, which asks its question at once.
  boxes.Answers.push_back(mrYes);
  TvoxLayerListOwners owners;
  EXPECT_EQ(form.Legend->voxRemoveSelectedLayers(&owners), mrYes);
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records().front().Text, QStringLiteral("Are you sure you want to remove layer?\n\nother"));
  EXPECT_EQ(form.Viewer.Get(QStringLiteral("other")), nullptr);
  // The one remaining top-level layer is parent, and it still has its member.
  ASSERT_EQ(form.Viewer.Items().size(), 1u);
  EXPECT_EQ(parent->SubLayers()->size(), 1u);
}

TEST(LegendRemoval, RemovalsAskTheirQuestionAndADeclineRemovesNothing)
{
  struct Case
  {
    const char *What;
    std::function<int(TvoxGISControlLegend &, TGIS_LayerAbstract *, TvoxLayerListOwners *)> Remove;
    // How many rows to select: 1 takes A, 2 adds B, which turns the question to the plural and
    // lists both names on their own lines.
    int Selected;
    const char *Question;
  };
  // The lambdas bring three removal methods to one signature; only the first uses the layer
  // argument, the others work from the selection.
  const Case cases[] = {
      {"one layer", [](TvoxGISControlLegend &l, TGIS_LayerAbstract *a, TvoxLayerListOwners *o) { return l.voxRemoveLayer(a, o); }, 1,
       "Are you sure you want to remove layer?\n\nA"},
      {"two selected", [](TvoxGISControlLegend &l, TGIS_LayerAbstract *, TvoxLayerListOwners *o) { return l.voxRemoveSelectedLayers(o); },
       2, "Are you sure you want to remove layers?\n\nA\nB"},
      {"the current one", [](TvoxGISControlLegend &l, TGIS_LayerAbstract *, TvoxLayerListOwners *o) { return l.voxRemoveSelectedLayer(o); },
       1, "Are you sure you want to remove layer?\n\nA"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    LegendFixtureForm form;
    form.AllowSelectMultipleLayers();
    TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
    TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
    form.Viewer.Painted();
    form.Legend->FindLayerNode(a)->setSelected(true);
    if (c.Selected > 1)
      form.Legend->FindLayerNode(b)->setSelected(true);
    TvoxMessageDialogRecorder boxes;
    boxes.Answers.push_back(mrNo);
    TvoxLayerListOwners owners;
    EXPECT_EQ(c.Remove(*form.Legend, a, &owners), mrNo);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records().front().Text, QString::fromLatin1(c.Question));
    // After the mrNo both layers are still in the viewer, even where only one was up for removal.
    EXPECT_EQ(form.Viewer.Items().size(), 2u);
  }
}

TEST(LegendRemoval, NothingToRemoveAnswersNoWithoutAsking)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *parent = form.Viewer.AddFixture(QStringLiteral("parent"));
  TGIS_LayerAbstract *member = form.AddMember(*parent, QStringLiteral("member"));
  form.Viewer.Painted();
  // No answers are queued, since no question is expected.
  TvoxMessageDialogRecorder boxes;
  EXPECT_EQ(form.Legend->voxRemoveLayer(nullptr, nullptr), mrNo);
  EXPECT_EQ(form.Legend->voxRemoveLayer(member, nullptr), mrNo) << "a sublayer";
  EXPECT_EQ(form.Legend->voxRemoveSelectedLayers(nullptr), mrNo) << "nothing selected";
  EXPECT_EQ(form.Legend->voxRemoveSelectedLayer(nullptr), mrNo);
  // This has to follow the two checks without a selection, because from here on a layer is
  // current.
  form.Legend->SetGIS_Layer(member);
  EXPECT_EQ(form.Legend->voxRemoveSelectedLayer(nullptr), mrNo) << "the current layer is a sublayer";
  EXPECT_TRUE(boxes.Records().empty());
  EXPECT_EQ(parent->SubLayers()->size(), 1u);
}

// The host's answer counts only under aslpPerLayerControlled: the disallowed rows show nothing
// although it is true, and "allowed, with a handler" shows the dialog although it is false.
TEST(LegendLayerProperties, TheDialogOpensOnlyWhenPermittedAndWithoutAHandlerTheLegendsOwnOpens)
{
  struct Case
  {
    const char *What;
    TAllowToSetLayerProperties Allow;
    bool HostAnswer;
    bool Handler;
    bool Shown;
    bool OwnDialog;
  };
  const Case cases[] = {
      {"disallowed", aslpDisallowed, true, true, false, false},
      {"disallowed, no handler", aslpDisallowed, true, false, false, false},
      {"host refuses", aslpPerLayerControlled, false, true, false, false},
      {"host permits", aslpPerLayerControlled, true, true, true, false},
      {"allowed, with a handler", aslpAllowed, false, true, true, false},
      {"allowed, no handler", aslpAllowed, true, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    LegendFixtureForm form;
    TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
    TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
    options.AllowToSetLayerProperties = c.Allow;
    form.Legend->SetOptionsGIS(options);
    form.Viewer.Painted();
    form.Legend->SetGIS_Layer(a);
    form.Legend->OnGetAllowToSetLayerPropertiesForLayer = [&](QObject *, TGIS_LayerAbstract *, bool &AValue, bool) {
      AValue = c.HostAnswer;
    };
    int shown = 0;
    QList<TGIS_LayerAbstract *> reported;
    if (c.Handler)
      form.Legend->OnShowLayerDialog = [&](QObject *, TGIS_LayerAbstract *) { ++shown; };
    form.Legend->OnLayerParamsChanged = [&](QObject *, TGIS_LayerAbstract *layer) { reported << layer; };
    // The legend's own dialog is modal: a timer closes it with Cancel once it shows.
    QStringList opened;
    // The modal dialog blocks ShowLayerPropertiesDialog, but its event loop still delivers timer
    // events, so the closer can act from inside that call.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      // Ticks before the dialog shows find no active modal widget; the cast then gives null and
      // nothing happens.
      if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        opened << dialog->windowTitle();
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
      }
    });
    closer.start();
    form.Legend->ShowLayerPropertiesDialog(a);
    // A null layer has to do nothing, so the counts below stay at those of the first call.
    form.Legend->ShowLayerPropertiesDialog(nullptr);
    closer.stop();
    EXPECT_EQ(shown, c.Shown ? 1 : 0);
    // A host handler leads to one report of the layer, while the legend's own dialog, closed with
    // Cancel, leads to none.
    EXPECT_EQ(reported, c.Shown ? QList<TGIS_LayerAbstract *>{a} : QList<TGIS_LayerAbstract *>{});
    EXPECT_EQ(opened, c.OwnDialog ? QStringList{QStringLiteral("All Project Files: A")} : QStringList{});
  }
}
