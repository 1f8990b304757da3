#pragma once

#include "gis/core/GisBitmap.h"
#include "gis/render/GisParamsBase.h"
#include "gis/core/GisTypesUI.h"
#include "platform/rtl/Graphics.h"
#include "platform/vcl/Font.h"

#include <vector>

class TGIS_ParamsKeys;
class TGIS_SymbolAbstract;

// What line, area, marker, label and chart styles have in common: colours, pictures, patterns and
// the outline. Every colour set passes GisNonZeroColor, so a stored colour is never 0.
class TGIS_ParamsFeature : public TGIS_ParamsVector
{
public:
  TGIS_ParamsFeature();
  ~TGIS_ParamsFeature() override;

  void AssignOrDefault(const TGIS_ParamsVector *source) override;

  bool ShowLegend() const { return FShowLegend; }
  void SetShowLegend(bool value);
  int32_t SmartSize() const { return FSmartSize; }
  void SetSmartSize(int32_t value);
  const QString &SmartSizeField() const { return FSmartSizeField; }
  void SetSmartSizeField(const QString &value);
  TColor Color() const { return GetParamColor(FColor, FColorEx.get()); }
  void SetColor(TColor value);
  TGIS_ParamsField *ColorEx() const { return FColorEx.get(); }
  // The params' own copy of the picture; nullptr for none. Setting the held object again changes
  // nothing, any other value replaces it by a copy.
  const TGIS_Bitmap *Bitmap() const { return FBitmap.get(); }
  void SetBitmap(const TGIS_Bitmap *value);
  TBrushStyle Pattern() const { return FPattern; }
  void SetPattern(TBrushStyle value);
  TPenStyle OutlineStyle() const { return FOutlineStyle; }
  void SetOutlineStyle(TPenStyle value);
  int32_t OutlineWidth() const { return GetParamSize(FOutlineWidth, FOutlineWidthEx.get()); }
  void SetOutlineWidth(int32_t value);
  TGIS_ParamsField *OutlineWidthEx() const { return FOutlineWidthEx.get(); }
  TColor OutlineColor() const { return GetParamColor(FOutlineColor, FOutlineColorEx.get()); }
  void SetOutlineColor(TColor value);
  TGIS_ParamsField *OutlineColorEx() const { return FOutlineColorEx.get(); }
  TColor OutlineBackcolor() const { return FOutlineBackcolor; }
  void SetOutlineBackcolor(TColor value);
  const TGIS_Bitmap *OutlineBitmap() const { return FOutlineBitmap.get(); }
  void SetOutlineBitmap(const TGIS_Bitmap *value);
  TBrushStyle OutlinePattern() const { return FOutlinePattern; }
  void SetOutlinePattern(TBrushStyle value);

protected:
  // The keys common to the kinds that have them, in their writing order, under the prefix.
  void ColorKeys(TGIS_ParamsKeys &keys, const QString &prefix, const TGIS_ParamsFeature &reference);
  void OutlineKeys(TGIS_ParamsKeys &keys, const QString &prefix, const TGIS_ParamsFeature &reference);
  void SmartSizeKeys(TGIS_ParamsKeys &keys, const QString &prefix, const TGIS_ParamsFeature &reference);

  bool FShowLegend = false;
  int32_t FSmartSize = -1;
  QString FSmartSizeField;
  TColor FColor = 0;
  std::unique_ptr<TGIS_ParamsField> FColorEx;
  std::unique_ptr<TGIS_Bitmap> FBitmap;
  TBrushStyle FPattern = bsSolid;
  TPenStyle FOutlineStyle = psSolid;
  int32_t FOutlineWidth = 0;
  std::unique_ptr<TGIS_ParamsField> FOutlineWidthEx;
  TColor FOutlineColor = 0;
  std::unique_ptr<TGIS_ParamsField> FOutlineColorEx;
  TColor FOutlineBackcolor = 0;
  std::unique_ptr<TGIS_Bitmap> FOutlineBitmap;
  TBrushStyle FOutlinePattern = bsSolid;

private:
  void ReplaceBitmap(std::unique_ptr<TGIS_Bitmap> TGIS_ParamsFeature::*slot, const TGIS_Bitmap *value);
};

// How lines are drawn.
class TGIS_ParamsLine : public TGIS_ParamsFeature
{
public:
  TGIS_ParamsLine();
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  void AssignOrDefault(const TGIS_ParamsVector *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  TGIS_ParamsVectorKind Kind() const override { return TGIS_ParamsVectorKind::Line; }

  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TGIS_SymbolAbstract *Symbol() const { return FSymbol; }
  void SetSymbol(TGIS_SymbolAbstract *value);
  int32_t Width() const { return GetParamSize(FWidth, FWidthEx.get()); }
  void SetWidth(int32_t value);
  TGIS_ParamsField *WidthEx() const { return FWidthEx.get(); }
  int32_t SymbolGap() const { return FSymbolGap; }
  void SetSymbolGap(int32_t value);
  double SymbolRotate() const { return GetParamRotate(FSymbolRotateEx.get(), FSymbolRotate); }
  void SetSymbolRotate(double value);
  TGIS_ParamsField *SymbolRotateEx() const { return FSymbolRotateEx.get(); }
  const QString &OutlineStyleEx() const { return FOutlineStyleEx; }
  void SetOutlineStyleEx(const QString &value);

private:
  void Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsLine &reference);

  TPenStyle FStyle = psSolid;
  TGIS_SymbolAbstract *FSymbol = nullptr;  // shared, not owned
  int32_t FWidth = 1;
  std::unique_ptr<TGIS_ParamsField> FWidthEx;
  int32_t FSymbolGap = 0;
  double FSymbolRotate = 0;
  std::unique_ptr<TGIS_ParamsField> FSymbolRotateEx;
  QString FOutlineStyleEx;
};

// How areas are filled and outlined.
class TGIS_ParamsArea : public TGIS_ParamsFeature
{
public:
  TGIS_ParamsArea();
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  void AssignOrDefault(const TGIS_ParamsVector *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  TGIS_ParamsVectorKind Kind() const override { return TGIS_ParamsVectorKind::Area; }

  TGIS_SymbolAbstract *Symbol() const { return FSymbol; }
  void SetSymbol(TGIS_SymbolAbstract *value);
  int32_t SymbolSize() const { return FSymbolSize; }
  void SetSymbolSize(int32_t value);
  double SymbolRotate() const { return GetParamRotate(FSymbolRotateEx.get(), FSymbolRotate); }
  void SetSymbolRotate(double value);
  TGIS_ParamsField *SymbolRotateEx() const { return FSymbolRotateEx.get(); }
  int32_t SymbolGap() const { return FSymbolGap; }
  void SetSymbolGap(int32_t value);
  const QString &OutlineStyleEx() const { return FOutlineStyleEx; }
  void SetOutlineStyleEx(const QString &value);
  TGIS_SymbolAbstract *OutlineSymbol() const { return FOutlineSymbol; }
  void SetOutlineSymbol(TGIS_SymbolAbstract *value);
  int32_t OutlineSymbolGap() const { return FOutlineSymbolGap; }
  void SetOutlineSymbolGap(int32_t value);
  double OutlineSymbolRotate() const { return FOutlineSymbolRotate; }
  void SetOutlineSymbolRotate(double value);

private:
  void Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsArea &reference);

  TGIS_SymbolAbstract *FSymbol = nullptr;  // shared, not owned
  int32_t FSymbolSize = 120;
  double FSymbolRotate = 0;
  std::unique_ptr<TGIS_ParamsField> FSymbolRotateEx;
  int32_t FSymbolGap = 120;
  QString FOutlineStyleEx;
  TGIS_SymbolAbstract *FOutlineSymbol = nullptr;  // shared, not owned
  int32_t FOutlineSymbolGap = 0;
  double FOutlineSymbolRotate = 0;
};

// How point features are marked.
class TGIS_ParamsMarker : public TGIS_ParamsFeature
{
public:
  TGIS_ParamsMarker();
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  void AssignOrDefault(const TGIS_ParamsVector *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  TGIS_ParamsVectorKind Kind() const override { return TGIS_ParamsVectorKind::Marker; }

  TGIS_MarkerStyle Style() const { return FStyle; }
  void SetStyle(TGIS_MarkerStyle value);
  TGIS_SymbolAbstract *Symbol() const { return FSymbol; }
  void SetSymbol(TGIS_SymbolAbstract *value);
  double SymbolRotate() const { return GetParamRotate(FSymbolRotateEx.get(), FSymbolRotate); }
  void SetSymbolRotate(double value);
  TGIS_ParamsField *SymbolRotateEx() const { return FSymbolRotateEx.get(); }
  int32_t Size() const { return GetParamSize(FSize, FSizeEx.get()); }
  void SetSize(int32_t value);
  TGIS_ParamsField *SizeEx() const { return FSizeEx.get(); }

private:
  void Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsMarker &reference);

  TGIS_MarkerStyle FStyle = gisMarkerStyleBox;
  TGIS_SymbolAbstract *FSymbol = nullptr;  // shared, not owned
  double FSymbolRotate = 0;
  std::unique_ptr<TGIS_ParamsField> FSymbolRotateEx;
  int32_t FSize = 100;
  std::unique_ptr<TGIS_ParamsField> FSizeEx;
};

// How shapes are labelled.
class TGIS_ParamsLabel : public TGIS_ParamsFeature
{
public:
  TGIS_ParamsLabel();
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  void AssignOrDefault(const TGIS_ParamsVector *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  TGIS_ParamsVectorKind Kind() const override { return TGIS_ParamsVectorKind::Labels; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool Allocator() const { return FAllocator; }
  void SetAllocator(bool value);
  bool Duplicates() const { return FDuplicates; }
  void SetDuplicates(bool value);
  const QString &Field() const { return FField; }
  // An enclosing pair of square brackets is removed first.
  void SetField(const QString &value);
  const QString &Value() const { return FValue; }
  void SetValue(const QString &value);
  TGIS_LabelAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TGIS_LabelAlignment value);
  TGIS_LabelPositions Position() const { return FPosition; }
  void SetPosition(TGIS_LabelPositions value);
  TGIS_ParamsField *PositionEx() const { return FPositionEx.get(); }
  // The held font, its colour made the field-driven font colour first.
  const TFont &Font();
  // Replaces the font by a copy (colour through GisNonZeroColor) unless it is the same in pixels per
  // inch, character set, colour, height, name, pitch, size and style.
  void SetFont(const TFont &value);
  TGIS_ParamsField *FontColorEx() const { return FFontColorEx.get(); }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t value);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t value);
  double Rotate() const { return GetParamRotate(FRotateEx.get(), FRotate); }
  void SetRotate(double value);
  TGIS_ParamsField *RotateEx() const { return FRotateEx.get(); }

private:
  void Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsLabel &reference);
  void FontKeysRead(TGIS_Ini &ini);
  void FontKeysWrite(TGIS_Ini &ini, const TGIS_ParamsLabel &reference);

  bool FVisible = true;
  bool FAllocator = true;
  bool FDuplicates = true;
  QString FField;
  QString FValue;
  TGIS_LabelAlignment FAlignment = gisLabelAlignmentLeftJustify;
  TGIS_LabelPositions FPosition = gisLabelPositionUpRight;
  std::unique_ptr<TGIS_ParamsField> FPositionEx;
  TFont FFont;
  std::unique_ptr<TGIS_ParamsField> FFontColorEx;
  int32_t FHeight = 2500;
  int32_t FWidth = 2500;
  double FRotate = 0;
  std::unique_ptr<TGIS_ParamsField> FRotateEx;
};

// How charts are drawn at shapes: style, size and the chart's minimum, maximum and values.
class TGIS_ParamsChart : public TGIS_ParamsFeature
{
public:
  TGIS_ParamsChart();
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  void AssignOrDefault(const TGIS_ParamsVector *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  TGIS_ParamsVectorKind Kind() const override { return TGIS_ParamsVectorKind::Chart; }

  TGIS_ChartStyle Style() const { return FStyle; }
  void SetStyle(TGIS_ChartStyle value);
  int32_t Size() const { return FSize; }
  void SetSize(int32_t value);
  // Items in the positions of the values; kept only when an item from the third on is not empty.
  const QString &Legend() const { return FLegend; }
  void SetLegend(const QString &value);
  // The values joined by ":"; set from minimum:maximum:value:... where an empty item is the no-value
  // mark 1.7e308 and an item that is no number 0; without a value from the third item on, no values.
  QString Values() const;
  void SetValues(const QString &value);

  std::vector<double> ValuesInternal;

private:
  void Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsChart &reference);

  TGIS_ChartStyle FStyle = gisChartStylePie;
  int32_t FSize = 250;
  QString FLegend;
};

// The no-value mark of chart values (an empty item).
inline constexpr double GIS_PARAMS_NO_VALUE = 1.7e308;

// Items of a ":"-separated chart text: text after the last ":" counts only when it is not empty.
QStringList GisParamsSplitChartItems(const QString &text);
