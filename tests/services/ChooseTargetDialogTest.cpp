/*
 * Checks the dialog that lets the user pick a file, SQL server or web service target: the options
 * it shows, its exact geometry, its modal result and its texts. The tests construct the dialog
 * directly and read its widgets, and the geometry tests rebuild the expected pixels from the
 * dialog's own font, so they hold for different fonts. For the modal run an action is queued
 * first, then Execute tells whether a choice was accepted and Target which one.
 */
#include "services/voxChooseTargetDialogUnit.h"

#include "app/voxTextInputDialog.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/services/TargetChooserTestSupport.h"

#include <gtest/gtest.h>

TEST(ChooseTargetDialog, ShowsTheOfferedOptionsInOrderWithTheFirstChecked)
{
  struct Case
  {
    TTargets targets;
    QStringList shown;
    TTarget checked;
  };
  // The first option shown is the checked one, so without taFile the check moves to taSQLServer.
  // The fourth case also passes taUnknown, which adds no option and is gone from Targets().
  const Case cases[] = {
      {TTargets(taFile) | taSQLServer | taWebService, {"file", "SQL server", "Web service"}, taFile},
      {TTargets(taFile) | taSQLServer, {"file", "SQL server"}, taFile},
      {TTargets(taSQLServer), {"SQL server"}, taSQLServer},
      {TTargets(taSQLServer) | taWebService | taUnknown, {"SQL server", "Web service"}, taSQLServer},
      {TTargets(taWebService), {"Web service"}, taWebService},
  };
  for (const Case &c : cases) {
    TvoxChooseTargetDialog dialog(nullptr, c.targets);
    QStringList shown;
    for (QRadioButton *option : ShownTargetOptions(dialog))
      shown << option->text();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(dialog.Target(), c.checked);
    EXPECT_FALSE(dialog.Targets().testFlag(taUnknown));
  }
  // Leaving out the targets offers all three.
  TvoxChooseTargetDialog all(nullptr);
  EXPECT_EQ(all.Targets(), TTargets(taFile) | taSQLServer | taWebService);
  EXPECT_EQ(all.windowTitle(), QStringLiteral("Choose target"));
  EXPECT_EQ(all.Message(), QStringLiteral("Choose target:"));
}

TEST(ChooseTargetDialog, TheFormIsAsHighAsItsOptionsInDialogUnits)
{
  for (const TTargets targets : {TTargets(taSQLServer), TTargets(taFile) | taSQLServer,
                                 TTargets(taFile) | taSQLServer | taWebService}) {
    TvoxChooseTargetDialog dialog(nullptr, targets);
    // The spacing unit is five quarters of the average character width, and multiplying first
    // limits the rounding loss: a width of 7 gives 35 / 4 = 8, where 5 * (7 / 4) would give 5.
    const int a = 5 * GetAverageCharSize(dialog.fontMetrics()).width() / 4;
    const QList<QRadioButton *> shown = ShownTargetOptions(dialog);
    const int n = static_cast<int>(shown.size());
    const int optionHeight = shown.front()->height();
    EXPECT_EQ(dialog.lblMessage->geometry().topLeft(), QPoint(2 * a, 2 * a));
    EXPECT_EQ(dialog.lblMessage->width(), dialog.width() - 4 * a);
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps to the first row below
    // the label.
    const int fileTop = dialog.lblMessage->geometry().bottom() + 1 + 2 * a;
    // Each option starts one option height plus a below the one before: with a = 8 and a height of
    // 20, every 28 pixels. A left indent of 4a and a right margin of 2a leave the width less 6a.
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(shown[i]->geometry(), QRect(4 * a, fileTop + i * (optionHeight + a), dialog.width() - 6 * a,
                                            optionHeight));
    }
    const int okHeight = dialog.btnOk->height();
    // The 3a are one gap above the buttons and a bottom margin of two. With a = 8, two options of
    // 20 and a button of 25, the form ends 24 + 25 + 56 = 105 pixels below fileTop.
    EXPECT_EQ(dialog.height(), 3 * a + fileTop + okHeight + n * (a + optionHeight));
    // Equal limits fix the height, so the user can change only the width.
    EXPECT_EQ(dialog.minimumHeight(), dialog.maximumHeight());
    const int buttonsTop = fileTop + n * (a + optionHeight) + a;
    EXPECT_EQ(dialog.btnOk->y(), buttonsTop);
    EXPECT_EQ(dialog.btnCancel->y(), buttonsTop);
    EXPECT_EQ(dialog.btnCancel->height(), okHeight);
    EXPECT_EQ(dialog.btnCancel->geometry().right() + 1, dialog.width() - 2 * a);
    EXPECT_EQ(dialog.btnOk->geometry().right() + 1, dialog.btnCancel->x() - a);
    // The 5a are a margin of 2a on either side and one gap between the buttons.
    EXPECT_EQ(dialog.minimumWidth(), dialog.btnOk->width() + dialog.btnCancel->width() + 5 * a);
  }
}

TEST(ChooseTargetDialog, WideningTheFormStretchesTheOptionsAndKeepsTheButtonsAtTheRight)
{
  TvoxChooseTargetDialog dialog(nullptr);
  const int a = 5 * GetAverageCharSize(dialog.fontMetrics()).width() / 4;
  dialog.show();
  dialog.resize(dialog.width() + 150, dialog.height());
  // Handles events posted by the showing and resizing, so that the geometry is settled before it
  // is read.
  QApplication::processEvents();
  EXPECT_EQ(dialog.rbtWebService->width(), dialog.width() - 6 * a);
  EXPECT_EQ(dialog.btnCancel->geometry().right() + 1, dialog.width() - 2 * a);
}

TEST(ChooseTargetDialog, OnlyOkWithAChoiceExecutes)
{
  struct Case
  {
    const char *name;
    std::function<void(TvoxChooseTargetDialog &)> act;
    bool executed;
    TTarget target;
  };
  const Case cases[] = {
      {"ok", [](TvoxChooseTargetDialog &d) { d.btnOk->click(); }, true, taFile},
      {"other option then ok",
       [](TvoxChooseTargetDialog &d) {
         d.rbtWebService->click();
         d.btnOk->click();
       },
       true, taWebService},
      {"enter", [](TvoxChooseTargetDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }, true, taFile},
      {"cancel",
       [](TvoxChooseTargetDialog &d) {
         // A choice made before cancelling must not come through: Target gives taUnknown, not
         // taSQLServer.
         d.rbtSQLServer->click();
         d.btnCancel->click();
       },
       false, taUnknown},
      {"escape", [](TvoxChooseTargetDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, taUnknown},
      {"double click",
       [](TvoxChooseTargetDialog &d) { QTest::mouseDClick(d.rbtSQLServer, Qt::LeftButton); }, true,
       taSQLServer},
  };
  // A new dialog for each case, so that taFile is checked again at the start.
  for (const Case &c : cases) {
    TvoxChooseTargetDialog dialog(nullptr);
    // Queued before Execute, which does not return until the dialog closes. The action works on
    // the local dialog, not on the one passed in.
    CsWhenModal([&](QDialog &) { c.act(dialog); });
    EXPECT_EQ(dialog.Execute(), c.executed) << c.name;
    EXPECT_EQ(dialog.Target(), c.target) << c.name;
  }
}

TEST(ChooseTargetDialog, TheTextsAreTheCallersOwn)
{
  // The web service text can be set and read back even though that option is not offered here.
  TvoxChooseTargetDialog dialog(nullptr, TTargets(taFile) | taSQLServer);
  dialog.setTitle(QStringLiteral("Choose open source"));
  dialog.setMessage(QStringLiteral("Open it..."));
  dialog.setFileOptionMessage(QStringLiteral("from file"));
  dialog.setSQLServerOptionMessage(QStringLiteral("from SQL server"));
  dialog.setWebServiceOptionMessage(QStringLiteral("from web service"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose open source"));
  EXPECT_EQ(dialog.lblMessage->text(), QStringLiteral("Open it..."));
  EXPECT_EQ(dialog.FileOptionMessage(), QStringLiteral("from file"));
  EXPECT_EQ(dialog.SQLServerOptionMessage(), QStringLiteral("from SQL server"));
  EXPECT_EQ(dialog.WebServiceOptionMessage(), QStringLiteral("from web service"));
}
