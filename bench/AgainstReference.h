#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>

// Runs ours and a reference once per iteration over the same work; both return a value that keeps
// their work alive. The reported time is ours; the counter "vs_reference" is our time divided by the
// reference's (below 1 is faster than the reference). "vs_reference_cpu" is the same ratio of the
// thread's CPU time, which a machine shared with other work skews far less than the wall clock.
template <class Ours, class Reference>
void AgainstReference(benchmark::State &state, int64_t itemsPerIteration, Ours ours, Reference reference)
{
  using Clock = std::chrono::steady_clock;
  auto threadSeconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
  };
  double oursTotal = 0;
  double referenceTotal = 0;
  double oursCpu = 0;
  double referenceCpu = 0;
  for (auto _ : state) {
    const double cpuStart = threadSeconds();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(ours());
    const auto middle = Clock::now();
    const double cpuMiddle = threadSeconds();
    benchmark::DoNotOptimize(reference());
    const auto end = Clock::now();
    const double cpuEnd = threadSeconds();
    const double oursSeconds = std::chrono::duration<double>(middle - start).count();
    oursTotal += oursSeconds;
    referenceTotal += std::chrono::duration<double>(end - middle).count();
    oursCpu += cpuMiddle - cpuStart;
    referenceCpu += cpuEnd - cpuMiddle;
    state.SetIterationTime(oursSeconds);
  }
  state.SetItemsProcessed(state.iterations() * itemsPerIteration);
  state.counters["vs_reference"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
  state.counters["vs_reference_cpu"] = referenceCpu > 0 ? oursCpu / referenceCpu : 0;
}
