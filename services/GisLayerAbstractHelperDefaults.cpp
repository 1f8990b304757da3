// A layer back to its defaults, its coordinate system from an INI file, and the formatting of
// one layer copied onto another.

#include "services/GisLayerAbstractHelper.h"

#include "app/voxAppHelper.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/render/GisParamsList.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "services/voxCoordinateSystemUtils.h"

#include <typeinfo>

namespace TGIS_LayerAbstractHelper {

namespace {

// Returns layers to the settings of a newly made one, sets a coordinate system from INI values,
// and carries formatting between layers as config text. Both resets go through
// InitBaseLayerParams, which reads defaults from a throwaway layer and writes them to the root of
// the layer's tree. ResetLayerSettings then reads the config over those defaults, while
// voxSetDefaults also clears parameters, coordinate system and texts and reads no config.
const QString CantChangeCSMessage = QStringLiteral("Can't change coordinate system.");

// A new layer of the layer's own class, as the layer registry makes it; a class the registry does
// not know gives the base layer, whose parameters are every kind's starting point.
std::unique_ptr<TGIS_LayerAbstract> newLayerOfSameClass(const TGIS_LayerAbstract &ALayer)
{
  for (const auto &kind : GisRegisteredLayers()) {
    if (!kind || !kind->LayerClass.Create)
      continue;
    std::unique_ptr<TGIS_LayerAbstract> candidate = kind->LayerClass.Create();
    // Comparing the typeid of the two objects asks for the exact dynamic class. A dynamic_cast
    // would also accept a subclass, whose defaults may differ.
    if (candidate && typeid(*candidate) == typeid(ALayer))
      return candidate;
  }
  return std::make_unique<TGIS_LayerAbstract>();
}

// The steps voxSetDefaults takes on one layer of the tree.
void resetLayer(TGIS_LayerAbstract &ALayer)
{
  ALayer.ParamsList()->Clear();
  ALayer.ParamsList()->ClearAndSetDefaults();
  ALayer.SetCSField(GisCSUnknownCoordinateSystemInstance());
  InitBaseLayerParams(ALayer);
  ALayer.SetCaption(QString());
  ALayer.SetComments(QString());
  if (auto *vector = dynamic_cast<TGIS_LayerVector *>(&ALayer))
    vector->SetIgnoreShapeParams(false);
}

} // namespace

void voxSetDefaults(TGIS_LayerAbstract &ALayer)
{
  // Members go first and the layer last: InitBaseLayerParams writes to the root, so where a
  // member's root is this layer, the final pass leaves it with the defaults of its own class. Null
  // members are skipped.
  if (const TGIS_LayerAbstractList *members = ALayer.SubLayers())
    for (const auto &member : *members)
      if (member)
        resetLayer(*member);
  resetLayer(ALayer);
}

void InitBaseLayerParams(TGIS_LayerAbstract &ALayer)
{
  const std::unique_ptr<TGIS_LayerAbstract> fresh = newLayerOfSameClass(ALayer);
  // The class of the layer passed in picks the defaults, but the values land on its root, so a
  // call for a sub-layer changes the root's settings.
  TGIS_LayerAbstract &root = *ALayer.RootLayer();
  root.SetCodePage(fresh->OwnCodePage());
  root.SetOutCodePage(fresh->OwnOutCodePage());
  root.SetActive(fresh->Active());
  root.SetCollapsed(fresh->Collapsed());
  root.SetLabelsOnTop(fresh->LabelsOnTop());
  root.SetHideFromLegend(fresh->HideFromLegend());
  root.SetCachedPaint(fresh->CachedPaint());
  root.SetIncrementalPaint(fresh->IncrementalPaint());
  root.SetTransparency(fresh->Transparency());
  root.SetAddition(fresh->Addition());
  root.SetDormantMode(fresh->DormantMode());
}

void ResetLayerSettings(TGIS_LayerAbstract &ALayer)
{
  TGIS_LayerAbstract &root = *ALayer.RootLayer();
  // The defaults must come before the reread, or they would overwrite what the config has just
  // set. The config name is renewed from the layer's path in between, replacing one taken over by
  // voxCopyLayerFormattingFrom.
  InitBaseLayerParams(root);
  root.SetConfigName(GisAbsolutePath(QString(), root.Path()));
  root.RereadConfig();
}

void SetLayerCSINIParameters(TGIS_LayerAbstract &ALayer, TMemIniFile *AIniFile)
{
  if (!AIniFile) {
    ALayer.SetCS(GisCSUnknownCoordinateSystemInstance());
    return;
  }
  try {
    // Missing or non-numeric text gives code 0, so an INI file with only CS.WKT still reaches the
    // lookup.
    const int32_t epsg = StrToIntDef(AIniFile->ReadString(GIS_INI_LAYER_HEADER, QStringLiteral("CS.EPSG"), QString()), 0);
    const QString wkt = AIniFile->ReadString(GIS_INI_LAYER_HEADER, QStringLiteral("CS.WKT"), QString());
    TGIS_CSCoordinateSystem *cs = nullptr;
    CoordinateSystemFromEPSGAndWKT(epsg, wkt, cs);
    // A failed lookup, like an error code below, is reported and leaves the layer's present system
    // in place.
    if (!cs) {
      voxAppHelper().ShowAndLogErrorMessage(CantChangeCSMessage, CantChangeCSMessage);
      return;
    }
    if (cs->Error() != 0) {
      voxAppHelper().ShowAndLogErrorMessage(
          CantChangeCSMessage, QStringLiteral("Can't change coordinate system. Error code: ") + QString::number(cs->Error()));
      return;
    }
    ALayer.SetCS(cs);
  } catch (const Exception &e) {
    voxAppHelper().ShowAndLogErrorMessage(CantChangeCSMessage, CantChangeCSMessage + QLatin1Char(' ') + e.Message());
  } catch (const std::exception &e) {
    voxAppHelper().ShowAndLogErrorMessage(CantChangeCSMessage,
                                          CantChangeCSMessage + QLatin1Char(' ') + QString::fromLocal8Bit(e.what()));
  }
}

void voxChangeSerial(TGIS_LayerAbstract &ALayer)
{
  TGIS_ParamsList copy;
  copy.Assign(*ALayer.ParamsList());
  ALayer.ParamsList()->Assign(copy);
}

void voxCopyLayerFormattingFrom(TGIS_LayerAbstract &ALayer, TGIS_LayerAbstract *ASourceLayer, bool ACopyConfigFileName,
                                bool /*ACopyActive*/)
{
  if (!ASourceLayer || ASourceLayer == &ALayer)
    return;
  if (ACopyConfigFileName)
    ALayer.SetConfigName(ASourceLayer->ConfigName());
  QString config;
  // The text passes through a local string, so the formatting is handed over without a config file
  // being named here.
  voxWriteConfigEx(*ASourceLayer, config);
  voxReadConfigEx(ALayer, config);
}

} // namespace TGIS_LayerAbstractHelper
