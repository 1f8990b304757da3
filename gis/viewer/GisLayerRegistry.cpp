/*
 * Keeps one process-wide, sorted list of layer kinds and picks from it the kind that makes a layer
 * for a path. Registration adds to the list and sorts it again. A look-up walks it in that order,
 * has each matching kind create a trial layer, and asks that layer through PreRecognize; the first
 * to accept becomes the result. A shared cache remembers list indexes by extension, so
 * registration has to be finished before look-ups begin.
 */
#include "gis/viewer/GisLayerRegistry.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>

#include <algorithm>

namespace {

struct TLayerRegistryState
{
  std::vector<std::unique_ptr<TGIS_RegistredLayer>> list;
  // Upper-cased extension -> index of the entry whose kind last accepted a path with it.
  QHash<QString, qsizetype> extensionCache;
  bool builtinRegistered = false;
};

// The state is built on first use, so it exists even when a registration runs during static
// initialization.
TLayerRegistryState &layerRegistryState()
{
  static TLayerRegistryState state;
  return state;
}

// Lower priority first, then common kinds, then the extension text. With the default priorities a
// common kind (100) comes before one that is not common (110).
bool registeredBefore(const std::unique_ptr<TGIS_RegistredLayer> &a, const std::unique_ptr<TGIS_RegistredLayer> &b)
{
  if (a->Priority != b->Priority)
    return a->Priority < b->Priority;
  if (a->Common != b->Common)
    return a->Common;
  return CompareText(a->Extensions, b->Extensions) < 0;
}

const QString DriverOfWebFallback = QStringLiteral("DK-RUVUZ");
const QString RasterTableExtension = QStringLiteral(".tab");

// The layer the kind makes when it takes the path, else nil; _replacement is what a declining
// kind names instead.
std::unique_ptr<TGIS_LayerAbstract> probeKind(const TGIS_RegistredLayer &entry, const QString &filePart,
                                              QString &replacement)
{
  // Cleared for each kind, so a name left by an earlier one is not taken for this one's answer.
  replacement.clear();
  std::unique_ptr<TGIS_LayerAbstract> layer = entry.LayerClass.Create();
  if (layer && layer->PreRecognize(filePart, replacement))
    return layer;
  return nullptr;
}

// The first kind, from the first entry that matches the image's extension on, that takes the
// image a raster table named.
std::unique_ptr<TGIS_LayerAbstract> probeRasterTableImage(const QString &tablePath, const QString &imagePath)
{
  const auto &list = layerRegistryState().list;
  const QString extension = GisExtractFileExt(imagePath);
  const QString fileName = extension.isEmpty() ? GisExtractFileName(imagePath) : QString();
  QString unused;
  for (const auto &entry : list) {
    if (!entry->MatchesExtension(extension, fileName))
      continue;
    // A further replacement named by the image's kind is ignored, so the redirection goes one
    // level deep.
    std::unique_ptr<TGIS_LayerAbstract> layer = probeKind(*entry, imagePath, unused);
    if (!layer)
      continue;
    // The hook may be empty, and calling an empty std::function throws.
    if (entry->LayerClass.SetRasterTablePath)
      entry->LayerClass.SetRasterTablePath(layer.get(), tablePath);
    return layer;
  }
  return nullptr;
}

} // namespace

bool TGIS_RegistredLayer::MatchesExtension(const QString &_extension, const QString &_fileName) const
{
  // The file name counts only when there is no extension. With ".tif;.tab" the extension ".TAB"
  // matches, as case is ignored; empty items, as in ".tif;;.tab", match nothing.
  const QString &wanted = _extension.isEmpty() ? _fileName : _extension;
  const QStringList items = Extensions.split(QLatin1Char(';'));
  for (const QString &item : items) {
    if (item == QLatin1String(".*"))
      return true;
    if (!item.isEmpty() && !wanted.isEmpty() && SameText(item, wanted))
      return true;
  }
  return false;
}

void RegisterLayerClass(const QString &_driverName, const QString &_driverInfo,
                        const TGIS_RegisteredLayerAbstract &_layerClass, const QString &_extensions,
                        TGIS_RegisteredLayerType _layerType, TGIS_RegisteredFormatType _formatType,
                        TGIS_RegisteredOperations _operations, bool _common)
{
  RegisterLayerClassEx(_driverName, _driverInfo, _layerClass, _extensions, _layerType, _formatType, _operations,
                       _common ? 100 : 110, _common);
}

void RegisterLayerClassEx(const QString &_driverName, const QString &_driverInfo,
                          const TGIS_RegisteredLayerAbstract &_layerClass, const QString &_extensions,
                          TGIS_RegisteredLayerType _layerType, TGIS_RegisteredFormatType _formatType,
                          TGIS_RegisteredOperations _operations, int32_t _priority, bool _common)
{
  auto entry = std::make_unique<TGIS_RegistredLayer>();
  entry->LayerClass = _layerClass;
  entry->Extensions = _extensions;
  entry->LayerType = _layerType;
  entry->FormatType = _formatType;
  entry->Operations = _operations;
  entry->DriverName = _driverName;
  entry->DriverInfo = _driverInfo;
  entry->Priority = _priority;
  entry->Common = _common;
  auto &list = layerRegistryState().list;
  // The stable sort below keeps kinds that compare equal in registration order, so the earlier one
  // is asked first.
  list.push_back(std::move(entry));
  // Registration happens before any look-up, so the cached indexes are not yet in use.
  std::stable_sort(list.begin(), list.end(), registeredBefore);
}

std::unique_ptr<TGIS_LayerAbstract> CreateLayerForPath(const QString &_name, const QString &_path)
{
  TLayerRegistryState &state = layerRegistryState();
  const auto &list = state.list;

  QString filePart = _path;
  QString driver;
  // "a.shp?X" splits into file part "a.shp" and driver "X". "a.shp?" has an empty driver and is
  // looked up as plain "a.shp".
  const qsizetype query = _path.indexOf(QLatin1Char('?'));
  if (query >= 0 && !GisIsNonFilePath(_path)) {
    filePart = _path.left(query);
    driver = _path.mid(query + 1);
  }
  // Taken from the part before "?", and kept when the driver is refused: "a.shp?X" is then still
  // matched by ".shp", while the kinds are handed the whole text.
  QString extension = GisExtractFileExt(filePart);
  const QString fileName = extension.isEmpty() ? GisExtractFileName(filePart) : QString();
  QString replacement;

  if (!driver.isEmpty()) {
    for (const auto &entry : list) {
      if (!SameText(entry->DriverName, driver))
        continue;
      if (std::unique_ptr<TGIS_LayerAbstract> layer = probeKind(*entry, filePart, replacement)) {
        // The stored path keeps its "?" suffix here, and this route neither reads nor fills the
        // extension cache.
        layer->SetPath(GisAbsolutePath(QString(), _path));
        layer->SetName(_name);
        return layer;
      }
    }
    // No kind of that driver takes it: the suffix stays part of the path.
    filePart = _path;
  }

  std::unique_ptr<TGIS_LayerAbstract> found;
  // Paths without an extension all share the empty key.
  const QString cacheKey = UpperCase(extension);
  // The cached kind is only a first guess and still has to accept the path. When it declines, the
  // full walk below follows, which may ask it again.
  const auto cached = state.extensionCache.constFind(cacheKey);
  if (cached != state.extensionCache.constEnd() && *cached < qsizetype(list.size()))
    found = probeKind(*list[size_t(*cached)], filePart, replacement);

  for (size_t i = 0; !found && i < list.size(); ++i) {
    const TGIS_RegistredLayer &entry = *list[i];
    if (!entry.MatchesExtension(extension, fileName))
      continue;
    found = probeKind(entry, filePart, replacement);
    if (found) {
      // An existing entry is left as it is, even when its kind has just declined this path.
      if (!state.extensionCache.contains(cacheKey))
        state.extensionCache.insert(cacheKey, qsizetype(i));
      break;
    }
    // A ".tab" kind that declines but names an image sends the search on to that image. If no kind
    // takes the image the answer is nil, without trying the remaining kinds.
    if (SameText(extension, RasterTableExtension) && !replacement.isEmpty()) {
      const QString tablePath = filePart;
      filePart = replacement;
      found = probeRasterTableImage(GisAbsolutePath(QString(), tablePath), filePart);
      if (!found)
        return nullptr;
      break;
    }
  }

  if (!found && (_path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                 _path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))) {
    // The web kind is taken whether or not it recognizes the address; making it contacts no host.
    for (const auto &entry : list) {
      if (SameText(entry->DriverName, DriverOfWebFallback)) {
        found = entry->LayerClass.Create();
        break;
      }
    }
  }

  if (found) {
    // For a raster table this is the image's path; the table's own path went in through
    // SetRasterTablePath.
    found->SetPath(GisAbsolutePath(QString(), filePart));
    found->SetName(_name);
  }
  return found;
}

const std::vector<std::unique_ptr<TGIS_RegistredLayer>> &GisRegisteredLayers()
{
  return layerRegistryState().list;
}

void UnregisterAllLayerClasses()
{
  TLayerRegistryState &state = layerRegistryState();
  state.list.clear();
  // The cached values are indexes into the list, so they have to go together with it.
  state.extensionCache.clear();
  state.builtinRegistered = false;
}

void RegisterBuiltinLayerKinds()
{
  TLayerRegistryState &state = layerRegistryState();
  if (state.builtinRegistered)
    return;
  // Set before the registrations run, so a nested call returns at once.
  state.builtinRegistered = true;
  RegisterBuiltinLayerKindsList();
}
