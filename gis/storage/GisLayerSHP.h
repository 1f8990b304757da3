#pragma once

#include "gis/vector/GisLayerUidListing.h"
#include "gis/vector/GisLayerVector.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class TGIS_CSCoordinateSystem;
class TGIS_FileDBF;
class TGIS_FileSHP;
class TGIS_FileSHX;
class TGIS_Shape;
class TGIS_ShapeArc;
class TGIS_ShapeMultiPatch;
class TGIS_ShapefileWriter;
class TGIS_ShapeMultiPoint;
class TGIS_ShapePoint;
class TGIS_ShapePolygon;
struct TGIS_RecordSHX;

// The vector layer over a shapefile: geometry in the main (.shp) and index (.shx) files,
// attributes in the table (.dbf), the coordinate system in .prj and the table's code page in .cpg.
// Shapes are read lazily, record by record: each cursor keeps one reusable shape per kind that is
// pointed straight at the cursor's record buffer, so a shape handed out lives until the next
// record is read on the same cursor. Edited and new shapes live in the vector layer's items.
//
// Each cursor keeps its own place in the main file (the uid and position of the record it read
// last), so that cursors reading a shapefile without an index file never move each other.
class TGIS_LayerSHP : public TGIS_LayerVector, public IGIS_LayerUidListing
{
public:
  TGIS_LayerSHP();
  ~TGIS_LayerSHP() override;

  // --- properties -----------------------------------------------------------------------
  QString PathSHP() const { return Path(); }
  QString PathDBF() const { return GetPathDBF(); }
  QString PathSHX() const { return GetPathSHX(); }
  QString PathPRJ() const { return GetPathPRJ(); }
  QString PathCPG() const { return GetPathCPG(); }
  // What of the files could not be read although the layer opened (a file cut short, index entries
  // past the end of the main file); empty for sound files. The records that are there are read.
  const QString &DamageNote() const { return damageNote; }

  // --- overrides, in slot order -----------------------------------------------------------
  void StampAndReadConfig() override;
  QString GetPathRTree() const override;
  QString GetPathFLD() const override;
  void CursorFirstInternal(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent, const QString &query,
                           TGIS_Shape *shape, const QString &de9im, bool skipDeleted) override;
  void CursorNextInternal(std::int32_t cursor) override;
  bool CursorEofInternal(std::int32_t cursor) override;
  TGIS_Shape *CursorShapeInternal(std::int32_t cursor) override;
  std::int32_t CursorOpen() override;
  void CursorClose(std::int32_t cursor) override;
  Variant ReadFieldValue(std::int32_t uid, const QString &name, std::int32_t cursor) override;
  Variant ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor) override;
  using TGIS_LayerVector::GetShape;
  TGIS_Shape *GetShape(std::int32_t uid, std::int32_t cursor) override;
  // Records without geometry are found by searches over the whole layer, never while drawing; a
  // record the table flags deleted by none.
  bool ShapeMatchesCursor(TGIS_Shape *shape, std::int32_t cursor) override;
  std::int32_t GetLastUid() override;
  std::int32_t GetNewUid() override;
  // Writing (GisLayerSHPWrite.cpp): every way writes complete files under temporary names and
  // swaps them in with backups (GisShapefileSwap.h); one kind and one dimension per file.
  using TGIS_LayerVector::Build;
  // Creates an empty shapefile (.shp and .shx of 100 bytes, the table, .prj and .cpg); existing
  // .shp or .dbf raise the file-exists error with the path.
  void Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim) override;
  // Direct write: the files are written at their temporary names and swapped in by
  // FinalizeDirectWrite; an existing shapefile of that name stays untouched until then, and a layer
  // destroyed without finalizing removes the temporary files. A shape of another kind, empty or
  // not finite raises the wrong-shape error.
  void InitializeDirectWrite(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                             TGIS_DimensionType dim) override;
  void WriteShapeDirect(TGIS_Shape *shape) override;
  void FinalizeDirectWrite() override;
  // Rewrites the files with the shapes of the layer (also this layer itself: saving). The first
  // shape written fixes the kind unless a kind is given; other kinds are left out with one warning.
  // An abort through the progress leaves the files and the modified flag as they were.
  void ImportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type, const QString &scope,
                   bool truncated) override;
  // Rewrites the files with their shapes followed by the layer's, the fields merged.
  void MergeLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type, const QString &scope,
                  bool truncated, bool restrict) override;
  void SaveData() override;

  // --- new virtual operations, in slot order ----------------------------------------------
  // The path without its extension, followed by the extension of the file.
  virtual QString GetPathDBF() const;
  virtual QString GetPathSHX() const;
  virtual QString GetPathPRJ() const;
  virtual QString GetPathCPG() const;
  virtual QString GetExtDBF() const { return QStringLiteral(".dbf"); }
  virtual QString GetExtSHX() const { return QStringLiteral(".shx"); }
  virtual QString GetExtPRJ() const { return QStringLiteral(".prj"); }
  virtual QString GetExtFLD() const { return QStringLiteral(".fld"); }
  virtual QString GetExtCPG() const { return QStringLiteral(".cpg"); }

  // The uids a search over the extent finds, from the index file and each record's kind, box and
  // counts (GisLayerSHPUids.cpp); false without an index file or for a record cut short.
  // Whether a search extent (in the layer's system) covers the whole layer: such a search also
  // finds the records without geometry.
  bool SearchCoversLayer(const TGIS_Extent &search) const;

  bool ListUidsByBoxes(const TGIS_Extent &AExtent, bool ASkipDeleted, std::vector<std::int32_t> &AUids) override;

  // The open files; nil while closed (the index file also when the .shx is missing).
  TGIS_FileSHP *ShapeFile() const { return shapeFile.get(); }
  TGIS_FileSHX *IndexFile() const { return indexFile.get(); }
  TGIS_FileDBF *DataFile() const { return dataFile.get(); }

private:
  // One cursor's reading state.
  struct T_cursorShp
  {
    bool curInUse = false;
    // The current shape of the cursor's search; nil at its end.
    TGIS_Shape *curShape = nullptr;
    // One reusable shape of each kind, pointed at the cursor's record buffer.
    std::unique_ptr<TGIS_ShapePoint> curShapePoint;
    std::unique_ptr<TGIS_ShapeArc> curShapeArc;
    std::unique_ptr<TGIS_ShapePolygon> curShapePolygon;
    std::unique_ptr<TGIS_ShapeMultiPatch> curShapeMultiPatch;
    std::unique_ptr<TGIS_ShapeMultiPoint> curShapeMultipoint;
    // Kind of the record read last; gisShapeTypeUnknown for a null record.
    TGIS_ShapeType curShapeType = gisShapeTypeUnknown;
    // Uid of the record read last on this cursor (0 before the first) and, without an index
    // file, where the record after it starts in the main file.
    std::int32_t curUid = 0;
    std::int64_t curNextPos = 0;
    // The search has gone past the last record and walks the new in-memory shapes.
    bool curFileOver = false;
  };

  T_cursorShp &shpCursor(std::int32_t cursor);
  void makeReusableShapes(T_cursorShp &state);
  // Whether the table flags the uid's record deleted and no shape of it lives in memory: such a
  // record is no shape of the layer (not found, not drawn, not exported, left out by a save).
  bool recordDeleted(std::int32_t uid);
  // Reads the record of a uid on a cursor (through the index file, else sequentially from the
  // cursor's own place). False when there is no such record; otherwise the shape (nil for a null
  // record), the edited version of the uid taking its place.
  bool readRecord(std::int32_t cursor, std::int32_t uid, TGIS_Shape *&shape);
  // Reads the record at the main file's position on the cursor and turns it into the cursor's
  // reusable shape of its kind (nil for a null record or a kind without one).
  TGIS_Shape *shapeOfRecord(std::int32_t cursor, std::int32_t uid);
  // The cursor's reusable shape of the file's kind, emptied: a record without geometry (a null
  // record, one of zero parts, a damaged one, one beyond the end of a file cut short, every record
  // of a file of null records); nil when the file declares no kind it knows.
  TGIS_Shape *shapeWithoutGeometry(std::int32_t cursor, std::int32_t uid);
  // The reusable shape that stands for a record without geometry on a cursor, as above.
  TGIS_Shape *reusableShapeWithoutGeometry(const T_cursorShp &state) const;
  // Logs a damaged record once, and names it in the damage note (the first few only).
  void noteDamagedRecord(std::int32_t uid, const QString &reason);
  // Whether the whole record at a position lies inside the main file by the length its own header
  // gives (read on the cursor, which is left at the position).
  bool recordFitsAt(std::int32_t cursor, std::int64_t position);
  // Where the record after the one at a position starts, reading only its header on the cursor;
  // a length running outside the file raises the wrong-format error.
  std::int64_t nextRecordPosition(std::int32_t cursor, std::int64_t position);
  static TGIS_Shape *reusableShapeOf(const T_cursorShp &state, TGIS_ShapeType kind);
  // Where the record of a uid starts in the main file by its index entry, read on the cursor; -1
  // for a record without geometry (one beyond the end of a file cut short, whose damage opening
  // noted, or one no record of the main file answers for). An entry that points at a record of
  // another number, or into the middle of one, is checked against the records' own order in the
  // main file: the record there is read where its header agrees, else the damage is noted.
  std::int64_t indexedRecordPosition(std::int32_t cursor, std::int32_t uid, const TGIS_RecordSHX &entry);
  // The start of every record of the main file, walked by the records' headers up to the first
  // that runs outside the file; walked once, on cursor's reads.
  const std::vector<std::int64_t> &walkedRecordPositions(std::int32_t cursor);
  // The number of records of the main file, walked by their headers when there is no index file.
  std::int32_t countRecords();
  void closeFiles();
  // The full name a side file is written at: the existing one's, in whatever letter case, for a
  // shapefile that is there; else the name given.
  QString sideFileName(const QString &path) const;
  // The rewritten files' full names: .shp, .shx and .dbf.
  QStringList rewrittenFileNames() const;
  void prepareShpExportNames();
  std::unique_ptr<TGIS_ShapefileWriter> newTemporaryWriter(TGIS_ShapeType kind, TGIS_DimensionType dim);
  // Writes the side files at their temporary names and gives their full names: the .prj of the
  // system the shapes are in (the layer's own, else the one they were written in, when known;
  // none while the layer keeps the system its .prj gave, so that file stays as it is) and the .cpg
  // of a code page with a name.
  QStringList writeTemporarySideFiles(const TGIS_CSCoordinateSystem *shapesSystem);
  // The full name of the layer's R-tree file; empty when it has none.
  QString rtreeFileName() const;
  // Every name a swap may put a file at: the rewritten ones, .prj, .cpg and the R-tree's.
  QStringList swappedFileNames() const;
  // Writes the side files and swaps every finished temporary file in (the R-tree's when the
  // export made one). Raises with the old files in place and no temporary file left; returns
  // with the new files in place.
  void commitWrittenFiles(const TGIS_CSCoordinateSystem *shapesSystem, bool withRTree);
  // Finishes a swap a crash interrupted and removes temporary files a crashed write left, before
  // new ones are written: a marker left behind must never put a half-written file in place.
  void settleInterruptedSwap();
  // The layer-save error unless the files (and, when asked, their backups) and temporaries may be
  // written and no other writer holds the lock of one of them.
  void checkSavable(bool checkBackups) const;
  // Swaps the finished temporary files in and opens the layer on them, its edits gone; a failed
  // swap leaves the old files, reopened, and the layer's edits and modified flag as they were.
  // Nothing raises once the new files are in place.
  void finishRewrite(const TGIS_CSCoordinateSystem *shapesSystem, bool withRTree);

  QString damageNote;
  // The system read from the .prj at opening (its WKT); empty without one. A save keeps the file
  // while the layer's system is still this one.
  QString prjSystemWKT;
  static constexpr std::size_t MaxDamagedRecordsNoted = 3;
  // The records found damaged so far, each told once.
  std::set<std::int32_t> damagedRecords;
  // The records' starts walked through the main file, once an index entry disagreed with its
  // record; and whether that disagreement was told.
  std::vector<std::int64_t> walkedPositions;
  bool positionsWalked = false;
  bool indexDisagreementTold = false;
  // Declared before the cursors: the cursors' shapes point into the main file's buffers.
  std::unique_ptr<TGIS_FileSHP> shapeFile;
  std::unique_ptr<TGIS_FileSHX> indexFile;
  std::unique_ptr<TGIS_FileDBF> dataFile;
  std::int32_t lastUid = -1;
  // The path the reusable shapes name in a format error; must outlive every record read.
  QString shapeFilePath;
  std::vector<T_cursorShp> cursorShp;
  std::unique_ptr<TGIS_ShapefileWriter> directWriter;
  TGIS_Extent directExtent = GisNoExtent();
};
