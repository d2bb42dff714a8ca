#include "utilities/number_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "host/library/host_side.h"
#include "plugin/format_preference.h"
#include "plugin/handlers.h"
#include "plugin/host_calls.h"
#include "testing/fakes/handler_call.h"
#include "testing/hooks/plugin_testing.h"
#include "utilities/digit_extraction.h"

namespace {

using fake::HostCall;
using plugin_testing::PluginHost;
using plugin_testing::TempConfigHome;
using plugin_testing::Utf16;
using plugin_testing::Utf8;

constexpr int16_t kUserFormatNumber = 25;
constexpr int16_t kFormatNumber = 26;

class NumberPatternTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host.Init(), 51); }
  void TearDown() override { fmx_host::ForgetRegisteredFunctions(); }

  struct Outcome {
    int16_t code;
    std::string text;
  };
  // Goes through the handler with the pattern as the first argument, the order that id 26 expects.
  Outcome Format(const std::u16string& pattern, const std::u16string& value) {
    HostCall call({pattern, value});
    const int16_t code = call.Run(XMpl_FormatNumber, kFormatNumber).code;
    return {code, call.result_text()};
  }

  TempConfigHome config;
  PluginHost host;
};

TEST_F(NumberPatternTest, FormatNumberCases) {
  struct Case {
    const char* pattern;
    const char* value;
    const char* text;
    int16_t code;
  };
  // The value keeps only its digits without leading zeros. "007" becomes 7 and is padded back to
  // "007"; "-12" loses its sign; "1.5" becomes 15, and the point in "0.15" is the pattern's own.
  const Case cases[] = {
      {"(##) ###-###", "12 345 678", "(12) 345-678", 0},
      {"###-###", "12 34", "001-234", 0},
      {"###", "007", "007", 0},
      {"###", "-12", "012", 0},
      {"#.##", "1.5", "0.15", 0},
      {"1-(###)-###-####", "5551234567", "1-(555)-123-4567", 0},
      {"#\xc3\xa9#", "9",
       "0\xc3\xa9"
       "9",
       0},  // other units are copied as they are
      {"##", "123", "-01", -1},
      {"###", "0", "-01", -1},
      {"###", "000", "-01", -1},
      {"###", "", "-01", -1},
      {"", "12", "-01", -1},
      {"abc", "12", "-01", -1},
      {"#", "abc", "-01", -1},
      {"a#b", "12", "-01", -1},  // more digits than placeholders, fewer than units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.value);
    const Outcome outcome = Format(Utf16(c.pattern), Utf16(c.value));
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.code, c.code);
  }
}

TEST_F(NumberPatternTest, LengthLimitOf260Units) {
  struct Case {
    size_t pattern_units;
    size_t value_units;
    int16_t code;
  };
  // 259 units pass and 260 fail, for the pattern and the value alike.
  const Case cases[] = {{259, 1, 0}, {260, 1, -1}, {259, 259, 0}, {259, 260, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern_units << " / " << c.value_units);
    const std::u16string pattern(c.pattern_units, u'#');
    // One digit padded with spaces: the digit would fit in every case, so a refusal is due to the
    // length of the whole text.
    const std::u16string value = u"7" + std::u16string(c.value_units - 1, u' ');
    const Outcome outcome = Format(pattern, value);
    EXPECT_EQ(outcome.code, c.code);
    if (c.code == 0) {
      // The last '#' takes the 7 and the others are filled with zeros.
      EXPECT_EQ(outcome.text, std::string(c.pattern_units - 1, '0') + "7");
    } else {
      EXPECT_EQ(outcome.text, "-01");
    }
  }
}

TEST_F(NumberPatternTest, UserFormatNumberUsesTheStoredPattern) {
  struct Case {
    const char* value;
    const char* text;
  };
  // The default pattern has ten '#': ten digits fill it exactly, 123 is padded with seven zeros,
  // and eleven digits are refused.
  const Case cases[] = {
      {"5551234567", "1-(555)-123-4567"},
      {"123", "1-(000)-000-0123"},
      {"12345678901", "-01"},
  };
  for (const Case& c : cases) {
    HostCall call({Utf16(c.value)});
    // The expected code follows from the expected text: the one that begins with '-' is the
    // failure text.
    EXPECT_EQ(call.Run(XMpl_FormatNumber, kUserFormatNumber).code, c.text[0] == '-' ? -1 : 0);
    EXPECT_EQ(call.result_text(), c.text) << c.value;
  }
}

TEST_F(NumberPatternTest, EmptyPreferenceGivesTheFailureText) {
  HostErrorSlot slot{1, 0};
  // Empties the pattern in memory after Init has loaded it, so the handler gets a pattern of
  // length 0.
  FM_Text_AssignUnicode(FormatPreference(), u"", &slot);
  HostCall call({u"123"});
  EXPECT_EQ(call.Run(XMpl_FormatNumber, kUserFormatNumber).code, -1);
  EXPECT_EQ(call.result_text(), "-01");
}

TEST_F(NumberPatternTest, WrongCountOrIdLeavesTheResultUntouched) {
  struct Case {
    int16_t id;
    std::initializer_list<std::u16string_view> arguments;
  };
  // Too few and too many arguments for each id, then the ids on either side of the two that are
  // served.
  const Case cases[] = {
      {kFormatNumber, {u"###"}},
      {kFormatNumber, {u"###", u"1", u"2"}},
      {kUserFormatNumber, {u"###", u"1"}},
      {kUserFormatNumber, {}},
      {24, {u"###", u"1"}},
      {27, {u"1"}},
  };
  for (const Case& c : cases) {
    HostCall call(c.arguments);
    EXPECT_EQ(call.Run(XMpl_FormatNumber, c.id).code, -1) << c.id;
    // The code alone would not tell this from a failed format, which also returns -1 but sets
    // "-01" as its result.
    EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kUnset) << c.id;
  }
}

TEST_F(NumberPatternTest, HostFailuresAreCaughtAndNothingLeaks) {
  HostCall probe({u"(###)", u"123"});
  // The host calls of one undisturbed run set the range of positions to fail.
  const uint64_t before = fmx_host::HostCallCount();
  probe.Run(XMpl_FormatNumber, kFormatNumber);
  const uint64_t calls = fmx_host::HostCallCount() - before;
  for (uint64_t n = 1; n <= calls; ++n) {
    HostCall call({u"(###)", u"123"});
    // Taken once the call's arguments exist and before the fault is armed, so it covers just what
    // the handler creates.
    const int64_t objects = fmx_host::LiveHostObjects();
    fmx_host::InjectFault(n, FMX_ERROR_GENERAL);
    const int16_t code = call.Run(XMpl_FormatNumber, kFormatNumber).code;
    fmx_host::InjectFault(0, 0);
    // A failed call ends the handler with the host's code, or was a delete the host refused.
    EXPECT_TRUE(code == FMX_ERROR_GENERAL || code == 0) << n;
    // Where the handler still succeeded, the refused delete may leave its one object behind; after
    // a reported failure nothing may remain.
    EXPECT_LE(fmx_host::LiveHostObjects(), objects + (code == 0 ? 1 : 0)) << n;
  }
}

TEST_F(NumberPatternTest, HandlerLeavesNoHostObjects) {
  HostCall call({u"(###)", u"123"});
  const int64_t objects = fmx_host::LiveHostObjects();
  call.Run(XMpl_FormatNumber, kFormatNumber);
  // A second run on the same call replaces an existing result, which must not add an object
  // either.
  call.Run(XMpl_FormatNumber, kFormatNumber);
  EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
}

TEST_F(NumberPatternTest, ExtractDigits) {
  struct Case {
    const char* source;
    DecimalPointRule rule;
    uint32_t capacity;
    const char* digits;
  };
  // With kKeepFirst the point itself ends the leading zeros, so "0.5" gives ".5". A zero after the
  // first kept digit stays, as in "a1b0c", and the last case stops at its capacity of 4.
  const Case cases[] = {
      {"0.5", DecimalPointRule::kKeepFirst, 260, ".5"},
      {"12.34.5", DecimalPointRule::kKeepFirst, 260, "12.345"},
      {"-001,234.50", DecimalPointRule::kKeepFirst, 260, "1234.50"},
      {"-001,234.50", DecimalPointRule::kDrop, 260, "123450"},
      {"a1b0c", DecimalPointRule::kDrop, 260, "10"},
      {"000", DecimalPointRule::kDrop, 260, ""},
      {"123456", DecimalPointRule::kDrop, 4, "1234"},
  };
  // Shared by the whole program, so it is set here and the cases do not depend on the value Init
  // left.
  decimal_point = u'.';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    HostText source;
    HostErrorSlot slot{1, 0};
    FM_Text_Assign(source.get(), c.source, 0, &slot);
    char16_t digits[260] = {};
    uint32_t count = c.capacity;
    ExtractDigits(source.get(), digits, count, c.rule);
    // The array is not zero-terminated by the extraction, so the returned count gives the length.
    EXPECT_EQ(Utf8(std::u16string(digits, count)), c.digits);
  }
  // An empty source leaves the count as it was.
  HostText empty;
  char16_t digits[4];
  uint32_t count = 4;
  ExtractDigits(empty.get(), digits, count, DecimalPointRule::kDrop);
  EXPECT_EQ(count, 4u);
}

// Reading a long source in pieces keeps the point and the leading-zero rules across them.
TEST_F(NumberPatternTest, ExtractDigitsAcrossPieces) {
  decimal_point = u'.';
  // Pieces are 256 units long. The zeros run 44 units into the second piece, so nothing has been
  // kept at the first boundary; both points lie in that second piece, and the trailing letters
  // reach into a third. The second point is dropped, which leaves ".12".
  const std::u16string source = std::u16string(300, u'0') + u".1.2" + std::u16string(300, u'x');
  HostText text;
  HostErrorSlot slot{1, 0};
  FM_Text_AssignUnicodeWithLength(text.get(), source.data(), static_cast<uint32_t>(source.size()),
                                  &slot);
  char16_t digits[260];
  uint32_t count = 260;
  ExtractDigits(text.get(), digits, count, DecimalPointRule::kKeepFirst);
  EXPECT_EQ(Utf8(std::u16string(digits, count)), ".12");
}

}  // namespace
