// URLDownloadToFileA: http, https and ftp on libcurl, file read here (regular files only). The
// data goes to a replacement file in the target's folder (replacement_file.h), which takes the
// target's place only once the transfer is whole, so a failed or killed download leaves whatever
// was there before and nothing beside it.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../system/replacement_file.h"
#include "../system/transfer_progress.h"
#include "../system/win32.h"
#include "curl_status.h"
#include "fetcher.h"
#include "local_file.h"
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

// Where a download goes: the folder and name of the file it replaces or creates, and the mode of
// the file it replaces.
struct Target {
  std::string folder;
  std::string name;
  std::optional<mode_t> kept_mode;
};

// Only a regular file is replaced (a symbolic link to one is followed, and the file it names is
// replaced, the link kept); a folder, a device, a FIFO or a link to nothing is refused.
HRESULT ResolveTarget(const char* file_name, Target* target) {
  std::filesystem::path path(file_name);
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      char* real = realpath(path.c_str(), nullptr);
      if (real == nullptr) return E_ACCESSDENIED;
      path = real;
      free(real);
      if (stat(path.c_str(), &info) != 0) return E_ACCESSDENIED;
    }
    if (!S_ISREG(info.st_mode)) return E_ACCESSDENIED;
    // The permission bits stay; set-user and set-group bits do not come along to new content.
    target->kept_mode = info.st_mode & 0777;
  } else if (errno != ENOENT) {
    return INET_E_DOWNLOAD_FAILURE;
  }
  if (path.filename().empty()) return INET_E_DOWNLOAD_FAILURE;
  target->folder = path.has_parent_path() ? path.parent_path().string() : ".";
  target->name = path.filename().string();
  return S_OK;
}

// The transfer of an http, https or ftp address into `fd`.
HRESULT Transfer(const std::string& address, const net::FetchLimits& limits, int fd,
                 transfer_progress::Transfer& progress) {
  net::EnsureCurlInitialized();
  CURL* curl = curl_easy_init();
  if (!curl) return E_OUTOFMEMORY;
  Sink sink;
  sink.fd = fd;
  sink.max_bytes = limits.max_bytes;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Loopback never goes through a proxy, as browsers treat it.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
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
  return net::StatusFromCurl(code, sink.over_limit);
}

}  // namespace

HRESULT URLDownloadToFileA(IUnknown* caller, const char* url, const char* file_name, DWORD reserved,
                           void* status_callback) {
  (void)caller;
  (void)reserved;
  (void)status_callback;
  if (!url || !*url || !file_name || !*file_name) return E_INVALIDARG;

  std::optional<net::Url> parsed = net::ParseUrl(url);
  if (!parsed) return INET_E_INVALID_URL;
  const std::string& scheme = parsed->scheme;
  if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "file") {
    return INET_E_UNKNOWN_PROTOCOL;
  }
  if (scheme == "file" && !parsed->host.empty()) return INET_E_RESOURCE_NOT_FOUND;

  Target target;
  if (HRESULT status = ResolveTarget(file_name, &target); FAILED(status)) return status;
  // A new file gets what the umask allows, a replaced one keeps its mode.
  replacement_file::ReplacementFile file;
  if (file.Open(target.folder, 0666) != 0) return INET_E_DOWNLOAD_FAILURE;
  if (target.kept_mode && fchmod(file.fd(), *target.kept_mode) != 0) return INET_E_DOWNLOAD_FAILURE;

  const net::FetchLimits limits = net::FetchLimits::FromSettings();
  transfer_progress::Transfer progress(transfer_progress::Kind::kDownload, url);
  // A file address names a file: its query and fragment are no part of the path.
  const HRESULT status =
      scheme == "file"
          ? net::CopyLocalFile(net::PercentDecode(parsed->path), limits.max_bytes, file.fd())
          : Transfer(parsed->Serialize(net::Url::Fragment::kExclude), limits, file.fd(), progress);
  if (FAILED(status)) return status;
  if (file.Commit(target.name) != 0) return INET_E_DOWNLOAD_FAILURE;
  progress.Succeeded();
  return S_OK;
}
