// A project layer's base parameters and style ranges read from the layer sections of an INI file.

#include "services/GisLayerProjectHelper.h"

#include "gis/viewer/GisIni.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "services/GisLayerAbstractHelper.h"

namespace TGIS_LayerProjectHelper {

namespace {

// The code page when none is stored, and for "0" or unreadable text.
constexpr int32_t DefaultDEZEDCodePage = 1250;

// Typed reading of one named section. A default is turned into text for the read and parsed back,
// with the same default given to the parser, so an absent key and unreadable text end at the same
// value.
class TDEZEDSection
{
public:
  TDEZEDSection(TMemIniFile &AIni, QString AName) : ini(AIni), name(std::move(AName)) {}

  QString Text(const QString &AKey, const QString &ADefault) const { return ini.ReadString(name, AKey, ADefault); }
  bool Boolean(const QString &AKey, bool ADefault) const
  {
    return ParseParamBoolean(Text(AKey, FormatParamBoolean(ADefault)), ADefault);
  }
  int32_t Integer(const QString &AKey, int32_t ADefault) const
  {
    return StrToIntDef(Text(AKey, QString::number(ADefault)), ADefault);
  }
  double Float(const QString &AKey, double ADefault) const
  {
    return ParseParamFloat(Text(AKey, FormatParamFloat(ADefault)), ADefault);
  }
  int32_t CodePage(const QString &AKey) const
  {
    const int32_t value = Integer(AKey, DefaultDEZEDCodePage);
    // A stored 0 needs its own test because it parses as a number and so escapes the default in
    // Integer; 1252 is kept.
    return value == 0 ? DefaultDEZEDCodePage : value;
  }

private:
  TMemIniFile &ini;
  QString name;
};

// Visibility, scale range and, for height models, the height scale and offset of one style section.
void readStyleRange(const TDEZEDSection &ASection, TGIS_ParamsSection &AStyle, TGIS_3DLayerType AMode)
{
  AStyle.SetVisible(ASection.Boolean(QStringLiteral("Visible"), true));
  // Without scale keys the style's range runs from 0 to GIS_PARAMS_MAX_RANGE.
  AStyle.SetMaxScale(ASection.Float(QStringLiteral("MaxScale"), GIS_PARAMS_MAX_RANGE));
  AStyle.SetMinScale(ASection.Float(QStringLiteral("MinScale"), 0));
  // In other modes the height scale and offset stay as the style already has them.
  if (AMode != gis3DLayerTypeDem)
    return;
  AStyle.SetScaleZ(ASection.Float(QStringLiteral("ScaleZ"), 1));
  // A key present with an empty value leaves the offset alone, while an absent key reads as 0 and
  // sets it to 0.
  if (!ASection.Text(QStringLiteral("FalseZ"), QStringLiteral("0")).isEmpty())
    AStyle.SetFalseZ(ASection.Float(QStringLiteral("FalseZ"), 0));
}

} // namespace

void SetDEZEDLayerINIParameters(TGIS_LayerProject &ALayer, TMemIniFile *AIniFile)
{
  if (!AIniFile)
    return;
  TGIS_ParamsList &styles = *ALayer.ParamsList();
  styles.Clear();
  styles.ClearAndSetDefaults();

  const TDEZEDSection layer(*AIniFile, GIS_INI_LAYER_HEADER);
  ALayer.SetActive(layer.Boolean(QStringLiteral("Active"), true));
  ALayer.SetCaption(layer.Text(QStringLiteral("Caption"), QString()));
  ALayer.SetCodePage(layer.CodePage(QStringLiteral("CodePage")));
  TGIS_LayerAbstractHelper::SetLayerCSINIParameters(ALayer, AIniFile);
  ALayer.SetOutCodePage(layer.CodePage(QStringLiteral("OutCodePage")));
  // The mode comes from the project section, unlike the keys around it, and this one mode then
  // serves every style section read below.
  const TGIS_3DLayerType mode =
      ParseParam3DLayerType(AIniFile->ReadString(GIS_INI_PROJECT_HEADER, QStringLiteral("Layer3D"), QStringLiteral("Off")),
                            gis3DLayerTypeOff);
  ALayer.SetAddition(layer.Integer(QStringLiteral("Addition"), 0));
  ALayer.SetCachedPaint(layer.Boolean(QStringLiteral("CachedPaint"), true));
  ALayer.SetComments(layer.Text(QStringLiteral("Comments"), QString()));
  ALayer.SetLabelsOnTop(layer.Boolean(QStringLiteral("LabelsOnTop"), true));
  ALayer.SetIncrementalPaint(layer.Boolean(QStringLiteral("IncrementalPaint"), false));
  ALayer.SetTransparency(layer.Integer(QStringLiteral("Transparency"), 100));
  ALayer.View3D.Mode = mode;
  // The main section fills style 0, which has to exist once ClearAndSetDefaults has run.
  readStyleRange(layer, *styles.GetItem(0), mode);

  // Stops at the first missing number: with sections 1, 2 and 4 only 1 and 2 are read.
  for (int32_t n = 1; AIniFile->SectionExists(GIS_INI_LAYER_HEADER + QLatin1Char(' ') + QString::number(n)); ++n) {
    // Style n needs a list of n + 1 entries; for n = 1 a list of one entry gets one more.
    while (styles.Count() <= n)
      styles.Add();
    readStyleRange(TDEZEDSection(*AIniFile, GIS_INI_LAYER_HEADER + QLatin1Char(' ') + QString::number(n)),
                   *styles.GetItem(n), mode);
  }
}

} // namespace TGIS_LayerProjectHelper
