#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QChar>
#include <QString>

class TGIS_CSCoordinateSystem;

// What the project window writes into the two read-out panels of the main window's status bar
// while the pointer moves over its map.
struct TvoxPointerCoordinateTexts
{
  QString First;   // panel 1: X, or the longitude
  QString Second;  // panel 2: Y, or the latitude

  bool operator==(const TvoxPointerCoordinateTexts &) const = default;
};

// The map's side of the read-out at one pointer position: its system (nil or code 0 when it has
// none), the union of its layers, the region where its coordinates mean something and the kind of
// read-out the active map or view asks for.
struct TvoxPointerCoordinateSource
{
  TGIS_CSCoordinateSystem *MapCS = nullptr;
  TGIS_Extent FullExtent = GisNoExtent();
  TGIS_Extent ValidityExtent = GisNoExtent();
  TMapCoordinateDisplayType DisplayType = mcdtNone;
  // The size of one screen pixel in map units (1 / zoom); the numbers get as many decimals as that
  // size needs for a tenth of a pixel. 0 when unknown: the fixed counts (4 native, 8 in degrees,
  // 4 of seconds).
  double PixelSize = 0;
};

// The texts of the map point APoint (number formats under TvoxPointerCoordinateSource): empty texts where nothing can be shown (outside the validity
// region or the map, no conversion to WGS 84, a formatting error of that panel). AWGS84 is the
// window's WGS 84 system; ADecimalSeparator replaces "." in every number, as the user's locale
// writes them.
TvoxPointerCoordinateTexts MapPointerCoordinateTexts(const TvoxPointerCoordinateSource &ASource,
                                                     const TGIS_Point &APoint, TGIS_CSCoordinateSystem *AWGS84,
                                                     QChar ADecimalSeparator);

// The decimals that show a step of AStep units to a tenth: 2 for a third of a unit, none for steps
// of ten units or more, at most AMost; AFallback for a step that is not a positive number.
int PointerCoordinateDecimals(double AStep, int AMost, int AFallback);

// The next kind of read-out in the cycle none -> native -> degrees-minutes-seconds -> decimal
// degrees -> none.
TMapCoordinateDisplayType NextMapCoordinateDisplayType(TMapCoordinateDisplayType AType);

// Fits AType to the system ACS (nil for none), or with ANextPossible first steps to the next kind
// and fits that; true when AType ends different from where it started. Decimal degrees depend on
// the map viewer's own system AViewerCS rather than on ACS.
bool SwitchMapDisplayCoordinateSystemFieldForCS(TMapCoordinateDisplayType &AType, TGIS_CSCoordinateSystem *ACS,
                                                TGIS_CSCoordinateSystem *AViewerCS, TGIS_CSCoordinateSystem *AWGS84,
                                                bool ANextPossible);

// The same against the map viewer and the maps-and-views selection: with nothing selected every kind
// becomes none; a fit turns the degree kinds into native ones when a project is open
// (AProjectOpen) whose system AViewerCS is unknown or has no way to WGS 84.
bool SwitchMapDisplayCoordinateSystemFieldForViewer(TMapCoordinateDisplayType &AType, bool AAnySelected,
                                                    bool AProjectOpen, TGIS_CSCoordinateSystem *AViewerCS,
                                                    TGIS_CSCoordinateSystem *AWGS84, bool ANextPossible);
