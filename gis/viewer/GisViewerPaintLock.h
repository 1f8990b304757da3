#pragma once

class TGIS_ThreadClass;

// The one lock held while any viewer draws its layers on a window, so that two map windows never
// draw layers at the same time. Re-entrant: a drawing that starts another on the same thread
// (a preview inside a paint) does not wait for itself. Made on first use, freed at program end.
TGIS_ThreadClass &GisViewerPaintLock();
