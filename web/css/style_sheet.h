// Style sheets as the cascade reads them: the style rules that apply to the one device this
// engine is, in order of appearance, with their cascade layers. Conditional rules (@media,
// @supports) are decided while the sheet is read; @import loads the sheets it names in place;
// nested rules are flattened, & standing for their parent's selector; @layer gives rules their
// layer (https://www.w3.org/TR/css-cascade-5/#layering). Other at-rules (@font-face,
// @keyframes, @container, @scope...) hold nothing the cascade computes here and are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/css/properties.h"
#include "web/css/rule_parser.h"
#include "web/css/selector.h"

namespace web::css {

struct StyleRule {
  std::shared_ptr<const SelectorList> selectors;
  std::vector<Declaration> declarations;
  uint32_t layer = 0;  // a layer of the builder's tree; 0 is the unlayered root
};

// A style sheet fetched for @import (or <link>): its text, decoded, and its final address.
struct LoadedSheet {
  std::string text;
  std::string url;
};
// Fetches and decodes the sheet at an absolute address; nullopt when it cannot be had.
using SheetLoader = std::function<std::optional<LoadedSheet>(const std::string& url)>;

// How much @import may pull in: how deep imports nest, and how many sheets one document's
// imports load in all. A sheet that imports one of the sheets it is imported from is skipped.
constexpr int kMaxImportDepth = 16;
constexpr int kMaxImportedSheets = 256;

// The declarations of a style attribute (https://drafts.csswg.org/css-style-attr/).
std::vector<Declaration> ParseStyleAttribute(std::string_view text);

class StyleSheetBuilder {
 public:
  // `loader` may be null: then @import loads nothing.
  explicit StyleSheetBuilder(const SheetLoader* loader) : loader_(loader) {}

  // Adds the rules of one sheet, after those added before. `url` is the sheet's address (the
  // base of its @import URLs; the document's base URL for a <style> element).
  void AddSheet(std::string_view text, const std::string& url);

  const std::vector<StyleRule>& rules() const { return rules_; }
  std::vector<StyleRule> TakeRules() { return std::move(rules_); }
  // The rank of each layer of the tree (index: StyleRule::layer); a higher rank wins among
  // normal declarations, a lower one among important declarations. The unlayered root ranks
  // highest.
  std::vector<uint32_t> LayerRanks() const;

 private:
  struct Layer {
    std::string name;  // "" for an anonymous layer
    uint32_t parent = 0;
    std::vector<uint32_t> children;
  };
  struct Context;

  void AddSheet(std::string_view text, const std::string& url, uint32_t layer,
                std::vector<std::string>& import_chain);
  void AddRule(ParsedRule& rule, const Context& context);
  void AddStyleRule(ParsedRule& rule, const Context& context);
  void AddImport(const ParsedRule& rule, const Context& context);
  // The layer a dotted name (a.b) of `values[begin, end)` leads to under `parent`, made when it
  // is new; nullopt when it is no layer name.
  std::optional<uint32_t> LayerFor(uint32_t parent, const std::vector<ComponentValue>& values,
                                   size_t begin, size_t end);
  uint32_t AnonymousLayer(uint32_t parent);

  const SheetLoader* loader_;
  std::vector<StyleRule> rules_;
  std::vector<Layer> layers_ = {Layer{}};
  int imported_sheets_ = 0;
};

}  // namespace web::css
