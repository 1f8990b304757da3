#pragma once

#include "gis/core/GisPointsAndExtents.h"

#include <QString>

#include <cstdint>

class TGIS_LayerVector;

// The code page number of UTF-8.
constexpr std::int32_t GisUtf8CodePage = 65001;

// Widens the text fields of an export's table, which holds its texts in UTF-8, so that each holds
// the UTF-8 bytes of the longest value the export writes into it: a field's width counts bytes, and
// a text that filled its field in a single-byte code page takes more of them in UTF-8. A field is
// never narrowed, nor widened past the limit; a value that still does not fit is told in the log
// once per field, with the table's file. The values are read from the source's shapes the export's
// search finds (the extent and scope given); the target's fields are the source's, by name.
void GisWidenTextFieldsForUtf8(TGIS_LayerVector &ATarget, TGIS_LayerVector &ASource, const TGIS_Extent &ASearch,
                               const QString &AScope);
