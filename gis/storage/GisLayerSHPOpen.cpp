#include "gis/storage/GisLayerSHP.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/storage/GisCpgNames.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisShapeTypeCodes.h"
#include "gis/storage/GisShapefileSwap.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/storage/GisShapefileDamage.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <mutex>
#include <set>

// Opening a shapefile: main, index and attribute files, code page and coordinate system.

namespace {

// The file as the system finds it (letter case ignored), or empty when there is none.
QString ExistingSideFile(const QString &path)
{
  const QString located = GisLocateFile(path);
  return GisFileExists(located) ? located : QString();
}

// Tells once per file in the process that its .cpg names a code page we do not know: the same
// layer may be opened many times in a session, and the log should not fill with it.
void TellUnknownCpgName(const QString &path, const QByteArray &line)
{
  static std::mutex lock;
  static std::set<QString> told;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!told.insert(path).second)
      return;
  }
  qCWarning(GisLog).noquote() << QStringLiteral("\"%1\" names the code page \"%2\", which is not known: the code page "
                                                "of the table's language-driver byte is taken")
                                     .arg(GisPathForDisplay(path), QString::fromLatin1(line.trimmed()));
}

// The code page a .cpg file names in its first line; false for a missing file or unknown name.
bool CodePageOfCpgFile(const QString &path, std::int32_t &codePage)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  // The names are plain ASCII; a longer first line names nothing the table holds.
  QByteArray line = file.readLine(256);
  // Some writers put a UTF-8 byte-order mark before the name.
  if (line.startsWith("\xEF\xBB\xBF"))
    line.remove(0, 3);
  if (GisCpgNameToCodePage(QString::fromLatin1(line), codePage))
    return true;
  // An empty file names nothing.
  if (!line.trimmed().isEmpty())
    TellUnknownCpgName(path, line);
  return false;
}

} // namespace

void TGIS_LayerSHP::StampAndReadConfig()
{
  TGIS_LayerVector::StampAndReadConfig();
  lastUid = -1;
  try {
    if (!shapeFile) {
      // A save a crash interrupted while renaming had all its new files complete: finish it, so
      // that the three files belong together again.
      GisCompleteInterruptedSwap(GisExpandFileName(Path()), swappedFileNames());
      shapeFilePath = Path();
      shapeFile = std::make_unique<TGIS_FileSHP>(shapeFilePath, gisStreamRead, OnRead, OnWrite);
    }
    for (std::size_t cursor = 0; cursor < cursorShp.size(); ++cursor)
      if (cursorShp[cursor].curInUse)
        shapeFile->CursorOpen(std::int32_t(cursor));
    shapeFile->ReadHeader(0);

    const TGIS_ShapeTypeCode code = GisShapeTypeFromCode(shapeFile->ShapeType);
    const bool known = code.Kind != gisShapeTypeUnknown;
    SetSupportedShapes(known ? GisShapeSetOf(code.Kind) : 0);
    SetSupportedDimensions(known ? GisDimensionSetOf(code.Dimension) : 0);
    // A header box of NaN, or inverted as empty files have it, tells nothing: the records do.
    const TGIS_Extent3D box = shapeFile->ReadExtent();
    const bool boxKnown = std::isfinite(box.XMin) && std::isfinite(box.YMin) && std::isfinite(box.XMax) &&
                          std::isfinite(box.YMax) && box.XMin <= box.XMax && box.YMin <= box.YMax;
    SetExtent3D(boxKnown ? box : GisNoExtent3D());

    if (!indexFile) {
      if (const QString shx = ExistingSideFile(GetPathSHX()); !shx.isEmpty())
        indexFile = std::make_unique<TGIS_FileSHX>(shx, gisStreamRead, OnRead, OnWrite);
    }
    if (indexFile) {
      for (std::size_t cursor = 0; cursor < cursorShp.size(); ++cursor)
        if (cursorShp[cursor].curInUse)
          indexFile->CursorOpen(std::int32_t(cursor));
      indexFile->ReadHeader(0);
    }
    // A file cut short still opens: its readable records are drawn, and the note tells the reader
    // that the layer is incomplete.
    damageNote = GisShapefileDamageNote(shapeFile->FilePath(), indexFile ? indexFile->FilePath() : QString());

    // Reading the table's header re-creates the fields and takes the code page of its
    // language-driver byte, or the one a .cpg names (a code page the layer is configured with
    // before either), so that the names read in it as the values do; a missing table fails the
    // opening.
    std::int32_t namedCodePage = FCodePageForced;
    if (const QString cpg = ExistingSideFile(GetPathCPG()); !cpg.isEmpty() && namedCodePage == 0)
      CodePageOfCpgFile(cpg, namedCodePage);
    if (!dataFile)
      dataFile = std::make_unique<TGIS_FileDBF>(GisLocateFile(GetPathDBF()), this, gisStreamRead, OnRead, OnWrite,
                                                namedCodePage);

    // A table whose records run past its end was cut short, or is no table at all.
    if (const T_FileHeader &table = dataFile->FileHeader();
        std::int64_t(table.HeaderSize) + std::int64_t(table.RecordsCount) * table.RecordSize > dataFile->Size()) {
      const QString note = QStringLiteral("\"%1\" ends after %2 of the %3 bytes its header gives")
                               .arg(QFileInfo(dataFile->Path()).fileName())
                               .arg(dataFile->Size())
                               .arg(std::int64_t(table.HeaderSize) + std::int64_t(table.RecordsCount) * table.RecordSize);
      damageNote = damageNote.isEmpty() ? note : damageNote + QStringLiteral("; ") + note;
    }
    // A table whose record size contradicts its fields.
    if (const QString &note = dataFile->DamageNote(); !note.isEmpty())
      damageNote = damageNote.isEmpty() ? note : damageNote + QStringLiteral("; ") + note;
    // Also over a table that was open already.
    if (namedCodePage != 0)
      SetCodePage(namedCodePage);

    prjSystemWKT.clear();
    if (const QString prj = ExistingSideFile(GetPathPRJ()); !prj.isEmpty()) {
      SetCSByWKTFile(prj);
      if (CS())
        prjSystemWKT = CS()->FullWKT();
    }

    if (const QString shp = ExistingSideFile(Path()); !shp.isEmpty())
      FAge = QFileInfo(shp).lastModified();

    const TGIS_DimensionSet withZOrM = GisDimensionSetOf(gisDimensionXYZ) | GisDimensionSetOf(gisDimensionXYM) |
                                       GisDimensionSetOf(gisDimensionXYZM);
    FFileInfo = QStringLiteral("ArcView Shape Files (SHP)");
    if (SupportedDimensions() & withZOrM)
      FFileInfo += QStringLiteral(" 3D");
  } catch (...) {
    // A layer that failed to open holds no file and stays closed.
    closeFiles();
    FIsOpened = false;
    throw;
  }
}
