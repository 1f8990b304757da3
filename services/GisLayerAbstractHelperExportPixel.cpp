// A raster layer written into a raster target: its files copied, or the layer rendered into an
// image or grid through a viewer.

#include "services/GisLayerAbstractHelper.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisException.h"
#include "gis/core/GisPixelCapabilities.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/sources/web/GisLayerWMS.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/security/SecretMasking.h"
#include "services/voxLayerKinds.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>

namespace TGIS_LayerAbstractHelper {

namespace {

// The longer side of what is rendered from a source behind a web server: larger requests are
// refused or cut by most servers.
constexpr int32_t voxWebExportLimit = 1024;
// A WMS layer has no size of its own: it is asked for as much as the extent's share allows.
constexpr int32_t voxWmsExportSide = 30000000;

// The writer's pixel format (sub-format) and quality for a rendered raster.
struct TvoxRenderSettings
{
  int32_t Subformat;
  int32_t Quality;
};

TvoxRenderSettings renderSettingsOf(const TGIS_LayerPixel *APixel)
{
  if (!APixel || APixel->IsGridImage())
    return {103, 100};
  const TGIS_PixelFileInfo &info = APixel->PixelFileInfo();
  if (info.GrayScaleImage)
    return {1, 100};
  switch (info.BitsPerPixel) {
  case 1:
    return {102, 0};
  case 8:
    return {101, 0};
  case 24:
    return {100, 0};
  default:
    return {103, 100};
  }
}

// The sub-format when the path's writer offers it, else the writer's first one: the pixel-store
// writers know all of them, the file writers their own few.
int32_t subformatTakenBy(const TGIS_PixelCapabilitiesList &AOffered, int32_t ASubformat)
{
  for (const auto &capability : AOffered)
    if (capability->Subformat() == ASubformat)
      return ASubformat;
  return AOffered.empty() ? ASubformat : AOffered.front()->Subformat();
}

QString fillCredentialPlaceholders(QString APath, const QString &APassword, const QString &AUserName)
{
  APath.replace(QStringLiteral("<#PASSWORD#>"), APassword, Qt::CaseInsensitive);
  APath.replace(QStringLiteral("<#USER_NAME#>"), AUserName, Qt::CaseInsensitive);
  return APath;
}

bool isInterruptedDrawing(const Exception &AError)
{
  const auto *gis = dynamic_cast<const EGIS_Exception *>(&AError);
  return gis && gis->RefString == QLatin1String("HourglassRelease");
}

// The viewer a render draws in, and everything it changes, put back when it ends (also on
// failure).
class TvoxRenderViewer
{
public:
  explicit TvoxRenderViewer(TGIS_LayerAbstract &ASource) : FSource(ASource)
  {
    TGIS_Viewer *own = ASource.Viewer();
    if (own && own->Items().size() == 1 && own->CS()->IsSame(ASource.CS())) {
      FViewer = own;
      FVisibleExtent = own->VisibleExtent();
    } else {
      FOwnViewer = std::make_unique<TGIS_ViewerBmp>(128, 128);
      if (own)
        FOwnViewer->OnBusy = own->OnBusy;
      FViewer = FOwnViewer.get();
    }
    FCachedPaint = FViewer->CachedPaint();
    FBigExtentMargin = FViewer->BigExtentMargin();
    FViewer->SetCachedPaint(false);
    FViewer->SetBigExtentMargin(0);
  }
  ~TvoxRenderViewer()
  {
    if (FSourceAdded)
      (void)FOwnViewer->Detach(&FSource).release();
    if (!FOwnViewer) {
      FViewer->SetVisibleExtent(FVisibleExtent);
      FViewer->SetCachedPaint(FCachedPaint);
      FViewer->SetBigExtentMargin(FBigExtentMargin);
    }
    if (FDrawsSource) {
      FSource.SetName(FSourceName);
      FSource.SetCaption(FSourceCaption);
    }
  }
  TvoxRenderViewer(const TvoxRenderViewer &) = delete;
  TvoxRenderViewer &operator=(const TvoxRenderViewer &) = delete;

  TGIS_Viewer &Viewer() { return *FViewer; }

  // The layer to draw: the source itself when it lives in memory or its viewer is used, else a
  // fresh layer of its path in the own viewer.
  void PrepareLayer()
  {
    const bool memory = voxIsMemoryBased(FSource);
    if (memory && FSource.Viewer() && FOwnViewer) {
      const QString message = QStringLiteral("Memory layer is exportable only if it isn't assigned to any viewer!");
      voxAppHelper().LogErrorMessage(message);
      throw Exception(message);
    }
    if (memory || !FOwnViewer) {
      FDrawsSource = true;
      FSourceName = FSource.Name();
      FSourceCaption = FSource.Caption();
    }
    if (!FOwnViewer)
      return;
    try {
      FOwnViewer->SetCS(FSource.CS());
    } catch (const Exception &) {
      if (!FOwnViewer->CS()->IsSame(FSource.CS()))
        throw;
    }
    if (FDrawsSource) {
      // The own viewer is empty and the source open, so adding it cannot fail on a name or on
      // opening; it is detached again before the viewer goes.
      FOwnViewer->Add(std::unique_ptr<TGIS_LayerAbstract>(&FSource));
      FSourceAdded = true;
    } else {
      std::unique_ptr<TGIS_LayerAbstract> fresh = CreateLayerForPath(FSource.Name(), FSource.Path());
      if (!fresh)
        throw Exception(QStringLiteral("No layer kind opens '%1'").arg(MaskSecrets(FSource.Path())));
      fresh->OnBusy = FSource.OnBusy;
      fresh->OnPassword = FSource.OnPassword;
      FOwnViewer->Add(std::move(fresh));
    }
    FOwnViewer->RecalcExtent();
  }

private:
  TGIS_LayerAbstract &FSource;
  std::unique_ptr<TGIS_ViewerBmp> FOwnViewer;
  TGIS_Viewer *FViewer = nullptr;
  TGIS_Extent FVisibleExtent{};
  bool FCachedPaint = false;
  int32_t FBigExtentMargin = 0;
  bool FDrawsSource = false;
  bool FSourceAdded = false;
  QString FSourceName;
  QString FSourceCaption;
};

// The width and height of the source's whole extent.
void sourcePixelSize(const TGIS_LayerAbstract &ASource, int32_t &AWidth, int32_t &AHeight)
{
  if (dynamic_cast<const TGIS_LayerWMS *>(&ASource)) {
    AWidth = AHeight = voxWmsExportSide;
  } else if (const auto *pixel = dynamic_cast<const TGIS_LayerPixel *>(&ASource)) {
    AWidth = pixel->BitWidth();
    AHeight = pixel->BitHeight();
  } else {
    AWidth = AHeight = 0;
  }
}

// Failures the viewer hands to OnPaintException during an export, raised again afterwards.
class TvoxPaintFailures
{
public:
  explicit TvoxPaintFailures(TGIS_Viewer &AViewer) : FViewer(AViewer), FPrevious(AViewer.OnPaintException)
  {
    AViewer.OnPaintException = [this](TGIS_Object *, const EGIS_PaintException &AError) {
      if (!FFirst)
        FFirst.emplace(AError);
    };
  }
  ~TvoxPaintFailures() { FViewer.OnPaintException = FPrevious; }
  TvoxPaintFailures(const TvoxPaintFailures &) = delete;
  TvoxPaintFailures &operator=(const TvoxPaintFailures &) = delete;

  const std::optional<EGIS_PaintException> &First() const { return FFirst; }

private:
  TGIS_Viewer &FViewer;
  TGIS_PaintExceptionEvent FPrevious;
  std::optional<EGIS_PaintException> FFirst;
};

} // namespace

void RenderPixelLayer(TGIS_LayerAbstract &ASource, const QString &ATargetName, const QString &ATargetPath,
                      int32_t ADpi, const TGIS_Extent &AExtent, const QString &APassword, const QString &AUserName)
{
  Q_UNUSED(ATargetName);
  const QString path = fillCredentialPlaceholders(ATargetPath, APassword, AUserName);
  TvoxRenderViewer render(ASource);
  render.PrepareLayer();
  TGIS_Viewer &viewer = render.Viewer();
  viewer.FullExtent();

  int32_t width = 0;
  int32_t height = 0;
  sourcePixelSize(ASource, width, height);
  const TGIS_Extent whole = viewer.Extent();
  TGIS_Extent extent = whole;
  if (!GisIsWholeWorldExtent(AExtent)) {
    extent = GisExtentIntersection(whole, AExtent);
    if (GisIsNoExtent(extent))
      throw Exception(QStringLiteral("The extent lies outside the layer"));
    const double wholeWidth = whole.XMax - whole.XMin;
    const double wholeHeight = whole.YMax - whole.YMin;
    if (wholeWidth > 0)
      width = int32_t(Round(width * ((extent.XMax - extent.XMin) / wholeWidth)));
    if (wholeHeight > 0)
      height = int32_t(Round(height * ((extent.YMax - extent.YMin) / wholeHeight)));
  }

  const auto *pixel = dynamic_cast<const TGIS_LayerPixel *>(&ASource);
  const bool grid = pixel && pixel->IsGridImage();
  const TvoxRenderSettings settings = renderSettingsOf(pixel);
  const int32_t subformat = subformatTakenBy(
      grid ? viewer.ExportToGridCapabilities(path) : viewer.ExportToImageCapabilities(path), settings.Subformat);

  if (voxIsInternetServerBased(ASource)) {
    if (width < height) {
      if (height > voxWebExportLimit) {
        height = voxWebExportLimit;
        voxAppHelper().LogInformationMessage(QStringLiteral("Maximum exportable height is ") +
                                             QString::number(voxWebExportLimit) + QStringLiteral("pixel!"));
      }
      width = 0;
    } else {
      if (width > voxWebExportLimit) {
        width = voxWebExportLimit;
        voxAppHelper().LogInformationMessage(QStringLiteral("Maximum exportable width is ") +
                                             QString::number(voxWebExportLimit) + QStringLiteral(" pixel!"));
      }
      height = 0;
    }
  } else if (!grid) {
    height = 0;
  }

  TvoxPaintFailures failures(viewer);
  bool finished = false;
  try {
    finished = grid ? viewer.ExportToGrid(path, extent, width, height, settings.Quality, subformat)
                    : viewer.ExportToImage(path, extent, width, height, settings.Quality, subformat, ADpi);
  } catch (const Exception &e) {
    if (isInterruptedDrawing(e))
      return;
    throw;
  }
  if (const auto &failure = failures.First()) {
    if (isInterruptedDrawing(*failure))
      return;
    throw Exception(failure->ExceptionMessage.isEmpty() ? failure->Message() : failure->ExceptionMessage);
  }
  if (!finished)
    throw Exception(QStringLiteral("The layer could not be rendered"));
}

QString voxCantExportLayerText(const QString &AReason)
{
  const QString text = QStringLiteral("Can't export layer!");
  return AReason.isEmpty() ? text : text + QStringLiteral(" (") + AReason + QLatin1Char(')');
}

void ExportPixelLayer(TGIS_LayerAbstract &ASource, TGIS_LayerAbstract *ATarget, const TGIS_Extent &AExtent,
                      int32_t ADpi)
{
  if (!ATarget)
    return;
  try {
    // A no-extent would write nothing while the caller reports the export done.
    if (GisIsNoExtent(AExtent))
      throw Exception(QStringLiteral("The layer has no extent to export"));
    const bool opened = ATarget->IsOpened();
    if (opened)
      ATarget->RevertAll();
    const bool copy = voxIsFileBased(ASource) && voxIsFileBased(*ATarget) &&
                      QString::compare(GisExtractFileExt(ASource.Path()), GisExtractFileExt(ATarget->Path()),
                                       Qt::CaseInsensitive) == 0 &&
                      GisIsSameExtent(voxProjectedExtent(ASource), AExtent);
    if (copy) {
      QString reason;
      if (!CopyPixelLayerFiles(ASource, ATarget->Path(), &reason))
        throw Exception(voxCantExportLayerText(reason));
    } else {
      QString userName;
      QString password;
      if (ATarget->OnPassword) {
        userName = ATarget->OnPassword(nullptr, QStringLiteral("User_Name"));
        password = ATarget->OnPassword(nullptr, QStringLiteral("Password"));
      }
      RenderPixelLayer(ASource, ATarget->Name(), ATarget->Path(), ADpi, AExtent, password, userName);
    }
    if (opened)
      ATarget->ReOpen();
    else
      ATarget->Open();
  } catch (const Exception &e) {
    voxAppHelper().LogErrorMessage(MaskSecrets(e.Message()));
    throw;
  }
}

} // namespace TGIS_LayerAbstractHelper
