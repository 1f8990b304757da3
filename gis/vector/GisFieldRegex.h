#pragma once

#include <QString>

#include <memory>

// A regular expression that a value must match in full, compiled once. The pattern is anchored at
// both ends by the matcher, not by added "^" and "$", so every alternative of "A|B" is anchored
// and a final line break is not accepted. The work of one match is bounded, so a runaway pattern
// fails instead of hanging.
class TGIS_FieldRegex
{
public:
  explicit TGIS_FieldRegex(const QString &pattern);
  ~TGIS_FieldRegex();
  TGIS_FieldRegex(const TGIS_FieldRegex &) = delete;
  TGIS_FieldRegex &operator=(const TGIS_FieldRegex &) = delete;

  // Whether the pattern compiled; Error() says why it did not.
  bool IsValid() const;

  // True when the whole text matches. False when it does not, and also when the match could not
  // be decided (invalid pattern, match or depth limit reached, text that is not valid UTF-16);
  // then Error() says why.
  bool MatchesWhole(const QString &text) const;

  // The last failure's description (compiling or matching); empty after a decided match.
  const QString &Error() const { return FError; }

private:
  struct Compiled;
  std::unique_ptr<Compiled> FCompiled;
  mutable QString FError;
};
