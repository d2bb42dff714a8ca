// URLDownloadToFileA (url_download.cpp), against the loopback site.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/system/win32.h"
#include "tests/site/test_site.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the system's temporary one, named by process id, with `site`
// served over HTTP and `out` receiving the downloads. Keeping the two apart lets ExpectOnly list
// `out` and see nothing but what the function under test put there.
class UrlDownload : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("larkspur-download-" + std::to_string(getpid()));
    root_ = dir_ / "site";
    out_ = dir_ / "out";
    fs::create_directories(root_);
    fs::create_directories(out_);
    // The length is given because the payload starts with a NUL byte: a string built from the bare
    // literal would stop there and be empty. It counts NUL, 0x01, the seven letters of "payload"
    // and 0xFF, so 10.
    std::ofstream(root_ / "data.bin", std::ios::binary) << std::string("\x00\x01payload\xFF", 10);
    ASSERT_TRUE(site_.start(root_.string())) << site_.error();
  }
  void TearDown() override {
    // The site stops before its folder is deleted, so it is not left serving files that vanish.
    site_.stop();
    // The environment belongs to the whole process, so a timeout set by one test would otherwise
    // reach the next. Clearing it here also covers a test that ended early on an ASSERT.
    unsetenv("LARKSPUR_LOAD_TIMEOUT");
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
    // Sets are compared because a directory iterator promises no order.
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
  // The mask leaves the nine permission bits, which must be 0644: the finished file is readable by
  // others and not private to its owner.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  // Over an existing file, through a redirect, and from a file URL (whose query is dropped).
  std::ofstream(out_ / "old.bin") << "old";
  std::string redirect = site_.url("/redirect?to=/data.bin");
  ASSERT_EQ(URLDownloadToFileA(nullptr, redirect.c_str(), (out_ / "old.bin").c_str(), 0, nullptr),
            S_OK);
  EXPECT_EQ(Read(out_ / "old.bin"), payload);
  // Both the query `?v=1` and the fragment `#x` must go before the path is opened, as no file of
  // that longer name exists.
  std::string file_url = "file://" + (root_ / "data.bin").string() + "?v=1#x";
  ASSERT_EQ(URLDownloadToFileA(nullptr, file_url.c_str(), (out_ / "copy.bin").c_str(), 0, nullptr),
            S_OK);
  EXPECT_EQ(Read(out_ / "copy.bin"), payload);
  ExpectOnly({"saved.bin", "old.bin", "copy.bin"});
}

TEST_F(UrlDownload, AFailureKeepsTheOldFileAndLeavesNoTemporary) {
  // Set before the first download, for the /stall row, which expects the timeout status.
  setenv("LARKSPUR_LOAD_TIMEOUT", "1", 1);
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
  // Every row aims at the same target, so "precious" has to survive the failures one after
  // another, whether they come before the first byte or, as with /truncated, in the middle of the
  // body.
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
  // The strings are named locals because the table keeps only their c_str() pointers, which must
  // stay valid through the loop.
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
      {url.c_str(), folder.c_str(), INET_E_DOWNLOAD_FAILURE},
      {url.c_str(), missing_folder.c_str(), INET_E_DOWNLOAD_FAILURE},
  };
  // The message replaces a null pointer by "(null)", since streaming a null char pointer is not
  // allowed.
  for (const auto& c : cases) {
    EXPECT_EQ(URLDownloadToFileA(nullptr, c.url, c.path, 0, nullptr), c.status)
        << (c.url ? c.url : "(null)") << " -> " << (c.path ? c.path : "(null)");
  }
  // An empty list means the folder itself must be empty: the last two rows have a good URL but a
  // target that cannot be written, and they leave nothing behind either.
  ExpectOnly({});
}

}  // namespace
