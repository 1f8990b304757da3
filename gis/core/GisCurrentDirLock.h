#pragma once

class TGIS_ThreadClass;

// The process-wide lock held around every change of the process's current folder. It is
// re-entrant, so path resolution may run inside a current-folder bracket on the same thread.
TGIS_ThreadClass &GisCurrentDirLock();
