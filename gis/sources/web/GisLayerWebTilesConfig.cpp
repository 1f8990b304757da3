// Reading the web connector of a web-tile layer: keys, levels of detail, file information.

#include "gis/sources/web/GisLayerWebTiles.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsUrl.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// The default tile area reaches this far on either side of zero on both axes, so it is a square
// centred on the origin.
constexpr double WorldMercatorHalf = 20037508.342789244;
constexpr int32_t MaxWebTileSide = 4096;

// The exception carries the pair as the connector would write it, for example TileWidth=5000.
// Being noreturn, it can end a function that must return a value, as WebTileChoice does.
[[noreturn]] void WebTileBadParam(const QString &_key, const QString &_value)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), _key + QLatin1Char('=') + _value, 0);
}

// A key that is absent and one holding only blanks are the same here: both give the default. The
// readers below inherit this, so an empty value is never a bad number.
QString WebTileText(const TStringList &_entries, const QString &_key, const QString &_default = QString())
{
  const QString value = Trim(_entries.Values(_key));
  return value.isEmpty() ? _default : value;
}

int32_t WebTileInteger(const TStringList &_entries, const QString &_key, int32_t _default)
{
  const QString text = WebTileText(_entries, _key);
  if (text.isEmpty())
    return _default;
  int32_t value = 0;
  if (!TryStrToInt(text, value))
    WebTileBadParam(_key, text);
  return value;
}

// The decimal separator is passed as a point, so a connector reads alike under any regional
// settings. Infinities and NaN are refused because the values go straight into extents and
// resolutions, where they would spoil all later arithmetic.
double WebTileFloat(const TStringList &_entries, const QString &_key, double _default)
{
  const QString text = WebTileText(_entries, _key);
  if (text.isEmpty())
    return _default;
  double value = 0;
  if (!TryStrToFloat(text, value, QLatin1Char('.')) || !std::isfinite(value))
    WebTileBadParam(_key, text);
  return value;
}

// The index of _value in _names (without regard to case); raises for any other value.
int32_t WebTileChoice(const QString &_key, const QString &_value, std::initializer_list<const char *> _names)
{
  // The position in the list is the result, and callers switch on it or store it, so reordering a
  // list changes what the connector's words mean.
  int32_t index = 0;
  for (const char *name : _names) {
    if (_value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return index;
    ++index;
  }
  WebTileBadParam(_key, _value);
}

// The default passes through the same range check, 1 to 4096, as a value from the connector.
int32_t WebTileSide(const TStringList &_entries, const QString &_key, int32_t _default)
{
  const int32_t value = WebTileInteger(_entries, _key, _default);
  if (value < 1 || value > MaxWebTileSide)
    WebTileBadParam(_key, QString::number(value));
  return value;
}

} // namespace

void TGIS_LayerWebTiles::readConnector(const TStringList &_entries)
{
  // The present value is the default, so an agent or proxy set by the caller survives a connector
  // that lacks the key. The time-out differs: without its key it goes back to 10000.
  FUserAgent = WebTileText(_entries, QStringLiteral("UserAgent"), FUserAgent);
  FProxyUrl = WebTileText(_entries, QStringLiteral("ProxyUrl"), FProxyUrl);
  // The tile's address is put after the prefix, hence the closing question mark. The test also
  // keeps a second reading from adding another one, since the field serves as its own default.
  if (!FProxyUrl.isEmpty() && !FProxyUrl.endsWith(QLatin1Char('?')))
    FProxyUrl += QLatin1Char('?');
  iTimeOut = WebTileInteger(_entries, QStringLiteral("TimeOut"), 10000);
  const QString name = WebTileText(_entries, QStringLiteral("Name"));
  if (!name.isEmpty())
    SetName(name);
  const QString caption = WebTileText(_entries, QStringLiteral("Caption"));
  if (!caption.isEmpty())
    SetCaption(caption);

  QStringList urls;
  // Unused places stay in the list as empty strings until the end of the method, so whatever edits
  // the templates before then must skip them.
  for (int n = 1; n <= 4; ++n)
    urls << GisUrlFixSeparators(WebTileText(_entries, QStringLiteral("Url%1").arg(n)));

  const QString space = WebTileText(_entries, QStringLiteral("Space"), QStringLiteral("WORLDMERCATOR"));
  switch (WebTileChoice(QStringLiteral("Space"), space, {"WGS", "WORLDMERCATOR", "CUSTOM"})) {
  case 0:
    extTilesArea = {-180, -90, 180, 90};
    break;
  case 1:
    extTilesArea = {-WorldMercatorHalf, -WorldMercatorHalf, WorldMercatorHalf, WorldMercatorHalf};
    break;
  default:
    extTilesArea = GisNoExtent();
    break;
  }
  // Each side can be replaced by itself: Space=WGS with XMin=0 gives 0 to 180 across and still -90
  // to 90 up.
  extTilesArea.XMin = WebTileFloat(_entries, QStringLiteral("XMin"), extTilesArea.XMin);
  extTilesArea.XMax = WebTileFloat(_entries, QStringLiteral("XMax"), extTilesArea.XMax);
  extTilesArea.YMin = WebTileFloat(_entries, QStringLiteral("YMin"), extTilesArea.YMin);
  extTilesArea.YMax = WebTileFloat(_entries, QStringLiteral("YMax"), extTilesArea.YMax);
  // The defaults form a chain, so the order matters: the layer's extent and the top left corner
  // fall back on the tile area, which must be final by now.
  extLayer.XMin = WebTileFloat(_entries, QStringLiteral("Extent.XMin"), extTilesArea.XMin);
  extLayer.XMax = WebTileFloat(_entries, QStringLiteral("Extent.XMax"), extTilesArea.XMax);
  extLayer.YMin = WebTileFloat(_entries, QStringLiteral("Extent.YMin"), extTilesArea.YMin);
  extLayer.YMax = WebTileFloat(_entries, QStringLiteral("Extent.YMax"), extTilesArea.YMax);
  ptTopLeft.X = WebTileFloat(_entries, QStringLiteral("TopLeft.X"), extTilesArea.XMin);
  ptTopLeft.Y = WebTileFloat(_entries, QStringLiteral("TopLeft.Y"), extTilesArea.YMax);

  const QString type = WebTileText(_entries, QStringLiteral("Type"), QStringLiteral("CUSTOM"));
  const int32_t typeIndex = WebTileChoice(QStringLiteral("Type"), type, {"CUSTOM", "TMS", "GOOGLE"});
  int32_t startLevel = 0;
  int32_t startLevelForced = 0;
  int32_t endLevel = 20;
  int32_t tileWidth = 256;
  QString defaultOrder = QStringLiteral("DOWNRIGHT");
  // For these types the connector gives only the beginning of the address. The suffix is joined
  // without a separator, so with TMS "tiles/" becomes "tiles/{level}/{col}/{row}.{ext}". The
  // changed end level and row order are only defaults, and their own keys still win.
  if (typeIndex != 0) {
    endLevel = 17;
    const QString suffix = typeIndex == 1 ? QStringLiteral("{level}/{col}/{row}.{ext}")
                                          : QStringLiteral("{level}-{col}-{row}.{ext}");
    for (QString &url : urls)
      if (!url.isEmpty())
        url += suffix;
    if (typeIndex == 2)
      defaultOrder = QStringLiteral("UPRIGHT");
  }
  const QString order = WebTileText(_entries, QStringLiteral("TilesOrder"), defaultOrder);
  iTilesOrder = WebTileChoice(QStringLiteral("TilesOrder"), order, {"DOWNRIGHT", "UPRIGHT"});
  sFileExtension = WebTileText(_entries, QStringLiteral("Format"), QStringLiteral("jpg"));
  // The extension keeps the letter case the connector used, while iFormat is 0 for JPG and 1 for
  // PNG.
  iFormat = WebTileChoice(QStringLiteral("Format"), sFileExtension, {"JPG", "PNG"});
  iStartLevel = WebTileInteger(_entries, QStringLiteral("StartLevel"), startLevel);
  iStartLevelForced = WebTileInteger(_entries, QStringLiteral("StartLevelForced"), startLevelForced);
  iEndLevel = WebTileInteger(_entries, QStringLiteral("EndLevel"), endLevel);
  ptTileSize.X = WebTileSide(_entries, QStringLiteral("TileWidth"), tileWidth);
  // The height falls back on the width just read, so TileWidth=512 alone gives tiles of 512 by
  // 512.
  ptTileSize.Y = WebTileSide(_entries, QStringLiteral("TileHeight"), ptTileSize.X);
  // No range is checked here. With a count of zero or less, buildLevels computes no pyramid, and
  // levels can then come only from the Lod keys or from TilesHook.
  ptTilesCount.X = WebTileInteger(_entries, QStringLiteral("TilesColumns"), 1);
  ptTilesCount.Y = WebTileInteger(_entries, QStringLiteral("TilesRows"), 1);
  iDpi = WebTileInteger(_entries, QStringLiteral("Dpi"), 96);
  iOffsetLevel = WebTileInteger(_entries, QStringLiteral("OffsetLevel"), 0);
  iOffsetColumn = WebTileInteger(_entries, QStringLiteral("OffsetColumn"), 0);
  iOffsetRow = WebTileInteger(_entries, QStringLiteral("OffsetRow"), 0);

  lstUrl.clear();
  for (const QString &url : urls)
    if (!url.isEmpty())
      lstUrl << url;
  // Any one of the four addresses is enough; the error names Url1 merely as the usual place.
  if (lstUrl.isEmpty())
    WebTileBadParam(QStringLiteral("Url1"), QString());
}

// Levels come from the first source that gives any: those already in lstLod, then the Lod keys,
// then a pyramid computed from the tile area and counts.
void TGIS_LayerWebTiles::buildLevels(const TStringList &_entries)
{
  if (lstLod.empty())
    for (int32_t n = 0; n <= 99; ++n) {
      const double resolution = WebTileFloat(_entries, QStringLiteral("Lod%1.Resolution").arg(n), 0);
      // The first missing or zero resolution ends the list, so the numbering must have no gaps:
      // with Lod0, Lod1 and Lod3 given, only two levels are made.
      if (resolution == 0)
        break;
      lstLod.push_back(
          GisWebTileExplicitLevel(n, resolution, ptTopLeft, extTilesArea, ptTileSize.X, ptTileSize.Y));
    }
  if (lstLod.empty() && ptTilesCount.X > 0 && ptTilesCount.Y > 0) {
    TGIS_WebTilePyramid pyramid{extTilesArea, iStartLevel, iEndLevel, ptTileSize.X, ptTileSize.Y,
                                ptTilesCount.X, ptTilesCount.Y};
    lstLod = GisWebTileComputedLevels(pyramid);
    // Read back from the pyramid handed to the call, so that the field agrees with the levels just
    // computed.
    iEndLevel = pyramid.EndLevel;
  }
}

void TGIS_LayerWebTiles::StampAndReadConfig()
{
  try {
    TStringList entries;
    GisReadLayerConfig(FPathEx.isEmpty() ? Path() : FPathEx, entries);
    readConnector(entries);

    // The size of the whole pyramid at its finest level, within 32 bits.
    const auto side = [this](int32_t _tile) {
      // Worked in floating point so that a deep level cannot overflow. Level 20 with tiles of 256
      // gives 268435456, while level 23 would give 2147483648 and is held at 2147483647. Clamping
      // the exponent keeps the power finite for any EndLevel.
      const double pixels = std::ldexp(1.0, std::clamp(iEndLevel, -64, 64)) * _tile;
      return int32_t(std::clamp<double>(double(Round(std::min(pixels, 2147483647.0))), 0, 2147483647.0));
    };
    FBitWidth = side(ptTileSize.X);
    FBitHeight = side(ptTileSize.Y);
    TGIS_LayerPixel::StampAndReadConfig();
    specialImport = true;
    const int32_t epsg = WebTileInteger(entries, QStringLiteral("EPSG"), 3785);
    SetCSByEPSG(epsg);
    // The coordinate system and the extent are both set before the projected extent is worked out
    // again from them.
    SetExtent(extLayer);
    RecalcProjectedExtent();

    const QString info = WebTileText(entries, QStringLiteral("Info"));
    const QString copyright = WebTileText(entries, QStringLiteral("Copyright"));
    // Assigned afresh rather than appended to, so reading the connector again does not repeat the
    // text.
    FFileInfo = QStringLiteral("Web Tiles");
    if (!info.isEmpty())
      FFileInfo += QStringLiteral("\r\n\r\n") + info;
    if (!copyright.isEmpty())
      FFileInfo += QStringLiteral("\r\n\r\n") + copyright;
    FFileCopyright = copyright;

    // Must come before buildLevels, which leaves a filled lstLod alone; the fields from the
    // connector are already set for the hook to use.
    TilesHook();
    buildLevels(entries);
  } catch (const Exception &failure) {
    // Every failure above, a bad key included, leaves as one bad-format error that wraps the
    // first. It names the most telling thing known: an existing file, then the name, then the
    // caption, then the class. Fields assigned before the failure keep their new values.
    QString reference = QStringLiteral("TGIS_LayerWebTiles");
    if (!Path().isEmpty() && GisFileExists(Path()))
      reference = Path();
    else if (!Name().isEmpty())
      reference = Name();
    else if (!Caption().isEmpty())
      reference = Caption();
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERBADFORMAT), failure, reference, 0);
  }
}
