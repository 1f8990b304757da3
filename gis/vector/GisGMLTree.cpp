/*
 * Walks the elements of a parsed GML text, following "#id" references as if the element they name
 * stood in their place. Children resolves its parent first, then lists the element children or the
 * one target of a property's reference; Child and ForChildren build on it. The first reference
 * indexes the whole document by id and by span, and the spans are what reveal a reference leading
 * back into an open element. The caller keeps an Inside guard alive for each element it is
 * walking, and the tags and text reached add up in one running total checked against the budget.
 */
#include "gis/vector/GisGMLTree.h"

#include "gis/core/GisException.h"
#include "gis/core/GisXmlBounds.h"
#include "gis/vector/GisGeometryReading.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

namespace {

const char *NameOf(GmlNode node) { return reinterpret_cast<const char *>(node->name); }

// GML names objects with a capital (Point, LinearRing) and their properties without (pointMember).
bool IsGmlObject(GmlNode node)
{
  const char first = NameOf(node)[0];
  return first >= 'A' && first <= 'Z';
}

// What listing an element costs: about the bytes of its opening and closing tags.
qint64 TagBytes(GmlNode node) { return 2 * qint64(std::strlen(NameOf(node))) + 5; }

// A fragment cut from a larger document often leaves the xlink prefix undeclared; its attribute
// then keeps the prefixed name.
std::optional<QString> ReferenceOf(GmlNode node)
{
  // xmlGetProp matches the local name whatever the namespace, so plain "href" finds xlink:href
  // when the prefix is declared.
  if (std::optional<QString> reference = GmlAttribute(node, "href"))
    return reference;
  return GmlAttribute(node, "xlink:href");
}

} // namespace

bool GmlNameIs(GmlNode node, const char *name)
{
  // The comparison is case-sensitive, and a null node simply does not match, so the result of a
  // failed search can be passed in.
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(NameOf(node), name) == 0;
}

GmlNode FirstGmlElement(GmlNode parent)
{
  for (GmlNode child = parent ? parent->children : nullptr; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE)
      return child;
  }
  return nullptr;
}

GmlNode NextGmlElement(GmlNode node)
{
  for (GmlNode next = node->next; next; next = next->next) {
    if (next->type == XML_ELEMENT_NODE)
      return next;
  }
  return nullptr;
}

std::optional<QString> GmlAttribute(GmlNode node, const char *name)
{
  // xmlGetProp returns an allocated copy that has to be freed here. An attribute that is present
  // but empty gives an empty string, which differs from the nullopt of an absent one.
  xmlChar *attribute = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
  if (!attribute)
    return std::nullopt;
  QString text = QString::fromUtf8(reinterpret_cast<const char *>(attribute));
  xmlFree(attribute);
  return text;
}

void RaiseGmlFault(GmlNode node, const QString &reason)
{
  throw Exception(QStringLiteral("%1 (<%2> at line %3)")
                      .arg(reason, QString::fromUtf8(NameOf(node)))
                      .arg(xmlGetLineNo(node)));
}

GmlTree::GmlTree(qint64 textSize) : budget(GisXmlExpansionBudget(textSize)) {}

// An element entered again as the one it stands for (no reference on it) is not counted twice.
GmlTree::Inside::Inside(GmlTree &tree, GmlNode node)
    : tree(tree), entered(tree.open.empty() || tree.open.back() != node)
{
  if (entered)
    tree.open.push_back(node);
}

GmlTree::Inside::~Inside()
{
  // Removes the last entry, so guards must end in the reverse order of their creation, as nested
  // scopes do.
  if (entered)
    tree.open.pop_back();
}

std::vector<GmlNode> GmlTree::Children(GmlNode parent)
{
  std::vector<GmlNode> children;
  // An object that is itself a reference is replaced by its target first, so the children listed
  // are those of the target.
  parent = Resolved(parent);
  if (!parent)
    return children;
  for (GmlNode child = FirstGmlElement(parent); child; child = NextGmlElement(child)) {
    // Charged at each listing, so an element reached through several references is paid for each
    // time. A Point costs 2 * 5 + 5 = 15, the length of "<Point></Point>".
    spend(child, TagBytes(child));
    children.push_back(child);
  }
  // Objects are left out because Resolved has already followed their references. A property's
  // target is returned as it stands; if it is a reference too, it is resolved when its own
  // children are asked for.
  if (children.empty() && !IsGmlObject(parent)) {
    if (const std::optional<QString> reference = ReferenceOf(parent)) {
      GmlNode target = referenced(parent, *reference);
      if (!IsGmlObject(target))
        RaiseGmlFault(parent, QStringLiteral("the reference \"%1\" names the property <%2>, not a geometry")
                                  .arg(reference->left(80), QString::fromUtf8(NameOf(target))));
      spend(target, TagBytes(target));
      children.push_back(target);
    }
  }
  return children;
}

GmlNode GmlTree::Child(GmlNode parent, const char *name)
{
  // Lists all the children before searching, so each call charges the tags of every one of them to
  // the budget again.
  for (GmlNode child : Children(parent)) {
    if (GmlNameIs(child, name))
      return child;
  }
  return nullptr;
}

QString GmlTree::Text(GmlNode node)
{
  xmlChar *content = xmlNodeGetContent(node);
  const char *bytes = reinterpret_cast<const char *>(content);
  const qint64 size = bytes ? qint64(std::strlen(bytes)) : 0;
  const QString text = QString::fromUtf8(bytes, qsizetype(size));
  // Freed before spend, which may throw and would otherwise leak the copy.
  xmlFree(content);
  spend(node, size);
  return text;
}

GmlNode GmlTree::Resolved(GmlNode node)
{
  // The elements of a chain of references stay open while it is followed, so that a chain that
  // comes round to one of them is refused rather than followed for ever.
  const std::size_t before = open.size();
  while (node && IsGmlObject(node) && !FirstGmlElement(node)) {
    const std::optional<QString> reference = ReferenceOf(node);
    if (!reference)
      break;
    // The difference is the number of references already followed here, so with a limit of 32 a
    // chain of 32 passes and the next reference is refused.
    if (open.size() - before >= std::size_t(GisMaxGeometryNesting))
      RaiseGmlFault(node, QStringLiteral("the reference \"%1\" ends a chain of more than %2 references")
                              .arg(reference->left(80))
                              .arg(GisMaxGeometryNesting));
    GmlNode target = referenced(node, *reference);
    if (std::strcmp(NameOf(target), NameOf(node)) != 0)
      RaiseGmlFault(node, QStringLiteral("the reference \"%1\" names a <%2>, not a <%3>")
                              .arg(reference->left(80), QString::fromUtf8(NameOf(target)),
                                   QString::fromUtf8(NameOf(node))));
    spend(target, TagBytes(target));
    // With A naming B and B naming A, A is open by the time B is followed, so the step back to A
    // is found to be a cycle.
    open.push_back(node);
    node = target;
  }
  // Drops the entries of this chain alone; the elements opened by Inside guards stay.
  open.resize(before);
  return node;
}

void GmlTree::spend(GmlNode at, qint64 bytes)
{
  // The total is not reset during the tree's life, and reaching the budget exactly is still
  // allowed.
  reached += bytes;
  if (reached > budget)
    RaiseGmlFault(at, GisXmlExpansionMessage(budget, QStringLiteral("The text's references")));
}

GmlNode GmlTree::referenced(GmlNode holder, const QString &reference)
{
  if (!reference.startsWith(QLatin1Char('#')))
    RaiseGmlFault(holder, QStringLiteral("the reference \"%1\" points outside the text").arg(reference.left(80)));
  if (!indexed)
    index(xmlDocGetRootElement(holder->doc));
  const auto found = ids.find(reference.mid(1));
  if (found == ids.end())
    RaiseGmlFault(holder, QStringLiteral("the reference \"%1\" names no element of the text").arg(reference.left(80)));
  GmlNode target = found->second;
  // The holder is tested apart from the open elements because it need not be among them.
  bool cycle = holds(target, holder);
  for (GmlNode inside : open)
    cycle = cycle || holds(target, inside);
  if (cycle)
    RaiseGmlFault(holder,
                  QStringLiteral("the reference \"%1\" leads back into an element that holds it").arg(reference.left(80)));
  return target;
}

bool GmlTree::holds(GmlNode outer, GmlNode inner) const
{
  const auto outerSpan = spans.find(outer);
  const auto innerSpan = spans.find(inner);
  // An element without a span, such as one outside the indexed root, is taken as not held.
  if (outerSpan == spans.end() || innerSpan == spans.end())
    return false;
  // The span is half-open and includes the element's own place, so an element holds itself and a
  // reference to itself counts as a cycle.
  return outerSpan->second.First <= innerSpan->second.First && innerSpan->second.First < outerSpan->second.End;
}

// The elements by their id (the first in the text of an id repeated) and their spans in document
// order, in one walk without recursion.
void GmlTree::index(GmlNode root)
{
  indexed = true;
  struct Pending
  {
    GmlNode Node;
    bool Leaving;
  };
  // Each element is pushed twice, once to enter and once to leave, in place of recursion. For a
  // root with children b and d, where b holds c, the spans are root [0, 4), b [1, 3), c [2, 3) and
  // d [3, 4).
  std::vector<Pending> pending{{root, false}};
  qint64 place = 0;
  while (!pending.empty()) {
    const Pending step = pending.back();
    pending.pop_back();
    if (step.Leaving) {
      spans[step.Node].End = place;
      continue;
    }
    spans[step.Node] = Span{place++, 0};
    // emplace leaves an existing entry alone, which is how the first element of a repeated id
    // wins.
    if (const std::optional<QString> id = GmlAttribute(step.Node, "id"))
      ids.emplace(*id, step.Node);
    pending.push_back({step.Node, true});
    const std::size_t first = pending.size();
    for (GmlNode child = FirstGmlElement(step.Node); child; child = NextGmlElement(child))
      pending.push_back({child, false});
    // The last entry is taken first, so the children are reversed to be visited in document order;
    // without this a later duplicate id could win.
    std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
  }
}
