#pragma once

#include <QString>
#include <QStringList>

// A list of texts with Delphi's TStringList rules: "Name=Value" lines looked up by name
// without regard to case (unless CaseSensitive), optional sorting with a duplicate policy,
// 0-based indexes that raise EListError when out of range, and Text joined with CR LF.
class TStringList
{
public:
  enum TDuplicates { dupIgnore, dupAccept, dupError };

  TStringList() = default;
  TStringList(std::initializer_list<QString> lines);

  qsizetype Count() const { return FItems.size(); }
  bool IsEmpty() const { return FItems.isEmpty(); }

  const QString &Strings(qsizetype index) const;
  const QString &operator[](qsizetype index) const { return Strings(index); }
  void SetStrings(qsizetype index, const QString &value);

  // Appends (or, when sorted, inserts in order under the duplicate policy) and returns the index.
  qsizetype Add(const QString &line);
  void AddStrings(const TStringList &other);
  void Insert(qsizetype index, const QString &line);
  void Delete(qsizetype index);
  void Exchange(qsizetype a, qsizetype b);
  void Clear();

  qsizetype IndexOf(const QString &line) const;
  qsizetype IndexOfName(const QString &name) const;
  // Binary search of a sorted list: whether the line is there, and where it is or would go.
  bool Find(const QString &line, qsizetype &index) const;
  void Sort();

  // The part before the first separator ("" when the line has none), and the part after it.
  QString Names(qsizetype index) const;
  QString ValueFromIndex(qsizetype index) const;
  void SetValueFromIndex(qsizetype index, const QString &value);
  // The value of the first line named so, or "".
  QString Values(const QString &name) const;
  // Replaces the value of the line named so, appends one when absent; an empty value
  // deletes the line.
  void SetValues(const QString &name, const QString &value);

  // All lines, each followed by CR LF.
  QString Text() const;
  // Splits at CR LF, LF or CR; a last line without a break counts.
  void SetText(const QString &text);

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  QChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar value) { FNameValueSeparator = value; }

  const QStringList &Lines() const { return FItems; }
  QStringList::const_iterator begin() const { return FItems.cbegin(); }
  QStringList::const_iterator end() const { return FItems.cend(); }

  int CompareStrings(const QString &a, const QString &b) const;

private:
  void CheckIndex(qsizetype index) const;
  void CheckNotSorted() const;

  QStringList FItems;
  bool FCaseSensitive = false;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  QChar FNameValueSeparator = QLatin1Char('=');
};
