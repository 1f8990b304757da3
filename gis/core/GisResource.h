#pragma once

#include "gis/core/GisResourceIds.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The kernel's message table: every text the kernel shows or raises, by identifier. The current
// texts are process-wide; they start as the English defaults and change only through GisLocalize.
// Reading is safe from any thread.

// A translation: offered the current text of a keyed message (to replace or leave as it is) and
// the message's key.
using TGIS_LocalizeTextProc = std::function<void(QString &text, const QString &key)>;

// The current text of a message.
QString GisLocalizedText(TGIS_MessageId id);

// With a procedure: translates (GisTranslateLocalizedTexts); without one: restores the defaults
// (GisResetLocalizedTexts). Then tells the subscribers of GisLocalizedNotification(). A failure
// of the procedure ends the call at that message and nobody is told.
void GisLocalize(const TGIS_LocalizeTextProc &proc = {});

// Sets every one of the messages back to its default text.
void GisResetLocalizedTexts();

// Offers each keyed message, in table order, to the procedure; the messages without a key keep
// their texts. The procedure starts from the current texts, so translations made one after the
// other build on each other. An empty procedure changes nothing.
void GisTranslateLocalizedTexts(const TGIS_LocalizeTextProc &proc);

// The character set for the kernel's dialogs: the current text of GIS_RS_CHARSET read as a
// character-set name or number, 1 (the default set) when it is neither.
int32_t GisLocalizedCharset();

// The key of a message ("GIS_RS_ERR_FILEREAD"); empty for the messages without one.
QString GisLocalizedKey(TGIS_MessageId id);

// The built-in English text of a message.
QString GisLocalizedDefaultText(TGIS_MessageId id);

// The message of a key (exact, case-sensitive); nothing for an unknown or empty key.
std::optional<TGIS_MessageId> GisLocalizedIdByKey(const QString &key);
