#include "gis/core/GisBaseObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

class SerialProbeObject : public TGIS_BaseObject
{
};

} // namespace

TEST(BaseObjectSerial, CountsUpAndNeverRepeatsAtAReusedAddress)
{
  const SerialProbeObject first;
  const SerialProbeObject second;
  EXPECT_GT(first.Serial(), 0u);
  EXPECT_GT(second.Serial(), first.Serial());

  // An object made again in the same storage is a different object to a watcher.
  alignas(SerialProbeObject) unsigned char storage[sizeof(SerialProbeObject)];
  auto *old = new (storage) SerialProbeObject;
  const uint64_t oldSerial = old->Serial();
  old->~SerialProbeObject();
  auto *replacement = new (storage) SerialProbeObject;
  EXPECT_EQ(static_cast<void *>(replacement), static_cast<void *>(old));
  EXPECT_NE(replacement->Serial(), oldSerial);
  replacement->~SerialProbeObject();
}
