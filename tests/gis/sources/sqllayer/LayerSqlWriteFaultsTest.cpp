/*
 * Makes writes to SQLite layers go wrong, by a trigger, a held lock, a read-only switch or file
 * permissions, and compares the rows in the database with what the layer still holds in memory.
 * The rows are read through Sqlite3, not through the layer under test, so a wrong answer of the
 * layer cannot hide a wrong table. A failed save has to raise the engine's cause, leave no
 * geometry without its attributes and keep the edits for another SaveData, while a read-only layer
 * writes nothing and stays silent. Cases that need a second writer or another user run a probe
 * program as a process of its own.
 */
#include "tests/gis/sources/sqllayer/SqlImportFixture.h"

#include <QProcess>
#include <QThread>

#include <algorithm>

// Writing SQL layers when things go wrong: an attribute row the database refuses, a database
// another program holds, read-only layers, odd sources, and two programs saving at once.

namespace {

// A square of the side at (x, y) with a label, in a new source layer's list.
void SqlFaultsAddSquare(TGIS_LayerVector &layer, double x, double y, const QString &label)
{
  TGIS_Shape *shape = layer.CreateShape(gisShapeTypePolygon);
  shape->AddPart();
  // The ring has three corners: for (30, 30) it runs over (31, 30) and (31, 31) and back, a
  // triangle whose extent is the unit square.
  for (const TGIS_Point &point : {TGIS_Point{x, y}, TGIS_Point{x + 1, y}, TGIS_Point{x + 1, y + 1}, TGIS_Point{x, y}})
    shape->AddPoint(point);
  // With an empty label the field is not touched, so sources that have no LABEL field can use this
  // function too.
  if (!label.isEmpty())
    shape->SetField(QStringLiteral("LABEL"), Variant(label));
}

// A layer the open steps left read-only.
class TSqlFaultsReadOnlyLayer : public TGIS_LayerSqlSqlite
{
public:
  // Sets the inherited flag directly, so that a layer opened from an ordinary, writable connector
  // can be tested as read-only. It is called after Open, when the layer is already connected.
  void MarkReadOnly() { FIsReadOnly = true; }
};

// The uids a probe program printed, one a line.
std::vector<int32_t> SqlFaultsProbeUids(QProcess &probe)
{
  std::vector<int32_t> uids;
  // The output ends with a line break, so the split gives an empty last piece; it is skipped, as
  // toInt would turn it into a uid 0.
  for (const QByteArray &line : probe.readAllStandardOutput().split('\n'))
    if (!line.trimmed().isEmpty())
      uids.push_back(line.trimmed().toInt());
  return uids;
}

} // namespace

TEST_F(LayerSqlImport, AShapeWhoseAttributeRowIsRefusedLeavesNoGeometryAndReachesTheCaller)
{
  // Without transactions, in the save's transaction, in one per shape, and in both.
  for (const char *options : {"ENGINEOPTIONS=0", "ENGINEOPTIONS=16", "ENGINEOPTIONS=1", "ENGINEOPTIONS=17"}) {
    // The options are the combinations of two bits, 1 and 16; 17 is both together.
    SCOPED_TRACE(options);
    const QString connector = Connector(Database(), QStringLiteral("lakes"), {QString::fromLatin1(options)});
    auto layer = TargetLayer(connector, QStringLiteral("lakes"));
    // Each pass imports into the same table, which still holds the rows of the pass before. The
    // count of 2 below shows that the import starts it anew.
    layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
    ASSERT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM lakes_FEA")), QStringLiteral("2"));
    // Made after the import, on the attribute table only: the geometry of a refused shape can be
    // inserted, and it is the attribute row that then fails.
    Sqlite3(Database(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON lakes_FEA WHEN NEW.LABEL='refused' "
                                       "BEGIN SELECT RAISE(ABORT, 'label refused'); END;"));
    // Runs the write, requires that the trigger's own text reaches the caller, and then looks for
    // geometry rows left alone. The last check is made after the exception, when any undoing has
    // to be finished.
    const auto expectRefused = [&](const char *what, const std::function<void()> &write) {
      SCOPED_TRACE(what);
      try {
        write();
        ADD_FAILURE() << "the refused row was reported as written";
      } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("label refused"))) << e.Message().toStdString();
      }
      // Every geometry row that is not a placeholder has its attribute row.
      EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM lakes_GEO G WHERE SHAPETYPE<>0 AND NOT "
                                                   "EXISTS (SELECT 1 FROM lakes_FEA F WHERE F.UID=G.UID)")),
                QStringLiteral("0"));
    };

    // A merge keeps the shapes written before the refused one.
    TGIS_LayerVector more;
    more.AddField(QStringLiteral("LABEL"), gisFieldTypeString, 20, 0);
    // The order matters: this shape is written before the refused one, so its row shows whether
    // the failure also undid earlier work.
    SqlFaultsAddSquare(more, 30, 30, QStringLiteral("kept"));
    SqlFaultsAddSquare(more, 32, 30, QStringLiteral("refused"));
    more.RecalcExtent();
    expectRefused("merge", [&] { layer->MergeLayer(&more, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false, false); });
    EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT GROUP_CONCAT(LABEL) FROM lakes_FEA")),
              QStringLiteral("small field,Żółw lake,kept"));

    // A save keeps the refused new shape in memory; mended, it is saved under its uid.
    layer.reset();
    // A fresh layer, so that the save starts from what the database holds and not from what the
    // merge left in memory.
    auto reopened = OpenSqlite(connector);
    ASSERT_NE(reopened, nullptr);
    TGIS_Shape *shape = reopened->CreateShape(gisShapeTypePolygon);
    shape->AddPart();
    for (const TGIS_Point &point : {TGIS_Point{50, 50}, TGIS_Point{52, 50}, TGIS_Point{52, 51}, TGIS_Point{50, 50}})
      shape->AddPoint(point);
    shape->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("refused")));
    // Taken before the first save. The failed save must not change it, since the shape is looked
    // up and later stored under this uid.
    const int32_t uid = shape->Uid();
    expectRefused("save", [&] { reopened->SaveData(); });
    // Still modified, so the second SaveData has something to write.
    EXPECT_TRUE(reopened->IsModified);
    TGIS_Shape *kept = reopened->GetShape(uid, 0);
    ASSERT_NE(kept, nullptr);
    // The shape is new and still in the layer's memory, so it is changed in place without
    // MakeEditable.
    kept->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("mended")));
    reopened->SaveData();
    EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT G.XMIN, F.LABEL FROM lakes_GEO G, lakes_FEA F WHERE G.UID=%1 "
                                                 "AND F.UID=%1")
                                      .arg(uid)),
              QStringLiteral("50.0|mended"));
    // The layer goes before the trigger is dropped, so none of its statements can be in the way of
    // the schema change. The next pass creates the trigger again under the same name.
    reopened.reset();
    Sqlite3(Database(), QStringLiteral("DROP TRIGGER refuse;"));
  }
}

TEST_F(LayerSqlImport, ADatabaseAnotherProgramHoldsEndsTheSaveAfterTheWaitAndKeepsTheEdits)
{
  // A wait of 300 milliseconds instead of the usual 5000 keeps the failing save short.
  const QString connector = ImportConnector(QStringLiteral("lakes"), {QStringLiteral("PRAGMA busy_timeout=300")});
  auto layer = TargetLayer(connector, QStringLiteral("lakes"));
  layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  layer->GetShape(2, 0)->MakeEditable()->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("held")));

  QProcess holder;
  // The shell keeps its transaction for as long as its input stays open, which makes it a lock
  // holder that the test can end when it likes.
  holder.start(QStringLiteral("sqlite3"), {Database()});
  ASSERT_TRUE(holder.waitForStarted());
  // A write lock, which the layer's open reading statements do not hinder. The holder waits for the
  // lock itself, since the probe below may hold it for a moment just as the holder asks.
  holder.write(".timeout 10000\nBEGIN IMMEDIATE;\n");
  // This tells only that the commands were handed over, not that the lock is taken; the loop below
  // finds that out.
  ASSERT_TRUE(holder.waitForBytesWritten(10000));
  // Held once another program's write meets the lock.
  bool held = false;
  // Up to 100 attempts with 100 milliseconds between them, so the holder gets about ten seconds to
  // take the lock.
  for (int attempt = 0; attempt < 100 && !held; ++attempt) {
    // Takes the same kind of lock and gives it back at once. It answers with locked only while the
    // holder has it; otherwise nothing is changed and the loop tries again.
    held = Sqlite3(Database(), QStringLiteral("BEGIN IMMEDIATE; ROLLBACK;")).contains(QStringLiteral("locked"));
    if (!held)
      QThread::msleep(100);
  }
  ASSERT_TRUE(held);
  try {
    layer->SaveData();
    ADD_FAILURE() << "a save into a held database was reported as done";
  } catch (const EGIS_Exception &e) {
    // The layer's own number has to come first and the engine's reason must follow in the same
    // message.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0171"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("locked"))) << e.Message().toStdString();
  }
  EXPECT_TRUE(layer->IsModified);
  // The holder changed nothing, so ending its transaction only frees the lock.
  holder.write("ROLLBACK;\n.quit\n");
  holder.waitForBytesWritten(10000);
  holder.closeWriteChannel();
  // The second save must not start before the holder is gone, or it could meet the same lock
  // again.
  ASSERT_TRUE(holder.waitForFinished(10000));

  // Read from the layer that failed to save, before anything is written: the edit has survived the
  // failure.
  EXPECT_EQ(layer->GetShape(2, 0)->GetField(QStringLiteral("LABEL")).AsString(), QStringLiteral("held"));
  // Saved again without repeating the edit, so the row can get its new label only from what the
  // layer kept.
  layer->SaveData();
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT LABEL FROM lakes_FEA WHERE UID=2")), QStringLiteral("held"));
}

TEST_F(LayerSqlImport, AReadOnlyLayerWritesNothingAndRaisesNothing)
{
  auto layer = TargetLayer(ImportConnector(QStringLiteral("lakes")), QStringLiteral("lakes"));
  layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  // Whole rows and not counts, from the two tables and the layer list, so a changed value would be
  // noticed as well as an added or lost row.
  const QString before = Sqlite3(Database(), QStringLiteral("SELECT * FROM lakes_GEO; SELECT * FROM lakes_FEA; "
                                                            "SELECT * FROM zazGISLayerSQL;"));
  TSqlFaultsReadOnlyLayer readOnly;
  readOnly.SetPath(ImportConnector(QStringLiteral("lakes")));
  readOnly.Open();
  // Marked only after Open, so the connection itself can write and nothing but the flag holds the
  // layer back.
  readOnly.MarkReadOnly();
  auto source = MixedSource();
  // An import normally fills the table anew, so this call also shows that the existing rows are
  // not cleared before the flag is looked at.
  EXPECT_NO_THROW(readOnly.ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false));
  EXPECT_NO_THROW(readOnly.MergeLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false, false));
  readOnly.AddField(QStringLiteral("EXTRA"), gisFieldTypeNumber, 5, 0);
  EXPECT_NO_THROW(readOnly.SaveData());
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT * FROM lakes_GEO; SELECT * FROM lakes_FEA; "
                                               "SELECT * FROM zazGISLayerSQL;")),
            before);
}

TEST_F(LayerSqlImport, AReadOnlyConnectorMakesTheLayerReadOnlyBeforeAndAfterItOpens)
{
  auto layer = TargetLayer(ImportConnector(QStringLiteral("lakes")), QStringLiteral("lakes"));
  layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  // Layers of one file share the connection of the first that opened it. Without this the
  // read-only layers below would work over the writable connection of this one.
  layer.reset();
  const QString rows = QStringLiteral("SELECT * FROM lakes_GEO; SELECT * FROM lakes_FEA; SELECT * FROM zazGISLayerSQL;");
  const QString before = Sqlite3(Database(), rows);
  const QString connector = ImportConnector(QStringLiteral("lakes"), {QStringLiteral("ReadOnly=True")});
  auto source = MixedSource();

  // Never opened: the import and the merge read the switch before they write.
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merge" : "import");
    // A new layer for each pass, so that the merge does not profit from anything the import has
    // already read.
    auto fresh = TargetLayer(connector, QStringLiteral("lakes"));
    if (merge)
      EXPECT_NO_THROW(fresh->MergeLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false, false));
    else
      EXPECT_NO_THROW(fresh->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false));
    // Asked after the call, on a layer the test never opened: the switch has to be taken from the
    // connector by then.
    EXPECT_TRUE(fresh->IsReadOnly());
    EXPECT_EQ(Sqlite3(Database(), rows), before);
  }

  // Opened: edits stay in memory, the save and the uid claim write nothing.
  auto opened = TargetLayer(connector, QStringLiteral("lakes"));
  opened->Open();
  ASSERT_TRUE(opened->IsOpened());
  EXPECT_TRUE(opened->IsReadOnly());
  EXPECT_FALSE(opened->IsExportable());
  opened->GetShape(1, 0)->MakeEditable()->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("edited")));
  opened->AddField(QStringLiteral("EXTRA"), gisFieldTypeNumber, 5, 0);
  EXPECT_NO_THROW(opened->SaveData());
  // The save raises nothing but has not stored the edits either, so the layer must not claim to be
  // unmodified.
  EXPECT_TRUE(opened->IsModified);
  // No uid can be claimed, since a claim would insert a placeholder row; -1 says so without an
  // exception.
  EXPECT_EQ(opened->ReserveUid(), -1);
  EXPECT_EQ(Sqlite3(Database(), rows), before);
}

TEST_F(LayerSqlImport, OddSourcesKeepEveryValueUnderPreparedNames)
{
  auto source = std::make_unique<TGIS_LayerVector>();
  const QString longName(200, QLatin1Char('L'));
  source->AddField(longName, gisFieldTypeString, 10, 0);
  // No character of this name may stand in a prepared column name, so the whole name has to be
  // replaced.
  source->AddField(QStringLiteral("%&$"), gisFieldTypeNumber, 5, 0);
  source->AddField(QStringLiteral("SHORT"), gisFieldTypeString, 4, 0);
  // A polygon without parts between two with them.
  SqlFaultsAddSquare(*source, 0, 0, QString());
  source->CreateShape(gisShapeTypePolygon);
  SqlFaultsAddSquare(*source, 5, 5, QString());
  int index = 0;
  // The numbers follow the list of the source, so the polygon without parts takes index 1 and the
  // second square has index 2.
  for (const auto &item : source->Items()) {
    item->SetField(longName, Variant(QStringLiteral("long %1").arg(index)));
    item->SetField(QStringLiteral("%&$"), Variant(index));
    item->SetField(QStringLiteral("SHORT"), Variant(QStringLiteral("longer than four %1").arg(index)));
    ++index;
  }
  source->RecalcExtent();
  auto layer = TargetLayer(ImportConnector(QStringLiteral("odd")), QStringLiteral("odd"));
  layer->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ASSERT_TRUE(layer->IsOpened());
  // The source's search does not meet the polygon without parts (it has no extent).
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM odd_GEO")), QStringLiteral("2"));
  // The squares begin at (0, 0) and (5, 5) and have a side of 1, so the stored extent ends at 5 +
  // 1 = 6 both ways.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT XMIN, YMIN, XMAX, YMAX FROM zazGISLayerSQL")),
            QStringLiteral("0.0|0.0|6.0|6.0"));
  // Names cut to the dialect's limit and made of letters, digits and underscores.
  const QStringList columns =
      Sqlite3(Database(), QStringLiteral("SELECT name FROM pragma_table_info('odd_FEA')")).split(QLatin1Char('\n'));
  // The uid column and the three fields. The ASSERT guards the indexes used below, where 0 is the
  // uid and the fields follow in the order they were added.
  ASSERT_EQ(columns.size(), 4) << columns.join(' ').toStdString();
  EXPECT_EQ(columns[1], QString(32, QLatin1Char('L')));
  EXPECT_EQ(columns[2], QStringLiteral("F__"));
  // Values longer than their column are kept whole.
  for (const auto &[uid, sourceIndex] : {std::pair{1, 0}, std::pair{2, 2}}) {
    // The two stored shapes are numbered anew: uid 1 comes from source index 0 and uid 2 from
    // index 2, as index 1 was not imported. A value paired with the wrong shape would show up
    // here.
    EXPECT_EQ(layer->GetField(uid, columns[1]).AsString(), QStringLiteral("long %1").arg(sourceIndex));
    EXPECT_EQ(layer->GetField(uid, columns[2]).AsInteger(), sourceIndex);
    // SHORT was declared with 4 characters and the text has 18; SQLite does not enforce the
    // declared length.
    EXPECT_EQ(layer->GetField(uid, QStringLiteral("SHORT")).AsString(),
              QStringLiteral("longer than four %1").arg(sourceIndex));
  }
}

TEST_F(LayerSqlImport, TwoProgramsSavingNewShapesAtOnceLoseNoRowAndShareNoUid)
{
  CopyCountries(QStringLiteral("countries"));
  const QString connector = ImportConnector(QStringLiteral("countries"));
  constexpr int perProgram = 30;
  QProcess first;
  QProcess second;
  // Both programs are started before either is waited for, so that their saves can overlap.
  for (QProcess *probe : {&first, &second})
    probe->start(QStringLiteral(CARTEVA_SQL_SAVE_PROBE),
                 {QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"), connector, QString::number(perProgram)});
  for (QProcess *probe : {&first, &second}) {
    ASSERT_TRUE(probe->waitForFinished(120000));
    EXPECT_EQ(probe->exitCode(), 0) << probe->readAllStandardError().toStdString();
  }
  std::vector<int32_t> uids = SqlFaultsProbeUids(first);
  const std::vector<int32_t> others = SqlFaultsProbeUids(second);
  // Each program has to report 30 uids; a smaller number would make the search for duplicates pass
  // too easily.
  ASSERT_EQ(uids.size(), std::size_t(perProgram));
  ASSERT_EQ(others.size(), std::size_t(perProgram));
  uids.insert(uids.end(), others.begin(), others.end());
  std::sort(uids.begin(), uids.end());
  // In the sorted list equal uids are neighbours, so finding no equal pair means that the programs
  // shared none.
  EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
  // The countries take uids up to 240, so the rows above belong to the probes: 2 times 30
  // polygons, stored as type 5.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM countries_GEO WHERE UID > 240 AND SHAPETYPE=5")),
            QString::number(2 * perProgram));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM countries_FEA WHERE UID > 240 AND NAME LIKE 'probe %'")),
            QString::number(2 * perProgram));
  // Placeholders are not left out here, so a uid that was claimed but never filled would also be
  // counted.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM countries_GEO G WHERE NOT EXISTS "
                                               "(SELECT 1 FROM countries_FEA F WHERE F.UID=G.UID)")),
            QStringLiteral("0"));
}

TEST_F(LayerSqlImport, ADatabaseFileReadOnlyOnDiskEndsTheSaveAndKeepsTheEdits)
{
  CopyCountries(QStringLiteral("countries"));
  const QString rows = QStringLiteral("SELECT COUNT(*), MAX(UID) FROM countries_GEO; SELECT COUNT(*) FROM countries_FEA;");
  const QString before = Sqlite3(Database(), rows);
  // The tests run as root, whom file modes do not stop: the probe saves as nobody.
  const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const QFileDevice::Permissions enterable =
      readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  // The other user must be able to enter the folder to reach the connector and the database, but
  // gets no right to write in it.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), enterable | QFileDevice::WriteOwner));
  ASSERT_TRUE(QFile::setPermissions(Database(), readable));
  QProcess probe;
  // With SingleUser the uids are counted in memory, so creating the three shapes writes nothing
  // and the save is the first to meet the read-only file.
  probe.start(QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
               QStringLiteral(CARTEVA_SQL_SAVE_PROBE), QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"),
               ImportConnector(QStringLiteral("countries"), {QStringLiteral("MultiUserMode=SingleUser")}),
               QStringLiteral("3")});
  ASSERT_TRUE(probe.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
  const QString error = QString::fromLocal8Bit(probe.readAllStandardError());
  // The probe has to end by itself with 1, and its error text has to carry the same number as the
  // save into a held database.
  EXPECT_EQ(probe.exitCode(), 1) << output.toStdString() << error.toStdString();
  EXPECT_TRUE(error.startsWith(QStringLiteral("0171"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("readonly"))) << error.toStdString();
  // The three new shapes are still in memory and the layer still modified.
  EXPECT_TRUE(output.contains(QStringLiteral("unsaved 3 1"))) << output.toStdString();
  QFile::setPermissions(Database(), readable | QFileDevice::WriteOwner);
  // The same counts and highest uid as before: the failed save left neither a shape nor a
  // placeholder.
  EXPECT_EQ(Sqlite3(Database(), rows), before);
}
