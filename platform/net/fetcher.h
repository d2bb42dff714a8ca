// Loading resources for the embedded engine and for downloads: http and https (and ftp for a
// download) through libcurl, file, data and about:blank here, with redirects, a cookie jar kept
// for the fetcher's life, TLS verification on, and bounded time and size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/com_base.h"
#include "platform/net/curl_transfer.h"
#include "web/url/url.h"

namespace net {

struct FetchLimits {
  long connect_timeout_ms = 10000;  // LARKSPUR_CONNECT_TIMEOUT (seconds) overrides
  long total_timeout_ms = 60000;    // LARKSPUR_LOAD_TIMEOUT (seconds)
  uint64_t max_bytes = 64u << 20;   // LARKSPUR_MAX_PAGE_BYTES
  int max_redirects = 20;
  // Read from the settings (environment), falling back to the defaults above.
  static FetchLimits FromSettings();
};

struct FetchRequest {
  std::string url;  // absolute, serialized
  std::string method = "GET";
  std::string body;          // for POST
  std::string content_type;  // for POST
  std::string referrer;
  // A page load, or a download (which may also use ftp, and shows its progress as one).
  TransferKind kind = TransferKind::kPageLoad;
  // The address of the page that asked for this load (its link, form, frame or refresh), or ""
  // when the user asked. A page that is not itself a local file may not open file: addresses.
  std::string initiator;
};

// True when a load of `target` asked for by `initiator` (a page's address, or "" for the user)
// may go ahead: only the user and pages that are local files themselves open file: addresses,
// as browsers allow.
bool InitiatorMayLoad(const std::string& initiator, const web::url::Url& target);

struct FetchResponse {
  HRESULT status = E_FAIL;  // S_OK when a response (of any HTTP status) arrived whole
  long http_status = 0;     // 200, 404...; 0 for file:, data:, about:
  std::string final_url;    // after redirects; a file URL keeps its query
  std::string mime_type;    // lower case, without parameters ("text/html")
  std::string charset;      // the Content-Type charset parameter, or ""
  std::string body;
  std::string error;  // a readable reason when status failed
};

class Fetcher {
 public:
  explicit Fetcher(FetchLimits limits = FetchLimits::FromSettings());
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  // Blocks until the response is whole or the limits end it. Failure statuses:
  // INET_E_INVALID_URL, INET_E_UNKNOWN_PROTOCOL (javascript: and others), INET_E_CANNOT_CONNECT,
  // INET_E_CONNECTION_TIMEOUT, INET_E_RESOURCE_NOT_FOUND (file missing), INET_E_SECURITY_PROBLEM
  // (TLS), INET_E_REDIRECT_FAILED (loop or too many), E_OUTOFMEMORY (over max_bytes),
  // E_ACCESSDENIED (a file that may not be read, or a file: address that a page which is not
  // local asked for), INET_E_DOWNLOAD_FAILURE (truncated, a file: address of something that is
  // not a regular file or a folder, or anything else). A folder opens as a listing page.
  FetchResponse Fetch(const FetchRequest& request);
  // The same, with the body going to `sink` as it arrives (response.body stays empty, and the
  // type of a resource that names none is not guessed from its bytes).
  FetchResponse Fetch(const FetchRequest& request, BodySink& sink);

  // The cookie jar, as lines of a Netscape cookie file (CurlSession::Cookies), and replacing all
  // of it, for an engine whose browser keeps its cookies in another process.
  std::vector<std::string> Cookies();
  HRESULT ReplaceCookies(const std::vector<std::string>& lines);
  // The jar itself (CurlSession::jar).
  std::vector<Cookie>& CookieJar();

 private:
  // about:, data: and file: (and the refusals that need no network); nothing for an address
  // that goes over the network.
  std::optional<FetchResponse> FetchLocally(const FetchRequest& request);
  FetchResponse FetchOverNetwork(const FetchRequest& request, BodySink& sink);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The fetcher of the browser the plug-in drives, so that a download sends (and keeps) the cookies
// that browser would: a file behind a login is saved after the script has logged in. An engine
// names the function that gives its fetcher when it starts, and null when it ends; without one a
// download goes through a fetcher of its own, with no cookies. An engine whose cookies live in
// another process fills the fetcher's jar from them when asked for it, and names `ended` too,
// which a download through that fetcher calls when it is over, to take back what the answer set.
using BrowserFetcherSource = Fetcher& (*)();
using BrowserFetchEnded = void (*)(Fetcher&);
void SetBrowserFetcher(BrowserFetcherSource source, BrowserFetchEnded ended = nullptr);
// The browser's fetcher, or null.
Fetcher* BrowserFetcher();
// A download through BrowserFetcher() is over (whatever its outcome).
void EndBrowserFetch(Fetcher& fetcher);

}  // namespace net
