#pragma once

#include "gis/cs/GisCsProjections.h"

// The point operations of a projection whose formulas are two members of T, called between the
// shared prologue and epilogue:
//   void Forward(double lam, double phi, double &x, double &y);  // x, y in units of the semi-major axis
//   void Inverse(double x, double y, double &lam, double &phi);  // optional; lam relative to the central meridian
// A formula reports a failed point through FailPoint (or a Safe... function that sets Error); the
// epilogue then gives the marker. A T without Inverse keeps the base's inverse, which leaves the
// point and Error as they are. T grants access with: friend class TGIS_CSProjFormulas<T>;
// The formulas are called directly (not virtually), so a point costs one virtual call.
template <class T, class Base = TGIS_CSProjAbstract>
class TGIS_CSProjFormulas : public Base
{
public:
  using Base::Base;

  void Project3D_Ref(TGIS_Point3D &_ptg) override
  {
    double lam, phi;
    double x = 0, y = 0;
    if (this->ForwardPrologue(_ptg, lam, phi))
      static_cast<T *>(this)->Forward(lam, phi, x, y);
    this->ForwardEpilogue(_ptg, x, y);
  }

  void Unproject3D_Ref(TGIS_Point3D &_ptg) override
  {
    if constexpr (requires(T &t, double v) { t.Inverse(v, v, v, v); }) {
      double x, y;
      double lam = 0, phi = 0;
      if (this->InversePrologue(_ptg, x, y))
        static_cast<T *>(this)->Inverse(x, y, lam, phi);
      this->InverseEpilogue(_ptg, lam, phi);
    } else {
      Base::Unproject3D_Ref(_ptg);
    }
  }
};
