#pragma once

#include <QString>

#include <QtGlobal>

#include <initializer_list>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

struct _xmlNode;

// The elements of one parsed GML text as the geometry reader walks them, with what the walk
// follows and what bounds it.
using GmlNode = const _xmlNode *;

bool GmlNameIs(GmlNode node, const char *name);
GmlNode FirstGmlElement(GmlNode parent);
GmlNode NextGmlElement(GmlNode node);
std::optional<QString> GmlAttribute(GmlNode node, const char *name);
// A fault of the text at an element, with the element's line in the fragment.
[[noreturn]] void RaiseGmlFault(GmlNode node, const QString &reason);

// References: an object element (its name begins with a capital: Point, LinearRing ...) without
// content that carries xlink:href="#id" stands for the element of the same name whose gml:id is
// id; a property element (pointMember, exterior ...) without content that carries one has that
// element, which must be an object, as its one child. A reference is refused, naming it, when it
// points outside the text, names no element, names an element of another kind or a property, or
// leads back into an element the walk is inside (a cycle), or ends a chain of references to
// references longer than geometry may nest.
//
// Budget: everything the walk reaches (the tags of the elements it lists and the text it reads,
// again at each reference to them) counts against the expansion budget of XML text
// (GisXmlBounds.h), in proportion to the text's size with a floor; past it the text is refused,
// so references that fan out cannot make a small text read for minutes or fill the memory.
class GmlTree
{
public:
  // For a text of textSize bytes.
  explicit GmlTree(qint64 textSize);

  // The element children of a node, or the one element its reference names.
  std::vector<GmlNode> Children(GmlNode parent);
  // The first child of the name, or nil.
  GmlNode Child(GmlNode parent, const char *name);
  // The text content of an element.
  QString Text(GmlNode node);
  // The element a node stands for: the one an object's reference names (in turn), else itself.
  GmlNode Resolved(GmlNode node);

  // Every element child, or those whose name is one of the names.
  template <class Visit>
  void ForChildren(GmlNode parent, std::initializer_list<const char *> names, Visit &&visit)
  {
    for (GmlNode child : Children(parent)) {
      bool wanted = names.size() == 0;
      for (const char *name : names)
        wanted = wanted || GmlNameIs(child, name);
      if (wanted)
        visit(child);
    }
  }

  // The walk is inside an element while the guard lives: a reference back into it is a cycle.
  class Inside
  {
  public:
    Inside(GmlTree &tree, GmlNode node);
    ~Inside();
    Inside(const Inside &) = delete;
    Inside &operator=(const Inside &) = delete;

  private:
    GmlTree &tree;
    bool entered;
  };

private:
  qint64 budget;
  qint64 reached = 0;
  std::vector<GmlNode> open;
  // Each element's place in document order and the place after its last descendant, made at the
  // first reference: an element holds another when the other's place lies within its span.
  struct Span
  {
    qint64 First;
    qint64 End;
  };
  std::unordered_map<GmlNode, Span> spans;
  std::map<QString, GmlNode> ids;
  bool indexed = false;

  void spend(GmlNode at, qint64 bytes);
  GmlNode referenced(GmlNode holder, const QString &reference);
  bool holds(GmlNode outer, GmlNode inner) const;
  void index(GmlNode root);
};
