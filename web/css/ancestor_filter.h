// A counting Bloom filter of the ids, classes and tag names of the ancestors of the element being
// styled, as browsers keep one: a rule whose selector needs an ancestor with a class, id or tag
// that no ancestor has is rejected without running the matcher. It may say "perhaps" wrongly,
// never "no" wrongly.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "web/dom/node.h"

namespace web::css {

// The hashes a selector's compounds and the filter agree on; 0 is never one.
uint32_t TagHash(std::string_view lower_name);
uint32_t IdHash(std::string_view id, bool fold_case);
uint32_t ClassHash(std::string_view name, bool fold_case);

class AncestorFilter {
 public:
  explicit AncestorFilter(bool quirks) : quirks_(quirks) {}

  // An element's id, classes and tag name join or leave the filter (Pop undoes its Push).
  void Push(const dom::Element& element) { Update(element, +1); }
  void Pop(const dom::Element& element) { Update(element, -1); }

  bool MayContain(uint32_t hash) const {
    return counts_[hash & kMask] != 0 && counts_[(hash >> 12) & kMask] != 0;
  }

 private:
  static constexpr uint32_t kMask = (1u << 12) - 1;
  void Update(const dom::Element& element, int delta);
  void Add(uint32_t hash, int delta);

  bool quirks_;
  std::array<uint8_t, 1u << 12> counts_{};
};

}  // namespace web::css
