/*
 * Tells how a CoordSys clause arranges the values of MapInfo projections 2 to 34. Slots pair a
 * parameter with a conversion, arrays put slots in clause order, layouts add flags, and a table
 * indexed by number points to layouts that several numbers may share. Reader and writer walk the
 * same slots, so changing an array alters both directions. The data has static storage, so
 * returned pointers and their spans stay valid.
 */
#include "gis/cs/GisCsMapinfoLayout.h"

#include <array>

namespace {

constexpr TGIS_CSMapinfoSlot CM{gppCentralMeridian, gisMapinfoLongitude};
constexpr TGIS_CSMapinfoSlot LatO{gppLatitudeOfOrigin, gisMapinfoAngle};
constexpr TGIS_CSMapinfoSlot SP1{gppStandardParallel_1, gisMapinfoAngle};
constexpr TGIS_CSMapinfoSlot SP2{gppStandardParallel_2, gisMapinfoAngle};
constexpr TGIS_CSMapinfoSlot PSP1{gppPseudoStandardParallel_1, gisMapinfoAngle};
constexpr TGIS_CSMapinfoSlot LonC{gppLongitudeOfCenter, gisMapinfoLongitude};
constexpr TGIS_CSMapinfoSlot LatC{gppLatitudeOfCenter, gisMapinfoAngle};
constexpr TGIS_CSMapinfoSlot Az{gppAzimuth, gisMapinfoAngle};
constexpr TGIS_CSMapinfoSlot K{gppScaleFactor, gisMapinfoNumber};
constexpr TGIS_CSMapinfoSlot FE{gppFalseEasting, gisMapinfoLength};
constexpr TGIS_CSMapinfoSlot FN{gppFalseNorthing, gisMapinfoLength};
// The parameter is only a placeholder: the reader skips this slot and the writer replaces whatever
// it fetched with 90.
constexpr TGIS_CSMapinfoSlot Ninety{gppCentralMeridian, gisMapinfoNinety};

constexpr TGIS_CSMapinfoSlot MeridianSlots[] = {CM};
constexpr TGIS_CSMapinfoSlot MeridianParallelSlots[] = {CM, SP1};
// SP1 and SP2 have to stay at indexes 2 and 3, because the writer compares and swaps exactly those
// two values.
constexpr TGIS_CSMapinfoSlot ConicSlots[] = {CM, LatO, SP1, SP2, FE, FN};
constexpr TGIS_CSMapinfoSlot AzimuthalSlots[] = {CM, LatO, Ninety};
// Krovak and the centre-and-azimuth Hotine are given by their centre, not by a central meridian and
// an origin latitude; the values stand in those places.
constexpr TGIS_CSMapinfoSlot HotineSlots[] = {LonC, LatC, Az, K, FE, FN};
constexpr TGIS_CSMapinfoSlot TransverseSlots[] = {CM, LatO, K, FE, FN};
constexpr TGIS_CSMapinfoSlot OriginSlots[] = {CM, LatO, FE, FN};
constexpr TGIS_CSMapinfoSlot CentreSlots[] = {LonC, LatC, FE, FN};
constexpr TGIS_CSMapinfoSlot KrovakSlots[] = {LonC, LatC, PSP1, Az, FE, FN};
constexpr TGIS_CSMapinfoSlot ParallelOffsetSlots[] = {CM, SP1, FE, FN};

constexpr TGIS_CSMapinfoLayout Meridian{MeridianSlots};
constexpr TGIS_CSMapinfoLayout MeridianParallel{MeridianParallelSlots};
// Its slots hold neither offsets nor a scale, so the flags fix these on reading.
constexpr TGIS_CSMapinfoLayout RegionalMercator{MeridianParallelSlots, false, true, true};
constexpr TGIS_CSMapinfoLayout Conic{ConicSlots, true};
constexpr TGIS_CSMapinfoLayout Azimuthal{AzimuthalSlots, false, true};
constexpr TGIS_CSMapinfoLayout Hotine{HotineSlots, false, false, false, true};
constexpr TGIS_CSMapinfoLayout Transverse{TransverseSlots};
constexpr TGIS_CSMapinfoLayout Origin{OriginSlots};
constexpr TGIS_CSMapinfoLayout Swiss{CentreSlots, false, false, true};
constexpr TGIS_CSMapinfoLayout Krovak{KrovakSlots};
constexpr TGIS_CSMapinfoLayout ParallelOffset{ParallelOffsetSlots};

// By projection number, 0 to 34.
constexpr std::array<const TGIS_CSMapinfoLayout *, 35> Layouts = {
    nullptr,      nullptr,     &MeridianParallel, &Conic,          &Azimuthal,   // 0 to 4
    &Azimuthal,   &Conic,      &Hotine,           &Transverse,     &Conic,       // 5 to 9
    &Meridian,    &Meridian,   &Meridian,         &Meridian,       &Meridian,    // 10 to 14
    &Meridian,    &Meridian,   &Meridian,         &Origin,         &Conic,       // 15 to 19
    &Transverse,  &Transverse, &Transverse,       &Transverse,     &Transverse,  // 20 to 24
    &Swiss,       &RegionalMercator, &Origin,     &Azimuthal,      &Azimuthal,   // 25 to 29
    &Origin,      &Transverse, &Krovak,           &ParallelOffset, &Transverse,  // 30 to 34
};

} // namespace

int32_t GisCSMapinfoBaseNumber(int32_t _number)
{
  // Steps run from the largest down and only one is taken: 3008 gives 8, whereas trying 1000 first
  // would give 2008. A negative number comes back unchanged.
  for (const int32_t step : {3000, 2000, 1000})
    if (_number >= step)
      return _number - step;
  return _number;
}

const TGIS_CSMapinfoLayout *GisCSMapinfoLayout(int32_t _number)
{
  const int32_t number = GisCSMapinfoBaseNumber(_number);
  // 1000 reduces to 0 and finds a null entry; 2999 reduces to 999 and is stopped here.
  if (number < 0 || number >= int32_t(Layouts.size()))
    return nullptr;
  return Layouts[std::size_t(number)];
}
