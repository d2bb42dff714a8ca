/*
 * Checks the conversions between narrow and wide text, and the last error they leave, under a code
 * page that each conversion test names through an environment variable. The CodePage object stands
 * first in those tests, so its setting covers every call in the body. Most failing calls are
 * preceded by SetLastError(0), so the code read afterwards must come from the call itself.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>

#include "platform/system/win32.h"
#include "testing/support/test_support.h"

namespace {

// LARKSPUR_CODEPAGE for a scope.
class CodePage : test_support::ScopedEnvironmentVariable {
 public:
  explicit CodePage(const char* name) : ScopedEnvironmentVariable("LARKSPUR_CODEPAGE", name) {}
};

TEST(AnsiCodePageTest, NarrowToWide) {
  CodePage page("UTF-8");
  WCHAR wide[8] = {};
  // -1 takes the terminating zero along.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "h\xc3\xa9", -1, nullptr, 0), 3);
  // The bytes c3 a9 are one UTF-8 character, so h, é and the zero make 3, the count the sizing
  // call gave without a buffer.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "h\xc3\xa9", -1, wide, 8), 3);
  EXPECT_EQ(std::u16string(wide), u"h\u00e9");
  // An explicit length does not.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, wide, 8), 2);

  SetLastError(0);
  // Seven units are needed and three fit: the result is 0, not a partial count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  struct Bad {
    UINT code_page;
    const char* narrow;
    int length;
    int size;
  };
  // Each row spoils one argument and keeps the rest usable, so a refusal can be pinned to that
  // argument.
  for (const Bad& bad :
       {Bad{CP_ACP, nullptr, -1, 8}, Bad{CP_ACP, "a", 0, 8}, Bad{CP_ACP, "a", -2, 8},
        Bad{65001, "a", -1, 8}, Bad{CP_ACP, "a", -1, -1}}) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(bad.code_page, 0, bad.narrow, bad.length, wide, bad.size), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(AnsiCodePageTest, WideToNarrowWithTheDefaultCharacter) {
  CodePage page("ISO-8859-1");
  char narrow[16] = {};
  BOOL used_default = 0;
  // ISO-8859-1 has é but no euro sign: e9, the default '?' and the zero make 3.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00e9\u20ac", -1, narrow, 16, nullptr, &used_default),
            3);
  EXPECT_EQ(std::string(narrow), "\xe9?");
  EXPECT_TRUE(used_default);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"x\u20ac", 2, narrow, 16, "*", &used_default), 2);
  EXPECT_EQ(std::string(narrow, 2), "x*");
  // The flag is still set from the calls above, so this also shows that a call replacing nothing
  // clears it.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"plain", -1, narrow, 16, nullptr, &used_default), 6);
  EXPECT_FALSE(used_default);
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"toolong", -1, narrow, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(AnsiCodePageTest, UnknownCodePageIsRefused) {
  CodePage page("NO-SUCH-PAGE");
  WCHAR wide[4];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", -1, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char narrow[4];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", -1, narrow, 4, nullptr, nullptr), 0);
}

TEST(AnsiCodePageTest, LastErrorBelongsToTheThread) {
  SetLastError(42);
  DWORD seen = 1;
  // seen starts at 1, so the 0 expected below has to come from the new thread.
  std::thread([&] { seen = GetLastError(); }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), 42u);
}

}  // namespace
