/*
 * Checks how a vector layer keeps its field list while fields are added, renamed, deleted,
 * exported and reverted. A field carries a stored name and a new name: ordinary lookups go by the
 * new one, and edits stay pending on the field until they are reverted. AddFieldInternal stands
 * for fields that already exist in storage, AddField for changes by the application, and only the
 * latter marks the layer modified. Failed requests are recognised by the number that opens the
 * exception message.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisLayerVector.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The fields go in through AddField, so they count as not yet saved and leave the layer marked as
// modified.
void addFieldsForFieldTest(TGIS_LayerVector &layer, const QStringList &names)
{
  for (const QString &name : names)
    layer.AddField(name, gisFieldTypeString, 10, 0);
}

// The message number a call raises ("0050" ...), empty when it raises nothing.
QString errorNumberOfFieldCall(const std::function<void()> &call)
{
  // Only EGIS_Exception is turned into a number; an exception of another type passes through and
  // fails the test.
  try {
    call();
  } catch (const EGIS_Exception &error) {
    return error.Message().left(4);
  }
  return QString();
}

} // namespace

TEST(LayerVectorFields, LookupsIgnoreCaseAndFindDeletedFields)
{
  TGIS_LayerVector layer;
  EXPECT_EQ(layer.FindField(QStringLiteral("x")), -1) << "a layer without fields";
  addFieldsForFieldTest(layer, {QStringLiteral("Name"), QStringLiteral("Code")});
  EXPECT_EQ(layer.FindField(QStringLiteral("CODE")), 1);
  // Deleting flags the field but leaves it in the list, so later fields keep their indexes and a
  // lookup still returns 1.
  layer.DeleteField(QStringLiteral("code"));
  EXPECT_EQ(layer.FindField(QStringLiteral("Code")), 1);
  layer.RenameField(QStringLiteral("name"), QStringLiteral("Title"), 10, 0);
  EXPECT_EQ(layer.FindField(QStringLiteral("title")), 0);
  EXPECT_EQ(layer.FindField(QStringLiteral("name")), -1);
  EXPECT_EQ(layer.FindFieldInternal(QStringLiteral("NAME")), 0) << "the stored name stays";
  EXPECT_EQ(layer.FieldInfo(2), nullptr);
  EXPECT_EQ(layer.FieldInfo(-1), nullptr);
}

TEST(LayerVectorFields, UniqueNamesTryLettersThenNumbers)
{
  QStringList letters;
  // A to X gives 24 suffixes. Once they are all taken the search goes on with numbers from 24, so
  // NAME_24 comes next, and NAME_25 if that is taken too.
  for (char c = 'A'; c <= 'X'; ++c)
    letters << QStringLiteral("NAME_") + QChar(c);
  struct Case
  {
    QStringList present;
    QString expected;
  };
  const std::vector<Case> cases{
      {{}, "NAME"},
      {{"NAME"}, "NAME_A"},
      {{"NAME", "NAME_A"}, "NAME_B"},
      {QStringList{"NAME"} + letters, "NAME_24"},
      {QStringList{"NAME", "NAME_24"} + letters, "NAME_25"},
  };
  for (const Case &c : cases) {
    TGIS_LayerVector layer;
    addFieldsForFieldTest(layer, c.present);
    EXPECT_EQ(layer.GetUniqueFieldName(QStringLiteral("NAME")), c.expected) << c.present.join(',').toStdString();
  }
}

TEST(LayerVectorFields, AddingMarksModifiedOnlyForTheApplication)
{
  TGIS_LayerVector layer;
  layer.AddFieldInternal(QStringLiteral("STORED"), gisFieldTypeNumber, 8, 2);
  EXPECT_FALSE(layer.IsModified);
  EXPECT_TRUE(layer.FieldInfo(0)->Saved());
  layer.AddField(QStringLiteral("NEW"), gisFieldTypeFloat, 12, 3);
  EXPECT_TRUE(layer.IsModified);
  const TGIS_FieldInfo *added = layer.FieldInfo(1);
  EXPECT_FALSE(added->Saved());
  EXPECT_EQ(added->NewWidth(), 12);
  EXPECT_EQ(added->Decimal(), 3);
  EXPECT_EQ(added->Binary(), 0);
}

TEST(LayerVectorFields, RenameToOtherCaseChangesOnlyWidthAndDecimals)
{
  TGIS_LayerVector layer;
  layer.AddFieldInternal(QStringLiteral("Name"), gisFieldTypeString, 10, 0);
  // The names differ only in case, so they count as the same field: the old spelling stays, while
  // width and decimals are taken over.
  layer.RenameField(QStringLiteral("Name"), QStringLiteral("NAME"), 20, 1);
  const TGIS_FieldInfo *field = layer.FieldInfo(0);
  EXPECT_EQ(field->NewName(), QStringLiteral("Name"));
  EXPECT_EQ(field->NewWidth(), 20);
  EXPECT_EQ(field->NewDecimal(), 1);
  EXPECT_TRUE(layer.IsModified);
}

TEST(LayerVectorFields, BadRequestsRaiseAndChangeNothing)
{
  struct Case
  {
    const char *what;
    std::function<void(TGIS_LayerVector &)> call;
    QString error;
  };
  // 0050 means the name is already in use, 0051 that no such field exists, 0052 that the field is
  // read-only. Names are compared without regard to case, so "name" clashes with NAME.
  const std::vector<Case> cases{
      {"add existing", [](TGIS_LayerVector &l) { l.AddField(QStringLiteral("name"), gisFieldTypeString, 5, 0); }, "0050"},
      {"add internal existing",
       [](TGIS_LayerVector &l) { l.AddFieldInternal(QStringLiteral("CODE"), gisFieldTypeString, 5, 0); }, "0050"},
      {"rename missing", [](TGIS_LayerVector &l) { l.RenameField(QStringLiteral("x"), QStringLiteral("y"), 5, 0); },
       "0051"},
      {"delete missing", [](TGIS_LayerVector &l) { l.DeleteField(QStringLiteral("x")); }, "0051"},
      {"rename onto another",
       [](TGIS_LayerVector &l) { l.RenameField(QStringLiteral("NAME"), QStringLiteral("code"), 10, 0); }, "0050"},
      {"rename read-only", [](TGIS_LayerVector &l) { l.RenameField(QStringLiteral("LOCKED"), QStringLiteral("x"), 5, 0); },
       "0052"},
      {"delete read-only", [](TGIS_LayerVector &l) { l.DeleteField(QStringLiteral("LOCKED")); }, "0052"},
  };
  for (const Case &c : cases) {
    TGIS_LayerVector layer;
    addFieldsForFieldTest(layer, {QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("LOCKED")});
    layer.FieldInfo(2)->SetReadOnly(true);
    // Adding the fields set the flag, so it is cleared here; otherwise the check after the failed
    // call would prove nothing. Each case gets a fresh layer.
    layer.IsModified = false;
    EXPECT_EQ(errorNumberOfFieldCall([&] { c.call(layer); }), c.error) << c.what;
    EXPECT_FALSE(layer.IsModified) << c.what;
    EXPECT_EQ(layer.Fields().size(), 3u) << c.what;
    EXPECT_EQ(layer.FieldInfo(0)->NewName(), QStringLiteral("NAME")) << c.what;
    EXPECT_FALSE(layer.FieldInfo(1)->Deleted()) << c.what;
  }
}

TEST(LayerVectorFields, ExportNamesFitTheWidthAndStayUnique)
{
  struct Case
  {
    QStringList names;
    std::int32_t width;
    QStringList expected;
  };
  // Names are put in upper case, and a space or hyphen becomes an underscore. A leading digit
  // gives way to F, so "1st" becomes FST, and a blank name becomes FIELD. On a clash the last two
  // characters within the width are replaced by a number: at width 4 both populations shorten to
  // POPU, and the second becomes PO01.
  const std::vector<Case> cases{
      {{"first name", "first_name"}, 10, {"FIRST_NAME", "FIRST_NA01"}},
      {{"1st", "a-b"}, 10, {"FST", "A_B"}},
      {{"   "}, 10, {"FIELD"}},
      {{"population", "population2"}, 4, {"POPU", "PO01"}},
  };
  for (const Case &c : cases) {
    TGIS_LayerVector layer;
    addFieldsForFieldTest(layer, c.names);
    layer.PrepareExportFieldNames(c.width);
    QStringList got;
    for (const auto &field : layer.Fields())
      got << field->ExportName();
    EXPECT_EQ(got, c.expected) << c.names.join(',').toStdString();
  }
}

TEST(LayerVectorFields, StoredFieldsKeepTheirNameUnlessForced)
{
  TGIS_LayerVector layer;
  layer.AddFieldInternal(QStringLiteral("lower"), gisFieldTypeString, 10, 0);
  layer.PrepareExportFieldNames(10);
  EXPECT_EQ(layer.FieldInfo(0)->ExportName(), QStringLiteral("lower"));
  // The second argument forces the conversion on a stored field too, which otherwise exports under
  // the name it already has.
  layer.PrepareExportFieldNames(10, true);
  EXPECT_EQ(layer.FieldInfo(0)->ExportName(), QStringLiteral("LOWER"));
}

TEST(LayerVectorFields, RevertAllRestoresStoredFieldsAndDropsAddedOnes)
{
  TGIS_LayerVector layer;
  layer.AddFieldInternal(QStringLiteral("KEEP"), gisFieldTypeString, 10, 0);
  layer.AddField(QStringLiteral("ADDED"), gisFieldTypeString, 10, 0);
  layer.RenameField(QStringLiteral("KEEP"), QStringLiteral("KEPT"), 30, 2);
  // The delete has to use KEPT, because lookups follow the new name once the rename is made.
  // Reverting must then undo both edits on the same field.
  layer.DeleteField(QStringLiteral("KEPT"));
  layer.RevertAll();
  ASSERT_EQ(layer.Fields().size(), 1u);
  const TGIS_FieldInfo *field = layer.FieldInfo(0);
  EXPECT_EQ(field->NewName(), QStringLiteral("KEEP"));
  EXPECT_EQ(field->NewWidth(), 10);
  EXPECT_FALSE(field->Deleted());
  EXPECT_FALSE(layer.IsModified);
  EXPECT_EQ(layer.FindField(QStringLiteral("KEEP")), 0);
  EXPECT_EQ(layer.FindField(QStringLiteral("ADDED")), -1);
}
