/*
 * Checks the two trees of the project settings form: maps and views with their name lookups, and
 * chapters with their clicks, keyboard moves and column width. Apart from the click test, which
 * opens a project from a copied database, the tests build a small document from text and open it
 * through the fixture. Tree contents are read back as indented outlines, so one list comparison
 * covers both order and nesting. The keyboard move and column tests also compare the document's
 * text before and after, because those changes must stay in the window.
 */
#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxTreeListHelpers.h"

#include <QHeaderView>
#include <QTest>

namespace {

// A(A1, A2), B, C, D: room for every keyboard move.
QString MovesChapters()
{
  const auto leaf = [](const char *name) { return ProjectWindowTestChapter(QString::fromLatin1(name), QString()); };
  return ProjectWindowTestChapter(QStringLiteral("A"), QString(), leaf("A1") + QLatin1Char(',') + leaf("A2")) +
         QLatin1Char(',') + leaf("B") + QLatin1Char(',') + leaf("C") + QLatin1Char(',') + leaf("D");
}

// Lists the chapter names in tree order, a parent before its children, with two spaces for each
// ancestor: A1 under A gives "  A1". It reads the name column and not the caption, because the
// move cases are written in names.
QStringList NameOutline(const TvoxProjectSettingsForm *AProject)
{
  QStringList lines;
  for (QTreeWidgetItemIterator it(AProject->trlChapters); *it; ++it) {
    int level = 0;
    for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
      ++level;
    lines << QString(level * 2, QLatin1Char(' ')) + (*it)->text(TvoxProjectSettingsForm::tlcChaptersName);
  }
  return lines;
}

void ClickChapter(TvoxProjectSettingsForm *AProject, const QString &AName, Qt::KeyboardModifiers AModifiers)
{
  // A fatal assertion leaves only this helper, so the calling test runs on after a missing
  // chapter.
  QTreeWidgetItem *node = AProject->ChapterNode(AName);
  ASSERT_NE(node, nullptr);
  // The rectangle is in viewport coordinates, which is why the click goes to the viewport and not
  // to the tree itself. A row under a collapsed parent has no usable rectangle, so the chapter
  // must be showing.
  const QPoint at = AProject->trlChapters->visualItemRect(node).center();
  QTest::mouseClick(AProject->trlChapters->viewport(), Qt::LeftButton, AModifiers, at);
}

} // namespace

class ProjectWindowChapters : public ProjectWindowTest
{
protected:
  TvoxProjectSettingsForm *OpenDocument(const QString &AChapters, const QString &AMaps)
  {
    SetProject(QStringLiteral("P"), QStringLiteral("P"), ProjectWindowTestDocument(AChapters, AMaps));
    // The pointer starts as null and the callers check it before use. The check below is not a
    // fatal one, since those cannot stand in a function that returns a value.
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("P"), project), 6);
    return project;
  }
};

// Views stand in document order although each is put first; names resolve to the first node
// of that exact name in tree order, map or view.
TEST_F(ProjectWindowChapters, MapsAndViewsResolveInTreeOrder)
{
  // The names collide in three ways: V is a view of both M1 and M2, X is a view of M1 and also a
  // map, and M1 and m1 differ only in case.
  TvoxProjectSettingsForm *project = OpenDocument(
      ProjectWindowTestChapter(QStringLiteral("C"), QStringLiteral("V")),
      ProjectWindowTestMap(QStringLiteral("M1"), {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("V"),
                                                  QStringLiteral("X")}) +
          QLatin1Char(',') + ProjectWindowTestMap(QStringLiteral("M2"), {QStringLiteral("V")}) + QLatin1Char(',') +
          ProjectWindowTestMap(QStringLiteral("X")) + QLatin1Char(',') + ProjectWindowTestMap(QStringLiteral("m1")));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(TreeOutline(project->FMapsAndViews, 0),
            (QStringList{"M1", "  B", "  A", "  V", "  X", "M2", "  V", "X", "m1"}));
  QTreeWidgetItem *m1 = project->FMapsAndViews->topLevelItem(0);
  const struct { const char *Name; QTreeWidgetItem *Node; } lookups[] = {
      {"V", m1->child(2)},        // the first "V", though M2 has one too
      {"X", m1->child(3)},        // the view before the map of that name
      {"m1", project->FMapsAndViews->topLevelItem(3)},  // names compare exactly
      {"M3", nullptr},
      {"", nullptr},
  };
  for (const auto &l : lookups)
    EXPECT_EQ(project->MapOrViewNode(QString::fromLatin1(l.Name)), l.Node) << l.Name;
  // A view's name leads to the map that holds its first match, so V gives M1 and not M2.
  EXPECT_EQ(project->MapNodeByViewName(QStringLiteral("V")), m1);
  EXPECT_EQ(project->MapName(m1->child(0)), QStringLiteral("M1"));
  EXPECT_EQ(project->ViewName(m1), QString());

  // One stored name serves for a map or a view. V resolves to the view in M1, and the active map's
  // name follows from that view's place in the tree.
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("V"));
  EXPECT_EQ(project->ActiveViewNode(), m1->child(2));
  EXPECT_EQ(project->ActiveMapName(), QStringLiteral("M1"));
  EXPECT_EQ(project->ActiveViewName(), QStringLiteral("V"));
}

// Chapters whose link names nothing, and names differing only in case, still fill the tree: the
// document matches names ignoring case, so the second reads the first one's caption and chapters.
TEST_F(ProjectWindowChapters, ChaptersKeepTheirNamesCaptionsAndOrder)
{
  TvoxProjectSettingsForm *project =
      OpenDocument(ProjectWindowTestChapter(QStringLiteral("One"), QStringLiteral("nowhere"),
                                            ProjectWindowTestChapter(QStringLiteral("Sub"), QString())) +
                       QLatin1Char(',') + ProjectWindowTestChapter(QStringLiteral("one"), QString()),
                   QString());
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(TreeOutline(project->trlChapters, TvoxProjectSettingsForm::tlcChaptersCaption),
            (QStringList{"One caption", "  Sub caption", "One caption", "  Sub caption"}));
  // The node lookup compares names exactly, unlike the document, so "one" is the second top-level
  // node although it shows the first one's caption.
  EXPECT_EQ(project->ChapterNode(QStringLiteral("one")), project->trlChapters->topLevelItem(1));
  // Sub stands under both chapters. The lookup takes the first in tree order, whose parent is One.
  EXPECT_EQ(TvoxProjectSettingsForm::ChapterParentNames(project->ChapterNode(QStringLiteral("Sub"))),
            QStringList{QStringLiteral("One")});
  // The test has chosen no chapter, so the first one is active after opening. Its link is kept as
  // written, although no map or view has that name.
  EXPECT_EQ(project->TemporaryClientSettingsActiveChapterName(), QStringLiteral("One"));
  EXPECT_EQ(project->TemporaryClientSettingsActiveMapOrViewName(), QStringLiteral("nowhere"));
}

// A plain click activates a chapter and its link; Ctrl-click on the focused, selected chapter
// removes it from the selection and leaves no active chapter.
TEST_F(ProjectWindowChapters, ClicksActivateAndCtrlClickDeselects)
{
  // QFile::copy does not overwrite an existing file, so an earlier database has to go first.
  QFile::remove(DatabaseFile);
  ASSERT_TRUE(QFile::copy(QStringLiteral(CARTEVA_BIN_DIR "/carteva.db"), DatabaseFile));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("World"), project, QStringLiteral("World")), 6);
  QStringList activated;
  project->OnActivateMapOrView = [&activated](const QString &name) { activated << name; };

  ClickChapter(project, QStringLiteral("South America"), Qt::NoModifier);
  Settle();
  EXPECT_EQ(project->TemporaryClientSettingsActiveChapterName(), QStringLiteral("South America"));
  EXPECT_EQ(activated, QStringList{QStringLiteral("South America")});

  ClickChapter(project, QStringLiteral("South America"), Qt::ControlModifier);
  Settle();
  EXPECT_FALSE(project->ChapterNode(QStringLiteral("South America"))->isSelected());
  EXPECT_TRUE(project->TemporaryClientSettingsActiveChapterName().isEmpty());
  // Losing the active chapter is reported too, as an empty name, so the list grows to two entries.
  EXPECT_EQ(activated, (QStringList{QStringLiteral("South America"), QString()}));

  ClickChapter(project, QStringLiteral("Europe"), Qt::NoModifier);
  Settle();
  EXPECT_EQ(project->TemporaryClientSettingsActiveChapterName(), QStringLiteral("Europe"));
  EXPECT_EQ(activated.last(), QStringLiteral("Europe"));
  // A burst of focus and selection changes is handled once.
  project->trlChaptersFocusedNodeChanged();
  // Europe is still focused and selected, so these calls bring nothing new to activate. The list
  // stays at three entries: South America, the empty name and Europe.
  project->trlChaptersSelectionChanged();
  project->trlChaptersFocusedNodeChanged();
  Settle();
  EXPECT_EQ(activated.size(), 3);
}

// Alt+Up and Alt+Down move the selected chapters in the tree only (nothing reaches the document).
TEST_F(ProjectWindowChapters, AltUpAndDownMoveChaptersAmongTheirNeighbours)
{
  TvoxProjectSettingsForm *project = OpenDocument(MovesChapters(), QString());
  ASSERT_NE(project, nullptr);
  const QString documentBefore = project->ProjectFile()->Text();
  // Up puts a chapter into its previous sibling as the last child: B goes behind A2 under A. Down
  // puts it into the next sibling. Without such a sibling a child moves out to its parent's level,
  // before the parent for Up (A1 before A) and after it for Down (A2 after A), while a top-level
  // chapter stays. Several selected chapters keep their order, so C and D both end under B.
  const struct { const char *Name; QStringList Selected; Qt::Key Key; QStringList Outline; } cases[] = {
      {"Up on the first top-level chapter", {"A"}, Qt::Key_Up, {"A", "  A1", "  A2", "B", "C", "D"}},
      {"Up on a first child", {"A1"}, Qt::Key_Up, {"A1", "A", "  A2", "B", "C", "D"}},
      {"Down on a last child", {"A2"}, Qt::Key_Down, {"A", "  A1", "A2", "B", "C", "D"}},
      {"Up into the previous sibling", {"B"}, Qt::Key_Up, {"A", "  A1", "  A2", "  B", "C", "D"}},
      {"Down into the next sibling", {"B"}, Qt::Key_Down, {"A", "  A1", "  A2", "C", "  B", "D"}},
      {"Down on the last top-level chapter", {"D"}, Qt::Key_Down, {"A", "  A1", "  A2", "B", "C", "D"}},
      {"two chapters into the previous sibling", {"C", "D"}, Qt::Key_Up, {"A", "  A1", "  A2", "B", "  C", "  D"}},
      {"the target among the selected stays", {"A1", "A"}, Qt::Key_Up, {"A1", "A", "  A2", "B", "C", "D"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Refilling from the unchanged document undoes the previous case's move, so each case starts
    // from the same outline. Nodes are therefore looked up by name again.
    project->FillTrees();
    QTreeWidget *tree = project->trlChapters;
    tree->clearSelection();
    // NoUpdate moves the focus without touching the selection, which the loop below builds by
    // itself. The first name of a case is the focused chapter.
    tree->setCurrentItem(project->ChapterNode(c.Selected.first()), 0, QItemSelectionModel::NoUpdate);
    for (const QString &name : c.Selected)
      project->ChapterNode(name)->setSelected(true);
    QTest::keyClick(tree, c.Key, Qt::AltModifier);
    EXPECT_EQ(NameOutline(project), c.Outline);
    // The focus and the selection must travel with the moved chapters, so that a repeated key
    // press goes on moving the same ones.
    EXPECT_EQ(tree->currentItem(), project->ChapterNode(c.Selected.first()));
    for (const QString &name : c.Selected)
      EXPECT_TRUE(project->ChapterNode(name)->isSelected()) << name.toStdString();
  }
  EXPECT_EQ(project->ProjectFile()->Text(), documentBefore);
  EXPECT_FALSE(project->ProjectModified());
}

// Nodes from different levels are gathered as neighbours, ordered by their places before the move
// and not by their order in the list. B, D and A1 are passed in, and A1, B, D come out at the top
// level behind C, so A1 leaves its parent A.
TEST_F(ProjectWindowChapters, ReorderedNodesEndNextToEachOtherInTheirFormerOrder)
{
  TvoxProjectSettingsForm *project = OpenDocument(MovesChapters(), QString());
  ASSERT_NE(project, nullptr);
  QList<QTreeWidgetItem *> nodes;
  for (const char *name : {"B", "D", "A1"}) {
    QTreeWidgetItem *node = project->ChapterNode(QString::fromLatin1(name));
    // The index is stored while nothing has moved yet, so it records the former order.
    node->setData(0, Qt::UserRole + 2, TvoxProjectSettingsForm::AbsoluteIndex(node));
    nodes << node;
  }
  TvoxProjectSettingsForm::ReorderMovedNodes(nodes);
  EXPECT_EQ(NameOutline(project), (QStringList{"A", "  A2", "C", "A1", "B", "D"}));
}

// The caption column is as wide as the client area less twice the border, through resizes; the
// column settings apply without touching the document.
TEST_F(ProjectWindowChapters, TheCaptionColumnFollowsTheTreeWidth)
{
  TvoxProjectSettingsForm *project = OpenDocument(MovesChapters(), QString());
  ASSERT_NE(project, nullptr);
  QTreeWidget *tree = project->trlChapters;
  // The widths go down and then up, so the column has to shrink as well as grow.
  for (int width : {300, 180, 420}) {
    MainForm->resize(width * 2, 500);
    tree->resize(width, tree->height());
    Settle();
    // The expected width comes from the viewport as it really is after the layout, not from the
    // requested width, so the check holds even if the layout adjusts the tree's size.
    EXPECT_EQ(tree->columnWidth(TvoxProjectSettingsForm::tlcChaptersCaption),
              tree->viewport()->width() - 2 * tree->frameWidth())
        << width;
  }
  const QString before = project->ProjectFile()->Text();
  project->SetTemporaryClientSettingsChaptersCaptionColumnWidth(77);
  EXPECT_EQ(project->TemporaryClientSettingsChaptersCaptionColumnWidth(), 77);
  project->SetTemporaryClientSettingsChaptersCaptionColumnPositionColIndex(1);
  EXPECT_EQ(project->TemporaryClientSettingsChaptersCaptionColumnPositionColIndex(), 1);
  EXPECT_EQ(project->ProjectFile()->Text(), before);
}
