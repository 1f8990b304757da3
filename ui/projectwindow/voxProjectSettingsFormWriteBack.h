#pragma once

#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QString>

#include <functional>
#include <vector>

class TvoxProjectSettingsForm;
struct TvoxMapOrViewTreeEntry;

// How the project window's setters write their values back into the document, and the defaults
// they fall back to.

inline const QString CommonSettingsSection = QStringLiteral("Common");
inline const QString ClientSettingsSection = QStringLiteral("Client");

// Runs a setter's or handler's write-back step: an error it raises (a document file on disk that
// could not be read or written) is shown and logged through the application helper's default
// handler, because these steps run from actions and signals and no error may reach the event loop.
void ReportingWriteBackErrors(const std::function<void()> &AStep);

// A setter's closing DoAfterChange: held back while an outer step (an activation, a reset) keeps
// the after-change counter locked, so that it fires once at that step's end.
void DoAfterChangeOfSetting(TvoxProjectSettingsForm &AForm);

// The main window's defaults, or the built-in ones for a window without main window.
TMapOrViewCommonSettings DefaultMapOrViewCommonSettingsOf(const TvoxProjectSettingsForm &AForm);
TMapOrViewClientSettings DefaultMapOrViewClientSettingsOf(const TvoxProjectSettingsForm &AForm);
TTemporaryMapOrViewCommonSettings DefaultTemporaryMapOrViewCommonSettingsOf(const TvoxProjectSettingsForm &AForm);
TTemporaryMapOrViewSettings DefaultTemporaryMapOrViewClientSettingsOf(const TvoxProjectSettingsForm &AForm);

// The maps-and-views tree in tree order with its selection.
std::vector<TvoxMapOrViewTreeEntry> MapsAndViewsTreeEntries(const TvoxProjectSettingsForm &AForm);
