#pragma once

#include <QString>

#include <functional>

// The text with the value of every "Password=" and "PWD=" key (any letter case, blanks allowed
// before the "=") replaced by "***", so that connection texts can be shown and logged. A value
// runs to the next ";" or line end; a value in braces or quotes runs to its closing brace or
// quote (a doubled closing character stays inside), and the closing character is kept.
// The password of a web address ("https://user:secret@host/...") is masked too. Everything else is
// left as it is.
QString MaskSecrets(const QString &text);

// The text with the value of every "Password=" and "PWD=" key emptied (the key itself stays, and a
// value in braces or quotes keeps them), so that a connection text can be stored without its
// password. A value ends as for MaskSecrets; web addresses are left as they are.
QString EmptySecrets(const QString &text);

// The text with every empty value of a "Password" or "PWD" key (a password a stored text lost to
// EmptySecrets) filled with what ask gives; ask runs once, at the first such value, and an empty
// answer leaves the text as it is. The answer's line breaks are dropped; inside braces or quotes
// their closing character is doubled, elsewhere it is put in braces where a ";" or a leading brace
// or quote would end or enclose it early. Never stored or logged: the result is for a connection.
QString FillEmptySecrets(const QString &text, const std::function<QString()> &ask);
