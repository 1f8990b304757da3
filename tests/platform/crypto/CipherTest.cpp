/*
 * Checks SHA-1, AES block encryption, AES in CFB8 mode and Base64 against known answers, so a slip
 * in the arithmetic shows up as a different hex string. Keys, blocks and results pass as raw
 * QByteArrays and are turned into hex only for the comparison. Input of the wrong shape has to
 * raise ECipherError instead of giving a result.
 */
#include "platform/crypto/Cipher.h"

#include <gtest/gtest.h>

TEST(Cipher, DigestAndBlockCipherMatchTheStandardsExamples)
{
  EXPECT_EQ(Sha1Digest("abc").toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
  // FIPS-197, appendix C.2 (AES-192).
  const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617");
  EXPECT_EQ(AesEncryptBlock(key, QByteArray::fromHex("00112233445566778899aabbccddeeff")).toHex(),
            QByteArray("dda97ca4864cdfe06eaf70a0ec0d7191"));
  // AES takes keys of 16, 24 or 32 bytes, so 20 must be refused.
  EXPECT_THROW(AesEncryptBlock(QByteArray(20, 'k'), QByteArray(16, '\0')), ECipherError);
  EXPECT_THROW(AesEncryptBlock(key, QByteArray(15, '\0')), ECipherError);
}

TEST(Cipher, Cfb8RunsByteByByte)
{
  // NIST SP 800-38A, F.3.9 (CFB8-AES192.Encrypt), first bytes.
  const QByteArray key = QByteArray::fromHex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
  const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
  const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d");
  const QByteArray cipher = AesCfb8Encrypt(key, iv, plain);
  EXPECT_EQ(cipher.toHex(), QByteArray("cda2521ef0a905ca44cd057cbf0d47a0678a"));
  EXPECT_EQ(AesCfb8Decrypt(key, iv, cipher), plain);
  // A CFB8 byte depends only on the bytes before it, so a 5-byte input gives the first 5 bytes of
  // the longer result.
  EXPECT_EQ(AesCfb8Encrypt(key, iv, plain.left(5)), cipher.left(5));  // no padding
}

TEST(Cipher, Base64IsStrict)
{
  struct Case { const char *data; const char *text; };
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe", "//4="}};
  for (const Case &c : cases) {
    EXPECT_EQ(Base64Encode(QByteArray(c.data)), QByteArray(c.text));
    EXPECT_EQ(Base64Decode(QByteArray(c.text)), QByteArray(c.data));
  }
  // Bad padding length, a foreign character, data after the padding, too much padding, and a
  // leading space.
  for (const char *bad : {"Zg=", "Z!==", "Zg==Zg==", "Z===", " Zg="})
    EXPECT_THROW(Base64Decode(QByteArray(bad)), ECipherError) << bad;
}
