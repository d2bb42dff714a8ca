#include <gtest/gtest.h>

#include <string>

#include "host/library/host_side.h"
#include "plugin/format_preference.h"
#include "plugin/handlers.h"
#include "testing/fakes/handler_call.h"
#include "testing/hooks/plugin_testing.h"

namespace {

using fake::HostCall;
using plugin_testing::PluginHost;
using plugin_testing::TempConfigHome;
using plugin_testing::Utf16;

constexpr int16_t kNumToWords = 27;

class NumberWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Init(), 51);
    // decimal_point is a global shared by the tests, so it is set here and again in TearDown;
    // otherwise the comma test would change how later amounts are read.
    decimal_point = u'.';
  }
  void TearDown() override {
    fmx_host::ForgetRegisteredFunctions();
    decimal_point = u'.';
  }
  // Declared before host, so it is constructed first and destroyed last.
  TempConfigHome config;
  PluginHost host;
};

struct Spelled {
  const char* input;
  const char* words;  // null: the call fails with -1 and sets nothing
};

void ExpectSpelled(const Spelled& c) {
  SCOPED_TRACE(c.input);
  HostCall call({Utf16(c.input)});
  const int16_t code = call.Run(XMpl_NumToWords, kNumToWords).code;
  if (c.words == nullptr) {
    EXPECT_EQ(code, -1);
    // An unset result shows that the handler gave up before writing anything.
    EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kUnset);
  } else {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(call.result_text(), c.words);
  }
}

TEST_F(NumberWordsTest, Amounts) {
  // In "2000000001" the million and thousand digits are all zero, so neither flag is raised and
  // both group words stay out. "1.1" is padded to 10 cents, which the teen branch spells as one
  // word. "0.5" has no "and" because the point is then the first unit.
  const Spelled cases[] = {
      {"1", "One Dollar and No Cents "},
      {"2", "Two Dollars and No Cents "},
      {"12", "Twelve Dollars and No Cents "},
      {"10", "Ten Dollars and No Cents "},
      {"20", "Twenty Dollars and No Cents "},
      {"21", "Twenty-One Dollars and No Cents "},
      {"101", "One Hundred One Dollars and No Cents "},
      {"115", "One Hundred Fifteen Dollars and No Cents "},
      {"1001", "One Thousand One Dollars and No Cents "},
      {"1000000", "One Million Dollars and No Cents "},
      {"2000000001", "Two Billion One Dollars and No Cents "},
      {"1.01", "One Dollar and One Cent "},
      {"1.1", "One Dollar and Ten Cents "},
      {"1.999", "One Dollar and Ninety-Nine Cents "},
      {"11.11", "Eleven Dollars and Eleven Cents "},
      {"20.30", "Twenty Dollars and Thirty Cents "},
      {"-42.5", "Forty-Two Dollars and Fifty Cents "},
      {"0.5", "Fifty Cents "},
      {"0.05", "Five Cents "},
      {"0.15", "Fifteen Cents "},
      {"0.00", "No Cents "},
      {"5.", "Five Dollars and No Cents "},
      {"234.5", "Two Hundred Thirty-Four Dollars and Fifty Cents "},
      {"1,234.56", "One Thousand Two Hundred Thirty-Four Dollars and Fifty-Six Cents "},
      {"1.2.3", "One Dollar and Twenty-Three Cents "},
      {"999999999999",
       "Nine Hundred Ninety-Nine Billion Nine Hundred Ninety-Nine Million Nine Hundred "
       "Ninety-Nine Thousand Nine Hundred Ninety-Nine Dollars and No Cents "},
  };
  for (const Spelled& c : cases) ExpectSpelled(c);
}

TEST_F(NumberWordsTest, Failures) {
  const Spelled cases[] = {
      {"0", nullptr},  // no digit survives the leading-zero rule
      {"", nullptr},
      {"abc", nullptr},
      {"1000000000000", nullptr},  // thirteen integer digits
  };
  for (const Spelled& c : cases) ExpectSpelled(c);
  // 260 units reach the size limit and fail; the 259 below pass, as the blanks are dropped.
  const std::string long_input = "1" + std::string(259, ' ');
  ExpectSpelled({long_input.c_str(), nullptr});
  const std::string just_fits = "1" + std::string(258, ' ');
  ExpectSpelled({just_fits.c_str(), "One Dollar and No Cents "});
}

TEST_F(NumberWordsTest, CommaDecimalPoint) {
  // With a comma as the point, the dot in "12.56" is dropped and the digits read as 1256.
  decimal_point = u',';
  const Spelled cases[] = {
      {"12.56", "One Thousand Two Hundred Fifty-Six Dollars and No Cents "},
      {"3,5", "Three Dollars and Fifty Cents "},
  };
  for (const Spelled& c : cases) ExpectSpelled(c);
}

TEST_F(NumberWordsTest, WrongArgumentCount) {
  for (auto arguments : {std::initializer_list<std::u16string_view>{},
                         std::initializer_list<std::u16string_view>{u"1", u"2"}}) {
    HostCall call(arguments);
    EXPECT_EQ(call.Run(XMpl_NumToWords, kNumToWords).code, -1);
    EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kUnset);
  }
}

TEST_F(NumberWordsTest, LeavesNoHostObjectsAndSurvivesHostFailures) {
  HostCall probe({u"1234.56"});
  const int64_t objects = fmx_host::LiveHostObjects();
  // Read after the probe is built, so only the run's own host calls are counted.
  const uint64_t before = fmx_host::HostCallCount();
  ASSERT_EQ(probe.Run(XMpl_NumToWords, kNumToWords).code, 0);
  const uint64_t calls = fmx_host::HostCallCount() - before;
  EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
  for (uint64_t n = 1; n <= calls; ++n) {
    HostCall call({u"1234.56"});
    const int64_t live = fmx_host::LiveHostObjects();
    fmx_host::InjectFault(n, FMX_ERROR_OUT_OF_MEMORY);
    const int16_t code = call.Run(XMpl_NumToWords, kNumToWords).code;
    // Clears the fault before the checks and the destructor of call make host calls of their own.
    fmx_host::InjectFault(0, 0);
    EXPECT_TRUE(code == FMX_ERROR_OUT_OF_MEMORY || code == 0) << n;
    // A failed run may leave no extra object; one that still returns 0 is allowed one.
    EXPECT_LE(fmx_host::LiveHostObjects(), live + (code == 0 ? 1 : 0)) << n;
  }
}

}  // namespace
