#pragma once

#include "gis/cs/GisCsBase.h"
#include "gis/cs/GisCsProjections.h"

#include <memory>
#include <span>

// One registration of the projection list: the class (by name), the code and WKT name of the
// entry, and the master code of an alias (0 for none).
struct TGIS_CSProjRegistration
{
  const char16_t *ClassName;
  int32_t Code;
  const char16_t *Name;
  int32_t Master;
};

// Every registration in its order, also of classes that are not built into the program (yet).
std::span<const TGIS_CSProjRegistration> GisCSProjRegistrations();

// A new object of the named projection class, constructed with the code and name; nil for a
// class that is not built into the program.
std::unique_ptr<TGIS_CSProjAbstract> GisCSProjCreate(const QString &_class_name, int32_t _epsg, const QString &_wkt);
// Whether the class is built into the program (without making an object of it).
bool GisCSProjClassBuiltIn(QStringView _class_name);

// The catalogue of projection kinds: one prototype per registration, found by code or WKT name,
// aliases resolved to their master. Prototypes are never used for points: callers work on a
// CreateCopy of them.
class TGIS_CSProjList final : public TGIS_CSTypedList<TGIS_CSProjAbstract>
{
public:
  // A view of the process-wide list.
  TGIS_CSProjList();
  // A nil list gives a list of its own, filled by Init; else the view of _lst.
  explicit TGIS_CSProjList(TGIS_CSProjList *_lst);

  using TGIS_CSAbstractList::Add;

  // Registers every registration whose class is built in, in order.
  void Init() override;
  // Adds the projection and, for a master above 0, marks it as the master's alias. "Duplicated
  // WKT" or "Duplicated ID" when the name or the code is present. A nil projection adds nothing.
  virtual TGIS_CSProjAbstract *Add(std::unique_ptr<TGIS_CSProjAbstract> _proj, int32_t _master);
};

// The process-wide projection list, made and filled on the first call.
TGIS_CSProjList *GisCSProjListInstance();
