/*
 * Checks how exceptions build their message and error number, and how the class helpers compare,
 * name and free objects. The message tests feed templates with one text and one code, then read
 * back the finished message, the number parsed from its start and the kept arguments. The class
 * tests need two small types related by inheritance, since exact matching only shows its effect
 * there.
 */
#include "gis/core/GisBaseObject.h"
#include "gis/core/GisException.h"

#include <gtest/gtest.h>

namespace {
const QString kFileRead = QStringLiteral("0031 Error during reading file \"%s\" (code %d)");
}

TEST(GisException, PlaceholdersFallBackFromTextCodeToCodeTextToUnchanged)
{
  const struct { const char *Message; const char *Expected; } cases[] = {
      {"0031 Error during reading file \"%s\" (code %d)", "0031 Error during reading file \"x\" (code 7)"},
      {"code %d then %s", "code 7 then x"},         // first order fails, the swapped one fits
      {"only %d", "only 7"},                        // %d meets the text first
      {"only %s", "only x"},
      {"three %s %d %s", "three %s %d %s"},         // more placeholders than arguments
      {"no placeholders", "no placeholders"},
      {"50% done", "50% done"},                     // a stray percent sign stays as written
      {"%f of it", "%f of it"},
  };
  for (const auto &c : cases) {
    const EGIS_Exception e(QString::fromUtf8(c.Message), QStringLiteral("x"), 7);
    EXPECT_EQ(e.Message(), QString::fromUtf8(c.Expected));
    // Both arguments are kept as given, even where the template used one or neither.
    EXPECT_EQ(e.RefString, QStringLiteral("x"));
    EXPECT_EQ(e.RefCode, 7);
  }
}

TEST(GisException, ErrNoComesFromTheFirstThreeCharacters)
{
  // "0217 Invalid" gives "021", so 21; "12" is too short and "1 2" is no number, so both give 0.
  const struct { const char *Message; int32_t ErrNo; } cases[] = {
      {"0217 Invalid", 21}, {"12", 0}, {"1", 0}, {"", 0}, {"123a", 123},
      {"abc", 0}, {"-12 x", -12}, {"1 2", 0}, {"+-1", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EGIS_Exception(QString::fromLatin1(c.Message), QString(), 0).ErrNo, c.ErrNo) << c.Message;
}

TEST(GisException, WrappingPutsTheInnerMessageOnTheSecondLine)
{
  const Exception inner(QStringLiteral("disk gone"));
  const EGIS_Exception e(kFileRead, inner, QStringLiteral("a.shp"), 5);
  EXPECT_EQ(e.Message(), QStringLiteral("0031 Error during reading file \"a.shp\" (code 5)\r\ndisk gone"));
  // The number comes from the outer template: "003" gives 3.
  EXPECT_EQ(e.ErrNo, 3);
}

namespace {
class TGIS_TestBase : public TGIS_Object {};
class TGIS_TestDerived : public TGIS_TestBase {};
} // namespace

TEST(GisBaseObject, ClassNameTests)
{
  TGIS_TestDerived a, b;
  TGIS_TestBase base;
  EXPECT_TRUE(GisIsSameClassName(a, b));
  EXPECT_FALSE(GisIsSameClassName(a, base));
  // Unlike a dynamic_cast, an exact match rejects a base class.
  EXPECT_FALSE(GisIsExactClass<TGIS_TestBase>(a));
  EXPECT_TRUE(GisIsExactClass<TGIS_TestDerived>(a));
  EXPECT_EQ(GisClassName(a), QStringLiteral("(anonymous namespace)::TGIS_TestDerived"));

  // Deleting the derived object through its base pointer relies on a virtual destructor.
  std::unique_ptr<TGIS_TestBase> owned = std::make_unique<TGIS_TestDerived>();
  GisFreeAndNil(owned);
  EXPECT_EQ(owned, nullptr);
  GisFreeAndNil(owned);  // nothing happens for an empty holder
}
