/*
 * Copies a file block by block, and replaces a set of files through one TGIS_FileReplacement. A
 * failed copy raises. When it runs inside _write, GisReplaceFileSet catches the exception and
 * returns its message.
 */
#include "gis/core/GisFileCopy.h"

#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisFileWriteError.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileStream.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t CopyBlockSize = 1 << 16;

std::unique_ptr<TFileStream> createCopy(const QString &_copy, const QString &_nameInErrors)
{
  try {
    auto stream = std::make_unique<TFileStream>(_copy, fmCreate);
    stream->NameInErrors(_nameInErrors);
    return stream;
  } catch (const EFOpenError &e) {
    // The temporary's name means nothing to the user: the file asked for and the reason do.
    GisRaiseFileWriteError(_nameInErrors, e.OSErrorCode);
  }
}

} // namespace

void GisCopyFileBytes(const QString &_source, const QString &_copy, const QString &_nameInErrors)
{
  // The source is opened first: if that raises, _copy has been neither created nor emptied.
  TFileStream source(_source, fmOpenRead);
  const std::unique_ptr<TFileStream> copy = createCopy(_copy, _nameInErrors);
  std::vector<char> block(CopyBlockSize);
  for (int32_t read; (read = source.Read(block.data(), CopyBlockSize)) > 0;)
    copy->WriteBuffer(block.data(), read);
  copy->Finish();
}

QString GisReplaceFileSet(const QString &_anchor, const std::function<void(TGIS_FileReplacement &)> &_write)
{
  GisRecoverReplacedFiles(_anchor);
  try {
    // Declared inside the try, so a failure in _write or Commit destroys it, and with it the
    // temporaries, before the message is returned.
    TGIS_FileReplacement replacement;
    replacement.AnchorMarkerAt(_anchor);
    _write(replacement);
    replacement.Commit();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QString();
}
