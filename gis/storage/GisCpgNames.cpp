#include "gis/storage/GisCpgNames.h"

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

}  // namespace

bool GisCpgNameToCodePage(const QString &_line, int32_t &_codePage)
{
  const QString name = _line.trimmed();
  for (const CpgName &entry : cpgNames)
    if (name.compare(QString::fromUtf16(entry.name), Qt::CaseInsensitive) == 0) {
      _codePage = entry.codePage;
      return true;
    }
  return false;
}

QString GisCodePageToCpgName(int32_t _codePage)
{
  for (const CpgName &entry : cpgNames)
    if (entry.codePage == _codePage)
      return QString::fromUtf16(entry.name);
  return QString();
}
