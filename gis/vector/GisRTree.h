#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/vector/GisRTreePage.h"
#include "gis/vector/GisSpatialIndex.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>

class TStream;

// Values of the header page.
constexpr int32_t GIS_RTREE_MAGIC = 0x04407AAD;
constexpr int32_t GIS_RTREE_VERSION = 6;
constexpr int32_t GIS_RTREE_SUBVERSION = 2;
// Commited of a consistent file; 0 while changes are pending.
constexpr int32_t GIS_RTREE_COMMITED = 73;

// Page 0 of an index file.
struct TGIS_RTreeHeader
{
  int32_t Magic = GIS_RTREE_MAGIC;
  int32_t Version = GIS_RTREE_VERSION;
  int32_t Subversion = GIS_RTREE_SUBVERSION;
  char Copyright[256] = {};
  int32_t Commited = GIS_RTREE_COMMITED;
  int32_t PageCount = 2;  // pages in use, the header included
  int32_t ItemCount = 0;  // leaf entries
  int32_t LastFree = 0;   // first page of the free list, 0 when empty
  int32_t Root = 1;
};

// An R-tree of shape boxes keyed by uid, in a file of 512-byte pages or, without a path, in memory.
// Each change marks the file uncommitted at once, so an index left by an interrupted run is found
// uncommitted on opening and thrown away (the layer then rebuilds it) rather than trusted.
//
// A file held for writing by another index is opened read-only; a read-only index ignores insertions
// and refuses deletions. Damaged files (a page count beyond the page's room, a page number outside the
// file, a descent deeper than any real index) end the read that meets them with the wrong-format
// error naming the index.
class TGIS_RTree : public TGIS_ObjectDisposable, public TGIS_SpatialIndex
{
public:
  // Opens the index file, creating an empty one when it is missing; an empty path makes an in-memory
  // index. Raises the wrong-format error for a file that is not an index and the newer-version error
  // for one of a newer format; an uncommitted or older file is emptied.
  explicit TGIS_RTree(const QString &_path);
  ~TGIS_RTree() override;

  // Adds an entry; its box is widened by a relative 1e-12 so that a point has an area.
  void Insert(const TGIS_Extent &_ext, int32_t _uid) override;
  // Removes the entry of the uid whose box meets the extent. Runs on cursor 0: a search there must be
  // started again afterwards.
  bool Delete(const TGIS_Extent &_ext, int32_t _uid) override;
  // Starts a search on a cursor (any non-negative number; a negative one finds nothing): every entry
  // meeting the extent, or only those of the uid unless it is -1. The first uid, or -1.
  int32_t FindFirst(int32_t _cursor, const TGIS_Extent &_ext) { return FindFirst(_cursor, _ext, -1); }
  int32_t FindFirst(int32_t _cursor, const TGIS_Extent &_ext, int32_t _uid) override;
  int32_t FindNext(int32_t _cursor) override;
  void Commit(bool _state) override;
  // Writes the header and ends the file (TStream::Finish): a failure, also one that only the close
  // reports, raises the write error naming the index. Only destruction may follow.
  void Finish();
  // Empties a non-empty writable index: deletes its file and starts a new empty one (in memory when
  // the file cannot be deleted).
  void Clear() override;

  bool IsReadOnly() const override { return FIsReadOnly; }
  bool IsEmpty() const override { return headerObj.ItemCount < 1; }
  bool IsCommited() const { return headerObj.Commited == GIS_RTREE_COMMITED; }
  bool InMemory() const { return FInMemory; }
  const QString &Path() const { return FPath; }
  // The file's last-write time when it was opened, or the time it was (re)created; invalid in memory.
  const QDateTime &Age() const override { return FAge; }
  // The header as it stands in memory.
  const TGIS_RTreeHeader &Header() const { return headerObj; }
  // The path, or "In-memory RTree"; errors quote it.
  QString DisplayName() const;

private:
  struct T_cursorState
  {
    int32_t lastUid = -1;
    TGIS_StackInteger searchStack;
    TGIS_RTreeItem searchItm{};
    TGIS_RTreePage searchPage;
    // The write count at which searchPage was read: unchanged means the buffer still holds the page.
    uint64_t searchPageStamp = 0;
  };

  void open();
  void openFile();
  void closeStream();
  void writeEmptyIndex();
  // False when the stored header calls for the file to be emptied and created again.
  bool checkHeader();
  void recreate();

  void readHeader();
  void writeHeader();
  void readPage(TGIS_RTreePage &_page, int32_t _pageNo);
  void writePage(const TGIS_RTreePage &_page);
  void transferFailed() const;
  [[noreturn]] void raiseBadFormat() const;
  void checkDepth(qsizetype _depth) const;
  // Raises bad format unless every page below the root is reached once only: pages shared by
  // several parents make a search visit the entries under them once per path.
  void checkEachPageHasOneParent();

  // A new page of the type, with the ancestors given; the root when asked.
  void allocatePage(TGIS_RTreePage &_page, int32_t _pageType, bool _asRoot);
  void freePage(TGIS_RTreePage &_page);
  void markChange();

  void split(TGIS_RTreePage &_page);
  void adjustAncestors(const TGIS_RTreePage &_page);
  void removeFromParent(const TGIS_RTreePage &_page);
  T_cursorState &cursorAt(int32_t _cursor);

  QString FPath;
  QDateTime FAge;
  bool FIsReadOnly = false;
  bool FInMemory = false;
  std::unique_ptr<TStream> streamObj;
  TGIS_RTreeHeader headerObj;
  bool headerTouched = false;
  bool rtreeTouched = false;
  // The pages as read were found to form a tree; the index's own changes keep them so.
  bool structureChecked = false;
  // Pages the stream holds (its size / 512): page numbers at or beyond it are damage.
  int64_t pageLimit = 0;
  // Counts page writes, so that a cursor can tell whether its buffered page may have changed.
  uint64_t writeStamp = 1;
  std::unordered_map<int32_t, std::unique_ptr<T_cursorState>> cursorState;
};
