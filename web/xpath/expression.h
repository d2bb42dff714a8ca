// The parsed form of an XPath 1.0 expression (https://www.w3.org/TR/1999/REC-xpath-19991116/).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace web::xpath {

struct Expression;
using ExpressionPtr = std::shared_ptr<const Expression>;

// 2.2 Axes
enum class Axis {
  kAncestor,
  kAncestorOrSelf,
  kAttribute,
  kChild,
  kDescendant,
  kDescendantOrSelf,
  kFollowing,
  kFollowingSibling,
  kNamespace,
  kParent,
  kPreceding,
  kPrecedingSibling,
  kSelf,
};

// 2.3 Node Tests
struct NodeTest {
  enum class Kind {
    kName,                   // a QName: `name` (with its prefix, if any)
    kAny,                    // *
    kPrefixAny,              // prefix:*
    kNode,                   // node()
    kText,                   // text()
    kComment,                // comment()
    kProcessingInstruction,  // processing-instruction(), with `name` its literal if given
  };
  Kind kind = Kind::kAny;
  std::string name;
};

// 2.1 Location Steps
struct Step {
  Axis axis = Axis::kChild;
  NodeTest test;
  std::vector<ExpressionPtr> predicates;
};

struct Expression {
  enum class Kind {
    // 3.4 Booleans, 3.5 Numbers (binary operators on `operands`)
    kOr,
    kAnd,
    kEqual,
    kNotEqual,
    kLess,
    kLessOrEqual,
    kGreater,
    kGreaterOrEqual,
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kModulo,
    kNegate,  // one operand
    // 3.3 Node-sets
    kUnion,
    // 3.1 Basics
    kLiteral,   // `text`
    kNumber,    // `number`
    kVariable,  // `text`: its name
    kFunction,  // `text`: its name; arguments in `operands`
    // A filter expression (`operands[0]` with `predicates`), then optionally `steps`; or a
    // location path (no operand), `absolute` when it starts at the root node.
    kPath,
  };
  Kind kind = Kind::kLiteral;
  std::vector<ExpressionPtr> operands;
  std::vector<ExpressionPtr> predicates;
  std::vector<Step> steps;
  bool absolute = false;
  std::string text;
  double number = 0;
};

}  // namespace web::xpath
