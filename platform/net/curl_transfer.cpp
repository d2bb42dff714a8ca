#include "platform/net/curl_transfer.h"

#include <algorithm>
#include <ctime>
#include <new>

#include "platform/net/credentials.h"
#include "platform/net/curl_library.h"
#include "platform/net/curl_status.h"
#include "platform/system/settings.h"
#include "platform/system/transfer_progress.h"
#include "platform/system/win32.h"

namespace net {
namespace {

// Loopback never goes through a proxy, as browsers treat it.
constexpr const char* kLoopback = "localhost,127.0.0.0/8,::1";

}  // namespace

const char* const kUserAgent = "Mozilla/5.0 (X11; Linux x86_64) Larkspur/1.0";

std::string NoProxyList() {
  std::string list = settings::Text("no_proxy", "");
  if (list.empty()) list = settings::Text("NO_PROXY", "");
  // "*" is curl's word for every host; nothing need be added to it.
  if (list == "*") return list;
  return list.empty() ? kLoopback : list + "," + kLoopback;
}

namespace {

// The system's store of trusted authorities, one file per certificate (Debian's ca-certificates).
constexpr const char* kSystemCertificates = "/etc/ssl/certs";

constexpr const char* kPageAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// The body of one transfer on its way to the sink.
struct Receiving {
  const CurlApi* api = nullptr;
  CURL* curl = nullptr;
  BodySink* sink = nullptr;
  uint64_t bytes = 0;
  uint64_t max_bytes = 0;
  bool over_limit = false;
  bool headers_seen = false;
  bool dropping = false;       // a redirect's body, which no one reads
  bool out_of_memory = false;  // the sink ran out of memory: raised again after the transfer
};

// Called by libcurl, which is C: no exception may pass through it. Running out of memory ends the
// transfer (CURLE_WRITE_ERROR) and is raised again once curl has returned.
size_t ReceiveBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* receiving = static_cast<Receiving*>(user);
  const size_t n = size * count;
  if (!receiving->headers_seen) {
    // The status line and headers are in by the first byte of the body.
    receiving->headers_seen = true;
    long status = 0;
    receiving->api->easy_getinfo(receiving->curl, CURLINFO_RESPONSE_CODE, &status);
    curl_header* location = nullptr;
    receiving->dropping = status >= 300 && status < 400 &&
                          receiving->api->easy_header(receiving->curl, "Location", 0, CURLH_HEADER,
                                                      -1, &location) == CURLHE_OK;
  }
  if (receiving->dropping) return n;
  if (receiving->bytes + n > receiving->max_bytes) {
    receiving->over_limit = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  receiving->bytes += n;
  try {
    return receiving->sink->Append(std::string_view(data, n)) ? n : 0;
  } catch (const std::bad_alloc&) {
    receiving->out_of_memory = true;
    return 0;
  }
}

class HeaderList {
 public:
  explicit HeaderList(const CurlApi& api) : api_(api) {}
  ~HeaderList() { api_.slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  void Add(const std::string& header) { list_ = api_.slist_append(list_, header.c_str()); }
  curl_slist* get() const { return list_; }

 private:
  const CurlApi& api_;
  curl_slist* list_ = nullptr;
};

// The settings every transfer follows, read for each (a few getenv calls).
struct NetworkSettings {
  std::string user_agent;
  std::string ca_file;
  bool insecure = false;
  std::string proxy;     // "" : curl reads the *_proxy variables itself
  std::string no_proxy;  // no_proxy (or NO_PROXY) and loopback
};

NetworkSettings Network() {
  NetworkSettings read;
  read.user_agent = settings::UserAgent();
  if (read.user_agent.empty()) read.user_agent = kUserAgent;
  read.ca_file = settings::CaFile();
  read.insecure = settings::Insecure();
  read.proxy = settings::Proxy();
  read.no_proxy = NoProxyList();
  return read;
}

// TLS and the proxy. Setting CURLOPT_NOPROXY makes curl ignore no_proxy, so the list given
// holds that variable's hosts as well as loopback.
void ConfigureNetwork(const CurlApi& api, CURL* curl, const NetworkSettings& network) {
  api.easy_setopt(curl, CURLOPT_NOPROXY, network.no_proxy.c_str());
  // Null lets curl read the *_proxy variables.
  api.easy_setopt(curl, CURLOPT_PROXY, network.proxy.empty() ? nullptr : network.proxy.c_str());
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, network.insecure ? 0L : 1L);
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, network.insecure ? 0L : 2L);
  api.easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYPEER, network.insecure ? 0L : 1L);
  api.easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYHOST, network.insecure ? 0L : 2L);
  if (!network.ca_file.empty()) {
    // The file besides the system's store: CAINFO alone would replace the store's bundle.
    api.easy_setopt(curl, CURLOPT_CAINFO, network.ca_file.c_str());
    api.easy_setopt(curl, CURLOPT_CAPATH, kSystemCertificates);
    api.easy_setopt(curl, CURLOPT_PROXY_CAINFO, network.ca_file.c_str());
    api.easy_setopt(curl, CURLOPT_PROXY_CAPATH, kSystemCertificates);
  }
}

// The credentials set for the request's origin, offered only when the server asks (with two
// methods allowed, curl first asks without any and answers the challenge the server makes), so
// that no other server, port or scheme ever sees them. Without any, credentials in the address
// (user:password@) answer the challenge as browsers let them.
void ConfigureCredentials(const CurlApi& api, CURL* curl, const TransferRequest& request) {
  std::optional<Credential> credential;
  if (std::optional<web::url::Url> url = web::url::ParseUrl(request.url))
    credential = CredentialsFor(*url);
  api.easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
  api.easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
  api.easy_setopt(curl, CURLOPT_USERNAME, credential ? credential->user.c_str() : nullptr);
  api.easy_setopt(curl, CURLOPT_PASSWORD, credential ? credential->password.c_str() : nullptr);
}

// Why a server's certificate was refused, in the words browsers use, from OpenSSL's verdict
// (X509_V_ERR_*: 0 when the chain was good and the name was what failed), or from curl's own
// message for a name that does not match.
std::string CertificateReason(long verdict, const char* message = "") {
  if (std::string_view(message).find("subject name") != std::string_view::npos) return "wrong host";
  switch (verdict) {
    case 0:
    case 62:  // X509_V_ERR_HOSTNAME_MISMATCH
    case 64:  // X509_V_ERR_IP_ADDRESS_MISMATCH
      return "wrong host";
    case 9:   // X509_V_ERR_CERT_NOT_YET_VALID
    case 10:  // X509_V_ERR_CERT_HAS_EXPIRED
      return "expired";
    case 2:   // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT
    case 18:  // X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT
    case 19:  // X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
    case 20:  // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21:  // X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE
      return "unknown issuer";
    default:
      return "invalid";
  }
}

void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: " + line + "\n").c_str());
}

TransferResult Failure(HRESULT status, std::string error) {
  TransferResult result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

// The options of one request. Every per-request option is set on every request: the handle is
// reused as the last transfer left it.
void Configure(const CurlApi& api, CURL* curl, const TransferRequest& request,
               const NetworkSettings& network, HeaderList& headers, Receiving& receiving,
               char* error) {
  const bool download = request.kind == TransferKind::kDownload;
  headers.Add(std::string("Accept: ") + (download ? "*/*" : kPageAccept));
  headers.Add("Accept-Language: en");
  api.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  ConfigureNetwork(api, curl, network);
  api.easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // Redirects are followed by the caller, whose URL parser resolves Location as browsers do.
  api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                  std::min(request.connect_timeout_ms, request.timeout_ms));
  api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeout_ms);
  api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  api.easy_setopt(curl, CURLOPT_USERAGENT, network.user_agent.c_str());
  api.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, download ? "http,https,ftp" : "http,https");
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveBody);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &receiving);
  api.easy_setopt(curl, CURLOPT_REFERER,
                  request.referrer.empty() ? nullptr : request.referrer.c_str());
  api.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  if (request.method == "POST") {
    api.easy_setopt(curl, CURLOPT_POST, 1L);
    api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                    static_cast<curl_off_t>(request.body.size()));
    api.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    headers.Add("Content-Type: " + (request.content_type.empty()
                                        ? std::string("application/x-www-form-urlencoded")
                                        : request.content_type));
    headers.Add("Expect:");  // no 100-continue round trip
  } else {
    api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    if (request.method != "GET" && !request.method.empty()) {
      api.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
  }
  api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  ConfigureCredentials(api, curl, request);
}

// What the response said: its status, type and redirect.
void ReadResponse(const CurlApi& api, CURL* curl, const TransferRequest& request,
                  TransferResult& result) {
  if (request.url.rfind("http", 0) != 0) return;  // ftp: no HTTP status, type or redirect
  api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.http_status);
  char* content_type = nullptr;
  api.easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type);
  if (content_type) result.content_type = content_type;
  curl_header* header = nullptr;
  if (result.http_status >= 300 && result.http_status < 400 &&
      api.easy_header(curl, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
    result.location = header->value;
  }
}

// The cookies the answer set (every Set-Cookie header, a redirect's too), by the browser's rules;
// those the rules refuse are dropped, as browsers drop them.
void KeepCookies(const CurlApi& api, CURL* curl, const web::url::Url& url, int64_t now,
                 std::vector<Cookie>& jar) {
  curl_header* header = nullptr;
  if (api.easy_header(curl, "Set-Cookie", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return;
  const size_t count = header->amount;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && api.easy_header(curl, "Set-Cookie", i, CURLH_HEADER, -1, &header) != CURLHE_OK)
      break;
    ApplyCookie(jar, ParseSetCookie(header->value, url, now));
  }
}

}  // namespace

CurlSession::~CurlSession() {
  if (curl_ != nullptr) Curl()->easy_cleanup(static_cast<CURL*>(curl_));
}

void* CurlSession::Handle(HRESULT* status, std::string* error) {
  *status = S_OK;
  const CurlApi* api = Curl(error);
  if (api == nullptr) {
    *status = E_FAIL;
    return nullptr;
  }
  if (curl_ == nullptr) {
    curl_ = api->easy_init();
    if (curl_ == nullptr) {
      *status = E_OUTOFMEMORY;
      *error = "libcurl could not start";
      return nullptr;
    }
  }
  return curl_;
}

std::vector<std::string> CurlSession::Cookies() {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::vector<std::string> lines;
  for (const Cookie& cookie : jar_)
    if (cookie.expires == 0 || cookie.expires > now) lines.push_back(CookieFileLine(cookie));
  return lines;
}

HRESULT CurlSession::ReplaceCookies(const std::vector<std::string>& lines) {
  std::vector<Cookie> jar;
  for (const std::string& line : lines)
    if (std::optional<Cookie> cookie = CookieOfFileLine(line)) jar.push_back(std::move(*cookie));
  jar_ = std::move(jar);
  return S_OK;
}

TransferResult CurlSession::Perform(const TransferRequest& request, BodySink& sink) {
  HRESULT started = S_OK;
  std::string start_error;
  CURL* curl = static_cast<CURL*>(Handle(&started, &start_error));
  if (curl == nullptr) return Failure(started, start_error);
  const CurlApi* api = Curl();

  // 1. Configure the request.
  Receiving receiving;
  receiving.api = api;
  receiving.curl = curl;
  receiving.sink = &sink;
  receiving.max_bytes = request.max_bytes;
  char error[CURL_ERROR_SIZE] = "";
  HeaderList headers(*api);
  const NetworkSettings network = Network();
  // The jar's cookies for this address, in the order a browser sends them.
  const std::optional<web::url::Url> url = web::url::ParseUrl(request.url);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (url) {
    const std::string cookies = CookieHeaderLines(jar_, *url, now, "; ");
    if (!cookies.empty()) headers.Add("Cookie: " + cookies);
  }
  Configure(*api, curl, request, network, headers, receiving, error);

  // 2. Run it; a transfer that takes more than a second shows its progress on a terminal.
  transfer_progress::Transfer progress(request.kind == TransferKind::kDownload
                                           ? transfer_progress::Kind::kDownload
                                           : transfer_progress::Kind::kPageLoad,
                                       request.url);
  api->easy_setopt(
      curl, CURLOPT_XFERINFOFUNCTION,
      +[](void* p, curl_off_t dt, curl_off_t dn, curl_off_t ut, curl_off_t un) {
        return transfer_progress::Transfer::CurlProgress(p, dt, dn, ut, un);
      });
  api->easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = api->easy_perform(curl);
  if (code == CURLE_OK) progress.Succeeded();
  // The handle outlives this call: it must not keep pointers to its locals.
  api->easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
  api->easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  api->easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  api->easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  api->easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);

  // 3. Read the outcome.
  if (receiving.out_of_memory) throw std::bad_alloc();
  const HRESULT status = StatusFromCurl(code, receiving.over_limit);
  long verdict = 0;
  api->easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verdict);
  if (code == CURLE_PEER_FAILED_VERIFICATION) {
    // The error page and the debug line name the reason.
    const std::string reason = "certificate refused (" + CertificateReason(verdict, error) +
                               "): " + (*error ? error : api->easy_strerror(code));
    DebugLine(request.url + ": " + reason);
    return Failure(status, reason);
  }
  if (FAILED(status)) {
    return Failure(status, receiving.over_limit ? "the resource is larger than the size limit"
                                                : (*error ? error : api->easy_strerror(code)));
  }
  if (network.insecure && verdict != 0 && request.url.rfind("https:", 0) == 0)
    DebugLine(request.url + ": certificate accepted unverified (LARKSPUR_INSECURE): " +
              CertificateReason(verdict));
  TransferResult result;
  result.status = S_OK;
  ReadResponse(*api, curl, request, result);
  if (url) KeepCookies(*api, curl, *url, now, jar_);
  return result;
}

}  // namespace net
