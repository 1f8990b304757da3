#pragma once

#include "gis/viewer/GisTransform.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The section of a ".trn" file that holds a layer's rectification.
inline const QString GIS_TRN_SECTION = QStringLiteral("VarovEDE Rectify");

// Error codes a fit or a transform leaves.
inline constexpr int32_t GIS_TRANSFORM_OK = 0;
inline constexpr int32_t GIS_TRANSFORM_SINGULAR = 100;
inline constexpr int32_t GIS_TRANSFORM_TOO_FEW_POINTS = 101;
inline constexpr int32_t GIS_TRANSFORM_NOT_PREPARED = 102;

// One ground control point: where a point of the source lies in the destination; Uid is the
// caller's identifier; an inactive point stays in the list but takes no part in fitting.
struct T_pointGCP
{
  TGIS_Point Src{0, 0};
  TGIS_Point Dst{0, 0};
  int32_t Uid = 0;
  bool Active = true;
};

// A transform defined by ground control points, kept in insertion order (indexes are 0-based).
// Any change of the points drops the fit and marks the definition modified.
class TGIS_TransformGCP : public TGIS_Transform
{
public:
  TGIS_TransformGCP();

  // The code the last fit or transform left (GIS_TRANSFORM_...).
  int32_t Error() const { return FError; }
  // The root mean square residual of the last fit; 1.7e308 after a failed one.
  double RMS() const { return FRMS; }

  void AddPoint(const TGIS_Point &_src, const TGIS_Point &_dst, int32_t _uid, bool _active = true);

  // --- Virtual operations, in slot order -------------------------------------------------------
  // All points, active or not.
  virtual int32_t GetPointsCount() const;
  // An index outside the list raises EListError.
  virtual TGIS_Point GetPointSrc(int32_t _index) const;
  virtual void SetPointSrc(int32_t _index, const TGIS_Point &_value);
  virtual TGIS_Point GetPointDst(int32_t _index) const;
  virtual void SetPointDst(int32_t _index, const TGIS_Point &_value);
  virtual bool GetPointActive(int32_t _index) const;
  virtual void SetPointActive(int32_t _index, bool _value);
  virtual int32_t GetPointUid(int32_t _index) const;
  virtual void SetPointUid(int32_t _index, int32_t _value);
  // Removes every point and drops the fit; the modified mark stays as it was.
  virtual void Clear();

  int32_t PointsCount() const { return GetPointsCount(); }

protected:
  T_pointGCP &pointAt(int32_t _index);
  const T_pointGCP &pointAt(int32_t _index) const;
  void pointChanged();

  std::vector<T_pointGCP> points;
  bool prepared = false;
  int32_t FError = GIS_TRANSFORM_OK;
  double FRMS = 1.7e308;
};

enum TGIS_PolynomialOrder {
  gisPolynomialOrderFirst,
  gisPolynomialOrderSecond,
  gisPolynomialOrderThird,
};

// A polynomial of the first, second or third order fitted to the active control points by least
// squares; the inverse is fitted on its own (destination to source), not derived. The terms are
// 1, x, y, x^2, xy, y^2, x^3, x^2y, xy^2, y^3 (3, 6 or 10 of them).
//
// Coordinates are centred on the mean of the active points and scaled into about -1..1 before
// the system is built, and the coefficients are kept for those coordinates: the polynomial is
// the same, but cubes of projected coordinates no longer wipe out the digits of a fit.
class TGIS_TransformPolynomial : public TGIS_TransformGCP
{
public:
  TGIS_PolynomialOrder PolynomialOrder() const { return FPolynomialOrder; }

  // Fits both directions; false (with Error 100 or 101, RMS 1.7e308, no fit) when a direction
  // cannot be fitted. The definition is modified in every case.
  bool Prepare(TGIS_PolynomialOrder _order);

  TGIS_Point Transform(const TGIS_Point &_ptg) override;
  TGIS_Point Untransform(const TGIS_Point &_ptg) override;
  // X and Y through Transform (Untransform); Z and M stay.
  void Transform3D_Ref(TGIS_Point3D &_ptg) override;
  void Untransform3D_Ref(TGIS_Point3D &_ptg) override;
  // The ".trn" file: Active, the points (up to 999, the list ends at the first entry that is not
  // six fields), the fit of Order 1 to 3, CuttingPolygon. A number or uid that cannot be read,
  // NaN and infinities included, raises EConvertError naming the file and the key.
  void LoadFromFile(const QString &_path) override;
  // Writes the definition into the file's section, keeping its other keys, removes the keys of
  // points beyond the list up to the first gap, and saves (with the backup) when the text changed.
  void SaveToFile(const QString &_path) override;

  // One direction's polynomial: the normalisation of its inputs and outputs and the coefficients.
  struct TFit
  {
    double inX = 0, inY = 0, inScale = 1;
    double outX = 0, outY = 0;
    std::array<double, 10> cx{}, cy{};
  };

private:
  // Fits _fit from the active points (inputs to outputs); false with FError set when it fails.
  bool fitDirection(TFit &_fit, bool _inverse);
  TGIS_Point apply(const TFit &_fit, const TGIS_Point &_ptg);

  TGIS_PolynomialOrder FPolynomialOrder = gisPolynomialOrderFirst;
  TFit forward;
  TFit inverse;
};
