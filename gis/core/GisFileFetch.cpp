/*
 * Answers a request for a local file in the same response form as an HTTP fetch.
 * GisFetchGivenAddress picks the route from the text. GisFileFetch sets up the response's stream
 * and calls FileFetchCopy, which checks the file, copies it and fills in the status; an exception
 * on the way becomes a failure status.
 */
#include "gis/core/GisFileFetch.h"

#include "gis/core/GisUtilsFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int32_t FileFetchFailure = 1;
constexpr int32_t FileFetchOk = 200;
constexpr int32_t FileFetchMissing = 404;
constexpr int32_t FileFetchBlock = 65536;

QString FileFetchContentType(const QString &_path)
{
  // Lower case makes the match ignore case: "MAP.PNG" gives image/png.
  const QString extension = QFileInfo(_path).suffix().toLower();
  if (extension == QLatin1String("gif"))
    return QStringLiteral("image/gif");
  if (extension == QLatin1String("png"))
    return QStringLiteral("image/png");
  if (extension == QLatin1String("jpg"))
    return QStringLiteral("image/jpeg");
  if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
    return QStringLiteral("text/html");
  return QStringLiteral("text/plain");
}

void FileFetchCopy(const QString &_path, int64_t _max_size, TGIS_HttpResponse &_response)
{
  if (!GisFileExists(_path)) {
    _response.Status = FileFetchMissing;
    return;
  }
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly)) {
    _response.Status = FileFetchFailure;
    _response.ErrorText = file.errorString();
    return;
  }
  // Checked before the first write, so a file that is too large leaves the stream untouched; one
  // of exactly _max_size bytes passes.
  if (file.size() > _max_size) {
    _response.Status = FileFetchFailure;
    _response.ErrorText = QStringLiteral("The file is larger than %1 bytes").arg(_max_size);
    return;
  }
  QByteArray block;
  // A file of 150000 bytes arrives as blocks of 65536, 65536 and 18928. A short write raises,
  // which GisFileFetch turns into a failure status.
  while (!(block = file.read(FileFetchBlock)).isEmpty())
    if (_response.Stream->Write(block.constData(), int32_t(block.size())) != int32_t(block.size()))
      throw EWriteError();
  // An empty block ends the loop at the end of the file and on a read error alike; only this test
  // tells them apart.
  if (file.error() != QFileDevice::NoError) {
    _response.Status = FileFetchFailure;
    _response.ErrorText = file.errorString();
    return;
  }
  _response.Status = FileFetchOk;
  _response.ContentType = FileFetchContentType(_path);
  _response.ContentLength = int32_t(std::min<int64_t>(_response.Stream->Size(), INT32_MAX));
}

} // namespace

TGIS_HttpResponse GisFileFetch(const QString &_path, TStream *_stream, int64_t _max_size)
{
  TGIS_HttpResponse response;
  if (_path.isEmpty())
    return response;
  GisSetResponseStream(response, _stream);
  try {
    FileFetchCopy(_path, _max_size, response);
  } catch (...) {
    // A stream that fails to take the content.
    response.Status = FileFetchFailure;
    response.ErrorText = QStringLiteral("The file could not be stored");
  }
  return response;
}

TGIS_HttpResponse GisFetchGivenAddress(const QString &_text, TStream *_stream, bool _cache, const TGIS_BusyEvent &_busy,
                                       int32_t _timeout, const QString &_agent, const QString &_user,
                                       const QString &_password, int64_t _max_size)
{
  if (!_text.contains(QLatin1String("://")))
    return GisFileFetch(_text, _stream, _max_size);
  if (_text.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
    return GisFileFetch(QUrl(_text).toLocalFile(), _stream, _max_size);
  return GisHttpFetch(_text, _stream, _cache, _busy, _timeout, _agent, _user, _password, _max_size);
}
