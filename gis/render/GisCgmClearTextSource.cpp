#include "gis/render/GisCgmSource.h"

#include "gis/core/GisUtilsNumbers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"

#include <cmath>

namespace {

struct CgmClearTextNameRow
{
  const char *Name;
  int Code;
};

constexpr CgmClearTextNameRow CgmClearTextNames[] = {
  {"INTEGERPREC", 104}, {"REALPREC", 105},      {"COLRVALUEEXT", 110}, {"SCALEMODE", 201},   {"COLRMODE", 202},
  {"LINEWIDTHMODE", 203}, {"EDGEWIDTHMODE", 205}, {"VDCEXT", 206},     {"VDCINTEGERPREC", 301}, {"VDCREALPREC", 302},
  {"LINE", 401},       {"POLYGON", 407},        {"RECTANGLE", 411},    {"RECT", 411},        {"CIRCLE", 412},
  {"ARCCTR", 415},     {"ELLIPSE", 417},        {"ELLIPARC", 418},     {"LINEWIDTH", 503},   {"LINECOLR", 504},
  {"INTSTYLE", 522},   {"FILLCOLR", 523},       {"EDGEWIDTH", 528},    {"EDGECOLR", 529},    {"EDGEVIS", 530},
  {"COLRTABLE", 534},
};

bool IsCgmBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\x07' || c == '(' || c == ')'; }

class CgmClearTextSource : public TGIS_CgmSource
{
public:
  explicit CgmClearTextSource(const QByteArray &bytes) : data(bytes) {}

  bool Binary() const override { return false; }

  int NextElement() override
  {
    SkipElement();
    if (exhausted)
      return -1;
    endMarker = false;
    const QByteArray name = token().toUpper();
    if (name.isEmpty() && exhausted)
      return -1;
    for (const CgmClearTextNameRow &row : CgmClearTextNames) {
      if (name == row.Name)
        return row.Code;
    }
    return 0;
  }

  int SmallValue() override
  {
    QByteArray text;
    if (!numberToken(text))
      return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text.left(40))));
    return value;
  }

  std::uint32_t ColourComponent(int) override { return std::uint32_t(std::max(SmallValue(), 0)); }
  int ByteValue() override { return SmallValue(); }
  double Integer(int) override { return double(Round(Real(0))); }

  double Real(int) override
  {
    QByteArray text;
    if (!numberToken(text))
      return 0;
    const double value = GisStrToFloatAnySep(QString::fromLatin1(text));
    if (!std::isfinite(value))
      throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(text.left(40))));
    return value;
  }

  QString Word() override
  {
    if (endMarker) {
      shortRead = true;
      return QString();
    }
    return QString::fromLatin1(token());
  }

  QByteArray RemainingBytes() override
  {
    SkipElement();
    return QByteArray();
  }

  void SkipElement() override
  {
    while (!endMarker)
      token();
  }

private:
  QByteArray data;
  qsizetype position = 0;

  // A number's token; false (nothing read) when the element is used up. An empty token raises.
  bool numberToken(QByteArray &text)
  {
    if (endMarker) {
      shortRead = true;
      return false;
    }
    text = token();
    if (text.isEmpty())
      throw EConvertError(QStringLiteral("'' is not a valid number"));
    return true;
  }

  void endSource()
  {
    position = data.size();
    endMarker = true;
    exhausted = true;
  }

  // What ends a token: a blank, a comma or a parenthesis is passed; a semicolon also ends the
  // element; the end of the source ends the token, the element and the source.
  void passTerminator()
  {
    if (position >= data.size()) {
      endSource();
      return;
    }
    const char c = data[position++];
    if (c == ';') {
      endMarker = true;
      return;
    }
    // "10 ;" and "(x, y);" end their element with the last value: blanks before a semicolon do not
    // make an empty value. At the end of the source the position stays, so that a value still
    // expected there reads as the empty token it is.
    qsizetype next = position;
    while (next < data.size() && IsCgmBlank(data[next]))
      ++next;
    if (next < data.size() && data[next] == ';') {
      position = next + 1;
      endMarker = true;
    }
  }

  QByteArray quoted(char quote)
  {
    QByteArray text;
    ++position;
    while (position < data.size()) {
      const char c = data[position++];
      if (c != quote) {
        text.append(c);
        continue;
      }
      if (position < data.size() && data[position] == quote) {
        text.append(c);
        ++position;
        continue;
      }
      // The closing quote: a terminator right after it belongs to this token.
      if (position >= data.size() || IsCgmBlank(data[position]) || data[position] == ',' || data[position] == ';')
        passTerminator();
      return text;
    }
    endSource();
    return text;
  }

  QByteArray token()
  {
    while (position < data.size() && IsCgmBlank(data[position]))
      ++position;
    if (position < data.size() && (data[position] == '\'' || data[position] == '"'))
      return quoted(data[position]);
    const qsizetype start = position;
    while (position < data.size() && !IsCgmBlank(data[position]) && data[position] != ',' && data[position] != ';')
      ++position;
    const QByteArray text = data.mid(start, position - start);
    passTerminator();
    return text;
  }
};

} // namespace

std::unique_ptr<TGIS_CgmSource> GisNewCgmClearTextSource(const QByteArray &bytes)
{
  return std::make_unique<CgmClearTextSource>(bytes);
}
