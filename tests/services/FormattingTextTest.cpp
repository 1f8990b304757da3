/*
 * Checks how TGIS_LayerAbstractHelper turns the formatting of a vector layer into ini text and
 * reads it back. A test either changes a fresh layer, saves it and looks at the resulting keys and
 * values, or loads a short text and looks at the layer. The style list writes into the same
 * section as the layer, so formattingOwnKeys takes the style keys away before keys are compared.
 * The last test holds the text against recorded files, to tie it to what another ini reader makes
 * of it.
 */
#include "services/GisLayerAbstractHelper.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString formattingSection = QStringLiteral("VarovEDE Layer");

// A vector layer whose 3D type is its default one, as its opening leaves it.
class FormattingOpenedLayer : public TGIS_LayerVector
{
public:
  // Layer3D is written only when the type differs from the default one. Setting the default here
  // keeps that key out of the tests that do not touch the 3D type.
  FormattingOpenedLayer() { View3D.Mode = Default3DLayerType(); }
};

// Parses the text in memory, with no file involved. ReadString on the result gives a value as it
// stands in the text, so an encoded line break is still encoded.
TMemIniFile formattingIni(const QString &text)
{
  TStringList lines;
  lines.SetText(text);
  TMemIniFile ini;
  ini.SetStrings(lines);
  return ini;
}

// The keys of the layer section that are not style keys, in their order.
QStringList formattingOwnKeys(TGIS_LayerVector &layer, const QString &text)
{
  // The style keys are not listed by hand: the style list is saved alone and its keys are read
  // from the section of the same name. A name used by both the style list and the layer would be
  // dropped from the result too.
  TStringList styleLines;
  layer.ParamsList()->SaveToStrings(styleLines);
  const QStringList styleKeys = formattingIni(styleLines.Text()).ReadSection(formattingSection);
  QStringList own;
  for (const QString &key : formattingIni(text).ReadSection(formattingSection))
    if (!styleKeys.contains(key))
      own << key;
  return own;
}

// One property and its trace in the text: change is applied to a fresh layer, copyActive goes to
// the save call, and key must be the only key beyond the style keys, with value as its raw text.
struct FormattingCase
{
  const char *name;
  std::function<void(TGIS_LayerVector &)> change;
  bool copyActive;
  QString key;
  QString value;
};

// A system made at run time: its code is from the automatic range.
TGIS_CSGeographicCoordinateSystem &formattingMadeSystem()
{
  // Static because layers are given its address, so it has to outlive them. Its datum, prime
  // meridian and unit are the ones WGS 84 uses, yet the code 7000001 marks it as made at run time,
  // and such a system is saved by its WKT.
  static TGIS_CSGeographicCoordinateSystem made(7000001, QStringLiteral("Formatting_Made_GCS"), 6326, 8901, 9122);
  return made;
}

} // namespace

TEST(FormattingText, ALayerAtItsDefaultsWritesOnlyItsStyleKeys)
{
  FormattingOpenedLayer layer;
  const QString text = TGIS_LayerAbstractHelper::voxSaveFormattingToString(layer, false);
  EXPECT_TRUE(text.startsWith(QStringLiteral("[VarovEDE Layer]")));
  // Active is missing as well, because the save call was told not to copy it.
  EXPECT_TRUE(formattingOwnKeys(layer, text).isEmpty()) << text.toStdString();
}

TEST(FormattingText, EachPropertyIsWrittenOnlyAwayFromItsDefault)
{
  // Active is the exception to the rule: when asked for, it is written even at its default. A line
  // break in a comment is stored as a backslash and an n, which keeps the value on one line. A
  // catalogue system gives only its code, a made one only its WKT.
  const FormattingCase cases[] = {
      {"active copied", [](TGIS_LayerVector &) {}, true, QStringLiteral("Active"), QStringLiteral("YES")},
      {"caption", [](TGIS_LayerVector &l) { l.SetCaption(QStringLiteral("Roads")); }, false, QStringLiteral("Caption"),
       QStringLiteral("Roads")},
      {"comments", [](TGIS_LayerVector &l) { l.SetComments(QStringLiteral("two\r\nlines")); }, false,
       QStringLiteral("Comments"), QStringLiteral("two\\nlines")},
      {"collapsed", [](TGIS_LayerVector &l) { l.SetCollapsed(true); }, false, QStringLiteral("Collapsed"),
       QStringLiteral("YES")},
      {"labels below", [](TGIS_LayerVector &l) { l.SetLabelsOnTop(false); }, false, QStringLiteral("LabelsOnTop"),
       QStringLiteral("NO")},
      {"hidden", [](TGIS_LayerVector &l) { l.SetHideFromLegend(true); }, false, QStringLiteral("HideFromLegend"),
       QStringLiteral("YES")},
      {"not cached", [](TGIS_LayerVector &l) { l.SetCachedPaint(false); }, false, QStringLiteral("CachedPaint"),
       QStringLiteral("NO")},
      {"incremental", [](TGIS_LayerVector &l) { l.SetIncrementalPaint(true); }, false,
       QStringLiteral("IncrementalPaint"), QStringLiteral("YES")},
      {"transparency", [](TGIS_LayerVector &l) { l.SetTransparency(40); }, false, QStringLiteral("Transparency"),
       QStringLiteral("40")},
      {"addition", [](TGIS_LayerVector &l) { l.SetAddition(25); }, false, QStringLiteral("Addition"),
       QStringLiteral("25")},
      {"dormant", [](TGIS_LayerVector &l) { l.SetDormantMode(gisLayerDormantAgressive); }, false,
       QStringLiteral("DormantMode"), QStringLiteral("AGRESSIVE")},
      {"code page", [](TGIS_LayerVector &l) { l.SetCodePage(1250); }, false, QStringLiteral("CodePage"),
       QStringLiteral("1250")},
      {"3D", [](TGIS_LayerVector &l) { l.View3D.Mode = gis3DLayerTypeDem; }, false, QStringLiteral("Layer3D"),
       QStringLiteral("Dem")},
      {"catalogue system", [](TGIS_LayerVector &l) { l.SetCSField(TGIS_CSFactory::ByEPSG(4326)); }, false,
       QStringLiteral("CS.EPSG"), QStringLiteral("4326")},
      {"made system", [](TGIS_LayerVector &l) { l.SetCSField(&formattingMadeSystem()); }, false,
       QStringLiteral("CS.WKT"), formattingMadeSystem().FullWKT()},
      {"shape styles ignored", [](TGIS_LayerVector &l) { l.SetIgnoreShapeParams(true); }, false,
       QStringLiteral("IgnoreShapeParams"), QStringLiteral("YES")},
  };
  for (const FormattingCase &c : cases) {
    SCOPED_TRACE(c.name);
    FormattingOpenedLayer layer;
    c.change(layer);
    const QString text = TGIS_LayerAbstractHelper::voxSaveFormattingToString(layer, c.copyActive);
    // Comparing with a list of one key shows two things at once: the changed property was written,
    // and no other property was.
    EXPECT_EQ(formattingOwnKeys(layer, text), QStringList{c.key}) << text.toStdString();
    EXPECT_EQ(formattingIni(text).ReadString(formattingSection, c.key, QString()), c.value);
  }
}

TEST(FormattingText, KeysFollowTheStyleKeysInTheirFixedOrderAndReadBack)
{
  FormattingOpenedLayer layer;
  layer.ParamsList()->Add();
  // The second style section must come back as well, which the count of 2 on the copy checks.
  layer.ParamsList()->GetItem(1)->SetMinScale(0.25);
  // This caption has a backslash directly before an r. It comes back unchanged only if the
  // encoding of line breaks leaves real backslashes intact.
  layer.SetCaption(QStringLiteral("C:\\maps\\roads"));
  layer.SetComments(QStringLiteral("@note"));
  layer.SetActive(false);
  layer.SetCollapsed(true);
  layer.SetLabelsOnTop(false);
  layer.SetHideFromLegend(true);
  layer.SetCachedPaint(false);
  layer.SetIncrementalPaint(true);
  layer.SetTransparency(60);
  layer.SetAddition(10);
  layer.SetDormantMode(gisLayerDormantOff);
  layer.SetCodePage(1252);
  layer.View3D.Mode = gis3DLayerTypeDem;
  layer.SetCSField(TGIS_CSFactory::ByEPSG(4326));
  layer.SetIgnoreShapeParams(true);

  const QString text = TGIS_LayerAbstractHelper::voxSaveFormattingToString(layer, true);
  // Lists are compared in order, so a key that moves fails the test as surely as one that is
  // missing. CS.WKT does not appear because 4326 is in the catalogue.
  EXPECT_EQ(formattingOwnKeys(layer, text),
            (QStringList{"Active", "Caption", "Comments", "Collapsed", "LabelsOnTop", "HideFromLegend", "CachedPaint",
                         "IncrementalPaint", "Transparency", "Addition", "DormantMode", "CodePage", "Layer3D", "CS.EPSG",
                         "IgnoreShapeParams"}));

  FormattingOpenedLayer copy;
  TGIS_LayerAbstractHelper::voxLoadFormattingFromString(copy, text, true);
  EXPECT_EQ(copy.Caption(), layer.Caption());
  EXPECT_EQ(copy.Comments(), layer.Comments());
  EXPECT_FALSE(copy.Active());
  EXPECT_EQ(copy.CS()->EPSG(), 4326);
  EXPECT_EQ(copy.ParamsList()->Count(), 2);
  // Saving the copy must give the same text again. This covers the properties that are not
  // compared one by one above, such as transparency, code page and dormant mode.
  EXPECT_EQ(TGIS_LayerAbstractHelper::voxSaveFormattingToString(copy, true), text);
}

TEST(FormattingText, ActiveIsReadOnlyWhenAskedFor)
{
  FormattingOpenedLayer layer;
  layer.SetActive(false);
  TGIS_LayerAbstractHelper::voxLoadFormattingFromString(layer, QStringLiteral("[VarovEDE Layer]\r\nActive=YES\r\n"),
                                                        false);
  EXPECT_FALSE(layer.Active());
  // The layer is still inactive here and the text has no Active key. With the flag set, a missing
  // key counts as YES, so loading switches the layer on.
  TGIS_LayerAbstractHelper::voxLoadFormattingFromString(layer, QStringLiteral("[VarovEDE Layer]\r\nCaption=x\r\n"),
                                                        true);
  EXPECT_TRUE(layer.Active());
}

TEST(FormattingText, TheCoordinateSystemComesFromTheCodeOrElseTheWKT)
{
  const QString wgs84 = TGIS_CSFactory::ByEPSG(4326)->FullWKT();
  // A code of 0, an unreadable one and one the catalogue does not have all count as no code, and
  // the WKT is then tried. If that gives nothing either, the layer ends up with the system whose
  // code is 0.
  const struct
  {
    const char *name;
    QString keys;
    int expected;
  } cases[] = {
      {"neither key", QString(), 0},
      {"code 0, empty WKT", QStringLiteral("CS.EPSG=0\r\nCS.WKT=\r\n"), 0},
      {"catalogue code", QStringLiteral("CS.EPSG=3857\r\n"), 3857},
      {"unknown code falls back to the WKT", QStringLiteral("CS.EPSG=1234567\r\nCS.WKT=") + wgs84 + "\r\n", 4326},
      {"WKT alone", QStringLiteral("CS.WKT=") + wgs84 + "\r\n", 4326},
      {"unreadable code", QStringLiteral("CS.EPSG=abc\r\n"), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FormattingOpenedLayer layer;
    // The layer starts with a system that none of the cases expects. A result of 0 therefore means
    // that loading replaced it, not that it was never set.
    layer.SetCSField(TGIS_CSFactory::ByEPSG(2180));
    TGIS_LayerAbstractHelper::voxLoadFormattingFromString(layer, QStringLiteral("[VarovEDE Layer]\r\n") + c.keys,
                                                          false);
    EXPECT_EQ(layer.CS()->EPSG(), c.expected);
  }
}

TEST(FormattingText, ExtentKeysAreReadOverThePresentExtentButNeverWritten)
{
  // The minimum values x, y, z and m come first, then the maximum values. The cases compare only x
  // and y, so the expected start is 0, 0, 10, 10.
  const TGIS_Extent3D start{0, 0, -5, 0, 10, 10, 5, 0};
  const struct
  {
    const char *name;
    QString keys;
    TGIS_Extent expected;
  } cases[] = {
      {"no keys", QString(), {0, 0, 10, 10}},
      {"some keys", QStringLiteral("Extent.XMin=-2\r\nExtent.YMax=20\r\n"), {-2, 0, 10, 20}},
      {"XMax below XMin", QStringLiteral("Extent.XMin=50\r\nExtent.XMax=40\r\n"), {0, 0, 10, 10}},
  };
  // Keys that are missing keep the present value: XMin=-2 and YMax=20 over 0, 0, 10, 10 give -2,
  // 0, 10, 20. If the result is upside down, as with XMin=50 and XMax=40, the whole extent read is
  // dropped and the old one stays.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FormattingOpenedLayer layer;
    layer.SetExtent3D(start);
    TGIS_LayerAbstractHelper::voxLoadFormattingFromString(layer, QStringLiteral("[VarovEDE Layer]\r\n") + c.keys,
                                                          false);
    EXPECT_TRUE(GisIsSameExtent(GisExtent3DTo2D(layer.Extent3D()), c.expected));
    EXPECT_FALSE(TGIS_LayerAbstractHelper::voxSaveFormattingToString(layer, false).contains(QStringLiteral("Extent.")));
  }
}

TEST(FormattingText, AnIndependentIniReaderFindsTheCode)
{
  // What crudini reads from the text this layer gives, recorded in the fixture.
  FormattingOpenedLayer layer;
  layer.SetCSField(TGIS_CSFactory::ByEPSG(4326));
  // A semicolon and an equals sign inside a value can mean a comment or a new key to some ini
  // readers, so the caption is a good probe for agreement between two of them.
  layer.SetCaption(QStringLiteral("Roads; main = yes"));
  const QString text = TGIS_LayerAbstractHelper::voxSaveFormattingToString(layer, false);
  // The recorded answers are for exactly this text.
  QFile recordedText(QStringLiteral(CARTEVA_TEST_FIXTURES "/services/fmt.ini"));
  ASSERT_TRUE(recordedText.open(QIODevice::ReadOnly));
  // If the saved text changes in any character, both recorded files have to be made again, because
  // the answers would belong to another text.
  EXPECT_EQ(text, QString::fromUtf8(recordedText.readAll()));
  QFile fixture(QStringLiteral(CARTEVA_TEST_FIXTURES "/services/formatting_crudini.txt"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  QStringList recorded;
  for (const QString &line : QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (!line.startsWith(QLatin1Char('#')))
      recorded << line;
  // Stops the test before the list is indexed. After the lines starting with # are left out, the
  // first answer is for CS.EPSG and the second for Caption.
  ASSERT_EQ(recorded.size(), 2);
  EXPECT_EQ(formattingIni(text).ReadString(formattingSection, QStringLiteral("CS.EPSG"), QString()), recorded[0]);
  EXPECT_EQ(formattingIni(text).ReadString(formattingSection, QStringLiteral("Caption"), QString()), recorded[1]);
}
