/*
 * Checks the exact text that the XML writer produces for a sequence of SAX events. Most cases send
 * content events through the content writer, which passes them to a document writer bound to a
 * memory stream; document type, entity, comment and CDATA events go to the document writer
 * directly. Options such as the prolog or the short empty form are set before the document starts.
 * The last case uses the document writer alone, first with a file of its own and then with a
 * caller's stream.
 */
#include "gis/core/GisXMLWriter.h"
#include "gis/core/GisMemoryStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A document writer that writes into a memory stream of the test's, driven through the content
// writer as callers drive it.
struct XmlWriterForTest
{
  XmlWriterForTest()
  {
    Content.SetDocumentWriter(&Document);
    Document.SetStream(&Output);
  }
  QString Text() { return QString::fromUtf8(Output.Memory(), static_cast<qsizetype>(Output.Size())); }

  // The order matters: members are destroyed in reverse, so the content writer goes before the
  // document writer it points to, and that one before its stream.
  TGIS_MemoryStream Output;
  T_SAXDocumentWriter Document;
  T_SAXContentWriter Content;
};

T_SaxAttributes OneAttributeForWriterTest(const QString &name, const QString &value)
{
  T_SaxAttributes attributes;
  // The namespace is empty, so the local and the qualified name are the same.
  attributes.Add(QString(), name, name, value);
  return attributes;
}

const QString XmlProlog = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");

} // namespace

TEST(XMLWriter, ElementWithAttributeAndTextIsOneLineAfterTheProlog)
{
  XmlWriterForTest writer;
  writer.Content.StartDocument();
  writer.Content.StartElement(QString(), QStringLiteral("a"), QStringLiteral("a"),
                              OneAttributeForWriterTest(QStringLiteral("x"), QStringLiteral("1")));
  writer.Content.Characters(QStringLiteral("t"));
  writer.Content.EndElement(QString(), QStringLiteral("a"), QStringLiteral("a"));
  writer.Content.EndDocument();
  // No line break separates the prolog from the root element, and none follows the root.
  EXPECT_EQ(writer.Text(), XmlProlog + QStringLiteral("<a x=\"1\">t</a>"));
}

TEST(XMLWriter, EmptyElementsAndNesting)
{
  struct Case
  {
    bool ShortForm;
    QString Expected;
  };
  const Case cases[] = {
      {true, QStringLiteral("<r><e/><e/></r>")},
      {false, QStringLiteral("<r><e></e><e></e></r>")},
  };
  for (const Case &c : cases) {
    XmlWriterForTest writer;
    writer.Document.IncludeProlog = false;
    // The form can be chosen only at the end event, since the writer cannot know at the start
    // event whether content will follow.
    writer.Document.EmptyShortForm = c.ShortForm;
    writer.Content.StartDocument();
    writer.Content.StartElement(QString(), QStringLiteral("r"), QStringLiteral("r"), {});
    for (int i = 0; i < 2; ++i) {
      writer.Content.StartElement(QString(), QStringLiteral("e"), QStringLiteral("e"), {});
      writer.Content.EndElement(QString(), QStringLiteral("e"), QStringLiteral("e"));
    }
    writer.Content.EndElement(QString(), QStringLiteral("r"), QStringLiteral("r"));
    // The text is read without an EndDocument, so the end of the root element must already have
    // completed the output.
    EXPECT_EQ(writer.Text(), c.Expected);
  }
}

TEST(XMLWriter, TextIsWrittenAsReceivedAndEscapeTextEscapes)
{
  XmlWriterForTest writer;
  writer.Document.IncludeProlog = false;
  writer.Content.StartDocument();
  writer.Content.StartElement(QString(), QStringLiteral("a"), QStringLiteral("a"), {});
  // The bare "<" goes out unchanged, because escaping is the caller's duty. The accented letter
  // takes two bytes in UTF-8, so the size checked below is 3 + 6 + 2 + 4 = 15.
  writer.Content.Characters(QStringLiteral("1 < 2 \u00e9"));
  writer.Content.EndElement(QString(), QStringLiteral("a"), QStringLiteral("a"));
  EXPECT_EQ(writer.Text(), QStringLiteral("<a>1 < 2 \u00e9</a>"));
  // UTF-8 whatever the declared encoding.
  EXPECT_EQ(writer.Output.Size(), 15);
  // The ampersands that escaping adds are not escaped again, so "<" ends as "&lt;" and not as
  // "&amp;lt;".
  EXPECT_EQ(T_SaxHandler::EscapeText(QStringLiteral("<\"a&b'>")), QStringLiteral("&lt;&quot;a&amp;b&apos;&gt;"));
}

TEST(XMLWriter, RemoveWhitesFast)
{
  // Tab and line feed become a space, whereas a carriage return is dropped, which joins b and c.
  EXPECT_EQ(T_SaxHandler::RemoveWhitesFast(QStringLiteral("a\tb\rc\nd")), QStringLiteral("a bc d"));
  // The input has three characters, as the escape \x01 ends before the letter x; both control
  // characters are removed.
  EXPECT_EQ(T_SaxHandler::RemoveWhitesFast(QStringLiteral("\x01x\x1f")), QStringLiteral("x"));
}

TEST(XMLWriter, DocumentTypeAndDeclarations)
{
  XmlWriterForTest writer;
  writer.Document.IncludeProlog = false;
  writer.Content.StartDocument();
  // With an empty public identifier the external identifier is written in its SYSTEM form.
  writer.Document.StartDTD(QStringLiteral("n"), QString(), QStringLiteral("d.dtd"));
  writer.Document.ElementDecl(QStringLiteral("e"), QStringLiteral("(#PCDATA)"));
  writer.Document.EndDTD();
  EXPECT_EQ(writer.Text(), QStringLiteral("<!DOCTYPE n SYSTEM \"d.dtd\"[<!ELEMENT e (#PCDATA)>]>"));

  XmlWriterForTest declarations;
  declarations.Document.IncludeProlog = false;
  declarations.Content.StartDocument();
  // No StartDTD comes first, so the first declaration opens a document type without a name, and
  // the start of the element closes it with "]>". The entity value has to bring its own quotes.
  declarations.Document.InternalEntityDecl(QStringLiteral("x"), QStringLiteral("\"v\""));
  declarations.Document.ExternalEntityDecl(QStringLiteral("y"), QStringLiteral("-//P"), QStringLiteral("y.txt"));
  declarations.Document.NotationDecl(QStringLiteral("gif"), QStringLiteral("-//G"), QString());
  declarations.Document.UnparsedEntityDecl(QStringLiteral("pic"), QString(), QStringLiteral("p.gif"),
                                           QStringLiteral("gif"));
  // The choice "a|b" is put in parentheses by the writer. The empty default value leaves the space
  // before ">" in the expected text.
  declarations.Document.AttributeDecl(QStringLiteral("e"), QStringLiteral("k"), QStringLiteral("a|b"),
                                      QStringLiteral("#IMPLIED"), QString());
  declarations.Content.StartElement(QString(), QStringLiteral("e"), QStringLiteral("e"), {});
  declarations.Content.EndElement(QString(), QStringLiteral("e"), QStringLiteral("e"));
  EXPECT_EQ(declarations.Text(),
            QStringLiteral("<!DOCTYPE [<!ENTITY x \"v\"><!ENTITY y PUBLIC \"-//P\" \"y.txt\">"
                           "<!NOTATION gif PUBLIC \"-//G\"><!ENTITY pic SYSTEM \"p.gif\" NDATA gif>"
                           "<!ATTLIST e k (a|b) #IMPLIED >]><e/>"));
}

TEST(XMLWriter, EntityContentIsSkippedUnlessExpanded)
{
  struct Case
  {
    bool Expand;
    QString Expected;
  };
  // Without expansion the reference replaces the content, and with it the content replaces the
  // reference. The second entity is written as &e; in both cases because it has none.
  const Case cases[] = {
      {false, QStringLiteral("<a>&x;&e;</a>")},
      {true, QStringLiteral("<a>text&e;</a>")},
  };
  for (const Case &c : cases) {
    XmlWriterForTest writer;
    writer.Document.IncludeProlog = false;
    writer.Document.ExpandEntities = c.Expand;
    writer.Content.StartDocument();
    writer.Content.StartElement(QString(), QStringLiteral("a"), QStringLiteral("a"), {});
    writer.Document.StartEntity(QStringLiteral("x"));
    // The text takes the usual path through the content writer, yet it is held back or written
    // according to the entity opened on the document writer.
    writer.Content.Characters(QStringLiteral("text"));
    writer.Document.EndEntity(QStringLiteral("x"));
    // An entity without content is written as its reference.
    writer.Document.StartEntity(QStringLiteral("e"));
    writer.Document.EndEntity(QStringLiteral("e"));
    writer.Content.EndElement(QString(), QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_EQ(writer.Text(), c.Expected);
  }
}

TEST(XMLWriter, OtherEventsAndIndent)
{
  XmlWriterForTest writer;
  writer.Document.IncludeProlog = false;
  writer.Document.Indent = true;
  writer.Content.StartDocument();
  // The mapping comes before its element, as the declaration is written into the next start tag.
  writer.Content.StartPrefixMapping(QStringLiteral("p"), QStringLiteral("urn:p"));
  writer.Content.StartElement(QStringLiteral("urn:p"), QStringLiteral("a"), QStringLiteral("p:a"), {});
  // This whitespace is not expected in the output, which stays on one line although Indent is set.
  writer.Content.IgnorableWhitespace(QStringLiteral("\n  "));
  writer.Content.ProcessingInstruction(QStringLiteral("go"), QStringLiteral("now"));
  writer.Document.Comment(QStringLiteral(" c "));
  writer.Document.StartCData();
  // Inside a CDATA section markup characters stand for themselves, so the text needs no escaping.
  writer.Content.Characters(QStringLiteral("<raw>"));
  writer.Document.EndCData();
  writer.Content.SkippedEntity(QStringLiteral("s"));
  writer.Content.EndElement(QStringLiteral("urn:p"), QStringLiteral("a"), QStringLiteral("p:a"));
  EXPECT_EQ(writer.Text(),
            QStringLiteral("<p:a xmlns:p=\"urn:p\"><?go now?><!-- c --><![CDATA[<raw>]]>&s;</p:a>"));
}

TEST(XMLWriter, WritesItsOwnFileAndLeavesTheCallersStreamOpen)
{
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("out.xml"));
  T_SAXDocumentWriter writer;
  writer.StandAlone = true;
  writer.SetFilename(path);
  writer.StartDocument();
  writer.StartElement(QString(), QStringLiteral("r"), QStringLiteral("r"), {});
  writer.EndElement(QString(), QStringLiteral("r"), QStringLiteral("r"));
  writer.EndDocument();
  // The file is read while the writer still exists, so EndDocument must have put the complete text
  // on disk.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r/>"));

  // A caller's stream is emptied at the start and stays usable after the end.
  TGIS_MemoryStream stream;
  // Three bytes are already in the stream and its position is behind them; a writer that merely
  // carried on would give "old<n/>".
  stream.Write("old", 3);
  writer.SetStream(&stream);
  // Setting a stream takes the place of the file, so the earlier name is gone and the file above
  // is not written again.
  EXPECT_TRUE(writer.Filename().isEmpty());
  writer.IncludeProlog = false;
  writer.StartDocument();
  writer.StartElement(QString(), QStringLiteral("n"), QStringLiteral("n"), {});
  writer.EndElement(QString(), QStringLiteral("n"), QStringLiteral("n"));
  writer.EndDocument();
  EXPECT_EQ(QByteArray(stream.Memory(), static_cast<qsizetype>(stream.Size())), QByteArray("<n/>"));
  EXPECT_EQ(writer.Stream(), &stream);
}
