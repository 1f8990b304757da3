#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Object.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class IGIS_ParamsShape;
class TGIS_Ini;
class TGIS_ParamsList;
class TGIS_ParamsSection;
class TStringList;

class TGIS_ParamsAbstract;

// A style value that may come from an attribute of the shape being drawn: the field's value times
// Factor; with Scalable the product is a ground size in metres. An empty Field means the stored
// value is used. Owned by the params object that created it, which every real change touches.
class TGIS_ParamsField : public TGIS_ObjectDisposable
{
public:
  explicit TGIS_ParamsField(TGIS_ParamsAbstract *owner);

  const QString &Field() const { return FFieldName; }
  void SetField(const QString &value);
  double Factor() const { return FFactor; }
  void SetFactor(double value);
  bool Scalable() const { return FScalable; }
  void SetScalable(bool value);

  // Copies the values without touching the owner; the field name loses an enclosing pair of
  // square brackets. nullptr resets to no field, factor 1, not scalable.
  void Assign(const TGIS_ParamsField *source);
  // True when the other is nullptr or differs in field (case-sensitively), factor or flag.
  bool IsDifferent(const TGIS_ParamsField *other) const;

  // The triple <key>.Field, <key>.Factor, <key>.Scalable of the INI's current section, each
  // defaulting to the present value. Nothing is read when <key>.Field is absent.
  void ReadFromIni(TGIS_Ini &ini, const QString &key, const TGIS_ParamsField *defaultValue);
  // Writes the triple, each key against the reference's value (empty, 1 and NO without one).
  void WriteToIni(TGIS_Ini &ini, const QString &key, const TGIS_ParamsField *reference) const;

private:
  QString FFieldName;
  double FFactor = 1;
  bool FScalable = false;
  TGIS_ParamsAbstract *FParams;  // the owner
};

// The field-driven size from the shape's attribute: the number times the factor, rounded; when
// scalable a map-scaled style size. Nothing for an empty or null attribute, 0 when it is no number.
std::optional<double> GisParamsFieldSize(IGIS_ParamsShape *shape, const TGIS_ParamsField &fieldEx);

// A field name without an enclosing pair of square brackets.
QString GisParamsFieldName(const QString &name);

// Root of the style objects: a change counter (Serial, 1 after creation, raised by every real
// change) and the list holding the object when it is a list's section.
class TGIS_ParamsAbstract : public TObject
{
public:
  TGIS_ParamsAbstract();
  ~TGIS_ParamsAbstract() override;

  // Copies the source's values; the base only touches.
  virtual void Assign(const TGIS_ParamsAbstract *source);
  // The virtual constructor: a new object of this object's class with its defaults.
  virtual std::unique_ptr<TGIS_ParamsAbstract> Create() const = 0;
  virtual void Touch();
  // The object's style keys in the INI's current section.
  virtual void LoadFromIni(TGIS_Ini &ini) = 0;
  virtual void SaveToIni(TGIS_Ini &ini) = 0;

  // A new object of the same class holding this one's values (its Serial ends above this one's).
  // Parent links, proxy, shape stamp and list are not copied.
  std::unique_ptr<TGIS_ParamsAbstract> CreateCopy() const;

  int32_t Serial() const { return FSerial; }
  void SetSerial(int32_t value) { FSerial = value; }
  TGIS_ParamsList *ParamsList() const { return FParamsList; }
  void SetParamsList(TGIS_ParamsList *value) { FParamsList = value; }

private:
  int32_t FSerial = 1;
  TGIS_ParamsList *FParamsList = nullptr;  // not owned
};

// Typed form of CreateCopy for callers that know the class.
template <typename T>
std::unique_ptr<T> GisParamsCopy(const T &source)
{
  return std::unique_ptr<T>(static_cast<T *>(source.CreateCopy().release()));
}

// Style objects below a section: the line, area, ... of a vector section and the pixel parameters
// of a raster section. They know the section that owns them (Parent) and the one they were last
// reached through (ParentProxy, which may be a shape's), and take field-driven values from the shape
// stamped on that section.
class TGIS_ParamsSpecific : public TGIS_ParamsAbstract
{
public:
  // Also touches the parent section, so its Serial follows every change below it.
  void Touch() override;
  // One object from and to the key=value lines of a single section (without its header).
  virtual void LoadFromStrings(const TStringList &strings);
  virtual void SaveToStrings(TStringList &strings);

  TGIS_ParamsAbstract *Parent() const { return FParent; }
  void SetParent(TGIS_ParamsAbstract *value) { FParent = value; }
  TGIS_ParamsSection *ParentProxy() const { return FParentProxy; }
  void SetParentProxy(TGIS_ParamsSection *value) { FParentProxy = value; }

  // The code pages of the layer owning the list this object belongs to.
  int32_t CodePage() const;
  int32_t OutCodePage() const;

  // The reference section for saving: the first section of the list holding the parent section,
  // else of the object's own list; nullptr when neither belongs to a list with sections.
  TGIS_ParamsSection *GetRoot() const;

  // The field-driven value when fieldEx names a field and a shape drives the object, else the
  // stored value. Sizes and rotations that do not convert give 0, colours the stored value.
  int32_t GetParamSize(int32_t value, const TGIS_ParamsField *fieldEx) const;
  double GetParamRotate(const TGIS_ParamsField *fieldEx, double value) const;
  TColor GetParamColor(TColor value, const TGIS_ParamsField *fieldEx) const;

protected:
  // The section whose stamped shape drives field-driven values: the proxy, else the parent.
  TGIS_ParamsSection *BindingSection() const;

private:
  TGIS_ParamsAbstract *FParent = nullptr;       // not owned
  TGIS_ParamsSection *FParentProxy = nullptr;  // not owned
};

// The kinds of sub-parameters a vector section holds, one object of each.
enum class TGIS_ParamsVectorKind { Render, Line, Area, Marker, Labels, Chart };

// Base of a vector section's sub-parameters. Every setter and Assign first asks CreateDefaultParams
// for the instance to write: the object itself, or, when it was reached through a shape, the shape's
// own copy of it (copy on write), so other shapes and the layer keep the shared object.
class TGIS_ParamsVector : public TGIS_ParamsSpecific
{
public:
  void Assign(const TGIS_ParamsAbstract *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  // The writable instance for a change (copy on write).
  virtual TGIS_ParamsVector *CreateDefaultParams();
  // Copies every value of the source; nullptr stands for a new default object of the class.
  virtual void AssignOrDefault(const TGIS_ParamsVector *source);

  // Which object of a vector section this is.
  virtual TGIS_ParamsVectorKind Kind() const = 0;

protected:
  // The source of a copy: the given object, or (for nullptr) a new default object of this class,
  // kept alive by holder.
  const TGIS_ParamsVector *SourceOrDefault(const TGIS_ParamsVector *source,
                                           std::unique_ptr<TGIS_ParamsAbstract> &holder) const;
  // Stores the value into the writable instance and touches it, when it differs from the stored one.
  template <typename Self, typename T>
  void StoreValue(T Self::*field, const T &value)
  {
    Self *target = static_cast<Self *>(CreateDefaultParams());
    if (target->*field == value)
      return;
    target->*field = value;
    target->Touch();
  }
};
