/*
 * Turns PROJ's gie text into test cases and runs them on the projection classes. ReadGie parses a
 * file into operations with their points, GieProjection sets up a class for one operation, and
 * GieCompare runs one point on it and says how the result differs. Angles stay in degrees in the
 * parsed points and become radians just before the class is called, while a distance is measured
 * in metres in either direction. A case that cannot be set up is reported through a reason string
 * and a null pointer, so callers must test the pointer before comparing.
 */
#include "ProjGie.h"
#include "ProjReferenceCases.h"

#include "gis/cs/GisCsEllipsoid.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <optional>

// Both spellings of the scale lead to the same parameter. GieProjection walks the words in
// alphabetical order, so with both given "k_0" is set after "k" and wins.
const std::map<std::string, TGIS_CSProjParameter> GieOriginParameters = {
    {"lat_0", gppLatitudeOfOrigin}, {"lon_0", gppCentralMeridian}, {"x_0", gppFalseEasting},
    {"y_0", gppFalseNorthing},      {"k", gppScaleFactor},         {"k_0", gppScaleFactor}};

std::map<std::string, TGIS_CSProjParameter> GieWith(std::map<std::string, TGIS_CSProjParameter> _extra)
{
  // Inserting a range leaves existing keys alone, so an entry in _extra overrides the shared one
  // of the same name.
  _extra.insert(GieOriginParameters.begin(), GieOriginParameters.end());
  return _extra;
}

namespace {

// Metres of a gie tolerance such as "0.1 mm", "1cm" or "50 nm".
double GieTolerance(const QString &_text)
{
  // The unit is optional, and a missing one is captured as an empty string, which the table below
  // maps to metres.
  static const QRegularExpression form(QStringLiteral("^([0-9.eE+-]+)\\s*(km|m|cm|mm|um|nm)?$"));
  const QRegularExpressionMatch match = form.match(_text.trimmed());
  if (!match.hasMatch())
    return NaN;
  static const std::map<QString, double> units = {
      {QStringLiteral("km"), 1000}, {QStringLiteral("m"), 1},     {QString(), 1},
      {QStringLiteral("cm"), 0.01}, {QStringLiteral("mm"), 1e-3}, {QStringLiteral("um"), 1e-6},
      {QStringLiteral("nm"), 1e-9}};
  // The lookup cannot throw, because the pattern admits just the units in the table. "0.1 mm"
  // gives 0.1 * 1e-3 = 1e-4.
  return match.captured(1).toDouble() * units.at(match.captured(2));
}

// A number of gie: decimal, with "_" between digit groups, or degrees, minutes and seconds
// ("-80d32'30.000", a hemisphere letter may follow).
bool GieNumber(QString _text, double &_value)
{
  _text.remove(QLatin1Char('_'));
  bool ok = false;
  // A failed conversion leaves 0 in _value, and it stays 0 when the second form does not match
  // either. GieProjection relies on this for values that are no number.
  _value = _text.toDouble(&ok);
  if (ok)
    return true;
  static const QRegularExpression dms(
      QStringLiteral("^([+-]?)(\\d+(?:\\.\\d*)?)d(?:(\\d+(?:\\.\\d*)?)')?(?:(\\d+(?:\\.\\d*)?)\"?)?([NSEWnsew]?)$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = dms.match(_text);
  if (!match.hasMatch())
    return false;
  // Groups that did not match convert to 0, so minutes and seconds may be left out. "80d32'30"
  // gives 80 + 32 / 60 + 30 / 3600 = 80.541667.
  _value = match.captured(2).toDouble() + match.captured(3).toDouble() / 60 + match.captured(4).toDouble() / 3600;
  // The sign is read from the text and applied to the whole sum, so "-0d30'" gives -0.5 although
  // its degrees are 0. A minus together with S or W negates once, not twice.
  const QString hemisphere = match.captured(5).toUpper();
  if (match.captured(1) == QLatin1String("-") || hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W"))
    _value = -_value;
  return true;
}

// The coordinates after the command word: two, and a third when one follows.
bool GieCoordinates(const QStringList &_words, double (&_coordinates)[3])
{
  // Word 0 is the command itself. A third word that is no number does not fail the line; the
  // height is then 0.
  if (_words.size() < 3 || !GieNumber(_words[1], _coordinates[0]) || !GieNumber(_words[2], _coordinates[1]))
    return false;
  if (_words.size() < 4 || !GieNumber(_words[3], _coordinates[2]))
    _coordinates[2] = 0;
  return true;
}

bool IsGieOpening(const QString &_line)
{
  return _line == QLatin1String("<gie>") || _line == QLatin1String("<gie-strict>");
}

bool IsGieClosing(const QString &_line)
{
  return _line == QLatin1String("</gie>") || _line == QLatin1String("</gie-strict>");
}

// PROJ's named ellipsoids: semi-major axis, and inverse flattening or semi-minor axis.
struct TGieEllipsoid
{
  const char *Name;
  double SemiMajor;
  double InverseFlattening;
  // 0 when the ellipsoid is given by its inverse flattening; otherwise this axis decides the
  // shape.
  double SemiMinor;
};

const TGieEllipsoid GieEllipsoids[] = {
#include "ProjGieEllipsoidsData.inc"
};

// PROJ's parameters that change what an operation computes in a way no class here has a form for
// (units, axes, meridians other than Greenwich, datum shifts...): an operation with one is not set up.
// The spheres PROJ derives from the ellipsoid (+R_A, +R_lat_a=...) are among them.
const char *const GieUnsupportedWords[] = {"to_meter", "pm",      "axis",     "geoc",    "over",       "towgs84",
                                           "nadgrids", "lon_wrap", "init",    "inv",     "datum",      "vto_meter",
                                           "geoidgrids", "R_A",    "R_V",     "R_a",     "R_g",        "R_h",
                                           "R_lat_a",  "R_lat_g"};

// Why the operation has a form the method's class lacks; empty when it has none.
std::string GieLackedForm(const TGieMethod &_method, const TGieWords &_words)
{
  for (const char *unsupported : GieUnsupportedWords)
    if (_words.count(unsupported))
      return std::string("+") + unsupported + " has no form here";
  // An explicit "+units=m" changes nothing and passes.
  if (_words.count("units") && _words.at("units") != QLatin1String("m"))
    return "+units other than metres have no form here";
  if (_method.Lacks)
    for (const QString &word : QString::fromLatin1(_method.Lacks).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (_words.count(word.toStdString()))
        return "+" + word.toStdString() + " is fixed in the class";
  // The reverse of the check above: here the absence of a word rules the operation out.
  if (_method.Implied && !_words.count(_method.Implied))
    return std::string("the class always applies +") + _method.Implied;
  return {};
}

// Axes of the operation's ellipsoid: a named one, or one given by its semi-major axis and a second
// figure, or a sphere of +R; PROJ's default is GRS 1980. Nothing when the operation's form is
// unknown or its figure one PROJ refuses.
std::optional<std::pair<double, double>> GieAxes(const TGieWords &_words, QString &_name)
{
  // An inverse flattening of 0 stands for a sphere throughout this function, and NaN in b means
  // that no semi-minor axis is given.
  double a = 6378137, rf = 298.257222101, b = NaN;
  _name = QStringLiteral("GRS80");
  if (_words.count("ellps")) {
    const TGieEllipsoid *found = nullptr;
    for (const TGieEllipsoid &e : GieEllipsoids)
      if (_words.at("ellps") == QLatin1String(e.Name))
        found = &e;
    if (!found)
      return std::nullopt;
    a = found->SemiMajor;
    rf = found->InverseFlattening;
    b = found->SemiMinor == 0 ? NaN : found->SemiMinor;
    _name = _words.at("ellps");
  }
  // A radius overrides both a named ellipsoid and "+a", and no second figure is looked at.
  if (_words.count("R")) {
    a = _words.at("R").toDouble();
    return std::make_pair(a, 0.0);
  }
  if (_words.count("a")) {
    a = _words.at("a").toDouble();
    rf = 0;  // a sphere unless a second figure follows
    b = NaN;
  }
  // Of several second figures the first in the order rf, f, b is used. A flattening of 0 would
  // divide by zero, so it becomes the sphere's 0.
  if (_words.count("rf"))
    rf = _words.at("rf").toDouble();
  else if (_words.count("f"))
    rf = _words.at("f").toDouble() == 0 ? 0 : 1 / _words.at("f").toDouble();
  else if (_words.count("b"))
    b = _words.at("b").toDouble();
  else if (_words.count("es") || _words.count("e"))
    return std::nullopt;
  // A semi-minor axis is turned into an inverse flattening: 6400000 and 6380000 give 6400000 /
  // 20000 = 320. Equal axes would divide by zero and mean a sphere. A b above a gives a negative
  // figure, which the next check refuses.
  if (!std::isnan(b))
    rf = b == a ? 0 : a / (a - b);
  // A flattening of 1 or more, or below 0, and an inverse flattening given as 0, PROJ refuses.
  if ((_words.count("rf") && rf == 0) || (rf != 0 && !(rf > 1)))
    return std::nullopt;
  return std::make_pair(a, rf);
}

// The datum of the operation's ellipsoid.
TGIS_CSDatum *GieDatum(const TGieWords &_words)
{
  QString name;
  const std::optional<std::pair<double, double>> axes = GieAxes(_words, name);
  // Written as a negation so that NaN is refused along with 0 and negative axes. Text that is no
  // number converts to 0 and ends here too.
  if (!axes || !(axes->first > 0))
    return nullptr;
  // Seventeen significant digits tell any two different doubles apart, so ellipsoids of different
  // shape get different keys even when they share a name, as with "+R" beside the default GRS80.
  const QString key =
      QStringLiteral("Gie_%1_%2_%3").arg(name).arg(axes->first, 0, 'g', 17).arg(axes->second, 0, 'g', 17);
  // The sphere's 0 is handed over as 1. The ellipsoid has to be prepared before the datum, which
  // refers to it by its code.
  TGIS_CSEllipsoid *ellipsoid =
      GisCSEllipsoidListInstance()->Prepare(-1, key, axes->first, axes->second == 0 ? 1 : axes->second);
  return GisCSDatumListInstance()->Prepare(-1, key, ellipsoid->EPSG(), 0);
}

} // namespace

// Reads line by line with a small state: the direction and tolerance in force, the accepted point
// still waiting for its expect, and the last one completed. A malformed line sets _error but does
// not stop the reading, so the operations are returned as well and a later error replaces an
// earlier one. _error is not cleared here; the caller passes it in empty.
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
  std::optional<TGiePoint> last;  // the operation's last accepted point
  int number = 0;
  while (!file.atEnd()) {
    ++number;
    QString line = QString::fromUtf8(file.readLine());
    // Comments are cut off first, so a tag or command followed by one is still recognised.
    if (line.indexOf(QLatin1Char('#')) >= 0)
      line = line.left(line.indexOf(QLatin1Char('#')));
    const QString trimmed = line.trimmed();
    if (IsGieOpening(trimmed) || IsGieClosing(trimmed)) {
      inside = IsGieOpening(trimmed);
      continue;
    }
    if (!inside || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('=')))
      continue;
    // Tested before the commands, on the untrimmed line: straight after an operation an indented
    // line is joined to its text, whatever its first word. The first line that is not indented
    // ends this, and later indentation has no meaning.
    if (continuing && line.front().isSpace()) {
      QString more = trimmed;
      if (more.endsWith(QLatin1Char('\\')))
        more.chop(1);
      result.back().Text += QLatin1Char(' ') + more.trimmed();
      continue;
    }
    continuing = false;
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString command = words.front();
    if (command == QLatin1String("operation")) {
      QString text = trimmed.mid(command.size()).trimmed();
      if (text.endsWith(QLatin1Char('\\')))
        text.chop(1);
      result.push_back({number, text.trimmed(), false, {}});
      // Direction, tolerance and accepted points do not carry over from one operation to the next.
      inverse = false;
      tolerance = 5e-4;
      continuing = true;
      pending.reset();
      last.reset();
    } else if (result.empty()) {
      // Without an operation there is nothing to attach a point to, and result.back() below needs
      // an element.
      continue;
    } else if (command == QLatin1String("tolerance")) {
      tolerance = GieTolerance(trimmed.mid(command.size()));
      if (std::isnan(tolerance))
        _error = QStringLiteral("line %1: a tolerance of an unknown form").arg(number);
    } else if (command == QLatin1String("direction")) {
      inverse = words.size() > 1 && words[1] == QLatin1String("inverse");
    } else if (command == QLatin1String("accept")) {
      // Takes the direction and tolerance in force now; a change before the matching expect does
      // not reach this point. A second accept without an expect between replaces the first.
      pending = TGiePoint{number, inverse, tolerance, {}, false, {}};
      if (!GieCoordinates(words, pending->In))
        _error = QStringLiteral("line %1: accept needs two numbers").arg(number);
    } else if (command == QLatin1String("expect")) {
      const bool failure = words.size() > 1 && words[1] == QLatin1String("failure");
      if (!pending && last) {
        // A second expect of the same accepted point, after a change of direction.
        pending = *last;
        // The copy keeps the accepted coordinates but takes the settings of this line, so one
        // accept can be checked forward and then inverse.
        pending->Line = number;
        pending->Inverse = inverse;
        pending->Tolerance = tolerance;
      }
      if (!pending) {
        // A failure expected before any point was accepted is about the definition itself, so it
        // marks the operation.
        if (failure)
          result.back().ExpectFailure = true;
        else
          _error = QStringLiteral("line %1: expect without accept").arg(number);
        continue;
      }
      pending->ExpectFailure = failure;
      if (!failure && !GieCoordinates(words, pending->Out))
        _error = QStringLiteral("line %1: expect needs two numbers").arg(number);
      result.back().Points.push_back(*pending);
      // Kept for a further expect or a round trip of the same point.
      last = pending;
      pending.reset();
    } else if (command == QLatin1String("roundtrip")) {
      // Of the point accepted last, in the direction now set: "roundtrip 100 1 mm".
      // One before the operation's first accept would take whatever gie accepted before: none.
      const std::optional<TGiePoint> &accepted = pending ? pending : last;
      // A point that is expected to fail has no result to take back.
      if (!accepted || accepted->ExpectFailure)
        continue;
      // A copy, so a pending point still waits for its expect afterwards.
      TGiePoint trip = *accepted;
      trip.Line = number;
      trip.Inverse = inverse;
      trip.Roundtrips = words.size() > 1 ? words[1].toInt() : 100;
      // The tolerance may be split over several words: "roundtrip 100 1 mm" joins "1" and "mm"
      // again. Without one the tolerance in force applies, and without a count 100 trips are made.
      trip.Tolerance = words.size() > 2 ? GieTolerance(QStringList(words.mid(2)).join(QLatin1Char(' '))) : tolerance;
      if (trip.Roundtrips <= 0 || std::isnan(trip.Tolerance))
        _error = QStringLiteral("line %1: a round trip of an unknown form").arg(number);
      result.back().Points.push_back(trip);
    }
  }
  return result;
}

TGieWords GieWords(const QString &_operation)
{
  TGieWords words;
  for (const QString &word : _operation.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    const QString bare = word.startsWith(QLatin1Char('+')) ? word.mid(1) : word;
    const int equals = bare.indexOf(QLatin1Char('='));
    // "+lat_1=45" is stored as "lat_1" with "45". A bare word gets an empty value, so its presence
    // has to be tested with count. A repeated word keeps its last value.
    words[(equals < 0 ? bare : bare.left(equals)).toStdString()] = equals < 0 ? QString() : bare.mid(equals + 1);
  }
  return words;
}

const TGieMethod *GieMethodOf(const TGieWords &_words)
{
  // A pipeline's steps are methods of their own.
  if (!_words.count("proj") || _words.count("step"))
    return nullptr;
  const std::string name = _words.at("proj").toStdString();
  const TGieMethod *plain = nullptr;
  for (const TGieMethod &method : GieMethods()) {
    if (name != method.Proj)
      continue;
    // A row without a required word is only remembered, as a later row may fit better. A row whose
    // word is present is returned at once.
    if (!method.Requires) {
      if (!plain)
        plain = &method;
    } else if (_words.count(method.Requires)) {
      return &method;
    }
  }
  return plain;
}

// The steps depend on their order: the class's own values are cleared before the operation's are
// set, and Adjust runs after them so that it can change what they gave. The caller owns the
// result, and _why is empty on success.
std::unique_ptr<TGIS_CSProjAbstract> GieProjection(const TGieOperation &_operation, std::string &_why)
{
  const TGieWords words = GieWords(_operation.Text);
  const TGieMethod *method = GieMethodOf(words);
  if (!method) {
    _why = "no class for the method";
    return nullptr;
  }
  _why = GieLackedForm(*method, words);
  if (!_why.empty())
    return nullptr;
  TGIS_CSDatum *datum = GieDatum(words);
  if (!datum) {
    _why = "an ellipsoid of a form unknown here, or one PROJ refuses";
    return nullptr;
  }
  std::unique_ptr<TGIS_CSProjAbstract> proj = ProjCopy(method->Code);
  if (!proj) {
    _why = "no class registered under " + std::to_string(method->Code);
    return nullptr;
  }
  // Without this, a parameter the operation leaves out would keep the class's default instead of
  // 0, or 1 for the scale. Parameters for which no field is returned are skipped.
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
    double number = 0;  // a value that is no number stays 0
    GieNumber(value, number);
    // Angles are written in degrees and the class takes radians; lengths and the scale pass
    // unchanged.
    proj->SetParameter(found->second, GisCSProjParameterIsAngle(found->second) ? number * Deg : number);
  }
  if (method->Adjust)
    method->Adjust(*proj, words);
  proj->SetDatum(datum);
  return proj;
}

namespace {

// How far a point lies from a wanted one (degrees and height, or metres), in metres.
double GieDistance(const TGIS_CSProjAbstract &_proj, bool _angular, const TGIS_Point3D &_got,
                   const double (&_wanted)[3])
{
  // For angular results _got is in radians but _wanted in degrees. The height is in metres in both
  // cases and counts fully.
  const double height = _got.Z - _wanted[2];
  if (!_angular)
    return std::hypot(_got.X - _wanted[0], _got.Y - _wanted[1], height);
  const double lat = _wanted[1] * Deg;
  // A step in longitude shrinks with the cosine of the latitude: at 60 degrees 1e-6 radians on an
  // axis of 6378137 m is about 3.2 m, half of what it is on the equator.
  const double dlon = LongitudeDifference(_got.X, _wanted[0] * Deg);
  return std::hypot(SemiMajorOf(_proj) * std::hypot(dlon * std::cos(lat), _got.Y - lat), height);
}

// The accepted point as the class takes it: radians, or metres for the inverse.
TGIS_Point3D GieInput(const TGiePoint &_point)
{
  return _point.Inverse ? TGIS_Point3D{_point.In[0], _point.In[1], _point.In[2], 0}
                        : TGIS_Point3D{_point.In[0] * Deg, _point.In[1] * Deg, _point.In[2], 0};
}

void GieApply(TGIS_CSProjAbstract &_proj, TGIS_Point3D &_p, bool _inverse)
{
  if (_inverse)
    _proj.Unproject3D_Ref(_p);
  else
    _proj.Project3D_Ref(_p);
}

std::string GieMetres(double _metres)
{
  return QString::number(_metres, 'g', 3).toStdString() + " m";
}

TGieOutcome GieRoundtripCompare(TGIS_CSProjAbstract &_proj, const TGiePoint &_point)
{
  // Each trip applies the point's own direction and then the opposite one, so p ends in the units
  // it started in. The result of one trip is the input of the next, which lets small errors add
  // up.
  TGIS_Point3D p = GieInput(_point);
  for (int trip = 0; trip < _point.Roundtrips; ++trip)
    for (const bool inverse : {_point.Inverse, !_point.Inverse}) {
      GieApply(_proj, p, inverse);
      // Stops at the first failure, since the coordinates after it are no input for another step.
      if (_proj.Error() != 0)
        return {"error " + std::to_string(_proj.Error()) + " in round trip " + std::to_string(trip + 1), GieBandFails};
    }
  // The drift is measured against the accepted point, which is in degrees for a forward case;
  // hence the negated direction, unlike in GieMiss.
  const double drift = GieDistance(_proj, !_point.Inverse, p, _point.In);
  if (drift <= _point.Tolerance)
    return {};
  return {std::to_string(_point.Roundtrips) + " round trips drift " + GieMetres(drift), GieDistanceBand(drift)};
}

} // namespace

double GieMiss(const TGIS_CSProjAbstract &_proj, const TGiePoint &_point, const TGIS_Point3D &_got)
{
  // The result of an inverse is angular, that of a forward projection is in metres.
  return GieDistance(_proj, _point.Inverse, _got, _point.Out);
}

std::string GieDistanceBand(double _metres)
{
  static const char *const decades[] = {"<1mm", "1mm-1cm", "1cm-10cm", "10cm-1m", "1m-10m", "10m-100m",
                                        "100m-1km", "1km-10km", "10km-100km", "100km-1000km"};
  // Each band includes its lower limit and excludes its upper one. 0.25 m passes the limits 0.001,
  // 0.01 and 0.1 and stops below 1, giving "10cm-1m". NaN is below no limit and ends in the last
  // band.
  double limit = 1e-3;
  for (const char *decade : decades) {
    if (_metres < limit)
      return decade;
    limit *= 10;
  }
  return ">1000km";
}

TGieOutcome GieCompare(TGIS_CSProjAbstract &_proj, const TGiePoint &_point)
{
  // A round trip needs the inverse even when it starts forward, so both kinds are turned away here
  // before any call.
  if ((_point.Inverse || _point.Roundtrips > 0) && !_proj.IsRevertible())
    return {"the class has no inverse", GieBandNoInverse};
  if (_point.Roundtrips > 0)
    return GieRoundtripCompare(_proj, _point);
  TGIS_Point3D p = GieInput(_point);
  GieApply(_proj, p, _point.Inverse);
  // Any error of the class counts as agreement; its number is not compared.
  if (_point.ExpectFailure) {
    if (_proj.Error() != 0)
      return {};
    return {"PROJ fails the point, the class gives a result", GieBandResult};
  }
  // The error is tested before the distance, because a failed point has no coordinates worth
  // measuring.
  if (_proj.Error() != 0)
    return {"error " + std::to_string(_proj.Error()), GieBandFails};
  const double miss = GieMiss(_proj, _point, p);
  // NaN on either side makes this comparison false, so such a result counts as a disagreement.
  if (miss <= _point.Tolerance)
    return {};
  // An inverse result is turned back into degrees, so that it reads in the same units as PROJ's
  // figures beside it.
  return {"got " + std::to_string(_point.Inverse ? p.X / Deg : p.X) + " " +
              std::to_string(_point.Inverse ? p.Y / Deg : p.Y) + ", PROJ " + std::to_string(_point.Out[0]) + " " +
              std::to_string(_point.Out[1]) + " (" + GieMetres(miss) + " off)",
          GieDistanceBand(miss)};
}

std::string GieDisagreement(TGIS_CSProjAbstract &_proj, const TGiePoint &_point)
{
  return GieCompare(_proj, _point).Disagreement;
}
