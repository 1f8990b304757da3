#include "bench/AgainstReference.h"
#include "bench/BenchRuns.h"
#include "gis/core/GisException.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisShape.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <map>
#include <utility>

// Reading a GML multi-shape of many members against our GeoJSON reader on the same geometry
// (members of ten vertices), from 2,000 to 32,000 members: the GML reader appends each member to
// one shape and should cost about what the GeoJSON reader does, and grow in proportion to the
// members. And texts whose references copy a long line again and again: refused within the
// expansion budget, in little time and memory.

namespace {

// One multi-shape form: how GML writes a member and how GeoJSON writes the same geometry.
struct GmlMembersForm
{
  const char *GmlOpening;
  const char *GmlMemberOpening;
  const char *GmlMemberClosing;
  const char *GmlClosing;
  const char *GeoJsonType;
  // A member is a polygon's one ring ([[...]] in GeoJSON) rather than a line ([...]).
  bool Rings;
};

constexpr GmlMembersForm GmlMultiSurfaceForm{
  "<gml:MultiSurface>", "<gml:surfaceMember><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>",
  "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember>", "</gml:MultiSurface>",
  "MultiPolygon", true};
constexpr GmlMembersForm GmlMultiCurveForm{"<gml:MultiCurve>", "<gml:curveMember><gml:LineString><gml:posList>",
                                           "</gml:posList></gml:LineString></gml:curveMember>", "</gml:MultiCurve>",
                                           "MultiLineString", false};
constexpr GmlMembersForm GmlPolyhedralSurfaceForm{
  "<gml:PolyhedralSurface><gml:polygonPatches>", "<gml:PolygonPatch><gml:exterior><gml:LinearRing><gml:posList>",
  "</gml:posList></gml:LinearRing></gml:exterior></gml:PolygonPatch>", "</gml:polygonPatches></gml:PolyhedralSurface>",
  "MultiPolygon", true};

constexpr int GmlMemberVertices = 10;

// The vertices of member i: nine round a small circle and the first again, on a grid of members.
QString GmlMemberNumber(double value) { return QString::number(value, 'f', 2); }

std::pair<QString, QString> GmlMembersTexts(const GmlMembersForm &form, int members)
{
  QString gml = QLatin1String(form.GmlOpening);
  QStringList json;
  for (int i = 0; i < members; ++i) {
    const double cx = (i % 200) * 3.0;
    const double cy = (i / 200) * 3.0;
    QStringList gmlValues;
    QStringList positions;
    for (int v = 0; v < GmlMemberVertices; ++v) {
      const int corner = v % (GmlMemberVertices - 1);
      const double x = cx + (corner % 3) * 0.7 + corner * 0.01;
      const double y = cy + (corner / 3) * 0.7 + (corner % 2) * 0.1;
      gmlValues << GmlMemberNumber(x) << GmlMemberNumber(y);
      positions << QStringLiteral("[%1,%2]").arg(GmlMemberNumber(x), GmlMemberNumber(y));
    }
    gml += QLatin1String(form.GmlMemberOpening) + gmlValues.join(QLatin1Char(' ')) +
           QLatin1String(form.GmlMemberClosing);
    const QString line = QLatin1Char('[') + positions.join(QLatin1Char(',')) + QLatin1Char(']');
    json << (form.Rings ? QLatin1Char('[') + line + QLatin1Char(']') : line);
  }
  gml += QLatin1String(form.GmlClosing);
  return {gml, QStringLiteral(R"({"type":"%1","coordinates":[%2]})")
                   .arg(QLatin1String(form.GeoJsonType), json.join(QLatin1Char(',')))};
}

const std::pair<QString, QString> &GmlMembersTextsOf(const GmlMembersForm &form, int members)
{
  static std::map<std::pair<const GmlMembersForm *, int>, std::pair<QString, QString>> made;
  auto found = made.find({&form, members});
  if (found == made.end())
    found = made.emplace(std::make_pair(&form, members), GmlMembersTexts(form, members)).first;
  return found->second;
}

void GmlMembersAgainstGeoJson(benchmark::State &state, const GmlMembersForm &form)
{
  const int members = int(state.range(0));
  const auto &[gml, json] = GmlMembersTextsOf(form, members);
  AgainstReference(
      state, members, [&gml = gml] { return GisShapeFromGML(gml)->GetNumPoints(); },
      [&json = json] { return GisShapeFromJSON(json)->GetNumPoints(); });
  state.SetComplexityN(members);
  state.counters["text_mb"] = double(gml.toUtf8().size()) / 1e6;
}

void GmlMembers_MultiSurface(benchmark::State &state) { GmlMembersAgainstGeoJson(state, GmlMultiSurfaceForm); }
void GmlMembers_MultiCurve(benchmark::State &state) { GmlMembersAgainstGeoJson(state, GmlMultiCurveForm); }
void GmlMembers_PolyhedralSurface(benchmark::State &state)
{
  GmlMembersAgainstGeoJson(state, GmlPolyhedralSurfaceForm);
}

void GmlMembersSizes(benchmark::internal::Benchmark *b)
{
  if (BenchRunsOnce()) {
    b->Arg(2000)->Iterations(1);
    return;
  }
  b->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Iterations(3)->Complexity(benchmark::oN);
}

// A line of `vertices` vertices and `references` members referring to it.
QString GmlLineReferencedTimes(int vertices, int references)
{
  QStringList values;
  for (int v = 0; v < vertices; ++v)
    values << QString::number(v % 100) << QString::number(v % 7);
  QString gml = QStringLiteral(R"(<gml:MultiCurve xmlns:xlink="http://www.w3.org/1999/xlink"><gml:curveMember>)"
                               R"(<gml:LineString gml:id="l"><gml:posList>%1</gml:posList></gml:LineString>)"
                               R"(</gml:curveMember>)")
                    .arg(values.join(QLatin1Char(' ')));
  for (int r = 0; r < references; ++r)
    gml += QStringLiteral(R"(<gml:curveMember xlink:href="#l"/>)");
  return gml + QStringLiteral("</gml:MultiCurve>");
}

long GmlPeakResidentKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Time to the refusal; peak_growth_mb is how far the process's peak memory rose while refusing.
void GmlReferences_LineReferencedOften(benchmark::State &state)
{
  const QString gml = GmlLineReferencedTimes(int(state.range(0)), 999);
  const long peakBefore = GmlPeakResidentKb();
  bool refused = true;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(GisShapeFromGML(gml));
      refused = false;
    } catch (const EGIS_Exception &) {
    }
  }
  if (!refused)
    state.SkipWithError("the text was read, not refused");
  state.counters["text_kb"] = double(gml.toUtf8().size()) / 1e3;
  state.counters["peak_growth_mb"] = double(GmlPeakResidentKb() - peakBefore) / 1024.0;
}

} // namespace

BENCHMARK(GmlMembers_MultiSurface)->Apply(GmlMembersSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GmlMembers_MultiCurve)->Apply(GmlMembersSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GmlMembers_PolyhedralSurface)->Apply(GmlMembersSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GmlReferences_LineReferencedOften)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(IterationsOrOnce<3>);
