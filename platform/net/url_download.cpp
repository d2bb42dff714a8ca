// URLDownloadToFileA: http, https and ftp through the network layer's fetcher (the browser's, so
// that its cookies go along), file read here (regular files only). The data goes to a
// replacement file in the target's folder (replacement_file.h), which takes the target's place
// only once the transfer is whole, so a failed or killed download leaves whatever was there
// before and nothing beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/net/fetcher.h"
#include "platform/net/local_file.h"
#include "platform/system/replacement_file.h"
#include "platform/system/win32.h"
#include "web/url/url.h"

namespace {

// The data of a download, written to its replacement file as it arrives.
class FileSink final : public net::BodySink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  bool Append(std::string_view bytes) override {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? errno : ENOSPC;
        return false;
      }
      done += static_cast<size_t>(written);
    }
    return true;
  }
  // The errno of the write that failed, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// The transfer of an http, https or ftp address into `fd`, through the browser's fetcher when
// there is one (its cookies go along), else through one of its own.
HRESULT Transfer(const std::string& address, int fd) {
  std::optional<net::Fetcher> own;
  net::Fetcher* fetcher = net::BrowserFetcher();
  const bool browsers = fetcher != nullptr;
  if (!browsers) fetcher = &own.emplace();
  net::FetchRequest request;
  request.url = address;
  request.kind = net::TransferKind::kDownload;
  FileSink sink(fd);
  const net::FetchResponse response = fetcher->Fetch(request, sink);
  if (browsers) net::EndBrowserFetch(*fetcher);
  if (sink.error() != 0) return net::WriteFailureStatus(sink.error());
  if (FAILED(response.status)) return response.status;
  // An HTTP error status is a failure, whatever page came with it.
  if (response.http_status >= 400) {
    return response.http_status == 404 || response.http_status == 410 ? INET_E_RESOURCE_NOT_FOUND
                                                                      : INET_E_DOWNLOAD_FAILURE;
  }
  return S_OK;
}

}  // namespace

HRESULT URLDownloadToFileA(IUnknown* caller, const char* url, const char* file_name, DWORD reserved,
                           void* status_callback) {
  (void)caller;
  (void)reserved;
  (void)status_callback;
  if (!url || !*url || !file_name || !*file_name) return E_INVALIDARG;

  std::optional<web::url::Url> parsed = web::url::ParseUrl(url);
  if (!parsed) return INET_E_INVALID_URL;
  const std::string& scheme = parsed->scheme;
  if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "file") {
    return INET_E_UNKNOWN_PROTOCOL;
  }
  if (scheme == "file" && !parsed->host.empty()) return INET_E_RESOURCE_NOT_FOUND;

  // Only a regular file is replaced, or a new one made.
  replacement_file::Target target;
  switch (replacement_file::ResolveTarget(file_name, &target)) {
    case replacement_file::TargetCheck::kOk:
      break;
    case replacement_file::TargetCheck::kNotAFile:
      return E_ACCESSDENIED;
    case replacement_file::TargetCheck::kUnreachable:
      return INET_E_DOWNLOAD_FAILURE;
  }
  // A new file gets what the umask allows, a replaced one keeps its mode.
  replacement_file::ReplacementFile file;
  if (file.Open(target.folder, 0666) != 0) return INET_E_DOWNLOAD_FAILURE;
  if (target.kept_mode && fchmod(file.fd(), *target.kept_mode) != 0) return INET_E_DOWNLOAD_FAILURE;

  // A file address names a file: its query and fragment are no part of the path.
  const HRESULT status =
      scheme == "file" ? net::CopyLocalFile(web::url::PercentDecode(parsed->path),
                                            net::FetchLimits::FromSettings().max_bytes, file.fd())
                       : Transfer(parsed->Serialize(web::url::Url::Fragment::kExclude), file.fd());
  if (FAILED(status)) return status;
  if (file.Commit(target.name) != 0) return INET_E_DOWNLOAD_FAILURE;
  return S_OK;
}
