/*
 * Turns style sheet text into a flat list of style rules plus a tree of cascade layers. AddSheet
 * hands each parsed rule to AddRule, which drops it, descends into its block, loads an import or
 * passes it to AddStyleRule. Both recurse through child rules, and a Context carries the layer,
 * parent selectors and import state down. Rules are appended to rules_ in order of appearance, an
 * imported sheet's rules at the point of its @import. Layers are named by their index in layers_,
 * so entries must not be reordered once a rule refers to them. LayerRanks turns the tree into an
 * order and reads it as it stands, so call it after the last sheet is added.
 */
#include "web/css/style_sheet.h"

#include <algorithm>

#include "web/css/media_query.h"
#include "web/css/selector_parser.h"
#include "web/css/supports.h"
#include "web/infra/ascii_case.h"
#include "web/url/url.h"

namespace web::css {
namespace {

// These are the at-rules whose blocks AddRule descends into. The two lists of names have to agree:
// AddRule drops a name it has no branch for.
bool WantsRulesOf(std::string_view name) {
  return name == "media" || name == "supports" || name == "layer";
}

// One static instance serves both whole sheets and style attributes, so the two are parsed with
// the same callbacks.
const ParseOptions& Options() {
  static const ParseOptions options{IsComputedProperty, WantsRulesOf};
  return options;
}

// The result can be empty. AddRule and AddStyleRule check for that and then store no rule.
std::vector<Declaration> Expand(const std::vector<ParsedDeclaration>& parsed) {
  std::vector<Declaration> declarations;
  for (const ParsedDeclaration& declaration : parsed) ExpandDeclaration(declaration, declarations);
  return declarations;
}

bool IsWhitespace(const ComponentValue& value) { return value.IsToken(TokenType::kWhitespace); }

}  // namespace

// Copied at each nesting level, so a new layer or parent reaches only the rules inside that block
// and not its siblings. The pointers are shared by the copies.
struct StyleSheetBuilder::Context {
  // An index into layers_.
  uint32_t layer = 0;
  std::shared_ptr<const SelectorList> parent;  // of nested rules
  std::string base_url;
  // The addresses from the outermost sheet down to the current one. The vector belongs to the
  // public AddSheet, and AddImport pushes and pops on it.
  std::vector<std::string>* import_chain = nullptr;
  bool* imports_allowed = nullptr;  // at the top level of a sheet only
};

std::vector<Declaration> ParseStyleAttribute(std::string_view text) {
  return Expand(ParseDeclarationList(text, Options()));
}

// The chain starts with the sheet's own address, so a sheet that imports itself is skipped. Its
// rules start in layer 0, the root.
void StyleSheetBuilder::AddSheet(std::string_view text, const std::string& url) {
  std::vector<std::string> chain = {url};
  AddSheet(text, url, 0, chain);
}

void StyleSheetBuilder::AddSheet(std::string_view text, const std::string& url, uint32_t layer,
                                 std::vector<std::string>& import_chain) {
  // Each sheet has its own flag, so an imported sheet may begin with imports of its own whatever
  // its importer has already read.
  bool imports_allowed = true;
  Context context;
  context.layer = layer;
  context.base_url = url;
  context.import_chain = &import_chain;
  context.imports_allowed = &imports_allowed;
  ParseStyleSheet(text, Options(), [&](ParsedRule&& rule) {
    // https://www.w3.org/TR/css-cascade-5/#at-import: @import only before every other rule but
    // @charset and @layer statements.
    bool keeps_imports_allowed =
        rule.is_at_rule && (rule.name == "import" || rule.name == "charset" ||
                            (rule.name == "layer" && !rule.has_block));
    AddRule(rule, context);
    // Context holds a pointer to this flag, so clearing it here is seen when the next rule reaches
    // AddRule.
    if (!keeps_imports_allowed) imports_allowed = false;
  });
}

void StyleSheetBuilder::AddRule(ParsedRule& rule, const Context& context) {
  if (!rule.is_at_rule) {
    AddStyleRule(rule, context);
    return;
  }
  if (rule.name == "import") {
    // The pointer is null inside any block, so a nested @import is ignored, as is one that comes
    // too late in its sheet.
    if (!context.parent && context.imports_allowed && *context.imports_allowed)
      AddImport(rule, context);
    return;
  }
  // The branches below either return, which drops the rule and its contents, or fall through with
  // inner set up for the block's children.
  Context inner = context;
  inner.imports_allowed = nullptr;
  if (rule.name == "media") {
    // https://www.w3.org/TR/css-conditional-3/#at-media: its rules when the device matches.
    if (!rule.has_block || !MatchesMediaQueryList(rule.prelude)) return;
  } else if (rule.name == "supports") {
    // https://www.w3.org/TR/css-conditional-3/#at-supports: its rules when the condition holds.
    if (!rule.has_block || !SupportsConditionHolds(rule.prelude)) return;
  } else if (rule.name == "layer") {
    // https://www.w3.org/TR/css-cascade-5/#layering: a statement declares layers in order; a
    // block puts its rules into one (anonymous when unnamed).
    std::vector<std::pair<size_t, size_t>> names;
    size_t start = 0;
    // Runs one step past the end so that the last name is closed as a comma would close it. For
    // the values a , b the ranges are [0, 1) and [2, 3). A trailing comma leaves an empty range,
    // which LayerFor rejects.
    for (size_t i = 0; i <= rule.prelude.size(); ++i) {
      if (i == rule.prelude.size() || rule.prelude[i].IsToken(TokenType::kComma)) {
        names.emplace_back(start, i);
        start = i + 1;
      }
    }
    // Also true for a prelude with no values at all, so a bare block counts as unnamed.
    bool empty = std::all_of(rule.prelude.begin(), rule.prelude.end(), IsWhitespace);
    if (!rule.has_block) {
      if (empty) return;
      // Every name must be valid for the statement to count.
      std::vector<Layer> saved = layers_;
      // LayerFor adds layers as it goes, so a bad name late in the list has to undo the earlier
      // ones. In "a, b.initial", a is already in the tree when the second name fails, and the
      // saved copy takes it out again.
      for (auto [begin, end] : names) {
        if (!LayerFor(context.layer, rule.prelude, begin, end)) {
          layers_ = std::move(saved);
          return;
        }
      }
      return;
    }
    if (empty) {
      inner.layer = AnonymousLayer(context.layer);
    } else {
      // Only a statement may list several names; a block with more than one is dropped whole.
      if (names.size() != 1) return;
      std::optional<uint32_t> layer = LayerFor(context.layer, rule.prelude, 0, rule.prelude.size());
      if (!layer) return;
      inner.layer = *layer;
    }
  } else {
    // @font-face, @keyframes, @page, @namespace, @container, @scope...: nothing computed here.
    return;
  }
  // Neither the declarations nor the child rules of such a block are used.
  if (rule.too_deep) return;
  // Inside a style rule, the declarations of a conditional rule apply to the parent's elements.
  if (context.parent && !rule.declarations.empty()) {
    // For .a { @media screen { color: red } } this makes a rule with the selectors of .a. It is
    // pushed before the child rules are visited, to keep the order of appearance, and takes
    // inner.layer so that an @layer block inside a style rule counts.
    StyleRule nested;
    nested.selectors = context.parent;
    nested.declarations = Expand(rule.declarations);
    nested.layer = inner.layer;
    if (!nested.declarations.empty()) rules_.push_back(std::move(nested));
  }
  for (ParsedRule& child : rule.rules) AddRule(child, inner);
}

void StyleSheetBuilder::AddStyleRule(ParsedRule& rule, const Context& context) {
  // https://www.w3.org/TR/css-syntax-3/#style-rules: a prelude that is no valid selector list
  // drops the whole rule, nested rules with it.
  std::optional<SelectorList> selectors = ParseSelectorValues(
      rule.prelude, context.parent, nullptr, UnsupportedPseudoClasses::kNeverMatch);
  if (!selectors || rule.too_deep) return;
  // Shared, because the stored rule and the nested rules, whose parent it becomes, both refer to
  // it.
  auto list = std::make_shared<const SelectorList>(std::move(*selectors));
  StyleRule style;
  style.selectors = list;
  style.declarations = Expand(rule.declarations);
  style.layer = context.layer;
  if (!style.declarations.empty()) rules_.push_back(std::move(style));
  // Nested rules follow their parent's declarations.
  Context inner = context;
  inner.parent = list;
  inner.imports_allowed = nullptr;
  for (ParsedRule& child : rule.rules) AddRule(child, inner);
}

// https://www.w3.org/TR/css-cascade-5/#at-import:
// @import [ <url> | <string> ] [ layer | layer(<layer-name>) ]? <import-conditions> ;
void StyleSheetBuilder::AddImport(const ParsedRule& rule, const Context& context) {
  // Reads the prelude from left to right with i as the cursor: address, layer, supports(), then
  // media queries. A part that is malformed or does not hold ends the import before anything is
  // fetched.
  const std::vector<ComponentValue>& prelude = rule.prelude;
  size_t i = 0;
  auto skip_whitespace = [&] {
    while (i < prelude.size() && IsWhitespace(prelude[i])) ++i;
  };
  skip_whitespace();
  if (i >= prelude.size()) return;
  // The address: a url token, a string, or url("...").
  std::string address;
  const ComponentValue& first = prelude[i];
  if (first.IsToken(TokenType::kUrl) || first.IsToken(TokenType::kString)) {
    address = first.token.value;
  } else if (first.IsFunction() && infra::AsciiLowercase(first.token.value) == "url") {
    bool found = false;
    // Exactly one string is accepted, with white space around it. A second string fails the !found
    // test, falls to the next branch and drops the import.
    for (const ComponentValue& v : first.values) {
      if (v.IsToken(TokenType::kString) && !found) {
        address = v.token.value;
        found = true;
      } else if (!IsWhitespace(v)) {
        return;
      }
    }
    if (!found) return;
  } else {
    return;
  }
  ++i;
  skip_whitespace();
  // An optional layer.
  std::optional<uint32_t> layer;
  bool anonymous_layer = false;
  if (i < prelude.size() && prelude[i].IsToken(TokenType::kIdent) &&
      infra::AsciiLowercase(prelude[i].token.value) == "layer") {
    // Only noted here. The layer is made once the conditions have held, so an import they rule out
    // adds no anonymous layer.
    anonymous_layer = true;
    ++i;
  } else if (i < prelude.size() && prelude[i].IsFunction() &&
             infra::AsciiLowercase(prelude[i].token.value) == "layer") {
    const std::vector<ComponentValue>& name = prelude[i].values;
    size_t begin = 0, end = name.size();
    while (begin < end && IsWhitespace(name[begin])) ++begin;
    while (end > begin && IsWhitespace(name[end - 1])) --end;
    layer = LayerFor(context.layer, name, begin, end);
    // An empty layer() ends here too, since LayerFor gives nullopt for an empty range.
    if (!layer) return;
    ++i;
  }
  skip_whitespace();
  // An optional supports() condition.
  if (i < prelude.size() && prelude[i].IsFunction() &&
      infra::AsciiLowercase(prelude[i].token.value) == "supports") {
    std::vector<ComponentValue> condition;
    ComponentValue block;
    block.kind = ComponentValue::Kind::kBlock;
    block.token.type = TokenType::kOpenParen;
    block.values = prelude[i].values;
    // supports(display: flex) is a declaration as well as a condition.
    bool holds = SupportsConditionHolds(prelude[i].values);
    // For supports(display: flex) the bare values are no condition, so the first try fails. The
    // second wraps them in a parenthesis block, as if (display: flex) had been written. A real
    // condition that is false stays false when wrapped.
    if (!holds) {
      condition.push_back(std::move(block));
      holds = SupportsConditionHolds(condition);
    }
    if (!holds) return;
    ++i;
  }
  // The media query list: the rest.
  std::vector<ComponentValue> media(prelude.begin() + static_cast<std::ptrdiff_t>(i),
                                    prelude.end());
  if (!MatchesMediaQueryList(media)) return;
  if (anonymous_layer) layer = AnonymousLayer(context.layer);
  // Load it, unless it is one of the sheets this import comes from, or the bounds are reached.
  if (!loader_ || !*loader_) return;
  std::optional<url::Url> base = url::ParseUrl(context.base_url);
  std::optional<url::Url> url = url::ParseUrl(address, base ? &*base : nullptr);
  if (!url) return;
  // Without the fragment, a.css and a.css#x are the same sheet to the chain check below.
  std::string absolute = url->Serialize(url::Url::Fragment::kExclude);
  std::vector<std::string>& chain = *context.import_chain;
  // The chain is the current path, not every sheet seen, so two sibling imports of one address
  // both load.
  if (std::find(chain.begin(), chain.end(), absolute) != chain.end()) return;
  // The chain already holds the outermost sheet. Without redirects, sizes 1 to 16 may load and 17
  // may not, which gives 16 levels of imports. A redirected sheet takes two entries and so uses up
  // the depth faster.
  if (static_cast<int>(chain.size()) > kMaxImportDepth || imported_sheets_ >= kMaxImportedSheets)
    return;
  // Counted before the load, so failed fetches use up the limit as well.
  ++imported_sheets_;
  std::optional<LoadedSheet> sheet = (*loader_)(absolute);
  if (!sheet) return;
  chain.push_back(absolute);
  // Both addresses are recorded after a redirect, so an import of either one from further down is
  // recognised as a cycle.
  if (!sheet->url.empty() && sheet->url != absolute) chain.push_back(sheet->url);
  AddSheet(sheet->text, sheet->url.empty() ? absolute : sheet->url, layer.value_or(context.layer),
           chain);
  // Removes exactly what was pushed above, so this condition must match the one there. Otherwise
  // later siblings would see a wrong path.
  chain.resize(chain.size() - (!sheet->url.empty() && sheet->url != absolute ? 2 : 1));
}

// <layer-name> = <ident> [ '.' <ident> ]*, no white space inside.
std::optional<uint32_t> StyleSheetBuilder::LayerFor(uint32_t parent,
                                                    const std::vector<ComponentValue>& values,
                                                    size_t begin, size_t end) {
  while (begin < end && IsWhitespace(values[begin])) ++begin;
  while (end > begin && IsWhitespace(values[end - 1])) --end;
  if (begin == end) return std::nullopt;
  std::vector<std::string> parts;
  for (size_t i = begin; i < end; ++i) {
    // Names sit at even offsets and dots at odd ones: a.b is three values, a at 0, the dot at 1, b
    // at 2.
    bool expect_ident = (i - begin) % 2 == 0;
    if (expect_ident) {
      if (!values[i].IsToken(TokenType::kIdent)) return std::nullopt;
      std::string name = values[i].token.value;
      // The CSS-wide keywords are no layer names.
      std::string lower = infra::AsciiLowercase(name);
      if (lower == "initial" || lower == "inherit" || lower == "unset" || lower == "revert" ||
          lower == "revert-layer" || lower == "default")
        return std::nullopt;
      parts.push_back(std::move(name));
    } else if (!values[i].IsDelim('.')) {
      return std::nullopt;
    }
  }
  if ((end - begin) % 2 == 0) return std::nullopt;  // ends with '.'
  // The whole name has been checked by now, so an invalid one leaves the tree untouched.
  uint32_t layer = parent;
  for (const std::string& part : parts) {
    // 0 can stand for "not found" because the root is never a child. In a fresh tree, a.b makes a
    // as 1 and b as 2; a later a.c finds 1 and adds 3.
    uint32_t found = 0;
    for (uint32_t child : layers_[layer].children)
      if (layers_[child].name == part) found = child;
    if (found == 0) {
      found = static_cast<uint32_t>(layers_.size());
      layers_.push_back(Layer{part, layer, {}});
      layers_[layer].children.push_back(found);
    }
    layer = found;
  }
  return layer;
}

// Makes a new layer on each call without searching, so two unnamed blocks never share one.
uint32_t StyleSheetBuilder::AnonymousLayer(uint32_t parent) {
  uint32_t layer = static_cast<uint32_t>(layers_.size());
  layers_.push_back(Layer{"", parent, {}});
  layers_[parent].children.push_back(layer);
  return layer;
}

std::vector<uint32_t> StyleSheetBuilder::LayerRanks() const {
  // https://www.w3.org/TR/css-cascade-5/#layer-ordering: layers in the order first declared,
  // each after its sublayers, the unlayered root last (a post-order walk).
  std::vector<uint32_t> ranks(layers_.size(), 0);
  uint32_t next = 0;
  // Each entry is a layer and the position of its next child to visit. An explicit stack keeps
  // deeply dotted names from using up the call stack.
  std::vector<std::pair<uint32_t, size_t>> stack = {{0, 0}};
  while (!stack.empty()) {
    auto& [layer, child] = stack.back();
    if (child < layers_[layer].children.size()) {
      // The child's index is copied and the position advanced before emplace_back, which may move
      // the stack's storage and leave both references dangling.
      uint32_t next_layer = layers_[layer].children[child++];
      stack.emplace_back(next_layer, 0);
      continue;
    }
    // Reached when all children are ranked. With a = 1, b = 2 and a.c = 3, the order is a.c, a, b,
    // root, so ranks is {3, 1, 2, 0}.
    ranks[layer] = next++;
    stack.pop_back();
  }
  return ranks;
}

}  // namespace web::css
