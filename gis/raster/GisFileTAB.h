#pragma once

#include "gis/core/GisBaseObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TGIS_LayerPixel;

// The kinds of table a ".tab" header declares.
enum : int32_t {
  GIS_TAB_NONE = 0,
  GIS_TAB_NATIVE = 1,
  GIS_TAB_DBF = 2,
  GIS_TAB_RASTER = 3,
  GIS_TAB_ACCESS = 4,
};

// The header of a MapInfo table file (".tab"): which kind of table it is, the file it names, its
// code page and CoordSys clause; for a raster table the control points that pair map coordinates
// with pixel positions, which place the raster it names. Pixel positions count from the picture's
// top-left corner: (0, 0) is that corner and (0.5, 0.5) the first pixel's centre, as MapInfo and
// GDAL read them; they are taken as written, fractions included. No path read from the
// table is opened here: the File entry is only handed out.
//
//   TGIS_FileTAB tab(path);
//   if (tab.Prerecognize() == GIS_TAB_RASTER && tab.PlacesPicture(picturePath))
//     tab.ReadRaster(layer);   // the layer's BitWidth and BitHeight must be known
//
// Structure errors raise EGIS_Exception "0090" with the table's path and a line number.
class TGIS_FileTAB : public TGIS_ObjectDisposable
{
public:
  explicit TGIS_FileTAB(const QString &_path);

  // Reads the header; the kind of table (GIS_TAB_...), GIS_TAB_NONE for a missing file.
  int32_t Prerecognize();
  // After Prerecognize gave GIS_TAB_RASTER: the world of the layer fitted (first order) to the
  // control points (its origin the fitted position of the first pixel's centre), and its coordinate system from the CoordSys clause (the unknown system, and
  // the structure error, when the clause cannot be read). Fewer than three points, or points in
  // a line, give the world 1, 0, 0, 1 with pixel positions as map coordinates (the first pixel's
  // centre at (0.5, 0.5)).
  void ReadRaster(TGIS_LayerPixel *_layer);

  // The File entry as written (folder included).
  const QString &FilePath() const { return tabFilePath; }
  // Whether the File entry names the picture at _picturePath: the entry, without a leading "./"
  // (the table's own folder), is the picture's file name, letter case aside. An entry with
  // another folder in front names another file.
  bool NamesPicture(const QString &_picturePath) const;
  // Whether this table, read as a raster table, places the picture at _picturePath: it names the
  // picture, or it lies beside it under the picture's own name ("roads.tab" for "roads.png", letter
  // case aside) whatever its File entry names, as other readers take such a table (a picture and its
  // table renamed together keep their place).
  bool PlacesPicture(const QString &_picturePath) const;
  int32_t CodePage() const { return tabCodePage; }
  const QString &TableName() const { return tabTableName; }
  const QString &CoordSys() const { return tabCoordSys; }
  // The lines set aside: control points of a raster table, fields of other tables.
  const QStringList &Extracted() const { return tabExtracted; }

private:
  bool atEnd() const { return nextLine >= tabLines.size(); }
  QString takeLine();
  void classifyType(const QString &_line);
  void extractControlPoints();
  void extractFields();
  [[noreturn]] void structureError(int32_t _line) const;

  QString tabPath;
  QStringList tabLines;
  qsizetype nextLine = 0;
  QStringList tabExtracted;
  int32_t tabExtractedLine = 0;
  int32_t tabLinesTaken = 0;
  int32_t tabTypeLine = 0;
  int32_t tabType = GIS_TAB_NATIVE;
  int32_t tabCodePage = 0;
  QString tabFilePath;
  QString tabCoordSys;
  QString tabTableName;
};

// Whether the file at _tablePath is a raster table that names the picture at _picturePath
// (NamesPicture); false for a missing file, another kind of table, or one that cannot be read.
bool GisIsRasterTableOf(const QString &_tablePath, const QString &_picturePath);
