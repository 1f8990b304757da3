#include "platform/sqlite/SQLiteApi.h"
#include "platform/sqlite/SQLiteDatabase.h"
#include "platform/sqlite/SQLiteError.h"
#include "platform/system/FaultInjection.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// The statement fault of the seam fails as the engine fails on a full disk: each case runs once
// against a database the engine really finds full (its page limit reached) and once with an
// ordinary statement struck by the seam, and both must end alike.

namespace {

struct TFullDiskCase
{
  const char *Name;
  // The statement the full database refuses for real.
  const char *RealFailure;
  TFaultKind Seam;
  // Whether the transaction goes on after the failure, and the rows the table holds at the end.
  bool TransactionKept;
  const char *Rows;
};

const TFullDiskCase kFullDiskCases[] = {
    // One row: the engine rolls the whole transaction back, and the next statement commits alone.
    {"one-step statement", "INSERT INTO big VALUES (randomblob(200000))", TFaultKind::Statement, false, "1,3"},
    // Many rows under a unique index: a statement journal undoes the statement alone.
    {"statement of many steps",
     "INSERT INTO big SELECT randomblob(1000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
     "WHERE i < 300) SELECT i FROM n)",
     TFaultKind::StatementKeepingTransaction, true, "1,2,3"},
};

struct TFullDiskOutcome
{
  QString Failure;
  bool InTransaction = false;
  QString Rows;
};

class SQLiteFullDisk : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // Writes row 2 in a transaction, runs the failing statement, then writes row 3; commits what
  // is still open.
  TFullDiskOutcome Run(const QString &file, const std::function<void(TSQLiteDatabase &)> &fail)
  {
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + file);
    db.Open();
    db.ExecSQL(QStringLiteral("CREATE TABLE small (x INTEGER)"));
    db.ExecSQL(QStringLiteral("CREATE TABLE big (x BLOB UNIQUE)"));
    db.ExecSQL(QStringLiteral("INSERT INTO small VALUES (1)"));
    db.ExecSQL(QStringLiteral("BEGIN"));
    db.ExecSQL(QStringLiteral("INSERT INTO small VALUES (2)"));
    TFullDiskOutcome outcome;
    try {
      fail(db);
    } catch (const ESQLiteError &e) {
      outcome.Failure = e.Message();
    }
    db.ExecSQL(QStringLiteral("INSERT INTO small VALUES (3)"));
    outcome.InTransaction = db.Api().get_autocommit(db.Handle()) == 0;
    if (outcome.InTransaction)
      db.ExecSQL(QStringLiteral("COMMIT"));
    db.Close();
    db.Open();
    QStringList rows;
    for (int x = 1; x <= 3; ++x)
      if (db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM small WHERE x = ?"), {Variant(x)}).AsInteger() == 1)
        rows << QString::number(x);
    outcome.Rows = rows.join(QLatin1Char(','));
    return outcome;
  }

  QTemporaryDir folder;
};

} // namespace

TEST_F(SQLiteFullDisk, TheSeamFailsAStatementAsAFullDatabaseDoes)
{
  int run = 0;
  for (const TFullDiskCase &c : kFullDiskCases) {
    SCOPED_TRACE(c.Name);
    ++run;
    const TFullDiskOutcome real = Run(folder.filePath(QStringLiteral("real%1.db").arg(run)), [&](TSQLiteDatabase &db) {
      // No page beyond those the file has now.
      const int64_t pages = db.ExecSQLScalar(QStringLiteral("PRAGMA page_count")).AsInt64();
      db.ExecSQLScalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
      db.ExecSQL(QString::fromLatin1(c.RealFailure));
    });
    const TFullDiskOutcome seam = Run(folder.filePath(QStringLiteral("seam%1.db").arg(run)), [&](TSQLiteDatabase &db) {
      const TArmedFault fault(c.Seam, 1);
      db.ExecSQL(QStringLiteral("INSERT INTO big VALUES (1)"));
    });
    EXPECT_EQ(real.Failure, QStringLiteral("database or disk is full"));
    EXPECT_EQ(seam.Failure, real.Failure);
    EXPECT_EQ(real.InTransaction, c.TransactionKept);
    EXPECT_EQ(seam.InTransaction, real.InTransaction);
    EXPECT_EQ(real.Rows, QString::fromLatin1(c.Rows));
    EXPECT_EQ(seam.Rows, real.Rows);
  }
}
