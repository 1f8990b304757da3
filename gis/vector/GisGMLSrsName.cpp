/*
 * Decides from the text of a srsName whether its coordinates come north first. The trimmed name is
 * matched against a table of accepted forms, and a captured EPSG code must then name a known
 * system. The answer is true when the form follows the authority's order and the system itself is
 * north first; other names give false, with a logged warning where the name or its code is not
 * recognised.
 */
#include "gis/vector/GisGMLSrsName.h"

#include "gis/core/GisLogging.h"
#include "gis/cs/GisCsAxisOrder.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"

#include <QRegularExpression>
#include <QString>

#include <vector>

namespace {

enum class GmlSrsForm
{
  AuthorityOrder,  // the EPSG system's own axis order
  EastFirst,       // easting (longitude) first whatever the system
};

struct GmlSrsPattern
{
  const char *Pattern;  // the EPSG code, where there is one, is the first capture
  GmlSrsForm Form;
};

// In the first row the group before the code is optional and may hold an empty version, so
// "EPSG::4326" and "EPSG:4326" after "crs:" both capture 4326.
constexpr GmlSrsPattern GmlSrsPatterns[] = {
  {R"(^urn:(?:ogc|x-ogc|opengis):def:crs:EPSG:(?:[^:]*:)?(\d+)$)", GmlSrsForm::AuthorityOrder},
  {R"(^https?://www\.opengis\.net/def/crs/EPSG/[^/]+/(\d+)$)", GmlSrsForm::AuthorityOrder},
  {R"(^EPSG:(\d+)$)", GmlSrsForm::EastFirst},
  {R"(^https?://www\.opengis\.net/gml/srs/epsg\.xml#(\d+)$)", GmlSrsForm::EastFirst},
  {R"(^urn:(?:ogc|x-ogc|opengis):def:crs:OGC:[^:]*:CRS(?:84|83|27)$)", GmlSrsForm::EastFirst},
  {R"(^https?://www\.opengis\.net/def/crs/OGC/[^/]+/CRS(?:84|83|27)$)", GmlSrsForm::EastFirst},
};

// The patterns compiled once; matching a shared expression is safe from several threads.
const std::vector<QRegularExpression> &GmlSrsExpressions()
{
  // Built in table order, one expression per row, because the lookup uses the same index for both.
  static const std::vector<QRegularExpression> expressions = [] {
    std::vector<QRegularExpression> compiled;
    for (const GmlSrsPattern &row : GmlSrsPatterns)
      compiled.emplace_back(QLatin1String(row.Pattern), QRegularExpression::CaseInsensitiveOption);
    return compiled;
  }();
  return expressions;
}

bool IsKnownEpsgSystem(std::int32_t code)
{
  return GisCsEpsgIsNorthFirst(code) || TGIS_CSFactory::ByEPSG(code)->EPSG() != 0;
}

void WarnUnknownSrsName(QStringView srsName)
{
  qCWarning(GisLog).noquote() << QStringLiteral("GML srsName \"%1\" names no known coordinate system; "
                                                "its coordinates are read as written")
                                     .arg(srsName.left(200));
}

} // namespace

bool GisGMLSrsNameIsNorthFirst(QStringView srsName)
{
  const QString name = srsName.trimmed().toString();
  if (name.isEmpty())
    return false;
  const std::vector<QRegularExpression> &expressions = GmlSrsExpressions();
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    const GmlSrsPattern &row = GmlSrsPatterns[i];
    const QRegularExpressionMatch match = expressions[i].match(name);
    if (!match.hasMatch())
      continue;
    // The CRS84 family rows have no capture group, so a match there is east first without a code
    // to check.
    if (match.lastCapturedIndex() < 1)
      return false;
    // A run of digits too large for an int, such as 99999999999, fails to convert and is treated
    // as an unknown system.
    bool converted = false;
    const std::int32_t code = match.capturedView(1).toInt(&converted);
    if (!converted || !IsKnownEpsgSystem(code)) {
      WarnUnknownSrsName(srsName);
      return false;
    }
    return row.Form == GmlSrsForm::AuthorityOrder && GisCsEpsgIsNorthFirst(code);
  }
  WarnUnknownSrsName(srsName);
  return false;
}
