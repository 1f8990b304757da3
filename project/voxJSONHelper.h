#pragma once

#include "project/voxJSONValues.h"

#include <QString>

class TMemIniFile;

// The program's own JSON text and the pair operations by name on which the project document is
// built. Every JSON text the program writes comes from these writers: strings are escaped so that
// the text is pure ASCII and holds none of the separators , : [ ] { } outside its syntax.
//
// Failures are plain exceptions: "Missing attribute name!", "Wrong attribute value: " followed by
// the text, "Missing attribute!". An operation that raises has changed nothing.

// The text of a JSON string literal, without its quotes, escaped one UTF-16 code unit at a time.
QString EscapeJSONString(const QString &AText);

// Compact JSON text of a value or a pair; the empty text for no value.
QString JSONToText(const TJSONAncestor *AValue);
// Indented JSON text: lines end with CR LF, every value stands on its own line one level under
// its key. Callers start at level 0 with the indent "  ".
QString JSONToIndentedText(const TJSONAncestor *AValue, int ALevel, const QString &AIndent);

// The index of the first pair whose name equals AName ignoring the case of ASCII letters; -1 when
// there is none (or no object).
// The value as an object; nullptr for no value or another kind.
TJSONObject *JSONObjectOf(TJSONValue *AValue);

int IndexOfJSONPair(const TJSONObject *AObject, const QString &AName);
// The value of that pair, or nullptr.
TJSONValue *GetJSONPairValue(TJSONObject *AObject, const QString &AName);
// JSONToText of that value; empty when the pair is missing.
QString GetJSONPairText(TJSONObject *AObject, const QString &AName);

// Remove and free the first pair whose name equals AName exactly (case-sensitive); nothing happens
// when there is none.
void DeleteJSONPair(TJSONObject *AObject, const QString &AName);
void RemoveJSONPair(TJSONObject *AObject, const QString &AName);

// Puts the parsed AValueJSON under AName at the end of the object and returns it. The pair that
// the case-insensitive look-up finds is replaced (the new pair takes the given spelling), so every
// later look-up sees the new value.
TJSONValue *SetJSONPairValue(TJSONObject *AObject, const QString &AName, const QString &AValueJSON);

// Looks a pair up. Without ACheckType that is all. With it, a value that does not fit the kind of
// the parsed ADefaultJSON (a number fits a string) is removed and counts as missing (AChanged
// True); a missing value is appended from the default when ARecreate is set.
TJSONValue *GetOrAddJSONPairValue(TJSONObject *AObject, const QString &AName, const QString &ADefaultJSON,
                                  bool &AChanged, bool ACheckType, bool ARecreate);
// The same with a default that is already parsed; it is copied when it is added.
TJSONValue *GetOrAddJSONPairValue(TJSONObject *AObject, const QString &AName, const TJSONValue &ADefault,
                                  bool &AChanged, bool ACheckType, bool ARecreate);

// Moves the value of the pair that the case-insensitive look-up of AOldName finds under ANewName
// at the end of the object (replacing the pair that bears ANewName) and returns the new value;
// nullptr, changing nothing, when the names are equal exactly.
TJSONValue *RenameJSONPair(TJSONObject *AObject, const QString &AOldName, const QString &ANewName);

// Replaces every pair of the object by one object per INI section holding the section's keys as
// string pairs.
void IniToJSON(TJSONObject *AObject, TMemIniFile *AIni);
// Writes every object-valued pair as a section (even an empty one) holding the pairs whose values
// are strings or numbers.
void JSONToIni(const TJSONObject *AObject, TMemIniFile *AIni);
