/*
 * Drives the 2D extent dialog through its setters and its editors and reads the result back from
 * voxGisExtent. An extent that is set must be in order and within the maximum extent; then it
 * fills four editors, each of which bounds the one opposite. A refused extent raises an exception
 * and leaves the former values standing. Most tests never show the dialog; those about layout and
 * visible text do, since they need real geometry.
 */
#include "services/voxSet2DExtentDialogUnit.h"

#include "platform/rtl/Exception.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Compares exactly, without a tolerance, because values must pass through the editors unrounded. A
// wrong side doesn't stop the check, so the remaining sides are reported too.
void ExpectExtentDialogHolds(const TvoxSet2DExtentDialog &_dialog, const TGIS_Extent &_extent)
{
  const TGIS_Extent held = _dialog.voxGisExtent();
  EXPECT_EQ(held.XMin, _extent.XMin);
  EXPECT_EQ(held.YMin, _extent.YMin);
  EXPECT_EQ(held.XMax, _extent.XMax);
  EXPECT_EQ(held.YMax, _extent.YMax);
}

// The message of the failure that setting _extent raises, or an empty text when it raises none.
QString ExtentDialogRefusal(TvoxSet2DExtentDialog &_dialog, const TGIS_Extent &_extent)
{
  // Turning the exception into a text lets one table of cases hold accepted and refused extents
  // alike, with an empty text for accepted.
  try {
    _dialog.setVoxGisExtent(_extent);
  } catch (const Exception &e) {
    return e.Message();
  }
  return {};
}

} // namespace

TEST(Set2DExtentDialog, StartsAtTheDefaultExtentWithinTheWholeWorld)
{
  TvoxSet2DExtentDialog dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set 2D extent"));
  ExpectExtentDialogHolds(dialog, {-1000, -1000, 1000, 1000});
  const TGIS_Extent limit = dialog.voxGisMaxExtent();
  // The default limit spans 1.7e308 from side to side, which still fits in a double.
  EXPECT_EQ(limit.XMin, -8.5e307);
  EXPECT_EQ(limit.YMax, 8.5e307);
  // The cross limits keep each minimum below its maximum.
  EXPECT_EQ(dialog.speXMin->maximum(), 1000);
  EXPECT_EQ(dialog.speXMax->minimum(), -1000);
  EXPECT_EQ(dialog.speYMin->maximum(), 1000);
  EXPECT_EQ(dialog.speYMax->minimum(), -1000);
  EXPECT_GE(dialog.minimumWidth(), 500);
  EXPECT_GE(dialog.minimumHeight(), 270);
}

TEST(Set2DExtentDialog, TheEditorsStandLikeTheSidesOfAMap)
{
  TvoxSet2DExtentDialog dialog(nullptr);
  dialog.resize(600, 300);
  // Showing the dialog applies its layout; the positions compared below depend on it.
  dialog.show();
  const QRect map = dialog.frmMapExtent->geometry();
  // Qt counts y downwards, so the editor for the largest y stands above the map when its bottom
  // edge has the smaller coordinate.
  EXPECT_LT(dialog.speYMax->geometry().bottom(), map.top());
  EXPECT_GT(dialog.speYMin->geometry().top(), map.bottom());
  EXPECT_LT(dialog.speXMin->geometry().right(), map.left());
  EXPECT_GT(dialog.speXMax->geometry().left(), map.right());
  EXPECT_EQ(dialog.speXMin->toolTip(), QStringLiteral("XMin"));
  EXPECT_EQ(dialog.frmMapExtent->toolTip(), QStringLiteral("Map extent"));
}

TEST(Set2DExtentDialog, AcceptsExtentsInsideOrTouchingTheLimitAndRefusesOthers)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The two messages tell an extent that is none, with a side out of order or not a number, from a
  // proper one that is too large. An infinite side is still in order, so it counts as too large.
  const QString noWord = QStringLiteral("Can't assign 'No Word' extent!");
  const QString outside = QStringLiteral("Extent out of max. extent!");
  struct Case
  {
    TGIS_Extent extent;
    QString refusal;
  };
  const Case cases[] = {
      {{0, 0, 100, 80}, {}},
      {{-180, -90, 180, 90}, {}},     // touches the limit on every side
      {{-180, 0, 10, 10}, {}},        // touches one side
      {{-180.5, 0, 10, 10}, outside}, // past one side
      {{0, 0, 10, 90.0001}, outside},
      {{5, 5, 5, 5}, {}},             // a point
      {{10, 0, 5, 10}, noWord},       // XMax below XMin
      {{0, 10, 10, 5}, noWord},       // YMax below YMin
      {{nan, 0, 10, 10}, noWord},
      {{0, 0, inf, 10}, outside},
      {{-inf, 0, 10, 10}, outside},
  };
  for (const Case &c : cases) {
    TvoxSet2DExtentDialog dialog(nullptr);
    // The limit is set first, then a start value that differs from every case, so kept and
    // replaced values can't be confused.
    dialog.setVoxGisMaxExtent({-180, -90, 180, 90});
    dialog.setVoxGisExtent({1, 2, 3, 4});
    EXPECT_EQ(ExtentDialogRefusal(dialog, c.extent), c.refusal)
        << c.extent.XMin << ' ' << c.extent.YMin << ' ' << c.extent.XMax << ' ' << c.extent.YMax;
    if (c.refusal.isEmpty()) {
      ExpectExtentDialogHolds(dialog, c.extent);
      // An accepted extent also moves the cross limits: after {0, 0, 100, 80}, XMin may rise to
      // 100 and YMax may fall to 0.
      EXPECT_EQ(dialog.speXMin->maximum(), c.extent.XMax);
      EXPECT_EQ(dialog.speYMax->minimum(), c.extent.YMin);
    } else {
      ExpectExtentDialogHolds(dialog, {1, 2, 3, 4});
    }
  }
}

TEST(Set2DExtentDialog, NarrowingTheLimitKeepsTheValuesButRefusesThemWhenSetAgain)
{
  TvoxSet2DExtentDialog dialog(nullptr);
  dialog.setVoxGisExtent({-500, -400, 300, 200});
  // The new limit is smaller than the extent held. It applies to later assignments and doesn't
  // clip the present values, so XMin stays at -500.
  dialog.setVoxGisMaxExtent({-100, -100, 100, 100});
  ExpectExtentDialogHolds(dialog, {-500, -400, 300, 200});
  EXPECT_EQ(dialog.voxGisMaxExtent().XMin, -100);
  EXPECT_EQ(ExtentDialogRefusal(dialog, {-500, -400, 300, 200}), QStringLiteral("Extent out of max. extent!"));
  // Touches the new limit at XMin and YMax, which still counts as inside.
  EXPECT_EQ(ExtentDialogRefusal(dialog, {-100, -50, 50, 100}), QString());
  ExpectExtentDialogHolds(dialog, {-100, -50, 50, 100});
  // The no-extent value is no limit either, and the limit stays.
  try {
    // Each minimum lies above its maximum. Reaching the next line means that no exception came.
    dialog.setVoxGisMaxExtent({1, 1, -1, -1});
    ADD_FAILURE() << "the no-extent limit was taken";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Can't assign 'No Word' extent!"));
  }
  EXPECT_EQ(dialog.voxGisMaxExtent().XMax, 100);
}

TEST(Set2DExtentDialog, EditingOneSideBoundsTheOppositeSide)
{
  TvoxSet2DExtentDialog dialog(nullptr);
  // The bound has to follow a change made in the editor itself, not just one made through the
  // extent setter.
  dialog.speXMin->setValue(-10);
  EXPECT_EQ(dialog.speXMax->minimum(), -10);
  dialog.speYMax->setValue(20);
  EXPECT_EQ(dialog.speYMin->maximum(), 20);
  // A minimum typed above its maximum is held at the maximum.
  dialog.speYMin->setValue(50);
  EXPECT_EQ(dialog.speYMin->value(), 20);
}

TEST(Set2DExtentDialog, TypedValuesFollowTheLocaleAndRefuseWhatIsNoNumber)
{
  TvoxSet2DExtentDialog dialog(nullptr);
  dialog.setLocale(QLocale(QLocale::German, QLocale::Germany));
  // Each editor is given the locale directly, so the test doesn't depend on the dialog passing its
  // own on.
  for (auto *edit : {dialog.speXMin, dialog.speYMin, dialog.speXMax, dialog.speYMax})
    edit->setLocale(dialog.locale());
  dialog.setVoxGisExtent({-12.345678901234, 0, 1e6, 1});
  // Decimal comma, all digits kept, and a million written without exponent or group separators.
  EXPECT_EQ(dialog.speXMin->text(), QStringLiteral("-12,345678901234"));
  EXPECT_EQ(dialog.speXMax->text(), QStringLiteral("1000000"));

  // Keys go to the inner line edit, where typing takes place. Selecting all first makes the new
  // text replace the old, and Return commits it.
  QLineEdit *line = dialog.speXMax->findChild<QLineEdit *>();
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, QStringLiteral("25,5"));
  QTest::keyClick(line, Qt::Key_Return);
  EXPECT_EQ(dialog.speXMax->value(), 25.5);
  line->selectAll();
  // A double could hold this value and the infinity below, but the editor must keep the last good
  // number, 25.5, for both.
  QTest::keyClicks(line, QStringLiteral("nan"));
  QTest::keyClick(line, Qt::Key_Return);
  EXPECT_EQ(dialog.speXMax->value(), 25.5);
  line->selectAll();
  QTest::keyClicks(line, QStringLiteral("inf"));
  QTest::keyClick(line, Qt::Key_Return);
  EXPECT_EQ(dialog.speXMax->value(), 25.5);
}

TEST(Set2DExtentDialog, SetConfirmsAndCancelDoesNot)
{
  for (const bool confirm : {true, false}) {
    TvoxSet2DExtentDialog dialog(nullptr);
    // The action is registered beforehand because Execute doesn't return until the dialog is
    // closed.
    CsWhenModal([&](QDialog &) {
      dialog.speXMin->setValue(-7);
      (confirm ? dialog.btnSet : dialog.btnCancel)->click();
    });
    EXPECT_EQ(dialog.Execute(), confirm);
    // Cancelling doesn't bring the old values back, so a caller has to go by the result of Execute
    // before using the extent.
    EXPECT_EQ(dialog.voxGisExtent().XMin, -7);
  }
}

// Values of fifteen significant digits are shown whole in every editor, at the dialog's own size and
// at its smallest, on both sides of the map and above and below it.
TEST(Set2DExtentDialog, EveryEditorShowsItsWholeValue)
{
  TvoxSet2DExtentDialog dialog(nullptr);
  dialog.setVoxGisExtent({-179.999999999999, -1.23456789012345e-05, 15.0421600000001, 72.1234567890123});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Both sizes are taken before the loop resizes the dialog, so the first round really uses its
  // own size.
  for (const QSize size : {dialog.size(), dialog.minimumSize()}) {
    dialog.resize(size);
    // Lets the layout settle after the resize; otherwise the widths measured could be those of the
    // former size.
    QCoreApplication::processEvents();
    for (const TvoxFloatSpinEdit *edit : {dialog.speXMin, dialog.speYMin, dialog.speXMax, dialog.speYMax}) {
      SCOPED_TRACE(edit->objectName().toStdString() + " at " + std::to_string(dialog.width()));
      const QLineEdit *field = edit->findChild<QLineEdit *>();
      ASSERT_NE(field, nullptr);
      // The shortest of the four values, such as 15.0421600000001, takes 16 characters. Without
      // this check a shortened text would pass the width test below.
      ASSERT_GE(field->text().size(), 16) << field->text().toStdString();
      // The line edit keeps two pixels of margin on either side of its text.
      EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()) + 4, field->contentsRect().width())
          << field->text().toStdString();
    }
  }
}
