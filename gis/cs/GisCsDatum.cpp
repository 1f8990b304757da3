#include "gis/cs/GisCsDatum.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsEsriNames.h"
#include "gis/cs/GisCsTransformList.h"

namespace {

// One step of filling the catalogue: a datum added, an alias name for a datum, or a datum given a
// new name and definition after everything else was added.
enum TDatumStep { DatumAdd, DatumAlias, DatumFix };

struct TDatumRow
{
  TDatumStep Step;
  int32_t Code;
  const char16_t *Name;
  int32_t Ellipsoid;
  int32_t Transform;
};

constexpr TDatumRow BuiltInDatums[] = {
#include "gis/cs/GisCsDatumData.inc"
};

constexpr int32_t WGS84EllipsoidCode = 7030;
constexpr int32_t WGS84DatumCode = 6326;
// The EPSG datum "not specified (based on ellipsoid e)" has the code e - 1000.
constexpr int32_t UnspecifiedDatumOffset = 1000;

// One arc-minute inside the antimeridian and the poles. Closer to them a shift could carry a point
// across (a longitude past 180 degrees, a latitude past 90), so such points pass unchanged.
constexpr double LongitudeLimit = 3.1413017653811277;
constexpr double LatitudeLimit = 1.570505438586231;

// ESRI datum names carry it before the name (D_WGS_1984).
const QString ESRIPrefix = QStringLiteral("D_");

// The datum that ESRI-style text names _name (the name the writer takes from the ESRI map; several
// datums may share one, as D_South_American_1969) and that fits.
template <class Fits>
TGIS_CSDatum *ByEsriName(const TGIS_CSDatumList &_list, const QString &_name, Fits _fits)
{
  const T_esriDatumsMap *map = GisEsriDatumsMapInstance();
  for (int32_t i = 0; i < map->Count(); ++i) {
    const TGIS_CSAbstract *entry = map->GetItem(i);
    if (entry->WKT().compare(_name, Qt::CaseInsensitive) != 0)
      continue;
    if (TGIS_CSDatum *datum = _list.ByEPSG(entry->EPSG()); datum && _fits(*datum))
      return datum;
  }
  return nullptr;
}

} // namespace

// ----- TGIS_CSDatum -----

TGIS_CSDatum::TGIS_CSDatum(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform)
    : TGIS_CSAbstract(_epsg, _wkt)
{
  const TGIS_CSEllipsoidList *ellipsoids = GisCSEllipsoidListInstance();
  FEllipsoid = ellipsoids->ByEPSG(_ellipsoid);
  if (!FEllipsoid)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_ELLIPSOID_NOEXIST), QString(), _ellipsoid);
  oEllipsoidWGS = ellipsoids->ByEPSG(WGS84EllipsoidCode);
  FTransform = _transform > 0 ? GisCSTransformListInstance()->ByEPSG(_transform) : nullptr;
}

void TGIS_CSDatum::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSAbstract::Assign(_source);
  if (const auto *source = dynamic_cast<const TGIS_CSDatum *>(&_source)) {
    FEllipsoid = source->FEllipsoid;
    FTransform = source->FTransform;
    oEllipsoidWGS = source->oEllipsoidWGS;
  }
}

bool TGIS_CSDatum::Transforms(const TGIS_Point3D &_ptg) const
{
  return FTransform && _ptg.X > -LongitudeLimit && _ptg.X < LongitudeLimit && _ptg.Y > -LatitudeLimit &&
         _ptg.Y < LatitudeLimit;
}

void TGIS_CSDatum::ToWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  if (Transforms(_ptg))
    FTransform->ToWGS3D_Ref(_ptg);
}

void TGIS_CSDatum::FromWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  if (Transforms(_ptg))
    FTransform->FromWGS3D_Ref(_ptg);
}

// ----- TGIS_CSDatumList -----

TGIS_CSDatumList::TGIS_CSDatumList() : TGIS_CSDatumList(GisCSDatumListInstance())
{
}

TGIS_CSDatumList::TGIS_CSDatumList(TGIS_CSDatumList *_lst) : TGIS_CSTypedList(_lst, true, true)
{
  if (bOwn)
    Init();
}

void TGIS_CSDatumList::Init()
{
  TLock lock(StorageLock());
  Clear();
  for (const TDatumRow &row : BuiltInDatums) {
    const QString name = QString::fromUtf16(row.Name);
    switch (row.Step) {
    case DatumAdd:
      Add(row.Code, name, row.Ellipsoid, row.Transform);
      break;
    case DatumAlias:
      AddAlias(-1, name, row.Code);
      break;
    case DatumFix:
      Fix(row.Code, name, row.Ellipsoid, row.Transform);
      break;
    }
  }
}

TGIS_CSDatum *TGIS_CSDatumList::Add(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform)
{
  return AddEntry(_epsg, _wkt, _ellipsoid, _transform);
}

TGIS_CSDatum *TGIS_CSDatumList::Fix(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform)
{
  return FixEntry(_epsg, _wkt, _ellipsoid, _transform);
}

TGIS_CSDatum *TGIS_CSDatumList::ByEllipsoid(int32_t _ellipsoid) const
{
  if (_ellipsoid == WGS84EllipsoidCode)
    return ByEPSG(WGS84DatumCode);
  const int64_t code = int64_t(_ellipsoid) - UnspecifiedDatumOffset;
  return code > 0 ? ByEPSG(int32_t(code)) : nullptr;
}

TGIS_CSDatum *TGIS_CSDatumList::Prepare(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform)
{
  TLock lock(StorageLock());
  const QString name = GisCSNormalizeName(_wkt);
  // A datum fits when it stands on the ellipsoid itself (not on an alias of it) and has the
  // transformation asked for, as its first variant; a negative code asks for any transformation.
  const auto fits = [&](const TGIS_CSDatum &d) {
    const TGIS_CSEllipsoid *ellipsoid = d.Ellipsoid();
    if (!ellipsoid || ellipsoid->MasterEPSG() != 0 || ellipsoid->EPSG() != _ellipsoid)
      return false;
    if (_transform < 0)
      return true;
    const TGIS_CSTransformAbstract *t = d.Transform();
    if (!t)
      return _transform == 0;
    return t->EPSG() == _transform && t->Number() == 1;
  };

  TGIS_CSDatum *result = ByCodeOrName(_epsg, _wkt, name, ESRIPrefix);
  if (!result && !name.isEmpty())
    result = ByEsriName(*this, name, fits);
  if (!result && _transform <= 0)
    result = ByEllipsoid(_ellipsoid);
  if (!result || !fits(*result)) {
    result = nullptr;
    if (!name.isEmpty())
      result = FirstByValue<TGIS_CSDatum>([&](const TGIS_CSDatum &d) {
        return (d.WKT().startsWith(name) || name.startsWith(d.WKT())) && fits(d);
      });
    if (!result && _transform >= 0)
      result = FirstByValue<TGIS_CSDatum>(fits);
    if (!result)
      result = ByEPSG(_epsg);
    if (!result)
      result = Add(-1, name.isEmpty() ? QStringLiteral("Custom_Datum") : name, _ellipsoid, _transform);
  }
  return Master(result);
}

TGIS_CSDatum *TGIS_CSDatumList::PrepareEx(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _method,
                                          int32_t _area, double _a, double _b, double _c, double _d, double _e,
                                          double _f, double _g, double _h, double _i, double _j)
{
  TLock lock(StorageLock());
  const QString name = GisCSNormalizeName(_wkt);
  const TGIS_CSTransformParams params{_a, _b, _c, _d, _e, _f, _g, _h, _i, _j};
  const auto fits = [&](const TGIS_CSDatum &d) {
    const TGIS_CSTransformAbstract *t = d.Transform();
    return t ? GisCSTransformMatches(*t, _method, _ellipsoid, params) : GisCSTransformIsIdentity(params);
  };

  TGIS_CSDatum *result = ByCodeOrName(_epsg, _wkt, name, ESRIPrefix);
  if (result && !fits(*result))
    result = nullptr;
  if (!result)
    result = ByEllipsoid(_ellipsoid);
  if (!result || !fits(*result)) {
    result = FirstByValue<TGIS_CSDatum>([&](const TGIS_CSDatum &d) { return d.Transform() && fits(d); });
    if (!result)
      result = ByEPSG(_epsg);

    TGIS_CSTransformList *transforms = GisCSTransformListInstance();
    TGIS_CSTransformAbstract *found = nullptr;
    if (!result) {
      // A catalogue transformation with these parameters, from the very first entry on, and the
      // first datum that uses it.
      {
        std::lock_guard<TGIS_ThreadClass> transformsLock(*transforms);
        for (int32_t i = 0; i < transforms->Count() && !found; ++i)
          if (TGIS_CSTransformAbstract *t = transforms->GetItem(i);
              t && GisCSTransformMatches(*t, _method, _ellipsoid, params))
            found = t;
      }
      for (int32_t i = 0; found && i < Count() && !result; ++i)
        if (TGIS_CSDatum *d = GetItem(i); d && d->Transform() && d->Transform()->EPSG() == found->EPSG())
          result = d;
    }
    if (!result) {
      if (!found)
        found = transforms->Prepare(-1, _wkt, _method, _ellipsoid, 1, _area, _a, _b, _c, _d, _e, _f, _g, _h, _i,
                                    _j);
      result = Prepare(-1, name.isEmpty() ? QStringLiteral("Custom_Datum") : name, _ellipsoid,
                       found ? found->EPSG() : 0);
    }
  }
  return Master(result);
}

TGIS_CSDatumList *GisCSDatumListInstance()
{
  return GisCSCatalogue<TGIS_CSDatumList>(gisCSCatalogueDatums);
}
