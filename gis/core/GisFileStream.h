#pragma once

#include "platform/rtl/FileStream.h"

// A file stream of the kernel: a general file stream that can have its file read ahead by the
// process's read-ahead thread, which pulls it into the system's file cache while a layer is opened
// and drawn. Destroying the stream withdraws the file from that thread and returns only once the
// thread has let go of it.
class TGIS_FileStream : public TFileStream
{
public:
  // Mode is a general file stream mode (fmOpenRead, fmCreate, ... with a share mode, not enforced).
  TGIS_FileStream(const QString &AFileName, uint16_t Mode);
  TGIS_FileStream(const QString &AFileName, uint16_t Mode, uint32_t Rights);
  ~TGIS_FileStream() override;

  uint16_t Mode() const { return FMode; }

  bool PatrolRead() const { return FPatrolRead; }
  // Queues the file with the read-ahead thread (true) or withdraws it (false).
  void SetPatrolRead(bool value);
  // Switches read-ahead off when it is on.
  virtual void StopPatrolRead();

private:
  uint16_t FMode;
  bool FPatrolRead = false;
};
