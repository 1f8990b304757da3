/*
 * Writes single settings into a separate copy of the project document loaded from disk, then saves
 * that copy. The constructor loads and checks the file, Write() changes the copy in memory and
 * notes whether anything changed, and Commit() saves it. Without a Commit() call the writes are
 * lost, as the destructor does not save.
 */
#include "ui/projectwindow/voxSettingsWriteThrough.h"

#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"

#include <QFileInfo>

bool HasWriteThroughFile(const TvoxProjectFile &ADocument)
{
  const QString &name = ADocument.FileName();
  return !name.isEmpty() && QFileInfo(name).isFile();
}

TvoxSettingsWriteThrough::TvoxSettingsWriteThrough(const TvoxProjectFile &ADocument)
    : FFile(std::make_unique<TvoxProjectFile>(ADocument.FileName(), ADocument.Encoding()))
{
  // The document reads a file that does not parse as empty; written back, it would replace the
  // reader's file by nothing.
  if (!FFile->RootNode() || !FFile->RootNode()->IsObject())
    throw Exception(QStringLiteral("Can't load project file: ") + ADocument.FileName());
}

TvoxSettingsWriteThrough::~TvoxSettingsWriteThrough() = default;

template <typename T>
bool TvoxSettingsWriteThrough::Write(const QString &AMapName, const QString &AViewName, const QString &ASection,
                                     const QString &AParameterName, const T &AValue)
{
  bool modified = false;
  // A map or view the file does not hold is skipped without an error, and the result is false.
  if (AViewName.isEmpty()) {
    if (FFile->GetMapValue(AMapName, false, false))
      FFile->SetMapSettingsSectionParameter<T>(modified, AMapName, ASection, AParameterName, AValue);
  } else if (FFile->GetMapValue(AMapName, false, false) && FFile->GetMapViewValue(AMapName, AViewName, false, false)) {
    FFile->SetMapViewSettingsSectionParameter<T>(modified, AMapName, AViewName, ASection, AParameterName, AValue);
  }
  // Accumulates over calls, so a later write that changes nothing does not cancel an earlier
  // change.
  FChanged |= modified;
  return modified;
}

void TvoxSettingsWriteThrough::Commit()
{
  if (FChanged)
    FFile->UpdateFile();
  // Reached only if the update did not raise, so after a failure the change still counts as
  // pending.
  FChanged = false;
}

// The body of Write() is visible only in this source file, so each value type used elsewhere needs
// an instantiation here; otherwise linking fails.
#define VOX_WRITE_THROUGH(T)                                                                                           \
  template bool TvoxSettingsWriteThrough::Write<T>(const QString &, const QString &, const QString &,                  \
                                                   const QString &, const T &);
VOX_WRITE_THROUGH(QString)
VOX_WRITE_THROUGH(bool)
VOX_WRITE_THROUGH(int)
VOX_WRITE_THROUGH(TGIS_ViewerMode)
VOX_WRITE_THROUGH(TMapCoordinateDisplayType)
#undef VOX_WRITE_THROUGH
