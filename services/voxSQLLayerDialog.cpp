#include "services/voxSQLLayerDialog.h"

#include "services/voxSQLLayerCatalogues.h"

#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/SqlConnection.h"

#include <QComboBox>
#include <QStringList>

#include <algorithm>

namespace {

const QString kProjectStoreTable = QStringLiteral("zazGISProject");

// The SELECT lines of the list, without the UNION or ORDER BY that ends each.
const QString kVectorListLine =
    QStringLiteral("SELECT NAME, 'vector' AS TYPE FROM zazGISLayerSQL where 'vector' = :prmType2");
const QString kImageListLine =
    QStringLiteral("SELECT NAME, 'pixel' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType%1");
const QString kGridListLine =
    QStringLiteral("SELECT NAME, 'grid' AS TYPE FROM zazGISPixelStore2 where IMAGETYPE = :prmType9");

// The grid kind of the pixel store is 6 (prmType9).
constexpr int kGridKind = 6;
constexpr int kNoKind = -1;
const QString kNoKindText = QStringLiteral("unknown");

QString LayerListParameterName(int ANumber)
{
  return QStringLiteral("prmType") + QString::number(ANumber);
}

} // namespace

QString voxSQLLayerListQuery(bool AProjects, bool AVectorLayers, bool APixelStores)
{
  QStringList lines;
  if (AProjects)
    lines << voxProjectListLine;
  if (AVectorLayers)
    lines << kVectorListLine;
  if (APixelStores) {
    for (int image = 0; image < voxImageKindCount; ++image)
      lines << kImageListLine.arg(voxFirstImageKindParameter + image);
    lines << kGridListLine;
  }
  return voxJoinLayerListLines(lines);
}

TvoxSQLStoreParameters voxSQLLayerListParameters(TSQLLayerType AKind)
{
  const bool vectors = AKind == sltLayerTypeAll || AKind == sltLayerTypeVector;
  const bool images = AKind == sltLayerTypeAll || AKind == sltLayerTypePixel;
  const bool grids = AKind == sltLayerTypeAll || AKind == sltLayerTypeGrid;
  TvoxSQLStoreParameters parameters;
  parameters.append({LayerListParameterName(1), Variant(kNoKindText)});
  parameters.append({LayerListParameterName(2), Variant(vectors ? SQLLayerTypeToText(sltLayerTypeVector) : kNoKindText)});
  for (int image = 0; image < voxImageKindCount; ++image)
    parameters.append({LayerListParameterName(voxFirstImageKindParameter + image), Variant(images ? image : kNoKind)});
  parameters.append({LayerListParameterName(9), Variant(grids ? kGridKind : kNoKind)});
  return parameters;
}

TvoxSQLLayerDialog::TvoxSQLLayerDialog(QWidget *AOwner, TSQLLayerType AFirstKind)
    : TvoxSQLStoreDialog(AOwner, QStringLiteral("Type")), cdsGISLayer(&List()), FFirstKind(AFirstKind)
{
  edtFilter = new QComboBox(this);
  edtFilter->setEditable(false);
  edtFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(edtFilter, &QComboBox::currentIndexChanged, this, [this] { edtFilterPropertiesEditValueChanged(); });
}

void TvoxSQLLayerDialog::SetFilter(TSQLLayerTypes AValue)
{
  QSignalBlocker detached(edtFilter);
  const TSQLLayerType remembered = DefaultExt();
  edtFilter->clear();
  QList<TSQLLayerType> offered;
  for (int kind = FFirstKind; kind <= sltLayerTypeGrid; ++kind)
    if (AValue.Contains(TSQLLayerType(kind)))
      offered << TSQLLayerType(kind);
  // The box keeps its items sorted by text.
  std::sort(offered.begin(), offered.end(), [](TSQLLayerType A, TSQLLayerType B) {
    return SQLLayerTypeToText(A) < SQLLayerTypeToText(B);
  });
  for (const TSQLLayerType kind : offered)
    edtFilter->addItem(SQLLayerTypeToText(kind), int(kind));
  edtFilter->setCurrentIndex(-1);
  FFilter = AValue;
  // Selecting the kind again is a change of the filter's value (the list, when open, follows it).
  if (const int index = edtFilter->findData(int(remembered)); index >= 0 && remembered != sltLayerTypeUnknown) {
    detached.unblock();
    edtFilter->setCurrentIndex(index);
  }
}

TSQLLayerType TvoxSQLLayerDialog::DefaultExt() const
{
  return TextToSQLLayerType(edtFilter->currentText());
}

void TvoxSQLLayerDialog::SetDefaultExt(TSQLLayerType AValue)
{
  const int index = edtFilter->findData(int(AValue));
  if (index < 0) {
    // Selects nothing; the list stays empty until the person picks an item.
    const QSignalBlocker quiet(edtFilter);
    edtFilter->setCurrentIndex(-1);
    return;
  }
  edtFilter->setCurrentIndex(index);
}

void TvoxSQLLayerDialog::edtFilterPropertiesEditValueChanged()
{
  if (edtFilter->currentIndex() < 0 && edtFilter->count() > 0) {
    // Selecting the first item comes back here.
    edtFilter->setCurrentIndex(0);
    return;
  }
  if (List().Active())
    RefreshList();
}

bool TvoxSQLLayerDialog::PrepareListQuery(QString &AQuery)
{
  // Only the lines of the catalogue tables that exist: one missing table would fail the whole
  // statement and list nothing of the others.
  const bool projects = TableExists(kProjectStoreTable);
  // A connection that failed has been reported once: the list stays closed.
  if (!ActiveConnection()->Connected())
    return false;
  FListedSchemas.clear();
  if (voxSQLDialectOfConnection(SQLConnection()) == QLatin1String("POSTGRESQL")) {
    // A server with schemas keeps a catalogue in every schema a layer was stored in.
    FListedSchemas = voxReadableLayerCatalogues(ActiveConnection());
    AQuery = voxSQLLayerListQueryOfSchemas(projects, FListedSchemas);
    return true;
  }
  const bool vectorLayers = TableExists(voxVectorLayerCatalogue);
  AQuery = voxSQLLayerListQuery(projects, vectorLayers, TableExists(voxPixelStoreCatalogue));
  return true;
}

TvoxSQLStoreParameters TvoxSQLLayerDialog::ListParameters() const
{
  TvoxSQLStoreParameters parameters = voxSQLLayerListParameters(DefaultExt());
  for (const auto &[name, value] : voxSQLLayerListSchemaParameters(FListedSchemas))
    parameters.append({name, Variant(value)});
  return parameters;
}

void TvoxSQLLayerDialog::RowTaken(const TvoxSQLStoreList::TRow &ARow)
{
  SetNameFieldText(ARow.Denomination);
  FSQLLayerType = TextToSQLLayerType(ARow.Detail);
}

void TvoxSQLLayerDialog::NoFocusedRow()
{
  FSQLLayerType = sltLayerTypeUnknown;
}

void TvoxSQLLayerDialog::DeleteFocusedRow()
{
  QMetaObject::invokeMethod(this, [this] { DeleteFocusedStoredLayer(); }, Qt::QueuedConnection);
}

void TvoxSQLLayerDialog::DeleteFocusedStoredLayer()
{
  const int row = FocusedListRow();
  if (!List().Active() || row < 0)
    return;
  // The row's own name and kind: the safe form of the save dialog's name may name another layer.
  const TvoxSQLStoreList::TRow stored = List().Row(row);
  if (!AskToDelete(stored.Denomination))
    return;
  try {
    DeleteSQLLayer(SQLConnection(), stored.Denomination, TextToSQLLayerType(stored.Detail));
  } catch (const std::exception &error) {
    ShowMaskedError(error);
  }
  RefreshList();
}

void TvoxSQLLayerDialog::done(int AResult)
{
  FConfirmedKind = AResult == QDialog::Accepted ? FSQLLayerType : sltLayerTypeUnknown;
  TvoxSQLStoreDialog::done(AResult);
}

void TvoxSQLLayerDialog::ExecuteEnded(bool AConfirmed)
{
  FSQLLayerType = AConfirmed ? FConfirmedKind : sltLayerTypeUnknown;
  // The caller reopens what it needs through SQLConnection.
  acoADOConnection().Close();
  scoSQLConnection().Close();
}
