#include "gis/core/GisHttpFetch.h"

#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/core/GisMemoryStream.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace {

constexpr int32_t StatusNothing = 0;
constexpr int32_t StatusFailure = 1;
constexpr int32_t StatusTimeout = 2;
constexpr int32_t StatusShortBody = 3;
constexpr int32_t StatusOk = 200;
constexpr int32_t StatusNoFile = 404;

constexpr int32_t BusyEnd = 3;
constexpr long MaxRedirects = 3;
constexpr int32_t CopyBlock = 65536;

std::atomic<int32_t> DefaultConnectTimeout{10000};
std::atomic<int32_t> DefaultTotalTimeout{30000};

// libcurl's process-wide set-up, once, before the first handle.
void InitCurl()
{
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// False when the busy event asks to stop.
bool Busy(const TGIS_BusyEvent &_busy, int32_t _pos)
{
  if (!_busy)
    return true;
  bool abort = false;
  _busy(nullptr, _pos, BusyEnd, abort);
  return !abort;
}

QString ContentTypeOfFile(const QString &_path)
{
  const QString extension = QFileInfo(_path).suffix().toLower();
  if (extension == QLatin1String("gif"))
    return QStringLiteral("image/gif");
  if (extension == QLatin1String("png"))
    return QStringLiteral("image/png");
  if (extension == QLatin1String("jpg"))
    return QStringLiteral("image/jpeg");
  if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
    return QStringLiteral("image/html");
  return QStringLiteral("text/plain");
}

void FetchFile(const QString &_path, int64_t _max_size, TGIS_HttpResponse &_response)
{
  if (!GisFileExists(_path)) {
    _response.Status = StatusNoFile;
    return;
  }
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > _max_size) {
    _response.Status = StatusFailure;
    return;
  }
  QByteArray block;
  while (!(block = file.read(CopyBlock)).isEmpty())
    _response.Stream->Write(block.constData(), int32_t(block.size()));
  if (file.error() != QFileDevice::NoError) {
    _response.Status = StatusFailure;
    return;
  }
  _response.Status = StatusOk;
  _response.ContentType = ContentTypeOfFile(_path);
  _response.ContentLength = int32_t(std::min<int64_t>(_response.Stream->Size(), INT32_MAX));
}

// What the body callback works with.
struct TBodyTarget
{
  TStream *Stream;
  int64_t MaxSize;
  const TGIS_BusyEvent *Busy;
  int64_t Received = 0;
  bool TooLarge = false;
  bool Aborted = false;
  bool Failed = false;
};

// The count taken; less than _bytes stops the transfer.
size_t TakeBody(TBodyTarget &_target, const char *_data, size_t _bytes)
{
  if (!Busy(*_target.Busy, 2)) {
    _target.Aborted = true;
    return 0;
  }
  if (_target.Received + int64_t(_bytes) > _target.MaxSize) {
    _target.TooLarge = true;
    return 0;
  }
  _target.Received += int64_t(_bytes);
  for (size_t done = 0; done < _bytes;) {
    const auto piece = int32_t(std::min<size_t>(_bytes - done, CopyBlock));
    if (_target.Stream->Write(_data + done, piece) != piece)
      throw EWriteError();
    done += size_t(piece);
  }
  return _bytes;
}

// Nothing may be raised through libcurl: a failure of the stream or of the busy event stops the
// transfer instead.
size_t WriteBody(char *_data, size_t _size, size_t _count, void *_target) noexcept
{
  auto *target = static_cast<TBodyTarget *>(_target);
  try {
    return TakeBody(*target, _data, _size * _count);
  } catch (...) {
    target->Failed = true;
    return 0;
  }
}

using TCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

void FetchUrl(const QString &_url, const TGIS_BusyEvent &_busy, int32_t _timeout, const QString &_agent,
              const QString &_user, const QString &_password, int64_t _max_size, TGIS_HttpResponse &_response)
{
  const QString scheme = _url.left(_url.indexOf(QLatin1String("://"))).toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    _response.Status = StatusFailure;
    return;
  }
  InitCurl();
  TCurl curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    _response.Status = StatusFailure;
    return;
  }
  const QByteArray url = _url.toUtf8();
  const QByteArray agent = (_agent.isEmpty() ? GisHttpUserAgent(QString()) : _agent).toUtf8();
  const QByteArray protocol = scheme.toLatin1();
  const QByteArray user = _user.toUtf8();
  const QByteArray password = _password.toUtf8();
  const long connectTimeout = _timeout > 0 ? _timeout : DefaultConnectTimeout.load();
  const long totalTimeout = _timeout > 0 ? _timeout : DefaultTotalTimeout.load();
  TBodyTarget target{_response.Stream, _max_size, &_busy};

  CURL *h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocol.constData());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, MaxRedirects);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocol.constData());
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, totalTimeout);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
  if (!_user.isEmpty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }

  if (!Busy(_busy, 0) || !Busy(_busy, 1))
    return;
  const CURLcode result = curl_easy_perform(h);

  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  const char *contentType = nullptr;
  curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
  curl_off_t contentLength = -1;
  curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);

  if (result == CURLE_OPERATION_TIMEDOUT) {
    _response.Status = StatusTimeout;
    return;
  }
  if (target.TooLarge || target.Failed || status == 0 || (result != CURLE_OK && !target.Aborted && result != CURLE_PARTIAL_FILE)) {
    _response.Status = StatusFailure;
    return;
  }
  _response.Status = int32_t(status);
  if (target.Aborted)
    return;
  if (!contentType) {
    _response.Status = StatusFailure;
    return;
  }
  _response.ContentType = QString::fromLatin1(contentType);
  _response.ContentLength = contentLength > 0 ? int32_t(std::min<curl_off_t>(contentLength, INT32_MAX)) : 0;
  _response.Stream->SetPosition(0);
  if (result == CURLE_PARTIAL_FILE || _response.ContentLength > _response.Stream->Size()) {
    _response.Status = StatusShortBody;
    return;
  }
  Busy(_busy, BusyEnd);
}

} // namespace

void GisHttpSetDefaultTimeouts(int32_t _connect, int32_t _total)
{
  DefaultConnectTimeout.store(_connect);
  DefaultTotalTimeout.store(_total);
}

int32_t GisHttpDefaultConnectTimeout()
{
  return DefaultConnectTimeout.load();
}

int32_t GisHttpDefaultTotalTimeout()
{
  return DefaultTotalTimeout.load();
}

TGIS_HttpResponse GisHttpFetch(const QString &_url, TStream *_stream, bool, const TGIS_BusyEvent &_busy,
                               int32_t _timeout, const QString &_agent, const QString &_user,
                               const QString &_password, int64_t _max_size)
{
  TGIS_HttpResponse response;
  if (_url.isEmpty())
    return response;
  if (_stream) {
    response.Stream = _stream;
  } else {
    response.OwnedStream = std::make_unique<TGIS_MemoryStream>();
    response.Stream = response.OwnedStream.get();
  }
  try {
    if (!_url.contains(QLatin1String("://")))
      FetchFile(_url, _max_size, response);
    else
      FetchUrl(_url, _busy, _timeout, _agent, _user, _password, _max_size, response);
  } catch (...) {
    // A stream that fails to take the body, or a busy event that raises.
    response.Status = StatusFailure;
  }
  return response;
}
