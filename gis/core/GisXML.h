#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisXMLHandler.h"
#include "gis/core/GisXMLWriter.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The reader's failure to parse a document; its message and line are kept by the reader's
// error handler (TGIS_XML.ErrorMessage, ErrorLine).
class EGIS_XMLParseError : public Exception
{
public:
  using Exception::Exception;
};

// A SAX reader over libxml2 that feeds one content handler. Nothing outside the document is
// read: no network, no external DTD or entity; an internal DTD is parsed, and entity references
// reach the handler as SkippedEntity, never as the entity's content.
//
// A failure raised inside a callback stops the parse and is raised again, unchanged, by parse or
// parseURL; it is not a reader error. A document that is not well formed raises
// EGIS_XMLParseError.
class T_SaxReader
{
public:
  T_SaxReader(T_SaxHandler *contentHandler, T_SaxErrorHandler *errorHandler)
      : FContentHandler(contentHandler), FErrorHandler(errorHandler)
  {
  }

  // Reads the local file itself, then parses it; a file that cannot be read raises
  // EGIS_Exception (0031).
  void parseURL(const QString &path);
  // Parses the whole document; url names it in messages.
  void parse(const QByteArray &document, const QString &url = QString());

  T_SaxHandler *contentHandler() const { return FContentHandler; }
  T_SaxErrorHandler *errorHandler() const { return FErrorHandler; }

private:
  T_SaxHandler *FContentHandler;
  T_SaxErrorHandler *FErrorHandler;
};

// Reads one document through a SAX reader into the given content handler (owned), and offers a
// writer pair for writing XML. The parser error of a document (the first the reader reports, the
// cause of any that follow) is kept per object and cleared when a parse starts.
class TGIS_XML : public TGIS_ObjectDisposable
{
public:
  explicit TGIS_XML(std::unique_ptr<T_SaxHandler> handler);
  ~TGIS_XML() override;

  T_SaxReader *SAX() const { return FSax.get(); }
  T_SaxHandler *Handler() const { return FHandler.get(); }
  T_SAXContentWriter *Writer() const { return FContentWriter.get(); }
  T_SAXDocumentWriter *DocumentWriter() const { return FDocWriter.get(); }

  const QString &ErrorMessage() const { return FErrorHandler.Message(); }
  int ErrorLine() const { return FErrorHandler.Line(); }

private:
  std::unique_ptr<T_SaxHandler> FHandler;
  T_SaxErrorHandler FErrorHandler;
  std::unique_ptr<T_SaxReader> FSax;
  std::unique_ptr<T_SAXDocumentWriter> FDocWriter;
  std::unique_ptr<T_SAXContentWriter> FContentWriter;
};
