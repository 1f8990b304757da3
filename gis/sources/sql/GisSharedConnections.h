#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>

class TADOConnection;
class TSQLConnection;

// A shared connection that is neither ADO nor dbExpress (the SQLite engine's). The list fills in
// the description, then opens it; Open and Close raise the connection's own errors.
class TGIS_AnyConnection : public TGIS_ObjectDisposable
{
public:
  TGIS_AnyConnection();
  ~TGIS_AnyConnection() override;

  virtual void Open() = 0;
  virtual void Close() = 0;

  QString Server;  // the database (for SQLite the absolute file path)
  QString User;
  QString Password;
  QString Schema;
  TStringList Params;
};

// Makes a new, unopened connection of one class.
using TGIS_AnyConnectionAbstract = std::unique_ptr<TGIS_AnyConnection> (*)();

template <typename TConnection>
std::unique_ptr<TGIS_AnyConnection> GisMakeAnyConnection()
{
  return std::make_unique<TConnection>();
}

// One open connection of the list and the number of engines holding it.
class T_sharedConnection : public TGIS_ObjectDisposable
{
public:
  T_sharedConnection();
  ~T_sharedConnection() override;

  // Closes whichever connection the entry holds; raises the connection's error.
  void CloseConnection();

  QString sName;
  int32_t iRef = 0;
  // The slot of a connection being opened (outside the list's lock): no engine holds it yet.
  bool bOpening = false;
  std::unique_ptr<TADOConnection> oADO;
  std::unique_ptr<TSQLConnection> oDBX;
  std::unique_ptr<TGIS_AnyConnection> oAny;
};

// The process-wide list of open database connections: engines that describe the same database
// get the same connection, counted; the last one to give it back closes it. The list's lock is
// held only to look up and change entries: a new connection opens in an "opening" slot of its key,
// outside the lock, so that a slow server stalls only the opens of its own description (which wait
// for the slot and then share the connection, or try again when it failed), and the last close
// closes outside the lock too. The user name and password given to OpenADO are added to the
// connection string with their values in braces. Keys never hold a password in
// the clear: passwords enter them as SHA-256 digests, so descriptions differing only in a password
// (even only in its case) get connections of their own. Connections belong to the list: engines
// give them back with the matching Close method and never close or free them.
class TGIS_SharedConnections
{
public:
  TGIS_SharedConnections();
  ~TGIS_SharedConnections();
  TGIS_SharedConnections(const TGIS_SharedConnections &) = delete;
  TGIS_SharedConnections &operator=(const TGIS_SharedConnections &) = delete;

  TADOConnection *OpenADO(const QString &_connect_string, const QString &_user_name, const QString &_password,
                          int32_t _options);
  void CloseADO(TADOConnection *_conn);
  TSQLConnection *OpenDBX(const QString &_driver_name, const QString &_get_driver_func, const QString &_vendor_lib,
                          const QString &_library_name, bool _login_prompt, const TStringList &_params);
  void CloseDBX(TSQLConnection *_conn);
  TGIS_AnyConnection *OpenAny(const QString &_user_name, const QString &_password, const QString &_database,
                              const QString &_schema, const TStringList &_params, TGIS_AnyConnectionAbstract _class);
  void CloseAny(TGIS_AnyConnection *_conn);

  // The number of open connections, and of engines holding one (0 when it is not in the list).
  int32_t Count() const;
  int32_t RefCount(const void *_conn) const;

  // The keys of the three kinds of description.
  static QString AdoKey(const QString &_connect_string, const QString &_user_name, const QString &_password);
  static QString DbxKey(const QString &_driver_name, const QString &_get_driver_func, const QString &_vendor_lib,
                        const QString &_library_name, bool _login_prompt, const TStringList &_params);
  static QString AnyKey(const QString &_user_name, const QString &_password, const QString &_database,
                        const QString &_schema);

private:
  template <typename TMake>
  T_sharedConnection *Acquire(const QString &key, TMake make);
  template <typename TField>
  void Release(const void *conn, TField field);

  struct TPrivate;
  std::unique_ptr<TPrivate> d;
};

// The one list of the process, created at first use.
TGIS_SharedConnections &GisSharedConnectionsInstance();
