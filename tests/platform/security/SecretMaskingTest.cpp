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
      // Addresses keep their user part: only key values are stored texts' secrets.
      {"https://user:secret@tiles.example/x", "https://user:secret@tiles.example/x"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(EmptySecrets(QString::fromLatin1(c.text)), QString::fromLatin1(c.emptied)) << c.text;
}
