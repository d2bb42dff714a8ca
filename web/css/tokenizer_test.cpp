// The tokenizer and component values on the inputs where CSS Syntax is easy to get wrong:
// escapes, numbers and their signs, url(), bad strings, comments, preprocessing, nesting.
#include "web/css/tokenizer.h"

#include <gtest/gtest.h>

#include <string>

#include "web/css/component_value.h"

namespace web::css {
namespace {

// One word a token: its type, and its value where it has one.
std::string Dump(std::string_view input) {
  std::string out;
  for (const Token& token : Tokenize(input)) {
    // The separator goes in front of every token but the first, so the expected strings have no
    // trailing space.
    if (!out.empty()) out += ' ';
    switch (token.type) {
      case TokenType::kIdent:
        out += "ident(" + token.value + ")";
        break;
      case TokenType::kFunction:
        out += "function(" + token.value + ")";
        break;
      case TokenType::kAtKeyword:
        out += "at(" + token.value + ")";
        break;
      case TokenType::kHash:
        // The two spellings keep the hash type visible. #1a is hash(1a), as a bare digit cannot
        // start an identifier, while #\31 is hash-id(1): the escape can start one although its
        // value is a digit.
        out += std::string(token.hash_type == HashType::kId ? "hash-id(" : "hash(") + token.value +
               ")";
        break;
      case TokenType::kString:
        out += "string(" + token.value + ")";
        break;
      case TokenType::kBadString:
        out += "bad-string";
        break;
      case TokenType::kUrl:
        out += "url(" + token.value + ")";
        break;
      case TokenType::kBadUrl:
        out += "bad-url";
        break;
      case TokenType::kDelim:
        out += "delim(" + token.value + ")";
        break;
      case TokenType::kNumber:
      case TokenType::kPercentage:
      case TokenType::kDimension: {
        // %g writes six significant digits at most, so the longest result, such as -1.23457e+308,
        // has 13 characters and fits. Values print by size and not by spelling: .5e2 gives 50 and
        // 1e999 gives inf. The integer flag is what tells 100 from 1e+2.
        char number[32];
        snprintf(number, sizeof number, "%g", token.number);
        out += std::string(token.type == TokenType::kNumber       ? "number("
                           : token.type == TokenType::kPercentage ? "percentage("
                                                                  : "dimension(") +
               (token.has_sign ? "signed " : "") +
               (token.numeric_type == NumericType::kInteger ? "integer " : "") + number +
               (token.type == TokenType::kDimension ? " " + token.value : "") + ")";
        break;
      }
      case TokenType::kWhitespace:
        out += "ws";
        break;
      case TokenType::kCdo:
        out += "<!--";
        break;
      case TokenType::kCdc:
        out += "-->";
        break;
      case TokenType::kColon:
        out += ":";
        break;
      case TokenType::kSemicolon:
        out += ";";
        break;
      case TokenType::kComma:
        out += ",";
        break;
      case TokenType::kOpenSquare:
        out += "[";
        break;
      case TokenType::kCloseSquare:
        out += "]";
        break;
      case TokenType::kOpenParen:
        out += "(";
        break;
      case TokenType::kCloseParen:
        out += ")";
        break;
      case TokenType::kOpenCurly:
        out += "{";
        break;
      case TokenType::kCloseCurly:
        out += "}";
        break;
      // No expected string below contains eof, so a Tokenize that put an end token in its list
      // would fail these cases.
      case TokenType::kEof:
        out += "eof";
        break;
    }
  }
  return out;
}

TEST(TokenizerTest, Tokens) {
  struct Case {
    const char* input;
    const char* tokens;
  };
  // A hex escape swallows one whitespace after it: \31 and a space, then 23, give the single
  // identifier 123. In \41x the x is no hex digit, so it stays: Ax. An escaped newline vanishes
  // from a string, but a bare one ends it as bad-string and is then read again as whitespace; the
  // quote left over after d opens a string that the end of input closes. A url( followed by a
  // quote is an ordinary function token.
  const Case kCases[] = {
      {"a{color:red}", "ident(a) { ident(color) : ident(red) }"},
      {"/* c */ x /* unterminated", "ws ident(x) ws"},
      {"\\31 23 \\\"q \\41x", "ident(123) ws ident(\"q) ws ident(Ax)"},
      {"\\0 \\110000 \\D800", "ident(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD)"},
      {"#id #1a #-x #\\31", "hash-id(id) ws hash(1a) ws hash-id(-x) ws hash-id(1)"},
      {"12 +3 -4.5 .5e2 1e+2 1e 5% 2n+1 -n-1 3px",
       "number(integer 12) ws number(signed integer 3) ws number(signed -4.5) ws number(50) ws "
       "number(100) ws dimension(integer 1 e) ws percentage(integer 5) ws dimension(integer 2 n) "
       "number(signed integer 1) ws ident(-n-1) ws dimension(integer 3 px)"},
      {"1e999 -1e999 1e-999", "number(inf) ws number(signed -inf) ws number(0)"},
      {"'a\\\nb' \"c\nd\"", "string(ab) ws bad-string ws ident(d) string()"},
      {"url( a.png ) url(b c) url('d') URL(e\\)f) url(g\"h)",
       "url(a.png) ws bad-url ws function(url) string(d) ) ws url(e)f) ws bad-url"},
      {"<!-- --> -->x @media @-x @1",
       "<!-- ws --> ws --> ident(x) ws at(media) ws at(-x) ws "
       "delim(@) number(integer 1)"},
      {"--custom -- - -\\", "ident(--custom) ws ident(--) ws delim(-) ws ident(-\xEF\xBF\xBD)"},
      {"\xC3\xA9t\xC3\xA9 \xFF", "ident(\xC3\xA9t\xC3\xA9) ws ident(\xEF\xBF\xBD)"},
      {"a\r\nb\fc\rd", "ident(a) ws ident(b) ws ident(c) ws ident(d)"},
      {"a|b ~= $= *",
       "ident(a) delim(|) ident(b) ws delim(~) delim(=) ws delim($) delim(=) ws "
       "delim(*)"},
  };
  // The inputs are C strings and end at their first null byte, so \\0 above is a backslash and the
  // digit 0.
  for (const Case& c : kCases) EXPECT_EQ(Dump(c.input), c.tokens) << c.input;
}

TEST(TokenizerTest, ComponentValuesNestAndStopAtTheBound) {
  // Three values at the top: the function, the whitespace and the unclosed block.
  std::vector<ComponentValue> values = ParseListOfComponentValues("f(a [b] {c}) (d");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_TRUE(values[0].IsFunction());
  EXPECT_EQ(values[0].values.size(), 5u);  // a, ws, [b], ws, {c}
  EXPECT_TRUE(values[0].values[2].IsBlock(TokenType::kOpenSquare));
  // An unclosed block ends at the end of the input.
  EXPECT_TRUE(values[2].IsBlock(TokenType::kOpenParen));
  EXPECT_EQ(values[2].values.size(), 1u);

  // A million nested blocks: consumed, kept down to the bound, and nothing after is lost.
  std::string deep(1000000, '[');
  deep += std::string(1000000, ']') + " after";
  values = ParseListOfComponentValues(deep);
  ASSERT_EQ(values.size(), 3u);
  const ComponentValue* inner = &values[0];
  // Each kept level has the next block as its first value, so following values[0] reaches the
  // innermost. With a bound of 2 the walk would count blocks 1, 2 and 3, the third being the empty
  // one marked too_deep.
  int depth = 1;
  while (!inner->values.empty()) {
    inner = &inner->values[0];
    ++depth;
  }
  EXPECT_TRUE(inner->too_deep);
  EXPECT_EQ(depth, kMaxNestingDepth + 1);
  // The identifier being third shows that the closing brackets of the dropped blocks were consumed
  // with them; otherwise they would stand as values of their own before it.
  EXPECT_TRUE(values[2].IsToken(TokenType::kIdent));
}

}  // namespace
}  // namespace web::css
