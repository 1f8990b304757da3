#pragma once

#include <QByteArray>
#include <QString>

#include <span>

// The readers the fuzzers drive, one entry each: the input is the bytes of one file, or of several
// joined by FuzzFileSeparator (a shapefile's .shp, .shx and .dbf). A reader refuses what it cannot
// read with the kernel's exception, which the entry takes as a clean answer; anything else (another
// exception, a crash, a sanitizer report, a hang) is a finding.
struct TFuzzReader
{
  const char *Name;
  void (*Read)(const QByteArray &input);
};

// Between the files of a multi-file input.
inline constexpr char FuzzFileSeparator[] = "\n#next-file#\n";

std::span<const TFuzzReader> FuzzReaders();
const TFuzzReader *FuzzReaderNamed(const QString &name);

// Runs the reader over the input, taking the kernel's refusal as an answer; anything else escapes.
void FuzzRead(const TFuzzReader &reader, const QByteArray &input);

// What every fuzzer and the fixtures' test need before the first reading: layer kinds registered.
void FuzzReadersSetUp();
