#pragma once

#include "services/voxLayerOpenProblems.h"

#include <QString>

#include <vector>

class QLabel;
class QWidget;

// The notice above the map that names the layers of the open map that could not be opened or are
// incomplete. It stays until another map opens or the map closes, and does not block the window.
QLabel *CreateLayerOpenNotice(QWidget *AParent);
// The window's notice (found by its name), or nil.
QLabel *FindLayerOpenNotice(const QWidget &AWindow);
// Shows the problems of the map AMapName, or hides the notice when there are none. An incomplete
// layer is logged here, once a map opening: a layer that failed is logged where its opening failed.
void ShowLayerOpenProblems(QLabel *ANotice, const std::vector<TvoxLayerOpenProblem> &AProblems,
                           const QString &AMapName);
// Adds to the notice the problems of the map AMapName it does not tell yet, and logs those that are
// incomplete layers; what it tells already stays, as it is neither logged again. A layer whose
// damage grew (its text continues the line it has) has that line replaced, and the text logged.
void AddLayerOpenProblems(QLabel *ANotice, const std::vector<TvoxLayerOpenProblem> &AProblems,
                          const QString &AMapName);
