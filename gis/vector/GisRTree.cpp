/*
 * Keeps an R-tree of boxes in a stream of pages, with the header in page 0 and the nodes after it.
 * An insertion walks down from the root to a leaf, splits pages that fill up and carries changed
 * boxes back up along the ancestors gathered on the page's stack. A deletion finds its entry with
 * a search on cursor 0, then frees pages left empty. Searches keep their path per cursor, so
 * FindNext can resume. Changes clear the stored commit mark, so Commit(true) has to follow the
 * last one before Finish or destruction.
 */
#include "gis/vector/GisRTree.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisFileStream.h"
#include "gis/core/GisMemoryStream.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

constexpr char rtreeCopyright[] = "VarovEDE DK RTree";
// No real index comes near this depth (14^64 entries); a longer descent means the pages form a loop.
constexpr qsizetype rtreeMaxDepth = 64;
constexpr int64_t rtreeMaxSearchSteps = 2147483646;

// Header field offsets within page 0.
enum : int {
  offMagic = 0,
  offVersion = 4,
  offSubversion = 8,
  offCopyright = 12,
  offCommited = 268,
  offPageCount = 272,
  offItemCount = 276,
  offLastFree = 280,
  offRoot = 284,
};

void PutInt(char *bytes, int offset, int32_t value)
{
  std::memcpy(bytes + offset, &value, 4);
}

int32_t GetInt(const char *bytes, int offset)
{
  int32_t value;
  std::memcpy(&value, bytes + offset, 4);
  return value;
}

// Widens a box by 1e-12 of each border's own size, so that a point or a line along an axis has an
// area and a query touching it meets it.
TGIS_Extent WidenedForIndex(const TGIS_Extent &e)
{
  // Using the absolute value moves the borders outward for negative coordinates too: an XMin of
  // -1000 becomes -1000.000000001.
  return TGIS_Extent{e.XMin - 1e-12 * std::fabs(e.XMin), e.YMin - 1e-12 * std::fabs(e.YMin),
                     e.XMax + 1e-12 * std::fabs(e.XMax), e.YMax + 1e-12 * std::fabs(e.YMax)};
}

double Area(const TGIS_Extent &e)
{
  return (e.XMax - e.XMin) * (e.YMax - e.YMin);
}

TGIS_Extent Union(const TGIS_Extent &a, const TGIS_Extent &b)
{
  return TGIS_Extent{std::min(a.XMin, b.XMin), std::min(a.YMin, b.YMin), std::max(a.XMax, b.XMax),
                     std::max(a.YMax, b.YMax)};
}

bool SameExtent(const TGIS_Extent &a, const TGIS_Extent &b)
{
  // Exact comparison is enough, since parent boxes are made by copying and min/max of the
  // children's own numbers, without rounding.
  return a.XMin == b.XMin && a.YMin == b.YMin && a.XMax == b.XMax && a.YMax == b.YMax;
}

// The entry of an inner page whose box grows least when the extent joins it; the first of equals.
int32_t LeastGrowth(const TGIS_RTreePage &page, const TGIS_Extent &extent)
{
  int32_t best = 0;
  double bestGrowth = 0;
  for (int32_t i = 0; i < page.Count(); ++i) {
    const TGIS_Extent &entry = page.Data.Entries[std::size_t(i)].Extent;
    const double growth = Area(Union(entry, extent)) - Area(entry);
    if (i == 0 || growth < bestGrowth) {
      best = i;
      bestGrowth = growth;
    }
  }
  return best;
}

// Whether a uid stands twice on a page: a search resumes after the entry of the uid it visited last,
// so a repeated one would send it round the same entries for ever.
bool HasRepeatedUid(const TGIS_RTreePage &page)
{
  // Compares at most 14 * 13 / 2 = 91 pairs. On an inner page the uids are child page numbers, so
  // a child listed twice is caught too.
  for (int32_t i = 1; i < page.Count(); ++i)
    for (int32_t j = 0; j < i; ++j)
      if (page.Data.Entries[std::size_t(i)].Uid == page.Data.Entries[std::size_t(j)].Uid)
        return true;
  return false;
}

}  // namespace

TGIS_RTree::TGIS_RTree(const QString &_path) : FPath(_path)
{
  open();
}

TGIS_RTree::~TGIS_RTree()
{
  try {
    writeHeader();
  } catch (const Exception &) {
    // The header stays as it was stored: uncommitted when there were changes, so the next opening
    // starts afresh.
  }
  closeStream();
}

QString TGIS_RTree::DisplayName() const
{
  return FPath.isEmpty() ? QStringLiteral("In-memory RTree") : FPath;
}

void TGIS_RTree::open()
{
  cursorState.clear();
  headerTouched = false;
  rtreeTouched = false;
  structureChecked = false;
  if (FPath.isEmpty()) {
    FInMemory = true;
    FIsReadOnly = false;
    FAge = QDateTime();
    streamObj = std::make_unique<TGIS_MemoryStream>();
    writeEmptyIndex();
  } else {
    FInMemory = false;
    openFile();
  }
  // False means an older or uncommitted index: it is emptied and the fresh header read back, and a
  // second false is an error.
  if (!checkHeader()) {
    recreate();
    if (!checkHeader())
      raiseBadFormat();
  }
  cursorAt(0);
}

void TGIS_RTree::openFile()
{
  if (!QFileInfo::exists(FPath)) {
    auto created = std::make_unique<TGIS_FileStream>(FPath, fmCreate | fmShareDenyWrite);
    created->LockAgainstOtherWriters();
    streamObj = std::move(created);
    FIsReadOnly = false;
    FAge = QDateTime::currentDateTime();
    writeEmptyIndex();
    return;
  }

  FAge = QFileInfo(FPath).lastModified();
  std::unique_ptr<TGIS_FileStream> stream;
  try {
    stream = std::make_unique<TGIS_FileStream>(FPath, fmOpenReadWrite | fmShareDenyWrite);
    if (!stream->LockAgainstOtherWriters())
      stream.reset();
  } catch (const EFOpenError &) {
    stream.reset();
  }
  FIsReadOnly = !stream;
  if (!stream)
    stream = std::make_unique<TGIS_FileStream>(FPath, fmOpenRead | fmShareDenyNone);
  stream->SetPatrolRead(true);
  streamObj = std::move(stream);
}

void TGIS_RTree::closeStream()
{
  streamObj.reset();
}

void TGIS_RTree::writeEmptyIndex()
{
  headerObj = TGIS_RTreeHeader{};
  std::memcpy(headerObj.Copyright, rtreeCopyright, sizeof rtreeCopyright);
  headerTouched = true;
  // Just the header page counts so far; writing the root as page 1 raises the limit to 2. The
  // result is 1024 bytes, the least checkHeader accepts.
  pageLimit = 1;
  writeHeader();
  TGIS_RTreePage root;
  root.PageNo = headerObj.Root;
  writePage(root);
}

bool TGIS_RTree::checkHeader()
{
  readHeader();
  const int64_t size = streamObj->Size();
  if (headerObj.Magic != GIS_RTREE_MAGIC || size < 2 * GIS_RTREE_PAGE_SIZE || size % GIS_RTREE_PAGE_SIZE != 0)
    raiseBadFormat();
  // Tested before the version and commit checks below, so that a file of a newer format ends in an
  // error instead of being emptied by open.
  if (headerObj.Version > GIS_RTREE_VERSION)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILENEWERVERSION), DisplayName(), 0);
  pageLimit = size / GIS_RTREE_PAGE_SIZE;
  if (headerObj.Version < GIS_RTREE_VERSION || headerObj.Subversion < GIS_RTREE_SUBVERSION)
    return false;
  return headerObj.Commited != 0;
}

void TGIS_RTree::recreate()
{
  if (!FInMemory)
    FAge = QDateTime::currentDateTime();
  try {
    if (FIsReadOnly) {
      // The file was opened for reading only: emptying it needs it held for writing.
      closeStream();
      auto stream = std::make_unique<TGIS_FileStream>(FPath, fmOpenReadWrite | fmShareDenyWrite);
      if (!stream->LockAgainstOtherWriters())
        throw EWriteError();
      streamObj = std::move(stream);
      FIsReadOnly = false;
    }
    streamObj->SetSize(0);
    writeEmptyIndex();
  } catch (const EStreamError &error) {
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), error, DisplayName(), 0);
  }
}

void TGIS_RTree::readHeader()
{
  // The zeroes matter for a short stream: what is not read stays 0, and an empty file thus shows a
  // Magic of 0, which checkHeader refuses.
  char bytes[GIS_RTREE_PAGE_SIZE] = {};
  streamObj->Seek(0, soBeginning);
  streamObj->Read(bytes, GIS_RTREE_PAGE_SIZE);
  headerObj.Magic = GetInt(bytes, offMagic);
  headerObj.Version = GetInt(bytes, offVersion);
  headerObj.Subversion = GetInt(bytes, offSubversion);
  std::memcpy(headerObj.Copyright, bytes + offCopyright, sizeof headerObj.Copyright);
  headerObj.Commited = GetInt(bytes, offCommited);
  headerObj.PageCount = GetInt(bytes, offPageCount);
  headerObj.ItemCount = GetInt(bytes, offItemCount);
  headerObj.LastFree = GetInt(bytes, offLastFree);
  headerObj.Root = GetInt(bytes, offRoot);
  headerTouched = false;
}

void TGIS_RTree::writeHeader()
{
  if (!headerTouched || FIsReadOnly || !streamObj)
    return;
  char bytes[GIS_RTREE_PAGE_SIZE] = {};
  PutInt(bytes, offMagic, headerObj.Magic);
  PutInt(bytes, offVersion, headerObj.Version);
  PutInt(bytes, offSubversion, headerObj.Subversion);
  std::memcpy(bytes + offCopyright, headerObj.Copyright, sizeof headerObj.Copyright);
  PutInt(bytes, offCommited, headerObj.Commited);
  PutInt(bytes, offPageCount, headerObj.PageCount);
  PutInt(bytes, offItemCount, headerObj.ItemCount);
  PutInt(bytes, offLastFree, headerObj.LastFree);
  PutInt(bytes, offRoot, headerObj.Root);
  streamObj->Seek(0, soBeginning);
  // A short write throws before headerTouched is cleared, so the next call tries again.
  if (streamObj->Write(bytes, GIS_RTREE_PAGE_SIZE) < GIS_RTREE_PAGE_SIZE)
    transferFailed();
  headerTouched = false;
}

// Fills the number and data but leaves the page's Stack alone, which callers rely on when they
// walk the tree with one page object. Page 0 is the header and is refused: a stream of 1536 bytes
// has pageLimit 3 and admits pages 1 and 2.
void TGIS_RTree::readPage(TGIS_RTreePage &_page, int32_t _pageNo)
{
  if (_pageNo < 1 || _pageNo >= pageLimit)
    raiseBadFormat();
  char bytes[GIS_RTREE_PAGE_SIZE];
  streamObj->Seek(int64_t(_pageNo) * GIS_RTREE_PAGE_SIZE, soBeginning);
  if (streamObj->Read(bytes, GIS_RTREE_PAGE_SIZE) < GIS_RTREE_PAGE_SIZE)
    transferFailed();
  _page.Decode(bytes);
  _page.PageNo = _pageNo;
  if (_page.Data.Count < 0 || _page.Data.Count > GIS_RTREE_PAGE_ENTRIES || HasRepeatedUid(_page))
    raiseBadFormat();
}

void TGIS_RTree::writePage(const TGIS_RTreePage &_page)
{
  char bytes[GIS_RTREE_PAGE_SIZE];
  _page.Encode(bytes);
  streamObj->Seek(int64_t(_page.PageNo) * GIS_RTREE_PAGE_SIZE, soBeginning);
  if (streamObj->Write(bytes, GIS_RTREE_PAGE_SIZE) < GIS_RTREE_PAGE_SIZE)
    transferFailed();
  // The stamp moves on for a write to any page, so cursors read their page again even when another
  // one changed.
  ++writeStamp;
  if (_page.PageNo >= pageLimit)
    pageLimit = int64_t(_page.PageNo) + 1;
}

void TGIS_RTree::transferFailed() const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), DisplayName(), 0);
}

void TGIS_RTree::raiseBadFormat() const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), DisplayName(), 0);
}

void TGIS_RTree::checkDepth(qsizetype _depth) const
{
  if (_depth > rtreeMaxDepth)
    raiseBadFormat();
}

// Walks down from the root with a list of pages still to visit. Arriving at a page a second time
// raises, so a loop ends the walk just as a shared page does.
void TGIS_RTree::checkEachPageHasOneParent()
{
  std::vector<bool> reached(std::size_t(std::max<int64_t>(pageLimit, 1)), false);
  std::vector<int32_t> pending{headerObj.Root};
  TGIS_RTreePage page;
  while (!pending.empty()) {
    const int32_t pageNo = pending.back();
    pending.pop_back();
    if (pageNo < 1 || pageNo >= pageLimit || reached[std::size_t(pageNo)])
      raiseBadFormat();
    reached[std::size_t(pageNo)] = true;
    readPage(page, pageNo);
    if (!page.IsLeaf())
      for (int32_t i = 0; i < page.Count(); ++i)
        pending.push_back(page.Data.Entries[std::size_t(i)].Uid);
  }
}

void TGIS_RTree::allocatePage(TGIS_RTreePage &_page, int32_t _pageType, bool _asRoot)
{
  ++headerObj.PageCount;
  // Free pages form a chain in which PageType holds the next page number. With LastFree 5 and a 3
  // stored in page 5, page 5 is taken and LastFree becomes 3.
  if (headerObj.LastFree != 0) {
    readPage(_page, headerObj.LastFree);
    headerObj.LastFree = _page.Data.PageType;
  } else {
    // The end of the stream rather than the page count: the two agree in a sound file, and a damaged
    // count must not let a new page overwrite a live one.
    _page.PageNo = int32_t(pageLimit);
  }
  _page.Data = TGIS_RTreePageData{};
  // Storing the empty page now raises pageLimit when the page is new at the end, so that the root
  // split may allocate next gets another number. The type is then set in memory alone, and the
  // caller has to write the filled page.
  writePage(_page);
  _page.Data.PageType = _pageType;
  if (_asRoot)
    headerObj.Root = _page.PageNo;
  headerTouched = true;
  markChange();
}

void TGIS_RTree::freePage(TGIS_RTreePage &_page)
{
  // The page becomes the head of the free chain, linked to the former head, or to 0 when there was
  // none. PageNo and Stack stay, since removeFromParent goes on using them.
  _page.Data = TGIS_RTreePageData{};
  _page.Data.PageType = headerObj.LastFree;
  writePage(_page);
  headerObj.LastFree = _page.PageNo;
  --headerObj.PageCount;
  headerTouched = true;
}

void TGIS_RTree::markChange()
{
  // Stored at once, and it undoes an earlier Commit: after further changes Commit(true) is needed
  // again.
  headerObj.Commited = 0;
  headerTouched = true;
  writeHeader();
  rtreeTouched = true;
}

// The uid must not stand on the chosen leaf already, since readPage rejects a page that repeats
// one.
void TGIS_RTree::Insert(const TGIS_Extent &_ext, int32_t _uid)
{
  if (FIsReadOnly)
    return;
  const TGIS_RTreeItem item{WidenedForIndex(_ext), _uid};

  TGIS_RTreePage page;
  readPage(page, headerObj.Root);
  while (!page.IsLeaf()) {
    if (page.Count() == 0)
      raiseBadFormat();
    const int32_t child = page.Data.Entries[std::size_t(LeastGrowth(page, item.Extent))].Uid;
    // Gathers the ancestors with the root at the bottom; split and adjustAncestors pop them to go
    // back up.
    page.Stack.Push(page.PageNo);
    checkDepth(page.Stack.Count() + 1);
    readPage(page, child);
  }
  // A page that fills up is split before it is stored, so a full page read back is damage, and
  // adding to it could run past its entries.
  if (page.IsFull())
    raiseBadFormat();
  page.Insert(item);
  if (page.IsFull()) {
    split(page);
  } else {
    writePage(page);
    adjustAncestors(page);
  }
  ++headerObj.ItemCount;
  headerTouched = true;
  markChange();
}

void TGIS_RTree::split(TGIS_RTreePage &_page)
{
  TGIS_RTreePage right;
  right.Stack.Assign(_page.Stack);
  allocatePage(right, _page.Data.PageType, false);
  _page.Split(right);
  writePage(_page);
  writePage(right);
  const TGIS_RTreeItem leftItem{_page.MaxExtent(), _page.PageNo};
  const TGIS_RTreeItem rightItem{right.MaxExtent(), right.PageNo};

  // A root has no parent to take a second entry, so a new root goes above both halves and the tree
  // gets one level deeper. The old root keeps its page number and becomes the left child.
  if (_page.IsRoot()) {
    TGIS_RTreePage root;
    allocatePage(root, GIS_RTREE_PAGE_INNER, true);
    root.Insert(0, leftItem);
    root.Insert(1, rightItem);
    writePage(root);
    return;
  }

  TGIS_RTreePage parent;
  parent.Stack.Assign(_page.Stack);
  readPage(parent, parent.Stack.Pop());
  const int32_t pos = parent.FindUid(_page.PageNo);
  if (pos < 0 || parent.IsFull())
    raiseBadFormat();
  // The left half's box may have shrunk, so its entry is replaced, with the right half directly
  // after it. A parent filled by this is split in turn, if need be up to the root.
  parent.Data.Entries[std::size_t(pos)] = leftItem;
  parent.Insert(pos + 1, rightItem);
  if (parent.IsFull()) {
    split(parent);
  } else {
    writePage(parent);
    adjustAncestors(parent);
  }
}

// Carries a page's box into its parent's entry, then the parent's new box into the entry above,
// and so on towards the root. The page must hold an entry, because an empty one yields an inverted
// box.
void TGIS_RTree::adjustAncestors(const TGIS_RTreePage &_page)
{
  TGIS_StackInteger ancestors;
  ancestors.Assign(_page.Stack);
  TGIS_Extent extent = _page.MaxExtent();
  int32_t childNo = _page.PageNo;
  TGIS_RTreePage parent;
  while (!ancestors.IsEmpty()) {
    readPage(parent, ancestors.Pop());
    const int32_t pos = parent.FindUid(childNo);
    if (pos < 0)
      raiseBadFormat();
    TGIS_Extent &entry = parent.Data.Entries[std::size_t(pos)].Extent;
    // An entry that is already right leaves the parent's own box unchanged, so nothing above it
    // needs a change.
    if (SameExtent(entry, extent))
      return;
    entry = extent;
    writePage(parent);
    extent = parent.MaxExtent();
    childNo = parent.PageNo;
  }
}

// Pages with few entries are not merged; a page is freed once it is empty. When a leaf loses its
// last entry and its parent held no other child, the parent is empty in turn and goes on the next
// pass.
void TGIS_RTree::removeFromParent(const TGIS_RTreePage &_page)
{
  TGIS_RTreePage page;
  page.PageNo = _page.PageNo;
  page.Data = _page.Data;
  page.Stack.Assign(_page.Stack);
  for (;;) {
    if (page.Count() > 0) {
      adjustAncestors(page);
      return;
    }
    if (page.IsRoot()) {
      page.Data = TGIS_RTreePageData{};
      writePage(page);
      return;
    }
    freePage(page);
    const int32_t childNo = page.PageNo;
    const int32_t parentNo = page.Stack.Pop();
    readPage(page, parentNo);
    const int32_t pos = page.FindUid(childNo);
    if (pos < 0)
      raiseBadFormat();
    page.DeleteOnPos(pos);
    writePage(page);
  }
}

bool TGIS_RTree::Delete(const TGIS_Extent &_ext, int32_t _uid)
{
  if (FIsReadOnly)
    return false;
  // A negative result means not found, so an entry with a negative uid cannot be removed. Overlap
  // with the extent is enough; the boxes need not be equal.
  if (FindFirst(0, _ext, _uid) < 0)
    return false;

  // The search stack holds the path to the entry: the root, each page below it, then the uid.
  TGIS_RTreePage leaf;
  leaf.Stack.Assign(cursorAt(0).searchStack);
  leaf.Stack.Pop();
  // With root 3, leaf 1 and uid 42 the stack is 3, 1, 42: the first pop drops 42, this one gives
  // leaf 1, and 3 remains as the ancestor.
  readPage(leaf, leaf.Stack.Pop());
  const int32_t pos = leaf.FindUid(_uid);
  if (pos < 0)
    raiseBadFormat();
  leaf.DeleteOnPos(pos);
  writePage(leaf);
  removeFromParent(leaf);

  --headerObj.ItemCount;
  headerTouched = true;
  markChange();
  return true;
}

TGIS_RTree::T_cursorState &TGIS_RTree::cursorAt(int32_t _cursor)
{
  std::unique_ptr<T_cursorState> &state = cursorState[_cursor];
  if (!state)
    state = std::make_unique<T_cursorState>();
  return *state;
}

int32_t TGIS_RTree::FindFirst(int32_t _cursor, const TGIS_Extent &_ext, int32_t _uid)
{
  if (_cursor < 0)
    return -1;
  T_cursorState &state = cursorAt(_cursor);
  state.searchStack.Clear();
  state.searchItm = TGIS_RTreeItem{_ext, _uid};
  state.lastUid = -1;
  if (headerObj.ItemCount < 1)
    return -1;
  if (!structureChecked) {
    checkEachPageHasOneParent();
    structureChecked = true;
  }
  state.searchStack.Push(headerObj.Root);
  state.searchStack.Push(-1);
  return FindNext(_cursor);
}

int32_t TGIS_RTree::FindNext(int32_t _cursor)
{
  if (_cursor < 0 || headerObj.ItemCount < 1)
    return -1;
  const auto found = cursorState.find(_cursor);
  if (found == cursorState.end())
    return -1;
  T_cursorState &state = *found->second;
  TGIS_StackInteger &stack = state.searchStack;
  TGIS_RTreePage &page = state.searchPage;
  const TGIS_Extent &extent = state.searchItm.Extent;
  const int32_t wantedUid = state.searchItm.Uid;

  // The stack holds a page number followed by the entry visited last on it; an inner page's visited
  // entry is its child's page number, so each page number also serves as its parent's visited entry.
  int64_t steps = 0;
  // An exhausted page pushes nothing, so the next pass pops its number as the visited entry of its
  // parent: a stack of 3, 1 means going on in page 3 after child 1. The search is over when the
  // root alone is left.
  while (stack.Count() >= 2) {
    if (++steps > rtreeMaxSearchSteps)
      raiseBadFormat();
    const int32_t visited = stack.Pop();
    const int32_t pageNo = stack.Top();
    if (page.PageNo != pageNo || state.searchPageStamp != writeStamp) {
      page.PageNo = 0;
      readPage(page, pageNo);
      state.searchPageStamp = writeStamp;
    }
    // An entry no longer on the page gives -1 + 1 = 0 and the page starts over, so a search
    // carried on across a deletion can return a uid again.
    int32_t pos = visited == -1 ? 0 : page.FindUid(visited) + 1;
    const bool leaf = page.IsLeaf();
    for (; pos < page.Count(); ++pos) {
      const TGIS_RTreeItem &entry = page.Data.Entries[std::size_t(pos)];
      if (!GisRTreeOverlaps(entry.Extent, extent))
        continue;
      if (leaf) {
        // Tested on leaves alone, as the uids of an inner page are page numbers.
        if (wantedUid != -1 && entry.Uid != wantedUid)
          continue;
        if (entry.Uid == state.lastUid)
          raiseBadFormat();
        stack.Push(entry.Uid);
        state.lastUid = entry.Uid;
        return entry.Uid;
      }
      stack.Push(entry.Uid);
      stack.Push(-1);
      checkDepth(stack.Count() - 1);
      break;
    }
  }
  return -1;
}

void TGIS_RTree::Commit(bool _state)
{
  // Commit(false) leaves the mark as it is and takes no change back.
  if (!_state || FIsReadOnly || !rtreeTouched)
    return;
  headerObj.Commited = GIS_RTREE_COMMITED;
  headerTouched = true;
  writeHeader();
}

void TGIS_RTree::Finish()
{
  try {
    writeHeader();
    if (streamObj)
      streamObj->Finish();
  } catch (const EStreamError &error) {
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), error, DisplayName(), 0);
  }
  closeStream();
}

void TGIS_RTree::Clear()
{
  if (IsEmpty() || FIsReadOnly)
    return;
  // The old file is closed with a committed header, so it stays a complete index if the unlink
  // below fails.
  Commit(true);
  writeHeader();
  closeStream();
  cursorState.clear();
  if (!FInMemory) {
    // A plain unlink: a symbolic link in the index's place goes, never what it points to, and a
    // folder there is not removed (the index then goes on in memory).
    const QByteArray name = QFile::encodeName(FPath);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
      FPath.clear();
  }
  open();
}
