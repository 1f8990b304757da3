#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QRect>

class QPainter;
class QString;

// A list of node pictures for the legend's rows, a component of a form (so the legend can find it
// by name). The legend makes one with its six built-in pictures; a host may give its own.
class TvoxLegendImageList : public QObject
{
public:
  explicit TvoxLegendImageList(QObject *AOwner);

  int Count() const { return int(FImages.size()); }
  void Add(const QIcon &AImage) { FImages.append(AImage); }
  // The picture at AIndex; a null icon outside the list.
  virtual QIcon Image(int AIndex) const;

private:
  QList<QIcon> FImages;
};

// The built-in node pictures, by the image indexes of the layer rows: "LAYER", "LAYER_PROJECT",
// "LAYER_VECTOR", "LAYER_RASTER", "LAYER_WMS", "LAYER_SUBLAYER" (16 x 16 pixels each).
inline constexpr int LegendNodeImageCount = 6;
inline constexpr int LegendNodeImageSize = 16;
// The picture is drawn into its place inset by 3 pixels at the left and top and 2 at the right
// and bottom, so a place of this size shows it unscaled.
inline constexpr int LegendNodeImagePlaceSize = LegendNodeImageSize + 5;
// The resource name of built-in picture AIndex; empty outside 0 .. 5.
QString LegendNodeImageName(int AIndex);
// The resource path of built-in picture AIndex (":/PNG/<name>").
QString LegendNodeImagePath(int AIndex);
// Reads a picture from a resource path or a file. A missing or damaged picture gives a null icon;
// that is logged once per path.
QIcon LoadLegendNodeImage(const QString &APath);
// Adds the six built-in pictures to the list, in index order.
void AddBuiltInLegendNodeImages(TvoxLegendImageList &AList);
// Where the picture goes inside its place.
QRect LegendNodeImageRect(const QRect &APlace);
