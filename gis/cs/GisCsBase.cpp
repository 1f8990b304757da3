#include "gis/cs/GisCsBase.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> AutoEPSGCounter{GIS_CS_AUTO_EPSG_BASE};

// Longest alias chain followed; a longer one can only be a loop and finds nothing.
constexpr int MaxAliasSteps = 64;

// Numbered variants start over from their own number only for small numbers: "Name_3" goes on
// as "Name_4", but "Zone_25" is a name of its own and becomes "Zone_25_1".
constexpr int64_t MaxRenumbered = 20;

bool KeptInName(char16_t c)
{
  return c == u'+' || c == u'-' || c == u'/' || c == u'_' || (c >= u'0' && c <= u'9') ||
         (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

QString NameKey(const QString &_normalized)
{
  return UpperCase(_normalized);
}

} // namespace

int32_t GisCSAutoEPSG(int32_t _epsg)
{
  if (_epsg >= 0)
    return _epsg;
  return AutoEPSGCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QString GisCSNormalizeName(const QString &_wkt)
{
  QString result;
  result.reserve(_wkt.size());
  for (const QChar ch : _wkt) {
    const char16_t c = ch.unicode();
    if (KeptInName(c))
      result += ch;
    else if (!result.isEmpty() && !result.endsWith(QLatin1Char('_')))
      result += QLatin1Char('_');
  }
  if (result.endsWith(QLatin1Char('_')))
    result.chop(1);
  return result;
}

// ----- TGIS_CSAbstract -----

TGIS_CSAbstract::TGIS_CSAbstract(int32_t _epsg, const QString &_wkt)
    : FEPSG(GisCSAutoEPSG(_epsg)), FWKT(GisCSNormalizeName(_wkt))
{
}

QString TGIS_CSAbstract::GetDescription() const
{
  QString text = FWKT;
  return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString TGIS_CSAbstract::GetFriendlyName() const
{
  const QString description = GetDescription();
  const bool automatic = FEPSG >= GIS_CS_AUTO_EPSG_BASE;
  if (FMasterEPSG <= 0) {
    if (automatic)
      return description;
    return Format(QStringLiteral("%s (epsg:%d)"), {description, FEPSG});
  }
  if (automatic)
    return Format(QStringLiteral("%s (alias:%d)"), {description, FMasterEPSG});
  return Format(QStringLiteral("%s (epsg:%d alias:%d)"), {description, FEPSG, FMasterEPSG});
}

void TGIS_CSAbstract::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  FEPSG = _source.FEPSG;
  FWKT = _source.FWKT;
}

// ----- TGIS_CSAbstractList -----

TGIS_CSAbstractList::TGIS_CSAbstractList(TGIS_CSAbstractList *_lst, bool _unique_id, bool _unique_wkt)
    : bOwn(_lst == nullptr), bUniqueId(_unique_id), bUniqueWKT(_unique_wkt)
{
  if (_lst) {
    FStorage = _lst->FStorage;
    FLockOwner = _lst->FLockOwner;
  } else {
    FOwnStorage = std::make_unique<TStorage>();
    FStorage = FOwnStorage.get();
    FLockOwner = this;
  }
}

TGIS_CSAbstractList::~TGIS_CSAbstractList() = default;

TGIS_CSAbstract *TGIS_CSAbstractList::Register(TGIS_CSAbstract *_obj)
{
  // Both checks come first, so that a rejected entry leaves no index pointing at it.
  const QString key = NameKey(_obj->WKT());
  const bool nameFree = !FStorage->oListWKT.contains(key);
  if (!nameFree && bUniqueWKT)
    throw Exception(QStringLiteral("Duplicated WKT"));
  const bool codeFree = !FStorage->oListID.contains(_obj->EPSG());
  if (!codeFree && bUniqueId)
    throw Exception(QStringLiteral("Duplicated ID"));

  if (nameFree)
    FStorage->oListWKT.insert(key, _obj);
  if (codeFree)
    FStorage->oListID.insert(_obj->EPSG(), _obj);
  FStorage->oList.push_back(_obj);
  return _obj;
}

TGIS_CSAbstract *TGIS_CSAbstractList::Add(std::unique_ptr<TGIS_CSAbstract> _obj)
{
  TLock lock(StorageLock());
  // Room for the entry before it is registered, so nothing fails after; grown geometrically, as
  // exact growth would copy the whole list at every one of the catalogue's thousands of entries.
  auto &owned = FStorage->oOwned;
  if (owned.size() == owned.capacity())
    owned.reserve(std::max<std::size_t>(64, owned.capacity() * 2));
  Register(_obj.get());
  FStorage->oOwned.push_back(std::move(_obj));
  return FStorage->oOwned.back().get();
}

TGIS_CSAbstract *TGIS_CSAbstractList::Fix(const TGIS_CSAbstract &_obj)
{
  TLock lock(StorageLock());
  TGIS_CSAbstract *entry = FStorage->oListID.value(_obj.EPSG(), nullptr);
  if (!entry)
    throw Exception(QStringLiteral("Unexiting item"));

  entry->Assign(_obj);
  auto &list = FStorage->oList;
  std::erase(list, entry);
  FStorage->oListID.remove(entry->EPSG());
  // The name goes to the fixed entry unless another entry still carries it: the key is taken over
  // from the fixed entry itself or from one renamed since (whose key was left behind).
  const QString key = NameKey(entry->WKT());
  const TGIS_CSAbstract *holder = FStorage->oListWKT.value(key, nullptr);
  if (holder == entry || (holder && NameKey(holder->WKT()) != key))
    FStorage->oListWKT.remove(key);
  return Register(entry);
}

TGIS_CSAbstract *TGIS_CSAbstractList::AddAlias(int32_t _epsg, const QString &_wkt, int32_t _master)
{
  TLock lock(StorageLock());
  if (bUniqueWKT && FindByWKT(_wkt))
    throw Exception(QStringLiteral("Duplicated WKT"));
  TGIS_CSAbstract *entry = Add(std::make_unique<TGIS_CSAbstract>(_epsg, MakeUniqueWKT(_epsg, _wkt)));
  if (_master > 0)
    Alias(entry->EPSG(), _master);
  return entry;
}

void TGIS_CSAbstractList::Alias(int32_t _epsg, int32_t _master)
{
  TLock lock(StorageLock());
  if (TGIS_CSAbstract *entry = FindByEPSG(_epsg))
    entry->FMasterEPSG = _master;
}

TGIS_CSAbstract *TGIS_CSAbstractList::Resolve(TGIS_CSAbstract *_entry) const
{
  for (int step = 0; _entry && step < MaxAliasSteps; ++step) {
    if (_entry->MasterEPSG() == 0)
      return _entry;
    _entry = FStorage->oListID.value(_entry->MasterEPSG(), nullptr);
  }
  return nullptr;
}

TGIS_CSAbstract *TGIS_CSAbstractList::FindByEPSG(int32_t _epsg) const
{
  if (_epsg <= 0)
    return nullptr;
  return Resolve(FStorage->oListID.value(_epsg, nullptr));
}

TGIS_CSAbstract *TGIS_CSAbstractList::FindByWKT(const QString &_wkt) const
{
  if (_wkt.isEmpty())
    return nullptr;
  return Resolve(FStorage->oListWKT.value(NameKey(GisCSNormalizeName(_wkt)), nullptr));
}

TGIS_CSAbstract *TGIS_CSAbstractList::ByEPSG(int32_t _epsg) const
{
  TLock lock(StorageLock());
  return FindByEPSG(_epsg);
}

TGIS_CSAbstract *TGIS_CSAbstractList::ByWKT(const QString &_wkt) const
{
  TLock lock(StorageLock());
  return FindByWKT(_wkt);
}

TGIS_CSAbstract *TGIS_CSAbstractList::ByCodeOrName(int32_t _epsg, const QString &_wkt, const QString &_name,
                                                   const QString &_prefix, qsizetype _max_length) const
{
  TGIS_CSAbstract *result = _epsg > 0 ? ByEPSG(_epsg) : nullptr;
  if (result || _wkt.isEmpty())
    return result;
  result = ByWKT(_name);
  if (result)
    return result;
  if (UpperCase(_name).startsWith(_prefix))
    return ByWKT(_name.mid(_prefix.size(), _max_length));
  return ByWKT(_prefix + _name);
}

void TGIS_CSAbstractList::Clear()
{
  TLock lock(StorageLock());
  FStorage->oList.clear();
  FStorage->oListWKT.clear();
  FStorage->oListID.clear();
}

int32_t TGIS_CSAbstractList::Count() const
{
  TLock lock(StorageLock());
  return int32_t(FStorage->oList.size());
}

TGIS_CSAbstract *TGIS_CSAbstractList::GetItem(int32_t _index) const
{
  TLock lock(StorageLock());
  if (_index < 0 || std::size_t(_index) >= FStorage->oList.size())
    throw EListError::IndexOutOfBounds(_index);
  return FStorage->oList[std::size_t(_index)];
}

QString TGIS_CSAbstractList::MakeUniqueWKT(int32_t _epsg, const QString &_wkt)
{
  TLock lock(StorageLock());
  if (GisCSAutoEPSG(_epsg) < GIS_CS_AUTO_EPSG_BASE)
    return _wkt;
  if (!FindByWKT(_wkt))
    return _wkt;
  return DeriveUniqueWKT(_wkt, [this](const QString &_candidate) { return FindByWKT(_candidate) != nullptr; });
}

QString TGIS_CSAbstractList::DeriveUniqueWKT(const QString &_wkt, const std::function<bool(const QString &)> &_taken)
{
  // A trailing "_<digits>" (other characters in between are passed over) gives the number to
  // go on from; the scan stops short of the first two characters.
  QString base = _wkt;
  int64_t start = 1;
  QString digits;
  qsizetype i = _wkt.size() - 1;
  bool underscore = false;
  for (; i >= 2; --i) {
    const QChar c = _wkt[i];
    if (c == QLatin1Char('_')) {
      underscore = true;
      break;
    }
    if (c.unicode() >= u'0' && c.unicode() <= u'9')
      digits.prepend(c);
  }
  if (underscore && !digits.isEmpty()) {
    // More than ten digits cannot be a small number: no need to convert them.
    const int64_t number = digits.size() > 10 ? MaxRenumbered + 1 : digits.toLongLong();
    if (number <= MaxRenumbered) {
      base = _wkt.left(i);
      start = number;
    }
  }
  for (int64_t n = start;; ++n) {
    const QString candidate = base + QLatin1Char('_') + QString::number(n);
    if (!_taken(candidate))
      return candidate;
  }
}

TGIS_CSAbstractListEnumerator TGIS_CSAbstractList::GetEnumerator() const
{
  return TGIS_CSAbstractListEnumerator(this);
}

// ----- TGIS_CSAbstractListEnumerator -----

bool TGIS_CSAbstractListEnumerator::MoveNext()
{
  ++FIndex;
  return FIndex < FList->Count();
}
