// Opening files made to hang or exhaust a reader, each written at start into a temporary folder:
// (a) an SVG symbol of 1 MB whose one internal entity of 500 kB is referenced 166,000 times,
// opened as a symbol twice (a refused symbol is not kept, so the second opening reads it again);
// (b) an SVG of 7 MB nested 1,000,000 deep, opened the same way; (c) INI projects of 4,000 and
// 8,000 layers on one small picture, opened into an off-screen viewer; (d) an INI project of 40 MB
// whose one layer path is "/x" 20,000,000 times.
//
// No reference: the goals are absolute (a: under 4 s or refused; b: refused; c: 8,000 layers under
// 10 s and under 2.6 times the time of 4,000; d: refused before it is taken apart). The counter
// "refused" is 1 when the file was refused with a reason, "peak_rss_MB" the process's peak
// resident memory so far: run one benchmark a process (--benchmark_filter) to read it for that
// file alone.

#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "gis/core/GisException.h"
#include "gis/render/GisSymbols.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include <sys/resource.h>

namespace {

QTemporaryDir &HostileBenchFolder()
{
  static QTemporaryDir folder;
  return folder;
}

// The file of that name in the folder, written once.
QString HostileBenchFile(const QString &name, const std::function<QByteArray()> &content)
{
  const QString path = HostileBenchFolder().filePath(name);
  if (!QFile::exists(path)) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(content());
  }
  return path;
}

const QString &HostileEntitySvg()
{
  static const QString path = HostileBenchFile(QStringLiteral("entities.svg"), [] {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(500000, 'x') +
           "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><text x=\"1\" y=\"1\">" +
           QByteArray("&e;").repeated(166000) + "</text></svg>\n";
  });
  return path;
}

const QString &HostileDeepSvg()
{
  static const QString path = HostileBenchFile(QStringLiteral("deep.svg"), [] {
    constexpr int depth = 1000000;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">" + QByteArray("<g>").repeated(depth) +
           "<rect width=\"1\" height=\"1\"/>" + QByteArray("</g>").repeated(depth) + "</svg>\n";
  });
  return path;
}

const QString &HostileSmallPicture()
{
  static const QString path = [] {
    const QString file = HostileBenchFolder().filePath(QStringLiteral("small.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(file);
    return file;
  }();
  return path;
}

// A project of that many layers, each named apart, all on the one small picture.
QString HostileManyLayersProject(int layers)
{
  HostileSmallPicture();
  return HostileBenchFile(QStringLiteral("layers%1.dezed").arg(layers), [layers] {
    QByteArray text = "[VarovEDE]\r\n";
    for (int n = 1; n <= layers; ++n)
      text += "[VarovEDE Layer" + QByteArray::number(n) + "]\r\nName=layer" + QByteArray::number(n) +
              "\r\nPath=small.png\r\n";
    return text;
  });
}

const QString &HostileLongPathProject()
{
  static const QString path = HostileBenchFile(QStringLiteral("longpath.dezed"), [] {
    return "[VarovEDE]\r\n[VarovEDE Layer1]\r\nName=endless\r\nPath=" + QByteArray("/x").repeated(20000000) + "\r\n";
  });
  return path;
}

void ReportPeakMemory(benchmark::State &state)
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
}

void OpenHostileSymbolTwice(benchmark::State &state, const QString &path)
{
  bool refused = false;
  for (auto _ : state) {
    TGIS_SymbolList symbols;
    for (int opening = 0; opening < 2; ++opening)
      refused = symbols.Prepare(path) == nullptr;
  }
  state.counters["refused"] = refused ? 1 : 0;
  ReportPeakMemory(state);
}

// Opens the project as the program does (strict); a refusal is counted.
void OpenHostileProject(benchmark::State &state, const QString &path)
{
  EnsureApplication();
  static const bool registered = [] {
    RegisterBuiltinLayerKinds();
    return true;
  }();
  (void)registered;
  size_t layers = 0;
  bool refused = false;
  for (auto _ : state) {
    auto viewer = std::make_unique<TGIS_ViewerBmp>();
    try {
      viewer->Open(path, true);
    } catch (const EGIS_Exception &) {
      refused = true;
    }
    // Opening is measured; closing thousands of layers is not.
    state.PauseTiming();
    layers = viewer->Items().size();
    viewer.reset();
    state.ResumeTiming();
  }
  state.counters["layers"] = double(layers);
  state.counters["refused"] = refused ? 1 : 0;
  ReportPeakMemory(state);
}

void BM_HostileSvgEntityReferences(benchmark::State &state)
{
  OpenHostileSymbolTwice(state, HostileEntitySvg());
}
BENCHMARK(BM_HostileSvgEntityReferences)->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<1>);

void BM_HostileSvgDeepNesting(benchmark::State &state)
{
  OpenHostileSymbolTwice(state, HostileDeepSvg());
}
BENCHMARK(BM_HostileSvgDeepNesting)->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<1>);

void BM_HostileProjectLayers(benchmark::State &state)
{
  // A small project when the suite only checks that the benchmark runs to its end.
  OpenHostileProject(state, HostileManyLayersProject(BenchWorkload(int(state.range(0)), int(state.range(0)) / 40)));
}
BENCHMARK(BM_HostileProjectLayers)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<1>);

void BM_HostileProjectLongPath(benchmark::State &state)
{
  OpenHostileProject(state, HostileLongPathProject());
}
BENCHMARK(BM_HostileProjectLongPath)->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<1>);

} // namespace
