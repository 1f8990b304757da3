#pragma once

#include <QStringList>

class TGIS_LayerAbstract;

// The altitude zones of a grid raster as the legend reads them: each zone line is a list of
// comma-separated values (lowest value, highest value, colour, legend text).

// The zone line's values; a malformed line gives none.
QStringList LegendGridZoneTokens(const QString &ALine);
// The zone line carries a legend text (more than three values): it gets a legend row.
bool LegendGridZoneHasText(const QString &ALine);
// The zone lines of a pixel layer that shows as a grid with a visible section; none otherwise.
QStringList LegendGridZoneLines(TGIS_LayerAbstract &ALayer);
