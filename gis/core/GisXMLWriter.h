#pragma once

#include "gis/core/GisXMLHandler.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TStream;
class T_SAXCustomDocumentWriter;

// A content handler whose callbacks call assignable events; the base of the content writer.
class T_SAXCustomContentHandler : public T_SaxHandler
{
public:
  std::function<void()> FOnSetDocumentLocator;
  std::function<void()> FOnStartDocument;
  std::function<void()> FOnEndDocument;
  std::function<void(const QString &prefix, const QString &uri)> FOnStartPrefixMapping;
  std::function<void(const QString &prefix)> FOnEndPrefixMapping;
  std::function<void(const QString &namespaceURI, const QString &localName, const QString &qName,
                     const T_SaxAttributes &attributes)>
      FOnStartElement;
  std::function<void(const QString &namespaceURI, const QString &localName, const QString &qName)> FOnEndElement;
  std::function<void(const QString &text)> FOnCharacters;
  std::function<void(const QString &text)> FOnIgnorableWhitespace;
  std::function<void(const QString &target, const QString &data)> FOnProcessingInstr;
  std::function<void(const QString &name)> FOnSkippedEntity;

  void _Set_documentLocator() override;
  void StartDocument() override;
  void EndDocument() override;
  void StartPrefixMapping(const QString &prefix, const QString &uri) override;
  void EndPrefixMapping(const QString &prefix) override;
  void StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                    const T_SaxAttributes &attributes) override;
  void EndElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;
  void Characters(const QString &text) override;
  void IgnorableWhitespace(const QString &text) override;
  void ProcessingInstruction(const QString &target, const QString &data) override;
  void SkippedEntity(const QString &name) override;
};

// The content handler callers drive: every event goes to the document writer when one is
// assigned (not owned), else nowhere.
class T_SAXContentWriter : public T_SAXCustomContentHandler
{
public:
  T_SAXCustomDocumentWriter *DocumentWriter() const { return FDocumentWriter; }
  void SetDocumentWriter(T_SAXCustomDocumentWriter *value) { FDocumentWriter = value; }

  void _Set_documentLocator() override;
  void StartDocument() override;
  void EndDocument() override;
  void StartPrefixMapping(const QString &prefix, const QString &uri) override;
  void EndPrefixMapping(const QString &prefix) override;
  void StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                    const T_SaxAttributes &attributes) override;
  void EndElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;
  void Characters(const QString &text) override;
  void IgnorableWhitespace(const QString &text) override;
  void ProcessingInstruction(const QString &target, const QString &data) override;
  void SkippedEntity(const QString &name) override;

private:
  T_SAXCustomDocumentWriter *FDocumentWriter = nullptr;
};

// Turns content, lexical and declaration events into XML text written as UTF-8 to a stream: its
// own file (Filename), the caller's stream, or else a memory stream that EndDocument drops. No
// line breaks or indentation are added; values are written exactly as received (callers escape
// with EscapeText). A start tag stays open until its first content, so an empty element can be
// closed by "/>".
class T_SAXCustomDocumentWriter
{
public:
  T_SAXCustomDocumentWriter();
  virtual ~T_SAXCustomDocumentWriter();
  T_SAXCustomDocumentWriter(const T_SAXCustomDocumentWriter &) = delete;
  T_SAXCustomDocumentWriter &operator=(const T_SAXCustomDocumentWriter &) = delete;

  bool EmptyShortForm = true;
  bool ExpandEntities = false;
  bool IncludeProlog = true;
  // Only suppresses ignorable whitespace: no indentation is ever written.
  bool Indent = false;
  bool StandAlone = false;
  QString Version = QStringLiteral("1.0");
  QString Encoding = QStringLiteral("UTF-8");

  const QString &Filename() const { return FFilename; }
  // A different name clears the caller's stream mark.
  void SetFilename(const QString &value);
  TStream *Stream() const { return FStream; }
  // A different stream frees the writer's own; the new one belongs to the caller.
  void SetStream(TStream *value);

  virtual QString IndentString(int level);
  virtual void WriteText(const QString &text);
  virtual void _Set_documentLocator();
  virtual void StartDocument();
  virtual void EndDocument();
  virtual void StartPrefixMapping(const QString &prefix, const QString &uri);
  virtual void EndPrefixMapping(const QString &prefix);
  virtual void StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                            const T_SaxAttributes &attributes);
  virtual void EndElement(const QString &namespaceURI, const QString &localName, const QString &qName);
  virtual void Characters(const QString &text);
  virtual void IgnorableWhitespace(const QString &text);
  virtual void ProcessingInstruction(const QString &target, const QString &data);
  virtual void SkippedEntity(const QString &name);
  virtual void AttributeDecl(const QString &elementName, const QString &attributeName, const QString &type,
                             const QString &valueDefault, const QString &value);
  virtual void ElementDecl(const QString &name, const QString &model);
  virtual void ExternalEntityDecl(const QString &name, const QString &publicId, const QString &systemId);
  virtual void InternalEntityDecl(const QString &name, const QString &value);
  virtual void NotationDecl(const QString &name, const QString &publicId, const QString &systemId);
  virtual void UnparsedEntityDecl(const QString &name, const QString &publicId, const QString &systemId,
                                  const QString &notationName);
  virtual void Comment(const QString &text);
  virtual void EndCData();
  virtual void EndDTD();
  virtual void EndEntity(const QString &name);
  virtual void StartCData();
  virtual void StartEntity(const QString &name);
  void StartDTD(const QString &name, const QString &publicId, const QString &systemId);

private:
  enum TagState { tagOpen = 1, tagClosed = 2 };
  struct OpenElement
  {
    QString Name;
    TagState State;
  };

  // Writes and marks that the current entity produced content.
  void Emit(const QString &text);
  void CloseStartTag();
  void OpenSubset();
  void FreeOwnStream();
  static QString ExternalId(const QString &publicId, const QString &systemId);

  QString FFilename;
  TStream *FStream = nullptr;
  std::unique_ptr<TStream> FOwnStream;
  int currIndent = 0;
  std::vector<OpenElement> lstElements;
  bool hasEntityContent = false;
  bool hasSubElements = false;
  bool inDTD = false;
  bool inEntity = false;
  bool userStream = false;
  QString xmlNs;
};

class T_SAXDocumentWriter : public T_SAXCustomDocumentWriter
{
};
