#pragma once

#include "gis/core/GisEvents.h"
#include "platform/rtl/Stream.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TGIS_Object;

// The stages of a fetch: position 0 when the request is ready, 1 before it is sent and again while
// connecting and waiting for the answer, 2 before every block of the body and while the body is
// slow to come (setting _abort ends the fetch, keeping the status and the part read), 3 when the
// body is complete. _end is 3 (TGIS_BusyEvent, GisEvents.h). The event is asked at least about
// once a second while nothing arrives, so an abort ends a stalled connection within about a
// second; an abort before the body gives Status 0.

// The outcome of a fetch. Status: 0 nothing fetched (empty address, or stopped before sending), 1
// failure (no connection, no Content-Type, a body over the size limit, an address that is neither
// http nor https, a certificate that does not verify, a local file that cannot be read), 2
// time-out, 3 a body shorter than its Content-Length, 401 also when the server demands a client
// certificate, 404 a local file that does not exist, otherwise the server's status code (whose
// body is kept, also for errors).
struct TGIS_HttpResponse
{
  int32_t Status = 0;
  int32_t ContentLength = 0;  // the Content-Length header, 0 without one; for a file its size
  QString ContentType;
  // Why a fetch failed (Status 1, 2, 3 or a refused client certificate), for messages: libcurl's
  // text or our own; passwords of addresses in it are masked. Empty when the server answered.
  QString ErrorText;
  TStream *Stream = nullptr;  // the body: the caller's stream, or OwnedStream
  std::unique_ptr<TStream> OwnedStream;  // the stream the fetch made when none was given
};

// Points the response at _stream, or at a memory stream it owns when _stream is null: where every
// fetch, over the web or from a file, puts what it reads.
void GisSetResponseStream(TGIS_HttpResponse &_response, TStream *_stream);

// Bodies are refused beyond this size unless the caller asks for less.
inline constexpr int64_t GIS_HTTP_MAX_BODY = 64 * 1024 * 1024;

// The time-outs a fetch with _timeout 0 uses, in milliseconds: the connection, and the whole
// transfer. Process-wide; they start at 10 and 30 seconds.
void GisHttpSetDefaultTimeouts(int32_t _connect, int32_t _total);
int32_t GisHttpDefaultConnectTimeout();
int32_t GisHttpDefaultTotalTimeout();

// Authorities (PEM certificates) trusted besides the system's store, process-wide; empty by
// default. Verification itself is never relaxed: a private authority is trusted by adding it.
// Connections kept open under the authorities trusted before are closed.
void GisHttpSetExtraAuthorities(const QByteArray &_pem);

// One GET of _url into _stream (a new memory stream when nil, then the response's OwnedStream),
// from the stream's position on; the stream ends at position 0 after a download. Addresses are
// http:// or https:// (TLS certificates verified); redirects are followed at most 3 times and only
// to the scheme of the address. Anything else, a local path included, is refused (Status 1): a
// local file is read by GisFileFetch, and only where the text comes from the user
// (GisFetchGivenAddress), never from a server's answer. _cache is accepted for the
// callers' sake: nothing is cached; only the connection stays open for a later fetch from the same
// server (from any thread), which sees nothing else of this one. _timeout above 0 replaces both
// default time-outs (ms). An empty _agent sends GisHttpUserAgent of the empty product; _user and
// _password, when given, answer the server's challenge (nothing is sent before the server asks),
// and only to the address's own host: over http only with methods that keep the password off the
// wire (Digest, NTLM), over https with Basic too. A body longer than _max_size bytes is refused (Status 1). Never raises.
TGIS_HttpResponse GisHttpFetch(const QString &_url, TStream *_stream, bool _cache, const TGIS_BusyEvent &_busy,
                               int32_t _timeout, const QString &_agent, const QString &_user,
                               const QString &_password, int64_t _max_size = GIS_HTTP_MAX_BODY);
