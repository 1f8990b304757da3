#pragma once

#include "platform/rtl/StringReplace.h"

#include <QFlags>
#include <QString>

class QUuid;
class TMemIniFile;

// Small services the whole program leans on. The message boxes live in voxMessageDialog.h, the
// text-input dialog in voxTextInputDialog.h, the picture helpers in voxImageFunctions.h and the
// file-dialog helpers in voxOpenDialog.h.

// GUID texts.
// A new GUID as 32 upper-case hexadecimal digits without braces or hyphens.
QString CreateCompactGUIDString();
// The GUID's 32 upper-case hexadecimal digits in the order of its usual text form.
QString GUIDToCompactString(const QUuid &guid);
// The text with every "-", "{" and "}" removed.
QString CompactGUIDString(const QString &guidText);

// Boolean texts: exact, case-sensitive comparisons, the false text first.
QString BoolToText(bool value, const QString &falseText, const QString &trueText);
bool TextToBoolDef(const QString &text, bool defaultValue, const QString &falseText, const QString &trueText);

// Replaces the old pattern with StringReplace and the flags for as long as a case-sensitive
// search still finds it in the result (four backslashes, with two replaced by one, give one).
// EConvertError when the new pattern contains the old one, which would never end.
QString ReplaceAllRepeatedly(const QString &text, const QString &oldPattern, const QString &newPattern,
                             TReplaceFlags flags);

// Probes of the machine.
bool IsDebuggerAttached();

enum TTabletCapability {
  tcTabletPC = 0x01,
  tcIntegratedTouch = 0x02,
  tcExternalTouch = 0x04,
  tcIntegratedPen = 0x08,
  tcExternalPen = 0x10,
  tcMultiInput = 0x20,
  tcReady = 0x40,
};
Q_DECLARE_FLAGS(TTabletCapabilities, TTabletCapability)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTabletCapabilities)

// The program has no tablet mode: no capabilities, and never touch-ready.
TTabletCapabilities GetTabletCapabilities();
bool IsTouchReady();

// Whether the shared library (named as the system's loader finds it) exports the function;
// a library loaded for the test is unloaded again. False when it does not load.
bool IsDllFunctionAvailable(const QString &moduleName, const QString &functionName);

// Whether the splash window's translucent, fading style can be shown: a windowing session that
// composes translucent windows and a PNG reader. Tested once per process, by the first thread
// that asks (any other waits for its answer); any failure answers False.
bool IsLayeredSplashSupported();

// In-memory INI files as text: every section as its "[name]" line, its lines and an empty line,
// each line ending with CR LF; and back, replacing the whole content.
QString GetMemIniFileText(const TMemIniFile &iniFile);
void SetMemIniFileText(TMemIniFile &iniFile, const QString &text);

// Whether a text file of that name can be written: a missing file is created (empty), an
// existing one is opened for writing and left as it is. False on any failure.
bool CanCreateTextFile(const QString &fileName);
