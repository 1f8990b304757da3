/*
 * Checks the splash and about window through the global accessor voxAboutForm() and the
 * SplashWindowExists() query. Each test shows the window by the startup or the about entry point,
 * inspects it and lets it close. Window and fade options are shared by the whole process, so the
 * fixture removes a leftover form after each test, and a recorder captures message boxes.
 */
#include "tests/app/EventLoopHelpers.h"

#include "app/voxAboutForm.h"
#include "app/voxAppHelper.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxMessageDialog.h"
#include "project/voxStartupValues.h"
#include "shell/voxSplashLink.h"
#include "shell/voxStartup.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

class StartupSplash : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // A test that failed an ASSERT may leave its form open, and the next test would then find it.
    // The wait ends once the accessor returns null; posted deferred deletes are then delivered
    // explicitly, as ordinary event processing may leave them queued.
    if (TvoxAboutForm *form = voxAboutForm())
      form->CloseImmediate();
    WaitUntil([] { return voxAboutForm() == nullptr; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TvoxMessageDialogRecorder boxes;
};

} // namespace

TEST_F(StartupSplash, ShowsTheVersionBlockAndPleaseWaitWithCloseActionsDisabled)
{
  // Holds for one show only: the check after the show expects the flag to be true again.
  SplashFadeIn() = false;
  ASSERT_TRUE(ShowStartupSplashUnlessSwitchedOff({QStringLiteral("carteva")}));
  TvoxAboutForm *form = voxAboutForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->Locked());
  EXPECT_TRUE(form->DisableCloseActions());
  EXPECT_EQ(form->MessageText(), QStringLiteral("Please wait..."));
  const TvoxFileVersionInfo *info = voxAppHelper().FileVersionInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(form->FileVersionText(), info->FileVersion());
  EXPECT_EQ(form->LegalCopyrightText(), info->LegalCopyright());
  EXPECT_EQ(form->CommentsText(), info->Comments());
  // The shipped options: both fades on, white texts that take the picture's own opacity.
  EXPECT_TRUE(SplashFadeIn());
  EXPECT_TRUE(SplashFadeOut());
  EXPECT_EQ(form->ColorOfTexts(), clWhite);
  EXPECT_FALSE(form->IndependentTextOpacity());
  EXPECT_EQ(form->TextOpacityValue(), 255);
  EXPECT_TRUE(boxes.Records().empty());

  EXPECT_TRUE(SplashWindowExists());
  CloseSplash(true);
  // Fade-out is on, so the window may outlive the CloseSplash call and its end is awaited.
  EXPECT_TRUE(WaitUntil([] { return !SplashWindowExists(); }));
}

TEST_F(StartupSplash, TheNoAboutFormSwitchesSkipIt)
{
  for (const QString &argument : {QStringLiteral("/NAS"), QStringLiteral("-nas"), QStringLiteral("/NoAboutForm"),
                                  QStringLiteral("-NOABOUTFORM")}) {
    SCOPED_TRACE(argument.toStdString());
    // True is also the result when the splash is skipped, so only the window check tells the two
    // cases apart.
    EXPECT_TRUE(ShowStartupSplashUnlessSwitchedOff({QStringLiteral("carteva"), argument}));
    EXPECT_FALSE(SplashWindowExists());
  }
  EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(StartupSplash, AMessageBoxClosesTheSplashFirst)
{
  ASSERT_TRUE(ShowStartupSplashUnlessSwitchedOff({QStringLiteral("carteva")}));
  ASSERT_TRUE(SplashWindowExists());
  voxAppHelper().ShowErrorMessage(QStringLiteral("Something failed."));
  // Checked without waiting: the splash must be gone by the time the message call returns.
  EXPECT_FALSE(SplashWindowExists());
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records()[0].Text, QStringLiteral("Something failed."));
}

TEST_F(StartupSplash, TheAboutWindowIsModalAndClosesWithEscape)
{
  QString message;
  // Starts as true so that the final check fails if the watcher never meets the form.
  bool closeActionsDisabled = true;
  ModalWatcher escape([&](QWidget *modal) {
    auto *form = dynamic_cast<TvoxAboutForm *>(modal);
    if (!form)
      return;
    message = form->MessageText();
    closeActionsDisabled = form->DisableCloseActions();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &press);
  });
  EXPECT_TRUE(ShowAboutWindow());
  EXPECT_EQ(message, QStringLiteral("Press ESC to close..."));
  EXPECT_FALSE(closeActionsDisabled);
  EXPECT_TRUE(WaitUntil([] { return !SplashWindowExists(); }));
}

TEST_F(StartupSplash, NoAboutWindowWhileTheSplashExists)
{
  SplashFadeIn() = false;
  ASSERT_TRUE(ShowStartupSplashUnlessSwitchedOff({QStringLiteral("carteva")}));
  TvoxAboutForm *splash = voxAboutForm();
  EXPECT_FALSE(ShowAboutWindow());
  // The refused request must leave the same form in place, not replace it.
  EXPECT_EQ(voxAboutForm(), splash);
}
