#pragma once

#include "gis/render/GisParamsBase.h"
#include "platform/rtl/StringList.h"

class TGIS_ParamsKeys;

// How a raster layer is displayed: page and bands, grid value handling, colour adjustments and the
// zone lists (one zone text per line, in the form the raster layers read). Setters clamp instead of
// failing: a page below 0 is 0, a negative band -1, the adjustments -100..100.
class TGIS_ParamsPixel : public TGIS_ParamsSpecific
{
public:
  TGIS_ParamsPixel();
  ~TGIS_ParamsPixel() override;
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  // Every value and the contents of the zone lists; nullptr stands for a default object.
  void Assign(const TGIS_ParamsAbstract *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;

  int32_t Page() const { return FPage; }
  void SetPage(int32_t value);
  int32_t RedBand() const { return FRedBand; }
  void SetRedBand(int32_t value);
  int32_t GreenBand() const { return FGreenBand; }
  void SetGreenBand(int32_t value);
  int32_t BlueBand() const { return FBlueBand; }
  void SetBlueBand(int32_t value);
  int32_t AlphaBand() const { return FAlphaBand; }
  void SetAlphaBand(int32_t value);
  int32_t GridBand() const { return FGridBand; }
  void SetGridBand(int32_t value);
  double GridNoValue() const { return FGridNoValue; }
  void SetGridNoValue(double value);
  bool GridShadow() const { return FGridShadow; }
  void SetGridShadow(bool value);
  int32_t Red() const { return FRed; }
  void SetRed(int32_t value);
  int32_t Green() const { return FGreen; }
  void SetGreen(int32_t value);
  int32_t Blue() const { return FBlue; }
  void SetBlue(int32_t value);
  int32_t Brightness() const { return FBrightness; }
  void SetBrightness(int32_t value);
  int32_t Contrast() const { return FContrast; }
  void SetContrast(int32_t value);
  bool Inversion() const { return FInversion; }
  void SetInversion(bool value);
  bool GrayScale() const { return FGrayScale; }
  void SetGrayScale(bool value);
  bool Histogram() const { return FHistogram; }
  void SetHistogram(bool value);
  const QString &HistogramPath() const { return FHistogramPath; }
  void SetHistogramPath(const QString &value);

  // The zone lists; change them through SetZones so that the change is counted.
  const TStringList &TransparentZones() const { return FZones[0]; }
  const TStringList &GrayMapZones() const { return FZones[1]; }
  const TStringList &RedMapZones() const { return FZones[2]; }
  const TStringList &GreenMapZones() const { return FZones[3]; }
  const TStringList &BlueMapZones() const { return FZones[4]; }
  const TStringList &FullRGBMapZones() const { return FZones[5]; }
  const TStringList &AltitudeMapZones() const { return FZones[6]; }
  enum TZoneList { TransparentZone, GrayMapZone, RedMapZone, GreenMapZone, BlueMapZone, FullRGBMapZone,
                   AltitudeMapZone, ZoneListCount };
  const TStringList &Zones(TZoneList list) const { return FZones[list]; }
  void SetZones(TZoneList list, const TStringList &lines);

private:
  void Keys(TGIS_ParamsKeys &keys, const TGIS_ParamsPixel &reference);
  // Stores the value when it differs from the stored one (compared before clamping), then touches.
  void SetClamped(int32_t TGIS_ParamsPixel::*field, int32_t value, int32_t low, int32_t high);
  template <typename T>
  void SetPlain(T TGIS_ParamsPixel::*field, const T &value);

  int32_t FPage = 0;
  int32_t FRedBand = 0;
  int32_t FGreenBand = 0;
  int32_t FBlueBand = 0;
  int32_t FAlphaBand = 0;
  int32_t FGridBand = 0;
  double FGridNoValue = -99999;
  bool FGridShadow = true;
  int32_t FGreen = 0;
  int32_t FBlue = 0;
  int32_t FRed = 0;
  int32_t FBrightness = 0;
  int32_t FContrast = 0;
  bool FInversion = false;
  bool FGrayScale = false;
  bool FHistogram = false;
  QString FHistogramPath;
  TStringList FZones[ZoneListCount];
};
