/*
 * Converts coordinate display types to and from their names and holds process-wide settings as
 * function-local statics, handed out by reference so that callers can both read and replace them.
 */
#include "project/voxOrvandelCartevaCommonUnit.h"

namespace {

// Indexed by the enumeration's value, so the order must match its declaration: mcdtNative is 1 and
// finds the second name.
const char *const kMapCoordinateDisplayTypeNames[] = {"mcdtNone", "mcdtNative", "mcdtDegreeMinSec",
                                                      "mcdtDegreeTenth"};

} // namespace

QString MapCoordinateDisplayTypeName(TMapCoordinateDisplayType value)
{
  return QLatin1String(kMapCoordinateDisplayTypeNames[value]);
}

bool MapCoordinateDisplayTypeFromName(const QString &name, TMapCoordinateDisplayType &value)
{
  for (size_t i = 0; i < std::size(kMapCoordinateDisplayTypeNames); ++i) {
    if (name.compare(QLatin1String(kMapCoordinateDisplayTypeNames[i]), Qt::CaseInsensitive) == 0) {
      value = TMapCoordinateDisplayType(i);
      return true;
    }
  }
  return false;
}

QString &SQLiteTempStore()
{
  static QString value = QStringLiteral("FILE");
  return value;
}

QString &DBEncryptionMethod()
{
  static QString value;
  return value;
}

QString &DBEncryptionPassword()
{
  static QString value;
  return value;
}

TGIS_GdiType IsGDIPlusAvailable()
{
  return gisGDIPLUS;
}
