// URLDownloadToFileA (url_download.cpp), against the loopback site.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/net/fetcher.h"
#include "platform/system/win32.h"
#include "testing/site/test_site.h"
#include "testing/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class UrlDownload : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("larkspur-download-" + std::to_string(getpid()));
    fs::remove_all(dir_);  // what an earlier process of the same number may have left
    root_ = dir_ / "site";
    out_ = dir_ / "out";
    fs::create_directories(root_);
    fs::create_directories(out_);
    std::ofstream(root_ / "data.bin", std::ios::binary) << std::string("\x00\x01payload\xFF", 10);
    ASSERT_TRUE(site_.start(root_.string())) << site_.error();
  }
  void TearDown() override {
    site_.stop();
    fs::remove_all(dir_);
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The folder holds exactly these names: no temporary file is left behind.
  void ExpectOnly(std::initializer_list<std::string> names) {
    std::set<std::string> expected(names), found;
    for (const auto& entry : fs::directory_iterator(out_)) found.insert(entry.path().filename());
    EXPECT_EQ(found, expected);
  }

  fs::path dir_, root_, out_;
  testsite::TestSite site_;
};

TEST_F(UrlDownload, SavesTheWholeResource) {
  const std::string payload("\x00\x01payload\xFF", 10);
  fs::path target = out_ / "saved.bin";
  ASSERT_EQ(URLDownloadToFileA(nullptr, site_.url("/data.bin").c_str(), target.c_str(), 0, nullptr),
            S_OK);
  EXPECT_EQ(Read(target), payload);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  // Over an existing file, through a redirect, and from a file URL (whose query is dropped).
  std::ofstream(out_ / "old.bin") << "old";
  std::string redirect = site_.url("/redirect?to=/data.bin");
  ASSERT_EQ(URLDownloadToFileA(nullptr, redirect.c_str(), (out_ / "old.bin").c_str(), 0, nullptr),
            S_OK);
  EXPECT_EQ(Read(out_ / "old.bin"), payload);
  std::string file_url = "file://" + (root_ / "data.bin").string() + "?v=1#x";
  ASSERT_EQ(URLDownloadToFileA(nullptr, file_url.c_str(), (out_ / "copy.bin").c_str(), 0, nullptr),
            S_OK);
  EXPECT_EQ(Read(out_ / "copy.bin"), payload);
  ExpectOnly({"saved.bin", "old.bin", "copy.bin"});

  // A download is a request as a page load is: the same user agent.
  net::FetchRequest page_load;
  page_load.url = site_.url("/data.bin");
  net::Fetcher().Fetch(page_load);
  const auto requests = site_.requests_for("/data.bin");
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) EXPECT_EQ(request.Header("User-Agent"), net::kUserAgent);
}

TEST_F(UrlDownload, AFailureKeepsTheOldFileAndLeavesNoTemporary) {
  test_support::ScopedEnvironmentVariable load_timeout("LARKSPUR_LOAD_TIMEOUT", "1");
  const struct {
    std::string url;
    HRESULT status;
  } cases[] = {
      {site_.url("/status?code=404"), INET_E_RESOURCE_NOT_FOUND},
      {site_.url("/status?code=500"), INET_E_DOWNLOAD_FAILURE},
      {site_.url("/truncated"), INET_E_DOWNLOAD_FAILURE},
      {site_.url("/stall"), INET_E_CONNECTION_TIMEOUT},
      {site_.url("/redirect-loop"), INET_E_REDIRECT_FAILED},
      {"file://" + (root_ / "missing.bin").string(), INET_E_RESOURCE_NOT_FOUND},
      {"http://127.0.0.1:1/x", INET_E_CANNOT_CONNECT},
  };
  fs::path target = out_ / "keep.txt";
  std::ofstream(target) << "precious";
  for (const auto& c : cases) {
    EXPECT_EQ(URLDownloadToFileA(nullptr, c.url.c_str(), target.c_str(), 0, nullptr), c.status)
        << c.url;
    EXPECT_EQ(Read(target), "precious") << c.url;
    ExpectOnly({"keep.txt"});
  }
  // A failed download to a new name creates nothing.
  EXPECT_NE(URLDownloadToFileA(nullptr, site_.url("/status?code=404").c_str(),
                               (out_ / "new.txt").c_str(), 0, nullptr),
            S_OK);
  ExpectOnly({"keep.txt"});
}

TEST_F(UrlDownload, RefusesBadArguments) {
  const std::string target = (out_ / "x").string();
  const std::string url = site_.url("/data.bin");
  const std::string folder = out_.string();
  const std::string missing_folder = (out_ / "no/such/dir/x").string();
  const struct {
    const char* url;
    const char* path;
    HRESULT status;
  } cases[] = {
      {"", target.c_str(), E_INVALIDARG},
      {nullptr, target.c_str(), E_INVALIDARG},
      {url.c_str(), "", E_INVALIDARG},
      {url.c_str(), nullptr, E_INVALIDARG},
      {"no scheme here", target.c_str(), INET_E_INVALID_URL},
      {"mailto:a@b.c", target.c_str(), INET_E_UNKNOWN_PROTOCOL},
      {"javascript:1", target.c_str(), INET_E_UNKNOWN_PROTOCOL},
      {"data:,abc", target.c_str(), INET_E_UNKNOWN_PROTOCOL},
      {url.c_str(), folder.c_str(), E_ACCESSDENIED},
      {url.c_str(), missing_folder.c_str(), INET_E_DOWNLOAD_FAILURE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(URLDownloadToFileA(nullptr, c.url, c.path, 0, nullptr), c.status)
        << (c.url ? c.url : "(null)") << " -> " << (c.path ? c.path : "(null)");
  }
  ExpectOnly({});
}

TEST_F(UrlDownload, OnlyRegularFilesAreReadAndReplaced) {
  const std::string url = site_.url("/data.bin");
  ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(root_ / "folder");
  ASSERT_EQ(mkfifo((out_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", out_ / "device");
  fs::create_symlink(out_ / "nothing", out_ / "dangling");
  const struct {
    std::string url;
    std::string target;
    HRESULT status;
  } cases[] = {
      // Sources: a FIFO would keep the download waiting for ever; a folder has no bytes.
      {"file://" + (root_ / "fifo").string(), "new.bin", INET_E_DOWNLOAD_FAILURE},
      {"file://" + (root_ / "folder").string(), "new.bin", INET_E_DOWNLOAD_FAILURE},
      // Targets: none is replaced by a regular file.
      {url, "fifo", E_ACCESSDENIED},
      {url, "device", E_ACCESSDENIED},
      {url, "dangling", E_ACCESSDENIED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(URLDownloadToFileA(nullptr, c.url.c_str(), (out_ / c.target).c_str(), 0, nullptr),
              c.status)
        << c.url << " -> " << c.target;
  }
  EXPECT_TRUE(fs::is_fifo(out_ / "fifo"));
  EXPECT_EQ(fs::read_symlink(out_ / "device"), "/dev/null");
  ExpectOnly({"fifo", "device", "dangling"});

  // A symbolic link to a regular file is followed: the file gets the data, the link stays.
  std::ofstream(root_ / "old.bin") << "old";
  fs::create_symlink(root_ / "old.bin", out_ / "link");
  ASSERT_EQ(URLDownloadToFileA(nullptr, url.c_str(), (out_ / "link").c_str(), 0, nullptr), S_OK);
  EXPECT_TRUE(fs::is_symlink(out_ / "link"));
  EXPECT_EQ(Read(root_ / "old.bin"), std::string("\x00\x01payload\xFF", 10));
}

TEST_F(UrlDownload, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
  const std::string url = site_.url("/data.bin");
  const struct {
    mode_t umask;
    std::optional<fs::perms> existing;
    fs::perms expected;
  } cases[] = {
      {022, std::nullopt, fs::perms(0644)},    {077, std::nullopt, fs::perms(0600)},
      {077, fs::perms(0600), fs::perms(0600)}, {022, fs::perms(0640), fs::perms(0640)},
      {077, fs::perms(0755), fs::perms(0755)},
  };
  for (const auto& c : cases) {
    const fs::path target = out_ / "file";
    fs::remove(target);
    if (c.existing) {
      std::ofstream(target) << "old";
      fs::permissions(target, *c.existing);
    }
    const mode_t old_umask = umask(c.umask);
    const HRESULT status = URLDownloadToFileA(nullptr, url.c_str(), target.c_str(), 0, nullptr);
    umask(old_umask);
    ASSERT_EQ(status, S_OK);
    EXPECT_EQ(fs::status(target).permissions(), c.expected)
        << "umask " << std::oct << c.umask << ", existing "
        << (c.existing ? static_cast<int>(*c.existing) : -1);
  }
}

TEST_F(UrlDownload, ANameOfTwoHundredFiftyBytesIsSaved) {
  const std::string name(250, 'n');
  ASSERT_EQ(URLDownloadToFileA(nullptr, site_.url("/data.bin").c_str(), (out_ / name).c_str(), 0,
                               nullptr),
            S_OK);
  ExpectOnly({name});
}

// What a download whose process was killed in the old way, or in the moment its file gets a
// name, leaves behind: hidden files no live writer holds. The next download into the folder
// clears them, and keeps one a live download is still writing.
TEST_F(UrlDownload, TheNextDownloadClearsWhatAKilledOneLeft) {
  std::ofstream(out_ / ".lksp0ld0ne") << "abandoned";
  std::ofstream(out_ / ".lksplive00") << "being written";
  const int live = open((out_ / ".lksplive00").c_str(), O_RDONLY);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  ASSERT_EQ(
      URLDownloadToFileA(nullptr, site_.url("/data.bin").c_str(), (out_ / "x").c_str(), 0, nullptr),
      S_OK);
  ExpectOnly({"x", ".lksplive00"});
  close(live);
}

// A download killed while the data comes in leaves nothing behind. The server here is a bare
// socket, so that the killed child is a copy of a process without threads.
TEST(UrlDownloadKilled, LeavesNothingBehind) {
  const fs::path out = fs::temp_directory_path() / ("larkspur-killed-" + std::to_string(getpid()));
  fs::create_directories(out);
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/big";
  const std::string target = (out / "big.bin").string();

  const pid_t child = fork();
  if (child == 0) _exit(URLDownloadToFileA(nullptr, url.c_str(), target.c_str(), 0, nullptr));
  // The child has made its file and sent its request: half of the body goes, then the kill.
  const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(connection, 0);
  char request[4096];
  ASSERT_GT(read(connection, request, sizeof request), 0);
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
      "Content-Length: 2000000\r\n\r\n" +
      std::string(1000000, 'x');
  ASSERT_EQ(write(connection, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(connection);
  close(listener);
  EXPECT_TRUE(fs::is_empty(out));
  fs::remove_all(out);
}

}  // namespace