// The registry calls of win32.h on the per-user store of registry_store.h.
#include "platform/system/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/system/code_page.h"
#include "platform/system/replacement_file.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

// An open key: its path below HKEY_CURRENT_USER and the access it was opened with.
struct HKEY__ {
  std::vector<std::string> components;
  REGSAM access = 0;
};

namespace {

// Predefined root; never a live allocation.
HKEY__ current_user_root;

std::set<HKEY>& LiveHandles() {
  static std::set<HKEY> handles;
  return handles;
}

bool IsLive(HKEY key) { return LiveHandles().count(key) != 0; }

HKEY NewHandle(std::vector<std::string> components, REGSAM access) {
  auto key = std::make_unique<HKEY__>();
  key->components = std::move(components);
  key->access = access;
  LiveHandles().insert(key.get());
  return key.release();
}

// The components of `parent` followed by those of `sub_key`, or the error of a bad handle or
// path.
LSTATUS ResolvePath(HKEY parent, const WCHAR* sub_key, std::vector<std::string>& out) {
  if (parent == HKEY_CURRENT_USER) {
    out.clear();
  } else if (parent != nullptr && IsLive(parent)) {
    out = parent->components;
  } else {
    return ERROR_INVALID_HANDLE;
  }
  if (sub_key == nullptr || *sub_key == 0) return ERROR_SUCCESS;
  std::u16string_view path(sub_key);
  auto parts = registry_store::SplitKeyPath(path);
  if (!parts) return ERROR_INVALID_PARAMETER;
  out.insert(out.end(), parts->begin(), parts->end());
  return ERROR_SUCCESS;
}

bool IsFolder(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

LSTATUS ErrnoStatus(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// mkdir -p with owner-only folders; `created` tells whether the last one is new.
LSTATUS MakeFolders(const std::filesystem::path& folder, bool& created) {
  created = false;
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (partial == partial.root_path()) continue;
    if (::mkdir(partial.c_str(), 0700) == 0) {
      created = true;
      continue;
    }
    if (errno != EEXIST) return ErrnoStatus(errno);
    if (!IsFolder(partial)) return ERROR_ACCESS_DENIED;
    created = false;
  }
  return ERROR_SUCCESS;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The largest value the store writes and reads back. A value file is read whole into memory, so
// a file that grew past this in place of a value (or a stray file of any size) is not read.
constexpr size_t kMaxValueBytes = 1u << 20;
constexpr size_t kHeaderBytes = 4;

// Writes the value file whole or not at all (replacement_file.h), owner-only.
LSTATUS WriteValueFile(const std::filesystem::path& file, DWORD type, const BYTE* data,
                       DWORD size) {
  replacement_file::ReplacementFile replacement;
  if (int error = replacement.Open(file.parent_path().string(), 0600); error != 0) {
    return ErrnoStatus(error);
  }
  ::fchmod(replacement.fd(), 0600);
  const BYTE header[kHeaderBytes] = {static_cast<BYTE>(type), static_cast<BYTE>(type >> 8),
                                     static_cast<BYTE>(type >> 16), static_cast<BYTE>(type >> 24)};
  errno = 0;
  if (!WriteAll(replacement.fd(), header, sizeof header) ||
      (size != 0 && !WriteAll(replacement.fd(), data, size))) {
    return ErrnoStatus(errno != 0 ? errno : EIO);
  }
  if (int error = replacement.Commit(file.filename().string()); error != 0) {
    return ErrnoStatus(error);
  }
  return ERROR_SUCCESS;
}

// Reads a value file. Only a regular file of at most the bound is read: a FIFO, a device or a
// huge file in a value's place is no value this store wrote, and reads as absent.
LSTATUS ReadValueFile(const std::filesystem::path& file, DWORD& type, std::string& bytes) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrnoStatus(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > kHeaderBytes + kMaxValueBytes) {
    ::close(fd);
    return ERROR_FILE_NOT_FOUND;
  }
  std::string content;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return ErrnoStatus(error);
    }
    if (n == 0) break;
    content.append(chunk, static_cast<size_t>(n));
    // Grown since it was looked at: no more of it is read.
    if (content.size() > kHeaderBytes + kMaxValueBytes) {
      ::close(fd);
      return ERROR_FILE_NOT_FOUND;
    }
  }
  ::close(fd);
  // A file too short for its header was not written by this store: treat it as absent.
  if (content.size() < kHeaderBytes) return ERROR_FILE_NOT_FOUND;
  const auto* header = reinterpret_cast<const unsigned char*>(content.data());
  type = static_cast<DWORD>(header[0]) | static_cast<DWORD>(header[1]) << 8 |
         static_cast<DWORD>(header[2]) << 16 | static_cast<DWORD>(header[3]) << 24;
  bytes = content.substr(kHeaderBytes);
  return ERROR_SUCCESS;
}

// Keys this process created that have no value yet. A new key is built in a hidden folder beside
// its place and renamed into place together with its first value, so that no other process ever
// finds the key without it (a start that finds the key reads the value at once, and fails
// without it). A process killed before that leaves only the hidden folder, which the next key
// created beside it clears. Keys still without a value when the process ends are put in place
// then, empty. In this process a pending key is found where it is built.
class PendingKeys {
 public:
  ~PendingKeys() {
    for (auto& [place, key] : keys_) {
      if (::rename(key.building.c_str(), place.c_str()) != 0) RemoveBuildingFolder(key.building);
      ::close(key.lock_fd);
    }
  }

  // Where the key at `place` is found in this process: inside the folder a pending key (itself
  // or one it is nested in) is built in, or at its place.
  std::filesystem::path Locate(const std::filesystem::path& place) const {
    for (const auto& [pending_place, key] : keys_) {
      auto [end, rest] =
          std::mismatch(pending_place.begin(), pending_place.end(), place.begin(), place.end());
      if (end != pending_place.end()) continue;
      std::filesystem::path located = key.building;
      for (; rest != place.end(); ++rest) located /= *rest;
      return located;
    }
    return place;
  }

  // Starts a key at `place` (whose parent folder exists) in a hidden folder beside it.
  LSTATUS Begin(const std::filesystem::path& place) {
    const int parent = ::open(place.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return ErrnoStatus(errno);
    std::string name;
    int lock_fd = -1;
    const int error = replacement_file::CreateHiddenFolder(parent, &name, &lock_fd);
    ::close(parent);
    if (error != 0) return ErrnoStatus(error);
    keys_[place] = Building{place.parent_path() / name, lock_fd};
    return ERROR_SUCCESS;
  }

  // Puts the pending key that holds `place` (itself or one it is nested in) in place, now that
  // the key at `place` holds its first value, `value_file` (a name in `place`). A key that
  // another process put there meanwhile wins the race: the value is written into it instead.
  LSTATUS Complete(const std::filesystem::path& place, const std::string& value_file, DWORD type,
                   const BYTE* data, DWORD size) {
    for (auto it = keys_.begin(); it != keys_.end(); ++it) {
      const std::filesystem::path& pending_place = it->first;
      if (std::mismatch(pending_place.begin(), pending_place.end(), place.begin(), place.end())
              .first != pending_place.end()) {
        continue;
      }
      LSTATUS status = ERROR_SUCCESS;
      if (::rename(it->second.building.c_str(), pending_place.c_str()) != 0) {
        if (errno != ENOTEMPTY && errno != EEXIST) return ErrnoStatus(errno);
        RemoveBuildingFolder(it->second.building);
        bool created = false;
        status = MakeFolders(place, created);
        if (status == ERROR_SUCCESS) status = WriteValueFile(place / value_file, type, data, size);
      }
      ::close(it->second.lock_fd);
      keys_.erase(it);
      return status;
    }
    return ERROR_SUCCESS;
  }

 private:
  struct Building {
    std::filesystem::path building;
    int lock_fd;
  };
  static void RemoveBuildingFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::map<std::filesystem::path, Building> keys_;
};

PendingKeys& Pending() {
  static PendingKeys keys;
  return keys;
}

}  // namespace

const HKEY HKEY_CURRENT_USER = &current_user_root;

namespace registry_store {

std::filesystem::path Root() {
  std::filesystem::path base;
  const std::string config = settings::Text(settings::kConfigHome);
  if (!config.empty() && config.front() == '/') {
    base = config;
  } else {
    const std::string home = settings::Text("HOME", "/");
    base = std::filesystem::path(home) / ".config";
  }
  return base / "larkspur" / "registry";
}

std::string EscapeName(std::u16string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = code_page::Utf16ToUtf8(name);
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == ' ' || c == '_' || c == '-' || (c == '.' && i != 0);
    if (safe) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::vector<std::string>> SplitKeyPath(std::u16string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view part = path.substr(start, end - start);
    if (part.empty() || part == u"." || part == u".." ||
        part.find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos) {
      return std::nullopt;
    }
    parts.push_back(EscapeName(part));
    start = end + 1;
  }
  return parts;
}

std::filesystem::path KeyFolder(const std::vector<std::string>& components) {
  std::filesystem::path folder = Root();
  for (const auto& part : components) folder /= part;
  return folder;
}

std::filesystem::path ValueFile(const std::filesystem::path& key_folder,
                                std::u16string_view value_name) {
  return key_folder / ("@" + EscapeName(value_name));
}

}  // namespace registry_store

LSTATUS RegOpenKeyExW(HKEY parent, const WCHAR* sub_key, DWORD /*options*/, REGSAM access,
                      HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::string> components;
  if (LSTATUS status = ResolvePath(parent, sub_key, components); status != ERROR_SUCCESS) {
    return status;
  }
  if (!IsFolder(Pending().Locate(registry_store::KeyFolder(components))))
    return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(std::move(components), access);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY parent, const WCHAR* sub_key, DWORD /*reserved*/, WCHAR* /*key_class*/,
                        DWORD /*options*/, REGSAM access, void* /*security*/, HKEY* result,
                        DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::string> components;
  if (LSTATUS status = ResolvePath(parent, sub_key, components); status != ERROR_SUCCESS) {
    return status;
  }
  bool created = false;
  {
    const std::filesystem::path place = registry_store::KeyFolder(components);
    const std::filesystem::path located = Pending().Locate(place);
    if (components.empty() || located != place) {
      // The root, or a key inside one this process is still building: made where it is found.
      if (LSTATUS status = MakeFolders(located, created); status != ERROR_SUCCESS) return status;
    } else if (!IsFolder(place)) {
      bool parents_created = false;
      if (LSTATUS status = MakeFolders(place.parent_path(), parents_created);
          status != ERROR_SUCCESS) {
        return status;
      }
      if (LSTATUS status = Pending().Begin(place); status != ERROR_SUCCESS) return status;
      created = true;
    }
  }
  if (disposition != nullptr)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(std::move(components), access);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, const WCHAR* value_name, DWORD* /*reserved*/, DWORD* type,
                         BYTE* data, DWORD* size) {
  if (key != HKEY_CURRENT_USER && (key == nullptr || !IsLive(key))) return ERROR_INVALID_HANDLE;
  if (key != HKEY_CURRENT_USER && (key->access & KEY_QUERY_VALUE) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  const std::vector<std::string> none;
  const auto& components = key == HKEY_CURRENT_USER ? none : key->components;
  const std::filesystem::path folder = Pending().Locate(registry_store::KeyFolder(components));
  const auto file = registry_store::ValueFile(folder, value_name != nullptr ? value_name : u"");
  DWORD stored_type = REG_NONE;
  std::string bytes;
  if (LSTATUS status = ReadValueFile(file, stored_type, bytes); status != ERROR_SUCCESS) {
    return status;
  }
  const DWORD stored_size = static_cast<DWORD>(bytes.size());
  if (data != nullptr && stored_size > *size) {
    *size = stored_size;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr) std::memcpy(data, bytes.data(), stored_size);
  if (size != nullptr) *size = stored_size;
  if (type != nullptr) *type = stored_type;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, const WCHAR* value_name, DWORD /*reserved*/, DWORD type,
                       const BYTE* data, DWORD size) {
  if (key != HKEY_CURRENT_USER && (key == nullptr || !IsLive(key))) return ERROR_INVALID_HANDLE;
  if (key != HKEY_CURRENT_USER && (key->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  // A value the store would refuse to read back is not written.
  if (size > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  const std::vector<std::string> none;
  const auto& components = key == HKEY_CURRENT_USER ? none : key->components;
  const std::filesystem::path place = registry_store::KeyFolder(components);
  const std::string value_file =
      registry_store::ValueFile("", value_name != nullptr ? value_name : u"").string();
  const std::filesystem::path folder = Pending().Locate(place);
  // The key may have been deleted since it was opened: writing then fails, as it would there.
  if (!IsFolder(folder)) return ERROR_FILE_NOT_FOUND;
  if (LSTATUS status = WriteValueFile(folder / value_file, type, data, size);
      status != ERROR_SUCCESS) {
    return status;
  }
  return folder == place ? ERROR_SUCCESS : Pending().Complete(place, value_file, type, data, size);
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  if (key == nullptr || LiveHandles().erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}
