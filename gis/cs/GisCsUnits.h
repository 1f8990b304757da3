#pragma once

#include "gis/cs/GisCsBase.h"

#include <cstdint>
#include <vector>

enum TGIS_CSUnitsType : uint8_t {
  gisCSUnitsTypeLinear = 0,
  gisCSUnitsTypeAngular = 1,
  gisCSUnitsTypeAreal = 2,
  gisCSUnitsTypeAuto = 3
};

// A unit of measure: metres, radians or square metres per unit. An automatic unit has member
// units instead, from the smallest up, and shows a value in the largest that keeps it at 0.5 or
// more.
class TGIS_CSUnits : public TGIS_CSAbstract
{
public:
  TGIS_CSUnits() = default;
  // An empty symbol shows the name's words: _wkt with blanks for underscores.
  TGIS_CSUnits(int32_t _epsg, const QString &_wkt, const QString &_symbol, TGIS_CSUnitsType _type,
               double _factor);
  // An automatic unit over the member units of these codes.
  TGIS_CSUnits(int32_t _epsg, const QString &_wkt, const std::vector<int32_t> &_units);

  const QString &Symbol() const { return FSymbol; }
  TGIS_CSUnitsType UnitsType() const { return FUnitsType; }
  double Factor() const { return FFactor; }

  void Assign(const TGIS_CSAbstract &_source) override;

  double ToBase(double _value) const { return _value * FFactor; }
  double FromBase(double _value) const { return _value / FFactor; }
  // A value of this unit in _units, and a value of _units in this unit.
  double ToUnits(const TGIS_CSUnits &_units, double _value) const { return _units.FromBase(ToBase(_value)); }
  double FromUnits(const TGIS_CSUnits &_units, double _value) const { return FromBase(_units.ToBase(_value)); }

  // The unit to show a value of base units (square metres when _areal) in; _value comes back in
  // that unit.
  const TGIS_CSUnits *AutoSelect(bool _areal, double &_value) const;
  // Texts of values in base units, in the unit AutoSelect picks; numbers with the decimal
  // separator of the user's locale.
  QString AsLinear(double _value, bool _prec) const;
  QString AsAreal(double _value, bool _prec, const QString &_format) const;
  // The value (in this unit) and the symbol.
  QString AsAngular(double _value, bool _prec) const;

  // A value of _unit with its unit text: _prec gives a number of decimals chosen by the size of
  // the value, else the value rounded to ten digits in the general form; the unit text is
  // _format filled with the symbol (not for areal units, which carry their own).
  static QString FormatValue(const TGIS_CSUnits &_unit, bool _prec, double _value, const QString &_format);

private:
  QString FSymbol;
  TGIS_CSUnitsType FUnitsType = gisCSUnitsTypeLinear;
  double FFactor = 1;
  std::vector<int32_t> arUnits;
};

// The units catalogue: codes unique, names not (the first unit keeps a name).
class TGIS_CSUnitsList final : public TGIS_CSTypedList<TGIS_CSUnits>
{
public:
  // A view of the process-wide catalogue.
  TGIS_CSUnitsList();
  // A nil list gives a catalogue of its own, filled with the built-in units; else the view of _lst.
  explicit TGIS_CSUnitsList(TGIS_CSUnitsList *_lst);

  using TGIS_CSAbstractList::Add;
  using TGIS_CSAbstractList::Fix;

  void Init() override;
  virtual TGIS_CSUnits *Add(int32_t _epsg, const QString &_wkt, const QString &_symbol,
                            TGIS_CSUnitsType _type, double _factor);
  virtual TGIS_CSUnits *Fix(int32_t _epsg, const QString &_wkt, const QString &_symbol,
                            TGIS_CSUnitsType _type, double _factor);
  // Finds the unit by code, by name, or by kind and factor (from position 1 on), or adds a custom one.
  virtual TGIS_CSUnits *Prepare(int32_t _epsg, const QString &_wkt, const QString &_symbol,
                                TGIS_CSUnitsType _type, double _factor);
  virtual TGIS_CSUnits *AddAuto(int32_t _epsg, const QString &_wkt, const std::vector<int32_t> &_units);
};

// The process-wide units catalogue.
TGIS_CSUnitsList *GisCSUnitsListInstance();
