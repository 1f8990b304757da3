/*
 * Passes SAX events on to assigned callbacks or to a document writer, which turns them at once
 * into XML text on a stream. StartDocument must come first: it chooses the stream, empties it and
 * resets the state, and EndDocument releases a stream the writer owns. Content events share a
 * stack of open elements, whose top tells whether the last start tag still lacks its closing
 * bracket; content that follows completes that tag first. Markup goes through Emit to WriteText,
 * and a flag set by StartEntity silences element and text events while an unexpanded entity is
 * reported.
 */
#include "gis/core/GisXMLWriter.h"

#include "gis/core/GisFileStream.h"
#include "gis/core/GisMemoryStream.h"

// Custom content handler: events when assigned.

void T_SAXCustomContentHandler::_Set_documentLocator()
{
  // Calling an empty std::function throws std::bad_function_call, so each callback of this class
  // tests its event first.
  if (FOnSetDocumentLocator)
    FOnSetDocumentLocator();
}
void T_SAXCustomContentHandler::StartDocument()
{
  if (FOnStartDocument)
    FOnStartDocument();
}
void T_SAXCustomContentHandler::EndDocument()
{
  if (FOnEndDocument)
    FOnEndDocument();
}
void T_SAXCustomContentHandler::StartPrefixMapping(const QString &prefix, const QString &uri)
{
  if (FOnStartPrefixMapping)
    FOnStartPrefixMapping(prefix, uri);
}
void T_SAXCustomContentHandler::EndPrefixMapping(const QString &prefix)
{
  if (FOnEndPrefixMapping)
    FOnEndPrefixMapping(prefix);
}
void T_SAXCustomContentHandler::StartElement(const QString &namespaceURI, const QString &localName,
                                             const QString &qName, const T_SaxAttributes &attributes)
{
  if (FOnStartElement)
    FOnStartElement(namespaceURI, localName, qName, attributes);
}
void T_SAXCustomContentHandler::EndElement(const QString &namespaceURI, const QString &localName, const QString &qName)
{
  if (FOnEndElement)
    FOnEndElement(namespaceURI, localName, qName);
}
void T_SAXCustomContentHandler::Characters(const QString &text)
{
  if (FOnCharacters)
    FOnCharacters(text);
}
void T_SAXCustomContentHandler::IgnorableWhitespace(const QString &text)
{
  if (FOnIgnorableWhitespace)
    FOnIgnorableWhitespace(text);
}
void T_SAXCustomContentHandler::ProcessingInstruction(const QString &target, const QString &data)
{
  if (FOnProcessingInstr)
    FOnProcessingInstr(target, data);
}
void T_SAXCustomContentHandler::SkippedEntity(const QString &name)
{
  if (FOnSkippedEntity)
    FOnSkippedEntity(name);
}

// Content writer: forwards to the document writer.

void T_SAXContentWriter::_Set_documentLocator()
{
  // The overrides of this class do not call the base, so events assigned on a content writer do
  // not fire. Comments, CDATA, entities and declarations have no forwarding here and must be sent
  // to the document writer directly.
  if (FDocumentWriter)
    FDocumentWriter->_Set_documentLocator();
}
void T_SAXContentWriter::StartDocument()
{
  if (FDocumentWriter)
    FDocumentWriter->StartDocument();
}
void T_SAXContentWriter::EndDocument()
{
  if (FDocumentWriter)
    FDocumentWriter->EndDocument();
}
void T_SAXContentWriter::StartPrefixMapping(const QString &prefix, const QString &uri)
{
  if (FDocumentWriter)
    FDocumentWriter->StartPrefixMapping(prefix, uri);
}
void T_SAXContentWriter::EndPrefixMapping(const QString &prefix)
{
  if (FDocumentWriter)
    FDocumentWriter->EndPrefixMapping(prefix);
}
void T_SAXContentWriter::StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                                      const T_SaxAttributes &attributes)
{
  if (FDocumentWriter)
    FDocumentWriter->StartElement(namespaceURI, localName, qName, attributes);
}
void T_SAXContentWriter::EndElement(const QString &namespaceURI, const QString &localName, const QString &qName)
{
  if (FDocumentWriter)
    FDocumentWriter->EndElement(namespaceURI, localName, qName);
}
void T_SAXContentWriter::Characters(const QString &text)
{
  if (FDocumentWriter)
    FDocumentWriter->Characters(text);
}
void T_SAXContentWriter::IgnorableWhitespace(const QString &text)
{
  if (FDocumentWriter)
    FDocumentWriter->IgnorableWhitespace(text);
}
void T_SAXContentWriter::ProcessingInstruction(const QString &target, const QString &data)
{
  if (FDocumentWriter)
    FDocumentWriter->ProcessingInstruction(target, data);
}
void T_SAXContentWriter::SkippedEntity(const QString &name)
{
  if (FDocumentWriter)
    FDocumentWriter->SkippedEntity(name);
}

// Document writer.

namespace {

QString Quoted(const QString &value)
{
  return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

T_SAXCustomDocumentWriter::T_SAXCustomDocumentWriter() = default;

// Defined here, where the stream headers make TStream complete: the class header only declares it,
// and unique_ptr needs the full type to delete it.
T_SAXCustomDocumentWriter::~T_SAXCustomDocumentWriter() = default;

void T_SAXCustomDocumentWriter::SetFilename(const QString &value)
{
  if (value == FFilename)
    return;
  // Only the name changes now; the file is not created until StartDocument.
  FFilename = value;
  userStream = false;
}

void T_SAXCustomDocumentWriter::SetStream(TStream *value)
{
  if (value == FStream)
    return;
  FreeOwnStream();
  FStream = value;
  // StartDocument prefers a file name to a stream, so a name left here would send the output to
  // the file.
  FFilename.clear();
  // Null means no caller's stream: the next StartDocument then makes a memory stream.
  userStream = value != nullptr;
}

void T_SAXCustomDocumentWriter::FreeOwnStream()
{
  // Cleared only when it points at the stream about to be destroyed, so it cannot dangle; a
  // caller's stream stays assigned.
  if (FOwnStream && FStream == FOwnStream.get())
    FStream = nullptr;
  FOwnStream.reset();
}

QString T_SAXCustomDocumentWriter::IndentString(int)
{
  return QString();
}

void T_SAXCustomDocumentWriter::WriteText(const QString &text)
{
  // Without a stream, as before StartDocument or after EndDocument released the writer's own, text
  // is dropped silently.
  if (!FStream || text.isEmpty())
    return;
  const QByteArray bytes = text.toUtf8();
  // The length is in bytes, not characters: one accented letter may take two.
  FStream->WriteBuffer(bytes.constData(), bytes.size());
}

void T_SAXCustomDocumentWriter::Emit(const QString &text)
{
  WriteText(text);
  // Set even when the text is empty, so an empty Characters event also counts as entity content.
  hasEntityContent = true;
}

void T_SAXCustomDocumentWriter::CloseStartTag()
{
  // Only the innermost element can have an open tag, since StartElement completes the parent's
  // before pushing its own.
  if (!lstElements.empty() && lstElements.back().State == tagOpen) {
    Emit(QStringLiteral(">"));
    lstElements.back().State = tagClosed;
  }
}

void T_SAXCustomDocumentWriter::OpenSubset()
{
  if (inDTD)
    return;
  Emit(QStringLiteral("<!DOCTYPE ["));
  inDTD = true;
}

QString T_SAXCustomDocumentWriter::ExternalId(const QString &publicId, const QString &systemId)
{
  // With public "p" and system "s.dtd" the result is PUBLIC "p" "s.dtd"; without a public
  // identifier it is SYSTEM "s.dtd".
  if (publicId.isEmpty())
    return QStringLiteral("SYSTEM ") + Quoted(systemId);
  QString id = QStringLiteral("PUBLIC ") + Quoted(publicId);
  if (!systemId.isEmpty())
    id += QLatin1Char(' ') + Quoted(systemId);
  return id;
}

void T_SAXCustomDocumentWriter::_Set_documentLocator() {}

void T_SAXCustomDocumentWriter::StartDocument()
{
  // Releases the previous output first, so the same file is not still held when it is created
  // again for exclusive use.
  FreeOwnStream();
  if (!FFilename.isEmpty()) {
    FOwnStream = std::make_unique<TGIS_FileStream>(FFilename, fmCreate | fmShareExclusive);
    FStream = FOwnStream.get();
    userStream = false;
  } else if (!userStream || !FStream) {
    FOwnStream = std::make_unique<TGIS_MemoryStream>();
    FStream = FOwnStream.get();
    userStream = false;
  }
  // This applies to a caller's stream too: whatever it held is discarded and writing starts at
  // position 0.
  FStream->SetSize(0);
  FStream->Seek(0, soBeginning);
  currIndent = 0;
  hasEntityContent = false;
  hasSubElements = false;
  inDTD = false;
  inEntity = false;
  xmlNs.clear();
  lstElements.clear();
  // The defaults give <?xml version="1.0" encoding="UTF-8" standalone="no"?>.
  if (IncludeProlog)
    Emit(QStringLiteral("<?xml version=") + Quoted(Version) + QStringLiteral(" encoding=") + Quoted(Encoding) +
         QStringLiteral(" standalone=") + Quoted(StandAlone ? QStringLiteral("yes") : QStringLiteral("no")) +
         QStringLiteral("?>"));
}

void T_SAXCustomDocumentWriter::EndDocument()
{
  // A caller's stream stays assigned, so its text can still be read through Stream().
  FreeOwnStream();
}

void T_SAXCustomDocumentWriter::StartPrefixMapping(const QString &prefix, const QString &uri)
{
  // Mappings arrive before their element, so they are collected for the next StartElement: prefix
  // "g" with URI "u" adds xmlns:g="u" to its tag.
  xmlNs += QStringLiteral(" xmlns:") + prefix + QLatin1Char('=') + Quoted(uri);
}

void T_SAXCustomDocumentWriter::EndPrefixMapping(const QString &) {}

void T_SAXCustomDocumentWriter::StartElement(const QString &, const QString &, const QString &qName,
                                             const T_SaxAttributes &attributes)
{
  if (inEntity)
    return;
  // An element cannot stand inside the DTD subset, so one still open is ended here.
  if (inDTD) {
    Emit(QStringLiteral("]>"));
    inDTD = false;
  }
  // Must run before the push below, while the top of the stack is still the parent.
  CloseStartTag();
  // The closing bracket is left out on purpose: element "a" with x set to 1 gives <a x="1" and the
  // next event decides how it ends.
  QString tag = QLatin1Char('<') + qName + xmlNs;
  for (const T_SaxAttributes::Item &attribute : attributes)
    tag += QLatin1Char(' ') + attribute.QName + QLatin1Char('=') + Quoted(attribute.Value);
  Emit(tag);
  lstElements.push_back({qName, tagOpen});
  ++currIndent;
  hasSubElements = false;
  xmlNs.clear();
}

void T_SAXCustomDocumentWriter::EndElement(const QString &, const QString &, const QString &qName)
{
  if (inEntity)
    return;
  // Nothing came after the start tag, so <a becomes <a/> in the short form or <a></a> in the long
  // one.
  if (!lstElements.empty() && lstElements.back().State == tagOpen)
    Emit(EmptyShortForm ? QStringLiteral("/>") : QStringLiteral("></") + qName + QLatin1Char('>'));
  else
    Emit(QStringLiteral("</") + qName + QLatin1Char('>'));
  // pop_back on an empty vector is undefined, so an end event without a start pops nothing.
  if (!lstElements.empty())
    lstElements.pop_back();
  if (currIndent > 0)
    --currIndent;
  hasSubElements = true;
}

void T_SAXCustomDocumentWriter::Characters(const QString &text)
{
  if (inEntity)
    return;
  // Runs for empty text too, after which the element ends as <a></a> and not <a/>.
  CloseStartTag();
  Emit(text);
  hasSubElements = false;
}

void T_SAXCustomDocumentWriter::IgnorableWhitespace(const QString &text)
{
  // Returning before Characters leaves the start tag open, so an element holding only such
  // whitespace can still end in the short form.
  if (Indent)
    return;
  Characters(text);
}

void T_SAXCustomDocumentWriter::ProcessingInstruction(const QString &target, const QString &data)
{
  if (inEntity)
    return;
  CloseStartTag();
  Emit(QStringLiteral("<?") + target + QLatin1Char(' ') + data + QStringLiteral("?>"));
}

void T_SAXCustomDocumentWriter::SkippedEntity(const QString &name)
{
  if (inEntity)
    return;
  // A reference is content: the start tag before it must be complete.
  CloseStartTag();
  Emit(QLatin1Char('&') + name + QLatin1Char(';'));
}

void T_SAXCustomDocumentWriter::AttributeDecl(const QString &elementName, const QString &attributeName,
                                              const QString &type, const QString &valueDefault,
                                              const QString &value)
{
  if (inEntity)
    return;
  OpenSubset();
  Emit(QStringLiteral("<!ATTLIST ") + elementName + QLatin1Char(' ') + attributeName + QStringLiteral(" (") + type +
       QStringLiteral(") ") + valueDefault + QLatin1Char(' ') + value + QLatin1Char('>'));
}

void T_SAXCustomDocumentWriter::ElementDecl(const QString &name, const QString &model)
{
  if (inEntity)
    return;
  OpenSubset();
  Emit(QStringLiteral("<!ELEMENT ") + name + QLatin1Char(' ') + model + QLatin1Char('>'));
}

void T_SAXCustomDocumentWriter::ExternalEntityDecl(const QString &name, const QString &publicId,
                                                   const QString &systemId)
{
  if (inEntity)
    return;
  OpenSubset();
  Emit(QStringLiteral("<!ENTITY ") + name + QLatin1Char(' ') + ExternalId(publicId, systemId) + QLatin1Char('>'));
}

void T_SAXCustomDocumentWriter::InternalEntityDecl(const QString &name, const QString &value)
{
  if (inEntity)
    return;
  OpenSubset();
  Emit(QStringLiteral("<!ENTITY ") + name + QLatin1Char(' ') + value + QLatin1Char('>'));
}

void T_SAXCustomDocumentWriter::NotationDecl(const QString &name, const QString &publicId, const QString &systemId)
{
  if (inEntity)
    return;
  OpenSubset();
  Emit(QStringLiteral("<!NOTATION ") + name + QLatin1Char(' ') + ExternalId(publicId, systemId) + QLatin1Char('>'));
}

void T_SAXCustomDocumentWriter::UnparsedEntityDecl(const QString &name, const QString &publicId,
                                                   const QString &systemId, const QString &notationName)
{
  if (inEntity)
    return;
  OpenSubset();
  // For example, name "pic", system "a.png" and notation "png" give <!ENTITY pic SYSTEM "a.png"
  // NDATA png>.
  Emit(QStringLiteral("<!ENTITY ") + name + QLatin1Char(' ') + ExternalId(publicId, systemId) +
       QStringLiteral(" NDATA ") + notationName + QLatin1Char('>'));
}

void T_SAXCustomDocumentWriter::Comment(const QString &text)
{
  CloseStartTag();
  // XML forbids two hyphens in a row inside a comment, and the text is not checked for them.
  Emit(QStringLiteral("<!--") + text + QStringLiteral("-->"));
}

void T_SAXCustomDocumentWriter::StartCData()
{
  // Completed before the section begins, so that Characters, which carries its text, puts no
  // bracket inside it.
  CloseStartTag();
  Emit(QStringLiteral("<![CDATA["));
}

void T_SAXCustomDocumentWriter::EndCData()
{
  Emit(QStringLiteral("]]>"));
}

void T_SAXCustomDocumentWriter::StartDTD(const QString &name, const QString &publicId, const QString &systemId)
{
  Emit(QStringLiteral("<!DOCTYPE ") + name + QLatin1Char(' ') + ExternalId(publicId, systemId) + QLatin1Char('['));
  // Keeps OpenSubset from writing a second DOCTYPE when declarations follow.
  inDTD = true;
}

void T_SAXCustomDocumentWriter::EndDTD()
{
  Emit(QStringLiteral("]>"));
  // Without this the next StartElement would end the subset again.
  inDTD = false;
}

void T_SAXCustomDocumentWriter::StartEntity(const QString &name)
{
  // Cleared so that EndEntity can tell whether anything was written since this point.
  hasEntityContent = false;
  if (!ExpandEntities) {
    CloseStartTag();
    Emit(QLatin1Char('&') + name + QLatin1Char(';'));
    // Set after the reference is written; from here until EndEntity the replacement text is
    // skipped, as the reference already stands for it.
    inEntity = true;
  }
}

void T_SAXCustomDocumentWriter::EndEntity(const QString &name)
{
  inEntity = false;
  // An expanded entity that produced nothing would vanish from the output, so its reference is
  // written instead.
  if (ExpandEntities && !hasEntityContent) {
    CloseStartTag();
    Emit(QLatin1Char('&') + name + QLatin1Char(';'));
  }
}
