#pragma once

#include "gis/core/GisException.h"

// The failure of one layer's drawing. The viewer hands it to OnPaintException instead of
// raising it, so that one broken layer does not stop the others from being drawn.
class EGIS_PaintException : public EGIS_Exception
{
public:
  EGIS_PaintException(const QString &_layer, const Exception &_exception);

  QString Layer;
  QString ExceptionMessage;
};
