/*
 * Fills a band combo and translates between its item index and the band number, which differ by
 * one.
 */
#include "ui/legend/voxLegendBandCombo.h"

#include "gis/core/GisResource.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

void FillLegendBandCombo(QComboBox &_combo, int32_t _bandsCount)
{
  QStringList items{GisLocalizedText(GIS_RS_LEGEND_PRM_OFF), GisLocalizedText(GIS_RS_LEGEND_PRM_DEFAULT)};
  const int32_t listed = std::clamp(_bandsCount, 0, LegendBandComboLimit);
  for (int32_t band = 1; band <= listed; ++band)
    items << QString::number(band);
  // Keeps the clearing and refilling from reaching the combo's listeners as a choice of band.
  const QSignalBlocker blocker(_combo);
  _combo.clear();
  _combo.addItems(items);
}

void ShowLegendBand(QComboBox &_combo, int32_t _band)
{
  // Widened first, so that the largest band can't overflow when 1 is added.
  const int64_t index = int64_t(_band) + 1;
  _combo.setCurrentIndex(index >= 0 && index < _combo.count() ? int(index) : -1);
}

std::optional<int32_t> LegendBandOf(const QComboBox &_combo)
{
  if (_combo.currentIndex() < 0)
    return std::nullopt;
  return int32_t(_combo.currentIndex() - 1);
}
