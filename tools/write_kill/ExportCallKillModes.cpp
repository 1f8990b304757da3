#include "tools/write_kill/ExportCallKillModes.h"

#include "tests/support/RasterExportRuns.h"

#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisIniFile.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreSqlite2.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/rtl/Exception.h"

#include <QCryptographicHash>
#include <QDir>

#include <array>

namespace {

// The writer kinds by their place in RasterWriterKinds(): BMP, PNG, JPEG, FLT, GRD.
const TRasterWriterKind &kindAt(int index) { return RasterWriterKinds()[std::size_t(index)]; }

QString exportPath(const QString &folder, int kind) { return QDir(folder).filePath(QString::fromLatin1(kindAt(kind).FileName)); }

// Version 1 exported, then old files set aside by a later switch that was committed but stopped
// before it removed them.
template <int Kind> void prepareExport(const QString &folder)
{
  RunRasterExport(kindAt(Kind), exportPath(folder, Kind), 1);
  for (const QString &name : QDir(folder).entryList(QDir::Files)) {
    QFile aside(GisReplacedFileName(QDir(folder).filePath(name)));
    if (!aside.open(QIODevice::WriteOnly) || aside.write("an export before the last one") < 0)
      throw Exception(QStringLiteral("cannot prepare %1").arg(aside.fileName()));
  }
}

template <int Kind> void writeExport(const QString &folder) { RunRasterExport(kindAt(Kind), exportPath(folder, Kind), 2); }

// Version 2 without a coordinate system: the old projection files go with the switch.
template <int Kind> void writeExportWithoutSystem(const QString &folder)
{
  std::unique_ptr<TGIS_FilePixel> writer =
      kindAt(Kind).Make(exportPath(folder, Kind), GisMakeExtent(0, 0, 6, 5), 6, 5, nullptr);
  try {
    writer->FinalizeWrite();
  } catch (...) {
    writer->DiscardWrite();
    throw;
  }
}

// What a reader finds once the raster is opened (which puts back a switch left half done and
// removes what a stopped writer left): every file of the folder by digest, the switch's own
// temporaries, marker and lock among them, for none may stay. Old files a committed switch set
// aside are left out: they are never read, and the set's next switch removes them.
QByteArray summariseFolder(const QString &folder)
{
  QByteArray summary;
  for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    if (name.endsWith(QStringLiteral("~old")))
      continue;
    QFile file(QDir(folder).filePath(name));
    summary += name.toUtf8() + ' ' +
               (file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                               : QByteArray("(unreadable)")) +
               '\n';
  }
  return summary;
}

template <int Kind> QByteArray summariseExport(const QString &folder)
{
  GisRecoverReplacedFiles(exportPath(folder, Kind));
  return summariseFolder(folder);
}

// A pixel store of PNG tiles in an SQLite database, two tiles wide with its pyramid, exported
// over the store of the same name, as the viewer's export writes it tile by tile.
QString storeConnector(const QString &folder)
{
  // The engine the program ships, beside it in the build.
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  return QStringList{QStringLiteral("Storage=PixelStore2"), QStringLiteral("Layer=relief"),
                     QStringLiteral("Dialect=SQLITE"),
                     QStringLiteral("Sqlite=") + QDir(folder).filePath(QStringLiteral("stores.sqlite"))}
      .join(QStringLiteral("\r\n"));
}

constexpr int32_t storeWidth = 1024, storeHeight = 512, storeTile = 512, storePngSubformat = 100;
const TGIS_Extent storeExtent{1000, 2000, 1000 + storeWidth, 2000 + storeHeight};

void exportStore(const QString &folder, int version)
{
  TGIS_FilePixelStoreSqlite2 writer(storeConnector(folder), storeExtent, storeWidth, storeHeight, 90,
                                    storePngSubformat, 96, nullptr);
  try {
    for (int32_t left = 0; left < storeWidth; left += storeTile) {
      QImage tile(storeTile, storeTile, QImage::Format_RGB888);
      for (int y = 0; y < storeTile; ++y)
        for (int x = 0; x < storeTile; ++x)
          tile.setPixel(x, y, qRgb((x + left) * version % 256, y * (3 - version) % 256, 40 * version));
      TBitmap bitmap;
      bitmap.Assign(tile);
      writer.Write(left, 0, bitmap);
    }
    writer.FinalizeWrite();
  } catch (...) {
    writer.DiscardWrite();
    throw;
  }
}

void prepareStore(const QString &folder) { exportStore(folder, 1); }
void writeStore(const QString &folder) { exportStore(folder, 2); }

// The store as a layer reads it: its extent and the pixels of its whole extent at full size and
// at a quarter (the pyramid's level).
QByteArray summariseStore(const QString &folder)
{
  try {
    TGIS_LayerPixelStoreSqlite2 layer;
    layer.SetPath(storeConnector(folder));
    layer.Open();
    const TGIS_Extent extent = layer.Extent();
    QByteArray summary = QStringLiteral("extent %1 %2 %3 %4\n")
                             .arg(extent.XMin, 0, 'g', 17)
                             .arg(extent.YMin, 0, 'g', 17)
                             .arg(extent.XMax, 0, 'g', 17)
                             .arg(extent.YMax, 0, 'g', 17)
                             .toUtf8();
    for (const int32_t divisor : {1, 4}) {
      TBitmap bitmap(storeWidth / divisor, storeHeight / divisor, pf24bit);
      layer.GetBitmap(storeExtent, bitmap);
      QCryptographicHash hash(QCryptographicHash::Sha1);
      for (int32_t row = 0; row < bitmap.Height(); ++row)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(bitmap.ScanLine(row)), 3 * bitmap.Width()));
      summary += hash.result().toHex() + '\n';
    }
    return summary;
  } catch (const Exception &e) {
    return QStringLiteral("unreadable: %1").arg(e.Message()).toUtf8();
  }
}

// A project file of a few sections, saved over the one before.
void saveProject(const QString &folder, int version)
{
  TGIS_IniFile project(QDir(folder).filePath(QStringLiteral("project.dezed")));
  for (int layer = 0; layer < 40; ++layer) {
    const QString section = QStringLiteral("TatukGIS Layer%1").arg(layer);
    project.WriteString(section, QStringLiteral("Name"), QStringLiteral("layer %1 of version %2").arg(layer).arg(version));
    project.WriteString(section, QStringLiteral("Path"), QStringLiteral("data/layer%1_v%2.shp").arg(layer).arg(version));
  }
  project.UpdateFile();
}

void prepareProject(const QString &folder) { saveProject(folder, 1); }
void writeProject(const QString &folder) { saveProject(folder, 2); }

constexpr int Bmp = 0, Png = 1, Jpeg = 2, Flt = 3, Grd = 4;

constexpr TWriteKillMode exportCallKillModes[] = {
    {"picture-export-bmp", prepareExport<Bmp>, writeExport<Bmp>, summariseExport<Bmp>},
    {"picture-export-png", prepareExport<Png>, writeExport<Png>, summariseExport<Png>},
    {"picture-export-jpeg", prepareExport<Jpeg>, writeExport<Jpeg>, summariseExport<Jpeg>},
    {"picture-export-png-without-system", prepareExport<Png>, writeExportWithoutSystem<Png>, summariseExport<Png>},
    {"grid-export-flt", prepareExport<Flt>, writeExport<Flt>, summariseExport<Flt>},
    {"grid-export-grd", prepareExport<Grd>, writeExport<Grd>, summariseExport<Grd>},
    {"project-save", prepareProject, writeProject, summariseFolder},
    {"pixel-store-export", prepareStore, writeStore, summariseStore},
};

} // namespace

std::span<const TWriteKillMode> ExportCallKillModes() { return exportCallKillModes; }
