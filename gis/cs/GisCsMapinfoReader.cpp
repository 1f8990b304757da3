// Reading a MapInfo CoordSys clause into a coordinate system.

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsMapinfoCoordSys.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/SysUtils.h"

#include <optional>

namespace {

const QString Delimiters = QStringLiteral(" \t(),");
const QString BoundsToken = QStringLiteral("BOUNDS");
const QString CustomDatum = QStringLiteral("9999");
const QString CustomShifts = QStringLiteral("999");
constexpr qsizetype ProjParamCount = 6;
constexpr qsizetype DatumParamCount = 8;
// The values a custom datum of each kind gives: 9999 all eight, 999 the three shifts.
constexpr qsizetype CustomDatumValues = 8;
constexpr qsizetype CustomShiftsValues = 3;

// The tokens of a clause, with the failures that name it.
class TClauseTokens
{
public:
  explicit TClauseTokens(const QString &_clause) : FClause(_clause)
  {
    TGIS_Tokenizer tokenizer;
    tokenizer.Execute(_clause.toUpper(), Delimiters, true);
    for (int i = 0; i < tokenizer.Result().Count(); ++i)
      FTokens << tokenizer.Result()[i];
  }

  qsizetype Count() const { return FTokens.size(); }
  bool Has(qsizetype _index) const { return _index < FTokens.size(); }
  QString At(qsizetype _index) const { return Has(_index) ? FTokens[_index] : QString(); }

  // A token that must be present; the clause is short without it.
  QString Required(qsizetype _index) const
  {
    if (!Has(_index))
      throw Failure();
    return FTokens[_index];
  }

  int32_t Integer(qsizetype _index) const
  {
    const QString text = Required(_index);
    try {
      return StrToInt(text);
    } catch (const Exception &e) {
      throw Failure(e);
    }
  }

  // Up to _count values from _from on, stopping at the end or at a Bounds part, into an array of
  // _size (missing ones 0). A value that is not a number ends the list, or raises when _strict.
  std::vector<double> Values(qsizetype _from, qsizetype _count, qsizetype _size, bool _strict) const
  {
    std::vector<double> values(std::size_t(_size), 0.0);
    for (qsizetype i = 0; i < _count && Has(_from + i) && FTokens[_from + i] != BoundsToken; ++i) {
      try {
        values[std::size_t(i)] = GisStrToFloatAnySep(FTokens[_from + i]);
      } catch (const Exception &e) {
        if (_strict)
          throw Failure(e);
        break;
      }
    }
    return values;
  }

private:
  EGIS_Exception Failure() const { return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), FClause, 0); }
  EGIS_Exception Failure(const Exception &_inner) const
  {
    return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), _inner, FClause, 0);
  }

  QString FClause;
  QStringList FTokens;
};

} // namespace

TGIS_CSCoordinateSystem *GisCSFromMapInfoCoordSys(const QString &_coordsys)
{
  const TClauseTokens tokens(_coordsys);
  if (tokens.Count() == 0)
    return GisCSUnknownCoordinateSystemInstance();

  // With "CoordSys" only the Earth form describes a system; without it the numbers start at once.
  qsizetype at = 0;
  if (tokens.At(0) == QLatin1String("COORDSYS")) {
    if (tokens.Count() < 3 || tokens.At(1) != QLatin1String("EARTH") || tokens.At(2) != QLatin1String("PROJECTION"))
      return GisCSUnknownCoordinateSystemInstance();
    at = 3;
  }

  const int32_t projection = tokens.Integer(at);
  const QString datum = tokens.Required(at + 1);
  int32_t ellipsoid = -1;
  QString units;
  std::vector<double> datumParams;
  qsizetype params = at + 2;
  if (datum == CustomDatum || datum == CustomShifts) {
    // A custom datum: the ellipsoid, the datum's values, then the unit and the projection's values.
    const qsizetype count = datum == CustomDatum ? CustomDatumValues : CustomShiftsValues;
    ellipsoid = tokens.Integer(at + 2);
    datumParams = tokens.Values(at + 3, count, DatumParamCount, true);
    units = tokens.At(at + 3 + count);
    params = at + 4 + count;
  } else if (projection != 1) {
    units = tokens.At(at + 2);
    params = at + 3;
  }
  const std::vector<double> projParams = tokens.Values(params, ProjParamCount, ProjParamCount, false);
  return GisCSFromMapInfoNumbers(projection, tokens.Integer(at + 1), ellipsoid, units, projParams, datumParams);
}
