#pragma once

#include "gis/cs/GisCsBase.h"

// A prime meridian: its longitude from Greenwich in radians, east positive.
class TGIS_CSPrimeMeridian : public TGIS_CSAbstract
{
public:
  TGIS_CSPrimeMeridian() = default;
  TGIS_CSPrimeMeridian(int32_t _epsg, const QString &_wkt, double _longitude);

  double Longitude() const { return FLongitude; }

  void Assign(const TGIS_CSAbstract &_source) override;

private:
  double FLongitude = 0;
};

// The prime-meridian catalogue: codes and names unique.
class TGIS_CSPrimeMeridianList final : public TGIS_CSTypedList<TGIS_CSPrimeMeridian>
{
public:
  // A view of the process-wide catalogue.
  TGIS_CSPrimeMeridianList();
  // A nil list gives a catalogue of its own, filled with the built-in meridians; else the view of _lst.
  explicit TGIS_CSPrimeMeridianList(TGIS_CSPrimeMeridianList *_lst);

  using TGIS_CSAbstractList::Add;
  using TGIS_CSAbstractList::Fix;

  void Init() override;
  virtual TGIS_CSPrimeMeridian *Add(int32_t _epsg, const QString &_wkt, double _longitude);
  virtual TGIS_CSPrimeMeridian *Fix(int32_t _epsg, const QString &_wkt, double _longitude);
  // Finds the meridian by code, by name, or by longitude (from position 1 on), or adds a custom one.
  virtual TGIS_CSPrimeMeridian *Prepare(int32_t _epsg, const QString &_wkt, double _longitude);
};

// The process-wide prime-meridian catalogue.
TGIS_CSPrimeMeridianList *GisCSPrimeMeridianListInstance();
