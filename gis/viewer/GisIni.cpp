/*
 * Reads and writes typed settings in ini text, where a layer, group or sub-layer has a numbered
 * family of sections. SetLayer, SetGroup or SetSubLayer finds the family, counts its sections and
 * selects the first; the Read and Write methods then work on that selected section. Values pass
 * through text codecs on the way, and a value equal to its default is normally left out. Writes
 * change the text in memory and set a flag, and Save puts the text on disk after making a backup.
 * Two indexes listen to the text, so that finding a family by name follows later changes.
 */
#include "gis/viewer/GisIni.h"

#include "gis/core/GisBitmap.h"
#include "gis/core/GisCodePages.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisReadOnlyFile.h"
#include "gis/viewer/GisIniFamilyIndex.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Numbered families and indexes are searched up to this number.
constexpr int32_t kMaxNumber = GIS_INI_NO_SECTION - 1;

// Stands for an absent key or an unselected section throughout the reads. A key whose stored text
// is this very word cannot be told from a missing one.
const QString kNil = QStringLiteral("nil");
const QString kName = QStringLiteral("Name");

// The first section of a family has no suffix: index 0 gives the plain name, index 2 the name
// followed by a space and 2.
QString WithSuffix(const QString &name, int32_t k)
{
  return k > 0 ? name + QLatin1Char(' ') + QString::number(k) : name;
}

// A section header with no lines under it counts as having no keys.
bool HasKeys(TGIS_IniFile &ini, const QString &section)
{
  TStringList lines;
  ini.ReadSectionValues(section, lines);
  return !lines.IsEmpty();
}

// A member of a project layer carries the project's name before its own ("<project>.<name>"), but
// its section in the project's text is stored under the name alone.
QString StoredNameOfMember(const TGIS_LayerAbstract &layer)
{
  // For a parent named Roads, the member Roads.Main is stored as Main. The prefix is compared
  // without regard to case, and a name that lacks it is returned whole.
  const TGIS_LayerAbstract *parent = layer.ParentLayer();
  if (!parent || parent->Name().isEmpty())
    return layer.Name();
  const QString prefix = parent->Name() + QLatin1Char('.');
  if (!layer.Name().startsWith(prefix, Qt::CaseInsensitive))
    return layer.Name();
  return layer.Name().mid(prefix.size());
}

} // namespace

// Strips both kinds of slash, so A\B/C becomes ABC. Names are passed through here when they are
// written and when they are looked up, and both sides have to agree for a section to be found.
QString GisIniStoredName(const QString &name)
{
  QString result = name;
  result.remove(QLatin1Char('\\'));
  result.remove(QLatin1Char('/'));
  return result;
}

TGIS_Ini::TGIS_Ini(TNoLayerSelection, const QString &path)
    : FSysCodePage(GisSystemCodePage()), FGisCodePage(GisSystemCodePage()), iniPath(GisAbsolutePath(QString(), path))
{
  FIniObj = std::make_unique<TGIS_IniFile>(iniPath);
  ListenToText();
}

// The listener belongs to one text object, so this has to run again whenever FIniObj is replaced.
// The calls with empty names tell both indexes that the text as a whole is new to them.
void TGIS_Ini::ListenToText()
{
  FIniObj->SetOnChange([this](const QString &section, const QString &key) {
    layerFamilies.Changed(section, key);
    groupFamilies.Changed(section, key);
  });
  layerFamilies.Changed(QString(), QString());
  groupFamilies.Changed(QString(), QString());
}

TGIS_Ini::TGIS_Ini(TGIS_LayerAbstract *layer, const QString &path) : TGIS_Ini(TNoLayerSelection{}, path)
{
  // While this constructor runs, the object's dynamic type is TGIS_Ini even if a derived object is
  // being built, so type checks and virtual calls inside SetLayer see the base class.
  SetLayer(layer);
}

TGIS_Ini::~TGIS_Ini()
{
  // The text may outlive the indexes its listener tells (members go in reverse order).
  if (FIniObj)
    FIniObj->SetOnChange({});
}

// Section names -----------------------------------------------------------------------------------

QString TGIS_Ini::LayerSectionName(int32_t n, int32_t k) const
{
  // A number outside the range gives an empty name. That is how a layer without a section is
  // handled later: with an empty FSection, reads find nothing and writes do nothing.
  if (n < 0 || n >= GIS_INI_NO_SECTION)
    return QString();
  return WithSuffix(n == 0 ? GIS_INI_LAYER_HEADER : GIS_INI_LAYER_HEADER + QString::number(n), k);
}

QString TGIS_Ini::GroupSectionName(int32_t n, int32_t k) const
{
  if (n < 0 || n >= GIS_INI_NO_SECTION)
    return QString();
  return WithSuffix(n == 0 ? GIS_INI_GROUP_HEADER : GIS_INI_GROUP_HEADER + QString::number(n), k);
}

QString TGIS_Ini::SubLayerSectionName(int32_t n, int32_t m, int32_t k) const
{
  if (n < 0 || n >= GIS_INI_NO_SECTION)
    return QString();
  const QString family = n == 0 ? GIS_INI_LAYER_HEADER : GIS_INI_LAYER_HEADER + QString::number(n);
  // For layer 3, sub-layer 1 and index 2 the header is followed by 3.1, a space and 2.
  return WithSuffix(family + QLatin1Char('.') + QString::number(m), k);
}

// Files -------------------------------------------------------------------------------------------

QString TGIS_Ini::WholeText() const
{
  TStringList lines;
  FIniObj->GetStrings(lines);
  return lines.Lines().join(sLineBreak);
}

void TGIS_Ini::Reread()
{
  // The new text is loaded before the old one is let go, so an exception during loading leaves the
  // current text and its listener in place.
  auto fresh = std::make_unique<TGIS_IniFile>(FIniObj->FileName());
  FIniObj = std::move(fresh);
  ListenToText();
}

void TGIS_Ini::Save()
{
  // Without changes, or without a file name to write to, nothing on disk is touched, the backup
  // included.
  if (!FMustSave || FIniObj->FileName().isEmpty())
    return;
  const QString file = GisFileNameToWrite(FIniObj->FileName());
  // A file that will not be replaced gets no backup: the refusal comes first.
  GisRefuseReadOnlyFile(file);
  const QString backup = GisBackupFileName(file);
  // A backup that cannot be replaced stays as it is; the file is saved all the same.
  QFile::remove(backup);
  if (QFileInfo(file).isFile())
    QFile::copy(file, backup);
  WriteTextFile();
  // Cleared after the write, so that a write which throws leaves the changes marked as unsaved.
  FMustSave = false;
}

void TGIS_Ini::WriteTextFile()
{
  FIniObj->UpdateFile();
}

// Takes a snapshot of the text only when nothing is waiting to be saved. With earlier changes
// pending there is no snapshot, and Unlock then cannot drop their flag.
void TGIS_Ini::Lock()
{
  if (FMustSave)
    lockSentinel.reset();
  else
    lockSentinel = WholeText();
}

void TGIS_Ini::Unlock()
{
  // WriteRawValue sets the flag even when the text comes out the same. If the text equals the
  // snapshot, the writes since Lock changed nothing and the flag can go.
  if (lockSentinel && WholeText() == *lockSentinel)
    FMustSave = false;
  lockSentinel.reset();
}

// Selecting the current section -------------------------------------------------------------------

void TGIS_Ini::SetLayer(TGIS_LayerAbstract *layer)
{
  // A layer's own configuration has one section family whatever the layer.
  if (GisIsExactClass<TGIS_Ini>(*this)) {
    // The number is set first, then the count, then the section: counting builds its section names
    // from layerId.
    layerId = 0;
    CountLayerSections(true);
  } else {
    layerId = FindLayerSection(layer);
    CountLayerSections(layer != nullptr);
  }
  SetSection(0);
}

void TGIS_Ini::SetLayerNumber(int32_t n)
{
  layerId = n;
  CountLayerSections(true);
  SetSection(0);
}

// Shares layerId and sectionCount with SetLayer, so choosing a group replaces the chosen layer and
// the other way round.
void TGIS_Ini::SetGroup(TGIS_LayerAbstract *group)
{
  if (GisIsExactClass<TGIS_Ini>(*this)) {
    layerId = 0;
    CountGroupSections(true);
  } else {
    layerId = FindGroupSection(group);
    CountGroupSections(group != nullptr);
  }
  SetGroupSection(0);
}

// Searches within the family that layerId names, so the layer has to be selected before its
// sub-layer.
void TGIS_Ini::SetSubLayer(TGIS_LayerAbstract *subLayer)
{
  subLayerId = FindSubLayerSection(subLayer);
  CountSubLayerSections(subLayer != nullptr);
  SetSubSection(0);
}

// Selects the section even when it returns false. With two sections, index 2 gives false, yet
// FSection then names the third, and a write can start it.
bool TGIS_Ini::SetSection(int32_t index)
{
  sectionSelected = index;
  FSection = LayerSectionName(layerId, index);
  return index < sectionCount;
}

bool TGIS_Ini::SetSubSection(int32_t index)
{
  sectionSelected = index;
  FSection = SubLayerSectionName(layerId, subLayerId, index);
  return index < subSectionCount;
}

bool TGIS_Ini::SetGroupSection(int32_t index)
{
  sectionSelected = index;
  FSection = GroupSectionName(layerId, index);
  return index < sectionCount;
}

void TGIS_Ini::AddSubLayer(TGIS_LayerAbstract *subLayer, int32_t layerNumber, int32_t subLayerNumber)
{
  if (subLayer == nullptr)
    return;
  const QString section = SubLayerSectionName(layerNumber, subLayerNumber, 0);
  // Writes straight to the named section and leaves the current selection as it was.
  if (!section.isEmpty())
    FIniObj->WriteString(section, kName, GisIniStoredName(subLayer->Name()));
}

// Finding and counting sections -------------------------------------------------------------------

int32_t TGIS_Ini::FindFamily(TGIS_IniFamilyIndex &families, TGIS_LayerAbstract *layer) const
{
  if (layer == nullptr)
    return 0;
  const QString wanted = GisIniStoredName(layer->Name());
  // Both the full name and the name without the project's prefix are handed to the index, since a
  // member's section is stored under the shorter one.
  const QString bare = GisIniStoredName(StoredNameOfMember(*layer));
  const int32_t n = families.Find(*FIniObj, wanted, bare);
  // A layer that is not found gets the number reserved for no section, for which the section name
  // is empty. It must not fall back to 0, which names the unnumbered main section.
  return n > 0 ? n : GIS_INI_NO_SECTION;
}

int32_t TGIS_Ini::FindLayerSection(TGIS_LayerAbstract *layer) const
{
  return FindFamily(layerFamilies, layer);
}

int32_t TGIS_Ini::FindGroupSection(TGIS_LayerAbstract *group) const
{
  return FindFamily(groupFamilies, group);
}

int32_t TGIS_Ini::FindSubLayerSection(TGIS_LayerAbstract *subLayer) const
{
  if (subLayer == nullptr)
    return 0;
  const QString wanted = GisIniStoredName(subLayer->Name());
  QString previous;
  for (int32_t m = 0; m <= kMaxNumber; ++m) {
    const QString section = SubLayerSectionName(layerId, m, 0);
    // A family that does not number its sub-layers (a project's main section) has one name.
    if (section.isEmpty() || section == previous)
      break;
    previous = section;
    const QString name = GisIniStoredLayerName(*FIniObj, section);
    // Numbers have to run without a gap: if sub-layer 2 has no name, a sub-layer 3 is never
    // reached.
    if (name.isEmpty())
      break;
    if (name == wanted)
      return m;
  }
  return 0;
}

// Counts from index 0 up to the first section that is missing, so with suffixes none, 1 and 3
// present the count is 2. Sub-layers also need at least one key in each section.
template <typename NameOf>
int32_t TGIS_Ini::CountSections(NameOf nameOf, bool withKeys) const
{
  int32_t count = 0;
  QString previous;
  for (int32_t k = 0; k <= kMaxNumber - 1; ++k) {
    const QString section = nameOf(k);
    // Some families give the same name for every index; comparing with the previous name stops
    // those at 1 instead of counting the same section over and over.
    if (section.isEmpty() || section == previous || !FIniObj->TestSection(section))
      break;
    if (withKeys && !HasKeys(*FIniObj, section))
      break;
    previous = section;
    ++count;
  }
  return count;
}

void TGIS_Ini::CountLayerSections(bool count)
{
  // With no layer to count for, the family is taken to have one section, so index 0 is still
  // reported as present.
  sectionCount = count ? CountSections([&](int32_t k) { return LayerSectionName(layerId, k); }, false) : 1;
}

void TGIS_Ini::CountGroupSections(bool count)
{
  sectionCount = count ? CountSections([&](int32_t k) { return GroupSectionName(layerId, k); }, false) : 1;
}

void TGIS_Ini::CountSubLayerSections(bool count)
{
  subSectionCount =
      count ? CountSections([&](int32_t k) { return SubLayerSectionName(layerId, subLayerId, k); }, true) : 1;
}

template <typename NameOf>
void TGIS_Ini::ClearExtraSections(NameOf nameOf)
{
  // The first section stays, also where every index names it (a project's main section).
  const QString first = nameOf(0);
  // Starts at 1 and erases up to the first section without keys, so sections beyond a gap stay.
  for (int32_t k = 1; k <= kMaxNumber; ++k) {
    const QString section = nameOf(k);
    if (section.isEmpty() || SameText(section, first) || !HasKeys(*FIniObj, section))
      break;
    FIniObj->EraseSection(section);
    FMustSave = true;
  }
}

void TGIS_Ini::ClearSections()
{
  ClearExtraSections([&](int32_t k) { return LayerSectionName(layerId, k); });
}

void TGIS_Ini::ClearGroups()
{
  ClearExtraSections([&](int32_t k) { return GroupSectionName(layerId, k); });
}

void TGIS_Ini::ClearSubSections()
{
  ClearExtraSections([&](int32_t k) { return SubLayerSectionName(layerId, subLayerId, k); });
}

// Values ------------------------------------------------------------------------------------------

QString TGIS_Ini::ReadRawValue(const QString &key) const
{
  if (FSection.isEmpty())
    return kNil;
  return FIniObj->ReadString(FSection, key, kNil);
}

void TGIS_Ini::WriteRawValue(const QString &key, const QString &value, const QString &defaultValue)
{
  if (FSection.isEmpty())
    return;
  // A value equal to its default is removed from the section, not merely skipped, so an older
  // differing value cannot survive. With default 5, writing 7 stores the key and writing 5 deletes
  // it. FWriteFull stores both.
  if (FWriteFull || value != defaultValue)
    FIniObj->WriteString(FSection, key, FormatParamString(value));
  else
    FIniObj->DeleteKey(FSection, key);
  FMustSave = true;
}

QString TGIS_Ini::ReadString(const QString &key, const QString &defaultValue) const
{
  return ParseParamString(ReadRawValue(key), defaultValue);
}

void TGIS_Ini::WriteString(const QString &key, const QString &value, const QString &defaultValue)
{
  WriteRawValue(key, value, defaultValue);
}

// Each typed value goes through its codec: the read parses the stored text, the write compares
// the formatted value with the formatted default.
template <typename T, typename Parse>
T TGIS_Ini::ReadWith(Parse parse, const QString &key, T defaultValue) const
{
  return T(parse(ReadRawValue(key), defaultValue));
}

// The comparison is made on text, so two values that format alike count as equal, and the key is
// left out even if they differ in memory.
template <typename T, typename Format>
void TGIS_Ini::WriteWith(Format format, const QString &key, T value, T defaultValue)
{
  WriteRawValue(key, format(value), format(defaultValue));
}

// As in the typed pairs below, the Parse and Format functions are two halves of one codec and have
// to be changed together, or stored values would no longer read back.
TGIS_LabelAlignment TGIS_Ini::ReadAlignment(const QString &key, TGIS_LabelAlignment defaultValue) const
{
  return ReadWith(ParseParamAlignment, key, defaultValue);
}

void TGIS_Ini::WriteAlignment(const QString &key, TGIS_LabelAlignment value, TGIS_LabelAlignment defaultValue)
{
  WriteWith(FormatParamAlignment, key, value, defaultValue);
}

bool TGIS_Ini::ReadBoolean(const QString &key, bool defaultValue) const
{
  return ReadWith(ParseParamBoolean, key, defaultValue);
}

void TGIS_Ini::WriteBoolean(const QString &key, bool value, bool defaultValue)
{
  WriteWith(FormatParamBoolean, key, value, defaultValue);
}

TColor TGIS_Ini::ReadColor(const QString &key, TColor defaultValue) const
{
  return ReadWith(ParseParamColor, key, defaultValue);
}

void TGIS_Ini::WriteColor(const QString &key, TColor value, TColor defaultValue)
{
  WriteWith(FormatParamColor, key, value, defaultValue);
}

TGIS_LayerDormantMode TGIS_Ini::ReadDormant(const QString &key, TGIS_LayerDormantMode defaultValue) const
{
  return ReadWith(ParseParamDormant, key, defaultValue);
}

void TGIS_Ini::WriteDormant(const QString &key, TGIS_LayerDormantMode value, TGIS_LayerDormantMode defaultValue)
{
  WriteWith(FormatParamDormant, key, value, defaultValue);
}

TFontStyles TGIS_Ini::ReadFontStyle(const QString &key, TFontStyles defaultValue) const
{
  return ReadWith(ParseParamFontStyle, key, defaultValue);
}

void TGIS_Ini::WriteFontStyle(const QString &key, TFontStyles value, TFontStyles defaultValue)
{
  WriteWith(FormatParamFontStyle, key, value, defaultValue);
}

// The type is the same as for ReadInteger but the codec is another one, so a charset should be
// read and written through this pair.
int32_t TGIS_Ini::ReadFontCharset(const QString &key, int32_t defaultValue) const
{
  return ReadWith(ParseParamFontCharset, key, defaultValue);
}

void TGIS_Ini::WriteFontCharset(const QString &key, int32_t value, int32_t defaultValue)
{
  WriteWith(FormatParamFontCharset, key, value, defaultValue);
}

int32_t TGIS_Ini::ReadInteger(const QString &key, int32_t defaultValue) const
{
  return ReadWith(ParseParamInteger, key, defaultValue);
}

void TGIS_Ini::WriteInteger(const QString &key, int32_t value, int32_t defaultValue)
{
  WriteWith(FormatParamInteger, key, value, defaultValue);
}

TGIS_LabelPositions TGIS_Ini::ReadPosition(const QString &key, TGIS_LabelPositions defaultValue) const
{
  return ReadWith(ParseParamPosition, key, defaultValue);
}

void TGIS_Ini::WritePosition(const QString &key, TGIS_LabelPositions value, TGIS_LabelPositions defaultValue)
{
  WriteWith(FormatParamPosition, key, value, defaultValue);
}

TBrushStyle TGIS_Ini::ReadPattern(const QString &key, TBrushStyle defaultValue) const
{
  return ReadWith(ParseParamPattern, key, defaultValue);
}

void TGIS_Ini::WritePattern(const QString &key, TBrushStyle value, TBrushStyle defaultValue)
{
  WriteWith(FormatParamPattern, key, value, defaultValue);
}

TPenStyle TGIS_Ini::ReadPen(const QString &key, TPenStyle defaultValue) const
{
  return ReadWith(ParseParamPen, key, defaultValue);
}

void TGIS_Ini::WritePen(const QString &key, TPenStyle value, TPenStyle defaultValue)
{
  WriteWith(FormatParamPen, key, value, defaultValue);
}

TGIS_ChartStyle TGIS_Ini::ReadChart(const QString &key, TGIS_ChartStyle defaultValue) const
{
  return ReadWith(ParseParamChart, key, defaultValue);
}

void TGIS_Ini::WriteChart(const QString &key, TGIS_ChartStyle value, TGIS_ChartStyle defaultValue)
{
  WriteWith(FormatParamChart, key, value, defaultValue);
}

TGIS_MarkerStyle TGIS_Ini::ReadMarker(const QString &key, TGIS_MarkerStyle defaultValue) const
{
  return ReadWith(ParseParamMarker, key, defaultValue);
}

void TGIS_Ini::WriteMarker(const QString &key, TGIS_MarkerStyle value, TGIS_MarkerStyle defaultValue)
{
  WriteWith(FormatParamMarker, key, value, defaultValue);
}

double TGIS_Ini::ReadFloat(const QString &key, double defaultValue) const
{
  // The codec gets the raw text, so a missing key arrives as the absent marker together with the
  // caller's default.
  return ReadWith(ParseParamFloat, key, defaultValue);
}

void TGIS_Ini::WriteFloat(const QString &key, double value, double defaultValue)
{
  WriteWith(FormatParamFloat, key, value, defaultValue);
}

TGIS_3DGroundType TGIS_Ini::ReadGround(const QString &key, TGIS_3DGroundType defaultValue) const
{
  return ReadWith(ParseParamGround, key, defaultValue);
}

void TGIS_Ini::WriteGround(const QString &key, TGIS_3DGroundType value, TGIS_3DGroundType defaultValue)
{
  WriteWith(FormatParamGround, key, value, defaultValue);
}

TGIS_3DBasementType TGIS_Ini::ReadBasement(const QString &key, TGIS_3DBasementType defaultValue) const
{
  return ReadWith(ParseParamBasement, key, defaultValue);
}

void TGIS_Ini::WriteBasement(const QString &key, TGIS_3DBasementType value, TGIS_3DBasementType defaultValue)
{
  WriteWith(FormatParamBasement, key, value, defaultValue);
}

TGIS_3DLayerType TGIS_Ini::Read3DLayerType(const QString &key, TGIS_3DLayerType defaultValue) const
{
  return ReadWith(ParseParam3DLayerType, key, defaultValue);
}

void TGIS_Ini::Write3DLayerType(const QString &key, TGIS_3DLayerType value, TGIS_3DLayerType defaultValue)
{
  WriteWith(FormatParam3DLayerType, key, value, defaultValue);
}

std::unique_ptr<TGIS_Bitmap> TGIS_Ini::ReadBitmap(const QString &key, const TGIS_Bitmap *defaultValue) const
{
  // The path is resolved before parsing; the absent marker passes through GetAbsolutePath
  // unchanged, so it is not taken for a file name.
  return ParseParamBitmap(GetAbsolutePath(ReadRawValue(key)), defaultValue);
}

void TGIS_Ini::WriteBitmap(const QString &key, const TGIS_Bitmap *value, const TGIS_Bitmap *defaultValue)
{
  // The path of the bitmap is stored, not its pixels, and a null bitmap gives an empty text. Two
  // bitmaps with the same path therefore count as equal when compared with the default.
  const auto stored = [this](const TGIS_Bitmap *bitmap) {
    return bitmap == nullptr ? QString() : GetRelativePath(bitmap->Path());
  };
  WriteRawValue(key, stored(value), stored(defaultValue));
}

void TGIS_Ini::ReadZone(const QString &key, TStringList &list) const
{
  // Without a first item the caller's list stays as it came in, so defaults put there beforehand
  // survive. Once the first item exists, the list is replaced.
  if (ReadRawValue(key + QLatin1Char('1')) == kNil)
    return;
  list.Clear();
  // Items are read as WriteZone wrote them, escaped, so that every text comes back unchanged.
  for (int32_t i = 1; i <= kMaxNumber; ++i) {
    const QString raw = ReadRawValue(key + QString::number(i));
    // The first missing number ends the list: with items 1, 2 and 4 stored, two are read.
    if (raw == kNil)
      break;
    list.Add(ParseParamString(raw, QString()));
  }
}

void TGIS_Ini::WriteZone(const QString &key, const TStringList &list, const TStringList & /*defaultList*/)
{
  if (FSection.isEmpty())
    return;
  // Old items are deleted before the new ones are written. If three were stored and the new list
  // has one, items 2 and 3 would otherwise still be read back.
  TStringList lines;
  FIniObj->ReadSection(FSection, lines);
  const QString prefix = UpperCase(key);
  for (const QString &line : lines) {
    // When a line has no equals sign, indexOf gives -1 and left then returns the whole line as the
    // name.
    const QString name = line.left(line.indexOf(QLatin1Char('=')));
    const QString upper = UpperCase(name);
    // Only the key followed by a digit from 1 to 9 matches, so a longer key that merely begins
    // with the same letters is kept.
    if (upper.size() > prefix.size() && upper.startsWith(prefix) && upper[prefix.size()] >= QLatin1Char('1') &&
        upper[prefix.size()] <= QLatin1Char('9')) {
      FIniObj->DeleteKey(FSection, name);
      FMustSave = true;
    }
  }
  // Stops at the first empty item, and later items are not written. Items that get here differ
  // from the empty default, so each is stored, numbered from 1.
  for (qsizetype i = 0; i < list.Count() && !list[i].isEmpty(); ++i)
    WriteRawValue(key + QString::number(i + 1), list[i], QString());
}

// Paths -------------------------------------------------------------------------------------------

QString TGIS_Ini::GetAbsolutePath(const QString &path) const
{
  if (path == kNil)
    return path;
  try {
    const QString absolute = GisAbsolutePath(GisExtractFilePath(iniPath), path);
    // The part from the question mark on is left out of the existence check only. For img.png?a=1
    // the file img.png is looked for, and the absolute path is returned with ?a=1 still on it.
    const qsizetype query = absolute.indexOf(QLatin1Char('?'));
    const QString target = query < 0 ? absolute : absolute.left(query);
    if (GisFileExists(target) || GisDirectoryExistsSafe(target))
      return absolute;
  } catch (...) {
  }
  // Reached when nothing exists at the resolved place or resolving threw; the caller gets the text
  // as it was stored.
  return path;
}

QString TGIS_Ini::GetRelativePath(const QString &path) const
{
  // Relative to the folder of the ini file, the same base that GetAbsolutePath uses, so a stored
  // path still resolves after the folder is moved with its contents.
  return FUseRelativePath ? GisRelativePath(GisExtractFilePath(iniPath), path) : path;
}
