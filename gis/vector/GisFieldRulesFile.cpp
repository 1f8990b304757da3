/*
 * Moves field rules between a vector layer and an XML side file. Reading runs from the file's
 * bytes through parseDocument to a libxml2 tree, and one FieldElementReader per "Field" element
 * turns that into entries, which are attached to the layer only once the whole document has been
 * read. Writing builds a tree from the layer's fields, dumps it to memory and then saves it or,
 * with no rules, removes the file. Some settings are omitted when they have their default value
 * and restored by the reader, so both sides must agree on those defaults.
 */
#include "gis/vector/GisFieldRulesFile.h"

#include "gis/core/GisException.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisXmlParseOptions.h"
#include "gis/vector/GisFieldRule.h"
#include "gis/vector/GisFieldRuleNames.h"
#include "gis/vector/GisLayerVector.h"

#include <QFile>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

// Reading and writing the field rules side file with libxml2's tree.

namespace {

// The document owns all of its nodes, so xmlFreeDoc releases the whole tree. Node pointers taken
// from it are valid only while the holder lives; texts are copied into QString and may outlive it.
struct XmlDocFree {
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct XmlCtxtFree {
  void operator()(xmlParserCtxt *ctxt) const { xmlFreeParserCtxt(ctxt); }
};
using XmlDocHolder = std::unique_ptr<xmlDoc, XmlDocFree>;

const xmlChar *xmlName(const char *name)
{
  return reinterpret_cast<const xmlChar *>(name);
}

[[noreturn]] void raiseBadFormat(const QString &path, const QString &detail)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), Exception(detail), path, 0);
}

// The type is tested first because the line breaks and indentation between elements can appear as
// text nodes among the children.
bool isElement(const xmlNode *node, const char *name)
{
  return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, xmlName(name));
}

// The element children of a node with the given name, in document order.
std::vector<const xmlNode *> childrenNamed(const xmlNode *parent, const char *name)
{
  std::vector<const xmlNode *> found;
  for (const xmlNode *child = parent->children; child; child = child->next)
    if (isElement(child, name))
      found.push_back(child);
  return found;
}

QString textOf(const xmlNode *node)
{
  xmlChar *content = xmlNodeGetContent(node);
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
  xmlFree(content);
  return text;
}

// The text of the first child of that name; nothing when there is none.
std::optional<QString> childText(const xmlNode *parent, const char *name)
{
  // A missing element gives nullopt while an empty one gives an empty string; readValues relies on
  // the difference for "DefaultValue".
  for (const xmlNode *child = parent->children; child; child = child->next)
    if (isElement(child, name))
      return textOf(child);
  return std::nullopt;
}

QString childTextOrEmpty(const xmlNode *parent, const char *name)
{
  return childText(parent, name).value_or(QString());
}

// Reads the rules of one "Field" element; an unknown name of an enumeration raises.
class FieldElementReader
{
public:
  // Only a reference to the path and a bare node pointer are kept, so both must outlive the
  // reader; GisParseFieldRules uses each reader as a temporary within a single statement.
  FieldElementReader(const QString &path, const xmlNode *field) : FPath(path), FField(field) {}

  TGIS_FieldRulesFileEntry Read()
  {
    TGIS_FieldRulesFileEntry entry;
    entry.Name = childTextOrEmpty(FField, "Name");
    // Set before the checks and values are read, because raiseUnknown puts the field name into its
    // message.
    FName = entry.Name;
    entry.Rule = std::make_unique<TGIS_FieldRule>();
    TGIS_FieldRule &rule = *entry.Rule;
    rule.SetCaption(childTextOrEmpty(FField, "Caption"));
    rule.SetLongName(childTextOrEmpty(FField, "LongName"));
    // Repeated group elements are merged: the checks of every "ValueChecks" are appended in
    // document order, which is also the order they are applied in.
    for (const xmlNode *checks : childrenNamed(FField, "ValueChecks"))
      for (const xmlNode *check : childrenNamed(checks, "ValueCheck"))
        rule.ValueChecks().Checks().push_back(readCheck(check));
    for (const xmlNode *aliases : childrenNamed(FField, "ValueAliases"))
      for (const xmlNode *alias : childrenNamed(aliases, "ValueAlias"))
        rule.ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>(
            childTextOrEmpty(alias, "Alias"), childTextOrEmpty(alias, "Value")));
    for (const xmlNode *values : childrenNamed(FField, "Values"))
      readValues(values, rule.Values());
    // A missing or empty caption falls back to the field name; a later write then stores it as an
    // explicit "Caption".
    if (rule.Caption().isEmpty())
      rule.SetCaption(entry.Name);
    return entry;
  }

private:
  std::unique_ptr<TGIS_FieldValueCheck> readCheck(const xmlNode *check)
  {
    // Without a mode a check runs in both modes, which is how such a check is written.
    TGIS_FieldValueCheckMode mode = gisFieldValueCheckMode_Both;
    if (const std::optional<QString> text = childText(check, "Mode"); text && !text->isEmpty()) {
      const auto named = GisFieldValueCheckModeByName(*text);
      if (!named)
        raiseUnknown(check, "Mode", *text);
      mode = *named;
    }
    // The formula has no default: a missing element gives an empty text, which is not in the table
    // of names, and raises as unknown.
    const QString formulaText = childTextOrEmpty(check, "Formula");
    const auto formula = GisFieldValueCheckFormulaByName(formulaText);
    if (!formula)
      raiseUnknown(check, "Formula", formulaText);
    return std::make_unique<TGIS_FieldValueCheck>(mode, *formula, childTextOrEmpty(check, "Content"),
                                                  childTextOrEmpty(check, "Message"));
  }

  void readValues(const xmlNode *values, TGIS_FieldValues &target)
  {
    // Keeping the items matters when a field has several "Values" elements: their items add up,
    // while the last element decides the mode, which goes back to Edit if it names none.
    if (const std::optional<QString> text = childText(values, "Mode"); text && !text->isEmpty()) {
      const auto mode = GisFieldValuesModeByName(*text);
      if (!mode)
        raiseUnknown(values, "Mode", *text);
      target.SetModeKeepingItems(*mode);
    } else {
      target.SetModeKeepingItems(gisFieldValuesMode_Edit);
    }
    for (const xmlNode *items : childrenNamed(values, "Items"))
      for (const xmlNode *item : childrenNamed(items, "Item"))
        target.Items().append(textOf(item));
    // An empty default is stored as Unassigned, the same as no default; without the element the
    // earlier value stays.
    if (const std::optional<QString> text = childText(values, "DefaultValue"))
      target.SetDefaultValue(text->isEmpty() ? Variant() : Variant(*text));
  }

  [[noreturn]] void raiseUnknown(const xmlNode *parent, const char *element, const QString &value) const
  {
    raiseBadFormat(FPath, QStringLiteral("line %1: field \"%2\": unknown %3/%4 \"%5\"")
                              .arg(xmlGetLineNo(parent))
                              .arg(FName, QString::fromUtf8(reinterpret_cast<const char *>(parent->name)),
                                   QString::fromLatin1(element), value));
  }

  const QString &FPath;
  const xmlNode *FField;
  QString FName;
};

// The parser's first error, which names the cause; later ones mostly follow from it.
struct FirstXmlError
{
  bool Seen = false;
  int Line = 0;
  QString Message;
};

void keepFirstXmlError(void *userData, xmlErrorPtr error)
{
  // libxml2 passes the parser context as user data, and parseDocument has put the address of its
  // local FirstXmlError into _private. Warnings are below XML_ERR_ERROR and are ignored.
  auto *ctxt = static_cast<xmlParserCtxt *>(userData);
  auto *first = static_cast<FirstXmlError *>(ctxt->_private);
  if (!first || first->Seen || !error || error->level < XML_ERR_ERROR)
    return;
  first->Seen = true;
  first->Line = error->line;
  first->Message = QString::fromUtf8(error->message).trimmed();
}

XmlDocHolder parseDocument(const QByteArray &xml, const QString &path)
{
  const int options = GisXmlParseOptions();
  std::unique_ptr<xmlParserCtxt, XmlCtxtFree> ctxt(xmlNewParserCtxt());
  if (!ctxt)
    raiseBadFormat(path, QStringLiteral("no memory for the XML parser"));
  FirstXmlError first;
  ctxt->_private = &first;
  ctxt->sax->serror = keepFirstXmlError;
  XmlDocHolder doc(xmlCtxtReadMemory(ctxt.get(), xml.constData(), int(xml.size()), nullptr, nullptr, options));
  // A tree alone is not proof of success: libxml2 can return one after a recoverable error, such
  // as an undeclared namespace prefix, so an error seen by the handler also rejects the document.
  if (!doc || !ctxt->wellFormed || first.Seen) {
    if (!first.Seen) {
      const xmlError *last = xmlCtxtGetLastError(ctxt.get());
      first.Line = last ? last->line : 0;
      first.Message = last && last->message ? QString::fromUtf8(last->message).trimmed()
                                            : QStringLiteral("not well-formed XML");
    }
    raiseBadFormat(path, QStringLiteral("line %1: %2").arg(first.Line).arg(first.Message));
  }
  // A document type declaration could name files or define entities; side files never need one.
  if (doc->intSubset || doc->extSubset)
    raiseBadFormat(path, QStringLiteral("line %1: a document type declaration is not accepted")
                             .arg(doc->intSubset ? xmlGetLineNo(reinterpret_cast<xmlNode *>(doc->intSubset)) : 1));
  return doc;
}

// --- writing ------------------------------------------------------------------------------------

xmlNode *addElement(xmlNode *parent, const char *name)
{
  return xmlNewChild(parent, nullptr, xmlName(name), nullptr);
}

void addText(xmlNode *parent, const char *name, const QString &text)
{
  const QByteArray utf8 = text.toUtf8();
  // xmlNewTextChild escapes "&" and "<" in the text; xmlNewChild would take "&" as the start of an
  // entity, so a value such as "A&B" would not survive. The buffer is copied, so it need only live
  // through this call.
  xmlNewTextChild(parent, nullptr, xmlName(name), reinterpret_cast<const xmlChar *>(utf8.constData()));
}

void addTextUnlessEmpty(xmlNode *parent, const char *name, const QString &text)
{
  if (!text.isEmpty())
    addText(parent, name, text);
}

QString defaultValueText(const Variant &value)
{
  if (value.IsEmpty() || value.IsNull())
    return QString();
  // A default that has no text form is left out of the file instead of failing the whole write.
  try {
    return value.AsString();
  } catch (const Exception &) {
    return QString();
  }
}

void addField(xmlNode *fields, const TGIS_FieldInfo &info, const TGIS_FieldRule &rule)
{
  xmlNode *field = addElement(fields, "Field");
  addTextUnlessEmpty(field, "Name", info.NewName());
  addTextUnlessEmpty(field, "LongName", rule.LongName());
  addTextUnlessEmpty(field, "Caption", rule.Caption());

  xmlNode *aliases = addElement(field, "ValueAliases");
  for (const auto &alias : rule.ValueAliases().Aliases()) {
    xmlNode *element = addElement(aliases, "ValueAlias");
    addText(element, "Alias", alias->Alias());
    addText(element, "Value", alias->Value());
  }

  xmlNode *checks = addElement(field, "ValueChecks");
  for (const auto &check : rule.ValueChecks().Checks()) {
    xmlNode *element = addElement(checks, "ValueCheck");
    // Both is left unwritten, so that earlier readers, which know only the two single modes, still
    // read the file.
    if (check->Mode() != gisFieldValueCheckMode_Both)
      addText(element, "Mode", GisFieldValueCheckModeName(check->Mode()));
    // Written for every check, because the reader refuses a check without a formula.
    addText(element, "Formula", GisFieldValueCheckFormulaName(check->Formula()));
    addTextUnlessEmpty(element, "Content", check->Content());
    addTextUnlessEmpty(element, "Message", check->Message());
  }

  const TGIS_FieldValues &values = rule.Values();
  xmlNode *valuesElement = addElement(field, "Values");
  // Edit is what the reader assumes when the mode is absent, so leaving it out loses nothing.
  if (values.Mode() != gisFieldValuesMode_Edit)
    addText(valuesElement, "Mode", GisFieldValuesModeName(values.Mode()));
  if (!values.Items().isEmpty()) {
    xmlNode *items = addElement(valuesElement, "Items");
    for (const QString &item : values.Items())
      addText(items, "Item", item);
  }
  addTextUnlessEmpty(valuesElement, "DefaultValue", defaultValueText(values.DefaultValue()));
}

const TGIS_FieldRule *rulesOf(const TGIS_FieldInfo &field)
{
  return field.Deleted() ? nullptr : field.Rules();
}

} // namespace

std::vector<TGIS_FieldRulesFileEntry> GisParseFieldRules(const QByteArray &xml, const QString &path)
{
  const XmlDocHolder doc = parseDocument(xml, path);
  std::vector<TGIS_FieldRulesFileEntry> entries;
  const xmlNode *root = xmlDocGetRootElement(doc.get());
  // A different root is logged and not raised, so GisReadFieldRules then finishes without changing
  // the layer.
  if (!root || !isElement(root, "VarovEDE")) {
    qCWarning(GisLog).noquote() << QStringLiteral("Field rules file \"%1\" has no \"VarovEDE\" root element; "
                                                  "no field rules read")
                                       .arg(path);
    return entries;
  }
  for (const xmlNode *fields : childrenNamed(root, "Fields"))
    for (const xmlNode *field : childrenNamed(fields, "Field"))
      entries.push_back(FieldElementReader(path, field).Read());
  return entries;
}

void GisReadFieldRules(const QString &path, TGIS_LayerVector &layer)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), Exception(file.errorString()), path, 0);
  // Every rule is read before the first is attached: a file that fails changes no field.
  std::vector<TGIS_FieldRulesFileEntry> entries = GisParseFieldRules(file.readAll(), path);
  for (TGIS_FieldRulesFileEntry &entry : entries) {
    // Fields the file does not name keep their present rules, and a name listed twice ends with
    // the later entry.
    const std::int32_t index = layer.FindField(entry.Name);
    if (index < 0) {
      qCWarning(GisLog).noquote() << GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_FIELDNOEXIST),
                                                               entry.Name, 0)
                                  << QStringLiteral("(field rules file \"%1\"); its rules are skipped").arg(path);
      continue;
    }
    layer.FieldInfo(index)->SetRules(std::move(entry.Rule));
  }
}

QByteArray GisFormatFieldRules(const TGIS_LayerVector &layer)
{
  XmlDocHolder doc(xmlNewDoc(xmlName("1.0")));
  xmlNode *root = xmlNewNode(nullptr, xmlName("VarovEDE"));
  xmlDocSetRootElement(doc.get(), root);
  xmlNode *fields = addElement(root, "Fields");
  bool any = false;
  for (const auto &field : layer.Fields()) {
    if (const TGIS_FieldRule *rule = rulesOf(*field)) {
      addField(fields, *field, *rule);
      any = true;
    }
  }
  // The tree holds the root and "Fields" even with no rules, so its dump would still contain text;
  // the flag gives GisWriteFieldRules its signal to delete the file.
  if (!any)
    return QByteArray();
  xmlChar *memory = nullptr;
  int size = 0;
  // The dump allocates the buffer, which QByteArray copies before xmlFree releases it. The last
  // argument asks for indented output.
  xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
  QByteArray text(reinterpret_cast<const char *>(memory), size);
  xmlFree(memory);
  return text;
}

void GisWriteFieldRules(const QString &path, const TGIS_LayerVector &layer)
{
  const QByteArray text = GisFormatFieldRules(layer);
  if (text.isEmpty()) {
    if (QFile::exists(path) && !QFile::remove(path))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), path, 0);
    return;
  }
  QSaveFile file(path);
  // The conditions run in order and stop at the first failure, a short write included. Until
  // commit succeeds the old file is untouched, and an uncommitted temporary file is discarded by
  // the destructor.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), Exception(file.errorString()), path, 0);
}
