// Saves edits of a shapefile layer and stops itself dead (SIGKILL, no clean-up) at a chosen step,
// as a crash or a power cut would; started by the storage tests, which then look at what is left.
//   ShapefileSaveProbe <path.shp> <step>
// The edits: the name of the first shape becomes "Saved by the probe" and the second shape is
// deleted. The steps:
//   none      the save completes and the probe ends normally
//   writing   while the temporary files are being written (at the 102nd shape)
//   synced    when the temporary files are complete on disk, before any backup
//   backups   when the backups and the swap marker are made, before any rename
//   renamed   between the renames of the main file and of the table
#include "gis/storage/GisLayerSHP.h"
#include "gis/storage/GisShapefileSwap.h"
#include "gis/vector/GisShape.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>

namespace {

QString ProbeStopStep;

[[noreturn]] void StopProbeDead()
{
  std::fflush(nullptr);
  std::raise(SIGKILL);
  std::abort(); // not reached
}

void StopAtSwapStep(TGIS_ShapefileSwapStep step, const QString &name)
{
  if ((step == TGIS_ShapefileSwapStep::TemporariesSynced && ProbeStopStep == u"synced") ||
      (step == TGIS_ShapefileSwapStep::BackupsMade && ProbeStopStep == u"backups") ||
      (step == TGIS_ShapefileSwapStep::Renamed && ProbeStopStep == u"renamed" && name.endsWith(u".shp")))
    StopProbeDead();
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: ShapefileSaveProbe <path.shp> none|writing|synced|backups|renamed\n");
    return 2;
  }
  ProbeStopStep = QString::fromLocal8Bit(argv[2]);
  GisSetShapefileSwapObserver(StopAtSwapStep);

  TGIS_LayerSHP layer;
  layer.SetPath(QString::fromLocal8Bit(argv[1]));
  layer.Open();
  layer.GetShape(1)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Saved by the probe")));
  layer.GetShape(2)->MakeEditable()->Delete();
  std::int32_t reports = 0;
  layer.OnBusy = [&reports](TGIS_Object *, std::int32_t pos, std::int32_t, bool &) {
    if (pos >= 0 && ++reports == 2 && ProbeStopStep == u"writing")
      StopProbeDead();
  };
  layer.SaveData();
  return layer.MustSave() ? 1 : 0;
}
