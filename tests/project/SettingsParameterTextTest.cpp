/*
 * Converts settings values to text and back through ParameterToText and ParameterFromText, and
 * checks both directions for three enumerations, booleans, integers and strings. The enumeration
 * test hands tables of value and identifier pairs to one template, which reads back each written
 * name and then tries text that must be refused. Bad text ends differently by type: an enumeration
 * returns false, an integer throws EConvertError, and a boolean simply becomes false.
 */
#include "platform/rtl/Exception.h"
#include "project/voxSettingsParameterText.h"

#include <gtest/gtest.h>

namespace {

// Every value of an enumeration writes its identifier and reads back from it in any letter case.
template <typename Enum>
void ExpectIdentifiers(std::initializer_list<std::pair<Enum, const char *>> table)
{
  for (const auto &[value, name] : table) {
    EXPECT_EQ(ParameterToText(value), QLatin1String(name));
    Enum read = Enum(0);
    EXPECT_TRUE(ParameterFromText(QString::fromLatin1(name).toLower(), read)) << name;
    EXPECT_EQ(read, value) << name;
  }
  // Takes the second pair, so a table needs at least two. A refused text must leave this value
  // alone, and a reader that fell back to the first pair's value would be caught.
  Enum kept = table.begin()[1].first;
  EXPECT_FALSE(ParameterFromText(QStringLiteral("none of them"), kept));
  EXPECT_FALSE(ParameterFromText(QString(), kept));
  EXPECT_EQ(kept, table.begin()[1].first);
}

} // namespace

TEST(SettingsParameterText, EnumerationsByIdentifier)
{
  ExpectIdentifiers<TGIS_ViewerMode>({{gisSelect, "gisSelect"},
                                      {gisDrag, "gisDrag"},
                                      {gisZoom, "gisZoom"},
                                      {gisEdit, "gisEdit"},
                                      {gisZoomEx, "gisZoomEx"},
                                      {gisUserDefined, "gisUserDefined"}});
  ExpectIdentifiers<TDesignStyle>({{dsUnknown, "dsUnknown"}, {dsNew, "dsNew"}, {dsOld, "dsOld"}, {dsAuto, "dsAuto"}});
  ExpectIdentifiers<TMapCoordinateDisplayType>({{mcdtNone, "mcdtNone"},
                                                {mcdtNative, "mcdtNative"},
                                                {mcdtDegreeMinSec, "mcdtDegreeMinSec"},
                                                {mcdtDegreeTenth, "mcdtDegreeTenth"}});
}

TEST(SettingsParameterText, BooleansIntegersAndStrings)
{
  EXPECT_EQ(ParameterToText(true), QStringLiteral("True"));
  EXPECT_EQ(ParameterToText(false), QStringLiteral("False"));
  // Reading is exact here, unlike for enumerations: "true" and "1" give false, yet the call still
  // returns true.
  const struct { const char *text; bool value; } booleans[] = {
      {"True", true}, {"False", false}, {"true", false}, {"TRUE", false}, {"1", false}, {"", false}};
  for (const auto &c : booleans) {
    // Starts at the opposite of the expected value, so a read that stores nothing fails.
    bool value = !c.value;
    EXPECT_TRUE(ParameterFromText(QLatin1String(c.text), value));
    EXPECT_EQ(value, c.value) << c.text;
  }
  EXPECT_EQ(ParameterToText(-9036), QStringLiteral("-9036"));
  int number = 0;
  EXPECT_TRUE(ParameterFromText(QStringLiteral("9036"), number));
  EXPECT_EQ(number, 9036);
  // The whole text must be an integer: "9036x" throws instead of giving 9036.
  for (const char *bad : {"abc", "", "12.5", "9036x"})
    EXPECT_THROW(ParameterFromText(QLatin1String(bad), number), EConvertError) << bad;
  QString text;
  // Outer spaces and quotes survive, neither trimmed nor unquoted.
  EXPECT_TRUE(ParameterFromText(QStringLiteral(" a \"b\" "), text));
  EXPECT_EQ(text, QStringLiteral(" a \"b\" "));
}
