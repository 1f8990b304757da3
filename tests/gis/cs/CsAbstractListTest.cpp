/*
 * Exercises how coordinate system lists find entries by code and by name, along with automatic
 * codes and name normalisation. Tests of the bare list rules fill an empty TPlainList through
 * AddPlain and compare the returned pointers with what ByEPSG and ByWKT find, so they check
 * identity and not just equal contents. Others use the units or prime meridian list, with its
 * built-in entries and typed Add. Automatic codes come from a counter shared by the whole process,
 * so a test that expects exact numbers has to start with a fresh one.
 */
#include "gis/cs/GisCsBase.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsUnits.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

// A list with no built-in entries, unique flags as asked.
class TPlainList final : public TGIS_CSAbstractList
{
public:
  TPlainList(bool _unique_id, bool _unique_wkt) : TGIS_CSAbstractList(nullptr, _unique_id, _unique_wkt) {}
  // Adds nothing, so Count and positions reflect only what a test itself put in.
  void Init() override {}
};

// Ownership passes to the list with the unique_ptr; the raw pointer returned serves for identity
// checks and must not be deleted.
TGIS_CSAbstract *AddPlain(TGIS_CSAbstractList &_list, int32_t _epsg, const char *_wkt)
{
  return _list.Add(std::make_unique<TGIS_CSAbstract>(_epsg, QString::fromLatin1(_wkt)));
}

// Returns a marker text when the action completes, so a comparison with an expected message fails
// if nothing was raised. Only Exception and types derived from it are caught; anything else leaves
// the helper and fails the test.
QString MessageOf(const std::function<void()> &_action)
{
  try {
    _action();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QStringLiteral("(nothing raised)");
}

} // namespace

TEST(CsAbstractList, TypedAddOfMinusOneDrawsTwoCodesPerEntry)
{
  // The counter must be fresh: the "threadsafe" style runs the check in a new process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process reports back through its exit status, so both comparisons are folded into
  // it. From a fresh counter the first entry uses up 7000001 and 7000002 and keeps the latter; the
  // second uses up 7000003 and 7000004.
  EXPECT_EXIT(
      {
        TGIS_CSUnitsList units(nullptr);  // filling it draws no automatic code
        const int32_t first = units.Add(-1, QStringLiteral("First"), QString(), gisCSUnitsTypeLinear, 2)->EPSG();
        const int32_t second = units.Add(-1, QStringLiteral("Second"), QString(), gisCSUnitsTypeLinear, 3)->EPSG();
        std::exit(first == 7000002 && second == 7000004 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CsAbstractList, AutomaticCodesAreUniqueAcrossThreads)
{
  EXPECT_EQ(GisCSAutoEPSG(0), 0);
  EXPECT_EQ(GisCSAutoEPSG(4326), 4326);
  constexpr int Threads = 8, Draws = 2000;
  // Each worker appends to its own inner vector and the outer one is sized before any thread
  // starts, so the recording needs no lock.
  std::vector<std::vector<int32_t>> drawn(Threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t)
    workers.emplace_back([&drawn, t] {
      for (int i = 0; i < Draws; ++i)
        drawn[std::size_t(t)].push_back(GisCSAutoEPSG(-1));
    });
  for (auto &w : workers)
    w.join();
  std::set<int32_t> codes;
  for (const auto &d : drawn)
    codes.insert(d.begin(), d.end());
  // A set drops repeats, so 8 threads of 2000 draws give 16000 members only if no code came up
  // twice.
  EXPECT_EQ(codes.size(), std::size_t(Threads * Draws));
  EXPECT_GT(*codes.begin(), 7000000);
}

TEST(CsAbstractList, NameNormalisation)
{
  // The expected values show a run of replaced characters becoming one underscore, as " (" does in
  // "Datum (Paris)", while underscores already in the name are not merged. One underscore is
  // dropped at the end, hence "a__" gives "a_".
  const struct
  {
    QString In, Out;
  } cases[] = {
      {QStringLiteral("WGS 84"), QStringLiteral("WGS_84")},
      {QStringLiteral("Datum (Paris)"), QStringLiteral("Datum_Paris")},
      {QStringLiteral("  x"), QStringLiteral("x")},
      {QStringLiteral("a__b"), QStringLiteral("a__b")},
      {QStringLiteral("a__"), QStringLiteral("a_")},
      {QStringLiteral("Z\u00fcrich \u20ac"), QStringLiteral("Z_rich")},
      {QStringLiteral("CH1903+ / LV95-x"), QStringLiteral("CH1903+_/_LV95-x")},
      {QStringLiteral("MGI to ETRS89 (#4)"), QStringLiteral("MGI_to_ETRS89_4")},
      {QString(), QString()},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisCSNormalizeName(c.In), c.Out) << c.In.toStdString();
}

TEST(CsAbstractList, LookupsOfNothing)
{
  TPlainList list(true, true);
  AddPlain(list, 4326, "WGS 84");
  EXPECT_EQ(list.ByEPSG(0), nullptr);
  EXPECT_EQ(list.ByEPSG(-5), nullptr);
  EXPECT_EQ(list.ByWKT(QString()), nullptr);
  // Names match regardless of case.
  EXPECT_EQ(list.ByWKT(QStringLiteral("wgs 84"))->EPSG(), 4326);
}

TEST(CsAbstractList, RepeatedNamesAndCodesKeepTheFirstIndexed)
{
  TPlainList names(true, false);
  TGIS_CSAbstract *first = AddPlain(names, 5, "A");
  TGIS_CSAbstract *second = AddPlain(names, 6, "A");
  EXPECT_EQ(names.Count(), 2);
  // The later "A" stays in the list and is reachable by its code 6, but the name still leads to
  // entry 5.
  EXPECT_EQ(names.ByWKT(QStringLiteral("A")), first);
  EXPECT_EQ(names.ByEPSG(6), second);

  TPlainList codes(false, true);
  TGIS_CSAbstract *firstCode = AddPlain(codes, 5, "A");
  TGIS_CSAbstract *secondName = AddPlain(codes, 5, "B");
  EXPECT_EQ(codes.ByEPSG(5), firstCode);
  EXPECT_EQ(codes.ByWKT(QStringLiteral("B")), secondName);
}

TEST(CsAbstractList, DuplicatesAreRefusedAndLeaveNothingIndexed)
{
  TPlainList list(true, true);
  AddPlain(list, 1, "One");
  // "ONE" clashes with "One" because case is ignored. Code 2 was free, so finding nothing under it
  // shows that the refused entry left no trace in the code index.
  EXPECT_EQ(MessageOf([&] { AddPlain(list, 2, "ONE"); }), QStringLiteral("Duplicated WKT"));
  EXPECT_EQ(list.ByEPSG(2), nullptr);
  // The name is free but the code is not: the new name must not lead to a freed entry.
  EXPECT_EQ(MessageOf([&] { AddPlain(list, 1, "Two"); }), QStringLiteral("Duplicated ID"));
  EXPECT_EQ(list.ByWKT(QStringLiteral("Two")), nullptr);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(MessageOf([&] { list.AddAlias(3, QStringLiteral("one"), 1); }), QStringLiteral("Duplicated WKT"));
  EXPECT_EQ(list.Count(), 1);
}

TEST(CsAbstractList, AutomaticCodesNumberTakenNames)
{
  // The calls below build on each other through this one list, so their order matters.
  TGIS_CSUnitsList units(nullptr);  // names need not be unique here
  const auto add = [&units](const char *name) {
    return units.Add(-1, QString::fromLatin1(name), QString(), gisCSUnitsTypeLinear, 1)->WKT();
  };
  EXPECT_EQ(add("Name"), QStringLiteral("Name"));
  EXPECT_EQ(add("Name"), QStringLiteral("Name_1"));
  // The counter at the end is raised instead of a second one being appended: "Name_2", not
  // "Name_1_1".
  EXPECT_EQ(add("Name_1"), QStringLiteral("Name_2"));
  EXPECT_EQ(add("Zone_25"), QStringLiteral("Zone_25"));
  EXPECT_EQ(add("Zone_25"), QStringLiteral("Zone_25_1"));  // 25 is no counter of its own
  EXPECT_EQ(add("Zone_7"), QStringLiteral("Zone_7"));
  // A single trailing digit does count as a counter, so 7 becomes 8, unlike 25 above.
  EXPECT_EQ(add("Zone_7"), QStringLiteral("Zone_8"));
  EXPECT_EQ(add("Meter"), QStringLiteral("Meter_1"));
  EXPECT_EQ(add("X_99999999999999999999"), QStringLiteral("X_99999999999999999999"));
  // The digits exceed even a 64-bit integer; they stay part of the name and a new counter follows.
  EXPECT_EQ(add("X_99999999999999999999"), QStringLiteral("X_99999999999999999999_1"));
  // A code of its own keeps the name as given.
  EXPECT_EQ(units.Add(123456, QStringLiteral("Meter"), QString(), gisCSUnitsTypeLinear, 1)->WKT(),
            QStringLiteral("Meter"));
}

TEST(CsAbstractList, AliasesResolveAndLoopsEnd)
{
  TPlainList list(true, true);
  TGIS_CSAbstract *target = AddPlain(list, 10, "Target");
  list.AddAlias(11, QStringLiteral("Middle"), 10);
  // An alias of an alias: 12 leads to 11, which leads to 10.
  list.AddAlias(12, QStringLiteral("Outer"), 11);
  EXPECT_EQ(list.ByEPSG(12), target);
  EXPECT_EQ(list.ByWKT(QStringLiteral("outer")), target);
  list.Alias(999, 10);  // no such entry: nothing happens

  AddPlain(list, 20, "Ping");
  AddPlain(list, 21, "Pong");
  // The two entries now point at each other. A lookup has to give up with nullptr instead of
  // circling, and entry 10 outside the ring must still resolve.
  list.Alias(20, 21);
  list.Alias(21, 20);
  EXPECT_EQ(list.ByEPSG(20), nullptr);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Pong")), nullptr);
  EXPECT_EQ(list.ByEPSG(10), target);
}

TEST(CsAbstractList, FixUpdatesInPlaceAndMovesToTheEnd)
{
  TGIS_CSPrimeMeridianList meridians(nullptr);
  TGIS_CSPrimeMeridian *madrid = meridians.ByEPSG(8905);
  const int32_t count = meridians.Count();
  // The same object is changed, so pointers held elsewhere see the new values. The old name keeps
  // leading to it beside the new one, and the entry moves to the last position without changing
  // Count.
  EXPECT_EQ(meridians.Fix(8905, QStringLiteral("Madrid New"), 0.25), madrid);
  EXPECT_EQ(madrid->WKT(), QStringLiteral("Madrid_New"));
  EXPECT_DOUBLE_EQ(madrid->Longitude(), 0.25);
  EXPECT_EQ(meridians.ByWKT(QStringLiteral("Madrid")), madrid);
  EXPECT_EQ(meridians.ByWKT(QStringLiteral("Madrid_New")), madrid);
  EXPECT_EQ(meridians.Count(), count);
  EXPECT_EQ(meridians.GetItem(count - 1), madrid);

  EXPECT_EQ(MessageOf([&] { meridians.Fix(12345, QStringLiteral("Nowhere"), 0); }),
            QStringLiteral("Unexiting item"));
  EXPECT_EQ(meridians.Count(), count);
}

TEST(CsAbstractList, FixLeavesANameWithItsHolder)
{
  // Two entries share a name; the first holds it. Fixing the second keeps the name with the first,
  // also when the fixed entry takes another name.
  TPlainList list(true, false);
  TGIS_CSAbstract *first = AddPlain(list, 1, "Shared");
  TGIS_CSAbstract *second = AddPlain(list, 2, "Shared");
  EXPECT_EQ(list.Fix(TGIS_CSAbstract(2, QStringLiteral("Shared"))), second);
  EXPECT_EQ(list.ByWKT(QStringLiteral("shared")), first);
  EXPECT_EQ(list.Fix(TGIS_CSAbstract(2, QStringLiteral("Own"))), second);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Shared")), first);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Own")), second);
  EXPECT_EQ(list.GetItem(1), second);
  // The holder fixed under its own name keeps it; renamed, it leaves the name to the next entry
  // fixed under it.
  EXPECT_EQ(list.Fix(TGIS_CSAbstract(1, QStringLiteral("Shared"))), first);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Shared")), first);
  // Once entry 1 is renamed, "Shared" is open again, and the next Fix of entry 2 under that name
  // claims it.
  EXPECT_EQ(list.Fix(TGIS_CSAbstract(1, QStringLiteral("Shared_B"))), first);
  EXPECT_EQ(list.Fix(TGIS_CSAbstract(2, QStringLiteral("Shared"))), second);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Shared")), second);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Shared_B")), first);
}

TEST(CsAbstractList, FriendlyNames)
{
  TPlainList list(true, true);
  AddPlain(list, 4326, "GCS_WGS_1984");
  // A code in the automatic range is left out of the friendly name, unlike 4326.
  AddPlain(list, 7000010, "GCS_WGS_1984_Copy");
  AddPlain(list, 100, "Old_Name");
  list.Alias(100, 4326);
  TGIS_CSAbstract *automatic = list.AddAlias(-1, QStringLiteral("Other Name"), 4326);

  EXPECT_EQ(list.GetItem(0)->FriendlyName(), QStringLiteral("GCS WGS 1984 (epsg:4326)"));
  EXPECT_EQ(list.GetItem(1)->FriendlyName(), QStringLiteral("GCS WGS 1984 Copy"));
  EXPECT_EQ(list.GetItem(2)->FriendlyName(), QStringLiteral("Old Name (epsg:100 alias:4326)"));
  EXPECT_EQ(automatic->FriendlyName(), QStringLiteral("Other Name (alias:4326)"));
  EXPECT_EQ(list.GetItem(0)->Description(), QStringLiteral("GCS WGS 1984"));
}

TEST(CsAbstractList, EnumerationAndPositions)
{
  TPlainList list(true, true);
  // The temporary byte array lives until the end of the full expression, long enough for AddPlain
  // to copy the text into a QString.
  for (int i = 1; i <= 3; ++i)
    AddPlain(list, i, QByteArray::number(i).prepend("N").constData());
  std::vector<int32_t> seen;
  auto e = list.GetEnumerator();
  while (e.MoveNext())
    seen.push_back(e.Current()->EPSG());
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  // Reset goes back to before the first entry, so MoveNext is needed again before Current.
  e.Reset();
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current()->EPSG(), 1);

  // With three entries the valid positions are 0 to 2; both neighbours of that range must raise.
  EXPECT_THROW(list.GetItem(-1), EListError);
  EXPECT_THROW(list.GetItem(3), EListError);

  TGIS_CSAbstract *kept = list.GetItem(1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ByEPSG(2), nullptr);
  EXPECT_EQ(kept->EPSG(), 2);  // handed-out entries stay valid
}
