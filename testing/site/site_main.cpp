// larkspur-test-site --root DIR [--port N] [--port-file FILE] [--log FILE] [--password TEXT]
// Serves the loopback test site until SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/site/test_site.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: larkspur-test-site --root DIR [--port N] [--port-file FILE] [--log FILE]"
               " [--password TEXT]\n");
  return 2;
}

// The port file appears whole: written beside, then renamed.
bool WritePortFile(const std::string& path, uint16_t port) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << "\n";
    // The flush makes a failed write show up here, before the rename can put an incomplete file
    // under the real name. The inner block then closes the stream before the file is moved.
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  testsite::SiteOptions options;
  std::string port_file;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Each option takes a value, so a name that comes last with nothing after it is a usage error.
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--root") {
      options.root = value;
    } else if (arg == "--port") {
      char* end = nullptr;
      long port = std::strtol(value.c_str(), &end, 10);
      // strtol stops at the first character that is not part of the number: "80x" leaves end at
      // 'x' and is refused. A number too large for a long comes back as LONG_MAX and fails the
      // range check.
      if (*end || port < 0 || port > 65535) return Usage();
      options.port = static_cast<uint16_t>(port);
    } else if (arg == "--port-file") {
      port_file = value;
    } else if (arg == "--log") {
      options.log_file = value;
    } else if (arg == "--password") {
      options.login_password = value;
    } else {
      return Usage();
    }
  }
  if (options.root.empty()) return Usage();
  if (!std::filesystem::is_directory(options.root)) {
    std::fprintf(stderr, "larkspur-test-site: not a folder: %s\n", options.root.c_str());
    return 1;
  }

  // Block the stop signals before any thread starts, then wait for one of them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  testsite::TestSite site;
  if (!site.start(options)) {
    std::fprintf(stderr, "larkspur-test-site: %s\n", site.error().c_str());
    return 1;
  }
  // Written only once the site listens, so a script that waits for the file can connect at once.
  // With --port 0 the number is known only after start().
  if (!port_file.empty() && !WritePortFile(port_file, site.port())) {
    std::fprintf(stderr, "larkspur-test-site: cannot write %s\n", port_file.c_str());
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%u/\n", static_cast<unsigned>(site.port()));
  // Output to a pipe is buffered in full, so without the flush the line would stay unseen while
  // the program waits below.
  std::fflush(stdout);

  int received = 0;
  // The site's threads inherit the blocked mask, so a stop signal stays pending until it is taken
  // here instead of ending the process before stop() runs.
  sigwait(&signals, &received);
  site.stop();
  return 0;
}
