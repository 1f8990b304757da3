// The rendering wizard's analysis of a text field against OGR's SELECT DISTINCT on the same file.
//
// At start GDAL writes, into a temporary folder, a point shapefile of 200,000 features with the
// text field "NAME" of 5,000 distinct values ("Place n", n = index mod 5000). Ours: the wizard's
// analysis of the formula NAME over the layer's whole extent, with its search limit raised to every
// feature and its unique limit to the 5,000 values (so all are listed, sorted). The reference:
// GDALDatasetExecuteSQL with "SELECT DISTINCT NAME FROM places" and a pass over its result. A first
// run of each, which also checks that both find the 5,000 names, brings the files into the page
// cache before anything is timed.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "gis/render/GisParamsList.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/viewer/GisViewerBmp.h"
#include "ui/legend/voxGISControlLegendVectorWizForm.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <stdexcept>

namespace {

constexpr std::int32_t WizardBenchFeatures = 200000;
constexpr std::int32_t WizardBenchDistinct = 5000;

void WriteWizardBenchPoints(const QString &_shp)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  GDALDatasetH dataset = GDALCreate(driver, _shp.toLocal8Bit().constData(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!dataset)
    throw std::runtime_error("GDAL could not create the sample shapefile");
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, "places", nullptr, wkbPoint, nullptr);
  OGRFieldDefnH field = OGR_Fld_Create("NAME", OFTString);
  OGR_Fld_SetWidth(field, 20);
  const OGRErr added = OGR_L_CreateField(layer, field, 1);
  OGR_Fld_Destroy(field);
  if (added != OGRERR_NONE)
    throw std::runtime_error("GDAL could not add the sample's field");
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  for (std::int32_t index = 0; index < WizardBenchFeatures; ++index) {
    OGRFeatureH feature = OGR_F_Create(definition);
    OGR_F_SetFieldString(feature, 0, QStringLiteral("Place %1").arg(index % WizardBenchDistinct).toUtf8().constData());
    OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(point, 0, -170 + 340.0 * (index % 1000) / 1000, -80 + 160.0 * (index / 1000) / 200);
    OGR_F_SetGeometryDirectly(feature, point);
    const OGRErr written = OGR_L_CreateFeature(layer, feature);
    OGR_F_Destroy(feature);
    if (written != OGRERR_NONE)
      throw std::runtime_error("GDAL could not write the sample shapefile");
  }
  GDALClose(dataset);
}

const QString &WizardBenchShapefile()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString shp = dir.filePath(QStringLiteral("places.shp"));
    WriteWizardBenchPoints(shp);
    return shp;
  }();
  return path;
}

void VectorWizard_UniqueNamesAgainstOgrDistinct(benchmark::State &state)
{
  EnsureApplication();
  const QString path = WizardBenchShapefile();
  TGIS_ViewerBmp viewer(800, 400);
  auto made = std::make_unique<TGIS_LayerSHP>();
  made->SetPath(path);
  made->SetName(QStringLiteral("places"));
  auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(std::move(made)));
  viewer.RecalcExtent();
  viewer.FullExtent();
  TGIS_ParamsList params;
  params.Assign(*layer->ParamsList());
  TvoxGISControlLegendVectorWizForm wizard;
  wizard.iUniqueSearchLimit = WizardBenchFeatures + 1;
  wizard.iUniqueLimit = WizardBenchDistinct;
  wizard.Prepare(layer, gisShapeTypePoint, &params);
  wizard.cmbFormula->setEditText(QStringLiteral("NAME"));
  GDALDatasetH dataset = GDALOpenEx(path.toLocal8Bit().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!dataset) {
    state.SkipWithError("GDAL could not open the sample");
    return;
  }
  const auto ours = [&] {
    wizard.AnalyzeFormula();
    return wizard.UniqueValues().Count();
  };
  const auto reference = [&] {
    OGRLayerH result = GDALDatasetExecuteSQL(dataset, "SELECT DISTINCT NAME FROM places", nullptr, nullptr);
    std::int64_t count = 0;
    for (OGRFeatureH feature = OGR_L_GetNextFeature(result); feature; feature = OGR_L_GetNextFeature(result)) {
      count += OGR_F_GetFieldAsString(feature, 0)[0] != 0 ? 1 : 0;
      OGR_F_Destroy(feature);
    }
    GDALDatasetReleaseResultSet(dataset, result);
    return count;
  };
  if (ours() != WizardBenchDistinct || reference() != WizardBenchDistinct) {
    state.SkipWithError("the two sides do not find the same number of names");
    GDALClose(dataset);
    return;
  }
  AgainstReference(state, WizardBenchFeatures, ours, reference);
  GDALClose(dataset);
}

} // namespace

BENCHMARK(VectorWizard_UniqueNamesAgainstOgrDistinct)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(IterationsOrOnce<3>);
