/*
 * Drives the SAX reader with documents from memory and from files, and checks what reaches the
 * handler and what the reader keeps as its error. A logging handler turns the events into lines of
 * text, so a whole parse can be compared as one joined string. Several cases prove an absence: no
 * entity text, no network connection, no event after a failure. The last case chains the reader to
 * the content writer and reads the result back, which ties both directions together.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisXML.h"
#include "gis/core/GisMemoryStream.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Writes every event it receives as one line of text.
class XmlEventLogForReaderTest : public T_SaxHandler
{
public:
  void StartDocument() override { Events << QStringLiteral("document"); }
  void EndDocument() override { Events << QStringLiteral("end document"); }
  void StartPrefixMapping(const QString &prefix, const QString &uri) override
  {
    Events << QStringLiteral("prefix %1=%2").arg(prefix, uri);
  }
  void StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                    const T_SaxAttributes &attributes) override
  {
    QString event = QStringLiteral("start %1 %2 {%3}").arg(qName, localName, namespaceURI);
    for (const T_SaxAttributes::Item &attribute : attributes)
      event += QStringLiteral(" %1=%2").arg(attribute.QName, attribute.Value);
    Events << event;
    // The event is logged before the throw, so the log still shows the element at which the parse
    // was stopped.
    if (FailAt == localName)
      throw Exception(QStringLiteral("no %1 wanted").arg(localName));
  }
  void EndElement(const QString &, const QString &, const QString &qName) override
  {
    Events << QStringLiteral("end %1").arg(qName);
  }
  void Characters(const QString &text) override
  {
    // Text is also gathered without separators, because a reader may deliver one run of text in
    // several calls and a search in the event lines could miss a word split between them.
    Characters_ += text;
    Events << QStringLiteral("chars %1").arg(text);
  }
  void ProcessingInstruction(const QString &target, const QString &data) override
  {
    Events << QStringLiteral("pi %1 %2").arg(target, data);
  }
  void SkippedEntity(const QString &name) override { Events << QStringLiteral("skipped %1").arg(name); }

  QStringList Events;
  QString Characters_;
  QString FailAt;
};

struct XmlReaderRun
{
  // The reader owns the handler, and the cast in Log() is valid because this constructor installs
  // that very type. Replacing the handler with another type would make Log() undefined behaviour.
  XmlReaderRun() : Xml(std::make_unique<XmlEventLogForReaderTest>()) {}
  XmlEventLogForReaderTest &Log() { return static_cast<XmlEventLogForReaderTest &>(*Xml.Handler()); }
  TGIS_XML Xml;
};

QString FixturePathForReaderTest(const QString &name)
{
  // The macro has to expand to a string literal, since it is joined to the following literal at
  // compile time.
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/xml/") + name;
}

} // namespace

TEST(XMLReader, DeliversContentAndParsesAnInternalDocumentType)
{
  XmlReaderRun run;
  run.Xml.SAX()->parse(QByteArrayLiteral("<?xml version=\"1.0\"?>\n"
                                         "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e \"inner text\">]>\n"
                                         "<r xmlns:p=\"urn:p\" a=\"1 &amp; 2\"><?go now?><p:s p:k=\"v\"/>x&e;y</r>"));
  // The reference to e arrives as a skipped entity and splits the text into x and y. The namespace
  // declaration shows up as a prefix event before its element and is not repeated among the
  // attributes. The element r has an empty namespace because the declaration binds just the prefix
  // p.
  EXPECT_EQ(run.Log().Events.join(QLatin1Char('|')),
            QStringLiteral("document|prefix p=urn:p|start r r {} a=1 & 2|pi go now|start p:s s {urn:p} p:k=v|"
                           "end p:s|chars x|skipped e|chars y|end r|end document"));
  EXPECT_FALSE(run.Log().Characters_.contains(QStringLiteral("inner")));
  EXPECT_TRUE(run.Xml.ErrorMessage().isEmpty());
}

TEST(XMLReader, ExternalEntitiesAreNeverRead)
{
  QTemporaryDir folder;
  // The inner blocks below close each file before the parse, so the buffered content is on disk by
  // the time the reader could look for it.
  const QString secret = QDir(folder.path()).filePath(QStringLiteral("secret.txt"));
  {
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TOP SECRET");
  }
  const QString document = QDir(folder.path()).filePath(QStringLiteral("doc.xml"));
  {
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>[&x;]</r>");
  }
  XmlReaderRun run;
  try {
    // The entity names its file by a relative path, so the document is read from its own folder,
    // where that path would resolve to the existing file.
    run.Xml.SAX()->parseURL(document);
  } catch (const EGIS_XMLParseError &) {
    // Refusing the entity may also end the parse; what matters is that its text arrives nowhere.
  }
  EXPECT_FALSE(run.Log().Characters_.contains(QStringLiteral("SECRET")));
  EXPECT_FALSE(run.Log().Events.join(QLatin1Char('\n')).contains(QStringLiteral("SECRET")));
}

TEST(XMLReader, NetworkIdentifiersOpenNoConnection)
{
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, which lets the system pick a free one; getsockname then reports
  // the number needed for the URL.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
  const QByteArray url = QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(ntohs(address.sin_port));

  XmlReaderRun run;
  try {
    run.Xml.SAX()->parse("<!DOCTYPE r SYSTEM \"" + url + "/d.dtd\" [<!ENTITY x SYSTEM \"" + url +
                         "/e.txt\">]><r>&x;</r>");
  } catch (const EGIS_XMLParseError &) {
  }
  // A connection attempt would make the listening socket readable without an accept call, so a
  // poll result of 0 after 200 ms means nobody connected. The parse has already returned by then,
  // whether or not it threw.
  pollfd waiting{listener, POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 200), 0) << "the reader connected to " << url.constData();
  ::close(listener);
}

TEST(XMLReader, EntityExpansionBombStaysUnexpanded)
{
  QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  // Each level refers ten times to the one below, and level 1 refers to lol, which has no number.
  // Fully expanded, lol9 would be 10^9 copies of three characters, or 3,000,000,000 characters.
  for (int level = 1; level <= 9; ++level) {
    bomb += "<!ENTITY lol" + QByteArray::number(level) + " \"";
    for (int i = 0; i < 10; ++i)
      bomb += "&lol" + (level > 1 ? QByteArray::number(level - 1) : QByteArray()) + ";";
    bomb += "\">";
  }
  bomb += "]><lolz>&lol9;</lolz>";
  XmlReaderRun run;
  try {
    run.Xml.SAX()->parse(bomb);
  } catch (const EGIS_XMLParseError &) {
  }
  // Refusing the document and reading it with the reference left alone are both accepted; the
  // limit applies to the text that reached the handler.
  EXPECT_LT(run.Log().Characters_.size(), 100);
}

TEST(XMLReader, MalformedDocumentsGiveTheLineXmllintReports)
{
  QFile table(FixturePathForReaderTest(QStringLiteral("malformed-lines.tsv")));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
  int cases = 0;
  for (const QString &line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('#')))
      continue;
    // The fields are the file name, the expected line and the expected message. Splitting keeps
    // empty fields, so a row with a missing tab is caught by the size check below.
    const QStringList fields = line.split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 3) << line.toStdString();
    XmlReaderRun run;
    EXPECT_THROW(run.Xml.SAX()->parseURL(FixturePathForReaderTest(fields[0])), EGIS_XMLParseError) << fields[0].toStdString();
    EXPECT_EQ(run.Xml.ErrorLine(), fields[1].toInt()) << fields[0].toStdString();
    EXPECT_EQ(run.Xml.ErrorMessage(), fields[2]) << fields[0].toStdString();
    ++cases;
  }
  // The fixed count keeps the test from passing on a table that has lost its rows; it must change
  // together with the table.
  EXPECT_EQ(cases, 4);
}

TEST(XMLReader, ErrorsBelongToTheirReaderAndAreClearedWhenAParseStarts)
{
  XmlReaderRun failed;
  EXPECT_THROW(failed.Xml.SAX()->parse("<a><b></a>"), EGIS_XMLParseError);
  EXPECT_FALSE(failed.Xml.ErrorMessage().isEmpty());
  EXPECT_EQ(failed.Xml.ErrorLine(), 1);

  XmlReaderRun fresh;
  EXPECT_TRUE(fresh.Xml.ErrorMessage().isEmpty());
  EXPECT_EQ(fresh.Xml.ErrorLine(), 0);

  // The reader that has just failed is used again on purpose: a good parse must drop the error
  // left by the previous one.
  failed.Xml.SAX()->parse("<a/>");
  EXPECT_TRUE(failed.Xml.ErrorMessage().isEmpty());
}

TEST(XMLReader, BadInputFailsWithoutCrashing)
{
  // The length 6 is given explicitly because the bytes begin with a zero, at which a plain C
  // string would end. The last input is well-formed up to its end, where the element is still
  // open.
  const QByteArray inputs[] = {QByteArray(), QByteArray("\0\1\2\3\xff\xfe", 6), QByteArray("plain text"),
                               QByteArray("<a>") + QByteArray(300, 'x')};
  for (const QByteArray &input : inputs) {
    XmlReaderRun run;
    EXPECT_THROW(run.Xml.SAX()->parse(input), EGIS_XMLParseError);
    EXPECT_FALSE(run.Xml.ErrorMessage().isEmpty());
  }
  XmlReaderRun missing;
  try {
    missing.Xml.SAX()->parseURL(QStringLiteral("/nonexistent/folder/none.xml"));
    FAIL() << "no failure";
  } catch (const EGIS_Exception &error) {
    // A file that cannot be opened is recognised by the number at the front of its message, so the
    // wording after it may vary.
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0031 "))) << error.Message().toStdString();
  }
}

TEST(XMLReader, CallbackFailureStopsTheParseAndIsRaisedUnchanged)
{
  XmlReaderRun run;
  // The failing element must be set before the parse starts, since the handler compares it during
  // the callbacks.
  run.Log().FailAt = QStringLiteral("b");
  try {
    run.Xml.SAX()->parse("<a><b/><c/></a>");
    FAIL() << "no failure";
  } catch (const EGIS_XMLParseError &) {
    // Reader errors are caught ahead of the general handler, so a callback failure wrapped as a
    // parse error fails the test here.
    FAIL() << "a callback failure is no reader error";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("no b wanted"));
  }
  EXPECT_TRUE(run.Xml.ErrorMessage().isEmpty());
  EXPECT_FALSE(run.Log().Events.join(QLatin1Char(' ')).contains(QStringLiteral("start c")));
}

TEST(XMLReader, KeptMessagesLoseOneLineEnd)
{
  struct Case
  {
    const char *Reported;
    const char *Kept;
  };
  // One line end is a final "\n", "\r" or the pair "\r\n". In "m\n\r" the last two characters are
  // not such a pair, so just the "\r" goes and "m\n" stays.
  const Case cases[] = {{"m\r\n", "m"}, {"m\n\r", "m\n"}, {"m\n\n", "m\n"}, {"m", "m"}, {"", ""}};
  for (const Case &c : cases) {
    T_SaxErrorHandler errors;
    errors.FatalError(QString::fromLatin1(c.Reported), 7);
    EXPECT_EQ(errors.Message(), QString::fromLatin1(c.Kept)) << c.Reported;
    EXPECT_EQ(errors.Line(), 7);
  }
}

namespace {

// Copies what it reads to a content writer, escaping texts as the writer's callers do.
class EscapingCopierForReaderTest : public T_SaxHandler
{
public:
  explicit EscapingCopierForReaderTest(T_SAXContentWriter &writer) : FWriter(writer) {}
  void StartDocument() override { FWriter.StartDocument(); }
  void EndDocument() override { FWriter.EndDocument(); }
  void StartPrefixMapping(const QString &prefix, const QString &uri) override
  {
    FWriter.StartPrefixMapping(prefix, EscapeText(uri));
  }
  void StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                    const T_SaxAttributes &attributes) override
  {
    // The received attributes are constant, so an escaped copy is built. Names pass through
    // unchanged; values need escaping here because the writer puts out text as it gets it.
    T_SaxAttributes escaped;
    for (const T_SaxAttributes::Item &item : attributes)
      escaped.Add(item.NamespaceURI, item.LocalName, item.QName, EscapeText(item.Value));
    FWriter.StartElement(namespaceURI, localName, qName, escaped);
  }
  void EndElement(const QString &namespaceURI, const QString &localName, const QString &qName) override
  {
    FWriter.EndElement(namespaceURI, localName, qName);
  }
  void Characters(const QString &text) override { FWriter.Characters(EscapeText(text)); }
  void ProcessingInstruction(const QString &target, const QString &data) override
  {
    FWriter.ProcessingInstruction(target, data);
  }

private:
  // Held by reference and not owned, so the writer has to outlive the reader that owns this
  // handler.
  T_SAXContentWriter &FWriter;
};

} // namespace

TEST(XMLReader, ContentWriterCopiesADocumentThatParsesAgain)
{
  // The reader drives a content writer; the writer's output is read back.
  TGIS_MemoryStream output;
  T_SAXDocumentWriter documentWriter;
  documentWriter.SetStream(&output);
  T_SAXContentWriter contentWriter;
  contentWriter.SetDocumentWriter(&documentWriter);
  // Events run from the reader through the copier and the content writer to the document writer,
  // which fills the stream. The reader is declared last and is therefore destroyed first, before
  // the objects its handler refers to.
  TGIS_XML reader(std::make_unique<EscapingCopierForReaderTest>(contentWriter));
  reader.SAX()->parseURL(FixturePathForReaderTest(QStringLiteral("well-formed.xml")));
  const QByteArray written(output.Memory(), static_cast<qsizetype>(output.Size()));
  EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><catalogue"));

  XmlReaderRun again;
  again.Xml.SAX()->parse(written);
  EXPECT_TRUE(again.Xml.ErrorMessage().isEmpty());
  XmlReaderRun original;
  original.Xml.SAX()->parseURL(FixturePathForReaderTest(QStringLiteral("well-formed.xml")));
  // Events are compared instead of bytes, because two texts may differ in form, such as <e/> and
  // <e></e>, and still mean the same document.
  EXPECT_EQ(again.Log().Events.join(QLatin1Char('|')), original.Log().Events.join(QLatin1Char('|')));
}
