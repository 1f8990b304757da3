#pragma once

#include "platform/rtl/StringList.h"

#include <QString>

// Request addresses taken apart and built, image kinds of content types and the HTTP user agent.
// None of these touches the network.

// The characters after the first "//" up to, not including, the next "/", "?" or "&" (or to the
// end); the empty text without "//". The URL is first resolved through the thread's alias list.
QString GisUrlServer(const QString &url);
// The URL up to and including its first "?"; the whole URL when it has none.
QString GisUrlBase(const QString &url);
// The part after the first "?" (at most 16,384 characters); empty without "?".
QString GisUrlQuery(const QString &url);
// The query's parameters split at "&": empty ones vanish, each is trimmed and loses enclosing
// quotes.
TStringList GisUrlParams(const QString &url);
// The decoded value of the first parameter name=value (names compared without regard to case);
// empty when absent. A bad escape in the value raises as GisUrlDecode does.
QString GisUrlParamValue(const QString &url, const QString &name);
// GisUrlBase of the URL followed by its parameters joined by "&", without the first one of that
// name.
QString GisUrlRemoveParam(const QString &url, const QString &name);
// The URL with the parameter appended after "?" (the URL has no "?", or only as its first
// character), directly (the URL ends with "?") or after "&"; the URL unchanged for an empty
// parameter.
QString GisUrlAddParam(const QString &url, const QString &parameter);
// Each "%" with two hexadecimal digits becomes the character of that code (one UTF-16 unit, no
// UTF-8 decoding), each "+" a blank. A "%" without two hexadecimal digits raises EConvertError.
QString GisUrlDecode(const QString &text);
// The first "?" or "&" becomes "?", every later one "&".
QString GisUrlFixSeparators(const QString &url);

// The image kind of a content type (a prefix, compared without regard to case): 1 GIF, 2 JPEG,
// 3 PNG, 4 the 24-bit PNG variant ("image/png; mode=24bit") as a format to request, 0 anything
// else. For a response (forResponse) the 24-bit variant is plain PNG, 3.
int GisImageKindFromMime(const QString &contentType, bool forResponse);

// "Mozilla/4.0+(<system>+<major>.<minor>;+<platform>;+<product>)": the operating system's name
// and version as uname reports them ("_" shown as "+"), the platform token ("Win64;+x64" when
// PROCESSOR_ARCHITECTURE is AMD64, else "WOW64" when PROCESSOR_ARCHITEW6432 is AMD64, else
// empty) and the product token, "zaz" when it is empty.
QString GisHttpUserAgent(const QString &product);
