#pragma once

#include <QString>

#include <vector>

// The attributes of one start tag, in document order.
class T_SaxAttributes
{
public:
  struct Item
  {
    QString NamespaceURI;
    QString LocalName;
    QString QName;
    QString Value;
  };

  void Add(const QString &namespaceURI, const QString &localName, const QString &qName, const QString &value)
  {
    FItems.push_back({namespaceURI, localName, qName, value});
  }
  void Clear() { FItems.clear(); }
  int Length() const { return static_cast<int>(FItems.size()); }
  const Item &operator[](int index) const { return FItems[static_cast<std::size_t>(index)]; }
  const QString &GetLocalName(int index) const { return FItems[static_cast<std::size_t>(index)].LocalName; }
  const QString &GetQName(int index) const { return FItems[static_cast<std::size_t>(index)].QName; }
  const QString &GetValue(int index) const { return FItems[static_cast<std::size_t>(index)].Value; }
  // The index of the attribute with that local name, or -1.
  int IndexOfLocalName(const QString &localName) const;

  std::vector<Item>::const_iterator begin() const { return FItems.begin(); }
  std::vector<Item>::const_iterator end() const { return FItems.end(); }

private:
  std::vector<Item> FItems;
};

// The base of the kernel's content handlers: every callback does nothing, so that a reader of a
// format overrides only what it needs. A callback that raises ends the parse; the reader raises
// that failure to whoever started the parse.
class T_SaxHandler
{
public:
  virtual ~T_SaxHandler() = default;

  virtual void _Set_documentLocator() {}
  virtual void StartDocument() {}
  virtual void EndDocument() {}
  virtual void StartPrefixMapping(const QString &prefix, const QString &uri);
  virtual void EndPrefixMapping(const QString &prefix);
  virtual void StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                            const T_SaxAttributes &attributes);
  virtual void EndElement(const QString &namespaceURI, const QString &localName, const QString &qName);
  virtual void Characters(const QString &text);
  virtual void IgnorableWhitespace(const QString &text);
  virtual void ProcessingInstruction(const QString &target, const QString &data);
  virtual void SkippedEntity(const QString &name);

  // Tab and line feed become a blank; every other character below 32 is dropped.
  static QString RemoveWhitesFast(const QString &str);
  // The double quote, ampersand, apostrophe, less-than and greater-than as character references.
  static QString EscapeText(const QString &value);
};

// Keeps the reader's last error of one document: its message (without one trailing line feed
// and then one trailing carriage return) and its line. Warnings are not kept.
class T_SaxErrorHandler
{
public:
  void Error(const QString &message, int line);
  void FatalError(const QString &message, int line) { Error(message, line); }
  void IgnorableWarning(const QString &, int) {}
  void Clear();

  const QString &Message() const { return FMessage; }
  int Line() const { return FLine; }

private:
  QString FMessage;
  int FLine = 0;
};
