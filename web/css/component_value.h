// Component values: https://www.w3.org/TR/css-syntax-3/#component-value (a preserved token, a
// function or a simple block), and the parser entry point that gives a list of them.
#pragma once

#include <string_view>
#include <vector>

#include "web/css/tokenizer.h"

namespace web::css {

// Blocks and functions nested deeper than this are consumed but not kept: their component value
// is marked `too_deep` and holds nothing (a selector or declaration holding one is invalid).
// Keeps the recursive consumers away from the end of the stack.
constexpr int kMaxNestingDepth = 128;

struct ComponentValue {
  enum class Kind : uint8_t { kToken, kFunction, kBlock };
  Kind kind = Kind::kToken;
  // The preserved token; a function's function token (its name in value); a block's opening
  // token ([, ( or {).
  Token token;
  std::vector<ComponentValue> values;  // a function's arguments, a block's contents
  bool too_deep = false;

  bool IsToken(TokenType type) const { return kind == Kind::kToken && token.type == type; }
  bool IsDelim(char c) const { return kind == Kind::kToken && token.IsDelim(c); }
  bool IsBlock(TokenType opening) const { return kind == Kind::kBlock && token.type == opening; }
  bool IsFunction() const { return kind == Kind::kFunction; }
};

// Reads tokens one at a time from a tokenizer, with one token of look-ahead ("the next token",
// "reconsume the current input token").
class TokenStream {
 public:
  explicit TokenStream(std::string_view input) : tokenizer_(input) {}
  const Token& Peek();
  Token Consume();

 private:
  Tokenizer tokenizer_;
  Token next_;
  bool has_next_ = false;
};

// https://www.w3.org/TR/css-syntax-3/#consume-component-value
ComponentValue ConsumeComponentValue(TokenStream& stream, int depth = 0);

// https://www.w3.org/TR/css-syntax-3/#parse-list-of-component-values
std::vector<ComponentValue> ParseListOfComponentValues(std::string_view input);

}  // namespace web::css
