// The keys of a US keyboard by the names scripts press them with: the key values of UI Events
// (https://www.w3.org/TR/uievents-key/: "Enter", "ArrowDown", "a", "A") or the codes of the
// physical keys (https://www.w3.org/TR/uievents-code/: "KeyA", "Space"), and chords of
// modifiers and a key ("Control+A", "Shift+Tab").
#pragma once

#include <string>
#include <string_view>

namespace keys {

// The modifier bits of a chord, as the DevTools protocol's Input domain numbers them.
constexpr int kAlt = 1;
constexpr int kControl = 2;
constexpr int kMeta = 4;
constexpr int kShift = 8;

struct Key {
  std::string key;   // the key value the page sees ("a", "A", "Enter")
  std::string code;  // the physical key ("KeyA", "Enter"); "" for a character no key makes
  int key_code = 0;  // the legacy keyCode (65, 13)
  std::string text;  // what the key types ("a", "\r" for Enter); "" for none
  int location = 0;  // 1 for the left modifier keys, 3 for the keypad
  int modifier = 0;  // the key's own modifier bit, for Shift, Control, Alt and Meta
};

struct Chord {
  int modifiers = 0;    // of the keys held before the last one
  Key key;              // the key pressed last, as the held modifiers make it (Shift+a: "A")
  std::string held[4];  // the modifier keys' names, in the order they are pressed
  int held_count = 0;
};

// Reads "Key" or "Mod+Mod+Key"; false for a name that is no key or a modifier that is none.
// A single character that no key of the layout makes is a key of its own (typed as text).
bool ParseChord(std::string_view text, Chord* chord);

// The key that types `character` (one UTF-8 character) on the layout, without modifiers being
// pressed: false when no key does (it is then inserted as text).
bool KeyForCharacter(std::string_view character, Key* key);

// The key named `name` (a key value or a code), without modifiers.
bool FindKey(std::string_view name, Key* key);

}  // namespace keys
