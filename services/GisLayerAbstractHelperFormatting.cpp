// The formatting text: a layer's style sections and base properties, without its data source,
// as a compact INI text.

#include "services/GisLayerAbstractHelper.h"

#include "gis/viewer/GisIni.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/render/GisParamsList.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"

namespace TGIS_LayerAbstractHelper {

namespace {

// Codes from here on are given by the catalogue to systems without an EPSG code; such systems
// travel as their WKT.
constexpr int32_t FirstAutomaticEPSG = 7000000;

// The Yes/No properties, in the order they are written and applied, with the value they have
// when their key is absent.
struct TFormattingFlag
{
  const char16_t *Key;
  bool (TGIS_LayerAbstract::*Get)() const;
  void (TGIS_LayerAbstract::*Set)(bool);
  // Saving leaves the key out while the property has this value, and loading sets this value when
  // the key is absent, so the two directions agree because they share it. Changing it changes what
  // texts already stored mean.
  bool Default;
};

// A row here is all a new Yes/No property needs, since saving and loading both walk the table.
// LabelsOnTop has the default true, so it is written only when it is false; Collapsed only when it
// is true.
const TFormattingFlag formattingFlags[] = {
    {u"Collapsed", &TGIS_LayerAbstract::Collapsed, &TGIS_LayerAbstract::SetCollapsed, false},
    {u"LabelsOnTop", &TGIS_LayerAbstract::LabelsOnTop, &TGIS_LayerAbstract::SetLabelsOnTop, true},
    {u"HideFromLegend", &TGIS_LayerAbstract::HideFromLegend, &TGIS_LayerAbstract::SetHideFromLegend, false},
    {u"CachedPaint", &TGIS_LayerAbstract::CachedPaint, &TGIS_LayerAbstract::SetCachedPaint, true},
    {u"IncrementalPaint", &TGIS_LayerAbstract::IncrementalPaint, &TGIS_LayerAbstract::SetIncrementalPaint, false},
};

// The percentage properties, written while they differ from their default.
struct TFormattingInteger
{
  const char16_t *Key;
  int32_t (TGIS_LayerAbstract::*Get)() const;
  void (TGIS_LayerAbstract::*Set)(int32_t);
  int32_t Default;
};

// Transparency 60 is written, 100 leaves no key, and a text without the key sets the layer back to
// 100 whatever it had before.
const TFormattingInteger formattingIntegers[] = {
    {u"Transparency", &TGIS_LayerAbstract::Transparency, &TGIS_LayerAbstract::SetTransparency, 100},
    {u"Addition", &TGIS_LayerAbstract::Addition, &TGIS_LayerAbstract::SetAddition, 0},
};

// The extent keys, read over the layer's present extent and never written.
struct TFormattingExtentKey
{
  const char16_t *Key;
  double TGIS_Extent3D::*Field;
};

const TFormattingExtentKey formattingExtentKeys[] = {
    {u"Extent.XMin", &TGIS_Extent3D::XMin}, {u"Extent.XMax", &TGIS_Extent3D::XMax},
    {u"Extent.YMin", &TGIS_Extent3D::YMin}, {u"Extent.YMax", &TGIS_Extent3D::YMax},
    {u"Extent.ZMin", &TGIS_Extent3D::ZMin}, {u"Extent.ZMax", &TGIS_Extent3D::ZMax},
};

QString key(const char16_t *name) { return QString::fromUtf16(name); }

// The one section of the formatting text that holds the layer's own keys.
class TFormattingSection
{
public:
  explicit TFormattingSection(TMemIniFile &AIni) : ini(AIni) {}

  void Write(const QString &AKey, const QString &AValue) { ini.WriteString(GIS_INI_LAYER_HEADER, AKey, AValue); }
  // An absent key comes back as the text nil rather than as empty text; the typed readers below
  // pass it on to the parse functions together with their default.
  QString Raw(const QString &AKey) const { return ini.ReadString(GIS_INI_LAYER_HEADER, AKey, QStringLiteral("nil")); }
  bool Boolean(const QString &AKey, bool ADefault) const { return ParseParamBoolean(Raw(AKey), ADefault); }
  int32_t Integer(const QString &AKey, int32_t ADefault) const { return ParseParamInteger(Raw(AKey), ADefault); }
  double Float(const QString &AKey, double ADefault) const { return ParseParamFloat(Raw(AKey), ADefault); }
  QString String(const QString &AKey) const { return ParseParamString(Raw(AKey), QString()); }

private:
  TMemIniFile &ini;
};

TGIS_LayerVector *asVector(TGIS_LayerAbstract &ALayer)
{
  return dynamic_cast<TGIS_LayerVector *>(&ALayer);
}

void writeCoordinateSystem(TFormattingSection &ASection, const TGIS_CSCoordinateSystem *ACS)
{
  if (!ACS || dynamic_cast<const TGIS_CSUnknownCoordinateSystem *>(ACS))
    return;
  // Three cases: 4326 is written as CS.EPSG, 7000001 as CS.WKT when the system has a WKT, and 0 or
  // less as nothing. At most one of the two keys is written.
  const int32_t epsg = ACS->EPSG();
  if (epsg >= FirstAutomaticEPSG) {
    if (!ACS->FullWKT().isEmpty())
      ASection.Write(QStringLiteral("CS.WKT"), FormatParamString(ACS->FullWKT()));
  } else if (epsg > 0) {
    ASection.Write(QStringLiteral("CS.EPSG"), FormatParamInteger(epsg));
  }
}

// The number is tried before the WKT. The result falls back to the unknown system rather than to
// nullptr, so the loader can pass it on without a test.
TGIS_CSCoordinateSystem *readCoordinateSystem(const TFormattingSection &ASection)
{
  const int32_t epsg = ASection.Integer(QStringLiteral("CS.EPSG"), 0);
  const QString wkt = ASection.String(QStringLiteral("CS.WKT"));
  if (epsg < 1 && wkt.isEmpty())
    return GisCSUnknownCoordinateSystemInstance();
  TGIS_CSCoordinateSystem *cs = epsg > 0 ? TGIS_CSFactory::ByEPSG(epsg) : GisCSUnknownCoordinateSystemInstance();
  // A number that gives no system, or one without a positive code, leaves the WKT to decide.
  if (!cs || cs->EPSG() < 1)
    cs = TGIS_CSFactory::ByWKT(wkt);
  return cs ? cs : GisCSUnknownCoordinateSystemInstance();
}

} // namespace

QString voxSaveFormattingToString(TGIS_LayerAbstract &ALayer, bool ACopyActive)
{
  TStringList styles;
  ALayer.ParamsList()->SaveToStrings(styles);
  TMemIniFile ini;
  // The style sections go in first; the base keys below are then written into the same INI, so one
  // text carries both.
  ini.SetStrings(styles);
  TFormattingSection section(ini);

  if (ACopyActive)
    section.Write(QStringLiteral("Active"), FormatParamBoolean(ALayer.Active()));
  // Written in the escaped form the reader expands, so that a line break stays in the value.
  if (!ALayer.Caption().isEmpty())
    section.Write(QStringLiteral("Caption"), FormatParamString(ALayer.Caption()));
  if (!ALayer.Comments().isEmpty())
    section.Write(QStringLiteral("Comments"), FormatParamString(ALayer.Comments()));
  for (const TFormattingFlag &flag : formattingFlags)
    if ((ALayer.*flag.Get)() != flag.Default)
      section.Write(key(flag.Key), FormatParamBoolean((ALayer.*flag.Get)()));
  for (const TFormattingInteger &number : formattingIntegers)
    if ((ALayer.*number.Get)() != number.Default)
      section.Write(key(number.Key), FormatParamInteger((ALayer.*number.Get)()));
  if (ALayer.DormantMode() != gisLayerDormantStandard)
    section.Write(QStringLiteral("DormantMode"), FormatParamDormant(ALayer.DormantMode()));
  if (ALayer.OwnCodePage() != 0)
    section.Write(QStringLiteral("CodePage"), FormatParamInteger(ALayer.OwnCodePage()));
  // The default comes from the layer itself, not from a constant. A text without Layer3D therefore
  // gives the loading layer its own default mode, which can differ from the default of the layer
  // that was saved.
  if (ALayer.View3D.Mode != GetDefault3DLayerType(ALayer))
    section.Write(QStringLiteral("Layer3D"), FormatParam3DLayerType(ALayer.View3D.Mode));
  writeCoordinateSystem(section, ALayer.CS());
  if (TGIS_LayerVector *vector = asVector(ALayer); vector && vector->IgnoreShapeParams())
    section.Write(QStringLiteral("IgnoreShapeParams"), FormatParamBoolean(true));

  TStringList lines;
  ini.GetStrings(lines);
  return lines.Text();
}

void voxLoadFormattingFromString(TGIS_LayerAbstract &ALayer, const QString &AConfig, bool ACopyActive)
{
  // The old styles are dropped before the new text is read, so that nothing of the former look is
  // mixed with the sections of the text.
  ALayer.ParamsList()->Clear();
  ALayer.ParamsList()->ClearAndSetDefaults();

  TStringList lines;
  lines.SetText(AConfig);
  TMemIniFile ini;
  ini.SetStrings(lines);
  const TFormattingSection section(ini);

  ALayer.SetCSField(readCoordinateSystem(section));
  ALayer.ParamsList()->LoadFromStrings(lines);

  ALayer.SetCodePage(section.Integer(QStringLiteral("CodePage"), 0));
  ALayer.SetCaption(section.String(QStringLiteral("Caption")));
  ALayer.SetComments(section.String(QStringLiteral("Comments")));
  // With the flag an absent key activates the layer; without it the layer's present state is left
  // alone.
  if (ACopyActive)
    ALayer.SetActive(section.Boolean(QStringLiteral("Active"), true));
  for (const TFormattingFlag &flag : formattingFlags)
    (ALayer.*flag.Set)(section.Boolean(key(flag.Key), flag.Default));
  for (const TFormattingInteger &number : formattingIntegers)
    (ALayer.*number.Set)(section.Integer(key(number.Key), number.Default));
  ALayer.SetDormantMode(
      ParseParamDormant(section.Raw(QStringLiteral("DormantMode")), gisLayerDormantStandard));
  ALayer.View3D.Mode = ParseParam3DLayerType(section.Raw(QStringLiteral("Layer3D")), GetDefault3DLayerType(ALayer));

  // Each bound falls back to the layer's present one. With X from 0 to 100 and only Extent.XMin=10
  // in the text, the result runs from 10 to 100 and the other bounds stay.
  const TGIS_Extent3D current = ALayer.Extent3D();
  TGIS_Extent3D extent = current;
  for (const TFormattingExtentKey &bound : formattingExtentKeys)
    extent.*bound.Field = section.Float(key(bound.Key), current.*bound.Field);
  // The M range has no keys and is set to zero, not taken over from the present extent.
  extent.MMin = 0;
  extent.MMax = 0;
  // Tested on the X and Y bounds alone, since the extent is reduced to 2D first. When they form no
  // extent, the layer's extent is not set and the zeroed M range is dropped too.
  if (!GisIsNoExtent(GisExtent3DTo2D(extent)))
    ALayer.SetExtent3D(extent);

  if (TGIS_LayerVector *vector = asVector(ALayer))
    vector->SetIgnoreShapeParams(section.Boolean(QStringLiteral("IgnoreShapeParams"), false));
}

} // namespace TGIS_LayerAbstractHelper
