#include "engines/chromium/download_cookies.h"

#include <gtest/gtest.h>

namespace engines::chromium {
namespace {

// The browser's cookies as the lines of a cookie file libcurl reads: host-only or for a domain
// and its subdomains, kept or for the session, HttpOnly and Secure carried; those a file cannot
// hold are left out.
TEST(DownloadCookies, BrowserCookiesAsCookieFileLines) {
  struct Case {
    const char* cookie;
    const char* line;
  };
  const Case cases[] = {
      {R"({"name":"session","value":"ok","domain":"127.0.0.1","path":"/","expires":-1,
           "session":true,"httpOnly":false,"secure":false})",
       "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tok"},
      {R"({"name":"k","value":"a=b","domain":".example.test","path":"/app",
           "expires":1832703572.07,"session":false,"httpOnly":true,"secure":true})",
       "#HttpOnly_.example.test\tTRUE\t/app\tTRUE\t1832703572\tk\ta=b"},
      {R"({"name":"","value":"bare","domain":"localhost","path":"/","session":true})",
       "localhost\tFALSE\t/\tFALSE\t0\t\tbare"},
      // One top-level site's own cookie, and fields no line can hold.
      {R"({"name":"p","value":"1","domain":"localhost","path":"/","session":true,
           "partitionKey":{"topLevelSite":"http://localhost","hasCrossSiteAncestor":false}})",
       ""},
      {R"({"name":"t","value":"a\tb","domain":"localhost","path":"/","session":true})", ""},
      {R"({"name":"n","value":"v","domain":"","path":"/","session":true})", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieFileLine(Json::parse(c.cookie)), c.line) << c.cookie;
}

// What a download's answer changed goes back as the protocol's cookie parameters: a host-only
// cookie by its address (a domain would make it a domain cookie), a removed one as expired.
TEST(DownloadCookies, CookieFileLinesAsProtocolParameters) {
  struct Case {
    const char* line;
    bool removed;
    const char* param;
  };
  const Case cases[] = {
      {"127.0.0.1\tFALSE\t/\tFALSE\t0\ttoken\t7", false,
       R"({"name":"token","value":"7","path":"/","secure":false,"httpOnly":false,
           "url":"http://127.0.0.1/"})"},
      {"#HttpOnly_.example.test\tTRUE\t/app\tTRUE\t1832703572\tk\tv", false,
       R"({"name":"k","value":"v","path":"/app","secure":true,"httpOnly":true,
           "domain":".example.test","expires":1832703572})"},
      {"localhost\tFALSE\t/\tTRUE\t1832703572\tgone\t", true,
       R"({"name":"gone","value":"","path":"/","secure":true,"httpOnly":false,
           "url":"https://localhost/","expires":1})"},
      {"localhost\tFALSE\t/\tFALSE\tsoon\tn\tv", false, "null"},
      {"not a cookie line", false, "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CookieParamOfLine(c.line, c.removed), Json::parse(c.param)) << c.line;
}

}  // namespace
}  // namespace engines::chromium
