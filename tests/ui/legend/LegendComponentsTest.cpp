/*
 * Checks the parts the legend is assembled from: references that find a component by name, the
 * eight built-in columns, the coordinate-system action and the deletion of nodes. A reference
 * looks up a child of its holder's owner, links it, and from then on frees it when the name
 * changes or is emptied; if something else frees the component first, the holder is notified. The
 * legend makes its columns when its window is created, unless the owner already has named ones.
 * QPointer is used where a test has to see that an object is gone without touching it.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "app/voxActionList.h"
#include "app/voxMessageDialog.h"
#include "ui/legend/voxComponent.h"
#include "ui/legend/voxTreeListColumn.h"

#include <QPointer>

namespace {

// A holder over an owner that counts the free notifications it receives.
class TComponentHolderProbe : public TvoxComponentHolder
{
public:
  QObject *ComponentOwner() const override { return Owner; }
  QObject *NotificationReceiver() override { return &Receiver; }
  // Counts each call, but empties the reference only when the freed object is the one it holds, so
  // news about another component leaves the link alone.
  void ComponentFreed(QObject *AComponent) override
  {
    ++Notifications;
    if (Reference.Component == AComponent)
      Reference.Forget();
  }

  QObject *Owner = nullptr;
  // Declared before Reference and so destroyed after it, which keeps the receiver alive while the
  // reference is torn down.
  QObject Receiver;
  TvoxComponent<QObject> Reference;
  int Notifications = 0;
};

// The owner is the parent, which is where Resolve searches by object name; the child lives until
// something frees it or the owner goes.
QObject *NamedChild(QObject &AOwner, const QString &AName)
{
  auto *child = new QObject(&AOwner);
  child->setObjectName(AName);
  return child;
}

} // namespace

TEST(ComponentReference, ResolveLinksByNameAndReleaseFreesWhatItLinked)
{
  QObject owner;
  TComponentHolderProbe holder;
  holder.Owner = &owner;
  // Becomes null by itself when the object is deleted, so the test can see the release without
  // reading a dead pointer.
  QPointer<QObject> first = NamedChild(owner, QStringLiteral("Action1"));

  holder.Reference.Name = QStringLiteral("Action1");
  EXPECT_TRUE(holder.Reference.Resolve(holder));
  EXPECT_EQ(holder.Reference.Component, first.data());
  // Twice on one name links once: one free notification, not two.
  EXPECT_TRUE(holder.Reference.Resolve(holder));

  // An empty name releases: the linked component is freed.
  holder.Reference.Name.clear();
  EXPECT_FALSE(holder.Reference.Resolve(holder));
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(holder.Reference.Component, nullptr);
  EXPECT_EQ(holder.Notifications, 0) << "the holder freed it itself";
}

TEST(ComponentReference, AComponentFreedElsewhereEmptiesTheReferenceOnce)
{
  QObject owner;
  TComponentHolderProbe holder;
  holder.Owner = &owner;
  QObject *column = NamedChild(owner, QStringLiteral("Column1"));
  holder.Reference.Name = QStringLiteral("Column1");
  ASSERT_TRUE(holder.Reference.Resolve(holder));
  // Resolved twice on purpose: a second link would deliver two notifications for the one deletion
  // below.
  ASSERT_TRUE(holder.Reference.Resolve(holder));
  delete column;
  EXPECT_EQ(holder.Notifications, 1);
  EXPECT_EQ(holder.Reference.Component, nullptr);
  // The name is emptied together with the pointer, so it has to be set again before the next
  // lookup.
  EXPECT_TRUE(holder.Reference.Name.isEmpty());
  holder.Reference.Name = QStringLiteral("Column1");
  EXPECT_FALSE(holder.Reference.Resolve(holder)) << "nothing of that name is left";
}

TEST(ComponentReference, ResolvingAnotherNameFreesThePreviousComponent)
{
  QObject owner;
  TComponentHolderProbe holder;
  holder.Owner = &owner;
  QPointer<QObject> first = NamedChild(owner, QStringLiteral("A1"));
  QObject *second = NamedChild(owner, QStringLiteral("A2"));
  holder.Reference.Name = QStringLiteral("A1");
  ASSERT_TRUE(holder.Reference.Resolve(holder));
  holder.Reference.Name = QStringLiteral("A2");
  EXPECT_TRUE(holder.Reference.Resolve(holder));
  // Linking A2 frees A1 although nobody asked for that directly; a reference owns what it has
  // linked.
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(holder.Reference.Component, second);

  // Without an owner nothing changes.
  holder.Owner = nullptr;
  holder.Reference.Name = QStringLiteral("A1");
  // The name now says A1 while the component is still A2: a failed lookup for want of an owner
  // keeps the old link.
  EXPECT_FALSE(holder.Reference.Resolve(holder));
  EXPECT_EQ(holder.Reference.Component, second);
}

TEST(LegendBuiltInColumns, ALegendMadeInCodeGetsItsEightColumnsWhenItsWindowIsMade)
{
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  // The constructor makes no columns, which leaves room to name existing ones before the window is
  // created.
  EXPECT_TRUE(legend->Columns().empty());
  legend->CreateWnd();
  // Listed by built-in index, which the loop below uses to fetch the columns; only the Caption
  // column starts visible.
  const struct
  {
    const char *Caption;
    int Width;
    bool Visible;
    TvoxColumnValueType Type;
  } expected[] = {
      {"Caption", 250, true, cvtString},          {"Name", 150, false, cvtString},
      {"Path", 300, false, cvtString},            {"Coordinate system", 150, false, cvtString},
      {"Include in legend", 150, false, cvtSmallint}, {"Section visible", 150, false, cvtSmallint},
      {"Label visible", 150, false, cvtSmallint}, {"Allow to set layer properties", 200, false, cvtSmallint},
  };
  ASSERT_EQ(legend->Columns().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    TvoxTreeListColumn *column = legend->BuiltInColumn(i);
    ASSERT_NE(column, nullptr) << i;
    EXPECT_EQ(column->Caption(), QString::fromLatin1(expected[i].Caption));
    EXPECT_EQ(column->Width(), expected[i].Width) << i;
    EXPECT_EQ(column->Visible(), expected[i].Visible) << i;
    EXPECT_EQ(column->ValueType(), expected[i].Type) << i;
    // The tree knows columns by display position, so the built-in index has to be translated
    // before asking whether one is hidden.
    EXPECT_EQ(legend->isColumnHidden(legend->DisplayIndexOfBuiltInColumn(i)), !expected[i].Visible) << i;
    EXPECT_EQ(legend->BuiltInArrayIndexOfColumn(column), i);
    EXPECT_EQ(column->parent(), &owner) << "the owner holds the columns";
  }
  // Generated object names count from 1, while built-in indices count from 0.
  EXPECT_EQ(legend->BuiltInColumn(0)->objectName(), QStringLiteral("voxTreeListColumn1"));
  EXPECT_EQ(legend->BuiltInArrayIndexOfColumn(nullptr), -1);

  // The coordinate-system button runs the built-in action, disabled, of category "Map".
  TAction *action = legend->BuiltInQuickEditCoordinateSystemAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(legend->GetCoordinateSystemButtonAction(), action);
  EXPECT_FALSE(action->isEnabled());
  EXPECT_EQ(action->property("Category").toString(), QStringLiteral("Map"));
  EXPECT_EQ(action->parent(), &owner);
  ASSERT_NE(legend->BuiltInActionList(), nullptr);
  EXPECT_TRUE(legend->BuiltInActionList()->Actions().contains(action));

  // A foreign action frees the built-in one and its list.
  QPointer<TAction> builtIn = action;
  QPointer<TActionList> builtInList = legend->BuiltInActionList();
  TAction foreign(nullptr);
  legend->SetCoordinateSystemButtonAction(&foreign);
  EXPECT_TRUE(builtIn.isNull());
  EXPECT_TRUE(builtInList.isNull());
  EXPECT_EQ(legend->GetCoordinateSystemButtonAction(), &foreign);
  // Clearing the button's action makes the legend provide a built-in one again, and also drops the
  // foreign action, which lives on this function's stack.
  legend->SetCoordinateSystemButtonAction(nullptr);
  EXPECT_NE(legend->BuiltInQuickEditCoordinateSystemAction(), nullptr);
  delete legend;
}

TEST(LegendBuiltInColumns, NamedColumnsOfTheOwnerAreKeptAndNoneAreMade)
{
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  // Only "check" and the button at index 3 affect the setup: check columns hold small integers
  // with check boxes, the others hold strings.
  const char *types[] = {"text", "text", "text", "button", "check", "check", "check", "check"};
  for (int i = 0; i < 8; ++i) {
    TvoxTreeListColumn *column = legend->CreateColumn();
    column->setObjectName(QStringLiteral("formColumn%1").arg(i + 1));
    column->SetCaption(i == 0 ? QStringLiteral("Layers") : QStringLiteral("c%1").arg(i));
    const bool check = QString::fromLatin1(types[i]) == QLatin1String("check");
    column->SetValueType(check ? cvtSmallint : cvtString);
    column->SetEditProperties(check ? cepCheckBox : i == 3 ? cepButtonEdit : cepTextEdit);
    // The link goes by object name, so the name has to be set on the column before it is passed on
    // here.
    legend->SetBuiltInColumnName(i, column->objectName());
  }
  // Loaded() runs after the names are set and before the window is made; with the eight places
  // taken, CreateWnd adds no further columns.
  legend->Loaded();
  legend->CreateWnd();
  EXPECT_EQ(legend->Columns().size(), 8u);
  EXPECT_EQ(legend->BuiltInColumn(0)->Caption(), QStringLiteral("Layers"));
  EXPECT_EQ(legend->headerItem()->text(0), QStringLiteral("Layers"));
  delete legend;
}

TEST(LegendBuiltInColumns, OutOfRangeAndWrongColumnsAreRefused)
{
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  legend->CreateWnd();
  // The nearest values on either side of the valid range 0 to 7.
  for (const int index : {-1, 8}) {
    try {
      legend->CreateBuiltInColumn(index);
      FAIL() << index;
    } catch (const Exception &error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Label column index out of range!"));
    }
  }
  // A Name column that holds check boxes cannot take a layer's name.
  legend->BuiltInColumn(bicName)->SetEditProperties(cepCheckBox);
  TLegendFixtureViewer viewer;
  viewer.SetProjectOpen(true);
  viewer.AddFixture(QStringLiteral("A"));
  legend->SetGIS_Viewer(&viewer);
  try {
    // Called directly and not through a paint, so the exception reaches this test.
    legend->ActualizeControlLegend();
    FAIL() << "a row was filled into a wrong column";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Invalid column type!"));
  }
  // The Caption cell before it was written; the rest of the row stays unset.
  ASSERT_EQ(legend->topLevelItemCount(), 1);
  // Cells are filled in column order: Caption is written, Name raises the error, and Path, which
  // comes later, stays empty.
  EXPECT_EQ(legend->topLevelItem(0)->text(0), QStringLiteral("A"));
  EXPECT_TRUE(legend->topLevelItem(0)->text(legend->DisplayIndexOfBuiltInColumn(bicPath)).isEmpty());
  // Detached while both objects are alive, before the legend is deleted.
  legend->SetGIS_Viewer(nullptr);
  delete legend;
}

TEST(LegendBuiltInColumns, NodesWhoseItemsFailToGoAreDeletedAnyway)
{
  class TFailingItem : public TLegendItem
  {
  public:
    using TLegendItem::TLegendItem;
    // Destructors are noexcept unless told otherwise, and a throw out of one would end the
    // process; noexcept(false) lets the exception reach DeleteNode.
    ~TFailingItem() noexcept(false) override { throw Exception(QStringLiteral("refuses to go")); }
  };
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  legend->CreateWnd();
  auto *node = new TvoxLegendNode;
  legend->addTopLevelItem(node);
  new TFailingItem(node);
  // The item's exception has to be held back inside DeleteNode, and the node still has to leave
  // the tree, so one failing item cannot keep a row alive.
  EXPECT_NO_THROW(legend->DeleteNode(node));
  EXPECT_EQ(legend->topLevelItemCount(), 0);
  delete legend;
}
