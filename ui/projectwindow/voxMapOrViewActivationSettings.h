#pragma once

#include "gis/core/GisViewerTypes.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QString>

class TvoxProjectFile;

// The settings a map or view is shown with, in the order activation applies them.
struct TvoxMapOrViewActivationSettings
{
  bool MapCSWasSet = false;                  // "Common", "Map.CSWasSet"
  QString MapCoordinateSystem;               // "Common", "Map.CoordinateSystem"
  int MapUnitEPSG = 0;                       // "Common", "Map.UnitEPSG"
  TGIS_ViewerMode MapMode = gisZoom;         // "Common", "Map.Mode"
  QString MapStartupVisibleExtent;           // "Client", "Map.StartupVisibleExtent"
  bool MapShowNorthArrow = false;            // "Client", "Map.ShowNorthArrow"
  bool MapShowScale = false;                 // "Client", "Map.ShowScale"
  bool MapShowLegend = false;                // "Client", "Map.ShowLegend"
  TMapCoordinateDisplayType MapCoordinateDisplayType = mcdtNone;  // "Client", "Map.CoordinateDisplayType"

  bool operator==(const TvoxMapOrViewActivationSettings &) const = default;
};

// The main window's defaults as one record.
TvoxMapOrViewActivationSettings ActivationSettingsFromDefaults(const TTemporaryMapOrViewCommonSettings &ATemporaryCommon,
                                                               const TMapOrViewCommonSettings &ACommon,
                                                               const TMapOrViewClientSettings &AClient);

// The settings of map AMapName (AViewName empty) or of its view AViewName: each value the view
// lacks comes from its map, each the map lacks from ADefaults. A stored value that does not read
// as its type (an enumeration name that matches nothing, an integer that is not one) counts as
// missing. Without a document or a map name, ADefaults.
TvoxMapOrViewActivationSettings ReadActivationSettings(TvoxProjectFile *ADocument, const QString &AMapName,
                                                       const QString &AViewName,
                                                       const TvoxMapOrViewActivationSettings &ADefaults);
