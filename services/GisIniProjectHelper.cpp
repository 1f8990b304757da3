/*
 * Rebuilds a project text so that its layer sections follow the members of a project layer, and
 * reads or writes single keys of the main section. The builder collects the new lines in memory
 * while the old text stays in the INI as the source of values. The main section has to be added
 * first, then the members in order, and Finish replaces the old text in one step. Names and paths
 * are refreshed in the old text before they are copied, so the INI already changes while the
 * members are being added.
 */
#include "services/GisIniProjectHelper.h"

#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "services/GisIniHelper.h"

#include <algorithm>

namespace TGIS_IniProjectHelper {

namespace {

// Section names behind a layer family name longer than this are cut.
constexpr qsizetype MaxSectionNameRest = 2048;

// Expects a name already trimmed; case does not matter. sectionsOf asks this so that the main,
// hierarchy and group sections never count as part of a layer's family.
bool isReservedProjectSection(const QString &trimmedName)
{
  return SameText(trimmedName, GIS_INI_PROJECT_HEADER) || SameText(trimmedName, GIS_INI_HIERARCHY_HEADER) ||
         SameText(trimmedName, GIS_INI_GROUP_HEADER);
}

// The number follows the header with nothing between, so the family name of layer 1 is also the
// beginning of that of layer 12. Prefix tests must therefore look at the character behind it, as
// sectionsOf does.
QString layerFamily(int32_t n)
{
  return GIS_INI_LAYER_HEADER + QString::number(n);
}

// k is the zero-based position in SubLayers: the first sub-layer of layer 3 gets a name ending in
// "3.0".
QString subLayerSection(int32_t n, int32_t k)
{
  return layerFamily(n) + QLatin1Char('.') + QString::number(k);
}

// Rebuilds a project text for the members of a project layer, section by section. The old text
// is the INI's present one; the sections it had at the start decide what belongs to whom.
class TProjectLayerTextBuilder
{
public:
  // IniObj must not be null here, since it is dereferenced at once; voxBuildProject checks it
  // beforehand. AIni must outlive the builder, which keeps references to both.
  TProjectLayerTextBuilder(TGIS_IniProject &AIni, bool ARelativePath)
      : ini(AIni), file(*AIni.IniObj()), relativePath(ARelativePath)
  {
    TStringList sections;
    file.ReadSections(sections);
    // Taken once, before anything is changed: updateOwnSection adds sub-layers to the old text
    // later, and those must not pass for sections that were there from the start.
    startSections = sections.Lines();
  }

  void AddMainSection()
  {
    addHeader(GIS_INI_PROJECT_HEADER);
    addValuesOf(GIS_INI_PROJECT_HEADER);
  }

  void AddMember(TGIS_LayerAbstract &layer, int32_t number)
  {
    // Looking up old numbers stays possible for later members, because renumbered headers go into
    // lines and not into the old text. A result of 0 or less, or from GIS_INI_NO_SECTION up,
    // counts as no old section, and the member then gets new ones.
    const int32_t found = ini.FindLayerSection(&layer);
    const int32_t old = found > 0 && found < GIS_INI_NO_SECTION ? found : 0;
    const QStringList belonging = old > 0 ? sectionsOf(layerFamily(old)) : QStringList();
    if (belonging.isEmpty())
      addNewSections(layer, number);
    else
      carrySections(layer, old, number, belonging);
  }

  void Finish()
  {
    TStringList built;
    for (const QString &line : lines)
      built.Add(line);
    // Must come last: until here the add methods still read their values from the text being
    // replaced.
    file.SetStrings(built);
  }

private:
  void addHeader(const QString &name) { lines << QLatin1Char('[') + name + QLatin1Char(']'); }
  void addLine(const QString &key, const QString &value) { lines << key + QLatin1Char('=') + value; }
  // Copies the section's values as the old text holds them; unlike the values addNewSections
  // makes, they do not pass through FormatParamString again.
  void addValuesOf(const QString &section)
  {
    TStringList values;
    file.ReadSectionValues(section, values);
    lines << values.Lines();
  }

  bool existedAtStart(const QString &name) const
  {
    // Compares without regard to case or outer blanks. The name passed in is expected to be
    // trimmed.
    return std::any_of(startSections.begin(), startSections.end(),
                       [&](const QString &s) { return SameText(Trim(s), name); });
  }

  // The sections of a family: its own, its further style sections (a blank behind the family
  // name) and its sub-layer sections (a point behind it), in the text's order.
  QStringList sectionsOf(const QString &family) const
  {
    const QString upperFamily = family.toUpper();
    QStringList result;
    for (const QString &name : startSections) {
      const QString trimmed = Trim(name);
      if (isReservedProjectSection(trimmed))
        continue;
      const QString upper = trimmed.toUpper();
      // With a family ending in 1, the names ending in "1", "1 x" and "1.0" match, but "12" does
      // not. The result keeps each name untrimmed, as the old text spells it, because it is used
      // again to read that section.
      if (upper == upperFamily || upper.startsWith(upperFamily + QLatin1Char(' ')) ||
          upper.startsWith(upperFamily + QLatin1Char('.')))
        result << name;
    }
    return result;
  }

  // An empty path is left out unless the INI is set to write everything.
  bool writesPath(const QString &path) const { return ini.WriteFull() || !path.isEmpty(); }
  QString storedPath(const QString &path) const
  {
    return FormatParamString(relativePath ? ini.GetRelativePath(path) : path);
  }

  static int32_t memberCount(const TGIS_LayerAbstract &layer)
  {
    const TGIS_LayerAbstractList *members = layer.SubLayers();
    return members ? int32_t(members->size()) : 0;
  }
  static TGIS_LayerAbstract *member(const TGIS_LayerAbstract &layer, int32_t k)
  {
    // Requires a list and a k below memberCount, which gives 0 when there is no list. The entry
    // itself may be null.
    return (*layer.SubLayers())[size_t(k)].get();
  }

  void addNewSections(const TGIS_LayerAbstract &layer, int32_t number)
  {
    addHeader(layerFamily(number));
    addLine(QStringLiteral("Name"), FormatParamString(layer.Name()));
    if (writesPath(layer.PathWithDriver()))
      addLine(QStringLiteral("Path"), storedPath(layer.PathWithDriver()));
    for (int32_t k = 0; k < memberCount(layer); ++k) {
      const TGIS_LayerAbstract *sub = member(layer, k);
      addHeader(subLayerSection(number, k));
      // A null sub-layer still gets its section, with an empty name, so the number in each header
      // stays equal to the position in SubLayers.
      addLine(QStringLiteral("Name"), FormatParamString(sub ? sub->Name() : QString()));
      if (sub && writesPath(sub->Path()))
        addLine(QStringLiteral("Path"), storedPath(sub->Path()));
    }
  }

  void carrySections(TGIS_LayerAbstract &layer, int32_t old, int32_t number, const QStringList &belonging)
  {
    const QString family = layerFamily(old);
    // Sub-layers the old text knows under neither number: their sections are made below and
    // placed behind the layer's first section that is not a sub-layer section.
    std::vector<int32_t> newMembers;
    for (int32_t k = 0; k < memberCount(layer); ++k)
      if (!existedAtStart(subLayerSection(old, k)) && !existedAtStart(subLayerSection(number, k)))
        newMembers.push_back(k);

    bool newMembersWritten = false;
    const QString subLayerPrefix = family + QLatin1Char('.');
    for (const QString &name : belonging) {
      const QString trimmed = Trim(name);
      // Has to precede the copying below: the present name and path are written into the old
      // section first, and addValuesOf then picks them up from there.
      if (SameText(trimmed, family))
        updateOwnSection(layer, name, old);
      // Only the number changes. With old 3 and number 1, a name ending in "3.0" loses the family
      // part, leaving ".0", and the new header ends in "1.0"; a style section keeps its blank and
      // what follows in the same way.
      addHeader(layerFamily(number) + trimmed.mid(family.size()).left(MaxSectionNameRest));
      addValuesOf(name);
      if (!newMembersWritten && !trimmed.contains(subLayerPrefix, Qt::CaseInsensitive)) {
        // A layer may have several style sections, so the flag keeps the new sub-layers from being
        // added behind each of them.
        newMembersWritten = true;
        for (const int32_t k : newMembers) {
          addHeader(subLayerSection(number, k));
          addValuesOf(subLayerSection(old, k));
        }
      }
    }
  }

  // The old section learns the layer's present name and path, and the sub-layers it lacks.
  void updateOwnSection(TGIS_LayerAbstract &layer, const QString &section, int32_t old)
  {
    file.WriteString(section, QStringLiteral("Name"), FormatParamString(layer.Name()));
    if (writesPath(layer.PathWithDriver()))
      file.WriteString(section, QStringLiteral("Path"), storedPath(layer.PathWithDriver()));
    for (int32_t k = 0; k < memberCount(layer); ++k)
      if (!existedAtStart(subLayerSection(old, k)))
        ini.AddSubLayer(member(layer, k), old, k);
  }

  TGIS_IniProject &ini;
  // The object inside ini, so both members act on the same old text.
  TGIS_IniFile &file;
  bool relativePath;
  QStringList startSections;
  // The new text, header and value lines in final order, until Finish hands it over.
  QStringList lines;
};

} // namespace

void voxBuildProject(TGIS_IniProject &AIni, TGIS_Viewer *AViewer)
{
  AIni.BuildProject(AViewer);
}

void voxBuildProject(TGIS_IniProject &AIni, TGIS_LayerProject *AProjectLayer, bool ARelativePath)
{
  // The builder dereferences the INI object in its constructor, so this test has to come first.
  if (!AIni.IniObj())
    return;
  TProjectLayerTextBuilder builder(AIni, ARelativePath);
  builder.AddMainSection();
  int32_t number = 0;
  // Without a project layer the text shrinks to its main section.
  if (AProjectLayer)
    for (const auto &item : AProjectLayer->Items())
      if (item && item->IsPersistent())
        builder.AddMember(*item, ++number);
  builder.Finish();
  // Finish replaces the text on the file object directly, so the change is flagged here.
  TGIS_IniHelper::SetvoxMustSave(AIni, true);
}

QString voxProjectAsString(const TGIS_IniProject &AIni)
{
  return TGIS_IniHelper::voxAsString(AIni);
}

QString voxReadProjectParam(TGIS_IniProject &AIni, const QString &AParam)
{
  // No layer means the main section, which stays selected after the call.
  AIni.SetLayer(nullptr);
  return AIni.ReadString(AParam, QString());
}

void voxWriteProjectParam(TGIS_IniProject &AIni, const QString &AParam, const QString &AValue)
{
  AIni.SetLayer(nullptr);
  AIni.WriteString(AParam, AValue, QString());
}

} // namespace TGIS_IniProjectHelper
