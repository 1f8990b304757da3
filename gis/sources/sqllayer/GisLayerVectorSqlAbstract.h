#pragma once

#include "gis/sources/sql/GisDb.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class TGIS_IniProject;
class TGIS_LayerVectorSqlAbstract;
class TGIS_SqlArg;
struct TGIS_SqlNamedRowTable;

using TGIS_LayerSqlNotifyEvent = std::function<void(TGIS_LayerVectorSqlAbstract *sender)>;

// The base of vector layers whose shapes and attributes live in SQL tables. It owns the engine,
// the layer's SQL parameters (its connector's Name=Value entries), the dialect definition and the
// command templates expanded for that dialect, and the tables every SQL layer may share in one
// database: the geometry-columns metadata, named styles and stored projects. The storage-specific
// work is declared here as virtual operations and done by the storage class.
//
// Statements are made from the templates with GisSqlFormat: names go through the identifier
// helper with the dialect's quotes, values in quotes are bound. Connector values that replace a
// template token naming a table or column are quoted where they are no plain identifier; values
// replacing type words are checked before any statement runs.
class TGIS_LayerVectorSqlAbstract : public TGIS_LayerVector
{
public:
  TGIS_LayerVectorSqlAbstract();
  ~TGIS_LayerVectorSqlAbstract() override;

  // --- properties -----------------------------------------------------------------------
  QString Table() const { return GetTable(); }
  void SetTable(const QString &value) { FCurrTable = value; }
  QString ViewFeatures() const { return GetViewFeatures(); }
  void SetViewFeatures(const QString &value) { FViewFeatures = value; }
  QString MasterTable() const { return GetMasterTable(); }
  bool UseMasterTable() const { return FUseMasterTable; }
  TStringList &SQLParameters() { return FSQLParameters; }
  TStringList &SQLParametersEx() { return FSQLParametersEx; }
  TStringList &SQLDialectList() { return FSQLDialectList; }
  const TStringList &SQLCommands() const { return FSQLCommands; }
  const QString &QuoteLeft() const { return FQuoteLeft; }
  const QString &QuoteRight() const { return FQuoteRight; }
  // Pass through to the engine; empty, and ignored, without one.
  TGetStrProc OnSQLExecute() const;
  void SetOnSQLExecute(const TGetStrProc &value);
  TGIS_LayerSqlNotifyEvent OnBeforeDialectChange;
  TGIS_LayerSqlNotifyEvent OnAfterDialectChange;
  TGIS_DbAbstract *Engine() const { return oGisDb.get(); }

  // --- virtual operations, in slot order --------------------------------------------------
  virtual QString GetViewFeatures() const { return FViewFeatures; }
  virtual QString GetTable() const { return FCurrTable; }
  // The expanded common template 3.
  virtual QString GetMasterTable() const;
  virtual void PrepareSqlTemplates() = 0;
  virtual void ClearSQLParametersEx() { FSQLParametersEx.Clear(); }
  // The column name in the dialect's quotes, an embedded closing quote doubled.
  virtual QString QuoteName(const QString &name) const;
  // The engine's parameter name for a column.
  virtual QString SafeParam(const QString &name) const;
  virtual void ReadSqlParameters() {}
  virtual void CloseConnection() {}
  virtual void UpdateFeaturesStructure(TGIS_LayerVector *) {}
  virtual void BeginGlobalUpdate() {}
  virtual void EndGlobalUpdate() {}
  virtual void BuildIndexTable() {}
  virtual void WriteShape(TGIS_Shape *, bool) {}
  virtual void UpdateLayerInfo(const TGIS_Extent &, TGIS_ShapeType, TGIS_DimensionType) {}
  virtual int32_t GetMaxNameLength() { return 16; }
  virtual void BeginBatch();
  virtual void EndBatch();
  // The layers the database holds; the caller owns the list.
  virtual std::unique_ptr<TStringList> GetAvailableLayers() = 0;
  // Runs one statement; an engine failure raises EGIS_Exception 0020 with the engine's text.
  virtual bool ExecuteSQL(const QString &sql);
  virtual void ResetDataset();

  // --- overrides ----------------------------------------------------------------------------
  void ApplyConfigParams() override;
  // A SQL layer keeps its spatial index in the database, never in a file.
  void SetUseRTree(bool) override {}
  void InitializeDirectWrite(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                             TGIS_DimensionType dim) override;
  void FinalizeDirectWrite() override;
  void WriteShapeDirect(TGIS_Shape *shape) override;

  // --- connector and templates ------------------------------------------------------------
  // Reads the connector into the parameter and dialect lists, resolves password tokens, checks
  // the connector's type words and initialises the engine. An empty or unknown Dialect raises
  // EGIS_Exception 0146 before anything connects.
  void ReadConnectorParameters(bool prepareTemplates);
  // Whether the layer refuses writes: read-only already, or made so by its connector's ReadOnly
  // switch, which is read here without connecting when the layer has not read its connector yet
  // (an import into a layer that was never opened).
  bool RefusesWrites();
  // Starts a new command list of lastIndex + 1 empty storage templates.
  void InitSqlCommands(int32_t lastIndex);
  // Appends the common templates and expands every entry for the dialect.
  void ExpandSqlCommands();
  QString GetSqlCommand(int32_t index) const;
  // Common template k (1 to 21), expanded.
  QString GetCommonSqlCommand(int32_t k) const { return GetSqlCommand(FLastCmdId + k); }
  // The ordinal of the type, plus 1000 for XYZ, 2000 for XYM, 3000 for XYZM.
  static int32_t GeometryTypeCode(TGIS_ShapeType type, TGIS_DimensionType dim);
  // The value of a token of the connector text: the password cache, else OnPassword, else the
  // token's name; cached under the layer's name.
  QString ResolvePasswordToken(const QString &token);

  // --- shared tables ------------------------------------------------------------------------
  void CreateMasterTable();
  void DeleteFromMasterTable();
  void AddToMasterTable(const QString &geometryColumn, const QString &indexColumn, const QString &storage,
                        TGIS_ShapeType type, TGIS_DimensionType dim, int32_t srid, const TGIS_Extent &extent);
  void UpdateMasterTable(TGIS_ShapeType type, TGIS_DimensionType dim, int32_t srid, const TGIS_Extent &extent);
  // False without the master table, without a row or on any failure (no statement runs when the
  // table is off). The dimension is 2, 3 or 4.
  bool ReadMasterTable(const QString &layerName, const QString &storage, QString &geometryColumn,
                       QString &indexColumn, TGIS_ShapeType &geometryType, int32_t &dim, int32_t &srid,
                       TGIS_Extent &extent);
  void CreateStyleTable();
  // Empty for an empty name, a missing row or any failure.
  QString ReadStyle(const QString &name);
  // Layer options and the style list from a style text; nothing for an empty text.
  void ApplyStyle(const QString &styleData);
  void WriteStyle(const QString &name, const QString &desc, const QString &style);
  void WriteStyleEx(const QString &name, TGIS_LayerVector *layer);
  std::unique_ptr<TStringList> GetAvailableStyles();
  void CreateProjectTable();
  // Always a project object, empty when nothing was found; an empty name connects to nothing.
  std::unique_ptr<TGIS_IniProject> GetProject(const QString &name, const TStringList *tokens);
  void WriteProject(const QString &name, const QString &desc, const QString &project);
  std::unique_ptr<TStringList> GetAvailableProjects();

protected:
  // A statement from a template: names quoted with the dialect's quotes, values bound.
  QString FormatSql(const QString &sqlTemplate, std::initializer_list<TGIS_SqlArg> args,
                    TGIS_DbValues *values = nullptr) const;
  // Formats and runs command index through the engine.
  void ExecCommand(int32_t index, std::initializer_list<TGIS_SqlArg> args);
  // Formats and opens command index on the engine's query cursor.
  void OpenCommand(int32_t index, std::initializer_list<TGIS_SqlArg> args, int32_t cursor = 0);
  // Formats common template k and runs it, any failure swallowed.
  void ExecCommonQuietly(int32_t k, std::initializer_list<TGIS_SqlArg> args);
  // Sets the command at index (between InitSqlCommands and ExpandSqlCommands).
  void SetSqlCommand(int32_t index, const QString &text);
  // Copies the layer's code pages into the fields handed to the engine.
  void TakeCodePages();
  // The connector's ReadOnly switch (a parameter set on the layer first, then the connector).
  bool ConnectorReadOnly() const;
  // A read-only connector clears the exportable flag and makes the layer read-only.
  void ApplyConnectorReadOnly();
  // The rows of the first column of a query, those read before a failure included.
  std::unique_ptr<TStringList> ReadNames(int32_t commonTemplate);
  // The insert-or-update of a style or project row, by the columns of its table.
  void WriteNamedRow(const TGIS_SqlNamedRowTable &table, const QString &name, const QString &desc, const QString &data);

  TStringList FSQLParameters;
  TStringList FSQLDialectList;
  TStringList FSQLCommands;
  TStringList FSQLParametersEx;
  QString FViewFeatures;
  QString FCurrTable;
  int32_t iCodePage = 0;
  int32_t iOutCodePage = 0;
  int32_t iJoinCodePage = 0;
  // Created by the engine binding, freed with the layer.
  std::unique_ptr<TGIS_DbAbstract> oGisDb;
  int32_t FLastCmdId = -1;
  bool FUseMasterTable = false;
  QString FQuoteLeft = QStringLiteral("\"");
  QString FQuoteRight = QStringLiteral("\"");
};
