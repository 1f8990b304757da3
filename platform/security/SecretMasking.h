#pragma once

#include <QString>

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
