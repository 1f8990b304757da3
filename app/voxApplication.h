#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// An application-events component: while it exists, errors that escape the program's event
// handlers reach its OnException.
class TvoxAppEvents
{
public:
  TvoxAppEvents();
  ~TvoxAppEvents();
  TvoxAppEvents(const TvoxAppEvents &) = delete;
  TvoxAppEvents &operator=(const TvoxAppEvents &) = delete;

  std::function<void(QObject *sender, const std::exception &error)> OnException;
};

// Reports an error that escaped an event handler to every component with an OnException, the
// most recently created first; false when there is none. The silent abort (EAbort) is dropped.
bool HandleApplicationException(QObject *sender, const std::exception &error);

// The application object of the program: an error that escapes an event handler is reported
// through the application-events components (or, without one, in an error box) instead of
// ending the program.
class TvoxApplication : public QApplication
{
public:
  using QApplication::QApplication;

  bool notify(QObject *receiver, QEvent *event) override;
};
