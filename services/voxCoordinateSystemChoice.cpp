// Choosing a coordinate system for a map or a layer through the chooser dialog.

#include "services/voxCoordinateSystemUtils.h"

#include "app/voxAppHelper.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "services/GisControlCsSystem.h"

#include <QApplication>

namespace {

TGIS_CSCoordinateSystem *PreviousCoordinateSystem = nullptr;

// The chooser dialog over the active window; the chosen system only after OK.
int ShowChooserDialog(TGIS_CSCoordinateSystem *ACS, const QString &ACaptionSuffix, TGIS_CSCoordinateSystem *&AChosen)
{
  AChosen = nullptr;
  TGIS_ControlCSSystem dialog(QApplication::activeWindow());
  dialog.setWindowTitle(dialog.windowTitle() + ACaptionSuffix);
  dialog.PreviousCS = TvoxPreviousCoordinateSystemScope::Current();
  const int result = dialog.Execute(ACS);
  if (result == mrOk)
    AChosen = dialog.CS();
  return result;
}

// Runs the chooser; 1 with the chosen system when the person confirmed a different one (and the
// confirmation box, when there is a message), else the chooser's answer or 2.
int RunChooser(TGIS_CSCoordinateSystem *ACurrent, const QString &AConfirmMessage,
               const std::function<bool(const TGIS_CSCoordinateSystem *)> &AIsSame, TGIS_CSCoordinateSystem *&AChosen)
{
  TvoxCoordinateSystemChooser &chooser = voxCoordinateSystemChooser();
  AChosen = nullptr;
  const int result = chooser ? chooser(ACurrent, QString(), AChosen) : int(mrCancel);
  if (result != mrOk)
    return result;
  if (!AChosen || AIsSame(AChosen))
    return mrCancel;
  if (!AConfirmMessage.isEmpty() &&
      voxAppHelper().MessageDlg(AConfirmMessage, mtWarning, TMsgDlgButtons(mbOK) | mbCancel, 0, mbCancel) != mrOk)
    return mrCancel;
  return mrOk;
}

} // namespace

TvoxPreviousCoordinateSystemScope::TvoxPreviousCoordinateSystemScope(TGIS_CSCoordinateSystem *APrevious)
    : FOuter(PreviousCoordinateSystem)
{
  PreviousCoordinateSystem = APrevious;
}

TvoxPreviousCoordinateSystemScope::~TvoxPreviousCoordinateSystemScope()
{
  PreviousCoordinateSystem = FOuter;
}

TGIS_CSCoordinateSystem *TvoxPreviousCoordinateSystemScope::Current()
{
  return PreviousCoordinateSystem;
}

TvoxCoordinateSystemChooser &voxCoordinateSystemChooser()
{
  static TvoxCoordinateSystemChooser chooser = ShowChooserDialog;
  return chooser;
}

int ChooseCoordinateSystem(TGIS_CSCoordinateSystem *&ACS, const QString &AConfirmMessage)
{
  if (!ACS)
    return mrCancel;
  TGIS_CSCoordinateSystem *chosen = nullptr;
  const int result = RunChooser(
      ACS, AConfirmMessage, [&](const TGIS_CSCoordinateSystem *cs) { return cs->IsSame(ACS); }, chosen);
  if (result == mrOk)
    ACS = chosen;
  return result;
}

int TGIS_LayerAbstractHelper::voxChangeCoordinateSystem(TGIS_LayerAbstract &ALayer, const QString &AMessage)
{
  TGIS_CSCoordinateSystem *current = ALayer.CS();
  TGIS_CSCoordinateSystem *chosen = nullptr;
  const int result = RunChooser(
      current, AMessage, [&](const TGIS_CSCoordinateSystem *cs) { return cs == current; }, chosen);
  if (result == mrOk)
    ALayer.SetCS(chosen);
  return result;
}
