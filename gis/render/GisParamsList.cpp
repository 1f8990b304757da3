/*
 * Manages an ordered, owning list of style sections and the index of the selected one, and loads
 * or saves them as numbered INI sections. SetSelected is the point where the owner's
 * current-section variable is set to a section, so methods that free sections first move the
 * selection to 0 or null the variable. Loading and saving for layers, sub-layers and groups meet
 * in LoadFamily and SaveFamily, which differ by family just in how a section is selected or
 * erased. Strings and files are handled by wrapping them in a temporary INI object.
 */
#include "gis/render/GisParamsList.h"

#include "gis/core/GisIniSections.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace {


}  // namespace

// Keeps the address of the owner's variable and not its value, so that variable must stay valid
// for as long as the list selects sections.
TGIS_ParamsList::TGIS_ParamsList(TGIS_ParamsSection **ownerSlot) : pParams(ownerSlot) {}

TGIS_ParamsList::~TGIS_ParamsList() = default;

TGIS_ParamsSection *TGIS_ParamsList::GetItem(int32_t index) const
{
  if (index < 0 || index >= Count())
    throw EListError::IndexOutOfBounds(index);
  TGIS_ParamsSection *section = listObj[size_t(index)].get();
  // The method is const, yet it changes the section, since constness does not reach through the
  // owning pointer.
  section->SetShape(nullptr);
  return section;
}

void TGIS_ParamsList::SetSelected(int32_t value)
{
  // On an empty list even index 0 is refused. This is why callers that reset the selection also
  // set FSelected to 0 themselves.
  if (value < 0 || value >= Count())
    return;
  FSelected = value;
  if (pParams != nullptr)
    *pParams = listObj[size_t(value)].get();
}

int32_t TGIS_ParamsList::Serial() const
{
  int32_t sum = 0;
  for (const auto &section : listObj)
    sum += section->Serial();
  return sum;
}

void TGIS_ParamsList::Append(std::unique_ptr<TGIS_ParamsSection> section)
{
  section->SetParamsList(this);
  listObj.push_back(std::move(section));
}

void TGIS_ParamsList::Assign(const TGIS_ParamsList &source)
{
  // Without this check the clear below would destroy the sections about to be copied.
  if (&source == this)
    return;
  // Nulled before the sections are freed, so the owner never holds a dangling pointer while the
  // copies are made. It stays null when the source is empty.
  if (pParams != nullptr)
    *pParams = nullptr;
  listObj.clear();
  for (const auto &section : source.listObj)
    Append(GisParamsCopy(*section));
  FSelected = 0;
  SetSelected(0);
}

void TGIS_ParamsList::SetUp(std::unique_ptr<TGIS_ParamsSection> section)
{
  Append(std::move(section));
  FSelected = 0;
  SetSelected(0);
}

void TGIS_ParamsList::Clear()
{
  // Section 0 is selected before the others are freed, so the owner's variable has already left a
  // section that is about to go.
  FSelected = 0;
  SetSelected(0);
  while (listObj.size() > 1)
    listObj.pop_back();
}

void TGIS_ParamsList::ClearAndSetDefaults()
{
  Clear();
  if (listObj.empty())
    return;
  TGIS_ParamsSection *first = listObj.front().get();
  auto *pixel = dynamic_cast<TGIS_ParamsSectionPixel *>(first);
  // Remembered here because the Assign below replaces it with the default. A pixel section holding
  // 0 would go to -99999 and is then set back to 0.
  const double gridNoValue = pixel != nullptr ? pixel->Pixel()->GridNoValue() : 0;
  // Create is called on the section itself, so the defaults come from its own kind.
  std::unique_ptr<TGIS_ParamsAbstract> defaults = first->Create();
  first->Assign(defaults.get());
  if (pixel != nullptr)
    pixel->Pixel()->SetGridNoValue(gridNoValue);
}

void TGIS_ParamsList::Add()
{
  if (listObj.empty())
    return;
  Append(GisParamsCopy(*listObj.front()));
  SetSelected(Count() - 1);
}

void TGIS_ParamsList::Delete()
{
  if (FSelected > 0 && FSelected < Count()) {
    // The index is saved because SetSelected(0) overwrites FSelected. With section 2 of three
    // selected, the owner is first pointed at section 0, and then entry 2 is erased.
    const int32_t index = FSelected;
    SetSelected(0);
    listObj.erase(listObj.begin() + index);
  }
  FSelected = 0;
  SetSelected(0);
}

void TGIS_ParamsList::Exchange(int32_t index1, int32_t index2)
{
  // Both indexes are checked before the swap, so a bad one raises with the order unchanged.
  if (index1 < 0 || index1 >= Count())
    throw EListError::IndexOutOfBounds(index1);
  if (index2 < 0 || index2 >= Count())
    throw EListError::IndexOutOfBounds(index2);
  std::swap(listObj[size_t(index1)], listObj[size_t(index2)]);
}

// INI --------------------------------------------------------------------------------------------------

TGIS_ParamsList::TFamily TGIS_ParamsList::FamilyOf(bool subLayer, bool groups)
{
  // The sub-layer flag wins when both flags are set.
  if (subLayer)
    return TFamily::SubLayer;
  return groups ? TFamily::Group : TFamily::Layer;
}

namespace {

// The result matters to LoadFamily, whose loop ends at the first index for which it is false.
bool SelectSection(TGIS_Ini &ini, int32_t index, bool subLayer, bool group)
{
  if (subLayer)
    return ini.SetSubSection(index);
  if (group)
    return ini.SetGroupSection(index);
  return ini.SetSection(index);
}

}  // namespace

void TGIS_ParamsList::LoadFamily(TGIS_Ini &ini, TFamily family)
{
  const bool subLayer = family == TFamily::SubLayer;
  const bool group = family == TFamily::Group;
  if (listObj.empty())
    return;
  // The result is not tested: section 0 is loaded in any case.
  SelectSection(ini, 0, subLayer, group);
  SetSelected(0);
  GetItem(0)->LoadFromIni(ini);
  for (int32_t i = 1; SelectSection(ini, i, subLayer, group); ++i) {
    // Clearing waits until section 1 is known to exist. A list of three sections read from an INI
    // with sections 0 and 1 ends with two sections and index 1 selected.
    if (i == 1)
      Clear();
    // Add copies section 0 after it has been loaded, so keys missing from section i keep the
    // values just read for the base. It also selects the copy, which the next line loads.
    Add();
    GetItem(FSelected)->LoadFromIni(ini);
  }
}

void TGIS_ParamsList::SaveFamily(TGIS_Ini &ini, TFamily family)
{
  const bool subLayer = family == TFamily::SubLayer;
  const bool group = family == TFamily::Group;
  // Old sections go before the new ones are written. Otherwise, saving two sections over an INI
  // with four would leave 2 and 3 to be read back later.
  if (subLayer)
    ini.ClearSubSections();
  else if (group)
    ini.ClearGroups();
  else
    ini.ClearSections();
  for (int32_t i = 0; i < Count(); ++i) {
    SelectSection(ini, i, subLayer, group);
    GetItem(i)->SaveToIni(ini);
  }
}

void TGIS_ParamsList::LoadFromIni(TGIS_Ini &ini) { LoadFamily(ini, TFamily::Layer); }
void TGIS_ParamsList::LoadFromIni(TGIS_Ini &ini, bool subLayer) { LoadFamily(ini, FamilyOf(subLayer, false)); }
void TGIS_ParamsList::LoadFromIni(TGIS_Ini &ini, bool subLayer, bool groups)
{
  LoadFamily(ini, FamilyOf(subLayer, groups));
}
void TGIS_ParamsList::SaveToIni(TGIS_Ini &ini) { SaveFamily(ini, TFamily::Layer); }
void TGIS_ParamsList::SaveToIni(TGIS_Ini &ini, bool subLayer) { SaveFamily(ini, FamilyOf(subLayer, false)); }
void TGIS_ParamsList::SaveToIni(TGIS_Ini &ini, bool subLayer, bool groups)
{
  SaveFamily(ini, FamilyOf(subLayer, groups));
}

// Texts and files ------------------------------------------------------------------------------------

void TGIS_ParamsList::LoadFromStrings(const TStringList &strings)
{
  TStringList lines;
  // A header on any line counts, whatever its letter case or surrounding blanks. When none is
  // found, one is put in front so that the given lines fall under it.
  bool hasHeader = false;
  for (const QString &line : strings)
    hasHeader = hasHeader || SameText(line.trimmed(), (QLatin1Char('[') + GIS_INI_LAYER_HEADER + QLatin1Char(']')));
  if (!hasHeader)
    lines.Add((QLatin1Char('[') + GIS_INI_LAYER_HEADER + QLatin1Char(']')));
  lines.AddStrings(strings);
  TGIS_Ini ini(nullptr, QString());
  ini.IniObj()->SetStrings(lines);
  ini.SetLayer(nullptr);
  LoadFromIni(ini);
}

void TGIS_ParamsList::SaveToStrings(TStringList &strings)
{
  TGIS_Ini ini(nullptr, QString());
  SaveToIni(ini);
  // Cleared after the save, so the caller's lines survive if SaveToIni raises.
  strings.Clear();
  ini.IniObj()->GetStrings(strings);
}

void TGIS_ParamsList::LoadFromFile(const QString &path)
{
  TGIS_Ini ini(nullptr, path);
  LoadFromIni(ini);
}

void TGIS_ParamsList::SaveToFile(const QString &path)
{
  TGIS_Ini ini(nullptr, path);
  // Set before the sections are written; Save comes last, once they are all in the INI object.
  ini.SetWriteFull(false);
  SaveToIni(ini);
  ini.Save();
}
