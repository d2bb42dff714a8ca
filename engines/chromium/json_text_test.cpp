#include "engines/chromium/json_text.h"

#include <gtest/gtest.h>

namespace engines::chromium {
namespace {

TEST(JsonText, LoneSurrogatesArriveAsTheUnitsThePageHad) {
  struct Case {
    const char* json;
    std::u16string expected;
  };
  const Case cases[] = {
      {R"({"v":"a\ud800b"})",
       u"a\xD800"
       u"b"},
      {R"({"v":"\udfff"})", u"\xDFFF"},
      {R"({"v":"\ud83d\ude00 \ud83d"})", u"\U0001F600 \xD83D"},  // a pair, then half of one
      {R"({"v":"\ude00\ud83d"})", u"\xDE00\xD83D"},              // the halves the wrong way round
      // The page's own U+10FFFF (the parser's marker) beside a lone unit stays itself.
      {R"({"v":"\udbff\udfff\ud800\udbff\udfff"})", u"\U0010FFFF\xD800\U0010FFFF"},
      {"{\"v\":\"\xF4\x8F\xBF\xBF\\udc00\"}", u"\U0010FFFF\xDC00"},
      // An escaped backslash before "u" is no escape.
      {R"({"v":"\\ud800","w":"\ud800"})", u"\\ud800"},
  };
  for (const Case& c : cases) {
    std::optional<Json> parsed = ParseMessage(c.json);
    ASSERT_TRUE(parsed) << c.json;
    EXPECT_EQ(Utf16FromWtf8((*parsed)["v"].get<std::string>()), c.expected) << c.json;
  }
}

TEST(JsonText, TextWithoutLoneSurrogatesIsParsedAsItIs) {
  std::optional<Json> parsed = ParseMessage(R"({"id":3,"result":{"t":"caf\u00e9 \ud83d\ude00"}})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(Utf16FromWtf8((*parsed)["result"]["t"].get<std::string>()), u"café \U0001F600");
  EXPECT_FALSE(ParseMessage("{\"id\":"));
  EXPECT_FALSE(ParseMessage(""));
}

TEST(JsonText, OutgoingTextKeepsItsLoneSurrogates) {
  const std::u16string texts[] = {u"plain", u"caf\u00e9", u"x\xD800y", u"\xDFFF\U0010FFFF\xD83D"};
  for (const std::u16string& text : texts) {
    const std::string wire = SerializeMessage(Json{{"text", Wtf8FromUtf16(text)}});
    std::optional<Json> back = ParseMessage(wire);
    ASSERT_TRUE(back) << wire;
    EXPECT_EQ(Utf16FromWtf8((*back)["text"].get<std::string>()), text) << wire;
  }
  EXPECT_EQ(SerializeMessage(Json{{"t", Wtf8FromUtf16(u"a\xD800")}}), R"({"t":"a\ud800"})");
}

TEST(JsonText, BytesThatAreNoWtf8BecomeReplacementCharacters) {
  EXPECT_EQ(Utf16FromWtf8("a\xFF"
                          "b\xC3"),
            u"a\uFFFDb\uFFFD");
  EXPECT_EQ(Utf16FromWtf8("\xE0\x80\x80"), u"\uFFFD\uFFFD\uFFFD");  // overlong
}

}  // namespace
}  // namespace engines::chromium
