#pragma once

#include <QString>

class TGIS_CSCoordinateSystem;
class TGIS_LayerAbstract;
class TGIS_Viewer;

// Steps every adding operation takes with a layer before it goes into the map.

// A system that says where it is valid: one that is set and is not the unknown system.
bool voxIsKnownCoordinateSystem(const TGIS_CSCoordinateSystem *ACS);

// A layer without a system on a map that has one: the reader chooses the layer's system in the
// chooser, preset to the map's, its caption followed by ": " and ACaptionName. 2 when the reader
// cancelled; otherwise 1, the layer then in the chosen system (or left alone when none was needed).
int voxAskLayerCoordinateSystem(TGIS_Viewer &AViewer, TGIS_LayerAbstract &ALayer, const QString &ACaptionName);

// The name a generated layer takes: the prefix and a new compact GUID.
QString voxGeneratedLayerName(const QString &APrefix);

// Whether the outcome of adding one source stops a run over several: a cancel always does, a
// failure unless failures only warn.
bool voxAddingStops(int AAdded, bool AWarningOnly);

// After a run that added ACounter layers (kept also when a later one stopped it): the map's extent
// recalculated and the map updated, as asked.
void voxShowAddedLayers(TGIS_Viewer &AViewer, int ACounter, bool ARecalcExtent, bool AUpdate);
