// Typed settings parameters of every node kind, and the properties-store settings of maps and views.

#include "app/voxBasicFunctions.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "project/voxJSONHelper.h"
#include "project/voxProjectFile.h"
#include "project/voxProjectFileTable.h"
#include "project/voxProjectNodes.h"
#include "project/voxSettingsParameterText.h"

namespace {

// --- The stored forms of the properties store: texts between double quotes, except the EPSG code.

const QString kStoreSectionSuffix = QStringLiteral(": TcxPropertiesStoreComponent");

// Strips one outer pair of quotes, and only when both are there: `"0;0;0;0"` gives 0;0;0;0, while
// a text without quotes or with just one comes back as it is.
QString Unquoted(const QString &text)
{
  // A text that is a single quote character both starts and ends with one. The length test keeps
  // it whole; without it the result would be empty.
  if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
    return text.mid(1, text.size() - 2);
  return text;
}

// Inner quotes are not escaped. Unquoted takes off just the outer pair, so a"b becomes "a"b" and
// then a"b again.
QString Quoted(const QString &text)
{
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// Has no general definition, so a store key of a new value type needs its own specialization here
// and a StoreFormat overload that writes what this one reads.
template <typename T>
T StoreValue(const QString &stored);

// The comparison is exact, case included: True with or without quotes is true, and any other text,
// such as true, 1 or an empty one, is false.
template <>
bool StoreValue<bool>(const QString &stored)
{
  return Unquoted(stored) == QLatin1String("True");
}

template <>
QString StoreValue<QString>(const QString &stored)
{
  return Unquoted(stored);
}

// A text that is not an integer reads as 0. That is also the value of a missing EPSG key, so
// callers cannot tell the two apart.
template <>
int StoreValue<int>(const QString &stored)
{
  return StrToIntDef(stored, 0);
}

template <>
TMapCoordinateDisplayType StoreValue<TMapCoordinateDisplayType>(const QString &stored)
{
  // The result of ParameterFromText is not looked at, so the variable starts as mcdtNative to hold
  // a defined value when the text names no display type.
  TMapCoordinateDisplayType value = mcdtNative;
  ParameterFromText(Unquoted(stored), value);
  return value;
}

// The StoreFormat overloads are picked by the type of the setter's AValue. Each has to stay the
// inverse of the StoreValue of the same type, since a setter compares its new value with what the
// getter reads back.
QString StoreFormat(bool value)
{
  return Quoted(ParameterToText(value));
}

QString StoreFormat(const QString &value)
{
  return Quoted(value);
}

// Written without quotes because StoreValue<int> does not remove any: 4326 is stored as 4326, and
// the missing-value text of the EPSG key is a bare 0 for the same reason.
QString StoreFormat(int value)
{
  return IntToStr(value);
}

QString StoreFormat(TMapCoordinateDisplayType value)
{
  return Quoted(ParameterToText(value));
}

} // namespace

// --- Typed parameters

template <typename T>
bool TvoxProjectFile::GetParameter(const TvoxNodeOwner &AOwner, const QString &ASection, const QString &AParameterName,
                                   T &AParemeterValue, const T &ADefaultParemeterValue, bool ACheckType, bool ARecreate)
{
  // The look-up follows the caller's flags. The node found is turned into text first and then
  // parsed as T, so one path serves every value type that has a ParameterFromText.
  const TJSONValue *parameter =
      NodeValue(SettingsSectionParameterPath(AOwner, ASection, AParameterName), ACheckType, ARecreate);
  // Parsing works on a local that starts as the default. A text that fails to parse therefore
  // cannot leave a partly set value in AParemeterValue.
  T read = ADefaultParemeterValue;
  if (parameter && ParameterFromText(TextOfNode(TvoxTextForm::String, parameter), read)) {
    AParemeterValue = read;
    return true;
  }
  // A missing parameter and one whose text does not parse end the same way: the caller gets the
  // default and False.
  AParemeterValue = ADefaultParemeterValue;
  return false;
}

// Writes only when the stored value differs, and returns the parameter's node in both cases. The
// comparison is between typed values, so a stored text that parses to an equal value counts as
// unchanged and keeps its spelling. An empty parameter name or an unreachable section raises an
// exception.
template <typename T>
TJSONValue *TvoxProjectFile::SetParameter(bool &AModified, const TvoxNodeOwner &AOwner, const QString &ASection,
                                          const QString &AParameterName, const T &AValue)
{
  // Reset first, so the flag speaks for this call alone and is still False when one of the
  // exceptions below leaves the method.
  AModified = false;
  T current = AValue;
  // Both halves of the test are needed. GetParameter gets AValue as its default, so for a missing
  // parameter current equals AValue although nothing is stored; only its False result then leads
  // on to the write.
  if (GetParameter(AOwner, ASection, AParameterName, current, AValue, false, false) && current == AValue)
    return NodeValue(SettingsSectionParameterPath(AOwner, ASection, AParameterName), false, false);
  if (AParameterName.isEmpty())
    throw Exception(QStringLiteral("Missing attribute name!"));
  const TvoxNodePath sectionPath = SettingsSectionPath(AOwner, ASection);
  // CanBeMade is asked before the look-up because that runs with both flags set and may create or
  // repair nodes on the way. If it refuses, no such look-up takes place and the exception below
  // follows.
  TJSONValue *section = CanBeMade(sectionPath.Steps) ? NodeValue(sectionPath, true, true) : nullptr;
  if (!section || !section->IsObject())
    throw Exception(QStringLiteral("Settings node not exists!"));
  TJSONObject *parameters = section->AsObject();
  // An existing pair is taken out before the new one is added, so the name does not occur twice.
  // The parameter moves to the end of its section by this: with A, B and C stored, setting B
  // leaves A, C, B.
  const int index = IndexOfJSONPair(parameters, AParameterName);
  if (index >= 0)
    parameters->RemovePair(index);
  // The value is stored as a JSON string whatever T is, bool and int included, and GetParameter
  // parses it back from that text. The section object takes ownership of the new node, so the
  // returned pointer is only good as long as the pair stays in it.
  TJSONValue *stored = parameters->AddPair(AParameterName, std::make_unique<TJSONString>(ParameterToText(AValue)));
  AModified = true;
  return stored;
}

// Reads the parameter as text and converts it here, as TColor is not among the types the typed
// getters are instantiated for. The default is used only when GetParameter finds no text; whatever
// text it finds goes to StringToColor. Only the root's settings are covered.
bool TvoxProjectFile::GetSettingsSectionParameterColor(const QString &ASection, const QString &AParameterName,
                                                       TColor &AParemeterValue, const TColor &ADefaultParemeterValue,
                                                       bool ACheckType, bool ARecreate)
{
  QString text;
  if (!GetParameter(RootOwner(), ASection, AParameterName, text, QString(), ACheckType, ARecreate)) {
    AParemeterValue = ADefaultParemeterValue;
    return false;
  }
  AParemeterValue = StringToColor(text);
  return true;
}

// The typed getter and setter of one node kind: wrappers that name the node's owner.
#define VOX_TYPED_PARAMETERS(Node, PARAMS, ...)                                                                        \
  template <typename T>                                                                                                \
  bool TvoxProjectFile::Get##Node##SettingsSectionParameter(                                                          \
      VOX_PARAMS_THEN PARAMS const QString &ASection, const QString &AParameterName, T &AParemeterValue,             \
      const T &ADefaultParemeterValue, bool ACheckType, bool ARecreate)                                                \
  {                                                                                                                    \
    return GetParameter(__VA_ARGS__, ASection, AParameterName, AParemeterValue, ADefaultParemeterValue, ACheckType,    \
                        ARecreate);                                                                                    \
  }                                                                                                                    \
  template <typename T>                                                                                                \
  TJSONValue *TvoxProjectFile::Set##Node##SettingsSectionParameter(                                                   \
      bool &AModified, VOX_PARAMS_THEN PARAMS const QString &ASection, const QString &AParameterName,                \
      const T &AValue)                                                                                                 \
  {                                                                                                                    \
    return SetParameter(AModified, __VA_ARGS__, ASection, AParameterName, AValue);                                     \
  }

// The empty node name and empty list produce GetSettingsSectionParameter and its setter for the
// root; the Map line produces GetMapSettingsSectionParameter with AMapName in front of ASection.
// The owner expressions use parameter names that come from the lists in voxProjectFileTable.h, so
// renaming one there means renaming it here.
VOX_TYPED_PARAMETERS(, (), RootOwner())
VOX_TYPED_PARAMETERS(Map, (VOX_M), MapOwner(AMapName))
VOX_TYPED_PARAMETERS(MapView, (VOX_MV), MapViewOwner(AMapName, AViewName))
VOX_TYPED_PARAMETERS(Chapter, (VOX_C), ChapterOwner(AParentChapterNames, AChapterName))
VOX_TYPED_PARAMETERS(MapLayer, (VOX_ML), MapLayerOwner(AMapName, AParentLayerNames, ALayerName))
VOX_TYPED_PARAMETERS(MapViewLayer, (VOX_VL), MapViewLayerOwner(AMapName, AViewName, AParentLayerNames, ALayerName))

// Every node kind gets every value type: the conversions exist for all of them.
#define VOX_INSTANTIATE_NODE(Node, PARAMS, T)                                                                          \
  template bool TvoxProjectFile::Get##Node##SettingsSectionParameter<T>(                                              \
      VOX_PARAMS_THEN PARAMS const QString &, const QString &, T &, const T &, bool, bool);                          \
  template TJSONValue *TvoxProjectFile::Set##Node##SettingsSectionParameter<T>(                                       \
      bool &, VOX_PARAMS_THEN PARAMS const QString &, const QString &, const T &);

#define VOX_INSTANTIATE(T)                                                                                             \
  VOX_INSTANTIATE_NODE(, (), T)                                                                                        \
  VOX_INSTANTIATE_NODE(Map, (const QString &), T)                                                                      \
  VOX_INSTANTIATE_NODE(MapView, (const QString &, const QString &), T)                                                 \
  VOX_INSTANTIATE_NODE(Chapter, (const TDynamicStringArray &, const QString &), T)                                     \
  VOX_INSTANTIATE_NODE(MapLayer, (const QString &, const TDynamicStringArray &, const QString &), T)                   \
  VOX_INSTANTIATE_NODE(MapViewLayer, (const QString &, const QString &, const TDynamicStringArray &, const QString &), \
                       T)

VOX_INSTANTIATE(QString)
VOX_INSTANTIATE(bool)
VOX_INSTANTIATE(int)
VOX_INSTANTIATE(TGIS_ViewerMode)
VOX_INSTANTIATE(TMapCoordinateDisplayType)
VOX_INSTANTIATE(TDesignStyle)

// --- Properties store

QString TvoxProjectFile::StoreText(const TvoxNodeOwner &AOwner, const QString &ASection, const QString &AKey,
                                   const QString &AMissing, bool ACheckType, bool ARecreate)
{
  // The store is a whole ini text kept in one node, and its keys sit in a section named after the
  // editor. The editor name is asked for with both flags set, whatever the caller passes;
  // ACheckType and ARecreate govern only the look-up of the ini text.
  const QString editor = GetEditorNameString(true, true);
  TMemIniFile ini;
  SetMemIniFileText(ini, NodeString(SettingsIniSectionPath(AOwner, ASection), ACheckType, ARecreate));
  // AMissing is returned like a stored text and goes through StoreValue next, so it must have the
  // stored form, quotes included where the type uses them.
  return ini.ReadString(editor + kStoreSectionSuffix, AKey, AMissing);
}

// Changes one key by reading the whole ini text, setting the key and writing the whole text back,
// which carries the other keys along. The generated setters call it only after their getter
// returned a different value. Setting False for a legend key that is missing thus writes nothing,
// because the missing key already reads as False.
void TvoxProjectFile::SetStoreText(bool &AModified, const TvoxNodeOwner &AOwner, const QString &ASection,
                                   const QString &ADefault, const QString &AKey, const QString &AText)
{
  const QString editor = GetEditorNameString(true, true);
  const TvoxNodePath path = SettingsIniSectionPath(AOwner, ASection);
  QString text = NodeString(path, true, true);
  // ADefault is a complete ini text that seeds an empty store, not a default for the one key.
  if (text.isEmpty())
    text = ADefault;
  TMemIniFile ini;
  SetMemIniFileText(ini, text);
  // The section name must be built exactly as in StoreText, or the getter would not find the key.
  // AText has to be in its stored form already.
  ini.WriteString(editor + kStoreSectionSuffix, AKey, AText);
  bool written = false;
  SetNode(written, path, GetMemIniFileText(ini));
  // Set without regard to what SetNode reports, since the caller has already found the value to
  // differ. The generated setters clear the flag before they compare.
  AModified = true;
}

// One key of the store for maps and for views: its getters read the key (or the missing-value
// text), its setters write a changed value.
#define VOX_STORE_KEY(Name, Type, ArgType, Section, Key, Missing)                                                      \
  Type TvoxProjectFile::GetMap##Name(const QString &AMapName, bool ACheckType, bool ARecreate)                         \
  {                                                                                                                    \
    return StoreValue<Type>(                                                                                           \
        StoreText(MapOwner(AMapName), QStringLiteral(Section), QStringLiteral(Key), Missing, ACheckType, ARecreate));  \
  }                                                                                                                    \
  void TvoxProjectFile::SetMap##Name(bool &AModified, const QString &AMapName, const QString &ADefault,                \
                                     ArgType AValue)                                                                   \
  {                                                                                                                    \
    AModified = false;                                                                                                 \
    if (AValue != GetMap##Name(AMapName, false, false))                                                                \
      SetStoreText(AModified, MapOwner(AMapName), QStringLiteral(Section), ADefault, QStringLiteral(Key),              \
                   StoreFormat(AValue));                                                                               \
  }                                                                                                                    \
  Type TvoxProjectFile::GetMapView##Name(const QString &AMapName, const QString &AViewName, bool ACheckType,           \
                                         bool ARecreate)                                                               \
  {                                                                                                                    \
    return StoreValue<Type>(StoreText(MapViewOwner(AMapName, AViewName), QStringLiteral(Section), QStringLiteral(Key), \
                                      Missing, ACheckType, ARecreate));                                                \
  }                                                                                                                    \
  void TvoxProjectFile::SetMapView##Name(bool &AModified, const QString &AMapName, const QString &AViewName,           \
                                         const QString &ADefault, ArgType AValue)                                      \
  {                                                                                                                    \
    AModified = false;                                                                                                 \
    if (AValue != GetMapView##Name(AMapName, AViewName, false, false))                                                 \
      SetStoreText(AModified, MapViewOwner(AMapName, AViewName), QStringLiteral(Section), ADefault,                    \
                   QStringLiteral(Key), StoreFormat(AValue));                                                          \
  }

// The missing-value texts are in their stored form.
VOX_STORE_KEY(SettingsClientMapClientShowLegend, bool, bool, "Client", "MapShowLegend", Quoted(QStringLiteral("False")))
VOX_STORE_KEY(SettingsClientMapClientShowNorthArrow, bool, bool, "Client", "MapShowNorthArrow",
              Quoted(QStringLiteral("False")))
VOX_STORE_KEY(SettingsClientMapClientShowScale, bool, bool, "Client", "MapShowScale", Quoted(QStringLiteral("False")))
VOX_STORE_KEY(SettingsClientMapClientStartupVisibleExtent, QString, const QString &, "Client",
              "MapClientStartupVisibleExtent", Quoted(QStringLiteral("0;0;0;0")))
VOX_STORE_KEY(SettingsClientMapCoordinateSystemWKT, QString, const QString &, "Client", "MapCoordinateSystemWKT",
              Quoted(QString()))
VOX_STORE_KEY(SettingsClientMapCoordinateSystemEPSG, int, int, "Client", "MapCoordinateSystemEPSG",
              QStringLiteral("0"))
VOX_STORE_KEY(SettingsClientMapClientCoordinateDisplayType, TMapCoordinateDisplayType, TMapCoordinateDisplayType,
              "Client", "MapClientCoordinateDisplayType", Quoted(ParameterToText(mcdtNative)))
VOX_STORE_KEY(SettingsEditorMapEditorCoordinateDisplayType, TMapCoordinateDisplayType, TMapCoordinateDisplayType,
              "Editor", "MapEditorCoordinateDisplayType", Quoted(ParameterToText(mcdtNative)))
VOX_STORE_KEY(SettingsEditorMapLastEditorVisibleExtent, QString, const QString &, "Editor",
              "MapLastEditorVisibleExtent", Quoted(QStringLiteral("0;0;0;0")))
