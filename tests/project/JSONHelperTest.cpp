/*
 * Checks the JSON helpers against text: values are parsed, changed through the helpers and
 * compared in compact form, which shows content, order and spelling at once. The writers escape
 * strings down to ASCII and keep numbers as they were typed. The pair functions look names up
 * without regard to ASCII letter case, and pairs they set, recreate or rename go to the end of the
 * object. The last two tests convert between JSON and INI, where sections become objects and keys
 * become strings.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "project/voxJSONHelper.h"
#include "project/voxJSONParser.h"

#include <gtest/gtest.h>

namespace {

// On a wrong document the failure is recorded and an empty object returned, so callers can use the
// result without a null check. Ownership moves by release only after the kind has been checked,
// which makes the cast valid.
std::unique_ptr<TJSONObject> ParseObject(const QString &text)
{
  std::unique_ptr<TJSONValue> value = ParseJSONValue(text);
  EXPECT_TRUE(value && value->IsObject()) << text.toStdString();
  if (!value || !value->IsObject())
    return std::make_unique<TJSONObject>();
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject *>(value.release()));
}

QString CompactJsonText(const TJSONAncestor *value)
{
  return JSONToText(value);
}

// Takes any Exception, unlike a test for one class, so only the message text is compared.
std::string Message(const std::function<void()> &action)
{
  try {
    action();
  } catch (const Exception &error) {
    return error.Message().toStdString();
  }
  return "(nothing raised)";
}

} // namespace

TEST(JSONHelper, EscapingFollowsTheTableCellByCell)
{
  // Commas, colons, brackets and braces are escaped although JSON allows them inside strings. In
  // the written text they therefore appear only as structure. Code 127 stays as it is, whereas 128
  // and above are escaped unit by unit: U+1F600 becomes the pair D83D and DE00, and a lone D800 is
  // kept as an escape.
  const struct { QString text; const char *escaped; } cases[] = {
      {QStringLiteral("\u00E9"), "\\u00E9"},
      {QStringLiteral("\t"), "\\t"},
      {QString(QChar(127)), "\x7F"},
      {QStringLiteral("a,b:c"), "a\\u002Cb\\u003Ac"},
      {QStringLiteral("C:\\x"), "C\\u003A\\\\x"},
      {QString::fromUcs4(U"\U0001F600"), "\\uD83D\\uDE00"},
      {QStringLiteral("\b\n\f\r"), "\\b\\n\\f\\r"},
      {QStringLiteral("\"/\\"), "\\\"\\/\\\\"},
      {QString(QChar(0)) + QChar(7) + QChar(11) + QChar(14) + QChar(31), "\\u0000\\u0007\\u000B\\u000E\\u001F"},
      {QStringLiteral("[]{}"), "\\u005B\\u005D\\u007B\\u007D"},
      {QStringLiteral(" ~az09!#"), " ~az09!#"},
      {QString(QChar(0x80)) + QChar(0xFFFF) + QChar(0xD800), "\\u0080\\uFFFF\\uD800"},
      {QString(), ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EscapeJSONString(c.text).toStdString(), c.escaped) << c.escaped;
}

TEST(JSONHelper, EscapedTextIsPureAsciiAndParsesBack)
{
  QString every;
  // Every seventh code unit is a sample across the whole range, including control characters and
  // surrogates without a partner.
  for (int unit = 0; unit < 0x10000; unit += 7)
    every.append(QChar(char16_t(unit)));
  // The steps land on 119 and 126 and so miss both braces, 123 and 125; they are added here.
  every += QStringLiteral("{x}");
  const QString text = JSONToText(std::make_unique<TJSONString>(every).get());
  for (QChar c : text)
    ASSERT_LT(c.unicode(), 128);
  const auto parsed = ParseJSONValue(text);
  ASSERT_TRUE(parsed && parsed->IsString());
  // The comparison is by code unit, so unpaired surrogates must survive the trip through escapes
  // as well.
  EXPECT_EQ(parsed->AsString()->Value(), every);
  EXPECT_EQ(JSONToText(std::make_unique<TJSONString>(QStringLiteral("{x}")).get()), QStringLiteral("\"\\u007Bx\\u007D\""));
}

TEST(JSONHelper, CompactWriterKeepsNumberTextAndOrder)
{
  // Numbers are never normalised: 12.50, -0 and 1E+2 come out as they went in. A repeated name
  // keeps both of its pairs in their places.
  const struct { const char *input; const char *compact; } cases[] = {
      {"12.5", "12.5"},
      {"12.50", "12.50"},
      {"{}", "{}"},
      {"[]", "[]"},
      {"\"\"", "\"\""},
      {" { \"b\" : 1 , \"a\" : [ true , false , null , -0 , 1E+2 ] , \"b\" : {} } ",
       "{\"b\":1,\"a\":[true,false,null,-0,1E+2],\"b\":{}}"},
  };
  for (const auto &c : cases) {
    const auto value = ParseJSONValue(QString::fromUtf8(c.input));
    ASSERT_TRUE(value) << c.input;
    EXPECT_EQ(CompactJsonText(value.get()).toStdString(), c.compact);
  }
  EXPECT_EQ(JSONToText(nullptr), QString());
  // A pair can be written by itself, without an object around it, and its name is escaped by the
  // same rules as a string value.
  const TJSONPair pair(QStringLiteral("k:"), std::make_unique<TJSONNumber>(QStringLiteral("3")));
  EXPECT_EQ(JSONToText(&pair), QStringLiteral("\"k\\u003A\":3"));
}

TEST(JSONHelper, IndentedWriterGivesTheSevenLineExample)
{
  // A value stands on its own line one level deeper than its name, and an empty object still takes
  // a line for each brace. That gives seven lines here.
  const auto object = ParseObject(QStringLiteral("{\"A\":\"x\",\"B\":{}}"));
  EXPECT_EQ(JSONToIndentedText(object.get(), 0, QStringLiteral("  ")),
            QStringLiteral("{\r\n"
                           "  \"A\":\r\n"
                           "    \"x\",\r\n"
                           "  \"B\":\r\n"
                           "    {\r\n"
                           "    }\r\n"
                           "}"));
}

TEST(JSONHelper, IndentedWriterForArraysLeavesAndLevels)
{
  // The level counts for the first line too: at level 1 the opening bracket gets one tab and the
  // elements two.
  const auto value = ParseJSONValue(QStringLiteral("[1,[],\"a\"]"));
  EXPECT_EQ(JSONToIndentedText(value.get(), 1, QStringLiteral("\t")),
            QStringLiteral("\t[\r\n\t\t1,\r\n\t\t[\r\n\t\t],\r\n\t\t\"a\"\r\n\t]"));
  const auto leaf = ParseJSONValue(QStringLiteral("null"));
  // A leaf is only indented: level 2 with two spaces gives four.
  EXPECT_EQ(JSONToIndentedText(leaf.get(), 2, QStringLiteral("  ")), QStringLiteral("    null"));
  EXPECT_EQ(JSONToIndentedText(nullptr, 0, QStringLiteral("  ")), QString());
}

TEST(JSONHelper, LookUpIgnoresCaseDeleteIsExact)
{
  const auto object = ParseObject(QStringLiteral("{\"other\":0,\"layer\":1,\"LAYER\":2}"));
  // The first match wins, not the best one. Asking for LAYER below also gives 1, the value of
  // layer, although a pair with exactly that name follows.
  EXPECT_EQ(IndexOfJSONPair(object.get(), QStringLiteral("Layer")), 1);
  EXPECT_EQ(IndexOfJSONPair(object.get(), QStringLiteral("none")), -1);
  EXPECT_EQ(IndexOfJSONPair(nullptr, QStringLiteral("layer")), -1);
  EXPECT_EQ(GetJSONPairText(object.get(), QStringLiteral("LAYER")), QStringLiteral("1"));
  EXPECT_EQ(GetJSONPairText(object.get(), QStringLiteral("none")), QString());

  // Deleting compares exactly and takes the last pair. A deletion that used the look-up would have
  // removed layer instead.
  DeleteJSONPair(object.get(), QStringLiteral("LAYER"));
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"other\":0,\"layer\":1}"));
  // LAYER is gone by now and layer does not count as a match, so neither call finds a pair; that
  // is no error.
  RemoveJSONPair(object.get(), QStringLiteral("LAYER"));
  RemoveJSONPair(object.get(), QStringLiteral("none"));
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"other\":0,\"layer\":1}"));
}

TEST(JSONHelper, CaseFoldingIsAsciiOnly)
{
  const auto object = ParseObject(QStringLiteral("{\"\u00E9t\u00E9\":1}"));
  // The accented letters differ in case and are not folded, so the names do not match. In the next
  // line only the ASCII letter T differs, and they do.
  EXPECT_EQ(IndexOfJSONPair(object.get(), QStringLiteral("\u00C9T\u00C9")), -1);
  EXPECT_EQ(IndexOfJSONPair(object.get(), QStringLiteral("\u00E9T\u00E9")), 0);
}

TEST(JSONHelper, SetReplacesThePairTheLookUpFinds)
{
  const auto object = ParseObject(QStringLiteral("{\"maps\":{\"old\":1},\"x\":2}"));
  // The old pair is found as maps, removed, and replaced by one at the end that bears the caller's
  // spelling, Maps.
  TJSONValue *set = SetJSONPairValue(object.get(), QStringLiteral("Maps"), QStringLiteral("{\"new\":1}"));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"x\":2,\"Maps\":{\"new\":1}}"));
  // The returned pointer is the value stored in the object, which keeps ownership of it.
  EXPECT_EQ(GetJSONPairValue(object.get(), QStringLiteral("maps")), set);

  // The value is given as JSON text and parsed, so the outer spaces vanish while the digits stay.
  SetJSONPairValue(object.get(), QStringLiteral("y"), QStringLiteral(" 12.50 "));
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"x\":2,\"Maps\":{\"new\":1},\"y\":12.50}"));
}

TEST(JSONHelper, SetRaisesAndChangesNothing)
{
  const auto object = ParseObject(QStringLiteral("{\"a\":1}"));
  EXPECT_EQ(Message([&] { SetJSONPairValue(object.get(), QString(), QStringLiteral("1")); }),
            "Missing attribute name!");
  // The new value has to be parsed before the old pair is removed; otherwise the failed call would
  // cost the object its a.
  EXPECT_EQ(Message([&] { SetJSONPairValue(object.get(), QStringLiteral("a"), QStringLiteral("{")); }),
            "Wrong attribute value: {");
  EXPECT_EQ(Message([&] { SetJSONPairValue(object.get(), QStringLiteral("a"), QString()); }),
            "Wrong attribute value: ");
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"a\":1}"));
}

TEST(JSONHelper, GetOrAddFlagsAndTypeCheck)
{
  struct Case
  {
    const char *document;
    // Serves two purposes: its kind is the one wanted for the existing value, and its content is
    // what a newly created pair receives.
    const char *defaultJSON;
    bool checkType, recreate;
    const char *found;  // compact text of the result, "" for none
    bool changed;
    const char *after;
  };
  const Case cases[] = {
      // Without the type check nothing is created or removed, whatever ARecreate says.
      {"{\"Maps\":\"s\"}", "{}", false, true, "\"s\"", false, "{\"Maps\":\"s\"}"},
      {"{}", "{}", false, true, "", false, "{}"},
      // A string where an object is wanted: removed, and with ARecreate replaced at the end.
      {"{\"Maps\":\"s\",\"z\":1}", "{}", true, true, "{}", true, "{\"z\":1,\"Maps\":{}}"},
      {"{\"Maps\":\"s\",\"z\":1}", "{}", true, false, "", true, "{\"z\":1}"},
      // A number passes where a string is wanted; a string does not where a number is.
      {"{\"Maps\":12}", "\"\"", true, true, "12", false, "{\"Maps\":12}"},
      {"{\"Maps\":\"12\"}", "0", true, false, "", true, "{}"},
      // Missing: created only with ARecreate.
      {"{\"a\":1}", "{\"x\":[]}", true, true, "{\"x\":[]}", true, "{\"a\":1,\"Maps\":{\"x\":[]}}"},
      {"{\"a\":1}", "{}", true, false, "", false, "{\"a\":1}"},
      // The mistyped pair found by a look-up in another letter case is the one removed.
      {"{\"maps\":\"s\"}", "{}", true, true, "{}", true, "{\"Maps\":{}}"},
      {"{\"maps\":{\"m\":1}}", "{}", true, true, "{\"m\":1}", false, "{\"maps\":{\"m\":1}}"},
  };
  for (const Case &c : cases) {
    const auto object = ParseObject(QString::fromUtf8(c.document));
    // Starts as the opposite of the expected result, so a call that forgets to set the flag fails
    // in both directions.
    bool changed = !c.changed;
    TJSONValue *found = GetOrAddJSONPairValue(object.get(), QStringLiteral("Maps"), QString::fromUtf8(c.defaultJSON),
                                              changed, c.checkType, c.recreate);
    const std::string label = std::string(c.document) + " " + c.defaultJSON;
    // A null result turns into an empty string here, which is how the table writes "none".
    EXPECT_EQ(CompactJsonText(found).toStdString(), c.found) << label;
    EXPECT_EQ(changed, c.changed) << label;
    EXPECT_EQ(CompactJsonText(object.get()).toStdString(), c.after) << label;
  }
}

TEST(JSONHelper, GetOrAddRaisesForABrokenDefaultOnlyWithTheTypeCheck)
{
  const auto object = ParseObject(QStringLiteral("{\"a\":1}"));
  bool changed = true;
  // Without the type check the default is not parsed, so its broken text does no harm. The result
  // is the stored value itself, and the flag is reset from true to false.
  EXPECT_EQ(GetOrAddJSONPairValue(object.get(), QStringLiteral("a"), QStringLiteral("{"), changed, false, true),
            object->Pairs(0).Value());
  EXPECT_FALSE(changed);
  // With the check the default is needed to know the wanted kind, so it raises even though the
  // pair a exists.
  EXPECT_EQ(Message([&] {
              GetOrAddJSONPairValue(object.get(), QStringLiteral("a"), QStringLiteral("{"), changed, true, true);
            }),
            "Wrong attribute value: {");
}

TEST(JSONHelper, RenameMovesTheValueToTheEnd)
{
  const auto object = ParseObject(QStringLiteral("{\"a\":{\"deep\":[1]},\"b\":2,\"c\":3}"));
  // The old name is looked up without regard to case, so A finds a. The value moves with all it
  // contains, and the renamed pair goes behind c.
  TJSONValue *renamed = RenameJSONPair(object.get(), QStringLiteral("A"), QStringLiteral("z"));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"b\":2,\"c\":3,\"z\":{\"deep\":[1]}}"));
  // The new name replaces a pair that already bore it.
  RenameJSONPair(object.get(), QStringLiteral("b"), QStringLiteral("C"));
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"z\":{\"deep\":[1]},\"C\":2}"));
  // Equal names change nothing and give none.
  EXPECT_EQ(RenameJSONPair(object.get(), QStringLiteral("z"), QStringLiteral("z")), nullptr);
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"z\":{\"deep\":[1]},\"C\":2}"));
}

TEST(JSONHelper, RenameOfAPairStoredInAnotherLetterCaseLeavesOnePair)
{
  const auto object = ParseObject(QStringLiteral("{\"maps\":1,\"x\":2}"));
  // Both names match the stored maps. Clearing the way for MAPS must therefore not destroy the
  // value being renamed, and 1 has to survive.
  RenameJSONPair(object.get(), QStringLiteral("Maps"), QStringLiteral("MAPS"));
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"x\":2,\"MAPS\":1}"));
}

TEST(JSONHelper, RenameErrors)
{
  const auto object = ParseObject(QStringLiteral("{\"a\":1}"));
  EXPECT_EQ(Message([&] { RenameJSONPair(object.get(), QString(), QStringLiteral("b")); }), "Missing attribute name!");
  EXPECT_EQ(Message([&] { RenameJSONPair(object.get(), QStringLiteral("a"), QString()); }), "Missing attribute name!");
  // A name that is not found raises, unlike in the removal functions, and has a message of its own
  // apart from that for an empty name.
  EXPECT_EQ(Message([&] { RenameJSONPair(object.get(), QStringLiteral("q"), QStringLiteral("b")); }),
            "Missing attribute!");
  EXPECT_EQ(CompactJsonText(object.get()), QStringLiteral("{\"a\":1}"));
}

TEST(JSONHelper, IniToJSONReplacesEverythingWithStringSections)
{
  TMemIniFile ini;
  ini.WriteString(QStringLiteral("First"), QStringLiteral("Path"), QStringLiteral("a.shp"));
  ini.WriteString(QStringLiteral("First"), QStringLiteral("Count"), QStringLiteral("12"));
  ini.WriteString(QStringLiteral("Empty"), QStringLiteral("A"), QStringLiteral("A"));
  // Writing a key and deleting it again leaves a section without keys, which must still turn into
  // an empty object.
  ini.DeleteKey(QStringLiteral("Empty"), QStringLiteral("A"));
  const auto object = ParseObject(QStringLiteral("{\"old\":1,\"First\":{\"x\":1}}"));
  // The object is emptied first, so old disappears and First keeps nothing of its former x. The
  // count comes out as the string "12", since INI values are text.
  IniToJSON(object.get(), &ini);
  EXPECT_EQ(CompactJsonText(object.get()),
            QStringLiteral("{\"First\":{\"Path\":\"a.shp\",\"Count\":\"12\"},\"Empty\":{}}"));
  // With either argument null the call does nothing; in particular a null INI file does not empty
  // the object.
  IniToJSON(object.get(), nullptr);
  IniToJSON(nullptr, &ini);
  EXPECT_EQ(object->Count(), 2);
}

TEST(JSONHelper, JSONToIniWritesSectionsAndSkipsWhatIsNoText)
{
  // Only members that are objects become sections, which leaves out top. Within a section only
  // strings and numbers are written.
  const auto object = ParseObject(QStringLiteral(
      "{\"top\":\"skipped\",\"S\":{\"s\":\"t\",\"n\":1.50,\"b\":true,\"o\":{},\"a\":[],\"z\":null},\"E\":{}}"));
  TMemIniFile ini;
  JSONToIni(object.get(), &ini);
  // E has no keys and is listed all the same, so empty sections survive this direction too.
  EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("S"), QStringLiteral("E")}));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("S")), QStringList({QStringLiteral("s"), QStringLiteral("n")}));
  // The number arrives as its source text, with the trailing zero.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("n"), QString()), QStringLiteral("1.50"));
  EXPECT_TRUE(ini.ReadSection(QStringLiteral("E")).isEmpty());
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("b")));
}
