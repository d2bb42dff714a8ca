/*
 * Turns the text of a calculation into a tree of Node objects in one pass, throwing CalcError with
 * a byte offset at the first mistake. Lexer cuts tokens from the source on demand, and Parser
 * holds one of them, current_, as its lookahead; a parse method that returns leaves it on the
 * first token it did not use. Precedence comes from the recursion, from "or" down to single
 * values, while let_scope_ tells which plain names Let and While have defined so far. IsUnfinished
 * works apart from this, on the raw characters.
 */
#include "host/calc/parser.h"

#include <unordered_set>

#include "host/calc/builtin_functions.h"
#include "host/calc/calc_error.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// A kName token covers $ and $$ variables too, while the words and, or, xor and not come out as
// kOperator. Both ";" and "," give kSeparator, so the parser cannot tell them apart.
enum class TokenType {
  kEnd,
  kNumber,
  kText,
  kName,
  kLeftParen,
  kRightParen,
  kLeftBracket,
  kRightBracket,
  kSeparator,
  kOperator,
  kPilcrow,
  kField,  // Table::Field
};

struct Token {
  TokenType type = TokenType::kEnd;
  size_t offset = 0;
  // Meaningful only when type is kOperator; other tokens carry the default.
  Operator op = Operator::kConcat;
  std::u16string text;  // text literal, or a name as written
  std::string number;   // number literal as written
  bool secret = false;  // a /* secret */ comment stands right before it
};

// The multi-byte characters of the language, as UTF-8.
constexpr std::string_view kNotEqualSign = "\xE2\x89\xA0";      // ≠
constexpr std::string_view kLessEqualSign = "\xE2\x89\xA4";     // ≤
constexpr std::string_view kGreaterEqualSign = "\xE2\x89\xA5";  // ≥
constexpr std::string_view kPilcrowSign = "\xC2\xB6";           // ¶

// Reads the source from begin up to, but not including, end. Offsets count from the start of the
// whole source and not from begin, so an error in a calculation cut from a larger text points to
// its place in that text.
class Lexer {
 public:
  Lexer(std::string_view source, size_t begin, size_t end)
      : source_(source), position_(begin), end_(end) {}

  Token Next() {
    // Each token starts unmarked; only comments skipped on the way to it can set the flag.
    secret_ = false;
    SkipBlanksAndComments();
    Token token;
    token.offset = position_;
    token.secret = secret_;
    if (position_ >= end_) return token;
    char c = source_[position_];
    if (c == '"') return ReadText(token);
    // ".5" is a number, but a point without a digit after it is not: it falls through to the error
    // at the end.
    if ((c >= '0' && c <= '9') || (c == '.' && IsDigitAt(position_ + 1))) return ReadNumber(token);
    if (Accept(kPilcrowSign)) return Typed(token, TokenType::kPilcrow);
    if (Accept(kNotEqualSign)) return Op(token, Operator::kNotEqual);
    if (Accept(kLessEqualSign)) return Op(token, Operator::kLessEqual);
    if (Accept(kGreaterEqualSign)) return Op(token, Operator::kGreaterEqual);
    // The two-character operators have to be tried before the switch; otherwise "<=" would be read
    // as "<" followed by "=".
    if (Accept("<>")) return Op(token, Operator::kNotEqual);
    if (Accept("<=")) return Op(token, Operator::kLessEqual);
    if (Accept(">=")) return Op(token, Operator::kGreaterEqual);
    switch (c) {
      case '(':
        return Single(token, TokenType::kLeftParen);
      case ')':
        return Single(token, TokenType::kRightParen);
      case '[':
        return Single(token, TokenType::kLeftBracket);
      case ']':
        return Single(token, TokenType::kRightBracket);
      case ';':
      case ',':
        return Single(token, TokenType::kSeparator);
      case '&':
        ++position_;
        return Op(token, Operator::kConcat);
      case '+':
        ++position_;
        return Op(token, Operator::kAdd);
      case '-':
        ++position_;
        return Op(token, Operator::kSubtract);
      case '*':
        ++position_;
        return Op(token, Operator::kMultiply);
      case '/':
        ++position_;
        return Op(token, Operator::kDivide);
      case '^':
        ++position_;
        return Op(token, Operator::kPower);
      case '=':
        ++position_;
        return Op(token, Operator::kEqual);
      case '<':
        ++position_;
        return Op(token, Operator::kLess);
      case '>':
        ++position_;
        return Op(token, Operator::kGreater);
      default:
        break;
    }
    if (IsNameStart(c)) return ReadName(token);
    throw CalcError(kErrorValueExpected, "unexpected character", position_);
  }

 private:
  // The comment `/* secret */` (any case, blanks around the word) marks what follows.
  static bool IsSecretMark(std::string_view inside) {
    size_t first = inside.find_first_not_of(" \t\r\n");
    size_t last = inside.find_last_not_of(" \t\r\n");
    // For " Secret " first is 1 and last is 6, which makes 6 characters; "secret key" has 10 and
    // is refused. A comment of blanks only gives npos.
    if (first == std::string_view::npos || last - first + 1 != 6) return false;
    std::string word(inside.substr(first, 6));
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return word == "secret";
  }

  bool IsDigitAt(size_t at) const { return at < end_ && source_[at] >= '0' && source_[at] <= '9'; }
  bool StartsWith(std::string_view what) const {
    // Cut at end_, so a sign or comment mark that straddles the end of the range does not match.
    return source_.substr(position_, end_ - position_).substr(0, what.size()) == what;
  }
  bool Accept(std::string_view what) {
    if (!StartsWith(what)) return false;
    position_ += what.size();
    return true;
  }
  bool IsSpecialMultibyte() const {
    return StartsWith(kPilcrowSign) || StartsWith(kNotEqualSign) || StartsWith(kLessEqualSign) ||
           StartsWith(kGreaterEqualSign);
  }
  // Bytes from 0x80 up count as letters, so accented and non-Latin names work without decoding
  // UTF-8; the four signs of the language are the exception.
  bool IsNameStart(char c) const {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$' ||
           (u >= 0x80 && !IsSpecialMultibyte());
  }
  bool IsNamePart(char c) const { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.'; }

  Token& Typed(Token& token, TokenType type) {
    token.type = type;
    return token;
  }
  // Consumes the character itself, unlike Op, whose callers have already moved position_ past the
  // operator.
  Token& Single(Token& token, TokenType type) {
    ++position_;
    return Typed(token, type);
  }
  Token& Op(Token& token, Operator op) {
    token.type = TokenType::kOperator;
    token.op = op;
    return token;
  }

  void SkipBlanksAndComments() {
    while (position_ < end_) {
      char c = source_[position_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++position_;
      } else if (StartsWith("//")) {
        size_t line_end = source_.find('\n', position_);
        // The search runs over the whole source, so a line break beyond end_ has to be clamped to
        // it. The break itself is left for the next turn, which skips it as a blank.
        position_ = line_end == std::string_view::npos || line_end > end_ ? end_ : line_end;
      } else if (StartsWith("/*")) {
        size_t close = source_.substr(0, end_).find("*/", position_ + 2);
        if (close == std::string_view::npos) {
          throw CalcError(kErrorUnterminatedComment, "comment is not closed with */", position_);
        }
        // Or-ed, so that a plain comment between the mark and the value does not cancel the mark.
        secret_ = secret_ || IsSecretMark(source_.substr(position_ + 2, close - position_ - 2));
        position_ = close + 2;
      } else {
        return;
      }
    }
  }

  Token& ReadText(Token& token) {
    size_t start = position_++;
    std::string bytes;
    while (true) {
      if (position_ >= end_) {
        throw CalcError(kErrorUnterminatedText, "text is not closed with a quotation mark", start);
      }
      char c = source_[position_];
      if (c == '"') {
        ++position_;
        break;
      }
      if (c == '\\' && position_ + 1 < end_) {
        char next = source_[position_ + 1];
        if (next == '"' || next == '\\') {
          bytes.push_back(next);
          position_ += 2;
          continue;
        }
        // Stepping over the backslash first lets StartsWith test what follows it. If that is not
        // ¶, only the backslash is added here, and the next turn of the loop handles the character
        // after it.
        ++position_;
        if (StartsWith(kPilcrowSign)) {  // \¶ is the sign itself
          bytes += kPilcrowSign;
          position_ += kPilcrowSign.size();
          continue;
        }
        bytes.push_back('\\');
        continue;
      }
      if (StartsWith(kPilcrowSign)) {
        bytes.push_back('\n');
        position_ += kPilcrowSign.size();
        continue;
      }
      bytes.push_back(c);
      ++position_;
    }
    token.type = TokenType::kText;
    token.text = Utf8ToUtf16(bytes);
    return token;
  }

  // Takes digits and at most one point: "1.2.3" gives 1.2 and then .3, which the parser rejects
  // for want of an operator. Signs and exponents are not part of a number; a leading minus is left
  // to ParseUnary.
  Token& ReadNumber(Token& token) {
    size_t start = position_;
    bool seen_point = false;
    while (position_ < end_) {
      char c = source_[position_];
      if (c >= '0' && c <= '9') {
        ++position_;
      } else if (c == '.' && !seen_point) {
        seen_point = true;
        ++position_;
      } else {
        break;
      }
    }
    token.type = TokenType::kNumber;
    token.number = std::string(source_.substr(start, position_ - start));
    // The length includes the point as well as the digits.
    if (token.number.size() > kMaxNumberDigits) {
      throw CalcError(kErrorCalculation, "number has too many digits", start);
    }
    return token;
  }

  void SkipWord() {
    while (position_ < end_ && IsNamePart(source_[position_]) && source_[position_] != '$') {
      ++position_;
    }
  }

  Token& ReadName(Token& token) {
    // At most two $ are taken as the prefix, and a $ further on ends the name, so "$a$b" gives two
    // tokens.
    size_t start = position_;
    while (position_ < end_ && source_[position_] == '$' && position_ - start < 2) ++position_;
    while (position_ < end_ && IsNamePart(source_[position_]) && source_[position_] != '$') {
      ++position_;
    }
    // Table::Field, a field of a table's current record.
    if (source_[start] != '$' && source_.substr(position_, 2) == "::" && position_ + 2 < end_ &&
        IsNameStart(source_[position_ + 2]) && source_[position_ + 2] != '$') {
      position_ += 2;
      SkipWord();
      // A field's name may hold single blanks between its words ("Customers::First Name"); a
      // word that is an operator (and, or, xor, not) ends it.
      while (position_ + 1 < end_ && source_[position_] == ' ' &&
             IsNameStart(source_[position_ + 1]) && source_[position_ + 1] != '$') {
        // Looks ahead without moving position_, so a word that proves to be an operator is left
        // for the next token: in "Sales::Total and 1" the field is "Sales::Total". A second blank,
        // or a digit after the blank, also ends the name.
        size_t word = position_ + 1;
        size_t word_end = word;
        while (word_end < end_ && IsNamePart(source_[word_end]) && source_[word_end] != '$') {
          ++word_end;
        }
        std::u16string next = ToLower(Utf8ToUtf16(source_.substr(word, word_end - word)));
        if (next == u"and" || next == u"or" || next == u"xor" || next == u"not") break;
        position_ = word_end;
      }
      token.text = Utf8ToUtf16(source_.substr(start, position_ - start));
      return Typed(token, TokenType::kField);
    }
    token.text = Utf8ToUtf16(source_.substr(start, position_ - start));
    // The text keeps its spelling while the lower-case key decides, so "AND" is an operator too.
    // These four words can therefore not name a function or a Let definition, though "$and" is an
    // ordinary variable.
    std::u16string key = ToLower(token.text);
    if (key == u"and") return Op(token, Operator::kAnd);
    if (key == u"or") return Op(token, Operator::kOr);
    if (key == u"xor") return Op(token, Operator::kXor);
    if (key == u"not") return Op(token, Operator::kNot);
    return Typed(token, TokenType::kName);
  }

  std::string_view source_;
  size_t position_;
  size_t end_;
  bool secret_ = false;  // a secret mark was skipped before the token being read
};

// Recursive descent for a single parse: when a CalcError leaves it, let_scope_ keeps the names it
// held at that moment, so the object cannot be used for another calculation.
class Parser {
 public:
  Parser(std::string_view source, size_t begin, size_t end, const PluginLookup& lookup)
      : lexer_(source, begin, end), lookup_(lookup) {
    Advance();
  }

  NodePtr ParseWhole() {
    NodePtr node = ParseExpression();
    // ParseExpression stops at the first token it cannot use, so "1 2" comes back here with 2 as
    // current_. A stray ")" is told apart to get a message of its own.
    if (current_.type == TokenType::kRightParen) {
      throw CalcError(kErrorUnbalancedParenthesis, "\")\" without its \"(\"", current_.offset);
    }
    if (current_.type != TokenType::kEnd) {
      throw CalcError(kErrorOperatorExpected, "an operator is expected here", current_.offset);
    }
    return node;
  }

 private:
  void Advance() { current_ = lexer_.Next(); }

  bool AtOperator(Operator op) const {
    return current_.type == TokenType::kOperator && current_.op == op;
  }

  // Guards every path that recurses, so that no text can exhaust the stack.
  class Nesting {
   public:
    // When this constructor throws, the destructor does not run and depth_ stays one too high.
    // That does no harm, because nothing in the parser catches the error and the parse ends with
    // it.
    Nesting(Parser& parser, size_t offset) : parser_(parser) {
      if (++parser_.depth_ > kMaxNesting) {
        throw CalcError(kErrorCalculation, "calculation nests too deeply", offset);
      }
    }
    ~Nesting() { --parser_.depth_; }

   private:
    Parser& parser_;
  };

  NodePtr ParseExpression() {
    Nesting nesting(*this, current_.offset);
    // A /* secret */ mark before an expression (an argument, a step's value) keeps its value
    // out of traces.
    bool secret = current_.secret;
    NodePtr node = ParseChain(0);
    // Or-ed because a parenthesised expression returns its inner node, which may already carry a
    // mark. The flag was read before parsing, since ParseChain moves current_ on.
    node->secret = node->secret || secret;
    return node;
  }

  // Binary levels, lowest first.
  static constexpr int kLevels = 6;
  // Level 0 binds loosest and level 5 tightest, so in "a & 1 + 2 * 3" the product is grouped
  // first, then the sum, then the concatenation. Unary signs and ^ bind tighter still and are
  // handled in ParseUnary.
  static bool OnLevel(int level, Operator op) {
    switch (level) {
      case 0:
        return op == Operator::kOr || op == Operator::kXor;
      case 1:
        return op == Operator::kAnd;
      case 2:
        return op == Operator::kEqual || op == Operator::kNotEqual || op == Operator::kLess ||
               op == Operator::kLessEqual || op == Operator::kGreater ||
               op == Operator::kGreaterEqual;
      case 3:
        return op == Operator::kConcat;
      case 4:
        return op == Operator::kAdd || op == Operator::kSubtract;
      case 5:
        return op == Operator::kMultiply || op == Operator::kDivide;
      default:
        return false;
    }
  }

  // The operands of a chain of `level`: "not" binds looser than comparisons and tighter than
  // "and".
  NodePtr ParseOperand(int level) {
    // "not a = b" negates the whole comparison, while "not a and b" negates a alone.
    if (level == 1) return ParseNot();
    if (level == kLevels - 1) return ParseUnary();
    return ParseChain(level + 1);
  }

  // Builds one flat node for a run of operators on the same level: "1 - 2 + 3" gives the children
  // 1, 2, 3 and the ops subtract, add. So ops and op_offsets each have one entry fewer than
  // children. Looping here keeps a long run from deepening the recursion. A single operand is
  // returned as it is, without a chain around it.
  NodePtr ParseChain(int level) {
    NodePtr first = ParseOperand(level);
    if (!(current_.type == TokenType::kOperator && OnLevel(level, current_.op))) return first;
    auto chain = std::make_unique<Node>();
    chain->kind = Node::Kind::kChain;
    // Has to come before the move below, which leaves first null.
    chain->offset = first->offset;
    chain->children.push_back(std::move(first));
    while (current_.type == TokenType::kOperator && OnLevel(level, current_.op)) {
      chain->ops.push_back(current_.op);
      chain->op_offsets.push_back(current_.offset);
      Advance();
      chain->children.push_back(ParseOperand(level));
    }
    return chain;
  }

  NodePtr ParseNot() {
    if (!AtOperator(Operator::kNot)) return ParseChain(2);
    // A row of "not" recurses without passing through ParseExpression, so it needs a guard of its
    // own.
    Nesting nesting(*this, current_.offset);
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kUnary;
    node->offset = current_.offset;
    node->ops.push_back(Operator::kNot);
    Advance();
    node->children.push_back(ParseNot());
    return node;
  }

  // Signs are taken before the base, so they cover the whole power. An operator after the power,
  // such as the * in "2 ^ 3 * 4", is left to ParseChain.
  NodePtr ParseUnary() {
    if (AtOperator(Operator::kSubtract) || AtOperator(Operator::kAdd)) {
      Nesting nesting(*this, current_.offset);
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::kUnary;
      node->offset = current_.offset;
      // Signs are stored as kNegate and kPlus, so ops alone tells them from the binary operators.
      node->ops.push_back(AtOperator(Operator::kSubtract) ? Operator::kNegate : Operator::kPlus);
      Advance();
      node->children.push_back(ParseUnary());
      return node;
    }
    NodePtr base = ParsePrimary();
    if (!AtOperator(Operator::kPower)) return base;
    // Right-associative: 2 ^ 3 ^ 2 is 2 ^ 9; -2 ^ 2 is -(2 ^ 2).
    Nesting nesting(*this, current_.offset);
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kChain;
    node->offset = base->offset;
    node->ops.push_back(Operator::kPower);
    node->op_offsets.push_back(current_.offset);
    Advance();
    node->children.push_back(std::move(base));
    // Calling ParseUnary and not ParsePrimary allows a sign in the exponent, as in 2 ^ -1, and
    // makes a row of ^ group from the right.
    node->children.push_back(ParseUnary());
    return node;
  }

  NodePtr Literal(Value value, size_t offset) {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kLiteral;
    node->offset = offset;
    node->literal = std::move(value);
    return node;
  }

  NodePtr ParsePrimary() {
    // The token is moved out of current_, so a case that goes on has to call Advance before
    // anything looks at current_ again.
    Token token = std::move(current_);
    switch (token.type) {
      case TokenType::kNumber:
        Advance();
        // The result is dereferenced unchecked. This relies on the lexer passing only digits with
        // at most one point, at least one digit, and no more than kMaxNumberDigits characters.
        return Literal(Value::Number(*Decimal::Parse(token.number)), token.offset);
      case TokenType::kText:
        Advance();
        return Literal(Value::Text(std::move(token.text)), token.offset);
      case TokenType::kPilcrow:
        Advance();
        return Literal(Value::Text(u"\n"), token.offset);
      case TokenType::kLeftParen: {
        Advance();
        // Parentheses leave no node of their own: the inner one is returned, and its place in the
        // tree carries the grouping.
        NodePtr inner = ParseExpression();
        ExpectClosingParen(token.offset);
        return inner;
      }
      case TokenType::kName:
        Advance();
        // The "(" decides before let_scope_ is consulted, so a Let name does not hide a function
        // of the same name where that function is called.
        if (current_.type == TokenType::kLeftParen) return ParseCall(token);
        return ParseName(token);
      case TokenType::kField: {
        Advance();
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::kField;
        node->offset = token.offset;
        // Holds the table and the field together as written; whether such a field exists is not
        // checked while parsing.
        node->name = token.text;
        return node;
      }
      case TokenType::kEnd:
        throw CalcError(kErrorUnexpectedEnd, "the calculation ends too early", token.offset);
      default:
        throw CalcError(kErrorValueExpected, "a number, text, name or \"(\" is expected here",
                        token.offset);
    }
  }

  // When the calculation ends first, the error points to the opening parenthesis, the one left
  // without a partner; otherwise it points to the token found where ")" should be.
  void ExpectClosingParen(size_t open_offset) {
    if (current_.type == TokenType::kRightParen) {
      Advance();
      return;
    }
    if (current_.type == TokenType::kEnd) {
      throw CalcError(kErrorUnbalancedParenthesis, "\"(\" is not closed", open_offset);
    }
    throw CalcError(kErrorOperatorExpected, "an operator or \")\" is expected here",
                    current_.offset);
  }

  // The order of the tests settles which meaning of a name wins: variables by their prefix, then
  // Let and While names, plug-in functions, true and false, named constants, and last the built-in
  // functions that can do without arguments. A Let name thus hides a plug-in function or constant
  // spelled the same.
  NodePtr ParseName(const Token& token) {
    auto node = std::make_unique<Node>();
    node->offset = token.offset;
    node->name = token.text;
    node->key = ToLower(token.text);
    // Tested before the single $, which "$$x" starts with as well.
    if (node->key.rfind(u"$$", 0) == 0) {
      node->kind = Node::Kind::kGlobal;
    } else if (node->key.rfind(u"$", 0) == 0) {
      node->kind = Node::Kind::kVariable;
    } else if (IsLetName(node->key)) {
      node->kind = Node::Kind::kLetName;
    } else if (auto plugin = lookup_ ? lookup_(token.text) : std::nullopt) {
      // A plug-in function without arguments may be written without parentheses.
      CheckPluginCount(*plugin, 0, token.offset);
      node->kind = Node::Kind::kPlugin;
      return node;
    } else if (node->key == u"true" || node->key == u"false") {
      return Literal(Value::Boolean(node->key == u"true"), token.offset);
    } else if (auto constant = NamedConstant(node->key)) {
      return Literal(Value::Number(Decimal::FromInt(*constant)), token.offset);
    } else if (const BuiltinFunction* builtin = FindBuiltin(node->key);
               builtin != nullptr && builtin->min_arguments == 0) {
      // A function without arguments may be written without parentheses (Random).
      node->kind = Node::Kind::kBuiltin;
      node->builtin = builtin;
      return node;
    } else {
      throw CalcError(kErrorUnknownName, "unknown name \"" + Utf16ToUtf8(token.text) + "\"",
                      token.offset);
    }
    // A bare $ or $$ passes the prefix tests above, so it has to be refused here.
    if (node->key == u"$" || node->key == u"$$") {
      throw CalcError(kErrorUnknownName, "a variable needs a name", token.offset);
    }
    return node;
  }

  // Expects a lower-case key. The answer is only whether the name is in scope, so a name pushed
  // twice, as by nested Lets, does no harm.
  bool IsLetName(const std::u16string& key) const {
    for (auto it = let_scope_.rbegin(); it != let_scope_.rend(); ++it) {
      if (*it == key) return true;
    }
    return false;
  }

  // Arguments of a call, from "(" to ")". With a `group` size, an argument may be a bracketed
  // group "[ a ; b ]" that counts as that many (Substitute's pairs, JSONSetElement's triples).
  std::vector<NodePtr> ParseArguments(size_t group = 0) {
    // Kept for the error about a parenthesis that is not closed; current_ has to be on "(" when
    // this method is called.
    size_t open = current_.offset;
    Advance();  // (
    std::vector<NodePtr> arguments;
    if (current_.type == TokenType::kRightParen) {
      Advance();
      return arguments;
    }
    while (true) {
      if (group > 0 && current_.type == TokenType::kLeftBracket) {
        // The members join the same flat list and the brackets leave no trace: Substitute ( t ; [
        // a ; b ] ; [ c ; d ] ) has 5 arguments, just as without brackets.
        ParseGroup(arguments, group);
      } else {
        arguments.push_back(ParseExpression());
      }
      if (current_.type == TokenType::kSeparator) {
        // Another argument has to follow the separator, so "( 1 ; )" ends in an error.
        Advance();
        continue;
      }
      ExpectClosingParen(open);
      break;
    }
    return arguments;
  }

  // Wants exactly `size` members: with fewer, the error is a missing ";", with more, a missing
  // "]".
  void ParseGroup(std::vector<NodePtr>& arguments, size_t size) {
    size_t open = current_.offset;
    Advance();  // [
    arguments.push_back(ParseExpression());
    for (size_t i = 1; i < size; ++i) {
      if (current_.type != TokenType::kSeparator) {
        throw CalcError(kErrorOperatorExpected, "\";\" is expected here", current_.offset);
      }
      Advance();
      arguments.push_back(ParseExpression());
    }
    if (current_.type != TokenType::kRightBracket) {
      throw CalcError(
          current_.type == TokenType::kEnd ? kErrorUnbalancedParenthesis : kErrorOperatorExpected,
          current_.type == TokenType::kEnd ? "\"[\" is not closed" : "\"]\" is expected here",
          current_.type == TokenType::kEnd ? open : current_.offset);
    }
    Advance();
  }

  NodePtr ParseCall(const Token& name) {
    std::u16string key = ToLower(name.text);
    // These three come first because their parentheses hold definitions or a fixed word and not a
    // plain list of expressions.
    if (key == u"let") return ParseLet(name);
    if (key == u"get") return ParseGet(name);
    if (key == u"while") return ParseWhile(name);
    auto node = std::make_unique<Node>();
    node->offset = name.offset;
    node->name = name.text;
    // Built-in functions are looked up before plug-in ones, so in a call with parentheses a
    // plug-in cannot replace a built-in function.
    if (const BuiltinFunction* builtin = FindBuiltin(key)) {
      node->kind = Node::Kind::kBuiltin;
      node->builtin = builtin;
      bool substitute = key == u"substitute";
      bool set_element = key == u"jsonsetelement";
      // With group size 0 a "[" is read as the start of an expression and fails there as a missing
      // value.
      node->children = ParseArguments(substitute ? 2 : (set_element ? 3 : 0));
      CheckCount(*builtin, node->children.size(), name.offset);
      // One text plus pairs makes an odd count: 1 + 2 * 2 = 5 passes, 4 does not.
      if (substitute && node->children.size() % 2 == 0) {
        throw CalcError(kErrorTooManyArguments,
                        "Substitute takes search and replace texts in pairs: " +
                            std::string(builtin->prototype),
                        name.offset);
      }
      // The first argument plus triples leaves remainder 1: counts of 4 and 7 pass, 5 and 6 do
      // not.
      if (set_element && node->children.size() % 3 != 1) {
        throw CalcError(kErrorTooManyArguments,
                        "JSONSetElement takes a path, a value and a type for each element: " +
                            std::string(builtin->prototype),
                        name.offset);
      }
      return node;
    }
    if (auto plugin = lookup_ ? lookup_(name.text) : std::nullopt) {
      node->kind = Node::Kind::kPlugin;
      node->children = ParseArguments();
      CheckPluginCount(*plugin, node->children.size(), name.offset);
      return node;
    }
    throw CalcError(kErrorUnknownFunction, "unknown function \"" + Utf16ToUtf8(name.text) + "\"",
                    name.offset);
  }

  static void CheckCount(const BuiltinFunction& function, size_t count, size_t offset) {
    int n = static_cast<int>(count);
    // A negative max_arguments means there is no upper limit.
    if (n >= function.min_arguments &&
        (function.max_arguments < 0 || n <= function.max_arguments)) {
      return;
    }
    bool too_few = n < function.min_arguments;
    throw CalcError(too_few ? kErrorTooFewArguments : kErrorTooManyArguments,
                    std::string(too_few ? "too few" : "too many") + " arguments for " +
                        function.name + ": " + function.prototype,
                    offset);
  }

  // The same words as the call would give when it is made (Evaluation::Plugin).
  static void CheckPluginCount(const PluginSignature& function, size_t count, size_t offset) {
    int n = static_cast<int>(count);
    bool too_few = n < function.min_arguments;
    bool too_many = function.max_arguments >= 0 && n > function.max_arguments;
    if (!too_few && !too_many) return;
    throw CalcError(too_few ? kErrorTooFewArguments : kErrorTooManyArguments,
                    std::string(too_few ? "too few" : "too many") + " arguments for " +
                        function.name + ": " + function.prototype,
                    offset);
  }

  // Let ( name = value ; result ) or Let ( [ name = value ; … ] ; result )
  NodePtr ParseLet(const Token& name) {
    Nesting nesting(*this, name.offset);
    size_t open = current_.offset;
    Advance();  // (
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kLet;
    node->offset = name.offset;
    node->name = name.text;
    // The number of names visible outside this Let. Cutting let_scope_ back to it at the end makes
    // the names defined here unknown after the closing parenthesis.
    size_t scope_size = let_scope_.size();
    bool bracketed = current_.type == TokenType::kLeftBracket;
    if (bracketed) Advance();
    while (true) {
      // Runs at least once, so an empty "[ ]" is refused here, unlike in the lists of While.
      ParseDefinition(*node);
      if (!bracketed) break;
      if (current_.type == TokenType::kSeparator) {
        Advance();
        if (current_.type == TokenType::kRightBracket) break;  // a trailing ";" is fine
        continue;
      }
      break;
    }
    if (bracketed) {
      if (current_.type != TokenType::kRightBracket) {
        throw CalcError(kErrorOperatorExpected, "\"]\" or \";\" is expected here", current_.offset);
      }
      Advance();
    }
    if (current_.type != TokenType::kSeparator) {
      throw CalcError(kErrorTooFewArguments,
                      "too few arguments for Let: Let ( [ name = value ; … ] ; result )",
                      current_.offset);
    }
    Advance();
    // The result goes last, after the values, so children has one entry more than let_names.
    node->children.push_back(ParseExpression());
    ExpectClosingParen(open);
    let_scope_.resize(scope_size);
    return node;
  }

  // While ( [ initialVariables ] ; condition ; [ logic ] ; result ): the definitions are
  // written as Let's; the names of both are seen by the condition, the logic and the result.
  NodePtr ParseWhile(const Token& name) {
    Nesting nesting(*this, name.offset);
    size_t open = current_.offset;
    Advance();  // (
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kWhile;
    node->offset = name.offset;
    node->name = name.text;
    size_t scope_size = let_scope_.size();
    ParseDefinitions(*node);
    // Has to be taken between the two lists, as it is what separates them. For While ( [ i = 0 ] ;
    // i < 3 ; [ i = i + 1 ] ; i ) the children are 0, i < 3, i + 1 and i, let_names is i, i and
    // split is 1. So children[split] is the condition, and a logic name at index n has its value
    // at children[n + 1].
    node->split = node->let_names.size();
    ExpectWhileSeparator();
    node->children.push_back(ParseExpression());  // the condition
    ExpectWhileSeparator();
    ParseDefinitions(*node);
    ExpectWhileSeparator();
    node->children.push_back(ParseExpression());
    ExpectClosingParen(open);
    let_scope_.resize(scope_size);
    return node;
  }

  void ExpectWhileSeparator() {
    if (current_.type == TokenType::kSeparator) {
      Advance();
      return;
    }
    throw CalcError(kErrorTooFewArguments,
                    "too few arguments for While: While ( [ initialVariables ] ; condition ; "
                    "[ logic ] ; result )",
                    current_.offset);
  }

  // One definition, or a bracketed list of them (which may be empty).
  void ParseDefinitions(Node& node) {
    if (current_.type != TokenType::kLeftBracket) {
      ParseDefinition(node);
      return;
    }
    Advance();
    // Testing for "]" at the top accepts both an empty list and a ";" right before the bracket.
    while (current_.type != TokenType::kRightBracket) {
      ParseDefinition(node);
      if (current_.type != TokenType::kSeparator) break;
      Advance();
    }
    if (current_.type != TokenType::kRightBracket) {
      throw CalcError(kErrorOperatorExpected, "\"]\" or \";\" is expected here", current_.offset);
    }
    Advance();
  }

  // Only the first "=" after the name belongs to the definition. A later one is a comparison, so
  // "a = b = c" gives a the outcome of b = c.
  void ParseDefinition(Node& let) {
    if (current_.type != TokenType::kName) {
      throw CalcError(kErrorValueExpected, "a name is expected here", current_.offset);
    }
    std::u16string key = ToLower(current_.text);
    if (key == u"$" || key == u"$$") {
      throw CalcError(kErrorUnknownName, "a variable needs a name", current_.offset);
    }
    Advance();
    if (!AtOperator(Operator::kEqual)) {
      throw CalcError(kErrorOperatorExpected, "\"=\" is expected here", current_.offset);
    }
    Advance();
    let.children.push_back(ParseExpression());
    let.let_names.push_back(key);
    // Added only after the value was parsed, so in "[ a = 1 ; a = a + 1 ]" the a on the right is
    // the earlier one. Names with $ stay out of the scope list because ParseName knows them by
    // their prefix.
    if (key[0] != u'$') let_scope_.push_back(key);
  }

  // The parameter is a bare word checked during parsing, not an expression, so a Let name cannot
  // stand in for it. The node's name and key hold the parameter, not "Get".
  NodePtr ParseGet(const Token& name) {
    size_t open = current_.offset;
    Advance();  // (
    if (current_.type != TokenType::kName || !IsGetParameter(ToLower(current_.text))) {
      throw CalcError(kErrorInvalidGetParameter, "Get knows no such parameter", current_.offset);
    }
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kGet;
    node->offset = name.offset;
    node->name = current_.text;
    node->key = ToLower(current_.text);
    Advance();
    ExpectClosingParen(open);
    return node;
  }

  Lexer lexer_;
  // Borrowed, so it has to outlive the parser. It may be empty; then no plug-in function is known.
  const PluginLookup& lookup_;
  Token current_;
  int depth_ = 0;
  // Lower-case names without $, the innermost last.
  std::vector<std::u16string> let_scope_;
};

}  // namespace

// Tells whether more input could complete the text: an open text literal, comment or bracket says
// yes. Brackets are only counted, not matched by kind. "f ( 1 ;" leaves depth 1 and is unfinished;
// "1 )" ends at -1 and "1 +" at 0, so both count as finished and are left for the parser to
// report.
bool IsUnfinished(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Skips the escaped character, so that \" does not end the text.
        if (text[i] == '\\') ++i;
      }
      if (i >= text.size()) return true;
    } else if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      // Leaving the loop at once matters: i is npos here, and the loop's own increment would wrap
      // it to 0 and scan from the start again.
      if (i == std::string_view::npos) break;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string_view::npos) return true;
      // Moves to the "/" of the closing mark; the loop's increment then steps past it.
      ++i;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      --depth;
    }
  }
  return depth > 0;
}

NodePtr ParseCalculation(std::string_view source, size_t begin, size_t end,
                         const PluginLookup& is_plugin_function) {
  // The parser lives for this call only, so the lookup it borrows stays valid throughout. A
  // CalcError passes through to the caller.
  Parser parser(source, begin, end, is_plugin_function);
  return parser.ParseWhole();
}

}  // namespace larkspur_calc
