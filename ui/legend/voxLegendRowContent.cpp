// What a layer row shows in the built-in columns, and the checks of the columns it writes into.

#include "ui/legend/voxLegendRowContent.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxTreeListColumn.h"

#include "app/voxAppHelper.h"
#include "app/voxTreeListHelpers.h"
#include "gis/viewer/GisIni.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/Exception.h"
#include "services/GisLayerProjectHelper.h"

namespace {

// The flag is a function-local static handed out by reference, so the constructor, the destructor
// and Active all work on the same bool.
bool &ProgrammaticCheckFlag()
{
  static bool flag = false;
  return flag;
}

// An Exception gives its own Message; for other exceptions the bytes of what() are read as UTF-8.
QString ErrorText(const std::exception &AError)
{
  if (const auto *error = dynamic_cast<const Exception *>(&AError))
    return error->Message();
  return QString::fromUtf8(AError.what());
}

struct TColumnRequirement
{
  TvoxColumnValueType ValueType;
  TvoxColumnEditProperties EditProperties;
};

// Indexed by built-in column number, so the order of the entries is part of the contract: 0 to 2
// are plain text, 3 is text with a button, 4 to 7 are check boxes over a small integer.
constexpr TColumnRequirement BuiltInColumnRequirements[BuiltInColumnCount] = {
    {cvtString, cepTextEdit},   {cvtString, cepTextEdit},   {cvtString, cepTextEdit},
    {cvtString, cepButtonEdit}, {cvtSmallint, cepCheckBox}, {cvtSmallint, cepCheckBox},
    {cvtSmallint, cepCheckBox}, {cvtSmallint, cepCheckBox},
};

// A virtual project layer's original path when its project names one.
QString VirtualProjectOriginalPath(TGIS_LayerAbstract &ALayer)
{
  auto *project = dynamic_cast<TGIS_LayerProject *>(&ALayer);
  TGIS_IniProject *projectFile = project ? TGIS_LayerProjectHelper::voxProjectFile(*project) : nullptr;
  if (!projectFile)
    return QString();
  projectFile->SetLayer(nullptr);
  // A missing entry reads as false, so an ordinary project gives an empty string, which
  // LegendLayerPathText takes as the cue to use the layer's own path.
  if (!projectFile->ReadBoolean(QStringLiteral("voxVirtualProjectLayer"), false))
    return QString();
  return projectFile->ReadString(QStringLiteral("voxOriginalPath"), QString());
}

QVariant IncludeInLegendValue(TLayerItem &AItem, TGIS_LayerAbstract &ALayer)
{
  if (!AItem.ShowsIncludeInLegend())
    return QVariant();
  // The layer stores the opposite sense, hence the negation: hidden gives 0. When the read fails,
  // the fallback false turns into 1 and the box shows as checked.
  return LegendSwitchValue(!LegendReadLayer(ALayer, [](TGIS_LayerAbstract &l) { return l.HideFromLegend(); }, false));
}

QVariant AllowToSetLayerPropertiesValue(TvoxGISControlLegend &ALegend, TGIS_LayerAbstract &ALayer)
{
  switch (ALegend.AllowToSetLayerProperties()) {
  case aslpAllowed: return LegendSwitchValue(true);
  case aslpDisallowed: return LegendSwitchValue(false);
  case aslpPerLayerControlled: return LegendSwitchValue(ALegend.DoGetAllowToSetLayerPropertiesForLayer(&ALayer, true));
  }
  // A mode outside the three cases leaves the cell Null.
  return QVariant();
}

// The node is used without a test, so callers must rule out a null node and a negative column
// first, as both callers here do.
void WriteCheckCell(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode, int AItemIndex, const QVariant &AValue)
{
  // The cell shows a check box from now on; Null is its grey state.
  ALegend.MarkLock();
  ANode->setData(AItemIndex, Qt::CheckStateRole, Qt::PartiallyChecked);
  ALegend.MarkUnLock();
  SetNodeValueUnmarked(ANode, AItemIndex, AValue);
}

} // namespace

void LegendLogLayerFailure(const std::exception &AError)
{
  voxAppHelper().LogErrorMessage(QStringLiteral("Can't show a layer in the legend: ") + ErrorText(AError));
}

QString LegendLayerPathText(TGIS_LayerAbstract &ALayer)
{
  // The two reads fail separately: an error while looking into the project is logged and the
  // driver path is still tried. Only when both give nothing is the cell empty.
  QString path = LegendReadLayer(ALayer, VirtualProjectOriginalPath, QString());
  if (path.isEmpty())
    path = LegendReadLayer(ALayer, [](TGIS_LayerAbstract &l) { return l.PathWithDriver(); }, QString());
  // Each CR LF pair becomes a visible backslash and n, which keeps a multi-line path on one row. A
  // lone line feed is left as it is.
  path.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  // The stored path may carry connection texts with passwords; the cell shows them masked.
  return GisPathForDisplay(path);
}

void LegendCheckBuiltInColumnType(int ABuiltInIndex, const TvoxTreeListColumn &AColumn)
{
  // The index must lie between 0 and BuiltInColumnCount - 1. Both properties have to match: column
  // 4 as a check box over cvtString still raises.
  const TColumnRequirement &required = BuiltInColumnRequirements[ABuiltInIndex];
  if (AColumn.ValueType() != required.ValueType || AColumn.EditProperties() != required.EditProperties)
    throw Exception(QStringLiteral("Invalid column type!"));
}

void LegendWriteBuiltInCell(TvoxGISControlLegend &ALegend, TLayerItem &AItem, int ABuiltInIndex, int AItemIndex)
{
  TGIS_LayerAbstract *layer = AItem.LayerObject();
  TvoxLegendNode *node = AItem.Node();
  if (!layer || !node || AItemIndex < 0)
    return;
  // A failed read writes an empty text, so the cell doesn't keep its former content.
  const auto text = [&](auto read) { SetNodeTextUnmarked(node, AItemIndex, LegendReadLayer(*layer, read, QString())); };
  const auto value = [&](const QVariant &AValue) { WriteCheckCell(ALegend, node, AItemIndex, AValue); };
  switch (ABuiltInIndex) {
  case bicCaption: text([](TGIS_LayerAbstract &l) { return l.Caption(); }); break;
  case bicName: text([](TGIS_LayerAbstract &l) { return l.Name(); }); break;
  case bicPath: SetNodeTextUnmarked(node, AItemIndex, LegendLayerPathText(*layer)); break;
  case bicCoordinateSystem:
    text([](TGIS_LayerAbstract &l) { return l.CS() ? l.CS()->FriendlyName() : QString(); });
    break;
  case bicIncludeInLegend: value(IncludeInLegendValue(AItem, *layer)); break;
  // These two switches belong to a params section, which a layer row doesn't stand for, so they
  // are grey here; TValueItem::WriteSwitchCells fills them for value rows.
  case bicSectionVisible:
  case bicLabelVisible: value(QVariant()); break;
  case bicAllowToSetLayerPropertiesPerLayer: value(AllowToSetLayerPropertiesValue(ALegend, *layer)); break;
  default: break;
  }
}

QVariant LegendIncludeInLegendValueOf(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode)
{
  return LegendSwitchCellValueOf(ALegend, ANode, bicIncludeInLegend);
}

void LegendWriteSwitchCell(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode, int ABuiltInIndex,
                           const QVariant &AValue)
{
  // Turns the built-in number into the column's current item index; a negative result means there
  // is no such column to write to.
  const int column = ALegend.DisplayIndexOfBuiltInColumn(ABuiltInIndex);
  if (ANode && column >= 0)
    WriteCheckCell(ALegend, ANode, column, AValue);
}

QVariant LegendSwitchCellValueOf(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode, int ABuiltInIndex)
{
  const int column = ALegend.DisplayIndexOfBuiltInColumn(ABuiltInIndex);
  if (!ANode || column < 0)
    return QVariant();
  const QVariant state = ANode->data(column, Qt::CheckStateRole);
  // Validity has to be tested as well: an invalid variant converts to 0, which equals
  // Qt::Unchecked, so a cell without a check state would otherwise read as off instead of Null.
  if (!state.isValid() || state.toInt() == Qt::PartiallyChecked)
    return QVariant();
  return LegendSwitchValue(state.toInt() == Qt::Checked);
}

TvoxProgrammaticCheck::TvoxProgrammaticCheck() : FWasActive(ProgrammaticCheckFlag())
{
  ProgrammaticCheckFlag() = true;
}

TvoxProgrammaticCheck::~TvoxProgrammaticCheck()
{
  // Restoring the saved value instead of clearing it lets scopes nest. The outer one saves false
  // and the inner one true; the inner destructor puts true back, so the outer scope stays active
  // until its own end writes false.
  ProgrammaticCheckFlag() = FWasActive;
}

bool TvoxProgrammaticCheck::Active()
{
  return ProgrammaticCheckFlag();
}

QVariant LegendSwitchValue(bool AOn)
{
  // An int, not a bool, in keeping with the cvtSmallint value type required of the check columns.
  return QVariant(AOn ? 1 : 0);
}
