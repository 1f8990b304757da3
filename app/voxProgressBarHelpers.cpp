/*
 * Moves a progress bar by a rounded step, clamped to its range.
 */
#include "app/voxProgressBarHelpers.h"

#include "platform/rtl/Math.h"

#include <QProgressBar>

#include <algorithm>

void StepProgressBar(QProgressBar *AProgressBar, double AStep)
{
  if (!AProgressBar)
    return;
  const auto clamped = [AProgressBar](int64_t value) {
    return int(std::clamp<int64_t>(value, AProgressBar->minimum(), AProgressBar->maximum()));
  };
  const int position = clamped(AProgressBar->value() + Round(AStep));
  AProgressBar->setValue(position);
  if (AStep > 0) {
    // From 98 with step 5 in a range to 100, the bar is set to 100, 99, 100.
    AProgressBar->setValue(clamped(int64_t(position) - 1));
    AProgressBar->setValue(position);
  }
}
