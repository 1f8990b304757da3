#include "gis/core/GisAliasList.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisThreadStorage.h"
#include "gis/core/GisUtilsFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString kWeb = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png");
const QString kMultiLine = QStringLiteral("[Connection]\r\nServer=db");
const QString kSqlOneLine = QStringLiteral("Dialect=sqlite\\nStorage=Native\\nLayer=roads");

} // namespace

TEST(GisLayerPaths, TellsTheKindsApart)
{
  struct Case { QString text; bool sql; bool nonFile; };
  const Case cases[] = {
      {kWeb, false, true},
      {kMultiLine, false, true},
      {QStringLiteral("Storage=Native\r\nLayer=x"), true, true},
      {kSqlOneLine, true, true},  // the Storage key follows a "\n" escape
      {QStringLiteral("Dialect=x\\nStorage=  "), false, false},
      {QStringLiteral("/data/roads.shp"), false, false},
      {QStringLiteral("nil"), false, false},
      {QString(), false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GisIsSqlLayerConfig(c.text), c.sql) << c.text.toStdString();
    EXPECT_EQ(GisIsNonFilePath(c.text), c.nonFile) << c.text.toStdString();
    if (c.nonFile) {
      EXPECT_TRUE(GisPathExists(c.text));
    }
  }
  EXPECT_FALSE(GisPathExists(QStringLiteral("/nonexistent/roads.shp")));
  EXPECT_FALSE(GisPathExists(QString()));

  GisThreadAliasList().Add(QStringLiteral("conn"), QStringLiteral("Storage=Native"));
  EXPECT_TRUE(GisIsSqlLayerConfig(QStringLiteral("<#CONN#>")));
  GisThreadAliasList().Clear();
}

TEST(GisLayerPaths, UncRootIsServerAndShare)
{
  struct Case { const char *path; const char *root; };
  const Case cases[] = {
      {"\\\\srv\\share", "srv\\share"},  {"\\\\srv\\share\\p\\x.shp", "srv\\share"},
      {"//srv/share/p", "srv/share"},     {"\\/srv", "srv"},
      {"\\srv\\share", ""},              {"/data/x", ""},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisUncRoot(QString::fromUtf8(c.path)), QString::fromUtf8(c.root)) << c.path;
}

TEST(GisLayerPaths, RelativePaths)
{
  struct Case { const char *base; const char *path; const char *relative; };
  const Case cases[] = {
      {"/projects/city", "/projects/city/data/roads.shp", "data/roads.shp"},
      {"/projects/city", "/projects/maps/a.shp", "../maps/a.shp"},
      {"/projects/city/", "/projects/maps/a.shp", "../maps/a.shp"},
      {"/data", "/data2/b.shp", "../data2/b.shp"},  // the common part ends at the separator before "data"
      {"/DATA", "/data/x.shp", "x.shp"},              // a-z compare without regard to case
      {"\\projects\\city", "\\projects\\city\\data\\roads.shp", "data/roads.shp"},
      {"/a/b", "/c.shp", "../../c.shp"},
      {"/projects/city", "//srv/share/x.shp", "//srv/share/x.shp"},  // another "drive"
      {"//srv/share/p", "//srv/other/x.shp", "//srv/other/x.shp"},
      {"\\\\srv\\share\\p", "\\\\SRV\\share\\p\\x.shp", "x.shp"},
      {"//srv/share/p", "//srv/share/q/x.shp", "../q/x.shp"},
      {"//srv/share/p", "/p/x.shp", "/p/x.shp"},
      {"/projects/city", "/projects/city/a.shp?Layer=..\\x", "a.shp?Layer=..\\x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisRelativePath(QString::fromUtf8(c.base), QString::fromUtf8(c.path)), QString::fromUtf8(c.relative))
        << c.base << " | " << c.path;

  for (const QString &text : {kWeb, kMultiLine, kSqlOneLine})
    EXPECT_EQ(GisRelativePath(QStringLiteral("/projects"), text), text);
  // An empty base gives the absolute path.
  EXPECT_EQ(GisRelativePath(QString(), QStringLiteral("/x/y.shp")), QStringLiteral("/x/y.shp"));
  EXPECT_EQ(GisRelativePath(QString(), QStringLiteral("y.shp")), GisGetCurrentDir() + QStringLiteral("/y.shp"));
}

class GisLayerPathsOnDisk : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(temp.isValid());
    root = temp.path();
    city = root + QStringLiteral("/projects/city");
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("projects/city/data")));
    QFile file(city + QStringLiteral("/data/Conn.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  void TearDown() override { GisRestoreCurrentDir(QDir::currentPath()); }

  QTemporaryDir temp;
  QString root;
  QString city;
};

TEST_F(GisLayerPathsOnDisk, AbsolutePaths)
{
  struct Case { QString base; const char *path; QString absolute; };
  const QString longQuery = QLatin1Char('?') + QString(5000, QLatin1Char('q'));
  const Case cases[] = {
      {city, "data\\roads.shp", city + QStringLiteral("/data/roads.shp")},
      {city, "..\\maps\\a.shp", root + QStringLiteral("/projects/maps/a.shp")},
      {city + QStringLiteral("\\"), "./a.shp", city + QStringLiteral("/a.shp")},
      {city, "/abs/a.shp", QStringLiteral("/abs/a.shp")},
      {city, "data/x.shp?Q=..\\a?b", city + QStringLiteral("/data/x.shp?Q=..\\a?b")},
      {root + QStringLiteral("/PROJECTS/CITY"), "a.shp", city + QStringLiteral("/a.shp")},
      {city, "", QString()},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisAbsolutePath(c.base, QString::fromUtf8(c.path)), c.absolute) << c.path;

  // A query part is kept up to 4,096 characters.
  EXPECT_EQ(GisAbsolutePath(city, QStringLiteral("a.shp") + longQuery),
            city + QStringLiteral("/a.shp") + longQuery.left(4096));

  // A missing base, or none, means the current folder.
  ASSERT_TRUE(GisSetCurrentDir(root));
  EXPECT_EQ(GisAbsolutePath(root + QStringLiteral("/missing"), QStringLiteral("data\\roads.shp")),
            root + QStringLiteral("/data/roads.shp"));
  EXPECT_EQ(GisAbsolutePath(QString(), QStringLiteral("x.shp")), root + QStringLiteral("/x.shp"));

  for (const QString &text : {kWeb, kMultiLine, kSqlOneLine})
    EXPECT_EQ(GisAbsolutePath(city, text), text);

  // Through the aliases, and back to a relative path.
  GisThreadAliasList().Add(QStringLiteral("city"), city);
  const QString absolute = GisAbsolutePath(QString(), QStringLiteral("<#CITY#>/data/roads.shp"));
  EXPECT_EQ(absolute, city + QStringLiteral("/data/roads.shp"));
  EXPECT_EQ(GisRelativePath(QStringLiteral("<#city#>"), absolute), QStringLiteral("data/roads.shp"));
  GisThreadAliasList().Clear();
}

TEST_F(GisLayerPathsOnDisk, ExistingFileDir)
{
  const QString folder = city + QStringLiteral("/data/");
  EXPECT_EQ(GisExistingFileDir(city + QStringLiteral("/data/Conn.ini")), folder);
  EXPECT_EQ(GisExistingFileDir(city + QStringLiteral("\\DATA\\conn.INI")), folder);
  EXPECT_EQ(GisExistingFileDir(city + QStringLiteral("/data/missing.ini")), QString());
  EXPECT_EQ(GisExistingFileDir(city + QStringLiteral("/data")), QString());
  EXPECT_EQ(GisExistingFileDir(QString()), QString());
}

TEST_F(GisLayerPathsOnDisk, PushAndPopBracketTheFilesFolder)
{
  const QString processDir = QDir::currentPath();
  const QString before = GisGetCurrentDir();

  EXPECT_EQ(GisPushFileDir(city + QStringLiteral("/data/missing.ini")), QString());
  EXPECT_EQ(GisGetCurrentDir(), before);
  GisPopFileDir(QString());
  EXPECT_EQ(GisGetCurrentDir(), before);

  const QString saved = GisPushFileDir(city + QStringLiteral("/data/Conn.ini"));
  EXPECT_EQ(saved, before);
  EXPECT_EQ(GisGetCurrentDir(), city + QStringLiteral("/data"));
  // Names inside the file resolve against its folder, on this thread only.
  EXPECT_TRUE(GisFileExists(QStringLiteral("conn.ini")));
  EXPECT_EQ(GisAbsolutePath(QString(), QStringLiteral("..\\x.shp")), city + QStringLiteral("/x.shp"));
  QString inWorker;
  std::thread([&] { inWorker = GisGetCurrentDir(); }).join();
  EXPECT_EQ(inWorker, processDir);
  EXPECT_EQ(QDir::currentPath(), processDir);

  // Brackets nest.
  const QString inner = GisPushFileDir(QStringLiteral("conn.ini"));
  EXPECT_EQ(inner, city + QStringLiteral("/data"));
  GisPopFileDir(inner);
  EXPECT_EQ(GisGetCurrentDir(), city + QStringLiteral("/data"));

  GisPopFileDir(saved);
  EXPECT_EQ(GisGetCurrentDir(), before);
  EXPECT_EQ(QDir::currentPath(), processDir);
}

TEST(GisLayerPaths, PathsForDisplay)
{
  struct Case { QString path; QString shown; };
  const Case cases[] = {
      {QStringLiteral("Storage=Native\\nLayer=roads"), QStringLiteral("SQL:Native:roads")},
      {QStringLiteral("Dialect=MSSQL\\nLayer= roads \\nStorage=Native\\nADO=Provider=x"),
       QStringLiteral("SQL:Native:MSSQL:roads")},
      {QStringLiteral("/data/roads.shp"), QStringLiteral("/data/roads.shp")},
      {kWeb, kWeb},
      // Secrets of other paths are never shown.
      {QStringLiteral("[Connection]\r\nServer=db\r\nPassword=secret\r\npwd = s2;User=u"),
       QStringLiteral("[Connection]\r\nServer=db\r\nPassword=***\r\npwd = ***;User=u")},
      {QStringLiteral("https://user:secret@maps.example.org/wms?PWD=s2&x=1"),
       QStringLiteral("https://user:***@maps.example.org/wms?PWD=***&x=1")},  // a query value runs to the next "&"
      // A web layer's password as a query parameter.
      {QStringLiteral("http://maps.example.org/wms?USER=u&PASS=s3&LAYERS=a"),
       QStringLiteral("http://maps.example.org/wms?USER=u&PASS=***&LAYERS=a")},
      {QStringLiteral("http://maps.example.org/wms?password=s4"), QStringLiteral("http://maps.example.org/wms?password=***")},
      {QStringLiteral("http://maps.example.org/wms?PASSPORT=p"), QStringLiteral("http://maps.example.org/wms?PASSPORT=p")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisPathForDisplay(c.path), c.shown) << c.path.toStdString();
}
