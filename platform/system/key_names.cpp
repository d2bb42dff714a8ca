/*
 * Turns key names, single characters and chords into the values a key event carries. All lookups
 * end in FindShifted, which works out letters by arithmetic and then scans kLayout from the top,
 * taking the first row that matches. FromRow turns that row into a Key, choosing the shifted or
 * plain value. ParseChord splits off the modifiers first, because whether Shift is held decides
 * which value the last key gets. A character that no key makes becomes a Key only in ParseChord;
 * KeyForCharacter answers false for it.
 */
#include "platform/system/key_names.h"

#include <cstring>

namespace keys {
namespace {

// One physical key, which can be looked up by its code, its plain value or its shifted value.
struct KeyRow {
  const char* code;
  int key_code;
  const char* key;
  const char* shift_key;  // null when Shift changes nothing
  const char* text;       // null: the key value when it is one character, else nothing
  int location;
};

// The US layout, as browsers define the keys of a standard keyboard.
constexpr KeyRow kLayout[] = {
    {"Escape", 27, "Escape", nullptr, nullptr, 0},
    {"F1", 112, "F1", nullptr, nullptr, 0},
    {"F2", 113, "F2", nullptr, nullptr, 0},
    {"F3", 114, "F3", nullptr, nullptr, 0},
    {"F4", 115, "F4", nullptr, nullptr, 0},
    {"F5", 116, "F5", nullptr, nullptr, 0},
    {"F6", 117, "F6", nullptr, nullptr, 0},
    {"F7", 118, "F7", nullptr, nullptr, 0},
    {"F8", 119, "F8", nullptr, nullptr, 0},
    {"F9", 120, "F9", nullptr, nullptr, 0},
    {"F10", 121, "F10", nullptr, nullptr, 0},
    {"F11", 122, "F11", nullptr, nullptr, 0},
    {"F12", 123, "F12", nullptr, nullptr, 0},
    {"Backquote", 192, "`", "~", nullptr, 0},
    {"Digit1", 49, "1", "!", nullptr, 0},
    {"Digit2", 50, "2", "@", nullptr, 0},
    {"Digit3", 51, "3", "#", nullptr, 0},
    {"Digit4", 52, "4", "$", nullptr, 0},
    {"Digit5", 53, "5", "%", nullptr, 0},
    {"Digit6", 54, "6", "^", nullptr, 0},
    {"Digit7", 55, "7", "&", nullptr, 0},
    {"Digit8", 56, "8", "*", nullptr, 0},
    {"Digit9", 57, "9", "(", nullptr, 0},
    {"Digit0", 48, "0", ")", nullptr, 0},
    {"Minus", 189, "-", "_", nullptr, 0},
    {"Equal", 187, "=", "+", nullptr, 0},
    {"Backslash", 220, "\\", "|", nullptr, 0},
    {"Backspace", 8, "Backspace", nullptr, nullptr, 0},
    {"Tab", 9, "Tab", nullptr, nullptr, 0},
    {"BracketLeft", 219, "[", "{", nullptr, 0},
    {"BracketRight", 221, "]", "}", nullptr, 0},
    {"CapsLock", 20, "CapsLock", nullptr, nullptr, 0},
    {"Semicolon", 186, ";", ":", nullptr, 0},
    {"Quote", 222, "'", "\"", nullptr, 0},
    {"Enter", 13, "Enter", nullptr, "\r", 0},
    {"Comma", 188, ",", "<", nullptr, 0},
    {"Period", 190, ".", ">", nullptr, 0},
    {"Slash", 191, "/", "?", nullptr, 0},
    {"Space", 32, " ", nullptr, nullptr, 0},
    {"ShiftLeft", 16, "Shift", nullptr, nullptr, 1},
    {"ControlLeft", 17, "Control", nullptr, nullptr, 1},
    {"AltLeft", 18, "Alt", nullptr, nullptr, 1},
    {"MetaLeft", 91, "Meta", nullptr, nullptr, 1},
    {"Insert", 45, "Insert", nullptr, nullptr, 0},
    {"Delete", 46, "Delete", nullptr, nullptr, 0},
    {"Home", 36, "Home", nullptr, nullptr, 0},
    {"End", 35, "End", nullptr, nullptr, 0},
    {"PageUp", 33, "PageUp", nullptr, nullptr, 0},
    {"PageDown", 34, "PageDown", nullptr, nullptr, 0},
    {"ArrowUp", 38, "ArrowUp", nullptr, nullptr, 0},
    {"ArrowDown", 40, "ArrowDown", nullptr, nullptr, 0},
    {"ArrowLeft", 37, "ArrowLeft", nullptr, nullptr, 0},
    {"ArrowRight", 39, "ArrowRight", nullptr, nullptr, 0},
};

// Matches exact, case-sensitive key values. "Ctrl" and the code "ShiftLeft" both give 0, which
// ParseChord takes to mean "not a modifier".
int ModifierBit(std::string_view key) {
  if (key == "Shift") return kShift;
  if (key == "Control") return kControl;
  if (key == "Alt") return kAlt;
  if (key == "Meta") return kMeta;
  return 0;
}

Key FromRow(const KeyRow& row, bool shifted) {
  Key key;
  key.code = row.code;
  key.key_code = row.key_code;
  key.key = shifted && row.shift_key ? row.shift_key : row.key;
  // An explicit text wins, as with Enter's "\r". Otherwise a one-character value types itself
  // after Shift is applied: Digit1 with Shift has key "!" and text "!". Longer values such as
  // "Tab" type nothing.
  if (row.text) {
    key.text = row.text;
  } else if (key.key.size() == 1) {
    key.text = key.key;
  }
  key.location = row.location;
  key.modifier = ModifierBit(key.key);
  return key;
}

// The letters, which the table above leaves out: KeyA..KeyZ, keyCode 65..90.
bool LetterKey(std::string_view name, bool shifted, Key* key) {
  // Stays 0 when the name is no letter.
  char letter = 0;
  if (name.size() == 1 &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
    letter = name[0];
  else if (name.size() == 4 && name.substr(0, 3) == "Key" && name[3] >= 'A' && name[3] <= 'Z')
    letter = static_cast<char>(name[3] - 'A' + 'a');
  if (!letter) return false;
  // In ASCII the capitals (65 to 90) come before the small letters (97 to 122), so one comparison
  // tells them apart.
  const char lower = letter >= 'a' ? letter : static_cast<char>(letter - 'A' + 'a');
  const char upper = static_cast<char>(lower - 'a' + 'A');
  // A capital given by name stays a capital without Shift: in "Control+A" the key is "A" while the
  // modifiers hold only Control.
  const char typed = shifted || (letter >= 'A' && letter <= 'Z') ? upper : lower;
  key->code = std::string("Key") + upper;
  // keyCode is the capital's code for either case, so "a" and "A" both give 65.
  key->key_code = upper;
  key->key = std::string(1, typed);
  key->text = key->key;
  key->location = 0;
  key->modifier = 0;
  return true;
}

bool FindShifted(std::string_view name, bool shifted, Key* key) {
  if (LetterKey(name, shifted, key)) return true;
  for (const KeyRow& row : kLayout) {
    // Being named by its shifted value selects that value even with no Shift held: "?" finds the
    // Slash row and yields "?", not "/". The null check matters because many rows have no shifted
    // value.
    if (name == row.code || name == row.key || (row.shift_key && name == row.shift_key)) {
      *key = FromRow(row, shifted || (row.shift_key && name == row.shift_key));
      return true;
    }
  }
  return false;
}

// The length of the UTF-8 character that `lead` starts.
size_t CharacterLength(unsigned char lead) {
  // The top bits of the first byte give the length: "é" starts with 0xC3, and 0xC3 & 0xE0 is 0xC0,
  // so it is 2 bytes long. Whatever matches none of the first three patterns counts as 4.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

}  // namespace

bool FindKey(std::string_view name, Key* key) { return FindShifted(name, false, key); }

bool KeyForCharacter(std::string_view character, Key* key) {
  if (character == "\n" || character == "\r") return FindKey("Enter", key);
  // The layout makes only one-byte characters, so a longer UTF-8 character has no key here.
  if (character.size() != 1) return false;
  if (!FindKey(character, key)) return false;
  // Only the key that makes the character itself (not "Enter" for "E"...).
  return key->key == character;
}

// The output is reset first, but a failed parse can leave it partly filled: "Control+" stores
// Control before it is rejected. Callers should read it only after true.
bool ParseChord(std::string_view text, Chord* chord) {
  *chord = Chord{};
  if (text.empty()) return false;
  // The last part is the key; "+" itself may be it ("Shift++").
  std::string_view last;
  std::string_view rest;
  // Tested before the general split, which would take the final "+" as a separator and find no key
  // after it. "Shift++" gives last "+" and rest "Shift".
  if (text.size() >= 2 && text.substr(text.size() - 2) == "++") {
    last = "+";
    rest = text.substr(0, text.size() - 2);
  } else if (text == "+") {
    last = "+";
  } else {
    const size_t plus = text.rfind('+');
    last = plus == std::string_view::npos ? text : text.substr(plus + 1);
    rest = plus == std::string_view::npos ? std::string_view() : text.substr(0, plus);
  }
  // Takes modifiers from left to right, so `held` keeps the order in which they were written.
  while (!rest.empty()) {
    const size_t plus = rest.find('+');
    const std::string_view part = rest.substr(0, plus);
    const int bit = ModifierBit(part);
    // `held` has four slots, so a fifth modifier fails instead of writing past the end. A repeated
    // one uses another slot but sets the same bit.
    if (!bit || chord->held_count == 4) return false;
    chord->held[chord->held_count++] = std::string(part);
    chord->modifiers |= bit;
    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
  }
  if (last.empty()) return false;
  // Of the held modifiers only Shift changes the key's value: "Shift+1" gives "!", while
  // "Control+a" stays "a".
  if (FindShifted(last, (chord->modifiers & kShift) != 0, &chord->key)) return true;
  // One character that no key makes: typed as it is.
  if (CharacterLength(static_cast<unsigned char>(last[0])) == last.size()) {
    chord->key = Key{};
    chord->key.key = std::string(last);
    chord->key.text = chord->key.key;
    return true;
  }
  return false;
}

}  // namespace keys
