#pragma once

#include <QString>

#include <functional>

// Secrets of the texts the program writes and shows: connection texts, connectors and web
// addresses. A secret is
// - the value of a connection text's "Password=" or "PWD=" key (any letter case, blanks allowed
//   before the "=", also as the end of a longer name such as "EncryptionPassword="): it runs to the
//   next ";" or line end; a value in braces or quotes runs to its closing brace or quote (a doubled
//   closing character stays inside), and the closing character is kept;
// - the value of an address's query parameter "PASS", "PASSWORD" or "PWD" (the name right after
//   "?" or "&"): it runs to the next "&", "#" or line end, so the parameters after it stay;
// - the password of an address's user part ("https://user:secret@host/...").
// Only the values change; keys, names and the rest of the text stay as they are.

// The text with every secret replaced by "***", so that it can be shown and logged.
QString MaskSecrets(const QString &text);

// The text with every secret emptied ("Password=", "&PASS=", "https://user:@host"), so that it
// can be stored without its passwords.
QString EmptySecrets(const QString &text);

// The text with every empty value of a connection text's "Password" or "PWD" key (a password a
// stored text lost to EmptySecrets) filled with what ask gives; ask runs once, at the first such
// value, and an empty answer leaves the text as it is. The answer's line breaks are dropped;
// inside braces or quotes their closing character is doubled, elsewhere it is put in braces where
// a ";" or a leading brace or quote would end or enclose it early. Addresses are not filled. Never
// stored or logged: the result is for a connection.
QString FillEmptySecrets(const QString &text, const std::function<QString()> &ask);
