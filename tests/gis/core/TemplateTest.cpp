#include "gis/core/GisTemplate.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

TEST(GisExpandTemplate, ListValuesUnknownTokensAndPlainText)
{
  const TStringList list{QStringLiteral("NAME=C:\\data"), QStringLiteral("a#b=hash"),
                         QStringLiteral("EMPTY="), QStringLiteral("LOOP=<#NAME#>"),
                         QStringLiteral("name=second")};
  const struct { const char *Text; bool KeepUnknown; const char *Expected; } cases[] = {
      {"<#name#>\\x.shp", true, "C:\\data\\x.shp"},       // names compare without regard to case
      {"<#other#>", true, "<#other#>"},
      {"<#other#>", false, "other"},
      {"<#a#b#>", false, "hash"},                          // the name may contain "#"
      {"<#a##b#>", false, "a##b"},                         // ... and "##" stays two of them
      {"<#x##>", false, "x#"},                             // the last "#" before ">" closes the token
      {"<#EMPTY#>!", true, "!"},                           // a present name with an empty value
      {"<#LOOP#>", true, "<#NAME#>"},                      // a value is never expanded again
      {"a<b", true, "a<b"},
      {"a<b#>", true, "a<b#>"},
      {"<<#NAME#>", true, "<<#NAME#>"},                    // the second "<" cannot start a token
      {"<#NAME#><#NAME#>", true, "C:\\dataC:\\data"},
      {"x<#NAME#>y<#zz#>", false, "xC:\\datayzz"},
      {"<##>", true, "<##>"},                              // an empty name, unknown
      {"", true, ""},
      // Unfinished tokens at the end stay as written.
      {"a<", true, "a<"},
      {"a<#", true, "a<#"},
      {"a<#NAME", false, "a<#NAME"},
      {"a<#NAME#", false, "a<#NAME#"},
      {"a<#NAME##", false, "a<#NAME##"},
      {"<#>", false, "<#>"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisExpandTemplate(QString::fromLatin1(c.Text), &list, c.KeepUnknown), QString::fromLatin1(c.Expected))
        << c.Text << " keepUnknown=" << c.KeepUnknown;
}

TEST(GisExpandTemplate, ProducerSuppliesValuesOnlyWithoutAList)
{
  QStringList asked;
  const TGIS_TemplateTokenProducer producer = [&asked](const QString &name) {
    asked << name;
    return name == QStringLiteral("PWD") ? QStringLiteral("s<#PWD#>") : QString();
  };
  EXPECT_EQ(GisExpandTemplate(QStringLiteral("User=x;Password=<#PWD#>;<#other#>."), nullptr, true, producer),
            QStringLiteral("User=x;Password=s<#PWD#>;."));
  EXPECT_EQ(asked, (QStringList{"PWD", "other"}));  // once per token, the value not expanded again

  // An unfinished token is text, not a token: the producer is not asked.
  asked.clear();
  EXPECT_EQ(GisExpandTemplate(QStringLiteral("<#PWD"), nullptr, false, producer), QStringLiteral("<#PWD"));
  EXPECT_TRUE(asked.isEmpty());

  // With a list the producer is not used, not even for unknown names.
  const TStringList empty;
  EXPECT_EQ(GisExpandTemplate(QStringLiteral("<#PWD#>"), &empty, false, producer), QStringLiteral("PWD"));
  EXPECT_TRUE(asked.isEmpty());

  // With neither, tokens vanish.
  EXPECT_EQ(GisExpandTemplate(QStringLiteral("a<#PWD#>b"), nullptr, true), QStringLiteral("ab"));
}
