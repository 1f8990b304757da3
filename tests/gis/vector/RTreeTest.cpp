/*
 * Checks an R-tree index, in a file or in memory, by the uids its searches return and by the exact
 * bytes it writes. The file consists of 512-byte pages: page 0 is the header, which names the root
 * page, and inner pages lead from there to the leaves that hold the uids. Changes count only once
 * committed, since an uncommitted file is emptied at its next opening. A second tree on a path
 * that is already open gets it read-only, so inner blocks end one tree before the next has to
 * write. Hits are sorted before comparing, because their order is no part of what is checked.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisRTree.h"
#include "tests/support/RTreeFileBytes.h"
#include "platform/rtl/FileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every uid a search on the cursor gives, sorted.
std::vector<int32_t> CollectRTreeHits(TGIS_RTree &tree, int32_t cursor, const TGIS_Extent &extent,
                                      int32_t uid = -1)
{
  // FindFirst and FindNext give a negative number when nothing is left. The uid of -1 used by
  // default asks for all entries. Duplicates are kept, so an entry reported twice would spoil the
  // comparison.
  std::vector<int32_t> hits;
  for (int32_t found = tree.FindFirst(cursor, extent, uid); found >= 0; found = tree.FindNext(cursor))
    hits.push_back(found);
  std::sort(hits.begin(), hits.end());
  return hits;
}

// Takes a corner and a size, while TGIS_Extent holds two corners: (35, 0, 15, 1) becomes 35 to 50
// by 0 to 1.
TGIS_Extent RTreeTestBox(double x, double y, double w = 1, double h = 1)
{
  return TGIS_Extent{x, y, x + w, y + h};
}

// The number a kernel message begins with ("0034 File ..." gives 34) of what the call raises, with
// the message checked for the named index; 0 when nothing is raised.
int32_t RTreeErrorOf(const std::function<void()> &call, const QString &name)
{
  // Only EGIS_Exception is turned into a number; another exception would pass through to the test.
  // A message without four leading digits gives 0 as well, which reads as no error.
  try {
    call();
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(name)) << e.Message().toStdString();
    return e.Message().left(4).toInt();
  }
  return 0;
}

constexpr int32_t rtreeErrFileWrite = 32;
// Stands both for a file refused on opening and for a damaged page met later, during a search or
// an insert.
constexpr int32_t rtreeErrBadFormat = 34;
constexpr int32_t rtreeErrNewerVersion = 35;

class RTreeFileTest : public ::testing::Test
{
protected:
  // Must be declared before path, which is built from it during initialisation. Each test gets a
  // new folder, so no file exists at path until the test makes one.
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("layer.shp.rtree"));
};

TEST_F(RTreeFileTest, MissingPathCreatesCommittedEmptyIndexOfTwoPages)
{
  {
    // Opening alone creates the file, and the empty index already counts as committed. The block
    // closes the tree before the bytes are read.
    TGIS_RTree tree(path);
    EXPECT_FALSE(tree.InMemory());
    EXPECT_FALSE(tree.IsReadOnly());
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_TRUE(tree.IsCommited());
    EXPECT_EQ(tree.FindFirst(0, RTreeTestBox(-1e9, -1e9, 2e9, 2e9)), -1);
    // Asking for more after a search without hits is allowed and gives -1 again.
    EXPECT_EQ(tree.FindNext(0), -1);
    EXPECT_EQ(tree.DisplayName(), path);
  }
  const QByteArray bytes = ReadRTreeFileBytes(path);
  // Two pages of 512 bytes: the header and one empty leaf, which is the root.
  ASSERT_EQ(bytes.size(), 1024);
  EXPECT_EQ(RTreeIntAt(bytes, 0), 0x04407AAD);
  EXPECT_EQ(RTreeIntAt(bytes, 4), 6);
  EXPECT_EQ(RTreeIntAt(bytes, 8), 2);
  EXPECT_EQ(QByteArray(bytes.constData() + 12), QByteArray("VarovEDE DK RTree"));
  // The text is 17 characters long in a field of 256 bytes, and what follows it is filled with
  // zeros.
  EXPECT_EQ(bytes.mid(12 + 17, 256 - 17), QByteArray(256 - 17, '\0'));
  // 73 is what a committed file holds here; an uncommitted one holds 0.
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffCommited), 73);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffPageCount), 2);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffItemCount), 0);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffLastFree), 0);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffRoot), 1);
  EXPECT_EQ(bytes.mid(288, 224), QByteArray(224, '\0'));
  // Page 1 begins at byte 512. Behind its type it is all zeros, as the root has no entries yet.
  EXPECT_EQ(RTreeIntAt(bytes, 512), 2);
  EXPECT_EQ(bytes.mid(516), QByteArray(508, '\0'));
}

TEST(RTreeMemoryTest, EmptyPathMakesAWritableIndexInMemory)
{
  // The braces matter: with QString() in their place the line would declare a function instead of
  // an object.
  TGIS_RTree tree(QString{});
  EXPECT_TRUE(tree.InMemory());
  EXPECT_FALSE(tree.IsReadOnly());
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.DisplayName(), QStringLiteral("In-memory RTree"));
  // There is no file behind the index and so no time to report.
  EXPECT_FALSE(tree.Age().isValid());
  tree.Insert(RTreeTestBox(5, 5), 42);
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(0, 0, 10, 10)), std::vector<int32_t>{42});
  // An index in memory counts its pages in the same way: a header and the root leaf, which still
  // has room for one entry.
  EXPECT_EQ(tree.Header().PageCount, 2);
}

TEST_F(RTreeFileTest, FourteenInsertsSplitTheRootLeafIntoTwoLeavesUnderANewRoot)
{
  {
    TGIS_RTree tree(path);
    for (int32_t uid = 1; uid <= 14; ++uid)
      tree.Insert(RTreeTestBox(uid * 10, 0), uid);
    // The old root leaf on page 1 gives half its entries to a new page 2, and page 3 becomes the
    // root over both. With the header that makes four pages.
    EXPECT_EQ(tree.Header().Root, 3);
    EXPECT_EQ(tree.Header().PageCount, 4);
    EXPECT_EQ(tree.Header().ItemCount, 14);
    tree.Commit(true);
  }
  const QByteArray bytes = ReadRTreeFileBytes(path);
  ASSERT_EQ(bytes.size(), 4 * 512);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffRoot), 3);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffPageCount), 4);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffCommited), 73);

  TGIS_RTreePage left, right, root;
  DecodeRTreeFilePage(bytes, 1, left);
  DecodeRTreeFilePage(bytes, 2, right);
  DecodeRTreeFilePage(bytes, 3, root);
  EXPECT_TRUE(left.IsLeaf());
  EXPECT_TRUE(right.IsLeaf());
  EXPECT_EQ(left.Count(), 7);
  EXPECT_EQ(right.Count(), 7);
  EXPECT_EQ(root.Data.PageType, GIS_RTREE_PAGE_INNER);
  ASSERT_EQ(root.Count(), 2);
  // In an inner page the Uid of an entry is the page number of the child.
  EXPECT_EQ(root.Data.Entries[0].Uid, 1);
  EXPECT_EQ(root.Data.Entries[1].Uid, 2);
  // Each inner entry holds exactly its child's bounding box.
  const TGIS_Extent leftBox = left.MaxExtent(), rightBox = right.MaxExtent();
  // The boxes are compared byte by byte, so a parent box that is merely close to its child's, or a
  // little larger, fails.
  EXPECT_EQ(std::memcmp(&root.Data.Entries[0].Extent, &leftBox, sizeof leftBox), 0);
  EXPECT_EQ(std::memcmp(&root.Data.Entries[1].Extent, &rightBox, sizeof rightBox), 0);
  // Fourteen uids, each once, across the two leaves.
  std::set<int32_t> uids;
  for (const TGIS_RTreePage *leaf : {&left, &right})
    for (int32_t i = 0; i < leaf->Count(); ++i)
      uids.insert(leaf->Data.Entries[std::size_t(i)].Uid);
  EXPECT_EQ(uids.size(), 14u);

  TGIS_RTree reopened(path);
  EXPECT_EQ(CollectRTreeHits(reopened, 0, RTreeTestBox(0, 0, 1000, 10)).size(), 14u);
  // The query spans 35 to 50. Entry 4 covers 40 to 41, and entry 5 starts at 50 and only touches
  // the edge, which counts as a hit.
  EXPECT_EQ(CollectRTreeHits(reopened, 0, RTreeTestBox(35, 0, 15, 1)), (std::vector<int32_t>{4, 5}));
}

TEST_F(RTreeFileTest, ChangesWithoutCommitAreThrownAwayOnTheNextOpening)
{
  {
    TGIS_RTree tree(path);
    tree.Insert(RTreeTestBox(1, 1), 7);
    // An insert clears the committed state at once, and closing the tree does not commit by
    // itself.
    EXPECT_FALSE(tree.IsCommited());
  }
  QByteArray bytes = ReadRTreeFileBytes(path);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffCommited), 0);
  // The entry did reach the file. It is the flag of 0 and not missing data that makes the next
  // opening start afresh.
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffItemCount), 1);
  {
    TGIS_RTree tree(path);
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_TRUE(tree.IsCommited());
    EXPECT_FALSE(tree.IsReadOnly());
    EXPECT_EQ(tree.FindFirst(0, RTreeTestBox(0, 0, 5, 5)), -1);
  }
  bytes = ReadRTreeFileBytes(path);
  // The emptied file is back to the header and one leaf, and is marked as committed again.
  EXPECT_EQ(bytes.size(), 1024);
  EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffCommited), 73);

  // Committed changes stay; a commit with false, or one after changes made since, does not count.
  {
    TGIS_RTree tree(path);
    tree.Insert(RTreeTestBox(1, 1), 7);
    tree.Commit(true);
    tree.Insert(RTreeTestBox(2, 2), 8);
    tree.Commit(false);
  }
  // The insert of uid 8 undid the earlier commit, and Commit(false) does not renew it, so uid 7 is
  // lost with the rest on the next opening.
  EXPECT_EQ(RTreeIntAt(ReadRTreeFileBytes(path), rtreeTestOffCommited), 0);
  {
    TGIS_RTree tree(path);
    tree.Insert(RTreeTestBox(1, 1), 7);
    tree.Commit(true);
  }
  TGIS_RTree tree(path);
  // Only the uid inserted after the file was emptied, and then committed, is there; uid 8 is gone.
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(0, 0, 5, 5)), std::vector<int32_t>{7});
}

TEST_F(RTreeFileTest, OpeningKeepsTheFilesAgeAndCreatingTakesTheTimeOfNow)
{
  // One second back leaves room for file times that are coarser than the clock.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  { TGIS_RTree tree(path); EXPECT_GE(tree.Age(), before); }
  const QDateTime old = QDateTime(QDate(2020, 5, 17), QTime(10, 30));
  // QFile can set a file's time only while the file is open. A failed assertion in here leaves the
  // lambda and not the test.
  const auto makeOld = [&] {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
  };
  makeOld();
  {
    TGIS_RTree tree(path);
    // The file was committed when its tree closed, so opening it again, even for writing, keeps
    // the old time.
    EXPECT_EQ(tree.Age(), old);
  }
  // An uncommitted file is made again, now.
  {
    TGIS_RTree tree(path);
    tree.Insert(RTreeTestBox(1, 1), 1);
  }
  makeOld();
  TGIS_RTree tree(path);
  EXPECT_GE(tree.Age(), before);
}

TEST(RTreeMemoryTest, APointIsWidenedByItsOwnMagnitudeAndATouchingQueryFindsIt)
{
  TGIS_RTree tree(QString{});
  tree.Insert(TGIS_Extent{100, -100, 100, -100}, 1);
  tree.Insert(TGIS_Extent{0, 0, 0, 0}, 2);

  // The margin is 1e-12 of the coordinate's size, so 100 is widened by 1e-10 to each side, and
  // -100 likewise. The misses below start 1e-9 away, ten times the margin.
  const double low = 100 - 1e-12 * 100, high = 100 + 1e-12 * 100;
  EXPECT_NEAR(low, 100 - 1e-10, 1e-15);
  // Touching the widened box, on each side, finds it; a query a little beyond does not.
  const struct
  {
    TGIS_Extent query;
    std::vector<int32_t> expected;
  } cases[] = {
      {TGIS_Extent{high, -100, 200, -100}, {1}},
      {TGIS_Extent{0, -high, low, -high}, {1}},
      {TGIS_Extent{100, -100, 100, -100}, {1}},
      {TGIS_Extent{high + 1e-9, -100, 200, -100}, {}},
      {TGIS_Extent{50, -100 + 1e-9, 150, 0 - 1e-9}, {}},
      // At 0 the margin is nothing: the point is exact.
      {TGIS_Extent{0, 0, 1, 1}, {2}},
      {TGIS_Extent{-1, -1, 0, 0}, {2}},
      {TGIS_Extent{1e-300, 0, 1, 1}, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CollectRTreeHits(tree, 0, c.query), c.expected)
        << c.query.XMin << " " << c.query.YMin << " " << c.query.XMax << " " << c.query.YMax;
}

TEST_F(RTreeFileTest, APointIsStoredWithTheMarginAroundIt)
{
  {
    TGIS_RTree tree(path);
    tree.Insert(TGIS_Extent{100, 100, 100, 100}, 9);
    tree.Commit(true);
  }
  TGIS_RTreePage leaf;
  DecodeRTreeFilePage(ReadRTreeFileBytes(path), 1, leaf);
  ASSERT_EQ(leaf.Count(), 1);
  const TGIS_Extent stored = leaf.Data.Entries[0].Extent;
  // Doubles near 100 lie about 1.4e-14 apart, so a margin of 1e-10 survives rounding and is really
  // there in the stored box.
  EXPECT_DOUBLE_EQ(stored.XMin, 100 - 1e-10);
  EXPECT_DOUBLE_EQ(stored.XMax, 100 + 1e-10);
  EXPECT_LT(stored.XMin, 100.0);
  EXPECT_GT(stored.YMax, 100.0);
}

TEST_F(RTreeFileTest, DeletingEmptiesTheRootLeafAndFreesEmptiedPagesUpwards)
{
  TGIS_RTree tree(path);
  // The only entry of a root leaf: the root stays, as an empty leaf.
  tree.Insert(RTreeTestBox(1, 1), 1);
  EXPECT_TRUE(tree.Delete(RTreeTestBox(1, 1), 1));
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.Header().Root, 1);
  // The page count stays at 2 and nothing goes onto the free list, since the root leaf is emptied
  // in place.
  EXPECT_EQ(tree.Header().PageCount, 2);
  EXPECT_EQ(tree.Header().LastFree, 0);

  for (int32_t uid = 1; uid <= 14; ++uid)
    tree.Insert(RTreeTestBox(uid * 10, 0), uid);
  ASSERT_EQ(tree.Header().Root, 3);
  // Committed so that page 2, read from the file next, shows the tree as it is now.
  tree.Commit(true);
  TGIS_RTreePage leaf2;
  DecodeRTreeFilePage(ReadRTreeFileBytes(path), 2, leaf2);
  // How a split shares out the entries is not assumed here: the uids on page 2 are read from the
  // file and then deleted one by one.
  std::vector<int32_t> inPage2;
  for (int32_t i = 0; i < leaf2.Count(); ++i)
    inPage2.push_back(leaf2.Data.Entries[std::size_t(i)].Uid);
  ASSERT_EQ(inPage2.size(), 7u);

  // Emptying a non-root leaf frees it and takes its entry out of the parent.
  for (int32_t uid : inPage2)
    ASSERT_TRUE(tree.Delete(RTreeTestBox(uid * 10, 0), uid));
  EXPECT_EQ(tree.Header().LastFree, 2);
  // Free pages are not counted, so the number falls from 4 to 3 although the root still sits on
  // page 3. The count is no upper bound for page numbers.
  EXPECT_EQ(tree.Header().PageCount, 3);
  EXPECT_EQ(tree.Header().ItemCount, 7);
  tree.Commit(true);
  QByteArray bytes = ReadRTreeFileBytes(path);
  TGIS_RTreePage root, freed;
  DecodeRTreeFilePage(bytes, 3, root);
  DecodeRTreeFilePage(bytes, 2, freed);
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.Data.Entries[0].Uid, 1);
  EXPECT_EQ(freed.Data.PageType, 0);  // the end of the free list
  // A freed page keeps only its first field, which links to the next free page; the other 508
  // bytes are cleared.
  EXPECT_EQ(bytes.mid(2 * 512 + 4, 508), QByteArray(508, '\0'));

  // Emptying the last leaf frees it, and the emptied root becomes an empty leaf.
  for (int32_t uid = 1; uid <= 14; ++uid)
    if (std::find(inPage2.begin(), inPage2.end(), uid) == inPage2.end()) {
      ASSERT_TRUE(tree.Delete(RTreeTestBox(uid * 10, 0), uid));
    }
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.Header().Root, 3);
  // The page freed last becomes the head of the list. Page 1 points to page 2, and page 2 ends the
  // list with 0.
  EXPECT_EQ(tree.Header().LastFree, 1);
  EXPECT_EQ(tree.Header().PageCount, 2);
  tree.Commit(true);
  bytes = ReadRTreeFileBytes(path);
  DecodeRTreeFilePage(bytes, 3, root);
  DecodeRTreeFilePage(bytes, 1, freed);
  EXPECT_TRUE(root.IsLeaf());
  EXPECT_EQ(root.Count(), 0);
  EXPECT_EQ(freed.Data.PageType, 2);  // next free page

  // Freed pages are used again before the file grows.
  for (int32_t uid = 1; uid <= 14; ++uid)
    tree.Insert(RTreeTestBox(uid * 10, 0), uid);
  EXPECT_EQ(tree.Header().LastFree, 0);
  EXPECT_EQ(tree.Header().PageCount, 4);
  // The root leaf on page 3 splits again. Its new neighbour takes page 1 from the head of the free
  // list and the new root takes page 2, which leaves the list empty and the file at four pages.
  EXPECT_EQ(tree.Header().Root, 2);
  tree.Commit(true);
  EXPECT_EQ(ReadRTreeFileBytes(path).size(), 4 * 512);
  EXPECT_EQ(CollectRTreeHits(tree, 1, RTreeTestBox(0, 0, 1000, 1)).size(), 14u);
}

TEST(RTreeMemoryTest, DeleteNeedsTheUidAndAnOverlappingExtent)
{
  TGIS_RTree tree(QString{});
  tree.Insert(RTreeTestBox(10, 10), 5);
  tree.Insert(RTreeTestBox(50, 50), 6);
  EXPECT_FALSE(tree.Delete(RTreeTestBox(30, 30), 5));   // the uid, elsewhere
  EXPECT_FALSE(tree.Delete(RTreeTestBox(10, 10), 7));   // the place, another uid
  EXPECT_FALSE(tree.Delete(RTreeTestBox(50, 50), 5));   // another entry's place
  EXPECT_EQ(tree.Header().ItemCount, 2);
  // The extent given runs from 10.5 to 15.5 and only overlaps the stored box of 10 to 11. It
  // serves to find the way to the entry and need not equal it.
  EXPECT_TRUE(tree.Delete(RTreeTestBox(10.5, 10.5, 5, 5), 5));
  // The entry is already gone, so the same deletion now reports false.
  EXPECT_FALSE(tree.Delete(RTreeTestBox(10, 10), 5));
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(0, 0, 100, 100)), std::vector<int32_t>{6});
}

TEST(RTreeMemoryTest, SearchingForOneUidSkipsOtherEntriesInItsPlace)
{
  TGIS_RTree tree(QString{});
  // Forty equal boxes do not fit on one page. The extent cannot tell them apart, so a search for
  // uid 23 has to go on through pages full of other uids until it meets the right one.
  for (int32_t uid = 1; uid <= 40; ++uid)
    tree.Insert(RTreeTestBox(0, 0, 10, 10), uid);
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(5, 5), 23), std::vector<int32_t>{23});
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(5, 5), 41), std::vector<int32_t>{});
  // The uid exists, but the query lies beyond its box: both conditions must hold.
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(20, 20), 23), std::vector<int32_t>{});
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(5, 5)).size(), 40u);
}

TEST(RTreeMemoryTest, CursorsKeepTheirOwnSearches)
{
  TGIS_RTree tree(QString{});
  // Lays out a grid of 20 by 20 boxes, 10 apart and 5 wide, with the column from the remainder and
  // the row from the quotient. Uids start at 1, one above the loop value.
  for (int32_t uid = 0; uid < 400; ++uid)
    tree.Insert(RTreeTestBox(uid % 20 * 10, uid / 20 * 10, 5, 5), uid + 1);
  const TGIS_Extent west{0, 0, 50, 200}, east{150, 0, 200, 200};
  std::vector<int32_t> a, b;
  int32_t ua = tree.FindFirst(0, west);
  int32_t ub = tree.FindFirst(7, east);
  // Steps the two searches in turn, so a position shared between cursors would make one of them
  // lose or repeat hits.
  while (ua >= 0 || ub >= 0) {
    if (ua >= 0) {
      a.push_back(ua);
      ua = tree.FindNext(0);
    }
    if (ub >= 0) {
      b.push_back(ub);
      ub = tree.FindNext(7);
    }
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  // Compared with the same search run without interruption on a third cursor.
  EXPECT_EQ(a, CollectRTreeHits(tree, 3, west));
  EXPECT_EQ(b, CollectRTreeHits(tree, 3, east));
  EXPECT_EQ(a.size(), 6u * 20);  // columns 0 to 5, the last touching at 50
  EXPECT_EQ(b.size(), 5u * 20);  // columns 15 to 19
  // A cursor never started, and a negative one, find nothing.
  EXPECT_EQ(tree.FindNext(99), -1);
  EXPECT_EQ(tree.FindFirst(-1, west), -1);
}

// What a plain list of the boxes answers.
std::vector<int32_t> RTreeReferenceHits(const std::vector<std::pair<int32_t, TGIS_Extent>> &boxes,
                                        const TGIS_Extent &query)
{
  std::vector<int32_t> hits;
  // Uses the index's own overlap test, so touching boxes count here too. The margin that a point
  // gets inside the tree is not added, which is why the list suits boxes with a real size.
  for (const auto &[uid, box] : boxes)
    if (GisRTreeOverlaps(box, query))
      hits.push_back(uid);
  std::sort(hits.begin(), hits.end());
  return hits;
}

class RTreeFormTest : public ::testing::TestWithParam<bool>
{
protected:
  QTemporaryDir dir;
  // The parameter picks the form: true gives a path in the temporary folder, and false an empty
  // path, which means an index in memory. Repeated calls give the same path, so a test can open
  // its file again.
  QString FormPath() const { return GetParam() ? dir.filePath(QStringLiteral("random.rtree")) : QString{}; }
};

TEST_P(RTreeFormTest, MixedInsertsAndDeletesAnswerAsAPlainList)
{
  // The fixed seed makes a run repeat the same sequence, so a failing round can be reproduced.
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> coordinate(-1000, 1000), size(0, 60);
  std::vector<std::pair<int32_t, TGIS_Extent>> live;
  TGIS_RTree tree(FormPath());
  int32_t nextUid = 1;
  // Each round adds 700 boxes and removes 450, so 250 more stay each time and 1500 are left after
  // the sixth. Splitting, freeing and reusing pages are thus mixed.
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 700; ++i) {
      const double x = coordinate(random), y = coordinate(random);
      const TGIS_Extent box{x, y, x + size(random), y + size(random)};
      tree.Insert(box, nextUid);
      live.emplace_back(nextUid++, box);
    }
    // Shuffling first makes the entries taken from the back a random choice, and taking them from
    // the back keeps the removal from the vector cheap.
    std::shuffle(live.begin(), live.end(), random);
    for (int i = 0; i < 450; ++i) {
      ASSERT_TRUE(tree.Delete(live.back().second, live.back().first));
      live.pop_back();
    }
    EXPECT_EQ(tree.Header().ItemCount, int32_t(live.size()));
    for (int q = 0; q < 40; ++q) {
      const double x = coordinate(random), y = coordinate(random), w = size(random) * 4;
      const TGIS_Extent query{x, y, x + w, y + w};
      // Rotates through three cursors, each taking up a new search where its previous one had
      // ended.
      ASSERT_EQ(CollectRTreeHits(tree, q % 3, query), RTreeReferenceHits(live, query)) << "round " << round;
    }
  }
  for (const auto &[uid, box] : live)
    ASSERT_TRUE(tree.Delete(box, uid));
  EXPECT_TRUE(tree.IsEmpty());
  // Only the header and the root remain in the count. The other pages have all gone to the free
  // list.
  EXPECT_EQ(tree.Header().PageCount, 2);
  EXPECT_EQ(CollectRTreeHits(tree, 0, TGIS_Extent{-1e4, -1e4, 1e4, 1e4}), std::vector<int32_t>{});
}

// Boxes and query answers recorded from SQLite's R*Tree (tests/fixtures/rtree/make_sqlite_reference.py).
struct RTreeSqliteReference
{
  std::vector<std::pair<int32_t, TGIS_Extent>> boxes;
  std::vector<std::pair<TGIS_Extent, std::vector<int32_t>>> queries;
};

// Reads whitespace-separated numbers in the order minx, maxx, miny, maxy, which differs from the
// order TGIS_Extent takes. A query line has its box before the colon and the expected uids after
// it. Those uids have to be in ascending order, because they are compared with sorted hits. A file
// that cannot be opened gives empty lists, which the size checks of the calling test catch.
RTreeSqliteReference LoadRTreeSqliteReference()
{
  RTreeSqliteReference reference;
  const std::string folder = CARTEVA_TEST_FIXTURES "/rtree/";
  std::ifstream boxes(folder + "boxes.txt");
  int32_t uid;
  double minx, maxx, miny, maxy;
  while (boxes >> uid >> minx >> maxx >> miny >> maxy)
    reference.boxes.emplace_back(uid, TGIS_Extent{minx, miny, maxx, maxy});
  std::ifstream queries(folder + "queries.txt");
  std::string line;
  while (std::getline(queries, line)) {
    const auto colon = line.find(':');
    std::istringstream box(line.substr(0, colon)), uids(line.substr(colon + 1));
    box >> minx >> maxx >> miny >> maxy;
    std::vector<int32_t> expected;
    while (uids >> uid)
      expected.push_back(uid);
    reference.queries.emplace_back(TGIS_Extent{minx, miny, maxx, maxy}, expected);
  }
  return reference;
}

TEST_P(RTreeFormTest, AnswersAsSQLitesRTreeAfterEveryTenthUidIsDeleted)
{
  const RTreeSqliteReference reference = LoadRTreeSqliteReference();
  ASSERT_EQ(reference.boxes.size(), 3000u);
  ASSERT_GE(reference.queries.size(), 300u);
  {
    TGIS_RTree tree(FormPath());
    for (const auto &[uid, box] : reference.boxes)
      tree.Insert(box, uid);
    for (const auto &[uid, box] : reference.boxes)
      if (uid % 10 == 0) {
        ASSERT_TRUE(tree.Delete(box, uid)) << uid;
      }
    // Without this commit the opening further down would empty the file and find nothing.
    tree.Commit(true);
    for (const auto &[query, expected] : reference.queries)
      ASSERT_EQ(CollectRTreeHits(tree, 2, query), expected);
  }
  // An index in memory is gone together with its tree, so only the file form can be opened a
  // second time.
  if (!GetParam())
    return;
  // The committed file answers the same when opened again.
  TGIS_RTree tree(FormPath());
  // One in ten of the 3000 boxes was deleted, which leaves 2700.
  EXPECT_EQ(tree.Header().ItemCount, 2700);
  std::size_t nonEmpty = 0;
  for (const auto &[query, expected] : reference.queries) {
    ASSERT_EQ(CollectRTreeHits(tree, 0, query), expected);
    nonEmpty += !expected.empty();
  }
  // Guards the comparison itself: if most expected answers were empty, a search that finds nothing
  // would nearly pass.
  EXPECT_GT(nonEmpty, reference.queries.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, RTreeFormTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "File" : "Memory"; });

TEST_F(RTreeFileTest, FilesThatAreNoIndexOrTooNewAreRefused)
{
  { TGIS_RTree tree(path); }
  const QByteArray sound = ReadRTreeFileBytes(path);
  const struct
  {
    const char *name;
    // Takes the bytes by value, so the cases start from the same sound file and do not add up.
    std::function<QByteArray(QByteArray)> damage;
    int32_t error;
  } cases[] = {
      {"wrong magic", [](QByteArray b) { PutRTreeIntAt(b, 0, 0x04407AAC); return b; }, rtreeErrBadFormat},
      {"shorter than two pages", [](QByteArray b) { return b.left(512); }, rtreeErrBadFormat},
      {"a header alone, cut", [](QByteArray b) { return b.left(100); }, rtreeErrBadFormat},
      {"an empty file", [](QByteArray) { return QByteArray(); }, rtreeErrBadFormat},
      {"size not a multiple of 512", [](QByteArray b) { return b + QByteArray(100, '\0'); }, rtreeErrBadFormat},
      {"version 7", [](QByteArray b) { PutRTreeIntAt(b, 4, 7); return b; }, rtreeErrNewerVersion},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteRTreeFileBytes(path, c.damage(sound));
    const QByteArray before = ReadRTreeFileBytes(path);
    // The constructor itself has to raise the error. An existing file of zero bytes is refused as
    // well, unlike a missing one, which would be created.
    EXPECT_EQ(RTreeErrorOf([&] { TGIS_RTree tree(path); }, path), c.error);
    EXPECT_EQ(ReadRTreeFileBytes(path), before);  // a refused file is left as it was
  }
}

TEST_F(RTreeFileTest, OlderFilesAreEmptiedAndMadeAgain)
{
  const struct
  {
    int offset;
    int32_t value;
  } cases[] = {{8, 1}, {4, 5}, {rtreeTestOffCommited, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.offset);
    {
      // From the second case on, the path holds the empty, committed index that the case before
      // left, so the 30 inserts start from nothing each time.
      TGIS_RTree tree(path);
      for (int32_t uid = 1; uid <= 30; ++uid)
        tree.Insert(RTreeTestBox(uid, uid), uid);
      tree.Commit(true);
    }
    QByteArray bytes = ReadRTreeFileBytes(path);
    PutRTreeIntAt(bytes, c.offset, c.value);
    WriteRTreeFileBytes(path, bytes);
    {
      TGIS_RTree tree(path);
      EXPECT_TRUE(tree.IsEmpty());
      EXPECT_FALSE(tree.IsReadOnly());
      EXPECT_EQ(tree.FindFirst(0, RTreeTestBox(0, 0, 100, 100)), -1);
    }
    bytes = ReadRTreeFileBytes(path);
    EXPECT_EQ(bytes.size(), 1024);
    EXPECT_EQ(RTreeIntAt(bytes, 4), 6);
    EXPECT_EQ(RTreeIntAt(bytes, 8), 2);
    EXPECT_EQ(RTreeIntAt(bytes, rtreeTestOffCommited), 73);
  }
}

// An index of 30 entries (root page 3 over leaves) damaged at one place.
class RTreeDamageTest : public RTreeFileTest
{
protected:
  void SetUp() override
  {
    // Local to SetUp, so the file is closed and free to be rewritten when the test body starts.
    // Only the root's page number is kept.
    TGIS_RTree tree(path);
    for (int32_t uid = 1; uid <= 30; ++uid)
      tree.Insert(RTreeTestBox(uid * 10, 0), uid);
    tree.Commit(true);
    root = tree.Header().Root;
  }
  int32_t root = 0;
};

TEST_F(RTreeDamageTest, DamagedPagesEndTheReadThatMeetsThem)
{
  const QByteArray sound = ReadRTreeFileBytes(path);
  const qsizetype rootAt = qsizetype(root) * 512;
  // Page numbers start at 0, so the number of pages is itself the first number beyond the end of
  // the file.
  const int32_t filePages = int32_t(sound.size() / 512);
  // Gives each entry of the root the child number the function makes of it, so that every descent
  // meets the damage.
  const auto setRootChildren = [&](QByteArray &b, const std::function<int32_t(int32_t)> &child) {
    for (int32_t i = 0; i < RTreeIntAt(b, int(rootAt + 4)); ++i) {
      // A page has its type at 0, its count at 4 and its entries from 8 on. An entry takes 36
      // bytes: four doubles for the box, then the number at 32. The child number of the second
      // entry thus lies 8 + 36 + 32 = 76 bytes into the page.
      const int at = int(rootAt + 8 + i * 36 + 32);
      PutRTreeIntAt(b, at, child(RTreeIntAt(b, at)));
    }
  };
  const struct
  {
    const char *name;
    std::function<void(QByteArray &)> damage;
  } cases[] = {
      {"root count above 14", [&](QByteArray &b) { PutRTreeIntAt(b, int(rootAt + 4), 15); }},
      {"negative count", [&](QByteArray &b) { PutRTreeIntAt(b, int(rootAt + 4), -3); }},
      {"child beyond the file", [&](QByteArray &b) { setRootChildren(b, [&](int32_t) { return filePages; }); }},
      {"child page 0", [&](QByteArray &b) { setRootChildren(b, [](int32_t) { return 0; }); }},
      {"root beyond the file", [&](QByteArray &b) { PutRTreeIntAt(b, rtreeTestOffRoot, 1000); }},
      {"a page that is its own child",
       [&](QByteArray &b) {
         // One entry, over the whole plane, pointing back at the page: every descent loops.
         const double world[4] = {-1e300, -1e300, 1e300, 1e300};
         std::memcpy(b.data() + rootAt + 8, world, sizeof world);
         // A descent through this entry arrives at the same page again and would not reach a leaf,
         // so the tree has to notice the loop and raise the error instead of running on.
         PutRTreeIntAt(b, int(rootAt + 8 + 32), root);
         PutRTreeIntAt(b, int(rootAt + 4), 1);
       }},
      {"a uid twice in every leaf",
       [&](QByteArray &b) {
         setRootChildren(b, [&](int32_t leaf) {
           // Copies the uid of the leaf's first entry over that of its second. The child number is
           // returned unchanged, so the root stays as it was and only the leaves are altered.
           PutRTreeIntAt(b, leaf * 512 + 8 + 36 + 32, RTreeIntAt(b, leaf * 512 + 8 + 32));
           return leaf;
         });
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = sound;
    c.damage(bytes);
    WriteRTreeFileBytes(path, bytes);
    // Opening must succeed, as it stands outside the error check: damage in the pages shows only
    // when a search or an insert reads them.
    TGIS_RTree tree(path);
    EXPECT_EQ(RTreeErrorOf([&] { CollectRTreeHits(tree, 0, TGIS_Extent{-1e9, -1e9, 1e9, 1e9}); }, path),
              rtreeErrBadFormat);
    EXPECT_EQ(RTreeErrorOf([&] { tree.Insert(RTreeTestBox(15, 0), 99); }, path), rtreeErrBadFormat);
  }
}

TEST_F(RTreeFileTest, PagesSharedBySeveralParentsAreDamage)
{
  // Three levels: the root over inner pages over leaves.
  {
    TGIS_RTree tree(path);
    for (int32_t uid = 1; uid <= 300; ++uid)
      tree.Insert(RTreeTestBox(uid * 10, 0), uid);
    tree.Commit(true);
  }
  QByteArray bytes = ReadRTreeFileBytes(path);
  TGIS_RTreePage root, first, second;
  // The root's number is taken from the header, because the root moves to a new page whenever the
  // tree grows a level.
  DecodeRTreeFilePage(bytes, RTreeIntAt(bytes, rtreeTestOffRoot), root);
  ASSERT_GE(root.Count(), 2);
  DecodeRTreeFilePage(bytes, root.Data.Entries[0].Uid, first);
  DecodeRTreeFilePage(bytes, root.Data.Entries[1].Uid, second);
  // Makes sure the tree is deep enough: if the root's children were leaves, their entries would
  // hold uids and not page numbers.
  ASSERT_FALSE(first.IsLeaf());
  // The second inner page's first entry points at the first one's first leaf.
  second.Data.Entries[0].Uid = first.Data.Entries[0].Uid;
  // Writes the changed page back to its own place, at its number times the page size.
  second.Encode(bytes.data() + qsizetype(second.PageNo) * GIS_RTREE_PAGE_SIZE);
  WriteRTreeFileBytes(path, bytes);

  TGIS_RTree tree(path);
  // The shared leaf is reached through two parents and would give its uids twice, so the search
  // must end with an error and not with doubled hits.
  EXPECT_EQ(RTreeErrorOf([&] { CollectRTreeHits(tree, 0, TGIS_Extent{-1e9, -1e9, 1e9, 1e9}); }, path),
            rtreeErrBadFormat);
}

TEST_F(RTreeDamageTest, ALivePageBeyondThePageCountIsRead)
{
  // Free pages are left out of the page count, so a live page can lie beyond it.
  TGIS_RTree tree(path);
  // Uids 1 to 7 lie side by side at the left end. Removing them is meant to empty a leaf, and the
  // check below confirms that a page was freed.
  for (int32_t uid = 1; uid <= 7; ++uid)
    ASSERT_TRUE(tree.Delete(RTreeTestBox(uid * 10, 0), uid));
  ASSERT_NE(tree.Header().LastFree, 0);
  int32_t highestLive = 0;
  tree.Commit(true);
  const QByteArray bytes = ReadRTreeFileBytes(path);
  TGIS_RTreePage rootPage;
  DecodeRTreeFilePage(bytes, tree.Header().Root, rootPage);
  for (int32_t i = 0; i < rootPage.Count(); ++i)
    highestLive = std::max(highestLive, rootPage.Data.Entries[std::size_t(i)].Uid);
  // A page in use has a number at or above the page count, so a reader that took the count as the
  // limit would refuse a sound file. All 23 entries left must still be found.
  EXPECT_GE(highestLive, tree.Header().PageCount);
  EXPECT_EQ(CollectRTreeHits(tree, 0, TGIS_Extent{0, 0, 1000, 10}).size(), 23u);
}

TEST_F(RTreeFileTest, ASecondWriterGetsTheFileReadOnly)
{
  TGIS_RTree writer(path);
  writer.Insert(RTreeTestBox(1, 1), 1);
  // Committed while the writer stays open, so the second tree has a valid index to read.
  writer.Commit(true);
  {
    TGIS_RTree reader(path);
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_EQ(CollectRTreeHits(reader, 0, RTreeTestBox(0, 0, 5, 5)), std::vector<int32_t>{1});
    // Changes to a read-only index are ignored without an error: Insert, Commit and Clear do
    // nothing, and Delete returns false.
    reader.Insert(RTreeTestBox(2, 2), 2);
    EXPECT_FALSE(reader.Delete(RTreeTestBox(1, 1), 1));
    reader.Commit(true);
    reader.Clear();
    EXPECT_EQ(reader.Header().ItemCount, 1);
  }
  EXPECT_EQ(CollectRTreeHits(writer, 0, RTreeTestBox(0, 0, 5, 5)), std::vector<int32_t>{1});
  // Still the header and one leaf: the reader's Clear did not touch the file that the writer
  // holds.
  EXPECT_EQ(ReadRTreeFileBytes(path).size(), 1024);
}

TEST_F(RTreeFileTest, AWriterLeavingFreesTheFileForTheNext)
{
  { TGIS_RTree writer(path); }
  TGIS_RTree next(path);
  EXPECT_FALSE(next.IsReadOnly());
}

TEST_F(RTreeFileTest, ClearDeletesTheFileAndStartsAnEmptyOne)
{
  TGIS_RTree tree(path);
  // Twenty entries need more than one leaf, so the size of 1024 below shows that the file was
  // started again and not just marked as empty.
  for (int32_t uid = 1; uid <= 20; ++uid)
    tree.Insert(RTreeTestBox(uid, uid), uid);
  tree.Clear();
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_TRUE(tree.IsCommited());
  EXPECT_FALSE(tree.InMemory());
  EXPECT_EQ(ReadRTreeFileBytes(path).size(), 1024);
  EXPECT_EQ(tree.FindFirst(0, RTreeTestBox(0, 0, 50, 50)), -1);
  // The index has to be usable straight after Clear, without being opened again.
  tree.Insert(RTreeTestBox(3, 3), 3);
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(0, 0, 50, 50)), std::vector<int32_t>{3});
}

TEST_F(RTreeFileTest, ClearRemovesALinkInTheIndexsPlaceButNotItsTarget)
{
  const QString target = dir.filePath(QStringLiteral("elsewhere.rtree"));
  { TGIS_RTree tree(target); }
  ASSERT_TRUE(QFile::link(target, path));
  {
    // Opened through the link. Clear removes the link itself and puts a real file in its place, so
    // the index stays on disk and the target remains.
    TGIS_RTree tree(path);
    tree.Insert(RTreeTestBox(1, 1), 1);
    tree.Clear();
    EXPECT_FALSE(tree.InMemory());
  }
  EXPECT_FALSE(QFileInfo(path).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(RTreeFileTest, ClearGoesOnInMemoryWhenTheFileCannotBeDeleted)
{
  TGIS_RTree tree(path);
  tree.Insert(RTreeTestBox(1, 1), 1);
  // A folder has taken the file's place: it is not removed, and the index goes on in memory.
  ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
  // The subfolder keeps the folder from being empty, and its survival, checked below, shows that
  // nothing inside was removed.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("layer.shp.rtree/inside")));
  tree.Clear();
  EXPECT_TRUE(tree.InMemory());
  EXPECT_EQ(tree.DisplayName(), QStringLiteral("In-memory RTree"));
  EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
  tree.Insert(RTreeTestBox(2, 2), 2);
  // Uid 1 went with the Clear although its file could not be deleted; only what was added
  // afterwards is found.
  EXPECT_EQ(CollectRTreeHits(tree, 0, RTreeTestBox(0, 0, 5, 5)), std::vector<int32_t>{2});
}

TEST(RTreeMemoryTest, ClearOfAnEmptyIndexChangesNothing)
{
  TGIS_RTree tree(QString{});
  // Clearing is allowed on an index that holds nothing, and again after an insert; both times it
  // stays in memory.
  tree.Clear();
  EXPECT_TRUE(tree.IsEmpty());
  tree.Insert(RTreeTestBox(2, 2), 2);
  tree.Clear();
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_TRUE(tree.InMemory());
}

}  // namespace
