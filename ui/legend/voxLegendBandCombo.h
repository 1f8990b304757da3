#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QComboBox;

// The band combos of the Pixel and Grid pages: "off", "default", then "1" to the band count, so that
// item index = band + 1 (band -1 is off, 0 the default, n band n).

// The most bands a combo lists: a raster that claims more shows the first ones.
inline constexpr int32_t LegendBandComboLimit = 1024;

// Refills the combo for a raster of _bandsCount bands (none listed for 0 or fewer).
void FillLegendBandCombo(QComboBox &_combo, int32_t _bandsCount);
// Selects the band's item; a band the combo does not list leaves no item selected.
void ShowLegendBand(QComboBox &_combo, int32_t _band);
// The chosen band; nothing while no item is selected.
std::optional<int32_t> LegendBandOf(const QComboBox &_combo);
