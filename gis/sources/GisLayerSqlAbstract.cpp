/*
 * Holds the parts of the native SQL layer that need no particular engine: the command templates,
 * the connector switches and the code that packs shape type and dimension. PrepareSqlTemplates
 * loads the templates by index and expands them, and the table names are then built from that
 * list. UsesRTreeTable depends on a flag set by ReadLayerSwitches, so the switches have to be read
 * first.
 */
#include "gis/sources/GisLayerSqlAbstract.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/sources/GisSqlFormat.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char16_t *const kNativeSqlCommands[] = {
#include "gis/sources/GisLayerSqlTemplates.inc"
};
constexpr int32_t kNativeLastCmdId = int32_t(std::size(kNativeSqlCommands)) - 1;
// Commands are addressed by number, so the order of the list matters as well; this check catches
// only a changed count.
static_assert(kNativeLastCmdId == 95, "the native layer has 96 templates");

} // namespace

TGIS_LayerSqlAbstract::TGIS_LayerSqlAbstract()
{
  FSubType |= gisLayerSubTypePersistent;
  FSubType |= gisLayerSubTypeExportable;
  lastNewUid = -1;
  canSkipField = false;
}

TGIS_LayerSqlAbstract::~TGIS_LayerSqlAbstract() = default;

QString TGIS_LayerSqlAbstract::GetViewFeatures() const
{
  const QString features = TGIS_LayerVectorSqlAbstract::GetViewFeatures();
  return features.isEmpty() ? TableFeatures() : features;
}

void TGIS_LayerSqlAbstract::PrepareSqlTemplates()
{
  InitSqlCommands(kNativeLastCmdId);
  for (int32_t i = 0; i <= kNativeLastCmdId; ++i)
    SetSqlCommand(i, QString::fromUtf16(kNativeSqlCommands[i]));
  ExpandSqlCommands();
}

void TGIS_LayerSqlAbstract::ReadLayerSwitches()
{
  hasLogging = oGisDb && oGisDb->IsSqlite() &&
               UpperCase(FSQLParameters.Values(QStringLiteral("Logging"))) == QLatin1String("TRUE");
  // Any non-empty value sets this flag, while the other two need the text TRUE, in any letter
  // case.
  hasStyle = !FSQLParameters.Values(QStringLiteral("Style")).isEmpty();
  mobileVersion = UpperCase(FSQLParameters.Values(QStringLiteral("MobileVersion"))) == QLatin1String("TRUE");
}

bool TGIS_LayerSqlAbstract::UsesRTreeTable() const
{
  return oGisDb && oGisDb->IsSqlite() && !mobileVersion;
}

QString TGIS_LayerSqlAbstract::LayerWKT() const
{
  return CS() ? CS()->FullWKT() : QString();
}

int32_t TGIS_LayerSqlAbstract::ShapeTypeCode(TGIS_ShapeType type, TGIS_DimensionType dim)
{
  const bool stored = type >= gisShapeTypePoint && type <= gisShapeTypeMultiPatch;
  return GeometryTypeCode(stored ? type : gisShapeTypeUnknown, dim);
}

void TGIS_LayerSqlAbstract::DecodeShapeTypeCode(int32_t code, TGIS_ShapeType &type, TGIS_DimensionType &dim)
{
  // Code 3005 gives kind 5 and XYZM; 2009 gives an unknown type but still XYM.
  const int32_t kind = code % 1000;
  type = kind >= int32_t(gisShapeTypePoint) && kind <= int32_t(gisShapeTypeMultiPatch) ? TGIS_ShapeType(kind)
                                                                                        : gisShapeTypeUnknown;
  switch (code / 1000) {
  case 1:
    dim = gisDimensionXYZ;
    break;
  case 2:
    dim = gisDimensionXYM;
    break;
  case 3:
    dim = gisDimensionXYZM;
    break;
  default:
    dim = gisDimensionXY;
    break;
  }
}
