#include "ui/projectwindow/voxInfoForm.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "ui/projectwindow/GisControlAttributes.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int InfoFormWidth = 280;
constexpr int InfoFormHeight = 260;

// Whether the layer is the viewer's or a member inside one of its layers.
bool InfoFormLayerOfViewer(const TGIS_LayerAbstract *ALayer, const TGIS_Viewer *AViewer)
{
  if (!ALayer || !AViewer)
    return false;
  const TGIS_LayerAbstract *top = ALayer;
  while (top->ParentLayer())
    top = top->ParentLayer();
  for (const auto &item : AViewer->Items())
    if (item.get() == top)
      return true;
  return false;
}

} // namespace

TvoxInfoForm::TvoxInfoForm(QWidget *AOwner, TGIS_Viewer *AGISViewer) : QWidget(AOwner, Qt::Tool), FGISViewer(AGISViewer)
{
  setObjectName(QStringLiteral("voxInfoForm"));
  setWindowTitle(QStringLiteral("Information"));
  gcaShapeData = new TGIS_ControlAttributes(this);
  gcaShapeData->setObjectName(QStringLiteral("gcaShapeData"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(gcaShapeData);
  resize(InfoFormWidth, InfoFormHeight);
}

void TvoxInfoForm::ShowInfo(TGIS_Shape *AShape)
{
  FShape = AShape;
  DeselectAllVectorLayers();
  gcaShapeData->SetShowInternalFields(FGISViewer && FGISViewer->CS() && FGISViewer->CS()->EPSG() != 0);
  if (FGISViewer && AShape && InfoFormLayerOfViewer(AShape->Layer(), FGISViewer)) {
    FShape = AShape->MakeEditable();
    FShape->SetIsSelected(true);
    FShape->Invalidate();
    // The whole map is drawn again, its labels placed anew (a repaint of the shape's extent alone
    // would find them placed already and leave them out).
    FGISViewer->Update();
    gcaShapeData->ShowShape(FShape);
    show();
    return;
  }
  FShape = nullptr;
  gcaShapeData->Clear();
  if (FGISViewer)
    FGISViewer->Update();
  hide();
}

void TvoxInfoForm::DeselectAllVectorLayers()
{
  if (!FGISViewer)
    return;
  for (const auto &layer : FGISViewer->Items())
    if (auto *vector = dynamic_cast<TGIS_LayerVector *>(layer.get()))
      vector->DeselectAll();
}

void TvoxInfoForm::FormClose()
{
  DeselectAllVectorLayers();
  if (FGISViewer)
    FGISViewer->Update();
}

void TvoxInfoForm::closeEvent(QCloseEvent *AEvent)
{
  FormClose();
  // Closing only hides (the window is not deleted on close): it lives with the project window.
  AEvent->accept();
}

void TvoxInfoForm::LayerLeaving(TGIS_LayerAbstract *ALayer)
{
  if (!ALayer)
    return;
  const TGIS_LayerAbstract *shown = FShape ? FShape->Layer() : gcaShapeData->Layer();
  if (!shown)
    shown = gcaShapeData->Layer();
  for (const TGIS_LayerAbstract *layer = shown; layer; layer = layer->ParentLayer())
    if (layer == ALayer) {
      FShape = nullptr;
      gcaShapeData->Clear();
      hide();
      return;
    }
}

void TvoxInfoForm::PlaceAt(const QPoint &AScreenPoint)
{
  QRect frame = frameGeometry();
  if (frame.isEmpty())
    frame = QRect(QPoint(0, 0), size());
  // The frame's offset from the client area stays the same wherever the window goes.
  const QPoint frameToClient = pos() - frame.topLeft();
  frame.moveTopLeft(AScreenPoint);
  const QScreen *screen = QGuiApplication::screenAt(AScreenPoint);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect available = screen->availableGeometry();
    if (frame.right() > available.right())
      frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
      frame.moveBottom(available.bottom());
    if (frame.left() < available.left())
      frame.moveLeft(available.left());
    if (frame.top() < available.top())
      frame.moveTop(available.top());
  }
  move(frame.topLeft() + frameToClient);
}
