#include "services/voxCoordinateSystemUtils.h"

#include "tests/gis/viewer/ViewerTestSupport.h"

TEST(LayerOrderIndex, TopLevelLayersCountFromTheTop)
{
  TTestLayerStack stack(QStringLiteral("abcd"));
  EXPECT_EQ(GetLayerOrderIndex(stack.Layer("d")), 0);
  EXPECT_EQ(GetLayerOrderIndex(stack.Layer("a")), 3);
  TTestLayer loose(QStringLiteral("loose"));
  EXPECT_EQ(GetLayerOrderIndex(&loose), -1);
  EXPECT_EQ(GetLayerOrderIndex(nullptr), -1);

  struct TCase
  {
    const char *Layer;
    int Index;
    const char *Order;
    bool Modified;
  };
  const TCase cases[] = {
      {"b", 2, "abcd", false},   // its own index: nothing moves, nothing is marked
      {"b", 0, "acdb", true},    // to the top
      {"c", -1, "abdc", true},   // a negative index appends
      {"c", 99, "cabd", true},   // beyond the bottom: first in the list
      {"d", 3, "dabc", true},
  };
  for (const TCase &c : cases) {
    TTestLayerStack fresh(QStringLiteral("abcd"));
    SetLayerOrderIndex(fresh.Layer(c.Layer), c.Index);
    EXPECT_EQ(fresh.Order(), QString::fromLatin1(c.Order)) << c.Layer << " " << c.Index;
    EXPECT_EQ(fresh.viewer.IsModified(), c.Modified) << c.Layer << " " << c.Index;
  }

  // Moving past a memory layer keeps the order of the stored ones: not a change of the map.
  TTestLayerStack mixed(QStringLiteral("ab"));
  mixed.viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("m")));
  mixed.viewer.SetIsModified(false);
  SetLayerOrderIndex(mixed.Layer("m"), 2);
  EXPECT_EQ(mixed.Order(), QStringLiteral("mab"));
  EXPECT_FALSE(mixed.viewer.IsModified());
}

TEST(LayerOrderIndex, SubLayersCountFromTheStartButMoveByTheSameFormula)
{
  TTestViewer viewer;
  auto compound = std::make_unique<TTestCompound>(QStringLiteral("group"), QStringList{"x", "y", "z"});
  TGIS_LayerAbstract *group = viewer.Add(std::move(compound));
  ASSERT_NE(group, nullptr);
  auto members = [&] {
    QString names;
    for (const auto &member : *group->SubLayers())
      names += member->Name();
    return names;
  };
  TGIS_LayerAbstract *x = group->SubLayers()->at(0).get();
  TGIS_LayerAbstract *z = group->SubLayers()->at(2).get();
  ASSERT_TRUE(x->IsSubLayer());
  ASSERT_EQ(x->Viewer(), &viewer);
  EXPECT_EQ(GetLayerOrderIndex(x), 0);
  EXPECT_EQ(GetLayerOrderIndex(z), 2);

  // Index 2 is z's own: nothing happens, although the layer's own Z order would move it.
  SetLayerOrderIndex(z, 2);
  EXPECT_EQ(members(), QStringLiteral("xyz"));
  // Index 2 for x: position 3 - 1 - 2 = 0, where x already is.
  SetLayerOrderIndex(x, 2);
  EXPECT_EQ(members(), QStringLiteral("xyz"));
  SetLayerOrderIndex(x, 1);
  EXPECT_EQ(members(), QStringLiteral("yxz"));
  EXPECT_EQ(GetLayerOrderIndex(x), 1);
  SetLayerOrderIndex(x, -1);
  EXPECT_EQ(members(), QStringLiteral("yzx"));
}
