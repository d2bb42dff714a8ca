#include "platform/system/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace replacement_file {
namespace {

constexpr std::string_view kHiddenPrefix = ".lksp";
constexpr size_t kRandomLength = 6;

std::string NewHiddenName() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomLength];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy source: the clock and the pid still make collisions rare, and a collision only
    // costs another try (every caller creates with O_EXCL or its equivalent).
    unsigned long seed =
        static_cast<unsigned long>(getpid()) * 2654435761u ^ static_cast<unsigned long>(clock());
    for (unsigned char& byte : bytes) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(seed >> 33);
    }
  }
  std::string name(kHiddenPrefix);
  for (unsigned char byte : bytes) name += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return name;
}

// True while `name` in `folder_fd` is still the file or folder open as `fd`: a cleaner may have
// removed it between its creation and our lock.
bool StillNamed(int folder_fd, const std::string& name, int fd) {
  struct stat named, open;
  return fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Creates a hidden entry with `create` (which returns an open descriptor or -1 with errno) and
// locks it; tries again under another name when the name was taken or lost to a cleaner.
template <class Create>
int CreateLocked(int folder_fd, std::string* name, int* fd, Create create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = NewHiddenName();
    const int opened = create(candidate);
    if (opened < 0) {
      // Taken, or made and then removed by a cleaner before it could be opened and locked.
      if (errno == EEXIST || errno == ENOENT) continue;
      return errno;
    }
    if (flock(opened, LOCK_EX) == 0 && StillNamed(folder_fd, candidate, opened)) {
      *name = std::move(candidate);
      *fd = opened;
      return 0;
    }
    close(opened);
  }
  return EEXIST;
}

bool HaveProcFds() {
  static const bool present = access("/proc/self/fd", X_OK) == 0;
  return present;
}

void SyncFolder(int folder_fd) {
  // The folder was opened for reading: fsync on it works for a directory.
  fsync(folder_fd);
}

// Removes a folder and all it holds; errors leave what could not go.
void RemoveTree(int parent_fd, const char* name) {
  const int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
      close(fd);
    } else {
      std::vector<std::string> entries;
      while (dirent* entry = readdir(dir)) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") entries.emplace_back(entry_name);
      }
      for (const std::string& entry : entries) {
        if (unlinkat(dirfd(dir), entry.c_str(), 0) != 0 && errno == EISDIR)
          RemoveTree(dirfd(dir), entry.c_str());
      }
      closedir(dir);
    }
  }
  unlinkat(parent_fd, name, AT_REMOVEDIR);
}

}  // namespace

bool IsHiddenName(std::string_view name) {
  return name.size() == kHiddenPrefix.size() + kRandomLength &&
         name.substr(0, kHiddenPrefix.size()) == kHiddenPrefix;
}

void ClearAbandoned(int folder_fd) {
  const int list_fd = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* dir = fdopendir(list_fd);
  if (dir == nullptr) {
    close(list_fd);
    return;
  }
  std::vector<std::string> hidden;
  while (dirent* entry = readdir(dir))
    if (IsHiddenName(entry->d_name)) hidden.emplace_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : hidden) {
    // A live writer holds the lock; a gone one released it with its last descriptor.
    const int fd =
        openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat info;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(folder_fd, name, fd) &&
        fstat(fd, &info) == 0) {
      if (S_ISDIR(info.st_mode)) {
        RemoveTree(folder_fd, name.c_str());
      } else {
        unlinkat(folder_fd, name.c_str(), 0);
      }
    }
    close(fd);
  }
}

int CreateHiddenFolder(int folder_fd, std::string* name, int* lock_fd) {
  ClearAbandoned(folder_fd);
  return CreateLocked(folder_fd, name, lock_fd, [folder_fd](const std::string& candidate) {
    if (mkdirat(folder_fd, candidate.c_str(), 0700) != 0) return -1;
    return openat(folder_fd, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  });
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) {
    if (!hidden_name_.empty()) unlinkat(folder_fd_, hidden_name_.c_str(), 0);
    close(fd_);
  }
  if (folder_fd_ >= 0) close(folder_fd_);
}

int ReplacementFile::Open(const std::string& folder, mode_t mode, Kind kind) {
  folder_fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) return errno;
  ClearAbandoned(folder_fd_);
  if (kind == Kind::kUnnamed && HaveProcFds()) {
    fd_ = openat(folder_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      // Locked from the start, so that the short moment it bears a hidden name in Commit is
      // not taken for an abandoned file.
      flock(fd_, LOCK_EX);
      unnamed_ = true;
      return 0;
    }
    // Anything but "this file system has no unnamed files" is a real refusal.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return CreateLocked(folder_fd_, &hidden_name_, &fd_, [this, mode](const std::string& candidate) {
    return openat(folder_fd_, candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
  });
}

int ReplacementFile::Commit(const std::string& name) {
  if (fd_ < 0) return EBADF;
  if (fsync(fd_) != 0) return errno;
  if (unnamed_) {
    // An unnamed file cannot be linked over an existing name: it gets a hidden name first (it
    // stays locked meanwhile), which the rename below then moves into place.
    char proc_path[64];
    snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd_);
    for (int attempt = 0; hidden_name_.empty(); ++attempt) {
      std::string candidate = NewHiddenName();
      if (linkat(AT_FDCWD, proc_path, folder_fd_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        hidden_name_ = std::move(candidate);
      } else if (errno != EEXIST || attempt >= 100) {
        return errno;
      }
    }
  }
  if (renameat(folder_fd_, hidden_name_.c_str(), folder_fd_, name.c_str()) != 0) return errno;
  hidden_name_.clear();
  close(fd_);
  fd_ = -1;
  SyncFolder(folder_fd_);
  return 0;
}

// Only a regular file is replaced (a symbolic link to one is followed, and the file it names is
// replaced, the link kept).
TargetCheck ResolveTarget(const std::string& file_name, Target* target) {
  std::filesystem::path path(file_name);
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      char* real = realpath(path.c_str(), nullptr);
      if (real == nullptr) return TargetCheck::kNotAFile;
      path = real;
      free(real);
      if (stat(path.c_str(), &info) != 0) return TargetCheck::kNotAFile;
    }
    if (!S_ISREG(info.st_mode)) return TargetCheck::kNotAFile;
    // The permission bits stay; set-user and set-group bits do not come along to new content.
    target->kept_mode = info.st_mode & 0777;
  } else if (errno != ENOENT) {
    return TargetCheck::kUnreachable;
  }
  if (path.filename().empty()) return TargetCheck::kUnreachable;
  target->folder = path.has_parent_path() ? path.parent_path().string() : ".";
  target->name = path.filename().string();
  return TargetCheck::kOk;
}

}  // namespace replacement_file
