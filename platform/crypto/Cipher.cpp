/*
 * Wraps OpenSSL's EVP calls for hashing, AES and Base64 behind functions that take and return byte
 * arrays. The three AES functions share one path: AesCipher() picks the algorithm by key length
 * and mode, then RunCipher() makes a single pass over the data with a context of its own, so no
 * state is kept between calls. Malformed arguments are refused with an ECipherError of their own
 * text, while a failing library call goes through RaiseLibraryError(), which adds OpenSSL's
 * reason.
 */
#include "platform/crypto/Cipher.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace {

[[noreturn]] void RaiseLibraryError(const char *what)
{
  // The earliest entry of the thread's error queue is taken, and 0 means the queue is empty, so
  // the text then stays "unknown reason".
  const unsigned long code = ERR_get_error();
  char reason[256] = "unknown reason";
  if (code != 0)
    ERR_error_string_n(code, reason, sizeof reason);
  // Entries left in the queue would otherwise be reported as the reason of a later, unrelated
  // failure.
  ERR_clear_error();
  throw ECipherError(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromLatin1(reason)));
}

struct CipherContextFree
{
  void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

const EVP_CIPHER *AesCipher(const QByteArray &key, bool cfb8)
{
  // EVP_CipherInit_ex gets no key length and reads as many bytes as the cipher needs, so a key of
  // any other size has to be stopped here.
  switch (key.size()) {
  case 16: return cfb8 ? EVP_aes_128_cfb8() : EVP_aes_128_ecb();
  case 24: return cfb8 ? EVP_aes_192_cfb8() : EVP_aes_192_ecb();
  case 32: return cfb8 ? EVP_aes_256_cfb8() : EVP_aes_256_ecb();
  default: throw ECipherError(QStringLiteral("AES key of %1 bytes").arg(key.size()));
  }
}

// One pass of the cipher over the data; the context (with its key schedule) is wiped on free.
QByteArray RunCipher(const EVP_CIPHER *cipher, const QByteArray &key, const QByteArray &iv,
                     const QByteArray &data, bool encrypt)
{
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context)
    RaiseLibraryError("EVP_CIPHER_CTX_new");
  const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
  // ECB takes no initial vector, so AesEncryptBlock() passes an empty array, which becomes a null
  // pointer here.
  const auto *ivBytes = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData());
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
    RaiseLibraryError("EVP_CipherInit_ex");
  // Without padding the output is as long as the input. In ECB the final step would then fail on a
  // partial block, which the size check in AesEncryptBlock() rules out.
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  // EVP_CipherUpdate may need up to a block beyond the input length. A 16-byte ECB block gets 16 +
  // 16 = 32 bytes of room and is cut to the 16 written; CFB-8 counts as a block size of 1.
  QByteArray result(data.size() + EVP_CIPHER_block_size(cipher), Qt::Uninitialized);
  auto *out = reinterpret_cast<unsigned char *>(result.data());
  int written = 0;
  if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(data.constData()),
                       int(data.size())) != 1)
    RaiseLibraryError("EVP_CipherUpdate");
  int last = 0;
  if (EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
    RaiseLibraryError("EVP_CipherFinal_ex");
  result.truncate(written + last);
  return result;
}

} // namespace

QByteArray Sha1Digest(const QByteArray &data)
{
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.constData(), size_t(data.size()), digest, &size, EVP_sha1(), nullptr) != 1)
    RaiseLibraryError("EVP_Digest");
  QByteArray result(reinterpret_cast<const char *>(digest), int(size));
  // The result holds its own copy by now, so the one on the stack is wiped.
  OPENSSL_cleanse(digest, sizeof digest);
  return result;
}

QByteArray AesEncryptBlock(const QByteArray &key, const QByteArray &block)
{
  if (block.size() != 16)
    throw ECipherError(QStringLiteral("AES block of %1 bytes").arg(block.size()));
  return RunCipher(AesCipher(key, false), key, QByteArray(), block, true);
}

QByteArray AesCfb8Encrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
  return RunCipher(AesCipher(key, true), key, iv, data, true);
}

QByteArray AesCfb8Decrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
  return RunCipher(AesCipher(key, true), key, iv, data, false);
}

QByteArray Base64Encode(const QByteArray &data)
{
  // Each started group of three bytes gives four characters, plus one for the terminating NUL that
  // EVP_EncodeBlock writes: 5 bytes need (5 + 2) / 3 * 4 + 1 = 9, of which 8 are kept.
  QByteArray text((data.size() + 2) / 3 * 4 + 1, Qt::Uninitialized);
  const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                   reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
  text.truncate(size);
  return text;
}

QByteArray Base64Decode(const QByteArray &text)
{
  if (text.size() % 4 != 0)
    throw ECipherError(QStringLiteral("Base64 text of %1 characters").arg(text.size()));
  // At most two "=" count as padding. A third one is left to the alphabet check below, which
  // refuses it, as it does one in the middle of the text.
  qsizetype padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
    ++padding;
  for (qsizetype i = 0; i < text.size() - padding; ++i) {
    const char c = text[i];
    const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/';
    if (!valid)
      throw ECipherError(QStringLiteral("Base64 text with the character code %1").arg(int(uchar(c))));
  }
  // The padding decodes as zero bits and is cut off afterwards, so the library only ever sees
  // complete groups.
  QByteArray groups = text;
  // "A" stands for the six zero bits that padding has to decode to.
  for (qsizetype i = text.size() - padding; i < text.size(); ++i)
    groups[i] = 'A';
  QByteArray data(groups.size() / 4 * 3 + 1, Qt::Uninitialized);
  const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(data.data()),
                                   reinterpret_cast<const unsigned char *>(groups.constData()), int(groups.size()));
  if (size < 0)
    RaiseLibraryError("EVP_DecodeBlock");
  // EVP_DecodeBlock counts the bytes of the filled-in characters too. "TQ==" is decoded as "TQAA"
  // into 3 bytes, and taking off the padding of 2 leaves 1.
  data.truncate(size - padding);
  return data;
}

void SecureWipe(QByteArray &bytes)
{
  if (!bytes.isEmpty())
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}
