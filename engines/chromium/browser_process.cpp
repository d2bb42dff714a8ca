#include "engines/chromium/browser_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engines/chromium/network_switches.h"
#include "platform/system/settings.h"

extern char** environ;

namespace engines::chromium {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProfilePrefix = "larkspur-chromium-";

bool IsExecutable(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::string SearchPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutable(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (IsExecutable(candidate)) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Debian's launcher script runs /usr/lib/chromium/chromium after reading its configuration.
std::string PastDebianWrapper(const std::string& found) {
  std::error_code error;
  const fs::path real = fs::canonical(found, error);
  if (error || real != "/usr/bin/chromium") return found;
  std::ifstream file(real, std::ios::binary);
  char start[2] = {};
  file.read(start, 2);
  if (start[0] != '#' || start[1] != '!') return found;
  return IsExecutable("/usr/lib/chromium/chromium") ? "/usr/lib/chromium/chromium" : found;
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Where the browser's own output goes: a file of its own beside the debug log (LOG.chromium),
// standard error when the debug lines go there at the trace level, else a file in the profile
// (gone with it). *path names the file, and *start where this browser's output begins in it,
// so that a browser that ends at once can be asked why.
int OpenOutputSink(const std::string& profile, std::string* path, off_t* start) {
  const std::string log = settings::Text(settings::kDebugLog);
  if (log == "-" && settings::TraceDetail()) return ::dup(2);
  *path = !log.empty() && log != "-" ? log + ".chromium" : profile + "/browser-output.log";
  int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    path->clear();
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  *start = ::lseek(fd, 0, SEEK_END);
  return fd;
}

// Chromium's own line "[pid:tid:time:ERROR:file.cc(12)] Missing X server or $DISPLAY" without
// its prefix.
std::string WithoutLogPrefix(const std::string& line) {
  if (line.empty() || line[0] != '[') return line;
  const size_t end = line.find("] ");
  return end == std::string::npos ? line : line.substr(end + 2);
}

// A pipe whose two ends are numbered 10 or more (so that placing them at 3 and 4 in the child
// never overwrites one with the other) and are closed on exec in this process.
bool HighPipe(int ends[2]) {
  int raw[2];
  if (::pipe2(raw, O_CLOEXEC) != 0) return false;
  ends[0] = ::fcntl(raw[0], F_DUPFD_CLOEXEC, 10);
  ends[1] = ::fcntl(raw[1], F_DUPFD_CLOEXEC, 10);
  ::close(raw[0]);
  ::close(raw[1]);
  if (ends[0] < 0 || ends[1] < 0) {
    if (ends[0] >= 0) ::close(ends[0]);
    if (ends[1] >= 0) ::close(ends[1]);
    return false;
  }
  return true;
}

bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Browsers killed and not yet reaped; when the host ends first, the system reaps them. Made when
// the module loads, so that it outlives the engine that fills it at the end.
std::vector<pid_t> dying_browsers;
std::vector<pid_t>& Dying() { return dying_browsers; }

void ReapDying() {
  std::vector<pid_t>& pids = Dying();
  for (auto it = pids.begin(); it != pids.end();) {
    int status = 0;
    const pid_t done = ::waitpid(*it, &status, WNOHANG);
    it = (done == *it || (done < 0 && errno == ECHILD)) ? pids.erase(it) : it + 1;
  }
}

// The browser's environment: the host's, with its configuration and temporary folders inside
// the profile, so that what the browser keeps outside its user data (the crash handler's
// database, the folder of its singleton socket) goes with the profile too.
// A HOME of its own when it is given one, for the certificate database in it.
std::vector<std::string> BrowserEnvironment(const std::string& profile, const std::string& home) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) == 0) continue;
    if (std::strncmp(*entry, "TMPDIR=", 7) == 0) continue;
    if (!home.empty() && std::strncmp(*entry, "HOME=", 5) == 0) continue;
    environment.emplace_back(*entry);
  }
  environment.push_back("XDG_CONFIG_HOME=" + profile + "/config");
  environment.push_back("TMPDIR=" + profile + "/tmp");
  if (!home.empty()) environment.push_back("HOME=" + home);
  return environment;
}

// The crash handlers the browser started leave its process group and outlive it by a second or
// two; they are found by the profile folder their database lies in.
// The entries of a folder whose entries come and go meanwhile (processes, other users' files):
// one that goes on the way ends nothing, and no failure throws.
template <class Visit>
void EachEntry(const fs::path& folder, Visit visit) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) visit(*entries);
}

std::vector<pid_t> CrashHandlersOf(const std::string& profile) {
  std::vector<pid_t> found;
  const std::string marker = "--database=" + profile + "/";
  EachEntry("/proc", [&](const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return;
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char& c : command)
      if (c == '\0') c = ' ';
    if (command.find("crashpad") != std::string::npos && command.find(marker) != std::string::npos)
      found.push_back(static_cast<pid_t>(std::atol(name.c_str())));
  });
  return found;
}

}  // namespace

std::string FindChromiumBinary(std::string* why) {
  const std::string configured = settings::Text(settings::kChromium);
  if (!configured.empty()) {
    std::string found = SearchPath(configured);
    if (found.empty()) *why = "LARKSPUR_CHROMIUM names no executable file: " + configured;
    return found;
  }
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    std::string found = SearchPath(name);
    if (!found.empty()) return PastDebianWrapper(found);
  }
  *why = "no chromium, chromium-browser or google-chrome on PATH (set LARKSPUR_CHROMIUM)";
  return {};
}

bool WantHeadless() {
  const std::string setting = settings::Text(settings::kHeadless);
  if (setting == "0" || setting == "false" || setting == "no") return false;
  if (!setting.empty()) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(x11 && *x11) && !(wayland && *wayland);
}

std::vector<std::string> ChromiumArguments(const std::string& binary, const std::string& profile,
                                           bool headless, bool no_sandbox) {
  std::vector<std::string> arguments = {
      binary,
      "--remote-debugging-pipe",
      "--user-data-dir=" + profile,
      // Nothing of its own on the network: no updates, sync, field trials, pings, prediction.
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      "--disable-domain-reliability",
      "--disable-client-side-phishing-detection",
      "--disable-default-apps",
      "--disable-extensions",
      "--no-pings",
      "--no-service-autorun",
      "--dns-prefetch-disable",
      "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication,"
      "CertificateTransparencyComponentUpdater,InterestFeedContentSuggestions,NetworkPrediction,"
      "NetworkTimeServiceQuerying",
      // The component updater and the account fetch go on despite the switches above, and only
      // a machine-wide policy turns them off: their servers are put at a port the browser never
      // connects to (9, one of its restricted ports), so they fail before any socket is opened.
      "--component-updater=url-source=http://127.0.0.1:9/",
      "--gaia-url=http://127.0.0.1:9/",
      "--metrics-recording-only",
      "--no-first-run",
      "--no-default-browser-check",
      "--password-store=basic",
      "--use-mock-keychain",
      "--disable-breakpad",
      // A script drives it: pages in the background run at full speed, and nothing asks the
      // user first (popups a page opens become windows of the list).
      "--disable-background-timer-throttling",
      "--disable-backgrounding-occluded-windows",
      "--disable-renderer-backgrounding",
      "--disable-ipc-flooding-protection",
      "--disable-hang-monitor",
      "--disable-popup-blocking",
      "--disable-search-engine-choice-screen",
      "--mute-audio",
  };
  if (headless) {
    // Drawn in software, without a GPU process: nothing shows on a screen anyway.
    arguments.push_back("--headless");
    arguments.push_back("--disable-gpu");
    arguments.push_back("--hide-scrollbars");
  }
  if (no_sandbox) arguments.push_back("--no-sandbox");
  arguments.push_back("about:blank");
  return arguments;
}

std::unique_ptr<BrowserProcess> BrowserProcess::Launch(std::string* error) {
  ReapDying();
  RemoveAbandonedProfiles();
  std::unique_ptr<BrowserProcess> process(new BrowserProcess());
  process->binary_ = FindChromiumBinary(error);
  if (process->binary_.empty()) return nullptr;

  const std::string kept = profile_folder::Configured();
  if (!kept.empty()) {
    // A kept profile: this process's alone while the browser runs on it.
    process->lock_ = profile_folder::Lock::Take(kept, error);
    if (!process->lock_) return nullptr;
    process->profile_ = kept;
  } else {
    std::string pattern =
        TemporaryFolder() + "/" + kProfilePrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      *error = "cannot make a temporary profile folder: " + std::string(std::strerror(errno));
      return nullptr;
    }
    process->profile_ = pattern;
  }
  if (::mkdir((process->profile_ + "/tmp").c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make the browser's temporary folder: " + std::string(std::strerror(errno));
    return nullptr;
  }
  std::string home;
  if (!PrepareAuthorities(process->profile_, &home, error)) return nullptr;

  int to_child[2], from_child[2];
  if (!HighPipe(to_child)) {
    *error = "cannot make the debugging pipe";
    return nullptr;
  }
  if (!HighPipe(from_child)) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    *error = "cannot make the debugging pipe";
    return nullptr;
  }
  const int null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int error_sink =
      OpenOutputSink(process->profile_, &process->output_path_, &process->output_start_);

  std::vector<std::string> arguments =
      ChromiumArguments(process->binary_, process->profile_, WantHeadless(), ::geteuid() == 0);
  const std::vector<std::string> network = NetworkSwitches();
  arguments.insert(arguments.end() - 1, network.begin(), network.end());  // before the first page
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> environment = BrowserEnvironment(process->profile_, home);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (null_input >= 0) posix_spawn_file_actions_adddup2(&actions, null_input, 0);
  if (error_sink >= 0) {
    posix_spawn_file_actions_adddup2(&actions, error_sink, 1);
    posix_spawn_file_actions_adddup2(&actions, error_sink, 2);
  }
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 3);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 4);
  // Nothing else of the host's reaches the browser (it takes descriptors it does not know of for
  // its own, and fails).
  posix_spawn_file_actions_addclosefrom_np(&actions, 5);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group: a terminal's interrupt reaches the host alone, and the whole browser
  // (renderers, zygotes, utilities) can be ended at once.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
    sigaddset(&default_signals, signal);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, process->binary_.c_str(), &actions, &attributes,
                                    argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (null_input >= 0) ::close(null_input);
  if (error_sink >= 0) ::close(error_sink);
  if (spawned != 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    *error = "cannot start " + process->binary_ + ": " + std::strerror(spawned);
    return nullptr;
  }
  process->pid_ = pid;
  process->to_browser_ = to_child[1];
  process->from_browser_ = from_child[0];
  return process;
}

std::string BrowserProcess::WhyItEnded() {
  if (output_path_.empty()) return {};
  // Its pipe may close before it has said why: the lines are all there once it has ended.
  for (int i = 0; i < 40 && !Exited(); ++i) ::usleep(50 * 1000);
  std::ifstream file(output_path_, std::ios::binary);
  if (!file) return {};
  // Its last lines say it; what came before (an earlier browser's, in a kept file) does not.
  constexpr off_t kTail = 8192;
  std::error_code ignored;
  const auto size = static_cast<off_t>(fs::file_size(output_path_, ignored));
  file.seekg(std::max(output_start_, size - kTail));
  std::string line, chosen, last;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    last = line;
    // The first complaint of a browser that cannot start, past those every start on a machine
    // without a session bus makes: what follows it is its consequence (the "Exiting.", a
    // helper's "write: Broken pipe" once the main process has gone).
    const bool error =
        line.find(":ERROR:") != std::string::npos || line.find(":FATAL:") != std::string::npos;
    if (error && chosen.empty() && line.find("dbus") == std::string::npos &&
        line.find("Exiting.") == std::string::npos)
      chosen = line;
  }
  return WithoutLogPrefix(chosen.empty() ? last : chosen);
}

bool BrowserProcess::Exited() {
  if (reaped_) return true;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == pid_ || (done < 0 && errno == ECHILD)) reaped_ = true;
  return reaped_;
}

bool BrowserProcess::AwaitExit(int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (Exited()) return true;
    ::usleep(20 * 1000);
  }
  return Exited();
}

BrowserProcess::~BrowserProcess() {
  if (to_browser_ >= 0) ::close(to_browser_);
  if (from_browser_ >= 0) ::close(from_browser_);
  // A temporary profile is thrown away, so nothing is lost by not waiting for an orderly shutdown;
  // a kept one's browser was asked to close first (Browser::~Browser) and has ended by now, or
  // did not in time.
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
  // What follows allocates; a failure there (out of memory at the very end) must not end the
  // host: the killed browser is then reaped by the system, its crash handlers end by themselves.
  try {
    // A killed process takes a while to be torn down; it is reaped later rather than waited for.
    if (pid_ > 0 && !Exited()) Dying().push_back(pid_);
    if (profile_.empty()) return;
    for (pid_t handler : CrashHandlersOf(profile_)) ::kill(handler, SIGKILL);
    if (kept_profile()) return;  // the user's, kept
    std::error_code ignored;
    fs::remove_all(profile_, ignored);
  } catch (const std::exception&) {
  }
}

void RemoveAbandonedProfiles() {
  EachEntry(TemporaryFolder(), [](const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kProfilePrefix, 0) != 0) return;
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(kProfilePrefix)));
    struct stat info;
    if (owner <= 0 || ::lstat(entry.path().c_str(), &info) != 0) return;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || ProcessExists(owner)) return;
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  });
}

}  // namespace engines::chromium
