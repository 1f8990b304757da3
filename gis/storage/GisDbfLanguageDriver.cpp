#include "gis/storage/GisDbfLanguageDriver.h"

#include <array>

namespace {

struct LanguageDriver
{
  std::int32_t CodePage;
  // The byte written for the code page.
  std::uint8_t Written;
  // Every byte read as the code page (the written one among them), ended by 0, which no code
  // page of its own reads.
  std::uint8_t Read[12];
};

const std::array<LanguageDriver, 21> &languageDrivers()
{
  static const std::array<LanguageDriver, 21> table{{
      {437, 1, {1, 9, 11, 13, 15, 17, 21, 24, 25, 27}},
      {850, 2, {2, 10, 14, 16, 18, 20, 22, 26, 29, 37, 55}},
      {1252, 3, {3, 88, 89}},
      {865, 102, {8, 23, 102}},
      {932, 19, {19, 123}},
      {863, 108, {28, 108}},
      {852, 100, {31, 34, 35, 64, 100, 135}},
      {860, 36, {36}},
      {866, 101, {38, 101}},
      {936, 77, {77, 122}},
      {949, 78, {78, 121}},
      {950, 79, {79, 120}},
      {874, 124, {80, 124}},
      {861, 103, {103}},
      {737, 106, {106, 134}},
      {857, 107, {107, 136}},
      {1250, 200, {200}},
      {1251, 201, {201}},
      {1254, 202, {202}},
      {1253, 203, {203}},
      {1257, 204, {204}},
  }};
  return table;
}

// The code page of every byte, 0 where none is listed.
const std::array<std::int32_t, 256> &codePageByByte()
{
  static const std::array<std::int32_t, 256> byByte = [] {
    std::array<std::int32_t, 256> map{};
    for (const LanguageDriver &driver : languageDrivers())
      for (const std::uint8_t *byte = driver.Read; *byte != 0; ++byte)
        map[*byte] = driver.CodePage;
    return map;
  }();
  return byByte;
}

} // namespace

std::int32_t GisDbfLanguageDriverToCodePage(std::uint8_t languageDriver)
{
  return codePageByByte()[languageDriver];
}

std::uint8_t GisCodePageToDbfLanguageDriver(std::int32_t codePage)
{
  for (const LanguageDriver &driver : languageDrivers())
    if (driver.CodePage == codePage)
      return driver.Written;
  return 0;
}
