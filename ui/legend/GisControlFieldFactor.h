#pragma once

#include "gis/cs/GisCsUnits.h"
#include "ui/legend/GisControlDialog.h"

class QCheckBox;
class QComboBox;
class TGIS_SpinEdit;

// The dialog that binds a style value to an attribute field: the field, a factor its values are
// multiplied by (offered as the factor of a unit of the units catalogue), and whether the product
// is a ground size that scales with the map.
class TGIS_ControlFieldFactor : public TGIS_ControlDialog
{
public:
  explicit TGIS_ControlFieldFactor(QWidget *_parent = nullptr);

  // An empty first entry (no field), then the names, sorted.
  void FillFields(const QStringList &_list);
  // An empty first entry, then the catalogue's units of UnitsType that are no aliases, by name;
  // Scalable is enabled when there is such a unit. IsNative offers the empty entry alone and
  // disables factor, units and Scalable.
  void FillUnits();
  // Shows Help only with a handler; the modal result.
  int Execute(const TGIS_HelpEvent &_onhelp = {});

  TGIS_CSUnitsType UnitsType = gisCSUnitsTypeLinear;
  bool IsNative = false;

  QComboBox *cmbFields = nullptr;
  TGIS_SpinEdit *spnFactor = nullptr;
  QComboBox *cmbUnits = nullptr;
  QCheckBox *chkScalable = nullptr;

private:
  // The unit chosen puts its factor into the factor edit.
  void UnitChosen(int _index);
  // Selects the unit of the factor (the smallest EPSG code among equal factors), else the empty entry.
  void FactorChanged();

  bool FWritingFactor = false;
};
