// URLDownloadToFileA on libcurl: http, https, ftp and file. The data goes to a temporary file in
// the target's folder, which replaces the target only once the transfer is whole, so a failed
// download leaves whatever was there before and no stray file beside it.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../../system/transfer_progress.h"
#include "../../system/win32.h"
#include "curl_status.h"
#include "fetcher.h"
#include "url.h"

namespace {

struct Sink {
  int fd = -1;
  uint64_t written = 0;
  uint64_t max_bytes = 0;
  bool over_limit = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  if (sink->written + n > sink->max_bytes) {
    sink->over_limit = true;
    return 0;
  }
  for (size_t done = 0; done < n;) {
    ssize_t w = write(sink->fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return 0;  // disk full or similar: CURLE_WRITE_ERROR
    done += static_cast<size_t>(w);
  }
  sink->written += n;
  return n;
}

// The temporary file beside the target; removed on every path unless kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    path_ = (folder / ("." + target.filename().string() + ".download-XXXXXX")).string();
    fd_ = mkstemp(path_.data());
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Makes the data durable and puts it in the target's place.
  bool Commit(const std::filesystem::path& target) {
    if (fsync(fd_) != 0 || fchmod(fd_, 0644) != 0) return false;
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) return false;
    if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

HRESULT URLDownloadToFileA(IUnknown* caller, const char* url, const char* file_name, DWORD reserved,
                           void* status_callback) {
  (void)caller;
  (void)reserved;
  (void)status_callback;
  if (!url || !*url || !file_name || !*file_name) return E_INVALIDARG;

  std::optional<embedded::Url> parsed = embedded::ParseUrl(url);
  if (!parsed) return INET_E_INVALID_URL;
  const std::string& scheme = parsed->scheme;
  if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "file") {
    return INET_E_UNKNOWN_PROTOCOL;
  }
  // A file URL names a file: its query and fragment are no part of the path.
  const std::string address = scheme == "file" ? "file://" + parsed->host + parsed->path
                                               : parsed->Serialize(/*exclude_fragment=*/true);

  const std::filesystem::path target(file_name);
  std::error_code error;
  if (std::filesystem::is_directory(target, error)) return INET_E_DOWNLOAD_FAILURE;
  TemporaryFile temporary(target);
  if (!temporary.ok()) return INET_E_DOWNLOAD_FAILURE;

  embedded::EnsureCurlInitialized();
  CURL* curl = curl_easy_init();
  if (!curl) return E_OUTOFMEMORY;
  const embedded::FetchLimits limits = embedded::FetchLimits::FromSettings();
  Sink sink;
  sink.fd = temporary.fd();
  sink.max_bytes = limits.max_bytes;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Loopback never goes through a proxy, as browsers treat it.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,file");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(limits.max_redirects));
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);  // an HTTP status >= 400 is a failure
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.total_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64) Larkspur/1.0");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // A long download shows its progress on a terminal.
  transfer_progress::Transfer progress(transfer_progress::Kind::kDownload, address);
  curl_easy_setopt(
      curl, CURLOPT_XFERINFOFUNCTION,
      +[](void* p, curl_off_t dt, curl_off_t dn, curl_off_t ut, curl_off_t un) {
        return transfer_progress::Transfer::CurlProgress(p, dt, dn, ut, un);
      });
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  CURLcode code = curl_easy_perform(curl);
  long http_status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http_status);
  curl_easy_cleanup(curl);

  if (code == CURLE_HTTP_RETURNED_ERROR) {
    return http_status == 404 || http_status == 410 ? INET_E_RESOURCE_NOT_FOUND
                                                    : INET_E_DOWNLOAD_FAILURE;
  }
  HRESULT status = embedded::StatusFromCurl(code, sink.over_limit);
  if (FAILED(status)) return status;
  if (!temporary.Commit(target)) return INET_E_DOWNLOAD_FAILURE;
  progress.Succeeded();
  return S_OK;
}
