#pragma once

#include "gis/cs/GisCsGeographic.h"

// The geographic coordinate-system catalogue: the EPSG geographic systems, the ESRI ones, ESRI codes
// and names that stand for EPSG systems, and well-known short names. Codes are unique; a repeated
// name is stored, and the name keeps finding the first entry. Systems that Prepare adds stay for the
// rest of the process.
class TGIS_CSGeographicCoordinateSystemList final : public TGIS_CSTypedList<TGIS_CSGeographicCoordinateSystem>
{
public:
  // A view of the process-wide catalogue.
  TGIS_CSGeographicCoordinateSystemList();
  // A nil list gives a catalogue of its own, filled with the built-in systems; else the view of _lst.
  explicit TGIS_CSGeographicCoordinateSystemList(TGIS_CSGeographicCoordinateSystemList *_lst);

  using TGIS_CSAbstractList::Add;
  using TGIS_CSAbstractList::Fix;

  void Init() override;
  // A new system of the values, its name normalised (not made unique). EGIS_Exception for a datum,
  // meridian or unit missing from its catalogue; "Duplicated ID" for a code present already.
  virtual TGIS_CSGeographicCoordinateSystem *Add(int32_t _epsg, const QString &_wkt, int32_t _datum,
                                                 int32_t _prime_meridian, int32_t _units);
  virtual TGIS_CSGeographicCoordinateSystem *Add(int32_t _epsg, const QString &_wkt, int32_t _datum,
                                                 int32_t _prime_meridian, int32_t _units, bool _reversed,
                                                 int32_t _area);
  // The catalogue's system on the datum, meridian and unit (alias codes of them count as their
  // masters): the one the code or the name (with or without a leading "GCS_") finds when it has
  // them, else the first system that has them, else the one the code finds whatever it has; else a
  // new system with an automatic code, named "Custom_GCS" when the name is empty. Never nil.
  virtual TGIS_CSGeographicCoordinateSystem *Prepare(int32_t _epsg, const QString &_wkt, int32_t _datum,
                                                     int32_t _prime_meridian, int32_t _units);
  virtual TGIS_CSGeographicCoordinateSystem *Prepare(int32_t _epsg, const QString &_wkt, int32_t _datum,
                                                     int32_t _prime_meridian, int32_t _units, bool _reversed,
                                                     int32_t _area);
  // Gives the system of the code the values, and moves it to the end ("Unexiting item" when there is
  // no system of the code).
  virtual TGIS_CSGeographicCoordinateSystem *Fix(int32_t _epsg, const QString &_wkt, int32_t _datum,
                                                 int32_t _prime_meridian, int32_t _units, bool _reversed,
                                                 int32_t _area);
};

// The process-wide geographic catalogue.
TGIS_CSGeographicCoordinateSystemList *GisCSGeographicCoordinateSystemListInstance();
