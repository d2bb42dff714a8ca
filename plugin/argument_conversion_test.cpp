#include "plugin/argument_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/library/host_side.h"
#include "platform/com/browser_error.h"
#include "plugin/host_calls.h"
#include "testing/fakes/handler_call.h"
#include "testing/hooks/plugin_testing.h"

namespace {

using fake::HostCall;
using plugin_testing::ScopedEnv;
using plugin_testing::Utf16;
using plugin_testing::Utf8;

TEST(DecimalValueTest, LeadingDigitsOnly) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // A space after the sign ends the number before it has a digit, so "- 5" gives 0. 4294967297 is
  // 2^32 + 1 and would show up as 1 if the value were wrapped to 32 bits.
  const Case cases[] = {
      {"3abc", 3},
      {"abc3", 0},
      {"-2", -2},
      {"  +42", 42},
      {"007", 7},
      {"12.9", 12},
      {"", 0},
      {"\t\n-0", 0},
      {"- 5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"1 2", 1},
      // Beyond the 32-bit range: the nearest end of it, never a wrapped value.
      {"4294967297", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(DecimalValue(nullptr), 0);
}

TEST(ReadArgumentTest, TextAndNumbers) {
  HostCall call({u"hello", u"42px", u"", u"h\u00e9"});
  ArgumentBuffer buffer;
  ReadArgumentText(call.arguments(), 0, buffer);
  EXPECT_STREQ(buffer.c_str(), "hello");
  EXPECT_EQ(ReadArgumentNumber(call.arguments(), 1, buffer), 42);
  EXPECT_EQ(ReadArgumentNumber(call.arguments(), 2, buffer), 0);
  // The buffer still held "42px" from the read before, so this also shows that an empty argument
  // replaces old text.
  EXPECT_TRUE(buffer.empty());
  ReadArgumentText(call.arguments(), 3, buffer);
  EXPECT_STREQ(buffer.c_str(), "h\xc3\xa9");  // encoding 0 is UTF-8 by default
}

TEST(ReadArgumentTest, LongArgumentIsCutAndStaysTerminated) {
  const std::u16string long_text(5000, u'x');
  // A two-byte character across the cut must not be split.
  const std::u16string straddling = std::u16string(4094, u'a') + u"\u00e9\u00e9";
  HostCall call({long_text, straddling});
  ArgumentBuffer buffer;
  ReadArgumentText(call.arguments(), 0, buffer);
  EXPECT_EQ(std::strlen(buffer.c_str()), kArgumentBufferSize - 1);
  ReadArgumentText(call.arguments(), 1, buffer);
  // There is room for 4095 bytes before the zero. After 4094 letters one byte is left, too little
  // for the two-byte character, so the whole character is dropped and the length stays 4094.
  EXPECT_EQ(std::strlen(buffer.c_str()), 4094u);
}

TEST(ReadArgumentTest, HostFailureRaisesAndLeaksNothing) {
  HostCall call({u"text"});
  ArgumentBuffer buffer;
  const uint64_t before = fmx_host::HostCallCount();
  ReadArgumentText(call.arguments(), 0, buffer);
  // The number of host calls in one clean read; the loop fails call 1, then call 2, and so on up
  // to this count.
  const uint64_t calls = fmx_host::HostCallCount() - before;
  for (uint64_t n = 1; n <= calls; ++n) {
    const int64_t objects = fmx_host::LiveHostObjects();
    fmx_host::InjectFault(n, FMX_ERROR_OUT_OF_MEMORY);
    bool raised = false;
    try {
      ReadArgumentText(call.arguments(), 0, buffer);
    } catch (const HostOutOfMemory&) {
      raised = true;
    }
    // Disarmed before the checks, so that a fault that was not reached cannot hit a later host
    // call.
    fmx_host::InjectFault(0, 0);
    // The last call deletes the local copy; its failure is the host's alone to report.
    if (n < calls) {
      EXPECT_TRUE(raised) << n;
      EXPECT_EQ(fmx_host::LiveHostObjects(), objects) << n;
    }
  }
  // An index past the end is the host's general failure.
  EXPECT_THROW(ReadArgumentText(call.arguments(), 5, buffer), HostFailure);
}

TEST(SetResultTest, TextIsNotCutAndNumbersAreNumbers) {
  HostCall call({});
  // More than twice kArgumentBufferSize, so a result that went through a buffer of that size would
  // come back short.
  const std::string big(10000, 'z');
  SetResultText(call.result(), big);
  EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kText);
  EXPECT_EQ(call.result_text(), big);

  SetResultText(call.result(), "caf\xc3\xa9");
  EXPECT_EQ(call.result_text(), "caf\xc3\xa9");

  for (int32_t n : {0, 42, -7, INT32_MAX}) {
    SetResultNumber(call.result(), n);
    EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kNumber);
    EXPECT_EQ(call.result_text(), std::to_string(n));
  }
}

TEST(SetResultTest, LeavesNoHostObjectsBehind) {
  HostCall call({});
  const int64_t objects = fmx_host::LiveHostObjects();
  SetResultText(call.result(), "x");
  SetResultNumber(call.result(), 3);
  EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
}

TEST(WideConversionTest, ThroughTheAnsiCodePage) {
  struct Case {
    const char* code_page;
    const char* narrow;
    std::u16string wide;
    const char* back;  // what the wide text gives back
  };
  // Twenty characters of four bytes each: more than the three bytes a unit the conversion
  // first makes room for.
  std::string gb18030;
  for (int i = 0; i < 20; ++i) gb18030 += "\x81\x30\x81\x30";
  // The GB18030 row keeps pointers into gb18030, so that string must be complete before this array
  // is built and must not change afterwards. Byte 0x80 appears under two code pages, giving U+0080
  // in one and U+20AC in the other, which shows that the setting is obeyed.
  const Case cases[] = {
      {"UTF-8", "h\xc3\xa9llo", u"h\u00e9llo", "h\xc3\xa9llo"},
      {"UTF-8", "\xf0\x9f\x98\x80", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"GB18030", gb18030.c_str(), std::u16string(20, u'\u0080'), gb18030.c_str()},
      {"UTF-8", "", u"", ""},
      {"UTF-8", "\xff", u"\ufffd", "\xef\xbf\xbd"},  // invalid bytes become U+FFFD
      {"ISO-8859-1", "\xe9", u"\u00e9", "\xe9"},
      {"ISO-8859-1", "\x80", u"\u0080", "\x80"},
      {"WINDOWS-1252", "\x80", u"\u20ac", "\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code_page) + " " + c.narrow);
    ScopedEnv code_page("LARKSPUR_CODEPAGE", c.code_page);
    BStr wide = NarrowToWide(c.narrow);
    // A null BSTR means empty text, but a null pointer may not be given to std::u16string, hence
    // the substitute literal.
    EXPECT_EQ(std::u16string(wide.get() ? wide.get() : u"", wide.length()), c.wide);
    EXPECT_EQ(WideToNarrow(wide.get()), c.back);
    Variant variant = NarrowToVariant(c.narrow);
    ASSERT_EQ(variant.type(), VT_BSTR);
    EXPECT_EQ(WideToNarrow(variant.get()->bstrVal), c.back);
  }
}

TEST(WideConversionTest, MissingCharactersBecomeTheDefaultCharacter) {
  ScopedEnv code_page("LARKSPUR_CODEPAGE", "ISO-8859-1");
  BStr wide(u"a\u20acb\u65e5");
  EXPECT_EQ(WideToNarrow(wide.get()), "a?b?");
  ScopedEnv utf8("LARKSPUR_CODEPAGE", "UTF-8");
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the \xd800 escape.
  BStr lone(
      u"a\xd800"
      u"b\xdc00");
  EXPECT_EQ(WideToNarrow(lone.get()), "a?b?") << "lone surrogates";
  EXPECT_EQ(WideToNarrow(nullptr), "");
}

TEST(WideConversionTest, RefusedConversionRaisesBrowserError) {
  ScopedEnv code_page("LARKSPUR_CODEPAGE", "NO-SUCH-CODE-PAGE");
  // Caught by hand instead of with EXPECT_THROW because the status inside the exception is checked
  // too.
  try {
    NarrowToWide("abc");
    FAIL() << "no error";
  } catch (const BrowserError& e) {
    EXPECT_EQ(e.status(), HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  }
  BStr wide(u"abc");
  EXPECT_THROW(WideToNarrow(wide.get()), BrowserError);
}

}  // namespace
