// The parsed form of a calculation. Chains of one precedence level are kept flat (one node with
// its operands and operators), so that a long `&` or `+` chain never makes a deep tree.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/calc/value.h"
#include "host/library/host_side.h"

namespace larkspur_calc {

enum class Operator {
  kConcat,
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kPower,
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kAnd,
  kOr,
  kXor,
  kNot,
  kNegate,
  kPlus,
};

struct BuiltinFunction;

struct Node {
  enum class Kind {
    kLiteral,   // `literal`
    kLetName,   // a name bound by an enclosing Let: `key`
    kVariable,  // $local: `key`
    kGlobal,    // $$global: `key`
    kChain,     // children[0] ops[0] children[1] ops[1] …
    kUnary,     // ops[0] children[0]
    kBuiltin,   // `builtin` with children as arguments
    kPlugin,    // a registered plug-in function `name` with children as arguments
    kLet,       // bind `let_names[i]` to children[i] in order, then children.back()
    kGet,       // Get ( `key` )
    kField,     // Table::Field (`name`) of the table's current record
    kWhile,     // let_names[0, split) bound to children[0, split), then while children[split]
                // is true the rest of let_names rebound in order to children[split + 1 …], then
                // children.back()
  };

  Kind kind = Kind::kLiteral;
  size_t offset = 0;  // byte offset of the node in the source text
  Value literal;
  std::u16string name;  // as written: function and variable names, for messages
  std::u16string key;   // lower case: variables, Let names, Get parameters
  std::vector<std::unique_ptr<Node>> children;
  std::vector<Operator> ops;
  std::vector<size_t> op_offsets;
  const BuiltinFunction* builtin = nullptr;
  std::vector<std::u16string> let_names;  // keys; '$' and '$$' names set variables
  size_t split = 0;                       // While: how many of let_names are initial
  bool secret = false;                    // marked /* secret */: its value is never traced
};

using NodePtr = std::unique_ptr<Node>;

}  // namespace larkspur_calc
