/*
 * Pins the exact alpha steps of fading in and out and the wait between two steps. A sequence is
 * the list of alpha values that a fade really sets, so comparing whole lists catches a change to
 * the step sizes or to where they switch.
 */
#include "app/voxFormFadeThread.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FormFade, FadeInTakes85StepsFromInvisible)
{
  const std::vector<int> steps = FadeInSequence(0);
  ASSERT_EQ(steps.size(), 85u);
  const std::vector<int> first = {8, 16, 24, 32, 39, 46, 53, 60, 67, 73, 79, 85, 91, 97, 102};
  EXPECT_TRUE(std::equal(first.begin(), first.end(), steps.begin()));
  // Steps of 1 from 225 to the end.
  const auto from225 = std::find(steps.begin(), steps.end(), 225);
  ASSERT_NE(from225, steps.end());
  // 225 to 255 with both ends counted makes 31 values.
  EXPECT_EQ(steps.end() - from225, 31);
  for (auto step = from225 + 1; step != steps.end(); ++step)
    EXPECT_EQ(*step, *(step - 1) + 1);
  EXPECT_EQ(steps.back(), 255);
}

TEST(FormFade, FadeOutTakes88StepsFromOpaque)
{
  const std::vector<int> steps = FadeOutSequence(255);
  ASSERT_EQ(steps.size(), 88u);
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(steps[size_t(i)], 254 - i);  // 254 down to 223 by 1
  EXPECT_EQ(steps[32], 221);
  EXPECT_EQ(steps[33], 219);
  EXPECT_EQ(std::vector<int>(steps.end() - 3, steps.end()), (std::vector<int>{10, 2, 0}));
}

TEST(FormFade, AFadeFromBetweenSkipsTheStepsItHasPassed)
{
  // The counter always starts at 0: steps below a fade-in's start (above a fade-out's) change
  // nothing and the rest of the full sequence follows.
  const std::vector<int> fullIn = FadeInSequence(0);
  const std::vector<int> fullOut = FadeOutSequence(255);
  for (int alpha : {1, 100, 224, 254}) {
    std::vector<int> tailIn, tailOut;
    std::copy_if(fullIn.begin(), fullIn.end(), std::back_inserter(tailIn), [alpha](int a) { return a > alpha; });
    std::copy_if(fullOut.begin(), fullOut.end(), std::back_inserter(tailOut), [alpha](int a) { return a < alpha; });
    EXPECT_EQ(FadeInSequence(alpha), tailIn) << alpha;
    EXPECT_EQ(FadeOutSequence(alpha), tailOut) << alpha;
  }
  EXPECT_TRUE(FadeInSequence(255).empty());
  EXPECT_TRUE(FadeOutSequence(0).empty());

  // At counter 0 the step moves the counter to 8, which is still below the alpha of 100, so the
  // alpha stays and Changed is false.
  const TFadeStep idle = FadeInStep(0, 100);
  EXPECT_EQ(idle.Counter, 8);
  EXPECT_EQ(idle.Alpha, 100);
  EXPECT_FALSE(idle.Changed);
}

TEST(FormFade, WaitingEndsAtTheNextTick)
{
  int64_t tick = 0;
  // From a tick of 0 the call has to store another one; the second call must then return with a
  // later tick, not the same.
  WaitForFadeTick(tick, 1);
  EXPECT_NE(tick, 0);
  const int64_t first = tick;
  WaitForFadeTick(tick, 1);
  EXPECT_GT(tick, first);
}
