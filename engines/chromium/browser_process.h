// A Chromium the engine starts for itself: found on the system, run headless or not with a fresh
// temporary profile (or the kept one of LARKSPUR_PROFILE, locked for this process), in its own
// process group, speaking DevTools on --remote-debugging-pipe (descriptors 3 and 4 of the child).
// Everything it leaves (processes, profile) goes with the object.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/profile_folder.h"

namespace engines::chromium {

// The binary to start: LARKSPUR_CHROMIUM (a path, or a name looked up on PATH), else chromium,
// chromium-browser or google-chrome on PATH. Debian's /usr/bin/chromium is a shell script in
// front of /usr/lib/chromium/chromium, which is started directly (it starts faster). Empty, with
// `why` set, when there is none.
std::string FindChromiumBinary(std::string* why);

// The command line of a browser that makes no connection of its own (no updates, sync,
// telemetry, prediction or QUIC) and opens one about:blank page.
std::vector<std::string> ChromiumArguments(const std::string& binary, const std::string& profile,
                                           bool headless, bool no_sandbox);

// Headless unless LARKSPUR_HEADLESS says otherwise; by default headless unless a display is set.
bool WantHeadless();

class BrowserProcess {
 public:
  // Starts the browser. Null, with `error` set, when it cannot be started.
  static std::unique_ptr<BrowserProcess> Launch(std::string* error);
  // Kills the browser's process group, reaps it and removes the profile.
  ~BrowserProcess();
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;

  // The descriptors of the debugging pipe; the transport takes them over (ReleasePipe).
  int to_browser() const { return to_browser_; }
  int from_browser() const { return from_browser_; }
  void ReleasePipe() { to_browser_ = from_browser_ = -1; }

  const std::string& binary() const { return binary_; }
  pid_t pid() const { return pid_; }
  // True once the browser's main process has ended (reaped here).
  bool Exited();
  // True when the browser runs on the kept profile of LARKSPUR_PROFILE (ended in order, so that
  // it writes what it keeps, and never removed).
  bool kept_profile() const { return lock_ != nullptr; }
  // Waits up to `milliseconds` for the main process to end by itself.
  bool AwaitExit(int milliseconds);
  // What the browser said last on its standard error (its error lines first), for a browser
  // that ended at its start (waited for up to 2 seconds to end); empty when it said nothing
  // this process can read.
  std::string WhyItEnded();

 private:
  BrowserProcess() = default;

  pid_t pid_ = -1;
  bool reaped_ = false;
  int to_browser_ = -1;
  int from_browser_ = -1;
  std::string binary_;
  std::string profile_;
  std::unique_ptr<profile_folder::Lock> lock_;  // held while the browser uses a kept profile
  std::string output_path_;                     // the file its standard error goes to, or empty
  off_t output_start_ = 0;                      // where its output begins in that file
};

// Removes the profiles of browsers this user started from processes that are gone (a host that
// was killed leaves its profile behind).
void RemoveAbandonedProfiles();

}  // namespace engines::chromium
