/*
 * Plays a person in the coordinate system chooser and checks the modal result, the geographic and
 * projected lists and the system that comes back. Execute holds the caller while its dialog is
 * open, so the actions are registered with CsWhenModal beforehand and have to close the dialog
 * themselves. The setup dialog nests in the same way: its actions are registered inside the
 * chooser's, just before the button that opens it is clicked. Most tests enter through RunChooser,
 * while the last ones also go through voxCoordinateSystemChooser and ChooseCoordinateSystem.
 */
#include "services/GisControlCsSystem.h"

#include "gis/core/GisDMS.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisControlCsSystemSetup.h"
#include "services/voxCoordinateSystemUtils.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TGIS_CSCoordinateSystem *ChooserUnknown()
{
  return GisCSUnknownCoordinateSystemInstance();
}

// The chooser run on _cs while _act plays the person; its modal result.
int RunChooser(TGIS_ControlCSSystem &_chooser, TGIS_CSCoordinateSystem *_cs,
               const std::function<void(TGIS_ControlCSSystem &)> &_act)
{
  // Capturing by reference is enough here: the chooser and _act both outlive the Execute call
  // below, during which they are used.
  CsWhenModal([&](QDialog &) { _act(_chooser); });
  return _chooser.Execute(_cs);
}

// The setup dialog that a "..." control opened, played by _act.
void WhenSetupOpens(const std::function<void(TGIS_ControlCSSystemSetup &)> &_act)
{
  // _act is copied into the lambda because this function returns before the setup opens; a
  // reference to the caller's temporary would dangle by then.
  CsWhenModal([_act](QDialog &_dialog) {
    auto *setup = dynamic_cast<TGIS_ControlCSSystemSetup *>(&_dialog);
    // A failed ASSERT returns from this lambda only, so _act is skipped but the calling test goes
    // on.
    ASSERT_NE(setup, nullptr);
    _act(*setup);
  });
}

} // namespace

TEST(CsChooser, TheUnknownSystemTurnsTheSystemOffWhileTheListsShowTheirDefaults)
{
  TGIS_ControlCSSystem chooser(nullptr);
  const int result = RunChooser(chooser, ChooserUnknown(), [](TGIS_ControlCSSystem &c) {
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Coordinate System"));
    EXPECT_EQ(c.rdbUNKNOWN->text(), QStringLiteral("Turn off (unknown system)"));
    EXPECT_TRUE(c.rdbUNKNOWN->isChecked());
    // Both lists hold a selection even while disabled: 4326 and 3786 are what they show when no
    // system decides otherwise.
    EXPECT_EQ(c.hlpGEOGCS().SelectedEPSG(), 4326);
    EXPECT_EQ(c.hlpPROJCS().SelectedEPSG(), 3786);
    EXPECT_FALSE(c.cmbGEOGCS->isEnabled());
    EXPECT_FALSE(c.cmbPROJCS->isEnabled());
    EXPECT_FALSE(c.btnHelp->isVisible());
    c.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(chooser.CS(), ChooserUnknown());
}

TEST(CsChooser, ASystemIsPreselectedAndCancelKeepsIt)
{
  struct TCase
  {
    int32_t Code;
    bool Projected;
    int32_t Geographic;
  };
  // For the projected 25833 the geographic list shows its base, 4258. For the geographic 4267
  // there is no projected counterpart, so that list stays on its default 3786.
  for (const TCase c : {TCase{25833, true, 4258}, TCase{4267, false, 4267}}) {
    TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByEPSG(c.Code);
    TGIS_ControlCSSystem chooser(nullptr);
    const int result = RunChooser(chooser, cs, [&](TGIS_ControlCSSystem &d) {
      EXPECT_EQ(d.rdbPROJCS->isChecked(), c.Projected);
      EXPECT_EQ(d.rdbGEOGCS->isChecked(), !c.Projected);
      EXPECT_EQ(d.hlpGEOGCS().SelectedEPSG(), c.Geographic);
      EXPECT_EQ(d.hlpPROJCS().SelectedEPSG(), c.Projected ? c.Code : 3786);
      EXPECT_EQ(d.cmbPROJCS->isEnabled(), c.Projected);
      // Esc cancels, wherever the focus is.
      QTest::keyClick(c.Projected ? d.cmbPROJCS : d.cmbGEOGCS, Qt::Key_Escape);
    });
    EXPECT_EQ(result, mrCancel) << c.Code;
    EXPECT_EQ(chooser.CS(), cs);
  }
}

TEST(CsChooser, TypingAFragmentAndChoosingFromTheListGivesThatSystem)
{
  TGIS_ControlCSSystem chooser(nullptr);
  const int result = RunChooser(chooser, TGIS_CSFactory::ByEPSG(4326), [](TGIS_ControlCSSystem &c) {
    // Starting from 4326 leaves the projected list disabled, so its radio button must be clicked
    // before keys can reach the box.
    c.rdbPROJCS->click();
    QTest::keyClicks(c.cmbPROJCS, QStringLiteral("33N"));
    c.cmbPROJCS->showPopup();
    // The rows exist only once the list has been opened, and they are those matching 33N, so the
    // row number is looked up now. A missing name gives -1, which the assertion stops.
    const int row = int(CsComboItems(*c.cmbPROJCS).indexOf(QStringLiteral("ETRS89 UTM zone 33N (epsg:25833)")));
    ASSERT_GE(row, 0);
    c.cmbPROJCS->setCurrentIndex(row);
    c.cmbPROJCS->hidePopup();
    QTest::keyClick(c.cmbPROJCS, Qt::Key_Return);
  });
  EXPECT_EQ(result, mrOk);
  ASSERT_NE(chooser.CS(), nullptr);
  EXPECT_EQ(chooser.CS()->EPSG(), 25833);

  // Starting from a null system checks the unknown option, as the unknown system itself does. Here
  // the typed code alone selects the entry, without opening the list.
  TGIS_ControlCSSystem typed(nullptr);
  EXPECT_EQ(RunChooser(typed, nullptr,
                       [](TGIS_ControlCSSystem &c) {
                         EXPECT_TRUE(c.rdbUNKNOWN->isChecked());
                         c.rdbPROJCS->click();
                         QTest::keyClicks(c.cmbPROJCS, QStringLiteral("25833"));
                         c.btnOK->click();
                       }),
            mrOk);
  EXPECT_EQ(typed.CS()->EPSG(), 25833);
}

TEST(CsChooser, AnAliasEntryGivesTheSystemItStandsFor)
{
  TGIS_CSProjectedCoordinateSystemList *catalogue = GisCSProjectedCoordinateSystemListInstance();
  int32_t alias = 0;
  // Stops at the first entry whose master is 25833; an alias still 0 afterwards means none was
  // found. The qualified call picks the base class's GetItem, whatever the derived list declares
  // under that name.
  for (int32_t i = 0; i < catalogue->Count() && alias == 0; ++i)
    if (catalogue->TGIS_CSAbstractList::GetItem(i)->MasterEPSG() == 25833)
      alias = catalogue->TGIS_CSAbstractList::GetItem(i)->EPSG();
  ASSERT_NE(alias, 0);
  TGIS_ControlCSSystem chooser(nullptr);
  EXPECT_EQ(RunChooser(chooser, nullptr,
                       [alias](TGIS_ControlCSSystem &c) {
                         c.rdbPROJCS->click();
                         // The list itself keeps the alias code; only the system handed back after
                         // OK carries the master's code, 25833.
                         c.hlpPROJCS().ByEPSG(alias);
                         EXPECT_EQ(c.hlpPROJCS().SelectedEPSG(), alias);
                         c.btnOK->click();
                       }),
            mrOk);
  EXPECT_EQ(chooser.CS()->EPSG(), 25833);
}

TEST(CsChooser, CancelInTheSetupLeavesTheChoiceEvenAfterItsWktPage)
{
  TGIS_ControlCSSystem chooser(nullptr);
  const int result = RunChooser(chooser, TGIS_CSFactory::ByEPSG(25833), [](TGIS_ControlCSSystem &c) {
    // Has to be registered before the button is clicked, since the click does not return until the
    // setup has closed.
    WhenSetupOpens([](TGIS_ControlCSSystemSetup &s) {
      // The changed meridian and the visit to the WKT page give Cancel something to discard; the
      // chooser must still show 25833 afterwards.
      s.edtProjcs[gppCentralMeridian]->setText(QStringLiteral("16"));
      s.pagMain->setCurrentWidget(s.tabWkt);
      EXPECT_FALSE(s.memWkt->toPlainText().isEmpty());
      s.btnCancel->click();
    });
    c.btnPROJCS->click();
    EXPECT_TRUE(c.rdbPROJCS->isChecked());
    EXPECT_EQ(c.hlpPROJCS().SelectedEPSG(), 25833);
    c.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(chooser.CS()->EPSG(), 25833);
}

TEST(CsChooser, ACustomSystemFromTheSetupJoinsTheCatalogueAndIsChosenByItsCode)
{
  TGIS_ControlCSSystem chooser(nullptr);
  int32_t made = 0;
  const int result = RunChooser(chooser, TGIS_CSFactory::ByEPSG(25833), [&made](TGIS_ControlCSSystem &c) {
    WhenSetupOpens([](TGIS_ControlCSSystemSetup &s) {
      // Degrees and minutes separated by a space: 16 + 30/60 = 16.5 degrees, checked below in
      // radians as 16.5 * pi / 180, about 0.288.
      s.edtProjcs[gppCentralMeridian]->setText(QStringLiteral("16 30"));
      // After the edit the name field no longer holds the name of 25833 but a general one, which
      // the person may replace.
      EXPECT_EQ(s.edtProjcsName->text(), QStringLiteral("Custom PCS"));
      s.edtProjcsName->setText(QStringLiteral("UTM 33N at 16 30 E"));
      s.btnOK->click();
    });
    c.btnPROJCS->click();
    // The code is assigned when the setup is accepted, so it is read from the list and compared
    // later instead of being written down here. The test only fixes its lower bound, 7000000.
    made = c.hlpPROJCS().SelectedEPSG();
    EXPECT_EQ(CsComboText(*c.cmbPROJCS), QStringLiteral("UTM 33N at 16 30 E"));
    c.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_GE(made, 7000000);
  auto *cs = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(chooser.CS());
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->EPSG(), made);
  EXPECT_NEAR(cs->Projection()->CentralMeridian(), 16.5 * M_PI / 180, 1e-12);
  // Only the projection was edited, so the new system still stands on 4258, the base of 25833.
  EXPECT_EQ(cs->Geocs()->EPSG(), 4258);
}

TEST(CsChooser, HelpIsOfferedOnlyWithAHelpEvent)
{
  QStringList asked;
  TGIS_ControlCSSystem chooser(nullptr);
  // RunChooser passes no help handler to Execute, so this test registers its actions itself.
  // Without a handler the button is hidden, as the first test checks.
  CsWhenModal([&](QDialog &) {
    EXPECT_TRUE(chooser.btnHelp->isVisible());
    QTest::keyClick(chooser.cmbPROJCS, Qt::Key_F1);
    chooser.btnHelp->click();
    chooser.btnCancel->click();
  });
  EXPECT_EQ(chooser.Execute(nullptr, [&](QObject *_sender, const QString &_name) {
    EXPECT_EQ(_sender, &chooser);
    asked << _name;
  }),
            mrCancel);
  // The name appears twice because F1 and the button each raise the event once.
  EXPECT_EQ(asked, (QStringList{QStringLiteral("TGIS_ControlCSSystem"), QStringLiteral("TGIS_ControlCSSystem")}));
}

// The system the map had before is offered first in the list of its kind: the way back from a
// projected system starts at the geographic system it came from, not at the projection's base.
TEST(CsChooser, ThePreviousSystemIsOfferedFirstInTheListOfItsKind)
{
  struct TCase
  {
    int32_t Current;
    int32_t Previous;  // 0: none
    int32_t Geographic;
    int32_t Projected;
  };
  // For 3035 the geographic list would show its base 4258, as in the first row; a previous 4326
  // replaces that in the second. In the third, the previous 3035 takes the place of the projected
  // default 3786.
  const TCase cases[] = {
      {3035, 0, 4258, 3035},
      {3035, 4326, 4326, 3035},
      {4326, 3035, 4326, 3035},
      {3035, 25833, 4258, 3035},  // the checked kind keeps the current system
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Current << " after " << c.Previous);
    TGIS_ControlCSSystem chooser(nullptr);
    // Set before the dialog runs, because the lists already show their choices when the actions
    // start.
    chooser.PreviousCS = c.Previous ? TGIS_CSFactory::ByEPSG(c.Previous) : nullptr;
    RunChooser(chooser, TGIS_CSFactory::ByEPSG(c.Current), [&](TGIS_ControlCSSystem &d) {
      EXPECT_EQ(d.hlpGEOGCS().SelectedEPSG(), c.Geographic);
      EXPECT_EQ(d.hlpPROJCS().SelectedEPSG(), c.Projected);
      d.btnCancel->click();
    });
  }
  // Through the seam, while the scope of the map's previous system lives.
  int offered = 0;
  CsWhenModal([&offered](QDialog &_dialog) {
    auto &chooser = dynamic_cast<TGIS_ControlCSSystem &>(_dialog);
    offered = chooser.hlpGEOGCS().SelectedEPSG();
    chooser.btnCancel->click();
  });
  TGIS_CSCoordinateSystem *chosen = nullptr;
  {
    // The inner block bounds the scope object's life: the previous system is in force during the
    // call below and gone at the closing brace, which the last check confirms.
    const TvoxPreviousCoordinateSystemScope previous(TGIS_CSFactory::ByEPSG(4326));
    voxCoordinateSystemChooser()(TGIS_CSFactory::ByEPSG(3035), QString(), chosen);
  }
  EXPECT_EQ(offered, 4326);
  EXPECT_EQ(TvoxPreviousCoordinateSystemScope::Current(), nullptr);
}

TEST(CsChooser, TheSeamShowsTheChooserWithTheCaptionSuffix)
{
  TGIS_CSCoordinateSystem *chosen = nullptr;
  QString caption;
  CsWhenModal([&](QDialog &_dialog) {
    caption = _dialog.windowTitle();
    auto &chooser = dynamic_cast<TGIS_ControlCSSystem &>(_dialog);
    chooser.rdbPROJCS->click();
    QTest::keyClicks(chooser.cmbPROJCS, QStringLiteral("25833"));
    chooser.btnOK->click();
  });
  EXPECT_EQ(voxCoordinateSystemChooser()(TGIS_CSFactory::ByEPSG(4326), QStringLiteral(": countries.shp"), chosen),
            mrOk);
  // The suffix is appended as it stands, so the caller supplies the colon and the space.
  EXPECT_EQ(caption, QStringLiteral("Coordinate System: countries.shp"));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->EPSG(), 25833);

  // Through the map's choice: the chosen system comes back, a cancelled one leaves it.
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByEPSG(4326);
  CsWhenModal([](QDialog &_dialog) { dynamic_cast<TGIS_ControlCSSystem &>(_dialog).btnCancel->click(); });
  EXPECT_EQ(ChooseCoordinateSystem(cs, QString()), mrCancel);
  EXPECT_EQ(cs->EPSG(), 4326);
}
