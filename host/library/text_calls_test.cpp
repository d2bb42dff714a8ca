#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/library/host_test_support.h"
#include "testing/support/test_support.h"

namespace {

using fmx_host_test::OwnedText;
using fmx_host_test::Slot;

// As a size it reaches past the end and is cut there; as a position it is itself past the end and
// fails; as the result of FM_Text_Find it means nothing was found.
constexpr uint32_t kEnd = FMX_SIZE_END;

// One range, tried on three calls that must agree on the error code. In a failing case `set` and
// `deleted` hold the starting texts, since a refused call changes nothing.
struct RangeCase {
  const char* what;
  uint32_t position;
  uint32_t size;
  std::u16string set;      // FM_Text_SetText of u"abcdef"
  std::u16string deleted;  // FM_Text_DeleteText on u"abcdef"
  int32_t code;
};

TEST(TextCalls, RangesOfSetAppendAndDelete) {
  // Position 6 is the length of "abcdef" and still valid: it gives an empty range, so set empties
  // the target and delete removes nothing. Position 7 is the first that fails.
  const RangeCase cases[] = {
      {"middle", 1, 3, u"bcd", u"aef", 0},
      {"size to the end", 2, kEnd, u"cdef", u"ab", 0},
      {"size past the end is cut", 4, 100, u"ef", u"abcd", 0},
      {"position at the end", 6, 2, u"", u"abcdef", 0},
      {"position past the end", 7, 1, u"keep", u"abcdef", FMX_ERROR_GENERAL},
      {"position far past the end", kEnd, kEnd, u"keep", u"abcdef", FMX_ERROR_GENERAL},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    OwnedText source(u"abcdef");
    OwnedText target(u"keep");
    Slot slot;
    FM_Text_SetText(target.get(), source.get(), c.position, c.size, &slot);
    EXPECT_EQ(slot.code, c.code);
    EXPECT_EQ(target.units(), c.set);

    OwnedText appended(u">");
    Slot append_slot;
    FM_Text_AppendText(appended.get(), source.get(), c.position, c.size, &append_slot);
    EXPECT_EQ(append_slot.code, c.code);
    // In a failing case c.set is "keep", the old text of the other target, so it can't be used to
    // build the expected text here.
    EXPECT_EQ(appended.units(), c.code == 0 ? u">" + c.set : u">");

    OwnedText victim(u"abcdef");
    Slot delete_slot;
    FM_Text_DeleteText(victim.get(), c.position, c.size, &delete_slot);
    EXPECT_EQ(delete_slot.code, c.code);
    EXPECT_EQ(victim.units(), c.deleted);
  }
}

// The source range must be copied out before the target is written. Units 2 and 3 of "abcdef" make
// the text "cd", and appending all of that to itself gives "cdcd".
TEST(TextCalls, SetTextFromItself) {
  OwnedText text(u"abcdef");
  Slot slot;
  FM_Text_SetText(text.get(), text.get(), 2, 2, &slot);
  FM_Text_AppendText(text.get(), text.get(), 0, kEnd, &slot);
  EXPECT_EQ(slot.code, 0);
  EXPECT_EQ(text.units(), u"cdcd");
}

TEST(TextCalls, Find) {
  struct Case {
    std::u16string search;
    uint32_t start;
    uint32_t found;
    int32_t code;
  };
  // The text has 20 units, with "a" at 6 and 10, so a search from 7 gives 10. Start 20 is allowed
  // and finds nothing, while 21 fails; both return kEnd, and only the slot's code tells them
  // apart. An empty search text is found at the start position itself.
  const Case cases[] = {
      {u"(", 0, 13, 0},    {u"a", 0, 6, 0},     {u"a", 7, 10, 0},
      {u"a", 11, kEnd, 0}, {u"url", 0, 15, 0},  {u"", 3, 3, 0},
      {u"x", 0, kEnd, 0},  {u")", 20, kEnd, 0}, {u"(", 21, kEnd, FMX_ERROR_GENERAL},
  };
  OwnedText text(u"Lksp_Navigate( url )");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search.begin(), c.search.end()) + " from " +
                 std::to_string(c.start));
    OwnedText search(c.search);
    Slot slot;
    EXPECT_EQ(FM_Text_Find(text.get(), search.get(), c.start, &slot), c.found);
    EXPECT_EQ(slot.code, c.code);
  }
}

TEST(TextCalls, SizesCountUtf16Units) {
  OwnedText text;
  Slot slot;
  const FMX_Unichar units[] = {u'a', 0xD83D, 0xDE00, u'b', 0};  // a, U+1F600, b
  FM_Text_AssignUnicode(text.get(), units, &slot);
  EXPECT_EQ(FM_Text_GetSize(text.get(), &slot), 4u);
  FMX_Unichar out[4] = {u'x', u'x', u'x', u'x'};
  // Position 1 and size 2 cover just the surrogate pair, so the third unit of the buffer must keep
  // its 'x'.
  FM_Text_GetUnicode(text.get(), out, 1, 2, &slot);
  EXPECT_EQ(out[0], 0xD83D);
  EXPECT_EQ(out[1], 0xDE00);
  EXPECT_EQ(out[2], u'x');  // no terminator added
  // A length of 2 splits the pair: lengths count units, and the text then ends in a lone high
  // surrogate.
  FM_Text_AssignUnicodeWithLength(text.get(), units, 2, &slot);
  EXPECT_EQ(text.units(), std::u16string(units, 2));
  // With kEnd the length comes from the terminating zero, which is not stored: 4 units of the 5 in
  // the array.
  FM_Text_AssignUnicodeWithLength(text.get(), units, kEnd, &slot);
  EXPECT_EQ(text.units(), std::u16string(units, 4));
  EXPECT_EQ(slot.code, 0);
}

// The text holds "old" before the call, so `expected` is "old" where the call fails: bytes are
// decoded into a separate string that replaces the text only on success.
struct AssignCase {
  const char* code_page;  // LARKSPUR_CODEPAGE
  const char* bytes;
  int32_t encoding;
  std::u16string expected;
  int32_t code;
};

TEST(TextCalls, AssignDecodesTheEncoding) {
  // An invalid byte becomes U+FFFD and is no error, but an unknown encoding code or code page is.
  // Encodings 1 and 2 ignore the native page. The literal with \xFF is split because a following b
  // would be read as another hex digit.
  const AssignCase cases[] = {
      {"UTF-8", "h\xC3\xA9llo", FMX_ENCODING_NATIVE, u"h\u00E9llo", 0},
      {"UTF-8",
       "a\xFF"
       "b",
       FMX_ENCODING_NATIVE, u"a\uFFFDb", 0},
      {"ISO-8859-1", "h\xE9llo", FMX_ENCODING_NATIVE, u"h\u00E9llo", 0},
      {"Shift_JIS", "\x93\xFA\x96\x7B", FMX_ENCODING_NATIVE, u"\u65E5\u672C", 0},
      {"ISO-8859-1", "h\xC3\xA9", FMX_ENCODING_UTF8, u"h\u00E9", 0},
      {"UTF-8", "h\xE9", FMX_ENCODING_LATIN1, u"h\u00E9", 0},
      {"UTF-8", "x", 7, u"old", FMX_ERROR_GENERAL},
      {"NO-SUCH-CODE-PAGE", "x", FMX_ENCODING_NATIVE, u"old", FMX_ERROR_GENERAL},
  };
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(std::string(c.code_page) + " / " + std::to_string(c.encoding));
    test_support::ScopedEnvironmentVariable code_page("LARKSPUR_CODEPAGE", c.code_page);
    OwnedText text(u"old");
    Slot slot;
    FM_Text_Assign(text.get(), c.bytes, c.encoding, &slot);
    EXPECT_EQ(slot.code, c.code);
    EXPECT_EQ(text.units(), c.expected);
  }
}

// `buffer_size` counts the terminator, so at most buffer_size - 1 bytes of text fit.
struct GetBytesCase {
  const char* what;
  const char* code_page;
  std::u16string units;
  uint32_t buffer_size;
  uint32_t position;
  uint32_t size;
  int32_t encoding;
  std::string expected;
  int32_t code;
};

TEST(TextCalls, GetBytesEncodesCutsOnCharactersAndTerminates) {
  // With 3 bytes, two are left for text; "h" takes one and the two-byte character would need two
  // more, so only "h" is written. In the case of pairs to a one-byte page, twice the buffer is 6
  // units and the sixth is a high surrogate, so a seventh is taken to keep the pair whole before
  // conversion. The result is then cut to "a?".
  const GetBytesCase cases[] = {
      {"whole", "UTF-8", u"h\u00E9llo", 64, 0, kEnd, 0, "h\xC3\xA9llo", 0},
      {"range", "UTF-8", u"h\u00E9llo", 64, 1, 2, 0, "\xC3\xA9l", 0},
      {"cut before a two-byte character", "UTF-8", u"h\u00E9llo", 3, 0, kEnd, 0, "h", 0},
      {"cut after it", "UTF-8", u"h\u00E9llo", 4, 0, kEnd, 0, "h\xC3\xA9", 0},
      {"cut before a surrogate pair", "UTF-8", u"a\U0001F600", 5, 0, kEnd, 0, "a", 0},
      {"pair whole", "UTF-8", u"a\U0001F600", 6, 0, kEnd, 0, "a\xF0\x9F\x98\x80", 0},
      {"half a pair is a lone surrogate", "UTF-8", u"a\U0001F600", 16, 0, 2, 0, "a?", 0},
      {"room for the terminator only", "UTF-8", u"abc", 1, 0, kEnd, 0, "", 0},
      {"latin-1 lacks the euro", "ISO-8859-1", u"\u00E9\u20AC!", 16, 0, kEnd, 0, "\xE9?!", 0},
      {"shift_jis", "Shift_JIS", u"\u65E5\u672C", 16, 0, kEnd, 0, "\x93\xFA\x96\x7B", 0},
      {"shift_jis cut inside a character", "Shift_JIS", u"\u65E5\u672C", 4, 0, kEnd, 0, "\x93\xFA",
       0},
      {"shift_jis lacks e-acute", "Shift_JIS", u"\u00E9\u65E5", 16, 0, kEnd, 0, "?\x93\xFA", 0},
      {"utf-8 asked with a latin-1 native page", "ISO-8859-1", u"\u20AC", 16, 0, kEnd, 1,
       "\xE2\x82\xAC", 0},
      {"latin-1 asked", "UTF-8", u"\u00E9\u20AC", 16, 0, kEnd, 2, "\xE9?", 0},
      {"long text, short buffer", "UTF-8", std::u16string(5000, u'\u00E9'), 6, 0, kEnd, 0,
       "\xC3\xA9\xC3\xA9", 0},
      {"pairs to a one-byte page", "ISO-8859-1", u"a\U0001F600\U0001F600\U0001F600", 3, 0, kEnd, 0,
       "a?", 0},
      {"position at the end", "UTF-8", u"abc", 16, 3, kEnd, 0, "", 0},
      {"position past the end", "UTF-8", u"abc", 16, 4, kEnd, 0, "", FMX_ERROR_GENERAL},
      {"unknown encoding", "UTF-8", u"abc", 16, 0, kEnd, 9, "", FMX_ERROR_GENERAL},
  };
  for (const GetBytesCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScopedEnvironmentVariable code_page("LARKSPUR_CODEPAGE", c.code_page);
    OwnedText text(c.units);
    // Eight spare bytes filled with '#' follow the part the call is told about; the first of them
    // is checked below.
    std::vector<char> buffer(c.buffer_size + 8, '#');
    Slot slot;
    FM_Text_GetBytes(text.get(), buffer.data(), c.buffer_size, c.position, c.size, c.encoding,
                     &slot);
    EXPECT_EQ(slot.code, c.code);
    // Reads up to the first zero, so failing cases need a terminator too: the call empties the
    // buffer before it checks the encoding and the range.
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    EXPECT_EQ(buffer[c.buffer_size], '#') << "wrote past the buffer";
  }
}

TEST(TextCalls, GetBytesIntoNoBufferWritesNothing) {
  OwnedText text(u"abc");
  char guard = '#';
  Slot slot;
  // A buffer size of 0 succeeds without writing even a terminator. The null buffer below fails
  // because its size is 4.
  FM_Text_GetBytes(text.get(), &guard, 0, 0, kEnd, 0, &slot);
  EXPECT_EQ(slot.code, 0);
  EXPECT_EQ(guard, '#');
  FM_Text_GetBytes(text.get(), nullptr, 4, 0, kEnd, 0, &slot);
  EXPECT_EQ(slot.code, FMX_ERROR_GENERAL);
}

TEST(TextCalls, BadObjectsAndSlotsFailWithoutEffect) {
  Slot slot;
  FM_Text_Assign(nullptr, "x", 0, &slot);
  EXPECT_EQ(slot.code, FMX_ERROR_GENERAL);

  FMX_Text* gone = FM_Text_Constructor1(&slot);
  FM_Text_Delete(gone, &slot);
  Slot after_delete;
  // 0 is what the call returns on failure, and an empty text gives it too, so the code is checked
  // as well.
  EXPECT_EQ(FM_Text_GetSize(gone, &after_delete), 0u);
  EXPECT_EQ(after_delete.code, FMX_ERROR_GENERAL);
  FM_Text_Delete(gone, &after_delete);  // deleting twice is refused, not a crash
  EXPECT_EQ(after_delete.code, FMX_ERROR_GENERAL);

  OwnedText text(u"old");
  // Slot starts with 1 in the first field; a 2 there makes the call fail, yet the code is still
  // written to the slot.
  HostErrorSlot wrong_version{2, 0};
  FM_Text_Assign(text.get(), "new", 0, &wrong_version);
  EXPECT_EQ(wrong_version.code, FMX_ERROR_GENERAL);
  EXPECT_EQ(text.units(), u"old");
  // Without a slot there is nowhere to report a code, so the unchanged text is the only sign that
  // the call did nothing.
  FM_Text_Assign(text.get(), "new", 0, nullptr);
  EXPECT_EQ(text.units(), u"old");

  // A text of another kind of object is no text.
  FMX_FixPt* number = FM_FixPt_Constructor1(1, 16, &slot);
  // A new slot, since `slot` has already taken a failure above and this code must come from the
  // next call.
  Slot wrong_type;
  FM_Text_GetSize(reinterpret_cast<FMX_Text*>(number), &wrong_type);
  EXPECT_EQ(wrong_type.code, FMX_ERROR_GENERAL);
  FM_FixPt_Delete(number, &slot);
}

}  // namespace
