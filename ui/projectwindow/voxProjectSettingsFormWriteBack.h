#pragma once

#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QString>

#include <vector>

class TvoxProjectSettingsForm;
struct TvoxMapOrViewTreeEntry;

// How the project window's setters write their values back into the document, and the defaults
// they fall back to.

inline const QString CommonSettingsSection = QStringLiteral("Common");
inline const QString ClientSettingsSection = QStringLiteral("Client");

// Into every selected map and view of the maps-and-views tree, and into the active one. Nothing
// while project modification is locked, the window is closed or it has no document; a change
// raises the window's modified flag. T: QString, bool, int, TGIS_ViewerMode,
// TMapCoordinateDisplayType.
template <typename T>
void WriteSelectedMapOrViewSetting(TvoxProjectSettingsForm &AForm, const QString &ASection, const QString &AKey,
                                   const T &AValue);
template <typename T>
void WriteActiveMapOrViewSetting(TvoxProjectSettingsForm &AForm, const QString &ASection, const QString &AKey,
                                 const T &AValue);

// Saving the whole client settings of the active map or view belongs to the document writers;
// the setters already write their own keys.
inline void SaveActiveMapOrViewClientSettings(TvoxProjectSettingsForm &) {}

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
