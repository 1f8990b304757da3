/*
 * Checks how typed values are read from a list of Name=Value lines. The tests share the list made
 * by Params and look names up without regard to case. A missing name or a blank value yields the
 * caller's default, while a value that is present but unreadable raises EGIS_Exception, whose text
 * RaisedListMessage hands back for comparison.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisUtilsLists.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

// Blanks around some values are deliberate: " 12 " must read as 12 and "  roads " as "roads".
TStringList Params()
{
  return TStringList{QStringLiteral("Width="),      QStringLiteral("HEIGHT= 12 "), QStringLiteral("Bad=abc"),
                     QStringLiteral("Scale=2,5"),   QStringLiteral("Ratio=0.25"),  QStringLiteral("Name=  roads "),
                     QStringLiteral("Hex=$1F"),     QStringLiteral("Real=3.5")};
}

// The message of the failure the call raises, or the empty text.
template <typename F>
QString RaisedListMessage(F call)
{
  try {
    call();
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
  // Reached when nothing was raised; the empty text then fails the comparison with the expected
  // message.
  return QString();
}

} // namespace

TEST(GisUtilsLists, TypedValuesWithDefaults)
{
  const TStringList list = Params();
  EXPECT_EQ(GisListString(list, QStringLiteral("name"), QStringLiteral("x")), QStringLiteral("roads"));
  EXPECT_EQ(GisListString(list, QStringLiteral("Width"), QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(GisListString(list, QStringLiteral("Missing"), QStringLiteral("x")), QStringLiteral("x"));

  EXPECT_EQ(GisListInteger(list, QStringLiteral("Width"), 7), 7);  // a blank value gives the default
  EXPECT_EQ(GisListInteger(list, QStringLiteral("height"), 7), 12);
  // The dollar sign marks hexadecimal, as in Pascal: $1F is 16 + 15 = 31.
  EXPECT_EQ(GisListInteger(list, QStringLiteral("Hex"), 7), 31);
  EXPECT_EQ(GisListInteger(list, QStringLiteral("Missing"), -1), -1);

  EXPECT_EQ(GisListFloat(list, QStringLiteral("Scale"), 1), 2.5);
  EXPECT_EQ(GisListFloat(list, QStringLiteral("Ratio"), 1), 0.25);
  EXPECT_EQ(GisListFloat(list, QStringLiteral("Width"), 1.5), 1.5);
}

TEST(GisUtilsLists, UnreadableValuesRaiseWithNameAndValue)
{
  const TStringList list = Params();
  const QString expected = QStringLiteral("0110 Invalid parameter \"Bad=abc\"");
  EXPECT_EQ(RaisedListMessage([&] { GisListInteger(list, QStringLiteral("Bad"), 0); }), expected);
  EXPECT_EQ(RaisedListMessage([&] { GisListFloat(list, QStringLiteral("Bad"), 0); }), expected);
  // A fraction is neither cut to 3 nor replaced by the default.
  EXPECT_EQ(RaisedListMessage([&] { GisListInteger(list, QStringLiteral("Real"), 0); }),
            QStringLiteral("0110 Invalid parameter \"Real=3.5\""));

  // The same call was shown to raise above; this block looks at the fields that the exception
  // carries.
  try {
    GisListInteger(list, QStringLiteral("Bad"), 0);
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.RefString, QStringLiteral("Bad=abc"));
    EXPECT_EQ(e.RefCode, 0);
  }
}
