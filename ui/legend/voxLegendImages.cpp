// The legend's node pictures: the image list, the six built-in pictures from the program's
// resources, and where a picture goes in its place.

#include "ui/legend/voxLegendImages.h"

#include "app/voxAppHelper.h"

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QSet>
#include <QString>

namespace {

constexpr const char *LegendNodeImageNames[LegendNodeImageCount] = {"LAYER",     "LAYER_PROJECT", "LAYER_VECTOR",
                                                                    "LAYER_RASTER", "LAYER_WMS",  "LAYER_SUBLAYER"};

// True the first time a picture of the path fails, so that it is logged once.
bool NoteLegendImageFailure(const QString &APath)
{
  static QMutex lock;
  static QSet<QString> failed;
  const QMutexLocker locker(&lock);
  if (failed.contains(APath))
    return false;
  failed.insert(APath);
  return true;
}

} // namespace

TvoxLegendImageList::TvoxLegendImageList(QObject *AOwner) : QObject(AOwner) {}

QIcon TvoxLegendImageList::Image(int AIndex) const
{
  return AIndex >= 0 && AIndex < FImages.size() ? FImages.at(AIndex) : QIcon();
}

QString LegendNodeImageName(int AIndex)
{
  return AIndex >= 0 && AIndex < LegendNodeImageCount ? QString::fromLatin1(LegendNodeImageNames[AIndex]) : QString();
}

QString LegendNodeImagePath(int AIndex)
{
  return QStringLiteral(":/PNG/") + LegendNodeImageName(AIndex);
}

QIcon LoadLegendNodeImage(const QString &APath)
{
  // Read through QImage rather than QIcon's lazy loading, so that a damaged picture is known now.
  const QImage image(APath, "PNG");
  if (!image.isNull())
    return QIcon(QPixmap::fromImage(image));
  if (NoteLegendImageFailure(APath))
    voxAppHelper().LogErrorMessage(QStringLiteral("Can't read the legend picture ") + APath);
  return QIcon();
}

void AddBuiltInLegendNodeImages(TvoxLegendImageList &AList)
{
  for (int i = 0; i < LegendNodeImageCount; ++i)
    AList.Add(LoadLegendNodeImage(LegendNodeImagePath(i)));
}

QRect LegendNodeImageRect(const QRect &APlace)
{
  return APlace.adjusted(3, 3, -2, -2);
}
