#include "gis/storage/GisCpgNames.h"

#include <QRegularExpression>

#include <iterator>

namespace {

struct CpgName
{
  const char16_t *name;
  int32_t codePage;
};

// In this order: writing takes the first name of a code page (950 before Big5, UTF-8 before UTF8).
constexpr CpgName cpgNames[] = {
    {u"437", 437},       {u"708", 708},       {u"720", 720},       {u"737", 737},       {u"775", 775},
    {u"850", 850},       {u"852", 852},       {u"855", 855},       {u"857", 857},       {u"860", 860},
    {u"861", 861},       {u"862", 862},       {u"863", 863},       {u"864", 864},       {u"865", 865},
    {u"866", 866},       {u"869", 869},       {u"932", 932},       {u"936", 936},       {u"949", 949},
    {u"950", 950},       {u"ALARABI", 709},   {u"1250", 1250},     {u"1251", 1251},     {u"1252", 1252},
    {u"1253", 1253},     {u"1254", 1254},     {u"1255", 1255},     {u"1256", 1256},     {u"1257", 1257},
    {u"1258", 1258},     {u"Big5", 950},      {u"SJIS", 932},      {u"88591", 28591},   {u"88592", 28592},
    {u"88593", 28593},   {u"88594", 28594},   {u"88595", 28595},   {u"88596", 28596},   {u"88597", 28597},
    {u"88598", 28598},   {u"88599", 28599},   {u"885910", 28600},  {u"885911", 874},    {u"885913", 28603},
    {u"885915", 28605},  {u"UTF-8", 65001},   {u"UTF8", 65001},
};
static_assert(std::size(cpgNames) == 48);

// The other names that writers of shapefiles give the multi-byte and DOS code pages of the table,
// read only: writing keeps the table's names.
constexpr CpgName otherNames[] = {
    {u"Shift_JIS", 932}, {u"GBK", 936},       {u"GB2312", 936},   {u"EUC-KR", 949}, {u"UHC", 949},
    {u"ks_c_5601-1987", 949}, {u"TIS-620", 874}, {u"ASMO-708", 708}, {u"DOS-720", 720},
};

bool findName(const QString &_name, const CpgName *_begin, const CpgName *_end, int32_t &_codePage)
{
  for (const CpgName *entry = _begin; entry != _end; ++entry)
    if (_name.compare(QString::fromUtf16(entry->name), Qt::CaseInsensitive) == 0) {
      _codePage = entry->codePage;
      return true;
    }
  return false;
}

bool findTableName(const QString &_name, int32_t &_codePage)
{
  return findName(_name, std::begin(cpgNames), std::end(cpgNames), _codePage);
}

// A code page by its number, bare or behind a prefix ("65001", "CP1251", "ANSI 1251",
// "windows-1251", "IBM866"): only the code pages the table holds, so that a number means what the
// table's name would. Some writers give UTF-8 as a bare 65001, which GDAL reads as UTF-8.
bool findNumberedName(const QString &_name, int32_t &_codePage)
{
  static const QRegularExpression numbered(QStringLiteral("^(?:(?:CP|ANSI|WINDOWS|IBM)[-_ ]?)?(\\d{3,5})$"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = numbered.match(_name);
  if (!match.hasMatch())
    return false;
  const int32_t number = match.captured(1).toInt();
  if (GisCodePageToCpgName(number).isEmpty())
    return false;
  _codePage = number;
  return true;
}

// An ISO 8859 part in any of its spellings ("ISO-8859-2", "ISO8859-2", "ISO_8859-2", "8859-2"),
// read as the table's bare name of the part ("88592").
bool findIsoName(const QString &_name, int32_t &_codePage)
{
  static const QRegularExpression iso(QStringLiteral("^(?:ISO[-_ ]?)?8859[-_ ]?(\\d{1,2})$"),
                                      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = iso.match(_name);
  return match.hasMatch() && findTableName(QStringLiteral("8859") + match.captured(1), _codePage);
}

}  // namespace

bool GisCpgNameToCodePage(const QString &_line, int32_t &_codePage)
{
  const QString name = _line.trimmed();
  return findTableName(name, _codePage) || findNumberedName(name, _codePage) || findIsoName(name, _codePage) ||
         findName(name, std::begin(otherNames), std::end(otherNames), _codePage);
}

QString GisCodePageToCpgName(int32_t _codePage)
{
  for (const CpgName &entry : cpgNames)
    if (entry.codePage == _codePage)
      return QString::fromUtf16(entry.name);
  return QString();
}
