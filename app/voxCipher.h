#pragma once

#include <QString>

// The cipher of the enciphered resource values and stored connection credentials:
//   key  = SHA-1 of the pass phrase's UTF-16LE bytes, zero-padded to 24 bytes (AES-192);
//   IV   = the AES encryption of 16 zero bytes under that key;
//   text = Base64 of the AES-CFB-8 encryption of the plain text's UTF-16LE bytes.
// It hides values from casual reading; anyone with the pass phrase (which is not secret, see
// the README) reads them.

// The plain text of an enciphered text. Only whole groups of four characters count (a text
// shorter than four gives the empty text); characters outside the Base64 alphabet count as
// "A"; an odd last byte is dropped. A wrong pass phrase or damaged text gives garbled text of
// the same length, never an error.
QString DecryptStringAES(const QString &key, const QString &text);
// The enciphered form of a text (the inverse of DecryptStringAES).
QString EncryptStringAES(const QString &key, const QString &text);
