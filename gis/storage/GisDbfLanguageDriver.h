#pragma once

#include <cstdint>

// The language-driver byte of a table file's header and the Windows code page it stands for.
// Code page 0 is the system's ANSI code page: it is what an unknown byte (87 included) reads as,
// and every code page without a byte of its own (UTF-8 included) is written as byte 0.

std::int32_t GisDbfLanguageDriverToCodePage(std::uint8_t languageDriver);
std::uint8_t GisCodePageToDbfLanguageDriver(std::int32_t codePage);
