#pragma once

class QFileDialog;

// Lets the file dialog list hidden files (a layer's file may begin with a dot) but not hidden
// folders, which hold a desktop's own settings and caches (".cache", ".local") and would crowd the
// folders a reader looks for. A hidden folder the reader goes into by typing its path is shown,
// as are the folders on the way to it.
void voxListHiddenFilesButNotHiddenFolders(QFileDialog &ADialog);
