#include "web/css/an_plus_b.h"

#include <climits>
#include <cmath>
#include <string>

#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

// Browsers keep An+B in 32-bit integers and clamp what does not fit.
int Clamp(double value) {
  if (value >= INT_MAX) return INT_MAX;
  if (value <= INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "-" followed by digits: their value negated.
std::optional<int> DashDigits(std::string_view text) {
  if (text.size() < 2 || text[0] != '-' || !AllDigits(text.substr(1))) return std::nullopt;
  double value = 0;
  for (char c : text.substr(1)) value = value * 10 + (c - '0');
  return Clamp(-value);
}

class Reader {
 public:
  Reader(const std::vector<ComponentValue>& values, size_t* position, bool stop_at_of)
      : values_(values), position_(*position), stop_at_of_(stop_at_of) {}

  void SkipWhitespace() {
    while (position_ < values_.size() && values_[position_].IsToken(TokenType::kWhitespace))
      ++position_;
  }
  // The next token, or null at the end (or at "of", or at a block or function).
  const Token* Peek() const {
    if (position_ >= values_.size()) return nullptr;
    const ComponentValue& value = values_[position_];
    if (value.kind != ComponentValue::Kind::kToken) return nullptr;
    if (stop_at_of_ && value.token.type == TokenType::kIdent &&
        infra::AsciiLowercase(value.token.value) == "of")
      return nullptr;
    return &value.token;
  }
  const Token* Next() {
    const Token* token = Peek();
    if (token) ++position_;
    return token;
  }
  // Nothing but white space is left (or "of" follows).
  bool AtEnd() {
    SkipWhitespace();
    return position_ >= values_.size() ||
           (stop_at_of_ && Peek() == nullptr && values_[position_].IsToken(TokenType::kIdent));
  }
  size_t position() const { return position_; }

 private:
  const std::vector<ComponentValue>& values_;
  size_t position_;
  bool stop_at_of_;
};

bool IsInteger(const Token* token) {
  return token && token->type == TokenType::kNumber && token->numeric_type == NumericType::kInteger;
}

// What may follow "An" (an n-dimension, n, +n or -n): nothing, a signed integer, or a sign and a
// signless integer.
std::optional<int> ParseB(Reader& reader) {
  if (reader.AtEnd()) return 0;
  const Token* token = reader.Next();
  // <signed-integer>
  if (IsInteger(token) && token->has_sign) return Clamp(token->number);
  // ['+' | '-'] <signless-integer>
  if (token && (token->IsDelim('+') || token->IsDelim('-'))) {
    bool negative = token->IsDelim('-');
    reader.SkipWhitespace();
    const Token* integer = reader.Next();
    if (!IsInteger(integer) || integer->has_sign) return std::nullopt;
    return Clamp(negative ? -integer->number : integer->number);
  }
  return std::nullopt;
}

// After "An-" (an ndash-dimension, n-, -n-): a signless integer, negated.
std::optional<int> ParseSignlessAfterDash(Reader& reader) {
  reader.SkipWhitespace();
  const Token* integer = reader.Next();
  if (!IsInteger(integer) || integer->has_sign) return std::nullopt;
  return Clamp(-integer->number);
}

// The forms that start with "n" (after an optional '+') or "-n": `rest` is the ident after its
// leading "n" or "-n".
std::optional<AnPlusB> ParseFromNIdent(Reader& reader, int a, std::string_view rest) {
  AnPlusB result{a, 0};
  if (rest.empty()) {
    // n, -n: then what may follow An.
    std::optional<int> b = ParseB(reader);
    if (!b) return std::nullopt;
    result.b = *b;
    return result;
  }
  if (rest == "-") {
    // n-, -n-: then a signless integer.
    std::optional<int> b = ParseSignlessAfterDash(reader);
    if (!b) return std::nullopt;
    result.b = *b;
    return result;
  }
  // n-<digits>, -n-<digits>
  std::optional<int> b = DashDigits(rest);
  if (!b) return std::nullopt;
  result.b = *b;
  return result;
}

}  // namespace

std::optional<AnPlusB> ParseAnPlusB(const std::vector<ComponentValue>& values, size_t* position,
                                    bool stop_at_of) {
  Reader reader(values, position, stop_at_of);
  reader.SkipWhitespace();
  const Token* first = reader.Next();
  if (!first) return std::nullopt;
  std::optional<AnPlusB> result;
  if (first->type == TokenType::kIdent) {
    std::string ident = infra::AsciiLowercase(first->value);
    // odd | even
    if (ident == "odd") {
      result = AnPlusB{2, 1};
    } else if (ident == "even") {
      result = AnPlusB{2, 0};
    } else if (ident.rfind("-n", 0) == 0) {
      // -n, -n-, -n-<digits>
      result = ParseFromNIdent(reader, -1, std::string_view(ident).substr(2));
    } else if (ident.rfind("n", 0) == 0) {
      // n, n-, n-<digits>
      result = ParseFromNIdent(reader, 1, std::string_view(ident).substr(1));
    }
  } else if (first->IsDelim('+')) {
    // '+'n...: no white space between the '+' and the n.
    const Token* ident = reader.Next();
    if (ident && ident->type == TokenType::kIdent) {
      std::string lower = infra::AsciiLowercase(ident->value);
      if (lower.rfind("n", 0) == 0)
        result = ParseFromNIdent(reader, 1, std::string_view(lower).substr(1));
    }
  } else if (IsInteger(first)) {
    // <integer>: B alone.
    result = AnPlusB{0, Clamp(first->number)};
  } else if (first->type == TokenType::kDimension && first->numeric_type == NumericType::kInteger) {
    std::string unit = infra::AsciiLowercase(first->value);
    int a = Clamp(first->number);
    if (unit == "n") {
      // <n-dimension>, then what may follow An.
      std::optional<int> b = ParseB(reader);
      if (b) result = AnPlusB{a, *b};
    } else if (unit == "n-") {
      // <ndash-dimension> <signless-integer>
      std::optional<int> b = ParseSignlessAfterDash(reader);
      if (b) result = AnPlusB{a, *b};
    } else if (unit.size() > 2 && unit[0] == 'n') {
      // <ndashdigit-dimension>
      std::optional<int> b = DashDigits(std::string_view(unit).substr(1));
      if (b) result = AnPlusB{a, *b};
    }
  }
  if (!result || !reader.AtEnd()) return std::nullopt;
  *position = reader.position();
  return result;
}

}  // namespace web::css
