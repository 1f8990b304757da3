#include "gis/cs/GisCsProjList.h"

#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/projections/GisCsProjBonne.h"
#include "gis/cs/projections/GisCsProjChamberlinTrimetric.h"
#include "gis/cs/projections/GisCsProjCylindrical.h"
#include "gis/cs/projections/GisCsProjEqualAreaConic.h"
#include "gis/cs/projections/GisCsProjEquidistantTwoPoint.h"
#include "gis/cs/projections/GisCsProjInternationalMapWorldPolyconic.h"
#include "gis/cs/projections/GisCsProjLaborde.h"
#include "gis/cs/projections/GisCsProjLambertConformalConic.h"
#include "gis/cs/projections/GisCsProjMercator.h"
#include "gis/cs/projections/GisCsProjModifiedStereographic.h"
#include "gis/cs/projections/GisCsProjOrthographic.h"
#include "gis/cs/projections/GisCsProjPolyconic.h"
#include "gis/cs/projections/GisCsProjSimpleConic.h"
#include "gis/cs/projections/GisCsProjStereographic.h"
#include "gis/cs/projections/GisCsProjTransverseMercator.h"

namespace {

constexpr TGIS_CSProjRegistration Registrations[] = {
#include "gis/cs/GisCsProjListData.inc"
};

using TProjFactory = std::unique_ptr<TGIS_CSProjAbstract> (*)(int32_t, const QString &);

template <class T>
std::unique_ptr<TGIS_CSProjAbstract> Make(int32_t _epsg, const QString &_wkt)
{
  return std::make_unique<T>(_epsg, _wkt);
}

struct TProjClass
{
  const char16_t *Name;
  TProjFactory Create;
};

// Every projection class built into the program: the one place where a new class is made known.
constexpr TProjClass ProjClasses[] = {
    {u"TGIS_CSProjMercator", &Make<TGIS_CSProjMercator>},
    {u"TGIS_CSProjMercator_1SP_Spherical", &Make<TGIS_CSProjMercator_1SP_Spherical>},
    {u"TGIS_CSProjMillerCylindrical", &Make<TGIS_CSProjMillerCylindrical>},
    {u"TGIS_CSProjTransverseMercator", &Make<TGIS_CSProjTransverseMercator>},
    {u"TGIS_CSProjTransverseMercatorSouthOriented", &Make<TGIS_CSProjTransverseMercatorSouthOriented>},
    {u"TGIS_CSProjUniversalTransverseMercator", &Make<TGIS_CSProjUniversalTransverseMercator>},
    {u"TGIS_CSProjBonne", &Make<TGIS_CSProjBonne>},
    {u"TGIS_CSProjBonneSouthOriented", &Make<TGIS_CSProjBonneSouthOriented>},
    {u"TGIS_CSProjWerner", &Make<TGIS_CSProjWerner>},
    {u"TGIS_CSProjMillerOblatedStereographic", &Make<TGIS_CSProjMillerOblatedStereographic>},
    {u"TGIS_CSProjLeeOblatedStereographic", &Make<TGIS_CSProjLeeOblatedStereographic>},
    {u"TGIS_CSProjGS48", &Make<TGIS_CSProjGS48>},
    {u"TGIS_CSProjGS50", &Make<TGIS_CSProjGS50>},
    {u"TGIS_CSProjModifiedStererographicsForAlaska", &Make<TGIS_CSProjModifiedStererographicsForAlaska>},
    {u"TGIS_CSProjNewZealandMapGrid", &Make<TGIS_CSProjNewZealandMapGrid>},
    {u"TGIS_CSProjEuler", &Make<TGIS_CSProjEuler>},
    {u"TGIS_CSProjTissot", &Make<TGIS_CSProjTissot>},
    {u"TGIS_CSProjMurdoch_I", &Make<TGIS_CSProjMurdoch_I>},
    {u"TGIS_CSProjMurdoch_II", &Make<TGIS_CSProjMurdoch_II>},
    {u"TGIS_CSProjMurdoch_III", &Make<TGIS_CSProjMurdoch_III>},
    {u"TGIS_CSProjVitkovsky_I", &Make<TGIS_CSProjVitkovsky_I>},
    {u"TGIS_CSProjPerspectiveConic", &Make<TGIS_CSProjPerspectiveConic>},
    {u"TGIS_CSProjOrthographic", &Make<TGIS_CSProjOrthographic>},
    {u"TGIS_CSProjPolyconicAmerican", &Make<TGIS_CSProjPolyconicAmerican>},
    {u"TGIS_CSProjEquidistantTwoPoint", &Make<TGIS_CSProjEquidistantTwoPoint>},
    {u"TGIS_CSProjLabordeMadagaskar", &Make<TGIS_CSProjLabordeMadagaskar>},
    {u"TGIS_CSProjInternationalMapWorldPolyconic", &Make<TGIS_CSProjInternationalMapWorldPolyconic>},
    {u"TGIS_CSProjChamberlinTrimetric", &Make<TGIS_CSProjChamberlinTrimetric>},
    {u"TGIS_CSProjAlbers", &Make<TGIS_CSProjAlbers>},
    {u"TGIS_CSProjLambert", &Make<TGIS_CSProjLambert>},
    {u"TGIS_CSProjEquidistantConic", &Make<TGIS_CSProjEquidistantConic>},
    {u"TGIS_CSProjLambertConformalConic", &Make<TGIS_CSProjLambertConformalConic>},
    {u"TGIS_CSProjLambertConformalConic_1SP", &Make<TGIS_CSProjLambertConformalConic_1SP>},
    {u"TGIS_CSProjLambertConformalConicWestOriented", &Make<TGIS_CSProjLambertConformalConicWestOriented>},
    {u"TGIS_CSProjCassini", &Make<TGIS_CSProjCassini>},
    {u"TGIS_CSProjCentralCylindrical", &Make<TGIS_CSProjCentralCylindrical>},
    {u"TGIS_CSProjEqualAreaCylindrical", &Make<TGIS_CSProjEqualAreaCylindrical>},
    {u"TGIS_CSProjBehrmann", &Make<TGIS_CSProjBehrmann>},
    {u"TGIS_CSProjGallOrthographic", &Make<TGIS_CSProjGallOrthographic>},
    {u"TGIS_CSProjPlateCarree", &Make<TGIS_CSProjPlateCarree>},
    {u"TGIS_CSProjStereographic", &Make<TGIS_CSProjStereographic>},
    {u"TGIS_CSProjPolarStereographic", &Make<TGIS_CSProjPolarStereographic>},
    {u"TGIS_CSProjPolarStereographic_B", &Make<TGIS_CSProjPolarStereographic_B>},
    {u"TGIS_CSProjPolarStereographic_C", &Make<TGIS_CSProjPolarStereographic_C>},
    {u"TGIS_CSProjUniversalPolarStereographic", &Make<TGIS_CSProjUniversalPolarStereographic>},
    {u"TGIS_CSProjObliqueStereographic", &Make<TGIS_CSProjObliqueStereographic>},
};

TProjFactory FactoryOf(QStringView _class_name)
{
  for (const TProjClass &cls : ProjClasses)
    if (_class_name == QStringView(cls.Name))
      return cls.Create;
  return nullptr;
}

} // namespace

std::span<const TGIS_CSProjRegistration> GisCSProjRegistrations()
{
  return Registrations;
}

std::unique_ptr<TGIS_CSProjAbstract> GisCSProjCreate(const QString &_class_name, int32_t _epsg, const QString &_wkt)
{
  const TProjFactory create = FactoryOf(_class_name);
  return create ? create(_epsg, _wkt) : nullptr;
}

// ----- TGIS_CSProjList -----

TGIS_CSProjList::TGIS_CSProjList() : TGIS_CSProjList(GisCSProjListInstance())
{
}

TGIS_CSProjList::TGIS_CSProjList(TGIS_CSProjList *_lst) : TGIS_CSTypedList(_lst, true, true)
{
  if (bOwn)
    Init();
}

void TGIS_CSProjList::Init()
{
  TLock lock(StorageLock());
  Clear();
  for (const TGIS_CSProjRegistration &row : Registrations)
    if (const TProjFactory create = FactoryOf(QStringView(row.ClassName)))
      Add(create(row.Code, QString::fromUtf16(row.Name)), row.Master);
}

TGIS_CSProjAbstract *TGIS_CSProjList::Add(std::unique_ptr<TGIS_CSProjAbstract> _proj, int32_t _master)
{
  if (!_proj)
    return nullptr;
  TLock lock(StorageLock());
  auto *added = static_cast<TGIS_CSProjAbstract *>(TGIS_CSAbstractList::Add(std::move(_proj)));
  if (_master > 0)
    Alias(added->EPSG(), _master);
  return added;
}

TGIS_CSProjList *GisCSProjListInstance()
{
  return GisCSCatalogue<TGIS_CSProjList>(gisCSCatalogueProjections);
}
