#pragma once

#include "gis/raster/GisLayerPixel.h"
#include "gis/sources/sql/GisDb.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <memory>

class TGIS_LayerPixelSqlAbstract;

using TGIS_LayerPixelSqlNotifyEvent = std::function<void(TGIS_LayerPixelSqlAbstract *_sender)>;

// The base of raster layers kept in SQL: the connector's parameter, dialect and command lists, the
// current table, and statements run on the layer's engine. Which engine that is belongs to the
// kind: Engine() gives it (none in this base), so that ExecuteSQL and ResetDataset work on the
// engine a pixel store layer keeps in its store.
class TGIS_LayerPixelSqlAbstract : public TGIS_LayerPixel
{
public:
  TGIS_LayerPixelSqlAbstract();
  ~TGIS_LayerPixelSqlAbstract() override;

  // --- Virtual operations, in slot order -----------------------------------------------------
  virtual QString GetTable() const { return FCurrTable; }
  virtual void PixelSqlHook() {}
  virtual void ClearSQLParametersEx() { FSQLParametersEx.Clear(); }
  // The names of the layers the layer's database holds; the caller owns the list.
  virtual std::unique_ptr<TStringList> GetAvailableLayers() = 0;
  // Runs the text on the engine; True. An EGIS_Exception of the engine comes back as 0020 with
  // its message as the reference; without an engine 0085.
  virtual bool ExecuteSQL(const QString &_sql);
  // Rewinds query cursor 0 of the engine; nothing without one.
  virtual void ResetDataset();

  // The engine statements run on; nil in this base.
  virtual TGIS_DbAbstract *Engine() const { return oGisDB; }

  // --- Properties ---------------------------------------------------------------------------
  QString Table() const { return GetTable(); }
  void SetTable(const QString &_value) { FCurrTable = _value; }
  TStringList &SQLParametersEx() { return FSQLParametersEx; }
  const TStringList &SQLDialectList() const { return FSQLDialectList; }
  const TStringList &SQLCommands() const { return FSQLCommands; }
  // The engine's event; empty without an engine, and setting it then does nothing.
  TGetStrProc OnSQLExecute() const;
  void SetOnSQLExecute(const TGetStrProc &_value);
  TGIS_LayerPixelSqlNotifyEvent OnBeforeDialectChange;
  TGIS_LayerPixelSqlNotifyEvent OnAfterDialectChange;

protected:
  QString FCurrTable;
  TStringList FSQLParameters;
  TStringList FSQLDialectList;
  TStringList FSQLCommands;
  TStringList FSQLParametersEx;
  int32_t iCodePage = 0;
  int32_t iOutCodePage = 0;
  int32_t iJoinCodePage = 0;
  // Never set by the kinds of this system (a pixel store layer keeps its engine in its store).
  TGIS_DbAbstract *oGisDB = nullptr;
};
