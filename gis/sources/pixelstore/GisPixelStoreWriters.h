#pragma once

#include "gis/core/GisTypes.h"

#include <QString>

#include <cstdint>
#include <memory>

class TGIS_CSCoordinateSystem;
class TGIS_FilePixelStoreAbstract2;

// The pixel stores as targets of the viewer's export: the store kinds are asked in turn whether
// they recognise the path (a ".dudiz" connector, as a file or as text), and the first that does
// writes a new store there (replacing one of the same name). Nil when none does. The export paints
// 512 x 512 tiles into it and finishes it with FinalizeWrite, which builds the level pyramid.
std::unique_ptr<TGIS_FilePixelStoreAbstract2> GisCreatePixelStoreWriter(const QString &_path,
                                                                       const TGIS_Extent &_extent, int32_t _width,
                                                                       int32_t _height, int32_t _compression,
                                                                       int32_t _subformat, int32_t _dpi,
                                                                       TGIS_CSCoordinateSystem *_cs);
// Whether a store kind recognises the path as a target.
bool GisIsPixelStoreTarget(const QString &_path);
