#pragma once

#include <QByteArray>
#include <QString>

#include <span>

// The writes the kill harness stops dead at random instants. A mode makes the old data in an
// empty folder, writes the new data over it (in the child process the harness kills), and sums up
// what a reader finds in the folder afterwards. The summary is compared with those of the old and
// of the completely written new data: anything else is a write that a kill left half done.
//
// A new writer is added as one more mode: a source file with its three functions and a row in the
// table of WriteKillModes.cpp (timed kills), or a row in ExportCallKillModes.cpp or
// SqliteFieldChangeKillModes.cpp for the small writes whose every file-system call the tests walk.
struct TWriteKillMode
{
  // The name the probe and the runner are given ("shapefile-save").
  const char *Name;
  // Makes the old data in the empty folder.
  void (*Prepare)(const QString &folder);
  // Replaces the old data by the new; raises on failure.
  void (*Write)(const QString &folder);
  // What a reader finds in the folder: the same bytes for the same data, whatever wrote it. A
  // reader's failure gives a text saying so, which matches neither old nor new.
  QByteArray (*Summary)(const QString &folder);
};

std::span<const TWriteKillMode> WriteKillModes();
// The mode of the name, of either table; nullptr for an unknown name.
const TWriteKillMode *FindWriteKillMode(const QString &name);
