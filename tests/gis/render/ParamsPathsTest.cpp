/*
 * Checks how symbols, bitmaps and field triples pass through an INI file, above all how picture
 * paths are stored relative to the file's folder and resolved against it on reading. The first
 * tests call the INI object directly and look at single keys. The last one saves a whole parameter
 * list with its pictures, copies the folder's content and loads it from there, which works only if
 * no path points back to the first folder.
 */
#include "gis/core/GisBitmap.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/render/GisParams.h"
#include "gis/render/GisSymbols.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed save ends just this helper, not the calling test, because a fatal assertion returns
// from the function it stands in.
void WritePathsPicture(const QString &path, QRgb color)
{
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

QString StoredPath(TGIS_Ini &ini, const QString &key)
{
  // Looks up the raw text in the current section, so a relative path is seen as it was stored and
  // not resolved.
  return ini.IniObj()->FindValue(ini.Section(), key).value_or(QStringLiteral("absent"));
}

} // namespace

TEST(IniSymbols, ReadSymbolResolvesAValueWithAnExtensionAgainstTheIniFolder)
{
  QTemporaryDir dir;
  WritePathsPicture(dir.filePath(QStringLiteral("mark.png")), qRgb(255, 0, 0));
  // The INI file itself need not exist; its path supplies the folder against which names are
  // resolved.
  TGIS_Ini ini(nullptr, dir.filePath(QStringLiteral("layer.shp.ini")));
  ini.WriteString(QStringLiteral("Marker.Symbol"), QStringLiteral("mark.png"), QString());
  ini.WriteString(QStringLiteral("Line.Symbol"), QStringLiteral("Arial:65"), QString());
  ini.WriteString(QStringLiteral("Area.Symbol"), QStringLiteral("missing.png"), QString());

  TGIS_SymbolAbstract *picture = ini.ReadSymbol(QStringLiteral("Marker.Symbol"), nullptr);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->IsFileBased());
  EXPECT_EQ(QDir::cleanPath(picture->Name()), QDir::cleanPath(dir.filePath(QStringLiteral("mark.png"))));
  // "Arial:65" has no file extension, so it is taken as a symbol name and not joined to the
  // folder.
  TGIS_SymbolAbstract *font = ini.ReadSymbol(QStringLiteral("Line.Symbol"), nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Name(), QStringLiteral("Arial:65"));
  // Absent: the default; a file that does not exist: no symbol.
  EXPECT_EQ(ini.ReadSymbol(QStringLiteral("Chart.Symbol"), font), font);
  // The default serves only when the key is absent. A key naming a picture that cannot be found
  // gives null even though a default was passed.
  EXPECT_EQ(ini.ReadSymbol(QStringLiteral("Area.Symbol"), font), nullptr);
}

TEST(IniSymbols, WriteSymbol)
{
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("symbols"));
  const QString picturePath = dir.filePath(QStringLiteral("symbols/mark.png"));
  WritePathsPicture(picturePath, qRgb(0, 0, 255));
  TGIS_SymbolAbstract *picture = GlobalSymbolList()->Prepare(picturePath);
  TGIS_SymbolAbstract *font = GlobalSymbolList()->Prepare(QStringLiteral("Arial:66"));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(font, nullptr);

  TGIS_Ini ini(nullptr, dir.filePath(QStringLiteral("layer.ini")));
  // The third argument is the default the symbol is compared with. A picture below the INI folder
  // is stored as a relative path and a font symbol by its name. Null with a non-null default
  // stores an empty value, which differs from an absent key, and a symbol equal to its default is
  // not written.
  ini.WriteSymbol(QStringLiteral("A"), picture, nullptr);
  ini.WriteSymbol(QStringLiteral("B"), font, nullptr);
  ini.WriteSymbol(QStringLiteral("C"), nullptr, font);
  ini.WriteSymbol(QStringLiteral("D"), font, font);
  EXPECT_EQ(StoredPath(ini, QStringLiteral("A")), QStringLiteral("symbols/mark.png"));
  EXPECT_EQ(StoredPath(ini, QStringLiteral("B")), QStringLiteral("Arial:66"));
  EXPECT_EQ(StoredPath(ini, QStringLiteral("C")), QString());
  EXPECT_EQ(StoredPath(ini, QStringLiteral("D")), QStringLiteral("absent"));
  // With relative paths off, writing the same key again replaces "symbols/mark.png" with the full
  // path.
  ini.SetUseRelativePath(false);
  ini.WriteSymbol(QStringLiteral("A"), picture, nullptr);
  // Both sides are normalised so that differences in path notation do not matter.
  EXPECT_EQ(QDir::cleanPath(StoredPath(ini, QStringLiteral("A"))), QDir::cleanPath(picturePath));
}

TEST(IniSymbols, ReadFieldReadsTheTriple)
{
  TGIS_Ini ini(nullptr, QString());
  ini.WriteString(QStringLiteral("Size.Field"), QStringLiteral("POP"), QString());
  ini.WriteString(QStringLiteral("Size.Factor"), QStringLiteral("0,5"), QString());
  TGIS_ParamsMarker marker;
  // The name is only the prefix: the call adds Field, Factor and Scalable to it. The Scalable key
  // was not written, so the flag reads as false, and "0,5" is read as 0.5.
  ini.ReadField(*marker.SizeEx(), QStringLiteral("Size"), nullptr);
  EXPECT_EQ(marker.SizeEx()->Field(), QStringLiteral("POP"));
  EXPECT_EQ(marker.SizeEx()->Factor(), 0.5);
  EXPECT_FALSE(marker.SizeEx()->Scalable());
}

TEST(ParamsFiles, AListSavedInOneFolderIsReadFromACopyElsewhere)
{
  QTemporaryDir first;
  QTemporaryDir second;
  WritePathsPicture(first.filePath(QStringLiteral("line.png")), qRgb(0, 128, 0));
  WritePathsPicture(first.filePath(QStringLiteral("fill.png")), qRgb(0, 0, 128));

  TGIS_ParamsList list;
  list.SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  auto *section = static_cast<TGIS_ParamsSectionVector *>(list.GetItem(0));
  section->Line()->SetSymbol(GlobalSymbolList()->Prepare(first.filePath(QStringLiteral("line.png"))));
  TGIS_Bitmap fill;
  fill.LoadFromFile(first.filePath(QStringLiteral("fill.png")));
  section->Area()->SetBitmap(&fill);
  const QString configName = QStringLiteral("roads.shp.ini");
  // The pictures lie beside the INI file, so their stored paths can be resolved from any folder
  // that holds all three files.
  list.SaveToFile(first.filePath(configName));

  for (const QString &name : {configName, QStringLiteral("line.png"), QStringLiteral("fill.png")})
    ASSERT_TRUE(QFile::copy(first.filePath(name), second.filePath(name))) << name.toStdString();
  // With the first copies gone, a path still leading to the first folder could no longer find its
  // picture file.
  QFile::remove(first.filePath(QStringLiteral("line.png")));
  QFile::remove(first.filePath(QStringLiteral("fill.png")));

  TGIS_ParamsList read;
  read.SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  read.LoadFromFile(second.filePath(configName));
  auto *readSection = static_cast<TGIS_ParamsSectionVector *>(read.GetItem(0));
  ASSERT_NE(readSection->Line()->Symbol(), nullptr);
  EXPECT_EQ(QDir::cleanPath(readSection->Line()->Symbol()->Name()),
            QDir::cleanPath(second.filePath(QStringLiteral("line.png"))));
  ASSERT_NE(readSection->Area()->Bitmap(), nullptr);
  EXPECT_EQ(QDir::cleanPath(readSection->Area()->Bitmap()->Path()),
            QDir::cleanPath(second.filePath(QStringLiteral("fill.png"))));
  // The pixel proves that the picture's content was loaded and not just its path; it has the
  // colour that fill.png was written with.
  EXPECT_EQ(readSection->Area()->Bitmap()->pixel(0, 0), qRgb(0, 0, 128));
}
