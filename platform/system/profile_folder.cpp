/*
 * Claims a profile folder for this process through a lock file inside it. Take makes or checks the
 * folder before it opens the file, then locks it without waiting and writes its pid there. The
 * returned Lock keeps the descriptor open, and closing it in the destructor gives the lock up.
 */
#include "platform/system/profile_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/settings.h"

namespace profile_folder {

std::string Configured() { return settings::Text(settings::kProfile); }

std::unique_ptr<Lock> Lock::Take(const std::string& folder, std::string* error) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "the profile folder " + folder + " cannot be made: " + std::strerror(errno);
    return nullptr;
  }
  struct stat info;
  // lstat does not follow links, so a symbolic link is refused even when it points to a folder.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = "the profile " + folder + " is not a folder";
    return nullptr;
  }
  if (info.st_uid != ::geteuid()) {
    *error = "the profile folder " + folder + " belongs to another user";
    return nullptr;
  }
  if ((info.st_mode & 0777) != 0700) ::chmod(folder.c_str(), 0700);
  const std::string path = folder + "/larkspur.lock";
  // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep the
  // profile locked after this process ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *error = "the profile's lock " + path + " cannot be opened: " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char holder[32] = {};
    const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
    ::close(fd);
    std::string pid = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    *error = "the profile " + folder + " is in use by another process" +
             (pid.empty() ? std::string() : " (pid " + pid + ")");
    return nullptr;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Done only once the lock is held; earlier, it would erase the current holder's pid.
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // the pid only improves the other process's message
  }
  return std::unique_ptr<Lock>(new Lock(folder, fd));
}

Lock::~Lock() { ::close(fd_); }

}  // namespace profile_folder
