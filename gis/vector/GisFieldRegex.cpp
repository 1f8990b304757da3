/*
 * Compiles a field pattern once and tests whole texts against it with PCRE2, under limits that end
 * runaway matching. The constructor leaves either compiled code or an error text; each match on a
 * valid pattern then reuses the same match data and rewrites the error text.
 */
#include "gis/vector/GisFieldRegex.h"

// Must precede the include; 16-bit units let QString's UTF-16 be passed without conversion.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// Enough for any sensible field pattern on a field value; a catastrophic backtracking pattern
// reaches it in a few milliseconds.
constexpr uint32_t matchLimit = 1000000;
constexpr uint32_t depthLimit = 10000;

QString pcreErrorText(int code)
{
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
  if (length < 0)
    return QStringLiteral("error %1").arg(code);
  return QString(reinterpret_cast<const QChar *>(buffer), length);
}

} // namespace

struct TGIS_FieldRegex::Compiled
{
  pcre2_code *Code = nullptr;
  pcre2_match_context *Context = nullptr;
  pcre2_match_data *MatchData = nullptr;

  // The PCRE2 free functions accept null, which covers a pattern that failed to compile.
  ~Compiled()
  {
    pcre2_match_data_free(MatchData);
    pcre2_match_context_free(Context);
    pcre2_code_free(Code);
  }
};

TGIS_FieldRegex::TGIS_FieldRegex(const QString &pattern) : FCompiled(std::make_unique<Compiled>())
{
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  // Anchoring at both ends makes the engine backtrack until the match spans the text: a|ab accepts
  // "ab" but not "abc".
  FCompiled->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                  PCRE2_UTF | PCRE2_ANCHORED | PCRE2_ENDANCHORED, &errorCode, &errorOffset,
                                  nullptr);
  if (!FCompiled->Code) {
    FError = QStringLiteral("%1 at offset %2").arg(pcreErrorText(errorCode)).arg(qulonglong(errorOffset));
    return;
  }
  FCompiled->Context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(FCompiled->Context, matchLimit);
  pcre2_set_depth_limit(FCompiled->Context, depthLimit);
  FCompiled->MatchData = pcre2_match_data_create_from_pattern(FCompiled->Code, nullptr);
}

TGIS_FieldRegex::~TGIS_FieldRegex() = default;

bool TGIS_FieldRegex::IsValid() const
{
  return FCompiled->Code != nullptr;
}

bool TGIS_FieldRegex::MatchesWhole(const QString &text) const
{
  if (!IsValid())
    return false;
  const int result = pcre2_match(FCompiled->Code, reinterpret_cast<PCRE2_SPTR>(text.utf16()),
                                 PCRE2_SIZE(text.size()), 0, 0, FCompiled->MatchData, FCompiled->Context);
  if (result >= 0) {
    FError.clear();
    return true;
  }
  // No match is an ordinary answer and clears the error; a reached limit also returns false but
  // leaves its text in FError.
  if (result == PCRE2_ERROR_NOMATCH)
    FError.clear();
  else
    FError = pcreErrorText(result);
  return false;
}
