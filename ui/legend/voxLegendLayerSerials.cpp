/*
 * Numbers layers through one map shared by all callers; null gets 0, which no layer is given.
 */
#include "ui/legend/voxLegendLayerSerials.h"

#include <unordered_map>

uint64_t LegendLayerSerial(const TGIS_LayerAbstract *ALayer)
{
  if (!ALayer)
    return 0;
  // User-interface thread only, as the legends are.
  static std::unordered_map<const TGIS_LayerAbstract *, uint64_t> serials;
  static uint64_t last = 0;
  // An address already known keeps its entry, so last advances only when its next number was used.
  const auto [entry, added] = serials.try_emplace(ALayer, last + 1);
  if (added)
    ++last;
  return entry->second;
}
