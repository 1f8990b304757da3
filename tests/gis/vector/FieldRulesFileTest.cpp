/*
 * Checks the XML side file of a layer's field rules in both directions. GisFormatFieldRules and
 * GisWriteFieldRules turn rules into text or a file, GisParseFieldRules turns text into entries,
 * and a layer's ReadFieldRules and SaveData tie both to a path on disk. The writing tests mostly
 * share one sample layer whose bytes are compared with a committed fixture, so changing its
 * builders means changing the fixture too. The parsing tests feed small documents and look at the
 * entries or at the error text. Tests that count warnings replace the process-wide Qt message
 * handler and have to put the previous one back.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisFieldRule.h"
#include "gis/vector/GisFieldRulesFile.h"
#include "gis/vector/GisLayerVector.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString fldxFixtureFolder = QStringLiteral(CARTEVA_TEST_FIXTURES "/vector");

// Every field made here is a string of the same size, even SIZE, whose check compares numbers:
// these tests carry rules to and from text and never run them against values. The returned
// reference points at the layer's own field, so it must not outlive the layer.
TGIS_FieldInfo &addFieldForRulesFileTest(TGIS_LayerVector &layer, const QString &name)
{
  layer.AddFieldInternal(name, gisFieldTypeString, 20, 0);
  return *layer.FieldInfo(layer.FindField(name));
}

// A rule with every element the side file knows.
std::unique_ptr<TGIS_FieldRule> makeFullRuleForRulesFileTest()
{
  auto rule = std::make_unique<TGIS_FieldRule>();
  rule->SetCaption(QStringLiteral("Land cover"));
  // The angle brackets, the ampersand and the quotes only survive a round trip if the writer
  // escapes them. The alias with an umlaut below does the same for UTF-8.
  rule->SetLongName(QStringLiteral("Land cover class <main> & \"other\""));
  rule->ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("Forest", "F"));
  rule->ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("Wasser ü", "W"));
  auto &checks = rule->ValueChecks().Checks();
  // The three checks take one mode each, and between them leave out the content once and the
  // message once, so empty parts are written and read as well.
  checks.push_back(std::make_unique<TGIS_FieldValueCheck>(gisFieldValueCheckMode_AfterEdit,
                                                          gisFieldValueCheckFormula_Required, "", "Needed"));
  checks.push_back(std::make_unique<TGIS_FieldValueCheck>(gisFieldValueCheckMode_OnEdit,
                                                          gisFieldValueCheckFormula_Regex, "[A-Z]{1,2}", ""));
  checks.push_back(std::make_unique<TGIS_FieldValueCheck>(gisFieldValueCheckMode_Both,
                                                          gisFieldValueCheckFormula_DateGE, "2020-01-01", "Too old"));
  rule->Values().SetMode(gisFieldValuesMode_SelectList);
  rule->Values().Items() << "F" << "W" << "A";
  rule->Values().SetDefaultValue(Variant(QStringLiteral("F")));
  return rule;
}

// The layer the committed sample file was written from.
void fillSampleLayerForRulesFileTest(TGIS_LayerVector &layer)
{
  addFieldForRulesFileTest(layer, "COVER").SetRules(makeFullRuleForRulesFileTest());
  addFieldForRulesFileTest(layer, "PLAIN");
  // A deleted field that still has a rule: the writer must leave it out because of the deletion,
  // while PLAIN is left out for having no rule. Of the four fields only COVER and SIZE reach the
  // file.
  TGIS_FieldInfo &deleted = addFieldForRulesFileTest(layer, "GONE");
  deleted.SetRules(std::make_unique<TGIS_FieldRule>());
  deleted.SetDeleted(true);
  // No caption, long name, aliases or values are set, which shows what the writer does with absent
  // parts and what the reader puts in their place.
  auto minimal = std::make_unique<TGIS_FieldRule>();
  minimal->ValueChecks().Checks().push_back(std::make_unique<TGIS_FieldValueCheck>(
      gisFieldValueCheckMode_Both, gisFieldValueCheckFormula_NumberGE, "10", "At least 10"));
  addFieldForRulesFileTest(layer, "SIZE").SetRules(std::move(minimal));
}

QByteArray readFileForRulesFileTest(const QString &path)
{
  QFile file(path);
  // An ASSERT would not compile here, as it returns without a value. When the file does not open
  // the test is marked failed and goes on with an empty array.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void writeFileForRulesFileTest(const QString &path, const QByteArray &content)
{
  QFile file(path);
  // A failed ASSERT leaves only this helper, not the calling test. The QFile closes when it goes
  // out of scope, so the content is in the file once the helper returns.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

QByteArray fieldsDocumentForRulesFileTest(const QByteArray &fieldBody)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarovEDE><Fields><Field>" + fieldBody +
         "</Field></Fields></VarovEDE>\n";
}

// The failure of parsing the text, checked to be a wrong-format error naming the path.
QString parseFailureForRulesFileTest(const QByteArray &xml)
{
  // An empty result means that nothing was raised, so callers can tell acceptance from refusal by
  // the string alone. An exception of another type is not caught and fails the test.
  try {
    GisParseFieldRules(xml, QStringLiteral("/data/roads.shp.fldx"));
  } catch (const EGIS_Exception &error) {
    // The expected prefix is built from the error's own RefString, so this proves only the
    // wording; the comparison after it pins RefString to the path that was passed in.
    EXPECT_TRUE(error.Message().startsWith(
        GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), error.RefString, 0)));
    EXPECT_EQ(error.RefString, "/data/roads.shp.fldx");
    return error.Message();
  }
  return QString();
}

} // namespace

TEST(GisFieldRulesFile, EveryElementRoundTrips)
{
  TGIS_LayerVector layer;
  fillSampleLayerForRulesFileTest(layer);
  const std::vector<TGIS_FieldRulesFileEntry> entries =
      GisParseFieldRules(GisFormatFieldRules(layer), QStringLiteral("sample.fldx"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "COVER");
  EXPECT_EQ(entries[1].Name, "SIZE");

  // Index 0 is COVER, the first field the sample adds. The values are compared with the rule
  // object in the layer, so the sample can change without touching these lines.
  const TGIS_FieldRule &expected = *layer.Fields()[0]->Rules();
  const TGIS_FieldRule &read = *entries[0].Rule;
  EXPECT_EQ(read.Caption(), expected.Caption());
  EXPECT_EQ(read.LongName(), expected.LongName());
  ASSERT_EQ(read.ValueAliases().Aliases().size(), expected.ValueAliases().Aliases().size());
  for (std::size_t i = 0; i < read.ValueAliases().Aliases().size(); ++i) {
    EXPECT_EQ(read.ValueAliases().Aliases()[i]->Alias(), expected.ValueAliases().Aliases()[i]->Alias());
    EXPECT_EQ(read.ValueAliases().Aliases()[i]->Value(), expected.ValueAliases().Aliases()[i]->Value());
  }
  ASSERT_EQ(read.ValueChecks().Checks().size(), expected.ValueChecks().Checks().size());
  for (std::size_t i = 0; i < read.ValueChecks().Checks().size(); ++i) {
    const TGIS_FieldValueCheck &a = *read.ValueChecks().Checks()[i];
    const TGIS_FieldValueCheck &b = *expected.ValueChecks().Checks()[i];
    EXPECT_EQ(a.Mode(), b.Mode()) << i;
    EXPECT_EQ(a.Formula(), b.Formula()) << i;
    EXPECT_EQ(a.Content(), b.Content()) << i;
    EXPECT_EQ(a.Message(), b.Message()) << i;
  }
  EXPECT_EQ(read.Values().Mode(), expected.Values().Mode());
  EXPECT_EQ(read.Values().Items(), expected.Values().Items());
  EXPECT_EQ(read.Values().DefaultValue().AsString(), "F");
  // A rule just read must not count as changed, since a modified rule makes a persistent layer
  // report that it must be saved.
  EXPECT_FALSE(read.Modified());

  // A rule without a caption reads back with the field's name as its caption.
  EXPECT_EQ(entries[1].Rule->Caption(), "SIZE");
  EXPECT_EQ(entries[1].Rule->Values().Mode(), gisFieldValuesMode_Edit);
  EXPECT_TRUE(entries[1].Rule->Values().DefaultValue().IsEmpty());
}

TEST(GisFieldRulesFile, WritesTheCommittedSample)
{
  TGIS_LayerVector layer;
  fillSampleLayerForRulesFileTest(layer);
  QTemporaryDir dir;
  const QString path = dir.filePath("sample.shp.fldx");
  GisWriteFieldRules(path, layer);
  // Raw bytes are compared, so indentation and line ends count too. This notices a change of
  // format that the round trip misses when writer and reader change together.
  EXPECT_EQ(readFileForRulesFileTest(path), readFileForRulesFileTest(fldxFixtureFolder + "/sample.shp.fldx"));
  // Nothing is left beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sample.shp.fldx"});
}

TEST(GisFieldRulesFile, ElementsOfAFieldInTheirOrder)
{
  TGIS_LayerVector layer;
  fillSampleLayerForRulesFileTest(layer);
  const QString text = QString::fromUtf8(GisFormatFieldRules(layer));
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  struct Case {
    const char *Before;
    const char *After;
  };
  // indexOf finds the first occurrence, which belongs to COVER as the first field written. The
  // mode of the values is searched with its text because the first check already has a Mode
  // element of its own, AfterEdit, further up.
  for (const Case &c : {Case{"<Name>COVER", "<LongName>"}, Case{"<LongName>", "<Caption>"},
                        Case{"<Caption>", "<ValueAliases>"}, Case{"<ValueAliases>", "<ValueChecks>"},
                        Case{"<ValueChecks>", "<Values>"}, Case{"<Mode>SelectList", "<Items>"},
                        Case{"<Items>", "<DefaultValue>"}})
    EXPECT_LT(text.indexOf(c.Before), text.indexOf(c.After)) << c.Before << " before " << c.After;
  // The rule without aliases, caption or items still has its three lists, and its check of mode
  // Both has no Mode element.
  const QString size = text.mid(text.indexOf("<Name>SIZE"));
  EXPECT_TRUE(size.contains("<ValueAliases/>"));
  EXPECT_TRUE(size.contains("<ValueCheck>\n          <Formula>NumberGE</Formula>"));
  EXPECT_TRUE(size.contains("<Values/>"));
  EXPECT_FALSE(size.contains("<Caption>"));
  EXPECT_FALSE(text.contains("GONE"));
}

TEST(GisFieldRulesFile, XmllintAcceptsTheOutputAndFindsTheFieldNames)
{
  const QString xmllint = QStandardPaths::findExecutable("xmllint");
  if (xmllint.isEmpty())
    GTEST_SKIP() << "xmllint is not installed (the committed sample records its answers)";
  TGIS_LayerVector layer;
  fillSampleLayerForRulesFileTest(layer);
  QTemporaryDir dir;
  const QString path = dir.filePath("sample.shp.fldx");
  GisWriteFieldRules(path, layer);
  QProcess check;
  check.start(xmllint, {"--noout", path});
  // The wait is 30 seconds at most and also gives false when the process could not start, so the
  // exit code is read only after a real run.
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
  QProcess names;
  names.start(xmllint, {"--xpath", "//Field/Name/text()", path});
  ASSERT_TRUE(names.waitForFinished(30000));
  EXPECT_EQ(names.readAllStandardOutput(), readFileForRulesFileTest(fldxFixtureFolder + "/sample.shp.fldx.names.txt"));
}

TEST(GisFieldRulesFile, CheckModesAsRead)
{
  struct Case {
    const char *ModeElement;
    TGIS_FieldValueCheckMode Expected;
  };
  // A missing and an empty Mode both mean Both. The reader has to accept the missing one because
  // the writer leaves the element out for that mode.
  const Case cases[] = {
      {"", gisFieldValueCheckMode_Both},
      {"<Mode/>", gisFieldValueCheckMode_Both},
      {"<Mode>Both</Mode>", gisFieldValueCheckMode_Both},
      {"<Mode>OnEdit</Mode>", gisFieldValueCheckMode_OnEdit},
      {"<Mode>AfterEdit</Mode>", gisFieldValueCheckMode_AfterEdit},
  };
  for (const Case &c : cases) {
    const QByteArray xml = fieldsDocumentForRulesFileTest(
        "<Name>A</Name><ValueChecks><ValueCheck>" + QByteArray(c.ModeElement) +
        "<Formula>Required</Formula></ValueCheck></ValueChecks>");
    const auto entries = GisParseFieldRules(xml, "a.fldx");
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].Rule->ValueChecks().Checks().size(), 1u);
    EXPECT_EQ(entries[0].Rule->ValueChecks().Checks()[0]->Mode(), c.Expected) << c.ModeElement;
  }
}

TEST(GisFieldRulesFile, ValuesModeAfterItemsKeepsThem)
{
  // The writer puts Mode before Items; here it comes last. Setting the mode must therefore not
  // clear the items already read, and an empty DefaultValue element must count as no default.
  const auto entries = GisParseFieldRules(
      fieldsDocumentForRulesFileTest("<Name>A</Name><Values><Items><Item>x</Item><Item>y</Item></Items>"
                                     "<Mode>SelectList</Mode><DefaultValue></DefaultValue></Values>"),
      "a.fldx");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Rule->Values().Mode(), gisFieldValuesMode_SelectList);
  EXPECT_EQ(entries[0].Rule->Values().Items(), (QStringList{"x", "y"}));
  EXPECT_TRUE(entries[0].Rule->Values().DefaultValue().IsEmpty());
}

TEST(GisFieldRulesFile, UnknownNamesOfOtherElementsAreIgnored)
{
  // Four strangers are mixed in: a Field under Other, an Extra in the field, a Note among the
  // checks and a lower-case field element. Only A may come out, so element names are matched by
  // case and a Field counts only in its proper place.
  const auto entries = GisParseFieldRules(
      "<VarovEDE><Other><Field><Name>X</Name></Field></Other><Fields><Field><Name>A</Name><Extra>1</Extra>"
      "<ValueChecks><Note/><ValueCheck><Formula>Required</Formula></ValueCheck></ValueChecks></Field>"
      "<field><Name>B</Name></field></Fields></VarovEDE>",
      "a.fldx");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "A");
  EXPECT_EQ(entries[0].Rule->ValueChecks().Checks().size(), 1u);
}

TEST(GisFieldRulesFile, BadContentNamesTheFileTheLineAndWhatWasRead)
{
  struct Case {
    QByteArray Xml;
    std::vector<const char *> Mentions;
  };
  const Case cases[] = {
      {"<VarovEDE>\n<Fields>\n<Field>\n</Fields></VarovEDE>", {"line 4", "mismatch"}},
      {"", {"line"}},
      {fieldsDocumentForRulesFileTest("<Name>COVER</Name><ValueChecks><ValueCheck><Mode>Always</Mode>"
                                      "<Formula>Required</Formula></ValueCheck></ValueChecks>"),
       {"COVER", "ValueCheck/Mode", "\"Always\""}},
      {fieldsDocumentForRulesFileTest("<Name>COVER</Name><ValueChecks><ValueCheck><Formula>Bogus</Formula>"
                                      "</ValueCheck></ValueChecks>"),
       {"ValueCheck/Formula", "\"Bogus\""}},
      {fieldsDocumentForRulesFileTest("<Name>COVER</Name><ValueChecks><ValueCheck/></ValueChecks>"),
       {"ValueCheck/Formula", "\"\""}},
      {fieldsDocumentForRulesFileTest("<Name>COVER</Name><ValueChecks><ValueCheck><Formula>required</Formula>"
                                      "</ValueCheck></ValueChecks>"),
       {"\"required\""}},
      {fieldsDocumentForRulesFileTest("<Name>COVER</Name><Values><Mode>Sometimes</Mode></Values>"),
       {"Values/Mode", "\"Sometimes\""}},
  };
  for (const Case &c : cases) {
    const QString message = parseFailureForRulesFileTest(c.Xml);
    // If the text was accepted the message is empty and each mention fails, so this loop catches a
    // missing refusal as well as a vague message.
    for (const char *mention : c.Mentions)
      EXPECT_TRUE(message.contains(QString::fromUtf8(mention), Qt::CaseInsensitive))
          << message.toStdString() << " lacks " << mention;
  }
}

TEST(GisFieldRulesFile, ADocumentWithoutTheRootGivesNoRulesAndALogLine)
{
  int warnings = 0;
  // A Qt message handler is a plain function pointer, so the lambda cannot capture the local count
  // and reaches it through a static pointer. The handler is taken out again before the count goes
  // out of scope.
  static int *counter = nullptr;
  counter = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
    if (type == QtWarningMsg)
      ++*counter;
  });
  const auto entries = GisParseFieldRules("<Other><Fields><Field><Name>A</Name></Field></Fields></Other>", "a.fldx");
  qInstallMessageHandler(previous);
  // A well-formed document with a foreign root is no error: it gives an empty list and one
  // warning, whereas malformed text raises.
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(warnings, 1);
}

TEST(GisFieldRulesFile, ExternalEntitiesAreRefusedWithoutOpeningTheFileOrTheNetwork)
{
  QTemporaryDir dir;
  const QString secret = dir.filePath("secret.txt");
  writeFileForRulesFileTest(secret, "TOPSECRET");

  // Any open or read of the named file shows up here.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // The watch starts after the helper has written and closed the file, so the test's own access is
  // not recorded. It is non-blocking, so that the read at the end returns at once when there was
  // no event.
  ASSERT_GE(inotify_add_watch(watch, secret.toUtf8().constData(), IN_OPEN | IN_ACCESS), 0);
  // Any connection to the named address shows up here.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at 0, so the system picks a free one and getsockname reads it back for the
  // URL. Parallel runs then cannot collide on a fixed number.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
  // Once the socket listens, the system completes connections by itself and queues them, so an
  // attempt made during parsing is still there for the later accept.
  ASSERT_EQ(listen(listener, 4), 0);
  const QByteArray url = "http://127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)) + "/rules.dtd";

  // The first document uses its entity inside a Name, where the file's text would end up in a
  // rule. The other two have an empty root and point to the address from the document type, as an
  // external subset and as a parameter entity, so refusal cannot depend on the body using
  // anything.
  const QByteArray documents[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE VarovEDE [<!ENTITY e SYSTEM \"file://" + secret.toUtf8() +
          "\">]>\n<VarovEDE><Fields><Field><Name>&e;</Name></Field></Fields></VarovEDE>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE VarovEDE SYSTEM \"" + url + "\">\n<VarovEDE/>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE VarovEDE [<!ENTITY % p SYSTEM \"" + url +
          "\"> %p;]>\n<VarovEDE/>",
  };
  for (const QByteArray &xml : documents) {
    const QString message = parseFailureForRulesFileTest(xml);
    EXPECT_FALSE(message.isEmpty()) << xml.toStdString();
    EXPECT_FALSE(message.contains("TOPSECRET"));
  }

  char events[4096];
  // A negative result means that no event was waiting, and likewise no connection for accept. Both
  // are looked at after the loop and so cover all three documents.
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the named file was opened";
  EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "the named address was connected to";
  close(watch);
  close(listener);
}

TEST(GisFieldRulesFile, ALayerWithoutRulesDeletesItsSideFile)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("roads.shp.fldx");
  // A file must exist beforehand, or its absence after the write would prove nothing. The only
  // rule in the layer sits on a deleted field and does not count.
  writeFileForRulesFileTest(path, "<VarovEDE/>");
  TGIS_LayerVector layer;
  addFieldForRulesFileTest(layer, "PLAIN");
  TGIS_FieldInfo &deleted = addFieldForRulesFileTest(layer, "GONE");
  deleted.SetRules(std::make_unique<TGIS_FieldRule>());
  deleted.SetDeleted(true);
  GisWriteFieldRules(path, layer);
  EXPECT_FALSE(QFile::exists(path));
  // And without a file there is nothing to do.
  GisWriteFieldRules(path, layer);
  EXPECT_FALSE(QFile::exists(path));
}

TEST(GisFieldRulesFile, AFailedWriteRaisesNamingThePath)
{
  TGIS_LayerVector layer;
  fillSampleLayerForRulesFileTest(layer);
  QTemporaryDir dir;
  try {
    // The folder "missing" is never created inside the temporary one, so the file cannot be opened
    // for writing whatever the user's rights are.
    GisWriteFieldRules(dir.filePath("missing/roads.shp.fldx"), layer);
    ADD_FAILURE() << "no error";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().contains("missing/roads.shp.fldx"));
  }
}

namespace {

// A layer kept in a file, as the stores are, so that it saves its field rules.
class PersistentLayerForRulesFileTest : public TGIS_LayerVector
{
public:
  // The fields are added in a fixed order, and the tests rely on it: index 0 is COVER and index 1
  // is SIZE.
  explicit PersistentLayerForRulesFileTest(const QString &path)
  {
    FSubType |= gisLayerSubTypePersistent;
    SetPath(path);
    for (const char *name : {"COVER", "SIZE"})
      AddFieldInternal(QString::fromLatin1(name), gisFieldTypeString, 20, 0);
  }
};

// Counts the kernel's warnings and keeps the last one while it lives.
class RulesFileWarningCatcher
{
public:
  // The count and the last text are static because the handler cannot capture an object. They are
  // reset here so that earlier tests leave no trace, and two catchers alive at once would share
  // and reset the same values.
  RulesFileWarningCatcher()
  {
    Count() = 0;
    Last().clear();
    FPrevious = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
      if (type == QtWarningMsg) {
        ++Count();
        Last() = text;
      }
    });
  }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
  ~RulesFileWarningCatcher() { qInstallMessageHandler(FPrevious); }
  static int &Count()
  {
    static int count = 0;
    return count;
  }
  static QString &Last()
  {
    static QString last;
    return last;
  }

private:
  QtMessageHandler FPrevious;
};

} // namespace

TEST(GisFieldRulesFile, ReadingAttachesRulesAndSkipsFieldsTheLayerLacks)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("roads.shp.fldx");
  // The unknown field comes first, to show that it is skipped and does not end the reading. The
  // second is written in lower case and must still find COVER: field names match without regard to
  // case, unlike element names.
  writeFileForRulesFileTest(path, "<VarovEDE><Fields>"
                                  "<Field><Name>ghost</Name><Caption>Ghost</Caption></Field>"
                                  "<Field><Name>cover</Name><Caption>Cover</Caption></Field>"
                                  "</Fields></VarovEDE>");
  PersistentLayerForRulesFileTest layer(dir.filePath("roads.shp"));
  RulesFileWarningCatcher warnings;
  layer.ReadFieldRules();
  ASSERT_NE(layer.FieldInfo(0)->Rules(), nullptr);
  EXPECT_EQ(layer.FieldInfo(0)->Rules()->Caption(), "Cover");
  // SIZE is not in the file and stays without a rule object, rather than getting an empty one.
  EXPECT_EQ(layer.FieldInfo(1)->Rules(), nullptr);
  EXPECT_EQ(RulesFileWarningCatcher::Count(), 1);
  EXPECT_TRUE(RulesFileWarningCatcher::Last().contains("ghost"));
  EXPECT_TRUE(RulesFileWarningCatcher::Last().contains(path));
}

TEST(GisFieldRulesFile, AFileThatFailsLeavesEveryFieldsRulesAsTheyWere)
{
  QTemporaryDir dir;
  PersistentLayerForRulesFileTest layer(dir.filePath("roads.shp"));
  for (std::int32_t index : {0, 1}) {
    auto rule = std::make_unique<TGIS_FieldRule>();
    rule->SetCaption(QStringLiteral("before"));
    layer.FieldInfo(index)->SetRules(std::move(rule));
  }
  // In the first document COVER is valid and only the later SIZE fails; the second lacks the
  // closing root tag. A reader that attached rules while parsing would already have set COVER to
  // "after", so the whole file has to be parsed before any field changes.
  const QByteArray bad[] = {
      "<VarovEDE><Fields><Field><Name>COVER</Name><Caption>after</Caption></Field>"
      "<Field><Name>SIZE</Name><ValueChecks><ValueCheck><Formula>Sometimes</Formula></ValueCheck></ValueChecks>"
      "</Field></Fields></VarovEDE>",
      "<VarovEDE><Fields><Field><Name>COVER</Name><Caption>after</Caption></Field></Fields>",
  };
  for (const QByteArray &xml : bad) {
    writeFileForRulesFileTest(layer.PathFLDX(), xml);
    EXPECT_THROW(layer.ReadFieldRules(), EGIS_Exception);
    for (std::int32_t index : {0, 1})
      EXPECT_EQ(layer.FieldInfo(index)->Rules()->Caption(), "before") << index;
  }
}

TEST(GisFieldRulesFile, APersistentLayerSavesChangedRulesAndReadsThemBack)
{
  QTemporaryDir dir;
  const QString dataPath = dir.filePath("roads.shp");
  {
    // The inner block destroys this layer before the next one opens the same path, so what is read
    // back can only come from the file.
    PersistentLayerForRulesFileTest layer(dataPath);
    EXPECT_FALSE(layer.MustSave());
    layer.FieldInfo(1)->SetRules(makeFullRuleForRulesFileTest());
    // The flag is set by hand, since the test goes on to show that MustSave follows it and that
    // SaveData clears it once the side file is written.
    layer.FieldInfo(1)->Rules()->SetModified(true);
    EXPECT_TRUE(layer.MustSave());
    layer.SaveData();
    EXPECT_TRUE(QFile::exists(dataPath + ".fldx"));
    EXPECT_FALSE(layer.FieldInfo(1)->Rules()->Modified());
  }
  PersistentLayerForRulesFileTest reopened(dataPath);
  reopened.ReadFieldRules();
  EXPECT_EQ(reopened.FieldInfo(0)->Rules(), nullptr);
  ASSERT_NE(reopened.FieldInfo(1)->Rules(), nullptr);
  EXPECT_EQ(reopened.FieldInfo(1)->Rules()->ValueChecks().Checks().size(), 3u);

  // Without rules the side file goes.
  reopened.FieldInfo(1)->SetRules(nullptr);
  // With the rule gone no Modified flag is left to announce the change, yet saving must still
  // remove the file.
  reopened.SaveData();
  EXPECT_FALSE(QFile::exists(dataPath + ".fldx"));
}
