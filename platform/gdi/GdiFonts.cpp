/*
 * Converts between the platform's logical fonts and Qt's. QFontFor reads the face with FaceName,
 * turns it into a list of families through the substitution code, then settles size, weight and
 * style. EnumFontCharsets resolves a face to one installed family and filters a fixed table by the
 * writing systems Qt reports for it.
 */
#include "platform/gdi/GdiFonts.h"

#include "platform/fonts/FontSubstitution.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

namespace Gdi {

namespace {

// Several character sets may share one writing system, so a face with Latin alone lists every set
// paired with Latin here.
struct CharsetWritingSystem
{
  std::uint8_t Charset;
  QFontDatabase::WritingSystem System;
};

// The platform's character sets and the writing system each stands for; the order is the order in
// which a face's sets are listed.
constexpr CharsetWritingSystem CharsetWritingSystems[] = {
    {ANSI_CHARSET, QFontDatabase::Latin},
    {DEFAULT_CHARSET, QFontDatabase::Any},
    {SYMBOL_CHARSET, QFontDatabase::Symbol},
    {MAC_CHARSET, QFontDatabase::Latin},
    {SHIFTJIS_CHARSET, QFontDatabase::Japanese},
    {HANGEUL_CHARSET, QFontDatabase::Korean},
    {JOHAB_CHARSET, QFontDatabase::Korean},
    {GB2312_CHARSET, QFontDatabase::SimplifiedChinese},
    {CHINESEBIG5_CHARSET, QFontDatabase::TraditionalChinese},
    {GREEK_CHARSET, QFontDatabase::Greek},
    {TURKISH_CHARSET, QFontDatabase::Latin},
    {VIETNAMESE_CHARSET, QFontDatabase::Vietnamese},
    {HEBREW_CHARSET, QFontDatabase::Hebrew},
    {ARABIC_CHARSET, QFontDatabase::Arabic},
    {BALTIC_CHARSET, QFontDatabase::Latin},
    {RUSSIAN_CHARSET, QFontDatabase::Cyrillic},
    {THAI_CHARSET, QFontDatabase::Thai},
    {EASTEUROPE_CHARSET, QFontDatabase::Latin},
    {OEM_CHARSET, QFontDatabase::Latin},
};

} // namespace

QString DefaultFontFace()
{
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString FaceName(const LOGFONTW &font)
{
  qsizetype length = 0;
  // The bound of 32 comes first, so a name that fills the field without a terminator is not read
  // past its end.
  while (length < 32 && font.lfFaceName[length])
    ++length;
  return QString::fromUtf16(font.lfFaceName, length);
}

void SetFaceName(LOGFONTW &font, const QString &face)
{
  // At most 31 units are kept and the rest of the field is zeroed, so the name is always
  // terminated and nothing of a longer earlier name remains.
  const qsizetype length = std::min<qsizetype>(face.size(), 31);
  for (qsizetype i = 0; i < 32; ++i)
    font.lfFaceName[i] = i < length ? face.at(i).unicode() : u'\0';
}

std::vector<std::uint8_t> EnumFontCharsets(const QString &face)
{
  std::vector<std::uint8_t> charsets;
  const QString family = InstalledFontFamily(face);
  if (family.isEmpty())
    return charsets;
  const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
  // The set paired with Any is listed for every installed face. A face with Latin and Greek gives
  // ANSI, DEFAULT, MAC, GREEK, TURKISH, BALTIC, EASTEUROPE and OEM.
  for (const CharsetWritingSystem &entry : CharsetWritingSystems)
    if (entry.System == QFontDatabase::Any || systems.contains(entry.System))
      charsets.push_back(entry.Charset);
  return charsets;
}

QFont QFontFor(const LOGFONTW &font)
{
  QFont result;
  const QString face = FaceName(font);
  // With no face named, the font keeps the family of the application's default font.
  if (!face.isEmpty())
    result.setFamilies(FontFamiliesFor(face));
  int pixels = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  if (pixels == 0)
    pixels = 12;
  // Must come before the cell is measured, since the metrics below are those of this size.
  result.setPixelSize(pixels);
  if (font.lfHeight > 0) {
    // A positive height is the whole cell: shrink the character height to fit it.
    const int cell = QFontMetrics(result).height();
    // Scales by the ratio of wanted to measured height: if 20 is asked and the cell measures 25,
    // the size becomes 20 * 20 / 25 = 16. Integer division could reach 0 for tiny fonts, hence the
    // lower bound of 1.
    if (cell > 0 && cell != pixels)
      result.setPixelSize(std::max(1, pixels * pixels / cell));
  }
  // A weight of 0 means no preference and becomes normal; others are held within 100 to 900.
  result.setWeight(static_cast<QFont::Weight>(std::clamp(font.lfWeight == 0 ? FW_NORMAL : font.lfWeight, 100, 900)));
  result.setItalic(font.lfItalic);
  result.setUnderline(font.lfUnderline);
  result.setStrikeOut(font.lfStrikeOut);
  // The pitch is in the two lowest bits; the family bits above them are masked off.
  if ((font.lfPitchAndFamily & 0x03) == FIXED_PITCH)
    result.setFixedPitch(true);
  result.setStyleStrategy(font.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferDefault);
  result.setKerning(false);
  return result;
}

} // namespace Gdi
