/*
 * Answers version keys from a table fixed at compile time, so a lookup is a short scan that opens
 * no file.
 */
#include "app/voxFileVersionInfo.h"

#include "app/Version.h"

namespace {

struct VersionKey
{
  const char *Key;
  const char *Value;
};

constexpr VersionKey VersionBlock[] = {
    {"ProductName", CARTEVA_VB_PRODUCT_NAME},
    {"FileDescription", CARTEVA_VB_FILE_DESCRIPTION},
    {"FileVersion", CARTEVA_VB_FILE_VERSION},
    {"ProductVersion", CARTEVA_VB_PRODUCT_VERSION},
    {"LegalCopyright", CARTEVA_VB_LEGAL_COPYRIGHT},
    {"Comments", CARTEVA_VB_COMMENTS},
    {"OriginalFilename", CARTEVA_VB_ORIGINAL_FILENAME},
    {"InternalName", CARTEVA_VB_INTERNAL_NAME},
};

} // namespace

QString TvoxFileVersionInfo::VersionKeyValue(const QString &key) const
{
  // The comparison is exact in case: "FileVersion" is found, "fileversion" runs through the table
  // and ends in the empty text.
  for (const VersionKey &entry : VersionBlock)
    if (key == QLatin1String(entry.Key))
      return QString::fromUtf8(entry.Value);
  return QString();
}
