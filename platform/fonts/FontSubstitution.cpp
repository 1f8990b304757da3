#include "platform/fonts/FontSubstitution.h"

#include "platform/rtl/SysUtils.h"

#include <QFontDatabase>

namespace {

struct FontSubstitution
{
  const char *Face;
  // Stand-ins, best first, ended by nullptr.
  const char *Substitutes[4];
};

// Sans faces first that Debian installs by default (fonts-dejavu-core), then the metric-
// compatible ones a desktop usually has.
constexpr FontSubstitution FontSubstitutions[] = {
    {"Tahoma", {"DejaVu Sans", "Liberation Sans", "Noto Sans", nullptr}},
    {"MS Sans Serif", {"DejaVu Sans", "Liberation Sans", "Noto Sans", nullptr}},
    {"Arial", {"DejaVu Sans", "Liberation Sans", "Noto Sans", nullptr}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans", "Noto Sans", nullptr}},
    // The symbol fonts draw their codes mapped to Unicode (SymbolFontMap.h); Symbola
    // (fonts-symbola) has a glyph for nearly every one of them.
    {"Symbol", {"Symbola", nullptr}},
    {"Webdings", {"Symbola", nullptr}},
    {"Wingdings", {"Symbola", nullptr}},
    {"Wingdings 2", {"Symbola", nullptr}},
    {"Wingdings 3", {"Symbola", nullptr}},
};

} // namespace

QStringList FontSubstitutes(const QString &face)
{
  QStringList substitutes;
  for (const FontSubstitution &entry : FontSubstitutions)
    if (SameText(face, QLatin1String(entry.Face))) {
      for (const char *const *substitute = entry.Substitutes; *substitute; ++substitute)
        substitutes << QLatin1String(*substitute);
      break;
    }
  return substitutes;
}

QStringList FontFamiliesFor(const QString &face)
{
  return QStringList{face} + FontSubstitutes(face);
}

QString InstalledFontFamily(const QString &face)
{
  const QStringList installed = QFontDatabase::families();
  for (const QString &candidate : FontFamiliesFor(face))
    for (const QString &family : installed)
      if (family.compare(candidate, Qt::CaseInsensitive) == 0)
        return family;
  return {};
}
