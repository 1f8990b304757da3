#include "gis/core/GisHttpFetch.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/core/GisMemoryStream.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

constexpr int32_t StatusNothing = 0;
constexpr int32_t StatusFailure = 1;
constexpr int32_t StatusTimeout = 2;
constexpr int32_t StatusShortBody = 3;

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

// What the callbacks of one transfer work with.
struct TBodyTarget
{
  TStream *Stream;
  int64_t MaxSize;
  const TGIS_BusyEvent *Busy;
  int64_t Received = 0;
  bool TooLarge = false;
  bool Aborted = false;
  bool AbortedBeforeBody = false;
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

// libcurl's progress callback, called often while connecting and at least once a second while
// waiting: the busy event may stop a transfer that hangs. Non-zero stops it.
int AskBusyWhileWaiting(void *_target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
  auto *target = static_cast<TBodyTarget *>(_target);
  const int32_t position = target->Received > 0 ? 2 : 1;
  try {
    if (Busy(*target->Busy, position))
      return 0;
    target->Aborted = true;
    target->AbortedBeforeBody = position == 1;
  } catch (...) {
    target->Failed = true;
  }
  return 1;
}

// Process-wide authorities trusted besides the system's store.
std::mutex ExtraAuthoritiesLock;
QByteArray &ExtraAuthorities()
{
  static QByteArray pem;
  return pem;
}

// Set while a transfer on this thread is asked for a client certificate: the server demands
// authorisation that a fetch cannot give (Status 401).
thread_local bool ClientCertificateAsked = false;

int NoClientCertificate(SSL *, X509 **, EVP_PKEY **)
{
  ClientCertificateAsked = true;
  return 0;
}

// Prepares each TLS context of a transfer: notes a demanded client certificate, and adds the extra
// authorities to the store, which already holds the system's.
CURLcode PrepareTls(CURL *, void *_ctx, void *) noexcept
{
  auto *ctx = static_cast<SSL_CTX *>(_ctx);
  SSL_CTX_set_client_cert_cb(ctx, &NoClientCertificate);
  QByteArray pem;
  {
    std::lock_guard<std::mutex> lock(ExtraAuthoritiesLock);
    pem = ExtraAuthorities();
  }
  if (pem.isEmpty())
    return CURLE_OK;
  X509_STORE *store = SSL_CTX_get_cert_store(ctx);
  BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
  if (!bio)
    return CURLE_OUT_OF_MEMORY;
  STACK_OF(X509_INFO) *infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!infos)
    return CURLE_SSL_CACERT_BADFILE;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    const X509_INFO *info = sk_X509_INFO_value(infos, i);
    if (info->x509)
      X509_STORE_add_cert(store, info->x509);
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  return CURLE_OK;
}

// The transfer handles that fetches lend each other, so that a fetch reuses the connection a
// previous one left open to the same server (keep-alive) instead of connecting anew. A handle
// serves one fetch at a time and goes back reset to libcurl's defaults: nothing of one fetch's
// options reaches the next, only its open connections (and their TLS sessions), which libcurl
// reuses only for the same server, credentials and security options.

// Enough for every download of two tile layers and a map service at once.
constexpr std::size_t HttpIdleHandlesLimit = 32;

struct THttpIdleHandle
{
  CURL *Handle;
  QByteArray Origin;
};

// The idle handles, the most recently given back last.
class THttpHandleShelf
{
public:
  ~THttpHandleShelf()
  {
    for (const THttpIdleHandle &idle : handles)
      curl_easy_cleanup(idle.Handle);
  }

  CURL *Take(const QByteArray &_origin, uint64_t &_generation)
  {
    {
      std::lock_guard<std::mutex> guard(lock);
      _generation = generation;
      const auto found = std::find_if(handles.rbegin(), handles.rend(),
                                      [&](const THttpIdleHandle &_idle) { return _idle.Origin == _origin; });
      if (found != handles.rend()) {
        CURL *handle = found->Handle;
        handles.erase(std::next(found).base());
        return handle;
      }
    }
    return curl_easy_init();
  }

  void GiveBack(CURL *_handle, const QByteArray &_origin, uint64_t _generation)
  {
    // The options pointed into the finished fetch's own memory: none may stay set.
    curl_easy_reset(_handle);
    CURL *surplus = _handle;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (_generation == generation) {
        handles.push_back({_handle, _origin});
        surplus = nullptr;
        if (handles.size() > HttpIdleHandlesLimit) {
          surplus = handles.front().Handle;
          handles.erase(handles.begin());
        }
      }
    }
    // Closing a connection may wait on the network: outside the lock.
    if (surplus)
      curl_easy_cleanup(surplus);
  }

  void Forget()
  {
    std::vector<THttpIdleHandle> dropped;
    {
      std::lock_guard<std::mutex> guard(lock);
      ++generation;
      dropped.swap(handles);
    }
    for (const THttpIdleHandle &idle : dropped)
      curl_easy_cleanup(idle.Handle);
  }

private:
  std::mutex lock;
  std::vector<THttpIdleHandle> handles;
  uint64_t generation = 0;
};

// Made after libcurl's set-up, so that it is ended (at exit) before libcurl's TLS library is.
THttpHandleShelf &HttpHandleShelf()
{
  InitCurl();
  static THttpHandleShelf shelf;
  return shelf;
}

// "scheme://authority" of an address, the key under which its connection is kept.
QByteArray HttpOrigin(const QByteArray &_url)
{
  const qsizetype scheme = _url.indexOf("://");
  if (scheme < 0)
    return QByteArray();
  qsizetype end = _url.size();
  for (const char stop : {'/', '?', '#'}) {
    const qsizetype at = _url.indexOf(stop, scheme + 3);
    if (at >= 0)
      end = std::min(end, at);
  }
  return _url.left(end).toLower();
}

// A handle lent for one fetch, given back (with its open connection) when the fetch ends.
class THttpHandleLease
{
public:
  explicit THttpHandleLease(const QByteArray &_url) : origin(HttpOrigin(_url))
  {
    handle = HttpHandleShelf().Take(origin, generation);
  }
  ~THttpHandleLease()
  {
    if (handle)
      HttpHandleShelf().GiveBack(handle, origin, generation);
  }
  THttpHandleLease(const THttpHandleLease &) = delete;
  THttpHandleLease &operator=(const THttpHandleLease &) = delete;

  CURL *get() const { return handle; }

private:
  QByteArray origin;
  uint64_t generation = 0;
  CURL *handle = nullptr;
};

// Failures are told with the address's passwords masked, as everything shown or logged.
void Fail(TGIS_HttpResponse &_response, int32_t _status, const QString &_text)
{
  _response.Status = _status;
  _response.ErrorText = GisPathForDisplay(_text);
}

// Over plain http a password may only be offered in a form that keeps it off the wire.
long AuthMethods(const QString &_scheme)
{
  if (_scheme == QLatin1String("https"))
    return long(CURLAUTH_ANY);
  return long(CURLAUTH_DIGEST | CURLAUTH_NTLM);
}

void FetchUrl(const QString &_url, const TGIS_BusyEvent &_busy, int32_t _timeout, const QString &_agent,
              const QString &_user, const QString &_password, int64_t _max_size, TGIS_HttpResponse &_response)
{
  // A text without a scheme is no address: local files are read by GisFileFetch alone.
  const qsizetype schemeEnd = _url.indexOf(QLatin1String("://"));
  const QString scheme = schemeEnd < 0 ? QString() : _url.left(schemeEnd).toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    Fail(_response, StatusFailure, QStringLiteral("Only http and https addresses are fetched: ") + _url);
    return;
  }
  InitCurl();
  const QByteArray url = _url.toUtf8();
  const THttpHandleLease curl(url);
  if (!curl.get()) {
    Fail(_response, StatusFailure, QStringLiteral("No memory for the transfer"));
    return;
  }
  const QByteArray agent = (_agent.isEmpty() ? GisHttpUserAgent(QString()) : _agent).toUtf8();
  const QByteArray protocol = scheme.toLatin1();
  const QByteArray user = _user.toUtf8();
  const QByteArray password = _password.toUtf8();
  const long connectTimeout = _timeout > 0 ? _timeout : DefaultConnectTimeout.load();
  const long totalTimeout = _timeout > 0 ? _timeout : DefaultTotalTimeout.load();
  TBodyTarget target{_response.Stream, _max_size, &_busy};
  char errorBuffer[CURL_ERROR_SIZE] = {};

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
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &PrepareTls);
  if (_busy) {
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &AskBusyWhileWaiting);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &target);
  }
  if (!_user.isEmpty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, AuthMethods(scheme));
    // Credentials never follow a redirect to another host (libcurl's default, kept explicit).
    curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
  }

  if (!Busy(_busy, 0) || !Busy(_busy, 1))
    return;
  ClientCertificateAsked = false;
  const CURLcode result = curl_easy_perform(h);
  const bool clientCertificateAsked = ClientCertificateAsked;
  ClientCertificateAsked = false;

  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  const char *contentType = nullptr;
  curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
  curl_off_t contentLength = -1;
  curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
  const QString curlText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result)).trimmed();

  if (target.Aborted && (target.AbortedBeforeBody || status == 0)) {
    _response.Status = StatusNothing;
    return;
  }
  if (result == CURLE_OPERATION_TIMEDOUT) {
    Fail(_response, StatusTimeout, curlText);
    return;
  }
  if (result != CURLE_OK && !target.Aborted && (clientCertificateAsked || result == CURLE_SSL_CLIENTCERT)) {
    Fail(_response, 401, QStringLiteral("The server demands a client certificate: ") + curlText);
    return;
  }
  if (target.TooLarge) {
    Fail(_response, StatusFailure, QStringLiteral("The answer is larger than %1 bytes").arg(_max_size));
    return;
  }
  if (target.Failed) {
    Fail(_response, StatusFailure, QStringLiteral("The answer could not be stored"));
    return;
  }
  if (status == 0 || (result != CURLE_OK && !target.Aborted && result != CURLE_PARTIAL_FILE)) {
    Fail(_response, StatusFailure, curlText);
    return;
  }
  _response.Status = int32_t(status);
  if (target.Aborted)
    return;
  if (!contentType) {
    Fail(_response, StatusFailure, QStringLiteral("The answer has no Content-Type"));
    return;
  }
  _response.ContentType = QString::fromLatin1(contentType);
  _response.ContentLength = contentLength > 0 ? int32_t(std::min<curl_off_t>(contentLength, INT32_MAX)) : 0;
  _response.Stream->SetPosition(0);
  if (result == CURLE_PARTIAL_FILE || _response.ContentLength > _response.Stream->Size()) {
    Fail(_response, StatusShortBody, result == CURLE_PARTIAL_FILE ? curlText : QStringLiteral("The answer is shorter than its Content-Length"));
    return;
  }
  Busy(_busy, BusyEnd);
}

} // namespace

void GisHttpSetExtraAuthorities(const QByteArray &_pem)
{
  {
    std::lock_guard<std::mutex> lock(ExtraAuthoritiesLock);
    ExtraAuthorities() = _pem;
  }
  // Connections verified under the authorities trusted before serve no later fetch.
  HttpHandleShelf().Forget();
}

void GisHttpSetDefaultTimeouts(int32_t _connect, int32_t _total)
{
  DefaultConnectTimeout.store(_connect);
  DefaultTotalTimeout.store(_total);
}

int32_t GisHttpDefaultConnectTimeout()
{
  return DefaultConnectTimeout.load();
}

void GisSetResponseStream(TGIS_HttpResponse &_response, TStream *_stream)
{
  if (_stream) {
    _response.Stream = _stream;
    return;
  }
  _response.OwnedStream = std::make_unique<TGIS_MemoryStream>();
  _response.Stream = _response.OwnedStream.get();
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
  GisSetResponseStream(response, _stream);
  try {
    FetchUrl(_url, _busy, _timeout, _agent, _user, _password, _max_size, response);
  } catch (...) {
    // A stream that fails to take the body, or a busy event that raises.
    response.Status = StatusFailure;
    response.ErrorText = QStringLiteral("The fetch failed");
  }
  return response;
}
