#include "gis/vector/GisNumberText.h"

#include <array>
#include <charconv>

namespace {

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// The token's shape checked on its ASCII copy; from_chars alone would also take "inf" and "nan".
bool HasNumberShape(const char *begin, const char *end)
{
  const char *p = begin;
  if (p < end && (*p == '+' || *p == '-'))
    ++p;
  int digits = 0;
  while (p < end && IsDigit(*p)) {
    ++p;
    ++digits;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && IsDigit(*p)) {
      ++p;
      ++digits;
    }
  }
  if (digits == 0)
    return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-'))
      ++p;
    if (p == end || !IsDigit(*p))
      return false;
    while (p < end && IsDigit(*p))
      ++p;
  }
  return p == end;
}

} // namespace

bool GisParseNumberText(QStringView token, double &value)
{
  // Longer tokens are only padded forms of a double; 512 characters cover any written one.
  std::array<char, 512> ascii;
  const qsizetype size = token.size();
  if (size == 0 || size > qsizetype(ascii.size()))
    return false;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = token[i].unicode();
    if (c > 0x7F)
      return false;
    ascii[std::size_t(i)] = c == u',' ? '.' : char(c);
  }
  const char *begin = ascii.data();
  const char *end = begin + size;
  if (!HasNumberShape(begin, end))
    return false;
  if (*begin == '+')
    ++begin;
  double parsed;
  const auto [stop, error] = std::from_chars(begin, end, parsed);
  if (error != std::errc() || stop != end)
    return false;
  value = parsed;
  return true;
}
