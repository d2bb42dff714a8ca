/*
 * Exercises the fetcher from outside, through Fetch and the cookie calls, and checks status,
 * address, type and body. One fixture writes small files to a temporary folder and loads them by
 * file: address; the other starts a local HTTP server over such a folder and also inspects the
 * requests that server recorded. Limits are tested both as read from the environment and as set by
 * hand. Most tests run a table of cases through one fetcher, so a case may reuse the connection
 * and cookies of those before it.
 */
#include "platform/net/fetcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>

#include "testing/site/test_site.h"
#include "testing/support/test_support.h"

namespace net {
namespace {

namespace fs = std::filesystem;

// Leaves the initiator empty, so the load counts as asked for by the user and may open file:
// addresses.
FetchRequest Get(std::string url) {
  FetchRequest request;
  request.url = std::move(url);
  return request;
}

// Seconds too many for milliseconds stand at the largest time, never wrap to a short or negative
// one; the wait limit still bounds a load.
TEST(FetchLimitsTest, HugeSettingsSaturate) {
  // This is the largest signed 64-bit number, so turning it from seconds into milliseconds would
  // overflow if it were simply multiplied by 1000.
  test_support::ScopedEnvironmentVariable wait("LARKSPUR_WAIT_LIMIT", "9223372036854775807");
  test_support::ScopedEnvironmentVariable load("LARKSPUR_LOAD_TIMEOUT", "9223372036854775807");
  // Twenty digits, too large even to be read as a signed 64-bit number.
  test_support::ScopedEnvironmentVariable connect("LARKSPUR_CONNECT_TIMEOUT",
                                                  "99999999999999999999");
  FetchLimits limits = FetchLimits::FromSettings();
  // The wait limit saturates to the same value. It is therefore not below the load time, and the
  // total is left alone.
  EXPECT_EQ(limits.total_timeout_ms, LONG_MAX);
  EXPECT_EQ(limits.connect_timeout_ms, LONG_MAX);
  test_support::ScopedEnvironmentVariable short_wait("LARKSPUR_WAIT_LIMIT", "300");
  limits = FetchLimits::FromSettings();
  // 300 seconds are 300000 ms, which cuts the total. The connect time is then cut to the new
  // total, which is why both are equal.
  EXPECT_EQ(limits.total_timeout_ms, 300000);
  EXPECT_EQ(limits.connect_timeout_ms, 300000);
}

class FetcherLocal : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("larkspur-fetch-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // 0xE9 followed by "<" is not valid UTF-8, so a body converted on the way instead of copied
    // byte for byte would show.
    Write("page.html", "<p>caf\xE9</p>");
    Write("notes.txt", "plain text");
    Write("no extension", "<!DOCTYPE html><p>x");
    // The length is given because the text holds zero bytes: one byte, three letters and two zeros
    // make 6. Without it the string would end after "PNG".
    Write("blob", std::string("\x89PNG\0\0", 6));
  }
  // Removes the symbolic link made by one of the tests without following it to its target.
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before any fetch reads it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // Joins the name without encoding it. A test can therefore append a query through it, but has to
  // write a name with a space as "%20" itself.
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
  // The rows cover a type known by extension, a query and fragment kept in the address, and two
  // names without an extension whose type comes from the bytes. "blob" begins like a PNG but lacks
  // the full signature, so it stays application/octet-stream.
  for (const auto& c : cases) {
    FetchResponse response = fetcher_.Fetch(Get(c.url));
    ASSERT_EQ(response.status, S_OK) << c.url << ": " << response.error;
    EXPECT_EQ(response.final_url, c.final_url);
    EXPECT_EQ(response.mime_type, c.mime) << c.url;
    EXPECT_EQ(response.http_status, 0);
  }
  // The query must not become part of the file name, or this would look for a file called
  // "page.html?x".
  EXPECT_EQ(fetcher_.Fetch(Get(FileUrl("page.html?x"))).body, "<p>caf\xE9</p>");
}

TEST_F(FetcherLocal, AFolderOpensAsAListing) {
  // Asked for without a final slash, so the links below are right only if the listing adds one
  // before each name.
  FetchResponse listing = fetcher_.Fetch(Get("file://" + dir_.string()));
  ASSERT_EQ(listing.status, S_OK) << listing.error;
  EXPECT_EQ(listing.mime_type, "text/html");
  // The link carries the encoded name and the visible text the plain one. The order of entries is
  // not checked.
  for (const std::string& entry :
       {"<a href=\"file://" + dir_.string() + "/no%20extension\">no extension</a>",
        "<a href=\"file://" + dir_.string() + "/page.html\">page.html</a>"}) {
    EXPECT_NE(listing.body.find(entry), std::string::npos) << entry << "\n" << listing.body;
  }
}

TEST_F(FetcherLocal, OnlyRegularFilesAreReadAndOnlyForTheUserOrALocalPage) {
  // Opening a FIFO for reading normally waits for a writer. None exists here, so a fetcher that
  // simply opened it would hang the test.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // /dev/zero has no end, and the link shows that what counts is the target's kind and not that of
  // the directory entry.
  fs::create_symlink("/dev/zero", dir_ / "device");
  for (const char* name : {"fifo", "device"}) {
    FetchResponse response = fetcher_.Fetch(Get(FileUrl(name)));
    EXPECT_EQ(response.status, INET_E_DOWNLOAD_FAILURE) << name;
    EXPECT_NE(response.error.find("not a file that can be read"), std::string::npos) << name;
  }
  // A file asked for by a page that is not local.
  FetchRequest from_page = Get(FileUrl("notes.txt"));
  // The same file is asked for twice, with only the initiator changed, so the two results differ
  // because of the asking page alone.
  from_page.initiator = "http://127.0.0.1/page.html";
  EXPECT_EQ(fetcher_.Fetch(from_page).status, E_ACCESSDENIED);
  from_page.initiator = FileUrl("page.html");
  EXPECT_EQ(fetcher_.Fetch(from_page).status, S_OK);
  // Larger than the limit: refused before anything is read.
  Fetcher small(FetchLimits{.max_bytes = 4});
  // "plain text" is 10 bytes against a limit of 4.
  EXPECT_EQ(small.Fetch(Get(FileUrl("notes.txt"))).status, E_OUTOFMEMORY);
}

TEST_F(FetcherLocal, FailuresHaveTheirStatus) {
  const struct {
    std::string url;
    HRESULT status;
  } cases[] = {
      {FileUrl("missing.html"), INET_E_RESOURCE_NOT_FOUND},
      {"file://elsewhere/share/a.html", INET_E_RESOURCE_NOT_FOUND},
      {"javascript:alert(1)", INET_E_UNKNOWN_PROTOCOL},
      {"mailto:someone@example.org", INET_E_UNKNOWN_PROTOCOL},
      {"about:config", INET_E_UNKNOWN_PROTOCOL},
      {"not a url", INET_E_INVALID_URL},
      {"http://[::1/", INET_E_INVALID_URL},
      {"data:text/plain;base64,A", INET_E_DOWNLOAD_FAILURE},
      {"data:no-comma", INET_E_DOWNLOAD_FAILURE},
      {"http://127.0.0.1:1/", INET_E_CANNOT_CONNECT},
  };
  // Some rows fail in parsing, some by scheme, some while decoding or reading. A single base64
  // character holds 6 bits, too few for one byte, so that data: address is malformed. The last row
  // alone reaches the network and expects nothing to listen on port 1.
  for (const auto& c : cases) {
    FetchResponse response = fetcher_.Fetch(Get(c.url));
    EXPECT_EQ(response.status, c.status) << c.url << ": " << response.error;
    EXPECT_FALSE(response.error.empty()) << c.url;
  }
}

TEST(Fetcher, DataAndBlankAreDecodedHere) {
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
  // Covers percent and base64 decoding, the text/plain and US-ASCII defaults when no type is
  // given, and spaces inside base64. The bytes 0x93 0xFA must come out unconverted, with the
  // charset only reported.
  for (const auto& c : cases) {
    FetchResponse response = fetcher.Fetch(Get(c.url));
    ASSERT_EQ(response.status, S_OK) << c.url << ": " << response.error;
    EXPECT_EQ(response.mime_type, c.mime) << c.url;
    EXPECT_EQ(response.charset, c.charset) << c.url;
    EXPECT_EQ(response.body, c.body) << c.url;
    // The address returns exactly as given, including the "#frag" that is not part of the body.
    EXPECT_EQ(response.final_url, c.url);
  }
  FetchLimits small;
  small.max_bytes = 4;
  // Five decoded bytes against a limit of four, one too many.
  EXPECT_EQ(Fetcher(small).Fetch(Get("data:,12345")).status, E_OUTOFMEMORY);
}

class FetcherSite : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("larkspur-fetch-site-" + std::to_string(getpid()));
    fs::create_directories(root_);
    std::ofstream(root_ / "sjis.html", std::ios::binary) << "<p>\x93\xFA</p>";
    // The redirect test expects the charset named in this file to come back in the Content-Type of
    // sjis.html.
    std::ofstream(root_ / "sjis.html.charset") << "Shift_JIS\n";
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // server that did not start.
    ASSERT_TRUE(site_.start(root_.string())) << site_.error();
  }
  void TearDown() override {
    // The server is stopped before the folder it serves is removed.
    site_.stop();
    fs::remove_all(root_);
  }

  fs::path root_;
  testsite::TestSite site_;
};

TEST_F(FetcherSite, RedirectsEndAtTheFinalAddress) {
  const struct {
    std::string url;
    std::string final_url;
  } cases[] = {
      {site_.url("/redirect?to=/sjis.html"), site_.url("/sjis.html")},
      // Relative Location values resolve against the redirecting address.
      {site_.url("/redirect?to=sjis.html%3Fx%3D1"), site_.url("/sjis.html?x=1")},
      // The fragment of the request survives a redirect without one.
      {site_.url("/redirect?to=/sjis.html#part"), site_.url("/sjis.html#part")},
      {site_.url("/redirect?to=/redirect%3Fto%3D/sjis.html%2523b#a"), site_.url("/sjis.html#b")},
  };
  Fetcher fetcher;
  // In the last row each hop decodes one layer: "%2523b" becomes "%23b" and then "#b". That
  // Location has a fragment of its own, which replaces the "#a" of the request.
  for (const auto& c : cases) {
    FetchResponse response = fetcher.Fetch(Get(c.url));
    ASSERT_EQ(response.status, S_OK) << c.url << ": " << response.error;
    EXPECT_EQ(response.final_url, c.final_url) << c.url;
    EXPECT_EQ(response.http_status, 200);
    EXPECT_EQ(response.mime_type, "text/html");
    EXPECT_EQ(response.charset, "Shift_JIS");
    EXPECT_EQ(response.body, "<p>\x93\xFA</p>");
  }
}

TEST_F(FetcherSite, RedirectLoopAndBadTargetsFail) {
  Fetcher fetcher;
  FetchResponse loop = fetcher.Fetch(Get(site_.url("/redirect-loop")));
  EXPECT_EQ(loop.status, INET_E_REDIRECT_FAILED);
  EXPECT_EQ(site_.requests_for("/redirect-loop").size(), 21u);  // the first and 20 redirects
  // The first request succeeds in each case and the target is what fails: two have a scheme that
  // may not be followed, and the third does not parse because its bracket is not closed.
  for (const char* target : {"javascript:alert(1)", "file:///etc/passwd", "http://[::1"}) {
    std::string url = site_.url("/redirect?to=") + target;
    EXPECT_EQ(fetcher.Fetch(Get(url)).status, INET_E_REDIRECT_FAILED) << target;
  }
}

TEST_F(FetcherSite, PostAndTheMethodAfterRedirects) {
  Fetcher fetcher;
  FetchRequest post = Get(site_.url("/echo?a=1"));
  post.method = "POST";
  post.body = "x=%E6%97%A5&y=2";
  post.content_type = "application/x-www-form-urlencoded";
  post.referrer = "http://127.0.0.1/form.html";
  ASSERT_EQ(fetcher.Fetch(post).status, S_OK);
  std::vector<testsite::RecordedRequest> echoed = site_.requests_for("/echo");
  // The server's record shows what was really sent, which the response alone would not.
  ASSERT_EQ(echoed.size(), 1u);
  EXPECT_EQ(echoed[0].method, "POST");
  EXPECT_EQ(echoed[0].query, "a=1");
  EXPECT_EQ(echoed[0].body, "x=%E6%97%A5&y=2");
  EXPECT_EQ(echoed[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(echoed[0].Header("Referer"), "http://127.0.0.1/form.html");

  // 302 and 303 turn a POST into a GET without a body; 307 keeps both.
  const struct {
    int code;
    const char* method;
    const char* body;
  } cases[] = {{302, "GET", ""}, {303, "GET", ""}, {307, "POST", "x=%E6%97%A5&y=2"}};
  for (const auto& c : cases) {
    // Without this the requests of earlier rows would still be counted, and the size check below
    // would fail.
    site_.clear_requests();
    // Only the address changes between rows. Fetch alters its own copy on a redirect, so the POST
    // method and body are intact again for the next row.
    post.url = site_.url("/redirect?code=" + std::to_string(c.code) + "&to=/echo");
    FetchResponse response = fetcher.Fetch(post);
    ASSERT_EQ(response.status, S_OK) << c.code;
    EXPECT_EQ(response.final_url, site_.url("/echo"));
    echoed = site_.requests_for("/echo");
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0].method, c.method) << c.code;
    EXPECT_EQ(echoed[0].body, c.body) << c.code;
  }
}

TEST_F(FetcherSite, CookiesLastForTheFetchersLife) {
  Fetcher fetcher;
  ASSERT_EQ(fetcher.Fetch(Get(site_.url("/set-cookie?a=1&b=two"))).status, S_OK);
  FetchResponse shown = fetcher.Fetch(Get(site_.url("/show-cookies")));
  ASSERT_EQ(shown.status, S_OK);
  EXPECT_NE(shown.body.find("a=1"), std::string::npos) << shown.body;
  EXPECT_NE(shown.body.find("b=two"), std::string::npos) << shown.body;
  EXPECT_EQ(shown.mime_type, "text/plain");
  // A cookie set on the way through a redirect is sent to its target.
  Fetcher other;
  FetchResponse through = other.Fetch(Get(site_.url("/redirect?to=/set-cookie%3Fc%3D3")));
  ASSERT_EQ(through.status, S_OK);
  // The exact match also shows that this fetcher has nothing of a=1 and b=two, which belong to the
  // first one's jar.
  EXPECT_EQ(other.Fetch(Get(site_.url("/show-cookies"))).body, "c=3");
  // Another fetcher has a jar of its own.
  EXPECT_EQ(Fetcher().Fetch(Get(site_.url("/show-cookies"))).body, "");
}

// A jar filled from another browser's cookies: what it is given is sent where it matches (host
// and path), the jar is read back with what answers set, and a replacement forgets the rest.
TEST_F(FetcherSite, CookieJarReplacedAndReadBack) {
  Fetcher fetcher;
  // The seven fields, separated by tabs, are host, subdomain flag, path, secure flag, expiry, name
  // and value. An expiry of 0 marks a session cookie, and the "#HttpOnly_" prefix an HttpOnly one
  // rather than a comment.
  ASSERT_EQ(fetcher.ReplaceCookies({"127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tok",
                                    "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tkey\t42",
                                    "127.0.0.1\tFALSE\t/elsewhere\tFALSE\t0\tnot\there",
                                    "other.example\tFALSE\t/\tFALSE\t0\tnot\there"}),
            S_OK);
  EXPECT_EQ(fetcher.Fetch(Get(site_.url("/show-cookies"))).body, "session=ok; key=42");
  ASSERT_EQ(fetcher.Fetch(Get(site_.url("/set-cookie?fresh=1"))).status, S_OK);
  std::vector<std::string> jar = fetcher.Cookies();
  // The four given plus "fresh". The two that did not match the request are still in the jar; they
  // were just not sent.
  EXPECT_EQ(jar.size(), 5u);
  // The HttpOnly mark has to survive the round trip, or a browser taking the cookies back would
  // lose it.
  EXPECT_NE(std::find(jar.begin(), jar.end(), "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tkey\t42"),
            jar.end());
  EXPECT_NE(std::find(jar.begin(), jar.end(), "127.0.0.1\tFALSE\t/\tFALSE\t0\tfresh\t1"),
            jar.end());
  // An empty list is a valid replacement and empties the jar.
  ASSERT_EQ(fetcher.ReplaceCookies({}), S_OK);
  EXPECT_TRUE(fetcher.Cookies().empty());
  EXPECT_EQ(fetcher.Fetch(Get(site_.url("/show-cookies"))).body, "");
}

TEST_F(FetcherSite, HttpErrorStatusesStillLoad) {
  Fetcher fetcher;
  for (int code : {404, 500}) {
    FetchResponse response = fetcher.Fetch(Get(site_.url("/status?code=" + std::to_string(code))));
    // The status tells whether an answer arrived whole, not whether the server was content. A
    // caller has to read http_status to notice a 404, whose page loads like any other.
    EXPECT_EQ(response.status, S_OK);
    EXPECT_EQ(response.http_status, code);
    EXPECT_NE(response.body.find(std::to_string(code)), std::string::npos);
  }
  EXPECT_EQ(fetcher.Fetch(Get(site_.url("/missing.html"))).http_status, 404);
}

TEST_F(FetcherSite, LimitsEndBadTransfers) {
  // A short time limit for the servers that never answer; the others answer at once and get a
  // limit no busy machine reaches, so that only the limit under test decides.
  FetchLimits quick;
  // Longer than the total below. Only FromSettings cuts the connect time to the total, so limits
  // set by hand stay as written.
  quick.connect_timeout_ms = 1000;
  quick.total_timeout_ms = 300;
  FetchLimits patient;
  patient.max_bytes = 100000;
  Fetcher stalled(quick);
  Fetcher fetcher(patient);
  const struct {
    Fetcher& fetcher;
    std::string path;
    HRESULT status;
  } cases[] = {
      {stalled, "/stall", INET_E_CONNECTION_TIMEOUT},
      {fetcher, "/truncated", INET_E_DOWNLOAD_FAILURE},
      {fetcher, "/big?bytes=100001", E_OUTOFMEMORY},
      {stalled, "/redirect?to=/stall", INET_E_CONNECTION_TIMEOUT},
  };
  // 100001 bytes is one over the limit. The stall behind a redirect shows that the time budget
  // still holds after the first hop.
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    FetchResponse response = c.fetcher.Fetch(Get(site_.url(c.path)));
    EXPECT_EQ(response.status, c.status) << c.path << ": " << response.error;
    // Bytes that came before the failure, as in the truncated answer, must not reach the caller.
    EXPECT_TRUE(response.body.empty()) << c.path;
    // Far above the 300 ms limit, to allow for a slow machine, yet well below the default of 60000
    // ms, so a limit that was ignored would show.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
  }
  // TLS with a server that does not speak it: the handshake fails.
  FetchResponse tls = fetcher.Fetch(Get("https://127.0.0.1:" + std::to_string(site_.port()) + "/"));
  EXPECT_EQ(tls.status, INET_E_SECURITY_PROBLEM) << tls.error;
  // The boundary from the other side: a body of exactly max_bytes is still accepted.
  FetchResponse exact = fetcher.Fetch(Get(site_.url("/big?bytes=100000")));
  EXPECT_EQ(exact.status, S_OK);
  EXPECT_EQ(exact.body.size(), 100000u);
}

}  // namespace
}  // namespace net
