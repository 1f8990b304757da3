#pragma once

#include "gis/cs/GisCsBase.h"
#include "gis/cs/GisCsTransform.h"

#include <array>
#include <memory>

// The ten parameters A .. J of a transformation, in its units (metres, radians, scale difference).
using TGIS_CSTransformParams = std::array<double, 10>;

// Whether the transformation t does what a transformation of method _method on ellipsoid _ellipsoid
// with parameters _p does: the same method with the same values; a translation against a seven-
// parameter set whose rotations and scale are 0 (either way round); or position vector against
// coordinate frame with the rotations of opposite sign. Translations match within 1e-4 m, every other
// value within 1e-10. Areas are not compared here.
bool GisCSTransformMatches(const TGIS_CSTransformAbstract &_t, int32_t _method, int32_t _ellipsoid,
                           const TGIS_CSTransformParams &_p);
// Whether the parameters are those of no transformation: translations within 1e-4 m of 0, every
// other value within 1e-10.
bool GisCSTransformIsIdentity(const TGIS_CSTransformParams &_p);

// The catalogue of datum transformations: codes and names unique. Built-in rows first; Prepare adds
// custom transformations for parameter sets that no entry matches.
class TGIS_CSTransformList final : public TGIS_CSTypedList<TGIS_CSTransformAbstract>
{
public:
  // A view of the process-wide catalogue.
  TGIS_CSTransformList();
  // A nil list gives a catalogue of its own, filled with the built-in rows; else the view of _lst.
  explicit TGIS_CSTransformList(TGIS_CSTransformList *_lst);

  using TGIS_CSAbstractList::Add;
  using TGIS_CSAbstractList::Fix;

  void Init() override;
  // Creates and registers the kind of _method (nil, nothing registered, for any other method).
  // "Duplicated ID" / "Duplicated WKT" for a code or name already present; the kernel error for an
  // ellipsoid the ellipsoid catalogue does not hold.
  virtual TGIS_CSTransformAbstract *Add(int32_t _epsg, const QString &_wkt, int32_t _method, int32_t _ellipsoid,
                                        int32_t _number, int32_t _area, double _a, double _b, double _c,
                                        double _d, double _e, double _f, double _g, double _h, double _i,
                                        double _j);
  // Gives the entry with code _epsg these values and moves it to the end of the order; it keeps its
  // kind. Nil for an unknown method; "Unexiting item" when no entry has the code.
  virtual TGIS_CSTransformAbstract *Fix(int32_t _epsg, const QString &_wkt, int32_t _method, int32_t _ellipsoid,
                                        int32_t _number, int32_t _area, double _a, double _b, double _c,
                                        double _d, double _e, double _f, double _g, double _h, double _i,
                                        double _j);
  // The entry found by code or name when it matches the parameters (moved to the end of the order);
  // else the first matching entry from position 1 on with the same ellipsoid and area; else the
  // entry with the code whatever its values; else a new custom entry "<name>_to_WGS_84" with an
  // automatic code. Nil only for an unknown method.
  virtual TGIS_CSTransformAbstract *Prepare(int32_t _epsg, const QString &_wkt, int32_t _method,
                                            int32_t _ellipsoid, int32_t _number, int32_t _area, double _a,
                                            double _b, double _c, double _d, double _e, double _f, double _g,
                                            double _h, double _i, double _j);

private:
  // The kind of _method for the definition, its name made unique; nil for any other method.
  std::unique_ptr<TGIS_CSTransformAbstract> CreateEntry(int32_t _method, TGIS_CSTransformDefinition _definition);
};

// The process-wide transformation catalogue.
TGIS_CSTransformList *GisCSTransformListInstance();
