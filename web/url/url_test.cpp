/*
 * Checks URL parsing against expected hrefs. Two tables of UrlCase feed one parameterized test,
 * which parses the optional base, then the input, and compares the serialized result or expects a
 * failure. The plain tests look at what the tables do not: the separate components, the query's
 * bytes under a legacy encoding and the decoding of malformed escapes.
 */
#include "web/url/url.h"

#include <gtest/gtest.h>

namespace web::url {
namespace {

struct UrlCase {
  const char* input;
  const char* base;      // nullptr: parsed on its own
  const char* expected;  // the href; nullptr: the parse fails
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UrlCase;
// a failure then names its input and base instead of raw bytes.
void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << '"' << c.input << "\" against " << (c.base ? c.base : "(none)");
}

class UrlParse : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlParse, GivesTheBrowsersHref) {
  const UrlCase& c = GetParam();
  std::optional<Url> base;
  // The base must itself be valid. A bad one stops the test here, so it cannot pass for the
  // failure that a null `expected` asks of the input.
  if (c.base) {
    base = ParseUrl(c.base);
    ASSERT_TRUE(base) << "base " << c.base;
  }
  std::optional<Url> url = ParseUrl(c.input, base ? &*base : nullptr);
  if (!c.expected) {
    // The streamed message is evaluated only when the expectation fails, so `url` is dereferenced
    // only when it holds a value.
    EXPECT_FALSE(url) << "parsed as " << url->Serialize();
    return;
  }
  ASSERT_TRUE(url);
  EXPECT_EQ(url->Serialize(), c.expected);
  // A serialized URL parses back to itself.
  std::optional<Url> again = ParseUrl(url->Serialize());
  // The second parse gets no base, so the href must stand on its own as well as be stable.
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Serialize(), c.expected);
}

constexpr const char* kBase = "http://example.org/foo/bar?q#frag";

// The last segment of the base is dropped before a relative path is joined, so baz gives /foo/baz,
// and surplus `..` stops at the root. A bare ? leaves an empty query that is still written, while
// an empty input keeps the base's query and loses only the fragment. http:foo is relative because
// its scheme is the base's; https:foo is not. With a file base, `../../..` stops at the drive
// letter.
const UrlCase kRelativeCases[] = {
    {"#f", kBase, "http://example.org/foo/bar?q#f"},
    {"", kBase, "http://example.org/foo/bar?q"},
    {"?", kBase, "http://example.org/foo/bar?"},
    {"?x=1", kBase, "http://example.org/foo/bar?x=1"},
    {"#", kBase, "http://example.org/foo/bar?q#"},
    {"baz", kBase, "http://example.org/foo/baz"},
    {"./baz/", kBase, "http://example.org/foo/baz/"},
    {"../baz", kBase, "http://example.org/baz"},
    {"../../../../baz", kBase, "http://example.org/baz"},
    {"/a/./b/../c", kBase, "http://example.org/a/c"},
    {"/a/%2e/b/%2E%2e/c", kBase, "http://example.org/a/c"},
    {"a/..", kBase, "http://example.org/foo/"},
    {"//other.net/x", kBase, "http://other.net/x"},
    {"\\\\other.net\\x\\y", kBase, "http://other.net/x/y"},
    {"/\\other.net", kBase, "http://other.net/"},
    {"http:foo", kBase, "http://example.org/foo/foo"},
    {"http:/foo", kBase, "http://example.org/foo"},
    {"http://", kBase, nullptr},
    {"https:foo", kBase, "https://foo/"},
    {"  \t /a\nb\r  ", kBase, "http://example.org/ab"},
    {"\x01\x1f /x \x7f", kBase, "http://example.org/x%20%7F"},
    {"mailto:a@b", kBase, "mailto:a@b"},
    {"javascript:void(0)", kBase, "javascript:void(0)"},
    {"foo", "data:text/html,x", nullptr},
    {"#x", "about:blank", "about:blank#x"},
    {"x", "file:///C:/dir/page.html", "file:///C:/dir/x"},
    {"/x", "file:///C:/dir/page.html", "file:///C:/x"},
    {"../../..", "file:///C:/dir/page.html", "file:///C:/"},
    {"?q", "file:///tmp/a.html", "file:///tmp/a.html?q"},
    {"//host/share", "file:///tmp/a.html", "file://host/share"},
};
// Test names end in the row's index, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Relative, UrlParse, testing::ValuesIn(kRelativeCases));

const UrlCase kAbsoluteCases[] = {
    {"HTTP://EXAMPLE.ORG:80/", nullptr, "http://example.org/"},
    {"https://example.org:443/a", nullptr, "https://example.org/a"},
    {"https://example.org:0443/a", nullptr, "https://example.org/a"},
    {"http://example.org:8080", nullptr, "http://example.org:8080/"},
    {"http://example.org:/x", nullptr, "http://example.org/x"},
    {"http://example.org:65536/", nullptr, nullptr},
    {"http://example.org:8a/", nullptr, nullptr},
    {"ftp://h:21/f", nullptr, "ftp://h/f"},
    {"ws://h:80/", nullptr, "ws://h/"},
    {"http://user:pa ss@h/", nullptr, "http://user:pa%20ss@h/"},
    {"http://a@b@h/", nullptr, "http://a%40b@h/"},
    {"http://:@h/", nullptr, "http://h/"},
    {"http://@/", nullptr, nullptr},
    {"http://h/a b<c>\"d`e{f}", nullptr, "http://h/a%20b%3Cc%3E%22d%60e%7Bf%7D"},
    {"http://h/?a b'c\"", nullptr, "http://h/?a%20b%27c%22"},
    {"sc://h/?a'b", nullptr, "sc://h/?a'b"},
    {"http://h/#a b`c", nullptr, "http://h/#a%20b%60c"},
    {"http://h/\xC3\xA9?\xC3\xA9#\xC3\xA9", nullptr, "http://h/%C3%A9?%C3%A9#%C3%A9"},
    {"http://h/\xFF", nullptr, "http://h/%EF%BF%BD"},
    {"http://192.168.0.1/", nullptr, "http://192.168.0.1/"},
    {"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
    {"http://2130706433/", nullptr, "http://127.0.0.1/"},
    {"http://017700000001/", nullptr, "http://127.0.0.1/"},
    {"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
    {"http://256.256.256.256/", nullptr, nullptr},
    {"http://1.2.3.09/", nullptr, nullptr},
    {"http://4294967296/", nullptr, nullptr},
    {"http://1.2.3.4.5/", nullptr, nullptr},
    {"http://foo.09/", nullptr, nullptr},
    {"http://1.2.foo/", nullptr, "http://1.2.foo/"},
    {"http://[::1]:8080/", nullptr, "http://[::1]:8080/"},
    {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/"},
    {"http://[1:0:0:2::3:0]/", nullptr, "http://[1::2:0:0:3:0]/"},
    {"http://[::ffff:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/"},
    {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr},
    {"http://[::1/", nullptr, nullptr},
    {"http://[1::2::3]/", nullptr, nullptr},
    {"http://EXA%4Dple.org/", nullptr, "http://example.org/"},
    {"http://ex%20ample/", nullptr, nullptr},
    {"http://a<b/", nullptr, nullptr},
    {"http://a%/", nullptr, nullptr},
    {"http://b\xC3\xBC"
     "cher.de/",
     nullptr, "http://xn--bcher-kva.de/"},
    {"http://\xE4\xBE\x8B\xE3\x80\x82jp/", nullptr, "http://xn--fsq.jp/"},
    {"http://B\xC3\x9C"
     "CHER.de/",
     nullptr, "http://xn--bcher-kva.de/"},
    {"http://\xD0\x9F\xD0\xA0\xD0\x98\xD0\x9C\xD0\x95\xD0\xA0.\xD1\x80\xD1\x84/", nullptr,
     "http://xn--e1afmkfd.xn--p1ai/"},
    {"http:\\\\h\\a\\b", nullptr, "http://h/a/b"},
    {"http:////h///a", nullptr, "http://h///a"},
    {"sc:\\a\\b", nullptr, "sc:\\a\\b"},
    {"sc://h", nullptr, "sc://h"},
    {"sc://", nullptr, "sc://"},
    {"sc:/.//p", nullptr, "sc:/.//p"},
    {"sc://H%41/x", nullptr, "sc://H%41/x"},
    {"sc://a b/", nullptr, nullptr},
    {"data:text/html,<b>hi</b>", nullptr, "data:text/html,<b>hi</b>"},
    {"DATA:,A%20b", nullptr, "data:,A%20b"},
    // A space that ends an opaque path before its query or fragment is kept as %20 (read back,
    // a bare one would be stripped); inside the path it stays a space.
    {"sc:a b ?q", nullptr, "sc:a b%20?q"},
    {"sc:a  #f", nullptr, "sc:a %20#f"},
    // ^ is in the path percent-encode set.
    {"http://h/a^b", nullptr, "http://h/a%5Eb"},
    {"sc://h/^", nullptr, "sc://h/%5E"},
    {"about:blank", nullptr, "about:blank"},
    {"about:blank?a#b", nullptr, "about:blank?a#b"},
    {"x:\x01 y", nullptr, "x:%01 y"},
    {"file:///tmp/a.html?x=1", nullptr, "file:///tmp/a.html?x=1"},
    {"file:/tmp/a", nullptr, "file:///tmp/a"},
    {"file:tmp", nullptr, "file:///tmp"},
    {"file://localhost/tmp", nullptr, "file:///tmp"},
    {"file://HOST/share", nullptr, "file://host/share"},
    {"file:c:\\x", nullptr, "file:///c:/x"},
    {"file:///C|/x/../..", nullptr, "file:///C:/"},
    {"file://C:/x", nullptr, "file:///C:/x"},
    {"file:///a/%2e%2E/b", nullptr, "file:///b"},
    {"no-scheme", nullptr, nullptr},
    {"", nullptr, nullptr},
    {"1http://x/", nullptr, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Absolute, UrlParse, testing::ValuesIn(kAbsoluteCases));

TEST(Url, ComponentsOfAParsedUrl) {
  std::optional<Url> url = ParseUrl("https://u:p@Example.COM:8443/a/b%20c.png?x=1#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->port, "8443");
  EXPECT_EQ(url->path, "/a/b%20c.png");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "top");
  EXPECT_FALSE(url->opaque_path);
  EXPECT_TRUE(url->IsSpecial());
  EXPECT_EQ(url->Serialize(Url::Fragment::kExclude),
            "https://u:p@example.com:8443/a/b%20c.png?x=1");
  // The stored path keeps its escapes; LastPathSegment decodes them, so %20 comes back as a space.
  EXPECT_EQ(LastPathSegment(*url), "b c.png");

  std::optional<Url> data = ParseUrl("data:image/png;base64,AAAA");
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->opaque_path);
  EXPECT_FALSE(data->IsSpecial());
  EXPECT_EQ(data->path, "image/png;base64,AAAA");
}

// In these cases only the query of an http URL takes the given encoding; path and fragment stay
// UTF-8, as do the queries of ws and sc and any query under UTF-16LE. The character is E6 97 A5 in
// UTF-8 and 93 FA in Shift_JIS. windows-1252 lacks it, so it becomes the reference &#26085; with
// &, # and ; escaped.
TEST(Url, QueriesOfLegacyPagesUseTheirEncoding) {
  const std::string japanese = "\xE6\x97\xA5";  // 日
  const struct {
    std::string input;
    const char* encoding;
    const char* expected;
  } cases[] = {
      {"http://h/" + japanese + "?q=" + japanese + "#" + japanese, "Shift_JIS",
       "http://h/%E6%97%A5?q=%93%FA#%E6%97%A5"},
      {"http://h/?q=" + japanese, "EUC-JP", "http://h/?q=%C6%FC"},
      {"http://h/?q=" + japanese, "windows-1252", "http://h/?q=%26%2326085%3B"},
      {"http://h/?q=" + japanese, "UTF-16LE", "http://h/?q=%E6%97%A5"},
      {"ws://h/?q=" + japanese, "Shift_JIS", "ws://h/?q=%E6%97%A5"},
      {"sc://h/?q=" + japanese, "Shift_JIS", "sc://h/?q=%E6%97%A5"},
  };
  for (const auto& c : cases) {
    std::optional<Url> url = ParseUrl(c.input, nullptr, c.encoding);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->Serialize(), c.expected) << c.encoding;
  }
}

// %zz has no hex digits and %4 at the end lacks its second one, so both come back unchanged. The
// last case yields three raw bytes, which together are one UTF-8 character.
TEST(Url, PercentDecodeKeepsMalformedEscapes) {
  EXPECT_EQ(PercentDecode("a%20b%2fc"), "a b/c");
  EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(PercentDecode("100%"), "100%");
  EXPECT_EQ(PercentDecode("%E6%97%A5"), "\xE6\x97\xA5");
}

}  // namespace
}  // namespace web::url
