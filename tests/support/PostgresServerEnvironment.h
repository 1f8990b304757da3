#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/SharedFixtureFolder.h"
#include "tests/support/TestServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The PostgreSQL server of the tests, one per test program, started on first use: a cluster made
// by initdb in a temporary folder, the server listening on a Unix socket in that folder alone
// (listen_addresses empty: nothing on the network), stopped by process id (a fast shutdown) when
// the program ends, also after a failed test, and the folder removed. A killed test program
// takes the server along, as it dies with it.
//
// The superuser kTestPgUser connects without a password; kTestPgPasswordUser must give
// kTestPgPassword (scram-sha-256), for tests of credentials. The database kTestPgDatabase exists.
// Run as root (CI), initdb and the server run as the "postgres" system user, which owns the folder.
//
// Nothing is installed here: a missing program or ODBC driver fails the test, naming the package
// of scripts/deps.sh that brings it. Client code reaches the server through psqlODBC
// (AdoConnectionText, OdbcConnectionText) or psql (Psql), whose answers check what was written.
inline const char *const kTestPgUser = "carteva";
inline const char *const kTestPgPasswordUser = "ada";
inline const char *const kTestPgPassword = "Secret7-pg";
inline const char *const kTestPgDatabase = "carteva";

class TPostgresServerEnvironment : public ::testing::Environment
{
public:
  // The one environment of the program, registered with GoogleTest on first use.
  static TPostgresServerEnvironment &Get()
  {
    static TPostgresServerEnvironment *environment = [] {
      auto *made = new TPostgresServerEnvironment;
      ::testing::AddGlobalTestEnvironment(made);  // GoogleTest owns it and calls TearDown at the end
      return made;
    }();
    return *environment;
  }

  void TearDown() override
  {
    Stop();
    FDir.reset();
  }

  // Makes the cluster and starts the server unless it runs; the empty text when it does, else why
  // not. A server stopped by Stop starts again on the same cluster.
  QString Start()
  {
    if (FPid > 0)
      return QString();
    if (!FMade) {
      FMade = true;
      FMakeError = MakeCluster();
    }
    if (!FMakeError.isEmpty() || FPid > 0)
      return FMakeError;
    return StartServer();
  }

  // A fast shutdown by the server's process id; waits until it has ended.
  void Stop() { GisTestStopProcess(FPid, SIGINT, 30000); }

  bool Running() const { return FPid > 0; }
  // The folder of the server's socket (psqlODBC's Servername, psql's -h).
  QString SocketFolder() const { return FDir ? FDir->path() : QString(); }
  int Port() const { return 5432; }

  // An ODBC connection text for psqlODBC's Unicode driver; the password only when given.
  QString OdbcConnectionText(const QString &_user = QLatin1String(kTestPgUser),
                             const QString &_password = QString()) const
  {
    QString text = QStringLiteral("Driver={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3;UID=%4;")
                       .arg(SocketFolder())
                       .arg(Port())
                       .arg(QLatin1String(kTestPgDatabase), _user);
    if (!_password.isEmpty())
      text += QStringLiteral("PWD=%1;").arg(_password);
    return text;
  }

  // The same as an ADO connector's text through the ODBC provider.
  QString AdoConnectionText(const QString &_user = QLatin1String(kTestPgUser),
                            const QString &_password = QString()) const
  {
    return QStringLiteral("Provider=MSDASQL;") + OdbcConnectionText(_user, _password);
  }

  // Runs SQL through psql as the superuser on the test database; the unaligned, tuples-only
  // output with the last line break cut. A failure adds a test failure and gives its text.
  QString Psql(const QString &_sql) const
  {
    QProcess process;
    process.start(FPsql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                          QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                          SocketFolder(), QStringLiteral("-p"), QString::number(Port()), QStringLiteral("-U"),
                          QLatin1String(kTestPgUser), QStringLiteral("-d"), QLatin1String(kTestPgDatabase),
                          QStringLiteral("-c"), _sql});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
      const QString error = QString::fromUtf8(process.readAllStandardError());
      ADD_FAILURE() << "psql failed: " << error.toStdString();
      return error;
    }
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n')))
      output.chop(1);
    return output;
  }

private:
  TPostgresServerEnvironment() = default;

  static QString FindProgram(const QString &_name, const QString &_folder)
  {
    const QString inFolder = _folder + QLatin1Char('/') + _name;
    if (!_folder.isEmpty() && QFileInfo(inFolder).isExecutable())
      return inFolder;
    return QStandardPaths::findExecutable(_name, {QStringLiteral("/usr/lib/postgresql/15/bin")});
  }

  // The folder of the server programs: pg_config's answer, else Debian's folder of version 15.
  static QString ServerProgramFolder()
  {
    const QString pgConfig = QStandardPaths::findExecutable(QStringLiteral("pg_config"));
    if (!pgConfig.isEmpty()) {
      QProcess process;
      process.start(pgConfig, {QStringLiteral("--bindir")});
      if (process.waitForFinished(30000) && process.exitCode() == 0)
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }
    return QStringLiteral("/usr/lib/postgresql/15/bin");
  }

  static bool OdbcDriverInstalled()
  {
    QProcess process;
    process.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    return process.waitForFinished(30000) &&
           QString::fromLocal8Bit(process.readAllStandardOutput()).contains(QLatin1String("[PostgreSQL Unicode]"));
  }

  // Runs a program (as the "postgres" user when run as root) with its output into a file; a
  // program _tiedToUs ends with the test program. Returns the child's process id, or -1.
  pid_t Spawn(const QString &_program, const QStringList &_arguments, const QString &_output, bool _tiedToUs) const
  {
    return GisTestSpawn(_program, _arguments, _output, _tiedToUs ? SIGQUIT : 0, FAccount);
  }

  QString ReadFile(const QString &_path) const
  {
    QFile file(_path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  }

  bool WriteFile(const QString &_path, const QByteArray &_content) const
  {
    QFile file(_path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(_content) == _content.size();
  }

  QString MakeCluster()
  {
    const QString folder = ServerProgramFolder();
    const QString initdb = FindProgram(QStringLiteral("initdb"), folder);
    FPostgres = FindProgram(QStringLiteral("postgres"), folder);
    if (initdb.isEmpty() || FPostgres.isEmpty())
      return QStringLiteral("PostgreSQL's server programs are missing: install the package postgresql-15 "
                            "(scripts/deps.sh)");
    FPsql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (FPsql.isEmpty())
      FPsql = FindProgram(QStringLiteral("psql"), folder);
    if (FPsql.isEmpty())
      return QStringLiteral("psql is missing: install the package postgresql-client-15 (scripts/deps.sh)");
    if (!OdbcDriverInstalled())
      return QStringLiteral("psqlODBC is missing: install the package odbc-postgresql (scripts/deps.sh)");

    if (getuid() == 0) {
      const passwd *account = getpwnam("postgres");
      if (!account)
        return QStringLiteral("the postgres system user is missing: install the package postgresql-15 "
                              "(scripts/deps.sh)");
      FAccount = TTestServerAccount{"postgres", account->pw_uid, account->pw_gid};
    }
    // Short: the socket's path must fit in 107 bytes.
    FDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pg-XXXXXX"));
    if (!FDir->isValid())
      return QStringLiteral("no temporary folder");
    if (!GiveToServerAccount(FDir->path()))
      return QStringLiteral("the temporary folder cannot be given to the postgres user");

    // initdb and the test database take seconds, and every test runs in a program of its own: the
    // cluster is made once per machine and server version, and each program starts its server on
    // its own copy.
    const QString templates = QDir::tempPath() + QStringLiteral("/carteva-test-fixtures-%1").arg(getuid());
    const QString failure = GisTestCopySharedFixtureFolder(
        templates, TemplateKey(initdb), [this, &initdb](const QString &_folder) { return MakeTemplate(initdb, _folder); },
        FDir->path());
    if (!failure.isEmpty())
      return failure;
    return StartServer();
  }

  QString DataFolder() const { return FDir->filePath(QStringLiteral("data")); }

  // The template's name: the server's version and what the template is made with.
  QString TemplateKey(const QString &_initdb) const
  {
    QProcess version;
    version.start(_initdb, {QStringLiteral("--version")});
    version.waitForFinished(30000);
    const QByteArray made = version.readAllStandardOutput() + kTestPgUser + kTestPgPasswordUser + kTestPgPassword +
                            kTestPgDatabase + PgHbaText();
    return QStringLiteral("pgcluster-") +
           QString::fromLatin1(QCryptographicHash::hash(made, QCryptographicHash::Sha1).toHex().left(16));
  }

  // The superuser without a password, everybody else with one; the socket alone.
  static QByteArray PgHbaText()
  {
    return QByteArray("local all ") + kTestPgUser + " trust\nlocal all all scram-sha-256\n";
  }

  // Gives a folder to the server's system user when run as root.
  bool GiveToServerAccount(const QString &_folder) const
  {
    return FAccount.Uid == uid_t(-1) ||
           chown(QFile::encodeName(_folder).constData(), FAccount.Uid, FAccount.Gid) == 0;
  }

  // The cluster with the test database and the password user in _folder's "data", made with a
  // server started on it for the while, its socket in this program's folder.
  QString MakeTemplate(const QString &_initdb, const QString &_folder)
  {
    if (!GiveToServerAccount(_folder))
      return QStringLiteral("the template folder cannot be given to the postgres user");
    const QString data = _folder + QStringLiteral("/data");
    const pid_t pid = Spawn(_initdb,
                            {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(kTestPgUser),
                             QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                             QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                            FDir->filePath(QStringLiteral("initdb.log")), false);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return QStringLiteral("initdb failed: ") + ReadFile(FDir->filePath(QStringLiteral("initdb.log")));
    if (!WriteFile(data + QStringLiteral("/pg_hba.conf"), PgHbaText()))
      return QStringLiteral("cannot write pg_hba.conf");
    const QString error = StartServer(data);
    if (!error.isEmpty())
      return error;
    QProcess setup;
    setup.start(FPsql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                        QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), SocketFolder(), QStringLiteral("-p"),
                        QString::number(Port()), QStringLiteral("-U"), QLatin1String(kTestPgUser),
                        QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                        QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(kTestPgDatabase)), QStringLiteral("-c"),
                        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                            .arg(QLatin1String(kTestPgPasswordUser), QLatin1String(kTestPgPassword))});
    const bool made = setup.waitForFinished(60000) && setup.exitCode() == 0;
    const QString setupError = QString::fromUtf8(setup.readAllStandardError());
    if (made)
      Psql(QStringLiteral("GRANT ALL ON SCHEMA public TO %1").arg(QLatin1String(kTestPgPasswordUser)));
    Stop();
    return made ? QString() : QStringLiteral("the test database cannot be made: ") + setupError;
  }

  QString StartServer() { return StartServer(DataFolder()); }

  QString StartServer(const QString &data)
  {
    FPid = Spawn(FPostgres,
                 {QStringLiteral("-D"), data, QStringLiteral("-k"), FDir->path(), QStringLiteral("-p"),
                  QString::number(Port()), QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                  QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                  QStringLiteral("full_page_writes=off"), QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB"),
                  QStringLiteral("-c"), QStringLiteral("max_connections=30")},
                 FDir->filePath(QStringLiteral("server.log")), true);
    if (FPid < 0)
      return QStringLiteral("fork failed");
    // Ready when the process id file is this server's and says so (its last line), and the socket
    // is there.
    const QString pidFile = data + QStringLiteral("/postmaster.pid");
    const QString socket = FDir->filePath(QStringLiteral(".s.PGSQL.%1").arg(Port()));
    for (int attempt = 0; attempt < 1500; ++attempt) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return QStringLiteral("postgres ended at start: ") + ReadFile(FDir->filePath(QStringLiteral("server.log")));
      }
      const QString pidText = ReadFile(pidFile);
      if (pidText.section(QLatin1Char('\n'), 0, 0).trimmed() == QString::number(FPid) &&
          pidText.contains(QLatin1String("ready")) && QFileInfo::exists(socket))
        return QString();
      QThread::msleep(20);
    }
    Stop();
    return QStringLiteral("postgres did not become ready: ") + ReadFile(FDir->filePath(QStringLiteral("server.log")));
  }

  std::unique_ptr<QTemporaryDir> FDir;
  QString FPostgres;
  QString FPsql;
  TTestServerAccount FAccount;
  pid_t FPid = -1;
  bool FMade = false;
  QString FMakeError;
};
