/*
 * Turns a code, a reference or a WKT text into a coordinate system from the projected or
 * geographic catalogue, with the authority text that goes with it. Resolve picks the form by its
 * prefix, then tries the catalogue names and last the WKT parser. URNs and fetched bodies lead
 * back into Resolve one level deeper, and the depth limits which forms are still accepted there.
 * Whatever cannot be resolved ends as the unknown system with an empty authority, so callers get
 * an object and not null.
 */
#include "gis/cs/GisCsFactory.h"

#include "gis/core/GisAngles.h"
#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/cs/GisCsWktParser.h"
#include "gis/core/GisHttpFetch.h"
#include "gis/core/GisLogging.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include <cmath>

namespace {

constexpr int32_t WGS84Geogcs = 4326;
constexpr int32_t Metre = 9001;

// Files and fetched bodies larger than this are not read: no coordinate-system text comes near it.
constexpr int64_t MaxTextSize = 1024 * 1024;

// A code is read from at most this many characters.
constexpr qsizetype CodeDigits = 8;

// Only the caller's own text may be an address; names in URNs are read one level deeper, and a
// URN is read at the first two levels.
constexpr int MaxUrnDepth = 1;

const QString EpsgPrefix = QStringLiteral("EPSG:");
const QString EpsgaPrefix = QStringLiteral("EPSGA:");
const QString AutoPrefix = QStringLiteral("AUTO:");
const QString HttpPrefix = QStringLiteral("HTTP://");
const QString UrnPrefixes[] = {QStringLiteral("URN:OGC:DEF:CRS:"), QStringLiteral("URN:X-OGC:DEF:CRS:"),
                               QStringLiteral("URN:OPENGIS:DEF:CRS:")};

// The projections of the web map services' AUTO references.
struct TAutoProjection
{
  int32_t Id;
  int32_t Method;
  bool CentreOnUtmZone;  // the central meridian of the UTM zone of the longitude, not the longitude
  bool TransverseOrigin;  // UTM's scale and false origin, the false northing by hemisphere
  bool OriginAtLatitude;  // the latitude of origin is the given latitude
};

constexpr TAutoProjection AutoProjections[] = {
    {42001, 9807, true, true, false},     // Transverse_Mercator, UTM zone
    {42002, 9807, false, true, false},    // Transverse_Mercator
    {42003, 810058, false, false, true},  // Orthographic
    {42004, 9823, false, false, true},    // Plate_Carree
    {42005, 810040, false, false, false}, // Mollweide
};
constexpr int32_t AutoMollweide = 42005;

// Null for an id outside the table. That includes 0, which ResolveAuto passes on when the number
// of values fits none of its forms.
const TAutoProjection *AutoProjection(int32_t _id)
{
  for (const TAutoProjection &entry : AutoProjections)
    if (entry.Id == _id)
      return &entry;
  return nullptr;
}

TGIS_CSCoordinateSystem *Unknown()
{
  return GisCSUnknownCoordinateSystemInstance();
}

// The authority text of a code: EPSG codes, automatic ones, nothing for no code.
QString CodeAuthority(int32_t _code)
{
  if (_code <= 0)
    return QString();
  if (_code >= GIS_CS_AUTO_EPSG_BASE)
    return QStringLiteral("TMP:") + QString::number(_code);
  return EpsgPrefix + QString::number(_code);
}

// The code written at the start of the text, from at most CodeDigits characters; EConvertError
// when they are no integer.
int32_t CodeAt(const QString &_text)
{
  return StrToInt(_text.left(CodeDigits));
}

// The system of an EPSG code asked for, with the authority of the code asked (an alias stays the
// alias), none for the unknown system.
void ResolveCode(int32_t _code, TGIS_CSCoordinateSystem *&_cs, QString &_authority)
{
  // ByEPSG answers a code it cannot find with the unknown system and not with null. Resolve
  // therefore treats such a reference as answered and does not go on to search for it as a name.
  _cs = TGIS_CSFactory::ByEPSG(_code);
  _authority = _cs->EPSG() != 0 ? CodeAuthority(_code) : QString();
}

// Text of a file or a body: a byte-order mark selects UTF-8 or UTF-16, else the ANSI code page.
QString DecodeText(const QByteArray &_bytes)
{
  static const QByteArray utf8("\xEF\xBB\xBF", 3);
  static const QByteArray utf16le("\xFF\xFE", 2);
  static const QByteArray utf16be("\xFE\xFF", 2);
  if (_bytes.startsWith(utf8))
    return QStringDecoder(QStringConverter::Utf8).decode(QByteArrayView(_bytes).sliced(3));
  if (_bytes.startsWith(utf16le))
    return QStringDecoder(QStringConverter::Utf16LE).decode(QByteArrayView(_bytes).sliced(2));
  if (_bytes.startsWith(utf16be))
    return QStringDecoder(QStringConverter::Utf16BE).decode(QByteArrayView(_bytes).sliced(2));
  return GisCodePageToWide(_bytes, 0);
}

// The lines of a text joined with CR LF.
QString JoinLines(const QString &_text)
{
  // The pair CR LF stands first in the pattern so that it counts as one line end; matched singly,
  // it would leave an empty line between the two characters.
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
  return _text.split(lineEnd).join(QStringLiteral("\r\n"));
}

// Runs one form of reference; a failure leaves the results as they were.
template <class Form>
void Guarded(TGIS_CSCoordinateSystem *&_cs, QString &_authority, Form _form)
{
  // The form works on local variables, so one that throws halfway cannot leave a system without
  // its authority. After a failure such as "EPSG:abc" the system is still null, and Resolve goes
  // on with the name search.
  TGIS_CSCoordinateSystem *cs = nullptr;
  QString authority;
  try {
    _form(cs, authority);
  } catch (...) {
    return;
  }
  _cs = cs;
  _authority = authority;
}

} // namespace

// Code 0 marks the unknown system and needs no lookup. The projected catalogue is asked first, so
// it would win if both held a code.
TGIS_CSCoordinateSystem *TGIS_CSFactory::ByEPSG(int32_t _epsg)
{
  if (_epsg == 0)
    return Unknown();
  if (TGIS_CSCoordinateSystem *cs = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(_epsg))
    return cs;
  if (TGIS_CSCoordinateSystem *cs = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_epsg))
    return cs;
  return Unknown();
}

TGIS_CSCoordinateSystem *TGIS_CSFactory::ByWKT(const QString &_wkt)
{
  TGIS_CSCoordinateSystem *cs = nullptr;
  QString authority;
  Resolve(_wkt, 0, cs, authority);
  return cs;
}

// Runs the same full resolution as ByWKT and drops the system. For an HTTP address this means a
// fetch of its own, and an AUTO reference goes through the projected catalogue's Prepare here too.
QString TGIS_CSFactory::Authority(const QString &_wkt)
{
  TGIS_CSCoordinateSystem *cs = nullptr;
  QString authority;
  Resolve(_wkt, 0, cs, authority);
  return authority;
}

TGIS_CSCoordinateSystem *TGIS_CSFactory::ByWKTFile(const QString &_path)
{
  // A missing or oversized file gives the unknown system, while one that exists but cannot be
  // opened or read throws.
  if (!GisFileExists(_path))
    return Unknown();
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), Exception(file.errorString()), _path,
                         int32_t(file.error()));
  if (file.size() > MaxTextSize)
    return Unknown();
  // One byte more than the limit is requested, so that content longer than size() reported is
  // noticed below and not parsed as a truncated text.
  const QByteArray bytes = file.read(MaxTextSize + 1);
  if (file.error() != QFileDevice::NoError)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), Exception(file.errorString()), _path,
                         int32_t(file.error()));
  if (bytes.size() > MaxTextSize)
    return Unknown();
  TGIS_CSCoordinateSystem *cs = nullptr;
  QString authority;
  QStringList unknown;
  QString refusal;
  // Depth 0 treats the content like text passed by the caller, so the file may hold any form of
  // reference, for example just "EPSG:4326".
  Resolve(JoinLines(DecodeText(bytes)), 0, cs, authority, &unknown, &refusal);
  // The parser's findings arrive only when it ran on the file's own text. An empty file, or one
  // with a numeric code that no catalogue holds, ends as the unknown system without a warning.
  // Unknown names take precedence over a refusal.
  if (cs->EPSG() == 0 && !unknown.isEmpty())
    qCWarning(GisLog).noquote() << QStringLiteral("Coordinate system of \"%1\" not read: unknown %2")
                                       .arg(_path, unknown.join(QStringLiteral(", ")));
  else if (cs->EPSG() == 0 && !refusal.isEmpty())
    qCWarning(GisLog).noquote() << QStringLiteral("Coordinate system of \"%1\" not read: %2 (error %3)")
                                       .arg(_path, refusal)
                                       .arg(GIS_CS_PROJ_ERROR_PARAMETERS);
  return cs;
}

// On return _cs is set, to the unknown system at worst, and exceptions do not leave the method.
// The two optional outputs are written only if the parser runs at this level; nested calls do not
// pass them on.
void TGIS_CSFactory::Resolve(const QString &_wkt, int _depth, TGIS_CSCoordinateSystem *&_cs, QString &_authority,
                             QStringList *_unknown_names, QString *_refusal)
{
  _cs = nullptr;
  _authority.clear();
  try {
    const QString text = Trim(_wkt);
    // Prefixes are compared in upper case and so match in any case. The address and the WKT are
    // taken from the text as written, while AUTO and URN references are passed on in upper case.
    const QString upper = UpperCase(text);
    if (upper.startsWith(EpsgPrefix)) {
      Guarded(_cs, _authority, [&](TGIS_CSCoordinateSystem *&cs, QString &authority) {
        ResolveCode(CodeAt(text.mid(EpsgPrefix.size())), cs, authority);
      });
    } else if (upper.startsWith(EpsgaPrefix)) {
      Guarded(_cs, _authority, [&](TGIS_CSCoordinateSystem *&cs, QString &authority) {
        ResolveCode(CodeAt(text.mid(EpsgaPrefix.size())), cs, authority);
      });
    } else if (upper.startsWith(AutoPrefix)) {
      Guarded(_cs, _authority,
              [&](TGIS_CSCoordinateSystem *&cs, QString &authority) { ResolveAuto(upper, cs, authority); });
    } else if (_depth <= MaxUrnDepth && std::any_of(std::begin(UrnPrefixes), std::end(UrnPrefixes), [&](const QString &p) {
                 return upper.startsWith(p);
               })) {
      // A URN in the caller's text is read at depth 0 and a URN inside it at depth 1. One nested
      // further would be at depth 2 and is no longer taken as a URN, which bounds the recursion.
      Guarded(_cs, _authority,
              [&](TGIS_CSCoordinateSystem *&cs, QString &authority) { ResolveUrn(upper, _depth, cs, authority); });
    } else if (_depth == 0 && upper.startsWith(HttpPrefix)) {
      // A fetched body is resolved at depth 1, so an address inside it is not followed and one
      // call makes at most one fetch.
      Guarded(_cs, _authority,
              [&](TGIS_CSCoordinateSystem *&cs, QString &authority) { ResolveUrl(text, _depth, cs, authority); });
    }

    if (!_cs && !text.isEmpty()) {
      // Reached when no prefix matched, or when the matching form threw or set nothing. Whole
      // names are tried in both catalogues before the text is parsed.
      TGIS_CSCoordinateSystem *found = GisCSProjectedCoordinateSystemListInstance()->ByWKT(text);
      if (!found)
        found = GisCSGeographicCoordinateSystemListInstance()->ByWKT(text);
      if (!found) {
        T_Parser parser;
        parser.Parse(text);
        if (_unknown_names)
          *_unknown_names = parser.UnknownNames;
        if (_refusal)
          *_refusal = parser.Refusal;
        // Once ProjcsRead is set, the geographic code is not taken in place of a projected one
        // that is absent, because projected coordinates would then be read as angles.
        if (parser.Projcs.EPSG > 0)
          found = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(parser.Projcs.EPSG);
        else if (!parser.ProjcsRead && parser.Geogcs.EPSG > 0)
          found = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(parser.Geogcs.EPSG);
      }
      if (found) {
        _cs = found;
        _authority = CodeAuthority(found->EPSG());
      }
    }
  } catch (...) {
    _cs = nullptr;
  }
  // All paths meet here, so the unknown system is returned with an empty authority even if a form
  // had already set one.
  if (!_cs || _cs->EPSG() == 0) {
    _cs = Unknown();
    _authority.clear();
  }
}

// Accepts "AUTO:id,unit,lon,lat", "AUTO:id,lon,lat" with metres, and for 42005
// "AUTO:42005,unit,lon" or "AUTO:42005,lon". The text must start with the prefix, which is cut off
// by length only. A return before Prepare leaves _cs as it was, and a value that is no number
// throws up to Guarded.
void TGIS_CSFactory::ResolveAuto(const QString &_text, TGIS_CSCoordinateSystem *&_cs, QString &_authority)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(_text.mid(AutoPrefix.size()), QLatin1Char(','));
  const TStringList &values = tokenizer.Result();
  const auto integer = [&](int _index) { return StrToInt(Trim(values[_index])); };
  const auto number = [&](int _index) { return GisStrToFloatAnySep(values[_index]); };

  int32_t id = 0;
  int32_t unitCode = Metre;
  double lon = 0;
  double lat = 0;
  const int count = values.Count();
  if (count == 4) {
    id = integer(0);
    unitCode = integer(1);
    lon = number(2);
    lat = number(3);
  } else if (count == 3) {
    id = integer(0);
    // With three values the second is a unit for 42005, which needs no latitude, and a longitude
    // for the other ids.
    if (id == AutoMollweide) {
      unitCode = integer(1);
      lon = number(2);
    } else {
      lon = number(1);
      lat = number(2);
    }
  } else if (count == 2) {
    id = integer(0);
    if (id != AutoMollweide)
      return;
    lon = number(1);
  }

  const TAutoProjection *entry = AutoProjection(id);
  if (!entry)
    return;
  const TGIS_CSProjAbstract *projection = GisCSProjListInstance()->ByEPSG(entry->Method);
  const TGIS_CSUnits *unit = GisCSUnitsListInstance()->ByEPSG(unitCode);
  const TGIS_CSGeographicCoordinateSystem *wgs84 = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(WGS84Geogcs);
  // Entries of three other catalogues are needed, and if one is absent the reference stays
  // unresolved.
  if (!projection || !unit || !wgs84)
    return;

  TGIS_CSProjParameters parameters = TGIS_CSProjectedCoordinateSystemList::DefaultParams(entry->Method);
  // Zones are 6 degrees wide, counted from -180, with the meridian in the middle. Longitude 10
  // gives floor(190 / 6) = 31, then 31 * 6 + 6 - 183 = 9; longitude 12 lies on a zone's western
  // edge and belongs to that zone, with meridian 15.
  const double centre = entry->CentreOnUtmZone ? std::floor((lon + 180) / 6) * 6 + 6 - 183 : lon;
  parameters.CentralMeridian = centre * DegToRad;
  if (entry->TransverseOrigin) {
    parameters.LatitudeOfOrigin = 0;
    parameters.ScaleFactor = 0.9996;
    parameters.FalseEasting = 500000;
    // The latitude serves only to choose the hemisphere here, with the equator counted as north.
    // The southern offset of 10000000 m keeps northings positive.
    parameters.FalseNorthing = lat >= 0 ? 0 : 10000000;
  } else {
    parameters.FalseEasting = 0;
    parameters.FalseNorthing = 0;
    // For an id without this flag the latitude of origin stays as DefaultParams set it.
    if (entry->OriginAtLatitude)
      parameters.LatitudeOfOrigin = lat * DegToRad;
  }

  // The name holds neither longitude nor latitude, so references that differ only in these share
  // it; the parameters passed with it carry the difference.
  const QString name = Format(QStringLiteral("AUTO_%s_%s"), {projection->WKT(), wgs84->WKT()});
  _cs = GisCSProjectedCoordinateSystemListInstance()->Prepare(-1, name, WGS84Geogcs, unit->EPSG(), entry->Method,
                                                              parameters);
  // The authority is the whole reference and not a code, since the id alone would lose the unit
  // and the position.
  if (_cs->EPSG() > 0)
    _authority = _text;
}

// For "URN:OGC:DEF:CRS:EPSG:6.9:4326" the rest is "EPSG:6.9:4326", the authority "EPSG" and the
// code "4326". An empty version, as in "EPSG::4326", gives the same code. The text must be in
// upper case already, as the prefixes are.
void TGIS_CSFactory::ResolveUrn(const QString &_text, int _depth, TGIS_CSCoordinateSystem *&_cs, QString &_authority)
{
  QString rest;
  for (const QString &prefix : UrnPrefixes)
    if (_text.startsWith(prefix))
      rest = _text.mid(prefix.size());

  // authority ":" version ":" code; without a second ":" the version is the code.
  const qsizetype afterAuthority = rest.indexOf(QLatin1Char(':'));
  const QString authority = afterAuthority < 0 ? rest : rest.left(afterAuthority);
  const QString versionAndCode = afterAuthority < 0 ? QString() : rest.mid(afterAuthority + 1);
  const qsizetype afterVersion = versionAndCode.indexOf(QLatin1Char(':'));
  const QString code = afterVersion < 0 ? versionAndCode : versionAndCode.mid(afterVersion + 1);

  if (authority.startsWith(QLatin1String("EPSG"))) {
    // With no code in the URN the text is empty, and the conversion throws up to Guarded.
    ResolveCode(CodeAt(code), _cs, _authority);
    return;
  }
  if (!authority.startsWith(QLatin1String("OGC")))
    return;
  QString named;
  // The OGC code is resolved as a text of its own, one level deeper. If that succeeds, its
  // authority is dropped for "OGC:" and the code, so the result keeps the form in which it was
  // asked for.
  Resolve(code, _depth + 1, _cs, named);
  if (_cs->EPSG() > 0) {
    _authority = QStringLiteral("OGC:") + code;
    return;
  }
  // OGC writes the id straight after the word and separates values with colons.
  // "AUTO42001:-100:45" becomes "AUTO:42001,-100,45", which gives the UTM meridian -99.
  if (code.startsWith(QLatin1String("AUTO"))) {
    QString values = code.mid(4);
    ResolveAuto(AutoPrefix + values.replace(QLatin1Char(':'), QLatin1Char(',')), _cs, _authority);
  }
}

void TGIS_CSFactory::ResolveUrl(const QString &_url, int _depth, TGIS_CSCoordinateSystem *&_cs, QString &_authority)
{
  const TGIS_HttpResponse response =
      GisHttpFetch(_url, nullptr, true, TGIS_BusyEvent(), 0, QString(), QString(), QString(), MaxTextSize);
  // Any other status leaves _cs null, and Resolve then tries the address itself as a name and as
  // WKT.
  if (response.Status != 200 || !response.Stream)
    return;
  QByteArray body(qsizetype(response.Stream->Size()), Qt::Uninitialized);
  // Reading has to begin at the first byte wherever the fetch left the position, because the
  // buffer is sized for the whole stream.
  response.Stream->SetPosition(0);
  response.Stream->ReadBuffer(body.data(), body.size());
  // The body may be a code, an AUTO reference, a URN, a name or WKT. If it resolves to nothing,
  // the unknown system is the answer and the address is not searched further.
  Resolve(DecodeText(body), _depth + 1, _cs, _authority);
}
