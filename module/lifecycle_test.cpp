/*
 * Drives the plug-in through its message entry point as a host would and checks what a start, a
 * string request, a shutdown and other messages leave behind. Each test sends messages through a
 * PluginHost, then compares three places: the record's result, the host library's list of
 * registered functions and count of live objects, and the stored "Format" value. The host
 * library's list, fault setting and counters outlive a single test, so the fixture resets what it
 * can and the tests compare counts with a baseline of their own. The last tests first measure a
 * clean run, then repeat it with one call or allocation failing at a time.
 */
#include "module/lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/library/host_side.h"
#include "module/function_table.h"
#include "plugin/format_preference.h"
#include "plugin/handlers.h"
#include "plugin/saved_record.h"
#include "testing/hooks/plugin_testing.h"
#include "testing/support/allocation_failure.h"

namespace {

using plugin_testing::PluginHost;
using plugin_testing::TempConfigHome;
using plugin_testing::Utf16;
using plugin_testing::Utf8;

// The helpers below must use the same key as the plug-in: a start creates it when it is missing,
// and reads its "Format" value when it exists.
const WCHAR* kKey = u"SOFTWARE\\FileMaker\\FMLksp Plugin";

// Skips the rows marked as unregistered. They are in the list only while KeepUnregistered(true) is
// set, so the result is the set of functions still on offer in either mode.
std::vector<std::string> RegisteredNames() {
  std::vector<std::string> names;
  for (const auto& f : fmx_host::RegisteredFunctions()) {
    if (!f.unregistered) names.push_back(Utf8(f.name));
  }
  return names;
}

// The stored "Format" value: its type and raw bytes, or nothing.
std::optional<std::pair<DWORD, std::u16string>> StoredFormat() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  char16_t units[1024] = {};
  // Counted in bytes both ways: the room in the buffer (2048) goes in, and the length of the
  // stored value comes out.
  DWORD size = sizeof units;
  DWORD type = 0;
  const LSTATUS status =
      RegQueryValueExW(key, u"Format", nullptr, &type, reinterpret_cast<BYTE*>(units), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // Built with an explicit length so that zero units survive: 34 stored bytes give 17 units, the
  // terminating zero among them. Callers can thus tell whether a terminator was stored.
  return std::make_pair(type, std::u16string(units, size / 2));
}

// Stores exactly the given units and adds no terminating zero, so a caller can write a value that
// has none, or one with a zero in its middle. A failed ASSERT ends only this helper, and the
// calling test goes on.
void StoreFormatBytes(const std::u16string& units) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Format", 0, REG_SZ, reinterpret_cast<const BYTE*>(units.data()),
                           static_cast<DWORD>(units.size() * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Sets up the state between "no key" and "key with a value". A start treats them differently: a
// missing key is created with the default pattern, while a key without "Format" makes the start
// answer -2.
void CreateEmptyKey() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The pattern the plug-in holds in memory, which can differ from the stored one that StoredFormat
// reads.
std::string PreferenceText() { return Utf8(fmx_host::TextUnits(FormatPreference())); }

// Gives each test its own configuration home and host. `config` is declared before `host`, so it
// is set up first and still exists while `host` is destroyed.
class LifecycleTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a test that stops halfway leaves no injected fault, no kept
  // rows and no registered functions to the next one.
  void TearDown() override {
    fmx_host::KeepUnregistered(false);
    fmx_host::ForgetRegisteredFunctions();
    fmx_host::InjectFault(0, 0);
  }
  TempConfigHome config;
  PluginHost host;
};

// A start is accepted for versions 50 to 255 only. A refused one must return before it touches the
// host's function list or the preferences.
TEST_F(LifecycleTest, VersionRange) {
  struct Case {
    uint16_t version;
    intptr_t answer;
  };
  // Both edges are tried from both sides. 65535 also shows that the whole number is compared: its
  // low byte alone is 255, which would be accepted.
  const Case cases[] = {{0, -1}, {49, -1}, {50, 51}, {255, 51}, {256, -1}, {65535, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // A home per case, because an accepted start creates the "larkspur" folder. With a shared one,
    // version 256 would find the folder that version 255 had made.
    TempConfigHome fresh;
    fmx_host::ForgetRegisteredFunctions();
    EXPECT_EQ(host.Init(c.version), c.answer);
    if (c.answer == -1) {
      EXPECT_TRUE(fmx_host::RegisteredFunctions().empty());
      // Nothing read or created.
      EXPECT_FALSE(std::filesystem::exists(fresh.path() / "larkspur"));
    } else {
      // 24 is the 28 original rows less the four that the start removes again.
      EXPECT_EQ(fmx_host::RegisteredFunctions().size(), 24u + kAddedFunctionCount);
    }
  }
}

// What the host holds after a start, against a literal list: the first 28 functions with their
// names, counts, flags and handlers, the four removed again marked so; the names are the
// prototypes cut at "(". The functions added later follow, each under its own row.
TEST_F(LifecycleTest, RegistersTheTableWithNamesCutAtTheParenthesis) {
  struct Registered {
    int16_t id;
    const char* name;
    int16_t min, max;
    uint32_t flags;
    FMX_ExternalFunctionHandler handler;
    bool removed;
  };
  // Listed in registration order, not by id (12 follows 2), because the loop below compares by
  // position.
  const Registered expected[kOriginalFunctionCount] = {
      {0, "Lksp_Navigate", 1, 1, 0xFF01, Lksp_Navigate, false},
      {1, "Lksp_GetActive", 0, 0, 0xFF01, Lksp_GetActive, false},
      {2, "Lksp_InputText", 3, 3, 0xFF01, Lksp_InputText, false},
      {12, "Lksp_InputTextItem", 3, 3, 0xFF01, Lksp_InputTextItem, false},
      {3, "Lksp_TextArea", 2, 2, 0xFF01, Lksp_TextArea, false},
      {4, "Lksp_Button", 2, 2, 0xFF01, Lksp_Button, false},
      {5, "Lksp_Submit", 1, 1, 0xFF01, Lksp_Submit, false},
      {6, "Lksp_Click", 2, 2, 0xFF01, Lksp_Click, false},
      {19, "Lksp_ClickByKeyword", 2, 2, 0xFF01, Lksp_ClickByKeyword, false},
      {13, "Lksp_Setfocus", 2, 2, 0xFF01, Lksp_Setfocus, false},
      {7, "Lksp_ieQuit", 0, 0, 0xFF01, Lksp_ieQuit, false},
      {8, "Lksp_GetHTML", 2, 2, 0xFF01, Lksp_GetHTML, false},
      {16, "Lksp_GetHTMLItem", 3, 3, 0xFF01, Lksp_GetHTMLItem, false},
      {15, "Lksp_SetHTML", 4, 4, 0xFF01, Lksp_SetHTML, false},
      {9, "Lksp_Boolean", 3, 3, 0xFF01, Lksp_Boolean, false},
      {10, "Lksp_SelectBox", 3, 3, 0xFF01, Lksp_SelectBox, false},
      {11, "Lksp_TargetFrame", 1, 1, 0xFF01, Lksp_TargetFrame, false},
      {14, "Lksp_GetInputTagText", 2, 2, 0xFF01, Lksp_GetInputTagText, false},
      {17, "Lksp_GetImgProp", 2, 2, 0xFF01, Lksp_GetImgProp, false},
      {18, "Lksp_URLDownloadToFile", 2, 2, 0xFF01, Lksp_URLDownloadToFile, false},
      {20, "Lksp_GetURL", 0, 0, 0xFF01, Lksp_GetURL, false},
      {21, "Lksp_GetItemNumByKeyword", 3, 3, 0xFF01, Lksp_GetItemNumByKeyword, false},
      {23, "XMpl_Evaluate", 1, 1, 0xFF01, XMpl_Evaluate, true},
      {24, "XMpl_StartScript", 2, 2, 0xFF00, XMpl_StartScript, true},
      {25, "XMpl_UserFormatNumber", 1, 1, 0x8B00, XMpl_FormatNumber, true},
      {26, "XMpl_FormatNumber", 2, 2, 0x0200, XMpl_FormatNumber, false},
      {27, "XMpl_NumToWords", 1, 1, 0xFF01, XMpl_NumToWords, true},
      {22, "Lksp_Version", 0, 0, 0xFF01, Lksp_Version, false},
  };
  // Has to come before Init, since the four functions are removed during the start itself. Without
  // it the list would hold four rows fewer than kFunctionCount.
  fmx_host::KeepUnregistered(true);
  ASSERT_EQ(host.Init(), 51);
  const auto all = fmx_host::RegisteredFunctions();
  ASSERT_EQ(all.size(), kFunctionCount);
  for (size_t i = 0; i < kOriginalFunctionCount; ++i) {
    const Registered& want = expected[i];
    const auto& f = all[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(f.plugin_id, "Lksp");
    EXPECT_EQ(f.function_id, want.id);
    EXPECT_EQ(Utf8(f.name), want.name);
    EXPECT_EQ(f.min_arguments, want.min);
    EXPECT_EQ(f.max_arguments, want.max);
    EXPECT_EQ(f.flags, want.flags);
    EXPECT_EQ(f.handler, want.handler);
    EXPECT_EQ(f.unregistered, want.removed);
  }
  // The added rows are checked against FunctionTable itself, so a new row needs no change here.
  // Only the original rows are pinned to literals.
  for (size_t i = kOriginalFunctionCount; i < kFunctionCount; ++i) {
    const auto& f = all[i];
    SCOPED_TRACE(Utf8(f.prototype));
    EXPECT_EQ(f.function_id, FunctionTable[i].id);
    EXPECT_EQ(f.handler, FunctionTable[i].handler);
    EXPECT_EQ(f.name, f.prototype.substr(0, f.prototype.find(u'(')));
    EXPECT_FALSE(f.unregistered);
  }
  // The prototype stays whole although the name is cut from it; position 11, which has id 8, keeps
  // even the remark after its closing parenthesis.
  EXPECT_EQ(Utf8(all[0].prototype), "Lksp_Navigate( url )");
  EXPECT_EQ(Utf8(all[11].prototype),
            "Lksp_GetHTML( TagName ; Number )/* 0:outerHTML 1:innerText 2:innerHTML*/");
}

// The first 28 rows as they have always been: id, string id, argument counts and flags, in
// registration order. The functions added later come after them, ids from 28 rising and their
// string ids in blocks (140.., 160.., 170..).
TEST_F(LifecycleTest, TheFirstTwentyEightRowsNeverChangeAndTheAddedOnesFollow) {
  struct Row {
    int16_t id;
    unsigned string_id;
    int16_t min, max;
    uint32_t flags;
  };
  const Row first[kOriginalFunctionCount] = {
      {0, 102, 1, 1, 0xFF01},  {1, 115, 0, 0, 0xFF01},  {2, 110, 3, 3, 0xFF01},
      {12, 120, 3, 3, 0xFF01}, {3, 111, 2, 2, 0xFF01},  {4, 112, 2, 2, 0xFF01},
      {5, 113, 1, 1, 0xFF01},  {6, 114, 2, 2, 0xFF01},  {19, 127, 2, 2, 0xFF01},
      {13, 121, 2, 2, 0xFF01}, {7, 103, 0, 0, 0xFF01},  {8, 116, 2, 2, 0xFF01},
      {16, 124, 3, 3, 0xFF01}, {15, 123, 4, 4, 0xFF01}, {9, 117, 3, 3, 0xFF01},
      {10, 118, 3, 3, 0xFF01}, {11, 119, 1, 1, 0xFF01}, {14, 122, 2, 2, 0xFF01},
      {17, 125, 2, 2, 0xFF01}, {18, 126, 2, 2, 0xFF01}, {20, 130, 0, 0, 0xFF01},
      {21, 132, 3, 3, 0xFF01}, {23, 104, 1, 1, 0xFF01}, {24, 105, 2, 2, 0xFF00},
      {25, 106, 1, 1, 0x8B00}, {26, 107, 2, 2, 0x0200}, {27, 108, 1, 1, 0xFF01},
      {22, 109, 0, 0, 0xFF01},
  };
  for (size_t i = 0; i < kOriginalFunctionCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FunctionTable[i].id, first[i].id);
    EXPECT_EQ(FunctionTable[i].string_id, first[i].string_id);
    EXPECT_EQ(FunctionTable[i].min_arguments, first[i].min);
    EXPECT_EQ(FunctionTable[i].max_arguments, first[i].max);
    EXPECT_EQ(FunctionTable[i].flags, first[i].flags);
  }
  const int16_t first_shutdown[kOriginalFunctionCount] = {0,  1,  7,  23, 24, 25, 26, 27, 22, 2,
                                                          3,  4,  5,  6,  8,  9,  10, 11, 12, 13,
                                                          14, 15, 16, 17, 18, 19, 20, 21};
  // Compares the first 28 entries only; the rest of kShutdownOrder is checked row by row in the
  // loop below.
  EXPECT_TRUE(std::equal(first_shutdown, first_shutdown + kOriginalFunctionCount, kShutdownOrder));
  for (size_t i = kOriginalFunctionCount; i < kFunctionCount; ++i) {
    const FunctionRow& row = FunctionTable[i];
    SCOPED_TRACE(row.id);
    // Ids 28..41 take strings 140..153, ids 42..45 strings 160..163, ids 46..52 strings 170..176,
    // ids 53.. strings 180...
    EXPECT_GE(row.id, 28);
    // Each range subtracts its own first id: 44 gives 160 + 2 = 162, and 53 starts the next block
    // at 180.
    const unsigned expected_string = row.id <= 41   ? 140u + static_cast<unsigned>(row.id - 28)
                                     : row.id <= 45 ? 160u + static_cast<unsigned>(row.id - 42)
                                     : row.id <= 52 ? 170u + static_cast<unsigned>(row.id - 46)
                                                    : 180u + static_cast<unsigned>(row.id - 53);
    EXPECT_EQ(row.string_id, expected_string);
    EXPECT_EQ(row.flags, 0xFF01u);
    // The first added row comes after id 22, which is not part of the rising run, so the
    // comparison starts with the second. Being strict, it also rules out duplicate ids.
    if (i > kOriginalFunctionCount) {
      EXPECT_GT(row.id, FunctionTable[i - 1].id);
    }
    // Unlike the original rows, the added ones are shut down in the same order as they are
    // registered.
    EXPECT_EQ(kShutdownOrder[i], row.id);
  }
}

TEST_F(LifecycleTest, OffersTheTwentyFourFunctionsFirstThenTheAddedOnes) {
  ASSERT_EQ(host.Init(), 51);
  const auto names = RegisteredNames();
  ASSERT_EQ(names.size(), 24u + kAddedFunctionCount);
  const std::vector<std::string> first_24 = {"Lksp_Navigate",       "Lksp_GetActive",
                                             "Lksp_InputText",      "Lksp_InputTextItem",
                                             "Lksp_TextArea",       "Lksp_Button",
                                             "Lksp_Submit",         "Lksp_Click",
                                             "Lksp_ClickByKeyword", "Lksp_Setfocus",
                                             "Lksp_ieQuit",         "Lksp_GetHTML",
                                             "Lksp_GetHTMLItem",    "Lksp_SetHTML",
                                             "Lksp_Boolean",        "Lksp_SelectBox",
                                             "Lksp_TargetFrame",    "Lksp_GetInputTagText",
                                             "Lksp_GetImgProp",     "Lksp_URLDownloadToFile",
                                             "Lksp_GetURL",         "Lksp_GetItemNumByKeyword",
                                             "XMpl_FormatNumber",   "Lksp_Version"};
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 24), first_24);
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  for (size_t i = 24; i < names.size(); ++i) EXPECT_EQ(names[i].rfind("Lksp_", 0), 0u) << names[i];
  auto listed = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_TRUE(listed("XMpl_FormatNumber"));
  EXPECT_TRUE(listed("Lksp_Version"));
  for (const char* removed :
       {"XMpl_Evaluate", "XMpl_StartScript", "XMpl_UserFormatNumber", "XMpl_NumToWords"}) {
    EXPECT_FALSE(listed(removed)) << removed;
  }
}

TEST_F(LifecycleTest, FirstStartCreatesTheKeyWithTheDefaultPattern) {
  ASSERT_EQ(host.Init(), 51);
  const auto stored = StoredFormat();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->first, REG_SZ);
  // The text and its terminating zero unit.
  EXPECT_EQ(stored->second, std::u16string(u"1-(###)-###-####", 17));
  EXPECT_EQ(PreferenceText(), "1-(###)-###-####");
  // The mask keeps just the read, write and execute bits, so equality means full access for the
  // owner and none for group or others.
  EXPECT_EQ(std::filesystem::status(config.PreferenceKeyFolder()).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A start loads the text up to its first zero unit, or all of it when there is none. A value too
// long to read makes the start answer -2, with no pattern loaded and nothing registered.
TEST_F(LifecycleTest, StoredValueDecidesTheStart) {
  struct Case {
    const char* what;
    std::u16string stored;
    intptr_t answer;
    std::string loaded;
  };
  // Lengths are given explicitly where a zero unit belongs to the value, as a plain literal would
  // end there. The limit lies between the last two cases: 259 units are 518 bytes, 260 are 520.
  const Case cases[] = {
      {"a pattern with its zero", std::u16string(u"##-##\0", 6), 51, "##-##"},
      {"no terminating zero", u"(###)", 51, "(###)"},
      {"a zero inside", std::u16string(u"##\0##", 5), 51, "##"},
      {"empty", u"", 51, ""},
      {"259 units fit 518 bytes", std::u16string(259, u'#'), 51, std::string(259, '#')},
      {"more than 518 bytes", std::u16string(260, u'#'), -2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempConfigHome fresh;
    fmx_host::ForgetRegisteredFunctions();
    // The previous case's pattern must not leak into this one.
    HostErrorSlot slot{1, 0};
    // The text lives on between starts. Uncleared, the last case would still show the 259 signs of
    // the one before, although its own start loads nothing.
    FM_Text_AssignUnicode(FormatPreference(), u"", &slot);
    StoreFormatBytes(c.stored);
    EXPECT_EQ(host.Init(), c.answer);
    EXPECT_EQ(PreferenceText(), c.loaded);
    EXPECT_EQ(fmx_host::RegisteredFunctions().empty(), c.answer != 51);
  }
}

// The default pattern belongs to a missing key only: here the start must neither fall back to it
// nor write it.
TEST_F(LifecycleTest, KeyWithoutFormatStopsTheStartAndCreatesNothing) {
  CreateEmptyKey();
  EXPECT_EQ(host.Init(), -2);
  EXPECT_TRUE(fmx_host::RegisteredFunctions().empty());
  EXPECT_FALSE(StoredFormat());
}

TEST_F(LifecycleTest, GetStringServesTheStringTable) {
  struct Case {
    uint8_t id;
    uint32_t size;
    const char* text;
  };
  // Id 102 is the string id of the first function row, so the same table serves the prototypes.
  // The size counts the terminating zero: 4 leaves room for three characters, 1 for none. An
  // unknown id gives the empty text.
  const Case cases[] = {
      {131, 1024, "Lksp1YnYYnn"},
      {1, 1024, "Lksp1YnYYnn"},
      {128, 1024, "Larkspur"},
      {129, 1024, "-"},
      {102, 1024, "Lksp_Navigate( url )"},
      {128, 4, "Lar"},  // cut to the buffer with its zero
      {128, 1, ""},
      {200, 1024, ""},
  };
  for (const Case& c : cases) {
    // Cast because a uint8_t would be printed as a character.
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(Utf8(host.GetString(c.id, c.size)), c.text);
  }
}

TEST_F(LifecycleTest, GetStringFindsTheTableThroughTheRecordsInstance) {
  // With the record's usual instance, id 128 gives "Larkspur". An empty answer here shows that the
  // lookup uses the instance in the record and not one remembered elsewhere.
  host.record.instanceID = reinterpret_cast<void*>(0x1000);
  EXPECT_EQ(Utf8(host.GetString(128)), "");
}

TEST_F(LifecycleTest, OtherMessagesChangeNothing) {
  ASSERT_EQ(host.Init(), 51);
  const auto names = RegisteredNames();
  const uint64_t calls = fmx_host::HostCallCount();
  const int64_t objects = fmx_host::LiveHostObjects();
  for (uint8_t message : {1, 2, 3, 6, 8, 9, 255}) {
    // A marker set anew before each message, so that any write to the result shows, even a plain
    // 0.
    host.record.result = 12345;
    host.Send(message);
    EXPECT_EQ(host.record.result, 12345) << static_cast<int>(message);
  }
  EXPECT_EQ(fmx_host::HostCallCount(), calls);
  EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
  EXPECT_EQ(RegisteredNames(), names);
}

TEST_F(LifecycleTest, ShutdownUnregistersEverythingAndKeepsThePattern) {
  ASSERT_EQ(host.Init(), 51);
  // Taken after the start, so it includes the pattern text. Shutdown keeps that text, hence the
  // count is expected to be equal and not lower.
  const int64_t objects = fmx_host::LiveHostObjects();
  host.Send(kFMXT_Shutdown);
  EXPECT_TRUE(RegisteredNames().empty());
  EXPECT_EQ(PreferenceText(), "1-(###)-###-####");
  EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
}

TEST_F(LifecycleTest, RecordIsSavedOnEveryMessage) {
  ExternCallRecord other = host.record;
  other.whichCall = kFMXT_Idle;
  FMExternCallProc(&other);
  // Compares addresses: the plug-in keeps a pointer to the caller's record, not a copy, and the
  // next message replaces it.
  EXPECT_EQ(SavedRecord(), &other);
  host.Send(kFMXT_Reserved6);
  EXPECT_EQ(SavedRecord(), &host.record);
}

// Every host call of a start, failed in turn with each code: nothing escapes, and the start
// either answers another code than 51 with nothing registered and nothing leaked, or (when the
// refused call was a delete, whose failure the host alone reports) answers 51 having lost just
// the object the host would not delete.
TEST_F(LifecycleTest, HostFailureAtAnyCallOfTheStart) {
  ASSERT_EQ(host.Init(), 51);  // creates the key and the pattern text once
  fmx_host::ForgetRegisteredFunctions();
  // Measured on the second start, since the first makes extra calls to create things that then
  // persist. The rounds below repeat this second kind, so `calls` fits them.
  const uint64_t before = fmx_host::HostCallCount();
  ASSERT_EQ(host.Init(), 51);
  const uint64_t calls = fmx_host::HostCallCount() - before;
  ASSERT_GT(calls, 28u);
  // Summed over both codes without a reset, so the expected total at the end is twice that of one
  // pass.
  int refused_deletes = 0;
  for (int32_t code : {FMX_ERROR_OUT_OF_MEMORY, FMX_ERROR_GENERAL}) {
    for (uint64_t n = 1; n <= calls; ++n) {
      SCOPED_TRACE(testing::Message() << "call " << n << " code " << code);
      fmx_host::ForgetRegisteredFunctions();
      // Taken anew in each round, because a round with a refused delete leaves one object behind
      // for good and so raises the count for the rounds after it.
      const int64_t objects = fmx_host::LiveHostObjects();
      fmx_host::InjectFault(n, code);
      const intptr_t answer = host.Init();
      // Switched off before the checks, so that a fault still pending cannot hit a later call.
      fmx_host::InjectFault(0, 0);
      if (answer == 51) {
        ++refused_deletes;
        EXPECT_EQ(RegisteredNames().size(), 24u + kAddedFunctionCount);
        EXPECT_EQ(fmx_host::LiveHostObjects(), objects + 1);
      } else {
        EXPECT_TRUE(answer == FMX_ERROR_OUT_OF_MEMORY || answer == FMX_ERROR_GENERAL) << answer;
        EXPECT_TRUE(RegisteredNames().empty());
        EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
      }
    }
  }
  // Per row two name texts of "(" are deleted, plus the start's own three objects.
  EXPECT_EQ(refused_deletes, static_cast<int>(2 * (kFunctionCount + 3)));
}

// Out of memory at every allocation of a start in turn, the host library's included: no
// exception reaches the host, and a start that does not answer 51 leaves nothing registered.
TEST_F(LifecycleTest, OutOfMemoryAtAnyAllocationOfTheStart) {
  ASSERT_EQ(host.Init(), 51);  // creates the key and the pattern text once
  fmx_host::ForgetRegisteredFunctions();
  // Shared by the two lambdas: the first stores the answer of a start, the second judges it after
  // that start.
  intptr_t answer = 0;
  int refused = 0;
  const uint64_t failures = test_support::FailEachAllocationInTurn(
      [&] {
        // Fills the record by hand for a version inside the accepted range. The result is cleared
        // first, so a 51 left from the previous round cannot pass for this round's answer.
        host.record.extnVersion = 60;
        host.record.result = 0;
        host.record.whichCall = kFMXT_Init;
        FMExternCallProc(&host.record);
        answer = host.record.result;
      },
      [&](uint64_t n) {
        if (answer != 51) {
          ++refused;
          EXPECT_TRUE(RegisteredNames().empty()) << "allocation " << n << ", answer " << answer;
        }
        // Comes after the check, which needs the list as the start left it, and lets the next
        // round begin with an empty one.
        fmx_host::ForgetRegisteredFunctions();
      });
  // Guards against a loop that tested nothing: there must have been more failures than original
  // rows, and at least one start must have been refused.
  EXPECT_GT(failures, 28u);
  EXPECT_GT(refused, 0);
}

TEST_F(LifecycleTest, HostFailureAtAnyCallOfShutdown) {
  ASSERT_EQ(host.Init(), 51);
  const uint64_t before = fmx_host::HostCallCount();
  host.Send(kFMXT_Shutdown);
  const uint64_t calls = fmx_host::HostCallCount() - before;
  for (uint64_t n = 1; n <= calls; ++n) {
    SCOPED_TRACE(n);
    // Each round needs a complete start of its own, because the shutdown before it has emptied the
    // list.
    ASSERT_EQ(host.Init(), 51);
    const int64_t objects = fmx_host::LiveHostObjects();
    // Set after Init, so that n counts the calls of the shutdown and not those of the start.
    fmx_host::InjectFault(n, FMX_ERROR_GENERAL);
    host.Send(kFMXT_Shutdown);
    fmx_host::InjectFault(0, 0);
    // Only a refused delete of the plug-in id can keep an object alive.
    EXPECT_LE(fmx_host::LiveHostObjects(), objects + (n == calls ? 1 : 0));
  }
}

}  // namespace
