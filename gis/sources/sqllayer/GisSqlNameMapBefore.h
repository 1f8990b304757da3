#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The name map of a layer as it was before a change of its columns, put back when the change
// fails after a new map was written: the same bytes, or no map where there was none.
class TGIS_SqlNameMapBefore
{
public:
  // Raises the file-read error, with the map's path and the system's reason, when a map is there
  // but cannot be read: a change taken on then could not put it back.
  explicit TGIS_SqlNameMapBefore(const QString &path);

  // Never raises: a map that cannot be put back is logged.
  void Restore() const noexcept;

private:
  QString FPath;
  std::optional<QByteArray> FBytes;
};
