/*
 * Fits polynomials to pairs of source and destination points, applies them to coordinates, and
 * reads and writes the definition as a ".trn" section. Points enter through AddPoint or
 * LoadFromFile; Prepare then solves one system per direction into forward and inverse, which
 * Transform and Untransform evaluate through apply. The shared flag prepared ties these together:
 * a change of the points clears it, and until Prepare succeeds again the mappings return their
 * input unchanged. Nothing refits by itself, so a caller that edits points has to call Prepare
 * afterwards.
 */
#include "gis/viewer/GisTransformPolynomial.h"

#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/viewer/GisIni.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PolynomialNoRMS = 1.7e308;
// The keys Point1 .. Point999 hold points; saving clears stale ones up to Point1000.
constexpr int32_t TrnMaxPointKey = 999;
constexpr int32_t TrnStaleScanLimit = 1000;
// A pivot this small against the largest entry of the system counts as zero: the points do not
// span the terms (collinear points for the first order).
constexpr double PolynomialPivotTolerance = 1e-12;

// The number of terms is also the least number of active points a fit needs, and the size of its
// equation system.
int32_t polynomialTermCount(TGIS_PolynomialOrder _order)
{
  switch (_order) {
  case gisPolynomialOrderFirst:
    return 3;
  case gisPolynomialOrderSecond:
    return 6;
  case gisPolynomialOrderThird:
    return 10;
  }
  return 3;
}

// The terms 1, x, y, x^2, xy, y^2, x^3, x^2y, xy^2, y^3 at (u, v).
std::array<double, 10> polynomialTerms(double _u, double _v)
{
  return {1, _u, _v, _u * _u, _u * _v, _v * _v, _u * _u * _u, _u * _u * _v, _u * _v * _v, _v * _v * _v};
}

QString trnPointKey(int32_t _n) { return QStringLiteral("Point%1").arg(_n); }

// A number of a ".trn" point: "." or ",", finite; any other text is the file's conversion error.
double trnNumber(const QString &_text, const QString &_path, const QString &_key)
{
  double value = 0;
  try {
    value = GisStrToFloatAnySep(_text);
  } catch (const EConvertError &) {
    // Unreadable text becomes NaN, so that the one finiteness check below rejects it together with
    // infinities and NaN that did parse.
    value = std::nan("");
  }
  if (!std::isfinite(value))
    throw EConvertError(QStringLiteral("'%1' is not a valid number in %2, key %3").arg(_text, _path, _key));
  return value;
}

int32_t trnUid(const QString &_text, const QString &_path, const QString &_key)
{
  int32_t value = 0;
  if (!TryStrToInt(_text, value))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value in %2, key %3").arg(_text, _path, _key));
  return value;
}

// Anything but NO, FALSE (in any case) or 0 counts as active, an empty field included.
bool trnFlagActive(const QString &_text)
{
  return !(SameText(_text, QStringLiteral("NO")) || SameText(_text, QStringLiteral("FALSE")) ||
           _text == QLatin1String("0"));
}

} // namespace

// --- Control points ------------------------------------------------------------------------------

TGIS_TransformGCP::TGIS_TransformGCP() { FModified = true; }

void TGIS_TransformGCP::AddPoint(const TGIS_Point &_src, const TGIS_Point &_dst, int32_t _uid, bool _active)
{
  points.push_back(T_pointGCP{_src, _dst, _uid, _active});
  pointChanged();
}

int32_t TGIS_TransformGCP::GetPointsCount() const { return int32_t(points.size()); }

T_pointGCP &TGIS_TransformGCP::pointAt(int32_t _index)
{
  if (_index < 0 || _index >= int32_t(points.size()))
    throw EListError::IndexOutOfBounds(_index);
  return points[std::size_t(_index)];
}

const T_pointGCP &TGIS_TransformGCP::pointAt(int32_t _index) const
{
  // Shares the bounds check of the other overload; the cast is harmless since that overload
  // changes nothing itself.
  return const_cast<TGIS_TransformGCP *>(this)->pointAt(_index);
}

void TGIS_TransformGCP::pointChanged()
{
  // The coefficients and FRMS keep their old values; this flag is what keeps the old fit out of
  // use.
  prepared = false;
  FModified = true;
}

TGIS_Point TGIS_TransformGCP::GetPointSrc(int32_t _index) const { return pointAt(_index).Src; }
void TGIS_TransformGCP::SetPointSrc(int32_t _index, const TGIS_Point &_value)
{
  pointAt(_index).Src = _value;
  pointChanged();
}
TGIS_Point TGIS_TransformGCP::GetPointDst(int32_t _index) const { return pointAt(_index).Dst; }
void TGIS_TransformGCP::SetPointDst(int32_t _index, const TGIS_Point &_value)
{
  pointAt(_index).Dst = _value;
  pointChanged();
}
bool TGIS_TransformGCP::GetPointActive(int32_t _index) const { return pointAt(_index).Active; }
void TGIS_TransformGCP::SetPointActive(int32_t _index, bool _value)
{
  pointAt(_index).Active = _value;
  pointChanged();
}
int32_t TGIS_TransformGCP::GetPointUid(int32_t _index) const { return pointAt(_index).Uid; }
void TGIS_TransformGCP::SetPointUid(int32_t _index, int32_t _value)
{
  pointAt(_index).Uid = _value;
  pointChanged();
}

void TGIS_TransformGCP::Clear()
{
  points.clear();
  prepared = false;
}

// --- Fitting -------------------------------------------------------------------------------------

bool TGIS_TransformPolynomial::Prepare(TGIS_PolynomialOrder _order)
{
  // Set before anything can fail, so that each early return below leaves the mark of a failed fit.
  FRMS = PolynomialNoRMS;
  prepared = true;
  // Must be stored before fitting: fitDirection and apply both take the number of terms from this
  // field, not from a parameter.
  FPolynomialOrder = _order;
  FModified = true;
  try {
    // If the inverse fails after the forward fit succeeded, forward already holds new
    // coefficients, but with prepared cleared neither direction is used.
    if (!fitDirection(forward, false) || !fitDirection(inverse, true)) {
      prepared = false;
      return false;
    }
  } catch (...) {
    // An exception while fitting, such as a failed allocation, is turned into a plain false.
    prepared = false;
    return false;
  }
  const int32_t n = polynomialTermCount(_order);
  int32_t active = 0;
  double sum = 0;
  for (const T_pointGCP &p : points) {
    if (!p.Active)
      continue;
    ++active;
    const TGIS_Point q = apply(forward, p.Src);
    sum += (q.X - p.Dst.X) * (q.X - p.Dst.X) + (q.Y - p.Dst.Y) * (q.Y - p.Dst.Y);
  }
  // With as many points as terms the polynomial passes through each point, so the residual is only
  // rounding and is reported as 0. Otherwise it is the mean over the active points: four points
  // with a squared sum of 0.04 give sqrt(0.01) = 0.1. The division is by at least 3, because
  // fitDirection refuses fewer points than terms.
  FRMS = active == n ? 0 : std::sqrt(sum / active);
  FError = GIS_TRANSFORM_OK;
  return true;
}

// Builds a linear system from the active points in normalised coordinates and solves it for the X
// and Y coefficients together, as both share the same matrix. The work is done on a local fit, so
// _fit stays untouched on failure.
bool TGIS_TransformPolynomial::fitDirection(TFit &_fit, bool _inverse)
{
  const int32_t n = polynomialTermCount(FPolynomialOrder);
  std::vector<const T_pointGCP *> active;
  for (const T_pointGCP &p : points)
    if (p.Active)
      active.push_back(&p);
  const int32_t m = int32_t(active.size());
  // Inactive points do not count: five points with two active are too few even for the first
  // order, which needs three.
  if (m < n) {
    FError = GIS_TRANSFORM_TOO_FEW_POINTS;
    return false;
  }
  // The inverse is the same fit with the roles of Src and Dst exchanged; all code below goes
  // through these two helpers.
  auto input = [_inverse](const T_pointGCP *p) { return _inverse ? p->Dst : p->Src; };
  auto output = [_inverse](const T_pointGCP *p) { return _inverse ? p->Src : p->Dst; };

  // Centre on the means and scale the inputs by their largest deviation.
  TFit fit;
  for (const T_pointGCP *p : active) {
    fit.inX += input(p).X / m;
    fit.inY += input(p).Y / m;
    fit.outX += output(p).X / m;
    fit.outY += output(p).Y / m;
  }
  double spread = 0;
  // One scale serves both axes. Inputs with X of 500000, 500100 and 500200, and Y spread no wider,
  // have mean 500100 and spread 100, so X becomes -1, 0 and 1.
  for (const T_pointGCP *p : active)
    spread = std::max({spread, std::abs(input(p).X - fit.inX), std::abs(input(p).Y - fit.inY)});
  // Zero spread means that all inputs coincide; 1 avoids a division by zero, and the pivot test
  // below then rejects the system.
  fit.inScale = spread > 0 ? spread : 1;

  std::vector<std::vector<double>> a(std::size_t(n), std::vector<double>(std::size_t(n), 0.0));
  std::vector<double> rx(std::size_t(n), 0.0), ry(std::size_t(n), 0.0);
  auto termsOf = [&fit, &input](const T_pointGCP *p) {
    return polynomialTerms((input(p).X - fit.inX) / fit.inScale, (input(p).Y - fit.inY) / fit.inScale);
  };
  // Exactly enough points: each gives one equation, solved as it stands. This avoids the normal
  // equations of the other branch, whose products square the condition number.
  if (m == n) {
    for (int32_t row = 0; row < n; ++row) {
      const T_pointGCP *p = active[std::size_t(row)];
      const auto t = termsOf(p);
      for (int32_t k = 0; k < n; ++k)
        a[std::size_t(row)][std::size_t(k)] = t[std::size_t(k)];
      rx[std::size_t(row)] = output(p).X - fit.outX;
      ry[std::size_t(row)] = output(p).Y - fit.outY;
    }
  } else {
    // More points than terms: the normal equations of least squares, with products of terms summed
    // over the points. Only the upper triangle is summed; the symmetric lower half is copied
    // afterwards, and the elimination needs both.
    for (const T_pointGCP *p : active) {
      const auto t = termsOf(p);
      const double ox = output(p).X - fit.outX;
      const double oy = output(p).Y - fit.outY;
      for (int32_t j = 0; j < n; ++j) {
        for (int32_t k = j; k < n; ++k)
          a[std::size_t(j)][std::size_t(k)] += t[std::size_t(j)] * t[std::size_t(k)];
        rx[std::size_t(j)] += ox * t[std::size_t(j)];
        ry[std::size_t(j)] += oy * t[std::size_t(j)];
      }
    }
    for (int32_t j = 0; j < n; ++j)
      for (int32_t k = 0; k < j; ++k)
        a[std::size_t(j)][std::size_t(k)] = a[std::size_t(k)][std::size_t(j)];
  }

  double largest = 0;
  for (const auto &row : a)
    for (double v : row)
      largest = std::max(largest, std::abs(v));
  // Relative to the system's size: four points in the normal equations give a largest entry of 4,
  // the count in the constant term, and so a tolerance of 4e-12.
  const double tolerance = largest * PolynomialPivotTolerance;

  // Gauss-Jordan elimination with partial pivoting; the first of equal candidates wins.
  for (int32_t i = 0; i < n; ++i) {
    int32_t best = i;
    for (int32_t r = i + 1; r < n; ++r)
      if (std::abs(a[std::size_t(r)][std::size_t(i)]) > std::abs(a[std::size_t(best)][std::size_t(i)]))
        best = r;
    // Written as a negated "greater" so that a NaN pivot, for which every comparison is false, is
    // also refused as singular.
    if (!(std::abs(a[std::size_t(best)][std::size_t(i)]) > tolerance)) {
      FError = GIS_TRANSFORM_SINGULAR;
      return false;
    }
    std::swap(a[std::size_t(best)], a[std::size_t(i)]);
    // The right-hand sides must move with their matrix row, or the equations would be paired with
    // the wrong outputs.
    std::swap(rx[std::size_t(best)], rx[std::size_t(i)]);
    std::swap(ry[std::size_t(best)], ry[std::size_t(i)]);
    const auto &pivotRow = a[std::size_t(i)];
    // Clears the column in the rows above the pivot as well as below it, which leaves a diagonal
    // matrix and needs no back substitution.
    for (int32_t j = 0; j < n; ++j) {
      if (j == i)
        continue;
      auto &row = a[std::size_t(j)];
      // Taken before the inner loop, which overwrites this entry with about zero. That loop may
      // start at column i because the pivot row is already cleared to the left of it.
      const double f = row[std::size_t(i)] / pivotRow[std::size_t(i)];
      for (int32_t k = i; k < n; ++k)
        row[std::size_t(k)] -= f * pivotRow[std::size_t(k)];
      rx[std::size_t(j)] -= f * rx[std::size_t(i)];
      ry[std::size_t(j)] -= f * ry[std::size_t(i)];
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    // Coefficients past the order's term count keep their initial zero.
    fit.cx[std::size_t(i)] = rx[std::size_t(i)] / a[std::size_t(i)][std::size_t(i)];
    fit.cy[std::size_t(i)] = ry[std::size_t(i)] / a[std::size_t(i)][std::size_t(i)];
  }
  _fit = fit;
  return true;
}

// Normalises the point with the fit's own means and scale, sums the terms and adds the output mean
// back. With inX 500100, inScale 100, outX 20 and cx[1] = 10 as the only nonzero X coefficient, X
// = 500150 becomes 0.5, then 5, and the result is 25.
TGIS_Point TGIS_TransformPolynomial::apply(const TFit &_fit, const TGIS_Point &_ptg)
{
  const int32_t n = polynomialTermCount(FPolynomialOrder);
  const auto t = polynomialTerms((_ptg.X - _fit.inX) / _fit.inScale, (_ptg.Y - _fit.inY) / _fit.inScale);
  double x = 0, y = 0;
  for (int32_t k = 0; k < n; ++k) {
    x += _fit.cx[std::size_t(k)] * t[std::size_t(k)];
    y += _fit.cy[std::size_t(k)] * t[std::size_t(k)];
  }
  return TGIS_Point{_fit.outX + x, _fit.outY + y};
}

// --- Transforming --------------------------------------------------------------------------------

TGIS_Point TGIS_TransformPolynomial::Transform(const TGIS_Point &_ptg)
{
  // The unchanged point looks like a valid result; the error code is what tells the caller that no
  // mapping took place.
  if (!prepared) {
    FError = GIS_TRANSFORM_NOT_PREPARED;
    return _ptg;
  }
  FError = GIS_TRANSFORM_OK;
  return apply(forward, _ptg);
}

TGIS_Point TGIS_TransformPolynomial::Untransform(const TGIS_Point &_ptg)
{
  if (!prepared) {
    FError = GIS_TRANSFORM_NOT_PREPARED;
    return _ptg;
  }
  FError = GIS_TRANSFORM_OK;
  return apply(inverse, _ptg);
}

void TGIS_TransformPolynomial::Transform3D_Ref(TGIS_Point3D &_ptg)
{
  const TGIS_Point p = Transform(TGIS_Point{_ptg.X, _ptg.Y});
  _ptg.X = p.X;
  _ptg.Y = p.Y;
}

void TGIS_TransformPolynomial::Untransform3D_Ref(TGIS_Point3D &_ptg)
{
  const TGIS_Point p = Untransform(TGIS_Point{_ptg.X, _ptg.Y});
  _ptg.X = p.X;
  _ptg.Y = p.Y;
}

// --- The .trn file -------------------------------------------------------------------------------

void TGIS_TransformPolynomial::LoadFromFile(const QString &_path)
{
  TGIS_Ini ini(nullptr, _path);
  ini.SetSection(GIS_TRN_SECTION);
  SetActive(ini.ReadBoolean(QStringLiteral("Active"), true));

  // AddPoint appends, so without this a second load would add to the old points. If a later entry
  // raises, the points read before it stay in the list without a fit.
  Clear();
  TGIS_Tokenizer tokenizer;
  for (int32_t n = 1; n <= TrnMaxPointKey; ++n) {
    const QString key = trnPointKey(n);
    tokenizer.Execute(ini.ReadString(key, QString()), QStringLiteral(";"));
    const TStringList &fields = tokenizer.Result();
    // A gap ends the list: with Point1, Point2 and Point4 in the file, two points are loaded.
    if (fields.Count() != 6)
      break;
    auto field = [&fields](int i) { return Trim(fields[i]); };
    const int32_t uid = trnUid(field(0), _path, key);
    const TGIS_Point src{trnNumber(field(1), _path, key), trnNumber(field(2), _path, key)};
    const TGIS_Point dst{trnNumber(field(3), _path, key), trnNumber(field(4), _path, key)};
    // An entry "7;10;20;110.5;220;NO" gives uid 7, source (10, 20), destination (110.5, 220) and
    // an inactive point.
    AddPoint(src, dst, uid, trnFlagActive(field(5)));
  }

  // The file counts orders from 1, the enum from 0. Any other value leaves the points loaded but
  // unfitted. A fit that fails here does not raise; it shows in Error and RMS.
  switch (ini.ReadInteger(QStringLiteral("Order"), 0)) {
  case 1:
    Prepare(gisPolynomialOrderFirst);
    break;
  case 2:
    Prepare(gisPolynomialOrderSecond);
    break;
  case 3:
    Prepare(gisPolynomialOrderThird);
    break;
  default:
    break;
  }
  SetCuttingPolygon(ini.ReadString(QStringLiteral("CuttingPolygon"), QString()));
  // Must come last, since AddPoint and Prepare both mark the definition as modified.
  FModified = false;
}

void TGIS_TransformPolynomial::SaveToFile(const QString &_path)
{
  TGIS_Ini ini(nullptr, _path);
  ini.SetSection(GIS_TRN_SECTION);
  ini.Lock();
  ini.WriteString(QStringLiteral("Active"), Active() ? QStringLiteral("YES") : QStringLiteral("NO"),
                  QStringLiteral("YES"));
  ini.WriteString(QStringLiteral("Method"), QStringLiteral("Polynomial"), QString());
  ini.WriteString(QStringLiteral("Order"), QString::number(int(FPolynomialOrder) + 1), QString());
  const int32_t count = GetPointsCount();
  for (int32_t n = 1; n <= count; ++n) {
    const T_pointGCP &p = points[std::size_t(n - 1)];
    // The order of the fields must match the indexes LoadFromFile reads.
    const QString value = QStringLiteral("%1;%2;%3;%4;%5;%6")
                              .arg(p.Uid)
                              .arg(GisFloatToStrDot(p.Src.X), GisFloatToStrDot(p.Src.Y), GisFloatToStrDot(p.Dst.X),
                                   GisFloatToStrDot(p.Dst.Y), p.Active ? QStringLiteral("YES") : QStringLiteral("NO"));
    ini.WriteString(trnPointKey(n), value, QString());
  }
  ini.WriteString(QStringLiteral("CuttingPolygon"), CuttingPolygon(), QString());
  // Left in place, old entries would be read back as points. With three points in the list and
  // five in the file, Point4 and Point5 are emptied and the scan stops at Point6.
  for (int32_t n = count + 1; n <= TrnStaleScanLimit; ++n) {
    const QString key = trnPointKey(n);
    if (ini.ReadString(key, QString()).isEmpty())
      break;
    ini.WriteString(key, QString(), QString());
  }
  ini.Unlock();
  ini.Save();
  // Cleared after Save, so an exception on the way leaves the changes marked as unsaved.
  FModified = false;
}
