#include "web/css/rule_parser.h"

#include <optional>
#include <utility>

#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

// A declaration value longer than this is dropped rather than kept (no property this engine
// reads comes near it).
constexpr size_t kMaxDeclarationValues = 1 << 14;

bool IsWhitespace(const ComponentValue& value) { return value.IsToken(TokenType::kWhitespace); }

void TrimWhitespace(std::vector<ComponentValue>& values) {
  while (!values.empty() && IsWhitespace(values.back())) values.pop_back();
  size_t start = 0;
  while (start < values.size() && IsWhitespace(values[start])) ++start;
  values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(start));
}

class RuleParser {
 public:
  RuleParser(std::string_view text, const ParseOptions& options)
      : stream_(text), options_(options) {}

  // https://www.w3.org/TR/css-syntax-3/#consume-list-of-rules: until EOF (top level) or the
  // '}' that closes the block the list is in (consumed).
  void ConsumeListOfRules(bool top_level, int depth,
                          const std::function<void(ParsedRule&&)>& on_rule) {
    while (true) {
      const Token& next = stream_.Peek();
      switch (next.type) {
        case TokenType::kWhitespace:
          // White space: do nothing.
          stream_.Consume();
          break;
        case TokenType::kEof:
          // EOF: the list is done.
          return;
        case TokenType::kCloseCurly:
          if (!top_level) {
            stream_.Consume();
            return;
          }
          // At the top level a '}' starts a qualified rule (that will not parse).
          if (auto rule = ConsumeQualifiedRule(depth, /*nested=*/false)) on_rule(std::move(*rule));
          break;
        case TokenType::kCdo:
        case TokenType::kCdc:
          // CDO and CDC: nothing at the top level; else the start of a qualified rule.
          if (top_level) {
            stream_.Consume();
            break;
          }
          [[fallthrough]];
        default:
          if (next.type == TokenType::kAtKeyword) {
            // An at-keyword: consume an at-rule.
            if (auto rule = ConsumeAtRule(depth, /*nested=*/false)) on_rule(std::move(*rule));
          } else if (auto rule = ConsumeQualifiedRule(depth, /*nested=*/!top_level)) {
            // Anything else: consume a qualified rule.
            on_rule(std::move(*rule));
          }
          break;
      }
    }
  }

  // https://www.w3.org/TR/css-syntax-3/#consume-style-block (with the nested rules and
  // declarations of css-nesting-1): declarations and rules up to the closing '}' (consumed) or
  // EOF.
  void ConsumeBlockContents(ParsedRule& rule, int depth) {
    while (true) {
      const Token& next = stream_.Peek();
      switch (next.type) {
        case TokenType::kWhitespace:
        case TokenType::kSemicolon:
          stream_.Consume();
          break;
        case TokenType::kEof:
          return;
        case TokenType::kCloseCurly:
          stream_.Consume();
          return;
        case TokenType::kAtKeyword:
          if (auto child = ConsumeAtRule(depth, /*nested=*/true))
            rule.rules.push_back(std::move(*child));
          break;
        default:
          ConsumeDeclarationOrNestedRule(rule, depth);
          break;
      }
    }
  }

  // A declaration list that ends at EOF (a style attribute).
  std::vector<ParsedDeclaration> ConsumeDeclarationList() {
    ParsedRule holder;
    ConsumeBlockContents(holder, 0);
    while (stream_.Peek().type != TokenType::kEof) {
      // A stray '}' ended the contents early: go on after it, as the rest is still declarations.
      ConsumeBlockContents(holder, 0);
    }
    return std::move(holder.declarations);
  }

 private:
  // https://www.w3.org/TR/css-syntax-3/#consume-at-rule
  std::optional<ParsedRule> ConsumeAtRule(int depth, bool nested) {
    ParsedRule rule;
    rule.is_at_rule = true;
    rule.name = infra::AsciiLowercase(stream_.Consume().value);
    while (true) {
      const Token& next = stream_.Peek();
      if (next.type == TokenType::kSemicolon) {
        // A semicolon ends a statement at-rule.
        stream_.Consume();
        return rule;
      }
      if (next.type == TokenType::kEof) return rule;
      if (next.type == TokenType::kCloseCurly && nested) return rule;
      if (next.type == TokenType::kOpenCurly) {
        // A '{': the block.
        stream_.Consume();
        rule.has_block = true;
        ConsumeAtRuleBlock(rule, depth + 1, nested);
        return rule;
      }
      // Anything else: a component value of the prelude.
      rule.prelude.push_back(ConsumeComponentValue(stream_, depth));
    }
  }

  void ConsumeAtRuleBlock(ParsedRule& rule, int depth, bool nested) {
    bool wanted = options_.wants_rules_of && options_.wants_rules_of(rule.name);
    if (!wanted) {
      // A block this engine does not read (@font-face, @keyframes...).
      SkipBlock();
      return;
    }
    if (depth >= kMaxNestingDepth) {
      rule.too_deep = true;
      SkipBlock();
      return;
    }
    if (nested) {
      // Inside a style rule, a conditional rule holds declarations and rules alike.
      ConsumeBlockContents(rule, depth);
    } else {
      ConsumeListOfRules(/*top_level=*/false, depth,
                         [&](ParsedRule&& child) { rule.rules.push_back(std::move(child)); });
    }
  }

  // https://www.w3.org/TR/css-syntax-3/#consume-qualified-rule, the prelude already begun with
  // `prelude`.
  std::optional<ParsedRule> ConsumeQualifiedRule(int depth, bool nested,
                                                 std::vector<ComponentValue> prelude = {}) {
    ParsedRule rule;
    rule.prelude = std::move(prelude);
    while (true) {
      const Token& next = stream_.Peek();
      if (next.type == TokenType::kEof) return std::nullopt;  // EOF: a parse error, nothing.
      if (nested && next.type == TokenType::kCloseCurly) return std::nullopt;
      if (nested && next.type == TokenType::kSemicolon) {
        // A nested rule that meets ';' first was an invalid declaration: dropped.
        stream_.Consume();
        return std::nullopt;
      }
      if (next.type == TokenType::kOpenCurly) {
        // A '{': the block, which holds declarations and nested rules.
        stream_.Consume();
        rule.has_block = true;
        if (depth + 1 >= kMaxNestingDepth) {
          rule.too_deep = true;
          SkipBlock();
        } else {
          ConsumeBlockContents(rule, depth + 1);
        }
        return rule;
      }
      rule.prelude.push_back(ConsumeComponentValue(stream_, depth));
    }
  }

  // https://www.w3.org/TR/css-syntax-3/#consume-declaration; when what was read turns out to be
  // the prelude of a nested rule (a '{' comes before the ';'), that rule instead.
  void ConsumeDeclarationOrNestedRule(ParsedRule& parent, int depth) {
    std::vector<ComponentValue> consumed;
    auto as_nested_rule = [&] {
      if (auto child = ConsumeQualifiedRule(depth, /*nested=*/true, std::move(consumed)))
        parent.rules.push_back(std::move(*child));
    };
    // 1. An ident first, else this is a nested rule.
    if (stream_.Peek().type != TokenType::kIdent) return as_nested_rule();
    consumed.push_back(ConsumeComponentValue(stream_, depth));
    // 2. White space, then a colon, else a nested rule.
    while (stream_.Peek().type == TokenType::kWhitespace)
      consumed.push_back(ConsumeComponentValue(stream_, depth));
    if (stream_.Peek().type != TokenType::kColon) return as_nested_rule();
    consumed.push_back(ConsumeComponentValue(stream_, depth));
    size_t value_start = consumed.size();
    // 3. The value: component values up to ';', '}' or EOF; a '{' makes it a nested rule.
    bool too_long = false;
    while (true) {
      const Token& next = stream_.Peek();
      if (next.type == TokenType::kSemicolon || next.type == TokenType::kCloseCurly ||
          next.type == TokenType::kEof)
        break;
      if (next.type == TokenType::kOpenCurly) return as_nested_rule();
      ComponentValue value = ConsumeComponentValue(stream_, depth);
      if (consumed.size() - value_start >= kMaxDeclarationValues) {
        too_long = true;
        continue;
      }
      consumed.push_back(std::move(value));
    }
    if (stream_.Peek().type == TokenType::kSemicolon) stream_.Consume();
    ParsedDeclaration declaration;
    declaration.name = infra::AsciiLowercase(consumed[0].token.value);
    if (too_long || (options_.wants_property && !options_.wants_property(declaration.name))) return;
    declaration.value.assign(std::make_move_iterator(consumed.begin() + value_start),
                             std::make_move_iterator(consumed.end()));
    // 4. A trailing "!" "important" (any case, white space between allowed) sets the flag.
    TrimWhitespace(declaration.value);
    size_t n = declaration.value.size();
    if (n >= 2) {
      size_t last = n - 1;
      size_t bang = last - 1;
      while (bang > 0 && IsWhitespace(declaration.value[bang])) --bang;
      const ComponentValue& word = declaration.value[last];
      if (declaration.value[bang].IsDelim('!') && word.IsToken(TokenType::kIdent) &&
          infra::AsciiLowercase(word.token.value) == "important") {
        declaration.important = true;
        declaration.value.resize(bang);
        TrimWhitespace(declaration.value);
      }
    }
    parent.declarations.push_back(std::move(declaration));
  }

  // The rest of a block whose '{' was consumed, kept nowhere.
  void SkipBlock() {
    std::vector<TokenType> closers = {TokenType::kCloseCurly};
    while (!closers.empty()) {
      Token token = stream_.Consume();
      if (token.type == TokenType::kEof) return;
      if (token.type == closers.back()) {
        closers.pop_back();
      } else if (token.type == TokenType::kOpenCurly) {
        closers.push_back(TokenType::kCloseCurly);
      } else if (token.type == TokenType::kOpenSquare) {
        closers.push_back(TokenType::kCloseSquare);
      } else if (token.type == TokenType::kOpenParen || token.type == TokenType::kFunction) {
        closers.push_back(TokenType::kCloseParen);
      }
    }
  }

  TokenStream stream_;
  const ParseOptions& options_;
};

}  // namespace

void ParseStyleSheet(std::string_view text, const ParseOptions& options,
                     const std::function<void(ParsedRule&&)>& on_rule) {
  // https://www.w3.org/TR/css-syntax-3/#parse-stylesheet: consume a list of rules with the
  // top-level flag set.
  RuleParser parser(text, options);
  parser.ConsumeListOfRules(/*top_level=*/true, 0, on_rule);
}

std::vector<ParsedDeclaration> ParseDeclarationList(std::string_view text,
                                                    const ParseOptions& options) {
  RuleParser parser(text, options);
  return parser.ConsumeDeclarationList();
}

}  // namespace web::css
