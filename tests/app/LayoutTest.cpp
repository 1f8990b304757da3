/*
 * Drives the layout control from its look-and-feel offsets through geometry and stored text to the
 * customization window. TextLayout builds one tree of groups and items, and Arrangement turns such
 * a tree into a string, so a whole arrangement can be compared before and after a change. A copied
 * look-and-feel takes offsets below zero, and these reach the Qt layouts as smaller margins.
 * Storing and restoring go through a memory stream, which has to be rewound before it is read.
 */
#include "app/voxLayoutControl.h"
#include "app/voxLayoutCustomizeForm.h"
#include "app/voxLayoutLookAndFeel.h"
#include "app/voxLayoutTextStorage.h"
#include "platform/rtl/MemoryStream.h"
#include "tests/app/EventLoopHelpers.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The arrangement of the control as text: each placed item with its alignment (and a group's
// direction and items), then the available items.
QString Arrangement(const TvoxLayoutItem *item)
{
  // The recursion writes a group's items in order inside brackets, so a moved item, a swapped
  // pair, a changed alignment or a hidden item each give a different text. The enums appear as
  // plain numbers.
  QString text = item->objectName() + QLatin1Char('/') + QString::number(item->AlignHorz()) +
                 QString::number(item->AlignVert()) + (item->Visible() ? QString() : QStringLiteral("/hidden"));
  if (const auto *group = dynamic_cast<const TvoxLayoutGroup *>(item)) {
    text += QLatin1Char('/') + QString::number(group->LayoutDirection()) + QLatin1Char('(');
    for (int i = 0; i < group->Count(); ++i)
      text += (i ? QStringLiteral(" ") : QString()) + Arrangement(group->Items(i));
    text += QLatin1Char(')');
  }
  return text;
}

QString Arrangement(const TvoxLayoutControl &control)
{
  QString text = Arrangement(control.Root()) + QStringLiteral(" available:");
  for (const TvoxLayoutItem *item : control.AvailableItems())
    text += QLatin1Char(' ') + item->objectName();
  return text;
}

// A text window of the splash window's kind: a bottom row with the version (left) and the
// comments (centre) between two side spaces, a row with the legal notice (left) and the message
// (right), and spare groups and spaces for customization.
struct TextLayout
{
  TextLayout()
  {
    control.resize(400, 120);
    control.BeginUpdate();
    TvoxLayoutGroup *root = control.Root();
    root->SetLayoutDirection(ldVertical);
    bottom = control.CreateGroup(QStringLiteral("grpBottom"), root);
    bottom->SetHidden(true);
    bottom->SetLayoutDirection(ldHorizontal);
    control.CreateEmptySpace(QStringLiteral("spcLeft"), bottom)->SetWidth(25);
    version = control.CreateItem(QStringLiteral("itmVersion"), new QLabel(QStringLiteral("Ver. 1.0.0.0")), bottom);
    comments = control.CreateItem(QStringLiteral("itmComments"), new QLabel(QStringLiteral("Comments")), bottom);
    comments->SetAlignHorz(ahCenter);
    control.CreateEmptySpace(QStringLiteral("spcRight"), bottom)->SetWidth(25);
    lower = control.CreateGroup(QStringLiteral("grpLower"), root);
    lower->SetHidden(true);
    lower->SetLayoutDirection(ldHorizontal);
    legal = control.CreateItem(QStringLiteral("itmLegal"), new QLabel(QStringLiteral("Copyright")), lower);
    message = control.CreateItem(QStringLiteral("itmMessage"), new QLabel(QStringLiteral("Please wait...")), lower);
    message->SetAlignHorz(ahRight);
    // A null parent leaves the new group unplaced, among the control's available items, from where
    // a test can place it later.
    control.CreateGroup(QStringLiteral("grpSpare"), nullptr);
    control.CreateEmptySpace(QStringLiteral("spcSpare"), nullptr);
    control.EndUpdate();
  }

  TvoxLayoutControl control;
  TvoxLayoutGroup *bottom, *lower;
  TvoxLayoutControlItem *version, *comments, *legal, *message;
};

QByteArray Stored(TvoxLayoutControl &control)
{
  TMemoryStream stream;
  StoreLayoutToStream(&control, &stream, QStringLiteral("lcoText"));
  return QByteArray(stream.Memory(), qsizetype(stream.Size()));
}

} // namespace

TEST(LayoutLookAndFeel, OffsetsStopAtTheirMinimum)
{
  TvoxLayoutCxLookAndFeel own;
  TLayoutLookAndFeelOffsets &offsets = own.Offsets();
  int changes = 0;
  QObject subscriber;
  own.Subscribe(&subscriber, [&] { ++changes; });
  // The minimum for this offset is -7, so -10 stops there; the item offset stops at 0. Each of the
  // two calls changes a value and notifies once, while setting 0 a second time notifies nobody.
  offsets.SetItemsAreaOffsetHorz(-10);
  EXPECT_EQ(offsets.ItemsAreaOffsetHorz(), -7);
  offsets.SetItemOffset(-1);
  EXPECT_EQ(offsets.ItemOffset(), 0);
  EXPECT_EQ(changes, 2);
  offsets.SetItemOffset(0);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(offsets.IsStored(3));
  EXPECT_FALSE(offsets.IsStored(0));
  const int defaults[] = {3, 3, 4, 0, 0, 7, 7};
  for (int i = 0; i < TLayoutLookAndFeelOffsets::Count; ++i)
    EXPECT_EQ(TLayoutLookAndFeelOffsets::GetDefaultValue(i), defaults[i]);

  // The plain kind keeps every offset at 0 and above.
  TLayoutCxLookAndFeel plain;
  plain.Offsets().SetItemsAreaOffsetVert(-3);
  EXPECT_EQ(plain.Offsets().ItemsAreaOffsetVert(), 0);
}

TEST(LayoutLookAndFeel, ASharedLookAndFeelIsReplacedByTighterCopies)
{
  // The list is declared before the control and so is destroyed after it, which keeps the
  // look-and-feels it holds alive as long as the control refers to them.
  TLayoutLookAndFeelList list;
  auto *shared = new TLayoutCxLookAndFeel(&list);
  shared->Offsets().SetItemsAreaOffsetHorz(3);
  auto *other = new TLayoutStandardLookAndFeel(&list);
  TvoxLayoutControl control;
  TvoxLayoutGroup *group = control.CreateGroup(QStringLiteral("grpA"), control.Root());
  TvoxLayoutGroup *otherGroup = control.CreateGroup(QStringLiteral("grpB"), control.Root());
  control.SetLookAndFeel(shared);
  group->SetLookAndFeel(shared);
  otherGroup->SetLookAndFeel(other);

  ReplaceSharedLayoutLookAndFeel(&control, &list, shared);
  auto *controlCopy = dynamic_cast<TvoxLayoutCxLookAndFeel *>(control.LookAndFeel());
  auto *groupCopy = dynamic_cast<TvoxLayoutCxLookAndFeel *>(group->LookAndFeel());
  ASSERT_NE(controlCopy, nullptr);
  ASSERT_NE(groupCopy, nullptr);
  EXPECT_NE(controlCopy, groupCopy);
  EXPECT_EQ(controlCopy->parent(), &list);
  // Each copy is 7 tighter than the shared one: 3 - 7 = -4 horizontally and 0 - 7 = -7 vertically.
  // Control and group get separate copies, and the shared one keeps its 3 for other users.
  EXPECT_EQ(controlCopy->Offsets().ItemsAreaOffsetHorz(), -4);
  EXPECT_EQ(controlCopy->Offsets().ItemsAreaOffsetVert(), -7);
  EXPECT_EQ(groupCopy->Offsets().ItemsAreaOffsetHorz(), -4);
  EXPECT_EQ(otherGroup->LookAndFeel(), other);
  EXPECT_EQ(shared->Offsets().ItemsAreaOffsetHorz(), 3);

  // A control of another look-and-feel keeps it; its items of the shared one get copies.
  TvoxLayoutControl second;
  second.SetLookAndFeel(other);
  TvoxLayoutGroup *item = second.CreateGroup(QString(), second.Root());
  item->SetLookAndFeel(shared);
  ReplaceSharedLayoutLookAndFeel(&second, &list, shared);
  EXPECT_EQ(second.LookAndFeel(), other);
  EXPECT_NE(dynamic_cast<TvoxLayoutCxLookAndFeel *>(item->LookAndFeel()), nullptr);

  // Only the cx kind is replaced, and only with all three given.
  otherGroup->SetLookAndFeel(other);
  // Neither call may do anything: other is of the standard kind, and the second call has no list
  // to hold the copies.
  ReplaceSharedLayoutLookAndFeel(&control, &list, other);
  ReplaceSharedLayoutLookAndFeel(&control, nullptr, controlCopy);
  EXPECT_EQ(otherGroup->LookAndFeel(), other);
  EXPECT_EQ(control.LookAndFeel(), controlCopy);
}

TEST(LayoutControl, OffsetsBecomeMarginsAndSpacing)
{
  TLayoutLookAndFeelList list;
  auto *shared = new TLayoutCxLookAndFeel(&list);
  TvoxLayoutControl control;
  control.SetLookAndFeel(shared);
  TvoxLayoutGroup *group = control.CreateGroup(QStringLiteral("grpFramed"), control.Root());
  control.CreateItem(QStringLiteral("itmName"), new QLabel(QStringLiteral("x")), group)->SetCaptionVisible(true);
  const QLayout *root = control.layout()->itemAt(0)->layout();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->contentsMargins(), QMargins(7, 7, 7, 7));
  EXPECT_EQ(root->spacing(), 4);
  const QGroupBox *frame = control.findChild<QGroupBox *>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(7, 7, 7, 7));

  ReplaceSharedLayoutLookAndFeel(&control, &list, shared);
  // The frame is looked up again so that the check does not rely on the earlier group box
  // surviving the new layout.
  frame = control.findChild<QGroupBox *>();
  ASSERT_NE(frame, nullptr);
  // The frame had margins of 7 at offset 0, so the copy's offset of -7 brings them to 0.
  EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
  // A change of the look-and-feel lays the control out again.
  control.LookAndFeel()->Offsets().SetRootItemsAreaOffsetHorz(2);
  // The root offset is itself the margin: 2 replaces the default 7 at left and right, and 7 stays
  // at top and bottom.
  EXPECT_EQ(control.layout()->itemAt(0)->layout()->contentsMargins(), QMargins(2, 7, 2, 7));
}

TEST(LayoutControl, ItemsLieWhereTheirAlignmentPutsThem)
{
  TextLayout text;
  text.control.show();
  ASSERT_TRUE(WaitUntil([&] { return text.message->Control()->isVisible(); }));
  // Activating carries out a pending layout at once, so the geometries read next are up to date.
  text.control.layout()->activate();
  const QRect message = text.message->Control()->geometry();
  const QRect legal = text.legal->Control()->geometry();
  const QRect version = text.version->Control()->geometry();
  const QRect comments = text.comments->Control()->geometry();
  EXPECT_EQ(legal.left(), 7);
  // QRect::right() is left plus width minus 1, so an item ending at the right margin of 7 in a 400
  // pixel control has 392. The version starts at 36: margin 7, side space 25 and spacing 4.
  EXPECT_EQ(message.right(), 400 - 7 - 1);
  EXPECT_EQ(version.left(), 7 + 25 + 4);
  // The centre depends on the width of the texts in the current font, hence the wide tolerance.
  EXPECT_NEAR(comments.center().x(), 200, 40);
  EXPECT_LT(version.bottom(), legal.top());
  EXPECT_FALSE(text.control.FindItem(QStringLiteral("grpSpare"))->Group());
}

TEST(LayoutControl, AnArrangementWrittenAsTextIsRestored)
{
  TextLayout text;
  const QString designed = Arrangement(text.control);
  const QByteArray stored = Stored(text.control);
  EXPECT_TRUE(stored.contains("[lcoText.itmMessage]\r\nGroup=grpLower\r\nIndex=1\r\nAlignHorz=Right\r\n"))
      << stored.constData();

  // Rearranged as a person might: rows swapped, the message moved to the other row and centred,
  // the comments taken out, a spare space placed and the lower row turned into a column.
  text.bottom->MoveTo(text.control.Root(), 1);
  text.message->MoveTo(text.bottom, 0);
  text.message->SetAlignHorz(ahCenter);
  text.comments->MoveTo(nullptr);
  text.control.FindItem(QStringLiteral("spcSpare"))->MoveTo(text.lower);
  text.lower->SetLayoutDirection(ldVertical);
  text.legal->SetVisible(false);
  ASSERT_NE(Arrangement(text.control), designed);

  TMemoryStream stream;
  stream.WriteBuffer(stored.constData(), stored.size());
  stream.SetPosition(0);
  RestoreLayoutFromStream(&text.control, &stream, QStringLiteral("lcoText"));
  EXPECT_EQ(Arrangement(text.control), designed);
  // Storing the restored control has to give the same bytes, which can also reveal a stored value
  // that Arrangement leaves out.
  EXPECT_EQ(Stored(text.control), stored);

  // Another store name finds nothing, and changes nothing.
  stream.SetPosition(0);
  RestoreLayoutFromStream(&text.control, &stream, QStringLiteral("lcoOther"));
  EXPECT_EQ(Arrangement(text.control), designed);
}

TEST(LayoutControl, AnEmptyStreamReadsNothing)
{
  TMemoryStream stream;
  TcxTextStreamReader reader(&stream);
  EXPECT_FALSE(reader.CanRead());
  // BeginRead may be called even when CanRead answers false; it then leaves an ini file without
  // sections, so restoring has nothing to apply.
  reader.BeginRead();
  EXPECT_TRUE(reader.IniFile().ReadSections().isEmpty());
  EXPECT_FALSE(TcxTextStreamReader(nullptr).CanRead());

  TextLayout text;
  const QString designed = Arrangement(text.control);
  RestoreLayoutFromStream(&text.control, &stream, QStringLiteral("lcoText"));
  EXPECT_EQ(Arrangement(text.control), designed);
}

TEST(LayoutCustomization, TheWindowMovesItemsButNeitherAddsNorDeletes)
{
  TextLayout text;
  QList<bool> modes;
  text.control.OnCustomization = [&modes](TvoxLayoutControl *control) { modes << control->Customization(); };
  text.control.SetCustomization(true);
  TvoxLayoutControlCustomizeForm *form = text.control.CustomizeForm();
  ASSERT_NE(form, nullptr);
  for (const QAction *action : form->findChildren<QAction *>())
    for (const char *word : {"Add", "Delete", "Store", "Restore"})
      EXPECT_FALSE(action->text().contains(QLatin1String(word))) << action->text().toStdString();

  form->SelectItem(text.message);
  ASSERT_EQ(form->SelectedItem(), text.message);
  // The key goes to the tree and to the window, as either could handle it. sendEvent delivers at
  // once, so the group can be checked without running the event loop.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(form->ItemsTree(), &del);
  QCoreApplication::sendEvent(form, &del);
  EXPECT_EQ(text.message->Group(), text.lower);

  // The actions work on the selected item, which is still the message. It is the second item of
  // its row, so one step up takes it from index 1 to 0.
  form->actMoveUp->trigger();
  EXPECT_EQ(text.message->Index(), 0);
  form->actAlignHorz[ahClient]->trigger();
  EXPECT_EQ(text.message->AlignHorz(), ahClient);
  form->actMakeAvailable->trigger();
  EXPECT_TRUE(text.control.AvailableItems().contains(text.message));
  form->SelectItem(text.bottom);
  form->actLayoutDirection->trigger();
  EXPECT_EQ(text.bottom->LayoutDirection(), ldVertical);
  form->SelectItem(text.message);
  EXPECT_EQ(form->SelectedAvailableItem(), text.message);
  // The window keeps two selections, one in the tree and one among the available items. Selecting
  // the version and then the message sets both, so placing puts the message in the version's group
  // right after it, at the version's index plus 1.
  form->SelectItem(text.version);
  form->SelectItem(text.message);
  form->actPlaceItem->trigger();
  EXPECT_EQ(text.message->Group(), text.bottom);
  EXPECT_EQ(text.message->Index(), text.version->Index() + 1);

  // Closing the window ends the customization and runs the callback a second time, hence true and
  // then false.
  form->close();
  EXPECT_FALSE(text.control.Customization());
  EXPECT_EQ(modes, (QList<bool>{true, false}));
}
