/*
 * Checks the table of message texts: its size and order, lookup by key, translation, and the
 * exceptions that format these texts. A message id is an index into the table, and each id has an
 * English default and a current text. GisLocalize and GisTranslateLocalizedTexts pass the keyed
 * texts one by one to a callback that may replace them. The current texts are shared by the whole
 * process, which is why the fixture resets them after every test and why the last test reads them
 * from several threads.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisLocalizedNotification.h"
#include "gis/core/GisResource.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The cast checks nothing, so it can also make ids outside the table, which the tests for raising
// need.
TGIS_MessageId Id(int index)
{
  return static_cast<TGIS_MessageId>(index);
}

struct TCounter
{
  int Calls = 0;
  void Changed() { ++Calls; }
};

// Every test leaves the process-wide texts as it found them: English.
class GisResource : public ::testing::Test
{
protected:
  // TearDown also runs after a failed assertion, so a translation left half done can't leak into
  // the next test.
  void TearDown() override { GisResetLocalizedTexts(); }
};

// These messages have a text but no key. Translation can't reach them, and they account for the
// difference between 864 messages and 858 keys.
const TGIS_MessageId KeylessIds[] = {GIS_RSX_ERR_GEOMETRYTEXT_PARSE, GIS_RSX_ERR_UNSUPPORTEDGML,
                                     GIS_RSX_ERR_MIXEDDIMENSIONALITY, GIS_RSX_ERR_PRJ_NOTSAVEABLE,
                                     GIS_RSX_ATTRIBUTES_MNUCOPY,     GIS_RSX_EPSG_2371};

} // namespace

TEST_F(GisResource, TableHas864MessagesOf858KeysInTableOrder)
{
  ASSERT_EQ(GisLocalizedMessageCount, 864);
  int keyed = 0;
  for (int i = 0; i < GisLocalizedMessageCount; ++i) {
    const QString key = GisLocalizedKey(Id(i));
    EXPECT_FALSE(GisLocalizedDefaultText(Id(i)).isEmpty()) << i;
    if (key.isEmpty())
      continue;
    ++keyed;
    EXPECT_TRUE(key.startsWith(QStringLiteral("GIS_RS_"))) << i;
    // Going from id to key and back must end at the same id, so a key used twice would fail for at
    // least one of its messages.
    EXPECT_EQ(GisLocalizedIdByKey(key), Id(i)) << key.toStdString();
  }
  EXPECT_EQ(keyed, 858);
  EXPECT_EQ(GIS_RS_CHARSET, 0);
  EXPECT_EQ(GIS_RS_EPSG_907048, 863);
  EXPECT_EQ(GisLocalizedKey(GIS_RS_ERR_FILEREAD), QStringLiteral("GIS_RS_ERR_FILEREAD"));
  EXPECT_EQ(GisLocalizedKey(GIS_RS_EPSG_901044), QStringLiteral("GIS_RS_EPSG_901044"));
}

TEST_F(GisResource, KeylessMessagesStandWhereTheyBelong)
{
  for (const TGIS_MessageId id : KeylessIds)
    EXPECT_TRUE(GisLocalizedKey(id).isEmpty()) << id;
  // Ids follow each other without gaps. A keyless message moved or left out would shift the id of
  // every message after it, so each one is pinned between its two neighbours.
  const struct { TGIS_MessageId Before, Keyless, After; } places[] = {
      {GIS_RS_ERR_IMAGETOBIG, GIS_RSX_ERR_GEOMETRYTEXT_PARSE, GIS_RS_ERR_UNSUPPORTEDWKB},
      {GIS_RS_ERR_UNSUPPORTEDGDO, GIS_RSX_ERR_UNSUPPORTEDGML, GIS_RS_ERR_UNSUPPORTEDFEATURE},
      {GIS_RS_ERR_UNSUPPORTEDDIALECT, GIS_RSX_ERR_MIXEDDIMENSIONALITY, GIS_RS_ERR_TOPOLOGY_CANTBEFIXED},
      {GIS_RS_ERR_PRJ_NOTSOLVABLE, GIS_RSX_ERR_PRJ_NOTSAVEABLE, GIS_RS_ERR_COORDINATE_INVALID},
      {GIS_RS_ATTRIBUTES_MNUDELETE, GIS_RSX_ATTRIBUTES_MNUCOPY, GIS_RS_ATTRIBUTES_DLG_LBLNAME},
      {GIS_RS_EPSG_2370, GIS_RSX_EPSG_2371, GIS_RS_EPSG_2372},
  };
  for (const auto &p : places) {
    EXPECT_EQ(p.Keyless, p.Before + 1);
    EXPECT_EQ(p.After, p.Keyless + 1);
  }
}

TEST_F(GisResource, GroupsHaveTheirSizes)
{
  // Errors with the four keyless numbered texts, the area keys with "Nigeria - south".
  EXPECT_EQ(GIS_RS_ERR_3D_TOPOLOGY - GIS_RS_ERR_UNIMPLEMENTED + 1, 72);
  EXPECT_EQ(GIS_RS_EPSG_907048 - GIS_RS_EPSG_1024 + 1, 474);
  EXPECT_EQ(GIS_RS_LEGEND_TEXT_DEFAULTLABEL - GIS_RS_LEGEND_NONE + 1, 174);
  EXPECT_EQ(GIS_RS_BUSY_EDIT - GIS_RS_BUSY_DEFAULT + 1, 13);
  // Every error text begins with its four-digit number and one blank.
  for (int i = GIS_RS_ERR_UNIMPLEMENTED; i <= GIS_RS_ERR_3D_TOPOLOGY; ++i) {
    const QString text = GisLocalizedDefaultText(Id(i));
    bool number = false;
    text.left(4).toInt(&number);
    // The number isn't decoration: exceptions derive ErrNo from it, as a later test shows. The
    // size check also rejects a text made of the number and blank alone.
    EXPECT_TRUE(number && text.size() > 5 && text[4] == QLatin1Char(' ')) << text.toStdString();
  }
}

TEST_F(GisResource, DefaultTexts)
{
  const struct { TGIS_MessageId Id; const char16_t *Text; } cases[] = {
      {GIS_RS_CHARSET, u"DEFAULT"},
      {GIS_RS_ERR_FILEREAD, u"0031 Error during reading file \"%s\" (code %d)"},
      {GIS_RS_ERR_COORDINATE_INVALID, u"0217 Coordinate \"%s\" invalid"},
      {GIS_RS_ERR_LAYERBADEXTENT, u"0082 Layer \"%s\" has bad extent. Probably corrupted world file"},
      {GIS_RS_ERR_E00ENTRY, u"0091 File \"%s\" has no entry: "},
      {GIS_RS_ERR_PRJ_UNITS_NOEXIST, u"0201 Units \"%s%d\" not found."},
      {GIS_RSX_ERR_GEOMETRYTEXT_PARSE, u"0139 Parse error at position %d within geometry text representation"},
      {GIS_RSX_ERR_PRJ_NOTSAVEABLE, u"0208 Selected coordinate system can not be saved \"%s\""},
      {GIS_RS_BTN_PREVIOUS, u"<< &Previous"},
      {GIS_RS_LEGEND_OTHER, u"Other"},
      {GIS_RS_LEGEND_PRM_VISIBLE, u"&Visible"},
      {GIS_RS_LEGEND_TAB_PARAMS, u"&Parameters"},
      {GIS_RS_LEGEND_PAG_LINE, u"Line"},
      {GIS_RS_ATTRIBUTES_DLG_CMBTYPE_BOOLEAN, u"Boolean"},
      {GIS_RSX_ATTRIBUTES_MNUCOPY, u"&Copy to clipboard"},
      {GIS_RS_BUSY_READ, u"Reading \"%s\""},
      {GIS_RS_EPSG_1024, u"Afghanistan"},
      {GIS_RS_EPSG_1061, u"Canada"},
      {GIS_RS_EPSG_2358, u"Thailand - Bongkot field"},
      {GIS_RS_EPSG_2333, u"Norway - offshore 62\u00B0N to 65\u00B0N and west of 5\u00B0E"},
      {GIS_RSX_EPSG_2371, u"Nigeria - south"},
      {GIS_RS_EPSG_907024, u"Ascension Island"},
      {GIS_RS_EPSG_901044, u"Salvage Islands"},
      {GIS_RS_EPSG_907048, u"Burkina Faso; Niger"},
  };
  for (const auto &c : cases) {
    const QString expected = QString::fromUtf16(c.Text);
    // With no translation in force, the default and the current text must be equal, and
    // placeholders such as %s and %d are returned unfilled.
    EXPECT_EQ(GisLocalizedDefaultText(c.Id), expected) << c.Id;
    EXPECT_EQ(GisLocalizedText(c.Id), expected) << c.Id;
  }
}

TEST_F(GisResource, LookupByKeyIsExact)
{
  EXPECT_EQ(GisLocalizedIdByKey(QStringLiteral("GIS_RS_EPSG_2358")), GIS_RS_EPSG_2358);
  // Keys are case-sensitive. The next two lookups fail as well: a keyless message isn't found
  // under the name its neighbours would suggest, and an empty key matches nothing although six
  // messages have one.
  EXPECT_FALSE(GisLocalizedIdByKey(QStringLiteral("gis_rs_epsg_2358")));
  EXPECT_FALSE(GisLocalizedIdByKey(QStringLiteral("GIS_RS_EPSG_2371")));
  EXPECT_FALSE(GisLocalizedIdByKey(QString()));
}

TEST_F(GisResource, AnIdentifierOutsideTheTableRaises)
{
  // The count itself is the first index past the end, since the last valid id is 863.
  EXPECT_THROW(GisLocalizedText(Id(GisLocalizedMessageCount)), EListError);
  EXPECT_THROW(GisLocalizedKey(Id(0xFFFF)), EListError);
}

TEST_F(GisResource, TranslationReplacesTheKeyedTextsInTableOrderAndResetRestoresEnglish)
{
  TCounter counter;
  const auto notify = TGIS_LocalizedNotificationProc::Bind<&TCounter::Changed>(&counter);
  // The subscription refers to the local counter, so it has to be removed before the test returns.
  GisLocalizedNotification().Subscribe(notify);

  QStringList offered;
  GisLocalize([&](QString &text, const QString &key) {
    offered << key;
    text = QStringLiteral("T:") + key;
  });
  // Listeners are told once per GisLocalize call, after the whole table has been offered, and not
  // once per message.
  EXPECT_EQ(counter.Calls, 1);
  ASSERT_EQ(offered.size(), 858);
  EXPECT_EQ(offered.first(), QStringLiteral("GIS_RS_CHARSET"));
  EXPECT_EQ(offered.last(), QStringLiteral("GIS_RS_EPSG_907048"));
  for (int i = 0; i < GisLocalizedMessageCount; ++i) {
    const QString key = GisLocalizedKey(Id(i));
    // Keyless messages were never offered, so they must still show their English default among the
    // translated ones.
    EXPECT_EQ(GisLocalizedText(Id(i)), key.isEmpty() ? GisLocalizedDefaultText(Id(i)) : QStringLiteral("T:") + key);
  }

  // Without a callback GisLocalize restores English. That changes the texts too, so the listeners
  // are told a second time.
  GisLocalize();
  EXPECT_EQ(counter.Calls, 2);
  for (int i = 0; i < GisLocalizedMessageCount; ++i)
    EXPECT_EQ(GisLocalizedText(Id(i)), GisLocalizedDefaultText(Id(i)));
  EXPECT_EQ(GisLocalizedText(GIS_RS_CHARSET), QStringLiteral("DEFAULT"));

  GisLocalizedNotification().UnSubscribe(notify);
}

TEST_F(GisResource, PartialTranslationsKeepEnglishAndBuildOnEachOther)
{
  GisLocalize([](QString &text, const QString &key) {
    if (key == QLatin1String("GIS_RS_BTN_CANCEL"))
      text = QStringLiteral("Abbrechen");
  });
  EXPECT_EQ(GisLocalizedText(GIS_RS_BTN_CANCEL), QStringLiteral("Abbrechen"));
  EXPECT_EQ(GisLocalizedText(GIS_RS_BTN_OK), QStringLiteral("OK"));

  // The second translation is offered what the first one left.
  QString seen;
  // The callback receives the current text, not the English default. Translations can therefore be
  // layered, and a text the callback doesn't touch keeps what an earlier pass gave it.
  GisLocalize([&](QString &text, const QString &key) {
    if (key == QLatin1String("GIS_RS_BTN_CANCEL"))
      seen = text;
    if (key == QLatin1String("GIS_RS_BTN_OK"))
      text = QStringLiteral("Gut");
  });
  EXPECT_EQ(seen, QStringLiteral("Abbrechen"));
  EXPECT_EQ(GisLocalizedText(GIS_RS_BTN_CANCEL), QStringLiteral("Abbrechen"));
  EXPECT_EQ(GisLocalizedText(GIS_RS_BTN_OK), QStringLiteral("Gut"));
}

TEST_F(GisResource, AFailingTranslationStopsAtItsMessageAndTellsNobody)
{
  TCounter counter;
  const auto notify = TGIS_LocalizedNotificationProc::Bind<&TCounter::Changed>(&counter);
  GisLocalizedNotification().Subscribe(notify);

  // Nothing is rolled back when the callback throws. Texts ahead of the failing message keep their
  // new value, that message and those after it keep the old one, and the exception reaches the
  // caller before any listener is told.
  EXPECT_THROW(GisLocalize([](QString &text, const QString &key) {
                 if (key == QLatin1String("GIS_RS_BTN_CANCEL"))
                   throw std::runtime_error("broken dictionary");
                 text = QStringLiteral("x");
               }),
               std::runtime_error);
  EXPECT_EQ(GisLocalizedText(GIS_RS_BTN_APPLY), QStringLiteral("x"));        // before it
  EXPECT_EQ(GisLocalizedText(GIS_RS_BTN_CANCEL), QStringLiteral("Cancel"));  // the failing one
  EXPECT_EQ(GisLocalizedText(GIS_RS_BTN_RESET), QStringLiteral("&Reset"));   // after it
  EXPECT_EQ(counter.Calls, 0);

  GisLocalizedNotification().UnSubscribe(notify);
}

TEST_F(GisResource, CharsetFollowsTheTranslatedCharsetText)
{
  // The untranslated text is "DEFAULT", which gives 1, the same value an unknown name or an empty
  // text falls back to.
  EXPECT_EQ(GisLocalizedCharset(), 1);
  // Names are matched without regard to case, and a text made of digits is taken as the charset
  // number itself. Each case overwrites the text completely, so no reset is needed between them.
  const struct { const char *Text; int32_t Expected; } cases[] = {
      {"RUSSIAN", 204}, {"russian", 204}, {"RuSsIaN", 204}, {"204", 204},
      {"GREEK", 161},   {"EASTEUROPE", 238}, {"ANSI", 0}, {"Klingon", 1}, {"", 1},
  };
  for (const auto &c : cases) {
    GisTranslateLocalizedTexts([&](QString &text, const QString &key) {
      if (key == QLatin1String("GIS_RS_CHARSET"))
        text = QString::fromLatin1(c.Text);
    });
    EXPECT_EQ(GisLocalizedCharset(), c.Expected) << c.Text;
  }
}

TEST_F(GisResource, KernelErrorsTakeTheirNumberFromTheText)
{
  const EGIS_Exception read(GisLocalizedText(GIS_RS_ERR_FILEREAD), QStringLiteral("roads.shp"), 5);
  EXPECT_EQ(read.Message(), QStringLiteral("0031 Error during reading file \"roads.shp\" (code 5)"));
  // ErrNo is the leading number without its last digit: 0031 gives 3 and 0203 gives 20. Messages
  // whose numbers differ only in that digit share one ErrNo, as the datum and geocs errors do.
  EXPECT_EQ(read.ErrNo, 3);

  // The message takes a name and a code side by side, so an empty name leaves just the number
  // between the quotes.
  const EGIS_Exception datum(GisLocalizedText(GIS_RS_ERR_PRJ_DATUM_NOEXIST), QString(), 6326);
  EXPECT_EQ(datum.Message(), QStringLiteral("0203 Datum \"6326\" not found."));
  EXPECT_EQ(datum.ErrNo, 20);
  EXPECT_EQ(EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_GEOCS_NOEXIST), QString(), 4326).ErrNo, 20);

  // A translation that dropped the number still gives a message, numbered 0.
  GisTranslateLocalizedTexts([](QString &text, const QString &key) {
    if (key == QLatin1String("GIS_RS_ERR_FILEREAD"))
      text = QStringLiteral("Datei \"%s\" unlesbar (%d)");
  });
  const EGIS_Exception translated(GisLocalizedText(GIS_RS_ERR_FILEREAD), QStringLiteral("a"), 2);
  EXPECT_EQ(translated.Message(), QStringLiteral("Datei \"a\" unlesbar (2)"));
  EXPECT_EQ(translated.ErrNo, 0);
}

TEST_F(GisResource, ReadersOnOtherThreadsSeeWholeTexts)
{
  const QString english = GisLocalizedDefaultText(GIS_RS_ERR_FILEREAD);
  const QString other = QStringLiteral("0031 Fehler beim Lesen der Datei \"%s\" (Code %d)");
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const QString text = GisLocalizedText(GIS_RS_ERR_FILEREAD);
        // The writer switches between exactly two texts, so anything else a reader gets would be a
        // mixture or a half-written string.
        if (text != english && text != other)
          ++bad;
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    GisTranslateLocalizedTexts([&](QString &text, const QString &key) {
      if (key == QLatin1String("GIS_RS_ERR_FILEREAD"))
        text = other;
    });
    // Resetting in each round makes the text really change 400 times; repeating the same
    // translation would write an equal value.
    GisResetLocalizedTexts();
  }
  stop = true;
  // The readers hold references to locals of this test, so they must all be joined before it
  // returns and before bad is read for the final check.
  for (auto &r : readers)
    r.join();
  EXPECT_EQ(bad.load(), 0);
}
