#pragma once

// Local files read into a stream as a fetch answers, for the texts the user gives (a layer's path,
// a connector's tile template), which may name a file instead of an address. Addresses a server
// announces never come here: they go to GisHttpFetch, which takes only http and https.

#include "gis/core/GisHttpFetch.h"

// Copies the file whole into _stream (a new memory stream when nil, then the response's
// OwnedStream) at its position, leaving the position at the end: Status 200 with a Content-Type
// from the extension (".gif", ".png", ".jpg", ".htm" and ".html", else "text/plain") and the
// stream's size as ContentLength; 404 when the file does not exist; 1 when it cannot be read or
// is larger than _max_size (ErrorText says why). An empty path gives Status 0 and no stream.
// Never raises.
TGIS_HttpResponse GisFileFetch(const QString &_path, TStream *_stream, int64_t _max_size = GIS_HTTP_MAX_BODY);

// A text the user gave: a local file (GisFileFetch) when it holds no "://" or is a "file://"
// address, else an address (GisHttpFetch, with the same arguments).
TGIS_HttpResponse GisFetchGivenAddress(const QString &_text, TStream *_stream, bool _cache, const TGIS_BusyEvent &_busy,
                                       int32_t _timeout, const QString &_agent, const QString &_user,
                                       const QString &_password, int64_t _max_size = GIS_HTTP_MAX_BODY);
