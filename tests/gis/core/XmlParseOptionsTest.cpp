/*
 * Checks the shared libxml2 parse options and the external entity loader that goes with them. One
 * test inspects the option bits, one calls the loader directly, and one parses a document whose
 * entity points at a real file, also with substitution switched on. The last parses with two
 * contexts to show that errors are kept per context.
 */
#include "gis/core/GisXmlParseOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

// libxml2 objects must be released by the library's own functions, so the smart pointers get these
// deleters; they are not called for a null pointer.
struct XmlOptionsCtxtFree {
  void operator()(xmlParserCtxt *ctxt) const { xmlFreeParserCtxt(ctxt); }
};
struct XmlOptionsDocFree {
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using XmlOptionsCtxt = std::unique_ptr<xmlParserCtxt, XmlOptionsCtxtFree>;
using XmlOptionsDoc = std::unique_ptr<xmlDoc, XmlOptionsDocFree>;

// A file whose content must never reach a parsed document.
QString writeSecretForXmlOptionsTest(const QTemporaryDir &dir)
{
  const QString path = dir.filePath("secret.txt");
  QFile file(path);
  // EXPECT is used because ASSERT returns without a value, which does not compile in a function
  // returning a string. The file is closed on return and lives as long as the caller's folder.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("TOPSECRET");
  return path;
}

QString rootTextOf(xmlDoc *doc)
{
  // The library returns a newly allocated copy, which has to be released with xmlFree after the
  // conversion.
  xmlChar *text = xmlNodeGetContent(xmlDocGetRootElement(doc));
  const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
  xmlFree(text);
  return result;
}

} // namespace

TEST(GisXmlParseOptions, KeepTheNetworkOffAndNothingExpandedOrLoaded)
{
  const int options = GisXmlParseOptions();
  EXPECT_TRUE(options & XML_PARSE_NONET);
  for (int forbidden : {XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID,
                        XML_PARSE_HUGE, XML_PARSE_XINCLUDE})
    EXPECT_FALSE(options & forbidden) << forbidden;
}

TEST(GisXmlParseOptions, TheInstalledLoaderRefusesAnExistingFile)
{
  QTemporaryDir dir;
  const QByteArray path = writeSecretForXmlOptionsTest(dir).toUtf8();
  // The returned options are dropped; the call is made first so that the loader is in place when
  // it is fetched below.
  GisXmlParseOptions();
  XmlOptionsCtxt ctxt(xmlNewParserCtxt());
  EXPECT_EQ(xmlGetExternalEntityLoader()(path.constData(), nullptr, ctxt.get()), nullptr);
}

TEST(GisXmlParseOptions, AnExternalEntityNeverReadsItsFileEvenWhenACallerAsksForExpansion)
{
  QTemporaryDir dir;
  const QString url = "file://" + writeSecretForXmlOptionsTest(dir);
  const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e SYSTEM \"" + url.toUtf8() +
                         "\">]>\n<r>before&e;after</r>\n";
  // Both with our options and with the substituting options a careless caller might add.
  for (int extra : {0, XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR}) {
    const int options = GisXmlParseOptions() | extra;
    XmlOptionsCtxt ctxt(xmlNewParserCtxt());
    XmlOptionsDoc doc(xmlCtxtReadMemory(ctxt.get(), xml.constData(), int(xml.size()), "test.xml",
                                        nullptr, options));
    // A refused document passes as well; if one is built, its text must lack the file's content.
    if (doc) {
      EXPECT_FALSE(rootTextOf(doc.get()).contains("TOPSECRET")) << extra;
    }
  }
}

TEST(GisXmlParseOptions, EachContextKeepsItsOwnError)
{
  const int options = GisXmlParseOptions();
  const QByteArray broken = "<a>\n<b>\n</a>";
  const QByteArray sound = "<a><b/></a>";
  XmlOptionsCtxt first(xmlNewParserCtxt());
  XmlOptionsCtxt second(xmlNewParserCtxt());
  // Both parses finish before either error is read, so an error store shared by the contexts would
  // show up in the checks below.
  XmlOptionsDoc bad(xmlCtxtReadMemory(first.get(), broken.constData(), int(broken.size()), "bad.xml",
                                      nullptr, options));
  XmlOptionsDoc good(xmlCtxtReadMemory(second.get(), sound.constData(), int(sound.size()), "good.xml",
                                       nullptr, options));
  EXPECT_EQ(bad, nullptr);
  ASSERT_NE(good, nullptr);
  const xmlError *error = xmlCtxtGetLastError(first.get());
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->code, XML_ERR_OK);
  EXPECT_EQ(error->line, 3);
  const xmlError *none = xmlCtxtGetLastError(second.get());
  EXPECT_TRUE(none == nullptr || none->code == XML_ERR_OK);
}
