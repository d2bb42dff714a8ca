// 3.7 Lexical Structure and the grammar of sections 2 and 3, by recursive descent.
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "web/xpath/expression.h"
#include "web/xpath/xpath.h"

namespace web::xpath {
namespace {

// One lexical unit. The kinds settle what a spelling means in its context, so the parser never has
// to look at neighbouring tokens to tell a `*` that multiplies from a `*` that matches names.
struct Token {
  enum class Kind {
    kEnd,
    kPunctuation,   // ( ) [ ] . .. @ , :: / // | + - = != < <= > >=
    kOperatorName,  // and or mod div, and * as the multiply operator
    kNameTest,      // * , NCName:* , QName
    kNodeType,      // comment text processing-instruction node (followed by "(")
    kFunctionName,
    kAxisName,
    kLiteral,
    kNumber,
    kVariable,
  };
  Kind kind = Kind::kEnd;
  // Spelling without delimiters: a literal has lost its quotes and a variable its `$`. It stays
  // empty for kEnd and kNumber.
  std::string text;
  double number = 0;
};

// Thrown by both the lexer and the parser, and caught in Parse(), which hands its message to the
// caller.
class SyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// NCName characters: ASCII letters, digits, '_', '-', '.', and every non-ASCII byte (the
// recommendation's full Unicode classes are wider than any page needs).
bool IsNameStart(char c) {
  // The cast matters where char is signed: byte 0xC3 would compare as -61 and fail, while as
  // unsigned it is 195 and passes.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
// Since '-' and '.' continue a name, `a-b` is a single name, while `a - b` is a subtraction.
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

// Splits the text in one pass from left to right. The same characters can give different tokens
// depending on the token before them, so each call to Next() is told what the last one produced.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // The list always finishes with exactly one kEnd token, which the parser relies on as its
  // stopping point.
  std::vector<Token> Tokens() {
    std::vector<Token> tokens;
    for (;;) {
      // The pointer into `tokens` is used only during this call; the push_back below may
      // reallocate the vector.
      Token token = Next(tokens.empty() ? nullptr : &tokens.back());
      const bool end = token.kind == Token::Kind::kEnd;
      tokens.push_back(std::move(token));
      if (end) return tokens;
    }
  }

 private:
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  // Past the end this gives '\0', which matches none of the characters tested for, so lookahead
  // needs no separate bounds check.
  char Peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  // Checks only name characters, not the first one. Callers test IsNameStart beforehand; otherwise
  // a name could come out empty or start with a digit.
  std::string NcName() {
    const size_t start = at_;
    while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }
  // 3.7: "If there is a preceding token and the preceding token is not one of @, ::, (, [, , or
  // an Operator, then a * must be recognized as a MultiplyOperator and an NCName must be
  // recognized as an OperatorName."
  static bool OperatorExpected(const Token* previous) {
    // With nothing before it, a leading `*` or `div` is a name test, as in the expression `div`,
    // which selects elements of that name.
    if (!previous) return false;
    // Two operators can't follow each other, so `div div div` reads as name, operator, name.
    if (previous->kind == Token::Kind::kOperatorName) return false;
    if (previous->kind != Token::Kind::kPunctuation) return true;
    const std::string& p = previous->text;
    // The punctuation left over is `)`, `]`, `.` and `..`. Each of these ends an operand, so an
    // operator has to come next.
    return !(p == "@" || p == "::" || p == "(" || p == "[" || p == "," || p == "/" || p == "//" ||
             p == "|" || p == "+" || p == "-" || p == "=" || p == "!=" || p == "<" || p == "<=" ||
             p == ">" || p == ">=");
  }

  // Tests run from the most specific to the most general, and several depend on earlier ones
  // having returned. A character that nothing accepts ends in a SyntaxError.
  Token Next(const Token* previous) {
    SkipSpace();
    Token token;
    // A default Token is kEnd, so trailing white space leads here as well.
    if (at_ >= text_.size()) return token;
    const char c = text_[at_];
    auto punctuation = [&](size_t length) {
      token.kind = Token::Kind::kPunctuation;
      token.text = std::string(text_.substr(at_, length));
      at_ += length;
      return token;
    };
    if (c == '(' || c == ')' || c == '[' || c == ']' || c == '@' || c == ',' || c == '|' ||
        c == '+' || c == '-' || c == '=')
      return punctuation(1);
    // `..` has to be tried before `.`, or a parent step would be read as two self steps. A dot
    // with a digit after it falls through to the number case, so `.5` is 0.5.
    if (c == '.' && Peek(1) == '.') return punctuation(2);
    if (c == '.' && !IsDigit(Peek(1))) return punctuation(1);
    if (c == ':' && Peek(1) == ':') return punctuation(2);
    if (c == '/') return punctuation(Peek(1) == '/' ? 2 : 1);
    if (c == '!' && Peek(1) == '=') return punctuation(2);
    if (c == '<' || c == '>') return punctuation(Peek(1) == '=' ? 2 : 1);
    if (c == '"' || c == '\'') {
      // There are no escapes: the literal runs to the next quote of the same sort and may contain
      // the other one, so "it's" in double quotes gives it's.
      const size_t end = text_.find(c, at_ + 1);
      if (end == std::string_view::npos) throw SyntaxError("a literal is not closed");
      token.kind = Token::Kind::kLiteral;
      token.text = std::string(text_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
      return token;
    }
    if (IsDigit(c) || c == '.') {
      const size_t start = at_;
      while (IsDigit(Peek())) ++at_;
      if (Peek() == '.') {
        ++at_;
        while (IsDigit(Peek())) ++at_;
      }
      token.kind = Token::Kind::kNumber;
      // strtod needs a terminated string, hence the copy. It sees only digits and a dot, so
      // exponents are not read: `1e3` becomes the number 1 and then the name `e3`, which is
      // rejected because an operator is due there.
      token.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
      return token;
    }
    if (c == '$') {
      ++at_;
      // No space may stand between `$` and the name.
      if (!IsNameStart(Peek())) throw SyntaxError("a variable reference has no name");
      token.kind = Token::Kind::kVariable;
      token.text = NcName();
      if (Peek() == ':' && Peek(1) != ':' && IsNameStart(Peek(1))) {
        ++at_;
        token.text += ":" + NcName();
      }
      return token;
    }
    if (c == '*') {
      ++at_;
      // In `* * *` the first and last are name tests and the middle one multiplies.
      token.kind = OperatorExpected(previous) ? Token::Kind::kOperatorName : Token::Kind::kNameTest;
      token.text = "*";
      return token;
    }
    if (!IsNameStart(c)) throw SyntaxError(std::string("unexpected '") + c + "'");
    std::string name = NcName();
    // This comes before the lookahead for "(", so in `6 div (2)` the word is an operator and not a
    // function call.
    if (OperatorExpected(previous)) {
      if (name != "and" && name != "or" && name != "mod" && name != "div")
        throw SyntaxError("'" + name + "' where an operator was expected");
      token.kind = Token::Kind::kOperatorName;
      token.text = std::move(name);
      return token;
    }
    // A QName or NCName:*.
    if (Peek() == ':' && Peek(1) != ':') {
      // A colon followed by another colon never gets here, which keeps `child::a` from being taken
      // as a prefix and a name.
      if (Peek(1) == '*') {
        at_ += 2;
        token.kind = Token::Kind::kNameTest;
        token.text = name + ":*";
        return token;
      }
      // If no name follows the colon, as in `a:1`, the colon is left in place and the next call
      // rejects it.
      if (IsNameStart(Peek(1))) {
        ++at_;
        name += ":" + NcName();
      }
    }
    // What follows decides: "(" a node type or function, "::" an axis.
    const size_t after = at_;
    // Space is allowed here, so `text ()` is still a node type and `child :: a` still has an axis.
    SkipSpace();
    const bool call = Peek() == '(';
    const bool axis = Peek() == ':' && Peek(1) == ':';
    // This was only a look ahead; the "(" or "::" becomes a token of its own on the next call.
    at_ = after;
    if (call) {
      // The four node type names can never be function names, whatever their arguments.
      token.kind =
          name == "comment" || name == "text" || name == "processing-instruction" || name == "node"
              ? Token::Kind::kNodeType
              : Token::Kind::kFunctionName;
    } else if (axis) {
      token.kind = Token::Kind::kAxisName;
    } else {
      token.kind = Token::Kind::kNameTest;
    }
    token.text = std::move(name);
    return token;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// One method per precedence level, loosest first, each calling the next tighter one for its
// operands. Loops build the binary operators, so they group to the left: `1 - 2 - 3` becomes `(1 -
// 2) - 3`. An object serves for one ParseAll(), as its position is not reset.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  ExpressionPtr ParseAll() {
    ExpressionPtr expression = OrExpr();
    // The grammar methods stop at the first token they can't use, so leftovers such as the bracket
    // in `a]` are detected here.
    if (Current().kind != Token::Kind::kEnd)
      throw SyntaxError("unexpected '" + Current().text + "'");
    return expression;
  }

 private:
  // Always in range: at_ moves on only after the current token was matched as something other than
  // kEnd.
  const Token& Current() const { return tokens_[at_]; }
  bool IsPunctuation(const char* text) const {
    // The kind must match too, because a literal whose content is `(` has the same text as the
    // bracket.
    return Current().kind == Token::Kind::kPunctuation && Current().text == text;
  }
  bool IsOperator(const char* text) const {
    return Current().kind == Token::Kind::kOperatorName && Current().text == text;
  }
  void Expect(const char* text) {
    if (!IsPunctuation(text)) throw SyntaxError(std::string("expected '") + text + "'");
    ++at_;
  }
  static ExpressionPtr Binary(Expression::Kind kind, ExpressionPtr left, ExpressionPtr right) {
    auto expression = std::make_shared<Expression>();
    expression->kind = kind;
    expression->operands = {std::move(left), std::move(right)};
    return expression;
  }

  // Nesting deeper than any real expression is refused, before the stack runs out.
  struct Depth {
    explicit Depth(int& depth) : depth_(depth) {
      // Level 256 is allowed and the next throws. The outermost OrExpr() takes one level, so 255
      // nested parentheses parse and 256 do not. A throwing constructor skips the destructor, but
      // the leftover count does no harm since the whole parse is abandoned.
      if (++depth_ > 256) throw SyntaxError("the expression nests too deeply");
    }
    ~Depth() { --depth_; }
    int& depth_;
  };

  // [21] OrExpr ... [27] UnaryExpr
  ExpressionPtr OrExpr() {
    // Parentheses, predicates and function arguments all recurse through OrExpr(), so counting
    // here covers them. The other recursion, repeated minus signs, is counted in UnaryExpr().
    Depth depth(depth_);
    ExpressionPtr left = AndExpr();
    while (IsOperator("or")) {
      ++at_;
      left = Binary(Expression::Kind::kOr, left, AndExpr());
    }
    return left;
  }
  ExpressionPtr AndExpr() {
    ExpressionPtr left = EqualityExpr();
    while (IsOperator("and")) {
      ++at_;
      left = Binary(Expression::Kind::kAnd, left, EqualityExpr());
    }
    return left;
  }
  ExpressionPtr EqualityExpr() {
    ExpressionPtr left = RelationalExpr();
    for (;;) {
      if (IsPunctuation("=")) {
        ++at_;
        left = Binary(Expression::Kind::kEqual, left, RelationalExpr());
      } else if (IsPunctuation("!=")) {
        ++at_;
        left = Binary(Expression::Kind::kNotEqual, left, RelationalExpr());
      } else {
        return left;
      }
    }
  }
  // Chained comparisons are accepted and group to the left: `3 > 2 > 1` becomes `(3 > 2) > 1`.
  ExpressionPtr RelationalExpr() {
    ExpressionPtr left = AdditiveExpr();
    for (;;) {
      Expression::Kind kind;
      if (IsPunctuation("<")) {
        kind = Expression::Kind::kLess;
      } else if (IsPunctuation("<=")) {
        kind = Expression::Kind::kLessOrEqual;
      } else if (IsPunctuation(">")) {
        kind = Expression::Kind::kGreater;
      } else if (IsPunctuation(">=")) {
        kind = Expression::Kind::kGreaterOrEqual;
      } else {
        return left;
      }
      ++at_;
      left = Binary(kind, left, AdditiveExpr());
    }
  }
  ExpressionPtr AdditiveExpr() {
    ExpressionPtr left = MultiplicativeExpr();
    for (;;) {
      if (IsPunctuation("+")) {
        ++at_;
        left = Binary(Expression::Kind::kAdd, left, MultiplicativeExpr());
      } else if (IsPunctuation("-")) {
        ++at_;
        left = Binary(Expression::Kind::kSubtract, left, MultiplicativeExpr());
      } else {
        return left;
      }
    }
  }
  ExpressionPtr MultiplicativeExpr() {
    ExpressionPtr left = UnaryExpr();
    for (;;) {
      Expression::Kind kind;
      // IsOperator and not IsPunctuation, since the lexer has already separated the multiplying
      // `*` from the name test.
      if (IsOperator("*")) {
        kind = Expression::Kind::kMultiply;
      } else if (IsOperator("div")) {
        kind = Expression::Kind::kDivide;
      } else if (IsOperator("mod")) {
        kind = Expression::Kind::kModulo;
      } else {
        return left;
      }
      ++at_;
      left = Binary(kind, left, UnaryExpr());
    }
  }
  // Minus binds tighter than `*` but looser than `|`: `-a | b` negates the whole union, while `a |
  // -b` is an error because a path can't begin with a minus.
  ExpressionPtr UnaryExpr() {
    if (IsPunctuation("-")) {
      Depth depth(depth_);
      ++at_;
      auto negate = std::make_shared<Expression>();
      negate->kind = Expression::Kind::kNegate;
      negate->operands = {UnaryExpr()};
      return negate;
    }
    return UnionExpr();
  }
  // [18] UnionExpr
  ExpressionPtr UnionExpr() {
    ExpressionPtr left = PathExpr();
    while (IsPunctuation("|")) {
      ++at_;
      left = Binary(Expression::Kind::kUnion, left, PathExpr());
    }
    return left;
  }

  // [19] PathExpr: a location path, or a filter expression with the steps after it.
  ExpressionPtr PathExpr() {
    const Token& token = Current();
    // A name not followed by "(" is never primary, so `a[1]` goes to the location path branch and
    // its predicate belongs to the step. In `(a)[1]` the predicate belongs to the filter
    // expression and applies to the whole result of `a`.
    const bool primary = token.kind == Token::Kind::kVariable ||
                         token.kind == Token::Kind::kLiteral ||
                         token.kind == Token::Kind::kNumber ||
                         token.kind == Token::Kind::kFunctionName || IsPunctuation("(");
    auto path = std::make_shared<Expression>();
    path->kind = Expression::Kind::kPath;
    if (primary) {
      ExpressionPtr start = PrimaryExpr();
      std::vector<ExpressionPtr> predicates;
      while (IsPunctuation("[")) predicates.push_back(Predicate());
      // A primary with nothing after it is returned without a kPath around it, so `3` is simply a
      // kNumber node.
      if (predicates.empty() && !IsPunctuation("/") && !IsPunctuation("//")) return start;
      path->operands = {std::move(start)};
      path->predicates = std::move(predicates);
      if (IsPunctuation("/") || IsPunctuation("//")) {
        // Must be read before at_ moves past the slash. `$x//b` gets two steps,
        // descendant-or-self::node() and then child::b.
        const bool descendants = IsPunctuation("//");
        ++at_;
        if (descendants) path->steps.push_back(DescendantOrSelf());
        RelativeLocationPath(path->steps);
      }
      return path;
    }
    if (IsPunctuation("/") || IsPunctuation("//")) {
      const bool descendants = IsPunctuation("//");
      ++at_;
      path->absolute = true;
      // After `//` a step is required, but `/` may stand alone for the root node, giving an
      // absolute path without steps. StartsStep() tells the two cases apart, for instance in `/ |
      // a`.
      if (descendants) {
        path->steps.push_back(DescendantOrSelf());
        RelativeLocationPath(path->steps);
      } else if (StartsStep()) {
        RelativeLocationPath(path->steps);
      }
      return path;
    }
    RelativeLocationPath(path->steps);
    return path;
  }

  bool StartsStep() const {
    const Token::Kind kind = Current().kind;
    return kind == Token::Kind::kNameTest || kind == Token::Kind::kNodeType ||
           kind == Token::Kind::kAxisName || IsPunctuation("@") || IsPunctuation(".") ||
           IsPunctuation("..");
  }

  // The step that `//` abbreviates. The step written after it keeps its own axis, so in `//b[1]`
  // the predicate counts among the `b` children of each parent, not among all descendants.
  static Step DescendantOrSelf() {
    Step step;
    step.axis = Axis::kDescendantOrSelf;
    step.test.kind = NodeTest::Kind::kNode;
    return step;
  }

  // Appends to `steps`, which may already hold the step for a leading `//`. At least one step is
  // required, also after each slash, so `a/` is an error.
  void RelativeLocationPath(std::vector<Step>& steps) {
    steps.push_back(ParseStep());
    while (IsPunctuation("/") || IsPunctuation("//")) {
      if (IsPunctuation("//")) steps.push_back(DescendantOrSelf());
      ++at_;
      steps.push_back(ParseStep());
    }
  }

  // [4] Step, [5] AxisSpecifier, [7] NodeTest, [12] AbbreviatedStep
  Step ParseStep() {
    Step step;
    if (IsPunctuation(".") || IsPunctuation("..")) {
      step.axis = IsPunctuation(".") ? Axis::kSelf : Axis::kParent;
      step.test.kind = NodeTest::Kind::kNode;
      ++at_;
      // Returns before predicates are read, as the abbreviated steps take none: in `.[1]` the
      // bracket is left over and rejected.
      return step;
    }
    if (IsPunctuation("@")) {
      step.axis = Axis::kAttribute;
      ++at_;
    } else if (Current().kind == Token::Kind::kAxisName) {
      step.axis = AxisNamed(Current().text);
      ++at_;
      Expect("::");
    }
    const Token& token = Current();
    if (token.kind == Token::Kind::kNameTest) {
      if (token.text == "*") {
        step.test.kind = NodeTest::Kind::kAny;
      } else if (token.text.size() > 2 && token.text.compare(token.text.size() - 2, 2, ":*") == 0) {
        step.test.kind = NodeTest::Kind::kPrefixAny;
        // Drops the `:*`, so `svg:*` is stored as the prefix `svg`.
        step.test.name = token.text.substr(0, token.text.size() - 2);
      } else {
        step.test.kind = NodeTest::Kind::kName;
        step.test.name = token.text;
      }
      ++at_;
    } else if (token.kind == Token::Kind::kNodeType) {
      const std::string type = token.text;
      ++at_;
      Expect("(");
      if (type == "processing-instruction") {
        step.test.kind = NodeTest::Kind::kProcessingInstruction;
        // Only processing-instruction accepts an argument; for the other node types the closing
        // bracket must follow at once.
        if (Current().kind == Token::Kind::kLiteral) {
          step.test.name = Current().text;
          ++at_;
        }
      } else {
        step.test.kind = type == "node"   ? NodeTest::Kind::kNode
                         : type == "text" ? NodeTest::Kind::kText
                                          : NodeTest::Kind::kComment;
      }
      Expect(")");
    } else {
      throw SyntaxError(token.kind == Token::Kind::kEnd ? "a location step is missing"
                                                        : "unexpected '" + token.text + "'");
    }
    while (IsPunctuation("[")) step.predicates.push_back(Predicate());
    return step;
  }

  static Axis AxisNamed(const std::string& name) {
    static const std::pair<const char*, Axis> kAxes[] = {
        {"ancestor", Axis::kAncestor},
        {"ancestor-or-self", Axis::kAncestorOrSelf},
        {"attribute", Axis::kAttribute},
        {"child", Axis::kChild},
        {"descendant", Axis::kDescendant},
        {"descendant-or-self", Axis::kDescendantOrSelf},
        {"following", Axis::kFollowing},
        {"following-sibling", Axis::kFollowingSibling},
        {"namespace", Axis::kNamespace},
        {"parent", Axis::kParent},
        {"preceding", Axis::kPreceding},
        {"preceding-sibling", Axis::kPrecedingSibling},
        {"self", Axis::kSelf},
    };
    for (const auto& [text, axis] : kAxes) {
      if (name == text) return axis;
    }
    // The lexer marks any name before `::` as an axis, so unknown ones are first refused here.
    throw SyntaxError("no axis is named '" + name + "'");
  }

  // [8] Predicate
  ExpressionPtr Predicate() {
    Expect("[");
    ExpressionPtr expression = OrExpr();
    Expect("]");
    return expression;
  }

  // [15] PrimaryExpr, [16] FunctionCall
  ExpressionPtr PrimaryExpr() {
    auto expression = std::make_shared<Expression>();
    const Token token = Current();
    ++at_;
    switch (token.kind) {
      case Token::Kind::kVariable:
        expression->kind = Expression::Kind::kVariable;
        expression->text = token.text;
        return expression;
      case Token::Kind::kLiteral:
        expression->kind = Expression::Kind::kLiteral;
        expression->text = token.text;
        return expression;
      case Token::Kind::kNumber:
        expression->kind = Expression::Kind::kNumber;
        expression->number = token.number;
        return expression;
      case Token::Kind::kFunctionName:
        expression->kind = Expression::Kind::kFunction;
        expression->text = token.text;
        Expect("(");
        // `f()` leaves `operands` empty. After a comma another argument is required, so `f(1,)` is
        // an error.
        if (!IsPunctuation(")")) {
          expression->operands.push_back(OrExpr());
          while (IsPunctuation(",")) {
            ++at_;
            expression->operands.push_back(OrExpr());
          }
        }
        Expect(")");
        return expression;
      default: {
        // "(" Expr ")"
        ExpressionPtr inner = OrExpr();
        Expect(")");
        // Parentheses get no node of their own; the grouping survives in the shape of the tree.
        return inner;
      }
    }
  }

  // Not changed after construction, so references obtained from Current() stay valid while at_
  // moves.
  std::vector<Token> tokens_;
  size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

// Returns null on a syntax error and then writes the message to `error`, which may itself be null;
// on success `error` is left untouched. Tokens copy their text, so the tree does not refer to
// `text` afterwards.
std::shared_ptr<const Expression> Parse(std::string_view text, std::string* error) {
  try {
    // All the text is split into tokens before parsing starts, so an unclosed literal at the end
    // is reported ahead of a grammar error near the beginning.
    return Parser(Lexer(text).Tokens()).ParseAll();
  } catch (const SyntaxError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace web::xpath
