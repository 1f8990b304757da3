#pragma once

#include <QString>

#include <cstdint>

// The code-page names of a shapefile's `.cpg` side file.

// The code page a `.cpg` line names (trimmed, compared without regard to case): a name of the table,
// or one other writers give a code page the table holds ("65001", "CP65001", "CP1251", "ANSI 1251",
// "windows-1251", "ISO-8859-2", "8859-2", "Shift_JIS"); false for any other name, which leaves the
// caller's code page as it was.
bool GisCpgNameToCodePage(const QString &_line, int32_t &_codePage);
// The first name of the table for the code page; empty when it has none (0, the system's ANSI code
// page, among them), in which case no `.cpg` file is written.
QString GisCodePageToCpgName(int32_t _codePage);
