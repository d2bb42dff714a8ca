// The loopback test site (testing/site), driven through the fetcher. Its tests sit here because
// this folder's test program is the one that links the site.
#include "testing/site/test_site.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/net/fetcher.h"

namespace net {
namespace {

namespace fs = std::filesystem;

FetchRequest Request(std::string url, std::string method = "GET", std::string body = "") {
  FetchRequest request;
  request.url = std::move(url);
  request.method = std::move(method);
  request.body = std::move(body);
  return request;
}

// Sends the bytes on a fresh connection and reads the answer until the site closes it.
std::string RawExchange(uint16_t port, const std::string& bytes) {
  // A failed connect or send gives an empty answer, which the caller's comparison then rejects.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  std::string answer;
  // MSG_NOSIGNAL turns a connection the site has already closed into a failed send; SIGPIPE would
  // end the whole test program.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    char chunk[4096];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, n);
  }
  close(fd);
  return answer;
}

// Gives each test its own folder, site and fetcher. The site is not started here, because the
// tests start it with different options or run the separate program instead.
class TestSiteTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs running at the same time out of each other's root.
    root_ = fs::temp_directory_path() / ("larkspur-site-" + std::to_string(getpid()));
    fs::create_directories(root_ / "dir");
    std::ofstream(root_ / "page.html") << "<p>page</p>";
    std::ofstream(root_ / "dir" / "index.html") << "<p>index</p>";
    std::ofstream(root_ / "notes.txt") << "notes";
    // Names the charset expected for notes.txt, beside which it lies.
    std::ofstream(root_ / "notes.txt.charset") << "koi8-r\n";
    std::ofstream(root_ / "file with space.png") << "PNG";
    // Lies next to the root, not in it, so a single step up from the root would reach it. Its text
    // is what the traversal checks look for.
    std::ofstream(fs::temp_directory_path() / "larkspur-outside.html") << "secret";
  }
  void TearDown() override {
    // Also runs after a test that stopped the site itself or never started it, so stop() has to
    // accept both.
    site_.stop();
    fs::remove_all(root_);
    fs::remove(fs::temp_directory_path() / "larkspur-outside.html");
  }

  fs::path root_;
  testsite::TestSite site_;
  Fetcher fetcher_;
};

TEST_F(TestSiteTest, ServesFilesWithTheirTypes) {
  ASSERT_TRUE(site_.start(root_.string())) << site_.error();
  EXPECT_NE(site_.port(), 0);
  // An empty charset means that none is reported. A null body skips the comparison, as for the 404
  // page, whose text is not fixed here. The query cases show that a request can override the
  // charset and the type a file would otherwise get.
  const struct {
    const char* path;
    long status;
    const char* mime;
    const char* charset;
    const char* body;
  } cases[] = {
      {"/page.html", 200, "text/html", "", "<p>page</p>"},
      {"/page.html?charset=Shift_JIS", 200, "text/html", "Shift_JIS", "<p>page</p>"},
      {"/page.html?type=text/plain", 200, "text/plain", "", "<p>page</p>"},
      {"/notes.txt", 200, "text/plain", "koi8-r", "notes"},
      {"/dir/", 200, "text/html", "", "<p>index</p>"},
      {"/file%20with%20space.png", 200, "image/png", "", "PNG"},
      {"/missing.html", 404, "text/html", "utf-8", nullptr},
  };
  for (const auto& c : cases) {
    FetchResponse response = fetcher_.Fetch(Request(site_.url(c.path)));
    // This is the status of the transfer, not of the answer: the 404 case has to give S_OK here
    // too, with the error only in http_status.
    ASSERT_EQ(response.status, S_OK) << c.path;
    EXPECT_EQ(response.http_status, c.status) << c.path;
    EXPECT_EQ(response.mime_type, c.mime) << c.path;
    EXPECT_EQ(response.charset, c.charset) << c.path;
    if (c.body) {
      EXPECT_EQ(response.body, c.body) << c.path;
    }
  }
  // No way out of the root (sent raw: a URL parser would remove the dot segments first).
  for (const char* target :
       {"/../larkspur-outside.html", "/dir/%2e%2e/%2E%2E/larkspur-outside.html",
        "/dir/..%2f..%2flarkspur-outside.html"}) {
    // "Connection: close" is needed because RawExchange reads until the site closes; on a
    // connection kept open it would go on waiting. The second target climbs twice from /dir/ with
    // encoded dots. The third encodes the slashes as well, so splitting the path before decoding
    // would show no ".." segment.
    std::string answer = RawExchange(site_.port(), std::string("GET ") + target +
                                                       " HTTP/1.1\r\nHost: x\r\n"
                                                       "Connection: close\r\n\r\n");
    EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 404"), 0) << target << ": " << answer;
    EXPECT_EQ(answer.find("secret"), std::string::npos) << target;
  }
}

TEST_F(TestSiteTest, RecordsRawRequestsAndLogsThem) {
  testsite::SiteOptions options;
  options.root = root_.string();
  options.log_file = (root_ / "requests.log").string();
  ASSERT_TRUE(site_.start(options)) << site_.error();
  // The body mixes escaped bytes with `&`, `<` and `>`, to show that the record keeps it as sent
  // while the echo page escapes it for HTML.
  FetchRequest post = Request(site_.url("/echo?q=a%20b"), "POST", "name=%93%FA&x=<y>");
  post.content_type = "application/x-www-form-urlencoded";
  FetchResponse echo = fetcher_.Fetch(post);
  ASSERT_EQ(echo.status, S_OK);
  EXPECT_NE(echo.body.find("<pre id=\"method\">POST</pre>"), std::string::npos) << echo.body;
  EXPECT_NE(echo.body.find("<pre id=\"query\">q=a%20b</pre>"), std::string::npos);
  EXPECT_NE(echo.body.find("<pre id=\"body\">name=%93%FA&amp;x=&lt;y&gt;</pre>"),
            std::string::npos);

  std::vector<testsite::RecordedRequest> requests = site_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const testsite::RecordedRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/echo?q=a%20b");
  EXPECT_EQ(request.path, "/echo");
  EXPECT_EQ(request.query, "q=a%20b");
  EXPECT_EQ(request.version, "HTTP/1.1");
  // Header names are looked up in either case. The 17 is the body: "name=%93%FA" is 11 bytes, "&"
  // one and "x=<y>" five.
  EXPECT_EQ(request.Header("content-length"), "17");
  EXPECT_EQ(request.Header("HOST"), "127.0.0.1:" + std::to_string(site_.port()));
  EXPECT_EQ(request.body, "name=%93%FA&x=<y>");
  // The 30 bytes are the request line (27), its line end (2) and the first letter of the next
  // header, so nothing may come between them.
  EXPECT_EQ(request.raw.compare(0, 30, "POST /echo?q=a%20b HTTP/1.1\r\nH"), 0) << request.raw;
  // 21 is the 17 bytes of the body plus the 4 of the blank line before it: the raw record has to
  // end with the body.
  EXPECT_EQ(request.raw.substr(request.raw.size() - 21), "\r\n\r\nname=%93%FA&x=<y>");

  site_.stop();
  std::ifstream log(options.log_file, std::ios::binary);
  std::stringstream logged;
  logged << log.rdbuf();
  EXPECT_NE(logged.str().find(request.raw), std::string::npos);
  site_.clear_requests();
  EXPECT_TRUE(site_.requests().empty());
}

TEST_F(TestSiteTest, LoginFlowSetsASessionCookie) {
  testsite::SiteOptions options;
  options.login_password = "opensesame";
  ASSERT_TRUE(site_.start(options)) << site_.error();
  FetchResponse form = fetcher_.Fetch(Request(site_.url("/login")));
  EXPECT_NE(form.body.find("<form id=\"login\" method=\"post\" action=\"/login\">"),
            std::string::npos);
  const struct {
    const char* body;
    long status;
    const char* marker;
  } cases[] = {
      {"user=demo&password=wrong", 403, "Wrong user or password"},
      {"user=other&password=opensesame", 403, "Wrong user or password"},
      {"user=demo&password=opensesame&go=Log+in", 200, "Welcome, demo"},
  };
  // The cases run in order through the same fetcher, with the successful login last, so its cookie
  // is there for the request after the loop. A wrong password and an unknown user have to give the
  // same message.
  for (const auto& c : cases) {
    FetchResponse response = fetcher_.Fetch(Request(site_.url("/login"), "POST", c.body));
    EXPECT_EQ(response.http_status, c.status) << c.body;
    EXPECT_NE(response.body.find(c.marker), std::string::npos) << c.body;
  }
  // The exact comparison also shows that the refused logins left no further cookie to be sent.
  EXPECT_EQ(fetcher_.Fetch(Request(site_.url("/show-cookies"))).body, "session=ok");
}

TEST_F(TestSiteTest, StopEndsStalledConnectionsAndCanRunTwice) {
  ASSERT_TRUE(site_.start(root_.string()));
  EXPECT_FALSE(site_.start(root_.string()));  // already running
  FetchLimits limits;
  limits.total_timeout_ms = 200;
  // A fetcher of its own takes the 200 ms limit, so fetcher_ keeps its default limits for the page
  // load below.
  EXPECT_EQ(Fetcher(limits).Fetch(Request(site_.url("/stall"))).status, INET_E_CONNECTION_TIMEOUT);
  site_.stop();  // must not hang on the stalled connection
  site_.stop();
  // A stopped site has to be able to start again. The address is then asked for anew, so the test
  // does not depend on getting the same port.
  ASSERT_TRUE(site_.start(root_.string())) << site_.error();
  EXPECT_EQ(fetcher_.Fetch(Request(site_.url("/page.html"))).body, "<p>page</p>");
}

// The larkspur-test-site program, as the end-to-end scripts start it.
TEST_F(TestSiteTest, ProgramServesUntilTerminated) {
  const fs::path program = fs::path(LARKSPUR_BINARY_DIR) / "bin" / "larkspur-test-site";
  if (!fs::exists(program)) GTEST_SKIP() << "not built: " << program;
  const fs::path port_file = root_ / "port";
  const fs::path log_file = root_ / "program.log";
  const fs::path output = root_ / "stdout";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    // The argument list is variadic, so the closing null needs the cast to be passed as a pointer.
    execl(program.c_str(), program.c_str(), "--root", root_.c_str(), "--port-file",
          port_file.c_str(), "--log", log_file.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. Without it the child would go on as a second copy of the test
    // and its TearDown would delete the parent's folder.
    _exit(127);
  }
  // The port file appears once the site listens.
  for (int i = 0; i < 200 && !fs::exists(port_file); ++i) usleep(10000);
  // The wait ends after about two seconds (200 times 10 ms). If the file is missing or empty by
  // then, port stays 0 and the assertion below stops the test.
  std::ifstream port_in(port_file);
  int port = 0;
  port_in >> port;
  ASSERT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(fetcher_.Fetch(Request(base + "/page.html")).body, "<p>page</p>");

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  // Waiting for the exit first means the output and the log are complete when they are read. Exit
  // code 0 shows that the program handled SIGTERM and was not killed by it.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream out(output);
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line, "listening on " + base + "/");
  std::ifstream log(log_file);
  std::stringstream logged;
  logged << log.rdbuf();
  // Searching backwards from position 0 can match only at the start, so the page request has to be
  // the first thing logged.
  EXPECT_EQ(logged.str().rfind("GET /page.html HTTP/1.1\r\n", 0), 0u) << logged.str();
}

}  // namespace
}  // namespace net
