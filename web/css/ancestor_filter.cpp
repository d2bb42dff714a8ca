#include "web/css/ancestor_filter.h"

namespace web::css {
namespace {

// FNV-1a over a salt and the name (lower-cased when folding).
uint32_t Hash(char salt, std::string_view name, bool fold_case) {
  uint32_t hash = 2166136261u;
  auto mix = [&](char c) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  };
  mix(salt);
  for (char c : name) mix(fold_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  return hash == 0 ? 1 : hash;
}

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

uint32_t TagHash(std::string_view lower_name) { return Hash('t', lower_name, true); }
uint32_t IdHash(std::string_view id, bool fold_case) { return Hash('#', id, fold_case); }
uint32_t ClassHash(std::string_view name, bool fold_case) { return Hash('.', name, fold_case); }

void AncestorFilter::Add(uint32_t hash, int delta) {
  for (uint32_t index : {hash & kMask, (hash >> 12) & kMask}) {
    uint8_t& count = counts_[index];
    // A saturated count stays: it can no longer tell how many left.
    if (count == 255) continue;
    count = static_cast<uint8_t>(count + delta);
  }
}

void AncestorFilter::Update(const dom::Element& element, int delta) {
  // Tag names: lower case (type selectors match foreign elements without regard to case).
  Add(TagHash(element.local_name()), delta);
  if (const std::string* id = element.GetAttribute("id"); id && !id->empty())
    Add(IdHash(*id, quirks_), delta);
  if (const std::string* classes = element.GetAttribute("class")) {
    std::string_view list = *classes;
    size_t i = 0;
    while (i < list.size()) {
      while (i < list.size() && IsAsciiWhitespace(list[i])) ++i;
      size_t start = i;
      while (i < list.size() && !IsAsciiWhitespace(list[i])) ++i;
      if (i > start) Add(ClassHash(list.substr(start, i - start), quirks_), delta);
    }
  }
}

}  // namespace web::css
