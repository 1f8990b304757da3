#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisReadWriteEvent.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_FileDBF;
class TGIS_FileSHP;
class TGIS_FileSHX;
class TGIS_LayerVector;
class TGIS_Shape;
class TFileStream;

// Writes one new shapefile (main, index and table files) record by record at the paths given,
// normally the temporary names the swap later puts in place. A shapefile holds one kind in one
// dimension: unless given, the first shape with geometry written fixes them; an empty shape is
// written as a null record with its attributes; a shape in another dimension is
// written as a copy in the file's (a missing Z as 0, a missing M as the no-data value), a shape of
// another kind, without a record layout, or with a non-finite coordinate is left out and counted.
// Destroyed before Finish, the writer removes its files. Until then it holds the writers' lock of
// each file, so that another save of the same files finds them taken.
class TGIS_ShapefileWriter
{
public:
  // Why a shape was not written.
  enum class TSkip { None, OtherKind, Unwritable };

  // The table is bound to the layer, whose fields make its structure and whose code page its texts.
  TGIS_ShapefileWriter(TGIS_LayerVector &_layer, const QString &_shp, const QString &_shx, const QString &_dbf,
                       TGIS_ShapeType _kind, TGIS_DimensionType _dim,
                       TGIS_ReadWriteEvent _onread = {}, TGIS_ReadWriteEvent _onwrite = {});
  ~TGIS_ShapefileWriter();
  TGIS_ShapefileWriter(const TGIS_ShapefileWriter &) = delete;
  TGIS_ShapefileWriter &operator=(const TGIS_ShapefileWriter &) = delete;

  // Writes the geometry of one shape with the attribute values of another (the same shape, or the
  // source of a converted copy).
  TSkip Write(const TGIS_Shape &_geometry, TGIS_Shape &_attributes);
  // Gives the headers a kind and dimension while no shape with geometry has fixed them (a file of
  // null records, or none, keeps the kind of the file it replaces).
  void TakeKind(TGIS_ShapeType _kind, TGIS_DimensionType _dim);
  // Writes the headers (the box of the shapes with geometry written, else _emptyBox) and closes
  // the files.
  void Finish(const TGIS_Extent3D &_emptyBox);

  // Records written; those with geometry (the others are null records).
  std::int32_t Written() const { return written; }
  std::int32_t WrittenWithGeometry() const { return withGeometry; }
  std::int32_t LeftOut() const { return leftOut; }
  TGIS_ShapeType Kind() const { return kind; }
  TGIS_DimensionType Dimension() const { return dim; }

private:
  std::unique_ptr<TGIS_Shape> inFileDimension(const TGIS_Shape &_shape) const;

  QString paths[3];
  std::vector<std::unique_ptr<TFileStream>> locks;
  std::unique_ptr<TGIS_FileSHP> shp;
  std::unique_ptr<TGIS_FileSHX> shx;
  std::unique_ptr<TGIS_FileDBF> dbf;
  TGIS_ShapeType kind;
  TGIS_DimensionType dim;
  TGIS_Extent3D box = GisNoExtent3D();
  std::int32_t written = 0;
  std::int32_t withGeometry = 0;
  std::int32_t leftOut = 0;
  bool finished = false;
};
