#pragma once

#include "gis/core/GisThreadClass.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <thread>

// The queue of files waiting to be read ahead. Every operation holds the queue's lock.
class T_QueueList : public TGIS_ThreadClass
{
public:
  // Adds a path unless it is queued already.
  void Push(const QString &_path);
  // Takes the first path; "" when none is queued.
  QString Pop();
  void Delete(const QString &_path);
  int32_t Count() const;

private:
  QStringList oList;
};

// A thread that reads queued files from start to end in 65,536-byte blocks and discards the bytes,
// so that the system's file cache holds them when the layer reading them gets there. Missing and
// unreadable files are skipped silently. The process has one (Instance); tests may make their own.
class TPatrolRead
{
public:
  // Starts the thread, at a priority below normal.
  TPatrolRead();
  // Tells the thread to stop, wakes it and waits for it; the file it reads is left at the next block.
  ~TPatrolRead();
  TPatrolRead(const TPatrolRead &) = delete;
  TPatrolRead &operator=(const TPatrolRead &) = delete;

  // The process's read-ahead thread, made on first use and stopped when the process ends.
  static TPatrolRead &Instance();

  void Add(const QString &_path);
  // Withdraws a path; when the thread is reading that file, returns once it has let go of it.
  void Delete(const QString &_path);

  // The file being read ahead, "" when idle; and the number waiting.
  QString CurrentFile() const;
  int32_t QueuedCount() const { return lstFiles.Count(); }

private:
  void Execute();
  void ReadFile(const QString &path);

  T_QueueList lstFiles;  // its lock also guards currentFile
  QString currentFile;
  std::atomic<bool> mustBreak{false};
  std::atomic<bool> terminated{false};
  std::condition_variable_any FWorkArrived;
  std::condition_variable_any FFileLeft;
  std::thread FThread;  // last: the thread starts once the members above exist
};
