/*
 * Loads a capabilities document into a libxml2 tree and reads it through static helpers. Load
 * parses and keeps the tree; a caller starts at DocumentElement and walks down with Child, Path or
 * Children, then takes strings with Text or Attribute. The helpers accept a null node, so a lookup
 * that finds nothing can be passed straight on. Node pointers belong to the tree and are dangling
 * after Clear, another Load or the object's destruction.
 */
#include "gis/sources/web/GisWmsXmlDocument.h"

#include "gis/core/GisXmlParseOptions.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace {

bool IsElement(const xmlNode *_node)
{
  return _node && _node->type == XML_ELEMENT_NODE;
}

// The name as written in the document: "prefix:local" for a prefixed name.
QString QualifiedName(const xmlChar *_local, const xmlNs *_ns)
{
  const QString local = QString::fromUtf8(reinterpret_cast<const char *>(_local));
  if (_ns && _ns->prefix)
    return QString::fromUtf8(reinterpret_cast<const char *>(_ns->prefix)) + QLatin1Char(':') + local;
  return local;
}

bool HasName(const xmlNode *_node, const char *_name)
{
  // The name is split at its colon and compared in place, without building strings for the nodes
  // passed over.
  const char *colon = std::strchr(_name, ':');
  const char *local = colon ? colon + 1 : _name;
  if (std::strcmp(reinterpret_cast<const char *>(_node->name), local) != 0)
    return false;
  const char *prefix = _node->ns && _node->ns->prefix ? reinterpret_cast<const char *>(_node->ns->prefix) : nullptr;
  // An unprefixed name matches elements in a default namespace too, as their prefix is null;
  // "Layer" doesn't match "wms:Layer".
  if (!colon)
    return prefix == nullptr;
  // The length test comes first because strncmp alone would let "sl" in the name match the prefix
  // "sld".
  return prefix && std::strlen(prefix) == size_t(colon - _name) && std::strncmp(prefix, _name, size_t(colon - _name)) == 0;
}

} // namespace

void TGIS_XMLDocument_WMS::TFreeDoc::operator()(_xmlDoc *_doc) const
{
  xmlFreeDoc(_doc);
}

TGIS_XMLDocument_WMS::TGIS_XMLDocument_WMS() = default;
TGIS_XMLDocument_WMS::~TGIS_XMLDocument_WMS() = default;

void TGIS_XMLDocument_WMS::Clear()
{
  FDoc.reset();
  FError.clear();
}

bool TGIS_XMLDocument_WMS::Load(const QByteArray &_data)
{
  // Clearing first means a failed load can't leave the previous document or its error behind.
  Clear();
  // The limit of 16777216 bytes also keeps the size within int for the parser call below.
  if (_data.size() > MaxSize) {
    FError = QStringLiteral("The capabilities document is larger than %1 bytes").arg(MaxSize);
    return false;
  }
  const int options = GisXmlParseOptions();
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), &xmlFreeParserCtxt);
  if (!ctxt) {
    FError = QStringLiteral("No memory for the XML parser");
    return false;
  }
  FDoc.reset(xmlCtxtReadMemory(ctxt.get(), _data.constData(), int(_data.size()), nullptr, nullptr, options));
  // libxml2 can return a tree for broken input when its recovery mode is on, so wellFormed is
  // tested besides the pointer.
  if (!FDoc || !ctxt->wellFormed) {
    const xmlError *error = xmlCtxtGetLastError(ctxt.get());
    // The error belongs to the parser context, so its text is copied before ctxt is freed on
    // return. Trimming drops the newline libxml2 puts after its messages.
    FError = error && error->message
                 ? QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed())
                 : QStringLiteral("The capabilities document is not well-formed XML");
    // Drops a partly built tree, so DocumentElement gives null after a failure.
    FDoc.reset();
    return false;
  }
  return true;
}

const _xmlNode *TGIS_XMLDocument_WMS::DocumentElement() const
{
  return FDoc ? xmlDocGetRootElement(FDoc.get()) : nullptr;
}

const _xmlNode *TGIS_XMLDocument_WMS::Child(const _xmlNode *_node, const char *_name)
{
  if (!_node)
    return nullptr;
  for (const xmlNode *child = _node->children; child; child = child->next)
    if (IsElement(child) && HasName(child, _name))
      return child;
  return nullptr;
}

const _xmlNode *TGIS_XMLDocument_WMS::Path(const _xmlNode *_node, std::initializer_list<const char *> _names)
{
  const xmlNode *node = _node;
  // Once a name is missing, Child passes the null through the remaining names. An empty list
  // returns _node itself.
  for (const char *name : _names)
    node = Child(node, name);
  return node;
}

std::vector<const _xmlNode *> TGIS_XMLDocument_WMS::Children(const _xmlNode *_node, const char *_name)
{
  std::vector<const xmlNode *> result;
  if (!_node)
    return result;
  for (const xmlNode *child = _node->children; child; child = child->next)
    if (IsElement(child) && (!_name || HasName(child, _name)))
      result.push_back(child);
  return result;
}

QString TGIS_XMLDocument_WMS::Name(const _xmlNode *_node)
{
  return _node ? QualifiedName(_node->name, _node->ns) : QString();
}

QString TGIS_XMLDocument_WMS::Text(const _xmlNode *_node)
{
  QString text;
  if (!_node)
    return text;
  // Text inside child elements is left out: "a<b>c</b>d" gives "ad". Trimming waits until the
  // pieces are joined, which keeps the spaces between them.
  for (const xmlNode *child = _node->children; child; child = child->next)
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
      text += QString::fromUtf8(reinterpret_cast<const char *>(child->content));
  return text.trimmed();
}

QString TGIS_XMLDocument_WMS::ChildText(const _xmlNode *_node, const char *_name)
{
  return Text(Child(_node, _name));
}

QString TGIS_XMLDocument_WMS::Attribute(const _xmlNode *_node, const char *_name)
{
  if (!_node)
    return QString();
  for (const xmlAttr *attribute = _node->properties; attribute; attribute = attribute->next) {
    if (QualifiedName(attribute->name, attribute->ns) != QLatin1String(_name))
      continue;
    QString value;
    // Attribute values are kept as the document writes them: entity references stay unexpanded.
    for (const xmlNode *child = attribute->children; child; child = child->next)
      if (child->type == XML_TEXT_NODE && child->content)
        value += QString::fromUtf8(reinterpret_cast<const char *>(child->content));
    // The value isn't trimmed, unlike Text. An attribute written as "" gives an empty string, just
    // as a missing one does.
    return value;
  }
  return QString();
}
