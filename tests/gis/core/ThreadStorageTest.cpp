/*
 * Checks state kept once per thread and once per process. An alias list maps names to values and
 * replaces their tokens in text; a thread reaches its own list through its storage entry, which
 * the process-wide list holds under the thread's identifier. Worker threads run beside the main
 * one to show that entries do not mix. The main thread's storage outlives a single test, so a test
 * that adds aliases there has to clear them.
 */
#include "gis/core/GisAliasList.h"
#include "gis/core/GisCurrentDirLock.h"
#include "gis/core/GisEnvironmentInfo.h"
#include "gis/core/GisGlobalOptions.h"
#include "gis/core/GisThreadStorage.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <thread>

TEST(GisAliasList, NamesIgnoreCaseAndEmptyValuesAreIgnored)
{
  TGIS_AliasList aliases;
  aliases.Add(QStringLiteral("Data"), QStringLiteral("/srv/data"));
  aliases.Add(QStringLiteral("data"), QString());  // ignored: the earlier value stays
  EXPECT_EQ(aliases.Get(QStringLiteral("DATA")), QStringLiteral("/srv/data"));
  EXPECT_EQ(aliases.Resolve(QStringLiteral("<#data#>/x.shp <#other#>")), QStringLiteral("/srv/data/x.shp <#other#>"));

  aliases.Add(QStringLiteral("DATA"), QStringLiteral("/mnt"));
  EXPECT_EQ(aliases.Get(QStringLiteral("data")), QStringLiteral("/mnt"));
  EXPECT_EQ(aliases.Get(QStringLiteral("missing")), QString());

  aliases.Clear();
  EXPECT_EQ(aliases.Get(QStringLiteral("data")), QString());
  EXPECT_EQ(aliases.Resolve(QStringLiteral("<#data#>/x.shp")), QStringLiteral("<#data#>/x.shp"));
}

TEST(GisThreadStorage, AliasesBelongToTheThreadThatAddedThem)
{
  const QString text = QStringLiteral("<#ROOT#>/a.shp");
  GisThreadAliasList().Add(QStringLiteral("root"), QStringLiteral("/main"));

  QString inWorker;
  QString workerOwn;
  const TGIS_ThreadStorage *workerStorage = nullptr;
  std::thread worker([&] {
    // Resolved before the worker adds its own alias, so a replaced token here could only come from
    // another thread's list.
    inWorker = GisThreadAliasList().Resolve(text);
    GisThreadAliasList().Add(QStringLiteral("root"), QStringLiteral("/worker"));
    workerOwn = GisThreadAliasList().Resolve(text);
    // Only the address is kept, for the comparison below.
    workerStorage = &GisThreadStorage();
  });
  // The worker writes the captured locals without a lock; joining first orders those writes before
  // the checks.
  worker.join();

  EXPECT_EQ(inWorker, text);  // the main thread's alias is not seen there
  EXPECT_EQ(workerOwn, QStringLiteral("/worker/a.shp"));
  EXPECT_EQ(GisThreadAliasList().Resolve(text), QStringLiteral("/main/a.shp"));
  EXPECT_NE(workerStorage, &GisThreadStorage());
  EXPECT_EQ(GisThreadStorage().ThreadId(), GisCurrentThreadId());
  EXPECT_EQ(&GisThreadStorage(), &GisThreadStorage());  // kept for the thread's later calls
  GisThreadAliasList().Clear();
}

TEST(GisThreadStorage, AReusedThreadIdReplacesTheOldEntry)
{
  // A separate list with made-up identifiers stays clear of the entries of running threads. Its
  // identifiers go from 7 to 7, 9 and, after the second New(7), to 9, 7.
  T_ThreadStorageList list;
  TGIS_ThreadStorage *first = list.New(7);
  first->GisAliasList().Add(QStringLiteral("A"), QStringLiteral("old"));
  list.New(9);
  TGIS_ThreadStorage *reused = list.New(7);

  ASSERT_EQ(list.Count(), 2);  // never two entries for one identifier
  EXPECT_EQ(list.Items(0)->ThreadId(), 9u);
  EXPECT_EQ(list.Items(1), reused);  // the new storage is appended
  EXPECT_EQ(reused->ThreadId(), 7u);
  EXPECT_EQ(reused->GisAliasList().Get(QStringLiteral("A")), QString());  // a fresh alias list
  // Two entries give the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(list.Items(2), EListError);
}

TEST(GisThreadStorage, EachThreadGetsOneEntryInTheProcessList)
{
  const uint32_t mainId = GisCurrentThreadId();
  // Called for its effect: the main thread's entry must be in the list before the count.
  GisThreadStorage();
  uint32_t workerId = 0;
  std::thread worker([&] {
    workerId = GisCurrentThreadId();
    GisThreadStorage();
    GisThreadStorage();
  });
  worker.join();
  EXPECT_NE(workerId, mainId);

  T_ThreadStorageList &list = GisThreadStorageList();
  int mainEntries = 0;
  int workerEntries = 0;
  for (qsizetype i = 0; i < list.Count(); ++i) {
    // Each comparison adds 0 or 1, so a duplicate entry would give 2 and a lost one 0.
    mainEntries += list.Items(i)->ThreadId() == mainId;
    workerEntries += list.Items(i)->ThreadId() == workerId;
  }
  EXPECT_EQ(mainEntries, 1);
  EXPECT_EQ(workerEntries, 1);  // the finished thread's storage stays until its id is reused
}

TEST(GisEnvironment, DescribesANativeUnixBuild)
{
  const TGIS_EnvironmentInfo_Class &env = GisEnvironment();
  EXPECT_FALSE(env.IsWindows());
  EXPECT_TRUE(env.IsUnix());
  EXPECT_FALSE(env.IsMac());
  EXPECT_TRUE(env.IsNative());
  EXPECT_FALSE(env.IsNET());
  EXPECT_FALSE(env.IsMsNET());
  EXPECT_FALSE(env.IsMono());
  EXPECT_EQ(env.DirSep(), QLatin1Char('/'));
  EXPECT_EQ(env.Is64(), sizeof(void *) == 8);
  EXPECT_NE(env.Is32(), env.Is64());
  EXPECT_EQ(&env, &GisEnvironment());
}

TEST(GisProcessObjects, GlobalOptionsStartEmptyAndTheDirLockIsOneReentrantLock)
{
  EXPECT_EQ(GisGlobalOptions().Values(QStringLiteral("TGIS_LayerSHP.SafeFieldName")), QString());
  EXPECT_EQ(&GisGlobalOptions(), &GisGlobalOptions());

  EXPECT_EQ(&GisCurrentDirLock(), &GisCurrentDirLock());
  // Path resolution inside a current-folder bracket takes the lock again on the same thread.
  std::lock_guard outer(GisCurrentDirLock());
  // With a plain std::mutex this second lock on one thread would be undefined behaviour, typically
  // a deadlock.
  std::lock_guard inner(GisCurrentDirLock());
  EXPECT_EQ(GisThreadAliasList().Resolve(QStringLiteral("<#X#>")), QStringLiteral("<#X#>"));
}
