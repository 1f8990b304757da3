/*
 * Checks how a field's rules judge and translate values: single checks by formula and mode,
 * ordered lists of checks, aliases between shown and stored values, and conversion to a field's
 * type. On the way in, ResolveSet runs the checks on the shown value and only then looks for an
 * alias. On the way out, ResolveGet replaces a stored value by its alias and, given a field,
 * yields that field's type. Number and date texts depend on process-wide settings, so tests can
 * hold a scope object that fixes them; a second scope object counts logged warnings. Both put the
 * previous state back when they end.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/vector/GisFieldRule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

// The message is built from the content, so a failing check names itself: content 10 gives "failed
// 10", and an empty content gives "failed " with the trailing space.
std::unique_ptr<TGIS_FieldValueCheck> makeCheckForRuleTest(TGIS_FieldValueCheckFormula formula,
                                                          const QString &content,
                                                          TGIS_FieldValueCheckMode mode = gisFieldValueCheckMode_Both)
{
  return std::make_unique<TGIS_FieldValueCheck>(mode, formula, content, QStringLiteral("failed %1").arg(content));
}

// Holds the process-wide number and date settings at a fixed form for one test.
class FieldRuleSettingsScope
{
public:
  // FSaved is filled in the initializer list, before the body replaces the settings, so it holds
  // the old ones.
  explicit FieldRuleSettingsScope(QChar decimalSeparator, const QString &shortDate = QStringLiteral("M/d/yyyy"))
      : FSaved(*GisFormatSettings())
  {
    // Starting from the invariant settings keeps the machine's locale out of the settings that a
    // test does not name.
    TGIS_FormatSettings settings = TGIS_FormatSettings::Invariant();
    settings.DecimalSeparator = decimalSeparator;
    settings.ShortDateFormat = shortDate;
    GisSetFormatSettings(settings);
  }
  // Restoring in the destructor also covers a test that leaves early. Nested scopes must end in
  // reverse order, which local variables do by themselves.
  ~FieldRuleSettingsScope() { GisSetFormatSettings(FSaved); }

private:
  TGIS_FormatSettings FSaved;
};

// Counts the kernel's warnings while it lives.
class FieldRuleWarningCounter
{
public:
  // Qt takes a plain function pointer as handler, so the lambda can capture nothing and reaches
  // the number through the static Count. Creating a counter sets that number to 0, so two alive at
  // once would share and spoil one total.
  FieldRuleWarningCounter()
  {
    Count() = 0;
    FPrevious = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &) {
      // The category names are compared by content through QByteArray; two bare pointers would be
      // compared by address. The handler neither prints nor forwards, so other messages are
      // swallowed while it is installed.
      if (type == QtWarningMsg && context.category && QByteArray(context.category) == GisLog().categoryName())
        ++Count();
    });
  }
  // Puts back the handler that the constructor replaced; otherwise the counting lambda would stay
  // installed for later tests.
  ~FieldRuleWarningCounter() { qInstallMessageHandler(FPrevious); }
  static int &Count()
  {
    static int count = 0;
    return count;
  }

private:
  QtMessageHandler FPrevious;
};

} // namespace

TEST(TGIS_FieldValueCheck, FormulasOnTexts)
{
  FieldRuleSettingsScope settings(QLatin1Char('.'));
  struct Case {
    TGIS_FieldValueCheckFormula Formula;
    const char *Content;
    const char *Text;
    bool Passes;
  };
  // The text under check is the left operand and the content the right one: NumberGE with content
  // 10 refuses 9.5 and takes 10. An empty text passes NumberGE and NumberRequired, so a blank has
  // to be refused by Required. A content that is no number, such as ten, fails even for 12. String
  // formulas go by character code, so B (66) is less than b (98), while Text formulas ignore case,
  // so A is less than b and B equals it.
  const Case cases[] = {
      {gisFieldValueCheckFormula_Required, "", "", false},
      {gisFieldValueCheckFormula_Required, "", "x", true},
      {gisFieldValueCheckFormula_NumberGE, "10", "", true},
      {gisFieldValueCheckFormula_NumberGE, "10", "abc", false},
      {gisFieldValueCheckFormula_NumberGE, "10", "9.5", false},
      {gisFieldValueCheckFormula_NumberGE, "10", "10", true},
      {gisFieldValueCheckFormula_NumberGE, "ten", "12", false},
      {gisFieldValueCheckFormula_NumberLT, "10", "9.5", true},
      {gisFieldValueCheckFormula_NumberNE, "10", "10.0", false},
      {gisFieldValueCheckFormula_NumberRequired, "", "", true},
      {gisFieldValueCheckFormula_NumberRequired, "", "abc", false},
      {gisFieldValueCheckFormula_NumberRequired, "", "-1e3", true},
      {gisFieldValueCheckFormula_Regex, "[A-Z]{2}", "AB", true},
      {gisFieldValueCheckFormula_Regex, "[A-Z]{2}", "ABC", false},
      {gisFieldValueCheckFormula_Regex, "[A-Z]{2}", "ab", false},
      {gisFieldValueCheckFormula_Regex, "[A-Z]{2}", "AB\n", false},
      // Every alternative is anchored at both ends.
      {gisFieldValueCheckFormula_Regex, "A|B", "A", true},
      {gisFieldValueCheckFormula_Regex, "A|B", "Axyz", false},
      {gisFieldValueCheckFormula_Regex, "A|B", "xyzB", false},
      // Characters, not UTF-16 code units, and outside the Basic Multilingual Plane too.
      {gisFieldValueCheckFormula_Regex, "Z.rich", "Zürich", true},
      {gisFieldValueCheckFormula_Regex, "x.y", "x\U0001F600y", true},
      {gisFieldValueCheckFormula_Regex, "x..y", "x\U0001F600y", false},
      {gisFieldValueCheckFormula_StringEQ, "abc", "abc", true},
      {gisFieldValueCheckFormula_StringEQ, "abc", "ABC", false},
      {gisFieldValueCheckFormula_StringLT, "b", "B", true},
      {gisFieldValueCheckFormula_StringGE, "b", "a", false},
      {gisFieldValueCheckFormula_TextEQ, "abc", "ABC", true},
      {gisFieldValueCheckFormula_TextNE, "abc", "ABC", false},
      {gisFieldValueCheckFormula_TextLT, "b", "A", true},
      {gisFieldValueCheckFormula_TextGT, "b", "C", true},
      {gisFieldValueCheckFormula_TextLE, "b", "B", true},
      {gisFieldValueCheckFormula_TextGE, "b", "A", false},
      // Kept for their editors; no value is refused by them.
      {gisFieldValueCheckFormula_Expression, "1=0", "x", true},
      {gisFieldValueCheckFormula_StringIn, "a,b", "z", true},
      {gisFieldValueCheckFormula_TextIn, "a,b", "z", true},
      {gisFieldValueCheckFormula_DateGE, "2030-01-01", "1999-01-01", true},
  };
  for (const Case &c : cases) {
    // U+1F600 takes two UTF-16 units in the QString, so a match by units would pass x..y and fail
    // x.y, the reverse of what the table expects.
    const auto check = makeCheckForRuleTest(c.Formula, QString::fromUtf8(c.Content));
    // The message starts as stale so that a passing check is seen to clear it and not just to
    // leave it alone.
    QString message = QStringLiteral("stale");
    const bool passed = check->Check(Variant(QString::fromUtf8(c.Text)), gisFieldValueCheckMode_Both, message);
    EXPECT_EQ(passed, c.Passes) << int(c.Formula) << " " << c.Content << " on " << c.Text;
    EXPECT_EQ(message, passed ? QString() : check->Message()) << c.Content << " on " << c.Text;
  }
}

TEST(TGIS_FieldValueCheck, NumbersUseTheUsersDecimalSeparator)
{
  FieldRuleSettingsScope settings(QLatin1Char(','));
  QString message;
  // The content follows the same separator as the value: 9,5 and 10,25 are read as nine and a half
  // and ten and a quarter, so the value reaches the bound.
  EXPECT_TRUE(makeCheckForRuleTest(gisFieldValueCheckFormula_NumberGE, "9,5")
                  ->Check(Variant(QStringLiteral("10,25")), gisFieldValueCheckMode_Both, message));
  // With a comma set, a point makes the text no number. ResolveGet is more lenient: with a point
  // set, its cases further down accept 3,5 and 1,75 as well.
  EXPECT_FALSE(makeCheckForRuleTest(gisFieldValueCheckFormula_NumberRequired, "")
                   ->Check(Variant(QStringLiteral("10.25")), gisFieldValueCheckMode_Both, message));
}

TEST(TGIS_FieldValueCheck, NullAndUnassignedAreTheEmptyText)
{
  const auto required = makeCheckForRuleTest(gisFieldValueCheckFormula_Required, "");
  const auto bounded = makeCheckForRuleTest(gisFieldValueCheckFormula_NumberGE, "10");
  QString message;
  // Required refuses both null forms, while the bound of 10 lets them pass just as it does an
  // empty text.
  for (const Variant &value : {Variant(), Variant::Null()}) {
    EXPECT_FALSE(required->Check(value, gisFieldValueCheckMode_Both, message));
    EXPECT_TRUE(bounded->Check(value, gisFieldValueCheckMode_Both, message));
  }
  // A number is checked by its text.
  EXPECT_TRUE(bounded->Check(Variant(12), gisFieldValueCheckMode_Both, message));
  EXPECT_FALSE(bounded->Check(Variant(9.5), gisFieldValueCheckMode_Both, message));
}

TEST(TGIS_FieldValueCheck, ModesDecideWhichChecksRun)
{
  struct Case {
    TGIS_FieldValueCheckMode CheckMode;
    TGIS_FieldValueCheckMode Asked;
    bool Runs;
  };
  // A check runs when its own mode equals the asked one or when Both is asked. So an AfterEdit
  // check runs for Both, but a Both check is passed over when just OnEdit is asked.
  const Case cases[] = {
      {gisFieldValueCheckMode_AfterEdit, gisFieldValueCheckMode_AfterEdit, true},
      {gisFieldValueCheckMode_AfterEdit, gisFieldValueCheckMode_Both, true},
      {gisFieldValueCheckMode_AfterEdit, gisFieldValueCheckMode_OnEdit, false},
      {gisFieldValueCheckMode_OnEdit, gisFieldValueCheckMode_OnEdit, true},
      {gisFieldValueCheckMode_OnEdit, gisFieldValueCheckMode_AfterEdit, false},
      {gisFieldValueCheckMode_Both, gisFieldValueCheckMode_Both, true},
      {gisFieldValueCheckMode_Both, gisFieldValueCheckMode_OnEdit, false},
  };
  for (const Case &c : cases) {
    const auto required = makeCheckForRuleTest(gisFieldValueCheckFormula_Required, "", c.CheckMode);
    QString message;
    // Required refuses an empty text, so false here means that the check ran; a check that is
    // passed over reports true.
    EXPECT_EQ(required->Check(Variant(QString()), c.Asked, message), !c.Runs)
        << int(c.CheckMode) << " asked " << int(c.Asked);
  }
}

TEST(TGIS_FieldValueCheck, RunawayPatternFailsPromptlyWithItsMessageAndALogLine)
{
  FieldRuleWarningCounter warnings;
  // The nested repeats can split a run of letters in very many ways, and the closing ! of the text
  // makes them all fail, so the match is given up rather than answered. The caller sees an
  // ordinary refusal with the check's own message, and the log gets one warning.
  const auto check = makeCheckForRuleTest(gisFieldValueCheckFormula_Regex, "(a+)+$");
  QString message;
  // The steady clock is not moved by changes to the system time, so the difference is real elapsed
  // time.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(check->Check(Variant(QString(30, QLatin1Char('a')) + QLatin1Char('!')), gisFieldValueCheckMode_Both,
                            message));
  // Far beyond any match limit and far below the backtracking of 2^30 paths.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(message, check->Message());
  EXPECT_EQ(FieldRuleWarningCounter::Count(), 1);
}

TEST(TGIS_FieldValueCheck, InvalidPatternFailsEveryTextAndIsLoggedOnce)
{
  // The counter comes before the check, so a warning is caught whether it is given at construction
  // or at the first use.
  FieldRuleWarningCounter warnings;
  const auto check = makeCheckForRuleTest(gisFieldValueCheckFormula_Regex, "([A-Z]");
  QString message;
  EXPECT_FALSE(check->Check(Variant(QStringLiteral("A")), gisFieldValueCheckMode_Both, message));
  EXPECT_FALSE(check->Check(Variant(QStringLiteral("(A")), gisFieldValueCheckMode_Both, message));
  EXPECT_EQ(message, check->Message());
  // Two refused texts give one warning, so the failed compile is remembered and not reported again
  // for the next text.
  EXPECT_EQ(FieldRuleWarningCounter::Count(), 1);
  // A new content is compiled anew.
  check->SetContent(QStringLiteral("[A-Z]"));
  EXPECT_TRUE(check->Check(Variant(QStringLiteral("A")), gisFieldValueCheckMode_Both, message));
}

TEST(TGIS_FieldValueChecks, FirstFailingCheckGivesItsMessage)
{
  TGIS_FieldValueChecks checks;
  // The order of the list decides which message is given. 25 passes the bound 10 and fails at 20,
  // giving "failed 20"; abc already fails at the first check, giving "failed 10"; 15 passes both
  // and empties the message.
  checks.Checks().push_back(makeCheckForRuleTest(gisFieldValueCheckFormula_NumberGE, "10"));
  checks.Checks().push_back(makeCheckForRuleTest(gisFieldValueCheckFormula_NumberLE, "20"));
  QString message;
  EXPECT_FALSE(checks.Check(Variant(QStringLiteral("25")), gisFieldValueCheckMode_Both, message));
  EXPECT_EQ(message, "failed 20");
  EXPECT_FALSE(checks.Check(Variant(QStringLiteral("abc")), gisFieldValueCheckMode_Both, message));
  EXPECT_EQ(message, "failed 10");
  EXPECT_TRUE(checks.Check(Variant(QStringLiteral("15")), gisFieldValueCheckMode_Both, message));
  EXPECT_EQ(message, QString());
}

TEST(TGIS_FieldRule, AliasesBothWays)
{
  TGIS_FieldRule rule;
  // Forest and Woods share the stored value F. Reading takes the first in the list, so F shows as
  // Forest, while writing finds either name and stores F for both.
  rule.ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("Forest", "F"));
  rule.ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("Woods", "F"));
  rule.ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("Farm", "A"));
  struct Case {
    const char *Stored;
    const char *Shown;
  };
  // The stored value has to match in case, so f finds no alias, and a value without an alias comes
  // back unchanged.
  for (const Case &c : {Case{"F", "Forest"}, Case{"A", "Farm"}, Case{"f", "f"}, Case{"Water", "Water"}}) {
    Variant shown;
    // With no field given there is no type to convert to, so the result is the alias or the stored
    // text itself.
    rule.ResolveGet(Variant(QString::fromUtf8(c.Stored)), nullptr, shown);
    EXPECT_EQ(shown.AsString(), QString::fromUtf8(c.Shown)) << c.Stored;
  }
  for (const Case &c : {Case{"F", "Forest"}, Case{"F", "Woods"}, Case{"Lake", "Lake"}}) {
    Variant stored;
    QString message;
    EXPECT_TRUE(rule.ResolveSet(Variant(QString::fromUtf8(c.Shown)), stored, message));
    EXPECT_EQ(stored.AsString(), QString::fromUtf8(c.Stored)) << c.Shown;
  }
  // A number that no alias can be compared with is stored as it is.
  Variant stored;
  QString message;
  EXPECT_TRUE(rule.ResolveSet(Variant(7), stored, message));
  EXPECT_EQ(stored.VarType(), varInteger);
}

TEST(TGIS_FieldRule, ResolveSetChecksInBothModesBeforeAliasing)
{
  TGIS_FieldRule rule;
  // This check has the AfterEdit mode and still refuses the nulls below, because ResolveSet asks
  // for Both.
  rule.ValueChecks().Checks().push_back(
      makeCheckForRuleTest(gisFieldValueCheckFormula_Required, "", gisFieldValueCheckMode_AfterEdit));
  // The pattern needs at least two characters, so Forest passes where the stored F would not; the
  // first case therefore shows that the checks see the value before it is replaced.
  rule.ValueChecks().Checks().push_back(makeCheckForRuleTest(gisFieldValueCheckFormula_Regex, "[A-Z][a-z]+"));
  rule.ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("Forest", "F"));
  struct Case {
    Variant Value;
    bool Passes;
    const char *Stored;
    const char *Message;
  };
  // A refused value is still handed back: lake comes out as lake beside its message. Null and
  // unassigned values get the message of Required, the first check in the list, which ends after
  // the space because its content is empty.
  const Case cases[] = {
      {Variant(QStringLiteral("Forest")), true, "F", ""},
      {Variant(QStringLiteral("Lake")), true, "Lake", ""},
      {Variant(QStringLiteral("lake")), false, "lake", "failed [A-Z][a-z]+"},
      {Variant::Null(), false, nullptr, "failed "},
      {Variant(), false, nullptr, "failed "},
  };
  for (const Case &c : cases) {
    // Both outputs start as stale, so one that is left unwritten would show up in the comparisons.
    Variant stored(QStringLiteral("stale"));
    QString message(QStringLiteral("stale"));
    EXPECT_EQ(rule.ResolveSet(c.Value, stored, message), c.Passes);
    EXPECT_EQ(message, QString::fromUtf8(c.Message));
    // A null has no text of its own to compare, so those cases look at the type, which also tells
    // null from unassigned.
    if (c.Stored)
      EXPECT_EQ(stored.AsString(), QString::fromUtf8(c.Stored));
    else
      EXPECT_EQ(stored.VarType(), c.Value.VarType());
  }
}

TEST(TGIS_FieldRule, ResolveGetConvertsToTheFieldType)
{
  // The day-first form matches 24.12.2024; the text 2024-12-24 18:30 does not follow it and is
  // accepted all the same.
  FieldRuleSettingsScope settings(QLatin1Char('.'), QStringLiteral("dd.MM.yyyy"));
  TGIS_FieldRule rule;
  rule.ValueAliases().Aliases().push_back(std::make_unique<TGIS_FieldValueAlias>("yes", "Y"));
  struct Case {
    TGIS_FieldType Type;
    int Decimal;
    const char *Stored;
    Variant Expected;
  };
  // With Decimal 0 a number becomes an int64, and above 0 a double rounded to that many places.
  // Exact halves go to the even neighbour: 2.5 gives 2, 3,5 gives 4, 0.125 gives 0.12 and -2.25
  // gives -2.2. 5000000000 is beyond the 32-bit limit of 2147483647, so a narrower type could not
  // hold it. Float does not round by Decimal: 1,75 keeps both digits at 0. An empty text gives
  // zero or false.
  const Case cases[] = {
      {gisFieldTypeString, 0, "abc", Variant(QStringLiteral("abc"))},
      {gisFieldTypeNumber, 0, "", Variant(int64_t(0))},
      {gisFieldTypeNumber, 0, "2.5", Variant(int64_t(2))},
      {gisFieldTypeNumber, 0, "3,5", Variant(int64_t(4))},
      {gisFieldTypeNumber, 0, "5000000000", Variant(int64_t(5000000000))},
      {gisFieldTypeNumber, 2, "123.456", Variant(123.46)},
      {gisFieldTypeNumber, 2, "0.125", Variant(0.12)},
      {gisFieldTypeNumber, 1, "-2.25", Variant(-2.2)},
      {gisFieldTypeFloat, 0, "1,75", Variant(1.75)},
      {gisFieldTypeFloat, 0, "", Variant(0.0)},
      {gisFieldTypeBoolean, 0, "", Variant(false)},
      {gisFieldTypeBoolean, 0, "Y", Variant(true)},  // through the alias "yes"
      {gisFieldTypeBoolean, 0, "true", Variant(true)},
      {gisFieldTypeBoolean, 0, "1", Variant(true)},
      {gisFieldTypeBoolean, 0, "no", Variant(false)},
      {gisFieldTypeBoolean, 0, "f", Variant(false)},
      {gisFieldTypeBoolean, 0, "0", Variant(false)},
      {gisFieldTypeDate, 0, "24.12.2024", Variant::FromDate(EncodeDate(2024, 12, 24))},
      {gisFieldTypeDate, 0, "2024-12-24 18:30", Variant::FromDate(EncodeDate(2024, 12, 24) + EncodeTime(18, 30, 0, 0))},
  };
  for (const Case &c : cases) {
    TGIS_FieldInfo field;
    field.SetFieldType(c.Type);
    field.SetDecimal(c.Decimal);
    Variant shown;
    rule.ResolveGet(Variant(QString::fromUtf8(c.Stored)), &field, shown);
    // The type is compared apart from the value, so that a whole number returned as a double would
    // be noticed.
    EXPECT_EQ(shown.VarType(), c.Expected.VarType()) << c.Stored;
    EXPECT_TRUE(shown == c.Expected) << c.Stored << " gave " << shown.AsString().toStdString();
  }
}

TEST(TGIS_FieldRule, ResolveGetOfAnEmptyDateIsNow)
{
  TGIS_FieldRule rule;
  TGIS_FieldInfo field;
  field.SetFieldType(gisFieldTypeDate);
  // The clock is read before and after the call, and the result has to lie between the two
  // readings; an exact comparison would fail by the time that passes in between.
  const TDateTime before = Now();
  Variant shown;
  rule.ResolveGet(Variant(QString()), &field, shown);
  EXPECT_EQ(shown.VarType(), varDate);
  EXPECT_GE(shown.AsDateTime(), before);
  EXPECT_LE(shown.AsDateTime(), Now());
}

TEST(TGIS_FieldRule, ResolveGetPassesNullAndRaisesForTextsThatDoNotConvert)
{
  FieldRuleSettingsScope settings(QLatin1Char('.'));
  TGIS_FieldRule rule;
  TGIS_FieldInfo field;
  field.SetFieldType(gisFieldTypeNumber);
  for (const Variant &value : {Variant(), Variant::Null()}) {
    // The 1 has to be overwritten by the null. No default is put in its place, unlike for an empty
    // text, which gives 0 for the same field type.
    Variant shown(1);
    rule.ResolveGet(value, &field, shown);
    EXPECT_EQ(shown.VarType(), value.VarType());
  }
  struct Case {
    TGIS_FieldType Type;
    const char *Text;
  };
  for (const Case &c : {Case{gisFieldTypeBoolean, "maybe"}, Case{gisFieldTypeNumber, "12a"},
                        Case{gisFieldTypeFloat, "1.2.3"}, Case{gisFieldTypeDate, "31.02.2024"},
                        Case{gisFieldTypeDate, "soon"}}) {
    field.SetFieldType(c.Type);
    Variant shown;
    try {
      rule.ResolveGet(Variant(QString::fromUtf8(c.Text)), &field, shown);
      // Reached only when no exception came; without this line a text that converts would let the
      // test pass unnoticed.
      ADD_FAILURE() << c.Text << " converted";
    } catch (const EGIS_Exception &error) {
      // The expected message is built from the same localized text with the refused value filled
      // in, so the comparison does not depend on the language.
      EXPECT_EQ(error.Message(), GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_WRONGVALUE),
                                                           QString::fromUtf8(c.Text), 0));
    }
  }
}

TEST(TGIS_FieldValues, ModeSetterClearsTheChoicesAndEmptyDefaultIsUnassigned)
{
  TGIS_FieldValues values(gisFieldValuesMode_SelectList, QString());
  // An empty default text is kept as an unassigned value and not as an empty string.
  EXPECT_TRUE(values.DefaultValue().IsEmpty());
  values.Items() << "a" << "b";
  // This setter leaves the two items in place, while SetMode below empties the list, so code that
  // uses SetMode has to call it before it fills the items.
  values.SetModeKeepingItems(gisFieldValuesMode_MultiLine);
  EXPECT_EQ(values.Items().size(), 2);
  values.SetMode(gisFieldValuesMode_SelectList);
  EXPECT_TRUE(values.Items().isEmpty());
  EXPECT_EQ(TGIS_FieldValues(gisFieldValuesMode_Edit, "x").DefaultValue().AsString(), "x");
}
