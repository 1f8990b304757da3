#pragma once

#include "gis/core/GisTypes.h"

#include <QString>

#include <functional>

class TGIS_CSCoordinateSystem;
class TGIS_LayerAbstract;

// ---- Coordinate-system text ---------------------------------------------------------------------
// The project document keeps a coordinate system as "<code>;<WKT>": a catalogue system (code up to
// 6999999) by its code and an empty WKT ("4326;"), a system made at run time (automatic codes from
// 7000000 up) by "0;" and its full WKT. No system stands for the unknown system, "0;".

// How the settings keep a coordinate system: the code and the WKT of the text above.
void GetCoordinateSystemEPSGAndWKT(const TGIS_CSCoordinateSystem *ACS, int &AEPSG, QString &AWKT);
QString CoordinateSystemToString(const TGIS_CSCoordinateSystem *ACS);
// A code from 1 to 6999999 gives the catalogue's system; else an empty WKT the unknown system and
// any other WKT the system it defines.
void CoordinateSystemFromEPSGAndWKT(int AEPSG, const QString &AWKT, TGIS_CSCoordinateSystem *&ACS);
// The system of a coordinate-system text. EConvertError for a text without ";" or with a code that
// is not a decimal integer; Exception "Can't create coordinate system. <text>" for a code no
// catalogue holds, and "Can't create coordinate system. Error code: <n> <text>" for a system that
// reports an error.
TGIS_CSCoordinateSystem *StringToCoordinateSystem(const QString &AText);

// ---- Choosing a coordinate system ---------------------------------------------------------------
// The chooser dialog: runs on the system given, with ACaptionSuffix after its caption (the adding
// operations pass ": " and a file name), and answers its modal result (1 confirmed) and the chosen
// system. Every chooser of the program goes through this one function: by default it shows
// TGIS_ControlCSSystem (services/GisControlCsSystem.h); tests replace it to answer for a person.
using TvoxCoordinateSystemChooser = std::function<int(TGIS_CSCoordinateSystem *ACS, const QString &ACaptionSuffix,
                                                      TGIS_CSCoordinateSystem *&AChosen)>;
TvoxCoordinateSystemChooser &voxCoordinateSystemChooser();

// The system a map had before its current one, which the chooser offers first in the list of its
// kind while the scope lives (the project window's coordinate-system command opens one); scopes
// nest, the innermost counts.
class TvoxPreviousCoordinateSystemScope
{
public:
  explicit TvoxPreviousCoordinateSystemScope(TGIS_CSCoordinateSystem *APrevious);
  ~TvoxPreviousCoordinateSystemScope();
  TvoxPreviousCoordinateSystemScope(const TvoxPreviousCoordinateSystemScope &) = delete;
  TvoxPreviousCoordinateSystemScope &operator=(const TvoxPreviousCoordinateSystemScope &) = delete;
  // Nil outside every scope.
  static TGIS_CSCoordinateSystem *Current();

private:
  TGIS_CSCoordinateSystem *FOuter;
};

// Lets the person choose a map's system: 2 for no system, for a cancelled choice, for the same
// system and for a declined confirmation; 1 with ACS set to the chosen system. With a confirmation
// message the change is asked for first in a warning box (OK, Cancel; Cancel the default).
int ChooseCoordinateSystem(TGIS_CSCoordinateSystem *&ACS, const QString &AConfirmMessage);

namespace TGIS_LayerAbstractHelper {
// ChooseCoordinateSystem for a layer: the same system means the same object, and the chosen one is
// set through the layer's own setter.
int voxChangeCoordinateSystem(TGIS_LayerAbstract &ALayer, const QString &AMessage);
} // namespace TGIS_LayerAbstractHelper

// ---- Converting and comparing -------------------------------------------------------------------
// AExtent, given in ASourceCS, in ATargetCS (optionally clipped to the target's validity extent).
// Clears the target's error first; Exception "Missing coordinate system!" without a source. After
// a failed conversion the target's Error tells why and AResult carries no meaning.
void ConvertExtentToCoordinateSystem(TGIS_CSCoordinateSystem *ATargetCS, TGIS_CSCoordinateSystem *ASourceCS,
                                     const TGIS_Extent &AExtent, TGIS_Extent &AResult, bool AClipToValidity);
// Whether layers in AOtherCS can be drawn on a map in ACS.
bool CanShareMapCoordinateSystem(TGIS_CSCoordinateSystem *ACS, TGIS_CSCoordinateSystem *AOtherCS);
bool IsCoordinateSystemCompatible(TGIS_CSCoordinateSystem *ACS, TGIS_CSCoordinateSystem *AOtherCS);

// ---- Extent text --------------------------------------------------------------------------------
// "XMin;YMin;XMax;YMax", each in general format with "," as the decimal separator ("1,5;-2;3;4").
QString ExtentToString(const TGIS_Extent &AExtent);
// Exception "Wrong string item count!" unless there are four items; EConvertError for an item that
// is not a number.
void StringToExtent(const QString &AText, TGIS_Extent &AExtent);
// (-1000, -1000, 1000, 1000): where the extent dialog starts.
TGIS_Extent DefaultDialogExtent();

// ---- Layer path suffixes and escaping -----------------------------------------------------------
// Suffixes at the very end of a layer path, in any letter case: "?OGR", "?GDAL" name the driver kind,
// "?TRUE", "?FALSE" a flag of the project window's layer list.
bool HasOGRSuffix(const QString &APath);
bool HasGDALSuffix(const QString &APath);
bool HasTrueSuffix(const QString &APath);
bool HasFalseSuffix(const QString &APath);
QString RemoveOGRGDALSuffix(const QString &APath);
QString RemoveTrueFalseSuffix(const QString &APath);
// "TRUE", "FALSE" or empty; "?" before a non-empty answer when asked for.
QString GetTrueFalseSuffix(const QString &APath, bool AWithQuestionMark);
// Backslashes doubled, then every CR LF written as the two characters backslash and n.
QString EscapeTextForConnector(const QString &AText);
// Every run of backslashes becomes a single one.
QString CollapseDoubleBackslashes(const QString &AText);

// ---- Drawing order ------------------------------------------------------------------------------
// A top-level layer counts from the top (the last drawn is 0); a sub-layer gives its index in its
// parent's list; -1 without a viewer.
int GetLayerOrderIndex(const TGIS_LayerAbstract *ALayer);
// Moves the layer to the place the index names (a negative index appends it); marks the viewer
// modified only when the order of the persistent layers changed.
void SetLayerOrderIndex(TGIS_LayerAbstract *ALayer, int AIndex);
