#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// The capabilities document of a WMS service, held as a libxml2 tree. Nothing outside the
// document is read (GisXmlParseOptions: no network, no external DTD or entity); an internal DTD
// subset is parsed, so documents that carry one load, and entity references are never expanded
// into the text the readers below return. Names compare exactly as written, prefix included
// ("sld:GetLegendGraphic").
class TGIS_XMLDocument_WMS
{
public:
  // The largest document accepted.
  static constexpr qsizetype MaxSize = 16 * 1024 * 1024;

  TGIS_XMLDocument_WMS();
  ~TGIS_XMLDocument_WMS();
  TGIS_XMLDocument_WMS(const TGIS_XMLDocument_WMS &) = delete;
  TGIS_XMLDocument_WMS &operator=(const TGIS_XMLDocument_WMS &) = delete;

  // Replaces the document by the one in _data (the encoding as the document declares it); False
  // and an empty document when it is too large or not well formed, with the reason in Error.
  bool Load(const QByteArray &_data);
  void Clear();

  // The document element; nil without a document.
  const _xmlNode *DocumentElement() const;
  const QString &Error() const { return FError; }

  // The first child element of that name; nil when there is none (or _node is nil).
  static const _xmlNode *Child(const _xmlNode *_node, const char *_name);
  // The element reached by following the names, one level each; nil when one is missing.
  static const _xmlNode *Path(const _xmlNode *_node, std::initializer_list<const char *> _names);
  // Every child element, or every one of that name, in document order.
  static std::vector<const _xmlNode *> Children(const _xmlNode *_node, const char *_name = nullptr);
  // The element's name as written, prefix included.
  static QString Name(const _xmlNode *_node);
  // The text of the element: its text and character-data children joined, without entity
  // expansion; empty for nil.
  static QString Text(const _xmlNode *_node);
  // The text of the first child of that name.
  static QString ChildText(const _xmlNode *_node, const char *_name);
  // The value of the attribute of that name as written ("xlink:href"); empty when absent.
  static QString Attribute(const _xmlNode *_node, const char *_name);

private:
  struct TFreeDoc
  {
    void operator()(_xmlDoc *_doc) const;
  };
  std::unique_ptr<_xmlDoc, TFreeDoc> FDoc;
  QString FError;
};
