#pragma once

#include "gis/cs/GisCsProjected.h"

#include <array>
#include <cstdint>
#include <span>

// ================================================================================================
// The projected coordinate-system catalogue and its entry format.
//
// A catalogue row describes one projected system by codes and 19 parameter values:
//
//   code        EPSG code of the system (a negative code asks for an automatic one)
//   name        the name in catalogue form: every run of characters other than + - / 0-9 A-Z _ a-z
//               is one "_" ("WGS 84 / UTM zone 33N" is "WGS_84_UTM_zone_33N")
//   geogcs      EPSG code of its geographic system (it must be in the geographic catalogue)
//   units       EPSG code of its linear unit (it must be in the units catalogue)
//   projection  method code under which a projection class is registered (9807 Transverse Mercator,
//               9802 Lambert conformal conic, ...; aliases such as 1024 count as their master)
//   values      the 19 parameters in the order of TGIS_CSProjParameters (TGIS_CSProjDegrees):
//               angles in decimal degrees, longitudes counted from the prime meridian of the
//               geographic system; Zone, ScaleFactor, XScale and YScale as numbers; 0 for every
//               value the method does not use (a ScaleFactor of 0 means 1); the false origin as
//               the operation taking the row says (below)
//   reversed    the system's axis order puts the northing first (the EPSG rows of method 9826)
//   area        EPSG code of the area of use; accepted and not kept
//
// The false origin (FalseEasting, FalseNorthing) is the one value whose unit depends on the way in:
//   - Add, Fix and the public entry format take it in the system's own unit: 2227 (US survey foot)
//     gives FalseEasting 6561666.667, which Add turns into metres with the unit's ToBase;
//   - AddInMetres, Prepare, the built-in rows and the projected system's constructor take metres:
//     2227 gives 2000000.0001016.
// Inside the catalogue every system keeps metres, as its projection works.
//
// The built-in rows are data, one table per step of the set-up (GisCsProjectedSteps.h): Init
// registers them one by one, in their order, each through AddInMetres (a system), AddAlias (a
// further code or name of a system) or the metre form of Fix (a system given a new definition after
// the aliases). See TGIS_CSProjectedRow.
// ================================================================================================

// The 19 values of a row, in the order of the fields of TGIS_CSProjParameters.
using TGIS_CSProjDegrees = std::array<double, GIS_CS_PROJ_PARAMETER_COUNT>;

// The record of a row's values: the angles (CentralMeridian, LatitudeOfOrigin, both standard
// parallels, PseudoStandardParallel_1, LongitudeOfCenter, LatitudeOfCenter, Azimuth, the four point
// coordinates, XYPlaneRotation) times pi/180; FalseEasting, FalseNorthing, ScaleFactor, XScale and
// YScale unchanged; Zone rounded to an integer. Longitudes stay relative to the prime meridian.
TGIS_CSProjParameters CSProjParametersFromDegrees(const TGIS_CSProjDegrees &_values);

// What a built-in row does.
enum TGIS_CSProjectedRowStep : std::uint8_t {
  gisCSProjectedRowAdd,    // AddInMetres of the values
  gisCSProjectedRowAlias,  // AddAlias(Code, Name, Master); Code -1 draws an automatic code
  gisCSProjectedRowFix,    // the entry of Code takes the values (false origin in metres), moving to the end
};

// One built-in row of the catalogue; the fields of an alias row other than Code, Name and Master are
// not read, and Master is 0 on the other rows.
struct TGIS_CSProjectedRow
{
  TGIS_CSProjectedRowStep Step;
  std::int32_t Code;
  const char16_t *Name;
  std::int32_t Geogcs;
  std::int32_t Units;
  std::int32_t Projection;
  TGIS_CSProjDegrees Values;  // degrees, false origin in metres
  bool Reversed;
  std::int32_t Area;
  std::int32_t Master;
};

// The projected coordinate-system catalogue: the EPSG projected systems, the ESRI-defined ones and
// their aliases, keyed by code (unique) and by name (a repeated name keeps finding the first entry).
// Systems that Prepare adds, with automatic codes, stay for the rest of the process.
class TGIS_CSProjectedCoordinateSystemList final : public TGIS_CSTypedList<TGIS_CSProjectedCoordinateSystem>
{
public:
  // A view of the process-wide catalogue.
  TGIS_CSProjectedCoordinateSystemList();
  // A nil list gives a catalogue of its own, filled with the built-in rows; else the view of _lst.
  explicit TGIS_CSProjectedCoordinateSystemList(TGIS_CSProjectedCoordinateSystemList *_lst);

  using TGIS_CSAbstractList::Add;
  using TGIS_CSAbstractList::Fix;

  // Empties the catalogue and registers the built-in rows in their order, step by step: the EPSG
  // systems, the ESRI systems and codes, the ESRI names, the web-mercator names and the fix of 3785.
  // A row whose geographic system, method or unit is missing ends the set-up with EGIS_Exception.
  void Init() override;

  // A new system of the entry format (false origin in the system's unit), named _wkt made unique
  // for an automatic code. EGIS_Exception when the geographic system, the projection or the unit is
  // not in its catalogue ("Duplicated ID" for a code present already); nothing is added then.
  virtual TGIS_CSProjectedCoordinateSystem *Add(int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units,
                                                int32_t _projection, const TGIS_CSProjParameters &_parameters);
  virtual TGIS_CSProjectedCoordinateSystem *Add(int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units,
                                                int32_t _projection, const TGIS_CSProjParameters &_parameters,
                                                bool _reversed, int32_t _area);
  // The catalogue's system of the definition (false origin in metres; codes of aliases count as
  // their masters' codes): the one the code or the name (with or without a leading "PCS_") finds
  // when it matches, else the first system that matches, else the one the code finds whatever it
  // holds, else a new system with an automatic code, named "Custom_PCS" when the name is empty.
  // A system matches when its geographic system, unit and projection class are those of the
  // definition and every parameter of the class agrees: the false origin within 0.01 m, every other
  // value within 1e-7, longitudes taken relative to the prime meridian. Never nil.
  virtual TGIS_CSProjectedCoordinateSystem *Prepare(int32_t _epsg, const QString &_wkt, int32_t _geogcs,
                                                    int32_t _units, int32_t _projection,
                                                    const TGIS_CSProjParameters &_parameters);
  virtual TGIS_CSProjectedCoordinateSystem *Prepare(int32_t _epsg, const QString &_wkt, int32_t _geogcs,
                                                    int32_t _units, int32_t _projection,
                                                    const TGIS_CSProjParameters &_parameters, bool _reversed,
                                                    int32_t _area);
  // Gives the system of the code the values of the entry format (false origin in the system's
  // unit) and moves it to the end ("Unexiting item" when there is no system of the code).
  virtual TGIS_CSProjectedCoordinateSystem *Fix(int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units,
                                                int32_t _projection, const TGIS_CSProjParameters &_parameters,
                                                bool _reversed, int32_t _area);

  // The internal add: Add with the false origin in metres. The built-in rows and Prepare register
  // through it.
  TGIS_CSProjectedCoordinateSystem *AddInMetres(int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units,
                                                int32_t _projection, const TGIS_CSProjParameters &_parameters,
                                                bool _reversed, int32_t _area);
  // Fix with the false origin in metres.
  TGIS_CSProjectedCoordinateSystem *FixInMetres(int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units,
                                                int32_t _projection, const TGIS_CSProjParameters &_parameters,
                                                bool _reversed, int32_t _area);

  // Every Double NaN, Zone 0.
  static TGIS_CSProjParameters EmptyParams();
  // The parameters of the projection class registered under the code (NaN outside its parameter
  // set, its defaults inside); EmptyParams when no class is.
  static TGIS_CSProjParameters DefaultParams(int32_t _proj_epsg);
  // DefaultParams(9807); for a zone from 1 to 60 (negative: southern hemisphere) the UTM zone's
  // central meridian (6n - 183 degrees), latitude of origin 0, false easting 500000, false northing
  // 0 (south: 10000000) and scale 0.9996.
  static TGIS_CSProjParameters DefaultParamsForUTM(int32_t _zone);

private:
  // The steps of Init, each registering its table's rows.
  void InitEpsgSystems(std::span<const TGIS_CSProjectedRow> _rows);
  void InitEsriSystems(std::span<const TGIS_CSProjectedRow> _rows);
  // An ESRI name that is taken is stored under a derived name that is none of the step's own
  // names, so that no alias takes the name another alias of the step gives.
  void InitEsriAliases(std::span<const TGIS_CSProjectedRow> _rows);
  void InitWebMercator(std::span<const TGIS_CSProjectedRow> _rows);
  // Registers the rows in their order, each as its step says.
  void AddRows(std::span<const TGIS_CSProjectedRow> _rows);
};

// The process-wide projected catalogue, made and filled on the first call.
TGIS_CSProjectedCoordinateSystemList *GisCSProjectedCoordinateSystemListInstance();
