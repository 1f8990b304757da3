#include "gis/core/GisPasswordList.h"

#include <gtest/gtest.h>

TEST(PasswordList, NamesIgnoreCaseValuesDoNot)
{
  TGIS_PasswordList list;
  list.Add(QStringLiteral("a"), QStringLiteral("b"), QString());
  EXPECT_EQ(list.Get(QStringLiteral("a"), QStringLiteral("b")), QString());
  list.Add(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"));
  EXPECT_EQ(list.Get(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("x"));
  EXPECT_TRUE(list.Check(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")));
  EXPECT_FALSE(list.Check(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("X")));
  list.Add(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("p=q"));
  EXPECT_EQ(list.Get(QStringLiteral("a"), QStringLiteral("B")), QStringLiteral("p=q"));
}

TEST(PasswordList, MergeReplacesEqualNamesAndTheCacheIsShared)
{
  TGIS_PasswordList mine, other;
  mine.Add(QStringLiteral("layer"), QStringLiteral("user"), QStringLiteral("old"));
  mine.Add(QStringLiteral("keep"), QStringLiteral("k"), QStringLiteral("1"));
  other.Add(QStringLiteral("LAYER"), QStringLiteral("USER"), QStringLiteral("new"));
  mine.Merge(&other);
  mine.Merge(nullptr);
  EXPECT_EQ(mine.Get(QStringLiteral("layer"), QStringLiteral("user")), QStringLiteral("new"));
  EXPECT_EQ(mine.Get(QStringLiteral("keep"), QStringLiteral("k")), QStringLiteral("1"));
  mine.Clear();
  EXPECT_EQ(mine.Get(QStringLiteral("keep"), QStringLiteral("k")), QString());

  GisPasswordCache().Add(QStringLiteral("db"), QStringLiteral("sa"), QStringLiteral("secret"));
  EXPECT_EQ(&GisPasswordCache(), &GisPasswordCache());
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("DB"), QStringLiteral("SA")), QStringLiteral("secret"));
  GisPasswordCache().Clear();
}
