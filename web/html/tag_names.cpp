#include "web/html/tag_names.h"

#include <cstdint>

namespace web::html {
namespace {

constexpr std::string_view kTexts[] = {"",
#define LARKSPUR_TAG_TEXT(id, text) text,
                                       LARKSPUR_HTML_TAG_NAMES(LARKSPUR_TAG_TEXT)
#undef LARKSPUR_TAG_TEXT
};

// OPTIMIZATION: an open-addressing table over a cheap hash of the (short) names, built once:
// looking up a tag name is a few instructions and one comparison.
constexpr size_t kSlots = 512;

uint32_t Hash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

struct Table {
  TagId slots[kSlots] = {};
  Table() {
    for (size_t i = 1; i < static_cast<size_t>(TagId::kCount); ++i) {
      size_t slot = Hash(kTexts[i]) & (kSlots - 1);
      while (slots[slot] != TagId::kUnknown) slot = (slot + 1) & (kSlots - 1);
      slots[slot] = static_cast<TagId>(i);
    }
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

TagId LookUpTagName(std::string_view lower_case_name) {
  // Every listed name has 1 to 15 letters; most names on a page are short, so this test spares
  // the hash of long custom element names.
  if (lower_case_name.empty() || lower_case_name.size() > 15) return TagId::kUnknown;
  const Table& table = TheTable();
  for (size_t slot = Hash(lower_case_name) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    TagId tag = table.slots[slot];
    if (tag == TagId::kUnknown || kTexts[static_cast<size_t>(tag)] == lower_case_name) return tag;
  }
}

std::string_view TagNameText(TagId tag) { return kTexts[static_cast<size_t>(tag)]; }

}  // namespace web::html
