#include "app/voxBasicFunctions.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/DynamicLibrary.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QUuid>

namespace {

// Whether PNG pictures can be written: one pixel through the built-in codec. The writer asks every
// image plug-in whether it writes the format, which loads them all: a good part of the start-up,
// which therefore asks this on a thread of its own while it makes the first windows.
bool CanWritePng()
{
  QImage pixel(1, 1, QImage::Format_ARGB32);
  pixel.fill(Qt::transparent);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  return QImageWriter(&buffer, "png").write(pixel);
}

} // namespace

QString CreateCompactGUIDString()
{
  return GUIDToCompactString(QUuid::createUuid());
}

QString GUIDToCompactString(const QUuid &guid)
{
  QString text = IntToHex(guid.data1, 8) + IntToHex(guid.data2, 4) + IntToHex(guid.data3, 4);
  for (uchar byte : guid.data4)
    text += IntToHex(byte, 2);
  return text;
}

QString CompactGUIDString(const QString &guidText)
{
  QString text = guidText;
  text.remove(QLatin1Char('-')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
  return text;
}

QString BoolToText(bool value, const QString &falseText, const QString &trueText)
{
  return value ? trueText : falseText;
}

bool TextToBoolDef(const QString &text, bool defaultValue, const QString &falseText, const QString &trueText)
{
  if (text == falseText)
    return false;
  if (text == trueText)
    return true;
  return defaultValue;
}

QString ReplaceAllRepeatedly(const QString &text, const QString &oldPattern, const QString &newPattern,
                             TReplaceFlags flags)
{
  if (oldPattern.isEmpty())
    return text;
  if (newPattern.contains(oldPattern))
    throw EConvertError(QStringLiteral("The replacement '%1' contains the replaced text '%2'")
                            .arg(newPattern, oldPattern));
  QString result = text;
  while (result.contains(oldPattern)) {
    const QString next = StringReplace(result, oldPattern, newPattern, flags);
    if (next == result)
      break;
    result = next;
  }
  return result;
}

bool IsDebuggerAttached()
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return false;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:"))
      return line.mid(10).trimmed().toLongLong() != 0;
  return false;
}

TTabletCapabilities GetTabletCapabilities()
{
  return {};
}

bool IsTouchReady()
{
  const TTabletCapabilities capabilities = GetTabletCapabilities();
  return capabilities.testFlag(tcTabletPC) && capabilities.testFlag(tcReady) &&
         capabilities.testFlag(tcIntegratedTouch);
}

bool IsDllFunctionAvailable(const QString &moduleName, const QString &functionName)
{
  // A module named with its folder is the checked load of a file; a bare name is the system's.
  TDynamicLibraryHandle handle = moduleName.contains(QLatin1Char('/')) ? LoadDynamicLibrary(moduleName)
                                                                       : LoadSystemDynamicLibrary(moduleName);
  if (!handle)
    return false;
  const bool found = DynamicLibrarySymbol(handle, functionName.toUtf8().constData()) != nullptr;
  FreeDynamicLibrary(handle);
  return found;
}

bool IsLayeredSplashSupported()
{
  // Answered once, by the first thread that asks; a thread that asks meanwhile waits for it.
  static const bool supported = [] {
    try {
      static const QStringList withoutComposition = {QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                                     QStringLiteral("linuxfb"), QStringLiteral("vnc")};
      return qGuiApp && !withoutComposition.contains(QGuiApplication::platformName()) && CanWritePng();
    } catch (...) {
      return false;
    }
  }();
  return supported;
}

QString GetMemIniFileText(const TMemIniFile &iniFile)
{
  TStringList lines;
  iniFile.GetStrings(lines);
  return lines.Text();
}

void SetMemIniFileText(TMemIniFile &iniFile, const QString &text)
{
  TStringList lines;
  lines.SetText(text);
  iniFile.SetStrings(lines);
}

bool CanCreateTextFile(const QString &fileName)
{
  if (fileName.isEmpty())
    return false;
  // An existing file is not emptied: the probe must not lose what the caller is about to replace.
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}
