#include "platform/system/DynamicLibrary.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString ErrorText(const QString &reason, int number)
{
  return QStringLiteral("%1 (errno %2)").arg(reason).arg(number);
}

void SetError(QString *target, const QString &reason, int number)
{
  if (target)
    *target = ErrorText(reason, number);
}

enum class TImageCheck { Sound, NotElf, CutShort, Unreadable };

bool InsideFile(uint64_t offset, uint64_t length, uint64_t fileSize)
{
  return offset <= fileSize && length <= fileSize - offset;
}

// The program header table and every segment with bytes in the file must lie inside it: the
// loader maps them, and a mapping past the end of a file faults on first touch.
template <typename Header, typename ProgramHeader>
TImageCheck CheckImage(QFile &file, uint64_t fileSize)
{
  Header header;
  if (!file.seek(0) || file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header))
    return TImageCheck::CutShort;
  if (header.e_phnum == 0)
    return TImageCheck::Sound;  // nothing to map; the loader names what is missing
  if (header.e_phentsize < sizeof(ProgramHeader) ||
      !InsideFile(header.e_phoff, uint64_t(header.e_phnum) * header.e_phentsize, fileSize))
    return TImageCheck::CutShort;
  for (unsigned index = 0; index < header.e_phnum; ++index) {
    ProgramHeader segment;
    if (!file.seek(qint64(header.e_phoff + uint64_t(index) * header.e_phentsize)) ||
        file.read(reinterpret_cast<char *>(&segment), sizeof segment) != qint64(sizeof segment))
      return TImageCheck::CutShort;
    if (segment.p_filesz != 0 && !InsideFile(segment.p_offset, segment.p_filesz, fileSize))
      return TImageCheck::CutShort;
  }
  return TImageCheck::Sound;
}

TImageCheck CheckImageFile(const QString &fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return TImageCheck::Unreadable;  // the loader says why
  const uint64_t fileSize = uint64_t(file.size());
  unsigned char ident[EI_NIDENT];
  if (file.read(reinterpret_cast<char *>(ident), EI_NIDENT) != EI_NIDENT ||
      std::memcmp(ident, ELFMAG, SELFMAG) != 0)
    return TImageCheck::NotElf;
  // An image of another byte order is refused by the loader without being mapped.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (ident[EI_DATA] != ELFDATA2LSB)
    return TImageCheck::NotElf;
#else
  if (ident[EI_DATA] != ELFDATA2MSB)
    return TImageCheck::NotElf;
#endif
  switch (ident[EI_CLASS]) {
  case ELFCLASS64: return CheckImage<Elf64_Ehdr, Elf64_Phdr>(file, fileSize);
  case ELFCLASS32: return CheckImage<Elf32_Ehdr, Elf32_Phdr>(file, fileSize);
  default: return TImageCheck::NotElf;
  }
}

// The loader's reason without the file name it puts in front.
QString LoaderMessage(const QString &fileName)
{
  const char *raw = dlerror();
  QString text = raw ? QString::fromLocal8Bit(raw) : QStringLiteral("Unknown error");
  const QString prefix = fileName + QStringLiteral(": ");
  if (text.startsWith(prefix))
    text.remove(0, prefix.size());
  return text;
}

// The loader does not always leave an error number; then the file itself tells whether it
// could not be read or is no loadable library.
int LoadErrorNumber(const QByteArray &encodedName, int loaderErrno)
{
  if (loaderErrno != 0)
    return loaderErrno;
  const int fd = ::open(encodedName.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  ::close(fd);
  return ENOEXEC;
}

} // namespace

TDynamicLibraryHandle LoadDynamicLibrary(const QString &absolutePath, QString *errorText)
{
  if (errorText)
    errorText->clear();
  if (!absolutePath.startsWith(QLatin1Char('/'))) {
    SetError(errorText, QStringLiteral("The library path is not absolute"), EINVAL);
    return nullptr;
  }
  if (CheckImageFile(absolutePath) == TImageCheck::CutShort) {
    SetError(errorText, QStringLiteral("file too short"), ENOEXEC);
    return nullptr;
  }
  const QByteArray encodedName = QFile::encodeName(absolutePath);
  dlerror();
  errno = 0;
  void *handle = dlopen(encodedName.constData(), RTLD_NOW | RTLD_LOCAL);
  const int loaderErrno = errno;
  if (!handle) {
    const QString message = LoaderMessage(absolutePath);
    SetError(errorText, message, LoadErrorNumber(encodedName, loaderErrno));
  }
  return handle;
}

TDynamicLibraryHandle LoadSystemDynamicLibrary(const QString &name)
{
  const QByteArray encodedName = QFile::encodeName(name);
  if (encodedName.isEmpty() || encodedName.contains('/'))
    return nullptr;
  void *handle = dlopen(encodedName.constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle)
    handle = dlopen(encodedName.constData(), RTLD_LAZY | RTLD_LOCAL);
  return handle;
}

void *DynamicLibrarySymbol(TDynamicLibraryHandle handle, const char *name)
{
  return handle ? dlsym(handle, name) : nullptr;
}

void FreeDynamicLibrary(TDynamicLibraryHandle handle)
{
  if (handle)
    dlclose(handle);
}
