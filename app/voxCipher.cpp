/*
 * Turns a pass phrase and a text into Base64 cipher text and back. Both directions derive the same
 * key and initial vector from the phrase through CipherKey, and convert text to little-endian
 * bytes explicitly so that the result does not depend on the machine's byte order. Decrypting
 * first forces its input into valid Base64 shape, and the byte buffers holding the phrase, the key
 * or the plain text are wiped after use.
 */
#include "app/voxCipher.h"

#include "platform/crypto/Cipher.h"

#include <QtEndian>

namespace {

QByteArray Utf16LE(const QString &text)
{
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
  return bytes;
}

QString FromUtf16LE(const QByteArray &bytes)
{
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
  return text;
}

// The cipher key and the initial vector of a pass phrase; the caller wipes both.
struct CipherKey
{
  QByteArray Key;
  QByteArray Iv;

  explicit CipherKey(const QString &passPhrase)
  {
    QByteArray phrase = Utf16LE(passPhrase);
    Key = Sha1Digest(phrase);
    SecureWipe(phrase);
    // SHA-1 gives 20 bytes, so four zero bytes are added to reach the 24 that AES-192 takes.
    Key.append(QByteArray(24 - Key.size(), '\0'));
    Iv = AesEncryptBlock(Key, QByteArray(16, '\0'));
  }
  ~CipherKey()
  {
    SecureWipe(Key);
    SecureWipe(Iv);
  }
  CipherKey(const CipherKey &) = delete;
  CipherKey &operator=(const CipherKey &) = delete;
};

// The whole groups of four characters, each character outside the alphabet taken as "A" and
// "=" taken as padding only in the last two places.
QByteArray Base64Groups(const QString &text)
{
  // Integer division drops an incomplete last group: 10 characters give 8. The buffer starts as
  // all "A", so the loop needs to copy only characters of the alphabet.
  QByteArray groups(text.size() / 4 * 4, 'A');
  for (qsizetype i = 0; i < groups.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool inAlphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                            c == u'+' || c == u'/';
    if (inAlphabet)
      groups[i] = char(c);
  }
  // Runs backwards and stops at the first other character: "QQ==" keeps both signs, while "Q=A="
  // becomes "QAA=".
  for (qsizetype i = groups.size() - 1; i >= 0 && i >= groups.size() - 2 && text[i] == QLatin1Char('='); --i)
    groups[i] = '=';
  return groups;
}

} // namespace

QString DecryptStringAES(const QString &key, const QString &text)
{
  QByteArray cipher = Base64Decode(Base64Groups(text));
  // A UTF-16 unit takes two bytes, so 3 decoded bytes are cut to 2 and give one character.
  if (cipher.size() % 2 != 0)
    cipher.chop(1);
  if (cipher.isEmpty())
    return QString();
  const CipherKey secret(key);
  QByteArray plain = AesCfb8Decrypt(secret.Key, secret.Iv, cipher);
  const QString result = FromUtf16LE(plain);
  SecureWipe(plain);
  return result;
}

QString EncryptStringAES(const QString &key, const QString &text)
{
  if (text.isEmpty())
    return QString();
  const CipherKey secret(key);
  QByteArray plain = Utf16LE(text);
  const QByteArray cipher = AesCfb8Encrypt(secret.Key, secret.Iv, plain);
  SecureWipe(plain);
  return QString::fromLatin1(Base64Encode(cipher));
}
