// The loader of the network layer: about:, data: and file: addresses here, http, https (and ftp
// for downloads) through the session's one libcurl handle (curl_transfer.h), which keeps the
// connections and the cookie engine for the fetcher's life. Redirects are followed here, not
// by libcurl, so that Location values are resolved the way browsers resolve them and the
// method changes of 301/302/303 follow the fetch standard.
#include "platform/net/fetcher.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/net/curl_transfer.h"
#include "platform/net/local_file.h"
#include "platform/system/settings.h"
#include "web/encoding/html_escape.h"
#include "web/url/content_type.h"
#include "web/url/data_url.h"
#include "web/url/url.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// The body kept in the response, for Fetch without a sink of its own.
class StringSink final : public BodySink {
 public:
  // Keeps a reference, so the string handed in must outlive the sink. Fetch declares its body
  // string before the sink for that reason.
  explicit StringSink(std::string& body) : body_(body) {}
  // Returning true tells the sender to go on. This sink has no size check of its own and relies on
  // the max_bytes given to each transfer.
  bool Append(std::string_view bytes) override {
    body_.append(bytes);
    return true;
  }

 private:
  std::string& body_;
};

// Leaves the type, charset, body and HTTP status at their defaults, so a failed response carries
// just the reason and the address. Perform passes no address, because FetchOverNetwork fills in
// final_url for every response Perform returns without a redirect.
FetchResponse Failure(HRESULT status, std::string error, std::string url = "") {
  FetchResponse response;
  response.status = status;
  response.error = std::move(error);
  response.final_url = std::move(url);
  return response;
}

// A folder opens as a page listing its entries, as browsers show one.
FetchResponse DirectoryListing(const web::url::Url& url, const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    entries.emplace_back(entry.path().filename().string(), entry.is_directory(error));
  }
  // Pairs compare by name first, so folders and files are mixed in byte order of their names:
  // "Zoo" comes before "apple".
  std::sort(entries.begin(), entries.end());
  std::string title = "Index of " + web::encoding::EscapeHtml(folder.string());
  std::string body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                     "</title></head><body>\n<h1>" + title + "</h1>\n<ul>\n";
  std::string base = url.Serialize(web::url::Url::Fragment::kExclude);
  if (base.back() != '/') base += '/';
  if (folder.has_relative_path()) body += "<li><a href=\"../\">..</a></li>\n";
  for (const auto& [name, is_folder] : entries) {
    std::string href;
    // Read as unsigned because isalnum is undefined for negative values, and a negative byte
    // shifted by four would index before the start of kHex.
    for (unsigned char c : name) {
      if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
        href += static_cast<char>(c);
      } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Two hex digits per byte: a space is 0x20, so kHex[2] and kHex[0] give "%20". Quotes and
        // angle brackets are encoded as well, so a name cannot end the href attribute early.
        href += '%';
        href += kHex[c >> 4];
        href += kHex[c & 15];
      }
    }
    if (is_folder) href += '/';
    body += "<li><a href=\"" + base + href + "\">" + web::encoding::EscapeHtml(name) +
            (is_folder ? "/" : "") + "</a></li>\n";
  }
  body += "</ul>\n</body></html>\n";
  FetchResponse response;
  response.status = S_OK;
  response.final_url = url.Serialize();
  response.mime_type = "text/html";
  response.charset = "UTF-8";
  response.body = std::move(body);
  return response;
}

// A local file: read here rather than through libcurl, so that only a regular file is read (a
// FIFO would block the load for ever).
FetchResponse LocalFile(const web::url::Url& url, const std::string& path, uint64_t max_bytes) {
  FetchResponse response;
  // The size limit goes into the read itself, so an oversized file comes back as E_OUTOFMEMORY and
  // gets its own message below.
  response.status = ReadLocalFile(path, max_bytes, &response.body);
  if (FAILED(response.status)) {
    std::string reason = response.status == INET_E_RESOURCE_NOT_FOUND ? "no such file: "
                         : response.status == E_ACCESSDENIED          ? "the file may not be read: "
                         : response.status == E_OUTOFMEMORY
                             ? "the file is larger than the size limit: "
                             : "not a file that can be read: ";
    return Failure(response.status, reason + path, url.Serialize());
  }
  response.final_url = url.Serialize();
  // The type comes from the path alone, so a query such as "?a=1" does not disturb the extension.
  // The bytes are looked at only when the path gives no type.
  response.mime_type = web::url::MimeTypeForPath(url.path);
  if (response.mime_type.empty()) response.mime_type = web::url::SniffMimeType(response.body);
  return response;
}

}  // namespace

namespace {
// Both pointers stay null until an engine registers itself through SetBrowserFetcher.
BrowserFetcherSource browser_fetcher = nullptr;
BrowserFetchEnded browser_fetch_ended = nullptr;
}  // namespace

void SetBrowserFetcher(BrowserFetcherSource source, BrowserFetchEnded ended) {
  browser_fetcher = source;
  // Clearing the source drops the end callback too, whatever was passed for it, so a callback
  // cannot outlive the engine that supplied the fetcher.
  browser_fetch_ended = source ? ended : nullptr;
}

// The source function runs on each call rather than its result being remembered, which gives an
// engine the chance to refresh the jar before the fetcher is used.
Fetcher* BrowserFetcher() { return browser_fetcher ? &browser_fetcher() : nullptr; }

// Does nothing when the engine named no end callback, so a caller need not know which kind of
// engine is registered.
void EndBrowserFetch(Fetcher& fetcher) {
  if (browser_fetch_ended) browser_fetch_ended(fetcher);
}

// Schemes other than file: pass at once, and so does an empty initiator, which stands for the
// user. An initiator that does not parse counts as a page that is not local and is refused.
bool InitiatorMayLoad(const std::string& initiator, const web::url::Url& target) {
  if (target.scheme != "file" || initiator.empty()) return true;
  std::optional<web::url::Url> page = web::url::ParseUrl(initiator);
  return page && page->scheme == "file";
}

// The steps depend on their order: unusable values are first replaced by defaults, then the wait
// limit shortens the total, then the connect time is cut to that total. With a load time of 60000
// ms, a wait limit of 5000 ms and a connect time of 10000 ms, both times end at 5000.
FetchLimits FetchLimits::FromSettings() {
  FetchLimits limits;
  limits.connect_timeout_ms = settings::Milliseconds(settings::kConnectTimeout);
  limits.total_timeout_ms = settings::Milliseconds(settings::kLoadTimeout);
  limits.max_bytes = static_cast<uint64_t>(settings::Number(settings::kMaxPageBytes));
  if (limits.connect_timeout_ms <= 0) limits.connect_timeout_ms = 10000;
  if (limits.total_timeout_ms <= 0) limits.total_timeout_ms = 60000;
  // 64 << 20 is 67108864 bytes, or 64 MiB, the same as the default in the struct.
  if (limits.max_bytes == 0) limits.max_bytes = 64u << 20;
  // Pages load inside the navigation, so a load may not outlast the time a script waits for a
  // page to complete.
  long wait_limit_ms = settings::Milliseconds(settings::kWaitLimit);
  // A wait limit of zero or less is ignored here instead of cutting the total to nothing.
  if (wait_limit_ms > 0 && wait_limit_ms < limits.total_timeout_ms)
    limits.total_timeout_ms = wait_limit_ms;
  if (limits.connect_timeout_ms > limits.total_timeout_ms)
    limits.connect_timeout_ms = limits.total_timeout_ms;
  return limits;
}

// One session serves every hop of every load of this fetcher, which is how a cookie set by one
// answer reaches the next request.
struct Fetcher::Impl {
  FetchLimits limits;
  CurlSession session;

  // One hop of an http, https or ftp load, no redirects followed. Fills http_status and the
  // content type; the body goes to `sink`, a redirect's Location to `location`.
  FetchResponse Perform(const web::url::Url& url, const FetchRequest& request,
                        Clock::time_point deadline, BodySink& sink, std::string& location) {
    // Worked out anew for each hop from the shared deadline: if the budget is 60000 ms and the
    // first hop took 45000, the second may take 15000.
    const long remaining_ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    // A spent budget must stop here and not go on as a timeout, since libcurl takes a timeout of 0
    // to mean no limit.
    if (remaining_ms <= 0) return Failure(INET_E_CONNECTION_TIMEOUT, "the load took too long");
    TransferRequest transfer;
    // A fragment is not part of an HTTP request. FetchOverNetwork carries it separately and puts
    // it back on the final address.
    transfer.url = url.Serialize(web::url::Url::Fragment::kExclude);
    transfer.method = request.method;
    transfer.body = request.body;
    transfer.content_type = request.content_type;
    transfer.referrer = request.referrer;
    transfer.kind = request.kind;
    transfer.connect_timeout_ms = limits.connect_timeout_ms;
    transfer.timeout_ms = remaining_ms;
    transfer.max_bytes = limits.max_bytes;
    TransferResult result = session.Perform(transfer, sink);
    if (FAILED(result.status)) return Failure(result.status, result.error);
    FetchResponse response;
    response.status = S_OK;
    response.http_status = result.http_status;
    // Without a Content-Type the type stays empty. Fetch without a sink then guesses it from the
    // body, while Fetch with a sink leaves it empty.
    if (!result.content_type.empty()) {
      web::url::ContentType parsed = web::url::ParseContentType(result.content_type);
      response.mime_type = parsed.mime_type;
      response.charset = parsed.charset;
    }
    // Set on success only. The failure returns above leave the caller's string empty.
    location = std::move(result.location);
    return response;
  }
};

Fetcher::Fetcher(FetchLimits limits) : impl_(std::make_unique<Impl>()) { impl_->limits = limits; }

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Fetcher::~Fetcher() = default;

std::vector<std::string> Fetcher::Cookies() { return impl_->session.Cookies(); }

// The reference points into the session, so it is good only while this fetcher exists.
std::vector<Cookie>& Fetcher::CookieJar() { return impl_->session.jar(); }

HRESULT Fetcher::ReplaceCookies(const std::vector<std::string>& lines) {
  return impl_->session.ReplaceCookies(lines);
}

FetchResponse Fetcher::Fetch(const FetchRequest& request) {
  if (std::optional<FetchResponse> local = FetchLocally(request)) return std::move(*local);
  std::string body;
  StringSink sink(body);
  FetchResponse response = FetchOverNetwork(request, sink);
  // After a failure the bytes collected so far are dropped, so a truncated transfer does not look
  // like a short page.
  if (SUCCEEDED(response.status)) {
    response.body = std::move(body);
    if (response.mime_type.empty()) response.mime_type = web::url::SniffMimeType(response.body);
  }
  return response;
}

FetchResponse Fetcher::Fetch(const FetchRequest& request, BodySink& sink) {
  std::optional<FetchResponse> local = FetchLocally(request);
  if (!local) return FetchOverNetwork(request, sink);
  // Made here: the body goes to the sink as a transfer's would.
  if (SUCCEEDED(local->status) && !sink.Append(local->body)) {
    return Failure(INET_E_DOWNLOAD_FAILURE, "the data could not be written", local->final_url);
  }
  local->body.clear();
  return std::move(*local);
}

// Control passes to the network only on nullopt, which means that the address parsed and is http,
// https, or ftp for a download. FetchOverNetwork depends on that.
std::optional<FetchResponse> Fetcher::FetchLocally(const FetchRequest& request) {
  std::optional<web::url::Url> url = web::url::ParseUrl(request.url);
  if (!url) return Failure(INET_E_INVALID_URL, "not a valid URL: " + request.url, request.url);

  if (url->scheme == "about") {
    if (url->path != "blank") {
      return Failure(INET_E_UNKNOWN_PROTOCOL, "unknown about: page", url->Serialize());
    }
    FetchResponse blank;
    blank.status = S_OK;
    blank.final_url = url->Serialize();
    blank.mime_type = "text/html";
    return blank;
  }
  if (url->scheme == "data") {
    std::optional<web::url::DataUrlResource> data = web::url::DecodeDataUrl(*url);
    if (!data) return Failure(INET_E_DOWNLOAD_FAILURE, "malformed data: URL", url->Serialize());
    // Measures the decoded bytes, not the length of the URL. A body of exactly max_bytes is
    // accepted.
    if (data->body.size() > impl_->limits.max_bytes) {
      return Failure(E_OUTOFMEMORY, "the resource is larger than the size limit", url->Serialize());
    }
    FetchResponse response;
    response.status = S_OK;
    response.final_url = url->Serialize();
    response.mime_type = data->mime_type;
    response.charset = data->charset;
    response.body = std::move(data->body);
    return response;
  }
  // An ftp address in a page load is thus refused below as an unknown scheme.
  const bool ftp = url->scheme == "ftp" && request.kind == TransferKind::kDownload;
  if (url->scheme != "http" && url->scheme != "https" && url->scheme != "file" && !ftp) {
    return Failure(INET_E_UNKNOWN_PROTOCOL, "this scheme cannot be loaded: " + url->scheme,
                   url->Serialize());
  }
  if (url->scheme == "file") {
    // Asked before the disk is touched, so a refused page gets the same answer whether or not the
    // file exists.
    if (!InitiatorMayLoad(request.initiator, *url)) {
      return Failure(E_ACCESSDENIED, "a page that is not a local file cannot open local files",
                     url->Serialize());
    }
    if (!url->host.empty()) {
      return Failure(INET_E_RESOURCE_NOT_FOUND, "files on other hosts cannot be opened",
                     url->Serialize());
    }
    std::error_code error;
    const std::filesystem::path path(web::url::PercentDecode(url->path));
    // The error_code overload does not throw for a path that cannot be examined; it yields false,
    // and LocalFile then reports the reason.
    if (std::filesystem::is_directory(path, error)) return DirectoryListing(*url, path);
    return LocalFile(*url, path.string(), impl_->limits.max_bytes);
  }
  return std::nullopt;
}

FetchResponse Fetcher::FetchOverNetwork(const FetchRequest& request, BodySink& sink) {
  // Dereferenced below without a check, because FetchLocally has already refused a string that
  // does not parse. Both Fetch overloads call it first.
  std::optional<web::url::Url> url = web::url::ParseUrl(request.url);
  // Fixed once, before the first hop, so that a chain of redirects shares one time budget instead
  // of restarting it.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(impl_->limits.total_timeout_ms);
  // A working copy, since redirects may change the method, body and referrer while the caller's
  // request stays as it was.
  FetchRequest current = request;
  std::optional<std::string> fragment = url->fragment;
  for (int redirects = 0;; ++redirects) {
    std::string location;
    FetchResponse response = impl_->Perform(*url, current, deadline, sink, location);
    if (FAILED(response.status) || location.empty()) {
      // The document's address: the last URL asked for, with the fragment that came along.
      web::url::Url final_url = *url;
      final_url.fragment = fragment;
      response.final_url = final_url.Serialize();
      return response;
    }
    // https://fetch.spec.whatwg.org/#http-redirect-fetch
    if (redirects >= impl_->limits.max_redirects) {
      return Failure(INET_E_REDIRECT_FAILED, "too many redirects", url->Serialize());
    }
    std::optional<web::url::Url> next = web::url::ParseUrl(location, &*url);
    // Redirect targets do not go back through FetchLocally, so this test is what keeps a server
    // from sending a load to a file:, data: or javascript: address.
    const bool may_follow =
        next && (next->scheme == "http" || next->scheme == "https" ||
                 (next->scheme == "ftp" && request.kind == TransferKind::kDownload));
    if (!may_follow) {
      return Failure(INET_E_REDIRECT_FAILED,
                     "a redirect to an address that cannot be loaded: " + location,
                     url->Serialize());
    }
    long code = response.http_status;
    // A 301 or 302 changes only POST, so a PUT stays a PUT, while a 303 turns that PUT into a GET.
    // Other codes, such as 307, repeat the method and body.
    if (((code == 301 || code == 302) && current.method == "POST") ||
        (code == 303 && current.method != "GET" && current.method != "HEAD")) {
      current.method = "GET";
      current.body.clear();
      current.content_type.clear();
    }
    // A fragment in the Location replaces the earlier one; otherwise the earlier one is kept
    // across the hop.
    if (next->fragment) fragment = next->fragment;
    current.referrer = url->Serialize(web::url::Url::Fragment::kExclude);
    url = std::move(next);
  }
}

}  // namespace net
