/*
 * Builds the exceptions for failures reported by a driver, masking the driver's text here so that
 * callers pass it on raw.
 */
#include "gis/sources/sql/GisDbDriverErrors.h"

#include "gis/core/GisResource.h"
#include "platform/security/SecretMasking.h"

EGIS_Exception GisDbServerError(const QString &_text)
{
  return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), MaskSecrets(_text), 0);
}

EGIS_Exception GisDbConnectError(const QString &_text)
{
  return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR), MaskSecrets(_text), 0);
}
