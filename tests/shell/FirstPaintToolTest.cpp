// The start-up timer (carteva_first_paint, beside the program) run once as its notes run it, off-screen on the
// sample database: it must see the drawn map and give its figures. Where it can see none it says why, ends with a
// non-zero status and gives no figure. Its timings are not looked at here.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct TToolRun
{
  int Status = -1;
  QString Output;
  QString Errors;
};

using TEnvironmentChange = std::function<void(QProcessEnvironment &)>;

TToolRun RunTool(const QString &program, const TEnvironmentChange &change = {})
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (change)
    change(environment);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, {});
  TToolRun run;
  // Its own time-outs end it well within this.
  if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
    return run;
  run.Status = process.exitCode();
  run.Output = QString::fromUtf8(process.readAllStandardOutput());
  run.Errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// A copy of the tool in a folder of its own, with the bin folder the case gives it.
class TToolCopy
{
public:
  explicit TToolCopy(const std::function<bool(const QDir &bin)> &prepareBin)
  {
    const QDir root(FFolder.path());
    FReady = root.mkpath(QStringLiteral("bin")) && QFile::copy(QStringLiteral(CARTEVA_FIRST_PAINT), Program()) &&
             prepareBin(QDir(root.filePath(QStringLiteral("bin"))));
  }
  bool Ready() const { return FReady; }
  QString Program() const { return QDir(FFolder.path()).filePath(QStringLiteral("carteva_first_paint")); }

private:
  QTemporaryDir FFolder;
  bool FReady = false;
};

} // namespace

TEST(FirstPaintTool, SeesTheDrawnSampleMapOffScreenInBothRounds)
{
  const TToolRun run = RunTool(QStringLiteral(CARTEVA_FIRST_PAINT));
  ASSERT_EQ(run.Status, 0) << run.Errors.toStdString();
  const QRegularExpression figures(QStringLiteral(
      "^(first|second) run: bare Qt window (\\d+\\.\\d) ms, start-up to first map paint (\\d+\\.\\d) ms, ratio "
      "\\d+\\.\\d$"));
  const QStringList lines = run.Output.trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2) << run.Output.toStdString();
  for (int i = 0; i < lines.size(); ++i) {
    const QRegularExpressionMatch match = figures.match(lines[i]);
    ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(match.captured(1), i == 0 ? QStringLiteral("first") : QStringLiteral("second"));
    EXPECT_GT(match.captured(2).toDouble(), 0);
    EXPECT_GT(match.captured(3).toDouble(), 0);
  }
}

TEST(FirstPaintTool, WithoutADrawnMapItSaysWhyAndGivesNoFigure)
{
  const auto withoutDisplay = [](QProcessEnvironment &environment) {
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(QString::fromLatin1(name));
  };
  const auto emptyBin = [](const QDir &) { return true; };
  // A database file, but no SQLite engine beside it: the program's start ends with its message box.
  const auto databaseWithoutEngine = [](const QDir &bin) {
    QFile database(bin.filePath(QStringLiteral("carteva.db")));
    return database.open(QIODevice::WriteOnly);
  };
  const struct
  {
    const char *Name;
    std::function<bool(const QDir &)> Bin;  // null: the built tool itself
    TEnvironmentChange Environment;
    QStringList Said;
  } cases[] = {
      {"no display", nullptr, withoutDisplay, {QStringLiteral("needs a display")}},
      {"no sample database", emptyBin, {}, {QStringLiteral("carteva.db is missing")}},
      {"a program that fails to start",
       databaseWithoutEngine,
       {},
       {QStringLiteral("the program showed a message: Database driver not found"),
        QStringLiteral("first run: the program on the sample database ended with status 3 before its first paint")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<TToolCopy> copy;
    if (c.Bin) {
      copy.emplace(c.Bin);
      ASSERT_TRUE(copy->Ready());
    }
    const TToolRun run = RunTool(copy ? copy->Program() : QStringLiteral(CARTEVA_FIRST_PAINT), c.Environment);
    EXPECT_NE(run.Status, 0);
    EXPECT_NE(run.Status, -1) << "the tool did not end by itself";
    for (const QString &text : c.Said)
      EXPECT_TRUE(run.Errors.contains(text)) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("; no figure"))) << run.Errors.toStdString();
    EXPECT_EQ(run.Output, QString()) << "no figure";
  }
}
