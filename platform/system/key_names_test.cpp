// Key names and chords as scripts write them, and the key each character is typed with.
#include "platform/system/key_names.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyNames, ChordsReadAsTheirKeysAndModifiers) {
  // For a row with ok false only `text` and `ok` are used; the other columns are fillers.
  struct Case {
    const char* text;
    bool ok;
    int modifiers;
    const char* key;
    const char* code;
    int key_code;
    const char* typed;
  };
  // "A" and "Control+A" expect a capital with no Shift bit, because modifiers report only what the
  // chord itself names. "+" and "Shift++" yield the same key and differ just in that bit. "é" has
  // no key on the layout and so has an empty code and keyCode 0.
  const Case cases[] = {
      {"Enter", true, 0, "Enter", "Enter", 13, "\r"},
      {"Tab", true, 0, "Tab", "Tab", 9, ""},
      {"Shift+Tab", true, keys::kShift, "Tab", "Tab", 9, ""},
      {"ArrowDown", true, 0, "ArrowDown", "ArrowDown", 40, ""},
      {"Backspace", true, 0, "Backspace", "Backspace", 8, ""},
      {"Escape", true, 0, "Escape", "Escape", 27, ""},
      {"a", true, 0, "a", "KeyA", 65, "a"},
      {"A", true, 0, "A", "KeyA", 65, "A"},
      {"KeyA", true, 0, "a", "KeyA", 65, "a"},
      {"Shift+a", true, keys::kShift, "A", "KeyA", 65, "A"},
      {"Control+A", true, keys::kControl, "A", "KeyA", 65, "A"},
      {"Control+Shift+ArrowLeft", true, keys::kControl | keys::kShift, "ArrowLeft", "ArrowLeft", 37,
       ""},
      {"Shift+1", true, keys::kShift, "!", "Digit1", 49, "!"},
      {"Space", true, 0, " ", "Space", 32, " "},
      {"+", true, 0, "+", "Equal", 187, "+"},
      {"Shift++", true, keys::kShift, "+", "Equal", 187, "+"},
      {"é", true, 0, "é", "", 0, "é"},
      {"", false, 0, "", "", 0, ""},
      {"Enterr", false, 0, "", "", 0, ""},
      {"Ctrl+A", false, 0, "", "", 0, ""},
      {"Control+", false, 0, "", "", 0, ""},
      {"ab", false, 0, "", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    keys::Chord chord;
    // Fatal, so a wrong verdict ends the whole test and later rows are not tried.
    ASSERT_EQ(keys::ParseChord(c.text, &chord), c.ok);
    // A rejected chord may be partly filled, so its contents are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(chord.modifiers, c.modifiers);
    EXPECT_EQ(chord.key.key, c.key);
    EXPECT_EQ(chord.key.code, c.code);
    EXPECT_EQ(chord.key.key_code, c.key_code);
    EXPECT_EQ(chord.key.text, c.typed);
  }
}

TEST(KeyNames, CharactersAreTypedWithTheKeyThatMakesThem) {
  keys::Key key;
  ASSERT_TRUE(keys::KeyForCharacter("E", &key));
  EXPECT_EQ(key.key, "E");  // the letter, not Enter or Escape
  ASSERT_TRUE(keys::KeyForCharacter("\n", &key));
  EXPECT_EQ(key.key, "Enter");
  // The character is the shifted value of its key, so this checks that shifted values are searched
  // too.
  ASSERT_TRUE(keys::KeyForCharacter("?", &key));
  EXPECT_EQ(key.code, "Slash");
  // Two bytes in UTF-8, so it is turned down on its length before any lookup.
  EXPECT_FALSE(keys::KeyForCharacter("ü", &key));  // inserted as text
}

}  // namespace
