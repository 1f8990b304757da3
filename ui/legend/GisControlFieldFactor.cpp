/*
 * Lets the user pick a field and a factor for its values, either typed or taken from a list of
 * units. The factor box and the unit list follow each other: choosing a unit writes its factor,
 * and changing the factor selects a matching unit or the empty entry. IsNative and UnitsType must
 * be set before FillUnits, which reads them, and both lists must be filled before Execute, which
 * only shows the dialog.
 */
#include "ui/legend/GisControlFieldFactor.h"

#include "gis/core/GisResource.h"
#include "ui/legend/GisSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Item data of a unit entry: its EPSG code and its factor.
constexpr int FieldFactorEpsgRole = Qt::UserRole;
constexpr int FieldFactorFactorRole = Qt::UserRole + 1;
// Absolute, not relative: a typed 0.3048006096 matches a unit of 0.304800609601219, about 1e-12
// away, but not one of 0.3048, about 6e-7 away.
constexpr double FieldFactorTolerance = 1e-10;

QComboBox *MakeFieldFactorList(QWidget *_parent, const char *_name)
{
  auto *list = new QComboBox(_parent);
  list->setObjectName(QLatin1String(_name));
  list->setEditable(false);
  list->setMinimumWidth(220);
  return list;
}

} // namespace

TGIS_ControlFieldFactor::TGIS_ControlFieldFactor(QWidget *_parent)
    : TGIS_ControlDialog(_parent, QStringLiteral("GIS_ControlFieldFactor"))
{
  setWindowTitle(GisLocalizedText(GIS_RS_FIELDFACTOR));
  cmbFields = MakeFieldFactorList(this, "cmbFields");
  spnFactor = new TGIS_SpinEdit(this);
  spnFactor->setObjectName(QStringLiteral("spnFactor"));
  spnFactor->SetMode(spinVALUE);
  spnFactor->SetPrecision(10);
  spnFactor->SetMinVal(-100000000000.0);
  spnFactor->SetMaxVal(100000000000.0);
  spnFactor->SetValue(1);
  cmbUnits = MakeFieldFactorList(this, "cmbUnits");
  chkScalable = new QCheckBox(GisLocalizedText(GIS_RS_FIELDFACTOR_SCALABLE), this);
  chkScalable->setObjectName(QStringLiteral("chkScalable"));

  auto *form = new QFormLayout;
  const auto addRow = [&](TGIS_MessageId caption, QWidget *field) {
    auto *label = new QLabel(GisLocalizedText(caption), this);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  addRow(GIS_RS_FIELDFACTOR_FIELD, cmbFields);
  addRow(GIS_RS_FIELDFACTOR_FACTOR, spnFactor);
  addRow(GIS_RS_FIELDFACTOR_UNITS, cmbUnits);
  form->addRow(QString(), chkScalable);

  auto *buttons = MakeStandardButtons();

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // QComboBox emits activated only for a user's choice, so the setCurrentIndex call in
  // FactorChanged does not come back here and overwrite the typed factor.
  connect(cmbUnits, &QComboBox::activated, this, [this](int index) { UnitChosen(index); });
  // Connected after the initial SetValue, so that setting up the box starts no unit search.
  spnFactor->OnChange = [this](TGIS_SpinEdit *) { FactorChanged(); };
}

void TGIS_ControlFieldFactor::FillFields(const QStringList &_list)
{
  cmbFields->clear();
  QStringList names = _list;
  names.sort(Qt::CaseInsensitive);
  // The empty entry, standing for no field, is added apart from the sorted names and stays first.
  cmbFields->addItem(QString());
  cmbFields->addItems(names);
}

void TGIS_ControlFieldFactor::FillUnits()
{
  cmbUnits->clear();
  // Index 0 must stay the empty entry: UnitChosen ignores it, and FactorChanged starts at 1 and
  // falls back to it.
  cmbUnits->addItem(QString());
  struct UnitEntry
  {
    QString Name;
    int32_t Epsg;
    double Factor;
  };
  std::vector<UnitEntry> entries;
  TGIS_CSUnitsList units;
  // A native value (a colour) is taken as the field holds it: no unit fits it, so none is offered.
  for (int i = 0; !IsNative && i < units.Count(); ++i) {
    const auto *unit = dynamic_cast<const TGIS_CSUnits *>(units.GetItem(i));
    if (!unit || unit->MasterEPSG() != 0 || unit->UnitsType() != UnitsType)
      continue;
    // The name is copied before its underscores become spaces, so the unit keeps its own WKT text.
    entries.push_back({QString(unit->WKT()).replace(QLatin1Char('_'), QLatin1Char(' ')), unit->EPSG(), unit->Factor()});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const UnitEntry &a, const UnitEntry &b) {
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  });
  for (const UnitEntry &entry : entries) {
    cmbUnits->addItem(entry.Name);
    cmbUnits->setItemData(cmbUnits->count() - 1, entry.Epsg, FieldFactorEpsgRole);
    cmbUnits->setItemData(cmbUnits->count() - 1, entry.Factor, FieldFactorFactorRole);
  }
  chkScalable->setEnabled(!entries.empty());
  if (IsNative) {
    spnFactor->setEnabled(false);
    cmbUnits->setEnabled(false);
    chkScalable->setEnabled(false);
  }
  // Clearing the list lost the selection, so it is found again from the current factor.
  FactorChanged();
}

int TGIS_ControlFieldFactor::Execute(const TGIS_HelpEvent &_onhelp)
{
  SetHelpHandler(_onhelp);
  return ShowModal();
}

void TGIS_ControlFieldFactor::UnitChosen(int _index)
{
  if (_index <= 0)
    return;
  // Without the flag, a change reported by SetValue would make FactorChanged search again, and the
  // user's unit could jump to another of the same factor with a lower EPSG code.
  FWritingFactor = true;
  spnFactor->SetValue(cmbUnits->itemData(_index, FieldFactorFactorRole).toDouble());
  FWritingFactor = false;
}

void TGIS_ControlFieldFactor::FactorChanged()
{
  if (FWritingFactor)
    return;
  const double factor = spnFactor->Value();
  // Stays 0, the empty entry, when no unit matches. Among matches the lowest EPSG code wins
  // whatever the list order: of codes 9001 and 9036 with equal factors, 9001 is shown.
  int best = 0;
  int32_t bestEpsg = std::numeric_limits<int32_t>::max();
  for (int i = 1; i < cmbUnits->count(); ++i) {
    const int32_t epsg = cmbUnits->itemData(i, FieldFactorEpsgRole).toInt();
    if (std::abs(cmbUnits->itemData(i, FieldFactorFactorRole).toDouble() - factor) <= FieldFactorTolerance &&
        epsg < bestEpsg) {
      best = i;
      bestEpsg = epsg;
    }
  }
  cmbUnits->setCurrentIndex(best);
}
