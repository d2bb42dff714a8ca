#include "platform/embedded/html/tag_names.h"

#include <string>
#include <unordered_map>

namespace embedded::html {
namespace {

constexpr std::string_view kTexts[] = {"",
#define LARKSPUR_TAG_TEXT(id, text) text,
                                       LARKSPUR_HTML_TAG_NAMES(LARKSPUR_TAG_TEXT)
#undef LARKSPUR_TAG_TEXT
};

const std::unordered_map<std::string_view, TagId>& Table() {
  static const auto* table = [] {
    auto* map = new std::unordered_map<std::string_view, TagId>();
    for (size_t i = 1; i < static_cast<size_t>(TagId::kCount); ++i) {
      map->emplace(kTexts[i], static_cast<TagId>(i));
    }
    return map;
  }();
  return *table;
}

}  // namespace

TagId LookUpTagName(std::string_view lower_case_name) {
  // Every listed name has 1 to 15 letters; most names on a page are short, so this test spares
  // the hash of long custom element names.
  if (lower_case_name.empty() || lower_case_name.size() > 15) return TagId::kUnknown;
  const auto& table = Table();
  auto found = table.find(lower_case_name);
  return found == table.end() ? TagId::kUnknown : found->second;
}

std::string_view TagNameText(TagId tag) { return kTexts[static_cast<size_t>(tag)]; }

}  // namespace embedded::html
