#include "app/voxAboutTextLayout.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

// The gap between the two text rows.
constexpr int RowGap = 5;

void Adopt(QLabel *label, QWidget *container, Qt::Alignment alignment)
{
  label->setParent(container);
  label->setAlignment(alignment | Qt::AlignTop);
  // The arrangement is needed to draw the texts into the picture also while the labels are hidden.
  QSizePolicy policy = label->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  label->setSizePolicy(policy);
}

QHBoxLayout *Row(int sideSpace, QLabel *first, QLabel *rest)
{
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addSpacing(sideSpace);
  row->addWidget(first, 0);
  row->addWidget(rest, 1);
  row->addSpacing(sideSpace);
  return row;
}

// Forgets what the layout and the layouts in it know of their items' sizes (a changed text of a
// label reaches only the outer one).
void InvalidateAll(QLayout *layout)
{
  layout->invalidate();
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout *inner = layout->itemAt(i)->layout())
      InvalidateAll(inner);
}

} // namespace

TvoxAboutTextLayout::TvoxAboutTextLayout(QWidget *AParent, const QString &AStoreName, int ASideSpace,
                                         QLabel *AFileVersion, QLabel *AComments, QLabel *ALegalCopyright,
                                         QLabel *AMessage)
    : QWidget(AParent), FStoreName(AStoreName), FSideSpace(ASideSpace)
{
  // TODO(layout): build this arrangement in the layout control of the layout helpers (a hidden
  // root group with the two rows as groups, each label a layout item with a hidden caption,
  // sizable both ways; side spaces and the bottom margin as empty spaces; further empty groups
  // and 10 x 10 empty spaces without a place, for customization; look-and-feel lclafZero), so that
  // StoreToText, RestoreFromText and the customization below work on it.
  Adopt(AFileVersion, this, Qt::AlignLeft);
  Adopt(AComments, this, Qt::AlignHCenter);
  Adopt(ALegalCopyright, this, Qt::AlignLeft);
  Adopt(AMessage, this, Qt::AlignRight);
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);
  FLayout->addStretch(1);
  FLayout->addLayout(Row(FSideSpace, AFileVersion, AComments));
  FLayout->addSpacing(RowGap);
  FLayout->addLayout(Row(FSideSpace, ALegalCopyright, AMessage));
  FLayout->addSpacing(FSideSpace);
}

TvoxAboutTextLayout::~TvoxAboutTextLayout() = default;

void TvoxAboutTextLayout::Arrange(const QSize &clientSize)
{
  InvalidateAll(FLayout);
  FLayout->setGeometry(QRect(QPoint(0, 0), clientSize));
}

QString TvoxAboutTextLayout::StoreToText() const
{
  // TODO(layout): store the arrangement through the layout-text writer of the layout helpers
  // under StoreName(). Until then the arrangement is the designed one, and its text is the layout
  // text's header alone.
  return QStringLiteral("[Main]\r\nVersion=2\r\n");
}

void TvoxAboutTextLayout::RestoreFromText(const QString &text)
{
  // TODO(layout): restore the arrangement through the layout-text reader of the layout helpers
  // under StoreName(), with the control enabled and visible for the duration. Until then every
  // text restores the designed arrangement, which is the only one there is.
  Q_UNUSED(text);
}

void TvoxAboutTextLayout::SetCustomization(bool value)
{
  if (FCustomization == value)
    return;
  // TODO(layout): switch the layout control's customization mode; its customization window is
  // the restricted one of the layout helpers (TvoxLayoutControlCustomizeForm), which ends the mode
  // when the person closes it. Until then the mode is a flag the about window sets and ends.
  FCustomization = value;
  if (OnCustomization)
    OnCustomization(this);
}

QWidget *TvoxAboutTextLayout::CustomizeForm() const
{
  // TODO(layout): the layout control's customization window while customization runs.
  return nullptr;
}
