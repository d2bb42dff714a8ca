#include "web/infra/utf.h"

#include <gtest/gtest.h>

namespace {

// One U+FFFD for each maximal invalid prefix, as the Encoding standard's decoder reads them.
TEST(Utf, DecodesAsTheEncodingStandardAndRoundTrips) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
      {"\xE2\x82", u"\uFFFD"},                  // a truncated sequence is one character
      {"\xE2\x82x", u"\uFFFDx"},                // and the byte that ends it starts the next
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // an overlong form: no valid prefix at all
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xEF\xBF\xBD", u"\uFFFD"},                        // U+FFFD itself is valid
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::infra::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(web::infra::SanitizeUtf8(c.utf8), web::infra::Utf16ToUtf8(c.utf16)) << c.utf8;
  }
  // A lone surrogate becomes U+FFFD, or the caller's replacement.
  EXPECT_EQ(web::infra::Utf16ToUtf8(std::u16string(u"a") + char16_t{0xD800} + u"b"),
            "a\xEF\xBF\xBD"
            "b");
  std::string out;
  EXPECT_TRUE(web::infra::Utf16ToUtf8(std::u16string(1, char16_t{0xDC00}), out, "?"));
  EXPECT_EQ(out, "?");
  EXPECT_FALSE(web::infra::Utf16ToUtf8(u"\U0001F600", out, "?"));
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

// The check skips ASCII a word at a time: a bad or a good sequence at any place of a long ASCII
// run, across the word boundaries, is still seen.
TEST(Utf, ValidityIsSeenAtEveryOffsetOfAnAsciiRun) {
  for (size_t offset = 0; offset < 20; ++offset) {
    const std::string ascii(offset, 'a');
    EXPECT_TRUE(web::infra::IsValidUtf8(ascii)) << offset;
    EXPECT_TRUE(web::infra::IsValidUtf8(ascii + "\xC3\xA9" + ascii)) << offset;
    EXPECT_FALSE(web::infra::IsValidUtf8(ascii + "\xC3" + ascii)) << offset;
    EXPECT_FALSE(web::infra::IsValidUtf8(ascii + "\xED\xA0\x80")) << offset;
    EXPECT_TRUE(web::infra::IsValidUtf8(ascii + "\xEF\xBF\xBD" + ascii)) << offset;
  }
}

}  // namespace
