#pragma once

#include "services/voxLayerKinds.h"
#include "services/voxSQLLayerCatalogues.h"
#include "services/voxSQLStoreDialog.h"

class QComboBox;

// The list query of the layer dialogs over the catalogue tables that exist: the stored projects
// (zazGISProject), the vector layers (zazGISLayerSQL) and the pixel stores (zazGISPixelStore2, six
// image lines and a grid line), one SELECT a line (CR LF between them) joined by UNION and ordered
// by NAME on the last. With all three tables it is the nine-line text the dialogs always send;
// with none it is empty.
QString voxSQLLayerListQuery(bool AProjects, bool AVectorLayers, bool APixelStores);
// The values of the query's nine parameters (prmType1 and prmType2 texts, prmType3 to prmType9
// integers) that list the kind; sltLayerTypeUnknown (no filter item) and any kind not listed lists
// nothing. The project line is never enabled.
TvoxSQLStoreParameters voxSQLLayerListParameters(TSQLLayerType AKind);

// What the save and open dialogs of the SQL layer stores share: the list of stored vector layers
// and pixel stores (name and kind) over the catalogue tables of the database, filtered by kind
// through edtFilter, the kind of the row taken (LayerType), and deletion of the focused row's
// stored layer through DeleteSQLLayer after a question. Both connections are closed when Execute
// returns.
class TvoxSQLLayerDialog : public TvoxSQLStoreDialog
{
public:
  // The kind of the row last taken; sltLayerTypeUnknown until one is, and after a cancelled Execute.
  TSQLLayerType LayerType() const { return FSQLLayerType; }
  TSQLLayerTypes Filter() const { return FFilter; }
  // Offers the kinds of the set the dialog can list in edtFilter (sorted by their texts), keeping
  // the kind selected before when it is still offered.
  void SetFilter(TSQLLayerTypes AValue);
  // The kind of the selected filter item; sltLayerTypeUnknown when none is selected.
  TSQLLayerType DefaultExt() const;
  // Selects the filter item of the kind; none when the filter does not offer it.
  void SetDefaultExt(TSQLLayerType AValue);

  void done(int AResult) override;

  TvoxSQLStoreList *cdsGISLayer;
  QComboBox *edtFilter;

protected:
  // AFirstKind: the first kind the filter may offer (sltLayerTypeAll or sltLayerTypeVector).
  TvoxSQLLayerDialog(QWidget *AOwner, TSQLLayerType AFirstKind);

  bool PrepareListQuery(QString &AQuery) override;
  TvoxSQLStoreParameters ListParameters() const override;
  void RowTaken(const TvoxSQLStoreList::TRow &ARow) override;
  void NoFocusedRow() override;
  // Deleting runs as a step of its own after the key press, never through the list.
  void DeleteFocusedRow() override;
  void ExecuteEnded(bool AConfirmed) override;

  TSQLLayerType FSQLLayerType = sltLayerTypeUnknown;

private:
  void edtFilterPropertiesEditValueChanged();
  // Asks, then drops the focused row's stored layer and reads the list again.
  void DeleteFocusedStoredLayer();

  TSQLLayerType FFirstKind;
  // The kind as the person confirmed, kept while the list closes.
  TSQLLayerType FConfirmedKind = sltLayerTypeUnknown;
  TSQLLayerTypes FFilter{sltLayerTypeUnknown};
  // The schemas the list query reads, on servers with schemas.
  QList<TvoxLayerCatalogues> FListedSchemas;
};
