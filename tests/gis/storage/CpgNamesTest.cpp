#include "gis/storage/GisCpgNames.h"

#include <gtest/gtest.h>

namespace {

TEST(CpgNames, ReadingComparesTheTrimmedLineWithoutRegardToCase)
{
  const struct
  {
    const char *line;
    int32_t codePage;  // 0: not a known name
  } cases[] = {
      {"utf-8", 65001}, {"UTF8", 65001},    {" UTF-8 \r\n", 65001}, {"big5", 950},     {"950", 950},
      {"sjis", 932},    {"ALARABI", 709},   {"1251", 1251},         {"88595", 28595},  {"885910", 28600},
      {"885911", 874},  {"885915", 28605},  {"437", 437},           {"unknown", 0},    {"", 0},
      {"UTF-16", 0},    {"885912", 0},      {"1259", 0},            {"utf 8", 0},      {"8859-1", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    int32_t codePage = -7;
    const bool known = GisCpgNameToCodePage(QString::fromUtf8(c.line), codePage);
    EXPECT_EQ(known, c.codePage != 0);
    EXPECT_EQ(codePage, known ? c.codePage : -7);  // an unknown name leaves the code page alone
  }
}

TEST(CpgNames, WritingTakesTheFirstNameOfACodePage)
{
  const struct
  {
    int32_t codePage;
    const char *name;
  } cases[] = {
      {65001, "UTF-8"}, {874, "885911"}, {709, "ALARABI"}, {950, "950"}, {932, "932"},
      {28600, "885910"}, {28591, "88591"}, {1258, "1258"}, {0, ""}, {1200, ""}, {28604, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisCodePageToCpgName(c.codePage), QString::fromUtf8(c.name)) << c.codePage;
}

TEST(CpgNames, EveryWrittenNameReadsBackToItsCodePage)
{
  int named = 0;
  for (int32_t codePage = 0; codePage <= 65001; ++codePage) {
    const QString name = GisCodePageToCpgName(codePage);
    if (name.isEmpty())
      continue;
    ++named;
    int32_t read = 0;
    ASSERT_TRUE(GisCpgNameToCodePage(name.toLower(), read)) << name.toStdString();
    EXPECT_EQ(read, codePage);
  }
  EXPECT_EQ(named, 45);  // 48 names, three of them second names of a code page
}

}  // namespace
