#include "tests/gis/viewer/ViewerTestSupport.h"

TEST(GisLayerOrder, ZOrderCountsFromTheTop)
{
  TTestLayerStack stack(QStringLiteral("abcde"));
  EXPECT_EQ(stack.Layer("e")->ZOrder(), 0);
  EXPECT_EQ(stack.Layer("a")->ZOrder(), 4);

  stack.Layer("b")->SetZOrder(-1);
  EXPECT_EQ(stack.Order(), QStringLiteral("acdeb"));
  EXPECT_TRUE(stack.viewer.IsModified());
  stack.Layer("c")->SetZOrder(1000);
  EXPECT_EQ(stack.Order(), QStringLiteral("cadeb"));
  stack.Layer("d")->SetZOrder(1);
  EXPECT_EQ(stack.Order(), QStringLiteral("caedb"));
  stack.Layer("a")->Move(-2);
  EXPECT_EQ(stack.Order(), QStringLiteral("cedab"));

  // Moving a layer past memory layers only keeps the order of the stored ones: not a change.
  TTestLayerStack mixed(QStringLiteral("ab"));
  mixed.viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("m")));
  mixed.viewer.SetIsModified(false);
  mixed.Layer("m")->SetZOrder(2);
  EXPECT_EQ(mixed.Order(), QStringLiteral("mab"));
  EXPECT_FALSE(mixed.viewer.IsModified());
}

TEST(GisLayerOrder, ZOrderExCountsTheLegendLayers)
{
  TTestLayerStack stack(QStringLiteral("abcde"));
  stack.Layer("c")->SetHideFromLegend(true);
  stack.Layer("e")->SetTagInternal(1);
  // Counted from the top: d 0, b 1, a 2. The hidden c has d above and b below it.
  EXPECT_EQ(stack.Layer("d")->ZOrderEx(), 0);
  EXPECT_EQ(stack.Layer("b")->ZOrderEx(), 1);
  EXPECT_EQ(stack.Layer("a")->ZOrderEx(), 2);
  EXPECT_EQ(stack.Layer("c")->ZOrderEx(), 1);
  EXPECT_EQ(stack.Layer("e")->ZOrderEx(), 0);
  stack.Layer("a")->SetHideFromLegend(true);
  EXPECT_EQ(stack.Layer("a")->ZOrderEx(), 3);  // no counted layer below it
}

TEST(GisLayerOrder, HiddenLayerAboveTravelsWithZOrderEx)
{
  TTestLayerStack stack(QStringLiteral("abcde"));
  stack.Layer("c")->SetHideFromLegend(true);  // rides on b
  stack.Layer("b")->SetZOrderEx(0);
  EXPECT_EQ(stack.Order(), QStringLiteral("adebc"));
  EXPECT_EQ(stack.Layer("b")->ZOrderEx(), 0);
  stack.Layer("b")->SetZOrderEx(99);  // clamped to the bottom
  EXPECT_EQ(stack.Order(), QStringLiteral("bcade"));
  stack.Layer("b")->MoveEx(-1);
  EXPECT_EQ(stack.Order(), QStringLiteral("abcde"));
  EXPECT_TRUE(stack.viewer.IsModified());

  // Moving up past a counted layer takes that layer's hidden riders along below the group.
  TTestLayerStack riders(QStringLiteral("abcd"));
  riders.Layer("c")->SetHideFromLegend(true);  // rides on b
  riders.Layer("a")->SetZOrderEx(1);
  EXPECT_EQ(riders.Order(), QStringLiteral("bcad"));
}
