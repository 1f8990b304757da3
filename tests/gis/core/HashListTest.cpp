#include "gis/core/GisBaseObject.h"
#include "gis/core/GisHashList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct TCounted : TGIS_Object {
  explicit TCounted(int &alive) : Alive(alive) { ++Alive; }
  ~TCounted() override { --Alive; }
  int &Alive;
};

} // namespace

TEST(HashList, CrcTableAndHashOfAKey)
{
  TGIS_HashList list;
  // The CRC-32 of "123456789" without initial and final inversion.
  EXPECT_EQ(list.HashOf(QStringLiteral("123456789")), 0x2DFD2D88u);
  EXPECT_EQ(list.HashOf(QString()), 0u);
}

TEST(HashList, DuplicateKeysRaiseUnlessFastAdding)
{
  TGIS_HashList list;
  TGIS_Object first, second;
  list.Add(Variant(1), &first);
  EXPECT_THROW(list.Add(Variant("1"), &second), EGIS_HashListDuplicateKey);  // 1 and "1" are one key
  TGIS_Object *found = nullptr;
  EXPECT_TRUE(list.Find(Variant("1"), found));
  EXPECT_EQ(found, &first);

  list.SetFastAdding(true);
  list.Add(Variant(1), &second);
  EXPECT_TRUE(list.Find(Variant(1), found));
  EXPECT_EQ(found, &first);  // the first equal key wins
  EXPECT_EQ(list.Remove(Variant(1)), &first);
  EXPECT_TRUE(list.Find(Variant(1), found));
  EXPECT_EQ(found, &second);
  EXPECT_EQ(list.Remove(Variant("absent")), nullptr);
  EXPECT_FALSE(list.Find(Variant("ABSENT"), found));
  EXPECT_EQ(found, nullptr);
}

TEST(HashList, HashLevelIsAtLeast256Buckets)
{
  TGIS_HashList list;
  EXPECT_EQ(list.HashLevel(), 256);
  list.SetHashLevel(3);
  EXPECT_EQ(list.HashLevel(), 256);
  list.SetHashLevel(10);
  EXPECT_EQ(list.HashLevel(), 1024);
}

TEST(HashList, ManyKeysGrowBucketsAndForEachStopsOnRequest)
{
  TGIS_HashList list;
  std::vector<TGIS_Object> objects(2000);
  for (int i = 0; i < 2000; ++i)
    list.Add(Variant(QStringLiteral("key%1").arg(i)), &objects[size_t(i)]);
  TGIS_Object *found = nullptr;
  EXPECT_TRUE(list.Find(Variant("key1234"), found));
  EXPECT_EQ(found, &objects[1234]);

  int visited = 0;
  EXPECT_TRUE(list.ForEach([&](TGIS_Object *, const Variant &, TGIS_Object *, bool &) { ++visited; }));
  EXPECT_EQ(visited, 2000);

  visited = 0;
  EXPECT_FALSE(list.ForEach([&](TGIS_Object *, const Variant &, TGIS_Object *, bool &cont) {
    ++visited;
    cont = false;
  }));
  EXPECT_EQ(visited, 1);

  // Removing the visited entry during the walk is safe and visits every entry once.
  visited = 0;
  list.ForEach([&](TGIS_Object *, const Variant &key, TGIS_Object *, bool &) {
    ++visited;
    list.Remove(key);
  });
  EXPECT_EQ(visited, 2000);
  EXPECT_FALSE(list.Find(Variant("key0"), found));
}

TEST(HashList, ClearAndFreeFreesTheObjectsClearDoesNot)
{
  int alive = 0;
  TCounted kept(alive);
  {
    TGIS_HashList list;
    list.Add(Variant(1), &kept);
    list.Clear();
    EXPECT_EQ(alive, 1);
    list.Add(Variant(2), new TCounted(alive));
    list.Add(Variant(3), new TCounted(alive));
    EXPECT_EQ(alive, 3);
    list.ClearAndFree();
    EXPECT_EQ(alive, 1);
    TGIS_Object *found;
    EXPECT_FALSE(list.Find(Variant(2), found));
  }
}
