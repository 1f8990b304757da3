#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>

// The digest, cipher and Base64 primitives of the program, over OpenSSL's libcrypto.
// A failure inside the library raises ECipherError with the library's reason.

class ECipherError : public Exception
{
public:
  using Exception::Exception;
};

// The SHA-1 digest (20 bytes).
QByteArray Sha1Digest(const QByteArray &data);

// AES with a 16, 24 or 32 byte key (the key length picks AES-128, -192 or -256).
// One 16-byte block enciphered on its own.
QByteArray AesEncryptBlock(const QByteArray &key, const QByteArray &block);
// Cipher feedback with 8-bit feedback (CFB-8) and a 16-byte initial vector.
QByteArray AesCfb8Encrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data);
QByteArray AesCfb8Decrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data);

// Standard Base64 with "=" padding, on one line.
QByteArray Base64Encode(const QByteArray &data);
// Decodes whole groups of four characters of the standard alphabet, with "=" padding at the
// end only. ECipherError for any other input.
QByteArray Base64Decode(const QByteArray &text);

// Overwrites the bytes in place (the compiler may not drop it).
void SecureWipe(QByteArray &bytes);
