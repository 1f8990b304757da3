#pragma once

#include "gis/core/GisBaseObject.h"

#include <QChar>

// What the kernel knows about the platform it was built for; filled once by the constructor.
class TGIS_EnvironmentInfo_Class : public TGIS_Object
{
public:
  TGIS_EnvironmentInfo_Class();

  bool Is32() const { return FIs32; }
  bool Is64() const { return FIs64; }
  bool IsWindows() const { return FIsWindows; }
  bool IsMac() const { return FIsMac; }
  bool IsUnix() const { return FIsUnix; }
  bool IsNative() const { return FIsNative; }
  bool IsNET() const { return FIsNET; }
  bool IsMsNET() const { return FIsMsNET; }
  bool IsMono() const { return FIsMono; }
  // The separator that new paths are written with.
  QChar DirSep() const { return FDirSep; }

private:
  bool FIs32 = false;
  bool FIs64 = false;
  bool FIsWindows = false;
  bool FIsMac = false;
  bool FIsUnix = false;
  bool FIsNative = false;
  bool FIsNET = false;
  bool FIsMsNET = false;
  bool FIsMono = false;
  QChar FDirSep;
};

// The process-wide instance, created on first use.
const TGIS_EnvironmentInfo_Class &GisEnvironment();
