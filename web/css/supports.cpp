/*
 * Evaluates a supports condition, given as component values, while parsing it by recursive
 * descent. Each step returns true, false or nullopt, the last meaning the values do not fit the
 * grammar. The two failures are kept apart because "not" turns false into true but must leave a
 * syntax error an error. Only SupportsConditionHolds, at the very end, folds nullopt into false.
 */
#include "web/css/supports.h"

#include <optional>
#include <string>

#include "web/css/properties.h"
#include "web/css/selector_parser.h"
#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

using Values = std::vector<ComponentValue>;

// Keeps a reference to the values, which must outlive the parser. Each parenthesis block gets a
// parser of its own, so i_ only ever moves along one level.
class ConditionParser {
 public:
  ConditionParser(const Values& values) : values_(values) {}

  // <supports-condition>, to the end of the values.
  std::optional<bool> ParseAll() {
    std::optional<bool> result = ParseCondition();
    SkipWhitespace();
    // Leftover values make the whole condition invalid. This is how "(a) and (b) or (c)" fails:
    // ParseCondition stops before the "or".
    if (!result || i_ != values_.size()) return std::nullopt;
    return result;
  }

 private:
  void SkipWhitespace() {
    while (i_ < values_.size() && values_[i_].IsToken(TokenType::kWhitespace)) ++i_;
  }
  // Does not advance. The empty result covers both the end of the values and a value that is no
  // identifier.
  std::string PeekIdent() const {
    if (i_ >= values_.size() || !values_[i_].IsToken(TokenType::kIdent)) return "";
    return infra::AsciiLowercase(values_[i_].token.value);
  }

  std::optional<bool> ParseCondition() {
    SkipWhitespace();
    // Takes a single operand and returns, so an "and" or "or" after it is left over and ParseAll
    // rejects it.
    if (PeekIdent() == "not") {
      // not <supports-in-parens>
      ++i_;
      std::optional<bool> inner = ParseInParens();
      if (!inner) return std::nullopt;
      return !*inner;
    }
    std::optional<bool> result = ParseInParens();
    if (!result) return std::nullopt;
    // [ and <supports-in-parens> ]* or [ or <supports-in-parens> ]*, not mixed.
    std::string joiner;
    while (true) {
      // Going back to the mark leaves a word that does not continue the chain for the caller to
      // see.
      size_t mark = i_;
      SkipWhitespace();
      std::string word = PeekIdent();
      if ((word != "and" && word != "or") || (!joiner.empty() && word != joiner)) {
        i_ = mark;
        return result;
      }
      joiner = word;
      ++i_;
      std::optional<bool> next = ParseInParens();
      if (!next) return std::nullopt;
      // The right side is parsed before the two are combined, so a syntax error there counts even
      // when the left side has already settled the answer.
      result = word == "and" ? (*result && *next) : (*result || *next);
    }
  }

  // <supports-in-parens> = ( <supports-condition> ) | <supports-feature> | <general-enclosed>
  std::optional<bool> ParseInParens() {
    SkipWhitespace();
    if (i_ >= values_.size()) return std::nullopt;
    const ComponentValue& value = values_[i_++];
    if (value.IsFunction()) {
      std::string name = infra::AsciiLowercase(value.token.value);
      if (name == "selector") {
        // selector( <complex-selector> ): whether the selector parser takes it.
        std::string error;
        // The test below looks for words in this error message, so they have to stay in step with
        // what the selector parser writes.
        std::optional<SelectorList> list = ParseSelectorValues(value.values, nullptr, &error);
        // What is valid but not evaluated here is still supported by browsers.
        if (!list) return error.find("not evaluated") != std::string::npos;
        // A list such as selector(a, b) parses but is not one complex selector, so it is
        // unsupported.
        return list->selectors.size() == 1;
      }
      if (name == "font-tech" || name == "font-format") return true;
      // Any other function: <general-enclosed>, false.
      return false;
    }
    if (!value.IsBlock(TokenType::kOpenParen)) return std::nullopt;
    // ( <supports-condition> )
    ConditionParser inner(value.values);
    // Tests whether there is a result, not whether it is true: a well-formed condition that is
    // false is returned as it is. For (display: grid) the inner parse gives nullopt, and the
    // values are then read as a declaration.
    if (std::optional<bool> condition = inner.ParseAll()) return condition;
    // ( <declaration> )
    return DeclarationSupported(value.values);
  }

  static bool DeclarationSupported(const Values& values) {
    size_t i = 0;
    while (i < values.size() && values[i].IsToken(TokenType::kWhitespace)) ++i;
    if (i >= values.size() || !values[i].IsToken(TokenType::kIdent)) return false;
    std::string name = values[i].token.value;
    // Custom property names are case-sensitive, so those starting with -- keep their spelling.
    if (name.substr(0, 2) != "--") name = infra::AsciiLowercase(name);
    ++i;
    while (i < values.size() && values[i].IsToken(TokenType::kWhitespace)) ++i;
    if (i >= values.size() || !values[i].IsToken(TokenType::kColon)) return false;
    ++i;
    // A copy, because the trimming below changes it and the caller's values are const.
    Values value(values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
    // Trailing white space and !important do not matter.
    while (!value.empty() && value.back().IsToken(TokenType::kWhitespace)) value.pop_back();
    if (value.size() >= 2 && value.back().IsToken(TokenType::kIdent) &&
        infra::AsciiLowercase(value.back().token.value) == "important" &&
        value[value.size() - 2].IsDelim('!')) {
      value.resize(value.size() - 2);
    }
    while (!value.empty() && value.front().IsToken(TokenType::kWhitespace))
      value.erase(value.begin());
    return SupportsDeclaration(name, value);
  }

  const Values& values_;
  size_t i_ = 0;
};

}  // namespace

bool SupportsConditionHolds(const std::vector<ComponentValue>& values) {
  ConditionParser parser(values);
  return parser.ParseAll().value_or(false);
}

}  // namespace web::css
