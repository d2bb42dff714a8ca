#include "web/css/component_value.h"

#include <utility>

namespace web::css {
namespace {

TokenType MirrorOf(TokenType opening) {
  switch (opening) {
    case TokenType::kOpenSquare:
      return TokenType::kCloseSquare;
    case TokenType::kOpenCurly:
      return TokenType::kCloseCurly;
    default:
      return TokenType::kCloseParen;
  }
}

// Consumes tokens up to the `ending` that closes the block or function just opened (or to the
// end), keeping nothing: what lies beyond the nesting bound. Counts the openings on the way, so
// the stack does not grow however deep the input nests.
void SkipToEnding(TokenStream& stream, TokenType ending) {
  std::vector<TokenType> open = {ending};
  while (!open.empty()) {
    Token token = stream.Consume();
    if (token.type == TokenType::kEof) return;
    if (token.type == open.back()) {
      open.pop_back();
    } else if (token.type == TokenType::kOpenSquare || token.type == TokenType::kOpenCurly ||
               token.type == TokenType::kOpenParen || token.type == TokenType::kFunction) {
      open.push_back(token.type == TokenType::kFunction ? TokenType::kCloseParen
                                                        : MirrorOf(token.type));
    }
  }
}

// https://www.w3.org/TR/css-syntax-3/#consume-simple-block and
// https://www.w3.org/TR/css-syntax-3/#consume-function: the values up to the ending token.
void ConsumeContents(TokenStream& stream, ComponentValue& value, TokenType ending, int depth) {
  if (depth >= kMaxNestingDepth) {
    value.too_deep = true;
    SkipToEnding(stream, ending);
    return;
  }
  while (true) {
    const Token& next = stream.Peek();
    // The ending token: the block or function is done.
    if (next.type == ending) {
      stream.Consume();
      return;
    }
    // EOF: a parse error; what was read so far.
    if (next.type == TokenType::kEof) return;
    // Anything else: reconsume it as a component value and append it.
    value.values.push_back(ConsumeComponentValue(stream, depth + 1));
  }
}

}  // namespace

const Token& TokenStream::Peek() {
  if (!has_next_) {
    next_ = tokenizer_.Next();
    has_next_ = true;
  }
  return next_;
}

Token TokenStream::Consume() {
  Peek();
  has_next_ = false;
  return std::move(next_);
}

ComponentValue ConsumeComponentValue(TokenStream& stream, int depth) {
  ComponentValue value;
  value.token = stream.Consume();
  TokenType type = value.token.type;
  // A {, [ or (: consume a simple block.
  if (type == TokenType::kOpenCurly || type == TokenType::kOpenSquare ||
      type == TokenType::kOpenParen) {
    value.kind = ComponentValue::Kind::kBlock;
    ConsumeContents(stream, value, MirrorOf(type), depth);
    return value;
  }
  // A function token: consume a function.
  if (type == TokenType::kFunction) {
    value.kind = ComponentValue::Kind::kFunction;
    ConsumeContents(stream, value, TokenType::kCloseParen, depth);
    return value;
  }
  // Otherwise the token itself.
  return value;
}

std::vector<ComponentValue> ParseListOfComponentValues(std::string_view input) {
  // 1. Normalize the input (a token stream over it).
  TokenStream stream(input);
  // 2. Repeatedly consume a component value until EOF.
  std::vector<ComponentValue> values;
  while (stream.Peek().type != TokenType::kEof) values.push_back(ConsumeComponentValue(stream));
  return values;
}

}  // namespace web::css
