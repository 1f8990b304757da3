#pragma once

#include <QString>

#include <functional>

class TStringList;

// Supplies the value of a template token from its name (a password prompt, an event handler).
using TGIS_TemplateTokenProducer = std::function<QString(const QString &name)>;

// The text with every "<#name#>" token replaced, in one left-to-right pass; replacement values
// are never expanded again. The name is everything between "<#" and the first following "#>"
// and may itself contain "#".
// - With a list: the value of its first line named so (names compare without regard to case,
//   an empty value included); a name not in the list gives the token again as written when
//   keepUnknown is set, else the bare name.
// - Without a list: the producer's value for the name; with no producer either, nothing.
// Text that does not form a token is kept as written, an unfinished token at the end included.
QString GisExpandTemplate(const QString &text, const TStringList *list, bool keepUnknown,
                          const TGIS_TemplateTokenProducer &producer = nullptr);
