#pragma once

#include "gis/core/GisBaseObject.h"

#include <memory>

// The process-wide catalogues and shared objects, in the order in which each may use the ones
// before it (a datum refers to a transformation and an ellipsoid, a transformation to ellipsoids,
// a projection to a datum and an ellipsoid, a geographic system to a datum, a projected system to
// a geographic system, a unit and a projection; the MapInfo code maps hold codes of all of them,
// some drawn when a map was filled). Shut-down frees them from the last to the first, so no entry
// outlives what it refers to: the MapInfo code maps first, then the projected catalogue, the
// geographic catalogue, the shared unknown system, the ESRI name maps (datums, geographic systems, projected
// systems), the projections and the component catalogues.
enum TGIS_CSCatalogue {
  gisCSCatalogueUnits,
  gisCSCataloguePrimeMeridians,
  gisCSCatalogueEllipsoids,
  gisCSCatalogueTransforms,
  gisCSCatalogueDatums,
  gisCSCatalogueProjections,
  gisCSCatalogueEsriProjcsMap,
  gisCSCatalogueEsriGeocsMap,
  gisCSCatalogueEsriDatumsMap,
  gisCSCatalogueUnknownSystem,
  gisCSCatalogueGeographicSystems,
  gisCSCatalogueProjectedSystems,
  gisCSCatalogueMapinfoProjectionsMap,
  gisCSCatalogueMapinfoDatumsMap,
  gisCSCatalogueMapinfoUnitsMap,
  gisCSCatalogueMapinfoUnits2Map,
  gisCSCatalogueMapinfoEllipsoidMap,
  gisCSCatalogueCount
};

using TGIS_CSCatalogueFactory = std::unique_ptr<TGIS_Object> (*)();

// The object of the slot, made by _create on the first call. Creation happens once also when
// several threads ask at the same moment: the others wait for it, and none sees the object before
// _create has returned. An object that asks for itself while it is being made raises instead of
// waiting for ever.
TGIS_Object *GisCSCatalogueInstance(TGIS_CSCatalogue _slot, TGIS_CSCatalogueFactory _create);

// The typed accessor over a slot: T's constructor with a nil list makes a catalogue that owns its
// entries and fills itself.
template <class T>
T *GisCSCatalogue(TGIS_CSCatalogue _slot)
{
  return static_cast<T *>(GisCSCatalogueInstance(
      _slot, []() -> std::unique_ptr<TGIS_Object> { return std::make_unique<T>(nullptr); }));
}

// Frees the objects from the last slot to the first.
// Runs by itself when the process ends; a program may call it earlier, after its last use of a
// catalogue entry. A later accessor call makes a fresh catalogue.
void GisCSFreeCatalogues();
