/*
 * Checks the rows that layers get in the legend: their child nodes, the kind and text of their
 * cells, and their tie to the layer behind them. The tests follow one order: add layers to the
 * fixture's viewer, set options or handlers, let the viewer report a paint so that the rows are
 * built, then read nodes and items back. Options are changed by copying the current values,
 * editing the copy and setting it as a whole. A layer added later stands above the earlier ones,
 * so with two layers row 0 is the second one added.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/viewer/GisIni.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerProject.h"
#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendItems.h"

#include <QTemporaryDir>

#include <new>

namespace {

// The layer's row's node for the caption column's text.
QString LegendCellText(const LegendFixtureForm &AForm, int ARow, int ABuiltInColumn)
{
  // The built-in column is translated to its place in the tree first, so the tests do not depend
  // on the order of the columns.
  return AForm.TopNode(ARow)->text(AForm.Legend->DisplayIndexOfBuiltInColumn(ABuiltInColumn));
}

// A layer whose path text is given as it is.
class TLegendPathFixtureLayer : public TLegendFixtureLayer
{
public:
  TLegendPathFixtureLayer(const QString &_name, const QString &_path) : TLegendFixtureLayer(_name), FGivenPath(_path) {}
  // Overriding this lets a test put line breaks or connection text into the path cell without any
  // real data source.
  QString PathWithDriver() const override { return FGivenPath; }

private:
  QString FGivenPath;
};

} // namespace

TEST(LegendItems, ALayerRowHasHiddenLegendAndSubLayersNodes)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.Painted();
  TvoxLegendNode *row = form.TopNode(0);
  ASSERT_EQ(row->childCount(), 2);
  // The positions are fixed and other tests rely on them: child 0 is the legend group and child 1
  // the sub-layers group.
  const struct
  {
    int Index;
    QString Caption;
  } groups[] = {{0, QStringLiteral("Legend:")}, {1, QStringLiteral("Sub layers:")}};
  for (const auto &group : groups) {
    TvoxLegendNode *node = row->ChildNode(group.Index);
    ASSERT_NE(node, nullptr);
    // Neither group has anything to show for this layer. The sub-layers group becomes visible once
    // it has a child, as the sub-layer test below checks.
    EXPECT_TRUE(node->isHidden()) << group.Caption.toStdString();
    EXPECT_EQ(node->Data()->ItemCaption(), group.Caption);
    EXPECT_FALSE(form.Legend->CanSelectNode(node)) << "group nodes are never selected";
  }
  EXPECT_NE(dynamic_cast<TLegendGroupItem *>(row->ChildNode(0)->Data()), nullptr);
  EXPECT_NE(dynamic_cast<TSubLayerGroupItem *>(row->ChildNode(1)->Data()), nullptr);
}

TEST(LegendItems, AGroupLayerRowHasNoChildNodes)
{
  LegendFixtureForm form;
  form.Viewer.Add(std::make_unique<TGIS_LayerGroup>());
  form.Viewer.Painted();
  ASSERT_EQ(form.Legend->topLevelItemCount(), 1);
  // Unlike an ordinary layer, a group layer does not even get the two hidden group nodes.
  EXPECT_EQ(form.TopNode(0)->childCount(), 0);
}

TEST(LegendItems, SubLayersGetRowsUnderTheSubLayersNodeAndASubSubLayerHasDisabledCells)
{
  LegendFixtureForm form;
  auto parent = std::make_unique<TLegendFixtureLayer>(QStringLiteral("P"));
  auto child = std::make_unique<TLegendFixtureLayer>(QStringLiteral("P.child"));
  // The plain pointer is kept for the comparison below, because ownership moves on to the parent
  // and then to the viewer.
  TLegendFixtureLayer *childLayer = child.get();
  // The layers are nested from the inside out, each vector being moved into its new owner. A list
  // of unique_ptr cannot be filled from an initializer list, hence the push_back calls.
  std::vector<std::unique_ptr<TGIS_LayerAbstract>> grandChildren;
  grandChildren.push_back(std::make_unique<TLegendFixtureLayer>(QStringLiteral("P.child.deep")));
  child->AdoptSubLayers(std::move(grandChildren));
  std::vector<std::unique_ptr<TGIS_LayerAbstract>> children;
  children.push_back(std::move(child));
  parent->AdoptSubLayers(std::move(children));
  form.Viewer.Add(std::move(parent));
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  // The same permission holds for both rows, so the disabled cells of the deeper one come from its
  // missing layer and not from this setting.
  options.AllowToSetLayerProperties = aslpDisallowed;
  form.Legend->SetOptionsGIS(options);
  form.Viewer.Painted();

  TvoxLegendNode *subLayers = form.TopNode(0)->ChildNode(1);
  ASSERT_EQ(subLayers->childCount(), 1);
  EXPECT_FALSE(subLayers->isHidden());
  auto *childItem = dynamic_cast<TNormalSubLayerItem *>(subLayers->ChildNode(0)->Data());
  ASSERT_NE(childItem, nullptr);
  EXPECT_EQ(childItem->GetLayer(), childLayer);
  EXPECT_EQ(childItem->GetCaptionCellTypeEx(), cteEnabledText);

  // A sub-layer's row has the same two group nodes as a top row, so its own sub-layers are again
  // under child 1.
  TvoxLegendNode *deepNodes = subLayers->ChildNode(0)->ChildNode(1);
  ASSERT_EQ(deepNodes->childCount(), 1);
  auto *deepItem = dynamic_cast<TLayerItem *>(deepNodes->ChildNode(0)->Data());
  ASSERT_NE(deepItem, nullptr);
  EXPECT_EQ(deepItem->GetLayer(), nullptr) << "only one level of sub-layers is searched";
  EXPECT_EQ(deepItem->GetCaptionCellTypeEx(), cteDisabledText);
  EXPECT_EQ(deepItem->GetIncludeInLegendCellTypeEx(), cteDisabledBoolean);
  EXPECT_EQ(deepItem->ItemCaption(), QStringLiteral("P.child.deep")) << "its texts stay";
}

TEST(LegendItems, CellKindsFollowThePermissionAndTheQuickEditSwitches)
{
  struct Case
  {
    TAllowToSetLayerProperties Allow;
    bool QuickEdit;
    TCellTypeEx Caption;
    TCellTypeEx Switch;
  };
  // Editing is open when either the permission or the quick edit switch grants it, so only refusal
  // on both sides disables the cells. Per-layer control without a handler set by the test counts
  // as a refusal.
  const Case cases[] = {
      {aslpAllowed, false, cteEnabledText, cteEnabledBoolean},
      {aslpAllowed, true, cteEnabledText, cteEnabledBoolean},
      {aslpDisallowed, true, cteEnabledText, cteEnabledBoolean},
      {aslpDisallowed, false, cteDisabledText, cteDisabledBoolean},
      {aslpPerLayerControlled, false, cteDisabledText, cteDisabledBoolean},
  };
  for (const Case &c : cases) {
    LegendFixtureForm form;
    form.Viewer.AddFixture(QStringLiteral("A"));
    TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
    options.AllowToSetLayerProperties = c.Allow;
    // One value drives all four switches; a switch for a single column is not told apart here.
    options.QuickEditCaption = options.QuickEditIncludeInLegend = options.QuickEditSectionVisible =
        options.QuickEditLabelVisible = c.QuickEdit;
    form.Legend->SetOptionsGIS(options);
    form.Viewer.Painted();
    TLayerItem *item = form.TopItem(0);
    EXPECT_EQ(item->GetCaptionCellTypeEx(), c.Caption) << c.Allow << c.QuickEdit;
    EXPECT_EQ(item->GetIncludeInLegendCellTypeEx(), c.Switch) << c.Allow << c.QuickEdit;
    EXPECT_EQ(item->GetSectionVisibleCellTypeEx(), c.Switch);
    EXPECT_EQ(item->GetLabelVisibleCellTypeEx(), c.Switch);
    // These three do not vary over the cases: the permission cell stays enabled even where editing
    // is refused, and the name and path cells are never open.
    EXPECT_EQ(item->GetAllowToSetLayerPropertiesPerLayerCellTypeEx(), cteEnabledBoolean);
    EXPECT_EQ(item->GetNameCellTypeEx(), cteDisabledEmpty);
    EXPECT_EQ(item->GetPathCellTypeEx(), cteDisabledEmpty);
  }
}

TEST(LegendItems, PerLayerPermissionIsAskedAndShownInItsColumn)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *refused = form.Viewer.AddFixture(QStringLiteral("refused"));
  form.Viewer.AddFixture(QStringLiteral("allowed"));
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.AllowToSetLayerProperties = aslpPerLayerControlled;
  form.Legend->SetOptionsGIS(options);
  // Set before the paint, because the rows ask for the permission while they are built. The answer
  // is true for each layer but the refused one.
  form.Legend->OnGetAllowToSetLayerPropertiesForLayer = [&](QObject *, TGIS_LayerAbstract *layer, bool &value,
                                                           bool) { value = layer != refused; };
  form.Viewer.Painted();
  const int column = form.Legend->DisplayIndexOfBuiltInColumn(bicAllowToSetLayerPropertiesPerLayer);
  // Row 0 is the layer added second, the allowed one; the refused one is in row 1.
  EXPECT_EQ(form.TopNode(0)->checkState(column), Qt::Checked);
  EXPECT_EQ(form.TopNode(1)->checkState(column), Qt::Unchecked);
  EXPECT_EQ(form.TopItem(1)->GetCaptionCellTypeEx(), cteDisabledText);
  EXPECT_EQ(form.TopItem(0)->GetCaptionCellTypeEx(), cteEnabledText);
  // Include in legend shows the layer's flag; the style switches are grey (Null).
  EXPECT_EQ(form.TopNode(0)->checkState(form.Legend->DisplayIndexOfBuiltInColumn(bicIncludeInLegend)), Qt::Checked);
  EXPECT_EQ(form.TopNode(0)->checkState(form.Legend->DisplayIndexOfBuiltInColumn(bicSectionVisible)),
            Qt::PartiallyChecked);
}

TEST(LegendItems, WithoutCollapsingALayersCollapsedFlagIsCleared)
{
  for (const bool allowCollapse : {true, false}) {
    LegendFixtureForm form;
    TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
    // Set before the first build, which reads the flag to decide whether the row starts collapsed.
    a->SetCollapsed(true);
    TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
    options.AllowCollapseLayer = allowCollapse;
    form.Legend->SetOptionsGIS(options);
    form.Viewer.Painted();
    // With collapsing allowed, the flag stays and the row is closed. Without it, the build writes
    // back to the layer itself: the flag is reset and the row is open.
    EXPECT_EQ(a->Collapsed(), allowCollapse);
    EXPECT_EQ(form.TopNode(0)->isExpanded(), !allowCollapse);
  }
}

TEST(LegendItems, PathCellShowsLineBreaksAsBackslashNAndMasksPasswords)
{
  LegendFixtureForm form;
  form.Viewer.Add(std::make_unique<TLegendPathFixtureLayer>(QStringLiteral("lines"),
                                                            QStringLiteral("first\r\nsecond")));
  form.Viewer.Add(std::make_unique<TLegendPathFixtureLayer>(
      QStringLiteral("secret"), QStringLiteral("Server=db;User=u;Password=hunter2;Table=roads")));
  form.Viewer.Painted();
  // The carriage return and line feed together become one visible pair, a backslash and the letter
  // n, which keeps the cell on a single line.
  EXPECT_EQ(LegendCellText(form, 1, bicPath), QStringLiteral("first\\nsecond"));
  const QString masked = LegendCellText(form, 0, bicPath);
  EXPECT_FALSE(masked.contains(QStringLiteral("hunter2"))) << masked.toStdString();
  // Blanking the whole text would also hide the password, so a harmless part is checked to be
  // still readable.
  EXPECT_TRUE(masked.contains(QStringLiteral("Server=db")));
}

TEST(LegendItems, AVirtualProjectLayerShowsItsOriginalPath)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case
  {
    const char *File;
    bool Virtual;
    QString OriginalPath;
    bool ShowsOriginal;
  };
  // The original path is shown only when the project is marked virtual and the path is not empty.
  // The second case lacks the path and the third the mark, and both fall back to the file's own
  // path.
  const Case cases[] = {
      {"virtual.dezed", true, QStringLiteral("/data/original.dezed"), true},
      {"virtual_empty.dezed", true, QString(), false},
      {"plain.dezed", false, QStringLiteral("/data/original.dezed"), false},
  };
  for (const Case &c : cases) {
    const QString path = folder.filePath(QString::fromLatin1(c.File));
    {
      // The inner block ends the ini object's life after saving, so the project layer below reads
      // a finished file.
      TGIS_IniProject ini(nullptr, path);
      ini.SetLayer(nullptr);
      ini.WriteBoolean(QStringLiteral("voxVirtualProjectLayer"), c.Virtual, false);
      ini.WriteString(QStringLiteral("voxOriginalPath"), c.OriginalPath, QString());
      ini.Save();
    }
    LegendFixtureForm form;
    auto project = std::make_unique<TGIS_LayerProject>();
    project->SetPath(path);
    form.Viewer.Add(std::move(project));
    form.Viewer.Painted();
    ASSERT_EQ(form.Legend->topLevelItemCount(), 1) << c.File;
    EXPECT_NE(dynamic_cast<TNormalProjectLayerItem *>(form.TopItem(0)), nullptr);
    const QString shown = LegendCellText(form, 0, bicPath);
    if (c.ShowsOriginal)
      EXPECT_EQ(shown, c.OriginalPath) << c.File;
    else
      EXPECT_TRUE(shown.startsWith(path)) << c.File << " " << shown.toStdString();
  }
}

TEST(LegendItems, ARowDoesNotTakeOverALayerMadeAtItsFreedLayersAddress)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *layer = form.Viewer.AddFixture(QStringLiteral("Old"));
  form.Viewer.Painted();
  TLayerItem *row = form.TopItem(0);
  ASSERT_EQ(row->GetLayer(), layer);

  // The layer is freed and a new one made in its place, as an allocator may hand out the same
  // address again; the viewer's list holds the new one.
  layer->~TLegendFixtureLayer();
  // The memory is reused without being freed, so the viewer's owning pointer stays valid and later
  // destroys the new object. The type is the same, so the old pointer now refers to the new layer.
  new (layer) TLegendFixtureLayer(QStringLiteral("New"));

  // The address still matches, so a row that compared pointers alone would pass the new layer off
  // as its own. No paint is reported in between, so this is the old row and not a rebuilt one.
  EXPECT_EQ(row->GetLayer(), nullptr);
  EXPECT_EQ(form.Legend->FindLayerNode(layer), nullptr);
}
