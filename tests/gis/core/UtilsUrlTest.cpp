/*
 * Checks the taking apart, changing and decoding of URLs, and the helpers for image types and the
 * user agent text. The query functions build on one another: the parameter list comes from the
 * query, and reading a single value also decodes its escapes, so a bad escape raises there as
 * well. Most tests run a table of inputs and expected results. Those that touch the thread's alias
 * list or the environment put it back at the end.
 */
#include "gis/core/GisAliasList.h"
#include "gis/core/GisThreadStorage.h"
#include "gis/core/GisUtilsUrl.h"
#include "platform/rtl/Exception.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(GisUrlServer, HostBetweenTheSlashesAndThePath)
{
  // The host starts after the first "//" and ends before "/", "?" or "&", keeping its port.
  // Without "//", or with a third slash directly after it, the result is empty.
  const struct { const char *Url; const char *Server; } cases[] = {
      {"http://host:8080/path", "host:8080"},
      {"https://host", "host"},
      {"http://host?a=1", "host"},
      {"http://host&a=1", "host"},
      {"file:///data", ""},
      {"no slashes here", ""},
      {"//host/x", "host"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisUrlServer(QString::fromLatin1(c.Url)), QLatin1String(c.Server)) << c.Url;

  // The <#SRV#> form is replaced from this thread's alias list before the host is looked for.
  // Clearing the list keeps the alias out of later tests.
  GisThreadAliasList().Add(QStringLiteral("SRV"), QStringLiteral("http://tiles.example.org/x"));
  EXPECT_EQ(GisUrlServer(QStringLiteral("<#SRV#>")), QStringLiteral("tiles.example.org"));
  GisThreadAliasList().Clear();
}

TEST(GisUrlQuery, BaseQueryAndParameters)
{
  // The blanks, the doubled "&" and the quotes are deliberate. GisUrlQuery returns them untouched,
  // while GisUrlParams trims, skips the empty piece and strips the quotes.
  const QString url = QStringLiteral("http://h/wms?SERVICE=WMS& request=GetMap &&'LAYERS=a,b'&FORMAT=image%2Fpng");
  EXPECT_EQ(GisUrlBase(url), QStringLiteral("http://h/wms?"));
  EXPECT_EQ(GisUrlQuery(url), url.mid(url.indexOf(QLatin1Char('?')) + 1));
  const QStringList params = {QStringLiteral("SERVICE=WMS"), QStringLiteral("request=GetMap"),
                              QStringLiteral("LAYERS=a,b"), QStringLiteral("FORMAT=image%2Fpng")};
  EXPECT_EQ(GisUrlParams(url).Lines(), params);
  EXPECT_EQ(GisUrlParamValue(url, QStringLiteral("Request")), QStringLiteral("GetMap"));
  // The list above still holds image%2Fpng; decoding happens only when a single value is read.
  EXPECT_EQ(GisUrlParamValue(url, QStringLiteral("format")), QStringLiteral("image/png"));
  EXPECT_EQ(GisUrlParamValue(url, QStringLiteral("STYLES")), QString());

  EXPECT_EQ(GisUrlBase(QStringLiteral("http://h/wms")), QStringLiteral("http://h/wms"));
  EXPECT_EQ(GisUrlQuery(QStringLiteral("http://h/wms")), QString());
  // A query is cut to 16384 characters: the 20000 given here lose the last 3616.
  EXPECT_EQ(GisUrlQuery(QStringLiteral("?") + QString(20000, QLatin1Char('a'))).size(), 16384);
}

TEST(GisUrlRemoveParam, FirstParameterOfTheNameGoes)
{
  // Names match without regard to case, so removing "b" takes B=2 and leaves b=3. The "?" stays
  // even when no parameter is left.
  const struct { const char *Url; const char *Name; const char *Result; } cases[] = {
      {"http://h/w?a=1&B=2&b=3", "b", "http://h/w?a=1&b=3"},
      {"http://h/w?a=1", "a", "http://h/w?"},
      {"http://h/w?a=1&&c=3", "x", "http://h/w?a=1&c=3"},  // the remaining ones are joined anew
      {"http://h/w", "a", "http://h/w"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisUrlRemoveParam(QString::fromLatin1(c.Url), QString::fromLatin1(c.Name)), QLatin1String(c.Result))
        << c.Url;
}

TEST(GisUrlAddParam, SeparatorByWhatTheUrlHas)
{
  const struct { const char *Url; const char *Param; const char *Result; } cases[] = {
      {"http://h/w?", "a=1", "http://h/w?a=1"},
      {"http://h/w?x=0", "a=1", "http://h/w?x=0&a=1"},
      {"http://h/w", "a=1", "http://h/w?a=1"},
      {"?x=0", "a=1", "?x=0?a=1"},  // a "?" only as the first character counts as none
      {"?", "a=1", "?a=1"},
      {"http://h/w", "", "http://h/w"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisUrlAddParam(QString::fromLatin1(c.Url), QString::fromLatin1(c.Param)), QLatin1String(c.Result))
        << c.Url;
}

TEST(GisUrlDecode, EscapesAndPlus)
{
  const struct { const char *Text; QString Result; } cases[] = {
      {"a%20b+c", QStringLiteral("a b c")},
      {"%41%6a%7E", QStringLiteral("Aj~")},
      {"%C3%A9", QString(QChar(0xC3)) + QChar(0xA9)},  // one unit per escape, no UTF-8 decoding
      {"100%25", QStringLiteral("100%")},
      {"", QString()},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisUrlDecode(QString::fromLatin1(c.Text)), c.Result) << c.Text;

  // Covers a "%" at the end, a single digit after it, and characters that are not hexadecimal. In
  // "%%41" the second "%" stands where a digit is expected.
  for (const char *bad : {"%", "a%2", "%zz", "%2g", "50%", "%%41"}) {
    try {
      GisUrlDecode(QString::fromLatin1(bad));
      ADD_FAILURE() << bad;
    } catch (const EConvertError &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error decoding URL style (%XX) encoded string at position ")))
          << e.Message().toStdString();
    }
  }
  EXPECT_THROW(GisUrlParamValue(QStringLiteral("http://h?a=%G0"), QStringLiteral("a")), EConvertError);
}

TEST(GisUrlFixSeparators, FirstSeparatorIsTheQuestionMark)
{
  // The first "?" or "&" becomes "?" and each later one "&", so in the second row the "?" before b
  // turns into "&".
  const struct { const char *Url; const char *Result; } cases[] = {
      {"http://h/w&a=1&b=2", "http://h/w?a=1&b=2"},
      {"http://h/w?a=1?b=2&c", "http://h/w?a=1&b=2&c"},
      {"http://h/w", "http://h/w"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisUrlFixSeparators(QString::fromLatin1(c.Url)), QLatin1String(c.Result)) << c.Url;
}

TEST(GisImageKindFromMime, PrefixesInOrder)
{
  // The mode suffix matters only for requests and only in the exact spelling with a blank after
  // the semicolon. Its longer prefix has to be tested before plain "image/png", which would match
  // as well and give 3.
  const struct { const char *Type; int Response; int Request; } cases[] = {
      {"image/gif", 1, 1},
      {"image/jpeg", 2, 2},
      {"IMAGE/JPG", 2, 2},
      {"IMAGE/PNG; charset=x", 3, 3},
      {"image/png; mode=24bit", 3, 4},
      {"image/png;mode=24bit", 3, 3},
      {"image/png8", 3, 3},
      {"image/tiff", 0, 0},
      {"", 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(GisImageKindFromMime(QString::fromLatin1(c.Type), true), c.Response) << c.Type;
    EXPECT_EQ(GisImageKindFromMime(QString::fromLatin1(c.Type), false), c.Request) << c.Type;
  }
}

TEST(GisHttpUserAgent, TemplateFilledFromUnameAndTheEnvironment)
{
  // A null value removes the variable, so one helper serves both the table and the final cleanup.
  const auto restore = [](const char *name, const char *value) {
    value ? setenv(name, value, 1) : unsetenv(name);
  };
  const char *arch = std::getenv("PROCESSOR_ARCHITECTURE");
  const char *wow = std::getenv("PROCESSOR_ARCHITEW6432");
  // Copied now because the calls below may overwrite the storage behind these pointers. Afterwards
  // arch and wow serve only to tell whether the variable existed.
  const std::string savedArch = arch ? arch : "";
  const std::string savedWow = wow ? wow : "";

  struct Case { const char *Arch; const char *Wow; const char *Platform; };
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {nullptr, "AMD64", "WOW64"},
      {"AMD64", "AMD64", "Win64;+x64"},  // tested second, so it wins
      {"x86", nullptr, ""},
  };
  // The fourth group is greedy and runs to the last ";+", so "Win64;+x64" stays in one piece
  // although it contains the separator itself. The two number groups are matched by form only,
  // since the system version varies.
  static const QRegularExpression shape(QStringLiteral(R"(^Mozilla/4\.0\+\(([^+;]+)\+(\d+)\.(\d+);\+(.*);\+(.*)\)$)"));
  for (const Case &c : cases) {
    restore("PROCESSOR_ARCHITECTURE", c.Arch);
    restore("PROCESSOR_ARCHITEW6432", c.Wow);
    const QRegularExpressionMatch m = shape.match(GisHttpUserAgent(QString()));
    ASSERT_TRUE(m.hasMatch()) << GisHttpUserAgent(QString()).toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("Linux"));
    EXPECT_EQ(m.captured(4), QLatin1String(c.Platform));
    // An empty program name is replaced by this default.
    EXPECT_EQ(m.captured(5), QStringLiteral("zaz"));
  }
  EXPECT_TRUE(GisHttpUserAgent(QStringLiteral("Carteva/1.0")).endsWith(QStringLiteral(";+Carteva/1.0)")));
  restore("PROCESSOR_ARCHITECTURE", arch ? savedArch.c_str() : nullptr);
  restore("PROCESSOR_ARCHITEW6432", wow ? savedWow.c_str() : nullptr);
}
