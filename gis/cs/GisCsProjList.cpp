/*
 * Turns projection class names into objects and fills the projection catalogue with them. Two
 * constant tables drive it: the registrations give class name, code, entry name and master, and
 * the class table pairs a class name with a function that constructs it. Filling walks the
 * registrations in order, looks each class name up, constructs the prototype and hands its
 * ownership to the list, which then marks aliases. The name is the only link between the tables,
 * so a registration whose class is absent from the class table is skipped without an error.
 * Creating an object by name uses the same lookup but leaves the catalogue untouched.
 */
#include "gis/cs/GisCsProjList.h"

#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/projections/GisCsProjAzimuthal.h"
#include "gis/cs/projections/GisCsProjBipolarConic.h"
#include "gis/cs/projections/GisCsProjBonne.h"
#include "gis/cs/projections/GisCsProjChamberlinTrimetric.h"
#include "gis/cs/projections/GisCsProjCylindrical.h"
#include "gis/cs/projections/GisCsProjEckert.h"
#include "gis/cs/projections/GisCsProjEqualAreaConic.h"
#include "gis/cs/projections/GisCsProjEquidistantTwoPoint.h"
#include "gis/cs/projections/GisCsProjFlatPolar.h"
#include "gis/cs/projections/GisCsProjForwardOnlyWorld.h"
#include "gis/cs/projections/GisCsProjGeocentric.h"
#include "gis/cs/projections/GisCsProjGlobular.h"
#include "gis/cs/projections/GisCsProjGoodeHomolosine.h"
#include "gis/cs/projections/GisCsProjGridReference.h"
#include "gis/cs/projections/GisCsProjInternationalMapWorldPolyconic.h"
#include "gis/cs/projections/GisCsProjKavraisky.h"
#include "gis/cs/projections/GisCsProjKrovak.h"
#include "gis/cs/projections/GisCsProjLaborde.h"
#include "gis/cs/projections/GisCsProjLambertConformalConic.h"
#include "gis/cs/projections/GisCsProjLoximuthal.h"
#include "gis/cs/projections/GisCsProjMercator.h"
#include "gis/cs/projections/GisCsProjModifiedStereographic.h"
#include "gis/cs/projections/GisCsProjMollweide.h"
#include "gis/cs/projections/GisCsProjOblatedEqualArea.h"
#include "gis/cs/projections/GisCsProjObliqueCylindricalEqualArea.h"
#include "gis/cs/projections/GisCsProjObliqueMercator.h"
#include "gis/cs/projections/GisCsProjOrthographic.h"
#include "gis/cs/projections/GisCsProjPolyconic.h"
#include "gis/cs/projections/GisCsProjPseudocylindrical.h"
#include "gis/cs/projections/GisCsProjPutnins.h"
#include "gis/cs/projections/GisCsProjRectangularPolyconic.h"
#include "gis/cs/projections/GisCsProjRobinson.h"
#include "gis/cs/projections/GisCsProjSimpleConic.h"
#include "gis/cs/projections/GisCsProjSinusoidal.h"
#include "gis/cs/projections/GisCsProjStereographic.h"
#include "gis/cs/projections/GisCsProjTransverseCylindrical.h"
#include "gis/cs/projections/GisCsProjTransverseMercator.h"
#include "gis/cs/projections/GisCsProjUrmaev.h"
#include "gis/cs/projections/GisCsProjVanDerGrinten.h"
#include "gis/cs/projections/GisCsProjWagnerWinkel.h"

namespace {

// Row order is the order in which Init adds the entries. The array lives for the whole run, which
// lets GisCSProjRegistrations hand out a view of it instead of a copy.
constexpr TGIS_CSProjRegistration Registrations[] = {
#include "gis/cs/GisCsProjListData.inc"
};

using TProjFactory = std::unique_ptr<TGIS_CSProjAbstract> (*)(int32_t, const QString &);

// Gives each projection class a construction function of one common signature, so that its address
// fits TProjFactory. T must derive from TGIS_CSProjAbstract and accept a code and a name; a class
// that does not fails to compile once the table names it.
template <class T>
std::unique_ptr<TGIS_CSProjAbstract> Make(int32_t _epsg, const QString &_wkt)
{
  // The pointer to T converts to one for the base class on return, and ownership passes to the
  // caller.
  return std::make_unique<T>(_epsg, _wkt);
}

// Pairs a class name with its factory. C++ cannot construct a class from its name at run time, so
// rows of this type supply that link.
struct TProjClass
{
  // Compared as a whole with the requested name, so it has to be spelled exactly as in the
  // registrations; a slip here still compiles, but the rows of that class then drop out of the
  // catalogue.
  const char16_t *Name;
  // Points to an instance of Make, so filling the table builds no projection; each call makes a
  // new one.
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
    {u"TGIS_CSProjHotineObliqueMercatorTwoPoint", &Make<TGIS_CSProjHotineObliqueMercatorTwoPoint>},
    {u"TGIS_CSProjHotineObliqueMercatorAzimuthCenter", &Make<TGIS_CSProjHotineObliqueMercatorAzimuthCenter>},
    {u"TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin",
     &Make<TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin>},
    {u"TGIS_CSProjHotineObliqueMercator", &Make<TGIS_CSProjHotineObliqueMercator>},
    {u"TGIS_CSProjSwissObliqueMercator", &Make<TGIS_CSProjSwissObliqueMercator>},
    {u"TGIS_CSProjKrovak", &Make<TGIS_CSProjKrovak>},
    {u"TGIS_CSProjKrovakNorthOriented", &Make<TGIS_CSProjKrovakNorthOriented>},
    {u"TGIS_CSProjKrovakModified", &Make<TGIS_CSProjKrovakModified>},
    {u"TGIS_CSProjKrovakModifiedNorthOriented", &Make<TGIS_CSProjKrovakModifiedNorthOriented>},
    {u"TGIS_CSProjAzimuthalEquidistant", &Make<TGIS_CSProjAzimuthalEquidistant>},
    {u"TGIS_CSProjGnomic", &Make<TGIS_CSProjGnomic>},
    {u"TGIS_CSProjLambertAzimuthalEqualArea", &Make<TGIS_CSProjLambertAzimuthalEqualArea>},
    {u"TGIS_CSProjAiry", &Make<TGIS_CSProjAiry>},
    {u"TGIS_CSProjAitof", &Make<TGIS_CSProjAitof>},
    {u"TGIS_CSProjWinkelTripel", &Make<TGIS_CSProjWinkelTripel>},
    {u"TGIS_CSProjAugust", &Make<TGIS_CSProjAugust>},
    {u"TGIS_CSProjEckert_I", &Make<TGIS_CSProjEckert_I>},
    {u"TGIS_CSProjEckert_II", &Make<TGIS_CSProjEckert_II>},
    {u"TGIS_CSProjEckert_III", &Make<TGIS_CSProjEckert_III>},
    {u"TGIS_CSProjPutnins_P1", &Make<TGIS_CSProjPutnins_P1>},
    {u"TGIS_CSProjWagner_VI", &Make<TGIS_CSProjWagner_VI>},
    {u"TGIS_CSProjKavraisky_VII", &Make<TGIS_CSProjKavraisky_VII>},
    {u"TGIS_CSProjEckert_IV", &Make<TGIS_CSProjEckert_IV>},
    {u"TGIS_CSProjEckert_V", &Make<TGIS_CSProjEckert_V>},
    {u"TGIS_CSProjSinusoidal", &Make<TGIS_CSProjSinusoidal>},
    {u"TGIS_CSProjEckert_VI", &Make<TGIS_CSProjEckert_VI>},
    {u"TGIS_CSProjFlatPolarSinusoidal", &Make<TGIS_CSProjFlatPolarSinusoidal>},
    {u"TGIS_CSProjLarrivee", &Make<TGIS_CSProjLarrivee>},
    {u"TGIS_CSProjLoximuthal", &Make<TGIS_CSProjLoximuthal>},
    {u"TGIS_CSProjMollweide", &Make<TGIS_CSProjMollweide>},
    {u"TGIS_CSProjWagner_IV", &Make<TGIS_CSProjWagner_IV>},
    {u"TGIS_CSProjWagner_V", &Make<TGIS_CSProjWagner_V>},
    {u"TGIS_CSProjRobinson", &Make<TGIS_CSProjRobinson>},
    {u"TGIS_CSProjVanDerGrinten_I", &Make<TGIS_CSProjVanDerGrinten_I>},
    {u"TGIS_CSProjVanDerGrinten_II", &Make<TGIS_CSProjVanDerGrinten_II>},
    {u"TGIS_CSProjVanDerGrinten_III", &Make<TGIS_CSProjVanDerGrinten_III>},
    {u"TGIS_CSProjVanDerGrinten_IV", &Make<TGIS_CSProjVanDerGrinten_IV>},
    {u"TGIS_CSProjWagner_II", &Make<TGIS_CSProjWagner_II>},
    {u"TGIS_CSProjWagner_III", &Make<TGIS_CSProjWagner_III>},
    {u"TGIS_CSProjWagner_VII", &Make<TGIS_CSProjWagner_VII>},
    {u"TGIS_CSProjGeocentric", &Make<TGIS_CSProjGeocentric>},
    {u"TGIS_CSProjMGRS", &Make<TGIS_CSProjMGRS>},
    {u"TGIS_CSProjF16GRS", &Make<TGIS_CSProjF16GRS>},
    {u"TGIS_CSProjGEOREF", &Make<TGIS_CSProjGEOREF>},
    {u"TGIS_CSProjWinkel_I", &Make<TGIS_CSProjWinkel_I>},
    {u"TGIS_CSProjWinkel_II", &Make<TGIS_CSProjWinkel_II>},
    {u"TGIS_CSProjObliqueCylindricalEqualAreaAzimuth", &Make<TGIS_CSProjObliqueCylindricalEqualAreaAzimuth>},
    {u"TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint", &Make<TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint>},
    {u"TGIS_CSProjOblatedEqualArea", &Make<TGIS_CSProjOblatedEqualArea>},
    {u"TGIS_CSProjBaconGlobular", &Make<TGIS_CSProjBaconGlobular>},
    {u"TGIS_CSProjApianGlobular_I", &Make<TGIS_CSProjApianGlobular_I>},
    {u"TGIS_CSProjOrteliusOval", &Make<TGIS_CSProjOrteliusOval>},
    {u"TGIS_CSProjBipolarConic", &Make<TGIS_CSProjBipolarConic>},
    {u"TGIS_CSProjBoggsEumorphic", &Make<TGIS_CSProjBoggsEumorphic>},
    {u"TGIS_CSProjCollignon", &Make<TGIS_CSProjCollignon>},
    {u"TGIS_CSProjCrasterParabolic", &Make<TGIS_CSProjCrasterParabolic>},
    {u"TGIS_CSProjFahey", &Make<TGIS_CSProjFahey>},
    {u"TGIS_CSProjFoucautSinusoidal", &Make<TGIS_CSProjFoucautSinusoidal>},
    {u"TGIS_CSProjGinsburg_VIII", &Make<TGIS_CSProjGinsburg_VIII>},
    {u"TGIS_CSProjGallStereographic", &Make<TGIS_CSProjGallStereographic>},
    {u"TGIS_CSProjLagrange", &Make<TGIS_CSProjLagrange>},
    {u"TGIS_CSProjHammer", &Make<TGIS_CSProjHammer>},
    {u"TGIS_CSProjHatano", &Make<TGIS_CSProjHatano>},
    {u"TGIS_CSProjLaskowski", &Make<TGIS_CSProjLaskowski>},
    {u"TGIS_CSProjFlatPolarQuartic", &Make<TGIS_CSProjFlatPolarQuartic>},
    {u"TGIS_CSProjFlatPolarParabolic", &Make<TGIS_CSProjFlatPolarParabolic>},
    {u"TGIS_CSProjFlatPolarSine2", &Make<TGIS_CSProjFlatPolarSine2>},
    {u"TGIS_CSProjPutnins_P2", &Make<TGIS_CSProjPutnins_P2>},
    {u"TGIS_CSProjPutnins_P3", &Make<TGIS_CSProjPutnins_P3>},
    {u"TGIS_CSProjPutnins_P3p", &Make<TGIS_CSProjPutnins_P3p>},
    {u"TGIS_CSProjPutnins_P4p", &Make<TGIS_CSProjPutnins_P4p>},
    {u"TGIS_CSProjWerenskiold_I", &Make<TGIS_CSProjWerenskiold_I>},
    {u"TGIS_CSProjPutnins_P5", &Make<TGIS_CSProjPutnins_P5>},
    {u"TGIS_CSProjPutnins_P5p", &Make<TGIS_CSProjPutnins_P5p>},
    {u"TGIS_CSProjPutnins_P6", &Make<TGIS_CSProjPutnins_P6>},
    {u"TGIS_CSProjPutnins_P6p", &Make<TGIS_CSProjPutnins_P6p>},
    {u"TGIS_CSProjRectangularPolyconic", &Make<TGIS_CSProjRectangularPolyconic>},
    {u"TGIS_CSProjKavraisky_V", &Make<TGIS_CSProjKavraisky_V>},
    {u"TGIS_CSProjQuarticAuthalic", &Make<TGIS_CSProjQuarticAuthalic>},
    {u"TGIS_CSProjFlatPolarSine1", &Make<TGIS_CSProjFlatPolarSine1>},
    {u"TGIS_CSProjFoucautPseudocylindrical", &Make<TGIS_CSProjFoucautPseudocylindrical>},
    {u"TGIS_CSProjTransverseCentralCylindrical", &Make<TGIS_CSProjTransverseCentralCylindrical>},
    {u"TGIS_CSProjTransverseCylindricalEqualArea", &Make<TGIS_CSProjTransverseCylindricalEqualArea>},
    {u"TGIS_CSProjUrmaev_V", &Make<TGIS_CSProjUrmaev_V>},
    {u"TGIS_CSProjUrmaevFlatPolarSinusoidal", &Make<TGIS_CSProjUrmaevFlatPolarSinusoidal>},
    {u"TGIS_CSProjWagner_I", &Make<TGIS_CSProjWagner_I>},
    {u"TGIS_CSProjNell", &Make<TGIS_CSProjNell>},
    {u"TGIS_CSProjNellHammer", &Make<TGIS_CSProjNellHammer>},
    {u"TGIS_CSProjNicolosiGlobular", &Make<TGIS_CSProjNicolosiGlobular>},
    {u"TGIS_CSProjGoodeHomolosine", &Make<TGIS_CSProjGoodeHomolosine>},
};

// Scans the table from the top and returns the first match. The comparison is case-sensitive:
// "TGIS_CSProjMercator" matches the first row, while "tgis_csprojmercator" runs through the whole
// table and gives null. The cost grows with the table, and Init pays it once for each
// registration.
TProjFactory FactoryOf(QStringView _class_name)
{
  for (const TProjClass &cls : ProjClasses)
    if (_class_name == QStringView(cls.Name))
      return cls.Create;
  // Null is an ordinary answer for an unknown class; callers have to test it before calling
  // through the pointer.
  return nullptr;
}

} // namespace

// Shows the table unfiltered: a row can name a class for which GisCSProjCreate returns null, so a
// caller that wants only usable rows has to ask GisCSProjClassBuiltIn as well.
std::span<const TGIS_CSProjRegistration> GisCSProjRegistrations()
{
  return Registrations;
}

// Finds the factory by class name and passes the code and name on unchanged. Neither is compared
// here with the registrations, so one class can be requested under different codes, and each call
// makes a separate object. The caller owns the result, and it is not entered in any list by this
// function.
std::unique_ptr<TGIS_CSProjAbstract> GisCSProjCreate(const QString &_class_name, int32_t _epsg, const QString &_wkt)
{
  const TProjFactory create = FactoryOf(_class_name);
  // The null factory has to be caught before the call; nullptr then becomes an empty unique_ptr.
  return create ? create(_epsg, _wkt) : nullptr;
}

// Asks the same table as GisCSProjCreate, so the two agree: true means that a factory exists for
// exactly this spelling.
bool GisCSProjClassBuiltIn(QStringView _class_name)
{
  return FactoryOf(_class_name) != nullptr;
}

// ----- TGIS_CSProjList -----

TGIS_CSProjList::TGIS_CSProjList() : TGIS_CSProjList(GisCSProjListInstance())
{
}

// With a null list the object has storage of its own and fills it at once; a view takes the
// entries of the other list as they are.
TGIS_CSProjList::TGIS_CSProjList(TGIS_CSProjList *_lst) : TGIS_CSTypedList(_lst, true, true)
{
  // Init is virtual, but the class is final, so the call from the constructor runs exactly the
  // version below.
  if (bOwn)
    Init();
}

// Rebuilds the list from the two tables. Running it again on a filled list drops entries added
// since and brings back the built-in set.
void TGIS_CSProjList::Init()
{
  // Stays locked over clearing and refilling, so a thread that takes the same lock sees either the
  // old list or the complete new one. Add takes the lock again on this thread, so the lock has to
  // be re-entrant.
  TLock lock(StorageLock());
  // Codes and names may occur only once; without clearing first, a second run would meet its own
  // earlier entries as duplicates.
  Clear();
  // A class name without a factory leaves its row out, and the loop goes on with the next.
  // Otherwise the new object goes straight into Add with its master code: a row with code 20 and
  // master 10 is first added as 20 and then tied to 10.
  for (const TGIS_CSProjRegistration &row : Registrations)
    if (const TProjFactory create = FactoryOf(QStringView(row.ClassName)))
      Add(create(row.Code, QString::fromUtf16(row.Name)), row.Master);
}

// Takes over the object, stores it through the base list's Add and then ties it to its master when
// one is given. For an alias the returned pointer still refers to the entry just added, not to the
// master; the list keeps ownership.
TGIS_CSProjAbstract *TGIS_CSProjList::Add(std::unique_ptr<TGIS_CSProjAbstract> _proj, int32_t _master)
{
  // Tested before the lock and the base call, so a null object leaves the list as it was.
  if (!_proj)
    return nullptr;
  // One lock covers both adding and aliasing, so a thread that takes it cannot find an alias entry
  // not yet tied to its master.
  TLock lock(StorageLock());
  // The base Add works with the general entry type; the downcast holds because the object handed
  // in is a TGIS_CSProjAbstract. After the move _proj is empty, so the code below reads the entry
  // through added.
  auto *added = static_cast<TGIS_CSProjAbstract *>(TGIS_CSAbstractList::Add(std::move(_proj)));
  // A master of 0 or below means a plain entry, which stands for itself.
  if (_master > 0)
    Alias(added->EPSG(), _master);
  return added;
}

// The list's default constructor calls this function, so the shared list itself has to be built by
// the other constructor with a null argument; building it by default would lead back here.
TGIS_CSProjList *GisCSProjListInstance()
{
  return GisCSCatalogue<TGIS_CSProjList>(gisCSCatalogueProjections);
}
