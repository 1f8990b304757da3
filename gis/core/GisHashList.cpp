/*
 * Stores objects in a power-of-two table of buckets, each a growable array with its own count.
 * Add, Find and Remove turn the key into text, mask its hash to a bucket and scan there for equal
 * text. Slots past the count are spare capacity, so loops go by Count, not by the array's size.
 */
#include "gis/core/GisHashList.h"

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisVariant.h"

EGIS_HashListDuplicateKey::EGIS_HashListDuplicateKey(const QString &key)
    : EGIS_Exception(QStringLiteral("Duplicate key \"%s\" in hash list"), key, 0)
{
}

TGIS_HashList::TGIS_HashList()
{
  // Table of the reflected CRC-32, one entry per byte value: eight shifts, with the polynomial
  // xored in whenever the bit shifted out is 1.
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit)
      c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc[i] = c;
  }
  SetHashLevel(8);
}

TGIS_HashList::~TGIS_HashList()
{
  Clear();
}

uint32_t TGIS_HashList::HashOf(const QString &text) const
{
  uint32_t h = 0;
  // U+0041 and U+0141 share a low byte and so hash alike; the text comparison in FindIn keeps such
  // keys apart.
  for (const QChar c : text)
    h = crc[(h ^ c.unicode()) & 0xFF] ^ (h >> 8);
  return h;
}

void TGIS_HashList::SetHashLevel(int32_t level)
{
  if (level == FHashCount)
    return;
  // Level 10 gives 1024 buckets and mask 1023; level 3 is raised to 8 and gives 256.
  FHashCount = int32_t(1) << std::clamp(level, 8, 30);
  FHashs.resize(size_t(FHashCount));
  FHashMask = uint32_t(FHashCount - 1);
}

qsizetype TGIS_HashList::FindIn(const TGIS_Hash &bucket, const QString &keyText) const
{
  for (qsizetype i = 0; i < bucket.Count; ++i)
    if (bucket.Items[size_t(i)].ItemText == keyText)
      return i;
  return -1;
}

TGIS_Object *TGIS_HashList::Add(const Variant &key, TGIS_Object *object)
{
  const QString keyText = GisVarToString(key);
  TGIS_Hash &bucket = BucketOf(keyText);
  if (!FFastAdding && FindIn(bucket, keyText) >= 0)
    throw EGIS_HashListDuplicateKey(keyText);
  const qsizetype capacity = qsizetype(bucket.Items.size());
  if (bucket.Count >= capacity) {
    // Capacity runs 0, 4, 8, 12, 28, 44, 60, 76, then grows by a quarter, to 95 next.
    const qsizetype growth = capacity < 9 ? 4 : (capacity <= 64 ? 16 : capacity / 4);
    bucket.Items.resize(size_t(capacity + growth));
  }
  bucket.Items[size_t(bucket.Count)] = TGIS_HashItem{key, object, keyText};
  ++bucket.Count;
  return object;
}

bool TGIS_HashList::Find(const Variant &key, TGIS_Object *&object) const
{
  const QString keyText = GisVarToString(key);
  const TGIS_Hash &bucket = FHashs[HashOf(keyText) & FHashMask];
  const qsizetype at = FindIn(bucket, keyText);
  object = at >= 0 ? bucket.Items[size_t(at)].Data : nullptr;
  return at >= 0;
}

TGIS_Object *TGIS_HashList::Remove(const Variant &key)
{
  const QString keyText = GisVarToString(key);
  TGIS_Hash &bucket = BucketOf(keyText);
  const qsizetype at = FindIn(bucket, keyText);
  if (at < 0)
    return nullptr;
  TGIS_Object *object = bucket.Items[size_t(at)].Data;
  // Shifting down keeps the order of adding, so among equal keys let in by FastAdding the next
  // oldest is now found.
  for (qsizetype i = at; i + 1 < bucket.Count; ++i)
    bucket.Items[size_t(i)] = std::move(bucket.Items[size_t(i + 1)]);
  --bucket.Count;
  bucket.Items[size_t(bucket.Count)] = TGIS_HashItem{};
  return object;
}

void TGIS_HashList::Clear()
{
  for (TGIS_Hash &bucket : FHashs) {
    bucket.Count = 0;
    // Swapping with an empty vector releases the storage, which setting the count alone would
    // keep.
    std::vector<TGIS_HashItem>().swap(bucket.Items);
  }
}

void TGIS_HashList::ClearAndFree()
{
  for (TGIS_Hash &bucket : FHashs) {
    for (qsizetype i = 0; i < bucket.Count; ++i) {
      // An object must be stored under one key only, or it would be deleted twice here.
      delete bucket.Items[size_t(i)].Data;
      bucket.Items[size_t(i)] = TGIS_HashItem{};
    }
    bucket.Count = 0;
  }
}

bool TGIS_HashList::ForEach(const TForEachProc &proc, TGIS_Object *info)
{
  bool cont = true;
  FListLocked = true;
  try {
    for (size_t b = 0; b < FHashs.size() && cont; ++b) {
      // Index by index, re-reading the count: the procedure may add or remove entries.
      for (qsizetype i = FHashs[b].Count - 1; i >= 0 && cont; --i) {
        if (i >= FHashs[b].Count)
          continue;
        // A copy, because the procedure may add to this bucket and move its items in memory.
        const TGIS_HashItem item = FHashs[b].Items[size_t(i)];
        proc(info, item.Item, item.Data, cont);
      }
    }
  } catch (...) {
    FListLocked = false;
    throw;
  }
  FListLocked = false;
  return cont;
}
