/*
 * Checks the serial numbers of base objects: nonzero, rising across kinds, fixed for an object's
 * life, and not repeated at a reused address or under concurrent creation.
 */
#include "gis/core/GisBaseObject.h"
#include "gis/vector/GisFieldInfo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

// Adds nothing of its own, so the serial under test comes from the base class alone.
class TSerialProbeObject : public TGIS_BaseObject
{
};

} // namespace

TEST(TGIS_BaseObject, EachObjectGetsItsOwnSerialAndKeepsIt)
{
  // The declaration order matters: the comparisons below expect serials to rise in it.
  TSerialProbeObject first;
  const TGIS_FieldInfo field;
  TSerialProbeObject last;
  const uint64_t firstSerial = first.Serial();

  EXPECT_NE(firstSerial, 0u) << "0 stands for no object";
  EXPECT_LT(firstSerial, field.Serial()) << "objects of every kind draw from one counter";
  EXPECT_LT(field.Serial(), last.Serial());

  // Making and freeing many more objects leaves the first one's serial as it was.
  std::vector<std::unique_ptr<TSerialProbeObject>> others;
  for (int i = 0; i < 100; ++i)
    others.push_back(std::make_unique<TSerialProbeObject>());
  others.clear();
  EXPECT_EQ(first.Serial(), firstSerial);
}

TEST(TGIS_BaseObject, AnObjectMadeAtAFreedObjectsAddressGetsANewSerial)
{
  // Placement new into one buffer forces the address reuse that the heap would only give by
  // chance.
  alignas(TSerialProbeObject) std::byte storage[sizeof(TSerialProbeObject)];
  auto *freed = new (storage) TSerialProbeObject;
  const uint64_t freedSerial = freed->Serial();
  freed->~TSerialProbeObject();

  auto *successor = new (storage) TSerialProbeObject;
  ASSERT_EQ(static_cast<void *>(successor), static_cast<void *>(freed));
  EXPECT_NE(successor->Serial(), freedSerial);
  successor->~TSerialProbeObject();
}

TEST(TGIS_BaseObject, ObjectsMadeOnSeveralThreadsAtOnceNeverShareASerial)
{
  constexpr int threadCount = 4;
  constexpr int objectsPerThread = 5000;
  // Sized before any thread starts, so the captured references stay valid, and each thread fills
  // its own list without a lock.
  std::vector<std::vector<uint64_t>> serialsOf(threadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&serials = serialsOf[std::size_t(t)]] {
      for (int i = 0; i < objectsPerThread; ++i)
        serials.push_back(TSerialProbeObject().Serial());
    });
  for (std::thread &thread : threads)
    thread.join();

  std::set<uint64_t> distinct;
  for (const std::vector<uint64_t> &serials : serialsOf)
    distinct.insert(serials.begin(), serials.end());
  // A set drops duplicates, so one shared serial would leave fewer than 20000.
  EXPECT_EQ(distinct.size(), std::size_t(threadCount * objectsPerThread));
}
