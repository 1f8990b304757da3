#pragma once

#include "gis/core/GisViewerTypes.h"

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstdint>

class QObject;

// The value types that the main window, the project windows and the project document share,
// and a few process-wide values of the program database's connection.

// How a map window reads out the mouse position; stored in the project document by value name.
enum TMapCoordinateDisplayType : std::uint8_t {
  mcdtNone,          // no read-out
  mcdtNative,        // in the units of the map's coordinate system
  mcdtDegreeMinSec,  // geographic, degrees, minutes and seconds
  mcdtDegreeTenth,   // geographic, decimal degrees
};

// "mcdtNative" and back (names compare without regard to case); an unknown name gives false and
// leaves the value alone.
QString MapCoordinateDisplayTypeName(TMapCoordinateDisplayType value);
bool MapCoordinateDisplayTypeFromName(const QString &name, TMapCoordinateDisplayType &value);

// Settings records. Each begins with IsFilled, which its owner sets once it has put its values in;
// a filler leaves a record that is already filled untouched. Extent texts hold XMin;YMin;XMax;YMax
// with "," as decimal separator, "0;0;0;0" standing for no extent.

struct TExeSettings
{
  bool IsFilled = false;
  QString FileName;
};

struct TTemporaryClientSettings
{
  bool IsFilled = false;
  QString ActiveChapterName;
  int ChaptersCaptionColumnPositionColIndex = 0;
  int ChaptersCaptionColumnWidth = 0;
};

// Document key "Client"/"Map.LastVisibleExtent".
struct TTemporaryMapOrViewSettings
{
  bool IsFilled = false;
  QString MapLastVisibleExtent;
};

// Document key "Common"/"Map.CSWasSet".
struct TTemporaryMapOrViewCommonSettings
{
  bool IsFilled = false;
  bool MapCSWasSet = false;
};

// Document keys "Common"/"Map.CoordinateSystem" (EPSG code, ";" and WKT), "Map.UnitEPSG",
// "Map.Mode".
struct TMapOrViewCommonSettings
{
  bool IsFilled = false;
  QString MapCoordinateSystem;
  int MapUnitEPSG = 0;
  TGIS_ViewerMode MapMode = gisSelect;
};

// Document keys "Client"/"Map.CoordinateDisplayType", "Map.StartupVisibleExtent",
// "Map.ShowNorthArrow", "Map.ShowScale", "Map.ShowLegend"; MapMode has no key of its own.
struct TMapOrViewClientSettings
{
  bool IsFilled = false;
  TGIS_ViewerMode MapMode = gisSelect;
  TMapCoordinateDisplayType MapCoordinateDisplayType = mcdtNone;
  QString MapStartupVisibleExtent;
  bool MapShowNorthArrow = false;
  bool MapShowScale = false;
  bool MapShowLegend = false;
};

// A chapter's link to its map or view; not written to the document.
struct TTemporaryChapterCommonSettings
{
  bool IsFilled = false;
  QString MapOrViewLink;
};

// One level of the main window's stack of busy states: who reported, how far (FPos of FEnd;
// 0 of -1 while the level has no end yet), the reported text and abort request.
struct TBusyEventState
{
  QObject *FSender = nullptr;
  int FPos = 0;
  int FEnd = -1;
  QString FText;
  bool FAbort = false;
};

// The temp_store option of every connection to the program database: "FILE" until start-up
// sets "MEMORY".
QString &SQLiteTempStore();
// The deciphered encryption method and password of the program database (empty until start-up
// fills them); their concatenation is the database key.
QString &DBEncryptionMethod();
QString &DBEncryptionPassword();

// Command-line switch names (after "-" or "/", any letter case): show the switch list, start
// without the splash window, debug mode.
inline constexpr std::array<QLatin1String, 3> HelpSwitches{QLatin1String("?"), QLatin1String("H"),
                                                           QLatin1String("Help")};
inline constexpr std::array<QLatin1String, 2> NoAboutFormSwitches{QLatin1String("NAS"),
                                                                  QLatin1String("NoAboutForm")};
inline constexpr std::array<QLatin1String, 2> DebugModeSwitches{QLatin1String("DM"), QLatin1String("DebugMode")};

// The canvas back end for map viewers and legend samples. Both back ends are the program's own,
// so the antialiased one is always there.
TGIS_GdiType IsGDIPlusAvailable();
