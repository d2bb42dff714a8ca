// The one libcurl set-up of the network layer: every page load, form submission and download
// goes through a CurlSession, with the same user agent, TLS verification, proxy rule, limits and
// progress. A session keeps one easy handle for its life, so its connections last as long as it
// does, and its own cookie jar, kept by the rules of cookie_rules.h (the browser's: what it sends,
// in which order, what it refuses) rather than by libcurl's cookie engine. libcurl itself is
// loaded by the first transfer (curl_library.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com_base.h"
#include "platform/net/cookie_rules.h"

namespace net {

// What a transfer is for: the Accept header, the schemes it may use and the progress it shows.
enum class TransferKind { kPageLoad, kDownload };

// The user agent every request of the network layer sends unless LARKSPUR_USER_AGENT names one.
extern const char* const kUserAgent;

// The hosts that never go through a proxy, in curl's CURLOPT_NOPROXY form: no_proxy (or
// NO_PROXY) and loopback.
std::string NoProxyList();

struct TransferRequest {
  std::string url;  // absolute, serialized, without fragment
  std::string method = "GET";
  std::string body;          // for POST
  std::string content_type;  // of the body
  std::string referrer;
  TransferKind kind = TransferKind::kPageLoad;
  long connect_timeout_ms = 10000;
  long timeout_ms = 60000;
  uint64_t max_bytes = 64u << 20;
};

// Where a response's body goes, as it arrives. Append returns false to end the transfer (a
// failed write).
class BodySink {
 public:
  virtual ~BodySink() = default;
  // May throw std::bad_alloc, which ends the transfer and leaves Perform once libcurl returned;
  // nothing else.
  virtual bool Append(std::string_view bytes) = 0;
};

struct TransferResult {
  HRESULT status = E_FAIL;   // S_OK when a response (of any HTTP status) arrived whole
  std::string error;         // a readable reason when status failed
  long http_status = 0;      // 0 for a scheme that is not HTTP
  std::string content_type;  // the raw Content-Type header, or ""
  std::string location;      // the raw Location header of a redirect (3xx), or ""
};

class CurlSession {
 public:
  CurlSession() = default;
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  // One request, no redirects followed: the body goes to `sink`, except a redirect's, which is
  // dropped. Failure statuses as StatusFromCurl maps them (curl_status.h); over max_bytes is
  // E_OUTOFMEMORY; libcurl that cannot be loaded is E_FAIL.
  TransferResult Perform(const TransferRequest& request, BodySink& sink);

  // The jar's cookies that have not expired, oldest first, as lines of a Netscape cookie file as
  // libcurl writes them ("#HttpOnly_" before the domain of an HttpOnly cookie).
  std::vector<std::string> Cookies();
  // The jar holds exactly `lines` from now (same form, in that order; lines that are none are
  // left out), for a browser whose cookies live in another process or were kept in a file. S_OK.
  HRESULT ReplaceCookies(const std::vector<std::string>& lines);
  // The jar itself, oldest first (expired cookies may still be in it; they are never sent).
  std::vector<Cookie>& jar() { return jar_; }

 private:
  // The easy handle, made now when there is none: null (and the status) when that fails.
  void* Handle(HRESULT* status, std::string* error);

  void* curl_ = nullptr;     // the easy handle, made on the first transfer
  std::vector<Cookie> jar_;  // oldest first
};

}  // namespace net
