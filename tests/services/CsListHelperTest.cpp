/*
 * Drives a catalogue combo box by keys, paste and row choice, and checks which entry its helper
 * selects, what search text it keeps and when it reports a change. Typed text is matched as a
 * substring of the entries' friendly names without regard to case, and what matches nothing is
 * dropped. ByEPSG is the way in for code: it selects by number and clears the search. Rows are
 * filled when the drop-down opens, so tests open it before reading them. Expected values are
 * mostly taken from the same catalogue the helper works on.
 */
#include "services/GisControlCsHelper.h"

#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A combo box over a catalogue, with its helper, counting the change events.
struct TListHelperFixture
{
  // The helper raises its first change event while it is being constructed. It is therefore
  // created in the body, when Combo, Changes and Sender already have their values. The callback
  // keeps this pointer, so the fixture must stay where it is; its unique_ptr and declared
  // destructor rule out copying and moving.
  explicit TListHelperFixture(TGIS_CSAbstractList *_list)
  {
    Helper = std::make_unique<TGIS_CSAbstractListHelper>(Combo, _list, [this](TGIS_CSAbstractListHelper &_sender) {
      ++Changes;
      Sender = &_sender;
    });
  }
  // Ends the helper while all the members are still alive, so that a late event could still reach
  // Changes and Sender, and before Form deletes the combo box.
  ~TListHelperFixture() { Helper.reset(); }

  void Type(const QString &_keys) { QTest::keyClicks(Combo, _keys); }
  int32_t Selected() const { return Helper->SelectedEPSG(); }

  QWidget Form;
  // Owned by Form through Qt's parent link, so it is not deleted here.
  TGIS_CSComboBox *Combo = new TGIS_CSComboBox(&Form);
  std::unique_ptr<TGIS_CSAbstractListHelper> Helper;
  int Changes = 0;
  TGIS_CSAbstractListHelper *Sender = nullptr;
};

TGIS_CSAbstractList *ProjectedCatalogue()
{
  return GisCSProjectedCoordinateSystemListInstance();
}

const QString Etrs89Utm33N = QStringLiteral("ETRS89 UTM zone 33N (epsg:25833)");

} // namespace

TEST(CsListHelper, StartsOnTheFirstEntryAndReportsItThroughTheChangeEvent)
{
  TListHelperFixture fixture(ProjectedCatalogue());
  ASSERT_NE(fixture.Helper->SelectedObject(), nullptr);
  EXPECT_EQ(fixture.Helper->SelectedObject(), ProjectedCatalogue()->GetItem(0));
  EXPECT_EQ(CsComboText(*fixture.Combo), ProjectedCatalogue()->GetItem(0)->FriendlyName());
  EXPECT_EQ(fixture.Changes, 1);
  EXPECT_EQ(fixture.Sender, fixture.Helper.get());
  // The drop-down is filled only when it opens.
  EXPECT_LE(fixture.Combo->count(), 1);
}

TEST(CsListHelper, TypingNarrowsBySubstringAndSelectsTheMatchedPart)
{
  TListHelperFixture fixture(ProjectedCatalogue());
  fixture.Type(QStringLiteral("25833"));
  EXPECT_EQ(fixture.Selected(), 25833);
  EXPECT_EQ(CsComboText(*fixture.Combo), Etrs89Utm33N);
  EXPECT_EQ(CsComboSelected(*fixture.Combo), QStringLiteral("25833"));
  EXPECT_EQ(fixture.Helper->SearchText(), QStringLiteral("25833"));

  // A key that matches nothing is dropped: the search and the selection stay on the last match.
  const int changes = fixture.Changes;
  fixture.Type(QStringLiteral("Q"));
  EXPECT_EQ(fixture.Helper->SearchText(), QStringLiteral("25833"));
  EXPECT_EQ(fixture.Selected(), 25833);
  EXPECT_EQ(CsComboSelected(*fixture.Combo), QStringLiteral("25833"));
  // A dropped key still raises the change event, although the entry is the same. A listener cannot
  // take the event as proof of a new selection.
  EXPECT_GT(fixture.Changes, changes);

  // Backspace shortens the search; lower-case letters count as upper case, anywhere in the name.
  QTest::keyClick(fixture.Combo, Qt::Key_Backspace);
  EXPECT_EQ(fixture.Helper->SearchText(), QStringLiteral("2583"));
  ASSERT_NE(fixture.Helper->SelectedObject(), nullptr);
  // The shorter text fits several codes, 25832 as well as 25833, so the test asks only that the
  // entry contains it.
  EXPECT_TRUE(fixture.Helper->SelectedObject()->FriendlyName().contains(QStringLiteral("2583")));
}

TEST(CsListHelper, AKeyAfterAWholeSelectionOrNoneStartsANewSearch)
{
  TListHelperFixture fixture(ProjectedCatalogue());
  fixture.Type(QStringLiteral("25833"));
  // With everything selected the next key replaces the text; otherwise it would be added to 25833.
  fixture.Combo->lineEdit()->selectAll();
  fixture.Type(QStringLiteral("zone 32n"));
  // The search text is kept in upper case while names keep their own spelling, so ZONE 32N finds
  // an entry with zone 32N.
  EXPECT_EQ(fixture.Helper->SearchText(), QStringLiteral("ZONE 32N"));
  ASSERT_NE(fixture.Helper->SelectedObject(), nullptr);
  EXPECT_TRUE(fixture.Helper->SelectedObject()->FriendlyName().contains(QStringLiteral("zone 32N")));

  fixture.Helper->ByEPSG(25833);
  EXPECT_TRUE(fixture.Helper->SearchText().isEmpty());
  EXPECT_FALSE(fixture.Combo->lineEdit()->hasSelectedText());
  EXPECT_EQ(fixture.Combo->lineEdit()->cursorPosition(), 0);
  // With the search cleared and nothing selected, 3 begins a new search instead of extending the
  // 25833 shown.
  fixture.Type(QStringLiteral("3"));
  EXPECT_EQ(fixture.Helper->SearchText(), QStringLiteral("3"));
}

TEST(CsListHelper, TheDropDownShowsEveryMatchSortedWithAliasesIncluded)
{
  TListHelperFixture fixture(ProjectedCatalogue());
  fixture.Type(QStringLiteral("33N"));
  fixture.Combo->showPopup();
  const QStringList items = CsComboItems(*fixture.Combo);
  fixture.Combo->hidePopup();

  int expected = 0;
  // Counts the matches straight from the catalogue by the helper's own rule, so the expected
  // number follows the catalogue when entries are added.
  for (int32_t i = 0; i < ProjectedCatalogue()->Count(); ++i)
    if (ProjectedCatalogue()->GetItem(i)->FriendlyName().toUpper().contains(QStringLiteral("33N")))
      ++expected;
  EXPECT_EQ(items.size(), expected);
  for (const QString &name :
       {Etrs89Utm33N, QStringLiteral("ED50 UTM zone 33N (epsg:23033)"), QStringLiteral("WGS 84 UTM zone 33N (epsg:32633)")})
    EXPECT_TRUE(items.contains(name)) << name.toStdString();
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const QString &name) { return name.contains(QStringLiteral("alias:")); }));
  // Neighbours are compared without regard to case, and equal names are allowed to stand side by
  // side.
  for (int i = 1; i < items.size(); ++i)
    EXPECT_LE(items[i - 1].compare(items[i], Qt::CaseInsensitive), 0) << items[i].toStdString();
  // The text and the entry found stay as they were.
  EXPECT_EQ(CsComboSelected(*fixture.Combo), QStringLiteral("33N"));

  // Choosing a row of the list selects its entry.
  const int row = int(items.indexOf(Etrs89Utm33N));
  ASSERT_GE(row, 0);
  fixture.Combo->setCurrentIndex(row);
  EXPECT_EQ(fixture.Selected(), 25833);
}

TEST(CsListHelper, SearchTextsOfAnyKindKeepTheLastMatchOrTheFirstEntry)
{
  TListHelperFixture fixture(ProjectedCatalogue());
  // Letters no name holds: nothing is searched, the first entry stays.
  CsTypeCharacters(fixture.Combo, QString::fromUtf8("Ωж"));
  EXPECT_TRUE(fixture.Helper->SearchText().isEmpty());
  EXPECT_EQ(fixture.Helper->SelectedObject(), ProjectedCatalogue()->GetItem(0));

  fixture.Type(QStringLiteral("33N"));
  // Which 33N entry is selected depends on the catalogue, so its code is remembered instead of
  // being written down.
  const int32_t match = fixture.Selected();
  CsTypeCharacters(fixture.Combo, QString::fromUtf8("é€") + QString(300, QLatin1Char('#')));
  EXPECT_EQ(fixture.Helper->SearchText(), QStringLiteral("33N"));
  EXPECT_EQ(fixture.Selected(), match);

  // Pasted text is searched as a whole: its longest start that a name holds.
  QApplication::clipboard()->setText(QStringLiteral("zone 33N") + QString(20000, QLatin1Char('x')));
  // Makes the paste replace the 33N left from the search above.
  fixture.Combo->lineEdit()->selectAll();
  QTest::keyClick(fixture.Combo->lineEdit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(fixture.Helper->SearchText(), QStringLiteral("ZONE 33N"));
  ASSERT_NE(fixture.Helper->SelectedObject(), nullptr);
  EXPECT_TRUE(fixture.Helper->SelectedObject()->FriendlyName().contains(QStringLiteral("zone 33N")));
}

TEST(CsListHelper, ByEPSGSelectsShownEntriesOnly)
{
  TListHelperFixture fixture(ProjectedCatalogue());
  // Construction has already raised an event, so the count is compared with this starting value
  // and not with zero.
  const int changes = fixture.Changes;
  fixture.Helper->ByEPSG(25833);
  EXPECT_EQ(fixture.Selected(), 25833);
  EXPECT_EQ(CsComboText(*fixture.Combo), Etrs89Utm33N);
  EXPECT_EQ(fixture.Changes, changes + 1);

  // 4326 is a real code but belongs to a geographic system, so the projected catalogue lacks it
  // just as it lacks the others. Such a call is ignored: neither the selection nor the event count
  // moves.
  for (const int32_t missing : {0, -5, 4326, 99999999}) {
    fixture.Helper->ByEPSG(missing);
    EXPECT_EQ(fixture.Selected(), 25833) << missing;
  }
  EXPECT_EQ(fixture.Changes, changes + 1);
}

TEST(CsListHelper, UnitsAndProjectionsAreShownByTheirKinds)
{
  TListHelperFixture units(GisCSUnitsListInstance());
  units.Helper->SetShowUnitsLinear(false);
  // Opening the list fills the rows, and they remain after it closes, so count can be read
  // afterwards.
  units.Combo->showPopup();
  units.Combo->hidePopup();
  ASSERT_GT(units.Combo->count(), 0);
  auto *selectedUnit = dynamic_cast<TGIS_CSUnits *>(units.Helper->SelectedObject());
  ASSERT_NE(selectedUnit, nullptr);
  EXPECT_EQ(selectedUnit->UnitsType(), gisCSUnitsTypeAngular);
  // The metre is in the catalogue, but ByEPSG passes over entries whose kind is switched off.
  units.Helper->ByEPSG(9001);  // metre: hidden
  EXPECT_NE(units.Selected(), 9001);
  units.Helper->ByEPSG(9102);  // degree
  EXPECT_EQ(units.Selected(), 9102);

  TListHelperFixture projections(GisCSProjListInstance());
  // Every kind of projection starts hidden.
  EXPECT_EQ(projections.Helper->SelectedObject(), nullptr);
  // Only these two kinds are switched on. Grid projections and those without an inverse must stay
  // out of the rows, which the loop below checks entry by entry.
  projections.Helper->SetShowProjRevertible(true);
  projections.Helper->SetShowProjStandard(true);
  projections.Combo->showPopup();
  projections.Combo->hidePopup();
  ASSERT_GT(projections.Combo->count(), 0);
  int grid = 0;
  int oneWay = 0;
  for (int32_t i = 0; i < GisCSProjListInstance()->Count(); ++i) {
    const auto *projection = dynamic_cast<const TGIS_CSProjAbstract *>(GisCSProjListInstance()->GetItem(i));
    if (!projection)
      continue;
    grid += projection->IsGrid() ? 1 : 0;
    oneWay += projection->IsRevertible() ? 0 : 1;
    const bool shown = CsComboItems(*projections.Combo).contains(projection->FriendlyName());
    EXPECT_EQ(shown, projection->IsRevertible() && !projection->IsGrid()) << projection->FriendlyName().toStdString();
  }
  // Makes sure the catalogue holds at least one projection that has to be hidden; otherwise the
  // loop would never test hiding. One that is both grid and one-way counts twice, which does no
  // harm to a check against zero.
  EXPECT_GT(grid + oneWay, 0);
}

TEST(CsListHelper, EntriesAddedToTheCatalogueAreFound)
{
  TListHelperFixture fixture(GisCSGeographicCoordinateSystemListInstance());
  // Paris meridian on the WGS 84 datum, in grads: no built-in system has these.
  TGIS_CSGeographicCoordinateSystem *made = GisCSGeographicCoordinateSystemListInstance()->Prepare(
      -1, QStringLiteral("Helper test GCS"), 6326, 8903, 9105);
  ASSERT_GE(made->EPSG(), 7000000);
  fixture.Helper->ByEPSG(made->EPSG());
  EXPECT_EQ(fixture.Selected(), made->EPSG());
  EXPECT_EQ(CsComboText(*fixture.Combo), QStringLiteral("Helper test GCS"));
}
