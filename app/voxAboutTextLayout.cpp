#include "app/voxAboutTextLayout.h"

#include "app/voxLayoutControl.h"
#include "app/voxLayoutCustomizeForm.h"
#include "app/voxLayoutLookAndFeel.h"
#include "app/voxLayoutTextStorage.h"
#include "platform/rtl/MemoryStream.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>

#include <utility>

namespace {

// The gap between the two text rows.
constexpr int RowGap = 5;
// Spare groups and empty spaces without a place, for the person to use while customizing.
constexpr int SpareGroups = 2;
constexpr int SpareEmptySpaces = 4;

// Stands in for a label in the model: it asks for the label's sizes, whatever the label's
// visibility.
class TextStandIn : public QWidget
{
public:
  TextStandIn(QLabel *ALabel, QWidget *AParent) : QWidget(AParent), FLabel(ALabel)
  {
    setSizePolicy(ALabel->sizePolicy());
  }
  QSize sizeHint() const override { return FLabel->sizeHint(); }
  QSize minimumSizeHint() const override { return FLabel->minimumSizeHint(); }

private:
  QLabel *FLabel;
};

void Adopt(QLabel *label, QWidget *container, Qt::Alignment alignment)
{
  label->setParent(container);
  label->setAlignment(alignment | Qt::AlignTop);
}

// Forgets what the layout and the layouts in it know of their items' sizes.
void InvalidateAll(QLayout *layout)
{
  layout->invalidate();
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout *inner = layout->itemAt(i)->layout())
      InvalidateAll(inner);
}

// Lays out the widgets with layouts inside the control (group frames): a hidden control's
// children get no resize events that would do it.
void LayOutFrames(QWidget *control)
{
  for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    if (child->isHidden() || child->isWindow())
      continue;
    if (QLayout *inner = child->layout()) {
      InvalidateAll(inner);
      inner->setGeometry(child->contentsRect());
    }
    LayOutFrames(child);
  }
}

} // namespace

TvoxAboutTextLayout::TvoxAboutTextLayout(QWidget *AParent, const QString &AStoreName, int ASideSpace,
                                         QLabel *AFileVersion, QLabel *AComments, QLabel *ALegalCopyright,
                                         QLabel *AMessage)
    : QWidget(AParent), FStoreName(AStoreName), FSideSpace(ASideSpace),
      FLookAndFeelList(new TLayoutLookAndFeelList(this)), FModel(new TvoxLayoutControl(this))
{
  FModel->hide();
  FModel->setEnabled(false);
  // lclafZero: no offsets anywhere, the arrangement's spaces are its own items.
  auto *zero = new TLayoutStandardLookAndFeel(FLookAndFeelList);
  zero->setObjectName(QStringLiteral("lclafZero"));
  for (int i = 0; i < TLayoutLookAndFeelOffsets::Count; ++i)
    zero->Offsets().SetValue(i, 0);
  FModel->SetLookAndFeel(zero);

  Adopt(AFileVersion, this, Qt::AlignLeft);
  Adopt(AComments, this, Qt::AlignHCenter);
  Adopt(ALegalCopyright, this, Qt::AlignLeft);
  Adopt(AMessage, this, Qt::AlignRight);
  for (QLabel *label : {AFileVersion, AComments, ALegalCopyright, AMessage})
    FPlaced.push_back(Placed{label, new TextStandIn(label, FModel)});
  BuildDesignedArrangement(ASideSpace);
  FModel->installEventFilter(this);
  // The model is enabled while the person customizes it (also when the window ends it).
  FModel->OnCustomization = [this](TvoxLayoutControl *) {
    FModel->setEnabled(FModel->Customization());
    if (OnCustomization)
      OnCustomization(this);
  };
}

TvoxAboutTextLayout::~TvoxAboutTextLayout()
{
  // The model goes before the look-and-feel it is laid out with.
  delete std::exchange(FModel, nullptr);
}

void TvoxAboutTextLayout::BuildDesignedArrangement(int ASideSpace)
{
  FModel->BeginUpdate();
  TvoxLayoutGroup *root = FModel->Root();
  root->SetLayoutDirection(ldVertical);
  const auto space = [this](const QString &name, TvoxLayoutGroup *group, int width, int height) {
    TvoxLayoutEmptySpaceItem *item = FModel->CreateEmptySpace(name, group);
    item->SetWidth(width);
    item->SetHeight(height);
    return item;
  };
  const auto text = [this](const QString &name, const QString &caption, TvoxLayoutGroup *group, int index,
                           TLayoutAlignHorz alignHorz) {
    TvoxLayoutControlItem *item = FModel->CreateItem(name, FPlaced[size_t(index)].StandIn, group);
    item->SetCaption(caption);
    item->SetCaptionVisible(false);
    item->SetAlignHorz(alignHorz);
    item->SetAlignVert(avClient);
  };
  const auto row = [&](const QString &name, const QString &first, const QString &firstCaption, int firstIndex,
                       const QString &rest, const QString &restCaption, int restIndex) {
    TvoxLayoutGroup *group = FModel->CreateGroup(name, root);
    group->SetHidden(true);
    group->SetLayoutDirection(ldHorizontal);
    group->SetAlignVert(avBottom);
    space(name + QStringLiteral("Start"), group, ASideSpace, 0)->SetAlignHorz(ahLeft);
    text(first, firstCaption, group, firstIndex, ahLeft);
    text(rest, restCaption, group, restIndex, ahClient);
    space(name + QStringLiteral("End"), group, ASideSpace, 0)->SetAlignHorz(ahRight);
  };
  row(QStringLiteral("VersionRow"), QStringLiteral("FileVersion"), QStringLiteral("Version"), 0,
      QStringLiteral("Comments"), QStringLiteral("Comments"), 1);
  space(QStringLiteral("RowGap"), root, 0, RowGap)->SetAlignVert(avBottom);
  row(QStringLiteral("LegalRow"), QStringLiteral("LegalCopyright"), QStringLiteral("Legal notice"), 2,
      QStringLiteral("Message"), QStringLiteral("Message"), 3);
  space(QStringLiteral("BottomMargin"), root, 0, ASideSpace)->SetAlignVert(avBottom);
  for (int i = 1; i <= SpareGroups; ++i)
    FModel->CreateGroup(QStringLiteral("SpareGroup%1").arg(i), nullptr)->SetHidden(true);
  for (int i = 1; i <= SpareEmptySpaces; ++i)
    FModel->CreateEmptySpace(QStringLiteral("SpareEmptySpace%1").arg(i), nullptr);
  FModel->EndUpdate();
}

void TvoxAboutTextLayout::Arrange(const QSize &clientSize)
{
  if (!FModel)
    return;
  const QRect client(QPoint(0, 0), clientSize);
  FModel->setGeometry(client);
  QLayout *layout = FModel->layout();
  if (!layout)
    return;
  // A changed text reaches the label, not its stand-in.
  for (const Placed &placed : FPlaced)
    placed.StandIn->updateGeometry();
  InvalidateAll(layout);
  layout->setGeometry(client);
  LayOutFrames(FModel);
  for (const Placed &placed : FPlaced) {
    // The model shows exactly the stand-ins it places.
    if (placed.StandIn->isHidden())
      placed.Label->setGeometry(QRect());
    else
      placed.Label->setGeometry(QRect(placed.StandIn->mapTo(this, QPoint(0, 0)), placed.StandIn->size()));
  }
}

bool TvoxAboutTextLayout::event(QEvent *event)
{
  // A label's changed text asks for a new layout.
  if (event->type() == QEvent::LayoutRequest)
    Arrange(size());
  return QWidget::event(event);
}

bool TvoxAboutTextLayout::eventFilter(QObject *watched, QEvent *event)
{
  // The model rebuilt itself (e.g. while the person customizes): the labels follow.
  if (watched == FModel && event->type() == QEvent::LayoutRequest)
    Arrange(size());
  return QWidget::eventFilter(watched, event);
}

void TvoxAboutTextLayout::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  Arrange(size());
}

QString TvoxAboutTextLayout::StoreToText() const
{
  TMemoryStream stream;
  TcxTextStreamWriter writer(&stream);
  writer.IniFile().WriteString(QStringLiteral("Main"), QStringLiteral("Version"), QStringLiteral("2"));
  FModel->StoreToIniFile(writer.IniFile(), FStoreName);
  writer.EndWrite();
  return QString::fromUtf8(stream.Memory(), qsizetype(stream.Size()));
}

void TvoxAboutTextLayout::RestoreFromText(const QString &text)
{
  const QByteArray bytes = text.toUtf8();
  TMemoryStream stream;
  if (!bytes.isEmpty())
    stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.Seek(0, soBeginning);
  RestoreLayoutFromStream(FModel, &stream, FStoreName);
  Arrange(size());
}

bool TvoxAboutTextLayout::Customization() const
{
  return FModel->Customization();
}

void TvoxAboutTextLayout::SetCustomization(bool value)
{
  if (Customization() == value)
    return;
  FModel->SetCustomization(value);
}

QWidget *TvoxAboutTextLayout::CustomizeForm() const
{
  return FModel->CustomizeForm();
}
