#include "gis/core/GisXML.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisXmlBounds.h"
#include "gis/core/GisXmlParseOptions.h"

#include <QFile>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

namespace {

// One parse: the handlers, the outer parser context and the first failure of a callback.
//
// libxml2's own declaration handlers keep the internal DTD (so entity references resolve) and
// take the parser context as their user data; the session rides in the context's _private.
// Entity contents are parsed in contexts of their own, whose events never reach the handler.
//
// libxml2 parses an internal entity's text again at every reference to it (its SAX mode keeps no
// parsed copy), so a small document can make it parse gigabytes: the bytes parsed so are counted
// against a budget in proportion to the document (GisXmlBounds.h), and the open elements
// against the depth the tree readers allow.
struct SaxSession
{
  T_SaxHandler *Handler = nullptr;
  T_SaxErrorHandler *Errors = nullptr;
  xmlParserCtxtPtr Context = nullptr;
  std::exception_ptr Failure;
  bool ErrorKept = false;
  // A bound was passed: the parse ended with the reason kept as the reader's error.
  bool Refused = false;
  qint64 ExpansionBudget = 0;
  qint64 Expanded = 0;
  unsigned Depth = 0;
  T_SaxAttributes Attributes;
  std::vector<std::vector<QString>> Prefixes;
};

SaxSession *SessionOf(void *ctx)
{
  return static_cast<SaxSession *>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

QString FromXml(const xmlChar *text)
{
  return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QString FromXml(const xmlChar *text, int length)
{
  return text ? QString::fromUtf8(reinterpret_cast<const char *>(text), length) : QString();
}

// An attribute value as the document means it: without entity substitution libxml2 hands an
// ampersand (written as a reference) on as "&#38;", and only so.
QString AttributeValue(const xmlChar *begin, const xmlChar *end)
{
  QString value = FromXml(begin, static_cast<int>(end - begin));
  if (value.contains(QLatin1String("&#38;")))
    value.replace(QLatin1String("&#38;"), QLatin1String("&"));
  return value;
}

QString QualifiedName(const xmlChar *prefix, const xmlChar *localName)
{
  return prefix ? FromXml(prefix) + QLatin1Char(':') + FromXml(localName) : FromXml(localName);
}

// Ends the parse of a document that passes a bound, keeping the reason as the reader's error (at
// the line of the document the parser has reached). ctx may be an entity's own context.
void Refuse(void *ctx, SaxSession &session, const QString &reason)
{
  if (!session.ErrorKept) {
    session.ErrorKept = true;
    const xmlParserInputPtr input = session.Context->input;
    session.Errors->Error(reason, input ? input->line : 0);
  }
  session.Refused = true;
  // Not well formed any more: libxml2 then gives up the reference it was resolving, rather than
  // looking the entity up once more by itself.
  for (xmlParserCtxtPtr context : {session.Context, static_cast<xmlParserCtxtPtr>(ctx)}) {
    context->wellFormed = 0;
    xmlStopParser(context);
  }
}

// Runs a handler call for an event of the document itself; the first failure stops the parser.
template <typename Call>
void Deliver(void *ctx, Call call)
{
  SaxSession *session = SessionOf(ctx);
  if (!session || ctx != session->Context || session->Failure)
    return;
  try {
    call(*session);
  } catch (...) {
    session->Failure = std::current_exception();
    xmlStopParser(session->Context);
  }
}

void OnStartDocument(void *ctx)
{
  xmlSAX2StartDocument(ctx);
  Deliver(ctx, [](SaxSession &s) {
    s.Handler->_Set_documentLocator();
    s.Handler->StartDocument();
  });
}

void OnEndDocument(void *ctx)
{
  Deliver(ctx, [](SaxSession &s) { s.Handler->EndDocument(); });
}

void OnStartElement(void *ctx, const xmlChar *localName, const xmlChar *prefix, const xmlChar *uri,
                    int namespaceCount, const xmlChar **namespaces, int attributeCount, int,
                    const xmlChar **attributes)
{
  Deliver(ctx, [&](SaxSession &s) {
    if (++s.Depth > GisXmlMaxDepth()) {
      Refuse(ctx, s, GisXmlExcessiveDepthMessage());
      return;
    }
    std::vector<QString> declared;
    for (int i = 0; i < namespaceCount; ++i) {
      declared.push_back(FromXml(namespaces[2 * i]));
      s.Handler->StartPrefixMapping(declared.back(), FromXml(namespaces[2 * i + 1]));
    }
    s.Prefixes.push_back(std::move(declared));
    s.Attributes.Clear();
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar **attribute = attributes + 5 * i;
      s.Attributes.Add(FromXml(attribute[2]), FromXml(attribute[0]), QualifiedName(attribute[1], attribute[0]),
                       AttributeValue(attribute[3], attribute[4]));
    }
    s.Handler->StartElement(FromXml(uri), FromXml(localName), QualifiedName(prefix, localName), s.Attributes);
  });
}

void OnEndElement(void *ctx, const xmlChar *localName, const xmlChar *prefix, const xmlChar *uri)
{
  Deliver(ctx, [&](SaxSession &s) {
    --s.Depth;
    s.Handler->EndElement(FromXml(uri), FromXml(localName), QualifiedName(prefix, localName));
    if (s.Prefixes.empty())
      return;
    const std::vector<QString> declared = std::move(s.Prefixes.back());
    s.Prefixes.pop_back();
    for (const QString &name : declared)
      s.Handler->EndPrefixMapping(name);
  });
}

void OnCharacters(void *ctx, const xmlChar *text, int length)
{
  Deliver(ctx, [&](SaxSession &s) { s.Handler->Characters(FromXml(text, length)); });
}

void OnIgnorableWhitespace(void *ctx, const xmlChar *text, int length)
{
  Deliver(ctx, [&](SaxSession &s) { s.Handler->IgnorableWhitespace(FromXml(text, length)); });
}

void OnProcessingInstruction(void *ctx, const xmlChar *target, const xmlChar *data)
{
  Deliver(ctx, [&](SaxSession &s) { s.Handler->ProcessingInstruction(FromXml(target), FromXml(data)); });
}

void OnReference(void *ctx, const xmlChar *name)
{
  Deliver(ctx, [&](SaxSession &s) { s.Handler->SkippedEntity(FromXml(name)); });
}

// Every reference to an internal entity, in the document or inside another entity's text, has
// libxml2 parse the entity's text once more: that text's bytes count against the budget. (Inside
// the document type libxml2 looks up each entity it declares; that parses nothing.)
xmlEntityPtr OnGetEntity(void *ctx, const xmlChar *name)
{
  xmlEntityPtr entity = xmlSAX2GetEntity(ctx, name);
  SaxSession *session = SessionOf(ctx);
  if (!entity || !session || entity->etype != XML_INTERNAL_GENERAL_ENTITY ||
      static_cast<xmlParserCtxtPtr>(ctx)->inSubset != 0)
    return entity;
  session->Expanded += entity->length;
  if (session->Expanded <= session->ExpansionBudget)
    return entity;
  Refuse(ctx, *session, GisXmlExpansionMessage(session->ExpansionBudget));
  return nullptr;
}

void OnError(void *ctx, xmlErrorPtr error)
{
  if (!ctx || !error || error->level < XML_ERR_ERROR)
    return;
  SaxSession *session = SessionOf(ctx);
  // The first error is the cause; libxml2 goes on reporting what follows from it.
  if (!session || session->Failure || session->ErrorKept)
    return;
  session->ErrorKept = true;
  session->Errors->Error(QString::fromUtf8(error->message ? error->message : ""), error->line);
}

xmlSAXHandler MakeSaxHandler()
{
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  // The document type: kept by libxml2 itself so that entity references resolve; nothing outside
  // the document is loaded (the parse options and the refusing entity loader see to that).
  sax.internalSubset = xmlSAX2InternalSubset;
  sax.externalSubset = xmlSAX2ExternalSubset;
  sax.isStandalone = xmlSAX2IsStandalone;
  sax.hasInternalSubset = xmlSAX2HasInternalSubset;
  sax.hasExternalSubset = xmlSAX2HasExternalSubset;
  sax.resolveEntity = xmlSAX2ResolveEntity;
  sax.getEntity = OnGetEntity;
  sax.getParameterEntity = xmlSAX2GetParameterEntity;
  sax.entityDecl = xmlSAX2EntityDecl;
  sax.attributeDecl = xmlSAX2AttributeDecl;
  sax.elementDecl = xmlSAX2ElementDecl;
  sax.notationDecl = xmlSAX2NotationDecl;
  sax.unparsedEntityDecl = xmlSAX2UnparsedEntityDecl;
  sax.setDocumentLocator = xmlSAX2SetDocumentLocator;
  // The content.
  sax.startDocument = OnStartDocument;
  sax.endDocument = OnEndDocument;
  sax.startElementNs = OnStartElement;
  sax.endElementNs = OnEndElement;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnIgnorableWhitespace;
  sax.processingInstruction = OnProcessingInstruction;
  sax.reference = OnReference;
  sax.serror = OnError;
  return sax;
}

// The document goes to libxml2 in pieces: its push parser moves the unread rest of its buffer
// forward as it goes, which costs time in proportion to the buffer's size.
constexpr qsizetype MaxChunk = 64 * 1024;

} // namespace

void T_SaxReader::parseURL(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), path, static_cast<int>(file.error()));
  const QByteArray document = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), path, static_cast<int>(file.error()));
  file.close();
  parse(document, path);
}

void T_SaxReader::parse(const QByteArray &document, const QString &url)
{
  FErrorHandler->Clear();
  const int options = GisXmlParseOptions();
  xmlSAXHandler sax = MakeSaxHandler();
  const QByteArray name = url.toUtf8();
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, url.isEmpty() ? nullptr : name.constData());
  if (!context)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), QStringLiteral("XML parser"), 0);
  xmlCtxtUseOptions(context, options);

  SaxSession session;
  session.Handler = FContentHandler;
  session.Errors = FErrorHandler;
  session.Context = context;
  session.ExpansionBudget = GisXmlExpansionBudget(document.size());
  context->_private = &session;

  qsizetype at = 0;
  do {
    const qsizetype piece = std::min(MaxChunk, document.size() - at);
    const bool last = at + piece >= document.size();
    xmlParseChunk(context, document.constData() + at, static_cast<int>(piece), last ? 1 : 0);
    at += piece;
    if (session.Failure || context->disableSAX)
      break;
  } while (at < document.size());

  const bool wellFormed = context->wellFormed != 0;
  QString lastMessage;
  if (const xmlError *error = xmlCtxtGetLastError(context); error && error->message)
    lastMessage = QString::fromUtf8(error->message).trimmed();
  if (context->myDoc)
    xmlFreeDoc(context->myDoc);
  context->myDoc = nullptr;
  context->_private = nullptr;
  xmlFreeParserCtxt(context);

  if (session.Failure)
    std::rethrow_exception(session.Failure);
  if (session.Refused)
    throw EGIS_XMLParseError(FErrorHandler->Message());
  if (!wellFormed) {
    if (FErrorHandler->Message().isEmpty())
      FErrorHandler->Error(lastMessage.isEmpty() ? QStringLiteral("the document is not well formed") : lastMessage, 0);
    throw EGIS_XMLParseError(FErrorHandler->Message());
  }
}

TGIS_XML::TGIS_XML(std::unique_ptr<T_SaxHandler> handler) : FHandler(std::move(handler))
{
  FSax = std::make_unique<T_SaxReader>(FHandler.get(), &FErrorHandler);
  FDocWriter = std::make_unique<T_SAXDocumentWriter>();
  FDocWriter->Encoding = QStringLiteral("UTF-8");
  FContentWriter = std::make_unique<T_SAXContentWriter>();
  FContentWriter->SetDocumentWriter(FDocWriter.get());
}

TGIS_XML::~TGIS_XML() = default;
