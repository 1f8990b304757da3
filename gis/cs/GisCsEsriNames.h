#pragma once

#include "gis/cs/GisCsBase.h"

// A map from EPSG codes to the names under which ESRI-style WKT text writes the objects: entries are
// plain catalogue entries whose WKT is the ESRI name (codes unique, names may repeat). A map fills
// itself when it is made and is only read after that; each kind has its own table.
class T_esriNamesMap : public TGIS_CSAbstractList
{
public:
  using TGIS_CSAbstractList::Add;

  // Empties the map and fills it again with its table, under the lock.
  void Init() override;
  // A new entry of the code and name ("Duplicated ID" for a code present already).
  virtual TGIS_CSAbstract *Add(int32_t _epsg, const QString &_wkt);

protected:
  // An empty map that owns its entries; each kind fills it from its constructor.
  T_esriNamesMap();

  // Adds the kind's rows.
  virtual void InitEx() = 0;
};

// Datum codes to names such as "D_ETRS_1989".
class T_esriDatumsMap final : public T_esriNamesMap
{
public:
  T_esriDatumsMap();

protected:
  void InitEx() override;
};

// Geographic system codes to names such as "GCS_WGS_1984".
class T_esriGeocsMap final : public T_esriNamesMap
{
public:
  T_esriGeocsMap();

protected:
  void InitEx() override;
};

// Projected system codes to their ESRI names.
class T_esriProjcsMap final : public T_esriNamesMap
{
public:
  T_esriProjcsMap();

protected:
  void InitEx() override;
};

// The process-wide maps, each made and filled on its first use (once, also when several threads ask
// at the same moment).
T_esriDatumsMap *GisEsriDatumsMapInstance();
T_esriGeocsMap *GisEsriGeocsMapInstance();
T_esriProjcsMap *GisEsriProjcsMapInstance();
