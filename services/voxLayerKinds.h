#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

class TCustomConnection;
class TGIS_LayerAbstract;

// ---- Kinds of SQL-stored layers -----------------------------------------------------------------
enum TSQLLayerType {
  sltLayerTypeUnknown = 0,
  sltLayerTypeAll = 1,
  sltLayerTypeVector = 2,
  sltLayerTypePixel = 3,
  sltLayerTypeGrid = 4,
};
// A set of kinds, one bit per kind (the kinds are ordinals, not flags).
struct TSQLLayerTypes
{
  constexpr TSQLLayerTypes() = default;
  constexpr TSQLLayerTypes(std::initializer_list<TSQLLayerType> ATypes)
  {
    for (const TSQLLayerType type : ATypes)
      Include(type);
  }
  constexpr bool Contains(TSQLLayerType AType) const { return (Bits & Bit(AType)) != 0; }
  constexpr void Include(TSQLLayerType AType) { Bits = std::uint8_t(Bits | Bit(AType)); }
  constexpr void Exclude(TSQLLayerType AType) { Bits = std::uint8_t(Bits & ~Bit(AType)); }
  constexpr bool IsEmpty() const { return Bits == 0; }
  friend constexpr bool operator==(TSQLLayerTypes, TSQLLayerTypes) = default;

  std::uint8_t Bits = 0;

private:
  static constexpr std::uint8_t Bit(TSQLLayerType AType) { return std::uint8_t(1u << unsigned(AType)); }
};

// "all", "vector", "pixel", "grid"; "unknown" for anything else.
QString SQLLayerTypeToText(TSQLLayerType AType);
// The exact (case-sensitive) texts above; anything else is sltLayerTypeUnknown.
TSQLLayerType TextToSQLLayerType(const QString &AText);

// ---- Layer path tests ---------------------------------------------------------------------------
// Each test first resolves the alias tokens of the path ("<#NAME#>", the calling thread's alias
// list) and drops a final "?OGR" or "?GDAL". Connector files are read as plain lines; a missing,
// unreadable or binary file makes a test false, never an exception.
bool IsEmptyLayerPath(const QString &APath);
bool IsMemoryLayerPath(const QString &APath);
bool IsFileLayerPath(const QString &APath);
bool IsLocalFileLayerPath(const QString &APath);
bool IsSQLServerLayerPath(const QString &APath);
bool IsSQLConnectorFilePath(const QString &APath);
bool IsEmbeddedSQLConnectorPath(const QString &APath);
bool IsInternetLayerPath(const QString &APath);
bool IsDirectUrlLayerPath(const QString &APath);
bool IsWebConnectorFilePath(const QString &APath);
bool IsEmbeddedWebConnectorPath(const QString &APath);
bool IsWebTilesConnectorPath(const QString &APath);
bool IsWebTilesConnectorFilePath(const QString &APath);
bool IsEmbeddedWebTilesConnectorPath(const QString &APath);
bool IsProjectFilePath(const QString &APath);
bool HasFileBasedConnectorPath(const QString &APath);
bool HasEmbeddedConnectorPath(const QString &APath);
bool PathHasEqualsSign(const QString &APath);
bool PathHasScheme(const QString &APath);
bool IsHttpPath(const QString &APath);
bool IsLocalUrl(const QString &APath);

// ---- Connectors ---------------------------------------------------------------------------------
// The embedded connector of an SQL vector layer (".divez") or a pixel store (".dudiz", also for a
// grid) over the connection: one line, line breaks written as backslash and n. Empty for no
// connection or name, another kind, a connection that gives no connection line, and for a name or
// extra parameter that holds a line break (or backslash and n), which would add keys of its own.
// The result may hold deciphered credentials: pass it through MaskSecrets before showing or logging.
QString ComposeSQLLayerConnector(TSQLLayerType ALayerType, const QString &AName, const QString &ADialect,
                                 const QString &AEncryptedUserName, const QString &AEncryptedPassword,
                                 TCustomConnection *AConnection, const QString &AExtraParameters);
// The dialect of a connector composed over the connection, from the database its driver reports
// while it is open: "SQLITE", "POSTGRESQL", and "MSSQL" for SQL Server and any other.
QString voxSQLDialectOfConnection(TCustomConnection *AConnection);
// Whether the store's catalogue (zazGISLayerSQL, or zazGISPixelStore2 for pixel and grid) names the
// layer. A failed connection shows "Can't connect to database! " and the error.
bool LayerExistsInSQLStore(TCustomConnection *AConnection, const QString &AName, TSQLLayerType ALayerType);
// The Layer entry of the connector that reaches a catalogue row: a pixel or grid store on PostgreSQL
// is catalogued as "schema.table" while its connector names them apart ("table;schema").
QString StoredLayerEntry(TCustomConnection *AConnection, const QString &AName, TSQLLayerType AType);
// Drops a stored layer's tables; an invalid link is shown and logged.
void DeleteSQLLayer(TCustomConnection *AConnection, const QString &AName, TSQLLayerType ALayerType);

// ---- What a layer is and where its data lives ---------------------------------------------------
namespace TGIS_LayerAbstractHelper {
bool voxIsVectorLayer(const TGIS_LayerAbstract &ALayer);
bool voxIsPixelLayer(const TGIS_LayerAbstract &ALayer);
bool voxIsGridLayer(const TGIS_LayerAbstract &ALayer);
bool voxIsPixelButNotGridLayer(const TGIS_LayerAbstract &ALayer);
bool voxIsProjectLayer(const TGIS_LayerAbstract &ALayer);
bool voxIsSubLayer(const TGIS_LayerAbstract &ALayer);
bool voxIsMemoryBased(const TGIS_LayerAbstract &ALayer);
bool voxIsUnknownBased(const TGIS_LayerAbstract &ALayer);
bool voxIsReadOnly(const TGIS_LayerAbstract &ALayer);
bool voxLayerEditable(const TGIS_LayerAbstract &ALayer);

// The path tests above applied to the layer's Path.
bool voxIsFileBased(const TGIS_LayerAbstract &ALayer);
bool voxIsSQLServerBased(const TGIS_LayerAbstract &ALayer);
bool voxIsSQLServerBasedWithFileBasedConnector(const TGIS_LayerAbstract &ALayer);
bool voxIsSQLServerBasedWithEmbeddedConnector(const TGIS_LayerAbstract &ALayer);
bool voxIsInternetServerBased(const TGIS_LayerAbstract &ALayer);
bool voxIsInternetServerBasedWithDirectUrl(const TGIS_LayerAbstract &ALayer);
bool voxIsInternetServerBasedWithFileBasedConnector(const TGIS_LayerAbstract &ALayer);
bool voxIsInternetServerBasedWithEmbeddedConnector(const TGIS_LayerAbstract &ALayer);
bool voxIsFileBasedWebTiles(const TGIS_LayerAbstract &ALayer);
bool voxIsFileBasedWebTilesWithFileBasedConnector(const TGIS_LayerAbstract &ALayer);
bool voxIsFileBasedWebTilesWithEmbeddedConnector(const TGIS_LayerAbstract &ALayer);
bool voxIsProjectWithFileBasedConnector(const TGIS_LayerAbstract &ALayer);
bool voxHasFileBasedConnector(const TGIS_LayerAbstract &ALayer);
bool voxHasEmbeddedConnector(const TGIS_LayerAbstract &ALayer);

// The layer's name inside its store: the value of the line "Layer" of its path's connector.
QString GetLayerOriginalName(const TGIS_LayerAbstract &ALayer);
inline QString LayerOriginalName(const TGIS_LayerAbstract &ALayer) { return GetLayerOriginalName(ALayer); }
// The caption of a layer that is known by its path: for an embedded connector, the name of the
// layer inside its store when the connector gives one, else the connector's lines on one line (a
// legend row shows no line breaks); any other path as it is. Secrets are masked.
QString voxPathCaption(const TGIS_LayerAbstract &ALayer);
} // namespace TGIS_LayerAbstractHelper
