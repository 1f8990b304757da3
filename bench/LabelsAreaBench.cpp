// The label register against a plain grid-bucket register written here, over two label sets:
//
// - Countries: the box trials of the sample countries' labels as the label pass makes them at the
//   world view 1280 pixels wide (recorded once through the layer's label-position event), replayed
//   in their order;
// - RandomPoints: 50,000 point labels of 4 to 25 letters (DejaVu Sans 8 pt, measured with Qt) at
//   random anchors in a 1920 x 1080 view in full paint, each tried MiddleRight, MiddleLeft,
//   UpCenter, DownCenter; then FindShape at 10,000 random points.
//
// The reference keeps 64-pixel cells; both must accept the same labels and find the same shapes,
// which is checked before timing. "vs_reference" is our time divided by the reference's. The
// register's specified linear scan is timed too, for the record (LinearScan).

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

struct TLabelTrial
{
  TGIS_Extent Box;
  std::int32_t Uid;
};

struct TLabelBenchSet
{
  TGIS_Extent View;
  double Zoom;
  std::vector<TLabelTrial> Trials;
  std::vector<TGIS_Point> Probes;
};

// A viewer in full paint over a fixed view.
class TLabelBenchViewer : public TGIS_Viewer
{
public:
  TLabelBenchViewer(const TGIS_Extent &view, double zoom) : view(view) { FZoom = zoom; }
  TGIS_Extent GetVisibleExtent() const override { return view; }

private:
  TGIS_Extent view;
};

// The reference: labels in placing order and cells of a fixed size, each cell listing its labels.
class TGridReferenceRegister
{
public:
  TGridReferenceRegister(const TGIS_Extent &view, double cell) : view(view), cell(cell) {}

  bool Allocate(const TGIS_Extent &e, std::int32_t uid)
  {
    if (!(e.XMin >= view.XMin && e.XMax <= view.XMax && e.YMin >= view.YMin && e.YMax <= view.YMax))
      return false;
    const int x0 = Cell(e.XMin, view.XMin), x1 = Cell(e.XMax, view.XMin);
    const int y0 = Cell(e.YMin, view.YMin), y1 = Cell(e.YMax, view.YMin);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        if (const auto found = cells.find(Key(x, y)); found != cells.end())
          for (const std::int32_t index : found->second) {
            const TGIS_ExtentUid &r = items[std::size_t(index)];
            if (e.XMax >= r.XMin && e.XMin <= r.XMax && e.YMax >= r.YMin && e.YMin <= r.YMax)
              return false;
          }
    const auto index = std::int32_t(items.size());
    items.push_back({e.XMin, e.YMin, e.XMax, e.YMax, 1, uid});
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        cells[Key(x, y)].push_back(index);
    return true;
  }
  std::int32_t FindShape(const TGIS_Point &p) const
  {
    const auto found = cells.find(Key(Cell(p.X, view.XMin), Cell(p.Y, view.YMin)));
    if (found == cells.end())
      return -1;
    for (const std::int32_t index : found->second) {
      const TGIS_ExtentUid &r = items[std::size_t(index)];
      if (p.X >= r.XMin && p.X <= r.XMax && p.Y >= r.YMin && p.Y <= r.YMax)
        return r.Uid;
    }
    return -1;
  }

private:
  int Cell(double value, double origin) const { return int(std::floor((value - origin) / cell)); }
  static std::uint64_t Key(int x, int y) { return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y); }

  TGIS_Extent view;
  double cell;
  std::vector<TGIS_ExtentUid> items;
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells;
};

// The register as specified: a scan of every placed label.
class TLinearReferenceRegister
{
public:
  explicit TLinearReferenceRegister(const TGIS_Extent &view) : view(view) {}
  bool Allocate(const TGIS_Extent &e, std::int32_t uid)
  {
    if (!(e.XMin >= view.XMin && e.XMax <= view.XMax && e.YMin >= view.YMin && e.YMax <= view.YMax))
      return false;
    for (const TGIS_ExtentUid &r : items)
      if (e.XMax >= r.XMin && e.XMin <= r.XMax && e.YMax >= r.YMin && e.YMin <= r.YMax)
        return false;
    items.push_back({e.XMin, e.YMin, e.XMax, e.YMax, 1, uid});
    return true;
  }
  std::int32_t FindShape(const TGIS_Point &p) const
  {
    for (const TGIS_ExtentUid &r : items)
      if (p.X >= r.XMin && p.X <= r.XMax && p.Y >= r.YMin && p.Y <= r.YMax)
        return r.Uid;
    return -1;
  }

private:
  TGIS_Extent view;
  std::vector<TGIS_ExtentUid> items;
};

std::vector<TGIS_Point> RandomProbes(const TGIS_Extent &view, int count, unsigned seed)
{
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> x(view.XMin, view.XMax), y(view.YMin, view.YMax);
  std::vector<TGIS_Point> probes(std::size_t(count), TGIS_Point{});
  for (TGIS_Point &p : probes)
    p = {x(random), y(random)};
  return probes;
}

// The countries' label trials at the world view, 1280 pixels wide, with the sample's label keys.
TLabelBenchSet CountryTrials()
{
  EnsureApplication();
  RegisterBuiltinLayerKinds();
  TLabelBenchSet set;
  TGIS_ViewerBmp viewer(1280, 640);
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(
      QStringLiteral("countries"), QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp"));
  auto *layer = dynamic_cast<TGIS_LayerVector *>(made.get());
  if (!layer) {
    std::fprintf(stderr, "countries.shp cannot be opened\n");
    std::abort();
  }
  QFile sql(QStringLiteral(CARTEVA_SOURCE_DIR "/data/carteva.sql"));
  sql.open(QIODevice::ReadOnly);
  // The countries layer of the first map comes first; the sample's other maps repeat its keys,
  // so the first key seen again ends its block.
  TStringList keys;
  QSet<QString> seen;
  static const QRegularExpression labelKey(QStringLiteral(R"re("(Label\.[A-Za-z.]+)": "([^"]*)")re"));
  for (auto match = labelKey.globalMatch(QString::fromUtf8(sql.readAll())); match.hasNext();) {
    const auto m = match.next();
    if (seen.contains(m.captured(1)))
      break;
    seen.insert(m.captured(1));
    keys.Add(m.captured(1) + QLatin1Char('=') + m.captured(2));
  }
  layer->ParamsList()->LoadFromStrings(keys);
  viewer.Add(std::move(made));
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.SetVisibleExtent(TGIS_Extent{-180, -90, 180, 90});
  layer->OnLabelPos = [&](TGIS_Object *, TGIS_Shape *shape, TGIS_LabelPosition, TPoint &corner, const TRect &box) {
    const TGIS_Point a = viewer.ScreenToMap(TPoint{corner.X, corner.Y});
    const TGIS_Point b = viewer.ScreenToMap(TPoint{corner.X + box.Right - box.Left, corner.Y + box.Bottom - box.Top});
    set.Trials.push_back({{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)},
                          shape->Uid()});
  };
  viewer.Draw();
  set.View = viewer.VisibleExtent();
  set.Zoom = viewer.Zoom();
  set.Probes = RandomProbes(set.View, 10000, 7);
  return set;
}

// 50,000 random point labels in a 1920 x 1080 view whose map units are pixels.
TLabelBenchSet RandomPointTrials()
{
  EnsureApplication();
  TLabelBenchSet set;
  set.View = {0, 0, 1920, 1080};
  set.Zoom = 1;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(8);
  const QFontMetrics metrics(font);
  std::mt19937_64 random(50000);
  std::uniform_int_distribution<int> length(4, 25), letter('a', 'z');
  std::uniform_real_distribution<double> x(0, 1920), y(0, 1080);
  for (std::int32_t uid = 0; uid < 50000; ++uid) {
    QString text;
    for (int n = length(random); n > 0; --n)
      text += QChar(letter(random));
    const double w = metrics.horizontalAdvance(text) + 1, h = metrics.height() + 1;
    const double ax = x(random), ay = y(random);
    const double off = 4;
    for (const TGIS_Extent box : {TGIS_Extent{ax + off, ay - h / 2, ax + off + w, ay + h / 2},
                                  TGIS_Extent{ax - off - w, ay - h / 2, ax - off, ay + h / 2},
                                  TGIS_Extent{ax - w / 2, ay + off, ax + w / 2, ay + off + h},
                                  TGIS_Extent{ax - w / 2, ay - off - h, ax + w / 2, ay - off}})
      set.Trials.push_back({box, uid});
  }
  set.Probes = RandomProbes(set.View, 10000, 11);
  return set;
}

// Places every trial of a label until one is accepted (trials of one uid follow each other), then
// runs the probes; the sum of the found uids keeps the work alive.
template <typename Allocate, typename Find>
std::int64_t RunLabelBenchSet(const TLabelBenchSet &set, Allocate allocate, Find find)
{
  std::int64_t sum = 0;
  std::int32_t placedUid = std::numeric_limits<std::int32_t>::min();
  for (const TLabelTrial &trial : set.Trials) {
    if (trial.Uid == placedUid)
      continue;
    if (allocate(trial.Box, trial.Uid)) {
      placedUid = trial.Uid;
      ++sum;
    }
  }
  for (const TGIS_Point &p : set.Probes)
    sum += find(p);
  return sum;
}

const TLabelBenchSet &BenchSet(int which)
{
  static const TLabelBenchSet countries = CountryTrials();
  static const TLabelBenchSet points = RandomPointTrials();
  return which == 0 ? countries : points;
}

std::int64_t RunOurs(const TLabelBenchSet &set)
{
  TLabelBenchViewer viewer(set.View, set.Zoom);
  TGIS_LabelsArea area(&viewer);
  return RunLabelBenchSet(
      set, [&](const TGIS_Extent &e, std::int32_t uid) { return area.Allocate(e, 1, uid); },
      [&](const TGIS_Point &p) {
        std::int32_t uid = -1;
        area.FindShape(p, 1, uid);
        return uid;
      });
}

std::int64_t RunGridReference(const TLabelBenchSet &set)
{
  TGridReferenceRegister reference(set.View, 64 / set.Zoom);
  return RunLabelBenchSet(
      set, [&](const TGIS_Extent &e, std::int32_t uid) { return reference.Allocate(e, uid); },
      [&](const TGIS_Point &p) { return reference.FindShape(p); });
}

void CheckSameAnswers(const TLabelBenchSet &set)
{
  const std::int64_t ours = RunOurs(set), reference = RunGridReference(set);
  if (ours != reference || set.Trials.empty()) {
    std::fprintf(stderr, "label registers disagree: %lld against %lld (%zu trials)\n", (long long)ours,
                 (long long)reference, set.Trials.size());
    std::abort();
  }
}

void BM_LabelsArea(benchmark::State &state)
{
  const TLabelBenchSet &set = BenchSet(int(state.range(0)));
  CheckSameAnswers(set);
  AgainstReference(state, std::int64_t(set.Trials.size() + set.Probes.size()), [&] { return RunOurs(set); },
                   [&] { return RunGridReference(set); });
  state.SetLabel(state.range(0) == 0 ? "countries" : "50000 points");
}

void BM_LabelsAreaLinearScan(benchmark::State &state)
{
  const TLabelBenchSet &set = BenchSet(int(state.range(0)));
  for (auto _ : state) {
    TLinearReferenceRegister linear(set.View);
    benchmark::DoNotOptimize(RunLabelBenchSet(
        set, [&](const TGIS_Extent &e, std::int32_t uid) { return linear.Allocate(e, uid); },
        [&](const TGIS_Point &p) { return linear.FindShape(p); }));
  }
  state.SetLabel(state.range(0) == 0 ? "countries" : "50000 points");
}

} // namespace

BENCHMARK(BM_LabelsArea)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsAreaLinearScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<1>);
