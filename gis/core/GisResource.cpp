#include "gis/core/GisResource.h"

#include "gis/core/GisLocalizedNotification.h"
#include "gis/core/GisParamsCodecs.h"
#include "platform/rtl/Exception.h"

#include <QHash>

#include <array>
#include <iterator>
#include <mutex>
#include <string>

namespace {

struct TMessageRow
{
  const char16_t *Key;    // empty for a message without a key
  const char16_t *Text;   // the built-in English text
};

constexpr TMessageRow MessageTable[] = {
#include "gis/core/GisResourceTable.inc"
};
static_assert(std::size(MessageTable) == GisLocalizedMessageCount);

// The table's literals live for the whole run, so the texts refer to them without copying.
QString StaticText(const char16_t *text)
{
  return QString::fromRawData(reinterpret_cast<const QChar *>(text),
                              static_cast<qsizetype>(std::char_traits<char16_t>::length(text)));
}

std::size_t CheckedIndex(TGIS_MessageId id)
{
  const auto index = static_cast<std::size_t>(id);
  if (index >= std::size(MessageTable))
    throw EListError::IndexOutOfBounds(static_cast<qsizetype>(index));
  return index;
}

// The current texts. Readers take FTextsLock only to copy one text (a reference-count step), so
// a reader never waits for a translation procedure; FWriteLock keeps translations and resets from
// interleaving (re-entrant, so a procedure may itself localize).
class TMessageTexts
{
public:
  TMessageTexts()
  {
    for (std::size_t i = 0; i < FTexts.size(); ++i)
      FTexts[i] = StaticText(MessageTable[i].Text);
  }

  QString Get(std::size_t index) const
  {
    const std::lock_guard<std::mutex> guard(FTextsLock);
    return FTexts[index];
  }

  void Set(std::size_t index, const QString &text)
  {
    const std::lock_guard<std::mutex> guard(FTextsLock);
    FTexts[index] = text;
  }

  std::recursive_mutex &WriteLock() { return FWriteLock; }

private:
  mutable std::mutex FTextsLock;
  std::recursive_mutex FWriteLock;
  std::array<QString, GisLocalizedMessageCount> FTexts;
};

TMessageTexts &Texts()
{
  static TMessageTexts texts;
  return texts;
}

} // namespace

QString GisLocalizedText(TGIS_MessageId id)
{
  const std::size_t index = CheckedIndex(id);
  // The first reader brings the notification object into being along with the texts.
  GisLocalizedNotification();
  return Texts().Get(index);
}

void GisResetLocalizedTexts()
{
  TMessageTexts &texts = Texts();
  const std::lock_guard<std::recursive_mutex> guard(texts.WriteLock());
  for (std::size_t i = 0; i < std::size(MessageTable); ++i)
    texts.Set(i, StaticText(MessageTable[i].Text));
}

void GisTranslateLocalizedTexts(const TGIS_LocalizeTextProc &proc)
{
  if (!proc)
    return;
  TMessageTexts &texts = Texts();
  const std::lock_guard<std::recursive_mutex> guard(texts.WriteLock());
  for (std::size_t i = 0; i < std::size(MessageTable); ++i) {
    const QString key = StaticText(MessageTable[i].Key);
    if (key.isEmpty())
      continue;
    // Each message is stored as soon as it is done: a failing procedure leaves the messages
    // before it translated and the rest as they were.
    QString text = texts.Get(i);
    proc(text, key);
    texts.Set(i, text);
  }
}

void GisLocalize(const TGIS_LocalizeTextProc &proc)
{
  TGIS_LocalizedNotification &notification = GisLocalizedNotification();
  if (proc)
    GisTranslateLocalizedTexts(proc);
  else
    GisResetLocalizedTexts();
  notification.Update();
}

int32_t GisLocalizedCharset()
{
  return ParseParamFontCharset(GisLocalizedText(GIS_RS_CHARSET), 1);
}

QString GisLocalizedKey(TGIS_MessageId id)
{
  return StaticText(MessageTable[CheckedIndex(id)].Key);
}

QString GisLocalizedDefaultText(TGIS_MessageId id)
{
  return StaticText(MessageTable[CheckedIndex(id)].Text);
}

std::optional<TGIS_MessageId> GisLocalizedIdByKey(const QString &key)
{
  static const QHash<QString, TGIS_MessageId> byKey = [] {
    QHash<QString, TGIS_MessageId> keys;
    keys.reserve(GisLocalizedMessageCount);
    for (std::size_t i = 0; i < std::size(MessageTable); ++i) {
      if (MessageTable[i].Key[0] != u'\0')
        keys.insert(StaticText(MessageTable[i].Key), static_cast<TGIS_MessageId>(i));
    }
    return keys;
  }();
  const auto found = byKey.constFind(key);
  if (found == byKey.constEnd())
    return std::nullopt;
  return found.value();
}
