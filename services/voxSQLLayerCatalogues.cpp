// Where a PostgreSQL database keeps its stored layers: a catalogue pair in every schema a layer
// was stored in.

#include "services/voxSQLLayerCatalogues.h"

#include "app/voxAppHelper.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/security/SecretMasking.h"

#include <QPair>
#include <QStringList>

#include <algorithm>

namespace {



// The tables are made with unquoted names, which the server folds to lower case; the information
// schema lists only the tables the connection has some right on.
const QString kCatalogueTablesQuery = QStringLiteral(
    "SELECT table_schema, lower(table_name), current_schema() FROM information_schema.tables "
    "WHERE lower(table_name) IN (lower(:prmVector), lower(:prmPixel)) ORDER BY table_schema");

// Reads nothing, but fails as the list would where the catalogue cannot be read.
bool CatalogueReadable(TOdbcConnection *AConnection, const QString &ASchema, const QString &ATable)
{
  TOdbcDataSet probe(AConnection);
  const QString quote = QStringLiteral("\"");
  // "1 = 2" keeps rows from being returned, while the server still checks that the table exists
  // and may be read.
  probe.SetCommandText(GisSqlFormat(QStringLiteral("SELECT NAME FROM %s.%s WHERE 1 = 2"),
                                    {TGIS_SqlArg::AsName(ASchema), TGIS_SqlArg::AsName(ATable)}, quote, quote, nullptr));
  // A failure is reported here and answered with false, so that the caller leaves this one
  // catalogue out. In the joined query, a single unreadable table would make the whole list fail.
  try {
    probe.Open();
    return true;
  } catch (const std::exception &error) {
    // The driver's error text may repeat parts of the connection, so the message is masked before
    // it is shown and logged.
    const QString message = MaskSecrets(QStringLiteral("Can't read the list of stored layers! ") + ASchema +
                                        QLatin1Char('.') + ATable + QStringLiteral(": ") +
                                        QString::fromUtf8(error.what()));
    voxAppHelper().ShowAndLogErrorMessage(message, message);
    return false;
  }
}

// The first %s takes a parameter marker whose value is appended to each name, and COALESCE turns a
// null value into no addition. The condition compares no column: the value of prmType2 switches
// the whole line on or off.
const QString kSchemaVectorLine = QStringLiteral("SELECT NAME || COALESCE(%s, '') AS NAME, 'vector' AS TYPE FROM %s.zazGISLayerSQL "
                                           "where 'vector' = :prmType2");
// %d takes the number of the image kind's parameter, so one template serves all the image kinds.
const QString kSchemaImageLine =
    QStringLiteral("SELECT NAME, 'pixel' AS TYPE FROM %s.zazGISPixelStore2 where IMAGETYPE = :prmType%d");
const QString kSchemaGridLine =
    QStringLiteral("SELECT NAME, 'grid' AS TYPE FROM %s.zazGISPixelStore2 where IMAGETYPE = :prmType9");

// A line of the list's query with its schema quoted as the stores' own statements write it.
QString SchemaLine(const QString &ATemplate, std::initializer_list<TGIS_SqlArg> AArgs)
{
  const QString quote = QStringLiteral("\"");
  return GisSqlFormat(ATemplate, AArgs, quote, quote, nullptr);
}

// The query and its parameter list both take their names from here, so that they cannot drift
// apart in spelling.
QString SchemaParameterName(int ANumber)
{
  return QStringLiteral("prmSchema") + QString::number(ANumber);
}

} // namespace

QList<TvoxLayerCatalogues> voxReadableLayerCatalogues(TOdbcConnection *AConnection)
{
  QList<TvoxLayerCatalogues> schemas;
  TOdbcDataSet tables(AConnection);
  tables.SetCommandText(kCatalogueTablesQuery);
  tables.SetParamValue(QStringLiteral("prmVector"), voxVectorLayerCatalogue);
  tables.SetParamValue(QStringLiteral("prmPixel"), voxPixelStoreCatalogue);
  tables.Open();
  for (; !tables.Eof(); tables.Next()) {
    const QString schema = tables.FieldAsString(0);
    // Relies on the query's order by schema: the rows of one schema follow each other, so
    // comparing with the last entry is enough. Two rows for "city" make one entry with both flags
    // set.
    if (schemas.isEmpty() || schemas.last().Schema != schema)
      schemas.append({schema, false, false, schema == tables.FieldAsString(2)});
    // The query returns just the two catalogue names, so a row that is not the vector table is the
    // pixel store. Both sides are compared in lower case.
    const bool vector = tables.FieldAsString(1) == voxVectorLayerCatalogue.toLower();
    (vector ? schemas.last().VectorLayers : schemas.last().PixelStores) = true;
  }
  for (TvoxLayerCatalogues &schema : schemas) {
    // The && keeps a table that was not listed from being probed, which would report an error for
    // it. A schema whose probes both fail stays in the list with both flags false and adds no
    // lines to the query.
    schema.VectorLayers = schema.VectorLayers && CatalogueReadable(AConnection, schema.Schema, voxVectorLayerCatalogue);
    schema.PixelStores = schema.PixelStores && CatalogueReadable(AConnection, schema.Schema, voxPixelStoreCatalogue);
  }
  // Moves the connection's default schema to the front; being stable, it leaves the others in the
  // order the server gave.
  std::stable_partition(schemas.begin(), schemas.end(), [](const TvoxLayerCatalogues &A) { return A.Default; });
  return schemas;
}

QString voxJoinLayerListLines(QStringList ALines)
{
  if (ALines.isEmpty())
    return QString();
  // The sort clause belongs to the joined result, so only the last line gets it: A, B and C become
  // "A UNION", "B UNION" and "C ORDER BY NAME". UNION also merges equal rows.
  for (qsizetype i = 0; i + 1 < ALines.size(); ++i)
    ALines[i] += QStringLiteral(" UNION");
  ALines.last() += QStringLiteral(" ORDER BY NAME");
  return ALines.join(QStringLiteral("\r\n"));
}

QString voxSQLLayerListQueryOfSchemas(bool AProjects, const QList<TvoxLayerCatalogues> &ASchemas)
{
  QStringList lines;
  if (AProjects)
    lines << voxProjectListLine;
  // Counts only the schemas with a vector catalogue, exactly as voxSQLLayerListSchemaParameters
  // does; both must get the same list in the same order. With vector, pixel-only and vector
  // schemas, the first gets prmSchema1 and the third prmSchema2.
  int schemaParameter = 0;
  for (const TvoxLayerCatalogues &schema : ASchemas) {
    const TGIS_SqlArg schemaName = TGIS_SqlArg::AsName(schema.Schema);
    if (schema.VectorLayers)
      lines << SchemaLine(kSchemaVectorLine,
                          {TGIS_SqlArg::AsMarker(QLatin1Char(':') + SchemaParameterName(++schemaParameter)), schemaName});
    if (schema.PixelStores) {
      // The parameter numbers do not depend on the schema, so every schema's lines share the same
      // image kind values.
      for (int image = 0; image < voxImageKindCount; ++image)
        lines << SchemaLine(kSchemaImageLine, {schemaName, TGIS_SqlArg::AsNumber(voxFirstImageKindParameter + image)});
      lines << SchemaLine(kSchemaGridLine, {schemaName});
    }
  }
  return voxJoinLayerListLines(lines);
}

// Gives the values for the markers of voxSQLLayerListQueryOfSchemas. A layer "roads" in schema
// "city" is listed as "roads;city", while in the default schema the empty value leaves it as
// "roads".
QList<QPair<QString, QString>> voxSQLLayerListSchemaParameters(const QList<TvoxLayerCatalogues> &ASchemas)
{
  QList<QPair<QString, QString>> parameters;
  for (const TvoxLayerCatalogues &schema : ASchemas)
    if (schema.VectorLayers)
      parameters.append({SchemaParameterName(parameters.size() + 1),
                         schema.Default ? QString() : QLatin1Char(';') + schema.Schema});
  return parameters;
}
