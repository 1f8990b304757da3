/*
 * Pins how the conversion functions treat a variant by its content: words and numbers as booleans,
 * null and unassigned values, numeric narrowing, kind codes, comparison and byte copies.
 * Conversions fall into a tolerant group, which turns null or unassigned into a neutral value, and
 * a strict group, which throws on null. The cases build their own variants and share no state, so
 * they can run in any order.
 */
#include "gis/core/GisVariant.h"

#include <gtest/gtest.h>

TEST(GisVariant, BooleanWords)
{
  // Text holding a number counts by its value, so "2" and "-1" are true because they are not zero;
  // letter case is ignored.
  for (const char *t : {"yes", "Y", "T", "true", "2", "-1", "YeS"})
    EXPECT_TRUE(GisVarToBoolean(Variant(t))) << t;
  for (const char *f : {"no", "f", "0", "FALSE", "n"})
    EXPECT_FALSE(GisVarToBoolean(Variant(f))) << f;
  EXPECT_FALSE(GisVarToBoolean(Variant::Null()));
  EXPECT_FALSE(GisVarToBoolean(Variant()));
  EXPECT_TRUE(GisVarToBoolean(Variant(2)));
  EXPECT_TRUE(GisVarToBoolean(Variant(0.5)));
  EXPECT_TRUE(GisVarToBoolean(Variant(true)));
  // Text that is neither a known word nor a number raises an error instead of counting as false.
  EXPECT_THROW(GisVarToBoolean(Variant("maybe")), EVariantTypeCastError);
}

TEST(GisVariant, NullAndEmptyAreNeutralOnlyForTheTolerantConversions)
{
  for (const Variant &nothing : {Variant(), Variant::Null()}) {
    EXPECT_EQ(GisVarToInteger(nothing), 0);
    EXPECT_EQ(GisVarToSmallInt(nothing), 0);
    EXPECT_EQ(GisVarToInt64(nothing), 0);
    EXPECT_EQ(GisVarToDouble(nothing), 0.0);
    EXPECT_EQ(GisVarToString(nothing), QString());
    // The neutral date is 1.0, not 0.0 as for the plain double conversion above.
    EXPECT_EQ(GisVarToDateTime(nothing), 1.0);
  }
  EXPECT_THROW(GisVarToByte(Variant::Null()), EVariantTypeCastError);
  EXPECT_THROW(GisVarToInt64Plain(Variant::Null()), EVariantTypeCastError);
  EXPECT_THROW(GisVarAsString(Variant::Null()), EVariantTypeCastError);
  EXPECT_THROW(GisVarToByte(Variant(256)), EVariantOverflowError);
  // 300 is 256 + 44, so keeping the low eight bits leaves 44, while the byte conversion above
  // refuses 256.
  EXPECT_EQ(GisVarToShortInt(Variant(300)), int8_t(44));       // cut after the 32-bit conversion
  EXPECT_EQ(GisVarToCardinal(Variant(int64_t(-1))), 0xFFFFFFFFu);
  EXPECT_EQ(GisVarToInteger(Variant("12")), 12);
  EXPECT_EQ(GisVarAsString(Variant(1.5)), QStringLiteral("1.5"));
}

TEST(GisVariant, KindsAndStrings)
{
  // An unsigned 64-bit value and a byte array share kind 1, although signed 64-bit values have
  // their own kind 5.
  const struct { Variant Value; int Kind; bool IsString; } cases[] = {
      {Variant(), 2, false}, {Variant::Null(), 2, false}, {Variant(int16_t(1)), 3, false},
      {Variant(int8_t(1)), 3, false}, {Variant(uint32_t(1)), 4, false}, {Variant(int64_t(1)), 5, false},
      {Variant(uint64_t(1)), 1, false}, {Variant(1.0f), 7, false}, {Variant::FromCurrency(1), 8, false},
      {Variant::FromDate(1), 9, false}, {Variant(true), 10, false},
      {Variant::FromText(QStringLiteral("a"), varString), 11, true},
      {Variant::FromText(QStringLiteral("a"), varOleStr), 12, true}, {Variant("a"), 12, true},
      {Variant::FromText(QStringLiteral("a"), varOleStrByRef), 12, true},
      {Variant::FromBytes(QByteArray(2, 'x')), 1, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(GisVarKind(c.Value), c.Kind) << c.Value.VarType();
    EXPECT_EQ(GisVarIsString(c.Value), c.IsString) << c.Value.VarType();
  }
}

TEST(GisVariant, SameComparesTextsExactlyAndConvertsOtherwise)
{
  EXPECT_FALSE(GisVarSame(Variant("abc"), Variant("ABC")));
  EXPECT_TRUE(GisVarSame(Variant("abc"), Variant::FromText(QStringLiteral("abc"), varString)));
  EXPECT_TRUE(GisVarSame(Variant(1), Variant(1.0)));
  EXPECT_TRUE(GisVarSame(Variant("1"), Variant(1)));
  // Two texts are compared as texts even when both look like numbers; a conversion happens just
  // when one side is not text, as in the case above.
  EXPECT_FALSE(GisVarSame(Variant("1.0"), Variant("1")));
}

TEST(GisVariant, SetNullAndBufferCopy)
{
  Variant v(5);
  GisVarSetNull(v);
  EXPECT_TRUE(v.IsNull());

  // The array is one byte longer than the source, which shows that a shorter copy leaves the
  // remaining byte as it was.
  Variant array = Variant::FromBytes(QByteArray(4, '\0'));
  const char source[] = {'a', 'b', 'c'};
  GisBufferToVarArray(array, source, 3);
  EXPECT_EQ(array.Bytes(), QByteArray("abc\0", 4));
  EXPECT_THROW(GisBufferToVarArray(array, source, 5), EVariantError);  // larger than the array
  EXPECT_THROW(GisBufferToVarArray(v, source, 1), EVariantError);      // not an array
}
