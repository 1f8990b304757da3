#pragma once

#include <QString>

#include <memory>

class TvoxProjectFile;

// A settings value written through to the document's file on disk: a second document is loaded
// from the window's document file, receives the value only where its map (and view) exists, and
// is written back atomically. The window's own document is written by the caller afterwards, so
// a failure here (raised) leaves both the file and the window's document as they were.

// The window's document names a file that exists: only then are values written through.
bool HasWriteThroughFile(const TvoxProjectFile &ADocument);

class TvoxSettingsWriteThrough
{
public:
  // Loads the file of ADocument with its encoding. Raises when the file cannot be read, or holds
  // no JSON object (empty, truncated, not JSON): a file that did not load is never written.
  explicit TvoxSettingsWriteThrough(const TvoxProjectFile &ADocument);
  ~TvoxSettingsWriteThrough();
  TvoxSettingsWriteThrough(const TvoxSettingsWriteThrough &) = delete;
  TvoxSettingsWriteThrough &operator=(const TvoxSettingsWriteThrough &) = delete;

  // Writes the parameter into the map (AViewName empty) or the view, when the file holds it; true
  // when that changed the file's document. T: QString, bool, int, TGIS_ViewerMode,
  // TMapCoordinateDisplayType.
  template <typename T>
  bool Write(const QString &AMapName, const QString &AViewName, const QString &ASection, const QString &AParameterName,
             const T &AValue);
  // Rewrites the file when a write changed it; raises the file system's error.
  void Commit();

private:
  std::unique_ptr<TvoxProjectFile> FFile;
  bool FChanged = false;
};
