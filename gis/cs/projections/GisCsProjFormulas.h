#pragma once

#include "gis/cs/GisCsProjections.h"

// The point operations and the copy of a projection class T whose formulas are two members of T,
// called between the shared prologue and epilogue:
//   void Forward(double lam, double phi, double &x, double &y);  // x, y in units of the semi-major axis
//   void Inverse(double x, double y, double &lam, double &phi);  // optional; lam relative to the central meridian
// A formula reports a failed point through FailPoint (or a Safe... function that sets Error); the
// epilogue then gives the marker. A T without Inverse keeps the base's inverse, which leaves the
// point and Error as they are. Base is T's base class; T grants access to protected formulas with
// "friend class TGIS_CSProjFormulas<T>;" where Base is the abstract projection. Every concrete class
// derives from its own TGIS_CSProjFormulas<T, Base>, so that CreateCopy makes a T. The formulas are
// called directly (not virtually): a point costs one virtual call.
template <class T, class Base = TGIS_CSProjAbstract> class TGIS_CSProjFormulas : public Base
{
public:
  using Base::Base;

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override { return this->template CopyAs<T>(); }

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
    if constexpr (requires(T & t, double v) { t.Inverse(v, v, v, v); }) {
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

// The base of the spherical world projections whose window is the standard world extent
// (longitudes within 179.99 degrees of the central meridian, latitudes within 89.99 degrees) and
// whose formulas work on the sphere of the datum's semi-major axis.
class TGIS_CSProjWorldAbstract : public TGIS_CSProjAbstract
{
protected:
  // Sets the family and the parameters taken; a sphere-only projection with an inverse.
  TGIS_CSProjWorldAbstract(int32_t _epsg, const QString &_wkt, TGIS_CSProjType _family,
                           TGIS_CSProjParameterSet _parameters);
  void SetupConstants() override;
};

// The parameters most world projections take.
inline constexpr TGIS_CSProjParameterSet GIS_CS_PROJ_WORLD_PARAMETERS{gppCentralMeridian, gppFalseEasting,
                                                                      gppFalseNorthing};
