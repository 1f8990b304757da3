#pragma once

#include "gis/core/GisPointsAndExtents.h"

#include <QString>
#include <QStringList>

#include <functional>

class TGIS_Object;

// Asks for the value of a <#name#> token of a service address's credentials (the viewer's
// password event); the sender is the layer.
using TGIS_WmsPasswordEvent = std::function<QString(TGIS_Object *_sender, const QString &_token)>;

// The texts of WMS requests: how a request joins a service address, how names and values are
// written into a query, and whose credentials an address may receive. Nothing here fetches.

// The request joined to the service address _base (nothing for an empty base). When both the
// request and the base's query hold parameters, the base loses those the request sets again (names
// compared without regard to case), and both are rebuilt from their non-empty parameters. Trailing
// "?" and then "&" characters leave the base; the request follows after "&" when the base holds
// "?" after its first character, else after "?".
QString GisWmsBuildRequestUrl(const QString &_request, const QString &_base);

// A value for a query: each UTF-8 byte that is a letter, a digit, "-", ".", "_" or "~" is kept,
// and with _keep_path_chars "/" and ":" too ("EPSG:4326", "image/png"); any other byte is written
// as "%" and two lowercase hexadecimal digits ("Roads & Rivers" gives "Roads%20%26%20Rivers").
QString GisWmsEncodeValue(const QString &_value, bool _keep_path_chars);

// Layer names for LAYERS and QUERY_LAYERS: each name encoded (GisWmsEncodeValue without the path
// characters), joined by ",".
QString GisWmsEncodeLayerList(const QStringList &_names);

// The BBOX value: XMin,YMin,XMax,YMax in the shortest form with ".", or YMin,XMin,YMax,XMax when
// _swap_axes.
QString GisWmsBoxText(const TGIS_Extent &_extent, bool _swap_axes);

// Whether the coordinate order of _code is latitude first in this request: _inverse_xy forces it;
// otherwise with the 1.3 parameter name ("CRS") and an "EPSG:" code (any case) of a system the
// EPSG registry orders north first (EPSG:4326, 4269, 4674, ... but not CRS:84 or EPSG:3857).
bool GisWmsSwapsAxes(bool _inverse_xy, const QString &_srs_name, const QString &_code);

// The EPSG geographic system of a WMS code of the "CRS" namespace, whose axes are longitude first:
// CRS:84 is WGS 84 (4326), CRS:83 NAD83 (4269), CRS:27 NAD27 (4267); 0 for any other code.
int32_t GisWmsCrsNamespaceEpsg(const QString &_code);

// Whether two addresses share their origin: scheme, host and port (the scheme's default port when
// none is written), compared without regard to case. Credentials given for a service go only to
// addresses of its own origin.
bool GisWmsSameOrigin(const QString &_a, const QString &_b);

// A user name or password of a service address with its <#name#> tokens replaced by what _event
// gives for them (sender _sender); without an event, by the token's name.
QString GisWmsExpandCredential(const QString &_text, const TGIS_WmsPasswordEvent &_event, TGIS_Object *_sender);
