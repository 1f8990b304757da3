/*
 * Looks codes up in a compile-time table, whose ascending order the build checks because binary
 * search relies on it.
 */
#include "gis/cs/GisCsAxisOrder.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::int32_t NorthFirstCodes[] = {
#include "gis/cs/GisCsAxisOrderData.inc"
};

static_assert(std::ranges::is_sorted(NorthFirstCodes), "the table is searched by halves");

} // namespace

bool GisCsEpsgIsNorthFirst(std::int32_t _epsg) { return std::ranges::binary_search(NorthFirstCodes, _epsg); }
