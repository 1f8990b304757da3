#pragma once

#include <cstdint>

class TGIS_LayerAbstract;

// The number the legend knows a layer object by, counting up from 1 as layers are first seen;
// it weighs the layer in the legend's change sums and marks the rows made for it.
//
// The numbers belong to addresses: a layer made later at the address of a freed one keeps the
// freed one's number, so only the other parts of the sums (position, style counter, active
// state) and the caption and coordinate-system checks tell the two apart.
uint64_t LegendLayerSerial(const TGIS_LayerAbstract *ALayer);
