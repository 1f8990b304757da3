#pragma once

#include <QString>

#include <vector>

class TGIS_Viewer;

// A layer of the project a viewer opened that could not be opened, or that opened from damaged
// files and shows only what could be read.
struct TvoxLayerOpenProblem
{
  // The layer as the reader knows it: its caption (the held layer's, else the project's), its
  // name where it has none.
  QString Name;
  // The layer's file or source as it may be shown (secrets masked).
  QString Path;
  // For an incomplete layer: what of its files could not be read.
  QString Damage;
  // For a layer that could not be opened: why, in words ("file not found", "permission denied"),
  // where its file tells; empty otherwise (the log has the details).
  QString Cause;
  // True for a layer that opened and is drawn with what could be read.
  bool Opened = false;
  // The layer's own name in its project, which its caption may share with another layer.
  QString Id;
};

// The layers of the viewer's project (in project order) that the viewer does not hold, or holds
// from damaged files.
std::vector<TvoxLayerOpenProblem> voxLayerOpenProblems(const TGIS_Viewer &AViewer);

// The layers the viewer holds from damaged files, however they were opened (with the project's map,
// added by the reader, reset or reconciled), in the viewer's order.
std::vector<TvoxLayerOpenProblem> voxDamagedLayers(const TGIS_Viewer &AViewer);

// Names the problems of layers the viewer holds (by their Id) by the captions the layers carry now:
// a layer takes its caption from its stored configuration only after it opened.
void voxNameProblemsAsShown(std::vector<TvoxLayerOpenProblem> &AProblems, const TGIS_Viewer &AViewer);

// The log entry of a layer of the project file AProjectPath that could not be opened: the layer's
// name and file with the kernel's account of the failure (ADetails, secrets masked by the caller).
QString voxLayerOpenFailureLogText(const TvoxLayerOpenProblem &AProblem, const QString &AProjectPath,
                                   const QString &ADetails);

// Why the file of a layer's path cannot be read, in words: "file not found" or "permission
// denied"; empty for a readable file, a path that names no file (a database or a web service) and
// any other failure.
QString voxLayerFileCause(const QString &APath);

// Where a layer is shown, as the notices name it: map "World", or view "Europe" of map "World";
// a view whose map is not known is named alone.
QString voxLayerPlaceText(const QString &AMapName, const QString &AViewName);

// What the log keeps of one such layer at the place APlace (voxLayerPlaceText): what happened to it.
QString voxLayerOpenProblemLogText(const TvoxLayerOpenProblem &AProblem, const QString &APlace);

// The text that tells the reader about one such layer at the place APlace: the log's text and the
// log file, where the details are.
QString voxLayerOpenProblemText(const TvoxLayerOpenProblem &AProblem, const QString &APlace);
