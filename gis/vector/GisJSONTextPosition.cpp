#include "gis/vector/GisJSONTextPosition.h"

namespace {

// A cursor over a JSON text known to be well-formed; it only finds where values start and end.
class JsonTextCursor
{
public:
  explicit JsonTextCursor(const QByteArray &utf8) : text(utf8) {}

  qsizetype Offset() const { return at; }
  void MoveTo(qsizetype offset) { at = offset; }

  void SkipBlanks()
  {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
  }

  bool At(char c)
  {
    SkipBlanks();
    return at < text.size() && text[at] == c;
  }

  // A string from its opening quote on, decoded only as far as a member name needs: escapes other
  // than \" and \\ leave it unequal to any plain name.
  QString ReadString()
  {
    QByteArray bytes;
    bool escaped = false;
    ++at;
    while (at < text.size() && text[at] != '"') {
      if (text[at] == '\\' && at + 1 < text.size()) {
        const char next = text[at + 1];
        escaped = escaped || (next != '"' && next != '\\');
        bytes.append(next);
        at += 2;
        continue;
      }
      bytes.append(text[at++]);
    }
    ++at;
    return escaped ? QString() : QString::fromUtf8(bytes);
  }

  // Past one value of any kind.
  void SkipValue()
  {
    SkipBlanks();
    int depth = 0;
    while (at < text.size()) {
      const char c = text[at];
      if (c == '"') {
        ReadString();
      } else if (c == '[' || c == '{') {
        ++depth;
        ++at;
      } else if (c == ']' || c == '}') {
        if (depth == 0)
          return;
        --depth;
        ++at;
      } else if (c == ',' && depth == 0) {
        return;
      } else {
        ++at;
      }
      if (depth == 0 && (c == '"' || c == ']' || c == '}'))
        return;
    }
  }

  // At an object's "{": to the value of its last member of the name; false when it has none.
  bool EnterMember(const QString &name)
  {
    qsizetype found = -1;
    ++at;
    while (!At('}') && at < text.size()) {
      if (!At('"'))
        return false;
      const QString key = ReadString();
      if (!At(':'))
        return false;
      ++at;
      SkipBlanks();
      if (key == name)
        found = at;
      SkipValue();
      if (At(','))
        ++at;
    }
    if (found < 0)
      return false;
    at = found;
    return true;
  }

  // At an array's "[": to its element of the index; false when it is shorter.
  bool EnterElement(std::int32_t index)
  {
    ++at;
    for (std::int32_t i = 0; i < index; ++i) {
      if (At(']'))
        return false;
      SkipValue();
      if (!At(','))
        return false;
      ++at;
    }
    SkipBlanks();
    return !At(']');
  }

private:
  const QByteArray &text;
  qsizetype at = 0;
};

} // namespace

std::int64_t GisJSONValuePosition(const QByteArray &utf8, const std::vector<TGIS_JSONStep> &path)
{
  JsonTextCursor cursor(utf8);
  cursor.SkipBlanks();
  for (const TGIS_JSONStep &step : path) {
    const qsizetype reached = cursor.Offset();
    const bool entered = step.Member.isEmpty() ? cursor.At('[') && cursor.EnterElement(step.Index)
                                               : cursor.At('{') && cursor.EnterMember(step.Member);
    if (!entered) {
      cursor.MoveTo(reached);
      break;
    }
  }
  cursor.SkipBlanks();
  return QString::fromUtf8(utf8.left(cursor.Offset())).size() + 1;
}
