/*
 * Saves a parameter list as sectioned key=value text, loads it into a second list and checks that
 * both agree. Section 0 is written against the defaults and later sections against section 0, so
 * the values at the time of each Add shape the output. Pictures and symbols are saved as file
 * paths, which must still exist when the text is loaded. The reading list first needs SetUp with
 * the same section type.
 */
#include "gis/core/GisBitmap.h"
#include "gis/render/GisParams.h"
#include "gis/render/GisSymbols.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a lossless 2 x 2 PNG, so that pixel (1, 1) exists and reads back with the exact colour.
// cleanPath settles the spelling of the path, which is later compared with the saved text.
QString WriteStringsPicture(const QTemporaryDir &dir, const QString &name, QRgb color)
{
  const QString path = QDir::cleanPath(dir.filePath(name));
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(color);
  EXPECT_TRUE(image.save(path, "PNG"));
  return path;
}

TGIS_ParamsSectionVector *Vector(const TGIS_ParamsList &list, int index)
{
  return static_cast<TGIS_ParamsSectionVector *>(list.GetItem(index));
}

} // namespace

TEST(ParamsStrings, SaveToStringsOfAListWithThreeSections)
{
  QTemporaryDir dir;
  const QString linePath = WriteStringsPicture(dir, QStringLiteral("line.png"), qRgb(10, 20, 30));
  const QString fillPath = WriteStringsPicture(dir, QStringLiteral("fill.png"), qRgb(40, 50, 60));
  TGIS_SymbolAbstract *symbol = GlobalSymbolList()->Prepare(linePath);
  ASSERT_NE(symbol, nullptr);
  // fill is declared before list and so destroyed after it, which keeps the pointer given to
  // SetBitmap valid while list lives.
  TGIS_Bitmap fill;
  fill.LoadFromFile(fillPath);

  TGIS_ParamsList list;
  list.SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  TGIS_ParamsSectionVector *roads = Vector(list, 0);
  roads->SetQuery(QStringLiteral("TYPE = 'road'"));
  roads->SetLegend(QStringLiteral("Roads"));
  roads->Line()->SetWidth(20);
  roads->Line()->WidthEx()->SetField(QStringLiteral("WIDTH"));
  roads->Line()->WidthEx()->SetFactor(2);
  roads->Line()->SetSymbol(symbol);
  roads->Area()->SetBitmap(&fill);

  // Add copies section 0 as it stands now, so roads is completed first: paths and night start with
  // its line, symbol, bitmap and query.
  list.Add();
  TGIS_ParamsSectionVector *paths = Vector(list, 1);
  paths->SetQuery(QStringLiteral("TYPE = 'path'"));
  paths->SetLegend(QStringLiteral("Paths"));
  paths->SetMinZoom(0.5);
  paths->SetMaxZoom(4);

  list.Add();
  TGIS_ParamsSectionVector *night = Vector(list, 2);
  night->SetStyle(QStringLiteral("night"));
  night->Marker()->SetSize(300);
  // Differs from the WIDTH copied from section 0, so an empty Field line has to be written.
  // Without it the reader would take WIDTH, as it does for section 1.
  night->Line()->WidthEx()->SetField(QString());

  // Section 0 against the defaults, the others against section 0; Visible and Ground always; keys
  // sorted as whole lines; a blank line after each section.
  const QStringList expected = {
      QStringLiteral("[VarovEDE Layer]"),
      QStringLiteral("Area.Bitmap=") + fillPath,
      QStringLiteral("Ground=OnDem"),
      QStringLiteral("Legend=Roads"),
      QStringLiteral("Line.Symbol=") + linePath,
      QStringLiteral("Line.Width=20"),
      QStringLiteral("Line.WidthEx.Factor=2"),
      QStringLiteral("Line.WidthEx.Field=WIDTH"),
      QStringLiteral("Query=TYPE = 'road'"),
      QStringLiteral("Visible=YES"),
      QString(),
      QStringLiteral("[VarovEDE Layer 1]"),
      QStringLiteral("Ground=OnDem"),
      QStringLiteral("Legend=Paths"),
      QStringLiteral("MaxScale=1.7E308"),
      QStringLiteral("MaxZoom=4"),
      QStringLiteral("MinScale=0"),
      QStringLiteral("MinZoom=0.5"),
      QStringLiteral("Query=TYPE = 'path'"),
      QStringLiteral("Visible=YES"),
      QString(),
      QStringLiteral("[VarovEDE Layer 2]"),
      QStringLiteral("Ground=OnDem"),
      QStringLiteral("Line.WidthEx.Field="),
      QStringLiteral("Marker.Size=300"),
      QStringLiteral("Query=TYPE = 'road'"),
      QStringLiteral("Style=night"),
      QStringLiteral("Visible=YES"),
      QString(),
  };
  TStringList text;
  // Section 2 gets no Legend line because its legend equals that of section 0, yet its equal Query
  // is written. Section 1 changed the two zoom limits and gets both scale limits as well.
  list.SaveToStrings(text);
  EXPECT_EQ(text.Lines(), expected);

  // Read back, the list is the same: the same text, the shared symbol, a copy of the picture.
  TGIS_ParamsList read;
  read.SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  read.LoadFromStrings(text);
  ASSERT_EQ(read.Count(), 3);
  TStringList again;
  read.SaveToStrings(again);
  EXPECT_EQ(again.Lines(), expected);
  // Section 1 has no Line.Symbol line, so its symbol comes from section 0, whose path leads to the
  // object that was already prepared.
  EXPECT_EQ(Vector(read, 1)->Line()->Symbol(), symbol);
  EXPECT_EQ(Vector(read, 2)->Line()->Width(), 20);
  EXPECT_EQ(Vector(read, 2)->Line()->WidthEx()->Field(), QString());
  EXPECT_EQ(Vector(read, 1)->Line()->WidthEx()->Field(), QStringLiteral("WIDTH"));
  ASSERT_NE(Vector(read, 2)->Area()->Bitmap(), nullptr);
  EXPECT_EQ(Vector(read, 2)->Area()->Bitmap()->pixel(1, 1), qRgb(40, 50, 60));
  EXPECT_EQ(Vector(read, 1)->MinZoom(), 0.5);
  EXPECT_EQ(Vector(read, 1)->MaxScale(), 1.7e308);
}

TEST(ParamsStrings, PixelSectionWithZones)
{
  TGIS_ParamsList list;
  list.SetUp(std::make_unique<TGIS_ParamsSectionPixel>());
  auto *pixel = static_cast<TGIS_ParamsSectionPixel *>(list.GetItem(0))->Pixel();
  pixel->SetBrightness(10);
  // The entries are saved under keys numbered from 1, and loading puts them back in that order.
  pixel->SetZones(TGIS_ParamsPixel::TransparentZone, TStringList({QStringLiteral("0,0,0"), QStringLiteral("255,255,255")}));
  TStringList text;
  list.SaveToStrings(text);
  const QStringList expected = {
      QStringLiteral("[VarovEDE Layer]"),
      QStringLiteral("Pixel.Brightness=10"),
      QStringLiteral("Pixel.TransparentZone1=0,0,0"),
      QStringLiteral("Pixel.TransparentZone2=255,255,255"),
      QStringLiteral("Visible=YES"),
      QString(),
  };
  EXPECT_EQ(text.Lines(), expected);
  TGIS_ParamsList read;
  // Loading fills the section type given to SetUp, on which the cast below depends.
  read.SetUp(std::make_unique<TGIS_ParamsSectionPixel>());
  read.LoadFromStrings(text);
  EXPECT_EQ(static_cast<TGIS_ParamsSectionPixel *>(read.GetItem(0))->Pixel()->TransparentZones().Lines(),
            QStringList({"0,0,0", "255,255,255"}));
}
