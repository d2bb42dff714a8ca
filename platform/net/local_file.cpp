/*
 * Reads local files for file: addresses and turns typed paths into such addresses. Both readers
 * share one loop that opens, checks and reads the file. They differ in the sink that takes each
 * chunk: one appends to a string, the other writes to a descriptor. Chunks are passed on as they
 * are read, so a failure part-way leaves the earlier ones in the output, and the caller has to
 * look at the status before using it.
 */
#include "platform/net/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/system/win32.h"

namespace net {
namespace {

HRESULT StatusFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return INET_E_RESOURCE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return E_ACCESSDENIED;
    default:
      return INET_E_DOWNLOAD_FAILURE;
  }
}

// Reads the regular file at `path` chunk by chunk into `sink` (a status other than S_OK: stop with
// it).
HRESULT ReadChunks(const std::string& path, uint64_t max_bytes,
                   const std::function<HRESULT(const char*, size_t)>& sink) {
  // O_NONBLOCK: opening a FIFO would wait for a writer before the type could be looked at.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return StatusFromErrno(errno);
  struct stat info;
  HRESULT status = S_OK;
  // Asks the open descriptor, not the path, so the file checked is the one read even if the path
  // is replaced meanwhile.
  if (fstat(fd, &info) != 0) {
    status = StatusFromErrno(errno);
  } else if (!S_ISREG(info.st_mode)) {
    status = INET_E_DOWNLOAD_FAILURE;
  } else if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    status = E_OUTOFMEMORY;
  }
  uint64_t total = 0;
  char chunk[65536];
  while (status == S_OK) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status = StatusFromErrno(errno);
    } else if (n == 0) {
      // The size is counted before the sink sees the chunk. With a limit of 100000, a first chunk
      // of 65536 passes; a second full one makes 131072 and is withheld.
      break;
    } else if ((total += static_cast<uint64_t>(n)) > max_bytes) {
      status = E_OUTOFMEMORY;  // grew while it was read
    } else {
      status = sink(chunk, static_cast<size_t>(n));
    }
  }
  close(fd);
  return status;
}

}  // namespace

HRESULT ReadLocalFile(const std::string& path, uint64_t max_bytes, std::string* body) {
  body->clear();
  return ReadChunks(path, max_bytes, [body](const char* data, size_t size) {
    body->append(data, size);
    return S_OK;
  });
}

HRESULT CopyLocalFile(const std::string& path, uint64_t max_bytes, int out_fd) {
  return ReadChunks(path, max_bytes, [out_fd](const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
      const ssize_t written = write(out_fd, data + done, size - done);
      if (written < 0 && errno == EINTR) continue;
      // A write of zero bytes sets no errno, so it is counted as a full disk.
      if (written <= 0) return WriteFailureStatus(written < 0 ? errno : ENOSPC);
      done += static_cast<size_t>(written);
    }
    return S_OK;
  });
}

HRESULT WriteFailureStatus(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG)
    return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
  return INET_E_DOWNLOAD_FAILURE;
}

std::string FileAddressOfTypedPath(const std::string& typed) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(typed, error);
  if (error || !(std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status)))
    return {};
  const std::filesystem::path absolute = std::filesystem::absolute(typed, error);
  if (error) return {};
  // The characters that would end a file: address's path or stand for an escape.
  std::string address = "file://";
  for (char c : absolute.lexically_normal().string()) {
    if (c == '%') {
      address += "%25";
    } else if (c == '#') {
      address += "%23";
    } else if (c == '?') {
      address += "%3F";
    } else {
      address += c;
    }
  }
  return address;
}

}  // namespace net
