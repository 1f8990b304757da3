// The cursors of the map control: four two-colour hand cursors with masks from the library's
// resources, and the standard shapes.

#include "ui/mapcontrol/GisViewerWndCursors.h"

#include <QBitmap>
#include <QString>

namespace {

struct THandCursor
{
  int32_t Number;
  const char *Name;
  int HotX;
  int HotY;
};

// Hot spots: the palm of the open hand, the finger tip, the middle of the lens, the middle of
// the small cross.
constexpr THandCursor HandCursors[] = {
    {crGisHandGrab, "handgrab", 7, 17},
    {crGisHandPoint, "handpnt", 1, 0},
    {crGisHandZoom, "handzoom", 14, 14},
    {crGisHandEdit, "handedit", 4, 12},
};

struct TStandardCursor
{
  int32_t Number;
  Qt::CursorShape Shape;
};

constexpr TStandardCursor StandardCursors[] = {
    {crDefault, Qt::ArrowCursor}, {crArrow, Qt::ArrowCursor},     {crCross, Qt::CrossCursor},
    {crIBeam, Qt::IBeamCursor},   {crSizeAll, Qt::SizeAllCursor}, {crHourGlass, Qt::WaitCursor},
    {crHandPoint, Qt::PointingHandCursor},
};

} // namespace

QCursor GisViewerWndCursor(int32_t _cursor)
{
  for (const THandCursor &hand : HandCursors) {
    if (hand.Number != _cursor)
      continue;
    const QString base = QStringLiteral(":/cursors/%1").arg(QLatin1String(hand.Name));
    const QBitmap bits(base + QStringLiteral(".xbm"));
    const QBitmap mask(base + QStringLiteral("_mask.xbm"));
    if (bits.isNull() || mask.isNull())
      return QCursor(Qt::ArrowCursor);
    return QCursor(bits, mask, hand.HotX, hand.HotY);
  }
  for (const TStandardCursor &standard : StandardCursors)
    if (standard.Number == _cursor)
      return QCursor(standard.Shape);
  return QCursor(Qt::ArrowCursor);
}
