/*
 * Exercises typed access to settings parameters at root, map, view, chapter and layer level.
 * Values are stored as JSON strings, and the template argument decides how the text is converted
 * in either direction. Getters return whether a usable value was found and hand the value, or else
 * the default, out through a reference; their last two arguments are the look-up flags for type
 * check and re-creation. Setters compare first, write on a difference and report it in the
 * modified flag. The last two tests cover a second layer, where named properties sit as INI text
 * inside the "Client" or "Editor" section, under a heading made from the editor's name.
 */
#include "ProjectFileTestSupport.h"

#include "app/voxDesignStyle.h"
#include "platform/rtl/Color.h"

#include <gtest/gtest.h>

TEST(ProjectFileSettings, BooleanParameters)
{
  const auto document = ProjectOf(R"({"Maps":{"M":{"Settings":{"Client":{"Other":"1","Odd":"true"}}}}})");
  bool value = true;
  // The parameter is missing, so the result is false and value receives the default, the argument
  // right after it.
  EXPECT_FALSE(document->GetMapSettingsSectionParameter<bool>("M", "Client", "Map.ShowScale", value, true, false, false));
  EXPECT_TRUE(value);
  // A stored text that is not "True" still counts as found. The result is therefore true and the
  // value false, and the default true plays no part.
  EXPECT_TRUE(document->GetMapSettingsSectionParameter<bool>("M", "Client", "Odd", value, true, false, false));
  EXPECT_FALSE(value);  // only "True" exactly is True

  bool modified = false;
  TJSONValue *stored = document->SetMapSettingsSectionParameter<bool>(modified, "M", "Client", "Map.ShowScale", true);
  EXPECT_TRUE(modified);
  EXPECT_EQ(Compact(stored), "\"True\"");
  EXPECT_EQ(document->GetMapSettingsSectionString("M", "Client", false, false),
            QStringLiteral(R"({"Other":"1","Odd":"true","Map.ShowScale":"True"})"));
  // Writing an equal value returns the node already stored, not a new one.
  EXPECT_EQ(document->SetMapSettingsSectionParameter<bool>(modified, "M", "Client", "Map.ShowScale", true), stored);
  EXPECT_FALSE(modified);
  document->SetMapSettingsSectionParameter<bool>(modified, "M", "Client", "Map.ShowScale", false);
  EXPECT_TRUE(document->GetMapSettingsSectionParameter<bool>("M", "Client", "Map.ShowScale", value, true, false, false));
  EXPECT_FALSE(value);
}

TEST(ProjectFileSettings, IntegerParameters)
{
  TvoxProjectFile document{QString()};
  bool modified = false;
  // The document has no root yet, so the setter builds the whole path from the root down to the
  // "Common" section.
  document.SetMapSettingsSectionParameter<int>(modified, "M", "Common", "Map.UnitEPSG", 9036);
  EXPECT_TRUE(modified);
  EXPECT_EQ(document.GetMapSettingsSectionString("M", "Common", false, false),
            QStringLiteral(R"({"Map.UnitEPSG":"9036"})"));
  int value = 0;
  EXPECT_TRUE(document.GetMapSettingsSectionParameter<int>("M", "Common", "Map.UnitEPSG", value, 1, false, false));
  EXPECT_EQ(value, 9036);

  // Setting the section as raw JSON goes round the integer conversion, which is how a text that is
  // no number gets in.
  document.SetMapSettingsSection(modified, "M", "Common", QStringLiteral(R"({"Map.UnitEPSG":"abc"})"));
  // A stored text that is no number raises instead of giving the default 1. The default is for a
  // missing parameter.
  EXPECT_THROW(document.GetMapSettingsSectionParameter<int>("M", "Common", "Map.UnitEPSG", value, 1, false, false),
               EConvertError);
  // The setter reads the stored value first and raises before writing anything.
  EXPECT_THROW(document.SetMapSettingsSectionParameter<int>(modified, "M", "Common", "Map.UnitEPSG", 1), EConvertError);
  EXPECT_EQ(document.GetMapSettingsSectionString("M", "Common", false, false),
            QStringLiteral(R"({"Map.UnitEPSG":"abc"})"));
}

TEST(ProjectFileSettings, EnumerationsByIdentifier)
{
  const auto document = ProjectOf(
      R"({"Maps":{"M":{"Views":{"V":{"Settings":{"Common":{"Map.Mode":"GISZOOM","Bad":"gisFly"}}}}}},)"
      R"("Settings":{"Client":{"Style":"dsauto","Color":"clRed","Number":"$FF"}}})");
  TGIS_ViewerMode mode = gisSelect;
  // Identifiers are matched without regard to letter case: "GISZOOM" gives gisZoom, and "dsauto"
  // further down gives dsAuto.
  EXPECT_TRUE(document->GetMapViewSettingsSectionParameter<TGIS_ViewerMode>("M", "V", "Common", "Map.Mode", mode,
                                                                            gisDrag, false, false));
  EXPECT_EQ(mode, gisZoom);
  // A text that names no value gives the default and reports False.
  EXPECT_FALSE(document->GetMapViewSettingsSectionParameter<TGIS_ViewerMode>("M", "V", "Common", "Bad", mode, gisDrag,
                                                                             false, false));
  EXPECT_EQ(mode, gisDrag);
  TDesignStyle style = dsUnknown;
  EXPECT_TRUE(document->GetSettingsSectionParameter<TDesignStyle>("Client", "Style", style, dsNew, false, false));
  EXPECT_EQ(style, dsAuto);
  TColor color = clBlack;
  EXPECT_TRUE(document->GetSettingsSectionParameterColor("Client", "Color", color, clWhite, false, false));
  EXPECT_EQ(color, clRed);
  // Colours may also be numbers. The $ marks hexadecimal, so $FF is 15 * 16 + 15 = 255.
  EXPECT_TRUE(document->GetSettingsSectionParameterColor("Client", "Number", color, clWhite, false, false));
  EXPECT_EQ(color, 255);
  EXPECT_FALSE(document->GetSettingsSectionParameterColor("Client", "None", color, clWhite, false, false));
  EXPECT_EQ(color, clWhite);

  bool modified = false;
  // Enumerations are written as their identifier, not as an ordinal number.
  document->SetMapViewSettingsSectionParameter<TMapCoordinateDisplayType>(modified, "M", "V", "Client",
                                                                          "Map.CoordinateDisplayType", mcdtDegreeMinSec);
  EXPECT_EQ(document->GetMapViewSettingsSectionString("M", "V", "Client", false, false),
            QStringLiteral(R"({"Map.CoordinateDisplayType":"mcdtDegreeMinSec"})"));
  // A stored text that names no value is replaced even by the default.
  document->SetMapViewSettingsSectionParameter<TGIS_ViewerMode>(modified, "M", "V", "Common", "Bad", gisDrag);
  // Reading "gisFly" yields the default gisDrag, equal to the new value. A comparison of values
  // alone would see no change and leave the unreadable text in place.
  EXPECT_TRUE(modified);
}

TEST(ProjectFileSettings, SettersCreateTheirPathAndMoveReplacedParametersLast)
{
  TvoxProjectFile document{QString()};
  bool modified = false;
  document.SetMapViewSettingsSectionParameter<QString>(modified, "M", "V", "Client", "a", "1");
  document.SetMapViewSettingsSectionParameter<QString>(modified, "M", "V", "Client", "b", "2");
  EXPECT_TRUE(document.GetMapViewValue("M", "V", false, false));
  // "A" finds the stored "a". The old pair is removed and the new one is appended with the new
  // spelling, so the order becomes b, A.
  document.SetMapViewSettingsSectionParameter<QString>(modified, "M", "V", "Client", "A", "3");
  EXPECT_TRUE(modified);
  EXPECT_EQ(document.GetMapViewSettingsSectionString("M", "V", "Client", false, false),
            QStringLiteral(R"({"b":"2","A":"3"})"));
  // The braces hold the path of parents: chapter "C" lies under "P", and the setter makes both. An
  // empty path, as for the map layer below, puts the node directly under its owner.
  document.SetChapterSettingsSectionParameter<QString>(modified, {"P"}, "C", "Common", "MapOrViewLink", "M");
  QString link;
  EXPECT_TRUE(document.GetChapterSettingsSectionParameter<QString>({"P"}, "C", "Common", "MapOrViewLink", link,
                                                                   QString(), false, false));
  EXPECT_EQ(link, QStringLiteral("M"));
  document.SetMapLayerSettingsSectionParameter<bool>(modified, "M", {}, "L", "Client", "AllowToSetLayerProperties",
                                                     true);
  document.SetMapViewLayerSettingsSectionParameter<bool>(modified, "M", "V", {"P"}, "L", "Client",
                                                         "AllowToSetLayerProperties", false);
  bool allowed = false;
  // The default is the opposite of the stored value here and in the view layer check below, so a
  // getter that merely returned its default would fail.
  EXPECT_TRUE(document.GetMapLayerSettingsSectionParameter<bool>("M", {}, "L", "Client", "AllowToSetLayerProperties",
                                                                 allowed, false, false, false));
  EXPECT_TRUE(allowed);
  EXPECT_TRUE(document.GetMapViewLayerSettingsSectionParameter<bool>("M", "V", {"P"}, "L", "Client",
                                                                     "AllowToSetLayerProperties", allowed, true,
                                                                     false, false));
  EXPECT_FALSE(allowed);

  document.SetSettingsSectionParameter<int>(modified, "Client", "Chapters.CaptionColumn.Width", 120);
  // The parameter name is found despite its different letter case. The emptied section itself
  // stays as {}.
  document.DeleteSettingsSectionParameter(modified, "Client", "chapters.captioncolumn.width");
  EXPECT_TRUE(modified);
  EXPECT_EQ(document.GetSettingsSectionString("Client", false, false), QStringLiteral("{}"));
  EXPECT_EQ(MessageOf([&] { document.SetSettingsSectionParameter<int>(modified, "Client", QString(), 1); }),
            "Missing attribute name!");
}

TEST(ProjectFileSettings, ReadingWithBothFlagsCreatesAnEmptyParameter)
{
  TvoxProjectFile document{QString()};
  QString text = QStringLiteral("kept");
  // Both flags on make the missing parameter as an empty string, which then counts as found. The
  // result is true, the default "d" is not used and the old content "kept" is overwritten.
  EXPECT_TRUE(document.GetMapSettingsSectionParameter<QString>("M", "Client", "p", text, QStringLiteral("d"), true,
                                                               true));
  EXPECT_EQ(text, QString());
  int number = 0;
  // The call above left "p" behind as an empty string. That is no integer, so this read raises
  // rather than giving the default 5.
  EXPECT_THROW(document.GetMapSettingsSectionParameter<int>("M", "Client", "p", number, 5, true, true), EConvertError);
}

TEST(ProjectFileSettings, PropertiesStoreKeepsQuotedValuesInTheEditorsSection)
{
  // The root's "Name" matters: Editor1 becomes the first part of the INI heading under which the
  // properties are kept.
  const auto document = ProjectOf(R"({"Name":"Editor1","Maps":{"M":{"Settings":{"Common":{}}}}})");
  EXPECT_FALSE(document->GetMapSettingsClientMapClientShowLegend("M", false, false));
  bool modified = false;
  document->SetMapSettingsClientMapClientShowLegend(modified, "M", QString(), true);
  EXPECT_TRUE(modified);
  // Truth values, texts and enumerations carry their own quotes inside the INI value, while
  // integers such as the EPSG code further down are written bare.
  EXPECT_EQ(document->GetMapSettingsClientString("M", false, false),
            QStringLiteral("[Editor1: TcxPropertiesStoreComponent]\r\nMapShowLegend=\"True\"\r\n\r\n"));
  EXPECT_EQ(Compact(document->GetMapSettingsSectionValue("M", "Client", false, false)),
            R"({"Editor1\u003A TcxPropertiesStoreComponent":{"MapShowLegend":"\"True\""}})");
  EXPECT_TRUE(document->GetMapSettingsClientMapClientShowLegend("M", false, false));
  document->SetMapSettingsClientMapClientShowLegend(modified, "M", QString(), true);
  EXPECT_FALSE(modified);

  // A missing EPSG code reads as 0.
  EXPECT_EQ(document->GetMapSettingsClientMapCoordinateSystemEPSG("M", false, false), 0);
  document->SetMapSettingsClientMapCoordinateSystemEPSG(modified, "M", QString(), 4326);
  EXPECT_EQ(document->GetMapSettingsClientMapCoordinateSystemEPSG("M", false, false), 4326);
  EXPECT_TRUE(document->GetMapSettingsClientString("M", false, false).contains(QStringLiteral("MapCoordinateSystemEPSG=4326\r\n")));

  EXPECT_EQ(document->GetMapSettingsClientMapClientStartupVisibleExtent("M", false, false), QStringLiteral("0;0;0;0"));
  EXPECT_EQ(document->GetMapSettingsClientMapCoordinateSystemWKT("M", false, false), QString());
  EXPECT_EQ(document->GetMapSettingsClientMapClientCoordinateDisplayType("M", false, false), mcdtNative);
  EXPECT_EQ(document->GetMapSettingsEditorMapLastEditorVisibleExtent("M", false, false), QStringLiteral("0;0;0;0"));

  // The sections of the text passed in are kept, and the property's own section follows them.
  // "Editor" was not there before this call and is made on the way.
  document->SetMapSettingsEditorMapEditorCoordinateDisplayType(modified, "M", QStringLiteral("[Kept]\r\nk=v"),
                                                               mcdtDegreeTenth);
  EXPECT_EQ(document->GetMapSettingsEditorString("M", false, false),
            QStringLiteral("[Kept]\r\nk=v\r\n\r\n[Editor1: TcxPropertiesStoreComponent]\r\n"
                           "MapEditorCoordinateDisplayType=\"mcdtDegreeTenth\"\r\n\r\n"));
  EXPECT_EQ(document->GetMapSettingsEditorMapEditorCoordinateDisplayType("M", false, false), mcdtDegreeTenth);

  // The extent is handled as plain text, so its decimal comma comes back unchanged.
  document->SetMapViewSettingsClientMapClientStartupVisibleExtent(modified, "M", "V", QString(),
                                                                  QStringLiteral("1,5;2;3;4"));
  EXPECT_EQ(document->GetMapViewSettingsClientMapClientStartupVisibleExtent("M", "V", false, false),
            QStringLiteral("1,5;2;3;4"));
}

TEST(ProjectFileSettings, PropertiesStoreWithoutEditorName)
{
  TvoxProjectFile document{QString()};
  EXPECT_EQ(document.GetMapViewSettingsClientMapCoordinateSystemWKT("M", "V", false, false), QString());
  // Reading names the editor: the root and its "Name" are made.
  EXPECT_TRUE(document.GetEditorNameValue(false, false));
  // That read made no map, although it was asked about "M".
  EXPECT_EQ(document.GetMapValue("M", false, false), nullptr);
  bool modified = false;
  document.SetMapViewSettingsClientMapCoordinateSystemWKT(modified, "M", "V", QString(), QStringLiteral("GEOGCS[\"x\"]"));
  // With an empty editor name the heading starts with the colon. The quotes inside the WKT are not
  // escaped, so reading has to strip just the outer pair to get GEOGCS["x"] back.
  EXPECT_EQ(document.GetMapViewSettingsClientString("M", "V", false, false),
            QStringLiteral("[: TcxPropertiesStoreComponent]\r\nMapCoordinateSystemWKT=\"GEOGCS[\"x\"]\"\r\n\r\n"));
  EXPECT_EQ(document.GetMapViewSettingsClientMapCoordinateSystemWKT("M", "V", false, false),
            QStringLiteral("GEOGCS[\"x\"]"));
}
