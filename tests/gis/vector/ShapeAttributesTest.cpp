/*
 * Exercises how shapes read, write, convert and copy attribute values, together with the layer
 * that holds their fields. A value written with SetField is kept on the shape as a changed value
 * and hides the stored one, so GetFieldEx sees the new value while the layer's row stays as it
 * was. Many tests start from AttributeStoreForTest, whose uid 1 has just Nulls and uid 2 a value
 * in each field; later ones join a layer to a table by key. Expected errors are compared by
 * message text through failureOfAttributeCall and attributeMessage.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisLists.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/vector/GisFieldRule.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapePolygon.h"
#include "tests/support/LayerVectorTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fields of the attribute tests: name, type, width, decimals.
struct AttributeFieldSpec
{
  const char *Name;
  TGIS_FieldType Type;
  std::int32_t Width;
  std::int32_t Decimal;
};

// The order matters: the stored rows list their values in it, and some tests use the index
// directly, 0 for NAME and 2 for PRICE. A field added here needs a value in both rows of
// AttributeStoreForTest too.
const AttributeFieldSpec attributeTestFields[] = {
    {"NAME", gisFieldTypeString, 10, 0},   {"COUNT", gisFieldTypeNumber, 12, 0},
    {"PRICE", gisFieldTypeNumber, 12, 2},  {"RATIO", gisFieldTypeFloat, 12, 4},
    {"FLAG", gisFieldTypeBoolean, 1, 0},   {"DAY", gisFieldTypeDate, 8, 0},
};

// A polygon of the layer: a rectangle of the given sides with its lower left corner at (0, 0).
std::unique_ptr<TGIS_Shape> makeRectangleForAttributesTest(TGIS_LayerVector &layer, std::int32_t uid, double width,
                                                           double height)
{
  auto polygon = std::make_unique<TGIS_ShapePolygon>(nullptr, TGIS_GeometryBlock{}, false, uid, &layer,
                                                     gisDimensionXY);
  polygon->Lock(gisLockProjection);
  polygon->AddPart();
  // The first corner is not repeated at the end. The side back to it still counts: a 4 by 5
  // rectangle is expected to have the length 18, not 13 or 14.
  for (const TGIS_Point &ptg : {TGIS_Point{0, 0}, TGIS_Point{0, height}, TGIS_Point{width, height},
                                TGIS_Point{width, 0}})
    polygon->AddPoint(ptg);
  polygon->Unlock();
  return polygon;
}

// A store with the test fields and two stored rectangles: uid 1 with only Null values, uid 2 with
// a value in each field.
class AttributeStoreForTest : public ArrayStoreLayerForTests
{
public:
  AttributeStoreForTest()
  {
    // The fields have to exist before the rows, whose six values match them by position.
    for (const AttributeFieldSpec &field : attributeTestFields)
      AddFieldInternal(QString::fromLatin1(field.Name), field.Type, field.Width, field.Decimal);
    AddStored(makeRectangleForAttributesTest(*this, 1, 2, 3), std::vector<Variant>(6, Variant::Null()));
    AddStored(makeRectangleForAttributesTest(*this, 2, 4, 5),
              {Variant(QStringLiteral("Oak")), Variant(7), Variant(2.5), Variant(0.25), Variant(true),
               Variant::FromDate(EncodeDate(2024, 5, 1))});
  }
  // Works by position, not by a search: uid 1 is at index 0. This holds because the constructor
  // adds uid 1 and then uid 2.
  TGIS_Shape &Stored(std::int32_t uid) { return *stored.at(std::size_t(uid - 1)); }
};

// The message a call raises, empty when it raises nothing.
QString failureOfAttributeCall(const std::function<void()> &call)
{
  try {
    call();
  } catch (const EGIS_Exception &error) {
    return error.Message();
  }
  return QString();
}

// Builds the expected text from the message id, so the tests do not depend on the wording of the
// resource. The reference is the part that varies, such as a field name or a rejected value.
QString attributeMessage(TGIS_MessageId id, const QString &reference)
{
  return GisFormatExceptionMessage(GisLocalizedText(id), reference, 0);
}

// One rule with three effects: an empty value is refused with "Cover is needed", the shown text
// "Forest" is stored as the code "F", and the default is given as shown text, so it has to pass
// through the alias before it is stored.
std::unique_ptr<TGIS_FieldRule> makeCoverRuleForAttributesTest()
{
  auto rule = std::make_unique<TGIS_FieldRule>();
  rule->ValueChecks().Checks().push_back(std::make_unique<TGIS_FieldValueCheck>(
      gisFieldValueCheckMode_AfterEdit, gisFieldValueCheckFormula_Required, QString(), "Cover is needed"));
  rule->ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("Forest", "F"));
  rule->Values().SetDefaultValue(Variant(QStringLiteral("Forest")));
  return rule;
}

} // namespace

TEST(ShapeAttributes, TheLayerAnswersAFieldByUidAsItsShapeDoes)
{
  AttributeStoreForTest layer;
  // Both rows are needed: uid 1 takes the path from Null to a default, uid 2 the path of a real
  // value. The lower-case "count" and the computed GIS_UID go through the same comparison.
  for (const std::int32_t uid : {1, 2})
    for (const char *name : {"NAME", "count", "PRICE", "FLAG", "DAY", "GIS_UID"}) {
      const Variant fromLayer = layer.GetField(uid, QString::fromLatin1(name));
      const Variant fromShape = layer.Stored(uid).GetField(QString::fromLatin1(name));
      EXPECT_EQ(fromLayer.VarType(), fromShape.VarType()) << uid << " " << name;
      EXPECT_TRUE(fromLayer == fromShape) << uid << " " << name;
    }
  EXPECT_TRUE(layer.GetField(1, QStringLiteral("count")) == Variant(0.0));
  EXPECT_EQ(layer.GetField(2, QStringLiteral("NAME")).AsString(), "Oak");
  EXPECT_EQ(layer.GetField(2, QStringLiteral("GIS_UID")).AsInteger(), 2);
  // Neither an unknown uid nor an unknown field raises an error here; both give an Unassigned
  // value, which differs from a stored Null.
  EXPECT_TRUE(layer.GetField(99, QStringLiteral("NAME")).IsEmpty());
  EXPECT_TRUE(layer.GetField(1, QStringLiteral("NO_SUCH_FIELD")).IsEmpty());
}

TEST(ShapeAttributes, StoredNullGivesTypeDefaultsFromGetFieldAndNullFromGetFieldEx)
{
  AttributeStoreForTest layer;
  TGIS_Shape &shape = layer.Stored(1);
  struct Case {
    const char *Name;
    Variant Default;
  };
  // The type is compared as well as the value, since a default of the wrong type could still
  // compare equal. COUNT has no decimals, yet its default is the double 0.0, and an empty date is
  // day 1.0.
  const Case cases[] = {
      {"NAME", Variant(QString())},   {"count", Variant(0.0)},        {"PRICE", Variant(0.0)},
      {"RATIO", Variant(0.0)},        {"FLAG", Variant(false)},       {"DAY", Variant::FromDate(1.0)},
  };
  for (const Case &c : cases) {
    const Variant value = shape.GetField(QString::fromLatin1(c.Name));
    EXPECT_EQ(value.VarType(), c.Default.VarType()) << c.Name;
    EXPECT_TRUE(value == c.Default) << c.Name;
    EXPECT_TRUE(shape.GetFieldEx(QString::fromLatin1(c.Name)).IsNull()) << c.Name;
  }
  EXPECT_TRUE(shape.GetField(QStringLiteral("NO_SUCH_FIELD")).IsEmpty());
  EXPECT_EQ(layer.Stored(2).GetField(QStringLiteral("name")).AsString(), "Oak");
  EXPECT_EQ(layer.Stored(2).GetFieldEx(QStringLiteral("COUNT")).AsInteger(), 7);

  // A shape without a layer has no fields to look in, so reading or writing by name raises an
  // error instead of giving Unassigned.
  TGIS_ShapePolygon free;
  EXPECT_EQ(failureOfAttributeCall([&] { free.GetFieldEx(QStringLiteral("NAME")); }),
            attributeMessage(GIS_RS_ERR_FIELDNOEXIST, QStringLiteral("NAME")));
  EXPECT_EQ(failureOfAttributeCall([&] { free.SetField(QStringLiteral("NAME"), Variant(1)); }),
            attributeMessage(GIS_RS_ERR_FIELDNOEXIST, QStringLiteral("NAME")));
}

TEST(ShapeAttributes, ComputedNamesIgnoreCaseAndYieldToRealFields)
{
  AttributeStoreForTest layer;
  TGIS_Shape &shape = layer.Stored(2);
  // Set through the shape and read back below as the computed field GIS_HIDDEN.
  shape.SetIsHidden(true);
  struct Case {
    const char *Name;
    Variant Expected;
  };
  // The rectangle is 4 by 5, hence the area 20 and the length 2 * (4 + 5) = 18. The uid arrives as
  // a 32-bit integer and the measures as doubles.
  const Case cases[] = {
      {"gis_uid", Variant(std::int32_t(2))},  {"ORIG_ID", Variant(std::int32_t(2))},
      {"Gis_Selected", Variant(false)},       {"GIS_HIDDEN", Variant(true)},
      {"GIS_AREA", Variant(20.0)},            {"gis_length", Variant(18.0)},
      {"GIS_COORD_Z", Variant(0.0)},          {"GIS_COORD_M", Variant(0.0)},
  };
  for (const Case &c : cases) {
    const Variant value = shape.GetFieldEx(QString::fromLatin1(c.Name));
    EXPECT_EQ(value.VarType(), c.Expected.VarType()) << c.Name;
    EXPECT_TRUE(value == c.Expected) << c.Name << " " << value.AsString().toStdString();
  }
  // Taken before the read, so the computed time can be equal or later but not earlier.
  const TDateTime before = Now();
  const Variant now = shape.GetFieldEx(QStringLiteral("GIS_NOW"));
  EXPECT_EQ(now.VarType(), varDate);
  EXPECT_GE(now.AsDateTime(), before);

  // With no point to read from, Z and M answer the integer 0, whereas the shape with points above
  // gives the double 0.0. Code that looks at the type has to expect both.
  TGIS_ShapePolygon empty(nullptr, TGIS_GeometryBlock{}, false, 9, &layer, gisDimensionXYZ);
  for (const char *name : {"GIS_COORD_Z", "GIS_COORD_M"}) {
    const Variant value = empty.GetFieldEx(QString::fromLatin1(name));
    EXPECT_EQ(value.VarType(), varInteger) << name;
    EXPECT_EQ(value.AsInteger(), 0) << name;
  }

  // A field of that name is the layer's own.
  ArrayStoreLayerForTests own;
  own.AddFieldInternal(QStringLiteral("GIS_UID"), gisFieldTypeString, 10, 0);
  own.AddStored(makeRectangleForAttributesTest(own, 4, 1, 1), {Variant(QStringLiteral("real"))});
  // The shape's uid is 4, so "real" can come from the stored field alone. The lower-case name
  // shows that the search for real fields ignores case as well.
  EXPECT_EQ(own.stored.front()->GetFieldEx(QStringLiteral("gis_uid")).AsString(), "real");
}

TEST(ShapeAttributes, AreaAndLengthRoundByMagnitudeWithoutAnEpsgCode)
{
  TGIS_LayerVector layer;
  struct Case {
    double Width;
    double Height;
    const char *Name;
    double Expected;
  };
  // The length of the 1234.5678 by 1 rectangle is 2 * 1235.5678 = 2471.1356, rounded to 2471.1.
  // For 0.012345 by 0.01 it is 2 * 0.022345 = 0.04469, small enough to stay unrounded.
  const Case cases[] = {
      {1234.5678, 1, "GIS_AREA", 1234.6},
      {0.05, 1, "GIS_AREA", 0.05},
      {0.3, 0.1, "GIS_AREA", 0.03},
      {1234.5678, 1, "GIS_LENGTH", 2471.1},
      {0.012345, 0.01, "GIS_LENGTH", 0.04469},
  };
  for (const Case &c : cases) {
    auto shape = makeRectangleForAttributesTest(layer, 1, c.Width, c.Height);
    const Variant value = shape->GetFieldEx(QString::fromLatin1(c.Name));
    EXPECT_EQ(value.VarType(), varDouble);
    const double unrounded = QStringLiteral("GIS_AREA") == c.Name ? shape->Area() : shape->Length();
    // Below 0.1 the measure must come through bit for bit, so the comparison is exact and uses the
    // shape's own result. Above it, rounding leaves a decimal that a double may not hold exactly,
    // so a tiny tolerance applies.
    if (unrounded < 0.1) {
      EXPECT_EQ(value.AsDouble(), unrounded) << c.Name << " " << c.Width;
    } else {
      EXPECT_DOUBLE_EQ(value.AsDouble(), c.Expected) << c.Name << " " << c.Width;
    }
  }
}

TEST(ShapeAttributes, TheRoundingLadderOfComputedMeasures)
{
  struct Case {
    double Value;
    double Expected;
  };
  // From 0.1 up, these cases keep five significant digits: 0.12346, 1.2346, 12.346, 123.46,
  // 1234.6, 12346. Values below 0.1 stay as they are, and so do negative ones of whatever size, as
  // -12345.678 shows. Exact halves go to the even digit: 1000.25 gives 1000.2 but 1000.75 gives
  // 1000.8, and 12344.5 gives 12344 but 12345.5 gives 12346.
  const Case cases[] = {
      {0.0512345678, 0.0512345678}, {-5.5, -5.5},         {-12345.678, -12345.678},
      {0.123456789, 0.12346},       {0.999999, 1.0}, {1.23456789, 1.2346},
      {12.3456789, 12.346}, {123.456789, 123.46},
      {1234.56789, 1234.6},         {1000.25, 1000.2},    {1000.75, 1000.8},
      {12345.6789, 12346},          {12345.5, 12346},     {12344.5, 12344},
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(GisRoundComputedMeasure(c.Value), c.Expected) << c.Value;
}

TEST(ShapeAttributes, SetFieldConvertsByTheFieldType)
{
  AttributeStoreForTest layer;
  struct Case {
    const char *Field;
    Variant Value;
    Variant Stored;
  };
  // The field decides the result, not the type passed in, except that NAME keeps the number 12 as
  // a number. A number field without decimals stores 32-bit integers and moves to 64 bits for
  // 2147483648; -2147483648 is stored in 64 bits too, although 32 would hold it. PRICE has
  // decimals and makes a double even of 3. Comma and point both work as the decimal sign, so
  // "1,5E3" gives 1500. A plain number written to DAY is taken as a date value, its fraction
  // included.
  const Case cases[] = {
      {"NAME", Variant(QStringLiteral("abc")), Variant(QStringLiteral("abc"))},
      {"NAME", Variant(12), Variant(12)},
      {"COUNT", Variant(QStringLiteral("12")), Variant(std::int32_t(12))},
      {"COUNT", Variant(QStringLiteral("2147483647")), Variant(std::int32_t(2147483647))},
      {"COUNT", Variant(QStringLiteral("2147483648")), Variant(int64_t(2147483648LL))},
      {"COUNT", Variant(QStringLiteral("-2147483648")), Variant(int64_t(-2147483648LL))},
      {"COUNT", Variant(12.5), Variant(std::int32_t(12))},
      {"COUNT", Variant(QStringLiteral("1,5E3")), Variant(std::int32_t(1500))},
      {"PRICE", Variant(QStringLiteral("1,5")), Variant(1.5)},
      {"PRICE", Variant(QStringLiteral("1.5")), Variant(1.5)},
      {"PRICE", Variant(3), Variant(3.0)},
      {"RATIO", Variant(QStringLiteral("2,25")), Variant(2.25)},
      {"FLAG", Variant(QStringLiteral("yes")), Variant(true)},
      {"FLAG", Variant(QStringLiteral("no")), Variant(false)},
      {"FLAG", Variant(QStringLiteral("t")), Variant(true)},
      {"FLAG", Variant(QStringLiteral("0")), Variant(false)},
      {"FLAG", Variant(QStringLiteral("1")), Variant(true)},
      {"FLAG", Variant(0), Variant(false)},
      {"FLAG", Variant(true), Variant(true)},
      {"DAY", Variant(QStringLiteral("2024-12-24")), Variant::FromDate(EncodeDate(2024, 12, 24))},
      {"DAY", Variant(45000.5), Variant::FromDate(45000.5)},
      {"DAY", Variant::FromDate(2.0), Variant::FromDate(2.0)},
  };
  for (const Case &c : cases) {
    // The cases share one shape, so each reads back the value it has just written over the one
    // before.
    TGIS_Shape &shape = layer.Stored(2);
    shape.SetField(QString::fromLatin1(c.Field), c.Value);
    const Variant stored = shape.GetFieldEx(QString::fromLatin1(c.Field));
    EXPECT_EQ(stored.VarType(), c.Stored.VarType()) << c.Field << " " << c.Value.AsString().toStdString();
    EXPECT_TRUE(stored == c.Stored) << c.Field << " " << c.Value.AsString().toStdString() << " gave "
                                    << stored.AsString().toStdString();
  }
}

TEST(ShapeAttributes, AFailedSetFieldRaisesAndKeepsTheChangedValues)
{
  AttributeStoreForTest layer;
  TGIS_Shape &shape = layer.Stored(2);
  // Two good writes come first, so that the loop below has changed values which a failing write
  // could damage.
  shape.SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Elm")));
  shape.SetField(QStringLiteral("COUNT"), Variant(3));
  layer.FieldInfo(layer.FindField(QStringLiteral("RATIO")))->SetReadOnly(true);
  struct Case {
    const char *Field;
    Variant Value;
    TGIS_MessageId Error;
    const char *Reference;
  };
  // For a value that cannot be converted the message quotes the value; for a field that is missing
  // or read-only it quotes the field name. The empty text is an error for FLAG, not false.
  const Case cases[] = {
      {"COUNT", Variant(QStringLiteral("abc")), GIS_RS_ERR_WRONGFLOAT, "abc"},
      {"PRICE", Variant(QStringLiteral("1.2.3")), GIS_RS_ERR_WRONGFLOAT, "1.2.3"},
      {"FLAG", Variant(QStringLiteral("x")), GIS_RS_ERR_WRONGBOOLEAN, "x"},
      {"FLAG", Variant(QString()), GIS_RS_ERR_WRONGBOOLEAN, ""},
      {"DAY", Variant(QStringLiteral("soon")), GIS_RS_ERR_WRONGDATE, "soon"},
      {"RATIO", Variant(1.0), GIS_RS_ERR_FIELDREADONLY, "RATIO"},
      {"MISSING", Variant(1.0), GIS_RS_ERR_FIELDNOEXIST, "MISSING"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(failureOfAttributeCall([&] { shape.SetField(QString::fromLatin1(c.Field), c.Value); }),
              attributeMessage(c.Error, QString::fromUtf8(c.Reference)))
        << c.Field;
    ASSERT_NE(shape.MappedFields(), nullptr);
    // Still NAME and COUNT: a refused write adds no entry and replaces none, not even in the first
    // case, where COUNT already has a changed value.
    EXPECT_EQ(shape.MappedFields()->Count(), 2);
    EXPECT_EQ(shape.GetFieldEx(QStringLiteral("NAME")).AsString(), "Elm");
    EXPECT_EQ(shape.GetFieldEx(QStringLiteral("COUNT")).AsInteger(), 3);
  }
  // A file-format field is read-only too.
  layer.FieldInfo(layer.FindField(QStringLiteral("FLAG")))->SetFileFormat(true);
  // The message repeats the name as the caller wrote it, "flag", not the field's own spelling.
  EXPECT_EQ(failureOfAttributeCall([&] { shape.SetField(QStringLiteral("flag"), Variant(true)); }),
            attributeMessage(GIS_RS_ERR_FIELDREADONLY, QStringLiteral("flag")));
}

TEST(ShapeAttributes, StringFieldsWidenToTheirLongestText)
{
  AttributeStoreForTest layer;
  TGIS_FieldInfo &name = *layer.FieldInfo(0);
  // The text has 15 characters and the field is 10 wide. The write is accepted and the need is
  // recorded in NewWidth, while Width keeps its value.
  layer.Stored(1).SetField(QStringLiteral("NAME"), Variant(QStringLiteral("fifteen chars!!")));
  EXPECT_EQ(name.NewWidth(), 15);
  EXPECT_EQ(name.Width(), 10);
  // A shorter text does not bring the width back down: NewWidth is a maximum over the writes,
  // across shapes of the layer.
  layer.Stored(2).SetField(QStringLiteral("NAME"), Variant(QStringLiteral("short")));
  EXPECT_EQ(name.NewWidth(), 15);
  // Counted in characters (UTF-16 units), not bytes.
  layer.Stored(2).SetField(QStringLiteral("NAME"), Variant(QString(16, QChar(0x00FC))));
  EXPECT_EQ(name.NewWidth(), 16);
}

TEST(ShapeAttributes, UnassignedStoresNullAndCountsAsModified)
{
  AttributeStoreForTest layer;
  TGIS_Shape &shape = layer.Stored(2);
  EXPECT_FALSE(shape.IsFieldModified(QStringLiteral("NAME")));
  // The Null written here is a changed value of its own. It hides the stored "Oak", which is why
  // the field reads as Null and counts as modified at the same time.
  shape.SetField(QStringLiteral("name"), Variant());
  EXPECT_TRUE(shape.GetFieldEx(QStringLiteral("NAME")).IsNull());
  EXPECT_TRUE(shape.IsFieldModified(QStringLiteral("NAME")));
  EXPECT_TRUE(shape.IsFieldModifiedEx(0));
  EXPECT_EQ(shape.GetField(QStringLiteral("NAME")).AsString(), QString());
  // Index 1 is a real field without a change; -1 is before the first field, and 6 and 100 are past
  // the last, index 5. They answer false instead of raising an error.
  for (std::int32_t index : {-1, 1, 6, 100})
    EXPECT_FALSE(shape.IsFieldModifiedEx(index)) << index;
  EXPECT_FALSE(shape.IsFieldModified(QStringLiteral("NO_SUCH_FIELD")));
  EXPECT_FALSE(TGIS_ShapePolygon().IsFieldModified(QStringLiteral("NAME")));
}

TEST(ShapeAttributes, SelectedAndHiddenAreFlagsNotChangedValues)
{
  AttributeStoreForTest layer;
  TGIS_Shape &shape = layer.Stored(2);
  // These two names write to the shape's own flags, through the same conversion as a Boolean
  // field: "yes" sets and 0 clears.
  shape.SetField(QStringLiteral("GIS_HIDDEN"), Variant(true));
  EXPECT_TRUE(shape.IsHidden());
  shape.SetField(QStringLiteral("gis_selected"), Variant(QStringLiteral("yes")));
  EXPECT_TRUE(shape.IsSelected());
  shape.SetField(QStringLiteral("GIS_HIDDEN"), Variant(0));
  EXPECT_FALSE(shape.IsHidden());
  // No store of changed values has been made, so the flags do not turn up among the edits.
  EXPECT_EQ(shape.MappedFields(), nullptr);
  // Other computed names can be read but not written; GIS_UID is reported as a field that does not
  // exist.
  EXPECT_EQ(failureOfAttributeCall([&] { shape.SetField(QStringLiteral("GIS_UID"), Variant(5)); }),
            attributeMessage(GIS_RS_ERR_FIELDNOEXIST, QStringLiteral("GIS_UID")));
}

TEST(ShapeAttributes, RulesCheckAndAliasWrittenValuesAndShowStoredOnes)
{
  AttributeStoreForTest layer;
  layer.AddFieldInternal(QStringLiteral("COVER"), gisFieldTypeString, 10, 0);
  const std::int32_t cover = layer.FindField(QStringLiteral("COVER"));
  layer.FieldInfo(cover)->SetRules(makeCoverRuleForAttributesTest());
  TGIS_Shape &shape = layer.Stored(2);
  // The rule swaps the shown text for its code on writing. A plain read gives the code "F"; the
  // two reads that ask for the shown text turn it back into "Forest".
  shape.SetField(QStringLiteral("COVER"), Variant(QStringLiteral("Forest")));
  EXPECT_EQ(shape.GetFieldEx(QStringLiteral("COVER")).AsString(), "F");
  EXPECT_EQ(shape.GetFieldEx(QStringLiteral("COVER"), true).AsString(), "Forest");
  EXPECT_EQ(shape.GetFieldEx(QStringLiteral("COVER"), 0, true).AsString(), "Forest");
  EXPECT_EQ(failureOfAttributeCall([&] { shape.SetField(QStringLiteral("COVER"), Variant(QString())); }),
            attributeMessage(GIS_RS_ERR_WRONGVALUE, QStringLiteral("Cover is needed")));
  // The refused empty text has left the earlier value in place.
  EXPECT_EQ(shape.GetFieldEx(QStringLiteral("COVER")).AsString(), "F");
  // Unassigned is no value to check: it stores Null.
  shape.SetField(QStringLiteral("COVER"), Variant());
  EXPECT_TRUE(shape.GetFieldEx(QStringLiteral("COVER")).IsNull());
  EXPECT_TRUE(shape.GetFieldEx(QStringLiteral("COVER"), true).IsNull());
}

TEST(ShapeAttributes, DefaultRuleValuesAreSetWhereTheFieldsTakeThem)
{
  AttributeStoreForTest layer;
  layer.AddFieldInternal(QStringLiteral("COVER"), gisFieldTypeString, 10, 0);
  layer.FieldInfo(layer.FindField(QStringLiteral("COVER")))->SetRules(makeCoverRuleForAttributesTest());
  // "many" is no number, so COUNT cannot take this default. That must neither raise an error nor
  // keep the other defaults from being set.
  auto refused = std::make_unique<TGIS_FieldRule>();
  refused->Values().SetDefaultValue(Variant(QStringLiteral("many")));
  layer.FieldInfo(layer.FindField(QStringLiteral("COUNT")))->SetRules(std::move(refused));
  auto flag = std::make_unique<TGIS_FieldRule>();
  flag->Values().SetDefaultValue(Variant(QStringLiteral("Y")));
  layer.FieldInfo(layer.FindField(QStringLiteral("FLAG")))->SetRules(std::move(flag));

  TGIS_Shape &shape = layer.Stored(1);
  shape.SetFieldsDefaulRuleValue();
  // The default is "Forest", so "F" shows that it went through the alias like a value written by a
  // caller.
  EXPECT_EQ(shape.GetFieldEx(QStringLiteral("COVER")).AsString(), "F");
  EXPECT_FALSE(shape.IsFieldModified(QStringLiteral("COUNT")));
  EXPECT_TRUE(shape.GetFieldEx(QStringLiteral("FLAG")).AsBoolean());
  // COVER and FLAG. COUNT refused its default, and the fields without a rule get no entry.
  EXPECT_EQ(shape.MappedFields()->Count(), 2);
}

TEST(ShapeAttributes, FieldChangesAreReportedBelowTheInternalLock)
{
  AttributeStoreForTest layer;
  std::vector<std::pair<TGIS_Shape *, std::int32_t>> reported;
  // The handler records the shape and the field index of each change, so the test can check how
  // many reports came and in what order. PRICE is index 2.
  layer.OnShapeFieldChange = [&](TGIS_LayerVector *sender, TGIS_Shape *shape, std::int32_t field) {
    EXPECT_EQ(sender, &layer);
    reported.emplace_back(shape, field);
  };
  TGIS_Shape &shape = layer.Stored(2);
  shape.SetField(QStringLiteral("PRICE"), Variant(1.0));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], std::make_pair(&shape, std::int32_t(2)));
  EXPECT_TRUE(shape.IsModified());
  // Under this lock the write still goes through but is not reported, so the count below stays at
  // 1. Lock and Unlock have to stay paired, or later changes would be silent as well.
  shape.Lock(gisLockInternal);
  shape.SetField(QStringLiteral("PRICE"), Variant(2.0));
  shape.Unlock();
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_FALSE(layer.IsModified) << "the stored shape was not made editable";
}

TEST(ShapeAttributes, CopyFieldsMatchesNamesAndWritesReadOnlyFieldsButNotFileFormatOnes)
{
  AttributeStoreForTest source;
  ArrayStoreLayerForTests target;
  // The target differs from the source on purpose: "name" in another case and read-only, FLAG
  // marked as file-format, EXTRA unknown to the source, and RATIO marked as file-format in the
  // source instead. The file-format mark stops a field from either side, while read-only does not.
  target.AddFieldInternal(QStringLiteral("name"), gisFieldTypeString, 3, 0);
  target.AddFieldInternal(QStringLiteral("FLAG"), gisFieldTypeBoolean, 1, 0);
  target.AddFieldInternal(QStringLiteral("EXTRA"), gisFieldTypeString, 5, 0);
  target.AddFieldInternal(QStringLiteral("RATIO"), gisFieldTypeString, 10, 0);
  target.FieldInfo(0)->SetReadOnly(true);
  target.FieldInfo(1)->SetFileFormat(true);
  source.FieldInfo(source.FindField(QStringLiteral("RATIO")))->SetFileFormat(true);
  target.AddStored(makeRectangleForAttributesTest(target, 1, 1, 1),
                   {Variant(QStringLiteral("x")), Variant(false), Variant(QStringLiteral("kept")), Variant::Null()});
  TGIS_Shape &copy = *target.stored.front();
  copy.CopyFields(&source.Stored(2));
  EXPECT_EQ(copy.GetFieldEx(QStringLiteral("NAME")).AsString(), "Oak");
  // To write the field, its read-only mark has to be lifted for a moment; it must be set again
  // afterwards, or the user could edit the field from then on.
  EXPECT_TRUE(target.FieldInfo(0)->ReadOnly()) << "the mark is back";
  EXPECT_FALSE(copy.IsFieldModified(QStringLiteral("FLAG")));
  EXPECT_FALSE(copy.IsFieldModified(QStringLiteral("RATIO")));
  EXPECT_EQ(copy.GetFieldEx(QStringLiteral("EXTRA")).AsString(), "kept");
  // A value the target refuses ends the copy with its error, and the mark is back all the same.
  target.FieldInfo(0)->SetFieldType(gisFieldTypeNumber);
  // NAME now wants a number, and "Oak" is none. The check below matters most on this path, since
  // the error leaves the copy halfway.
  EXPECT_FALSE(failureOfAttributeCall([&] { copy.CopyFields(&source.Stored(2)); }).isEmpty());
  EXPECT_TRUE(target.FieldInfo(0)->ReadOnly());
  // Nothing to copy from nil or into a shape without a layer.
  TGIS_ShapePolygon free;
  free.CopyFields(&source.Stored(2));
  EXPECT_EQ(free.MappedFields(), nullptr);
  copy.CopyFields(nullptr);
}

TEST(ShapeAttributes, ChangedFieldsTravelToClipsAndCopies)
{
  AttributeStoreForTest layer;
  TGIS_Shape &shape = layer.Stored(2);
  TGIS_ShapePolygon other(nullptr, TGIS_GeometryBlock{}, false, 8, &layer, gisDimensionXY);
  // Without changes there is nothing to hand over, and the target does not even get an empty
  // store.
  shape.CopyChangedFieldsTo(&other);
  EXPECT_EQ(other.MappedFields(), nullptr);
  shape.SetField(QStringLiteral("COUNT"), Variant(11));
  shape.CopyChangedFieldsTo(&other);
  // Written after the copy. If both shapes shared one store, the other would now read 12 instead
  // of 11.
  shape.SetField(QStringLiteral("COUNT"), Variant(12));
  EXPECT_EQ(other.GetFieldEx(QStringLiteral("COUNT")).AsInteger(), 11) << "a copy, not a share";
  // The clip is a new shape, yet it carries the latest change, 12, rather than the stored 7.
  const std::unique_ptr<TGIS_Shape> clip = shape.ClipToExtent(TGIS_Extent{0, 0, 1, 1}, false);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetFieldEx(QStringLiteral("COUNT")).AsInteger(), 12);
}

TEST(ShapeAttributes, AddToLayerCopiesEveryFieldValue)
{
  AttributeStoreForTest layer;
  layer.FieldInfo(layer.FindField(QStringLiteral("RATIO")))->SetReadOnly(true);
  TGIS_Shape &stored = layer.Stored(2);
  stored.SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Ash")));
  TGIS_Shape *added = stored.AddToLayer();
  ASSERT_NE(added, nullptr);
  EXPECT_NE(added->Uid(), stored.Uid());
  // The new shape takes the current values: "Ash" is the changed value, not the stored "Oak".
  // COUNT comes from the stored row, and RATIO arrives although it is read-only.
  EXPECT_EQ(added->GetFieldEx(QStringLiteral("NAME")).AsString(), "Ash");
  EXPECT_EQ(added->GetFieldEx(QStringLiteral("COUNT")).AsInteger(), 7);
  EXPECT_DOUBLE_EQ(added->GetFieldEx(QStringLiteral("RATIO")).AsDouble(), 0.25);
  EXPECT_TRUE(added->GetFieldEx(QStringLiteral("FLAG")).AsBoolean());
  EXPECT_TRUE(layer.FieldInfo(layer.FindField(QStringLiteral("RATIO")))->ReadOnly());
  // A stored Null arrives as the type's default, which GetField gives.
  TGIS_Shape *fromNulls = layer.Stored(1).AddToLayer();
  // GetField turns the Null into the double 0.0, and writing that to a field without decimals
  // makes it an integer. The new shape therefore holds 0 where its source holds Null.
  EXPECT_EQ(fromNulls->GetFieldEx(QStringLiteral("COUNT")).VarType(), varInteger);
  EXPECT_EQ(fromNulls->GetFieldEx(QStringLiteral("NAME")).AsString(), QString());
}

namespace {

// A store whose shapes carry a join key, joined to a table of labels by key.
class JoinedStoreForAttributesTest : public ArrayStoreLayerForTests
{
public:
  JoinedStoreForAttributesTest()
      : table({QStringLiteral("KEY"), QStringLiteral("LABEL")},
              {{Variant(1), Variant(QStringLiteral("one"))},
               {Variant(3), Variant(QStringLiteral("three"))},
               {Variant(4), Variant(QStringLiteral("four"))},
               {Variant(5), Variant(QStringLiteral("five"))},
               {Variant(6), Variant(QStringLiteral("six"))}})
  {
    AddFieldInternal(QStringLiteral("ID"), gisFieldTypeNumber, 5, 0);
    // The keys go down while the table's KEY column goes up, so reading the shapes in this order
    // forces a step back. Key 2 has no record in the table. The uid is 10 + key, which WithKey
    // relies on.
    for (std::int32_t key : {5, 3, 2})
      AddStored(makeRectangleForAttributesTest(*this, 10 + key, 1, 1), {Variant(key)});
    // The join needs three settings: the table, the layer's field with the key, and the table's
    // column to match it. The table is a member and is built before this body runs, so its address
    // is ready.
    SetJoinTable(&table);
    SetJoinPrimary(QStringLiteral("ID"));
    SetJoinForeign(QStringLiteral("KEY"));
  }
  // The result is dereferenced without a check, so the key must be 5, 3 or 2.
  TGIS_Shape &WithKey(std::int32_t key) { return *GetShape(10 + key, 0); }

  RowJoinTableForTests table;
};

// A joined table that fails on reading.
class FailingJoinTableForAttributesTest : public RowJoinTableForTests
{
public:
  using RowJoinTableForTests::RowJoinTableForTests;
  // Throws the general Exception, not an EGIS_Exception, as a database driver might. The code that
  // reads the join has to catch this wider type.
  Variant FieldValue(std::int32_t) const override { throw Exception(QStringLiteral("connection lost")); }
};

} // namespace

TEST(ShapeAttributes, JoinedColumnsFollowTheKeysWithOneRewindWhenAKeyGoesBack)
{
  JoinedStoreForAttributesTest layer;
  // Puts the table on its first record before the count is taken, so a rewind made here is not
  // charged to the lookups.
  layer.table.First();
  const int rewindsAtStart = layer.table.rewinds;
  // Key 5 lies ahead of the first record and is reached by moving forward through 1, 3 and 4,
  // without a rewind.
  EXPECT_EQ(layer.WithKey(5).GetFieldEx(QStringLiteral("LABEL")).AsString(), "five");
  EXPECT_EQ(layer.table.rewinds, rewindsAtStart);
  const std::size_t position = layer.table.current;
  // The column may carry a prefix with a dot, and case does not matter. The record is already the
  // right one, so the table stays put.
  EXPECT_EQ(layer.WithKey(5).GetFieldEx(QStringLiteral("db.label")).AsString(), "five");
  EXPECT_TRUE(layer.WithKey(5).LocateJoinRecord());
  EXPECT_EQ(layer.table.current, position) << "the same shape again moves nothing";
  // Key 3 lies behind the current record 5, so the search has to start over, once.
  EXPECT_EQ(layer.WithKey(3).GetFieldEx(QStringLiteral("DB.LABEL")).AsString(), "three");
  EXPECT_EQ(layer.table.rewinds, rewindsAtStart + 1);
  // A key without a record gives Unassigned, and so does a column the table lacks.
  EXPECT_TRUE(layer.WithKey(2).GetFieldEx(QStringLiteral("LABEL")).IsEmpty());
  EXPECT_FALSE(layer.WithKey(2).LocateJoinRecord(0));
  EXPECT_TRUE(layer.WithKey(5).GetFieldEx(QStringLiteral("NOTHING")).IsEmpty());
  EXPECT_TRUE(layer.WithKey(5).GetFieldEx(QString()).IsEmpty());
}

TEST(ShapeAttributes, AJoinThatFailsIsSwitchedOffWithOneLogLine)
{
  // A message handler is a plain function pointer, so the lambda cannot capture and needs a static
  // to count in. The static outlives the test, hence the reset on the next line for repeated runs.
  static int warnings = 0;
  warnings = 0;
  // The handler applies to the whole process. The previous one is kept and put back before the
  // last check, so other tests log as usual.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
    if (type == QtWarningMsg)
      ++warnings;
  });
  JoinedStoreForAttributesTest layer;
  FailingJoinTableForAttributesTest failing(layer.table.columns, layer.table.records);
  // Replaces the table but keeps the key names set by the constructor, so the join is complete and
  // fails on reading alone.
  layer.SetJoinTable(&failing);
  // Three reads with changing keys: if the join stayed on, each would try the table again and log
  // its own warning. The caller sees an Unassigned value, not the exception.
  for (std::int32_t key : {5, 3, 5})
    EXPECT_TRUE(layer.WithKey(key).GetFieldEx(QStringLiteral("LABEL")).IsEmpty()) << key;
  EXPECT_FALSE(layer.JoinState().Active);
  qInstallMessageHandler(previous);
  EXPECT_EQ(warnings, 1);
}
