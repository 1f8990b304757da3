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
// Shows the problems of the map or view named by APlace (voxLayerPlaceText), one line per layer and
// file, or hides the notice when there are none. An incomplete layer is logged here, once a map
// opening: a layer that failed is logged where its opening failed.
void ShowLayerOpenProblems(QLabel *ANotice, const std::vector<TvoxLayerOpenProblem> &AProblems,
                           const QString &APlace);
// Adds to the notice the problems at APlace of the layers and files it does not tell yet, and logs
// those that are incomplete layers. A layer and file it tells already keeps its line, which is
// replaced (and logged again) only when what it finds changed: damage found while drawing.
void AddLayerOpenProblems(QLabel *ANotice, const std::vector<TvoxLayerOpenProblem> &AProblems,
                          const QString &APlace);
