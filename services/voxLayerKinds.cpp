// What a layer is (its class) and where its data lives (its path), as the services ask it.

#include "services/voxLayerKinds.h"

#include "gis/raster/GisLayerPixel.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/security/SecretMasking.h"

#include <array>

namespace {

// The texts of the SQL layer kinds, indexed by kind.
constexpr std::array<const char *, 5> SQLLayerTypeTexts = {"unknown", "all", "vector", "pixel", "grid"};

} // namespace

QString SQLLayerTypeToText(TSQLLayerType AType)
{
  const int index = int(AType);
  return QString::fromLatin1(index > 0 && index < int(SQLLayerTypeTexts.size()) ? SQLLayerTypeTexts[index]
                                                                                  : SQLLayerTypeTexts[0]);
}

TSQLLayerType TextToSQLLayerType(const QString &AText)
{
  for (int index = sltLayerTypeAll; index < int(SQLLayerTypeTexts.size()); ++index)
    if (AText == QLatin1String(SQLLayerTypeTexts[index]))
      return TSQLLayerType(index);
  return sltLayerTypeUnknown;
}

namespace TGIS_LayerAbstractHelper {

bool voxIsVectorLayer(const TGIS_LayerAbstract &ALayer)
{
  return dynamic_cast<const TGIS_LayerVector *>(&ALayer) != nullptr;
}

bool voxIsPixelLayer(const TGIS_LayerAbstract &ALayer)
{
  return dynamic_cast<const TGIS_LayerPixel *>(&ALayer) != nullptr;
}

// A raster shown through its grid values (a grid file, or a picture's band shown as a grid).
bool voxIsGridLayer(const TGIS_LayerAbstract &ALayer)
{
  const auto *pixel = dynamic_cast<const TGIS_LayerPixel *>(&ALayer);
  return pixel && pixel->IsGridImage();
}
bool voxIsPixelButNotGridLayer(const TGIS_LayerAbstract &ALayer)
{
  return voxIsPixelLayer(ALayer) && !voxIsGridLayer(ALayer);
}

bool voxIsProjectLayer(const TGIS_LayerAbstract &ALayer)
{
  return dynamic_cast<const TGIS_LayerProject *>(&ALayer) != nullptr;
}

bool voxIsSubLayer(const TGIS_LayerAbstract &ALayer) { return ALayer.IsSubLayer(); }
bool voxIsMemoryBased(const TGIS_LayerAbstract &ALayer) { return !ALayer.IsPersistent(); }
bool voxIsUnknownBased(const TGIS_LayerAbstract &ALayer) { return voxIsMemoryBased(ALayer); }

bool voxIsReadOnly(const TGIS_LayerAbstract &ALayer)
{
  if (!ALayer.Active())
    return true;
  if (!voxIsVectorLayer(ALayer))
    return ALayer.IsReadOnly();
  return !voxIsMemoryBased(ALayer) && ALayer.IsReadOnly();
}

bool voxLayerEditable(const TGIS_LayerAbstract &ALayer) { return !voxIsReadOnly(ALayer); }

namespace {
bool TestPath(const TGIS_LayerAbstract &ALayer, bool (*APathTest)(const QString &))
{
  return APathTest(ALayer.Path());
}
} // namespace

bool voxIsFileBased(const TGIS_LayerAbstract &ALayer) { return TestPath(ALayer, IsFileLayerPath); }
bool voxIsSQLServerBased(const TGIS_LayerAbstract &ALayer) { return TestPath(ALayer, IsSQLServerLayerPath); }
bool voxIsSQLServerBasedWithFileBasedConnector(const TGIS_LayerAbstract &ALayer)
{
  return TestPath(ALayer, IsSQLConnectorFilePath);
}
bool voxIsSQLServerBasedWithEmbeddedConnector(const TGIS_LayerAbstract &ALayer)
{
  return TestPath(ALayer, IsEmbeddedSQLConnectorPath);
}
bool voxIsInternetServerBased(const TGIS_LayerAbstract &ALayer) { return TestPath(ALayer, IsInternetLayerPath); }
bool voxIsInternetServerBasedWithDirectUrl(const TGIS_LayerAbstract &ALayer)
{
  return TestPath(ALayer, IsDirectUrlLayerPath);
}
bool voxIsInternetServerBasedWithFileBasedConnector(const TGIS_LayerAbstract &ALayer)
{
  return TestPath(ALayer, IsWebConnectorFilePath);
}
bool voxIsInternetServerBasedWithEmbeddedConnector(const TGIS_LayerAbstract &ALayer)
{
  return TestPath(ALayer, IsEmbeddedWebConnectorPath);
}
bool voxIsFileBasedWebTiles(const TGIS_LayerAbstract &ALayer) { return TestPath(ALayer, IsWebTilesConnectorPath); }
bool voxIsFileBasedWebTilesWithFileBasedConnector(const TGIS_LayerAbstract &ALayer)
{
  return TestPath(ALayer, IsWebTilesConnectorFilePath);
}
bool voxIsFileBasedWebTilesWithEmbeddedConnector(const TGIS_LayerAbstract &ALayer)
{
  return TestPath(ALayer, IsEmbeddedWebTilesConnectorPath);
}
bool voxIsProjectWithFileBasedConnector(const TGIS_LayerAbstract &ALayer) { return TestPath(ALayer, IsProjectFilePath); }
bool voxHasFileBasedConnector(const TGIS_LayerAbstract &ALayer) { return TestPath(ALayer, HasFileBasedConnectorPath); }
bool voxHasEmbeddedConnector(const TGIS_LayerAbstract &ALayer) { return TestPath(ALayer, HasEmbeddedConnectorPath); }

QString GetLayerOriginalName(const TGIS_LayerAbstract &ALayer)
{
  // Besides real and escaped line breaks, a path may hold the connector as quoted pieces joined
  // by the written code of a line break ('a'#$D#$A'b').
  QString text = ALayer.Path();
  text.remove(QLatin1Char('\''));
  text.replace(QStringLiteral("#$D#$A"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  for (const QString &line : text.split(QLatin1Char('\n'))) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0 && line.left(equals).compare(QStringLiteral("Layer"), Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1);
  }
  return QString();
}

QString voxPathCaption(const TGIS_LayerAbstract &ALayer)
{
  // Only a connector's "\n" is a line break: in a file path a backslash and an n begin a name.
  if (!voxHasEmbeddedConnector(ALayer))
    return MaskSecrets(ALayer.Path());
  const QString name = GetLayerOriginalName(ALayer);
  if (!name.isEmpty())
    return name;
  QString text = ALayer.Path();
  text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Each line masked apart: a secret's value ends with its line.
  QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (QString &line : lines)
    line = MaskSecrets(line);
  return lines.join(QLatin1Char(' '));
}

} // namespace TGIS_LayerAbstractHelper
