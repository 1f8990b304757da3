// PROJ's own test vectors (tests/fixtures/projections/gie: excerpts of its gie files, and cases
// recorded with its cct; see the README there) for the projection classes mended after comparing
// with them: each "+proj=" operation is set up on the class of the same method, with PROJ's
// parameters under this kernel's names, and every accept/expect pair must agree within the case's
// tolerance; an operation that PROJ refuses must fail its set-up (Error 101).

#include "ProjTestSupport.h"

#include "gis/cs/GisCsEllipsoid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A method of PROJ and the class that stands for it; its parameters under this kernel's names (a
// PROJ parameter the method does not use is ignored, as PROJ ignores it).
struct TGieMethod
{
  const char *Proj;
  int32_t Code;
  std::map<std::string, TGIS_CSProjParameter> Parameters;
  // PROJ gives the method defaults of its own (Krovak's Czech and Slovak values, which the class
  // holds too); other methods default every parameter to 0 and the scale to 1.
  bool KeepsClassDefaults = false;
};

const std::map<std::string, TGIS_CSProjParameter> OriginParameters = {
    {"lat_0", gppLatitudeOfOrigin}, {"lon_0", gppCentralMeridian}, {"x_0", gppFalseEasting},
    {"y_0", gppFalseNorthing},      {"k", gppScaleFactor},         {"k_0", gppScaleFactor}};

std::map<std::string, TGIS_CSProjParameter> With(std::map<std::string, TGIS_CSProjParameter> _extra)
{
  _extra.insert(OriginParameters.begin(), OriginParameters.end());
  return _extra;
}

const std::map<std::string, TGIS_CSProjParameter> TwoParallels = {{"lat_1", gppStandardParallel_1},
                                                                  {"lat_2", gppStandardParallel_2}};
const std::map<std::string, TGIS_CSProjParameter> TwoPoints = {
    {"lat_1", gppLatitudeOfPoint_1}, {"lon_1", gppLongitudeOfPoint_1},
    {"lat_2", gppLatitudeOfPoint_2}, {"lon_2", gppLongitudeOfPoint_2}};

const TGieMethod GieMethods[] = {
    {"imw_p", 810119, With(TwoParallels)},
    {"aea", 9822, With(TwoParallels)},
    {"lcc", 9802, With(TwoParallels)},
    {"eqdc", 810024, With(TwoParallels)},
    {"laea", 9821, With({})},
    {"aeqd", 810003, With({})},
    {"stere", 810054, With({{"lat_ts", gppStandardParallel_1}})},
    {"sterea", 9809, With({})},
    {"omerc", 810044, With(TwoPoints)},
    {"ocea", 810075, With(TwoPoints)},
    {"ocea alpha", 810074, With({{"alpha", gppAzimuth}, {"lonc", gppLongitudeOfCenter}})},
    {"krovak", 9819,
     {{"lat_0", gppLatitudeOfCenter}, {"lon_0", gppLongitudeOfCenter}, {"k", gppScaleFactor},
      {"x_0", gppFalseEasting}, {"y_0", gppFalseNorthing}},
     true},
};

// PROJ's ellipsoid names: semi-major axis and inverse flattening (0 a sphere).
struct TGieEllipsoid
{
  const char *Name;
  double SemiMajor;
  double InverseFlattening;
};

const TGieEllipsoid GieEllipsoids[] = {
    {"GRS80", 6378137, 298.257222101}, {"WGS84", 6378137, 298.257223563}, {"intl", 6378388, 297},
    {"clrk66", 6378206.4, 294.9786982138982}, {"bessel", 6377397.155, 299.1528128}, {"sphere", 6370997, 0}};

struct TGiePoint
{
  int Line = 0;
  bool Inverse = false;
  double Tolerance = 0;  // metres
  double In[2] = {};
  bool ExpectFailure = false;
  double Out[2] = {};
};

struct TGieOperation
{
  int Line = 0;
  QString Text;
  bool ExpectFailure = false;  // PROJ refuses the definition itself
  std::vector<TGiePoint> Points;
};

// Metres of a gie tolerance such as "0.1 mm" or "1cm".
double GieTolerance(const QString &_text)
{
  static const QRegularExpression form(QStringLiteral("^([0-9.eE+-]+)\\s*(km|m|cm|mm|um)?$"));
  const QRegularExpressionMatch match = form.match(_text.trimmed());
  if (!match.hasMatch())
    return NaN;
  static const std::map<QString, double> units = {
      {QStringLiteral("km"), 1000}, {QStringLiteral("m"), 1},     {QString(), 1},
      {QStringLiteral("cm"), 0.01}, {QStringLiteral("mm"), 1e-3}, {QStringLiteral("um"), 1e-6}};
  return match.captured(1).toDouble() * units.at(match.captured(2));
}

bool GiePair(const QStringList &_words, double (&_pair)[2])
{
  if (_words.size() < 3)
    return false;
  bool ok1 = false, ok2 = false;
  _pair[0] = QString(_words[1]).remove(QLatin1Char('_')).toDouble(&ok1);
  _pair[1] = QString(_words[2]).remove(QLatin1Char('_')).toDouble(&ok2);
  return ok1 && ok2;
}

// The operations of a gie file: its commands between <gie> and </gie>; other lines are comments,
// as in gie itself. A line that starts with blanks and a "+" continues an operation.
std::vector<TGieOperation> ReadGie(const QString &_path, QString &_error)
{
  std::vector<TGieOperation> result;
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    _error = QStringLiteral("cannot open ") + _path;
    return result;
  }
  bool inside = false;
  bool inverse = false;
  bool continuing = false;
  double tolerance = 5e-4;  // gie's own default
  std::optional<TGiePoint> pending;
  int number = 0;
  while (!file.atEnd()) {
    ++number;
    QString line = QString::fromUtf8(file.readLine());
    line = line.left(line.indexOf(QLatin1Char('#')) < 0 ? line.size() : line.indexOf(QLatin1Char('#')));
    const QString trimmed = line.trimmed();
    if (trimmed == QLatin1String("<gie>") || trimmed == QLatin1String("</gie>")) {
      inside = trimmed == QLatin1String("<gie>");
      continue;
    }
    if (!inside || trimmed.isEmpty())
      continue;
    if (continuing && line.front().isSpace() && trimmed.startsWith(QLatin1Char('+'))) {
      result.back().Text += QLatin1Char(' ') + trimmed;
      continue;
    }
    continuing = false;
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString command = words.front();
    if (command == QLatin1String("operation")) {
      result.push_back({number, trimmed.mid(command.size()).trimmed(), false, {}});
      inverse = false;
      tolerance = 5e-4;
      continuing = true;
    } else if (result.empty()) {
      continue;
    } else if (command == QLatin1String("tolerance")) {
      tolerance = GieTolerance(trimmed.mid(command.size()));
    } else if (command == QLatin1String("direction")) {
      inverse = words.size() > 1 && words[1] == QLatin1String("inverse");
    } else if (command == QLatin1String("accept")) {
      pending = TGiePoint{number, inverse, tolerance, {}, false, {}};
      if (!GiePair(words, pending->In))
        _error = QStringLiteral("line %1: accept needs two numbers").arg(number);
    } else if (command == QLatin1String("expect")) {
      const bool failure = words.size() > 1 && words[1] == QLatin1String("failure");
      if (!pending) {
        if (failure)
          result.back().ExpectFailure = true;
        else
          _error = QStringLiteral("line %1: expect without accept").arg(number);
        continue;
      }
      pending->ExpectFailure = failure;
      if (!failure && !GiePair(words, pending->Out))
        _error = QStringLiteral("line %1: expect needs two numbers").arg(number);
      result.back().Points.push_back(*pending);
      pending.reset();
    }
  }
  return result;
}

// "+proj=omerc +lat_1=45 +ellps=GRS80" as name and value pairs (a bare word has an empty value).
std::map<std::string, QString> GieWords(const QString &_operation)
{
  std::map<std::string, QString> words;
  for (const QString &word : _operation.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    const QString bare = word.startsWith(QLatin1Char('+')) ? word.mid(1) : word;
    const int equals = bare.indexOf(QLatin1Char('='));
    words[(equals < 0 ? bare : bare.left(equals)).toStdString()] = equals < 0 ? QString() : bare.mid(equals + 1);
  }
  return words;
}

const TGieMethod *GieMethodOf(const std::map<std::string, QString> &_words)
{
  if (!_words.count("proj"))
    return nullptr;
  std::string name = _words.at("proj").toStdString();
  // The oblique cylindrical equal-area projection by centre and azimuth is a class of its own.
  if (name == "ocea" && _words.count("alpha"))
    name = "ocea alpha";
  for (const TGieMethod &method : GieMethods)
    if (name == method.Proj)
      return &method;
  return nullptr;
}

// The datum of the operation's ellipsoid: a named one, or a sphere of +R or +a.
TGIS_CSDatum *GieDatum(const std::map<std::string, QString> &_words)
{
  double semiMajor = NaN;
  double inverseFlattening = 0;
  QString name;
  if (_words.count("ellps")) {
    for (const TGieEllipsoid &e : GieEllipsoids)
      if (_words.at("ellps") == QLatin1String(e.Name)) {
        semiMajor = e.SemiMajor;
        inverseFlattening = e.InverseFlattening;
      }
    name = QStringLiteral("Gie_") + _words.at("ellps");
  } else if (_words.count("R") || _words.count("a")) {
    semiMajor = (_words.count("R") ? _words.at("R") : _words.at("a")).toDouble();
    name = QStringLiteral("Gie_Sphere_%1").arg(semiMajor);
  } else {
    semiMajor = 6378137;  // PROJ's default ellipsoid
    inverseFlattening = 298.257222101;
    name = QStringLiteral("Gie_GRS80");
  }
  if (std::isnan(semiMajor))
    return nullptr;
  TGIS_CSEllipsoid *ellipsoid =
      GisCSEllipsoidListInstance()->Prepare(-1, name, semiMajor, inverseFlattening == 0 ? 1 : inverseFlattening);
  return GisCSDatumListInstance()->Prepare(-1, name, ellipsoid->EPSG(), 0);
}

// The class of the method with PROJ's parameters; nil when the operation has no such class.
std::unique_ptr<TGIS_CSProjAbstract> GieProjection(const TGieOperation &_operation, std::string &_why)
{
  const std::map<std::string, QString> words = GieWords(_operation.Text);
  const TGieMethod *method = GieMethodOf(words);
  if (!method) {
    _why = "no class for the method";
    return nullptr;
  }
  TGIS_CSDatum *datum = GieDatum(words);
  if (!datum) {
    _why = "unknown ellipsoid";
    return nullptr;
  }
  std::unique_ptr<TGIS_CSProjAbstract> proj = ProjCopy(method->Code);
  if (!method->KeepsClassDefaults) {
    TGIS_CSProjParameters cleared = proj->GetParameters();
    for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i)
      if (double TGIS_CSProjParameters::*field = GisCSProjParameterField(TGIS_CSProjParameter(i)))
        cleared.*field = i == gppScaleFactor ? 1 : 0;
    proj->SetParameters(cleared);
  }
  for (const auto &[name, value] : words) {
    const auto found = method->Parameters.find(name);
    if (found == method->Parameters.end())
      continue;
    const double number = value.toDouble();
    proj->SetParameter(found->second, GisCSProjParameterIsAngle(found->second) ? number * Deg : number);
  }
  proj->SetDatum(datum);
  return proj;
}

// How far the result lies from the expected one, in metres: on the plane, or for the inverse along
// the surface of the sphere of the semi-major axis.
double GieMiss(const TGIS_CSProjAbstract &_proj, const TGiePoint &_point, const TGIS_Point3D &_got)
{
  if (!_point.Inverse)
    return std::hypot(_got.X - _point.Out[0], _got.Y - _point.Out[1]);
  const double lat = _point.Out[1] * Deg;
  const double dlon = LongitudeDifference(_got.X, _point.Out[0] * Deg);
  return SemiMajorOf(_proj) * std::hypot(dlon * std::cos(lat), _got.Y - lat);
}

class ProjGieCases : public testing::Test
{
protected:
  static std::vector<TGieOperation> Read()
  {
    QString error;
    std::vector<TGieOperation> operations =
        ReadGie(QStringLiteral(CARTEVA_TEST_FIXTURES "/projections/gie/cases.gie"), error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return operations;
  }
};

} // namespace

TEST_F(ProjGieCases, FixtureHoldsTheCasesOfEveryMendedMethod)
{
  const std::vector<TGieOperation> operations = Read();
  std::map<std::string, int> perMethod;
  int points = 0;
  for (const TGieOperation &operation : operations) {
    const TGieMethod *method = GieMethodOf(GieWords(operation.Text));
    ASSERT_NE(method, nullptr) << "line " << operation.Line << ": " << operation.Text.toStdString();
    perMethod[method->Proj] += int(operation.Points.size()) + (operation.ExpectFailure ? 1 : 0);
    points += int(operation.Points.size());
    EXPECT_TRUE(operation.ExpectFailure || !operation.Points.empty()) << "line " << operation.Line;
  }
  EXPECT_GT(points, 100);
  for (const char *method : {"imw_p", "krovak", "ocea", "ocea alpha", "omerc", "stere", "sterea", "lcc", "aea",
                             "eqdc", "laea", "aeqd"})
    EXPECT_GT(perMethod[method], 0) << method;
}

TEST_F(ProjGieCases, EveryCaseAgreesWithProjWithinItsTolerance)
{
  int checked = 0;
  for (const TGieOperation &operation : Read()) {
    std::string why;
    const std::unique_ptr<TGIS_CSProjAbstract> proj = GieProjection(operation, why);
    ASSERT_NE(proj, nullptr) << "line " << operation.Line << ": " << why;
    const std::string where = "line " + std::to_string(operation.Line) + ": " + operation.Text.toStdString();
    if (operation.ExpectFailure) {
      ++checked;
      EXPECT_TRUE(proj->ParamsUnusable()) << where << ": PROJ refuses the definition";
      TGIS_Point3D p{0.1, 0.2, 0, 0};
      proj->Project3D_Ref(p);
      EXPECT_EQ(proj->Error(), GIS_CS_PROJ_ERROR_PARAMETERS) << where;
      continue;
    }
    EXPECT_FALSE(proj->ParamsUnusable()) << where << ": refused (parameter " << proj->UnusableParameter() << ")";
    for (const TGiePoint &point : operation.Points) {
      ++checked;
      TGIS_Point3D p = point.Inverse ? TGIS_Point3D{point.In[0], point.In[1], 0, 0}
                                     : TGIS_Point3D{point.In[0] * Deg, point.In[1] * Deg, 0, 0};
      if (point.Inverse)
        proj->Unproject3D_Ref(p);
      else
        proj->Project3D_Ref(p);
      const std::string at = where + " (line " + std::to_string(point.Line) + ")";
      if (point.ExpectFailure) {
        EXPECT_NE(proj->Error(), 0) << at << ": PROJ fails the point";
        continue;
      }
      ASSERT_EQ(proj->Error(), 0) << at;
      EXPECT_LE(GieMiss(*proj, point, p), point.Tolerance)
          << at << ": got " << (point.Inverse ? p.X / Deg : p.X) << " " << (point.Inverse ? p.Y / Deg : p.Y)
          << ", PROJ " << point.Out[0] << " " << point.Out[1];
    }
  }
  EXPECT_GT(checked, 100);
}
