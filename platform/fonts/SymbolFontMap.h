#pragma once

#include <QString>
#include <QStringList>

// The Windows symbol fonts (Symbol, Webdings, Wingdings, Wingdings 2, Wingdings 3) place their
// pictures on 8-bit codes; Linux has no such faces. This table gives the Unicode character each
// code stands for, which the face's stand-in (Symbola, in the substitution table) draws. Faces
// compare without regard to case.

// True for a face the table covers.
bool IsSymbolFontFace(const QString &face);
// The Unicode code point of the face's code; 0 when the table has none.
char32_t SymbolFontCodePoint(const QString &face, int code);
// The number of codes the table maps for the face.
int SymbolFontCodeCount(const QString &face);
// The faces the table covers, in table order.
QStringList SymbolFontFaces();
