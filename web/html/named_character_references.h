// The named character references of https://html.spec.whatwg.org/multipage/named-characters.html.
#pragma once

#include <cstddef>
#include <string_view>

namespace web::html {

struct NamedCharacterReference {
  size_t length = 0;            // of the name matched (0: none matched)
  std::string_view characters;  // what it stands for, as UTF-8
};

// One row of the table: the name without its "&", and the characters as UTF-8.
struct NamedCharacterReferenceEntry {
  std::string_view name;
  std::string_view characters;
};
// Sorted by name (named_character_references_table.cpp, generated).
extern const NamedCharacterReferenceEntry kNamedCharacterReferences[];
extern const size_t kNamedCharacterReferenceCount;

// The longest name of the table that `text` starts with (the names include their ";" where they
// have one, and are matched case-sensitively).
NamedCharacterReference MatchNamedCharacterReference(std::string_view text);

}  // namespace web::html
