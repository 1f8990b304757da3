/*
 * Serves the records of a data set to Qt views as a read-only table that reads values on demand. A
 * request passes from data() through CellValue to ReadRow, which fills a cached row from the data
 * set; the cache is keyed by row number, so a change of records has to drop the entries it makes
 * stale. In the other direction the data set calls the link callbacks, which come in pairs around
 * a reset or an append and become Qt's begin and end calls.
 */
#include "gis/vector/GisDataSetModel.h"

#include "gis/core/GisLogging.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/DateTime.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Rows whose values are kept: a few screens of rows, so scrolling back reads nothing again.
constexpr int KeptRows = 512;

bool IsInternalFieldName(const QString &AName) { return AName.left(4).compare(u"GIS_", Qt::CaseInsensitive) == 0; }

bool IsNumberType(TGIS_DataSetFieldType AType)
{
  return AType == dsftInteger || AType == dsftLargeint || AType == dsftFloat;
}

QString DisplayText(const Variant &AValue, TGIS_DataSetFieldType AType)
{
  const QLocale locale;
  switch (AType) {
  case dsftInteger:
  case dsftLargeint: return locale.toString(qlonglong(AValue.AsInt64()));
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, not
  // 0.30000000000000004.
  case dsftFloat: return locale.toString(AValue.AsDouble(), 'g', 15);
  case dsftDateTime: return locale.toString(DateTimeToQDateTime(AValue.AsDateTime()), QLocale::ShortFormat);
  case dsftBoolean: return QString();
  case dsftWideString: break;
  }
  return AValue.AsString();
}

} // namespace

TGIS_DataSetModel::TGIS_DataSetModel(QObject *AParent) : QAbstractTableModel(AParent), FRows(KeptRows)
{
  setObjectName(QStringLiteral("dsGISDataSet"));
}

TGIS_DataSetModel::~TGIS_DataSetModel()
{
  if (FDataSet)
    FDataSet->RemoveLink(this);
}

void TGIS_DataSetModel::SetDataSet(TGIS_DataSet *ADataSet)
{
  if (FDataSet == ADataSet)
    return;
  beginResetModel();
  if (FDataSet) {
    FDataSet->RemoveLink(this);
    // Without this, the later destruction of the old set would run the handler below and clear the
    // pointer to the new one.
    QObject::disconnect(FDataSet, &QObject::destroyed, this, nullptr);
  }
  FDataSet = ADataSet;
  FRows.clear();
  if (FDataSet) {
    FDataSet->AddLink(this);
    // By the time destroyed is emitted only the QObject part of the set remains, so the handler
    // drops the pointer without calling RemoveLink.
    QObject::connect(FDataSet, &QObject::destroyed, this, [this] {
      beginResetModel();
      FDataSet = nullptr;
      FRows.clear();
      endResetModel();
    });
  }
  endResetModel();
}

std::int32_t TGIS_DataSetModel::RecordUid(int ARow) const { return FDataSet ? FDataSet->RecordUid(ARow) : 0; }

int TGIS_DataSetModel::rowCount(const QModelIndex &AParent) const
{
  return AParent.isValid() || !FDataSet ? 0 : FDataSet->RecordCount();
}

int TGIS_DataSetModel::columnCount(const QModelIndex &AParent) const
{
  return AParent.isValid() || !FDataSet ? 0 : int(FDataSet->FieldDefs().size());
}

QVariant TGIS_DataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
  if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && FDataSet && ASection >= 0 &&
      ASection < int(FDataSet->FieldDefs().size()))
    return FDataSet->FieldDefs()[std::size_t(ASection)].Name;
  return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TGIS_DataSetModel::flags(const QModelIndex &AIndex) const
{
  if (!AIndex.isValid())
    return Qt::NoItemFlags;
  // Read-only: neither the texts nor the check boxes take input.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant TGIS_DataSetModel::data(const QModelIndex &AIndex, int ARole) const
{
  if (!FDataSet || !AIndex.isValid() || AIndex.row() >= FDataSet->RecordCount() ||
      AIndex.column() >= int(FDataSet->FieldDefs().size()))
    return QVariant();
  const TGIS_DataSetFieldType type = FDataSet->FieldDefs()[std::size_t(AIndex.column())].DataType;
  switch (ARole) {
  case UidRole: return RecordUid(AIndex.row());
  case Qt::TextAlignmentRole:
    return IsNumberType(type) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                              : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
  case Qt::CheckStateRole: {
    if (type != dsftBoolean)
      return QVariant();
    Variant value;
    // A Null or unreadable Boolean gives an empty box, the same as False.
    return CellValue(AIndex.row(), AIndex.column(), value) && value.AsBoolean() ? Qt::Checked : Qt::Unchecked;
  }
  case Qt::DisplayRole:
  case Qt::ToolTipRole: {
    if (type == dsftBoolean)
      return QVariant();
    Variant value;
    if (!CellValue(AIndex.row(), AIndex.column(), value))
      return QVariant();
    try {
      return DisplayText(value, type);
    } catch (const EVariantError &) {
      return QVariant();
    }
  }
  default: return QVariant();
  }
}

bool TGIS_DataSetModel::CellValue(int ARow, int AColumn, Variant &AValue) const
{
  TRowValues *row = FRows.object(ARow);
  if (!row) {
    auto values = std::make_unique<TRowValues>();
    values->Values.resize(FDataSet->FieldDefs().size());
    values->States.assign(FDataSet->FieldDefs().size(), csUnread);
    row = values.get();
    // The cache owns the row from here. A row costs 1 of 512, so inserting evicts the least
    // recently used row when full, not this one, and the pointer stays usable.
    FRows.insert(ARow, values.release());
  }
  if (row->States[std::size_t(AColumn)] == csUnread)
    ReadRow(ARow, AColumn, *row);
  if (row->States[std::size_t(AColumn)] != csValue)
    return false;
  AValue = row->Values[std::size_t(AColumn)];
  return true;
}

void TGIS_DataSetModel::ReadRow(int ARow, int AColumn, TRowValues &ARowValues) const
{
  // The shape is read once for the row: every shown field is taken with the asked one; the internal
  // ones (measures, flags) only when asked, as the grid keeps them hidden.
  const auto &defs = FDataSet->FieldDefs();
  for (std::size_t field = 0; field < defs.size(); ++field) {
    if (ARowValues.States[field] != csUnread)
      continue;
    // With fields NAME and GIS_AREA, asking for NAME leaves GIS_AREA unread; asking for GIS_AREA
    // later reads just that one, as NAME is no longer csUnread.
    if (int(field) != AColumn && IsInternalFieldName(defs[field].Name))
      continue;
    Variant value;
    try {
      ARowValues.States[field] = FDataSet->GetRecordFieldData(ARow, int(field), &value) ? csValue : csNull;
    } catch (const std::exception &error) {
      // Marking the failed cell as Null keeps repaints from trying the same read again while the
      // row is cached.
      ARowValues.States[field] = csNull;
      const QString layer = FDataSet->Layer() ? FDataSet->Layer()->Name() : QString();
      if (!FLoggedLayers.contains(layer)) {
        FLoggedLayers.insert(layer);
        qCWarning(GisLog).noquote() << QStringLiteral("A record of layer \"%1\" cannot be read: %2")
                                           .arg(layer, QString::fromUtf8(error.what()));
      }
    }
    ARowValues.Values[field] = value;
  }
}

// Resets may nest: depth 0 to 1 begins the Qt reset, 1 to 2 does nothing, and the return to 0 ends
// it.
void TGIS_DataSetModel::DataSetChanging()
{
  if (FResetDepth++ == 0)
    beginResetModel();
}

void TGIS_DataSetModel::DataSetChanged()
{
  if (FResetDepth == 0 || --FResetDepth > 0)
    return;
  // Emptied before the reset ends, because views may ask for data as soon as it does.
  FRows.clear();
  endResetModel();
}

void TGIS_DataSetModel::RecordsAppending(int AFirst, int ALast)
{
  // Inside a reset the view learns the rows with the reset.
  if (FResetDepth > 0)
    return;
  FInserting = true;
  beginInsertRows(QModelIndex(), AFirst, ALast);
}

// The data set adds the records between the two callbacks, so rowCount() is still the old count at
// the begin call and the new one here. FInserting skips the end when the begin was skipped inside
// a reset.
void TGIS_DataSetModel::RecordsAppended()
{
  if (!FInserting)
    return;
  FInserting = false;
  endInsertRows();
}

void TGIS_DataSetModel::RecordFieldChanged(int ARecord, int AField)
{
  // Dropped before the signal, since a view may read the cell while handling it; the whole row is
  // read again on demand.
  FRows.remove(ARecord);
  if (FResetDepth == 0 && ARecord >= 0 && ARecord < rowCount())
    emit dataChanged(index(ARecord, AField), index(ARecord, AField));
}
