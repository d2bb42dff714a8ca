// The CSS tokenizer: https://www.w3.org/TR/css-syntax-3/#tokenization
//
// Works on UTF-8 bytes. Every byte of a non-ASCII character is an "ident code point", so names
// keep their characters as they are; escapes are decoded to UTF-8. The input is preprocessed
// first (https://www.w3.org/TR/css-syntax-3/#input-preprocessing): CR LF, CR and FF become LF,
// NUL and invalid UTF-8 become U+FFFD. Comments are consumed and give no token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web::css {

enum class TokenType : uint8_t {
  kIdent,
  kFunction,
  kAtKeyword,
  kHash,
  kString,
  kBadString,
  kUrl,
  kBadUrl,
  kDelim,
  kNumber,
  kPercentage,
  kDimension,
  kWhitespace,
  kCdo,
  kCdc,
  kColon,
  kSemicolon,
  kComma,
  kOpenSquare,
  kCloseSquare,
  kOpenParen,
  kCloseParen,
  kOpenCurly,
  kCloseCurly,
  kEof,
};

enum class NumericType : uint8_t { kInteger, kNumber };
enum class HashType : uint8_t { kUnrestricted, kId };

struct Token {
  TokenType type = TokenType::kEof;
  // ident, function (its name), at-keyword, hash, string and url: the value; delim: its code
  // point in UTF-8; dimension: the unit.
  std::string value;
  double number = 0;  // number, percentage, dimension
  NumericType numeric_type = NumericType::kInteger;
  HashType hash_type = HashType::kUnrestricted;
  // The number's representation started with '+' or '-' (the An+B microsyntax tells signed from
  // signless integers by it).
  bool has_sign = false;

  bool Is(TokenType t) const { return type == t; }
  bool IsDelim(char c) const {
    return type == TokenType::kDelim && value.size() == 1 && value[0] == c;
  }
};

// https://www.w3.org/TR/css-syntax-3/#input-preprocessing
std::string PreprocessInput(std::string_view input);

class Tokenizer {
 public:
  // `input` must outlive the tokenizer; it is preprocessed into a copy only when it needs to be.
  explicit Tokenizer(std::string_view input);

  // https://www.w3.org/TR/css-syntax-3/#consume-token: the next token, an EOF token at the end.
  Token Next();

 private:
  void ConsumeComments();
  Token ConsumeNumericToken();
  Token ConsumeIdentLikeToken();
  Token ConsumeStringToken(char ending);
  Token ConsumeUrlToken();
  void ConsumeBadUrlRemnants();
  void ConsumeEscapedCodePoint(std::string& out);
  std::string ConsumeIdentSequence();
  void ConsumeNumber(Token& token);

  bool AtEnd(size_t ahead = 0) const { return position_ + ahead >= input_.size(); }
  char Peek(size_t ahead = 0) const { return AtEnd(ahead) ? '\0' : input_[position_ + ahead]; }
  bool IsValidEscapeAt(size_t ahead) const;
  bool WouldStartIdentSequenceAt(size_t ahead) const;
  bool WouldStartNumberAt(size_t ahead) const;

  std::string storage_;  // the preprocessed input, when it differs from what was given
  std::string_view input_;
  size_t position_ = 0;
};

// Every token of the input, the EOF token left out.
std::vector<Token> Tokenize(std::string_view input);

}  // namespace web::css
