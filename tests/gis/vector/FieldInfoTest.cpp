/*
 * Checks that a field description keeps its flag set in step with its booleans, that it frees the
 * rules handed to it, and that the default value function gives each field type its own unset
 * value. The flag tests turn the set into a short text, so that one comparison covers the four
 * elements together. No state passes from one test to the next.
 */
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisFieldRule.h"

#include <gtest/gtest.h>

namespace {

// The elements 1, 2, 4 and 8 of the flags as a text such as "1-48" ("-" for a missing one).
std::string FlagsText(const TGIS_FieldInfo &field)
{
  std::string text;
  // The digit arithmetic gives one character per element only because the elements are below 10.
  for (const int element : {1, 2, 4, 8})
    text += field.Flags().Contains(element) ? char('0' + element) : '-';
  return text;
}

} // namespace

TEST(TGIS_FieldInfo, FlagsFollowTheBooleans)
{
  struct Case {
    bool Deleted, Saved, Hidden, ReadOnly, FileFormat, Temporary;
    const char *Flags;
  };
  const Case cases[] = {
      // Deleted Saved Hidden ReadOnly FileFormat Temporary
      {false, false, false, false, false, false, "1--8"},  // not saved: exportable but not stored
      {false, true, false, false, false, false, "12-8"},
      {true, true, false, false, false, false, "----"},    // deleted clears 1, 2 and 8
      {false, true, false, true, false, false, "1248"},    // read-only keeps 1, 2 and 8
      {false, true, true, false, false, false, "12--"},
      {false, true, false, false, true, false, "--4-"},    // file format: read-only, hidden, not exported
      {false, true, false, false, false, true, "---8"},
      {true, false, true, true, true, true, "--4-"},
  };
  for (const Case &c : cases) {
    TGIS_FieldInfo field;
    field.SetDeleted(c.Deleted);
    field.SetSaved(c.Saved);
    field.SetHidden(c.Hidden);
    field.SetReadOnly(c.ReadOnly);
    field.SetFileFormat(c.FileFormat);
    field.SetTemporary(c.Temporary);
    EXPECT_EQ(FlagsText(field), c.Flags) << c.Flags;
    // Element n is bit 1 << n, so 1, 2, 4 and 8 give 2 + 4 + 16 + 256 = 278, which is 0x0116;
    // another set bit would survive the mask.
    EXPECT_EQ(field.Flags().Bits() & ~0x0116, 0) << "only elements 1, 2, 4 and 8 are ever set";
  }
}

TEST(TGIS_FieldInfo, EveryBooleanSetterRecomputesAndIsUIDTakesNoPart)
{
  TGIS_FieldInfo field;
  EXPECT_EQ(FlagsText(field), "1--8");  // a new field's flags already agree with its booleans
  field.SetSaved(true);
  EXPECT_EQ(FlagsText(field), "12-8");
  field.SetIsUID(true);
  EXPECT_EQ(FlagsText(field), "12-8");
  field.SetDeleted(true);
  EXPECT_EQ(FlagsText(field), "----");
  // Taking the deleted mark off brings back 12-8, so the flags are worked out from the kept
  // booleans and deletion loses nothing.
  field.SetDeleted(false);
  EXPECT_EQ(FlagsText(field), "12-8");
}

TEST(TGIS_FieldInfo, OwnsItsRules)
{
  struct Rules : TGIS_FieldRule {
    explicit Rules(bool &freed) : Freed(freed) {}
    ~Rules() override { Freed = true; }
    bool &Freed;
  };
  bool freed = false;
  {
    // The field lives in an inner block so that its destructor runs before freed is read; freed is
    // declared outside and outlives the reference held by Rules.
    TGIS_FieldInfo field;
    field.SetRules(std::make_unique<Rules>(freed));
    EXPECT_NE(field.Rules(), nullptr);
  }
  EXPECT_TRUE(freed);
}

TEST(GisDefaultFieldValue, UnsetValueOfEachType)
{
  struct Case { TGIS_FieldType Type; Variant Expected; TVarType VarType; };
  const Case cases[] = {
      {gisFieldTypeString, Variant(QString()), varUString},
      {gisFieldTypeNumber, Variant(0.0), varDouble},
      {gisFieldTypeFloat, Variant(0.0), varDouble},
      {gisFieldTypeBoolean, Variant(false), varBoolean},
      {gisFieldTypeDate, Variant::FromDate(1.0), varDate},
  };
  for (const Case &c : cases) {
    // Starting from 42 shows that the old content is replaced, type included.
    Variant value(42);
    GisDefaultFieldValue(c.Type, value);
    EXPECT_EQ(value.VarType(), c.VarType) << int(c.Type);
    EXPECT_TRUE(value == c.Expected) << int(c.Type);
  }
  Variant value(42);
  // 99 matches none of the types above, and the value keeps its 42.
  GisDefaultFieldValue(TGIS_FieldType(99), value);
  EXPECT_EQ(value.AsInteger(), 42);
}
