#pragma once

#include "gis/cs/GisCsBase.h"

// Maps between the small numbers by which MapInfo names coordinate-system parts (projection, datum,
// ellipsoid and unit numbers, unit names) and the codes of our catalogues. Entries are plain
// catalogue entries: EPSG holds our code, WKT the MapInfo number as decimal text or the MapInfo
// unit name in catalogue form ("survey foot" is survey_foot). A number or name occurs once; several
// may share a code, and ByEPSG gives the first entry filled with it. A map fills itself when it is
// made and is only read after that.
class TGIS_CSMapinfoMap : public TGIS_CSAbstractList
{
public:
  using TGIS_CSAbstractList::Add;

  // Empties the map and fills it again with its table, under the lock.
  void Init() override;
  // A new entry of the code under the number or name ("Duplicated WKT" for one present already).
  virtual TGIS_CSAbstract *Add(int32_t _epsg, const QString &_wkt);

protected:
  // A nil list gives a map of its own, which the final class fills; else the view of _lst.
  explicit TGIS_CSMapinfoMap(TGIS_CSMapinfoMap *_lst);

  // Adds the kind's rows.
  virtual void InitEx() = 0;
};

// Projection numbers 2 to 34 to the codes under which the projection classes are registered.
class TGIS_CSMapinfoProjectionsMap final : public TGIS_CSMapinfoMap
{
public:
  // A view of the process-wide map.
  TGIS_CSMapinfoProjectionsMap();
  // A nil list gives a map of its own, filled with the table; else the view of _lst.
  explicit TGIS_CSMapinfoProjectionsMap(TGIS_CSMapinfoProjectionsMap *_lst);

protected:
  void InitEx() override;
};

// Datum numbers to geographic coordinate systems.
class TGIS_CSMapinfoDatumsMap final : public TGIS_CSMapinfoMap
{
public:
  TGIS_CSMapinfoDatumsMap();
  explicit TGIS_CSMapinfoDatumsMap(TGIS_CSMapinfoDatumsMap *_lst);

protected:
  void InitEx() override;
};

// Unit names to unit codes; the first name of a code is the one a clause is written with.
class TGIS_CSMapinfoUnitsMap final : public TGIS_CSMapinfoMap
{
public:
  TGIS_CSMapinfoUnitsMap();
  explicit TGIS_CSMapinfoUnitsMap(TGIS_CSMapinfoUnitsMap *_lst);

protected:
  void InitEx() override;
};

// Unit numbers to unit codes.
class TGIS_CSMapinfoUnits2Map final : public TGIS_CSMapinfoMap
{
public:
  TGIS_CSMapinfoUnits2Map();
  explicit TGIS_CSMapinfoUnits2Map(TGIS_CSMapinfoUnits2Map *_lst);

protected:
  void InitEx() override;
};

// Ellipsoid numbers to ellipsoid codes.
class TGIS_CSMapinfoEllipsoidMap final : public TGIS_CSMapinfoMap
{
public:
  TGIS_CSMapinfoEllipsoidMap();
  explicit TGIS_CSMapinfoEllipsoidMap(TGIS_CSMapinfoEllipsoidMap *_lst);

protected:
  void InitEx() override;
};

// The process-wide maps, each made and filled on its first use.
TGIS_CSMapinfoProjectionsMap *GisCSMapinfoProjectionsMapInstance();
TGIS_CSMapinfoDatumsMap *GisCSMapinfoDatumsMapInstance();
TGIS_CSMapinfoUnitsMap *GisCSMapinfoUnitsMapInstance();
TGIS_CSMapinfoUnits2Map *GisCSMapinfoUnits2MapInstance();
TGIS_CSMapinfoEllipsoidMap *GisCSMapinfoEllipsoidMapInstance();
