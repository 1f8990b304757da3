// The projection parameters of the coordinate-system setup: their rows, layout, texts and checks.

#include "services/GisControlCsSystemSetup.h"

#include "gis/core/GisDMS.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjections.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <optional>

namespace {

// How a parameter is written and read.
enum TSetupParameterKind { spkLongitude, spkLatitude, spkAngle, spkNumber, spkZone };

// One row of the table below, which is indexed by the parameter's ordinal: its order has to follow
// TGIS_CSProjParameter, or a value would be shown and read under another parameter's label. Kind
// picks the writer and the parser together.
struct TSetupParameterRow
{
  const char *Name;  // the controls are edtProjcs<Name> and lblProjcs<Name>
  TGIS_MessageId Label;
  TSetupParameterKind Kind;
};

// By row: the parameters in their order, then the central parallel.
const std::array<TSetupParameterRow, GIS_CS_SETUP_PARAMETER_ROWS> SetupParameterRows = {{
    {"CentralMeridian", GIS_RS_CSSETUP_CENTRAL_MERIDIAN, spkLongitude},
    {"LatitudeOfOrigin", GIS_RS_CSSETUP_LATITUDE_OF_ORIGIN, spkLatitude},
    {"FalseEasting", GIS_RS_CSSETUP_FALSE_EASTING, spkNumber},
    {"FalseNorthing", GIS_RS_CSSETUP_FALSE_NORTHING, spkNumber},
    {"StandardParallel_1", GIS_RS_CSSETUP_STANDARD_PARELLEL_1, spkLatitude},
    {"StandardParallel_2", GIS_RS_CSSETUP_STANDARD_PARALLEL_2, spkLatitude},
    {"PseudoStandardParallel_1", GIS_RS_CSSETUP_PSEUDO_STANDARD_PARALLEL_1, spkLatitude},
    {"Zone", GIS_RS_CSSETUP_ZONE, spkZone},
    {"ScaleFactor", GIS_RS_CSSETUP_SCALE_FACTOR, spkNumber},
    {"LongitudeOfCenter", GIS_RS_CSSETUP_LONGITUDE_OF_CENTER, spkLongitude},
    {"LatitudeOfCenter", GIS_RS_CSSETUP_LATITUDE_OF_CENTER, spkLatitude},
    {"Azimuth", GIS_RS_CSSETUP_AZIMUTH, spkAngle},
    {"LongitudeOfPoint_1", GIS_RS_CSSETUP_LONGITUDE_OF_POINT_1, spkLongitude},
    {"LatitudeOfPoint_1", GIS_RS_CSSETUP_LATITUDE_OF_POINT_1, spkLatitude},
    {"LongitudeOfPoint_2", GIS_RS_CSSETUP_LONGITUDE_OF_POINT_2, spkLongitude},
    {"LatitudeOfPoint_2", GIS_RS_CSSETUP_LATITUDE_OF_POINT_2, spkLatitude},
    {"XScale", GIS_RS_CSSETUP_X_SCALE, spkNumber},
    {"YScale", GIS_RS_CSSETUP_Y_SCALE, spkNumber},
    {"XYPlaneRotation", GIS_RS_CSSETUP_XY_PLANE_ROTATION, spkAngle},
    {"CentralParallel", GIS_RS_CSSETUP_CENTRAL_PARALLEL, spkLatitude},
}};

// The rows of the layout, two parameters a row; -1 for an empty place.
constexpr std::array<std::array<int, 2>, 10> SetupParameterLayout = {{
    {gppCentralMeridian, gppLatitudeOfOrigin},
    {gppFalseEasting, gppFalseNorthing},
    {gppStandardParallel_1, gppStandardParallel_2},
    {gppPseudoStandardParallel_1, gppZone},
    {gppScaleFactor, gppAzimuth},
    {gppLongitudeOfCenter, gppLatitudeOfCenter},
    {gppLongitudeOfPoint_1, gppLatitudeOfPoint_1},
    {gppLongitudeOfPoint_2, gppLatitudeOfPoint_2},
    {gppXScale, gppYScale},
    {gppXYPlaneRotation, -1},
}};

// Pixels for the hand-made layout. The second column starts at 5 + 170 + 12 = 187, and the box is
// 2 * 170 + 12 + 2 * 5 = 362 wide.
constexpr int SetupFieldWidth = 170;
constexpr int SetupColumnGap = 12;
constexpr int SetupMargin = 5;

// The counterpart of SetupParameterValue: a kind added here needs its parser there, or a text
// shown by the dialog would not read back. Numbers are written with a dot, while reading takes
// other separators too.
QString SetupParameterText(TSetupParameterKind _kind, double _value)
{
  switch (_kind) {
  case spkLongitude:
    return GisLongitudeToDMS(_value);
  case spkLatitude:
    return GisLatitudeToDMS(_value);
  case spkAngle:
    return GisRadToDMS(_value);
  case spkNumber:
    return GisFloatToStrDot(_value);
  case spkZone:
    return QString::number(int32_t(_value));
  }
  return {};
}

// The value of a field; raises the parser's error when the text does not read.
double SetupParameterValue(TSetupParameterKind _kind, const QString &_text)
{
  switch (_kind) {
  case spkLongitude:
    return GisDMSToLongitude(_text);
  case spkLatitude:
    return GisDMSToLatitude(_text);
  case spkAngle:
    return GisDMSToRad(_text);
  case spkNumber: {
    const double value = GisStrToFloatAnySep(_text);
    // Infinity and NaN are refused even if the parser lets them through. ReadParameters uses NaN
    // for a parameter that the projection does not have, so a typed one would be taken for a
    // missing value.
    if (!std::isfinite(value))
      throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(_text));
    return value;
  }
  case spkZone:
    return StrToInt(_text.trimmed());
  }
  return 0;
}

} // namespace

// Makes the controls hidden and without a layout manager, so they are sized here and placed later
// by LayoutParameterRows. The arrays are filled by row, which is how the other methods find a
// parameter's field.
void TGIS_ControlCSSystemSetup::BuildParameterRows(QWidget *_box)
{
  for (int row = 0; row < GIS_CS_SETUP_PARAMETER_ROWS; ++row) {
    const TSetupParameterRow &definition = SetupParameterRows[std::size_t(row)];
    auto *label = new QLabel(GisLocalizedText(definition.Label), _box);
    auto *field = new QLineEdit(_box);
    label->setObjectName(QStringLiteral("lblProjcs") + QLatin1String(definition.Name));
    field->setObjectName(QStringLiteral("edtProjcs") + QLatin1String(definition.Name));
    label->setBuddy(field);
    label->adjustSize();
    field->resize(SetupFieldWidth, field->sizeHint().height());
    label->hide();
    field->hide();
    lblProjcs[std::size_t(row)] = label;
    edtProjcs[std::size_t(row)] = field;
  }
}

TGIS_CSProjAbstract *TGIS_ControlCSSystemSetup::SelectedProjection() const
{
  // The helper's events can run before the constructor has stored it; the projection then comes
  // from cmbProjcsProjChange. Without this test those events would use a null helper.
  if (!FHlpProjcsProj)
    return FProjectionBeingMade;
  return dynamic_cast<TGIS_CSProjAbstract *>(FHlpProjcsProj->SelectedObject());
}

TGIS_CSGeographicCoordinateSystem *TGIS_ControlCSSystemSetup::SelectedGeocs() const
{
  // Null before the helper exists or when no geographic system is selected;
  // ShowProjectionParameters then counts from a meridian of 0.
  return FHlpGeocs ? dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(FHlpGeocs->SelectedObject()) : nullptr;
}

// Places the pairs of SetupParameterLayout from the top down and closes the gap of a pair with
// nothing to show. A pair with one visible parameter keeps its full height and leaves the other
// place empty. A null projection gives an empty set, which hides them all.
void TGIS_ControlCSSystemSetup::LayoutParameterRows(const TGIS_CSProjAbstract *_projection)
{
  const TGIS_CSProjParameterSet used = _projection ? _projection->ParametersSet() : TGIS_CSProjParameterSet();
  sbxProjcs->verticalScrollBar()->setValue(0);
  QWidget *box = sbxProjcs->widget();
  const int labelHeight = lblProjcs[0]->sizeHint().height();
  const int fieldHeight = edtProjcs[0]->sizeHint().height();
  // With a label 16 high and a field 22 high a row takes 16 + 2 + 22 + 6 = 46. If the first two
  // pairs show, y goes from 5 to 51 to 97; a hidden third pair leaves it at 97 for the next.
  const int rowHeight = labelHeight + 2 + fieldHeight + 6;
  int y = SetupMargin;
  for (std::size_t place = 0; place < SetupParameterLayout.size(); ++place) {
    bool shows = false;
    for (std::size_t column = 0; column < 2; ++column) {
      const int parameter = SetupParameterLayout[place][column];
      if (parameter < 0)
        continue;
      const bool visible = used.Contains(TGIS_CSProjParameter(parameter));
      QLabel *label = lblProjcs[std::size_t(parameter)];
      QLineEdit *field = edtProjcs[std::size_t(parameter)];
      const int x = SetupMargin + int(column) * (SetupFieldWidth + SetupColumnGap);
      // Hidden controls are moved too, which does no harm: y does not advance for them, so the
      // next visible pair takes the same place.
      label->move(x, y);
      field->move(x, y + labelHeight + 2);
      label->setVisible(visible);
      field->setVisible(visible);
      shows = shows || visible;
    }
    // The rows below the first start under it when it shows anything, else at the top.
    if (place == 0)
      y = shows ? rowHeight + SetupMargin : SetupMargin;
    else if (shows)
      y += rowHeight;
  }
  // This row has no place in the layout table, so the loop does not reach it.
  lblProjcs[GIS_CS_SETUP_CENTRAL_PARALLEL]->hide();
  edtProjcs[GIS_CS_SETUP_CENTRAL_PARALLEL]->hide();
  // The bottom margin is added when the rows and margin do not fit the viewport. With y at 189, a
  // viewport of 150 gives 194 and one of 200 gives 189.
  const int range = sbxProjcs->viewport()->height() < y + SetupMargin ? y + SetupMargin : y;
  box->resize(2 * SetupFieldWidth + SetupColumnGap + 2 * SetupMargin, range);
}

void TGIS_ControlCSSystemSetup::ShowProjectionParameters(const TGIS_CSProjAbstract *_projection,
                                                        const TGIS_CSGeographicCoordinateSystem *_geocs)
{
  if (!_projection)
    return;
  const double meridian = _geocs && _geocs->PrimeMeridian() ? _geocs->PrimeMeridian()->Longitude() : 0.0;
  const TGIS_CSProjParameterSet used = _projection->ParametersSet();
  for (int parameter = 0; parameter < GIS_CS_PROJ_PARAMETER_COUNT; ++parameter) {
    const auto which = TGIS_CSProjParameter(parameter);
    // Fields that the projection does not use keep their old text; they are hidden, and neither
    // reading nor checking looks at them.
    if (!used.Contains(which))
      continue;
    const TSetupParameterKind kind = SetupParameterRows[std::size_t(parameter)].Kind;
    double value = which == gppZone ? double(_projection->GetZone()) : _projection->GetParameter(which);
    // Longitudes are shown counted from the prime meridian: a stored 10 degrees with the meridian
    // at 2 shows as 8.
    if (kind == spkLongitude)
      value -= meridian;
    edtProjcs[std::size_t(parameter)]->setText(SetupParameterText(kind, value));
  }
}

TGIS_CSProjParameters TGIS_ControlCSSystemSetup::ReadParameters() const
{
  TGIS_CSProjParameters parameters{};
  // NaN marks the parameters that are not given, so that they differ from a real 0. The Zone is an
  // integer, which has no NaN, and starts at 0. With no projection selected this is the whole
  // result.
  for (int parameter = 0; parameter < GIS_CS_PROJ_PARAMETER_COUNT; ++parameter)
    if (double TGIS_CSProjParameters::*field = GisCSProjParameterField(TGIS_CSProjParameter(parameter)))
      parameters.*field = std::nan("");
  parameters.Zone = 0;
  const TGIS_CSProjAbstract *projection = SelectedProjection();
  if (!projection)
    return parameters;
  for (int parameter = 0; parameter < GIS_CS_PROJ_PARAMETER_COUNT; ++parameter) {
    const auto which = TGIS_CSProjParameter(parameter);
    if (!projection->ParametersSet().Contains(which))
      continue;
    // Raises on the first text that does not read; BuildFromPages passes the error on to
    // btnOKClick or tabWktShow, which catch it.
    const double value =
        SetupParameterValue(SetupParameterRows[std::size_t(parameter)].Kind, edtProjcs[std::size_t(parameter)]->text());
    if (which == gppZone)
      parameters.Zone = int32_t(value);
    else
      parameters.*GisCSProjParameterField(which) = value;
  }
  return parameters;
}

// Checks the whole set on each edit and does not stop at the first failure, so that each field
// that does not read turns red and OK depends on them together. The parsed values are dropped;
// ReadParameters parses them again.
void TGIS_ControlCSSystemSetup::doProjcsVerify()
{
  const TGIS_CSProjAbstract *projection = SelectedProjection();
  const TGIS_CSProjParameterSet used = projection ? projection->ParametersSet() : TGIS_CSProjParameterSet();
  bool valid = true;
  for (int parameter = 0; parameter < GIS_CS_PROJ_PARAMETER_COUNT; ++parameter) {
    if (!used.Contains(TGIS_CSProjParameter(parameter)))
      continue;
    QLineEdit *field = edtProjcs[std::size_t(parameter)];
    bool reads = true;
    try {
      SetupParameterValue(SetupParameterRows[std::size_t(parameter)].Kind, field->text());
    } catch (...) {
      reads = false;
    }
    QPalette colours = field->palette();
    // A field that reads again gets its normal colour back from the dialog's palette, which is not
    // changed here.
    colours.setColor(QPalette::Base, reads ? palette().color(QPalette::Base) : QColor(Qt::red));
    field->setPalette(colours);
    valid = valid && reads;
  }
  btnOK->setEnabled(valid);
  // A changed parameter makes the system a custom one, even while its text does not read.
  // LoadFromCS, whose texts also pass through here, puts the real name back afterwards.
  doProjcsChange();
}
