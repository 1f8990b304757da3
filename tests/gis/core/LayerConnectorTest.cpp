#include "gis/core/GisAliasList.h"
#include "gis/core/GisThreadStorage.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisLayerConnector.h"
#include "platform/rtl/StringList.h"
#include "tests/gis/viewer/IniTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace IniTestSupport;

namespace {

// Four entries on one line, with "\n" escapes between them.
const QString kInline =
    QStringLiteral("Storage=Native\\nLayer=roads\\nDialect=SQLITE\\nSqlite=<#DATA#>\\\\new\\\\city.sqlite");
const QStringList kEntries = {"Storage=Native", "Layer=roads", "Dialect=SQLITE", "Sqlite=/srv\\new\\city.sqlite"};

class GisLayerConnector : public ::testing::Test
{
protected:
  void SetUp() override { GisThreadAliasList().Add(QStringLiteral("DATA"), QStringLiteral("/srv")); }
  void TearDown() override { GisThreadAliasList().Clear(); }

  QString PathOf(const QString &name) const { return dir.filePath(name); }
  // A connector file holding the entries in its "VarovEDE Layer" section.
  QString ConnectorFile(const QString &name, const QStringList &entries) const
  {
    WriteBytes(PathOf(name), SavedBytes(QStringList{"", "[VarovEDE Layer]"} + entries + QStringList{""}));
    return PathOf(name);
  }

  QTemporaryDir dir;
};

QStringList Sorted(QStringList lines)
{
  lines.sort(Qt::CaseInsensitive);
  return lines;
}

} // namespace

TEST_F(GisLayerConnector, InlineAndFileConnectorsReadAlike)
{
  // A file holds the entries as they are; inline, a backslash is doubled.
  const QString file = ConnectorFile(QStringLiteral("city.divez"),
                                     {"Dialect=SQLITE", "Layer=roads", "Sqlite=<#DATA#>\\new\\city.sqlite",
                                      "Storage=Native"});
  for (const QString &config : {kInline, file}) {
    TStringList list{QStringLiteral("stale")};
    EXPECT_EQ(GisSqlConnectionKind(config, list), gisSqlConnectionSqlite) << config.toStdString();
    EXPECT_EQ(Sorted(list.Lines()), Sorted(kEntries)) << config.toStdString();

    QString value;
    EXPECT_EQ(GisSqlConfigValue(config, QStringLiteral("layer"), value), gisSqlConnectionSqlite);
    EXPECT_EQ(value, QStringLiteral("roads"));

    TStringList read;
    GisReadLayerConfig(config, read);
    EXPECT_EQ(Sorted(read.Lines()), Sorted(kEntries));
    EXPECT_EQ(GisLayerConfigValue(config, QStringLiteral("Sqlite")), QStringLiteral("/srv\\new\\city.sqlite"));
  }
}

TEST_F(GisLayerConnector, TheFirstConnectionEntryDecidesTheKind)
{
  struct Case { QString config; int32_t kind; };
  const Case cases[] = {
      {QStringLiteral("Storage=Native\\nSqlite=a.db\\nADO=Provider=x"), gisSqlConnectionAdo},
      {QStringLiteral("Storage=Native\r\nADO64=x"), gisSqlConnectionAdo},
      {QStringLiteral("Storage=Native\\nDriverName=Oracle"), gisSqlConnectionDbx},
      {QStringLiteral("Storage=Native\\nADONET=x\\nOCI=y"), gisSqlConnectionAdoNet},
      {QStringLiteral("Storage=Native\\nOCI=y"), gisSqlConnectionOci},
      {QStringLiteral("Storage=Native\\nLIBPQ=host=db"), gisSqlConnectionLibpq},
      {QStringLiteral("Storage=Native\\nADO=  \\nLIBPQ=x"), gisSqlConnectionLibpq},  // blank values do not count
      {QStringLiteral("Storage=Native"), gisSqlConnectionNone},
      {QStringLiteral("/data/roads.shp"), gisSqlConnectionNone},
      {QString(), gisSqlConnectionNone},
  };
  for (const Case &c : cases) {
    TStringList list;
    EXPECT_EQ(GisSqlConnectionKind(c.config, list), c.kind) << c.config.toStdString();
  }
}

TEST_F(GisLayerConnector, ConnectorFiles)
{
  ConnectorFile(QStringLiteral("nokeys.DUDIZ"), {"Storage=PixelStore2", "Layer=ortho"});
  ConnectorFile(QStringLiteral("other.ini"), {"Storage=Native", "ADO=x"});
  GisSetCurrentDir(dir.path());

  struct Case { QString config; bool noFile; int32_t kind; QStringList list; };
  const Case cases[] = {
      {QStringLiteral("missing.divez"), false, gisSqlConnectionAdo, {"missing.divez"}},  // still to be created
      {QStringLiteral("nokeys.dudiz"), false, gisSqlConnectionNone, {"Layer=ortho", "Storage=PixelStore2"}},
      {QStringLiteral("other.ini"), false, gisSqlConnectionNone, {"other.ini"}},  // read only for the kind's extensions
      {QStringLiteral("nokeys.dudiz"), true, gisSqlConnectionNone, {"nokeys.dudiz"}},
  };
  for (const Case &c : cases) {
    TStringList list;
    EXPECT_EQ(GisSqlConnectionKindEx(c.config, list, c.noFile), c.kind) << c.config.toStdString();
    EXPECT_EQ(list.Lines(), c.list) << c.config.toStdString();
  }

  // GisReadLayerConfig reads a connector file of any extension, and nothing for a missing one.
  TStringList list;
  GisReadLayerConfig(QStringLiteral("other.ini"), list);
  EXPECT_EQ(list.Lines(), (QStringList{"ADO=x", "Storage=Native"}));
  GisReadLayerConfig(QStringLiteral("missing.divez"), list);
  EXPECT_EQ(list.Lines(), (QStringList{"ADO=x", "Storage=Native"}));
  EXPECT_EQ(GisLayerConfigValue(QStringLiteral("missing.divez"), QStringLiteral("ADO")), QString());
  GisRestoreCurrentDir(QString());
}
