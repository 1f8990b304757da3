#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

TEST(Variant, TypeCodesOfConstructors)
{
  EXPECT_EQ(Variant().VarType(), varEmpty);
  EXPECT_EQ(Variant::Null().VarType(), varNull);
  EXPECT_EQ(Variant(int16_t(1)).VarType(), varSmallint);
  EXPECT_EQ(Variant(1).VarType(), varInteger);
  EXPECT_EQ(Variant(uint8_t(1)).VarType(), varByte);
  EXPECT_EQ(Variant(int64_t(1)).VarType(), varInt64);
  EXPECT_EQ(Variant(uint64_t(1)).VarType(), varUInt64);
  EXPECT_EQ(Variant(1.0f).VarType(), varSingle);
  EXPECT_EQ(Variant(1.0).VarType(), varDouble);
  EXPECT_EQ(Variant(true).VarType(), varBoolean);
  EXPECT_EQ(Variant("a").VarType(), varUString);
  EXPECT_EQ(Variant::FromText(QStringLiteral("a"), varString).VarType(), varString);
  EXPECT_EQ(Variant::FromDate(1).VarType(), varDate);
  EXPECT_EQ(Variant::FromCurrency(1.23456).CurrencyUnits(), 12346);
}

TEST(Variant, ConversionsBetweenNumbersTextsAndBooleans)
{
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  EXPECT_EQ(Variant("2.5").AsInteger(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant("True").AsInteger(), -1);
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
  EXPECT_EQ(Variant(0.1).AsString(), QStringLiteral("0.1"));
  EXPECT_EQ(Variant(1e15).AsString(), QStringLiteral("1E15"));
  EXPECT_EQ(Variant(false).AsString(), QStringLiteral("False"));
  EXPECT_EQ(Variant(-7).AsString(), QStringLiteral("-7"));
  EXPECT_EQ(Variant::FromCurrency(2.5).AsString(), QStringLiteral("2.5"));
  EXPECT_TRUE(Variant("2").AsBoolean());
  EXPECT_FALSE(Variant("false").AsBoolean());
  EXPECT_DOUBLE_EQ(Variant("2000-01-01").AsDateTime(), 36526.0);
}

TEST(Variant, FailuresRaiseTheVariantErrors)
{
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
  EXPECT_THROW(Variant("abc").AsDouble(), EVariantTypeCastError);
  EXPECT_THROW(Variant("maybe").AsBoolean(), EVariantTypeCastError);
  EXPECT_THROW(Variant(3e10).AsInteger(), EVariantOverflowError);
  EXPECT_THROW(Variant(300).AsType(varByte), EVariantOverflowError);
  EXPECT_THROW(Variant(-1).AsType(varWord), EVariantOverflowError);
  EXPECT_EQ(Variant(255).AsType(varByte).VarType(), varByte);
  try {
    Variant("x").AsInteger();
  } catch (const EVariantTypeCastError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Could not convert variant of type (UnicodeString) into type (Integer)"));
  }
}

TEST(Variant, EqualityConvertsBetweenTextsAndNumbers)
{
  const struct { Variant A, B; bool Equal; } cases[] = {
      {Variant("1"), Variant(1), true},
      {Variant(1), Variant(1.0), true},
      {Variant("abc"), Variant("ABC"), false},
      {Variant("abc"), Variant("abc"), true},
      {Variant("True"), Variant(true), true},
      {Variant::Null(), Variant::Null(), true},
      {Variant::Null(), Variant(0), false},
      {Variant(), Variant(0), true},
      {Variant(), Variant(""), true},
      {Variant(), Variant::Null(), false},
      {Variant(true), Variant(-1), true},
      {Variant(uint64_t(UINT64_MAX)), Variant(-1), false},
      {Variant::FromCurrency(0.1), Variant(0.1), true},
      {Variant::FromDate(2), Variant(2), true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.A == c.B, c.Equal) << c.A.VarType() << " " << c.B.VarType();
  EXPECT_THROW((void)(Variant("abc") == Variant(1)), EVariantTypeCastError);
}

TEST(Variant, OrderingPutsNullFirst)
{
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant(-5)), vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant("b"), Variant("a")), vrGreaterThan);
  EXPECT_EQ(VarCompareValue(Variant("10"), Variant(9)), vrGreaterThan);
  EXPECT_EQ(VarCompareValue(Variant(uint64_t(UINT64_MAX)), Variant(int64_t(INT64_MAX))), vrGreaterThan);
  EXPECT_EQ(VarCompareValue(Variant(false), Variant(true)), vrLessThan);
}
