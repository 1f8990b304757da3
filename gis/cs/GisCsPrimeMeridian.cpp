/*
 * Holds prime meridians as code, name and longitude, and the catalogue that finds or adds them. A
 * catalogue with storage of its own fills itself from the built-in table on construction; a view
 * of another list skips that step. Searching and adding go through the typed base list, which is
 * handed the longitude test and the way to make a custom entry.
 */
#include "gis/cs/GisCsPrimeMeridian.h"

#include "gis/cs/GisCsCatalogues.h"

#include <cmath>

namespace {

struct TPrimeMeridianRow
{
  int32_t Code;
  const char16_t *Name;
  double Longitude;
};

constexpr TPrimeMeridianRow BuiltInPrimeMeridians[] = {
#include "gis/cs/GisCsPrimeMeridianData.inc"
};

} // namespace

TGIS_CSPrimeMeridian::TGIS_CSPrimeMeridian(int32_t _epsg, const QString &_wkt, double _longitude)
    : TGIS_CSAbstract(_epsg, _wkt), FLongitude(_longitude)
{
}

void TGIS_CSPrimeMeridian::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSAbstract::Assign(_source);
  // A source of another class passes on only its base part, and the longitude here stays as it
  // was.
  if (const auto *source = dynamic_cast<const TGIS_CSPrimeMeridian *>(&_source))
    FLongitude = source->FLongitude;
}

TGIS_CSPrimeMeridianList::TGIS_CSPrimeMeridianList() : TGIS_CSPrimeMeridianList(GisCSPrimeMeridianListInstance())
{
}

TGIS_CSPrimeMeridianList::TGIS_CSPrimeMeridianList(TGIS_CSPrimeMeridianList *_lst)
    : TGIS_CSTypedList(_lst, true, true)
{
  if (bOwn)
    Init();
}

void TGIS_CSPrimeMeridianList::Init()
{
  // Held from the clearing to the alias, so a thread that takes the same lock never meets a
  // half-filled list.
  TLock lock(StorageLock());
  Clear();
  for (const TPrimeMeridianRow &row : BuiltInPrimeMeridians)
    Add(row.Code, QString::fromUtf16(row.Name), row.Longitude);
  AddAlias(8914, QStringLiteral("Paris_RGS"), 8903);
}

TGIS_CSPrimeMeridian *TGIS_CSPrimeMeridianList::Add(int32_t _epsg, const QString &_wkt, double _longitude)
{
  return AddEntry(_epsg, _wkt, _longitude);
}

TGIS_CSPrimeMeridian *TGIS_CSPrimeMeridianList::Fix(int32_t _epsg, const QString &_wkt, double _longitude)
{
  return FixEntry(_epsg, _wkt, _longitude);
}

TGIS_CSPrimeMeridian *TGIS_CSPrimeMeridianList::Prepare(int32_t _epsg, const QString &_wkt, double _longitude)
{
  // Longitudes match within 1e-10 rad, about 0.6 mm along the equator; a meridian added here gets
  // code -1.
  return PrepareEntry(
      _epsg, _wkt, QStringLiteral("Custom_Meridian"),
      [&](const TGIS_CSPrimeMeridian &m) { return std::fabs(m.Longitude() - _longitude) <= 1e-10; },
      [&](const QString &name) { return Add(-1, name, _longitude); });
}

TGIS_CSPrimeMeridianList *GisCSPrimeMeridianListInstance()
{
  return GisCSCatalogue<TGIS_CSPrimeMeridianList>(gisCSCataloguePrimeMeridians);
}
