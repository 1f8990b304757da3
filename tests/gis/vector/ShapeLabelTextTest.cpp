/*
 * Checks the text a shape's label gives for a template or a field name, both for a shape with
 * values and for one whose fields are Null. The scene builds the layer and its two shapes, and
 * Label writes the template and field name into the label parameters before it reads the text back
 * from the shape. Those parameters are shared by both shapes and persist between calls, so each
 * result depends on the latest Label call. GetLabelPlain reads from the same state, which is why
 * the plain-form test calls Label first and drops its result.
 */
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/DateTime.h"
#include "tests/gis/vector/DrawingTestHost.h"
#include "tests/support/CapturedMessages.h"

#include <gtest/gtest.h>

namespace {

// A scene whose layer has one field of each kind a label formats, and two shapes: one with a value
// in every field, one with none.
struct TLabelTextScene : TDrawSceneForDrawTests
{
  TLabelTextScene()
  {
    layer->AddField(QStringLiteral("NAME"), gisFieldTypeString, 30, 0);
    layer->AddField(QStringLiteral("POP"), gisFieldTypeNumber, 10, 0);
    layer->AddField(QStringLiteral("RATIO"), gisFieldTypeFloat, 12, 4);
    layer->AddField(QStringLiteral("FLAG"), gisFieldTypeBoolean, 1, 0);
    layer->AddField(QStringLiteral("DAY"), gisFieldTypeDate, 8, 0);
    full = AddDeviceRect(10, 10, 60, 60);
    full->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Côte d'Ivoire")));
    full->SetField(QStringLiteral("POP"), Variant(7));
    full->SetField(QStringLiteral("RATIO"), Variant(2.5));
    full->SetField(QStringLiteral("FLAG"), Variant(true));
    full->SetField(QStringLiteral("DAY"), Variant::FromDate(EncodeDate(2024, 5, 1)));
    empty = AddDeviceRect(100, 100, 150, 150);
    // Null is written explicitly, so the labels of this shape do not depend on what a new field
    // starts with.
    for (const char *name : {"NAME", "POP", "RATIO", "FLAG", "DAY"})
      empty->SetField(QString::fromLatin1(name), Variant::Null());
  }
  QString Label(TGIS_Shape *shape, const QString &value, const QString &field = QString())
  {
    // Both parameters are written on each call: a default field argument clears the name an
    // earlier case left behind, which could otherwise supply the text.
    Section().Labels()->SetValue(value);
    Section().Labels()->SetField(field);
    return shape->GetLabel();
  }

  TGIS_Shape *full = nullptr;
  TGIS_Shape *empty = nullptr;
};

// One template or field name with the label expected from each shape. The strings are read with
// fromUtf8, since a Latin-1 reading would turn the "ô" into two characters.
struct TLabelTemplateCase
{
  const char *value;
  const char *field;
  const char *withValues;
  const char *withNulls;
};

} // namespace

TEST(ShapeLabelText, TemplatesGiveTheTextOfTheirKind)
{
  // In C++ source "\\n" is a backslash and an "n", so the label code itself has to interpret the
  // escape. The ".4s" case counts characters and not bytes: "Côte" is four characters but five
  // bytes in UTF-8.
  const TLabelTemplateCase cases[] = {
      // Brace templates: literal text around placeholders; a Null value adds nothing.
      {"Name: {NAME}!", "", "Name: Côte d'Ivoire!", "Name: !"},
      {"{POP:0.0} people", "", "7.0 people", " people"},
      {"Plain text", "", "Plain text", "Plain text"},
      // Colon templates: "\n" joins lines with <BR>, "\<" is a plain "<".
      // Groups read type defaults where a value is Null: a number's is a float, which "d" refuses.
      {":<NAME:>\\n<POP:d>", "", "Côte d'Ivoire<BR>7", "<BR>"},
      {":\\<<POP:d>", "", "<7", "<"},
      // A group without a format outputs nothing and leads the next group's name.
      {":<NA><ME:>|", "", "Côte d'Ivoire|", "|"},
      {":<RATIO:.2f> <FLAG:whatever>", "", "2.50 True", "0.00 False"},
      {":<DAY:yyyy-MM-dd>", "", "2024-05-01", "1899-12-31"},
      {":<NAME:.4s>", "", "Côte", ""},
      // A field name alone.
      {"", "NAME", "Côte d'Ivoire", ""},
      {"", "", "", ""},
  };
  TLabelTextScene scene;
  for (const TLabelTemplateCase &c : cases) {
    const QString value = QString::fromUtf8(c.value), field = QString::fromUtf8(c.field);
    EXPECT_EQ(scene.Label(scene.full, value, field), QString::fromUtf8(c.withValues)) << c.value;
    EXPECT_EQ(scene.Label(scene.empty, value, field), QString::fromUtf8(c.withNulls)) << c.value;
  }
}

TEST(ShapeLabelText, BrokenTemplatePartsAddNothingAndTheRestStays)
{
  // The text or "|" around a broken part shows that only that part is lost. "d" is refused for the
  // string NAME and for the float 2.5, while "x" accepts the integer 7 and prints it in
  // hexadecimal, again "7".
  const std::pair<const char *, const char *> cases[] = {
      {"before {NAME", "before "},
      {"a}b{POP}", "ab7"},
      {":x<NAME:", "x"},
      {":<NAME:d>|", "|"},
      {":<NAME:s%s>|", "|"},
      {":<POP:*d>|", "|"},
      {":<POP:.*d>|", "|"},
      {":<POP:5000d>|", "|"},
      {":<POP:1:d>|", "|"},
      {":<RATIO:d>|<POP:x>", "|7"},
  };
  TLabelTextScene scene;
  for (const auto &[value, expected] : cases)
    EXPECT_EQ(scene.Label(scene.full, QString::fromUtf8(value)), QString::fromUtf8(expected)) << value;
  // The largest width allowed is made in full.
  EXPECT_EQ(scene.Label(scene.full, QStringLiteral(":<POP:4096d>")).size(), 4096);
}

TEST(ShapeLabelText, AFieldTheLayerLacksAddsNothingAndIsLoggedOnce)
{
  TLabelTextScene scene;
  CapturedMessages log("carteva.gis");
  // The three labels spell the missing field as NOPE, nope and Nope and use both shapes, yet one
  // message is expected: names are matched without regard to case, and the message keeps the first
  // spelling.
  EXPECT_EQ(scene.Label(scene.full, QStringLiteral("{NOPE}x{NAME}")), QStringLiteral("xCôte d'Ivoire"));
  EXPECT_EQ(scene.Label(scene.empty, QStringLiteral(":<nope:d>y")), QStringLiteral("y"));
  EXPECT_EQ(scene.Label(scene.full, QStringLiteral(""), QStringLiteral("Nope")), QString());
  const QStringList messages = log.Messages();
  ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("NOPE")));
}

TEST(ShapeLabelText, PlainFormDropsMarkupAndKeepsUnbalancedTextAsItIs)
{
  TLabelTextScene scene;
  scene.Label(scene.full, QStringLiteral(":<NAME:>\\n<POP:d>"));
  // The label is "Côte d'Ivoire<BR>7". With false the plain text stops at the line break; with
  // true the break becomes a space and the second line follows.
  EXPECT_EQ(scene.full->GetLabelPlain(false), QStringLiteral("Côte d'Ivoire"));
  EXPECT_EQ(scene.full->GetLabelPlain(true), QStringLiteral("Côte d'Ivoire 7"));
  scene.Label(scene.full, QStringLiteral("<b>{NAME}</b> ({POP})"));
  // Each tag turns into one space, so the two spaces before "(7)" are the one from "</b>" and the
  // one typed in the template.
  EXPECT_EQ(scene.full->GetLabelPlain(false), QStringLiteral(" Côte d'Ivoire  (7)"));
  scene.Label(scene.full, QStringLiteral("a <b {NAME}"));
  EXPECT_EQ(scene.full->GetLabelPlain(true), QStringLiteral("a <b Côte d'Ivoire"));
  scene.Label(scene.full, QStringLiteral("a > b"));
  EXPECT_EQ(scene.full->GetLabelPlain(true), QStringLiteral("a > b"));
}
