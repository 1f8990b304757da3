/*
 * Rebuilds a project's INI text from the viewer's persistent layers and carries over the other
 * sections of the old text. Each such layer either gets a fresh, minimal section or has its old
 * family of sections copied under a new number. The remaining sections and the hierarchy follow.
 * The output gathers in a separate list of lines while the INI object is still read and updated,
 * and replaces its text in one step at the end.
 */
#include "gis/viewer/GisIniProject.h"

#include "gis/viewer/GisHierarchy.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Names behind a family name longer than this are cut.
constexpr qsizetype MaxSectionNameRest = 2048;

// The lines of a text, without the empty one its last line break leaves.
QStringList projectTextLines(const QString &text)
{
  // "\r\n" is tried before the single characters, so it counts as one break. Blank lines inside
  // the text go too: "a\r\n\r\nb" gives "a" and "b".
  return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
}

bool isReservedProjectSection(const QString &trimmedName)
{
  return SameText(trimmedName, GIS_INI_PROJECT_HEADER) || SameText(trimmedName, GIS_INI_HIERARCHY_HEADER) ||
         SameText(trimmedName, GIS_INI_GROUP_HEADER);
}

// The rebuilt text, line by line.
class TProjectTextBuilder
{
public:
  explicit TProjectTextBuilder(TGIS_IniFile &ini) : ini(ini) {}

  void AddHeader(const QString &name) { lines << QLatin1Char('[') + name + QLatin1Char(']'); }
  void AddLine(const QString &line) { lines << line; }
  // The key=value lines of the section as they now stand.
  void AddValuesOf(const QString &section)
  {
    // Values are read at the moment of the call, so whatever was written to the INI before it is
    // included.
    TStringList values;
    ini.ReadSectionValues(section, values);
    lines << values.Lines();
  }
  void AddText(const QString &text) { lines << projectTextLines(text); }

  QStringList lines;

private:
  TGIS_IniFile &ini;
};

} // namespace

void TGIS_IniProject::BuildProject(TGIS_Viewer *viewer)
{
  TGIS_IniFile &ini = *IniObj();
  TStringList snapshotList;
  // The names are taken before anything changes, so sections added for new sub-layers below do not
  // appear in this list.
  ini.ReadSections(snapshotList);
  const QStringList snapshot = snapshotList.Lines();
  const auto inSnapshot = [&](const QString &name) {
    return std::any_of(snapshot.begin(), snapshot.end(), [&](const QString &s) { return SameText(s, name); });
  };
  const auto storedPath = [&](const QString &path) { return FormatParamString(GetRelativePath(path)); };

  TProjectTextBuilder text(ini);
  text.AddHeader(GIS_INI_PROJECT_HEADER);
  text.AddValuesOf(GIS_INI_PROJECT_HEADER);

  int32_t number = 0;
  static const TGIS_ViewerLayerList noLayers;
  for (const auto &item : viewer ? viewer->Items() : noLayers) {
    TGIS_LayerAbstract *layer = item.get();
    if (!layer->IsPersistent())
      continue;
    // Only persistent layers are counted, which keeps the numbers free of gaps: with the second of
    // three layers not persistent, the third becomes number 2.
    ++number;
    const QString storedName = GisIniStoredName(layer->Name());
    // Without full writing, an empty path writes no Path line, and a Path already in the old
    // section stays as it is.
    const bool writePath = WriteFull() || !layer->Path().isEmpty();
    // A result outside this range means that the old text has no section for the layer; the empty
    // family then leads to a fresh one.
    const int32_t old = FindLayerSection(layer);
    const QString family = old > 0 && old < GIS_INI_NO_SECTION ? LayerSectionName(old, 0) : QString();

    QStringList belonging;
    if (!family.isEmpty()) {
      const QString familyUpper = family.toUpper();
      for (const QString &name : snapshot) {
        const QString trimmed = Trim(name);
        if (isReservedProjectSection(trimmed))
          continue;
        const QString upper = trimmed.toUpper();
        // The space or dot behind the family name keeps "VarovEDE Layer1" from claiming "VarovEDE
        // Layer10", while "VarovEDE Layer1 2" and "VarovEDE Layer1.3" belong to it.
        if (upper == familyUpper || upper.startsWith(familyUpper + QLatin1Char(' ')) ||
            upper.startsWith(familyUpper + QLatin1Char('.')))
          belonging << name;
      }
    }

    TGIS_LayerAbstractList *members = layer->SubLayers();
    const int32_t memberCount = members ? int32_t(members->size()) : 0;

    if (belonging.isEmpty()) {
      text.AddHeader(LayerSectionName(number, 0));
      text.AddLine(QStringLiteral("Name=") + storedName);
      if (writePath)
        text.AddLine(QStringLiteral("Path=") + storedPath(layer->PathWithDriver()));
      for (int32_t c = 0; c < memberCount; ++c) {
        TGIS_LayerAbstract *member = (*members)[size_t(c)].get();
        text.AddHeader(SubLayerSectionName(number, c, 0));
        text.AddLine(QStringLiteral("Name=") + GisIniStoredName(member->Name()));
        if (WriteFull() || !member->Path().isEmpty())
          text.AddLine(QStringLiteral("Path=") + storedPath(member->Path()));
      }
      continue;
    }

    // The old text first learns the layer's present name, path and new sub-layers.
    std::vector<int32_t> newMembers;
    for (const QString &name : belonging) {
      // Only the family's first section takes the name and path; style and sub-layer sections keep
      // their keys.
      if (!SameText(Trim(name), family))
        continue;
      ini.WriteString(name, QStringLiteral("Name"), storedName);
      if (writePath)
        ini.WriteString(name, QStringLiteral("Path"), storedPath(layer->PathWithDriver()));
      for (int32_t c = 0; c < memberCount; ++c) {
        if (inSnapshot(SubLayerSectionName(old, c, 0)))
          continue;
        // The section is added under the old number, which the INI still uses. The index is
        // remembered because the snapshot lacks this section and the copying below would miss it.
        AddSubLayer((*members)[size_t(c)].get(), old, c);
        newMembers.push_back(c);
      }
    }

    bool newMembersWritten = false;
    const QString subLayerPrefix = family + QLatin1Char('.');
    for (const QString &name : belonging) {
      const QString trimmed = Trim(name);
      // Only the family part changes: when layer 3 becomes layer 2, "VarovEDE Layer3.1 2" turns
      // into "VarovEDE Layer2.1 2".
      text.AddHeader(LayerSectionName(number, 0) + trimmed.mid(family.size()).left(MaxSectionNameRest));
      text.AddValuesOf(name);
      // New sub-layers go once, behind the first copied section that is not itself a sub-layer's.
      if (!newMembersWritten && !trimmed.contains(subLayerPrefix, Qt::CaseInsensitive)) {
        newMembersWritten = true;
        for (const int32_t c : newMembers) {
          text.AddHeader(SubLayerSectionName(number, c, 0));
          text.AddValuesOf(SubLayerSectionName(old, c, 0));
        }
      }
    }
  }

  TGIS_HierarchyManager *hierarchy = viewer ? viewer->Hierarchy() : nullptr;
  const auto addHierarchy = [&](const QString &header) {
    text.AddHeader(header);
    if (hierarchy) {
      text.AddText(hierarchy->GetHierarchy());
      text.AddText(hierarchy->GetGroups());
    }
  };
  bool hierarchyWritten = false;
  for (const QString &name : snapshot) {
    const QString trimmed = Trim(name);
    // The main and layer sections are already written, and the groups come from the hierarchy. Old
    // sections of layers that left the viewer are dropped here.
    if (SameText(trimmed, GIS_INI_PROJECT_HEADER) || trimmed.contains(GIS_INI_GROUP_HEADER, Qt::CaseInsensitive) ||
        trimmed.startsWith(GIS_INI_LAYER_HEADER, Qt::CaseInsensitive))
      continue;
    if (SameText(trimmed, GIS_INI_HIERARCHY_HEADER)) {
      addHierarchy(name);
      hierarchyWritten = true;
      continue;
    }
    text.AddHeader(name);
    text.AddValuesOf(name);
  }
  if (!hierarchyWritten)
    addHierarchy(GIS_INI_HIERARCHY_HEADER);

  TStringList built;
  for (const QString &line : text.lines)
    built.Add(line);
  // The text is replaced only now, since the steps above still read values from the old one.
  ini.SetStrings(built);
  MarkMustSave();
}
