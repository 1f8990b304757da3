#pragma once

// PROJ's library as the reference of the projection benchmarks: one transformation made from a
// PROJ string, run by proj_trans_generic in place on the X and Y of the same points ours work on
// (radians in, metres out forward; the other way inverse). AgainstProj times ours and PROJ on
// fresh copies of the same points in the same run.

#include "gis/core/GisTypes.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TProjReference
{
public:
  explicit TProjReference(const std::string &_definition)
      : Context(proj_context_create()), Transformation(proj_create(Context, _definition.c_str()))
  {
    if (!Transformation) {
      proj_context_destroy(Context);
      throw std::runtime_error("PROJ cannot make " + _definition);
    }
  }
  ~TProjReference()
  {
    proj_destroy(Transformation);
    proj_context_destroy(Context);
  }
  TProjReference(const TProjReference &) = delete;
  TProjReference &operator=(const TProjReference &) = delete;

  // In place on X and Y of every point; Z and M untouched.
  void Forward(std::vector<TGIS_Point3D> &_points) const { Run(PJ_FWD, _points, false); }
  void Inverse(std::vector<TGIS_Point3D> &_points) const { Run(PJ_INV, _points, false); }
  // In place on X, Y and Z (geocentric conversions); M untouched.
  void Forward3D(std::vector<TGIS_Point3D> &_points) const { Run(PJ_FWD, _points, true); }
  void Inverse3D(std::vector<TGIS_Point3D> &_points) const { Run(PJ_INV, _points, true); }

private:
  void Run(PJ_DIRECTION _direction, std::vector<TGIS_Point3D> &_points, bool _with_z) const
  {
    constexpr size_t stride = sizeof(TGIS_Point3D);
    const size_t count = _points.size();
    proj_trans_generic(Transformation, _direction, &_points.front().X, stride, count, &_points.front().Y, stride,
                       count, _with_z ? &_points.front().Z : nullptr, _with_z ? stride : 0, _with_z ? count : 0,
                       nullptr, 0, 0);
  }

  PJ_CONTEXT *Context;
  PJ *Transformation;
};

// Runs our per-point operation and PROJ's over fresh copies of the same points once per
// iteration; only the loops are timed. The reported time and items_per_second are ours; the
// counters give both rates in points per second and "vs_proj", our time over PROJ's (below 1 is
// faster than PROJ).
template <class Ours>
void AgainstProj(benchmark::State &state, const std::vector<TGIS_Point3D> &_source, Ours _ours,
                 const TProjReference &_proj, PJ_DIRECTION _direction)
{
  using Clock = std::chrono::steady_clock;
  std::vector<TGIS_Point3D> work(_source.size());
  double oursTotal = 0;
  double projTotal = 0;
  for (auto _ : state) {
    work = _source;
    const auto start = Clock::now();
    for (TGIS_Point3D &p : work)
      _ours(p);
    benchmark::DoNotOptimize(work.data());
    const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    work = _source;
    const auto again = Clock::now();
    if (_direction == PJ_FWD)
      _proj.Forward(work);
    else
      _proj.Inverse(work);
    benchmark::DoNotOptimize(work.data());
    projTotal += std::chrono::duration<double>(Clock::now() - again).count();

    oursTotal += oursSeconds;
    state.SetIterationTime(oursSeconds);
  }
  const double points = double(state.iterations()) * double(_source.size());
  state.SetItemsProcessed(static_cast<int64_t>(points));
  state.counters["ours_points_per_s"] = oursTotal > 0 ? points / oursTotal : 0;
  state.counters["proj_points_per_s"] = projTotal > 0 ? points / projTotal : 0;
  state.counters["vs_proj"] = projTotal > 0 ? oursTotal / projTotal : 0;
}
