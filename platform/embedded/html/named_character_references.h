// The named character references of https://html.spec.whatwg.org/multipage/named-characters.html.
#pragma once

#include <cstddef>
#include <string_view>

namespace embedded::html {

struct NamedCharacterReference {
  size_t length = 0;            // of the name matched (0: none matched)
  std::string_view characters;  // what it stands for, as UTF-8
};

// The longest name of the table that `text` starts with (the names include their ";" where they
// have one, and are matched case-sensitively).
NamedCharacterReference MatchNamedCharacterReference(std::string_view text);

}  // namespace embedded::html
