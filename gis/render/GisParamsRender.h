#pragma once

#include "gis/render/GisParamsBase.h"

#include <vector>

class TGIS_ParamsKeys;
class TGIS_SqlQuery;

// Thematic rendering of a vector section: an expression evaluated per shape, the value ranges it
// is split into, and the size and colour ramps across them, plus chart value expressions.
class TGIS_ParamsRender : public TGIS_ParamsVector
{
public:
  TGIS_ParamsRender();
  ~TGIS_ParamsRender() override;
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  void AssignOrDefault(const TGIS_ParamsVector *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  TGIS_ParamsVectorKind Kind() const override { return TGIS_ParamsVectorKind::Render; }

  // The text of the expression, empty without one. A text that does not compile is kept (and
  // written back as it is) but raises GIS_RS_ERR_SQLQUERY naming it and the position where compiling
  // stopped; its query object then gives no value for any shape.
  const QString &Expression() const { return FExpression; }
  void SetExpression(const QString &value);
  TGIS_SqlQuery *ExpressionObj() const { return FExpressionObj.get(); }
  // ":"-separated chart value expressions; items that do not compile, and empty first and second
  // items, are evaluated as "0", empty later items have no query (nullptr in ChartObj).
  const QString &Chart() const { return FChart; }
  void SetChart(const QString &value);
  const std::vector<std::unique_ptr<TGIS_SqlQuery>> &ChartObj() const { return FChartObj; }

  double MinVal() const { return FMinVal; }
  void SetMinVal(double value);
  double MaxVal() const { return FMaxVal; }
  void SetMaxVal(double value);
  int32_t Zones() const { return FZones; }
  void SetZones(int32_t value);
  double MinValEx() const { return FMinValEx; }
  void SetMinValEx(double value);
  double MaxValEx() const { return FMaxValEx; }
  void SetMaxValEx(double value);
  int32_t ZonesEx() const { return FZonesEx; }
  void SetZonesEx(int32_t value);
  int32_t SizeDefault() const { return FSizeDefault; }
  void SetSizeDefault(int32_t value);
  TColor ColorDefault() const { return FColorDefault; }
  void SetColorDefault(TColor value);
  int32_t StartSize() const { return FStartSize; }
  void SetStartSize(int32_t value);
  int32_t EndSize() const { return FEndSize; }
  void SetEndSize(int32_t value);
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor value);
  int32_t StartSizeEx() const { return FStartSizeEx; }
  void SetStartSizeEx(int32_t value);
  int32_t EndSizeEx() const { return FEndSizeEx; }
  void SetEndSizeEx(int32_t value);
  TColor StartColorEx() const { return FStartColorEx; }
  void SetStartColorEx(TColor value);
  TColor EndColorEx() const { return FEndColorEx; }
  void SetEndColorEx(TColor value);
  int32_t Round() const { return FRound; }
  void SetRound(int32_t value);

private:
  void Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsRender &reference);

  QString FExpression;
  std::unique_ptr<TGIS_SqlQuery> FExpressionObj;
  QString FChart;
  std::vector<std::unique_ptr<TGIS_SqlQuery>> FChartObj;
  double FMinVal = 0;
  double FMaxVal = 0;
  int32_t FZones = 0;
  double FMinValEx = 0;
  double FMaxValEx = 0;
  int32_t FZonesEx = 0;
  int32_t FSizeDefault = 120;
  TColor FColorDefault = 0x800000;
  int32_t FStartSize = 1;
  int32_t FEndSize = 480;
  TColor FStartColor = 0xFFFFFF;
  TColor FEndColor = 0x008000;
  int32_t FStartSizeEx = 1;
  int32_t FEndSizeEx = 480;
  TColor FStartColorEx = 0x0000FF;
  TColor FEndColorEx = 0xFFFFFF;
  int32_t FRound = 0;
};

// A compiled style expression: the query for the text, or GIS_RS_ERR_SQLQUERY (text and position)
// after storing into holder a query that yields nothing for any shape.
void GisParamsPrepareQuery(std::unique_ptr<TGIS_SqlQuery> &holder, const QString &text);
