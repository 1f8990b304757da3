/*
 * Builds the localized drawing-failure text from the layer's name and the caught exception's
 * message, keeping both as separate fields.
 */
#include "gis/viewer/GisPaintException.h"

#include "gis/core/GisResource.h"
#include "platform/rtl/Format.h"

EGIS_PaintException::EGIS_PaintException(const QString &_layer, const Exception &_exception)
    : EGIS_Exception(Format(GisLocalizedText(GIS_RS_ERR_PAINT_EXCEPTION), {_layer, _exception.Message()}),
                     _layer, 0),
      Layer(_layer), ExceptionMessage(_exception.Message())
{
}
