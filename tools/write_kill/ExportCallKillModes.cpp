#include "tools/write_kill/ExportCallKillModes.h"

#include "tests/support/RasterExportRuns.h"

#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisIniFile.h"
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

// What a reader finds once the raster is opened (which puts back a switch left half done): every
// file of the folder but the writers' own temporary and set-aside names (hidden, or with a "~"),
// by digest.
QByteArray summariseFolder(const QString &folder)
{
  QByteArray summary;
  for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    if (name.contains(u'~'))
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

constexpr int Bmp = 0, Png = 1, Flt = 3, Grd = 4;

constexpr TWriteKillMode exportCallKillModes[] = {
    {"picture-export-bmp", prepareExport<Bmp>, writeExport<Bmp>, summariseExport<Bmp>},
    {"picture-export-png", prepareExport<Png>, writeExport<Png>, summariseExport<Png>},
    {"picture-export-png-without-system", prepareExport<Png>, writeExportWithoutSystem<Png>, summariseExport<Png>},
    {"grid-export-flt", prepareExport<Flt>, writeExport<Flt>, summariseExport<Flt>},
    {"grid-export-grd", prepareExport<Grd>, writeExport<Grd>, summariseExport<Grd>},
    {"project-save", prepareProject, writeProject, summariseFolder},
};

} // namespace

std::span<const TWriteKillMode> ExportCallKillModes() { return exportCallKillModes; }
