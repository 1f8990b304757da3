#pragma once

#include <memory>

class TGIS_CSAbstractList;

// The process-wide catalogues, in the order in which each may use the ones before it (a datum
// refers to a transformation and an ellipsoid, a transformation to ellipsoids, a projection to a
// datum and an ellipsoid). Shut-down frees
// them from the last to the first, so no entry outlives what it refers to.
enum TGIS_CSCatalogue {
  gisCSCatalogueUnits,
  gisCSCataloguePrimeMeridians,
  gisCSCatalogueEllipsoids,
  gisCSCatalogueTransforms,
  gisCSCatalogueDatums,
  gisCSCatalogueProjections,
  gisCSCatalogueCount
};

using TGIS_CSCatalogueFactory = std::unique_ptr<TGIS_CSAbstractList> (*)();

// The catalogue of the slot, made by _create on the first call. Creation happens once also when
// several threads ask at the same moment: the others wait for it. A catalogue that asks for
// itself while it is being made raises instead of waiting for ever.
TGIS_CSAbstractList *GisCSCatalogueInstance(TGIS_CSCatalogue _slot, TGIS_CSCatalogueFactory _create);

// The typed accessor over a slot: T's constructor with a nil list makes a catalogue that owns its
// entries and fills itself.
template <class T>
T *GisCSCatalogue(TGIS_CSCatalogue _slot)
{
  return static_cast<T *>(GisCSCatalogueInstance(
      _slot, []() -> std::unique_ptr<TGIS_CSAbstractList> { return std::make_unique<T>(nullptr); }));
}

// Frees the catalogues in the order projections, datums, transformations, ellipsoids, prime meridians, units.
// Runs by itself when the process ends; a program may call it earlier, after its last use of a
// catalogue entry. A later accessor call makes a fresh catalogue.
void GisCSFreeCatalogues();
