/*
 * Prepares what the rest of the native SQL layer builds its statements from: the command texts,
 * the table names, the storage switches and the shape type codes. The templates are loaded by
 * number and expanded, and when the layer's name gives a schema, the statements on the master
 * table are then rewritten to name it there. Names of the layer's own tables get the same schema
 * through TableArg as each statement is formatted. The schema and the quote characters must
 * therefore be set before the templates are prepared.
 */
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

namespace {

// A template's position in this list is its command number, so an entry added or removed in the
// middle shifts every later one. The assertion below checks the count, not the order.
const char16_t *const kNativeSqlCommands[] = {
#include "gis/sources/sqllayer/GisLayerSqlTemplates.inc"
};
constexpr int32_t kNativeLastCmdId = int32_t(std::size(kNativeSqlCommands)) - 1;
static_assert(kNativeLastCmdId == 95, "the native layer has 96 templates");

// The template of the master table's bare name, and the templates of statements on that table.
constexpr int32_t kNativeMasterNameCmd = 54;
// A new template that names the master table must be added here, or it stays unqualified when a
// schema is given. Command 54 is absent on purpose: TableMaster and the search below need the bare
// name.
constexpr int32_t kNativeMasterTableCmds[] = {0, 4, 10, 11, 12, 13, 14, 15, 28};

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
  // Takes the highest command number, 95, not the count.
  InitSqlCommands(kNativeLastCmdId);
  for (int32_t i = 0; i <= kNativeLastCmdId; ++i)
    SetSqlCommand(i, QString::fromUtf16(kNativeSqlCommands[i]));
  ExpandSqlCommands();
  QualifyMasterTableCommands();
}

void TGIS_LayerSqlAbstract::QualifyMasterTableCommands()
{
  if (namedSchema.isEmpty())
    return;
  const QString master = GetSqlCommand(kNativeMasterNameCmd);
  const QString qualified = GisSqlIdentifier(namedSchema, FQuoteLeft, FQuoteRight) + QLatin1Char('.') + master;
  // The table where a statement names a table: after the keyword, and not continued as a longer
  // name (the index zazGISLayerSQL_IDX_NAME follows INDEX and is left alone).
  const QRegularExpression reference(
      QStringLiteral(R"(\b(?:TABLE|INTO|UPDATE|FROM|ON)\s+()%1(?![A-Za-z0-9_]))").arg(QRegularExpression::escape(master)),
      QRegularExpression::CaseInsensitiveOption);
  for (const int32_t index : kNativeMasterTableCmds) {
    const QString command = GetSqlCommand(index);
    QString result;
    qsizetype copied = 0;
    // The empty group 1 marks where the name starts. In DELETE FROM zazGISLayerSQL WHERE, the 12
    // characters up to the name are copied, the qualified name is put in, and copying resumes at
    // position 26. A command without a match comes out unchanged.
    for (auto match = reference.globalMatch(command); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      result += command.mid(copied, found.capturedStart(1) - copied) + qualified;
      copied = found.capturedEnd(0);
    }
    SetSqlCommand(index, result + command.mid(copied));
  }
}

TGIS_SqlArg TGIS_LayerSqlAbstract::TableArg(const QString &table) const
{
  if (namedSchema.isEmpty())
    return TGIS_SqlArg::AsName(table);
  // Two names joined by the point: a point inside one name would stay inside its quotes.
  return TGIS_SqlArg::AsText(GisSqlIdentifier(namedSchema, FQuoteLeft, FQuoteRight) + QLatin1Char('.') +
                             GisSqlIdentifier(table, FQuoteLeft, FQuoteRight));
}

TGIS_SqlArg TGIS_LayerSqlAbstract::ViewArg() const
{
  // The names are compared because a view the connector names may live outside the layer's schema;
  // only the layer's own table, such as roads_FEA, takes the prefix.
  const QString view = ViewFeatures();
  return view == TableFeatures() ? TableArg(view) : TGIS_SqlArg::AsName(view);
}

void TGIS_LayerSqlAbstract::ReadLayerSwitches()
{
  // Logging and MobileVersion are on only for the word TRUE in any case, so 1 or YES leaves them
  // off. Without a connected SQLite engine logging stays off whatever the connector says.
  hasLogging = oGisDb && oGisDb->IsSqlite() &&
               UpperCase(FSQLParameters.Values(QStringLiteral("Logging"))) == QLatin1String("TRUE");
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
  // Types outside the stored range are written as unknown, which DecodeShapeTypeCode reads back as
  // unknown too.
  const bool stored = type >= gisShapeTypePoint && type <= gisShapeTypeMultiPatch;
  return GeometryTypeCode(stored ? type : gisShapeTypeUnknown, dim);
}

void TGIS_LayerSqlAbstract::DecodeShapeTypeCode(int32_t code, TGIS_ShapeType &type, TGIS_DimensionType &dim)
{
  // The last three digits are the type and the thousands the dimension: 3004 gives type 4 with
  // XYZM, and 1009 gives an unknown type with XYZ.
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
