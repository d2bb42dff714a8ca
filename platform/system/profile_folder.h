// The kept profile of LARKSPUR_PROFILE: a folder of this user's (0700) that one process at a time
// uses, held by a lock file in it for that process's life. Both engines take it before they touch
// anything inside: a second process gets a clear error at once, never a wait, and never writes
// into a profile another one is using.
#pragma once

#include <memory>
#include <string>

namespace profile_folder {

// LARKSPUR_PROFILE: the folder, or "" when sessions are not kept.
std::string Configured();

class Lock {
 public:
  // Makes `folder` (0700) when it is missing, narrows an existing one of this user's to 0700, and
  // locks it (flock on "larkspur.lock", 0600, which holds the holder's pid). Null, with `error`
  // saying why, when the folder cannot be made or used, or another process holds it.
  static std::unique_ptr<Lock> Take(const std::string& folder, std::string* error);
  ~Lock();  // unlocks
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  const std::string& folder() const { return folder_; }

 private:
  Lock(std::string folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
  std::string folder_;
  int fd_;
};

}  // namespace profile_folder
