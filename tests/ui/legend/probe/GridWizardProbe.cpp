// Shows the grid ramp wizard on the sample collection's EGM96 geoid grid for a look at it under a
// virtual X server (not run by the tests). The layer-properties dialog opens through the legend on
// the grid's Grid page and runs the wizard with the ramp "Terrain" chosen from the list (the first
// look; F9 applies it); after Apply the dialog shows the zones it made (the second look); after OK the geoid map
// under the countries' outlines is shown beside the legend in a window of its own (the third look).
#include "gis/raster/GisLayerPixel.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"
#include "ui/legend/GisControlLegendGridWiz.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxGISControlLegendForm.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// Clicks the wizard's Apply on F9.
class TGridWizardProbeApply : public QObject
{
public:
  explicit TGridWizardProbeApply(TGIS_ControlLegendGridWiz &_wizard) : QObject(&_wizard), wizard(_wizard) {}
  bool eventFilter(QObject *, QEvent *_event) override
  {
    if (_event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(_event)->key() == Qt::Key_F9) {
      QTimer::singleShot(0, &wizard, [this] { wizard.btnApply->click(); });
      return true;
    }
    return false;
  }

private:
  TGIS_ControlLegendGridWiz &wizard;
};

} // namespace

int main(int argc, char *argv[])
{
  QApplication application(argc, argv);
  RegisterBuiltinLayerKinds();
  TGIS_ViewerBmp viewer(900, 450);
  TGIS_LayerAbstract *grid = viewer.Add(
      CreateLayerForPath(QStringLiteral("egm96"), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/geoid/egm96.grd")));
  grid->SetCaption(QStringLiteral("Geoid heights"));
  TGIS_LayerAbstract *countries = viewer.Add(CreateLayerForPath(
      QStringLiteral("countries"), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp")));
  // The countries as outlines over the grid.
  if (auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(countries->Params())) {
    section->Area()->SetPattern(bsClear);
    section->Area()->SetOutlineColor(0x303030);
  }
  viewer.RecalcExtent();
  viewer.FullExtent();
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  legend->CreateWnd();
  legend->SetGIS_Viewer(&viewer);

  // The dialog opens on the Grid page; its Wizard button opens the wizard with "Terrain" chosen,
  // which the scenario looks at before the probe applies it.
  QTimer::singleShot(300, [] {
    auto *form = dynamic_cast<TvoxGISControlLegendForm *>(QApplication::activeModalWidget());
    if (!form)
      return;
    form->OnGridWizardShow = [](TGIS_ControlLegendGridWiz &_wizard) {
      _wizard.rbRampSelect->setChecked(true);
      _wizard.cbRampList->setCurrentIndex(_wizard.cbRampList->findText(QStringLiteral("Terrain")));
      // Applied when the scenario has looked at it and presses F9.
      _wizard.installEventFilter(new TGridWizardProbeApply(_wizard));
    };
    form->btnWizard->click();
    if (form->lstGrid->count() > 0)
      form->lstGrid->setCurrentRow(form->lstGrid->count() / 2);
    // The zones stay in view for the second look; the scenario ends the dialog with Enter (OK).
  });
  legend->ShowLayerPropertiesDialog(grid);

  QWidget result;
  result.setWindowTitle(QStringLiteral("Grid wizard result"));
  auto *map = new QLabel(&result);
  viewer.Draw();
  map->setPixmap(QPixmap::fromImage(viewer.Bitmap()->Image()));
  auto *row = new QHBoxLayout(&result);
  legend->setParent(&result);
  row->addWidget(legend, 1);
  row->addWidget(map);
  result.resize(1300, 520);
  result.show();
  application.exec();
  legend->setParent(nullptr);
  delete legend;
  return 0;
}
