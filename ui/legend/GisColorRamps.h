#pragma once

#include "gis/raster/GisLayerPixel.h"

#include <QByteArray>
#include <QImage>

#include <vector>

// The named colour ramps of the grid wizard: read from the XML resource "COLORRAMPS" (root
// ColorRamps, one ColorRamp a ramp with its name, one step a stop with offset in percent and rgb as
// a decimal colour value, red in the low byte), and their one-pixel-high previews.

// The resource's text (":/XML/COLORRAMPS"); empty when it is missing.
QByteArray GisColorRampsResource();
// The ramps of the document in document order. A failure while reading is swallowed and leaves the
// ramps read so far; a ramp cut off before its steps comes back without steps.
std::vector<TGIS_GradientMap> GisReadColorRamps(const QByteArray &_xml);
// The ramp drawn along a row of _width pixels: each pair of consecutive steps fills the pixels from
// round(width x offset / 100) of the first to that of the second (exclusive, ties to even), each
// channel moving from the first colour by ceil(k x difference / span) and clamped to 0..255; a black
// result is drawn as $010101. Pixels no pair reaches stay transparent.
QImage GisColorRampPreview(const TGIS_GradientMap &_ramp, int _width);
