/*
 * Turns a connector into the parameters, dialect and expanded command templates an SQL layer works
 * with, and drives the direct write of a whole layer. ReadConnectorParameters comes first: it
 * fills the lists and quotes, lets the storage class prepare its templates and then initialises
 * the engine. Storage and common templates share one list, so InitSqlCommands, SetSqlCommand and
 * ExpandSqlCommands must run in that order. ExecCommand and OpenCommand pick a template by index,
 * format it and hand the text to the engine with its bound values.
 */
#include "gis/sources/sqllayer/GisLayerVectorSqlAbstract.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisPasswordList.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTemplate.h"
#include "gis/sources/sql/GisSqlDialects.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/SysUtils.h"
#include "platform/security/SecretMasking.h"

namespace {

const char16_t *const kCommonSqlCommands[] = {
#include "gis/sources/sqllayer/GisLayerVectorSqlTemplates.inc"
};
constexpr int32_t kCommonSqlCommandCount = int32_t(std::size(kCommonSqlCommands));

} // namespace

TGIS_LayerVectorSqlAbstract::TGIS_LayerVectorSqlAbstract()
{
  // A virtual call made in a constructor stays in this class, so an override in a derived class
  // does not run here and its own entries must be set by that class.
  ClearSQLParametersEx();
}

TGIS_LayerVectorSqlAbstract::~TGIS_LayerVectorSqlAbstract() = default;

TGetStrProc TGIS_LayerVectorSqlAbstract::OnSQLExecute() const
{
  return oGisDb ? oGisDb->OnSQLExecute() : TGetStrProc();
}

void TGIS_LayerVectorSqlAbstract::SetOnSQLExecute(const TGetStrProc &value)
{
  if (oGisDb)
    oGisDb->SetOnSQLExecute(value);
}

QString TGIS_LayerVectorSqlAbstract::GetMasterTable() const
{
  return GetCommonSqlCommand(3);
}

QString TGIS_LayerVectorSqlAbstract::QuoteName(const QString &name) const
{
  // With double quotes on both sides, the name a"b becomes "a""b". Double quotes are also the
  // defaults until a dialect has been read.
  return GisSqlQuoteColumn(name, FQuoteLeft, FQuoteRight);
}

QString TGIS_LayerVectorSqlAbstract::SafeParam(const QString &name) const
{
  return oGisDb->safeParam(name);
}

void TGIS_LayerVectorSqlAbstract::BeginBatch()
{
  oGisDb->SetInBatchMode(true);
}

void TGIS_LayerVectorSqlAbstract::EndBatch()
{
  oGisDb->SetInBatchMode(false);
}

bool TGIS_LayerVectorSqlAbstract::ExecuteSQL(const QString &sql)
{
  try {
    oGisDb->sqlExec(sql);
  } catch (const EGIS_Exception &e) {
    // Success is reported as true and an engine failure as an exception, so the result is not a
    // way to detect errors. Exceptions of other types pass through unchanged.
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SQLQUERY), e.Message(), 0);
  }
  return true;
}

void TGIS_LayerVectorSqlAbstract::ResetDataset()
{
  oGisDb->sqlQueryReset(0);
}

// --- connector and templates ---------------------------------------------------------------

QString TGIS_LayerVectorSqlAbstract::ResolvePasswordToken(const QString &token)
{
  // An empty cached value counts as missing, so the token is then resolved again.
  const QString cached = GisPasswordCache().Get(Name(), token);
  if (!cached.isEmpty())
    return cached;
  const QString value = OnPassword ? OnPassword(nullptr, token) : token;
  GisPasswordCache().Add(Name(), token, value);
  return value;
}

void TGIS_LayerVectorSqlAbstract::ReadConnectorParameters(bool prepareTemplates)
{
  if (!oGisDb)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR), Table(), 0);
  oGisDb->InitializeProvider();

  TStringList connector;
  GisSqlConnectionKind(Path(), connector);
  // A connector read from a project file lost its passwords there: the layer asks for its own.
  const QString stored = connector.Text();
  const QString filled = FillEmptySecrets(stored, [this] {
    return GisAskLostPassword(Name(), [this](const QString &key) { return OnPassword ? OnPassword(nullptr, key) : key; });
  });
  if (filled != stored)
    connector.SetText(filled);
  // Values already set on the layer win: with Layer=roads set beforehand, a connector's
  // Layer=rivers is ignored. For the same reason the first non-empty value of a repeated name is
  // kept, and a second read fills just the entries that are still empty.
  for (qsizetype i = 0; i < connector.Count(); ++i) {
    const QString name = connector.Names(i);
    if (!name.isEmpty() && FSQLParameters.Values(name).isEmpty())
      FSQLParameters.SetValues(name, connector.ValueFromIndex(i));
  }
  // Tokens resolve to passwords, which stay in this list only.
  FSQLParameters.SetText(GisExpandTemplate(FSQLParameters.Text(), nullptr, false,
                                           [this](const QString &token) { return ResolvePasswordToken(token); }));

  FSQLDialectList.SetText(GisSqlDialectDefinition(UpperCase(FSQLParameters.Values(QStringLiteral("Dialect")))));
  FCurrTable = FSQLParameters.Values(QStringLiteral("Layer"));
  FViewFeatures = FSQLParameters.Values(QStringLiteral("Features"));
  if (ConnectorReadOnly())
    ApplyConnectorReadOnly();
  FUseMasterTable =
      ParseParamString(FSQLParameters.Values(QStringLiteral("MetadataTable")), QString()) == QLatin1String("Internal");
  // The quotes come first: expanding the templates quotes the connector's names with them.
  FQuoteLeft = GisSqlQuoteLeft(FSQLDialectList);
  FQuoteRight = GisSqlQuoteRight(FSQLDialectList);
  // Type words go into the statement text, so they are checked before the templates are expanded
  // with them.
  GisSqlCheckTypeWords(FSQLParameters);
  // A command list that already exists is kept, so reading the connector again does not expand the
  // templates for a changed dialect or parameter.
  if (prepareTemplates && FSQLCommands.IsEmpty())
    PrepareSqlTemplates();
  // Comes last because the engine needs the parameters with their tokens resolved, and the
  // dialect.
  oGisDb->sqlInitialize(FSQLParameters, FSQLDialectList);
}

bool TGIS_LayerVectorSqlAbstract::ConnectorReadOnly() const
{
  QString value = FSQLParameters.Values(QStringLiteral("ReadOnly"));
  // The connector is consulted only when the layer has no value of its own, so ReadOnly=False set
  // on the layer overrides a connector that says True.
  if (value.isEmpty())
    GisSqlConfigValue(Path(), QStringLiteral("ReadOnly"), value);
  return ParseParamBoolean(value, false);
}

void TGIS_LayerVectorSqlAbstract::ApplyConnectorReadOnly()
{
  FSubType &= ~TGIS_LayerSubTypeSet(gisLayerSubTypeExportable);
  // The open steps decide read-only from the exportable flag before they read the connector.
  FIsReadOnly = true;
}

bool TGIS_LayerVectorSqlAbstract::RefusesWrites()
{
  if (!IsReadOnly() && ConnectorReadOnly())
    ApplyConnectorReadOnly();
  // Asked again because the step above may just have made the layer read-only.
  return IsReadOnly();
}

void TGIS_LayerVectorSqlAbstract::InitSqlCommands(int32_t lastIndex)
{
  if (OnBeforeDialectChange)
    OnBeforeDialectChange(this);
  FSQLCommands.Clear();
  // The empty entries give SetSqlCommand an index to write to and fix where the common templates
  // start.
  for (int32_t i = 0; i <= lastIndex; ++i)
    FSQLCommands.Add(QString());
  FLastCmdId = lastIndex;
}

void TGIS_LayerVectorSqlAbstract::SetSqlCommand(int32_t index, const QString &text)
{
  FSQLCommands.SetStrings(index, text);
}

void TGIS_LayerVectorSqlAbstract::ExpandSqlCommands()
{
  // Appending puts common template k at FLastCmdId + k, counted from 1. With lastIndex 67,
  // template 3 is array element 2 and lands at index 70. Calling this twice without
  // InitSqlCommands would append the common set again.
  for (int32_t k = 0; k < kCommonSqlCommandCount; ++k)
    FSQLCommands.Add(QString::fromUtf16(kCommonSqlCommands[k]));

  const TGIS_SqlTemplateValues values = GisSqlTemplateValues(FSQLParameters, FSQLDialectList, FQuoteLeft, FQuoteRight);
  for (qsizetype i = 0; i < FSQLCommands.Count(); ++i)
    FSQLCommands.SetStrings(i, GisSqlExpandTemplate(FSQLCommands[i], values, FQuoteLeft, FQuoteRight));

  if (OnAfterDialectChange)
    OnAfterDialectChange(this);
}

QString TGIS_LayerVectorSqlAbstract::GetSqlCommand(int32_t index) const
{
  // Before the templates are prepared the list is empty and FLastCmdId is -1, so GetMasterTable
  // asks for index 2 and gets an empty string instead of failing.
  if (index < 0 || index >= FSQLCommands.Count())
    return QString();
  return FSQLCommands[index];
}

int32_t TGIS_LayerVectorSqlAbstract::GeometryTypeCode(TGIS_ShapeType type, TGIS_DimensionType dim)
{
  // A type of ordinal 3 gives 3 in two dimensions, 1003 for XYZ, 2003 for XYM and 3003 for XYZM.
  int32_t code = int32_t(type);
  switch (dim) {
  case gisDimensionXYZ:
    code += 1000;
    break;
  case gisDimensionXYM:
    code += 2000;
    break;
  case gisDimensionXYZM:
    code += 3000;
    break;
  default:
    break;
  }
  return code;
}

QString TGIS_LayerVectorSqlAbstract::FormatSql(const QString &sqlTemplate, std::initializer_list<TGIS_SqlArg> args,
                                               TGIS_DbValues *values) const
{
  return GisSqlFormat(sqlTemplate, args, FQuoteLeft, FQuoteRight, values);
}

void TGIS_LayerVectorSqlAbstract::ExecCommand(int32_t index, std::initializer_list<TGIS_SqlArg> args)
{
  // Formatting collects the bound values here; they belong to this statement text and must travel
  // with it to the engine.
  TGIS_DbValues values;
  const QString sql = FormatSql(GetSqlCommand(index), args, &values);
  oGisDb->sqlExec(sql, values);
}

void TGIS_LayerVectorSqlAbstract::OpenCommand(int32_t index, std::initializer_list<TGIS_SqlArg> args, int32_t cursor)
{
  TGIS_DbValues values;
  const QString sql = FormatSql(GetSqlCommand(index), args, &values);
  oGisDb->sqlQueryOpen(sql, cursor, values);
}

void TGIS_LayerVectorSqlAbstract::ExecCommonQuietly(int32_t k, std::initializer_list<TGIS_SqlArg> args)
{
  try {
    // A lost connection is swallowed just like an existing table, so use this where the caller can
    // go on without the result. Exceptions not derived from Exception still get out.
    ExecCommand(FLastCmdId + k, args);
  } catch (const Exception &) {
    // The table may exist, or the row may be missing: both are fine here.
  }
}

void TGIS_LayerVectorSqlAbstract::TakeCodePages()
{
  iCodePage = CodePage();
  iOutCodePage = OutCodePage();
  iJoinCodePage = JoinCodePage();
  if (oGisDb) {
    oGisDb->SetiCodePage(iCodePage);
    oGisDb->SetiOutCodePage(iOutCodePage);
  }
}

// --- direct write ------------------------------------------------------------------------

void TGIS_LayerVectorSqlAbstract::InitializeDirectWrite(const QString &path, const TGIS_Extent &extent,
                                                        TGIS_ShapeType type, TGIS_DimensionType dim)
{
  // The order matters: the parameters are read before the field names are fitted to the storage's
  // maximum length, and the names are settled before the table structure is updated. The global
  // update opens last, since a storage class may hold on to table and column names until it ends.
  Build(path, extent, type, dim);
  SetDefaultShapeType(type);
  SetDefaultDimension(dim);
  ReadSqlParameters();
  PrepareExportFieldNames(GetMaxNameLength(), false, false);
  UpdateFeaturesStructure(this);
  BeginGlobalUpdate();
}

void TGIS_LayerVectorSqlAbstract::WriteShapeDirect(TGIS_Shape *shape)
{
  WriteShape(shape, true);
  // The extent grows after the row is written, so a failed write leaves it unchanged. An x range
  // of 0 to 10 joined with a shape from 8 to 15 becomes 0 to 15; FinalizeDirectWrite stores the
  // total.
  SetExtent(GisExtentUnion(Extent(), shape->Extent()));
}

void TGIS_LayerVectorSqlAbstract::FinalizeDirectWrite()
{
  // Written while the global update is still open, with the extent gathered from the shapes; the
  // index table is built after the update has ended.
  UpdateLayerInfo(Extent(), DefaultShapeType(), DefaultDimension());
  EndGlobalUpdate();
  BuildIndexTable();
  IsModified = false;
  CloseConnection();
  Items().clear();
  // Cursors may still refer to shapes that were just removed from the list, so their current shape
  // and candidates are dropped too.
  for (T_cursorState &state : CursorStates()) {
    state.curShape = nullptr;
    state.curCandidates.clear();
  }
  ClearFields();
  IsModified = false;
  FIsOpened = false;
}
