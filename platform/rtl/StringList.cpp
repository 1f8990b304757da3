/*
 * Stores lines in a QStringList and, while FSorted is set, finds and places them by binary search.
 * CompareStrings is the one ordering behind sorting, searching and name lookup, so a change of
 * case sensitivity affects them all. Names and values are not stored apart: they are cut out of
 * the line at the separator on each request.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

TStringList::TStringList(std::initializer_list<QString> lines)
{
  for (const QString &line : lines)
    Add(line);
}

void TStringList::CheckIndex(qsizetype index) const
{
  if (index < 0 || index >= FItems.size())
    throw EListError::IndexOutOfBounds(index);
}

// Guards the operations that put a line at a place of the caller's choosing, which could break the
// order Find relies on.
void TStringList::CheckNotSorted() const
{
  if (FSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
  return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

const QString &TStringList::Strings(qsizetype index) const
{
  CheckIndex(index);
  return FItems[index];
}

void TStringList::SetStrings(qsizetype index, const QString &value)
{
  CheckNotSorted();
  CheckIndex(index);
  FItems[index] = value;
}

qsizetype TStringList::Add(const QString &line)
{
  if (!FSorted) {
    FItems.append(line);
    return FItems.size() - 1;
  }
  // Find sets index whether or not the line is present, so it serves as the insertion point below.
  // With dupAccept a duplicate goes in front of its equals.
  qsizetype index;
  if (Find(line, index)) {
    if (FDuplicates == dupIgnore)
      return index;
    if (FDuplicates == dupError)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
  }
  FItems.insert(index, line);
  return index;
}

void TStringList::AddStrings(const TStringList &other)
{
  for (const QString &line : other.FItems)
    Add(line);
}

void TStringList::Insert(qsizetype index, const QString &line)
{
  CheckNotSorted();
  // Unlike CheckIndex, this admits index == Count(), which appends.
  if (index < 0 || index > FItems.size())
    throw EListError::IndexOutOfBounds(index);
  FItems.insert(index, line);
}

void TStringList::Delete(qsizetype index)
{
  CheckIndex(index);
  FItems.removeAt(index);
}

void TStringList::Exchange(qsizetype a, qsizetype b)
{
  CheckIndex(a);
  CheckIndex(b);
  FItems.swapItemsAt(a, b);
}

void TStringList::Clear()
{
  FItems.clear();
}

qsizetype TStringList::IndexOf(const QString &line) const
{
  // Both branches return the first of several equal lines, since Find stops at the leftmost.
  if (FSorted) {
    qsizetype index;
    return Find(line, index) ? index : -1;
  }
  for (qsizetype i = 0; i < FItems.size(); ++i)
    if (CompareStrings(FItems[i], line) == 0)
      return i;
  return -1;
}

qsizetype TStringList::IndexOfName(const QString &name) const
{
  // Scans from the front even in a sorted list, because the order is that of whole lines, not of
  // names. Lines without a separator never match, not even an empty name.
  for (qsizetype i = 0; i < FItems.size(); ++i) {
    const QString &line = FItems[i];
    const qsizetype at = line.indexOf(FNameValueSeparator);
    if (at >= 0 && CompareStrings(line.left(at), name) == 0)
      return i;
  }
  return -1;
}

bool TStringList::Find(const QString &line, qsizetype &index) const
{
  // The leftmost position whose line is not smaller.
  qsizetype low = 0;
  // The range is half-open, and a match does not stop the search but moves high down to it. For
  // "b" in a, b, b, c: mid 2 matches, mid 1 matches, mid 0 is smaller, so index ends at 1. The
  // list must already be sorted under the current case sensitivity.
  qsizetype high = FItems.size();
  bool found = false;
  while (low < high) {
    const qsizetype mid = (low + high) / 2;
    const int c = CompareStrings(FItems[mid], line);
    if (c < 0) {
      low = mid + 1;
    } else {
      if (c == 0)
        found = true;
      high = mid;
    }
  }
  index = low;
  return found;
}

void TStringList::Sort()
{
  // A stable sort keeps lines that compare equal, such as "A" and "a" without case, in their
  // former order. Duplicates are not removed.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const QString &a, const QString &b) { return CompareStrings(a, b) < 0; });
}

void TStringList::SetSorted(bool value)
{
  // Lines are sorted before the flag is set, as Add and IndexOf trust the order as soon as FSorted
  // is true.
  if (value && !FSorted)
    Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
  FCaseSensitive = value;
  // The old order was made under the other comparison, and binary search would miss lines in it.
  if (FSorted)
    Sort();
}

QString TStringList::Names(qsizetype index) const
{
  const QString &line = Strings(index);
  const qsizetype at = line.indexOf(FNameValueSeparator);
  return at >= 0 ? line.left(at) : QString();
}

QString TStringList::ValueFromIndex(qsizetype index) const
{
  const QString &line = Strings(index);
  const qsizetype at = line.indexOf(FNameValueSeparator);
  return at >= 0 ? line.mid(at + 1) : QString();
}

void TStringList::SetValueFromIndex(qsizetype index, const QString &value)
{
  // An empty value removes the whole line rather than leaving "Name=" behind.
  if (value.isEmpty()) {
    Delete(index);
    return;
  }
  const QString name = Names(index);
  FItems[index] = name + FNameValueSeparator + value;
}

QString TStringList::Values(const QString &name) const
{
  const qsizetype index = IndexOfName(name);
  return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStringList::SetValues(const QString &name, const QString &value)
{
  const qsizetype index = IndexOfName(name);
  if (value.isEmpty()) {
    if (index >= 0)
      Delete(index);
    return;
  }
  const QString line = name + FNameValueSeparator + value;
  if (index < 0) {
    Add(line);
  } else if (FSorted) {
    // The new text may belong at another place, so the line is taken out and added again in order,
    // subject to the duplicate policy.
    FItems.removeAt(index);
    Add(line);
  } else {
    FItems[index] = line;
  }
}

QString TStringList::Text() const
{
  QString text;
  for (const QString &line : FItems) {
    text += line;
    text += sLineBreak;
  }
  return text;
}

// Lines go in through Add, so a sorted list orders them and applies its duplicate policy instead
// of keeping the order of the text.
void TStringList::SetText(const QString &text)
{
  Clear();
  qsizetype start = 0;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      Add(text.mid(start, i - start));
      // Steps over the CR of a CR LF pair so that it counts as one break: "a\r\nb" gives "a" and
      // "b", while "a\n\nb" gives "a", "" and "b".
      if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
        ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Text ending in a break leaves start at n, so no extra empty line is added and the output of
  // Text() reads back with the same number of lines.
  if (start < n)
    Add(text.mid(start));
}
