#pragma once

#include "platform/rtl/Stream.h"

#include <QString>

// Open modes of a file stream: an access mode, or fmCreate, combined with a share mode. Share modes
// are accepted and kept in the mode value, but not enforced: Linux has no mandatory file sharing.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,  // create or empty, open for reading and writing
};

// A stream over an open file. Opening raises EFOpenError (EFCreateError for fmCreate) with the path and
// the system's reason; a folder is not a file. Read returns a short count at the end of the file; a
// failure of the system (a device error, a full disk) raises EReadError or EWriteError with the path.
class TFileStream : public TStream
{
public:
  // Rights are the permission bits of a created file (before the umask).
  TFileStream(const QString &AFileName, uint16_t Mode, uint32_t Rights = 0666);
  ~TFileStream() override;

  int32_t Read(void *_buffer, int32_t _count) override;
  int32_t Write(const void *_buffer, int32_t _count) override;
  int64_t Seek(int64_t _offset, TSeekOrigin _origin) override;
  int64_t Size() override;
  void SetSize(int64_t value) override;
  // A stream that wrote (or resized its file) syncs the data through its own descriptor and checks
  // the close: a network file system does not report a refused cached write to a later
  // descriptor. The destructor closes a stream not finished without a word about what the close
  // reports.
  void Finish() override;

  const QString &FileName() const { return FFileName; }
  // The name that errors after opening give: a stream on a temporary file that will replace a
  // target names the target, the file its user knows (by default the stream's own file).
  void NameInErrors(const QString &_name) { FNameInErrors = _name; }

  // Share modes are not enforced, so a file that must have one writer at a time takes this advisory
  // lock after opening: false when another stream (of this process or another one) holds it. Readers
  // that take no lock are not kept out. Closing the stream releases it.
  bool LockAgainstOtherWriters();

private:
  QString SystemErrorText(const char *action, int error) const;

  QString FFileName;
  QString FNameInErrors;
  int FHandle = -1;
  bool FWritten = false;
};

// The system's text for an errno value.
QString SysErrorMessage(int error);
