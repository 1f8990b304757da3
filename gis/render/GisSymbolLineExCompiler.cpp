/*
 * Compiles the text of a line symbol into the flat program that DrawPolyline runs. The constructor
 * calls Compile, which pulls tokens through ReadToken and hands command words to CompileCommand,
 * and that reads on to the closing parenthesis. They share the reading position and the last
 * token's type and value, so a token must be used before the next is read. A syntax error leaves
 * the constructor, so no half-compiled symbol exists.
 */
#include "gis/core/GisException.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolLineExTokens.h"

#include <cstdlib>

namespace {

using namespace GisSymbolLineExCodes;

struct Word
{
  const char *Long;
  const char *Short;
  Token Type;
};

constexpr Word Words[] = {
    {"GOTO", "G", tkGoto}, {"MOVE", "M", tkMove},       {"FOR", "F", tkFor},   {"END", "E", tkEnd},
    {"DRAW", "D", tkDraw}, {"OUTLINE", "O", tkOutline}, {"FILL", "I", tkFill}, {"LINE", "L", tkLine},
    {"WIDTH", "W", tkWidth}, {"COLOR", "C", tkColor},
};

// Relies on the number codes being consecutive, from tkNumber (20) to tkSteps (25); a new unit has
// to fall within that range.
bool IsNumber(int type)
{
  return type >= tkNumber && type <= tkSteps;
}

bool IsAsciiDigit(QChar c)
{
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

const QString UnknownToken = QStringLiteral("UNKNOWN TOKEN");
const QString BadArgumentCount = QStringLiteral("BAD NUMBER OF ARGUMENTS");
const QString LoopTooLong = QStringLiteral("LOOP TOO LONG");

// A loop runs along the line for as long as its argument says, in any unit: beyond this, a symbol
// would take hours to draw one line.
constexpr std::int32_t MaxLoopLength = 1000000;

} // namespace

TGIS_SymbolLineEx::TGIS_SymbolLineEx(const QString &definition)
    : TGIS_SymbolAbstract(definition, false), sDefinition(definition)
{
  Compile();
}

TGIS_SymbolLineEx::~TGIS_SymbolLineEx() = default;

// Positions count from 1. Outside the text the result is a null character, which ends the scanning
// loops, so they need no length check of their own.
QChar TGIS_SymbolLineEx::CharAt(int position) const
{
  return position >= 1 && position <= sDefinition.size() ? sDefinition.at(position - 1) : QChar(u'\0');
}

void TGIS_SymbolLineEx::RaiseSyntax(const QString &what) const
{
  throw EGIS_Exception(QStringLiteral("999 Syntax %s, line %d"), what, iDefinition);
}

// Leaves the token in iTokenType and iTokenValue and moves the position past it. False means the
// text is used up; the token fields then keep their old values.
bool TGIS_SymbolLineEx::ReadToken()
{
  if (CharAt(iDefinition) == QLatin1Char('&'))
    ++iDefinition;
  // Line breaks, blanks and commas separate; a comment runs from ";" to the next carriage return.
  while (true) {
    const QChar c = CharAt(iDefinition);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(' ') || c == QLatin1Char(',')) {
      ++iDefinition;
    } else if (c == QLatin1Char(';')) {
      while (CharAt(iDefinition) != QLatin1Char('\r') && CharAt(iDefinition) != QChar(u'\0'))
        ++iDefinition;
    } else {
      break;
    }
  }
  const QChar first = CharAt(iDefinition);
  if (first == QChar(u'\0'))
    return false;
  ++iDefinition;
  iTokenValue = 0;

  if (first == QLatin1Char(')')) {
    iTokenType = tkClose;
    return true;
  }

  if (first == QLatin1Char('+') || first == QLatin1Char('-') || IsAsciiDigit(first)) {
    QString number(first);
    while (IsAsciiDigit(CharAt(iDefinition)))
      number += CharAt(iDefinition++);
    const QChar unit = CharAt(iDefinition);
    switch (unit.unicode()) {
    case u' ':
    case u',': iTokenType = tkNumber; ++iDefinition; break;
    case u')':
    case u'+':
    case u'-': iTokenType = tkNumber; break; // read again as the next token
    case u'%': iTokenType = tkPercent; ++iDefinition; break;
    case u'P':
    case u'X': iTokenType = tkPoints; ++iDefinition; break;
    case u'T': iTokenType = tkTwips; ++iDefinition; break;
    case u'W': iTokenType = tkWidths; ++iDefinition; break;
    case u'S': iTokenType = tkSteps; ++iDefinition; break;
    // The position takes the place of the value. Inside a command, CompileCommand refuses this
    // type; a number that ends the text lands here too.
    default: iTokenType = tkBadUnit; iTokenValue = iDefinition; return true;
    }
    bool ok = false;
    iTokenValue = number.toInt(&ok);
    if (!ok) // a sign alone, or more digits than fit
      RaiseSyntax(UnknownToken);
    return true;
  }

  if (first >= QLatin1Char('A') && first <= QLatin1Char('Z')) {
    QString word(first);
    // The word runs to the parenthesis or the end of the text. Blanks before "(" are trimmed, but
    // "END DRAW(" is read as one word and refused.
    while (CharAt(iDefinition) != QLatin1Char('(') && CharAt(iDefinition) != QChar(u'\0'))
      word += CharAt(iDefinition++);
    if (CharAt(iDefinition) == QLatin1Char('('))
      ++iDefinition;
    word = word.trimmed();
    for (const Word &known : Words)
      if (word == QLatin1String(known.Long) || word == QLatin1String(known.Short)) {
        iTokenType = known.Type;
        return true;
      }
    RaiseSyntax(UnknownToken);
  }

  iTokenType = tkStray;
  return true;
}

void TGIS_SymbolLineEx::Compile()
{
  while (ReadToken()) {
    switch (iTokenType) {
    case tkStray: RaiseSyntax(UnknownToken);
    case tkFor:
    case tkEnd:
    case tkGoto:
    case tkMove:
    case tkDraw:
    case tkOutline:
    case tkFill:
    case tkColor:
    case tkWidth: CompileCommand(iTokenType); break;
    default: break; // ")", numbers and LINE compile nothing at this level
    }
  }
}

// Stores the arguments ahead of their command, so that the runner has them collected when it meets
// the command. FOR(100T) becomes three entries: twips 100, close, FOR.
void TGIS_SymbolLineEx::CompileCommand(int command)
{
  int count = 0;
  while (ReadToken() && iTokenType != tkClose) {
    const bool allowed = command == tkColor ? iTokenType == tkNumber : IsNumber(iTokenType);
    if (!allowed)
      RaiseSyntax(UnknownToken);
    arDef.push_back({static_cast<std::int16_t>(iTokenType), iTokenValue});
    ++count;
  }
  if (command != tkColor && command != tkWidth)
    arDef.push_back({tkClose, 0});

  bool fits = false;
  switch (command) {
  case tkFor: fits = count <= 1; break;
  case tkEnd: fits = count == 0; break;
  case tkGoto:
  case tkWidth: fits = count == 1; break;
  case tkMove: fits = count == 2; break;
  case tkDraw:
  case tkOutline:
  case tkFill: fits = count % 2 == 0; break;
  case tkColor: fits = count == 1 || count == 3; break;
  default: break;
  }
  if (!fits)
    RaiseSyntax(BadArgumentCount);

  switch (command) {
  case tkFor:
    // The argument sits second from the end because the closing entry follows it. Widening to 64
    // bits first keeps the magnitude of the smallest int from overflowing.
    if (count == 1 && std::abs(std::int64_t(arDef[arDef.size() - 2].Value)) > MaxLoopLength)
      RaiseSyntax(LoopTooLong);
    if (count == 0)
      arDef.push_back({tkPercent, 100}); // the whole line
    arDef.push_back({tkFor, 0});
    // END sends the runner back to the entry after FOR, which is index 3 in a program that starts
    // with FOR(100T). One start is kept, so an END takes that of the latest FOR before it.
    stLoop = static_cast<int>(arDef.size());
    break;
  case tkEnd: arDef.push_back({tkEnd, stLoop}); break;
  default: arDef.push_back({static_cast<std::int16_t>(command), 0}); break;
  }
}
