#include "tests/gis/sources/sqllayer/SqlCountriesFixture.h"

#include <QProcess>

#include <algorithm>

// The uids new shapes of an SQL layer get: counted in memory by a single user, claimed with a
// placeholder row otherwise, also by two programs at once.

namespace {

// The uids one run of the probe program printed, one a line.
std::vector<int32_t> SqlUidProbeOutput(QProcess &probe)
{
  std::vector<int32_t> uids;
  for (const QByteArray &line : probe.readAllStandardOutput().split('\n'))
    if (!line.trimmed().isEmpty())
      uids.push_back(line.trimmed().toInt());
  return uids;
}

} // namespace

TEST_F(LayerSqlRead, DefaultModeClaimsEachUidWithAPlaceholderRow)
{
  CopyCountries(QStringLiteral("countries"));
  Sqlite3(Database(), QStringLiteral("DELETE FROM countries_FEA WHERE UID > 41;"));
  for (const char *mode : {"", "MultiUserMode=MultiUser"}) {
    SCOPED_TRACE(mode);
    Sqlite3(Database(), QStringLiteral("DELETE FROM countries_GEO WHERE UID > 41;"));
    const QStringList more = *mode ? QStringList{QString::fromLatin1(mode)} : QStringList{};
    auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries"), more));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetNewUid(), 42);
    EXPECT_EQ(layer->GetNewUid(), 43);
    EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT UID, XMIN, XMAX, YMIN, YMAX, SHAPETYPE, GEOMETRY IS NULL "
                                                 "FROM countries_GEO WHERE UID > 41")),
              QStringLiteral("42|1.0|-1.0|1.0|-1.0|0|1\n43|1.0|-1.0|1.0|-1.0|0|1"));
    // Placeholders have no attribute row: searches do not see them.
    EXPECT_EQ(SqlReadUids(*layer, GisWholeWorldExtent(), QString()).size(), 41u);
  }
}

TEST_F(LayerSqlRead, ATakenUidIsSteppedOverAndOtherFailuresAreNotRetried)
{
  CopyCountries(QStringLiteral("countries"));
  // Uid 241 counts as taken by another writer: its insert breaks a constraint.
  Sqlite3(Database(), QStringLiteral("CREATE TRIGGER taken BEFORE INSERT ON countries_GEO WHEN NEW.UID=241 "
                                     "BEGIN SELECT RAISE(ABORT, 'taken'); END;"));
  QStringList executed;
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")), &executed);
  ASSERT_NE(layer, nullptr);
  executed.clear();
  EXPECT_EQ(layer->GetNewUid(), 242);
  EXPECT_EQ(executed.filter(QStringLiteral(" Post table 0")).size(), 2) << executed.join('\n').toStdString();

  // A database the engine opened read-only fails at once, with the engine's text. The layers of
  // one file share its connection, opened by the first of them: here a layer whose connector says
  // ReadOnly, while the writing layer's own connector leaves it writable.
  layer.reset();
  Sqlite3(Database(), QStringLiteral("DROP TRIGGER taken;"));
  auto opener = OpenSqlite(Connector(Database(), QStringLiteral("countries"), {QStringLiteral("ReadOnly=True")}));
  ASSERT_NE(opener, nullptr);
  auto readOnly = OpenSqlite(Connector(Database(), QStringLiteral("countries")), &executed);
  ASSERT_NE(readOnly, nullptr);
  ASSERT_FALSE(readOnly->IsReadOnly());
  executed.clear();
  try {
    readOnly->GetNewUid();
    ADD_FAILURE() << "a read-only database took a row";
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("readonly"))) << e.Message().toStdString();
  }
  EXPECT_EQ(executed.filter(QStringLiteral(" Post table 0")).size(), 1) << executed.join('\n').toStdString();
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT MAX(UID) FROM countries_GEO")), QStringLiteral("242"));
}

TEST_F(LayerSqlRead, LayerConnectionsWaitFiveSecondsForAnotherWriter)
{
  CopyCountries(QStringLiteral("countries"));
  for (const auto &[more, expected] : {std::pair{QStringList{}, QStringLiteral("5000")},
                                       std::pair{QStringList{QStringLiteral("PRAGMA busy_timeout=250")},
                                                 QStringLiteral("250")}}) {
    auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries"), more));
    ASSERT_NE(layer, nullptr);
    TGIS_DbAbstract *db = layer->Engine();
    db->sqlQueryOpen(QStringLiteral("PRAGMA busy_timeout"), 0);
    EXPECT_EQ(db->sqlQueryGetFieldById(0, 0).AsString(), expected);
    db->sqlQueryClose(0);
    layer.reset();
  }
}

TEST_F(LayerSqlRead, TwoProgramsReservingUidsAtOnceNeverShareOne)
{
  CopyCountries(QStringLiteral("countries"));
  const QString connector = Connector(Database(), QStringLiteral("countries"));
  constexpr int perProgram = 40;
  QProcess first;
  QProcess second;
  for (QProcess *probe : {&first, &second})
    probe->start(QStringLiteral(CARTEVA_SQL_UID_PROBE),
                 {QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"), connector, QString::number(perProgram)});
  for (QProcess *probe : {&first, &second}) {
    ASSERT_TRUE(probe->waitForFinished(120000));
    EXPECT_EQ(probe->exitCode(), 0) << probe->readAllStandardError().toStdString();
  }
  std::vector<int32_t> uids = SqlUidProbeOutput(first);
  const std::vector<int32_t> others = SqlUidProbeOutput(second);
  ASSERT_EQ(uids.size(), std::size_t(perProgram));
  ASSERT_EQ(others.size(), std::size_t(perProgram));
  uids.insert(uids.end(), others.begin(), others.end());
  std::sort(uids.begin(), uids.end());
  EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
  EXPECT_EQ(uids.front(), 241);
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM countries_GEO WHERE SHAPETYPE=0")),
            QString::number(2 * perProgram));
}
