#include "web/css/tokenizer.h"

#include <charconv>
#include <cmath>

#include "web/infra/utf.h"

namespace web::css {
namespace {

// https://www.w3.org/TR/css-syntax-3/#tokenizer-definitions
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNonAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool IsIdentStartCodePoint(char c) { return IsLetter(c) || IsNonAscii(c) || c == '_'; }
bool IsIdentCodePoint(char c) { return IsIdentStartCodePoint(c) || IsDigit(c) || c == '-'; }
bool IsNonPrintable(char c) {
  return (c >= 0 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}
bool IsWhitespace(char c) { return c == '\n' || c == '\t' || c == ' '; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

Token Simple(TokenType type) {
  Token token;
  token.type = type;
  return token;
}

Token Delim(char c) {
  Token token;
  token.type = TokenType::kDelim;
  token.value.assign(1, c);
  return token;
}

}  // namespace

std::string PreprocessInput(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    char c = input[i];
    if (c == '\r') {
      // CR LF, and a lone CR, become one LF.
      if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
      out.push_back('\n');
    } else if (c == '\f') {
      out.push_back('\n');
    } else if (c == '\0') {
      out.append("\xEF\xBF\xBD");
    } else {
      out.push_back(c);
    }
  }
  // Surrogates cannot be in UTF-8; what is not UTF-8 at all becomes U+FFFD as well.
  bool ascii = true;
  for (char c : out) ascii = ascii && !IsNonAscii(c);
  if (!ascii) {
    std::string sanitized = infra::SanitizeUtf8(out);
    if (sanitized != out) out = std::move(sanitized);
  }
  return out;
}

Tokenizer::Tokenizer(std::string_view input) : input_(input) {
  bool needs_preprocessing = false;
  for (char c : input) {
    if (c == '\r' || c == '\f' || c == '\0' || IsNonAscii(c)) {
      needs_preprocessing = true;
      break;
    }
  }
  if (needs_preprocessing) {
    storage_ = PreprocessInput(input);
    input_ = storage_;
  }
}

// https://www.w3.org/TR/css-syntax-3/#consume-comment
void Tokenizer::ConsumeComments() {
  // While the next two code points are "/*", consume through the first "*/" or to the end.
  while (Peek() == '/' && Peek(1) == '*') {
    size_t end = input_.find("*/", position_ + 2);
    position_ = end == std::string_view::npos ? input_.size() : end + 2;
  }
}

// https://www.w3.org/TR/css-syntax-3/#starts-with-a-valid-escape
bool Tokenizer::IsValidEscapeAt(size_t ahead) const {
  // A reverse solidus not followed by a newline (nor the end, which escapes to U+FFFD).
  return Peek(ahead) == '\\' && Peek(ahead + 1) != '\n';
}

// https://www.w3.org/TR/css-syntax-3/#would-start-an-identifier
bool Tokenizer::WouldStartIdentSequenceAt(size_t ahead) const {
  char first = Peek(ahead);
  if (AtEnd(ahead)) return false;
  if (first == '-') {
    // "-" followed by an ident-start code point, another "-", or a valid escape.
    return (!AtEnd(ahead + 1) && IsIdentStartCodePoint(Peek(ahead + 1))) ||
           Peek(ahead + 1) == '-' || IsValidEscapeAt(ahead + 1);
  }
  if (IsIdentStartCodePoint(first)) return true;
  if (first == '\\') return IsValidEscapeAt(ahead);
  return false;
}

// https://www.w3.org/TR/css-syntax-3/#starts-with-a-number
bool Tokenizer::WouldStartNumberAt(size_t ahead) const {
  char first = Peek(ahead);
  if (first == '+' || first == '-') {
    // A sign, then a digit or a full stop and a digit.
    if (IsDigit(Peek(ahead + 1))) return true;
    return Peek(ahead + 1) == '.' && IsDigit(Peek(ahead + 2));
  }
  if (first == '.') return IsDigit(Peek(ahead + 1));
  return IsDigit(first) && !AtEnd(ahead);
}

// https://www.w3.org/TR/css-syntax-3/#consume-escaped-code-point (the reverse solidus is
// already consumed)
void Tokenizer::ConsumeEscapedCodePoint(std::string& out) {
  if (AtEnd()) {
    // EOF: a parse error; U+FFFD.
    infra::AppendUtf8(0xFFFD, out);
    return;
  }
  char c = Peek();
  if (IsHexDigit(c)) {
    // Up to six hex digits, then one white space if there is one.
    uint32_t value = 0;
    for (int i = 0; i < 6 && IsHexDigit(Peek()); ++i) {
      value = value * 16 + static_cast<uint32_t>(HexValue(Peek()));
      ++position_;
    }
    if (IsWhitespace(Peek())) ++position_;
    // Zero, a surrogate or beyond the maximum allowed code point: U+FFFD.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = 0xFFFD;
    infra::AppendUtf8(static_cast<char32_t>(value), out);
    return;
  }
  // Anything else: that code point (all of its UTF-8 bytes).
  out.push_back(c);
  ++position_;
  while (!AtEnd() && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80) {
    out.push_back(Peek());
    ++position_;
  }
}

// https://www.w3.org/TR/css-syntax-3/#consume-name
std::string Tokenizer::ConsumeIdentSequence() {
  std::string result;
  while (!AtEnd()) {
    char c = Peek();
    if (IsIdentCodePoint(c)) {
      // An ident code point: append it.
      result.push_back(c);
      ++position_;
    } else if (IsValidEscapeAt(0)) {
      // A valid escape: append the escaped code point.
      ++position_;
      ConsumeEscapedCodePoint(result);
    } else {
      break;
    }
  }
  return result;
}

// https://www.w3.org/TR/css-syntax-3/#consume-number
void Tokenizer::ConsumeNumber(Token& token) {
  // 1. Type "integer", empty repr.
  token.numeric_type = NumericType::kInteger;
  size_t start = position_;
  // 2. A sign goes into the repr.
  if (Peek() == '+' || Peek() == '-') {
    token.has_sign = true;
    ++position_;
  }
  // 3. Digits.
  while (IsDigit(Peek())) ++position_;
  // 4. A full stop and a digit: the fraction; type "number".
  if (Peek() == '.' && IsDigit(Peek(1))) {
    position_ += 2;
    token.numeric_type = NumericType::kNumber;
    while (IsDigit(Peek())) ++position_;
  }
  // 5. An exponent (E or e, an optional sign, a digit); type "number".
  if ((Peek() == 'e' || Peek() == 'E') &&
      (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
    position_ += (Peek(1) == '+' || Peek(1) == '-') ? 3 : 2;
    token.numeric_type = NumericType::kNumber;
    while (IsDigit(Peek())) ++position_;
  }
  // 6. Convert the repr to a number (from_chars takes no '+').
  std::string_view repr = input_.substr(start, position_ - start);
  if (!repr.empty() && repr[0] == '+') repr.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(repr.data(), repr.data() + repr.size(), value);
  if (error == std::errc::result_out_of_range) {
    // AD-HOC: too large or too small for a double: infinity or zero with its sign, as browsers
    // clamp them later.
    bool negative = !repr.empty() && repr[0] == '-';
    bool tiny = repr.find_first_of("eE") != std::string_view::npos &&
                repr[repr.find_first_of("eE") + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
    if (negative) value = -value;
  }
  (void)end;
  token.number = value;
}

// https://www.w3.org/TR/css-syntax-3/#consume-numeric-token
Token Tokenizer::ConsumeNumericToken() {
  Token token;
  // Consume a number.
  ConsumeNumber(token);
  // An ident sequence next: a dimension with that unit.
  if (WouldStartIdentSequenceAt(0)) {
    token.type = TokenType::kDimension;
    token.value = ConsumeIdentSequence();
    return token;
  }
  // "%" next: a percentage.
  if (Peek() == '%') {
    ++position_;
    token.type = TokenType::kPercentage;
    return token;
  }
  // Otherwise a number.
  token.type = TokenType::kNumber;
  return token;
}

// https://www.w3.org/TR/css-syntax-3/#consume-ident-like-token
Token Tokenizer::ConsumeIdentLikeToken() {
  // Consume an ident sequence.
  std::string string = ConsumeIdentSequence();
  Token token;
  // "url" (any case) followed by "(": a url token, unless a quote follows (then a function).
  if (string.size() == 3 && (string[0] | 0x20) == 'u' && (string[1] | 0x20) == 'r' &&
      (string[2] | 0x20) == 'l' && Peek() == '(') {
    ++position_;
    // While the next two are white space, consume one.
    while (IsWhitespace(Peek()) && IsWhitespace(Peek(1))) ++position_;
    char next = Peek();
    char after = IsWhitespace(next) ? Peek(1) : next;
    if (after == '"' || after == '\'') {
      token.type = TokenType::kFunction;
      token.value = std::move(string);
      return token;
    }
    return ConsumeUrlToken();
  }
  // Followed by "(": a function token.
  if (Peek() == '(') {
    ++position_;
    token.type = TokenType::kFunction;
    token.value = std::move(string);
    return token;
  }
  // Otherwise an ident.
  token.type = TokenType::kIdent;
  token.value = std::move(string);
  return token;
}

// https://www.w3.org/TR/css-syntax-3/#consume-string-token (the opening quote is consumed)
Token Tokenizer::ConsumeStringToken(char ending) {
  Token token;
  token.type = TokenType::kString;
  while (true) {
    if (AtEnd()) return token;  // EOF: a parse error; the token as it is.
    char c = input_[position_++];
    if (c == ending) return token;
    if (c == '\n') {
      // A newline: a parse error; reconsume it and give a bad string.
      --position_;
      token.type = TokenType::kBadString;
      token.value.clear();
      return token;
    }
    if (c == '\\') {
      // At the end: nothing; before a newline: consume it; else the escaped code point.
      if (AtEnd()) continue;
      if (Peek() == '\n') {
        ++position_;
        continue;
      }
      ConsumeEscapedCodePoint(token.value);
      continue;
    }
    token.value.push_back(c);
  }
}

// https://www.w3.org/TR/css-syntax-3/#consume-url-token ("url(" is consumed)
Token Tokenizer::ConsumeUrlToken() {
  Token token;
  token.type = TokenType::kUrl;
  // 2. Consume as much white space as possible.
  while (IsWhitespace(Peek())) ++position_;
  // 3. Repeatedly:
  while (true) {
    if (AtEnd()) return token;  // EOF: a parse error; the url token.
    char c = input_[position_++];
    if (c == ')') return token;
    if (IsWhitespace(c)) {
      // White space: consume all of it; then ")" or EOF end the token, anything else is bad.
      while (IsWhitespace(Peek())) ++position_;
      if (AtEnd()) return token;
      if (Peek() == ')') {
        ++position_;
        return token;
      }
      ConsumeBadUrlRemnants();
      return Simple(TokenType::kBadUrl);
    }
    if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) {
      // A parse error: the remnants of a bad url.
      ConsumeBadUrlRemnants();
      return Simple(TokenType::kBadUrl);
    }
    if (c == '\\') {
      // A valid escape (no newline after the reverse solidus): the escaped code point.
      if (Peek() != '\n') {
        ConsumeEscapedCodePoint(token.value);
        continue;
      }
      // Not a valid escape: a parse error.
      ConsumeBadUrlRemnants();
      return Simple(TokenType::kBadUrl);
    }
    token.value.push_back(c);
  }
}

// https://www.w3.org/TR/css-syntax-3/#consume-remnants-of-bad-url
void Tokenizer::ConsumeBadUrlRemnants() {
  while (!AtEnd()) {
    char c = input_[position_++];
    if (c == ')') return;
    // A valid escape: consume the escaped code point, so that "\)" does not end it.
    if (c == '\\' && Peek() != '\n') {
      std::string ignored;
      ConsumeEscapedCodePoint(ignored);
    }
  }
}

// https://www.w3.org/TR/css-syntax-3/#consume-token
Token Tokenizer::Next() {
  // Consume comments.
  ConsumeComments();
  if (AtEnd()) return Simple(TokenType::kEof);
  char c = input_[position_];
  // White space: as much as possible, one token.
  if (IsWhitespace(c)) {
    while (IsWhitespace(Peek())) ++position_;
    return Simple(TokenType::kWhitespace);
  }
  if (c == '"' || c == '\'') {
    ++position_;
    return ConsumeStringToken(c);
  }
  if (c == '#') {
    // An ident code point or a valid escape next: a hash token.
    if ((!AtEnd(1) && IsIdentCodePoint(Peek(1))) || IsValidEscapeAt(1)) {
      ++position_;
      Token token;
      token.type = TokenType::kHash;
      // Its type is "id" when the next three would start an ident sequence.
      if (WouldStartIdentSequenceAt(0)) token.hash_type = HashType::kId;
      token.value = ConsumeIdentSequence();
      return token;
    }
    ++position_;
    return Delim(c);
  }
  if (c == '(') return ++position_, Simple(TokenType::kOpenParen);
  if (c == ')') return ++position_, Simple(TokenType::kCloseParen);
  if (c == '+') {
    // A number starts here: a numeric token; else a delim.
    if (WouldStartNumberAt(0)) return ConsumeNumericToken();
    ++position_;
    return Delim(c);
  }
  if (c == ',') return ++position_, Simple(TokenType::kComma);
  if (c == '-') {
    // A number, then "-->" (CDC), then an ident sequence; else a delim.
    if (WouldStartNumberAt(0)) return ConsumeNumericToken();
    if (Peek(1) == '-' && Peek(2) == '>') {
      position_ += 3;
      return Simple(TokenType::kCdc);
    }
    if (WouldStartIdentSequenceAt(0)) return ConsumeIdentLikeToken();
    ++position_;
    return Delim(c);
  }
  if (c == '.') {
    if (WouldStartNumberAt(0)) return ConsumeNumericToken();
    ++position_;
    return Delim(c);
  }
  if (c == ':') return ++position_, Simple(TokenType::kColon);
  if (c == ';') return ++position_, Simple(TokenType::kSemicolon);
  if (c == '<') {
    // "<!--": CDO.
    if (Peek(1) == '!' && Peek(2) == '-' && Peek(3) == '-') {
      position_ += 4;
      return Simple(TokenType::kCdo);
    }
    ++position_;
    return Delim(c);
  }
  if (c == '@') {
    // An ident sequence next: an at-keyword.
    if (WouldStartIdentSequenceAt(1)) {
      ++position_;
      Token token;
      token.type = TokenType::kAtKeyword;
      token.value = ConsumeIdentSequence();
      return token;
    }
    ++position_;
    return Delim(c);
  }
  if (c == '[') return ++position_, Simple(TokenType::kOpenSquare);
  if (c == '\\') {
    // A valid escape starts an ident-like token; else a parse error and a delim.
    if (IsValidEscapeAt(0)) return ConsumeIdentLikeToken();
    ++position_;
    return Delim(c);
  }
  if (c == ']') return ++position_, Simple(TokenType::kCloseSquare);
  if (c == '{') return ++position_, Simple(TokenType::kOpenCurly);
  if (c == '}') return ++position_, Simple(TokenType::kCloseCurly);
  if (IsDigit(c)) return ConsumeNumericToken();
  if (IsIdentStartCodePoint(c)) return ConsumeIdentLikeToken();
  // Anything else: a delim of that code point (all of its bytes).
  Token token;
  token.type = TokenType::kDelim;
  token.value.push_back(c);
  ++position_;
  while (!AtEnd() && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80) {
    token.value.push_back(Peek());
    ++position_;
  }
  return token;
}

std::vector<Token> Tokenize(std::string_view input) {
  Tokenizer tokenizer(input);
  std::vector<Token> tokens;
  for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace web::css
