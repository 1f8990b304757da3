#pragma once

#include "gis/core/GisException.h"
#include "platform/rtl/Variant.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TGIS_Object;

// A key added twice to a hash list that does not allow it.
class EGIS_HashListDuplicateKey : public EGIS_Exception
{
public:
  explicit EGIS_HashListDuplicateKey(const QString &key);
};

struct TGIS_HashItem
{
  Variant Item;                  // the key
  TGIS_Object *Data = nullptr;   // the object stored under it (not owned)
  QString ItemText;              // the key's text, kept so that look-ups compare without converting
};

struct TGIS_Hash
{
  int32_t Count = 0;                  // entries in use
  std::vector<TGIS_HashItem> Items;   // its size is the capacity
};

// Maps keys to objects through buckets chosen by a CRC-32 of the key's text: the number 1
// and the text "1" are one key, and texts compare case-sensitively. Used by readers of large
// exchange formats, so adding is cheap: set HashLevel before adding, and FastAdding when
// the keys are known to be unique.
class TGIS_HashList
{
public:
  // procedure(info, key, object, continue): clearing continue stops the walk.
  using TForEachProc = std::function<void(TGIS_Object *info, const Variant &key, TGIS_Object *object, bool &cont)>;

  TGIS_HashList();
  ~TGIS_HashList();
  TGIS_HashList(const TGIS_HashList &) = delete;
  TGIS_HashList &operator=(const TGIS_HashList &) = delete;

  // Returns the object. Unless FastAdding is set, a key already present raises
  // EGIS_HashListDuplicateKey and nothing is added.
  TGIS_Object *Add(const Variant &key, TGIS_Object *object);
  // Whether the key is present, with its object (nil when absent). The first equal key wins.
  bool Find(const Variant &key, TGIS_Object *&object) const;
  // Removes the entry and returns its object (not freed); nil when absent.
  TGIS_Object *Remove(const Variant &key);
  // Removes every entry and releases the buckets' storage; objects are not freed.
  void Clear();
  // Frees every object held and empties every bucket.
  void ClearAndFree();
  // Buckets in index order, each from its last entry to its first; returns the final
  // continue flag. The walk stays safe when the procedure adds or removes entries.
  bool ForEach(const TForEachProc &proc, TGIS_Object *info = nullptr);

  // The bucket count; setting it makes 2^max(level, 8) buckets. Entries are not moved, so
  // it is set before anything is added.
  int32_t HashLevel() const { return FHashCount; }
  void SetHashLevel(int32_t level);

  bool FastAdding() const { return FFastAdding; }
  void SetFastAdding(bool value) { FFastAdding = value; }

  // The CRC-32 of the key's text folded over its UTF-16 code units (low byte of each),
  // without initial or final inversion.
  uint32_t HashOf(const QString &text) const;

private:
  qsizetype FindIn(const TGIS_Hash &bucket, const QString &keyText) const;
  TGIS_Hash &BucketOf(const QString &keyText) { return FHashs[HashOf(keyText) & FHashMask]; }

  std::array<uint32_t, 256> crc;
  std::vector<TGIS_Hash> FHashs;
  uint32_t FHashMask = 0;
  int32_t FHashCount = 0;
  bool FListLocked = false;
  bool FFastAdding = false;
};
