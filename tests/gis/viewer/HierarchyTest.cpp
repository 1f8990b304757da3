/*
 * Exercises the tree of named groups that a viewer keeps over its layers: building it in code,
 * writing it as text, reading it back, moving and deleting parts, and the limit on nesting. The
 * tests share a viewer filled with simple layers and a helper that flattens a tree into one
 * string, so a whole structure is compared at once. Groups refer to layers the viewer owns, so
 * layers must be in the viewer before a group or a parsed line can name them. The manager also
 * keeps group layers beside the tree, which GetGroups creates and which outlive the groups they
 * were made for until the tree is cleared.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/viewer/GisHierarchy.h"
#include "gis/viewer/GisLayerGroup.h"

namespace {

// A viewer holding persistent layers of the given names (and non-persistent ones of the second).
class THierarchyTestViewer : public TTestViewer
{
public:
  explicit THierarchyTestViewer(const QStringList &_persistent, const QStringList &_transient = {})
  {
    for (const QString &name : _persistent)
      addHierarchyTestLayer(name, true);
    for (const QString &name : _transient)
      addHierarchyTestLayer(name, false);
  }

  // The viewer keeps ownership; tests pass the pointer on to groups.
  TGIS_LayerAbstract *layer(const char *_name) const { return Get(QString::fromUtf8(_name)); }

private:
  void addHierarchyTestLayer(const QString &_name, bool _persistent)
  {
    auto layer = std::make_unique<TTestLayer>(_name, GisMakeExtent(0, 0, 1, 1));
    // The subtype is set before the layer is handed over, as the local pointer is empty
    // afterwards.
    layer->SetSubTypes(_persistent ? TGIS_LayerSubTypeSet(gisLayerSubTypePersistent) : TGIS_LayerSubTypeSet());
    Add(std::move(layer));
  }
};

// The tree as text: "name[layers](children)" depth first.
QString hierarchyTreeText(const TGIS_HierarchyGroup &_group)
{
  QStringList layers;
  for (int32_t i = 0; i < _group.LayersCount(); ++i)
    layers << _group.GetLayer(i)->Name();
  // The brackets are written even without layers, so an empty group shows as "E[]", while
  // parentheses appear only when there are children.
  QString text = _group.Name() + QLatin1Char('[') + layers.join(QLatin1Char(',')) + QLatin1Char(']');
  if (_group.GroupsCount() > 0) {
    QStringList children;
    for (int32_t i = 0; i < _group.GroupsCount(); ++i)
      children << hierarchyTreeText(*_group.GetGroup(i));
    text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return text;
}

// Joins the top-level groups with spaces; an empty tree gives an empty string.
QString hierarchyTreeText(const TGIS_HierarchyManager &_manager)
{
  QStringList groups;
  for (int32_t i = 0; i < _manager.GroupsCount(); ++i)
    groups << hierarchyTreeText(*_manager.GetGroup(i));
  return groups.join(QLatin1Char(' '));
}

// The text form of A[roads,rivers](B[towns] C[](D[])) E[]. C has no line of its own because it
// holds no layers and the path A\C\D already implies it; E is empty too, but nothing else would
// mention it.
const QString exampleHierarchyText = QStringLiteral(
    "Index1=A=roads;rivers\r\nIndex2=A\\B=towns\r\nIndex3=A\\C\\D=\r\nIndex4=E=\r\n");

} // namespace

TEST(GisHierarchy, ExampleTreeWritesAndReadsBack)
{
  THierarchyTestViewer viewer({QStringLiteral("roads"), QStringLiteral("rivers"), QStringLiteral("towns")});
  TGIS_HierarchyManager &tree = *viewer.Hierarchy();
  TGIS_HierarchyGroup *a = tree.CreateGroup(QStringLiteral("A"));
  a->AddLayer(viewer.layer("roads"));
  a->AddLayer(viewer.layer("rivers"));
  a->CreateGroup(QStringLiteral("B"))->AddLayer(viewer.layer("towns"));
  a->CreateGroup(QStringLiteral("C"))->CreateGroup(QStringLiteral("D"));
  tree.CreateGroup(QStringLiteral("E"));
  EXPECT_EQ(tree.GetHierarchy(), exampleHierarchyText);
  // Here every group gets a section, numbered depth first, so C appears although it has no line in
  // the hierarchy text.
  EXPECT_EQ(tree.GetGroups(), QStringLiteral("[VarovEDE Group1]\r\nName=A\r\n[VarovEDE Group2]\r\nName=B\r\n"
                                             "[VarovEDE Group3]\r\nName=C\r\n[VarovEDE Group4]\r\nName=D\r\n"
                                             "[VarovEDE Group5]\r\nName=E\r\n"));

  // Taken before the tree is cleared, to compare with the one rebuilt from text.
  const QString written = hierarchyTreeText(tree);
  EXPECT_EQ(written, QStringLiteral("A[roads,rivers](B[towns] C[](D[])) E[]"));
  tree.ClearGroups();
  tree.ParseHierarchy(exampleHierarchyText);
  EXPECT_EQ(hierarchyTreeText(tree), written);
  EXPECT_EQ(tree.GetHierarchy(), exampleHierarchyText);
}

TEST(GisHierarchy, EmptyTreeWritesNothing)
{
  THierarchyTestViewer viewer({});
  EXPECT_EQ(viewer.Hierarchy()->GetHierarchy(), QString());
  EXPECT_EQ(viewer.Hierarchy()->GetGroups(), QString());
}

TEST(GisHierarchy, ReadingOddLines)
{
  struct TCase
  {
    QStringList lines;
    const char *tree;
  };
  // Keys are expected to count up with the lines, starting at Index1. An ignored line still uses
  // up its number, which is why the third case goes on with INDEX2. That case also shows that
  // blanks around names and a trailing semicolon do no harm.
  const TCase cases[] = {
      // A gap in the numbering: the line is read whole, its key becoming the first path element.
      {{QStringLiteral("Index1=A=roads"), QStringLiteral("Index3=C=towns")}, "A[roads] Index3[]"},
      // Empty path elements are skipped; a path ending in "\" adds no layers.
      {{QStringLiteral("Index1=A\\\\B=roads"), QStringLiteral("Index2=C\\=towns")}, "A[](B[roads]) C[]"},
      // No "=": ignored; names that match no layer are skipped; case of the key does not matter.
      {{QStringLiteral("Index1 nothing"), QStringLiteral("INDEX2=A = ghost;towns;")}, "A[towns]"},
      // A path starting with a group named elsewhere continues under that group.
      {{QStringLiteral("Index1=A\\B=roads"), QStringLiteral("Index2=B\\C=towns")}, "A[](B[roads](C[towns]))"},
      // A double-quoted element may hold the separator.
      {{QStringLiteral("Index1=\"x\\y\"\\z=roads")}, "x\\y[](z[roads])"},
  };
  THierarchyTestViewer viewer({QStringLiteral("roads"), QStringLiteral("towns")});
  for (const TCase &c : cases) {
    // Clearing first keeps the groups of one case out of the next.
    viewer.Hierarchy()->ClearGroups();
    viewer.Hierarchy()->ParseHierarchy(c.lines);
    EXPECT_EQ(hierarchyTreeText(*viewer.Hierarchy()), QString::fromUtf8(c.tree)) << c.lines.join(u'|').toStdString();
  }
}

TEST(GisHierarchy, DeletedGroupKeepsItsSectionUntilCleared)
{
  THierarchyTestViewer viewer({});
  TGIS_HierarchyManager &tree = *viewer.Hierarchy();
  tree.CreateGroup(QStringLiteral("A"))->CreateGroup(QStringLiteral("B"));
  // Called for its side effect: it creates the group layers for A and B, so B already has one when
  // its group is deleted.
  tree.GetGroups();
  // The manager finds B by name although it is nested under A.
  tree.DeleteGroup(QStringLiteral("B"));
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("A[]"));
  EXPECT_EQ(tree.GetGroups(), QStringLiteral("[VarovEDE Group1]\r\nName=A\r\n[VarovEDE Group2]\r\nName=B\r\n"));
  tree.ClearGroups();
  // Clearing drops the group layers together with the groups, so no section is left.
  EXPECT_EQ(tree.GetGroups(), QString());
  EXPECT_TRUE(tree.Layers().empty());
}

TEST(GisHierarchy, OtherGroupTakesOnlyUngroupedPersistentLayers)
{
  THierarchyTestViewer viewer({QStringLiteral("roads"), QStringLiteral("rivers")}, {QStringLiteral("scratch")});
  TGIS_HierarchyManager &tree = *viewer.Hierarchy();
  tree.AddOtherLayers();
  // "scratch" is ungrouped as well but not persistent, so it is left out.
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("Other[roads,rivers]"));

  tree.ClearGroups();
  tree.CreateGroup(QStringLiteral("Transport"))->AddLayer(viewer.layer("roads"));
  tree.CreateGroup(QStringLiteral("Water"))->AddLayer(viewer.layer("rivers"));
  tree.AddOtherLayers();
  // With both persistent layers already grouped there is nothing to collect, and no "Other" group
  // appears.
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("Transport[roads] Water[rivers]"));
}

TEST(GisHierarchy, ModificationMarksAndLayerRemoval)
{
  THierarchyTestViewer viewer({QStringLiteral("roads")}, {QStringLiteral("scratch")});
  TGIS_HierarchyManager &tree = *viewer.Hierarchy();
  TGIS_HierarchyGroup *group = tree.CreateGroup(QStringLiteral("G"));
  group->AddLayer(viewer.layer("roads"));
  // The same layer is added twice on purpose, so that the deletion at the end has two occurrences
  // to remove.
  group->AddLayer(viewer.layer("roads"));
  EXPECT_TRUE(tree.IsModified());
  EXPECT_TRUE(group->IsModified());
  tree.SetIsModified(false);
  // Resetting the mark on the tree resets it on its groups too.
  EXPECT_FALSE(group->IsModified());

  // A layer that is not persistent marks neither the tree nor the viewer; the group it joins is.
  viewer.SetIsModified(false);
  // The layer is given to the manager rather than to a group and ends up in G, the only group
  // there is.
  tree.AddLayer(viewer.layer("scratch"));
  EXPECT_FALSE(viewer.IsModified());
  EXPECT_FALSE(tree.IsModified());
  EXPECT_TRUE(group->IsModified());

  // Deleting a layer from the viewer takes every occurrence out of the tree.
  viewer.Delete(QStringLiteral("roads"));
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("G[scratch]"));
}

TEST(GisHierarchy, MovingGroupsAndLayers)
{
  THierarchyTestViewer viewer({QStringLiteral("roads")});
  TGIS_HierarchyManager &tree = *viewer.Hierarchy();
  tree.CreateGroup(QStringLiteral("A"))->AddLayer(viewer.layer("roads"));
  tree.CreateGroup(QStringLiteral("B"));
  tree.CreateGroup(QStringLiteral("C"));
  // C leaves the top level and becomes a child of A.
  tree.MoveGroup(QStringLiteral("C"), QStringLiteral("A"));
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("A[roads](C[]) B[]"));
  // Into its own subtree: nothing happens.
  tree.MoveGroup(QStringLiteral("A"), QStringLiteral("C"));
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("A[roads](C[]) B[]"));
  // No target: back to the top level at the index.
  tree.MoveGroupEx(QStringLiteral("C"), QStringLiteral("none"), 0);
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("C[] A[roads] B[]"));
  // The arguments are the source group, the target group and the layer to move.
  tree.MoveLayer(QStringLiteral("A"), QStringLiteral("B"), viewer.layer("roads"));
  EXPECT_EQ(hierarchyTreeText(tree), QStringLiteral("C[] A[] B[roads]"));
}

namespace {

// "Index<line>=<first>\\G\\G...", the path levels deep.
QString nestedHierarchyLine(int32_t _line, const QString &_first, int32_t _levels)
{
  QString path = _first;
  for (int32_t level = 1; level < _levels; ++level)
    path += QStringLiteral("\\G") + QString::number(level);
  return QStringLiteral("Index") + QString::number(_line) + QLatin1Char('=') + path + QLatin1Char('=');
}

// Follows only the first child at each level, which is enough for the chains built here; a deeper
// branch under a later child would not be seen.
int32_t deepestLevel(const TGIS_HierarchyManager &_tree)
{
  int32_t deepest = 0;
  for (int32_t i = 0; i < _tree.GroupsCount(); ++i) {
    int32_t level = 1;
    for (const TGIS_HierarchyGroup *group = _tree.GetGroup(i); group->GroupsCount() > 0; group = group->GetGroup(0))
      ++level;
    deepest = std::max(deepest, level);
  }
  return deepest;
}

} // namespace

// A project's hierarchy may nest groups as deep as the limit and no deeper: a deeper path, written
// in one line or continued by a later line, is refused naming the line.
TEST(GisHierarchy, PathsNestingBeyondTheLimitAreRefused)
{
  struct TCase
  {
    QStringList lines;
    int32_t refusedLine;  // 0: read
  };
  const TCase cases[] = {
      {{nestedHierarchyLine(1, QStringLiteral("Group1"), GisMaxHierarchyDepth)}, 0},
      {{nestedHierarchyLine(1, QStringLiteral("Group1"), GisMaxHierarchyDepth + 1)}, 1},
      {{nestedHierarchyLine(1, QStringLiteral("Group1"), 20000)}, 1},
      {{nestedHierarchyLine(1, QStringLiteral("Group1"), GisMaxHierarchyDepth),
        QStringLiteral("Index2=G%1\\X=").arg(GisMaxHierarchyDepth - 1)},
       2},
  };
  THierarchyTestViewer viewer({});
  for (const TCase &c : cases) {
    // Cut to 80 characters, as the path with 20000 levels would flood the output.
    SCOPED_TRACE(c.lines.join(u'|').left(80).toStdString());
    viewer.Hierarchy()->ClearGroups();
    try {
      viewer.Hierarchy()->ParseHierarchy(c.lines);
      // Reached only when nothing was thrown, so the case must be one that is meant to be read.
      EXPECT_EQ(c.refusedLine, 0);
    } catch (const EGIS_Exception &e) {
      // The exception carries the number of the refused line.
      EXPECT_EQ(e.RefCode, c.refusedLine);
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0090 File structure error in file"))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("nests deeper than %1 levels").arg(GisMaxHierarchyDepth))) << e.Message().toStdString();
    }
    // Holds for refused cases too: the levels up to the limit have been created by the time the
    // line is refused, and they stay in the tree.
    EXPECT_EQ(deepestLevel(*viewer.Hierarchy()), GisMaxHierarchyDepth);
  }
}

TEST(GisHierarchy, MovingAGroupBeyondTheDepthLimitDoesNothing)
{
  THierarchyTestViewer viewer({});
  TGIS_HierarchyManager &tree = *viewer.Hierarchy();
  // The chain is one level short of the limit and ends in G(limit - 2), so there is room for
  // exactly one more level below it.
  tree.ParseHierarchy(QStringList{nestedHierarchyLine(1, QStringLiteral("Deep"), GisMaxHierarchyDepth - 1),
                                  QStringLiteral("Index2=Pair\\Inner=")});
  // Pair brings Inner along and would need two levels, so it stays where it was, second at the
  // top.
  tree.MoveGroup(QStringLiteral("Pair"), QStringLiteral("G%1").arg(GisMaxHierarchyDepth - 2));
  EXPECT_EQ(tree.GetGroup(1)->Name(), QStringLiteral("Pair"));
  // Inner alone needs one level and fits, bringing the tree exactly to the limit.
  tree.MoveGroup(QStringLiteral("Inner"), QStringLiteral("G%1").arg(GisMaxHierarchyDepth - 2));
  EXPECT_EQ(deepestLevel(tree), GisMaxHierarchyDepth);
  EXPECT_EQ(tree.FindGroup(QStringLiteral("Inner"))->Parent()->Name(), QStringLiteral("G%1").arg(GisMaxHierarchyDepth - 2));
}

// A tree built deeper in code than any file may ask for still goes without nesting its destructors.
TEST(GisHierarchy, AVeryDeepTreeIsFreedWithoutNesting)
{
  THierarchyTestViewer viewer({});
  TGIS_HierarchyGroup *group = viewer.Hierarchy()->CreateGroup(QStringLiteral("Top"));
  // CreateGroup is not held to the limit that applies to parsed paths. At this depth, one nested
  // destructor call per level would be likely to exhaust the stack.
  for (int32_t level = 0; level < 300000; ++level)
    group = group->CreateGroup(QStringLiteral("G"));
  viewer.Hierarchy()->DeleteGroup(QStringLiteral("Top"));
  EXPECT_EQ(viewer.Hierarchy()->GroupsCount(), 0);
  // The first tree was freed through DeleteGroup; this one is left standing, so that it is freed
  // when the viewer goes out of scope.
  group = viewer.Hierarchy()->CreateGroup(QStringLiteral("Again"));
  for (int32_t level = 0; level < 300000; ++level)
    group = group->CreateGroup(QStringLiteral("G"));
}

// Group layers added from outside stand beside those GetGroups makes; GetGroups finds them by name,
// and removing one frees only its first occurrence.
TEST(GisHierarchy, GroupLayersAddedAndRemovedFromOutside)
{
  THierarchyTestViewer viewer({});
  TGIS_HierarchyManager &tree = *viewer.Hierarchy();
  tree.CreateGroup(QStringLiteral("A"));
  tree.CreateGroup(QStringLiteral("B"));
  auto made = std::make_unique<TGIS_LayerGroup>();
  made->SetName(QStringLiteral("A"));
  // The manager takes ownership and returns the same object, so the pointer can be used for the
  // checks below.
  TGIS_LayerGroup *a = tree.AddGroupLayer(std::move(made));
  // Null is handed back as null and adds nothing, as the size check that follows shows.
  EXPECT_EQ(tree.AddGroupLayer(nullptr), nullptr);
  ASSERT_EQ(tree.Layers().size(), 1u);
  EXPECT_EQ(tree.Layers()[0].get(), a);
  // Group A finds the layer added above by its name, so only B needs a new one, which goes to the
  // end of the list.
  EXPECT_EQ(tree.GetGroups(), QStringLiteral("[VarovEDE Group1]\r\nName=A\r\n[VarovEDE Group2]\r\nName=B\r\n"));
  ASSERT_EQ(tree.Layers().size(), 2u) << "no second layer for A";
  const TGIS_LayerGroup *b = tree.Layers()[1].get();
  EXPECT_TRUE(tree.RemoveGroupLayer(a));
  // The layer is gone by now, so the pointer serves only as an address to look for and nothing may
  // read through it.
  EXPECT_FALSE(tree.RemoveGroupLayer(a));
  EXPECT_FALSE(tree.RemoveGroupLayer(nullptr));
  ASSERT_EQ(tree.Layers().size(), 1u);
  // B's layer has moved up to the front and is still the same object.
  EXPECT_EQ(tree.Layers()[0].get(), b);
}
