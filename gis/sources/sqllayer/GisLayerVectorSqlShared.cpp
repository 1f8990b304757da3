// The tables every SQL vector layer may share in its database: the geometry-columns metadata
// table, named styles and stored projects.
#include "gis/sources/sqllayer/GisLayerVectorSqlAbstract.h"

#include "gis/core/GisIniFile.h"
#include "gis/core/GisTemplate.h"
#include "gis/core/GisVariant.h"
#include "gis/render/GisParamsList.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/viewer/GisIni.h"
#include "gis/viewer/GisIniProject.h"
#include "platform/rtl/SysUtils.h"

// The columns and common templates of a table of named texts (styles, projects).
struct TGIS_SqlNamedRowTable
{
  // The column names do double duty in WriteNamedRow: as they stand they name the fields that are
  // set, and through SafeParam they name the bound parameters.
  const char *NameColumn;
  const char *DescColumn;
  const char *DataColumn;
  // The template numbers are offsets: FLastCmdId is added before a command is looked up, so
  // SelectData 10 reads command FLastCmdId + 10.
  int32_t SelectData;  // ... WHERE name='%s'
  int32_t SelectWhere; // SELECT * ... WHERE name %s
  int32_t Insert;
  int32_t Update;      // ... WHERE name='%s'
};

namespace {

// The values follow the field order of the struct, so 14 is SelectWhere, while 11 and 12 are
// Insert and Update. The templates that create the table (8, 9) and list its names (13) are not
// held here; the methods below pass them directly.
const TGIS_SqlNamedRowTable kStyleTable = {"STYLE_NAME", "STYLE_DESC", "STYLE_DATA",
                                                                 10,           14,           11, 12};
// Same order as for styles: 17 reads the data, 19 is the open condition, 20 inserts and 21
// updates. Templates 15, 16 and 18 are passed directly by the project methods.
const TGIS_SqlNamedRowTable kProjectTable = {"PROJECT_NAME", "PROJECT_DESC", "PROJECT_DATA",
                                                                   17,             19,             20, 21};

// The master-table dimension of a geometry type code: 3 for XYZ and XYM, 4 for XYZM, else 2.
int32_t CodeDimension(int32_t code)
{
  // The thousands carry the dimension: 1003 / 1000 is 1 and gives 3, 3006 / 1000 is 3 and gives 4,
  // and a plain 6 gives 2. Thousands above 3 also fall to 2.
  switch (code / 1000) {
  case 1:
  case 2:
    return 3;
  case 3:
    return 4;
  default:
    return 2;
  }
}

// Lines of a style or project text, whatever their line breaks.
QStringList TextLines(const QString &text)
{
  QString unified = text;
  // The pairs must be replaced before the single returns. In the other order "a\r\nb" would become
  // "a\n\nb" and gain an empty line between its two lines.
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Empty parts are kept, so blank lines survive, a final line break yields one more empty line,
  // and an empty text yields a single empty line.
  return unified.split(QLatin1Char('\n'));
}

} // namespace

// --- geometry-columns metadata -------------------------------------------------------------

void TGIS_LayerVectorSqlAbstract::CreateMasterTable()
{
  // FUseMasterTable gates the metadata methods of this section: when it is off they return at once
  // and ReadMasterTable reports that nothing was found.
  if (!FUseMasterTable)
    return;
  ExecCommonQuietly(1, {});
  ExecCommonQuietly(2, {});
}

void TGIS_LayerVectorSqlAbstract::DeleteFromMasterTable()
{
  if (FUseMasterTable)
    ExecCommonQuietly(4, {TGIS_SqlArg::AsValue(Table())});
}

void TGIS_LayerVectorSqlAbstract::AddToMasterTable(const QString &geometryColumn, const QString &indexColumn,
                                                   const QString &storage, TGIS_ShapeType type,
                                                   TGIS_DimensionType dim, int32_t srid, const TGIS_Extent &extent)
{
  if (!FUseMasterTable)
    return;
  // The extent goes into quoted places of the template: bound as the texts it would have had.
  const auto number = [](double value) { return TGIS_SqlArg::AsValue(TGIS_SqlArg::AsFloat(value).String()); };
  // The arguments fill the template by position. The extent goes in as XMin, XMax, YMin, YMax,
  // which is not the XMin, YMin, XMax, YMax order of TGIS_Extent, so the four must not be
  // rearranged to match the struct.
  ExecCommonQuietly(5, {TGIS_SqlArg::AsValue(Table()), TGIS_SqlArg::AsValue(geometryColumn),
                        TGIS_SqlArg::AsValue(indexColumn), TGIS_SqlArg::AsValue(storage),
                        TGIS_SqlArg::AsNumber(GeometryTypeCode(type, dim)), TGIS_SqlArg::AsNumber(srid),
                        number(extent.XMin), number(extent.XMax), number(extent.YMin), number(extent.YMax)});
}

void TGIS_LayerVectorSqlAbstract::UpdateMasterTable(TGIS_ShapeType type, TGIS_DimensionType dim, int32_t srid,
                                                    const TGIS_Extent &extent)
{
  if (!FUseMasterTable)
    return;
  // The order differs from AddToMasterTable: the table name comes last here, and the extent is
  // passed as plain numbers instead of texts.
  ExecCommonQuietly(6, {TGIS_SqlArg::AsNumber(GeometryTypeCode(type, dim)), TGIS_SqlArg::AsNumber(srid),
                        TGIS_SqlArg::AsFloat(extent.XMin), TGIS_SqlArg::AsFloat(extent.XMax),
                        TGIS_SqlArg::AsFloat(extent.YMin), TGIS_SqlArg::AsFloat(extent.YMax),
                        TGIS_SqlArg::AsValue(Table())});
}

// Looks up the layer by name and storage and takes the first row only. The results are assigned
// one after another, so after a false return some of them may already have changed; a caller
// should use them only when this returns true.
bool TGIS_LayerVectorSqlAbstract::ReadMasterTable(const QString &layerName, const QString &storage,
                                                  QString &geometryColumn, QString &indexColumn,
                                                  TGIS_ShapeType &geometryType, int32_t &dim, int32_t &srid,
                                                  TGIS_Extent &extent)
{
  if (!FUseMasterTable)
    return false;
  bool found = false;
  try {
    OpenCommand(FLastCmdId + 7, {TGIS_SqlArg::AsValue(layerName), TGIS_SqlArg::AsValue(storage)});
    if (!oGisDb->sqlQueryEof(0)) {
      const auto field = [this](const char *name) { return oGisDb->sqlQueryGetField(QLatin1String(name), 0); };
      geometryColumn = GisVarToString(field("GEOMETRY_COLUMN"));
      indexColumn = GisVarToString(field("INDEX_COLUMN"));
      const int32_t code = GisVarToInteger(field("GEOMETRY_TYPE"));
      // The remainder is the shape type and the thousands are the dimension, so 3006 splits into
      // type 6 and dimension 4.
      geometryType = TGIS_ShapeType(code % 1000);
      dim = CodeDimension(code);
      srid = GisVarToInteger(field("SRID"));
      // Here the fields go in the member order of TGIS_Extent, with YMin second.
      extent = TGIS_Extent{GisVarToDouble(field("XMIN")), GisVarToDouble(field("YMIN")),
                           GisVarToDouble(field("XMAX")), GisVarToDouble(field("YMAX"))};
      found = true;
    }
  } catch (const Exception &) {
    found = false;
  }
  // Standing after the try block, this runs for a found row, for no row and for a failed query
  // alike, so query 0 is free for the next command.
  oGisDb->sqlQueryClose(0);
  return found;
}

// --- named rows: styles and projects ---------------------------------------------------------

std::unique_ptr<TStringList> TGIS_LayerVectorSqlAbstract::ReadNames(int32_t commonTemplate)
{
  // The list exists before the query is tried, so the caller gets a list, possibly empty, even
  // when the table cannot be read.
  auto names = std::make_unique<TStringList>();
  try {
    OpenCommand(FLastCmdId + commonTemplate, {});
    while (!oGisDb->sqlQueryEof(0)) {
      // Only the first column is read, so a listing template has to select the name first.
      names->Add(GisVarToString(oGisDb->sqlQueryGetFieldById(0, 0)));
      oGisDb->sqlQueryMoveNext(0);
    }
  } catch (const Exception &) {
    // The names read so far stay.
  }
  oGisDb->sqlQueryClose(0);
  return names;
}

// Writes one style or project by name: a first query tells whether the row exists, then a row is
// appended or the existing one updated through the same parameters and fields. Nothing is caught
// here, so unlike the readers a failed write reaches the caller.
void TGIS_LayerVectorSqlAbstract::WriteNamedRow(const TGIS_SqlNamedRowTable &table, const QString &name,
                                                const QString &desc, const QString &data)
{
  OpenCommand(FLastCmdId + table.SelectData, {TGIS_SqlArg::AsValue(name)});
  const bool exists = !oGisDb->sqlQueryEof(0);
  // Only the existence of the row matters, and the query is closed before the writing below
  // begins.
  oGisDb->sqlQueryClose(0);

  const QString nameColumn = QLatin1String(table.NameColumn);
  const QString descColumn = QLatin1String(table.DescColumn);
  const QString dataColumn = QLatin1String(table.DataColumn);
  // The condition's place is still open in this text; it is filled with "IS NULL" or "= ?" below
  // as the case needs.
  const QString selectWhere = GetSqlCommand(FLastCmdId + table.SelectWhere);
  // The recordset engine writes through a query of the table; the others run the statements.
  const bool throughRecordset = GisClassName(*oGisDb) == QLatin1String("TGIS_DbAdo");
  // With "IS NULL" the condition matches no row that has a name, so the query can stand for the
  // table's columns without bringing in stored texts.
  oGisDb->sqlUpdateStart(0, FormatSql(selectWhere, {TGIS_SqlArg::AsText(QStringLiteral("IS NULL"))}));
  bool setName = true;
  if (!exists) {
    oGisDb->sqlTableAppend(0, throughRecordset
                                  ? FormatSql(selectWhere, {TGIS_SqlArg::AsText(QStringLiteral("IS NULL"))})
                                  : GetSqlCommand(FLastCmdId + table.Insert));
  } else if (throughRecordset) {
    // The rowset's condition takes the name as a bound value: no quoting can be trusted on every
    // server (some read a backslash as an escape).
    oGisDb->sqlTableOpenWrite(0, FormatSql(selectWhere, {TGIS_SqlArg::AsText(QStringLiteral("= ?"))}),
                              {Variant(name)});
    // The row was selected by its name and already holds it, so only the description and the data
    // are written.
    setName = false;
  } else {
    // The name is bound as a parameter of its own rather than written into the text.
    oGisDb->sqlTableOpenWrite(0, FormatSql(GetSqlCommand(FLastCmdId + table.Update),
                                           {TGIS_SqlArg::AsMarker(SafeParam(nameColumn))}));
  }
  // The name is declared and set under the same flag; the two conditions must stay in step, or a
  // field would be set without its parameter or the reverse.
  if (setName)
    oGisDb->sqlTableCreateParam(0, SafeParam(nameColumn), gisDataTypeString, gisSubDataTypeUnknown, 64);
  // The sizes here and below are QString lengths, which count UTF-16 units and not the bytes of an
  // encoded text.
  oGisDb->sqlTableCreateParam(0, SafeParam(descColumn), gisDataTypeString, gisSubDataTypeUnknown,
                              int32_t(desc.size()));
  oGisDb->sqlTableCreateParam(0, SafeParam(dataColumn), gisDataTypeMemo, gisSubDataTypeUnknown,
                              int32_t(data.size()));
  if (setName)
    oGisDb->sqlTableSetField(0, nameColumn, Variant(name), int32_t(name.size()));
  oGisDb->sqlTableSetField(0, descColumn, Variant(desc), int32_t(desc.size()));
  oGisDb->sqlTableSetField(0, dataColumn, Variant(data), int32_t(data.size()));
  oGisDb->sqlTablePost(0);
}

void TGIS_LayerVectorSqlAbstract::CreateStyleTable()
{
  ExecCommonQuietly(8, {});
  ExecCommonQuietly(9, {});
}

// An empty result means an empty name, no such style or a failed read; the caller cannot tell
// these apart. ApplyStyle ignores an empty text, so an unknown style leaves the layer as it is.
QString TGIS_LayerVectorSqlAbstract::ReadStyle(const QString &name)
{
  if (name.isEmpty())
    return QString();
  QString data;
  try {
    OpenCommand(FLastCmdId + 10, {TGIS_SqlArg::AsValue(name)});
    if (!oGisDb->sqlQueryEof(0))
      data = GisVarToString(oGisDb->sqlQueryGetFieldById(0, 0));
  } catch (const Exception &) {
    data.clear();
  }
  oGisDb->sqlQueryClose(0);
  return data;
}

void TGIS_LayerVectorSqlAbstract::ApplyStyle(const QString &styleData)
{
  if (styleData.isEmpty())
    return;
  TGIS_Ini ini(this, QString());
  TStringList lines;
  for (const QString &line : TextLines(styleData))
    lines.Add(line);
  // The text is loaded and the layer and section are set before anything is read, since both reads
  // below go through this ini.
  ini.IniObj()->SetStrings(lines);
  ini.SetLayer(this);
  ini.SetSection(0);
  // A named local lasts to the end of the method, so it covers both reads below; an unnamed
  // temporary would end on this very line.
  TGIS_ConfigSectionScope scope(*this, ini);
  ReadConfigOptions();
  ParamsList()->LoadFromIni(ini);
}

void TGIS_LayerVectorSqlAbstract::WriteStyle(const QString &name, const QString &desc, const QString &style)
{
  WriteNamedRow(kStyleTable, name, desc, style);
}

// Stores the parameters of the given layer, which need not be this one, in this layer's database.
// The layer's name becomes the description, and an empty name or a null layer writes nothing.
void TGIS_LayerVectorSqlAbstract::WriteStyleEx(const QString &name, TGIS_LayerVector *layer)
{
  if (name.isEmpty() || !layer)
    return;
  TGIS_Ini ini(layer, QString());
  ini.SetLayer(layer);
  ini.SetSection(0);
  // Saved under section 0, the same section that ApplyStyle selects when it reads the text back.
  layer->ParamsList()->SaveToIni(ini);
  TStringList lines;
  ini.IniObj()->GetStrings(lines);
  WriteStyle(name, layer->Name(), lines.Text());
}

std::unique_ptr<TStringList> TGIS_LayerVectorSqlAbstract::GetAvailableStyles()
{
  return ReadNames(13);
}

void TGIS_LayerVectorSqlAbstract::ApplyConfigParams()
{
  // The base class goes first, so the parameters of a named style are applied on top of the
  // ordinary ones.
  TGIS_LayerVector::ApplyConfigParams();
  const QString style = FSQLParameters.Values(QStringLiteral("Style"));
  if (!style.isEmpty())
    ApplyStyle(ReadStyle(style));
}

void TGIS_LayerVectorSqlAbstract::CreateProjectTable()
{
  ExecCommonQuietly(15, {});
  ExecCommonQuietly(16, {});
}

// The result is never null: an empty name, a missing row and a failed read each give a project
// without the stored lines. An empty name returns before the database is touched.
std::unique_ptr<TGIS_IniProject> TGIS_LayerVectorSqlAbstract::GetProject(const QString &name,
                                                                         const TStringList *tokens)
{
  auto project = std::make_unique<TGIS_IniProject>(nullptr, QString());
  if (name.isEmpty())
    return project;
  try {
    ReadSqlParameters();
    OpenCommand(FLastCmdId + 17, {TGIS_SqlArg::AsValue(name)});
    if (!oGisDb->sqlQueryEof(0)) {
      TStringList lines;
      // Tokens are expanded in each line after the split, before the ini receives the text.
      for (const QString &line : TextLines(GisVarToString(oGisDb->sqlQueryGetFieldById(0, 0))))
        lines.Add(GisExpandTemplate(line, tokens, false));
      project->IniObj()->SetStrings(lines);
    }
  } catch (const Exception &) {
    // An unreadable project is an empty one.
  }
  // Closing has its own try block, so a failure here does not lose a project that was already
  // read. The connection is closed as well, which ReadStyle and ReadNames do not do.
  try {
    oGisDb->sqlQueryClose(0);
    CloseConnection();
  } catch (const Exception &) {
    // Closing what did not open.
  }
  return project;
}

void TGIS_LayerVectorSqlAbstract::WriteProject(const QString &name, const QString &desc, const QString &project)
{
  WriteNamedRow(kProjectTable, name, desc, project);
}

std::unique_ptr<TStringList> TGIS_LayerVectorSqlAbstract::GetAvailableProjects()
{
  // Lists through the same reader as the styles; if reading breaks off, the names gathered until
  // then are returned.
  return ReadNames(18);
}
