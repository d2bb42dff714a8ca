// The engine's loader. One curl easy handle per Fetcher: reused for every request, it keeps the
// connections and the cookie engine for the fetcher's life. Redirects are followed here, not
// by libcurl, so that Location values are resolved the way browsers resolve them and the
// method changes of 301/302/303 follow the fetch standard.
#include "fetcher.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>

#include "../system/settings.h"
#include "../system/transfer_progress.h"
#include "content_type.h"
#include "curl_status.h"
#include "data_url.h"
#include "html_escape.h"
#include "local_file.h"
#include "url.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUserAgent = "Mozilla/5.0 (X11; Linux x86_64) Larkspur/1.0";
constexpr const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

struct Transfer {
  std::string body;
  uint64_t max_bytes = 0;
  bool over_limit = false;
  bool out_of_memory = false;
  std::string location;
};

// Called by libcurl, which is C: no exception may pass through it. Running out of memory ends the
// transfer (CURLE_WRITE_ERROR) and is raised again once curl has returned.
size_t WriteBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (transfer->body.size() + n > transfer->max_bytes) {
    transfer->over_limit = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  try {
    transfer->body.append(data, n);
  } catch (const std::bad_alloc&) {
    transfer->out_of_memory = true;
    return 0;
  }
  return n;
}

class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList() { curl_slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  void Add(const std::string& header) { list_ = curl_slist_append(list_, header.c_str()); }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

FetchResponse Failure(HRESULT status, std::string error, std::string url = "") {
  FetchResponse response;
  response.status = status;
  response.error = std::move(error);
  response.final_url = std::move(url);
  return response;
}

// A folder opens as a page listing its entries, as browsers show one.
FetchResponse DirectoryListing(const Url& url, const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    entries.emplace_back(entry.path().filename().string(), entry.is_directory(error));
  }
  std::sort(entries.begin(), entries.end());
  std::string title = "Index of " + EscapeHtml(folder.string());
  std::string body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                     "</title></head><body>\n<h1>" + title + "</h1>\n<ul>\n";
  std::string base = url.Serialize(Url::Fragment::kExclude);
  if (base.back() != '/') base += '/';
  if (folder.has_relative_path()) body += "<li><a href=\"../\">..</a></li>\n";
  for (const auto& [name, is_folder] : entries) {
    std::string href;
    for (unsigned char c : name) {
      if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
        href += static_cast<char>(c);
      } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        href += '%';
        href += kHex[c >> 4];
        href += kHex[c & 15];
      }
    }
    if (is_folder) href += '/';
    body += "<li><a href=\"" + base + href + "\">" + EscapeHtml(name) + (is_folder ? "/" : "") +
            "</a></li>\n";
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
FetchResponse LocalFile(const Url& url, const std::string& path, uint64_t max_bytes) {
  FetchResponse response;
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
  response.mime_type = MimeTypeForPath(url.path);
  if (response.mime_type.empty()) response.mime_type = SniffMimeType(response.body);
  return response;
}

}  // namespace

bool InitiatorMayLoad(const std::string& initiator, const Url& target) {
  if (target.scheme != "file" || initiator.empty()) return true;
  std::optional<Url> page = ParseUrl(initiator);
  return page && page->scheme == "file";
}

FetchLimits FetchLimits::FromSettings() {
  FetchLimits limits;
  limits.connect_timeout_ms = settings::Milliseconds("LARKSPUR_CONNECT_TIMEOUT", 10);
  limits.total_timeout_ms = settings::Milliseconds("LARKSPUR_LOAD_TIMEOUT", 60);
  limits.max_bytes = static_cast<uint64_t>(settings::Number("LARKSPUR_MAX_PAGE_BYTES", 64L << 20));
  if (limits.connect_timeout_ms <= 0) limits.connect_timeout_ms = 10000;
  if (limits.total_timeout_ms <= 0) limits.total_timeout_ms = 60000;
  if (limits.max_bytes == 0) limits.max_bytes = 64u << 20;
  // Pages load inside the navigation, so a load may not outlast the time a script waits for a
  // page to complete.
  long wait_limit_ms = settings::Milliseconds("LARKSPUR_WAIT_LIMIT", 300);
  if (wait_limit_ms > 0 && wait_limit_ms < limits.total_timeout_ms)
    limits.total_timeout_ms = wait_limit_ms;
  if (limits.connect_timeout_ms > limits.total_timeout_ms)
    limits.connect_timeout_ms = limits.total_timeout_ms;
  return limits;
}

struct Fetcher::Impl {
  FetchLimits limits;
  CURL* curl = nullptr;

  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
  }

  // One request through curl, no redirects followed. Fills http_status, the content type and
  // the body; a redirect's Location goes to `location`.
  FetchResponse Perform(const Url& url, const FetchRequest& request, Clock::time_point deadline,
                        std::string& location) {
    long remaining_ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (remaining_ms <= 0) return Failure(INET_E_CONNECTION_TIMEOUT, "the load took too long");

    Transfer transfer;
    transfer.max_bytes = limits.max_bytes;
    char error[CURL_ERROR_SIZE] = "";
    const std::string target = url.Serialize(Url::Fragment::kExclude);
    HeaderList headers;
    headers.Add(std::string("Accept: ") + kAccept);
    headers.Add("Accept-Language: en");
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Loopback never goes through a proxy, as browsers treat it.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(limits.connect_timeout_ms, remaining_ms));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remaining_ms);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Every per-request option is set on every request: the handle is reused as it is.
    curl_easy_setopt(curl, CURLOPT_REFERER,
                     request.referrer.empty() ? nullptr : request.referrer.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    if (request.method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      headers.Add("Content-Type: " + (request.content_type.empty()
                                          ? std::string("application/x-www-form-urlencoded")
                                          : request.content_type));
      headers.Add("Expect:");  // no 100-continue round trip
    } else {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
      if (request.method != "GET" && !request.method.empty()) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      }
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    // A load that takes more than a second shows its progress on a terminal.
    transfer_progress::Transfer progress(transfer_progress::Kind::kPageLoad, target);
    curl_easy_setopt(
        curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* p, curl_off_t dt, curl_off_t dn, curl_off_t ut, curl_off_t un) {
          return transfer_progress::Transfer::CurlProgress(p, dt, dn, ut, un);
        });
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) progress.Succeeded();
    // The handle outlives this call: it must not keep pointers to its locals.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    if (transfer.out_of_memory) throw std::bad_alloc();
    HRESULT status = StatusFromCurl(code, transfer.over_limit);
    if (FAILED(status)) {
      std::string reason = transfer.over_limit ? "the resource is larger than the size limit"
                                               : (*error ? error : curl_easy_strerror(code));
      return Failure(status, reason);
    }

    FetchResponse response;
    response.status = S_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.http_status);
    char* content_type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type);
    if (content_type) {
      ContentType parsed = ParseContentType(content_type);
      response.mime_type = parsed.mime_type;
      response.charset = parsed.charset;
    }
    // The raw Location header: resolved by our URL parser, not by curl's.
    curl_header* header = nullptr;
    if (response.http_status >= 300 && response.http_status < 400 &&
        curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
      location = header->value;
    }
    if (response.mime_type.empty()) response.mime_type = SniffMimeType(transfer.body);
    response.body = std::move(transfer.body);
    return response;
  }
};

Fetcher::Fetcher(FetchLimits limits) : impl_(std::make_unique<Impl>()) {
  EnsureCurlInitialized();
  impl_->limits = limits;
  impl_->curl = curl_easy_init();
  // The cookie engine, with no file to read: cookies live as long as this handle.
  if (impl_->curl) curl_easy_setopt(impl_->curl, CURLOPT_COOKIEFILE, "");
}

Fetcher::~Fetcher() = default;

FetchResponse Fetcher::Fetch(const FetchRequest& request) {
  std::optional<Url> url = ParseUrl(request.url);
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
    std::optional<DataUrlResource> data = DecodeDataUrl(*url);
    if (!data) return Failure(INET_E_DOWNLOAD_FAILURE, "malformed data: URL", url->Serialize());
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
  if (url->scheme != "http" && url->scheme != "https" && url->scheme != "file") {
    return Failure(INET_E_UNKNOWN_PROTOCOL, "this scheme cannot be loaded: " + url->scheme,
                   url->Serialize());
  }
  if (url->scheme == "file") {
    if (!InitiatorMayLoad(request.initiator, *url)) {
      return Failure(E_ACCESSDENIED, "a page that is not a local file cannot open local files",
                     url->Serialize());
    }
    if (!url->host.empty()) {
      return Failure(INET_E_RESOURCE_NOT_FOUND, "files on other hosts cannot be opened",
                     url->Serialize());
    }
    std::error_code error;
    const std::filesystem::path path(PercentDecode(url->path));
    if (std::filesystem::is_directory(path, error)) return DirectoryListing(*url, path);
    return LocalFile(*url, path.string(), impl_->limits.max_bytes);
  }
  if (!impl_->curl) return Failure(E_OUTOFMEMORY, "libcurl could not start");

  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(impl_->limits.total_timeout_ms);
  FetchRequest current = request;
  std::optional<std::string> fragment = url->fragment;
  for (int redirects = 0;; ++redirects) {
    std::string location;
    FetchResponse response = impl_->Perform(*url, current, deadline, location);
    if (FAILED(response.status) || location.empty()) {
      // The document's address: the last URL asked for, with the fragment that came along.
      Url final_url = *url;
      final_url.fragment = fragment;
      response.final_url = final_url.Serialize();
      return response;
    }
    // https://fetch.spec.whatwg.org/#http-redirect-fetch
    if (redirects >= impl_->limits.max_redirects) {
      return Failure(INET_E_REDIRECT_FAILED, "too many redirects", url->Serialize());
    }
    std::optional<Url> next = ParseUrl(location, &*url);
    if (!next || (next->scheme != "http" && next->scheme != "https")) {
      return Failure(INET_E_REDIRECT_FAILED,
                     "a redirect to an address that cannot be loaded: " + location,
                     url->Serialize());
    }
    long code = response.http_status;
    if (((code == 301 || code == 302) && current.method == "POST") ||
        (code == 303 && current.method != "GET" && current.method != "HEAD")) {
      current.method = "GET";
      current.body.clear();
      current.content_type.clear();
    }
    if (next->fragment) fragment = next->fragment;
    current.referrer = url->Serialize(Url::Fragment::kExclude);
    url = std::move(next);
  }
}

}  // namespace net
