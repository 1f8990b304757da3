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
      {"UTF-16", 0},    {"885912", 0},      {"1259", 0},            {"utf 8", 0},      {"8859-1", 28591},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    int32_t codePage = -7;
    const bool known = GisCpgNameToCodePage(QString::fromUtf8(c.line), codePage);
    EXPECT_EQ(known, c.codePage != 0);
    EXPECT_EQ(codePage, known ? c.codePage : -7);  // an unknown name leaves the code page alone
  }
}

// The names other writers give the code pages the table holds: GDAL's "CP1251" and "ISO-8859-2",
// "ANSI 1251", "windows-1251", "8859-5", a bare number ("65001" for UTF-8, as GDAL reads it), and the
// pages' other names; a number or part the table does not hold stays unknown.
TEST(CpgNames, ReadingTakesTheNamesOtherWritersGiveTheTablesCodePages)
{
  const struct
  {
    const char *line;
    int32_t codePage;  // 0: not a known name
  } cases[] = {
      {"CP1251", 1251},        {"cp936", 936},         {"CP949", 949},        {"CP932", 932},
      {"CP874", 874},          {"CP65001", 65001},     {"ANSI 1251", 1251},   {"ansi 1252\r\n", 1252},
      {"ANSI1250", 1250},      {"windows-1251", 1251}, {"Windows-1253", 1253}, {"WINDOWS-874", 874},
      {"IBM437", 437},         {"ibm866", 866},        {"ISO-8859-2", 28592}, {"iso-8859-1", 28591},
      {"ISO8859-5", 28595},    {"ISO_8859-7", 28597},  {"ISO-8859-15", 28605}, {"ISO-8859-11", 874},
      {"8859-2", 28592},       {"8859-13", 28603},     {"Shift_JIS", 932},    {"GBK", 936},
      {"gb2312", 936},         {"EUC-KR", 949},        {"TIS-620", 874},      {"ks_c_5601-1987", 949},
      {"CP1259", 0},           {"CP0", 0},             {"windows-", 0},       {"ANSI", 0},
      {"CP 1251 x", 0},        {"ISO-8859-12", 0},     {"8859-16", 0},        {"ISO-8859-", 0},
      {"KOI8-R", 0},           {"CP20866", 0},         {"ISO-2022-JP", 0},    {"LDID/201", 0},
      {"65001", 65001},        {" 65001\r\n", 65001},  {"cp65001", 65001},    {"28592", 28592},
      {"874", 874},            {"20866", 0},           {"65000", 0},          {"6500", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    int32_t codePage = -7;
    const bool known = GisCpgNameToCodePage(QString::fromUtf8(c.line), codePage);
    EXPECT_EQ(known, c.codePage != 0);
    EXPECT_EQ(codePage, known ? c.codePage : -7);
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
