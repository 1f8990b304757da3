#include "platform/sqlite/SQLiteLibrary.h"

#include "platform/system/DynamicLibrary.h"

#include <cerrno>

namespace {

template <typename Function>
bool Bind(void *handle, const char *name, Function &target)
{
  target = reinterpret_cast<Function>(DynamicLibrarySymbol(handle, name));
  return target != nullptr;
}

// Binds every entry point; the name of the first missing one, or nullptr.
const char *BindAll(void *handle, TSQLiteApi &api)
{
#define CARTEVA_BIND(field)                                                                          \
  if (!Bind(handle, "sqlite3_" #field, api.field))                                                  \
    return "sqlite3_" #field;
  CARTEVA_BIND(open_v2)
  CARTEVA_BIND(close)
  CARTEVA_BIND(errmsg)
  CARTEVA_BIND(prepare_v2)
  CARTEVA_BIND(step)
  CARTEVA_BIND(finalize)
  CARTEVA_BIND(reset)
  CARTEVA_BIND(exec)
  CARTEVA_BIND(column_count)
  CARTEVA_BIND(column_name)
  CARTEVA_BIND(column_decltype)
  CARTEVA_BIND(column_type)
  CARTEVA_BIND(column_blob)
  CARTEVA_BIND(column_bytes)
  CARTEVA_BIND(column_double)
  CARTEVA_BIND(column_text)
  CARTEVA_BIND(column_int)
  CARTEVA_BIND(column_int64)
  CARTEVA_BIND(clear_bindings)
  CARTEVA_BIND(bind_parameter_count)
  CARTEVA_BIND(bind_parameter_index)
  CARTEVA_BIND(bind_parameter_name)
  CARTEVA_BIND(bind_blob)
  CARTEVA_BIND(bind_double)
  CARTEVA_BIND(bind_int)
  CARTEVA_BIND(bind_int64)
  CARTEVA_BIND(bind_null)
  CARTEVA_BIND(bind_text)
  CARTEVA_BIND(bind_value)
  CARTEVA_BIND(libversion)
  CARTEVA_BIND(changes)
  CARTEVA_BIND(get_autocommit)
#undef CARTEVA_BIND
  Bind(handle, "sqlite3_key", api.key);  // only an engine with encryption has it
  return nullptr;
}

} // namespace

std::shared_ptr<TSQLiteLibrary> TSQLiteLibrary::Load(const QString &absolutePath, QString &errorText)
{
  TDynamicLibraryHandle handle = LoadDynamicLibrary(absolutePath, &errorText);
  if (!handle)
    return nullptr;
  std::shared_ptr<TSQLiteLibrary> library(new TSQLiteLibrary(handle, absolutePath));
  if (const char *missing = BindAll(handle, library->FApi)) {
    errorText = QStringLiteral("Missing entry point %1 (errno %2)").arg(QLatin1String(missing)).arg(ENOSYS);
    return nullptr;
  }
  return library;
}

TSQLiteLibrary::TSQLiteLibrary(void *handle, const QString &fileName) : FHandle(handle), FFileName(fileName) {}

TSQLiteLibrary::~TSQLiteLibrary()
{
  FreeDynamicLibrary(FHandle);
}

QString TSQLiteLibrary::Version() const
{
  return QString::fromUtf8(FApi.libversion());
}
