#include "platform/system/FaultInjection.h"

#include <gtest/gtest.h>

TEST(FaultInjection, StrikesOnlyTheArmedCallOfTheArmedKindAndOnlyOnce)
{
  TArmedFault fault(TFaultKind::Rename, 3);
  EXPECT_FALSE(FaultStrikes(TFaultKind::Write));
  EXPECT_FALSE(FaultStrikes(TFaultKind::Rename));
  EXPECT_FALSE(FaultStrikes(TFaultKind::Rename));
  EXPECT_FALSE(FaultStruck());
  EXPECT_TRUE(FaultStrikes(TFaultKind::Rename));
  EXPECT_TRUE(FaultStruck());
  EXPECT_FALSE(FaultStrikes(TFaultKind::Rename));
}

TEST(FaultInjection, LeavingTheScopeDisarms)
{
  {
    TArmedFault fault(TFaultKind::Sync, 1);
  }
  EXPECT_FALSE(FaultStrikes(TFaultKind::Sync));
  EXPECT_FALSE(FaultStruck());
}
