#include "web/html/named_character_references.h"

#include <algorithm>

namespace web::html {
NamedCharacterReference MatchNamedCharacterReference(std::string_view text) {
  // The entries that start with the first k characters of `text` are a range of the sorted
  // table; it narrows as k grows, and the longest entry met that is exactly those k characters
  // is the match.
  using Entry = NamedCharacterReferenceEntry;
  const Entry* first = kNamedCharacterReferences;
  const Entry* last = kNamedCharacterReferences + kNamedCharacterReferenceCount;
  NamedCharacterReference match;
  for (size_t k = 0; k < text.size() && first != last; ++k) {
    char c = text[k];
    first = std::lower_bound(first, last, c, [k](const Entry& entry, char value) {
      return entry.name.size() <= k || entry.name[k] < value;
    });
    last = std::upper_bound(first, last, c, [k](char value, const Entry& entry) {
      return entry.name.size() > k && value < entry.name[k];
    });
    if (first != last && first->name.size() == k + 1) {
      match.length = k + 1;
      match.characters = first->characters;
    }
  }
  return match;
}

}  // namespace web::html
