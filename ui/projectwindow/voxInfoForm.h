#pragma once

#include <QWidget>

class TGIS_ControlAttributes;
class TGIS_LayerAbstract;
class TGIS_Shape;
class TGIS_Viewer;

// The feature information window: a small tool window over the project window that shows the
// attributes of the shape clicked on its map, and keeps that shape selected. Closing it hides it
// and clears the selection of the map's vector layers.
class TvoxInfoForm : public QWidget
{
public:
  // Without a viewer nothing is ever shown.
  explicit TvoxInfoForm(QWidget *AOwner, TGIS_Viewer *AGISViewer = nullptr);

  // Shows the shape of a layer of this viewer (made editable and selected, every other selection
  // cleared); any other shape clears and hides the window.
  void ShowInfo(TGIS_Shape *AShape);
  // Clears the selection of the viewer's vector layers; the window hides.
  void FormClose();
  void DeselectAllVectorLayers();
  // A layer leaves the viewer (or the map closes): a shown shape of it, or of a layer inside it,
  // is forgotten and the window hides, so that nothing reaches a freed shape.
  void LayerLeaving(TGIS_LayerAbstract *ALayer);
  // Puts the window's top-left corner at the screen point, then moves it wholly inside the
  // available area of the screen holding that point.
  void PlaceAt(const QPoint &AScreenPoint);

  TGIS_Viewer *GISViewer() const { return FGISViewer; }
  TGIS_Shape *Shape() const { return FShape; }
  TGIS_ControlAttributes *gcaShapeData = nullptr;

protected:
  void closeEvent(QCloseEvent *AEvent) override;

private:
  TGIS_Viewer *FGISViewer = nullptr;
  TGIS_Shape *FShape = nullptr;
};
