#pragma once

#include "gis/core/GisBaseObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_Ini;
class TGIS_LayerAbstract;
class TGIS_ParamsSection;
class TStringList;

// The ordered style sections of one layer and the selected one. Section 0 is the layer's base
// style and is never removed; the list owns its sections. Selecting a section writes it into the
// owner's current-section variable (the layer's Params) when the owner gave one.
class TGIS_ParamsList : public TGIS_ObjectDisposable
{
public:
  explicit TGIS_ParamsList(TGIS_ParamsSection **ownerSlot = nullptr);
  ~TGIS_ParamsList() override;

  int32_t Count() const { return static_cast<int32_t>(listObj.size()); }
  // The section with its shape stamp cleared; an index outside the list raises EListError.
  TGIS_ParamsSection *GetItem(int32_t index) const;
  TGIS_ParamsSection *operator[](int32_t index) const { return GetItem(index); }

  int32_t Selected() const { return FSelected; }
  // Selects an existing section; any other index (-1 included) changes nothing.
  void SetSelected(int32_t value);
  // The sum of the sections' Serial values.
  int32_t Serial() const;
  TGIS_LayerAbstract *Layer() const { return FLayer; }
  void SetLayer(TGIS_LayerAbstract *value) { FLayer = value; }

  // Replaces the sections by copies of the other list's; selects 0.
  void Assign(const TGIS_ParamsList &source);
  // Appends the section, taking it over; selects 0.
  void SetUp(std::unique_ptr<TGIS_ParamsSection> section);
  // Frees every section but section 0, last first; selects 0.
  void Clear();
  // Clear, then section 0 back to the defaults of its kind (a pixel section keeps GridNoValue).
  void ClearAndSetDefaults();
  // Appends a copy of section 0 and selects it.
  void Add();
  // Frees the selected section unless it is section 0; selects 0.
  void Delete();
  // Swaps two sections; the selection index stays.
  void Exchange(int32_t index1, int32_t index2);

  // The sections of the INI's current layer, of its current sub-layer (subLayer) or of its current
  // group (groups and not subLayer). Sections from 1 on start as copies of section 0; when the INI
  // holds only section 0 the further sections of the list stay. The last section read is selected.
  void LoadFromIni(TGIS_Ini &ini);
  void LoadFromIni(TGIS_Ini &ini, bool subLayer);
  void LoadFromIni(TGIS_Ini &ini, bool subLayer, bool groups);
  // Erases the INI's sections 1 and up of that kind and writes every section, each from 1 on as
  // its difference from section 0.
  void SaveToIni(TGIS_Ini &ini);
  void SaveToIni(TGIS_Ini &ini, bool subLayer);
  void SaveToIni(TGIS_Ini &ini, bool subLayer, bool groups);

  // The list from INI lines; lines without a "[VarovEDE Layer]" header read as section 0.
  void LoadFromStrings(const TStringList &strings);
  // The list as the lines of an INI of no particular layer.
  virtual void SaveToStrings(TStringList &strings);
  // The list from an INI file (read when it exists), and into one (written when it changed).
  void LoadFromFile(const QString &path);
  void SaveToFile(const QString &path);

private:
  enum class TFamily { Layer, SubLayer, Group };
  static TFamily FamilyOf(bool subLayer, bool groups);
  void LoadFamily(TGIS_Ini &ini, TFamily family);
  void SaveFamily(TGIS_Ini &ini, TFamily family);
  void Append(std::unique_ptr<TGIS_ParamsSection> section);

  int32_t FSelected = 0;
  TGIS_LayerAbstract *FLayer = nullptr;                    // the owning layer, not owned
  std::vector<std::unique_ptr<TGIS_ParamsSection>> listObj;
  TGIS_ParamsSection **pParams;                            // the owner's current-section variable
};
