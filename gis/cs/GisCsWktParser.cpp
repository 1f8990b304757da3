/*
 * Reads the WKT text of a coordinate system into Geogcs and Projcs by recursive descent. Parse
 * clears the results and reads the top-level sections; getToken cuts the text at the shared
 * position iPos, and readSection hands each nested section to the method for its keyword. A
 * section method starts just after its opening bracket and must consume its own closing one, or
 * the enclosing section would end too early. PROJCS and GEOGCS are resolved after their closing
 * bracket, so a truncated one keeps its raw fields unresolved. Text that cannot be read on raises
 * EAbort out of Parse.
 */
#include "gis/cs/GisCsWktParser.h"

#include "gis/core/GisAngles.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsProjectedList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <limits>

namespace {

// Unknown sections nested deeper than this stop the reading.
constexpr int MaxUnknownDepth = 64;

bool IsQuote(QChar _c)
{
  // Typographic quotes count as well as the straight one, and each of the three can close a string
  // that another opened.
  return _c == QLatin1Char('"') || _c == QChar(0x201C) || _c == QChar(0x201D);
}

bool IsNumberStart(QChar _c)
{
  // A decimal point does not start a number, so .5 is taken as a word while 0.5 is a number.
  return _c == QLatin1Char('+') || _c == QLatin1Char('-') || (_c >= QLatin1Char('0') && _c <= QLatin1Char('9'));
}

bool IsNumberChar(QChar _c)
{
  // Signs and exponent letters are accepted at every position; whether the characters form a
  // number is left to the conversion in getToken.
  return IsNumberStart(_c) || _c == QLatin1Char('.') || _c == QLatin1Char('E') || _c == QLatin1Char('e');
}

bool IsLineEnd(QChar _c)
{
  return _c == QLatin1Char('\n') || _c == QLatin1Char('\r');
}

// PARAMETER names and the fields they fill, compared without regard to case and with blanks read as
// underscores: the names of ESRI and GDAL, and the EPSG names that GDAL writes for methods ESRI lacks.
struct TParameterName
{
  const char16_t *Name;
  TGIS_CSProjParameter Parameter;
};

// Names here must be spelled with underscores, because blanks are replaced in the name from the
// text alone. Several names share a field, so when a text gives two of them the later value
// replaces the earlier.
constexpr TParameterName ParameterNames[] = {
    {u"Central_Meridian", gppCentralMeridian},
    {u"Longitude_Of_Origin", gppCentralMeridian},
    {u"Longitude_Of_Natural_Origin", gppCentralMeridian},
    {u"Longitude_Of_False_Origin", gppCentralMeridian},
    {u"Latitude_Of_Origin", gppLatitudeOfOrigin},
    {u"Latitude_Of_Natural_Origin", gppLatitudeOfOrigin},
    {u"Latitude_Of_False_Origin", gppLatitudeOfOrigin},
    {u"False_Easting", gppFalseEasting},
    {u"Easting_At_False_Origin", gppFalseEasting},
    {u"False_Northing", gppFalseNorthing},
    {u"Northing_At_False_Origin", gppFalseNorthing},
    {u"Standard_Parallel_1", gppStandardParallel_1},
    {u"Latitude_Of_Standard_Parallel", gppStandardParallel_1},
    {u"Latitude_Of_1st_Standard_Parallel", gppStandardParallel_1},
    {u"Standard_Parallel_2", gppStandardParallel_2},
    {u"Latitude_Of_2nd_Standard_Parallel", gppStandardParallel_2},
    {u"Pseudo_Standard_Parallel_1", gppPseudoStandardParallel_1},
    {u"Latitude_Of_Pseudo_Standard_Parallel", gppPseudoStandardParallel_1},
    {u"Zone", gppZone},
    {u"Scale_Factor", gppScaleFactor},
    {u"Scale_Factor_At_Natural_Origin", gppScaleFactor},
    {u"Scale_Factor_On_Pseudo_Standard_Parallel", gppScaleFactor},
    {u"Scale_Factor_On_Initial_Line", gppScaleFactor},
    {u"Longitude_Of_Center", gppLongitudeOfCenter},
    {u"Longitude_Of_Projection_Centre", gppLongitudeOfCenter},
    {u"Latitude_Of_Center", gppLatitudeOfCenter},
    {u"Latitude_Of_Projection_Centre", gppLatitudeOfCenter},
    {u"Azimuth", gppAzimuth},
    {u"Azimuth_Of_Initial_Line", gppAzimuth},
    {u"Co-latitude_Of_Cone_Axis", gppAzimuth},
    {u"Longitude_Of_Point_1", gppLongitudeOfPoint_1},
    {u"Longitude_Of_1st_Point", gppLongitudeOfPoint_1},
    {u"Latitude_Of_Point_1", gppLatitudeOfPoint_1},
    {u"Latitude_Of_1st_Point", gppLatitudeOfPoint_1},
    {u"Longitude_Of_Point_2", gppLongitudeOfPoint_2},
    {u"Longitude_Of_2nd_Point", gppLongitudeOfPoint_2},
    {u"Latitude_Of_Point_2", gppLatitudeOfPoint_2},
    {u"Latitude_Of_2nd_Point", gppLatitudeOfPoint_2},
    {u"X_Scale", gppXScale},
    {u"Y_Scale", gppYScale},
    {u"XY_Plane_Rotation", gppXYPlaneRotation},
    {u"Rectified_Grid_Angle", gppXYPlaneRotation},
    {u"Angle_From_Rectified_To_Skew_Grid", gppXYPlaneRotation},
    {u"Central_Parallel", gppXYPlaneRotation},
};

// Parameters that say nothing the projection takes: read and let be.
constexpr const char16_t *IgnoredParameterNames[] = {u"Auxiliary_Sphere_Type"};

// A parameter name as compared: blanks as underscores.
QString ComparedName(const QString &_name)
{
  // Outer blanks go first, so that they do not become underscores: " Scale factor " turns into
  // "Scale_factor", which SameText then matches to Scale_Factor.
  QString name = _name.trimmed();
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  return name;
}

double &Field(TGIS_CSProjParameters &_params, TGIS_CSProjParameter _param)
{
  // The parameter selects a member pointer to a double. The zone is kept as an integer and is
  // therefore assigned by the caller instead.
  return _params.*GisCSProjParameterField(_param);
}

// An integral number within the code range, else 0.
int32_t CodeOf(double _value)
{
  // The range test is written as a negation so that NaN fails it too, and it comes before the
  // cast, which is undefined for values int32_t cannot hold. 4326.0 gives 4326; 4326.5 and -1 give
  // 0.
  if (!(_value >= 0 && _value <= std::numeric_limits<int32_t>::max()) || _value != std::floor(_value))
    return 0;
  return int32_t(_value);
}

// Ends the whole reading from any depth. The parsing methods do not catch the exception, so fields
// filled before it keep their values.
[[noreturn]] void Stop()
{
  throw EAbort();
}

} // namespace

QString T_Token::Text() const
{
  // A number token yields an empty string here, just as a text token yields 0 from Number, so
  // callers check SubType where the difference matters.
  const QString *text = std::get_if<QString>(&Value);
  return text ? *text : QString();
}

double T_Token::Number() const
{
  const double *number = std::get_if<double>(&Value);
  return number ? *number : 0;
}

// ----- tokens -----

T_Token T_Parser::getToken()
{
  const qsizetype length = srcWKT.size();
  // iPos counts from 1 and p from 0. The lambda below holds p by reference and stores it back, so
  // each branch has to move p past what it consumed before it calls make.
  qsizetype p = qsizetype(iPos) - 1;
  const auto make = [&](T_TokenType _type, std::variant<QString, double> _value = QString()) {
    iPos = int32_t(p + 1);
    return T_Token{_type, std::move(_value)};
  };

  // Commas are skipped like blanks, so doubled or absent ones make no difference between tokens.
  while (p < length && (IsLineEnd(srcWKT[p]) || srcWKT[p] == QLatin1Char(' ') || srcWKT[p] == QLatin1Char(',')))
    ++p;
  if (p >= length)
    return make(tknEof);
  const QChar first = srcWKT[p];

  if (IsQuote(first)) {
    // Brackets, commas and blanks inside quotes belong to the text. An unclosed quote leaves p at
    // the end, so this call and every later one give tknEof.
    const qsizetype start = ++p;
    while (p < length && !IsQuote(srcWKT[p]))
      ++p;
    if (p >= length)
      return make(tknEof);
    const QString text = srcWKT.mid(start, p - start);
    ++p;
    return make(tknString, text);
  }

  if (IsNumberStart(first)) {
    QString text;
    // Blanks within a number are dropped, so "- 12.5" reads as -12.5. The character that ends the
    // number stays unread, since a closing bracket must still come out as tknEndOfSection. A
    // number cut off by the end of the text counts as tknEof.
    for (;; ++p) {
      if (p >= length)
        return make(tknEof);
      const QChar c = srcWKT[p];
      if (IsNumberChar(c))
        text += c;
      else if (c == QLatin1Char(' '))
        continue;
      else if (IsLineEnd(c) || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char(']'))
        break;
      else
        return make(tknUnknown);
    }
    // Characters that passed the test one by one may still form no number, as in 1-2; the failed
    // conversion becomes a token, and each caller decides whether to skip it or stop.
    try {
      return make(tknFloat, GisStrToFloatAnySep(text));
    } catch (const EConvertError &) {
      return make(tknUnknown);
    }
  }

  if (first == QLatin1Char(']')) {
    ++p;
    return make(tknEndOfSection);
  }

  // An unquoted word runs up to a bracket, and that bracket decides its kind: before an opening
  // one it is a section keyword, before a closing one a plain string. Blanks and line ends inside
  // it are dropped, but a comma does not end it and becomes part of it.
  QString word;
  for (;; ++p) {
    if (p >= length)
      return make(tknEof);
    const QChar c = srcWKT[p];
    if (c == QLatin1Char(' ') || IsLineEnd(c))
      continue;
    if (c == QLatin1Char('[')) {
      ++p;
      return make(tknSection, word);
    }
    // The bracket is left for the next call, so that EAST] still closes its section.
    if (c == QLatin1Char(']'))
      return make(tknString, word);
    // Keywords are compared exactly with upper-case names, so "ProjCS [" has to arrive as PROJCS.
    // Only the letters a to z are raised, whatever the locale.
    word += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - u'a' + u'A') : c;
  }
}

// ----- sections -----

template <class OnSection, class OnString>
bool T_Parser::readSection(OnSection _on_section, OnString _on_string)
{
  // The result is true when the section's own bracket was found and false when the text ended
  // first. The callbacks may read further tokens themselves; _on_section has to read through the
  // end of the nested section. Numbers and unknown tokens that no callback took are passed over.
  for (;;) {
    const T_Token token = getToken();
    switch (token.SubType) {
    case tknEndOfSection:
      return true;
    case tknEof:
      return false;
    case tknSection:
      _on_section(token.Text());
      break;
    case tknString:
      _on_string(token.Text());
      break;
    default:
      break;
    }
  }
}

void T_Parser::Parse(const QString &_wkt)
{
  srcWKT = _wkt;
  iPos = 1;
  Geogcs = T_Geogcs();
  Projcs = T_Projcs();
  // Parameters that the text does not mention keep these empty values through to resolveProjcs.
  Projcs.Parameters = TGIS_CSProjectedCoordinateSystemList::EmptyParams();
  ProjcsRead = false;
  UnknownNames.clear();
  Refusal.clear();
  bGeogcsRead = false;
  bGeogcsResolved = false;

  for (;;) {
    const T_Token token = getToken();
    // Reading ends at the first token that opens no section, be it the end of the text or a stray
    // bracket, string or number.
    if (token.SubType != tknSection)
      return;
    const QString name = token.Text();
    if (name == QLatin1String("PROJCS"))
      parsePROJCS();
    else if (name == QLatin1String("GEOGCS"))
      parseGEOGCS();
    else
      parseUNKNOWN();
  }
}

void T_Parser::parseUNKNOWN()
{
  // Depth counts the brackets still open, starting with the section's own. For a section holding
  // A[1] it goes 1, 2, 1, 0 and the loop ends on the section's own bracket.
  int depth = 1;
  while (depth > 0) {
    const T_Token token = getToken();
    if (token.SubType == tknEof)
      return;
    if (token.SubType == tknSection && ++depth > MaxUnknownDepth)
      Stop();
    if (token.SubType == tknEndOfSection)
      --depth;
  }
}

void T_Parser::parseAuthority(int32_t *_code)
{
  // The first string names the authority and the first value after it is the code; later values
  // are ignored even if that one was unusable. *_code changes only for a positive EPSG code, but
  // the section is read to its end in every case, also when _code is null.
  bool named = false;
  bool epsg = false;
  bool coded = false;
  for (;;) {
    const T_Token token = getToken();
    switch (token.SubType) {
    case tknEndOfSection:
    case tknEof:
      return;
    case tknSection:
      parseUNKNOWN();
      break;
    case tknString:
      if (!named) {
        named = true;
        epsg = token.Text() == QLatin1String("EPSG");
      } else if (epsg && !coded) {
        coded = true;
        // The code may be quoted, as in AUTHORITY["EPSG","4326"], or bare, which arrives as
        // tknFloat below; both give 4326.
        int32_t code = 0;
        if (_code && TryStrToInt(Trim(token.Text()), code) && code > 0)
          *_code = code;
      }
      break;
    case tknFloat:
      if (named && epsg && !coded) {
        coded = true;
        if (_code && CodeOf(token.Number()) > 0)
          *_code = CodeOf(token.Number());
      }
      break;
    default:
      break;
    }
  }
}

void T_Parser::parseNamedSection(QString &_name, double *const *_numbers, int _count, void (T_Parser::*_authority)())
{
  // Cleared first, so a section without a name leaves zeros and not the numbers of an earlier
  // section of the same kind. _name is left as it was in that case.
  for (int i = 0; i < _count; ++i)
    *_numbers[i] = 0;
  bool named = false;
  readSection(
      [&](const QString &_section) {
        if (_section == QLatin1String("AUTHORITY"))
          (this->*_authority)();
        else
          parseUNKNOWN();
      },
      [&](const QString &_text) {
        if (named)
          return;
        named = true;
        _name = _text;
        // The numbers must follow the name directly: SPHEROID["S",6378137,298.25] fills both,
        // while UNIT["metre"] meets the closing bracket where its factor is due and stops the
        // reading. With a count of 0 the array is not touched and may be null.
        for (int i = 0; i < _count; ++i) {
          const T_Token number = getToken();
          if (number.SubType != tknFloat)
            Stop();
          *_numbers[i] = number.Number();
        }
      });
}

void T_Parser::parsePROJCS()
{
  // Set on entry, so it tells that a PROJCS was met, not that it was complete.
  ProjcsRead = true;
  bool named = false;
  const bool closed = readSection(
      [&](const QString &_section) {
        if (_section == QLatin1String("AUTHORITY"))
          parsePROJCS_AUTHORITY();
        else if (_section == QLatin1String("GEOGCS"))
          parseGEOGCS();
        else if (_section == QLatin1String("PROJECTION"))
          parsePROJCS_PROJECTION();
        else if (_section == QLatin1String("PARAMETER"))
          parsePROJCS_PARAMETER();
        else if (_section == QLatin1String("UNIT"))
          parsePROJCS_UNIT();
        else
          parseUNKNOWN();
      },
      [&](const QString &_text) {
        if (!named) {
          named = true;
          Projcs.WKT = _text;
        }
      });
  // Resolved at the end because the nested sections may come in any order; a nested GEOGCS has by
  // then been through its own resolving if it was closed.
  if (closed)
    resolveProjcs();
}

void T_Parser::parseGEOGCS()
{
  bGeogcsRead = true;
  // A further GEOGCS counts as unresolved until its own end. Its fields are not cleared here;
  // Parse does that.
  bGeogcsResolved = false;
  bool named = false;
  const bool closed = readSection(
      [&](const QString &_section) {
        if (_section == QLatin1String("AUTHORITY"))
          parseGEOGCS_AUTHORITY();
        else if (_section == QLatin1String("DATUM"))
          parseGEOGCS_DATUM();
        else if (_section == QLatin1String("PRIMEM"))
          parseGEOGCS_PRIMEM();
        else if (_section == QLatin1String("UNIT"))
          parseGEOGCS_UNIT();
        else
          parseUNKNOWN();
      },
      [&](const QString &_text) {
        if (!named) {
          named = true;
          Geogcs.WKT = _text;
        }
      });
  if (closed)
    resolveGeogcs();
}

void T_Parser::parseGEOGCS_DATUM()
{
  // The flag is dropped for each DATUM, so that shifts read for an earlier one do not count for a
  // datum without TOWGS84.
  Geogcs.Datum.TOWGS84.Any = false;
  bool named = false;
  readSection(
      [&](const QString &_section) {
        if (_section == QLatin1String("AUTHORITY"))
          parseGEOGCS_DATUM_AUTHORITY();
        else if (_section == QLatin1String("SPHEROID"))
          parseGEOGCS_SPHEROID();
        else if (_section == QLatin1String("TOWGS84"))
          parseGEOGCS_TOWGS84();
        else
          parseUNKNOWN();
      },
      [&](const QString &_text) {
        if (!named) {
          named = true;
          Geogcs.Datum.WKT = _text;
        }
      });
}

void T_Parser::parseGEOGCS_SPHEROID()
{
  double *const numbers[] = {&Geogcs.Spheroid.SemiMajor, &Geogcs.Spheroid.InverseFlattering};
  parseNamedSection(Geogcs.Spheroid.WKT, numbers, 2, &T_Parser::parseGEOGCS_SPHEROID_AUTHORITY);
}

void T_Parser::parseGEOGCS_TOWGS84()
{
  T_ToWgs84 &t = Geogcs.Datum.TOWGS84;
  double *const translations[] = {&t.A, &t.B, &t.C};
  double *const rotations[] = {&t.D, &t.E, &t.F};
  // Position gives each number its meaning: three translations kept as written, three rotations
  // from arc-seconds to radians, then a scale from parts per million. A rotation of 3.6 is 0.001
  // degree, about 0.0000175 radians; a scale of 2 becomes 0.000002. Numbers after the seventh are
  // ignored.
  int index = 0;
  for (;;) {
    const T_Token token = getToken();
    if (token.SubType == tknEndOfSection || token.SubType == tknEof)
      break;
    // Skipping an unreadable number would move all later ones a place forward, a rotation into a
    // translation for instance, so the reading stops instead.
    if (token.SubType == tknUnknown)
      Stop();
    if (token.SubType == tknSection) {
      parseUNKNOWN();
      continue;
    }
    if (token.SubType != tknFloat)
      continue;
    const double value = token.Number();
    if (index < 3)
      *translations[index] = value;
    else if (index < 6)
      *rotations[index - 3] = value / 3600 * DegToRad;
    else if (index == 6)
      t.G = value / 1000000;
    ++index;
  }
  // Set however many numbers came, so TOWGS84[0,0,0] counts as given; the places not reached keep
  // their previous values.
  t.Any = true;
}

void T_Parser::parseGEOGCS_PRIMEM()
{
  // The longitude is stored as written, with no regard to the UNIT of the GEOGCS, which may come
  // later in the text.
  double *const numbers[] = {&Geogcs.Primem.Longitude};
  parseNamedSection(Geogcs.Primem.WKT, numbers, 1, &T_Parser::parseGEOGCS_PRIMEM_AUTHORITY);
}

void T_Parser::parseGEOGCS_UNIT()
{
  double *const numbers[] = {&Geogcs.Units.Factor};
  parseNamedSection(Geogcs.Units.WKT, numbers, 1, &T_Parser::parseGEOGCS_UNIT_AUTHORITY);
}

void T_Parser::parsePROJCS_PROJECTION()
{
  // A projection has a name alone; its values come in PARAMETER sections beside it.
  parseNamedSection(Projcs.Projection.WKT, nullptr, 0, &T_Parser::parsePROJCS_PROJECTION_AUTHORITY);
}

void T_Parser::parsePROJCS_PARAMETER()
{
  QString name;
  // Both start empty because a section without a name leaves the name untouched; it then matches
  // no entry and is reported among the unknown names.
  double value = 0;
  double *const numbers[] = {&value};
  parseNamedSection(name, numbers, 1, &T_Parser::parsePROJCS_PARAMETER_AUTHORITY);
  const QString compared = ComparedName(name);
  for (const TParameterName &entry : ParameterNames) {
    if (!SameText(compared, QString::fromUtf16(entry.Name)))
      continue;
    // The zone is an integer field, so 33.0 is stored as 33; the other values are stored as
    // written, without unit conversion.
    if (entry.Parameter == gppZone)
      Projcs.Parameters.Zone = int32_t(Round(value));
    else
      Field(Projcs.Parameters, entry.Parameter) = value;
    return;
  }
  for (const char16_t *ignored : IgnoredParameterNames)
    if (SameText(compared, QString::fromUtf16(ignored)))
      return;
  // A value the projection may need, under a name that says not which: the text cannot be read
  // as it was meant unless its AUTHORITY names the system.
  UnknownNames << QStringLiteral("parameter \"%1\"").arg(name);
}

void T_Parser::parsePROJCS_UNIT()
{
  // This is the UNIT directly under PROJCS; the one inside GEOGCS goes to Geogcs.Units, so the two
  // factors do not overwrite each other.
  double *const numbers[] = {&Projcs.Units.Factor};
  parseNamedSection(Projcs.Units.WKT, numbers, 1, &T_Parser::parsePROJCS_UNIT_AUTHORITY);
}

void T_Parser::parseGEOGCS_AUTHORITY()
{
  // Each element has its own method and its own code field, so the code of a datum or spheroid
  // cannot land in that of the system. The shared signature without arguments lets
  // parseNamedSection take such a method as a pointer.
  parseAuthority(&Geogcs.EPSG);
}

void T_Parser::parseGEOGCS_DATUM_AUTHORITY()
{
  parseAuthority(&Geogcs.Datum.EPSG);
}

void T_Parser::parseGEOGCS_SPHEROID_AUTHORITY()
{
  parseAuthority(&Geogcs.Spheroid.EPSG);
}

void T_Parser::parseGEOGCS_PRIMEM_AUTHORITY()
{
  parseAuthority(&Geogcs.Primem.EPSG);
}

void T_Parser::parseGEOGCS_UNIT_AUTHORITY()
{
  parseAuthority(&Geogcs.Units.EPSG);
}

void T_Parser::parsePROJCS_AUTHORITY()
{
  parseAuthority(&Projcs.EPSG);
}

void T_Parser::parsePROJCS_UNIT_AUTHORITY()
{
  parseAuthority(&Projcs.Units.EPSG);
}

void T_Parser::parsePROJCS_PROJECTION_AUTHORITY()
{
  parseAuthority(&Projcs.Projection.EPSG);
}

void T_Parser::parsePROJCS_PARAMETER_AUTHORITY()
{
  // The code of a parameter is not kept, but its section still has to be read to the closing
  // bracket.
  parseAuthority(nullptr);
}
