// 2 Location Paths, 3 Expressions, 4 Core Function Library, over the data model of section 5.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "web/infra/ascii_case.h"
#include "web/xpath/expression.h"
#include "web/xpath/xpath.h"

namespace web::xpath {
namespace {

// Carries a failure of evaluation, such as a type mismatch or an unknown function or prefix, up to
// SelectElements, which turns it into nullopt and a message.
class EvaluationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A node of the data model: a tree node, or the attribute at `attribute` of an element.
struct NodeRef {
  const dom::Node* node = nullptr;
  // An index into the owner's attribute list, or -1 when `node` itself is meant. The list must not
  // change while a NodeRef to it is in use.
  int attribute = -1;
  bool operator==(const NodeRef& other) const {
    return node == other.node && attribute == other.attribute;
  }
};
using NodeSet = std::vector<NodeRef>;

// 1 Introduction: the four types of object.
struct Value {
  enum class Type { kNodeSet, kBoolean, kNumber, kString };
  // Tells which member below counts; the others keep their defaults. Nodes() sets no type because
  // it relies on this default.
  Type type = Type::kNodeSet;
  // In document order and without duplicates whenever Evaluate returns it, so front() is the first
  // node of the document among them; ToString and name() rely on that.
  NodeSet nodes;
  bool boolean = false;
  double number = 0;
  std::string string;

  static Value Nodes(NodeSet nodes) {
    Value v;
    v.nodes = std::move(nodes);
    return v;
  }
  static Value Boolean(bool b) {
    Value v;
    v.type = Type::kBoolean;
    v.boolean = b;
    return v;
  }
  static Value Number(double n) {
    Value v;
    v.type = Type::kNumber;
    v.number = n;
    return v;
  }
  static Value String(std::string s) {
    Value v;
    v.type = Type::kString;
    v.string = std::move(s);
    return v;
  }
};

// What an expression is evaluated against: a node, its 1-based position and the number of
// candidates it is one of, as position() and last() report them. Filter makes a new one for each
// candidate.
struct Context {
  NodeRef node;
  size_t position = 1;
  size_t size = 1;
};

bool IsTemplate(const dom::Node& node) {
  const dom::Element* element = node.as_element();
  return element && element->IsHtml("template");
}

// 5 Data Model: a node's children, without doctypes, and none for a template (its contents
// live in a fragment of their own).
const dom::Node* FirstChild(const dom::Node& node) {
  if (IsTemplate(node)) return nullptr;
  const dom::Node* child = node.first_child();
  while (child && child->type() == dom::NodeType::kDoctype) child = child->next_sibling();
  return child;
}
const dom::Node* NextSibling(const dom::Node& node) {
  const dom::Node* next = node.next_sibling();
  while (next && next->type() == dom::NodeType::kDoctype) next = next->next_sibling();
  return next;
}
const dom::Node* PreviousSibling(const dom::Node& node) {
  const dom::Node* previous = node.previous_sibling();
  while (previous && previous->type() == dom::NodeType::kDoctype)
    previous = previous->previous_sibling();
  return previous;
}
// The next node in document order within `root`'s subtree, children first.
const dom::Node* NextInSubtree(const dom::Node& node, const dom::Node& root) {
  if (const dom::Node* child = FirstChild(node)) return child;
  // Climbs until some ancestor has a next sibling. The test against `root` comes before the search
  // for a sibling, so the walk never leaves the subtree; a childless `root` gives null at once.
  for (const dom::Node* at = &node; at && at != &root; at = at->parent()) {
    if (const dom::Node* next = NextSibling(*at)) return next;
  }
  return nullptr;
}

// 5.2 .. 5.7: string-values.
void AppendText(const dom::Node& node, std::string& out) {
  // Gathers text at any depth. Comments are passed over, so an element holding text a, a comment
  // and text c gives ac.
  for (const dom::Node* at = FirstChild(node); at; at = NextInSubtree(*at, node)) {
    if (at->type() == dom::NodeType::kText) out += static_cast<const dom::Text*>(at)->data();
  }
}
std::string StringValue(const NodeRef& ref) {
  // Tested first because the `node` of an attribute reference is the owning element, whose text
  // would otherwise be returned.
  if (ref.attribute >= 0)
    return ref.node->as_element()->attributes()[static_cast<size_t>(ref.attribute)].value;
  switch (ref.node->type()) {
    case dom::NodeType::kText:
      return static_cast<const dom::Text*>(ref.node)->data();
    case dom::NodeType::kComment:
      return static_cast<const dom::Comment*>(ref.node)->data();
    default: {
      std::string text;
      AppendText(*ref.node, text);
      return text;
    }
  }
}

// 4.4: number() of a string.
double StringToNumber(std::string_view s) {
  size_t i = 0;
  auto space = [&](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < s.size() && space(s[i])) ++i;
  size_t end = s.size();
  while (end > i && space(s[end - 1])) --end;
  std::string_view body = s.substr(i, end - i);
  size_t at = 0;
  // The grammar is checked by hand because strtod accepts more, such as exponents, a plus sign and
  // hex. Here 1e3 and +1 are NaN, while -.5 and 5. are numbers.
  if (at < body.size() && body[at] == '-') ++at;
  size_t digits = 0;
  while (at < body.size() && body[at] >= '0' && body[at] <= '9') ++at, ++digits;
  if (at < body.size() && body[at] == '.') {
    ++at;
    while (at < body.size() && body[at] >= '0' && body[at] <= '9') ++at, ++digits;
  }
  // `digits` counts both sides of the point, so an empty body, a lone point or a lone minus is
  // NaN. Characters left over, as in 12px, give NaN too.
  if (digits == 0 || at != body.size()) return std::nan("");
  return std::strtod(std::string(body).c_str(), nullptr);
}

// 4.2: string() of a number. AD-HOC: as Chromium's document.evaluate writes it, not as the
// recommendation does: six significant digits, trailing zeros dropped; an exponent from 10^6
// up and below 10^-6 ("1.23457e+6", "1.00000e-7"), where the recommendation would write every
// digit without one. Both engines then find the same elements.
std::string NumberToString(double n) {
  if (std::isnan(n)) return "NaN";
  if (n == 0) return "0";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5e", n);  // d.ddddde[+-]xx, rounded
  const char* e = std::strchr(buffer, 'e');
  // Read from the rounded text, not from n: 999999.9 rounds to 1.00000e+06 and so takes the
  // exponent form.
  const int exponent = std::atoi(e + 1);
  if (exponent < -6 || exponent >= 6) {
    std::string out(buffer, static_cast<size_t>(e - buffer));
    out += exponent < 0 ? "e-" : "e+";
    return out + std::to_string(exponent < 0 ? -exponent : exponent);
  }
  // Keeps six significant digits: 123.456789 has exponent 2, so three decimals give 123.457; 0.5
  // has exponent -1, so six give 0.500000, cut to 0.5 below.
  std::snprintf(buffer, sizeof buffer, "%.*f", 5 - exponent, n);
  std::string out = buffer;
  // With exponent 5 there is no point, and the zeros of 100000 must stay.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

// Walks the expression recursively against one DOM tree. Evaluate dispatches on the kind; Path
// runs each step through AxisNodes and Filter, and Filter calls Evaluate again for every candidate
// with a new Context. The tree must not change during the object's life, because document order is
// worked out once and kept.
class Evaluator {
 public:
  // Any node of the tree will do. The climb ends at the topmost parent, where absolute paths start
  // even if it is no document.
  explicit Evaluator(const dom::Node& any) : root_(&any) {
    while (root_->parent()) root_ = root_->parent();
  }

  Value Evaluate(const Expression& e, const Context& context) {
    using Kind = Expression::Kind;
    switch (e.kind) {
      case Kind::kOr:
        // The right operand is not evaluated once the left one decides, so an error in it, such as
        // an unknown function, does not surface.
        return Value::Boolean(ToBoolean(Evaluate(*e.operands[0], context)) ||
                              ToBoolean(Evaluate(*e.operands[1], context)));
      case Kind::kAnd:
        return Value::Boolean(ToBoolean(Evaluate(*e.operands[0], context)) &&
                              ToBoolean(Evaluate(*e.operands[1], context)));
      case Kind::kEqual:
      case Kind::kNotEqual:
      case Kind::kLess:
      case Kind::kLessOrEqual:
      case Kind::kGreater:
      case Kind::kGreaterOrEqual:
        return Value::Boolean(
            Compare(e.kind, Evaluate(*e.operands[0], context), Evaluate(*e.operands[1], context)));
      case Kind::kAdd:
      case Kind::kSubtract:
      case Kind::kMultiply:
      case Kind::kDivide:
      case Kind::kModulo: {
        const double a = ToNumber(Evaluate(*e.operands[0], context));
        const double b = ToNumber(Evaluate(*e.operands[1], context));
        switch (e.kind) {
          case Kind::kAdd:
            return Value::Number(a + b);
          case Kind::kSubtract:
            return Value::Number(a - b);
          case Kind::kMultiply:
            return Value::Number(a * b);
          case Kind::kDivide:
            return Value::Number(a / b);
          default:
            // The result takes the sign of the dividend: -5 mod 2 is -1 and 5 mod -2 is 1. A zero
            // divisor gives NaN instead of an error.
            return Value::Number(std::fmod(a, b));
        }
      }
      case Kind::kNegate:
        return Value::Number(-ToNumber(Evaluate(*e.operands[0], context)));
      case Kind::kUnion: {
        Value a = Evaluate(*e.operands[0], context);
        Value b = Evaluate(*e.operands[1], context);
        if (a.type != Value::Type::kNodeSet || b.type != Value::Type::kNodeSet)
          throw EvaluationError("| takes node-sets");
        a.nodes.insert(a.nodes.end(), b.nodes.begin(), b.nodes.end());
        // Appending leaves duplicates and puts all of b after a, so order must be restored before
        // anything reads the first node.
        SortUnique(a.nodes);
        return a;
      }
      case Kind::kLiteral:
        return Value::String(e.text);
      case Kind::kNumber:
        return Value::Number(e.number);
      case Kind::kVariable:
        // document.evaluate binds no variables; Chromium reads an unbound one as "".
        return Value::String("");
      case Kind::kFunction:
        return Call(e, context);
      case Kind::kPath:
        return Path(e, context);
    }
    throw EvaluationError("unknown expression");
  }

  // The type decides before the content: the strings "false" and "0" are true because they are not
  // empty, while the numbers 0 and NaN are false.
  static bool ToBoolean(const Value& v) {
    switch (v.type) {
      case Value::Type::kNodeSet:
        return !v.nodes.empty();
      case Value::Type::kBoolean:
        return v.boolean;
      case Value::Type::kNumber:
        return v.number != 0 && !std::isnan(v.number);
      case Value::Type::kString:
        return !v.string.empty();
    }
    return false;
  }
  std::string ToString(const Value& v) {
    switch (v.type) {
      case Value::Type::kNodeSet:
        return v.nodes.empty() ? std::string() : StringValue(v.nodes.front());
      case Value::Type::kBoolean:
        return v.boolean ? "true" : "false";
      case Value::Type::kNumber:
        return NumberToString(v.number);
      case Value::Type::kString:
        return v.string;
    }
    return std::string();
  }
  double ToNumber(const Value& v) {
    switch (v.type) {
      case Value::Type::kBoolean:
        return v.boolean ? 1 : 0;
      case Value::Type::kNumber:
        return v.number;
      default:
        // Node-sets go through the text of their first node; an empty set becomes the empty string
        // and so NaN.
        return StringToNumber(ToString(v));
    }
  }

  // Document order: a walk of the whole tree once, then a number per node.
  size_t OrderOf(const dom::Node* node) {
    // Done on first use only: the root is always entered, so the map is never empty afterwards.
    if (order_.empty()) {
      size_t next = 0;
      for (const dom::Node* at = root_; at; at = NextInSubtree(*at, *root_)) order_[at] = next++;
    }
    auto found = order_.find(node);
    // A node the walk does not reach, such as a doctype below the root, sorts after the others.
    return found == order_.end() ? SIZE_MAX : found->second;
  }
  void SortUnique(NodeSet& nodes) {
    // The attribute index breaks ties within an element: the element itself has -1 and comes
    // first, then its attributes, then its descendants, whose order numbers are higher.
    auto key = [&](const NodeRef& r) { return std::make_pair(OrderOf(r.node), r.attribute); };
    std::sort(nodes.begin(), nodes.end(),
              [&](const NodeRef& a, const NodeRef& b) { return key(a) < key(b); });
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  }

 private:
  // 3.4: comparisons, with the node-set rules first.
  bool Compare(Expression::Kind op, const Value& a, const Value& b) {
    using Type = Value::Type;
    const bool equality = op == Expression::Kind::kEqual || op == Expression::Kind::kNotEqual;
    // True as soon as one pair of nodes satisfies `op`, so = and != can both hold: sets with the
    // texts 1, 2 and 1 are equal by the pair 1, 1 and unequal by 2, 1. If either set is empty
    // there is no pair and both are false.
    if (a.type == Type::kNodeSet && b.type == Type::kNodeSet) {
      std::vector<std::string> right;
      for (const NodeRef& n : b.nodes) right.push_back(StringValue(n));
      for (const NodeRef& n : a.nodes) {
        const std::string left = StringValue(n);
        for (const std::string& r : right) {
          // Equality compares texts, so 1 and 1.0 differ. Ordering compares numbers, and a text
          // that is no number becomes NaN, which satisfies no ordering.
          if (equality ? Atomic(op, Value::String(left), Value::String(r))
                       : Atomic(op, Value::Number(StringToNumber(left)),
                                Value::Number(StringToNumber(r))))
            return true;
        }
      }
      return false;
    }
    if (a.type == Type::kNodeSet || b.type == Type::kNodeSet) {
      // Remembers the written order of the operands; without it 5 < set would be tested as set <
      // 5.
      const bool set_first = a.type == Type::kNodeSet;
      const Value& set = set_first ? a : b;
      const Value& other = set_first ? b : a;
      // Against a boolean the set counts as a whole, not node by node, so an empty set equals
      // false() although it equals no string.
      if (other.type == Type::kBoolean) {
        const Value as_boolean = Value::Boolean(ToBoolean(set));
        return set_first ? Atomic(op, as_boolean, other) : Atomic(op, other, as_boolean);
      }
      for (const NodeRef& n : set.nodes) {
        const std::string text = StringValue(n);
        const Value item =
            other.type == Type::kNumber ? Value::Number(StringToNumber(text)) : Value::String(text);
        if (set_first ? Atomic(op, item, other) : Atomic(op, other, item)) return true;
      }
      return false;
    }
    return Atomic(op, a, b);
  }
  bool Atomic(Expression::Kind op, const Value& a, const Value& b) {
    using Type = Value::Type;
    if (op == Expression::Kind::kEqual || op == Expression::Kind::kNotEqual) {
      bool equal;
      // One type is chosen for both sides, boolean before number before string: true() = 'x' holds
      // as booleans, and 1 = '1.0' holds as numbers.
      if (a.type == Type::kBoolean || b.type == Type::kBoolean) {
        equal = ToBoolean(a) == ToBoolean(b);
      } else if (a.type == Type::kNumber || b.type == Type::kNumber) {
        equal = ToNumber(a) == ToNumber(b);
      } else {
        equal = ToString(a) == ToString(b);
      }
      // NaN equals nothing, itself included, so the negation makes NaN != NaN true.
      return op == Expression::Kind::kEqual ? equal : !equal;
    }
    const double x = ToNumber(a);
    const double y = ToNumber(b);
    switch (op) {
      case Expression::Kind::kLess:
        return x < y;
      case Expression::Kind::kLessOrEqual:
        return x <= y;
      case Expression::Kind::kGreater:
        return x > y;
      default:
        return x >= y;
    }
  }

  // 3.3 Node-sets: a filter expression and the steps after it, or a location path.
  Value Path(const Expression& e, const Context& context) {
    NodeSet nodes;
    if (!e.operands.empty()) {
      Value start = Evaluate(*e.operands[0], context);
      if (start.type != Value::Type::kNodeSet) {
        // With nothing after it, the inner expression's value passes through with its own type, be
        // it a string, number or boolean.
        if (e.predicates.empty() && e.steps.empty()) return start;
        throw EvaluationError("a predicate or a step follows what is no node-set");
      }
      nodes = std::move(start.nodes);
      // Predicates of a filter expression count in document order (the child axis's).
      for (const ExpressionPtr& predicate : e.predicates) nodes = Filter(nodes, *predicate, false);
    } else {
      nodes.push_back(e.absolute ? NodeRef{root_, -1} : context.node);
    }
    for (const Step& step : e.steps) {
      NodeSet next;
      // Predicates run for each starting node apart, before the results are merged. That is why
      // //p[1] keeps the first p of each parent, while (//p)[1] keeps one in all.
      for (const NodeRef& node : nodes) {
        NodeSet found = AxisNodes(step, node);
        for (const ExpressionPtr& predicate : step.predicates)
          found = Filter(found, *predicate, IsReverse(step.axis));
        next.insert(next.end(), found.begin(), found.end());
      }
      // Two starting nodes can reach the same node, as siblings do with parent::*, so the merge
      // must drop duplicates as well as sort.
      SortUnique(next);
      nodes = std::move(next);
    }
    return Value::Nodes(std::move(nodes));
  }

  static bool IsReverse(Axis axis) {
    return axis == Axis::kAncestor || axis == Axis::kAncestorOrSelf || axis == Axis::kPreceding ||
           axis == Axis::kPrecedingSibling;
  }

  // 2.4 Predicates: `nodes` in the axis's order (reverse axes nearest first).
  NodeSet Filter(const NodeSet& nodes, const Expression& predicate, bool reverse) {
    NodeSet kept;
    // last() is the number of candidates before this predicate; a second predicate sees only the
    // survivors of the first and counts them anew.
    const size_t size = nodes.size();
    for (size_t i = 0; i < size; ++i) {
      // `nodes` is in document order; a reverse axis counts from its end.
      const NodeRef& node = reverse ? nodes[size - 1 - i] : nodes[i];
      // With the ancestors html, body and div in document order, a reverse axis gives div position
      // 1, so [1] picks the nearest.
      const Value v = Evaluate(predicate, Context{node, i + 1, size});
      // A number is compared with the position and not read as true or false: [2] means position()
      // = 2, while [1.5] and NaN keep nothing.
      const bool keep =
          v.type == Value::Type::kNumber ? v.number == static_cast<double>(i + 1) : ToBoolean(v);
      if (keep) kept.push_back(node);
    }
    // Back to document order, so that the next predicate can again count from the end.
    if (reverse) std::reverse(kept.begin(), kept.end());
    return kept;
  }

  // 2.3 Node Tests, with the principal node type of the axis.
  bool Matches(const NodeTest& test, const NodeRef& ref, bool attribute_axis) {
    using K = NodeTest::Kind;
    if (test.kind == K::kNode) return true;
    if (ref.attribute >= 0) {
      // Self and the or-self axes can offer an attribute, but their principal type is the element,
      // so names and * pass it over; only node(), accepted above, keeps it.
      if (!attribute_axis) return false;
      const dom::Element& owner = *ref.node->as_element();
      const std::string& name = owner.attributes()[static_cast<size_t>(ref.attribute)].name;
      if (test.kind == K::kAny) return true;
      if (test.kind == K::kPrefixAny) throw EvaluationError("no prefix is bound");
      if (test.kind != K::kName) return false;
      if (test.name.find(':') != std::string::npos) throw EvaluationError("no prefix is bound");
      // On an HTML element the name in the test is lowercased, so its case does not matter; on SVG
      // or MathML elements viewBox must be written exactly so.
      return owner.name_space() == dom::Namespace::kHtml ? name == infra::AsciiLowercase(test.name)
                                                         : name == test.name;
    }
    const dom::NodeType type = ref.node->type();
    switch (test.kind) {
      case K::kText:
        return type == dom::NodeType::kText;
      case K::kComment:
        return type == dom::NodeType::kComment;
      case K::kProcessingInstruction:
        return false;  // an HTML document has none
      case K::kAny:
        return !attribute_axis && type == dom::NodeType::kElement;
      case K::kPrefixAny:
        throw EvaluationError("no prefix is bound");
      case K::kName: {
        if (attribute_axis || type != dom::NodeType::kElement) return false;
        if (test.name.find(':') != std::string::npos) throw EvaluationError("no prefix is bound");
        const dom::Element& element = *ref.node->as_element();
        // Only HTML elements answer a name without a prefix in an HTML document.
        return element.name_space() == dom::Namespace::kHtml &&
               element.local_name() == infra::AsciiLowercase(test.name);
      }
      default:
        return false;
    }
  }

  // 2.2 Axes: the nodes of the axis that pass the node test, in document order.
  NodeSet AxisNodes(const Step& step, const NodeRef& context) {
    NodeSet out;
    const bool attribute_axis = step.axis == Axis::kAttribute;
    // Each axis adds its nodes through here, so the node test runs before predicates count:
    // child::p[2] is the second p, not the second child.
    auto add = [&](const NodeRef& ref) {
      if (Matches(step.test, ref, attribute_axis)) out.push_back(ref);
    };
    const dom::Node* node = context.node;
    const bool is_attribute = context.attribute >= 0;
    switch (step.axis) {
      case Axis::kSelf:
        add(context);
        break;
      case Axis::kChild:
        // The `node` of an attribute is its owner; without this check the owner's children would
        // pass for the attribute's.
        if (!is_attribute)
          for (const dom::Node* c = FirstChild(*node); c; c = NextSibling(*c)) add({c, -1});
        break;
      case Axis::kDescendantOrSelf:
        add(context);
        [[fallthrough]];
      case Axis::kDescendant:
        if (!is_attribute)
          for (const dom::Node* d = FirstChild(*node); d; d = NextInSubtree(*d, *node))
            add({d, -1});
        break;
      case Axis::kParent:
        if (is_attribute) {
          add({node, -1});
        } else if (node->parent()) {
          add({node->parent(), -1});
        }
        break;
      case Axis::kAncestorOrSelf:
        add(context);
        [[fallthrough]];
      case Axis::kAncestor: {
        // An attribute's first ancestor is its owner, a tree node's is its parent. Nodes are
        // collected from the inside out, self first, so one reversal puts the root first and self
        // last.
        const dom::Node* at = is_attribute ? node : node->parent();
        for (; at; at = at->parent()) add({at, -1});
        std::reverse(out.begin(), out.end());
        break;
      }
      case Axis::kFollowingSibling:
        if (!is_attribute)
          for (const dom::Node* s = NextSibling(*node); s; s = NextSibling(*s)) add({s, -1});
        break;
      case Axis::kPrecedingSibling:
        if (!is_attribute) {
          for (const dom::Node* s = PreviousSibling(*node); s; s = PreviousSibling(*s))
            add({s, -1});
          std::reverse(out.begin(), out.end());
        }
        break;
      case Axis::kFollowing: {
        // After the node in document order, its descendants left out (an attribute's element's
        // descendants follow the attribute).
        const dom::Node* at = is_attribute ? FirstChild(*node) : nullptr;
        if (!at) {
          // The nearest next sibling of the node or of an ancestor is the first node after the
          // whole subtree; it stays null when nothing follows.
          for (const dom::Node* up = node; up && !at; up = up->parent()) at = NextSibling(*up);
        }
        for (; at; at = NextInSubtree(*at, *root_)) add({at, -1});
        break;
      }
      case Axis::kPreceding: {
        // Before the node in document order, its ancestors left out.
        const size_t limit = OrderOf(node);
        for (const dom::Node* at = root_; at; at = NextInSubtree(*at, *root_)) {
          if (OrderOf(at) >= limit) break;
          if (node->IsInclusiveDescendantOf(at)) continue;
          add({at, -1});
        }
        break;
      }
      case Axis::kAttribute:
        if (!is_attribute && node->is_element()) {
          const auto& attributes = node->as_element()->attributes();
          for (size_t i = 0; i < attributes.size(); ++i) add({node, static_cast<int>(i)});
        }
        break;
      case Axis::kNamespace:
        break;  // the DOM keeps no namespace nodes
    }
    return out;
  }

  // 4 Core Function Library
  Value Call(const Expression& e, const Context& context) {
    const std::string& name = e.text;
    const size_t count = e.operands.size();
    // Must be called before argument(i), which indexes the operands unchecked.
    auto arity = [&](size_t least, size_t most) {
      if (count < least || count > most)
        throw EvaluationError(name + "() takes another number of arguments");
    };
    // Evaluates anew at each call, in the function's own context, so position() as an argument
    // means the position of the node being tested.
    auto argument = [&](size_t i) { return Evaluate(*e.operands[i], context); };
    auto string_argument = [&](size_t i) { return ToString(argument(i)); };
    auto node_set = [&](size_t i) {
      Value v = argument(i);
      if (v.type != Value::Type::kNodeSet) throw EvaluationError(name + "() takes a node-set");
      return v.nodes;
    };
    // The context node's string-value when the argument is left out.
    auto string_or_context = [&]() {
      arity(0, 1);
      return count == 0 ? StringValue(context.node) : string_argument(0);
    };
    // 4.1 Node Set Functions
    if (name == "last") {
      arity(0, 0);
      return Value::Number(static_cast<double>(context.size));
    }
    if (name == "position") {
      arity(0, 0);
      return Value::Number(static_cast<double>(context.position));
    }
    if (name == "count") {
      arity(1, 1);
      return Value::Number(static_cast<double>(node_set(0).size()));
    }
    if (name == "id") {
      arity(1, 1);
      const Value v = argument(0);
      std::string ids;
      if (v.type == Value::Type::kNodeSet) {
        // The space keeps the ids of neighbouring nodes apart: the texts a and b must not read as
        // ab.
        for (const NodeRef& n : v.nodes) ids += StringValue(n) + " ";
      } else {
        ids = ToString(v);
      }
      return Value::Nodes(ElementsWithIds(ids));
    }
    if (name == "local-name" || name == "name" || name == "namespace-uri") {
      arity(0, 1);
      NodeSet nodes = count == 0 ? NodeSet{context.node} : node_set(0);
      if (nodes.empty()) return Value::String("");
      const NodeRef& first = nodes.front();
      if (name == "namespace-uri") {
        if (first.attribute >= 0 || !first.node->is_element()) return Value::String("");
        switch (first.node->as_element()->name_space()) {
          case dom::Namespace::kHtml:
            return Value::String("http://www.w3.org/1999/xhtml");
          case dom::Namespace::kSvg:
            return Value::String("http://www.w3.org/2000/svg");
          case dom::Namespace::kMathMl:
            return Value::String("http://www.w3.org/1998/Math/MathML");
        }
      }
      if (first.attribute >= 0)
        return Value::String(
            first.node->as_element()->attributes()[static_cast<size_t>(first.attribute)].name);
      if (first.node->is_element()) return Value::String(first.node->as_element()->local_name());
      return Value::String("");
    }
    // 4.2 String Functions
    if (name == "string") return Value::String(string_or_context());
    if (name == "concat") {
      if (count < 2) throw EvaluationError("concat() takes two arguments or more");
      std::string out;
      for (size_t i = 0; i < count; ++i) out += string_argument(i);
      return Value::String(out);
    }
    if (name == "starts-with" || name == "contains" || name == "substring-before" ||
        name == "substring-after") {
      arity(2, 2);
      const std::string a = string_argument(0);
      const std::string b = string_argument(1);
      if (name == "starts-with") return Value::Boolean(a.compare(0, b.size(), b) == 0);
      if (name == "contains") return Value::Boolean(a.find(b) != std::string::npos);
      const size_t at = a.find(b);
      // When b is absent both functions give an empty string. An empty b is found at 0, so
      // substring-before gives an empty string and substring-after the whole of a.
      if (at == std::string::npos) return Value::String("");
      return Value::String(name == "substring-before" ? a.substr(0, at) : a.substr(at + b.size()));
    }
    if (name == "substring") {
      arity(2, 3);
      const std::vector<std::string> chars = Characters(string_argument(0));
      // Doubles spare the odd arguments a case of their own. For '12345', 1.5 and 2.6, start is 2
      // and end is 2 + 3 = 5, which keeps 234; for 0 and 3, end is 3, which keeps 12. NaN fails
      // the comparisons below and keeps nothing.
      const double start = Round(ToNumber(argument(1)));
      const double end = count == 3 ? start + Round(ToNumber(argument(2)))
                                    : std::numeric_limits<double>::infinity();
      std::string out;
      for (size_t i = 0; i < chars.size(); ++i) {
        const double position = static_cast<double>(i + 1);
        if (position >= start && position < end) out += chars[i];
      }
      return Value::String(out);
    }
    if (name == "string-length") {
      return Value::Number(static_cast<double>(Characters(string_or_context()).size()));
    }
    if (name == "normalize-space") {
      const std::string text = string_or_context();
      std::string out;
      bool pending = false;
      for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          // A run of white space is only noted here and written as one space when another
          // character follows, so trailing space vanishes; leading space is not noted because
          // `out` is still empty.
          pending = !out.empty();
        } else {
          if (pending) out += ' ';
          pending = false;
          out += c;
        }
      }
      return Value::String(out);
    }
    if (name == "translate") {
      arity(3, 3);
      const std::vector<std::string> text = Characters(string_argument(0));
      const std::vector<std::string> from = Characters(string_argument(1));
      const std::vector<std::string> to = Characters(string_argument(2));
      std::string out;
      for (const std::string& c : text) {
        // A character repeated in `from` follows its first entry, and one whose index lies past
        // the end of `to` is dropped: translate('--aaa--', 'abc-', 'ABC') gives AAA, since - has
        // index 3 and `to` three entries.
        auto found = std::find(from.begin(), from.end(), c);
        if (found == from.end()) {
          out += c;
        } else if (static_cast<size_t>(found - from.begin()) < to.size()) {
          out += to[static_cast<size_t>(found - from.begin())];
        }
      }
      return Value::String(out);
    }
    // 4.3 Boolean Functions
    if (name == "boolean") {
      arity(1, 1);
      return Value::Boolean(ToBoolean(argument(0)));
    }
    if (name == "not") {
      arity(1, 1);
      return Value::Boolean(!ToBoolean(argument(0)));
    }
    if (name == "true" || name == "false") {
      arity(0, 0);
      return Value::Boolean(name == "true");
    }
    if (name == "lang") {
      arity(1, 1);
      return Value::Boolean(Lang(context.node, string_argument(0)));
    }
    // 4.4 Number Functions
    if (name == "number") {
      arity(0, 1);
      return Value::Number(count == 0 ? StringToNumber(StringValue(context.node))
                                      : ToNumber(argument(0)));
    }
    if (name == "sum") {
      arity(1, 1);
      double total = 0;
      // One node whose text is no number makes the whole sum NaN; an empty set sums to 0.
      for (const NodeRef& n : node_set(0)) total += StringToNumber(StringValue(n));
      return Value::Number(total);
    }
    if (name == "floor" || name == "ceiling" || name == "round") {
      arity(1, 1);
      const double x = ToNumber(argument(0));
      if (name == "floor") return Value::Number(std::floor(x));
      if (name == "ceiling") return Value::Number(std::ceil(x));
      return Value::Number(Round(x));
    }
    // Names are looked up only during evaluation, so an unknown one in a predicate that gets no
    // candidates is not reported.
    throw EvaluationError("no function is named " + name + "()");
  }

  // round(): the closest integer, halves towards positive infinity, -0 kept.
  static double Round(double x) {
    if (std::isnan(x) || std::isinf(x) || x == 0) return x;
    // The formula below would lose the sign: -0.3 + 0.5 has the floor +0.
    if (x < 0 && x >= -0.5) return -0.0;
    // 2.5 gives floor(3.0) = 3 and -2.5 gives floor(-2.0) = -2, both upwards.
    return std::floor(x + 0.5);
  }

  // Splits UTF-8 into one string per code point, so that lengths and positions count characters,
  // not bytes. The high bits of the lead byte give the length: E6 is 1110 0110, so three bytes.
  // The text is expected to be valid UTF-8; substr only keeps a sequence cut short from reading
  // past the end.
  static std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      const size_t length = lead < 0x80             ? 1
                            : (lead & 0xE0) == 0xC0 ? 2
                            : (lead & 0xF0) == 0xE0 ? 3
                                                    : 4;
      out.push_back(text.substr(i, length));
      i += length;
    }
    return out;
  }

  // Looks up each id separated by white space with a walk from the root. The first element in
  // document order with that id wins, an id that matches nothing is passed over, and one given
  // twice yields its element once after SortUnique.
  NodeSet ElementsWithIds(const std::string& ids) {
    NodeSet out;
    size_t at = 0;
    while (at < ids.size()) {
      while (at < ids.size() &&
             (ids[at] == ' ' || ids[at] == '\t' || ids[at] == '\r' || ids[at] == '\n'))
        ++at;
      size_t end = at;
      while (end < ids.size() &&
             !(ids[end] == ' ' || ids[end] == '\t' || ids[end] == '\r' || ids[end] == '\n'))
        ++end;
      if (end > at) {
        const std::string id = ids.substr(at, end - at);
        for (const dom::Node* n = root_; n; n = NextInSubtree(*n, *root_)) {
          const dom::Element* element = n->as_element();
          const std::string* value = element ? element->GetAttribute("id") : nullptr;
          if (value && *value == id) {
            out.push_back({n, -1});
            break;
          }
        }
      }
      at = end;
    }
    SortUnique(out);
    return out;
  }

  // lang(): the xml:lang of the nearest element that has one (an HTML lang attribute is not it).
  static bool Lang(const NodeRef& context, const std::string& wanted) {
    for (const dom::Node* n = context.node; n; n = n->parent()) {
      const dom::Element* element = n->as_element();
      const std::string* lang = element ? element->GetAttribute("xml:lang") : nullptr;
      if (!lang) continue;
      const std::string have = infra::AsciiLowercase(*lang);
      const std::string want = infra::AsciiLowercase(wanted);
      // The nearest xml:lang decides, match or not. The hyphen test lets en match en-US but not
      // enx, and the size test before it keeps the index in range.
      return have == want || (have.size() > want.size() &&
                              have.compare(0, want.size(), want) == 0 && have[want.size()] == '-');
    }
    return false;
  }

  const dom::Node* root_;
  std::unordered_map<const dom::Node*, size_t> order_;
};

}  // namespace

// nullopt means failure, with the reason in `error` if that is not null; an empty vector means
// that no element was selected, and `error` is then left untouched. The elements come in document
// order and still belong to the tree, so the pointers last only as long as the nodes do.
std::optional<std::vector<dom::Element*>> SelectElements(const Expression& expression,
                                                         const dom::Node& context,
                                                         std::string* error) {
  try {
    Evaluator evaluator(context);
    Value value = evaluator.Evaluate(expression, Context{NodeRef{&context, -1}, 1, 1});
    if (value.type != Value::Type::kNodeSet) {
      if (error) *error = "the expression gives no node-set";
      return std::nullopt;
    }
    std::vector<dom::Element*> elements;
    for (const NodeRef& ref : value.nodes) {
      // Other nodes are dropped without an error, so //a/@href succeeds with an empty result. The
      // index must be tested as well, because an attribute's `node` is an element and would be
      // returned in its place.
      if (ref.attribute < 0 && ref.node->is_element())
        elements.push_back(const_cast<dom::Element*>(ref.node->as_element()));
    }
    return elements;
  } catch (const EvaluationError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace web::xpath
