/*
 * Ties a file's read-ahead to the life of its stream: the flag records whether the file name is
 * queued, so repeated settings add or withdraw it once.
 */
#include "gis/core/GisFileStream.h"

#include "gis/core/GisPatrolRead.h"

TGIS_FileStream::TGIS_FileStream(const QString &AFileName, uint16_t Mode) : TGIS_FileStream(AFileName, Mode, 0666) {}

TGIS_FileStream::TGIS_FileStream(const QString &AFileName, uint16_t Mode, uint32_t Rights)
    : TFileStream(AFileName, Mode, Rights), FMode(Mode)
{
}

TGIS_FileStream::~TGIS_FileStream()
{
  // Runs while the base stream still exists, since withdrawing needs FileName(); a virtual call
  // here reaches no override of a derived class.
  StopPatrolRead();
}

void TGIS_FileStream::SetPatrolRead(bool value)
{
  if (value == FPatrolRead)
    return;
  FPatrolRead = value;
  if (value)
    TPatrolRead::Instance().Add(FileName());
  else
    TPatrolRead::Instance().Delete(FileName());
}

void TGIS_FileStream::StopPatrolRead()
{
  SetPatrolRead(false);
}
