#include "app/voxCipher.h"

#include <gtest/gtest.h>

namespace {

// Made with the openssl command line: key = SHA-1 of the UTF-16LE pass phrase followed by four
// zero bytes, iv = that key's aes-192-ecb of 16 zero bytes, then
//   printf %s TEXT | iconv -t UTF-16LE | openssl enc -aes-192-cfb8 -K KEY -iv IV -a -A
struct Vector
{
  const char *passPhrase;
  const char *plain;
  const char *cipher;
};

const Vector Vectors[] = {
    {"carteva", "SQLCipher", "Fi3CGx1cv9x7bAv6xygtgTc8"},
    {"carteva", "Secret pass phrase: Zürich ✓",
     "Fi32KyTvbbPQzQs8IcxnzA6SbeJnk6+A6FzY5M0SyDEcASBnJjiHcmjw462jvird2PX2CFGyAbQ="},
    {"other", "SQLCipher", "z9mdxG4+e9yFgRWScp0rQ2sa"},
    {"carteva", "x", "PV8="},
    {"Kelvo-Pässwörd", "MEMORY", "FKSixEo4VVhMs6SL"},
};

} // namespace

TEST(Cipher, MatchesTheReferenceVectorsBothWays)
{
  for (const Vector &v : Vectors) {
    const QString key = QString::fromUtf8(v.passPhrase);
    const QString plain = QString::fromUtf8(v.plain);
    const QString cipher = QString::fromLatin1(v.cipher);
    EXPECT_EQ(DecryptStringAES(key, cipher), plain) << v.cipher;
    EXPECT_EQ(EncryptStringAES(key, plain), cipher) << v.plain;
  }
}

TEST(Cipher, ShortOddAndDamagedTextsGiveTheirStatedResults)
{
  const QString key = QStringLiteral("carteva");
  struct Case { const char *text; const char *plain; };
  const Case cases[] = {
      {"", ""},
      {"PV8", ""},         // shorter than one group of four
      {"PV8=abc", "x"},    // only whole groups count
      {"PV8A", "x"},       // three bytes: the odd last one is dropped
      {"PV8=\r\n", "x"},   // a line break after the text is not a whole group
  };
  for (const Case &c : cases)
    EXPECT_EQ(DecryptStringAES(key, QString::fromLatin1(c.text)), QString::fromUtf8(c.plain)) << c.text;

  // A wrong pass phrase or characters outside the alphabet garble the text, keeping its length.
  const QString garbled = DecryptStringAES(QStringLiteral("wrong"), QStringLiteral("Fi3CGx1cv9x7bAv6xygtgTc8"));
  EXPECT_EQ(garbled.size(), 9);
  EXPECT_NE(garbled, QStringLiteral("SQLCipher"));
  const QString damaged = DecryptStringAES(key, QStringLiteral("Fi3CG!1cv9x7bAv6xygtgTc8"));
  EXPECT_EQ(damaged.size(), 9);
  EXPECT_NE(damaged, QStringLiteral("SQLCipher"));
}
