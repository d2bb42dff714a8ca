// The embedded engine's cookies in a kept profile: LARKSPUR_PROFILE/cookies.txt in the Netscape
// cookie-file format that libcurl reads and writes. Read when the profile is opened; written whole
// (a new file put in place of the old, 0600) whenever the jar's kept cookies changed: after each
// page, each Lksp_SetCookie or Lksp_ClearCookies, each download, and when the engine ends.
// Session cookies (no expiry) are never written: they end with the process, as in a browser.
#pragma once

#include <memory>
#include <string>

#include "platform/net/fetcher.h"
#include "platform/system/profile_folder.h"

namespace engines::embedded {

class CookieFile {
 public:
  // The profile's file, its cookies put into `fetcher`'s jar (a missing file: none). Null, with
  // `error` set, when the profile cannot be locked (another process uses it) or the file not read.
  static std::unique_ptr<CookieFile> Open(const std::string& folder, net::Fetcher& fetcher,
                                          std::string* error);

  // Writes the file when the kept cookies differ from what it holds. A failure leaves the old file
  // and writes a debug line.
  void Save(net::Fetcher& fetcher);

 private:
  explicit CookieFile(std::unique_ptr<profile_folder::Lock> lock) : lock_(std::move(lock)) {}
  std::string Path() const { return lock_->folder() + "/cookies.txt"; }

  std::unique_ptr<profile_folder::Lock> lock_;
  std::string written_;  // the file's text as last read or written
};

}  // namespace engines::embedded
