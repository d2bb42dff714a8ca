/*
 * Runs Fetcher against small files in a temporary folder, data: and about: addresses, and
 * addresses that must fail, so no outside server is needed. Most checks are tables whose rows
 * become a request holding nothing but a URL. Failure is reported in the response itself, as a
 * status with an error text, so the tests look at the status before the type, charset and body.
 * Bodies are compared as raw bytes, since fetching leaves character decoding to others.
 */
#include "platform/embedded/net/fetcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace embedded {
namespace {

namespace fs = std::filesystem;

class FetcherLocal : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("larkspur-fetch-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    Write("page.html", "<p>caf\xE9</p>");
    Write("notes.txt", "plain text");
    // With no extension to go by, the doctype is what must make this text/html.
    Write("no extension", "<!DOCTYPE html><p>x");
    // The explicit length of 6 keeps the two NUL bytes, which a plain literal would lose.
    Write("blob", std::string("\x89PNG\0\0", 6));
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before a fetch can read it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string FileUrl(const std::string& name) { return "file://" + (dir_ / name).string(); }

  fs::path dir_;
  Fetcher fetcher_;
};

TEST_F(FetcherLocal, FilesLoadWithTheirTypeAndKeepTheQuery) {
  const struct {
    std::string url;
    std::string final_url;
    const char* mime;
  } cases[] = {
      {FileUrl("page.html"), FileUrl("page.html"), "text/html"},
      {FileUrl("page.html") + "?a=1&b=2#top", FileUrl("page.html") + "?a=1&b=2#top", "text/html"},
      {FileUrl("notes.txt"), FileUrl("notes.txt"), "text/plain"},
      {"file://" + dir_.string() + "/no%20extension", "file://" + dir_.string() + "/no%20extension",
       "text/html"},
      {FileUrl("blob"), FileUrl("blob"), "application/octet-stream"},
  };
  for (const auto& c : cases) {
    FetchResponse response = fetcher_.Fetch({.url = c.url});
    ASSERT_EQ(response.status, S_OK) << c.url << ": " << response.error;
    EXPECT_EQ(response.final_url, c.final_url);
    EXPECT_EQ(response.mime_type, c.mime) << c.url;
    // No HTTP exchange takes place for a file, so there is no HTTP status.
    EXPECT_EQ(response.http_status, 0);
  }
  // The query is ignored when finding the file, though final_url keeps it. The lone 0xE9 is not
  // valid UTF-8 and must arrive unchanged.
  EXPECT_EQ(fetcher_.Fetch({.url = FileUrl("page.html?x")}).body, "<p>caf\xE9</p>");
}

TEST_F(FetcherLocal, FailuresHaveTheirStatus) {
  // The base64 row fails because one character carries 6 bits, too few for a byte. The last row
  // relies on nothing listening on port 1 of the local machine.
  const struct {
    std::string url;
    HRESULT status;
  } cases[] = {
      {FileUrl("missing.html"), INET_E_RESOURCE_NOT_FOUND},
      {"javascript:alert(1)", INET_E_UNKNOWN_PROTOCOL},
      {"mailto:someone@example.org", INET_E_UNKNOWN_PROTOCOL},
      {"about:config", INET_E_UNKNOWN_PROTOCOL},
      {"not a url", INET_E_INVALID_URL},
      {"http://[::1/", INET_E_INVALID_URL},
      {"data:text/plain;base64,A", INET_E_DOWNLOAD_FAILURE},
      {"data:no-comma", INET_E_DOWNLOAD_FAILURE},
      {"http://127.0.0.1:1/", INET_E_CANNOT_CONNECT},
  };
  for (const auto& c : cases) {
    FetchResponse response = fetcher_.Fetch({.url = c.url});
    EXPECT_EQ(response.status, c.status) << c.url << ": " << response.error;
    EXPECT_FALSE(response.error.empty()) << c.url;
  }
}

TEST(Fetcher, DataAndBlankAreDecodedHere) {
  // The Shift_JIS row must report its charset and leave the two bytes undecoded. Without a media
  // type the default is text/plain in US-ASCII. A fragment stays in final_url but not in the body,
  // and the base64 marker may be in capitals with spaces around and within the data.
  const struct {
    const char* url;
    const char* mime;
    const char* charset;
    std::string body;
  } cases[] = {
      {"data:text/html,<b>hi%20there</b>", "text/html", "", "<b>hi there</b>"},
      {"data:text/html;charset=Shift_JIS,%93%FA", "text/html", "Shift_JIS", "\x93\xFA"},
      {"data:;base64,SGVsbG8=", "text/plain", "US-ASCII", "Hello"},
      {"data:,x#frag", "text/plain", "US-ASCII", "x"},
      {"data:image/png;BASE64 ,iVBO Rw==", "image/png", "", "\x89PNG"},
      {"about:blank", "text/html", "", ""},
  };
  Fetcher fetcher;
  for (const auto& c : cases) {
    FetchResponse response = fetcher.Fetch({.url = c.url});
    ASSERT_EQ(response.status, S_OK) << c.url << ": " << response.error;
    EXPECT_EQ(response.mime_type, c.mime) << c.url;
    EXPECT_EQ(response.charset, c.charset) << c.url;
    EXPECT_EQ(response.body, c.body) << c.url;
    EXPECT_EQ(response.final_url, c.url);
  }
  FetchLimits small;
  // The body is five bytes, one more than allowed, and must be refused rather than cut short.
  small.max_bytes = 4;
  EXPECT_EQ(Fetcher(small).Fetch({.url = "data:,12345"}).status, E_OUTOFMEMORY);
}

}  // namespace
}  // namespace embedded
