// The legend's value rows with their drawn samples over 200 vector layers (one area row each, a
// rebuild of the tree), against drawing as many 16 x 16 pictures of a filled, outlined triangle
// with a plain painter in the same run.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"

#include "gis/render/GisParams.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "ui/legend/voxGISControlLegend.h"

#include <QObject>
#include <QPainter>
#include <QPicture>

#include <memory>
#include <vector>

namespace {

// The layers built, the plain pictures drawn and the row count checked after the runs all follow
// this number, so both sides stay matched when it changes.
constexpr int ValueRowsBenchLayers = 200;

class TValueRowsBenchViewer : public TGIS_Viewer
{
public:
  TValueRowsBenchViewer()
  {
    FProjectName = QStringLiteral("bench.dezed");
    for (int i = 0; i < ValueRowsBenchLayers; ++i) {
      auto layer = std::make_unique<TGIS_LayerVector>();
      layer->SetName(QStringLiteral("Layer %1").arg(i));
      TGIS_Shape *square = layer->CreateShape(gisShapeTypePolygon);
      square->Lock(gisLockExtent);
      square->AddPart();
      // Four corners are given and the first is not repeated at the end.
      for (const TGIS_Point p : {TGIS_Point{0, 0}, TGIS_Point{10, 0}, TGIS_Point{10, 10}, TGIS_Point{0, 10}})
        square->AddPoint(p);
      square->Unlock();
      TGIS_ParamsSectionVector *section = layer->Params();
      section->SetShape(nullptr);
      section->SetLegend(QStringLiteral("Area %1").arg(i));
      section->Area()->SetShowLegend(true);
      // Gives each layer a colour of its own: layer 31 gets 0x30A0FF, and layer 32 carries into
      // the middle byte as 0x30A100.
      section->Area()->SetColor(TColor(0x30A0E0 + i));
      section->Area()->SetOutlineColor(TColor(0x202020));
      // The viewer takes the layer over here, so its shape and section are set up beforehand,
      // through pointers not used afterwards.
      Add(std::move(layer));
    }
  }
  int32_t ControlClientWidth() const override { return 800; }
  int32_t ControlClientHeight() const override { return 600; }
};

// As many samples as the legend draws: a triangle filled and outlined over the background.
int DrawPlainSamples(std::vector<QPicture> &APictures)
{
  const QPointF triangle[] = {{0, 16}, {16, 0}, {16, 16}};
  for (QPicture &picture : APictures) {
    picture = QPicture();
    // A QPicture records the painter's commands and makes no pixels, so this side times recording.
    // The painter ends the recording when it goes out of scope, before the next picture starts.
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 16, 16), Qt::white);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.setBrush(QColor(0xE0, 0xA0, 0x30));
    painter.drawPolygon(triangle, 3);
  }
  return int(APictures.size());
}

// Legend is a pointer so that the widget can be created after EnsureApplication, which runs once
// the members are already built. The destructor body deletes it before the members go, so the
// viewer it shows outlives it.
struct ValueRowsBenchSetUp
{
  ValueRowsBenchSetUp()
  {
    EnsureApplication();
    Legend = new TvoxGISControlLegend(&Owner);
    Legend->CreateWnd();
    Legend->SetGIS_Viewer(&Viewer);
    Viewer.FullExtent();
    Legend->ActualizeFromViewer();
  }
  ~ValueRowsBenchSetUp() { delete Legend; }

  QObject Owner;
  TValueRowsBenchViewer Viewer;
  TvoxGISControlLegend *Legend = nullptr;
  std::vector<QPicture> Plain = std::vector<QPicture>(ValueRowsBenchLayers);
};

void BM_LegendValueRowsWithSamples200Layers(benchmark::State &state)
{
  ValueRowsBenchSetUp setUp;
  AgainstReference(
      state, ValueRowsBenchLayers,
      [&] {
        setUp.Legend->ActualizeControlLegend();
        return setUp.Legend->ValueItemNodes().size();
      },
      [&] { return DrawPlainSamples(setUp.Plain); });
  // Checked once after the runs: with other than 200 value rows, the two sides would not have
  // drawn equally many samples, and the result is reported as an error.
  if (setUp.Legend->ValueItemNodes().size() != std::size_t(ValueRowsBenchLayers))
    state.SkipWithError("not one value row a layer");
}
BENCHMARK(BM_LegendValueRowsWithSamples200Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
