/*
 * Gives each thread its own GEOS context and turns failed engine calls into exceptions. The
 * engine's handlers store their text in the thread's context; the checked wrappers then look at
 * the returned value and, on failure, raise with that text. A check must therefore run on the
 * thread that made the call, before another call there overwrites the message.
 */
#include "gis/core/GisGeosContext.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"

#include <QString>

#include <string>

namespace {

// The calling thread's engine context with the last message it reported.
struct GeosThreadContext
{
  GEOSContextHandle_t handle = nullptr;
  std::string lastError;
  std::string lastNotice;

  GeosThreadContext()
  {
    handle = GEOS_init_r();
    // The handlers only record: unwinding out of the engine's C frames is not allowed, so the
    // failure is raised after the call returns.
    GEOSContext_setErrorMessageHandler_r(handle, &GeosThreadContext::recordError, this);
    GEOSContext_setNoticeMessageHandler_r(handle, &GeosThreadContext::recordNotice, this);
  }
  ~GeosThreadContext() { GEOS_finish_r(handle); }
  // The engine holds this object's address for its handlers and the destructor finishes the
  // handle, so a copy would finish it twice.
  GeosThreadContext(const GeosThreadContext &) = delete;
  GeosThreadContext &operator=(const GeosThreadContext &) = delete;

  static void recordError(const char *message, void *self)
  {
    static_cast<GeosThreadContext *>(self)->lastError = message ? message : "";
  }
  static void recordNotice(const char *message, void *self)
  {
    static_cast<GeosThreadContext *>(self)->lastNotice = message ? message : "";
  }
};

GeosThreadContext &threadContext()
{
  thread_local GeosThreadContext context;
  return context;
}

} // namespace

void GisGeosRaiseFailure(const char *operation)
{
  GeosThreadContext &context = threadContext();
  // An error outranks a notice; both are then cleared so that a later failure is not told with
  // this one's text.
  std::string message = !context.lastError.empty() ? context.lastError : context.lastNotice;
  context.lastError.clear();
  context.lastNotice.clear();
  if (message.empty())
    message = operation;
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), QString::fromStdString(message), 0);
}

GEOSContextHandle_t GisGeosContext()
{
  return threadContext().handle;
}

void TGIS_GeosGeometryDeleter::operator()(GEOSGeometry *geometry) const
{
  // Frees in the context of the thread that runs the deleter.
  if (geometry)
    GEOSGeom_destroy_r(GisGeosContext(), geometry);
}

GEOSGeometry *GisGeosChecked(GEOSGeometry *result, const char *operation)
{
  if (!result)
    GisGeosRaiseFailure(operation);
  return result;
}

char GisGeosCheckedFlag(char result, const char *operation)
{
  // GEOS predicates answer 0 for false, 1 for true and 2 for an exception, so 0 passes as a valid
  // answer.
  if (result == 2)
    GisGeosRaiseFailure(operation);
  return result;
}
