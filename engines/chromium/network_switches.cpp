/*
 * Turns the network settings into Chromium command-line switches and, separately, builds a
 * certificate database inside the browser's profile. NetworkSwitches reads the settings and passes
 * the proxy address and the no_proxy list through two pure string helpers. PrepareAuthorities
 * splits the CA file into PEM blocks and hands them one at a time to certutil, run as a child
 * process that must finish before the next step. The database must exist before a certificate can
 * be added, and the home folder is reported only after the last one went in.
 */
#include "engines/chromium/network_switches.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/settings.h"

extern char** environ;

namespace engines::chromium {
namespace {

namespace fs = std::filesystem;

// Runs a program to its end, its output discarded: true when it ended with status 0.
bool Run(const std::vector<std::string>& arguments) {
  // The argv entries point into the strings of `arguments`, which stay in place until the spawn
  // has returned; the null pointer marks the end of the list.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as its standard input, a program that asks a question reads end of file instead
  // of waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // A signal can interrupt the wait before the child ends, so EINTR starts it again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The PEM blocks of the certificates in `text`, each whole with its BEGIN and END lines.
std::vector<std::string> Certificates(const std::string& text) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  std::vector<std::string> found;
  // Each search resumes behind the last END line, so text between blocks is skipped. A BEGIN
  // without an END after it stops the search, and the blocks found before it are kept.
  for (size_t at = text.find(kBegin); at != std::string::npos; at = text.find(kBegin, at)) {
    const size_t end = text.find(kEnd, at);
    if (end == std::string::npos) break;
    found.push_back(text.substr(at, end + kEnd.size() - at) + "\n");
    at = end + kEnd.size();
  }
  return found;
}

}  // namespace

std::string ProxyWithoutCredentials(const std::string& proxy) {
  const size_t scheme_end = proxy.find("://");
  const size_t authority = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  const size_t at = proxy.rfind('@');
  if (at == std::string::npos || at < authority) return proxy;
  return proxy.substr(0, authority) + proxy.substr(at + 1);
}

std::string BypassList(const std::string& no_proxy) {
  std::string list;
  size_t start = 0;
  // With `<=` an empty list still makes one pass, whose empty host is skipped; the last entry sets
  // `start` to size + 1 and ends the loop. "a.test, .b.test" becomes
  // "a.test;*.a.test;b.test;*.b.test".
  while (start <= no_proxy.size()) {
    size_t end = no_proxy.find(',', start);
    if (end == std::string::npos) end = no_proxy.size();
    std::string host = no_proxy.substr(start, end - start);
    start = end + 1;
    // For a host of spaces alone the first erase empties it, and the second then gets npos + 1,
    // which is 0, so it is harmless.
    host.erase(0, host.find_first_not_of(' '));
    host.erase(host.find_last_not_of(' ') + 1);
    if (host.empty()) continue;
    if (!list.empty()) list += ';';
    if (host == "*") {
      list += "*";
    } else {
      if (host[0] == '.') host.erase(0, 1);
      list += host + ";*." + host;
    }
  }
  return list;
}

std::vector<std::string> NetworkSwitches() {
  std::vector<std::string> switches;
  const std::string user_agent = settings::UserAgent();
  if (!user_agent.empty()) switches.push_back("--user-agent=" + user_agent);
  const std::string proxy = settings::Proxy();
  if (!proxy.empty()) {
    switches.push_back("--proxy-server=" + ProxyWithoutCredentials(proxy));
    // The lower-case name wins; the upper-case one is read only when that is empty.
    std::string no_proxy = settings::Text("no_proxy", "");
    if (no_proxy.empty()) no_proxy = settings::Text("NO_PROXY", "");
    const std::string bypass = BypassList(no_proxy);
    // Chromium never sends loopback to a proxy by itself.
    if (!bypass.empty()) switches.push_back("--proxy-bypass-list=" + bypass);
  }
  if (settings::Insecure()) switches.push_back("--ignore-certificate-errors");
  return switches;
}

bool PrepareAuthorities(const std::string& profile, std::string* home, std::string* error) {
  // Cleared first, so that each failure, and the case of no file, leaves the caller with an empty
  // home.
  home->clear();
  const std::string file = settings::CaFile();
  if (file.empty()) return true;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::string> certificates = Certificates(text);
  if (certificates.empty()) {
    *error = "LARKSPUR_CA_FILE holds no PEM certificate: " + file;
    return false;
  }
  // Made again on each start: the database holds the file's authorities and nothing else.
  const fs::path folder = fs::path(profile) / "home";
  const fs::path database = folder / ".pki" / "nssdb";
  std::error_code ignored;
  fs::remove_all(database, ignored);
  fs::create_directories(database, ignored);
  // Only the owner may enter or read the folders that decide which authorities this browser
  // trusts.
  for (const fs::path& made : {folder, folder / ".pki", database}) ::chmod(made.c_str(), 0700);
  const std::string where = "sql:" + database.string();
  if (!Run({"certutil", "-N", "--empty-password", "-d", where})) {
    *error =
        "the certificate database for LARKSPUR_CA_FILE could not be made (certutil, of "
        "libnss3-tools, is needed)";
    return false;
  }
  // certutil reads a certificate from a file, so each block is written to one, which is removed
  // whether or not the import worked. The index keeps the nicknames apart, and "C,," trusts the
  // certificate as an issuer for TLS servers only. The first refusal ends the whole preparation.
  for (size_t i = 0; i < certificates.size(); ++i) {
    const fs::path pem = database / ("authority-" + std::to_string(i) + ".pem");
    std::ofstream(pem, std::ios::binary) << certificates[i];
    const bool added = Run({"certutil", "-A", "-d", where, "-n", "larkspur-" + std::to_string(i),
                            "-t", "C,,", "-i", pem.string()});
    fs::remove(pem, ignored);
    if (!added) {
      *error = "certificate " + std::to_string(i + 1) + " of LARKSPUR_CA_FILE could not be trusted";
      return false;
    }
  }
  *home = folder.string();
  return true;
}

}  // namespace engines::chromium
