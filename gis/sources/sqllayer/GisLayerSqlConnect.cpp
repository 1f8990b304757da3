/*
 * Takes a layer from its connector to a usable state and hands out its uids. ReadSqlParameters
 * reads the connector and connects; StampAndReadConfig builds on it, reading the master row, the
 * R-tree state and then the field list. GetAvailableLayers uses the same connect but closes the
 * connection when done. Most queries here share cursor 0, so each is closed before the next one
 * opens. GetLastUid and GetNewUid count in memory for a single user and go back to the database
 * otherwise.
 */
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

#include <cmath>

// Connecting to the layer's database, opening the layer from its master row, its field list,
// the layers a database holds and the uid counter.

namespace {

// Restores the process's current folder when the connect is over, also after a failure.
class TSqlConnectFolder
{
public:
  explicit TSqlConnectFolder(const QString &path)
  {
    // A connector file names its database relative to its own folder; connector text has no folder.
    if (!path.isEmpty() && !GisIsSqlLayerConfig(path)) {
      saved = GisPushFileDir(path);
      // Set after the folder change has succeeded, so the destructor does not restore a folder
      // that was never saved.
      pushed = true;
    }
  }
  ~TSqlConnectFolder()
  {
    if (pushed)
      GisPopFileDir(saved);
  }
  // A copy would restore the saved folder a second time.
  TSqlConnectFolder(const TSqlConnectFolder &) = delete;
  TSqlConnectFolder &operator=(const TSqlConnectFolder &) = delete;

private:
  QString saved;
  bool pushed = false;
};

// The kind a layer list gives for a SHAPETYPE code.
int32_t SqlLayerKindOfCode(int32_t code)
{
  // Codes that differ by whole thousands give the same kind: 1005 and 5 both leave 5. A remainder
  // that matches no case gives 0.
  switch (code % 1000) {
  case gisShapeTypePoint: return 1;
  case gisShapeTypeMultiPoint: return 2;
  case gisShapeTypeArc: return 3;
  case gisShapeTypePolygon: return 4;
  case gisShapeTypeComplex: return 5;
  default: return 0;
  }
}

} // namespace

void TGIS_LayerSqlAbstract::ReadSqlParameters()
{
  // Known again once the server is known to be PostgreSQL.
  namedSchema.clear();
  ReadConnectorParameters(true);
  ReadLayerSwitches();
  try {
    {
      // The inner block ends the folder change right after the connect, before the PostgreSQL
      // steps below and before the handler builds its message.
      TSqlConnectFolder folder(Path());
      oGisDb->sqlConnect(FSQLParameters);
    }
    if (oGisDb->IsPostgreSql()) {
      // Needs the open connection, since a name without a catalog is completed by a query.
      ParseQualifiedLayerName();
      SetDialectOverride(QStringLiteral("UID"), QStringLiteral("uid"));
      SetDialectOverride(QStringLiteral("GEOMETRY"), QStringLiteral("geometry"));
      SetDialectOverride(QStringLiteral("SHAPETYPE"), QStringLiteral("shapetype"));
      // The commands were prepared before the lower-case names were set, so they are dropped and
      // prepared again with those overrides in place.
      FSQLCommands.Clear();
      PrepareSqlTemplates();
    }
  } catch (const Exception &e) {
    // The error names the path, or the table when the layer has no path.
    const QString where = Path().isEmpty() ? Table() : GisPathForDisplay(Path());
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR),
                         QStringLiteral("%1; %2").arg(where, e.Message()), 0);
  }
}

void TGIS_LayerSqlAbstract::SetDialectOverride(const QString &name, const QString &value)
{
  const qsizetype at = FSQLDialectList.IndexOfName(name);
  if (at >= 0) {
    // A name mapped to itself needs no entry, so an existing one is deleted and a new one is not
    // added.
    if (name == value)
      FSQLDialectList.Delete(at);
    else
      FSQLDialectList.SetValues(name, value);
  } else if (name != value) {
    FSQLDialectList.SetValues(name, value);
  }
}

void TGIS_LayerSqlAbstract::ParseQualifiedLayerName()
{
  strName.clear();
  strSchema.clear();
  strCatalog.clear();
  namedSchema.clear();
  try {
    TGIS_Tokenizer tokens;
    // The parts are name, schema and catalog, split at semicolons: "roads;gis" gives the name
    // roads and the schema gis, and leaves the catalog to the query below.
    tokens.ExecuteEx(Table(), QLatin1Char(';'), QLatin1Char(' '));
    const TStringList &parts = tokens.Result();
    if (parts.Count() == 0 || parts[0].isEmpty())
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QStringLiteral("Layer"), 0);
    strName = parts[0];
    if (parts.Count() > 1)
      strSchema = parts[1];
    // Taken before the default is applied, so it stays empty when the layer name gives no schema,
    // while strSchema becomes public.
    namedSchema = strSchema;
    if (parts.Count() > 2)
      strCatalog = parts[2];
    if (strSchema.isEmpty())
      strSchema = QStringLiteral("public");
    if (strCatalog.isEmpty()) {
      OpenCommand(74, {});
      strCatalog = UpperCase(oGisDb->sqlQueryGetFieldById(0, 0).AsString());
      oGisDb->sqlQueryClose(0);
    }
  } catch (...) {
    // A failure after the name was read, such as in the catalog query, still leaves the current
    // table set to the bare name before the error goes on.
    if (!strName.isEmpty())
      FCurrTable = strName;
    throw;
  }
  FCurrTable = strName;
}

void TGIS_LayerSqlAbstract::CloseConnection()
{
  if (!oGisDb)
    return;
  // The query and both table slots are closed while the connection they belong to is still open.
  oGisDb->sqlQueryClose(0);
  oGisDb->sqlTableClose(0);
  oGisDb->sqlTableClose(1);
  oGisDb->sqlDisconnect();
}

void TGIS_LayerSqlAbstract::Dormant()
{
  TGIS_LayerVectorSqlAbstract::Dormant();
  if (!oGisDb)
    return;
  // Unlike CloseConnection, this frees the open query and table slots but keeps the connection.
  oGisDb->sqlQueryClose(0);
  oGisDb->sqlTableClose(0);
  oGisDb->sqlTableClose(1);
}

void TGIS_LayerSqlAbstract::StampAndReadConfig()
{
  TGIS_LayerVector::SetUseRTree(false);
  TGIS_LayerVector::StampAndReadConfig();
  ReadSqlParameters();
  // The mode is known from the engine once ReadSqlParameters has connected, and it decides how
  // uids are handed out later.
  SetMultiUserMode(oGisDb->MultiUserMode());

  hasLayerRow = false;
  OpenCommand(14, {TGIS_SqlArg::AsValue(Table())});
  if (oGisDb->sqlQueryEof(0)) {
    // A name without its master row: an empty layer, no error.
    oGisDb->sqlQueryClose(0);
    return;
  }
  hasLayerRow = true;
  // The type, the extent and the coordinate system are read under separate handlers, so one
  // unreadable column costs that property and not the whole open.
  try {
    TGIS_ShapeType type = gisShapeTypeUnknown;
    TGIS_DimensionType dim = gisDimensionXY;
    DecodeShapeTypeCode((oGisDb->sqlQueryGetField(GetSqlCommand(60), 0)).AsInteger(), type, dim);
    layerstp = type;
    SetDefaultShapeType(type);
    SetDefaultDimension(dim);
  } catch (const Exception &) {
    layerstp = gisShapeTypeUnknown;
    SetDefaultShapeType(gisShapeTypeUnknown);
  }
  try {
    const auto coordinate = [this](int32_t index) {
      return oGisDb->sqlQueryGetField(GetSqlCommand(index), 0).AsDouble();
    };
    // The commands run 56, 58, 57, 59 to follow the order in which the extent takes its values.
    const TGIS_Extent extent{coordinate(56), coordinate(58), coordinate(57), coordinate(59)};
    // A NaN or inverted box in the master row means no extent rather than a wrong one.
    const bool finite = std::isfinite(extent.XMin) && std::isfinite(extent.XMax) && std::isfinite(extent.YMin) &&
                        std::isfinite(extent.YMax);
    SetExtent(finite ? extent : GisNoExtent());
  } catch (const Exception &) {
    SetExtent(GisNoExtent());
  }
  try {
    const Variant wkt = oGisDb->sqlQueryGetField(GetSqlCommand(61), 0);
    if (!wkt.IsNull() && !wkt.IsEmpty() && !wkt.AsString().isEmpty())
      SetCSByWKT(wkt.AsString());
  } catch (const Exception &) {
    // A system the layer cannot read leaves the layer without one.
  }
  oGisDb->sqlQueryClose(0);

  hasRtree = false;
  if (UsesRTreeTable()) {
    OpenCommand(75, {TGIS_SqlArg::AsValue(TableIndex())});
    // Any row from the query means the index table is there; an empty result leaves the layer
    // without it.
    hasRtree = !oGisDb->sqlQueryEof(0);
    oGisDb->sqlQueryClose(0);
  }
  ReadTableStructure();
  // Makes QueryNameGeoUid settle the uid column name again for the newly opened layer.
  fixGEOUID = -1;
  FFileInfo = QStringLiteral("VarovEDE SQL Vector Coverage (DIVEZ)");
  if (DefaultDimension() != gisDimensionXY && DefaultDimension() != gisDimensionUnset)
    FFileInfo += QStringLiteral(" 3D");
}

void TGIS_LayerSqlAbstract::ReadTableStructure()
{
  ClearFields();
  const QString uidName = GetSqlCommand(62);
  TGIS_DbValues values;
  // The query is opened for its columns and not its rows, so a filter on uid 0 keeps the result
  // small.
  const QString sql = FormatSql(GetSqlCommand(18),
                                {ViewArg(),
                                 TGIS_SqlArg::AsText(FormatSql(QStringLiteral("%s=0"), {TGIS_SqlArg::AsName(uidName)}))},
                                &values);
  oGisDb->sqlQueryOpen(sql, 0, values);
  oGisDb->sqlQueryStructure(ViewFeatures(), uidName,
                            [this, &uidName](const QString &, const QString &name, TGIS_FieldType type, int32_t width,
                                             int32_t decimals, bool saved, int32_t binary) {
                              AddFieldInternal(name, type, width, decimals, saved, binary);
                              if (name.compare(uidName, Qt::CaseInsensitive) != 0)
                                return;
                              // The field just added is the last one, hence size minus one. The
                              // name is compared without case because a database may report it in
                              // another case than the command gives.
                              TGIS_FieldInfo *field = FieldInfo(std::int32_t(Fields().size()) - 1);
                              field->SetFileFormat(true);
                              field->SetReadOnly(true);
                              field->SetHidden(true);
                              field->SetIsUID(true);
                            });
  oGisDb->sqlQueryClose(0);
  // The fields read again (after a save) take the names the name map gives them, as when opened.
  if (!GisIsSqlLayerConfig(Path()))
    ReadFLD();
  ReadFieldRules();
}

std::unique_ptr<TStringList> TGIS_LayerSqlAbstract::GetAvailableLayers()
{
  auto layers = std::make_unique<TStringList>();
  try {
    ReadSqlParameters();
    OpenCommand(15, {});
    while (!oGisDb->sqlQueryEof(0)) {
      const QString name = oGisDb->sqlQueryGetFieldById(0, 0).AsString();
      // A layer roads with the arc code is listed as roads=3.
      const int32_t kind = SqlLayerKindOfCode(oGisDb->sqlQueryGetFieldById(1, 0).AsInteger());
      // Each entry is NAME=kind: the list carries no objects.
      layers->Add(name + QLatin1Char('=') + QString::number(kind));
      oGisDb->sqlQueryMoveNext(0);
    }
  } catch (const Exception &) {
    // The rows read so far.
  }
  try {
    // The connection is closed also after a failed listing, and an error in closing does not cost
    // the caller the list.
    CloseConnection();
  } catch (const Exception &) {
  }
  return layers;
}

std::int32_t TGIS_LayerSqlAbstract::ReadMaxUid()
{
  OpenCommand(25, {TableArg(TableGeometry())});
  int32_t result = 0;
  try {
    const Variant value = oGisDb->sqlQueryGetField(GetSqlCommand(26), 0);
    // A table with no rows gives a null maximum, which counts as 0, so the first new uid is 1. A
    // value that cannot be read is also taken as 0, and the query is still closed.
    if (!value.IsNull() && !value.IsEmpty())
      result = (value).AsInteger();
  } catch (const Exception &) {
    result = 0;
  }
  oGisDb->sqlQueryClose(0);
  return result;
}

std::int32_t TGIS_LayerSqlAbstract::GetLastUid()
{
  // With a single user the table is asked once, while lastNewUid is -1, and the number in memory
  // is used from then on. Otherwise other users may have added rows, so the table is read at each
  // call and the larger of its maximum and the base layer's last uid is returned.
  if (MultiUserMode() == gisSingleUser) {
    if (lastNewUid == -1)
      lastNewUid = ReadMaxUid();
    return lastNewUid;
  }
  return std::max(ReadMaxUid(), TGIS_LayerVector::GetLastUid());
}

std::int32_t TGIS_LayerSqlAbstract::GetNewUid()
{
  if (MultiUserMode() == gisSingleUser) {
    if (lastNewUid == -1)
      lastNewUid = ReadMaxUid();
    // Counted up before it is returned: a table maximum of 41 gives 42, then 43, with no further
    // query.
    return ++lastNewUid;
  }
  // With several users a number counted in memory could be given out twice, so the uid is reserved
  // instead.
  return ReserveUid();
}
