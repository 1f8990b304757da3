// Evaluating a compiled attribute query over a million rows, as an attribute search does, against
// the same predicate written by hand over the same values.
//
// The reported time and rows per second are the query's; the counter "vs_reference" is the
// query's time divided by the hand-written predicate's (how many times slower the general
// evaluator is than code written for this one predicate).

#include "bench/AgainstReference.h"
#include "gis/core/GisSqlQuery.h"

#include "platform/rtl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr std::size_t RowCount = 1000000;
constexpr int FieldCount = 4;

using TRow = std::array<Variant, FieldCount>;

const char *const FieldNames[FieldCount] = {"NAME", "POP", "AREA", "CODE"};

std::vector<TRow> MakeRows()
{
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int> pop(0, 5000);
  std::uniform_real_distribution<double> area(0, 1000);
  const QString prefixes[] = {"ab", "AB", "Ac", "xy", "Abz", "b"};
  const QString codes[] = {"zz", "ZZ", "k1", "m2"};
  std::vector<TRow> rows(RowCount);
  for (std::size_t i = 0; i < RowCount; ++i) {
    rows[i][0] = Variant(prefixes[i % 6] + QString::number(i));
    rows[i][1] = Variant(pop(random));
    rows[i][2] = Variant(area(random));
    rows[i][3] = Variant(codes[(i / 7) % 4]);
  }
  return rows;
}

const std::vector<TRow> &Rows()
{
  static const std::vector<TRow> rows = MakeRows();
  return rows;
}

void Query_AttributeSearch(benchmark::State &state)
{
  const std::vector<TRow> &rows = Rows();
  TGIS_SqlQuery query;
  query.Prepare(QStringLiteral("(POP > 1000 AND AREA <= 500.5) OR (NAME LIKE 'AB%' AND CODE <> 'zz')"));

  const TRow *current = nullptr;
  const TGIS_SqlQueryBindFun bind = [](const QString &name, int32_t) {
    for (int i = 0; i < FieldCount; ++i)
      if (SameText(name, QLatin1String(FieldNames[i])))
        return int32_t(i);
    return int32_t(-1);
  };
  const TGIS_SqlQueryFieldBindFun value = [&current](TGIS_Shape *, int32_t binding, int32_t) {
    return binding < 0 ? Variant() : (*current)[size_t(binding)];
  };

  const auto byQuery = [&] {
    std::size_t hits = 0;
    for (const TRow &row : rows) {
      current = &row;
      hits += query.ParseAsBoolean(nullptr, false, 0, value, bind);
    }
    return hits;
  };
  // The same predicate by hand, with the rules the query applies: texts without regard to case.
  const auto byHand = [&] {
    std::size_t hits = 0;
    for (const TRow &row : rows) {
      const bool first = row[1].AsInt64() > 1000 && row[2].AsDouble() <= 500.5;
      const QString name = row[0].AsString();
      const bool second = name.startsWith(QLatin1String("AB"), Qt::CaseInsensitive) &&
                          row[3].AsString().compare(QLatin1String("zz"), Qt::CaseInsensitive) != 0;
      hits += first || second;
    }
    return hits;
  };
  const std::size_t hits = byQuery();
  if (hits != byHand()) {
    state.SkipWithError("the query and the reference disagree");
    return;
  }
  AgainstReference(state, RowCount, byQuery, byHand);
  state.counters["hits"] = double(hits);
}

} // namespace

BENCHMARK(Query_AttributeSearch)->UseManualTime()->Unit(benchmark::kMillisecond);
