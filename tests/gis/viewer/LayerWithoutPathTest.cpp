/*
 * Checks that a layer held only in memory does not pick up a ".prj" file lying in the process's
 * current folder. The test writes a WGS 84 definition there, adds a layer with a name but no path,
 * and expects that its coordinate system is not EPSG 4326.
 */
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisViewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Switches the process-wide current folder for the lifetime of the object and puts the previous
// one back on destruction, so an early return from a failed ASSERT restores it too.
class TCurrentFolderForPathlessLayer
{
public:
  explicit TCurrentFolderForPathlessLayer(const QString &_folder) : FPrevious(QDir::currentPath())
  {
    QDir::setCurrent(_folder);
  }
  ~TCurrentFolderForPathlessLayer() { QDir::setCurrent(FPrevious); }

private:
  QString FPrevious;
};

} // namespace

TEST(LayerWithoutPath, AnInMemoryLayerReadsNoSideFilesOfTheCurrentFolder)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile prj(folder.filePath(QStringLiteral(".prj")));
  ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
  prj.write("GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
            "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
  prj.close();
  // Declared after the temporary folder, so it is destroyed first and the process has left the
  // folder before that is deleted.
  const TCurrentFolderForPathlessLayer current(folder.path());

  TGIS_Viewer viewer;
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetName(QStringLiteral("memory"));
  TGIS_LayerAbstract *added = viewer.Add(std::move(layer));
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->CS() == nullptr || added->CS()->EPSG() != 4326) << "the folder's \".prj\" is no file of the layer";
}
