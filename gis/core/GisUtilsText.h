#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Small text helpers of the kernel. Character positions count from 1.

// True when the text has no characters.
inline bool GisIsStrEmpty(const QString &text) { return text.isEmpty(); }
// The position of a text's first character.
constexpr qsizetype GisStrFirstIndex() { return 1; }
// The position of a text's last character: its length (0 when empty).
inline qsizetype GisStrLastIndex(const QString &text) { return text.size(); }

// Bob Jenkins' lookup3 hash (hashlittle) of length bytes, as that function reads them on a
// little-endian machine; stored hashes depend on it, so it never varies with the platform.
uint32_t GisHashLittle(const void *data, size_t length, uint32_t initval);

// The key comparer of the kernel's case-insensitive string dictionaries.
class TIStringComparer
{
public:
  virtual ~TIStringComparer();
  virtual bool Equals(const QString &a, const QString &b) const = 0;
  virtual int32_t GetHashCode(const QString &text) const = 0;

  // The one process-wide ordinal comparer, created on first use and kept for the process.
  static const TIStringComparer &Ordinal();
};

// Texts are equal when they differ at most in the case of the letters a-z (no other case
// folding, no locale). The hash is hashlittle with initial value 0 over the UTF-16 code units
// with a-z upper-cased, two little-endian bytes each, so texts equal here hash equally.
class TOrdinalIStringComparer final : public TIStringComparer
{
public:
  bool Equals(const QString &a, const QString &b) const override;
  int32_t GetHashCode(const QString &text) const override;
};

// Hashing and equality of the ordinal comparer, for standard containers keyed by texts that
// compare without regard to the case of a-z (as SameText does).
struct TGIS_OrdinalIHash
{
  size_t operator()(const QString &text) const;
};
struct TGIS_OrdinalIEqual
{
  bool operator()(const QString &a, const QString &b) const;
};
