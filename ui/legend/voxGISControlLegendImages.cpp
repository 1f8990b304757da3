// The legend's node pictures: the tree's image list, and the built-in list of the six default
// pictures, a component of the legend's owner made while rows need it and dropped when none does.

#include "ui/legend/voxGISControlLegend.h"

#include "ui/legend/voxLegendImages.h"

#include "app/voxStateGroups.h"
#include "platform/rtl/Exception.h"

#include <QMetaObject>

TvoxLegendImageList *TvoxGISControlLegend::Images() const
{
  return static_cast<TvoxLegendImageList *>(FImages.data());
}

bool TvoxGISControlLegend::NeedsBuiltInImages() const
{
  if (!IsOperational())
    return false;
  if (!FLayerItemNodes.empty() && ShowDefaultLayerItemImages())
    return true;
  return !FValueItemNodes.empty() && ShowDefaultValueItemImages() &&
         (!FImages || FImages == FBuiltInImages.Component);
}

void TvoxGISControlLegend::SetImages(TvoxLegendImageList *AValue)
{
  if (!AValue) {
    if (NeedsBuiltInImages()) {
      TvoxLegendImageList *builtIn = FBuiltInImages.Component ? FBuiltInImages.Component : CreateBuiltInImages();
      if (FImages != builtIn)
        WatchImages(builtIn);
    } else {
      WatchImages(nullptr);
      ReleaseBuiltInImages();
    }
    return;
  }
  if (AValue == FImages)
    return;
  if (FBuiltInImages.Component && FBuiltInImages.Component != AValue)
    ReleaseBuiltInImages();
  WatchImages(AValue);
}

void TvoxGISControlLegend::WatchImages(QObject *AList)
{
  if (FImages)
    QObject::disconnect(FImages, &QObject::destroyed, this, nullptr);
  FImages = AList;
  if (AList)
    QObject::connect(AList, &QObject::destroyed, this, [this](QObject *gone) { ImagesFreed(gone); });
  // Rows with a node picture are taller.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void TvoxGISControlLegend::ImagesFreed(QObject *AList)
{
  if (FDestroying)
    return;
  if (FBuiltInImages.Component == AList)
    FBuiltInImages.Forget();
  if (FImages == AList || !FImages)
    FImages = nullptr;
  // The list is going: a new one is put in place once it is gone (a posted repair, as for the
  // built-in columns).
  if (NeedsBuiltInImages())
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (IsOperational() && !FImages)
            SetImages(nullptr);
        },
        Qt::QueuedConnection);
}

TvoxLegendImageList *TvoxGISControlLegend::CreateBuiltInImages()
{
  if (!Owner())
    throw Exception(QStringLiteral("Missing owner!"));
  if (!FBuiltInImages.Component) {
    auto *list = new TvoxLegendImageList(Owner());
    list->setObjectName(MakeUniqueComponentNameForClass<TvoxLegendImageList>(Owner(), true, false));
    AddBuiltInLegendNodeImages(*list);
    FBuiltInImages.Link(*this, list);
  }
  return FBuiltInImages.Component;
}

void TvoxGISControlLegend::ResolveBuiltInImages()
{
  if (!Owner())
    return;
  if (FBuiltInImages.Resolve(*this)) {
    if (FBuiltInImages.Component->Count() == 0)
      AddBuiltInLegendNodeImages(*FBuiltInImages.Component);
    if (NeedsBuiltInImages())
      return;
    if (FImages == FBuiltInImages.Component)
      WatchImages(nullptr);
    ReleaseBuiltInImages();
  } else if (NeedsBuiltInImages()) {
    CreateBuiltInImages();
  }
}

void TvoxGISControlLegend::ReleaseBuiltInImages()
{
  if (!FBuiltInImages.Component)
    return;
  if (FImages == FBuiltInImages.Component) {
    QObject::disconnect(FImages, &QObject::destroyed, this, nullptr);
    FImages = nullptr;
  }
  FBuiltInImages.Release(*this);
}
