// Our compact text of tricky documents, read by two independent JSON readers (jq and Python's json
// module), must give the values of the document we started from. Their outputs are recorded in
// tests/fixtures/project/json_oracle.txt, which says how it was made.

#include "project/voxJSONHelper.h"
#include "project/voxJSONParser.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

// The documents, written as JSON source text.
const char *const kDocuments[] = {
    R"({"a,b":"x:y","[k]":"{v}","c\\:d":"C:\\data\\x.shp"})",
    R"("\ud83d\ude00 caf\u00e9 \u6771\u4eac")",
    R"([-0,1E+2,0.10,12.50,-1.5e-3,123456789012345678])",
    R"({"e":{},"a":[],"n":[[{}],{"x":[]},[[]]]})",
    R"({"a":1,"b":{"a":true},"a":3,"A":null})",
    R"({"q":"say \"hi\"/ok","c":"\t\n\r\b\f\u0001\u007f","s":"\/"})",
    R"({"Maps":{"M\u00e4p":{"Project":{"VarovEDE Layer1":{"Path":"C:\\A\\b.shp","Name":"B"}}}}})",
};

// Values as an RFC 8259 reader sees them: numbers by value, objects as names (the last of
// repeated names wins) without order.
bool SameValues(const TJSONValue &a, const TJSONValue &b)
{
  if (a.IsNumber() || b.IsNumber())
    return a.IsNumber() && b.IsNumber() &&
           static_cast<const TJSONNumber &>(a).AsDouble() == static_cast<const TJSONNumber &>(b).AsDouble();
  if (a.Kind() != b.Kind())
    return false;
  switch (a.Kind()) {
  case TJSONKind::String: return a.AsString()->Value() == b.AsString()->Value();
  case TJSONKind::Array: {
    const TJSONArray &x = *a.AsArray(), &y = *b.AsArray();
    if (x.Count() != y.Count())
      return false;
    for (qsizetype i = 0; i < x.Count(); ++i)
      if (!SameValues(*x.Items(i), *y.Items(i)))
        return false;
    return true;
  }
  case TJSONKind::Object: {
    const auto members = [](const TJSONObject &object) {
      std::map<QString, const TJSONValue *> last;
      for (const TJSONPair &pair : object)
        last[pair.Name()] = pair.Value();
      return last;
    };
    const auto x = members(*a.AsObject()), y = members(*b.AsObject());
    if (x.size() != y.size())
      return false;
    for (const auto &[name, value] : x) {
      const auto found = y.find(name);
      if (found == y.end() || !SameValues(*value, *found->second))
        return false;
    }
    return true;
  }
  default: return true;
  }
}

// "ours", "jq" and "python" lines of the fixture, in order.
std::vector<std::map<std::string, QString>> ReadFixture()
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/project/json_oracle.txt"));
  std::vector<std::map<std::string, QString>> cases;
  if (!file.open(QIODevice::ReadOnly))
    return cases;
  for (const QByteArray &raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw);
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (line.startsWith(QLatin1Char('#')) || space < 0)
      continue;
    const std::string key = line.left(space).toStdString();
    if (key == "ours")
      cases.emplace_back();
    if (!cases.empty())
      cases.back()[key] = line.mid(space + 1);
  }
  return cases;
}

} // namespace

TEST(JSONOracle, IndependentReadersGetTheValuesBackFromOurText)
{
  const auto fixture = ReadFixture();
  ASSERT_EQ(fixture.size(), std::size(kDocuments));
  for (size_t i = 0; i < std::size(kDocuments); ++i) {
    const auto document = ParseJSONValue(QString::fromUtf8(kDocuments[i]));
    ASSERT_TRUE(document) << kDocuments[i];
    const QString ours = JSONToText(document.get());
    // The recorded outputs belong to exactly this text.
    EXPECT_EQ(fixture[i].at("ours"), ours) << "ours " << ours.toStdString();
    for (const char *reader : {"jq", "python"}) {
      const auto read = ParseJSONValue(fixture[i].at(reader));
      ASSERT_TRUE(read) << reader << " " << kDocuments[i];
      EXPECT_TRUE(SameValues(*document, *read)) << reader << " " << kDocuments[i];
    }
  }
}
