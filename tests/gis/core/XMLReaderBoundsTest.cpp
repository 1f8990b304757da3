#include "gis/core/GisXML.h"
#include "gis/core/GisXmlBounds.h"
#include "gis/core/GisXmlParseOptions.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

// Counts the elements it is given.
class XmlElementCountForBoundsTest : public T_SaxHandler
{
public:
  void StartElement(const QString &, const QString &, const QString &, const T_SaxAttributes &) override { ++Elements; }
  int Elements = 0;
};

struct XmlBoundsRun
{
  XmlBoundsRun() : Xml(std::make_unique<XmlElementCountForBoundsTest>()) {}
  int Elements() const { return static_cast<XmlElementCountForBoundsTest &>(*Xml.Handler()).Elements; }
  // Whether the document was read; a refusal keeps its reason as the reader's error.
  bool Reads(const QByteArray &document)
  {
    try {
      Xml.SAX()->parse(document);
      return true;
    } catch (const EGIS_XMLParseError &) {
      return false;
    }
  }
  TGIS_XML Xml;
};

// A document declaring one entity of the given size, referenced the given number of times in
// the content of its root.
QByteArray EntityReferencesForBoundsTest(int entitySize, int references)
{
  return "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(entitySize, 'x') + "\">]><r>" + QByteArray("&e;").repeated(references) +
         "<b/></r>";
}

QByteArray NestedForBoundsTest(int depth)
{
  return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

// What libxml2's tree reader, as the capabilities, GML and field-rules readers use it, makes of a
// document: nothing when it is read, else its error message.
QString TreeReaderErrorForBoundsTest(const QByteArray &document)
{
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  xmlDocPtr doc = xmlCtxtReadMemory(context, document.constData(), int(document.size()), nullptr, nullptr,
                                    GisXmlParseOptions());
  QString error;
  if (!doc) {
    const xmlError *last = xmlCtxtGetLastError(context);
    error = last && last->message ? QString::fromUtf8(last->message).trimmed() : QStringLiteral("?");
  }
  xmlFreeDoc(doc);
  xmlFreeParserCtxt(context);
  return error;
}

} // namespace

TEST(XMLReaderBounds, EntityTextsExpandUpToABudgetInProportionToTheDocument)
{
  // Below a hundred kilobytes the floor of a million bytes is the budget.
  ASSERT_EQ(GisXmlExpansionBudget(5000), 1000000);
  ASSERT_EQ(GisXmlExpansionBudget(300000), 3000000);
  struct Case
  {
    int EntitySize;
    int References;
    bool Reads;
  };
  const Case cases[] = {
    {1000, 1000, true},      // exactly the floor
    {1000, 1001, false},     // one reference more
    {100000, 40000, false},  // 4 GB of text from 220 kB
    {0, 100000, true},       // an empty entity costs nothing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.EntitySize << " x " << c.References);
    XmlBoundsRun run;
    const QByteArray document = EntityReferencesForBoundsTest(c.EntitySize, c.References);
    EXPECT_EQ(run.Reads(document), c.Reads);
    if (c.Reads) {
      EXPECT_EQ(run.Elements(), 2);
      EXPECT_TRUE(run.Xml.ErrorMessage().isEmpty()) << run.Xml.ErrorMessage().toStdString();
    } else {
      EXPECT_EQ(run.Xml.ErrorMessage(), GisXmlExpansionMessage(GisXmlExpansionBudget(document.size())));
      EXPECT_EQ(run.Xml.ErrorLine(), 1);
      EXPECT_EQ(run.Elements(), 1) << "the content after the refusal is not read";
    }
  }
}

TEST(XMLReaderBounds, NestedEntitiesCountEveryTextTheyExpand)
{
  // e2 holds ten references to e1 (100 bytes): each reference to e2 parses its 40 bytes and 1,000.
  QByteArray document = "<!DOCTYPE r [<!ENTITY e1 \"" + QByteArray(100, 'x') + "\"><!ENTITY e2 \"" +
                        QByteArray("&e1;").repeated(10) + "\">]><r>";
  const QByteArray end = "</r>";
  XmlBoundsRun within;
  EXPECT_TRUE(within.Reads(document + QByteArray("&e2;").repeated(900) + end));
  XmlBoundsRun beyond;
  EXPECT_FALSE(beyond.Reads(document + QByteArray("&e2;").repeated(1000) + end));
  EXPECT_EQ(beyond.Xml.ErrorMessage(), GisXmlExpansionMessage(1000000));
}

TEST(XMLReaderBounds, DrawingProgramsNamespaceEntitiesStillRead)
{
  QByteArray drawing = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [
  <!ENTITY ns_svg "http://www.w3.org/2000/svg">
  <!ENTITY ns_xlink "http://www.w3.org/1999/xlink">
  <!ENTITY st0 "fill:#FFFFFF;stroke:#000000;">
]>
<svg version="1.1" xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;" width="10" height="10">
)";
  for (int i = 0; i < 5000; ++i)
    drawing += "<rect style=\"&st0;\" width=\"1\" height=\"1\"/>&st0;\n";
  drawing += "</svg>\n";
  XmlBoundsRun run;
  EXPECT_TRUE(run.Reads(drawing)) << run.Xml.ErrorMessage().toStdString();
  EXPECT_EQ(run.Elements(), 5001);
}

TEST(XMLReaderBounds, NestingStopsWhereTheTreeReadersStop)
{
  const int limit = int(GisXmlMaxDepth());
  ASSERT_GE(limit, 100);
  // The deepest document the tree readers read, whatever libxml2 counts: the SAX reader agrees
  // with them at and around it, and refuses with their message.
  int deepestTreeRead = 0;
  for (int depth = limit - 3; depth <= limit + 3; ++depth) {
    SCOPED_TRACE(depth);
    const QByteArray document = NestedForBoundsTest(depth);
    const QString treeError = TreeReaderErrorForBoundsTest(document);
    XmlBoundsRun run;
    const bool reads = run.Reads(document);
    EXPECT_EQ(reads, treeError.isEmpty()) << treeError.toStdString();
    if (treeError.isEmpty()) {
      deepestTreeRead = depth;
      EXPECT_EQ(run.Elements(), depth);
    } else {
      EXPECT_EQ(run.Xml.ErrorMessage(), treeError);
      EXPECT_EQ(run.Xml.ErrorMessage(), GisXmlExcessiveDepthMessage());
      EXPECT_EQ(run.Elements(), deepestTreeRead) << "the element past the limit reaches no handler";
    }
  }
  EXPECT_GT(deepestTreeRead, limit - 3);
  EXPECT_LT(deepestTreeRead, limit + 3);
}

TEST(XMLReaderBounds, AMillionDeepDocumentIsRefusedAtTheLimit)
{
  XmlBoundsRun run;
  EXPECT_FALSE(run.Reads(NestedForBoundsTest(1000000)));
  EXPECT_EQ(run.Xml.ErrorMessage(), GisXmlExcessiveDepthMessage());
  EXPECT_LE(run.Elements(), int(GisXmlMaxDepth()) + 1);
}
