// A raster file copied with its side files beside a new name.

#include "services/GisLayerAbstractHelper.h"

#include "app/voxFilesAndFolders.h"
#include "gis/core/GisFileCopy.h"
#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisFileWriteError.h"
#include "gis/core/GisReadOnlyFile.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/raster/GisFileTAB.h"
#include "gis/raster/GisRasterTableCopy.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/system/AtomicFile.h"
#include "services/voxLayerKinds.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace TGIS_LayerAbstractHelper {

namespace {

// The world files of a raster by its extension (upper case, with the dot).
struct TvoxWorldFileExtensions
{
  const char *Raster;
  std::vector<const char *> World;
};

const std::vector<TvoxWorldFileExtensions> &worldFileExtensionTable()
{
  static const std::vector<TvoxWorldFileExtensions> table{
      {".PNG", {".PGW", ".PNGW"}},
      {".JPG", {".JGW", ".JFW", ".JPGW", ".PIW"}},
      {".JPEG", {".JGW", ".JFW", ".JPGW", ".PIW"}},
      {".BMP", {".BPW", ".BMPW"}},
      {".TIF", {".TFW", ".TIFW", ".TIFFW"}},
      {".TIFF", {".TFW", ".TIFW", ".TIFFW"}},
      {".ECW", {".EWW", ".ECWW"}},
      {".JPF", {".JFW", ".JPFW"}},
      {".JPX", {".JXW", ".JPXW"}},
      {".JPC", {".JCW", ".JPCW"}},
      {".J2C", {".JCW", ".J2CW"}},
      {".J2X", {".JXW", ".J2XW"}},
      {".J2K", {".JKW", ".J2KW"}},
      {".JP2", {".J2W", ".JP2W"}},
      {".SID", {".SDW", ".SIDW"}},
      {".BIL", {".BLW", ".BILW"}},
      {".DEM", {".DMW", ".DEMW"}},
      {".GIF", {".GFW", ".GIFW"}},
      {".IMG", {".IGW", ".IMGW", ".IGE"}},
  };
  return table;
}

// How a side file's name is formed from the raster's path.
enum class TvoxSideFileNaming { Appended, ExtensionReplaced };

struct TvoxSideFile
{
  const char *Suffix;
  TvoxSideFileNaming Naming;
};

QString sideFilePath(const QString &APath, const TvoxSideFile &ASide)
{
  const QString suffix = QLatin1String(ASide.Suffix);
  return ASide.Naming == TvoxSideFileNaming::Appended ? APath + suffix : GisPathWithoutExt(APath) + suffix;
}

// Every file of the raster in the order they are copied: the raster itself where the null suffix
// stands.
std::vector<TvoxSideFile> rasterFilesInCopyOrder(const QString &ARasterPath)
{
  using enum TvoxSideFileNaming;
  std::vector<TvoxSideFile> files{{".PRJ", Appended}, {".TAB", ExtensionReplaced}, {".TRN", Appended},
                                  {nullptr, Appended},  {".FLD", Appended},          {".DBF", Appended},
                                  {".SHX", Appended}};
  const QString extension = GisExtractFileExt(ARasterPath).toUpper();
  for (const TvoxWorldFileExtensions &entry : worldFileExtensionTable())
    if (extension == QLatin1String(entry.Raster))
      for (const char *world : entry.World)
        files.push_back({world, ExtensionReplaced});
  return files;
}

// The existing source file of a name, found without regard to case, and the name of its copy: the
// target path with the suffix as the source spells it.
struct TvoxFileCopy
{
  QString Source;
  QString Target;
};

std::vector<TvoxFileCopy> existingRasterFiles(const QString &ASourcePath, const QString &ATargetPath)
{
  std::vector<TvoxFileCopy> copies;
  for (const TvoxSideFile &side : rasterFilesInCopyOrder(ASourcePath)) {
    if (!side.Suffix) {
      if (GisFileExists(ASourcePath))
        copies.push_back({GisLocateFile(ASourcePath), ATargetPath});
      continue;
    }
    const QString located = GisLocateFile(sideFilePath(ASourcePath, side));
    if (!GisFileExists(located))
      continue;
    const qsizetype suffixLength = qsizetype(qstrlen(side.Suffix));
    const QString spelled = located.right(suffixLength);
    const QString target = side.Naming == TvoxSideFileNaming::Appended ? ATargetPath + spelled
                                                                        : GisPathWithoutExt(ATargetPath) + spelled;
    copies.push_back({located, target});
  }
  return copies;
}

// Whether a side file of the target may go with the copy's switch: a ".TAB" that is no raster
// table of the target picture is a vector table of the same name, which belongs to someone else.
bool mayGoWithCopy(const QString &APath, const TvoxSideFile &ASide, const QString &ATargetPath)
{
  return qstricmp(ASide.Suffix, ".TAB") != 0 || GisIsRasterTableOf(APath, ATargetPath);
}

// Copies one file of the raster to its temporary name. A raster table names the copy's picture:
// its File entry would still name the source's, and a reader that matches a table by that entry
// would leave the copy unplaced.
void copyRasterFile(const TvoxFileCopy &ACopy, const QString &ATemporary, const QString &ATargetPath)
{
  if (GisExtractFileExt(ACopy.Target).compare(QLatin1String(".TAB"), Qt::CaseInsensitive) == 0)
    if (const QByteArray table = GisRasterTableNaming(ACopy.Source, GisExtractFileName(ATargetPath)); !table.isEmpty()) {
      if (const TAtomicFileWrite written = WriteFileAtomically(ATemporary, table); !written)
        GisRaiseFileWriteError(ACopy.Target, written.ErrorText, int32_t(written.Error));
      return;
    }
  GisCopyFileBytes(ACopy.Source, ATemporary, ACopy.Target);
}

// The target's own side files that the copy does not have (a world file that would place the copy
// in the old place): they go with the switch.
QStringList targetFilesGoingWithCopy(const std::vector<TvoxFileCopy> &ACopies, const QString &ATargetPath)
{
  QStringList written;
  for (const TvoxFileCopy &copy : ACopies)
    written << copy.Target;
  QStringList going;
  for (const TvoxSideFile &side : rasterFilesInCopyOrder(ATargetPath)) {
    const QString located = side.Suffix ? GisLocateFile(sideFilePath(ATargetPath, side)) : QString();
    if (!located.isEmpty() && !written.contains(located) && QFileInfo(located).isFile() &&
        mayGoWithCopy(located, side, ATargetPath))
      going << located;
  }
  return going;
}

// Copies every file beside its target under a temporary name, sets the target's other side files
// to go, and switches the whole set in at once. A read-only file of the target's set is refused
// before anything is written. The empty text when done, else the reason, with the target's files
// as they were.
QString switchInCopies(const std::vector<TvoxFileCopy> &ACopies, const QString &ATargetPath)
{
  return GisReplaceFileSet(ATargetPath, [&](TGIS_FileReplacement &AReplacement) {
    const QStringList going = targetFilesGoingWithCopy(ACopies, ATargetPath);
    for (const TvoxFileCopy &copy : ACopies)
      GisRefuseReadOnlyFile(copy.Target);
    for (const QString &name : going)
      GisRefuseReadOnlyFile(name);
    for (const TvoxFileCopy &copy : ACopies) {
      const QString temporary = AReplacement.TemporaryFor(copy.Target);
      copyRasterFile(copy, temporary, ATargetPath);
    }
    for (const QString &name : going)
      AReplacement.RemoveAtSwitch(name);
  });
}

} // namespace

bool CopyPixelLayerFiles(TGIS_LayerAbstract &ASource, const QString &ATargetPath, QString *AReason)
{
  if (voxIsGridLayer(ASource) || !voxIsFileBased(ASource))
    return false;
  const QString expanded = ExpandFileNameOrUNC(ATargetPath);
  const QString fileName = GisExtractFileName(expanded);
  if (fileName.isEmpty() || GisDirectoryExistsSafe(expanded))
    return false;
  const QString sourcePath = GisExpandFileName(ASource.Path());
  if (QString::compare(GisLocateFile(sourcePath), GisLocateFile(expanded), Qt::CaseInsensitive) == 0 ||
      QString::compare(sourcePath, expanded, Qt::CaseInsensitive) == 0)
    return false;
  const QString folder = GisExtractFilePath(expanded);
  if (!GisDirectoryExistsSafe(folder))
    QDir().mkpath(folder);
  if (!GisDirectoryExistsSafe(folder))
    return false;
  const QString target = GisIncludeTrailingSeparator(folder) + fileName;

  const std::vector<TvoxFileCopy> copies = existingRasterFiles(sourcePath, target);
  if (copies.empty())
    return false;
  const QString reason = switchInCopies(copies, target);
  if (AReason)
    *AReason = reason;
  return reason.isEmpty();
}

} // namespace TGIS_LayerAbstractHelper
