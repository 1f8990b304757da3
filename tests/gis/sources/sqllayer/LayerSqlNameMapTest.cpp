#include "gis/core/GisVariant.h"
#include "tests/gis/sources/sql/SqlitePageLimit.h"
#include "tests/gis/sources/sqllayer/SqlReplacementFixture.h"
#include "tests/support/FailureMessage.h"
#include "tests/support/SqlStatementFaults.h"
#include "tests/support/WithoutPermissionOverride.h"

// The name map of an SQL layer (the FLD file beside its connector file) gives its stored columns
// the names the user gave their fields. Adding or deleting a field keeps every other field's name,
// whatever statement of the change fails.

namespace {

// The current names of a layer's fields, in order.
QStringList SqlUserNames(TGIS_LayerVector &layer)
{
  QStringList names;
  for (std::size_t i = 0; i < layer.Fields().size(); ++i) {
    const TGIS_FieldInfo *field = layer.FieldInfo(int32_t(i));
    if (!field->Deleted() && !field->FileFormat() && !field->Temporary())
      names << field->NewName();
  }
  return names;
}

QByteArray SqlFileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

struct TNameMapCase
{
  const char *Name;
  std::function<void(TGIS_LayerVector &)> Change;
  QStringList Names;
};

const QStringList kNamedFields{QStringLiteral("a b"), QStringLiteral("we'ird"), QStringLiteral("名前")};

const TNameMapCase kNameMapCases[] = {
    {"a field added",
     [](TGIS_LayerVector &layer) { layer.AddField(QStringLiteral("new one"), gisFieldTypeString, 10, 0); },
     kNamedFields + QStringList{QStringLiteral("new one")}},
    {"a field deleted", [](TGIS_LayerVector &layer) { layer.DeleteField(QStringLiteral("we'ird")); },
     QStringList{QStringLiteral("a b"), QStringLiteral("名前")}},
};

} // namespace

class LayerSqlNameMap : public LayerSqlReplacement
{
protected:
  void SetUp() override
  {
    LayerSqlReplacement::SetUp();
    connectorFile = WriteConnectorFile(ImportConnector(QStringLiteral("names")), QStringLiteral("names.divez"));
    auto source = std::make_unique<TGIS_LayerVector>();
    source->AddField(kNamedFields[0], gisFieldTypeString, 10, 0);
    source->AddField(kNamedFields[1], gisFieldTypeNumber, 5, 0);
    source->AddField(kNamedFields[2], gisFieldTypeString, 10, 0);
    TGIS_Shape *shape = source->CreateShape(gisShapeTypePoint);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{1, 2});
    for (const QString &name : kNamedFields)
      shape->SetField(name, name == kNamedFields[1] ? Variant(7) : Variant(name));
    source->RecalcExtent();
    auto layer = TargetLayer(connectorFile, QStringLiteral("names"));
    layer->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
    layer.reset();
    // No free page left: a change that needs one finds the disk full when the pages are limited.
    Sqlite3(Database(), QStringLiteral("VACUUM"));
    oldDump = Dump();
    oldMap = SqlFileBytes(MapFile());
    ASSERT_TRUE(QFile::copy(Database(), Database(QStringLiteral("old.sqlite"))));
  }

  QString MapFile() const { return connectorFile + QStringLiteral(".fld"); }

  // The database and the name map as the import left them.
  void Restore()
  {
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(QFile::copy(Database(QStringLiteral("old.sqlite")), Database()));
    QFile map(MapFile());
    ASSERT_TRUE(map.open(QIODevice::WriteOnly | QIODevice::Truncate));
    map.write(oldMap);
  }

  // The old names with the table and the map byte for byte, or the change's names whole.
  void ExpectOldOrNew(const TNameMapCase &change, const QString &failure, int nth)
  {
    const QStringList names = ReopenedNames();
    if (names == kNamedFields) {
      EXPECT_FALSE(failure.isEmpty()) << "statement " << nth;
      EXPECT_EQ(Dump().toStdString(), oldDump.toStdString()) << "statement " << nth;
      EXPECT_EQ(SqlFileBytes(MapFile()), oldMap) << "statement " << nth;
    } else {
      EXPECT_EQ(names, change.Names) << "statement " << nth << ": " << failure.toStdString();
    }
  }

  QStringList ReopenedNames()
  {
    auto layer = OpenSqlite(connectorFile);
    return layer ? SqlUserNames(*layer) : QStringList{QStringLiteral("(not opened)")};
  }

  QString connectorFile;
  QString oldDump;
  QByteArray oldMap;
};

TEST_F(LayerSqlNameMap, AnAddedOrDeletedFieldKeepsEveryOtherFieldsName)
{
  ASSERT_EQ(ReopenedNames(), kNamedFields);
  for (const TNameMapCase &c : kNameMapCases) {
    SCOPED_TRACE(c.Name);
    Restore();
    {
      auto layer = OpenSqlite(connectorFile);
      ASSERT_NE(layer, nullptr);
      c.Change(*layer);
      layer->SaveData();
      EXPECT_EQ(SqlUserNames(*layer), c.Names);
    }
    EXPECT_EQ(ReopenedNames(), c.Names);
  }
}

// A change that fails leaves the table and the name map byte for byte; one that is made has its
// names whole.
TEST_F(LayerSqlNameMap, EveryFailingStatementOfAFieldChangeLeavesTheOldNamesOrTheNewOnes)
{
  constexpr int maxStatementFaults = 500;
  for (const TNameMapCase &c : kNameMapCases) {
    for (const TSqlStatementFault &kind : kSqlStatementFaults) {
      SCOPED_TRACE(std::string(c.Name) + ", " + kind.Name);
      int nth = 1;
      for (; nth <= maxStatementFaults; ++nth) {
        Restore();
        bool struck = false;
        QString failure;
        {
          auto layer = OpenSqlite(connectorFile);
          ASSERT_NE(layer, nullptr);
          c.Change(*layer);
          const TArmedFault fault(kind.Kind, nth);
          failure = FailureMessageOf([&] { layer->SaveData(); });
          struck = FaultStruck();
        }
        ExpectOldOrNew(c, failure, nth);
        if (!struck)
          break;
      }
      EXPECT_LT(nth, maxStatementFaults);
      EXPECT_GT(nth, 2) << "the change runs its statements through the seam";
    }
  }
}

// The same changes on a database the engine really finds full (no page to spare): the deleted
// field's table is rebuilt, which needs pages.
TEST_F(LayerSqlNameMap, AFieldChangeOnAFullDiskLeavesTheOldNamesOrTheNewOnes)
{
  int failures = 0;
  for (const TNameMapCase &c : kNameMapCases) {
    SCOPED_TRACE(c.Name);
    Restore();
    QString failure;
    {
      const TSqlitePageLimit limit(Database(), 0);
      auto layer = OpenSqlite(connectorFile);
      ASSERT_NE(layer, nullptr);
      c.Change(*layer);
      failure = FailureMessageOf([&] { layer->SaveData(); });
    }
    if (!failure.isEmpty()) {
      ++failures;
      EXPECT_TRUE(failure.contains(QLatin1String(SqlDiskFullText))) << failure.toStdString();
    }
    ExpectOldOrNew(c, failure, 0);
  }
  EXPECT_GT(failures, 0);
}

// A field added and filled with values too long for the pages left: the disk is full, the table
// and the name map stay byte for byte, and the layer keeps the new field with its values, not yet
// stored, so that a save with room stores them.
TEST_F(LayerSqlNameMap, AFilledFieldAFullDiskRefusesStaysInMemoryUntilASaveWithRoom)
{
  const QString added = QStringLiteral("long one");
  const QString value(5000, u'x');
  const auto storedValues = [&](TGIS_LayerVector &layer) {
    QStringList values;
    for (TGIS_Shape *shape : layer.Loop())
      values << GisVarToString(shape->GetField(added));
    return values;
  };
  std::unique_ptr<TGIS_LayerSqlSqlite> layer;
  QString failure;
  {
    const TSqlitePageLimit limit(Database(), 0);
    layer = OpenSqlite(connectorFile);
    ASSERT_NE(layer, nullptr);
    layer->AddField(added, gisFieldTypeString, 5000, 0);
    for (TGIS_Shape *shape : layer->Loop())
      shape->MakeEditable()->SetField(added, Variant(value));
    failure = FailureMessageOf([&] { layer->SaveData(); });
  }
  EXPECT_TRUE(failure.contains(QLatin1String(SqlDiskFullText))) << failure.toStdString();
  EXPECT_EQ(Dump().toStdString(), oldDump.toStdString());
  EXPECT_EQ(SqlFileBytes(MapFile()), oldMap);
  EXPECT_EQ(SqlUserNames(*layer), kNamedFields + QStringList{added});
  EXPECT_EQ(storedValues(*layer), QStringList{value});
  EXPECT_TRUE(layer->IsModified);

  {
    const TSqlitePageLimit room(Database(), 100000);
    EXPECT_EQ(FailureMessageOf([&] { layer->SaveData(); }), QString());
  }
  layer.reset();
  EXPECT_EQ(ReopenedNames(), kNamedFields + QStringList{added});
  auto reopened = OpenSqlite(connectorFile);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(storedValues(*reopened), QStringList{value});
}

// A name map that is there but cannot be read stops a change that would rewrite it, with the map's
// path and the system's reason: the table and the map stay byte for byte. (Taken for no map, it
// was removed with every name it gives when a later step of the change failed.)
TEST_F(LayerSqlNameMap, AMapThatCannotBeReadStopsTheChangeAndStays)
{
  const struct
  {
    const char *Name;
    std::function<void(TGIS_LayerSqlSqlite &)> Change;
  } changes[] = {
      {"a field added",
       [](TGIS_LayerSqlSqlite &layer) {
         layer.AddField(QStringLiteral("new one"), gisFieldTypeString, 10, 0);
         layer.SaveData();
       }},
      {"an import over the layer",
       [](TGIS_LayerSqlSqlite &layer) {
         layer.ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
       }},
  };
  for (const auto &c : changes) {
    SCOPED_TRACE(c.Name);
    Restore();
    auto layer = OpenSqlite(connectorFile);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(QFile::setPermissions(MapFile(), QFileDevice::Permissions()));
    QString failure;
    {
      const TWithoutPermissionOverride asAnyUser;
      ASSERT_TRUE(asAnyUser.Dropped());
      ASSERT_FALSE(QFile(MapFile()).open(QIODevice::ReadOnly)) << "the map can be read";
      failure = FailureMessageOf([&] { c.Change(*layer); });
    }
    // A map the change removed has no permissions to give back: the bytes below tell.
    QFile::setPermissions(MapFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    layer.reset();
    EXPECT_TRUE(failure.contains(MapFile())) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1String("Permission denied"))) << failure.toStdString();
    EXPECT_EQ(SqlFileBytes(MapFile()), oldMap);
    EXPECT_EQ(Dump().toStdString(), oldDump.toStdString());
    EXPECT_EQ(ReopenedNames(), kNamedFields);
  }
}
