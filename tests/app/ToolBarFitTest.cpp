// Commands in sight: images from the desktop's icon theme or drawn, and a bar that drops its
// captions where they would push commands behind its overflow button.

#include "app/voxThemeImages.h"
#include "app/voxToolBarFit.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

void DrawDiagonalOfFitTest(QPainter &APainter, const QRectF &ABox)
{
  APainter.drawLine(ABox.topLeft(), ABox.bottomRight());
}

// A main window of 1280 pixels with a bar on a row of its own, as the program's tools bar.
struct TFitTestWindow
{
  TFitTestWindow()
  {
    Window.resize(1280, 800);
    Window.addToolBarBreak();
    Bar = Window.addToolBar(QStringLiteral("Tools"));
    Bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    new TvoxToolBarFit(Bar);
    Window.show();
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }
  void AddCommands(int ACount)
  {
    for (int i = 0; i < ACount; ++i) {
      auto *action = new QAction(QStringLiteral("Add layers of projects %1...").arg(i), &Window);
      action->setIcon(voxThemeImage("list-add"));
      Bar->addAction(action);
    }
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }
  bool AllInSight() const
  {
    auto *overflow = Bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (overflow && overflow->isVisible())
      return false;
    for (QAction *action : Bar->actions())
      if (QWidget *button = Bar->widgetForAction(action); !button || !button->isVisible())
        return false;
    return true;
  }

  QMainWindow Window;
  QToolBar *Bar = nullptr;
};

} // namespace

TEST(ThemeImages, TheInstalledThemeGivesNamedImagesAndDrawingsFillTheGaps)
{
  EXPECT_FALSE(voxThemeImage("zoom-in").isNull()) << "the icon theme of scripts/deps.sh is missing";
  EXPECT_TRUE(voxThemeImage("no-such-image-anywhere").isNull());
  const QIcon drawn = voxThemeImage("no-such-image-anywhere", DrawDiagonalOfFitTest);
  ASSERT_FALSE(drawn.isNull());
  const QImage image = drawn.pixmap(24, 24).toImage();
  EXPECT_GT(qAlpha(image.pixel(12, 12)), 0) << "the drawing is on the image";
  EXPECT_EQ(qAlpha(image.pixel(20, 3)), 0) << "around it the image is clear";
}

TEST(ToolBarFit, CaptionsShowWhileTheyFitAndGoWhenTheyWouldHideCommands)
{
  TFitTestWindow window;
  window.AddCommands(3);
  EXPECT_EQ(window.Bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_TRUE(window.AllInSight());

  // Eighteen commands with long captions need far more than 1280 pixels; their images alone fit.
  window.AddCommands(15);
  EXPECT_EQ(window.Bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_TRUE(window.AllInSight());
  for (QAction *action : window.Bar->actions())
    EXPECT_FALSE(action->toolTip().isEmpty());

  // Taken out again (the project window unmerged), the captions come back.
  const QList<QAction *> actions = window.Bar->actions();
  for (qsizetype i = 3; i < actions.size(); ++i)
    window.Bar->removeAction(actions[i]);
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(window.Bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_TRUE(window.AllInSight());
}
