// What a scripted run asks the program: where a row, a command's button or a tab is on the screen,
// and which row holds the focus; and the file exchange through which it asks.

#include "app/voxScenarioLocator.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Showing or changing a window posts events for layout and focus that may post more in turn, so a
// single pass could leave positions stale.
void SettleEvents()
{
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
}

// An answer of "120 45" splits into two parts and becomes the screen point (120, 45); "none" gives
// one part, which fails the expectation and returns (0, 0).
QPoint PlaceOf(const QString &answer)
{
  const QStringList parts = answer.split(QLatin1Char(' '));
  EXPECT_EQ(parts.size(), 2) << answer.toStdString();
  return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

// A window with a tree of chapters, a bar's image-only command and two tabs.
struct TLocatorWindow
{
  // Builds and shows the window at once, since the places to compare exist only after layout.
  // World is top row 0 with Europe under it and Countries is top row 1; the tests address the rows
  // by these indexes.
  TLocatorWindow()
  {
    Window.setWindowTitle(QStringLiteral("Chapters"));
    auto *layout = new QVBoxLayout(&Window);
    Tree = new QTreeWidget;
    Tree->setHeaderHidden(true);
    auto *world = new QTreeWidgetItem(Tree, {QStringLiteral("World")});
    new QTreeWidgetItem(world, {QStringLiteral("Europe")});
    auto *checked = new QTreeWidgetItem(Tree, {QStringLiteral("Countries")});
    checked->setFlags(checked->flags() | Qt::ItemIsUserCheckable);
    checked->setCheckState(0, Qt::Checked);
    Tree->expandAll();
    layout->addWidget(Tree);
    // The ampersand marks the access key and the question leaves it out. The button shows only its
    // image, so the match has to come from the command's text.
    Command = new QAction(QStringLiteral("&Select/Info Mode"), &Window);
    Button = new QToolButton;
    Button->setDefaultAction(Command);
    Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(Button);
    Tabs = new QTabBar;
    Tabs->addTab(QStringLiteral("General"));
    Tabs->addTab(QStringLiteral("Fill"));
    layout->addWidget(Tabs);
    Choice = new QRadioButton(QStringLiteral("Projected system:"));
    layout->addWidget(Choice);
    Window.resize(400, 400);
    Window.show();
    SettleEvents();
  }
  QWidget Window;
  QTreeWidget *Tree = nullptr;
  QAction *Command = nullptr;
  QToolButton *Button = nullptr;
  QTabBar *Tabs = nullptr;
  QRadioButton *Choice = nullptr;
};

TEST(ScenarioLocator, AnswersThePlaceOfEachKindOfThingByItsText)
{
  TLocatorWindow window;
  const QTreeWidgetItem *europe = window.Tree->topLevelItem(0)->child(0);
  const struct
  {
    const char *Text;
    const QWidget *Widget;
    // In the widget's own coordinates; for rows these are the viewport's, because visualItemRect
    // counts from there.
    QRect Rect;
  } cases[] = {
      {"World", window.Tree->viewport(), window.Tree->visualItemRect(window.Tree->topLevelItem(0))},
      {"Europe", window.Tree->viewport(), window.Tree->visualItemRect(europe)},
      {"Select/Info Mode", window.Button, window.Button->rect()},
      {"Fill", window.Tabs, window.Tabs->tabRect(1)},
      // On its mark or text, not in the empty width the layout gave it.
      {"Projected system:", window.Choice,
       QRect(QPoint(0, 0), window.Choice->sizeHint().boundedTo(window.Choice->size()))},
  };
  for (const auto &item : cases) {
    const QPoint place = PlaceOf(voxAnswerScenarioQuestion(QStringLiteral("find ") + QLatin1String(item.Text)));
    // Moves the rectangle to the screen by its top-left corner. Any point inside it passes, so the
    // test does not fix where in the thing the answer lies.
    const QRect onScreen(item.Widget->mapToGlobal(item.Rect.topLeft()), item.Rect.size());
    EXPECT_TRUE(onScreen.contains(place)) << item.Text;
  }
}

TEST(ScenarioLocator, AnswersNoneForWhatIsNotShown)
{
  TLocatorWindow window;
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("find South America")), QStringLiteral("none"));
  // Collapsing keeps Europe in the tree but takes its row out of sight, and that alone must turn
  // the answer into none.
  window.Tree->collapseAll();
  SettleEvents();
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("find Europe")), QStringLiteral("none"));
  // World itself is still shown, so none comes from the verb here: its row has no check box, and
  // press finds no place for it either.
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("check World")), QStringLiteral("none"));
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("press World")), QStringLiteral("none"));
}

TEST(ScenarioLocator, TheCheckBoxLiesInsideItsRowLeftOfItsMiddle)
{
  TLocatorWindow window;
  const QTreeWidgetItem *countries = window.Tree->topLevelItem(1);
  const QRect row = window.Tree->visualItemRect(countries);
  const QPoint box = PlaceOf(voxAnswerScenarioQuestion(QStringLiteral("check Countries")));
  const QRect onScreen(window.Tree->viewport()->mapToGlobal(row.topLeft()), row.size());
  EXPECT_TRUE(onScreen.contains(box));
  // Lying in the row is not enough, as a place on the row's text would pass too; the box must also
  // be left of the centre.
  EXPECT_LT(box.x(), onScreen.center().x());
}

TEST(ScenarioLocator, TellsTheFocusedRowAndTheActiveTitle)
{
  TLocatorWindow window;
  // The answers depend on the active window and the focused widget, so both are set and the events
  // settled before asking.
  window.Window.activateWindow();
  window.Tree->setFocus();
  window.Tree->setCurrentItem(window.Tree->topLevelItem(1));
  SettleEvents();
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("current")), QStringLiteral("Countries"));
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("title")), QStringLiteral("Chapters"));
}

// In a grid the current cell tells: a search in the names' column answers the name, not the
// row's first column; a current cell without text answers the row's first text.
TEST(ScenarioLocator, TellsTheCurrentCellOfAGrid)
{
  QTableWidget grid(2, 3);
  const char *const rows[2][3] = {{"NO", "Norway", ""}, {"BR", "Brazil", ""}};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      grid.setItem(row, column, new QTableWidgetItem(QLatin1String(rows[row][column])));
  grid.show();
  grid.activateWindow();
  grid.setFocus();
  SettleEvents();
  grid.setCurrentCell(1, 1);
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("current")), QStringLiteral("Brazil"));
  // Row 0 holds NO, Norway and an empty text. Column 2 has nothing to tell, so the answer falls
  // back to NO.
  grid.setCurrentCell(0, 2);
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("current")), QStringLiteral("NO"));
}

TEST(ScenarioLocator, AnswersAQuestionFileWithAnAnswerFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  qputenv("CARTEVA_SCENARIO_FOLDER", QFile::encodeName(folder.path()));
  TLocatorWindow window;
  voxServeScenarioQuestions(&window.Window);
  // The folder is taken from the environment during the call above, so the variable can go at
  // once; left set, it would reach later tests in this process.
  qunsetenv("CARTEVA_SCENARIO_FOLDER");
  QFile question(QDir(folder.path()).filePath(QStringLiteral("question")));
  ASSERT_TRUE(question.open(QIODevice::WriteOnly));
  question.write("find South America\n");
  question.close();
  QFile answer(QDir(folder.path()).filePath(QStringLiteral("answer")));
  QElapsedTimer clock;
  clock.start();
  // The question is answered from the event loop, so the test turns the loop itself until the
  // answer file appears, and gives up after five seconds.
  while (!answer.exists() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
  EXPECT_EQ(answer.readAll(), QByteArray("none\n"));
  // A handled question is gone by the time its answer can be read.
  EXPECT_FALSE(question.exists());
}

} // namespace
