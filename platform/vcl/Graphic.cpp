/*
 * Holds a raster image or a vector recording; whether FPicture is set decides which of them gives
 * the size and is drawn.
 */
#include "platform/vcl/Graphic.h"

#include <QPainter>
#include <QPicture>

TGraphic::TGraphic() = default;

// The metafile kind goes with a recording, so an image given it becomes gkBitmap.
TGraphic::TGraphic(const QImage &image, TGraphicKind kind) : FImage(image), FKind(kind == gkMetafile ? gkBitmap : kind)
{
  FTransparent = image.hasAlphaChannel();
}

TGraphic::TGraphic(const QPicture &picture) : FKind(gkMetafile), FPicture(std::make_unique<QPicture>(picture)) {}

TGraphic::~TGraphic() = default;

int TGraphic::Width() const
{
  return FPicture ? FPicture->boundingRect().width() : FImage.width();
}

int TGraphic::Height() const
{
  return FPicture ? FPicture->boundingRect().height() : FImage.height();
}

void TGraphic::Draw(QPainter &painter, const QRect &target) const
{
  // Also keeps the divisions by the bounds below from meeting zero.
  if (target.isEmpty() || Empty())
    return;
  if (FPicture) {
    const QRect bounds = FPicture->boundingRect();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(static_cast<qreal>(target.width()) / bounds.width(),
                  static_cast<qreal>(target.height()) / bounds.height());
    // The last transform applies first: with bounds from x 10 to 60 and a target from 100 to 200,
    // x 60 becomes 50, then 100, then 200.
    painter.translate(-bounds.topLeft());
    painter.drawPicture(0, 0, *FPicture);
    painter.restore();
    return;
  }
  const QImage &image = Image();
  painter.drawImage(target, image, image.rect());
}
