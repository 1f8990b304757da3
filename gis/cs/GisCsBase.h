#pragma once

#include "gis/core/GisThreadClass.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Codes from this value up are automatic: given at run time to entries that have no EPSG code.
inline constexpr int32_t GIS_CS_AUTO_EPSG_BASE = 7000000;

// The code unchanged when it is 0 or above; for a code below 0 the next automatic code
// (7000001, 7000002, ...). Draws are atomic: no two draws of the process yield the same code.
int32_t GisCSAutoEPSG(int32_t _epsg);

// The catalogue form of a name: + - / 0-9 A-Z _ a-z stay, every run of other characters becomes
// one "_" (none at the start), and one trailing "_" is dropped ("Datum (Paris)" -> "Datum_Paris").
QString GisCSNormalizeName(const QString &_wkt);

// An entry of a coordinate-system catalogue: an EPSG code, a normalised name and, for an alias,
// the code of the entry it stands for. Kinds add their values and extend Assign.
class TGIS_CSAbstract : public TGIS_Object
{
public:
  TGIS_CSAbstract() = default;
  TGIS_CSAbstract(int32_t _epsg, const QString &_wkt);

  int32_t EPSG() const { return FEPSG; }
  int32_t MasterEPSG() const { return FMasterEPSG; }
  const QString &WKT() const { return FWKT; }
  QString Description() const { return GetDescription(); }
  QString FriendlyName() const { return GetFriendlyName(); }

protected:
  virtual QString GetDescription() const;
  virtual QString GetFriendlyName() const;

public:
  // Takes over the code and name of another entry (never its alias mark); kinds copy their values
  // too when the source is of their kind. Assigning an entry to itself changes nothing.
  virtual void Assign(const TGIS_CSAbstract &_source);

private:
  friend class TGIS_CSAbstractList;

  int32_t FEPSG = 0;
  int32_t FMasterEPSG = 0;
  QString FWKT;
};

class TGIS_CSAbstractListEnumerator;

// A catalogue of entries keyed by code and by name (letter case ignored), with aliases followed on
// lookup. The list that creates the storage owns every entry ever added to it, also those that
// Clear took out, so references handed out stay valid until that list is freed. A list made over
// another list's storage (a view) frees nothing and must not outlive that list; its operations
// take that list's lock, so one lock guards the entries however they are reached (LockThread of a
// view itself locks only the view).
class TGIS_CSAbstractList : public TGIS_ThreadClass
{
public:
  ~TGIS_CSAbstractList() override;

  // Registers the entry and returns it; the list takes it over. "Duplicated WKT" when its name is
  // present and the list asks for unique names, "Duplicated ID" likewise for codes; a rejected entry is freed
  // and nothing of it stays indexed. Without the unique flag a repeated name or code is not indexed
  // again: lookups keep finding the first entry.
  virtual TGIS_CSAbstract *Add(std::unique_ptr<TGIS_CSAbstract> _obj);
  // Gives the entry with _obj's code _obj's values, moves it to the end of the order and indexes
  // it under its new name too (the old name still finds it). "Unexiting item" when no entry has
  // the code. _obj stays the caller's.
  virtual TGIS_CSAbstract *Fix(const TGIS_CSAbstract &_obj);
  // Adds a plain entry named _wkt (numbered when the code is automatic and the name taken) and,
  // for _master above 0, marks it as an alias of _master.
  virtual TGIS_CSAbstract *AddAlias(int32_t _epsg, const QString &_wkt, int32_t _master);
  // Marks the entry that _epsg finds (aliases followed) as an alias of _master.
  virtual void Alias(int32_t _epsg, int32_t _master);
  // Lookups follow aliases to the final entry; nil for a code of 0 or below, an empty name, an
  // unknown one, or an alias chain that loops. They take the lock, so that they may run while
  // another thread adds entries. The typed lists override them with typed results.
  virtual TGIS_CSAbstract *ByEPSG(int32_t _epsg) const;
  virtual TGIS_CSAbstract *ByWKT(const QString &_wkt) const;
  // Fills a catalogue that owns its storage with its built-in entries.
  virtual void Init() = 0;

  // Empties the order and both indexes; the entries themselves stay alive with the list.
  void Clear();
  int32_t Count() const;
  // The entry at a 0-based position of the order; EListError outside 0 .. Count - 1.
  TGIS_CSAbstract *GetItem(int32_t _index) const;
  // The name under which a new entry with this code is stored: _wkt itself unless the code is
  // automatic and the name taken, else _wkt numbered with the first free "_n".
  QString MakeUniqueWKT(int32_t _epsg, const QString &_wkt);
  // The numbered name MakeUniqueWKT derives from a taken name: the first candidate that _taken
  // does not claim.
  static QString DeriveUniqueWKT(const QString &_wkt, const std::function<bool(const QString &)> &_taken);

  TGIS_CSAbstractListEnumerator GetEnumerator() const;

protected:
  // _lst given: share its storage and lock (no Init, nothing owned). Else new owned storage that
  // the final class fills by calling Init from its own constructor.
  TGIS_CSAbstractList(TGIS_CSAbstractList *_lst, bool _unique_id, bool _unique_wkt);

  // The lock guarding the storage: the owner's, shared by every list over it.
  TGIS_ThreadClass &StorageLock() const { return *FLockOwner; }
  using TLock = std::lock_guard<TGIS_ThreadClass>;

  // The lookup of the prepares: by code (above 0); failing that, when _wkt is not empty, by the
  // normalised name _name, then by _name with _prefix taken off (the rest, at most _max_length
  // characters when that is 0 or more) or put on: ESRI names carry a prefix before the name
  // (D_WGS_1984, GCS_WGS_1984), and either form finds the other.
  TGIS_CSAbstract *ByCodeOrName(int32_t _epsg, const QString &_wkt, const QString &_name, const QString &_prefix,
                                qsizetype _max_length = -1) const;

  // The first entry of the kind from position _from on (position 0 only when asked for) that is
  // no alias and passes the test: the search by value of the typed lists.
  template <class Kind, class Test>
  Kind *FirstByValue(Test _test, std::size_t _from = 1) const
  {
    const auto &list = FStorage->oList;
    for (std::size_t i = _from; i < list.size(); ++i) {
      if (list[i]->MasterEPSG() > 0)
        continue;
      if (auto *entry = dynamic_cast<Kind *>(list[i]); entry && _test(*entry))
        return entry;
    }
    return nullptr;
  }

  bool bOwn;
  bool bUniqueId;
  bool bUniqueWKT;

private:
  struct TStorage
  {
    std::vector<TGIS_CSAbstract *> oList;
    QHash<QString, TGIS_CSAbstract *> oListWKT;  // keyed by the upper-cased name
    QHash<int32_t, TGIS_CSAbstract *> oListID;
    std::vector<std::unique_ptr<TGIS_CSAbstract>> oOwned;
  };

  TGIS_CSAbstract *Resolve(TGIS_CSAbstract *_entry) const;
  // The lookups without the lock and without the typed lists' overrides, for the list's own use.
  TGIS_CSAbstract *FindByEPSG(int32_t _epsg) const;
  TGIS_CSAbstract *FindByWKT(const QString &_wkt) const;
  TGIS_CSAbstract *Register(TGIS_CSAbstract *_obj);

  std::unique_ptr<TStorage> FOwnStorage;
  TStorage *FStorage;
  TGIS_ThreadClass *FLockOwner;
};

// A catalogue of one kind of entry, TItem: the lookups give that kind (nil for an entry of another
// kind, such as an alias entry), and the kinds' own Add, Fix and Prepare are built on the typed
// steps below.
template <class TItem>
class TGIS_CSTypedList : public TGIS_CSAbstractList
{
public:
  TItem *ByEPSG(int32_t _epsg) const override { return dynamic_cast<TItem *>(TGIS_CSAbstractList::ByEPSG(_epsg)); }
  TItem *ByWKT(const QString &_wkt) const override { return dynamic_cast<TItem *>(TGIS_CSAbstractList::ByWKT(_wkt)); }
  // The entry at a position; nil for an alias entry, which is not of the kind.
  TItem *GetItem(int32_t _index) const { return dynamic_cast<TItem *>(TGIS_CSAbstractList::GetItem(_index)); }

protected:
  using TGIS_CSAbstractList::TGIS_CSAbstractList;

  // Registers a new entry: TItem(_epsg, name, _values...) with _wkt made unique as the name.
  template <class... TValues>
  TItem *AddEntry(int32_t _epsg, const QString &_wkt, const TValues &..._values)
  {
    TLock lock(StorageLock());
    const QString name = MakeUniqueWKT(_epsg, _wkt);
    return static_cast<TItem *>(TGIS_CSAbstractList::Add(std::make_unique<TItem>(_epsg, name, _values...)));
  }

  // Gives the entry of code _epsg the values of such an entry (the base Fix).
  template <class... TValues>
  TItem *FixEntry(int32_t _epsg, const QString &_wkt, const TValues &..._values)
  {
    TLock lock(StorageLock());
    const TItem definition(_epsg, MakeUniqueWKT(_epsg, _wkt), _values...);
    return dynamic_cast<TItem *>(TGIS_CSAbstractList::Fix(definition));
  }

  // The base lookup of the prepares, typed.
  TItem *ByCodeOrName(int32_t _epsg, const QString &_wkt, const QString &_name, const QString &_prefix,
                      qsizetype _max_length = -1) const
  {
    return dynamic_cast<TItem *>(TGIS_CSAbstractList::ByCodeOrName(_epsg, _wkt, _name, _prefix, _max_length));
  }

  // The final entry of an alias; any other entry (or nil) as it is.
  TItem *Master(TItem *_entry) const
  {
    if (_entry && _entry->MasterEPSG() != 0)
      return ByEPSG(_entry->MasterEPSG());
    return _entry;
  }

  // The find-or-create of the typed lists, under the lock: by code (above 0) or else by the
  // normalised name (when _wkt is given), and an entry so found that passes the test goes through
  // _found (as it is, by default); else the first entry by value; failing that, the entry with the
  // code whatever its values; failing that, _add(name) registers a new entry, named _custom when
  // the name is empty. An alias found leads on to its entry.
  template <class Test, class AddNew, class Found = TItem *(*)(TItem *)>
  TItem *PrepareEntry(int32_t _epsg, const QString &_wkt, const QString &_custom, Test _test, AddNew _add,
                      Found _found = [](TItem *_entry) { return _entry; })
  {
    TLock lock(StorageLock());
    const QString name = GisCSNormalizeName(_wkt);
    TItem *result = _epsg > 0 ? ByEPSG(_epsg) : nullptr;
    if (!_wkt.isEmpty() && !result)
      result = ByWKT(name);
    if (result && _test(*result)) {
      result = _found(result);
    } else {
      result = FirstByValue<TItem>(_test);
      if (!result)
        result = ByEPSG(_epsg);
      if (!result)
        result = _add(name.isEmpty() ? _custom : name);
    }
    return Master(result);
  }
};

// Walks a list in order: MoveNext before each Current. Holds no lock between steps.
class TGIS_CSAbstractListEnumerator
{
public:
  explicit TGIS_CSAbstractListEnumerator(const TGIS_CSAbstractList *_list) : FList(_list) {}

  void Reset() { FIndex = -1; }
  bool MoveNext();
  TGIS_CSAbstract *GetCurrent() const { return FList->GetItem(FIndex); }
  TGIS_CSAbstract *Current() const { return GetCurrent(); }

private:
  const TGIS_CSAbstractList *FList;
  int32_t FIndex = -1;
};
