// Start-up as a user meets it: the program started from an installation (the program with its
// bin folder), and what it shows, logs and reports as its exit status. The program's start-up
// runs in a process of its own (tests/shell/probe), whose message boxes are recorded.

#include "shell/voxStartup.h"

#include "app/voxAppInstances.h"
#include "platform/sqlite/SQLiteDatabase.h"
#include "tests/support/InstanceGroupTestSupport.h"
#include "tests/support/SQLiteLockHolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString StartupCantOpenProjects = QStringLiteral("Can't open project(s). Please see the event log!");
const QString StartupCantOpenDocument = QStringLiteral("Can't open document, application will be closed!");
const QString StartupCantOpenProject = QStringLiteral("Can't open project. Please see the event log!");

QString Escaped(QString text)
{
  return text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

bool CopyFile(const QString &from, const QString &to, qint64 length = -1)
{
  QFile source(from);
  QFile target(to);
  if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
    return false;
  const QByteArray bytes = length < 0 ? source.readAll() : source.read(length);
  return target.write(bytes) == bytes.size() && target.setPermissions(source.permissions());
}

struct TStartResult
{
  int Status = -1;
  QStringList Boxes;
  QStringList Log;
  QByteArray Errors;
  // What the probe saw open when it closed the main window (CARTEVA_PROBE_CLOSE_WHEN_OPEN).
  QStringList Opened;
};

// A program folder as the build lays it out: the program ("carteva"), bin/voxDB.so and
// bin/carteva.db, with data, settings and runtime folders of its own.
class TInstallation
{
public:
  explicit TInstallation(const QString &program = QStringLiteral(CARTEVA_STARTUP_PROBE))
  {
    QDir(FRoot.path()).mkpath(QStringLiteral("bin"));
    for (const char *folder : {"data", "config", "runtime"})
      QDir(FRoot.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(FRoot.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FReady = CopyFile(program, ProgramFile()) && CopyFile(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"), EngineFile()) &&
             CopyFile(QStringLiteral(CARTEVA_BIN_DIR "/carteva.db"), DatabaseFile());
  }

  bool Ready() const { return FReady; }
  QString ProgramFile() const { return FRoot.filePath(QStringLiteral("carteva")); }
  QString EngineFile() const { return FRoot.filePath(QStringLiteral("bin/voxDB.so")); }
  QString DatabaseFile() const { return FRoot.filePath(QStringLiteral("bin/carteva.db")); }
  QString SettingsFile() const { return FRoot.filePath(QStringLiteral("config/Kelvo/carteva.ini")); }
  QString LogFile() const { return FRoot.filePath(QStringLiteral("data/carteva/carteva.log")); }
  // A box that ends the start names the file that failed (unless its text does) and the log file.
  // Details ("Reason: ...", "Unreadable project: ...") come before the file.
  QString FailureBox(const QString &text, const QString &file = QString(), const QStringList &details = {}) const
  {
    QStringList lines = details;
    if (!file.isEmpty())
      lines << QStringLiteral("File: ") + file;
    lines << QStringLiteral("Log file: ") + LogFile();
    return Escaped(text + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
  }

  // The sample collection's shapefiles and picture, beside the program as the build puts them.
  bool AddSampleData() const
  {
    for (const char *folder : {"naturalearth", "earth"}) {
      const QDir from(QStringLiteral(CARTEVA_BIN_DIR "/../data/") + QLatin1String(folder));
      const QString to = FRoot.filePath(QStringLiteral("data/") + QLatin1String(folder));
      const QStringList files = from.entryList(QDir::Files);
      if (files.isEmpty() || !QDir().mkpath(to))
        return false;
      if (!std::all_of(files.begin(), files.end(),
                       [&](const QString &name) { return CopyFile(from.filePath(name), to + QLatin1Char('/') + name); }))
        return false;
    }
    return true;
  }

  // The platform settings of a program started here: its own data, settings and runtime folders.
  QProcessEnvironment Environment() const
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), FRoot.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), FRoot.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRoot.filePath(QStringLiteral("runtime")));
    return env;
  }

  // The program's instance group (its ProductGUID resource) and that group's socket here.
  static QString ProductGuid()
  {
    QFile resource(QStringLiteral(CARTEVA_SOURCE_DIR "/app/resources/rcdata/ProductGUID"));
    return resource.open(QIODevice::ReadOnly) ? QString::fromLatin1(resource.readAll()).trimmed() : QString();
  }
  QString InstanceSocket() const
  {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRoot.filePath(QStringLiteral("runtime"))));
    const QString name = TvoxAppInstances::ServerName(ProductGuid());
    qputenv("XDG_RUNTIME_DIR", saved);
    return name;
  }

  QString RuntimeFolder() const { return FRoot.filePath(QStringLiteral("runtime")); }

  // Runs the program with the arguments; environment changes the test's platform settings; a
  // launcher (a command and its arguments) runs the program when given.
  TStartResult Start(const QStringList &arguments,
                     const std::function<void(QProcessEnvironment &)> &environment = {},
                     const QStringList &launcher = {}) const
  {
    QProcessEnvironment env = Environment();
    if (environment)
      environment(env);
    QProcess process;
    process.setProcessEnvironment(env);
    if (launcher.isEmpty())
      process.start(ProgramFile(), arguments);
    else
      process.start(launcher.front(), launcher.mid(1) + QStringList{ProgramFile()} + arguments);
    TStartResult result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
      return result;
    result.Status = process.exitCode();
    result.Errors = process.readAllStandardError();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
      if (line.startsWith("opened: "))
        result.Opened << QString::fromUtf8(line.mid(8));
      else if (line.startsWith("box: "))
        result.Boxes << QString::fromUtf8(line.mid(5));
      else if (line.startsWith("log: "))
        result.Log << QString::fromUtf8(line.mid(5));
    }
    return result;
  }

private:
  QTemporaryDir FRoot;
  bool FReady = false;
};

struct TStartCase
{
  const char *Name;
  QStringList Arguments;
  std::function<bool(const TInstallation &)> Prepare;
  std::function<QStringList(const TInstallation &)> Boxes;
  const char *LoggedText;  // a log entry that holds this text, or nullptr
};

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
  QFile::remove(path);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A connection of the test's own to the installation's program database.
void OpenProgramDatabase(TSQLiteDatabase &db, const TInstallation &installation)
{
  db.SetVendorLib(installation.EngineFile());
  db.Params().Add(QStringLiteral("Database=") + installation.DatabaseFile());
  db.Open();
}

// The built database without its sample project, so that nothing opens.
bool WithoutProjects(const TInstallation &installation)
{
  TSQLiteDatabase db;
  OpenProgramDatabase(db, installation);
  db.ExecSQL(QStringLiteral("DELETE FROM voxProject"), {});
  db.Close();
  return true;
}

// The sample project's text as the engine stores it in the file.
QByteArray StoredProjectText(const TInstallation &installation)
{
  TSQLiteDatabase db;
  OpenProgramDatabase(db, installation);
  return db.ExecSQLScalar(QStringLiteral("SELECT Project FROM voxProject")).AsString().toUtf8();
}

// The sample project's text cut to its first half, as a tool that failed while writing leaves it.
bool CutProjectText(const TInstallation &installation)
{
  TSQLiteDatabase db;
  OpenProgramDatabase(db, installation);
  db.ExecSQL(QStringLiteral("UPDATE voxProject SET Project = substr(Project, 1, length(Project) / 2)"), {});
  return true;
}

// 64 bytes in the middle of the sample project's text overwritten in the file itself, below the
// engine, as a damaged disk block leaves them: the file stays sound SQLite.
bool OverwriteInsideProjectText(const TInstallation &installation)
{
  const QByteArray text = StoredProjectText(installation);
  QFile file(installation.DatabaseFile());
  if (!file.open(QIODevice::ReadWrite))
    return false;
  QByteArray bytes = file.readAll();
  for (qsizetype at = text.size() / 2; at + 64 < text.size(); at += 97) {
    const QByteArray slice = text.mid(at, 64);
    const qsizetype place = bytes.indexOf(slice);
    if (place < 0 || bytes.indexOf(slice, place + 1) >= 0)
      continue;
    bytes.replace(place, slice.size(), QByteArray(slice.size(), '\x01'));
    return file.seek(0) && file.write(bytes) == bytes.size();
  }
  return false;
}

const auto EmptiedOfProjects = [](const TInstallation &i) { return WithoutProjects(i); };
const auto NothingOpens = [](const TInstallation &i) {
  return QStringList{i.FailureBox(StartupCantOpenDocument, i.DatabaseFile())};
};
// The boxes of a program database that cannot be read, the first with the engine's reason.
std::function<QStringList(const TInstallation &)> NothingOpensBecause(const QString &reason)
{
  return [reason](const TInstallation &i) {
    return QStringList{i.FailureBox(StartupCantOpenProjects, i.DatabaseFile(), {QStringLiteral("Reason: ") + reason}),
                       i.FailureBox(StartupCantOpenDocument, i.DatabaseFile())};
  };
}
const QString DatabaseNotFound = QStringLiteral("Can't access database: carteva.db. File not found.");
const QString DatabaseIsAFolder = QStringLiteral("Can't access database: carteva.db. Not a file.");

} // namespace

TEST(Startup, TheHelpSwitchAnswersItsSpellingsAndTheLinuxOne)
{
  const struct { QString Argument; bool Help; } cases[] = {
      {QStringLiteral("/H"), true},     {QStringLiteral("-h"), true},     {QStringLiteral("/help"), true},
      {QStringLiteral("-HELP"), true},  {QStringLiteral("/?"), true},     {QStringLiteral("--help"), true},
      {QStringLiteral("--HELP"), true}, {QStringLiteral("help"), false},  {QStringLiteral("--h"), false},
      {QStringLiteral("---help"), false}, {QStringLiteral("/Hel"), false}, {QStringLiteral("/NAS"), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(HelpAsked({QStringLiteral("carteva"), QStringLiteral("/DM"), c.Argument}), c.Help)
        << c.Argument.toStdString();
  // The program's own name is no switch.
  EXPECT_FALSE(HelpAsked({QStringLiteral("--help")}));
  EXPECT_FALSE(HelpAsked({}));
}

TEST(Startup, WindowsNeedADisplayOrANamedPlatform)
{
  const auto with = [](std::initializer_list<std::pair<const char *, const char *>> values) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/reader"));
    for (const auto &[name, value] : values)
      environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return environment;
  };
  const QStringList plain{QStringLiteral("carteva")};
  EXPECT_FALSE(HasDisplayPlatform(plain, with({})));
  EXPECT_FALSE(HasDisplayPlatform(plain, with({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}})));
  EXPECT_TRUE(HasDisplayPlatform(plain, with({{"DISPLAY", ":0"}})));
  EXPECT_TRUE(HasDisplayPlatform(plain, with({{"WAYLAND_DISPLAY", "wayland-0"}})));
  EXPECT_TRUE(HasDisplayPlatform(plain, with({{"QT_QPA_PLATFORM", "offscreen"}})));
  EXPECT_TRUE(HasDisplayPlatform({QStringLiteral("carteva"), QStringLiteral("-platform"), QStringLiteral("vnc")},
                                 with({})));
}

// Every start that opens nothing ends with a failure status, after the messages that say why;
// switches it does not know change nothing, and neither does a damaged settings file.
TEST(Startup, AStartThatOpensNothingFailsVisiblyAndWithItsStatus)
{
  const TStartCase cases[] = {
      {"an empty program database", {}, EmptiedOfProjects, NothingOpens, "carteva started."},
      {"a missing program database", {},
       [](const TInstallation &i) { return QFile::remove(i.DatabaseFile()); }, NothingOpensBecause(DatabaseNotFound),
       "Can't open project(s): "},
      {"a corrupt program database", {},
       [](const TInstallation &i) { return WriteBytes(i.DatabaseFile(), QByteArray(8192, '\x5a')); },
       NothingOpensBecause(QStringLiteral("file is encrypted or is not a database")), "Can't open project(s): "},
      {"a cut program database", {},
       [](const TInstallation &i) {
         QFile file(i.DatabaseFile());
         return file.open(QIODevice::ReadWrite) && file.resize(1000);
       },
       NothingOpensBecause(QStringLiteral("database disk image is malformed")), "Can't open project(s): "},
      {"an unreadable program database", {},
       [](const TInstallation &i) { return QFile::remove(i.DatabaseFile()) && QDir().mkdir(i.DatabaseFile()); },
       NothingOpensBecause(DatabaseIsAFolder), "Can't open project(s): "},
      {"a project text cut short", {}, CutProjectText,
       [](const TInstallation &i) {
         return QStringList{i.FailureBox(StartupCantOpenProject, i.DatabaseFile(), {QStringLiteral("Unreadable project: World")}),
                            i.FailureBox(StartupCantOpenDocument, i.DatabaseFile())};
       },
       "Can't read project file from database, its text is no valid JSON"},
      {"a project text overwritten in the file", {}, OverwriteInsideProjectText,
       [](const TInstallation &i) {
         return QStringList{i.FailureBox(StartupCantOpenProject, i.DatabaseFile(), {QStringLiteral("Unreadable project: World")}),
                            i.FailureBox(StartupCantOpenDocument, i.DatabaseFile())};
       },
       "Can't read project file from database, its text is no valid JSON"},
      {"a missing engine", {},
       [](const TInstallation &i) { return QFile::remove(i.EngineFile()); },
       [](const TInstallation &i) {
         return QStringList{i.FailureBox(QStringLiteral("Database driver not found: ") + i.EngineFile())};
       },
       nullptr},
      {"a cut engine", {},
       [](const TInstallation &i) {
         return CopyFile(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"), i.EngineFile(), 300 * 1024);
       },
       [](const TInstallation &i) {
         return QStringList{i.FailureBox(QStringLiteral("Can't load database driver: ") + i.EngineFile())};
       },
       " - file too short (errno 8)"},
      {"--help", {QStringLiteral("--help")}, EmptiedOfProjects,
       [](const TInstallation &i) {
         return QStringList{Escaped(QString::fromLatin1(CommandLineSwitchesHelpText)),
                            i.FailureBox(StartupCantOpenDocument, i.DatabaseFile())};
       },
       nullptr},
      {"/h with switches it does not know", {QStringLiteral("/h"), QStringLiteral("/Bogus"), QStringLiteral("-x")},
       EmptiedOfProjects,
       [](const TInstallation &i) {
         return QStringList{Escaped(QString::fromLatin1(CommandLineSwitchesHelpText)),
                            i.FailureBox(StartupCantOpenDocument, i.DatabaseFile())};
       },
       nullptr},
      {"/NAS", {QStringLiteral("/NAS")}, EmptiedOfProjects, NothingOpens, nullptr},
      {"a settings file with broken lines", {},
       [](const TInstallation &i) {
         return WithoutProjects(i) && QDir().mkpath(QFileInfo(i.SettingsFile()).path()) &&
                WriteBytes(i.SettingsFile(), "[Settings/Client/MainForm/WindowState\nWidth=wide\n=== \x01\x02 ===\n"
                                             "[Settings/Client]\nAESEncryptionMask\n\xff\xfe broken\n");
       },
       NothingOpens, "carteva started."},
  };
  for (const TStartCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TInstallation installation;
    ASSERT_TRUE(installation.Ready());
    ASSERT_TRUE(c.Prepare(installation));
    const TStartResult result = installation.Start(c.Arguments);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Boxes, c.Boxes(installation)) << result.Boxes.join(QLatin1Char('|')).toStdString();
    if (c.LoggedText) {
      EXPECT_TRUE(std::any_of(result.Log.begin(), result.Log.end(),
                              [&](const QString &entry) { return entry.contains(QLatin1String(c.LoggedText)); }))
          << result.Log.join(QLatin1Char('|')).toStdString();
    }
  }
}

// The whole start as a reader meets it: the sample collection opens in its project window under
// the splash, with and without it, and closing the main window ends the program with status 0.
TEST(Startup, TheSampleCollectionOpensAndANormalCloseEndsWithStatus0)
{
  for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("/NAS")}}) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    const TInstallation installation;
    ASSERT_TRUE(installation.Ready());
    ASSERT_TRUE(installation.AddSampleData());
    const TStartResult result = installation.Start(arguments, [](QProcessEnvironment &environment) {
      environment.insert(QStringLiteral("CARTEVA_PROBE_CLOSE_WHEN_OPEN"), QStringLiteral("1"));
    });
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Opened, QStringList{QStringLiteral("World")});
    EXPECT_EQ(result.Boxes, QStringList{});
    EXPECT_TRUE(result.Log.contains(QStringLiteral("carteva started."))) << result.Log.join(QLatin1Char('|')).toStdString();
  }
}

// Without a display the program says so on one line and ends, instead of the platform's abort.
TEST(Startup, WithoutADisplayTheProgramSaysSoAndFails)
{
  const TInstallation installation{QStringLiteral(CARTEVA_PROGRAM)};
  ASSERT_TRUE(installation.Ready());
  const TStartResult result = installation.Start({}, [](QProcessEnvironment &environment) {
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(QString::fromLatin1(name));
  });
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Errors, QByteArray("carteva needs a display\n"));
}

// Another program (a collection tool writing the database, here the sqlite3 shell) holding the
// program database while the program starts delays the start instead of failing it; one that holds
// it past the wait fails it, and the log names the lock.
TEST(Startup, AStartBesideAProgramHoldingTheDatabaseWaitsForIt)
{
  const TInstallation installation;
  ASSERT_TRUE(installation.Ready());
  ASSERT_TRUE(installation.AddSampleData());
  const auto closeWhenOpen = [](QProcessEnvironment &environment) {
    environment.insert(QStringLiteral("CARTEVA_PROBE_CLOSE_WHEN_OPEN"), QStringLiteral("1"));
  };
  {
    TSQLiteLockHolder holder(installation.DatabaseFile(), 2500);
    ASSERT_TRUE(holder.Locked());
    const TStartResult result = installation.Start({QStringLiteral("/NAS")}, closeWhenOpen);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Opened, QStringList{QStringLiteral("World")});
    EXPECT_EQ(result.Boxes, QStringList{});
    EXPECT_TRUE(holder.Released(10000));
  }
  TSQLiteLockHolder holder(installation.DatabaseFile(), 60000);
  ASSERT_TRUE(holder.Locked());
  const TStartResult result = installation.Start({QStringLiteral("/NAS")}, closeWhenOpen);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Boxes, NothingOpensBecause(QStringLiteral("database is locked"))(installation));
  EXPECT_TRUE(result.Log.contains(QStringLiteral("Can't open project(s): ") + installation.DatabaseFile() +
                                  QStringLiteral(". database is locked")))
      << result.Log.join(QLatin1Char('|')).toStdString();
}

// What stands where the program keeps its instance group or its database, and is not what it
// should be, is named and left as it is; the start fails.
TEST(Startup, FilesInTheWayAreNamedAndKept)
{
  const struct
  {
    const char *Name;
    std::function<QString(const TInstallation &)> Path;  // made a folder, or a file when it ends in "!"
    std::function<QStringList(const TInstallation &)> Boxes;
  } cases[] = {
      {"a file where the instance group's socket belongs",
       [](const TInstallation &i) { return i.InstanceSocket() + QLatin1Char('!'); },
       [](const TInstallation &i) {
         return QStringList{i.FailureBox(
             QStringLiteral("Can't join the instance group: '%1' is not a socket").arg(i.InstanceSocket()))};
       }},
      {"a folder where the instance group's lock file belongs",
       [](const TInstallation &i) { return i.InstanceSocket() + QStringLiteral(".joining"); },
       [](const TInstallation &i) {
         return QStringList{i.FailureBox(QStringLiteral("Can't open the instance group's lock file '%1.joining': "
                                                        "Is a directory")
                                             .arg(i.InstanceSocket()))};
       }},
      {"a folder where the program database belongs",
       [](const TInstallation &i) { return QFile::remove(i.DatabaseFile()) ? i.DatabaseFile() : QString(); },
       NothingOpensBecause(DatabaseIsAFolder)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const TInstallation installation;
    ASSERT_TRUE(installation.Ready());
    QString path = c.Path(installation);
    ASSERT_FALSE(path.isEmpty());
    const bool asFile = path.endsWith(QLatin1Char('!'));
    path.chop(asFile ? 1 : 0);
    ASSERT_TRUE(asFile ? WriteBytes(path, "mine") : QDir().mkdir(path));
    const TStartResult result = installation.Start({QStringLiteral("/NAS")});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Boxes, c.Boxes(installation));
    EXPECT_TRUE(asFile ? QFileInfo(path).isFile() && QFileInfo(path).size() == 4 : QFileInfo(path).isDir());
  }
}

// A launcher that runs the program with the folder mounted read-only (in a mount namespace of its
// own, so nothing else sees it): a runtime folder that not even the superuser can write to.
QStringList WithReadOnlyFolder(const QString &AFolder)
{
  return {QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
          QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
          QStringLiteral(R"(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@")"),
          QStringLiteral("sh"), AFolder};
}

// A start whose instance group cannot be made (its runtime folder is not writable) runs alone when
// no instance answers, and the log says why; beside a running instance it hands over to it, and
// beside one that does not answer it fails, as ever.
TEST(Startup, AStartThatCannotMakeTheInstanceGroupRunsAloneWhenNoInstanceAnswers)
{
  const TInstallation installation;
  ASSERT_TRUE(installation.Ready());
  ASSERT_TRUE(installation.AddSampleData());
  const QStringList readOnly = WithReadOnlyFolder(installation.RuntimeFolder());
  const auto closeWhenOpen = [](QProcessEnvironment &environment) {
    environment.insert(QStringLiteral("CARTEVA_PROBE_CLOSE_WHEN_OPEN"), QStringLiteral("1"));
  };
  const QString lockFile = installation.InstanceSocket() + QStringLiteral(".joining");
  {
    const TStartResult result = installation.Start({QStringLiteral("/NAS")}, closeWhenOpen, readOnly);
    EXPECT_EQ(result.Status, 0) << result.Log.join(QLatin1Char('|')).toStdString() << result.Errors.toStdString();
    EXPECT_EQ(result.Opened, QStringList{QStringLiteral("World")});
    EXPECT_EQ(result.Boxes, QStringList{});
    EXPECT_TRUE(result.Log.contains(QStringLiteral("Can't open the instance group's lock file '%1': "
                                                   "Read-only file system. Running without an instance group.")
                                        .arg(lockFile)))
        << result.Log.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
  }

  TFirstInstanceProcess first(QStringLiteral(CARTEVA_INSTANCE_PROBE), TInstallation::ProductGuid(),
                              installation.Environment());
  ASSERT_TRUE(first.Started());
  {
    const TStartResult result = installation.Start({QStringLiteral("/NAS")}, closeWhenOpen, readOnly);
    EXPECT_EQ(result.Status, 0) << "handed over";
    EXPECT_EQ(result.Opened, QStringList{});
    EXPECT_EQ(result.Boxes, QStringList{});
  }
  first.Stop();
  TQueuedCalls calls;
  ASSERT_GT(calls.Queue(installation.InstanceSocket(), 100000), 0);
  const TStartResult result = installation.Start({QStringLiteral("/NAS")}, closeWhenOpen, readOnly);
  EXPECT_EQ(result.Status, 1) << "a live instance that does not answer";
  EXPECT_EQ(result.Opened, QStringList{});
  EXPECT_TRUE(result.Log.contains(QStringLiteral("The running instance does not answer on '%1' within 3000 ms")
                                      .arg(installation.InstanceSocket())))
      << result.Log.join(QLatin1Char('|')).toStdString();
}

// A first instance that stops answering (stopped here, as a main thread busy for seconds) keeps its
// place: a start that cannot reach it says so in the log and fails, without a second program and
// without touching its socket; once it answers again, a start hands over to it, after showing the
// switch list when asked for it.
TEST(Startup, AStartBesideAStoppedInstanceSaysSoAndLeavesItsPlace)
{
  const TInstallation installation;
  ASSERT_TRUE(installation.Ready());
  const QString socket = installation.InstanceSocket();
  TFirstInstanceProcess first(QStringLiteral(CARTEVA_INSTANCE_PROBE), TInstallation::ProductGuid(),
                              installation.Environment());
  ASSERT_TRUE(first.Started());
  first.Stop();
  {
    TQueuedCalls calls;
    ASSERT_GT(calls.Queue(socket, 100000), 0);
    const TStartResult result = installation.Start({QStringLiteral("/NAS")});
    const QString said = QStringLiteral("The running instance does not answer on '%1' within 3000 ms").arg(socket);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Boxes, QStringList{});
    EXPECT_TRUE(result.Log.contains(said)) << result.Log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(result.Errors).trimmed(), said);
    EXPECT_TRUE(IsSocket(socket));
  }
  first.Continue();
  const TStartResult result = installation.Start({QStringLiteral("/H")});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Boxes, QStringList{Escaped(QString::fromLatin1(CommandLineSwitchesHelpText))});
  EXPECT_EQ(first.End(), 3);
}
