#include "gis/core/GisLists.h"

#include <gtest/gtest.h>

TEST(GisLists, ValueListsCopyValuesAndCheckIndexes)
{
  TGIS_PointList points;
  TGIS_Point p{1, 2};
  EXPECT_EQ(points.Add(p), 0);
  p.X = 9;  // the list holds its own copy
  EXPECT_EQ(points.GetPoint(0).X, 1);
  points.Insert(0, TGIS_Point{5, 5});
  EXPECT_EQ(points.GetPoint(1).Y, 2);
  EXPECT_THROW(points.GetPoint(2), EListError);
  EXPECT_THROW(points.GetPoint(-1), EListError);
  EXPECT_THROW(points.Insert(4, p), EListError);

  TGIS_Point3DList points3D;
  points3D.Add(TGIS_Point3D{1, 2, 3, 4});
  EXPECT_EQ(points3D.GetPoint(0).M, 4);
  EXPECT_THROW(points3D.Delete(1), EListError);
}

TEST(GisLists, VariantListSortsByValue)
{
  TGIS_VariantList list;
  for (const Variant &v : {Variant(3), Variant(1.5), Variant(-2), Variant::Null()})
    list.Add(v);
  list.Sort();
  EXPECT_TRUE(list.GetValue(0).IsNull());
  EXPECT_EQ(list.GetValue(1), Variant(-2));
  EXPECT_EQ(list.GetValue(3), Variant(3));
  list.SetValue(0, Variant("x"));
  EXPECT_EQ(list.GetValue(0), Variant("x"));
  EXPECT_THROW(list.SetValue(4, Variant(1)), EListError);

  TGIS_VariantList texts;
  for (const char *s : {"pear", "apple", "Fig"})
    texts.Add(Variant(s));
  texts.Sort();
  EXPECT_EQ(texts.GetValue(0), Variant("Fig"));  // texts compare case-sensitively
  EXPECT_EQ(texts.GetValue(2), Variant("pear"));
}

TEST(GisLists, FieldListKeepsFieldOrder)
{
  TGIS_FieldList list;
  list.SetValue(5, Variant());
  EXPECT_EQ(list.Count(), 0);  // an empty value for an absent field changes nothing
  list.SetValue(5, Variant(1));
  list.SetValue(2, Variant(1));
  list.SetValue(9, Variant(1));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(0).FField, 2);
  EXPECT_EQ(list.Item(1).FField, 5);
  EXPECT_EQ(list.Item(2).FField, 9);
  EXPECT_TRUE(list.GetValue(3).IsEmpty());
  qsizetype at;
  EXPECT_FALSE(list.Find(3, at));
  EXPECT_EQ(at, 1);

  list.SetValue(5, Variant());  // a present field keeps its entry with an empty value
  EXPECT_TRUE(list.Exists(5));
  EXPECT_TRUE(list.GetValue(5).IsEmpty());

  list.Add(1, Variant(7));  // placed as told, out of order, until Sort
  list.Sort();
  EXPECT_EQ(list.Item(0).FField, 1);
  TGIS_FieldList copy;
  copy.SetValue(100, Variant(1));
  list.CopyTo(copy);
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_FALSE(copy.Exists(100));
  EXPECT_THROW(list.Item(4), EListError);
}

TEST(GisLists, StacksGiveEmptyValuesWhenEmpty)
{
  TGIS_Stack<const char *> stack;
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_EQ(stack.Top(), nullptr);
  const char *a = "a", *b = "b";
  stack.Push(a);
  stack.Push(b);
  TGIS_Stack<const char *> copy;
  copy.Push(b);
  copy.Assign(stack);
  EXPECT_EQ(copy.Pop(), b);
  EXPECT_EQ(copy.Pop(), a);
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(stack.Top(), b);

  TGIS_StackInteger integers;
  EXPECT_EQ(integers.Pop(), 0);
  integers.Push(7);
  EXPECT_EQ(integers.Top(), 7);
  EXPECT_EQ(integers.Pop(), 7);
  EXPECT_EQ(integers.Top(), 0);
}
