#include "host/report/html_text.h"

#include <gtest/gtest.h>

namespace larkspur_report {
namespace {

TEST(WithoutPasswordValues, BlanksOnlyPasswordInputsValues) {
  struct Case {
    const char* markup;
    const char* expected;
  };
  const Case cases[] = {
      // The serializer's own form, value before or after type, any case of the type.
      {R"(<input type="password" name="p" value="s3cr3t">)", R"(<input type="password" name="p">)"},
      {R"(<input value="s3cr3t" name="p" type="PassWord">)", R"(<input name="p" type="PassWord">)"},
      // A parsed page's unquoted and single-quoted values; two value attributes.
      {"<INPUT type=password value=s3cr3t value='again'>", "<INPUT type=password>"},
      // What stays: other inputs, other elements, text that only looks like a tag.
      {R"(<input type="text" value="ada"><option value="password">)",
       R"(<input type="text" value="ada"><option value="password">)"},
      {R"(<p title="a > b">&lt;input type=password value=x&gt;</p>)",
       R"(<p title="a > b">&lt;input type=password value=x&gt;</p>)"},
      // Markup inside comments and raw text is no element.
      {R"(<!-- <input type=password value=x> --><script>"<input type=password value=x>"</script>)",
       R"(<!-- <input type=password value=x> --><script>"<input type=password value=x>"</script>)"},
      {R"(<textarea><input type=password value=x></textarea><input type=password value=y>)",
       R"(<textarea><input type=password value=x></textarea><input type=password>)"},
      // A value holding a quote of the other kind, and a tag cut short.
      {R"(<input type="password" value="it's">)", R"(<input type="password">)"},
      {R"(<input type="password" value="cut)", R"(<input type="password")"},
  };
  for (const Case& test : cases)
    EXPECT_EQ(WithoutPasswordValues(test.markup), test.expected) << test.markup;
}

TEST(ScriptJsonString, CannotEndTheScriptElement) {
  EXPECT_EQ(ScriptJsonString("</script><!--\"\\\n"), R"("\u003c/script\u003e\u003c!--\"\\\u000a")");
  // Bytes that are no UTF-8 become U+FFFD; line separators are written as escapes.
  EXPECT_EQ(ScriptJsonString("a\xFF\xE2\x80\xA8z"), R"("a\ufffd\u2028z")");
}

TEST(Escaped, TextAndAttributes) {
  EXPECT_EQ(Escaped("a<b>&\"c\" \xC3\xA9"), "a&lt;b&gt;&amp;&quot;c&quot; \xC3\xA9");
  EXPECT_EQ(Escaped("\x01\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Base64, PadsTheLastGroup) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64(std::string("\xFF\x00\x10", 3)), "/wAQ");
}

}  // namespace
}  // namespace larkspur_report
