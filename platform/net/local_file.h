// The files behind file: addresses. Only regular files are read: a FIFO would keep its reader
// waiting for ever, a device never ends, a folder has no bytes of its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/com_base.h"

namespace net {

// Reads the whole file at `path` into `body`. S_OK; INET_E_RESOURCE_NOT_FOUND when nothing is
// there; E_ACCESSDENIED when it may not be read; INET_E_DOWNLOAD_FAILURE for what is not a regular
// file (a folder, a FIFO, a device, a socket) or a failed read; E_OUTOFMEMORY when it is larger
// than `max_bytes`.
HRESULT ReadLocalFile(const std::string& path, uint64_t max_bytes, std::string* body);

// The same, written to the open file `out_fd` instead; a failed write is
// WriteFailureStatus of its errno.
HRESULT CopyLocalFile(const std::string& path, uint64_t max_bytes, int out_fd);

// The file: address of what a user typed without a scheme when it names a regular file or a
// folder that exists (relative to the working folder): "examples/site/index.html" means that
// file, as a shell reads it, not the host "examples". Empty when nothing is there.
std::string FileAddressOfTypedPath(const std::string& typed);

// The status of a download whose write failed with `error`: the disk-full error for a full disk,
// a quota or the file-size limit (EFBIG, once SIGXFSZ is ignored), else INET_E_DOWNLOAD_FAILURE.
HRESULT WriteFailureStatus(int error);

}  // namespace net
