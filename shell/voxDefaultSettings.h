#pragma once

#include "project/voxOrvandelCartevaCommonUnit.h"

// The settings a project window takes for a map, a view or a chapter that has none of its own,
// kept twice: the initial defaults (the program's built-in values) and the defaults (what the
// windows read; reset from the initial ones). Each reset reports its own failure through the
// application helper and goes on.
class TvoxDefaultSettings
{
public:
  // Clears the initial records' filled flags and fills them again, in the order temporary
  // client, temporary map-or-view client, temporary map-or-view common, map-or-view common,
  // map-or-view client, temporary chapter common. Errors reach the caller.
  void FillInitialDefaultSettings();
  // Resets the six defaults in the same order.
  void LoadDefaultSettings();

  // Each load runs its reset; a reset fills the initial record when it is not filled yet and
  // copies it into the default one.
  void LoadDefaultTemporaryClientSettings() { ResetDefaultTemporaryClientSettings(); }
  void LoadDefaultTemporaryMapOrViewClientSettings() { ResetDefaultTemporaryMapOrViewClientSettings(); }
  void LoadDefaultTemporaryMapOrViewCommonSettings() { ResetDefaultTemporaryMapOrViewCommonSettings(); }
  void LoadDefaultMapOrViewCommonSettings() { ResetDefaultMapOrViewCommonSettings(); }
  void LoadDefaultMapOrViewClientSettings() { ResetDefaultMapOrViewClientSettings(); }
  void LoadDefaultTemporaryChapterCommonSettings() { ResetDefaultTemporaryChapterCommonSettings(); }
  void ResetDefaultTemporaryClientSettings();
  void ResetDefaultTemporaryMapOrViewClientSettings();
  void ResetDefaultTemporaryMapOrViewCommonSettings();
  void ResetDefaultMapOrViewCommonSettings();
  void ResetDefaultMapOrViewClientSettings();
  void ResetDefaultTemporaryChapterCommonSettings();

  TTemporaryClientSettings InitialDefaultTemporaryClientSettings;
  TTemporaryMapOrViewSettings InitialDefaultTemporaryMapOrViewClientSettings;
  TTemporaryMapOrViewCommonSettings InitialDefaultTemporaryMapOrViewCommonSettings;
  TMapOrViewCommonSettings InitialDefaultMapOrViewCommonSettings;
  TMapOrViewClientSettings InitialDefaultMapOrViewClientSettings;
  TTemporaryChapterCommonSettings InitialDefaultTemporaryChapterCommonSettings;

  TTemporaryClientSettings DefaultTemporaryClientSettings;
  TTemporaryMapOrViewSettings DefaultTemporaryMapOrViewClientSettings;
  TTemporaryMapOrViewCommonSettings DefaultTemporaryMapOrViewCommonSettings;
  TMapOrViewCommonSettings DefaultMapOrViewCommonSettings;
  TMapOrViewClientSettings DefaultMapOrViewClientSettings;
  TTemporaryChapterCommonSettings DefaultTemporaryChapterCommonSettings;
};

// Fill the record with the built-in default values unless it is filled already.
void FillDefault(TTemporaryClientSettings &record);
void FillDefault(TTemporaryMapOrViewSettings &record);
void FillDefault(TTemporaryMapOrViewCommonSettings &record);
void FillDefault(TMapOrViewCommonSettings &record);
void FillDefault(TMapOrViewClientSettings &record);
void FillDefault(TTemporaryChapterCommonSettings &record);
