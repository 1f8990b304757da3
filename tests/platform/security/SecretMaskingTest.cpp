#include "platform/security/SecretMasking.h"

#include <gtest/gtest.h>

TEST(SecretMasking, MasksPasswordValuesOfConnectionTexts)
{
  struct Case { const char *text; const char *masked; };
  const Case cases[] = {
      {"Database=C:\\x.db;Password=s3cret;SQLiteAdvanced=temp_store=MEMORY",
       "Database=C:\\x.db;Password=***;SQLiteAdvanced=temp_store=MEMORY"},
      {"DRIVER={FreeTDS};SERVER=db;UID=sa;PWD=abc", "DRIVER={FreeTDS};SERVER=db;UID=sa;PWD=***"},
      {"pwd = {a;b}};c};UID=u", "pwd = {***};UID=u"},
      {"PASSWORD=\"x;y\";User=u", "PASSWORD=\"***\";User=u"},
      {"Storage=SQL\r\nPassword=line secret\r\nUser=u", "Storage=SQL\r\nPassword=***\r\nUser=u"},
      {"EncryptionPassword=k;Password=p", "EncryptionPassword=***;Password=***"},
      {"Password=;User=u", "Password=;User=u"},
      {"PWD={unterminated;rest", "PWD={***"},
      {"No secrets: Passwords are set elsewhere.", "No secrets: Passwords are set elsewhere."},
      {"https://user:secret@tiles.example/x?a=1", "https://user:***@tiles.example/x?a=1"},
      {"https://user@tiles.example/x", "https://user@tiles.example/x"},
      {"http://h/wms?USER=bob&PASS=hidden&LAYERS=a", "http://h/wms?USER=bob&PASS=***&LAYERS=a"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MaskSecrets(QString::fromLatin1(c.text)), QString::fromLatin1(c.masked)) << c.text;
}

TEST(SecretMasking, EmptiesPasswordValuesForStoredTexts)
{
  struct Case { const char *text; const char *emptied; };
  const Case cases[] = {
      {"Provider=SQLOLEDB;Password=s3cret;User ID=sa", "Provider=SQLOLEDB;Password=;User ID=sa"},
      {"[SQL]\r\nPWD = {a;b}};c}\r\nUID=u", "[SQL]\r\nPWD = {}\r\nUID=u"},
      {"PASSWORD=\"x;y\";pwd=z", "PASSWORD=\"\";pwd="},
      {"Password=;User=u", "Password=;User=u"},
      // Addresses lose the password of their user part, and the values of their password
      // parameters, but keep every other parameter.
      {"https://user:secret@tiles.example/x", "https://user:@tiles.example/x"},
      {"http://u:topsecret2@host/wms?LAYERS=a", "http://u:@host/wms?LAYERS=a"},
      {"https://user@tiles.example/x", "https://user@tiles.example/x"},
      {"http://h/wms?SERVICE=WMS&USER=bob&PASS=topsecret1", "http://h/wms?SERVICE=WMS&USER=bob&PASS="},
      {"http://h/wms?PASSWORD=x&LAYERS=countries&FORMAT=image/png",
       "http://h/wms?PASSWORD=&LAYERS=countries&FORMAT=image/png"},
      {"http://h/wms?pwd=x;y&LAYERS=a#top", "http://h/wms?pwd=&LAYERS=a#top"},
      {"Url1=http://h/t?pass=k\nLayer=x", "Url1=http://h/t?pass=\nLayer=x"},
      // Names that only end in a password key, and "PASS" outside an address, are no secrets.
      {"http://h/wms?BYPASS=1&COMPASS=n", "http://h/wms?BYPASS=1&COMPASS=n"},
      {"Pass=kept;Database=gis", "Pass=kept;Database=gis"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(EmptySecrets(QString::fromLatin1(c.text)), QString::fromLatin1(c.emptied)) << c.text;
}

TEST(SecretMasking, FillsThePasswordsAStoredTextLost)
{
  struct Case { const char *text; const char *answer; const char *filled; };
  const Case cases[] = {
      {"Provider=SQLOLEDB;Password=;User ID=sa", "s3cret", "Provider=SQLOLEDB;Password=s3cret;User ID=sa"},
      // Inside braces or quotes their closing character is doubled.
      {"[SQL]\r\nPWD = {}\r\nUID=u", "a;b}", "[SQL]\r\nPWD = {a;b}}}\r\nUID=u"},
      {"PASSWORD=\"\";pwd=", "x\"y", "PASSWORD=\"x\"\"y\";pwd=x\"y"},
      {"Storage=Native\r\nPassword=\r\nADO=Driver=x;PWD=;UID=u", "k",
       "Storage=Native\r\nPassword=k\r\nADO=Driver=x;PWD=k;UID=u"},
      // Braces where the password would end at its ";" or read as enclosed; a closing brace doubled.
      {"Database=gis;Password=;User=u", "a;b}", "Database=gis;Password={a;b}}};User=u"},
      {"Password=", "{x", "Password={{x}"},
      // A line break would add keys of its own.
      {"Password=\r\nUser=u", "k\r\nLayer=other", "Password=kLayer=other\r\nUser=u"},
      // Kept values, longer key names and an unanswered request leave the text alone.
      {"Password=kept;PWD=", "new", "Password=kept;PWD=new"},
      {"EncryptionPassword=;Database=gis", "k", "EncryptionPassword=;Database=gis"},
      {"Password=;User=u", "", "Password=;User=u"},
      // Addresses are not filled.
      {"Url=http://h/wms?PASS=&LAYERS=a\nPassword=", "k", "Url=http://h/wms?PASS=&LAYERS=a\nPassword=k"},
  };
  for (const Case &c : cases) {
    int asked = 0;
    const QString filled = FillEmptySecrets(QString::fromLatin1(c.text), [&] {
      ++asked;
      return QString::fromLatin1(c.answer);
    });
    EXPECT_EQ(filled, QString::fromLatin1(c.filled)) << c.text;
    EXPECT_LE(asked, 1) << c.text << ": asked once for all values";
  }
  int asked = 0;
  EXPECT_EQ(FillEmptySecrets(QStringLiteral("Password=kept;Database=gis"), [&] { ++asked; return QString(); }),
            QStringLiteral("Password=kept;Database=gis"));
  EXPECT_EQ(asked, 0) << "nothing lost, nothing asked";
}
