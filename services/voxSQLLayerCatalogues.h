#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TOdbcConnection;

// The catalogue tables of the layer stores: the vector layers' and the pixel stores'.
inline const QString voxVectorLayerCatalogue = QStringLiteral("zazGISLayerSQL");
inline const QString voxPixelStoreCatalogue = QStringLiteral("zazGISPixelStore2");

// The line of the stored projects in every list query of the layer stores.
inline const QString voxProjectListLine =
    QStringLiteral("SELECT SzazDenomination AS NAME, 'project' AS TYPE FROM zazGISProject where 'project' = :prmType1");
// The image kinds of the pixel store are 0 to 5, listed by the parameters prmType3 to prmType8.
inline constexpr int voxFirstImageKindParameter = 3;
inline constexpr int voxImageKindCount = 6;

// The SELECT lines of a list query joined into one: UNION ending every line but the last, which
// ends in ORDER BY NAME, and CR LF between them; empty without a line.
QString voxJoinLayerListLines(QStringList ALines);

// The layer catalogues of one PostgreSQL schema: whether it holds the vector layer catalogue
// (zazGISLayerSQL) and the pixel store catalogue (zazGISPixelStore2) and can read them.
struct TvoxLayerCatalogues
{
  QString Schema;
  bool VectorLayers = false;
  bool PixelStores = false;
  // The schema in which the server resolves unqualified names: its vector layers are named
  // without a schema.
  bool Default = false;
};

// Every schema of the database the connection can see that has a layer catalogue, the default
// schema first, then by name. A catalogue the connection cannot read is left out after an error
// message naming it, so that the others are still listed.
QList<TvoxLayerCatalogues> voxReadableLayerCatalogues(TOdbcConnection *AConnection);

// The list query over those catalogues: the stored projects line as the other servers have it,
// then each schema's vector and pixel store lines with the same kind parameters (prmType2 to
// prmType9), ORDER BY NAME on the last. A vector layer's NAME is followed by the value of
// prmSchemaN (N from 1, one per schema with a vector catalogue): ";schema", or nothing in the
// default schema, as the layers of a schema are named everywhere else. Pixel store rows carry
// the schema in their catalogue NAME already.
QString voxSQLLayerListQueryOfSchemas(bool AProjects, const QList<TvoxLayerCatalogues> &ASchemas);

// The names and values of the prmSchemaN parameters of that query.
QList<QPair<QString, QString>> voxSQLLayerListSchemaParameters(const QList<TvoxLayerCatalogues> &ASchemas);
