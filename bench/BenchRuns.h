#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

// How long a benchmark runs: as its registration says, or one iteration when the suite only checks
// that every benchmark runs to its end (CARTEVA_BENCH_ONCE set). Used with Apply:
//   BENCHMARK(Name)->Apply(IterationsOrOnce<3>);
inline bool BenchRunsOnce()
{
  static const bool once = std::getenv("CARTEVA_BENCH_ONCE") != nullptr;
  return once;
}

template <int Count>
void IterationsOrOnce(benchmark::internal::Benchmark *b)
{
  b->Iterations(BenchRunsOnce() ? 1 : Count);
}

template <int Seconds>
void MinTimeOrOnce(benchmark::internal::Benchmark *b)
{
  if (BenchRunsOnce())
    b->Iterations(1);
  else
    b->MinTime(Seconds);
}

// A workload's size: as given, or a small one when the suite only checks that the benchmark runs to
// its end (its largest workloads would take minutes on a small machine there).
inline int BenchWorkload(int full, int once)
{
  return BenchRunsOnce() ? once : full;
}
