#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

// Runs ours and a reference once per iteration over the same work; both return a value that keeps
// their work alive. The reported time is ours; the counter "vs_reference" is our time divided by the
// reference's (below 1 is faster than the reference).
template <class Ours, class Reference>
void AgainstReference(benchmark::State &state, int64_t itemsPerIteration, Ours ours, Reference reference)
{
  using Clock = std::chrono::steady_clock;
  double oursTotal = 0;
  double referenceTotal = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(ours());
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(reference());
    const auto end = Clock::now();
    const double oursSeconds = std::chrono::duration<double>(middle - start).count();
    oursTotal += oursSeconds;
    referenceTotal += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(oursSeconds);
  }
  state.SetItemsProcessed(state.iterations() * itemsPerIteration);
  state.counters["vs_reference"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
}
