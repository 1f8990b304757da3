/*
 * Writes points as grid reference text and reads such text back, in two systems. The MGRS classes
 * choose a UTM zone or the polar grid by latitude, project with a helper projection and spell the
 * metres as letters and digits; reading finds the metres again and unprojects with the same
 * helpers. GEOREF needs no projection and cuts the shifted degrees into quadrangles, degrees and
 * minutes. The conversions write FError, and the MGRS ones also create zone projections or turn
 * the polar one, so they change the object they are called on.
 */
#include "gis/cs/projections/GisCsProjGridReference.h"

#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsProjList.h"

#include <cmath>

namespace {

constexpr char16_t Alphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int AlphabetSize = 24;


// Digits for each half of a reference: five reach single metres, or thousandths of a minute in
// GEOREF.
constexpr int MaxPrecision = 5;
constexpr int32_t MaxZone = 60;
constexpr double UtmSouthLimit = -1.3962634015954636;  // -80 degrees
constexpr double UtmNorthLimit = 1.4660765716752369;   // 84 degrees

// The polar grid: the halves split at easting 2000000; the columns' bases and first letters, and
// the rows' bases.
constexpr double PolarCentre = 2000000;
// West of the pole the columns start with J, index 8, at easting 800000; east of it with A at
// 2000000.
constexpr double WestColumnBase = 800000;
constexpr int WestColumnOffset = 8;
constexpr double EastColumnBase = 2000000;
constexpr double NorthRowBase = 1300000;
constexpr double SouthRowBase = 800000;
// Row letters of the UTM grid repeat after this many metres, so a letter alone does not fix the
// northing.
constexpr double RowCycle = 2000000;
constexpr double Square = 100000;

// Coordinates beyond this are no grid position (and would not fit the integers below).
constexpr double IntegerLimit = 1e12;

int AlphabetIndex(QChar _letter)
{
  const char16_t c = _letter.toUpper().unicode();
  for (int i = 0; i < AlphabetSize; ++i)
    if (Alphabet[i] == c)
      return i;
  // I, O and whatever is no letter of the grid end here.
  return -1;
}

// Round to nearest, ties to even; nothing for a value that is no number or too large.
std::optional<int64_t> Rounded(double _value)
{
  // Written as a negated "less than" so that NaN, which fails every comparison, is turned away
  // too.
  if (!(std::fabs(_value) < IntegerLimit))
    return std::nullopt;
  return int64_t(std::nearbyint(_value));
}

std::optional<int64_t> Truncated(double _value)
{
  if (!(std::fabs(_value) < IntegerLimit))
    return std::nullopt;
  // Cuts toward zero, so -0.5 becomes 0 and not -1; UtmText floors its zone quotient before
  // passing it in.
  return int64_t(std::trunc(_value));
}

// A non-negative integer as its decimal digits, padded with leading zeros to a width.
class TDigits
{
public:
  // False for a negative value or one wider than the width.
  bool Set(int64_t _value, int _width)
  {
    if (_value < 0)
      return false;
    FCount = _width;
    for (int i = _width - 1; i >= 0; --i) {
      FDigits[i] = int(_value % 10);
      _value /= 10;
    }
    // A remainder means the value was too wide: 1234567 in six places leaves 1. In five places 42
    // becomes 0, 0, 0, 4, 2.
    return _value == 0;
  }
  int At(int _index) const { return FDigits[_index]; }
  int Count() const { return FCount; }

private:
  // The width given to Set must fit this array; the callers use 5, 6 and 7.
  int FDigits[8] = {};
  int FCount = 0;
};

// A reference built in place, made into a string once.
class TReferenceText
{
public:
  void Append(QChar _letter) { FText[FLength++] = _letter.unicode(); }
  void Append(int _digit) { FText[FLength++] = char16_t(u'0' + _digit); }
  // The digits from the first given one on, at most _count of them.
  void Append(const TDigits &_digits, int _first, int _count)
  {
    // A lower precision drops the trailing digits without rounding: 456789 from index 1 with a
    // count of 2 gives 56.
    for (int i = _first; i < _digits.Count() && i < _first + _count; ++i)
      Append(_digits.At(i));
  }
  QString ToString() const { return QString(reinterpret_cast<const QChar *>(FText), FLength); }

private:
  // Append does not check the length. The longest reference built here has 15 characters: two zone
  // digits, three letters and twice five digits.
  char16_t FText[20] = {};
  int FLength = 0;
};

// Reads a grid reference from its start: digits, letters and digits, with spaces skipped between
// and inside them.
class TReferenceReader
{
public:
  explicit TReferenceReader(const QString &_text) : FText(_text) {}

  // The digits from here on, spaces skipped; the first other character ends them.
  QString Digits() { return Collect([](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }); }
  // The letters (A to Z in either case) from here on, spaces skipped.
  QString Letters()
  {
    return Collect([](QChar c) {
      const QChar u = c.toUpper();
      return u >= QLatin1Char('A') && u <= QLatin1Char('Z');
    });
  }
  // The next character, nothing at the end.
  std::optional<QChar> Next()
  {
    // Spaces are not skipped here, because a preceding Digits or Letters call has already stepped
    // over them.
    if (FPos >= FText.size())
      return std::nullopt;
    return FText[FPos++].toUpper();
  }
  // Only spaces remain.
  bool AtEnd()
  {
    while (FPos < FText.size() && FText[FPos] == QLatin1Char(' '))
      ++FPos;
    return FPos >= FText.size();
  }

private:
  template <class Accept>
  QString Collect(Accept _accept)
  {
    QString result;
    for (; FPos < FText.size(); ++FPos) {
      const QChar c = FText[FPos];
      if (c == QLatin1Char(' '))
        continue;
      // The refused character is not consumed, so the next call starts with it.
      if (!_accept(c))
        break;
      result += c.toUpper();
    }
    return result;
  }

  // Held by reference: the text must outlive the reader.
  const QString &FText;
  int FPos = 0;
};

// Two halves of an even count of at most ten digits, each scaled to five digits (metres or
// thousandths of a minute); nothing for another count.
bool SplitDigits(const QString &_digits, double &_first, double &_second)
{
  const int count = int(_digits.size());
  if (count % 2 != 0 || count > 10)
    return false;
  // For "5678" half is 2 and the scale 1000, giving 56000 and 78000. No digits at all is a valid
  // count and gives 0 and 0, the corner of the square.
  const int half = count / 2;
  const double scale = std::pow(10.0, MaxPrecision - half);
  _first = half ? _digits.left(half).toDouble() * scale : 0;
  _second = half ? _digits.mid(half).toDouble() * scale : 0;
  return true;
}

} // namespace

// ----- the grid alphabet -----

std::optional<QChar> GridLetter(int _n, int _offset, int _modulus)
{
  // A modulus of 0 means the whole alphabet; 20 makes the letters run A to V and start over. With
  // _n = 15, _offset = 5 and modulus 20 the index wraps to 0, which is A.
  const int m = _modulus > 0 ? _modulus : AlphabetSize;
  const int index = (_n + _offset) % m;
  // The remainder keeps the sign of the sum, so a sum below zero can give a negative index, which
  // has no letter.
  if (index < 0 || index >= AlphabetSize)
    return std::nullopt;
  return QChar(Alphabet[index]);
}

std::optional<int> GridLetterIndex(QChar _letter, int _offset, int _modulus)
{
  const int index = AlphabetIndex(_letter);
  if (index < 0)
    return std::nullopt;
  const int m = _modulus > 0 ? _modulus : AlphabetSize;
  // The result may be negative (A with offset 2 gives -2), and with a modulus of 20 the letters W
  // to Z come out like A to D. Callers have to test for both.
  return (index - _offset) % m;
}

std::optional<QChar> GeorefLetter(int _index)
{
  if (_index < 0 || _index >= AlphabetSize)
    return std::nullopt;
  return QChar(Alphabet[_index]);
}

std::optional<int> GeorefLetterIndex(QChar _letter)
{
  const int index = AlphabetIndex(_letter);
  if (index < 0)
    return std::nullopt;
  return index;
}

// ----- TGIS_CSProjMGRS -----

TGIS_CSProjMGRS::TGIS_CSProjMGRS(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjGridAbstract(_epsg, _wkt),
      Q_utm(GisCSProjCreate(QStringLiteral("TGIS_CSProjUniversalTransverseMercator"), 0, QString())),
      Q_ups(GisCSProjCreate(QStringLiteral("TGIS_CSProjUniversalPolarStereographic"), 0, QString()))
{
  // The setup is left to the public constructors of this class and of the F16 variant, so it runs
  // once, from the class being built.
  FIsGrid = true;
}

TGIS_CSProjMGRS::TGIS_CSProjMGRS(int32_t _epsg, const QString &_wkt) : TGIS_CSProjMGRS(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

TGIS_CSProjMGRS::~TGIS_CSProjMGRS() = default;

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjMGRS::CreateCopy() const
{
  return CopyAs<TGIS_CSProjMGRS>();
}

TGIS_CSProjAbstract &TGIS_CSProjMGRS::UtmZone(int32_t _zone)
{
  // Zones 1 to 60 use slots 0 to 59 and the southern -1 to -60 slots 60 to 119, so -33 is in slot
  // 92. Zone 0 must not be passed: it would land in the slot of zone 60.
  std::unique_ptr<TGIS_CSProjAbstract> &zone = Q_utmZones[_zone > 0 ? _zone - 1 : MaxZone - _zone - 1];
  // Made on first use and kept, so later points in the zone need no new copy or zone change.
  if (!zone) {
    zone = Q_utm->CreateCopy();
    zone->SetZone(_zone);
  }
  return *zone;
}

TGIS_CSProjAbstract *TGIS_CSProjMGRS::PolarGrid(bool _north)
{
  if (!Q_ups)
    return nullptr;
  const double pole = _north ? HalfPi : -HalfPi;
  // One projection serves both poles, and its origin is changed only when the other pole is
  // wanted. Finish with the returned pointer before asking for the other pole.
  if (Q_ups->LatitudeOfOrigin() != pole)
    Q_ups->SetLatitudeOfOrigin(pole);
  return Q_ups.get();
}

bool TGIS_CSProjMGRS::ProjectWith(TGIS_CSProjAbstract &_proj, double _lon, double _lat, double &_e, double &_n)
{
  TGIS_Point3D p{_lon, _lat, 0, 0};
  _proj.Project3D_Ref(p);
  _e = p.X;
  _n = p.Y;
  // Failure is read from the marker in X, not from the projection's Error; _e and _n are written
  // either way.
  return p.X != GIS_CS_PROJ_MARKER;
}

bool TGIS_CSProjMGRS::PolarProject(TGIS_CSProjAbstract &_ups, double _lon, double _lat, double &_e, double &_n)
{
  // The polar grid clamps latitudes to its window, 89.99 degrees; a point nearer the pole is the
  // window's point on its meridian drawn toward the pole: the polar stereographic's distance from
  // the pole is proportional to the conformal ts of the latitude.
  const double edge = GIS_CS_PROJ_HALF_WORLD_HEIGHT;
  if (std::fabs(_lat) <= edge)
    return ProjectWith(_ups, _lon, _lat, _e, _n);
  // A latitude beyond the pole is taken as the pole itself.
  const double lat = _lat > 0 ? std::min(_lat, HalfPi) : std::max(_lat, -HalfPi);
  const double edgeLat = _lat > 0 ? edge : -edge;
  double e, n;
  if (!ProjectWith(_ups, _lon, edgeLat, e, n))
    return false;
  // ts of a southern latitude is that of its mirror in the north.
  const double es = std::sqrt(_ups.Ellipsoid()->EcntrMajor());
  // The ratio is 1 at the edge and shrinks to 0, up to rounding, at the pole, where both
  // coordinates become PolarCentre.
  const double ratio = ConformalTs(std::fabs(lat), std::sin(std::fabs(lat)), es) /
                       ConformalTs(edge, std::sin(edge), es);
  _e = PolarCentre + (e - PolarCentre) * ratio;
  _n = PolarCentre + (n - PolarCentre) * ratio;
  return true;
}

QString TGIS_CSProjMGRS::ProjectedTxt(const TGIS_Point &_ptg)
{
  return ProjectedTxt(_ptg, MaxPrecision);
}

QString TGIS_CSProjMGRS::ProjectedTxt(const TGIS_Point &_ptg, int32_t _precision)
{
  const int precision = std::clamp(_precision, 0, MaxPrecision);
  QString text;
  if (std::isfinite(_ptg.X) && std::isfinite(_ptg.Y)) {
    const double lat = _ptg.Y;
    const double lon = AdjustLongitude(_ptg.X);
    // Both limits belong to the UTM side, so exactly -80 and 84 degrees get a zone number.
    text = lat >= UtmSouthLimit && lat <= UtmNorthLimit ? UtmText(lon, lat, precision)
                                                        : PolarText(lon, lat, precision);
  }
  // An empty text is how UtmText and PolarText report failure, and a non-finite point leaves it
  // empty as well.
  FError = text.isEmpty() ? GIS_CS_PROJ_ERROR_POINT : 0;
  return text.isEmpty() ? QStringLiteral("?") : text;
}

QString TGIS_CSProjMGRS::UtmText(double _lon, double _lat, int _precision)
{
  // In degrees, so that a zone's western edge (0 degrees above all) is in that zone.
  const auto zoneNumber = Truncated(std::floor((_lon * RadToDeg + 180) / 6));
  const auto bandNumber = Truncated((_lat * RadToDeg + 80) / 8);
  if (!zoneNumber || !bandNumber)
    return QString();
  // Longitude 180 would count as zone 61 and is kept in zone 60.
  const int32_t zone = std::clamp(int32_t(*zoneNumber) + 1, 1, MaxZone);
  // Offset 2 makes C the first band. The last one, X, also takes latitudes 80 to 84, which would
  // otherwise count as band 20.
  const auto band = GridLetter(std::min(int(*bandNumber), 19), 2, 0);

  double e, n;
  if (!band || !ProjectWith(UtmZone(_lat < 0 ? -zone : zone), _lon, _lat, e, n))
    return QString();
  const auto re = Rounded(e);
  const auto rn = Rounded(n);
  // Cycles come from the unrounded northing: 1999999.7 rounds to 2000000 with 0 cycles, and its
  // leading 20 wraps to row 0 through the modulus below.
  const auto cycles = Truncated(n / RowCycle);
  if (!re || !rn || !cycles)
    return QString();
  TDigits easting, northing;
  if (!easting.Set(*re, 6) || !northing.Set(*rn - *cycles * int64_t(RowCycle), 7))
    return QString();
  // Column sets repeat every three zones, starting at A, J or S for the 100 km digit 1; even zones
  // shift the rows by five. In zone 33, easting 500000 gives 5 + 15 = 20, W. Northing 5538631 less
  // two cycles is 1538631, so 15 gives R.
  const auto column = GridLetter(easting.At(0), 8 * ((zone - 1) % 3) - 1, 0);
  const auto row = GridLetter(10 * northing.At(0) + northing.At(1), 5 * ((zone - 1) % 2), 20);
  if (!column || !row)
    return QString();
  TReferenceText text;
  text.Append(zone / 10);
  text.Append(zone % 10);
  text.Append(*band);
  text.Append(*column);
  text.Append(*row);
  // The letters already carry the first easting digit and the first two northing digits, so the
  // example continues 00000 38631.
  text.Append(easting, 1, _precision);
  text.Append(northing, 2, _precision);
  return text.ToString();
}

QString TGIS_CSProjMGRS::PolarText(double _lon, double _lat, int _precision)
{
  const bool north = _lat > 0;
  TGIS_CSProjAbstract *ups = PolarGrid(north);
  double e, n;
  if (!ups || !PolarProject(*ups, _lon, _lat, e, n))
    return QString();
  const auto re = Rounded(e);
  const auto rn = Rounded(n);
  const auto cycles = Truncated(n / RowCycle);
  if (!re || !rn || !cycles)
    return QString();
  // An easting of exactly 2000000 belongs to the east half.
  const bool west = e < PolarCentre;
  const QChar zone = QLatin1Char(north ? (west ? 'Y' : 'Z') : (west ? 'A' : 'B'));
  // The polar columns leave out some letters, and each jump of 2 steps over a pair: M, N and V, W
  // in the west, D, E and M, N in the east. The second test relies on the first jump having been
  // made: easting 1700000 gives 17, then 19, then 21, which is X.
  auto c = int(std::trunc((*re - (west ? WestColumnBase : EastColumnBase)) / Square)) + (west ? WestColumnOffset : 0);
  if (west) {
    if (c > 10)
      c += 2;
    if (c > 18)
      c += 2;
  } else {
    if (c > 2)
      c += 2;
    if (c > 10)
      c += 2;
  }
  const auto column = GridLetter(c, 0, 0);
  const auto row = GridLetter(int(std::trunc((*rn - (north ? NorthRowBase : SouthRowBase)) / Square)), 0, 0);
  TDigits easting, northing;
  if (!column || !row || !easting.Set(*re, 7) || !northing.Set(*rn - *cycles * int64_t(RowCycle), 7))
    return QString();
  TReferenceText text;
  text.Append(zone);
  text.Append(*column);
  text.Append(*row);
  // Seven digits are stored, and the first two of each coordinate are covered by the column and
  // row letters.
  text.Append(easting, 2, _precision);
  text.Append(northing, 2, _precision);
  return text.ToString();
}

TGIS_Point TGIS_CSProjMGRS::UnprojectedTxt(const QString &_txt)
{
  std::optional<TGIS_Point> point;
  TReferenceReader reader(_txt);
  const QString zoneDigits = reader.Digits();
  // Taken as a single character, since Letters would swallow it together with the two square
  // letters. "33U WR 00000 38631" splits into 33, U, WR and ten digits.
  const std::optional<QChar> zoneLetter = reader.Next();
  const QString squareLetters = reader.Letters();
  const QString digits = reader.Digits();
  double e0, n0;
  if (zoneDigits.size() <= 2 && zoneLetter && squareLetters.size() == 2 && SplitDigits(digits, e0, n0) &&
      reader.AtEnd()) {
    const int zone = zoneDigits.isEmpty() ? 0 : zoneDigits.toInt();
    if (!zoneDigits.isEmpty()) {
      const auto band = GridLetterIndex(*zoneLetter, 2, 0);
      // Bands C to X: A and B, Y and Z are the polar grid's.
      if (band && *band >= 0 && *band <= 19 && zone >= 1 && zone <= MaxZone)
        point = UtmPoint(zone, *band, squareLetters[0], squareLetters[1], e0, n0);
    } else if (const auto letter = GridLetterIndex(*zoneLetter, 0, 0)) {
      // Without zone digits the first letter names a polar half; its plain alphabet index is
      // passed on.
      point = PolarPoint(*letter, squareLetters[0], squareLetters[1], e0, n0);
    }
  }
  FError = point ? 0 : GIS_CS_PROJ_ERROR_POINT;
  return point.value_or(TGIS_Point{GIS_CS_PROJ_MARKER, GIS_CS_PROJ_MARKER});
}

std::optional<TGIS_Point> TGIS_CSProjMGRS::UtmPoint(int _zone, int _band, QChar _column, QChar _row, double _e0,
                                                    double _n0)
{
  // A column of the zone's set (A-H, J-R, S-Z by zone), a row of the 20-letter cycle (A-V).
  const auto column = GridLetterIndex(_column, 8 * ((_zone - 1) % 3), 0);
  // Offset -15 undoes the shift of five rows in even zones: adding 15 equals subtracting 5 in a
  // cycle of 20, but stays positive for A to E.
  const auto row = GridLetterIndex(_row, -15 * ((_zone - 1) % 2), 20);
  const auto rowLetter = GridLetterIndex(_row, 0, 0);
  // The plain row index is checked as well, because W to Z would otherwise pass as A to D after
  // the wrap.
  if (!column || *column < 0 || *column > 7 || !row || !rowLetter || *rowLetter > 19)
    return std::nullopt;
  // The zone's first column begins at 100 km, not at 0.
  const double e = _e0 + (*column + 1) * Square;
  const double n0 = _n0 + *row * Square;
  // Bands 0 to 9, C to M, lie south of the equator.
  const int32_t zone = _band < 10 ? -_zone : _zone;

  // The band's south-west corner fixes which 2000 km cycle the row letter counts in.
  TGIS_CSProjAbstract &utm = UtmZone(zone);
  double cornerE, cornerN;
  if (!ProjectWith(utm, ((_zone - 1) * 6 - 180) * DegToRad, (8 * _band - 80) * DegToRad, cornerE, cornerN))
    return std::nullopt;
  const auto baseCount = Truncated(cornerN / Square);
  const auto rounded = Rounded(n0);
  if (!baseCount || !rounded)
    return std::nullopt;
  // In zone 33, band U starts at 48 degrees and its corner gives a base of 5300000, which is
  // 1300000 into its cycle. Row R with 38631 is 1538631; the difference of 238631 added to the
  // base gives 5538631. A negative difference means that the row lies in the next cycle.
  const int64_t base = *baseCount * int64_t(Square);
  int64_t n = *rounded;
  if (n >= int64_t(RowCycle))
    n -= int64_t(RowCycle);
  n -= base % int64_t(RowCycle);
  if (n < 0)
    n += int64_t(RowCycle);

  TGIS_Point3D p{e, double(base + n), 0, 0};
  utm.Unproject3D_Ref(p);
  if (utm.Error() != 0)
    return std::nullopt;
  return TGIS_Point{p.X, p.Y};
}

std::optional<TGIS_Point> TGIS_CSProjMGRS::PolarPoint(int _zone_letter, QChar _column, QChar _row, double _e0,
                                                      double _n0)
{
  const QChar zone = QChar(Alphabet[_zone_letter]);
  const bool north = zone == QLatin1Char('Y') || zone == QLatin1Char('Z');
  const bool west = zone == QLatin1Char('A') || zone == QLatin1Char('Y');
  if (!north && zone != QLatin1Char('A') && zone != QLatin1Char('B'))
    return std::nullopt;
  const auto c = GridLetterIndex(_column, 0, 0);
  const auto r = GridLetterIndex(_row, 0, 0);
  if (!c || !r)
    return std::nullopt;
  // The half's column letters: J-L, P-U, X-Z west of the pole, A-C, F-H, J-L, P-R east of it.
  const QString columns = west ? QStringLiteral("JKLPQRSTUXYZ") : QStringLiteral("ABCFGHJKLPQR");
  // Letters that a half does not use are refused, because the jumps below would give them the
  // easting of another column.
  if (!columns.contains(_column.toUpper()))
    return std::nullopt;
  const double n = _n0 + (north ? NorthRowBase : SouthRowBase) + *r * Square;
  // The inverse of the jumps in PolarText, tested on the unchanged letter index. West column X,
  // index 21, gives 2100000 and loses two squares twice, which makes 1700000.
  double e = _e0 + (west ? WestColumnBase : EastColumnBase) + (*c - (west ? WestColumnOffset : 0)) * Square;
  if (west) {
    if (*c > 10)
      e -= 2 * Square;
    if (*c > 18)
      e -= 2 * Square;
  } else {
    if (*c > 2)
      e -= 2 * Square;
    if (*c > 10)
      e -= 2 * Square;
  }
  TGIS_CSProjAbstract *ups = PolarGrid(north);
  if (!ups)
    return std::nullopt;
  TGIS_Point3D p{e, n, 0, 0};
  ups->Unproject3D_Ref(p);
  if (ups->Error() != 0)
    return std::nullopt;
  return TGIS_Point{p.X, p.Y};
}

// ----- TGIS_CSProjF16GRS -----

TGIS_CSProjF16GRS::TGIS_CSProjF16GRS(int32_t _epsg, const QString &_wkt) : TGIS_CSProjMGRS(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjF16GRS::CreateCopy() const
{
  return CopyAs<TGIS_CSProjF16GRS>();
}

QString TGIS_CSProjF16GRS::ProjectedTxt(const TGIS_Point &_ptg, int32_t _precision)
{
  QString text = TGIS_CSProjMGRS::ProjectedTxt(_ptg, _precision);
  // Two zeros stand in for the missing digits, so 33UWR becomes 33UWR00, which reads back as the
  // same corner. Negative precisions count too, as the base clamps them to 0; the "?" of a failed
  // point stays as it is.
  if (Error() == 0 && _precision <= 0)
    text += QStringLiteral("00");
  return text;
}

// ----- TGIS_CSProjGEOREF -----

namespace {

// The latitude and longitude of the last thousandth of a minute (north pole, 180 degrees east).
constexpr double LastLatitude = 179.99998333333335;
// Both are degrees after the shift to a zero origin. Their fraction times 60000 is 59999, the last
// minute value.
constexpr double LastLongitude = 359.9999833333333;

// The four letters' indices and the minutes (thousandths, five digits) of a shifted coordinate.
struct TGeorefPart
{
  int Quadrangle;
  int Degree;
  TDigits Minutes;
};

std::optional<TGeorefPart> GeorefPart(double _value)
{
  const auto q = Truncated(_value / 15);
  if (!q)
    return std::nullopt;
  const auto d = Truncated(_value - 15 * double(*q));
  // The fraction of a degree in thousandths of a minute: 192.5 gives quadrangle 12, degree 12 and
  // minutes 30000.
  const auto minutes = Rounded((_value - std::trunc(_value)) * 60 * 1000);
  if (!d || !minutes)
    return std::nullopt;
  TGeorefPart part{int(*q), int(*d), {}};
  if (!part.Minutes.Set(*minutes, 5))
    return std::nullopt;
  return part;
}

} // namespace

TGIS_CSProjGEOREF::TGIS_CSProjGEOREF(int32_t _epsg, const QString &_wkt) : TGIS_CSProjGridAbstract(_epsg, _wkt)
{
  FIsGrid = true;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjGEOREF::CreateCopy() const
{
  return CopyAs<TGIS_CSProjGEOREF>();
}

QString TGIS_CSProjGEOREF::ProjectedTxt(const TGIS_Point &_ptg)
{
  return ProjectedTxt(_ptg, MaxPrecision);
}

QString TGIS_CSProjGEOREF::ProjectedTxt(const TGIS_Point &_ptg, int32_t _precision)
{
  const int precision = std::clamp(_precision, 0, MaxPrecision);
  QString text;
  if (std::isfinite(_ptg.X) && std::isfinite(_ptg.Y)) {
    double lon = AdjustLongitude(_ptg.X) * RadToDeg + 180;
    double lat = _ptg.Y * RadToDeg + 90;
    // Rounding to 0.00001 degree first keeps the largest fraction at 0.99999, which makes 59999
    // and not a full 60000 minutes.
    const auto lonSteps = Rounded(lon * 100000);
    const auto latSteps = Rounded(lat * 100000);
    if (lonSteps && latSteps) {
      lon = double(*lonSteps) / 100000;
      lat = double(*latSteps) / 100000;
      // The upper edges belong to the last cell: longitude 360 would need quadrangle 24, which has
      // no letter.
      if (std::fabs(lat - 180) < 1e-7)
        lat = LastLatitude;
      if (std::fabs(lon - 360) < 1e-7)
        lon = LastLongitude;
      if (lon >= 0 && lon <= 360 && lat >= 0 && lat <= 180) {
        const auto x = GeorefPart(lon);
        const auto y = GeorefPart(lat);
        if (x && y) {
          const auto l1 = GeorefLetter(x->Quadrangle);
          const auto l2 = GeorefLetter(y->Quadrangle);
          const auto l3 = GeorefLetter(x->Degree);
          const auto l4 = GeorefLetter(y->Degree);
          if (l1 && l2 && l3 && l4) {
            TReferenceText reference;
            // Longitude and latitude alternate, quadrangles before degrees; UnprojectedTxt reads
            // the letters in this order.
            for (const QChar letter : {*l1, *l2, *l3, *l4})
              reference.Append(letter);
            reference.Append(x->Minutes, 0, precision);
            reference.Append(y->Minutes, 0, precision);
            text = reference.ToString();
          }
        }
      }
    }
  }
  FError = text.isEmpty() ? GIS_CS_PROJ_ERROR_POINT : 0;
  return text.isEmpty() ? QStringLiteral("?") : text;
}

TGIS_Point TGIS_CSProjGEOREF::UnprojectedTxt(const QString &_txt)
{
  TReferenceReader reader(_txt);
  const QString letters = reader.Letters();
  const QString digits = reader.Digits();
  double lonMinutes, latMinutes;
  // Letters takes the whole run at once, so the count must be exactly four; the digits may be
  // missing.
  if (letters.size() == 4 && SplitDigits(digits, lonMinutes, latMinutes) && reader.AtEnd()) {
    const auto i1 = GeorefLetterIndex(letters[0]);
    const auto i2 = GeorefLetterIndex(letters[1]);
    const auto i3 = GeorefLetterIndex(letters[2]);
    const auto i4 = GeorefLetterIndex(letters[3]);
    if (i1 && i2 && i3 && i4) {
      FError = 0;
      // SplitDigits has scaled the minutes to thousandths, so 60000 make a degree: 15 * 12 - 180 +
      // 12 + 0.5 gives 12.5 degrees.
      const double lon = 15 * *i1 - 180 + *i3 + lonMinutes / 60000;
      const double lat = 15 * *i2 - 90 + *i4 + latMinutes / 60000;
      return {lon * DegToRad, lat * DegToRad};
    }
  }
  FError = GIS_CS_PROJ_ERROR_POINT;
  return {GIS_CS_PROJ_MARKER, GIS_CS_PROJ_MARKER};
}
