#include "app/voxDPIScaling.h"

#include <QLayout>
#include <QWidget>

#include <cmath>

namespace {

const char *const kPixelsPerInch = "PixelsPerInch";

class TScale
{
public:
  TScale(int newDPI, int oldDPI) : FNew(newDPI), FOld(oldDPI) {}
  int operator()(int value) const { return int(std::lround(double(value) * FNew / FOld)); }
  QSize operator()(QSize size) const
  {
    // The "no maximum" size stays as it is.
    return {size.width() >= QWIDGETSIZE_MAX ? size.width() : (*this)(size.width()),
            size.height() >= QWIDGETSIZE_MAX ? size.height() : (*this)(size.height())};
  }

private:
  int FNew;
  int FOld;
};

// What a widget holds in pixels: its size limits, a font given in pixels (point sizes follow the
// screen by themselves), its layout's margins and spacing, and, when its parent places it
// without a layout, its position and size.
void ScaleWidget(QWidget *widget, const TScale &scale, bool topLevel)
{
  const QSize minimum = scale(widget->minimumSize());
  const QSize maximum = scale(widget->maximumSize());
  widget->setMinimumSize(0, 0);
  widget->setMaximumSize(maximum);
  widget->setMinimumSize(minimum);
  if (widget->font().pixelSize() > 0 && widget->testAttribute(Qt::WA_SetFont)) {
    QFont font = widget->font();
    font.setPixelSize(scale(font.pixelSize()));
    widget->setFont(font);
  }
  if (QLayout *layout = widget->layout()) {
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(scale(margins.left()), scale(margins.top()), scale(margins.right()),
                               scale(margins.bottom()));
    if (layout->spacing() >= 0)
      layout->setSpacing(scale(layout->spacing()));
  }
  if (topLevel) {
    widget->resize(scale(widget->size()));
  } else if (!widget->parentWidget()->layout()) {
    const QRect geometry = widget->geometry();
    widget->setGeometry(scale(geometry.x()), scale(geometry.y()), scale(geometry.width()), scale(geometry.height()));
  }
  for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow())
      ScaleWidget(child, scale, false);
}

} // namespace

void ScaleFormToDPI(int ANewDPI, int AOldDPI, QWidget *AForm)
{
  if (!AForm || ANewDPI <= 0 || AOldDPI <= 0)
    return;
  ScaleWidget(AForm, TScale(ANewDPI, AOldDPI), true);
  AForm->setProperty(kPixelsPerInch, ANewDPI);
}

int FormPixelsPerInch(const QWidget *AForm)
{
  const QVariant value = AForm ? AForm->property(kPixelsPerInch) : QVariant();
  return value.isValid() ? value.toInt() : 96;
}
