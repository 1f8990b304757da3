#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TGIS_FieldInfo;
class TGIS_FieldRegex;

// When a value check runs: after an edit is finished, while a value is being edited, or both.
enum TGIS_FieldValueCheckMode {
  gisFieldValueCheckMode_AfterEdit,
  gisFieldValueCheckMode_OnEdit,
  gisFieldValueCheckMode_Both,
};

// What a value check tests; the side file names each by the part after the underscore.
enum TGIS_FieldValueCheckFormula {
  gisFieldValueCheckFormula_Required,
  gisFieldValueCheckFormula_Regex,
  gisFieldValueCheckFormula_Expression,
  gisFieldValueCheckFormula_StringEQ,
  gisFieldValueCheckFormula_StringNE,
  gisFieldValueCheckFormula_StringLT,
  gisFieldValueCheckFormula_StringLE,
  gisFieldValueCheckFormula_StringGT,
  gisFieldValueCheckFormula_StringGE,
  gisFieldValueCheckFormula_StringIn,
  gisFieldValueCheckFormula_TextEQ,
  gisFieldValueCheckFormula_TextNE,
  gisFieldValueCheckFormula_TextLT,
  gisFieldValueCheckFormula_TextLE,
  gisFieldValueCheckFormula_TextGT,
  gisFieldValueCheckFormula_TextGE,
  gisFieldValueCheckFormula_TextIn,
  gisFieldValueCheckFormula_NumberRequired,
  gisFieldValueCheckFormula_NumberEQ,
  gisFieldValueCheckFormula_NumberNE,
  gisFieldValueCheckFormula_NumberLT,
  gisFieldValueCheckFormula_NumberLE,
  gisFieldValueCheckFormula_NumberGT,
  gisFieldValueCheckFormula_NumberGE,
  gisFieldValueCheckFormula_DateRequired,
  gisFieldValueCheckFormula_DateEQ,
  gisFieldValueCheckFormula_DateNE,
  gisFieldValueCheckFormula_DateLT,
  gisFieldValueCheckFormula_DateLE,
  gisFieldValueCheckFormula_DateGT,
  gisFieldValueCheckFormula_DateGE,
};

// How values of the field are entered.
enum TGIS_FieldValuesMode {
  gisFieldValuesMode_SelectList,
  gisFieldValuesMode_MultiLine,
  gisFieldValuesMode_Edit,
  gisFieldValuesMode_Hidden,
};

// One test a new value must pass. A regular expression is compiled on its first use and kept
// until the content changes.
class TGIS_FieldValueCheck : public TGIS_Object
{
public:
  TGIS_FieldValueCheck(TGIS_FieldValueCheckMode mode, TGIS_FieldValueCheckFormula formula, const QString &content,
                       const QString &message);
  ~TGIS_FieldValueCheck() override;

  TGIS_FieldValueCheckMode Mode() const { return FMode; }
  void SetMode(TGIS_FieldValueCheckMode value) { FMode = value; }
  TGIS_FieldValueCheckFormula Formula() const { return FFormula; }
  void SetFormula(TGIS_FieldValueCheckFormula value) { FFormula = value; }
  const QString &Content() const { return FContent; }
  void SetContent(const QString &value);
  const QString &Message() const { return FMessage; }
  void SetMessage(const QString &value) { FMessage = value; }

  // Whether the value passes when checked in the given mode; a failure gives the check's message,
  // a pass an empty one. Never raises: an invalid or runaway regular expression fails the check.
  bool Check(const Variant &value, TGIS_FieldValueCheckMode mode, QString &message) const;

private:
  bool passes(const QString &text) const;
  bool matchesRegex(const QString &text) const;

  TGIS_FieldValueCheckMode FMode;
  TGIS_FieldValueCheckFormula FFormula;
  QString FContent;
  QString FMessage;
  mutable std::unique_ptr<TGIS_FieldRegex> FRegex;
};

// The checks of a field, applied in list order.
class TGIS_FieldValueChecks : public TGIS_Object
{
public:
  std::vector<std::unique_ptr<TGIS_FieldValueCheck>> &Checks() { return FChecks; }
  const std::vector<std::unique_ptr<TGIS_FieldValueCheck>> &Checks() const { return FChecks; }

  // The first failing check's verdict and message; True and an empty message when all pass.
  bool Check(const Variant &value, TGIS_FieldValueCheckMode mode, QString &message) const;

private:
  std::vector<std::unique_ptr<TGIS_FieldValueCheck>> FChecks;
};

// A word shown to the user for a stored value.
class TGIS_FieldValueAlias : public TGIS_Object
{
public:
  TGIS_FieldValueAlias(const QString &alias, const QString &value) : FAlias(alias), FValue(value) {}

  const QString &Alias() const { return FAlias; }
  void SetAlias(const QString &value) { FAlias = value; }
  const QString &Value() const { return FValue; }
  void SetValue(const QString &value) { FValue = value; }

private:
  QString FAlias;
  QString FValue;
};

class TGIS_FieldValueAliases : public TGIS_Object
{
public:
  std::vector<std::unique_ptr<TGIS_FieldValueAlias>> &Aliases() { return FAliases; }
  const std::vector<std::unique_ptr<TGIS_FieldValueAlias>> &Aliases() const { return FAliases; }

  // The alias of the first entry whose stored value is the text exactly, else the text.
  QString ResolveGet(const QString &stored) const;
  // The stored value (as text) of the first entry whose alias equals the value, else the value.
  Variant ResolveSet(const Variant &value) const;

private:
  std::vector<std::unique_ptr<TGIS_FieldValueAlias>> FAliases;
};

// How values are entered: the mode, the choices of a select list and the default value.
class TGIS_FieldValues : public TGIS_Object
{
public:
  TGIS_FieldValues() = default;
  // An empty default text means no default (Unassigned).
  TGIS_FieldValues(TGIS_FieldValuesMode mode, const QString &defaultValue);

  TGIS_FieldValuesMode Mode() const { return FMode; }
  // Setting the mode clears the choices.
  void SetMode(TGIS_FieldValuesMode value);
  // Sets the mode and keeps the choices, as a reader that meets the mode after them does.
  void SetModeKeepingItems(TGIS_FieldValuesMode value) { FMode = value; }
  QStringList &Items() { return FItems; }
  const QStringList &Items() const { return FItems; }
  const Variant &DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const Variant &value) { FDefaultValue = value; }

private:
  TGIS_FieldValuesMode FMode = gisFieldValuesMode_Edit;
  QStringList FItems;
  Variant FDefaultValue;
};

// The rules of one attribute field: its caption and long name, the checks a new value must pass,
// the aliases between stored values and shown words, and how values are entered.
class TGIS_FieldRule : public TGIS_Object
{
public:
  TGIS_FieldRule();
  ~TGIS_FieldRule() override;

  const QString &Caption() const { return FCaption; }
  void SetCaption(const QString &value) { FCaption = value; }
  const QString &LongName() const { return FLongName; }
  void SetLongName(const QString &value) { FLongName = value; }
  TGIS_FieldValueChecks &ValueChecks() { return *FValueChecks; }
  const TGIS_FieldValueChecks &ValueChecks() const { return *FValueChecks; }
  TGIS_FieldValueAliases &ValueAliases() { return *FValueAliases; }
  const TGIS_FieldValueAliases &ValueAliases() const { return *FValueAliases; }
  TGIS_FieldValues &Values() { return *FValues; }
  const TGIS_FieldValues &Values() const { return *FValues; }
  // The rules changed since they were read; set by whoever edits them.
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  // Checks the value in mode Both (Null and Unassigned as the empty text). On a pass the value to
  // store is its alias resolution and the message empty; on a failure the value to store is the
  // value unchanged and the message the failing check's.
  bool ResolveSet(const Variant &value, Variant &toStore, QString &message) const;
  // The value to show for a stored one: Null and Unassigned unchanged; otherwise the text resolved
  // through the aliases and, with a field, converted to the field's type. A text that does not
  // convert raises EGIS_Exception (wrong value, naming the text).
  void ResolveGet(const Variant &stored, const TGIS_FieldInfo *field, Variant &toShow) const;
  bool Check(const Variant &value, TGIS_FieldValueCheckMode mode, QString &message) const;

private:
  QString FCaption;
  QString FLongName;
  std::unique_ptr<TGIS_FieldValueChecks> FValueChecks;
  std::unique_ptr<TGIS_FieldValueAliases> FValueAliases;
  std::unique_ptr<TGIS_FieldValues> FValues;
  bool FModified = false;
};
