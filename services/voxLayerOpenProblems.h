#pragma once

#include <QString>

#include <vector>

class TGIS_Viewer;

// A layer of the project a viewer opened that could not be opened, or that opened from damaged
// files and shows only what could be read.
struct TvoxLayerOpenProblem
{
  // The layer as the reader knows it: a held layer's caption, else its name in the project.
  QString Name;
  // The layer's file or source as it may be shown (secrets masked).
  QString Path;
  // For an incomplete layer: what of its files could not be read.
  QString Damage;
  // True for a layer that opened and is drawn with what could be read.
  bool Opened = false;
};

// The layers of the viewer's project (in project order) that the viewer does not hold, or holds
// from damaged files.
std::vector<TvoxLayerOpenProblem> voxLayerOpenProblems(const TGIS_Viewer &AViewer);

// The layers the viewer holds from damaged files, however they were opened (with the project's map,
// added by the reader, reset or reconciled), in the viewer's order.
std::vector<TvoxLayerOpenProblem> voxDamagedLayers(const TGIS_Viewer &AViewer);

// The text that tells the reader about one such layer of the map AMapName.
QString voxLayerOpenProblemText(const TvoxLayerOpenProblem &AProblem, const QString &AMapName);
