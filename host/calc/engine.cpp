/*
 * Runs parsed calculations: Engine::Evaluate turns text into a tree, and an Evaluation walks it
 * recursively, one method per kind of node. Names bound by Let and While live in the Evaluation;
 * variables, the last error, nesting depth and error counts live in the Engine and outlast it.
 * Failures travel as CalcError up to Evaluate, which turns them into a result with a message.
 * Plug-in calls go out through the caller, and a plug-in may come back in through
 * EvaluateThroughHost, which finds the engine by its registered address.
 */
#include "host/calc/engine.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>

#include "host/calc/builtin_functions.h"
#include "host/calc/calendar.h"
#include "host/calc/data_values.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// The engines alive, so that the host library's evaluator only follows a context pointer that
// is one of them.
std::vector<Engine*>& LiveEngines() {
  // Engines stand in order of creation, so the last one is the newest.
  static std::vector<Engine*> engines;
  return engines;
}

int16_t EvaluateThroughHost(const FMX_ExprEnv* env, std::u16string_view expression,
                            FMX_Data* result) {
  void* context = env == nullptr ? nullptr : fmx_host::ExprEnvContext(env);
  const std::vector<Engine*>& engines = LiveEngines();
  for (Engine* engine : engines) {
    // The context is only compared as an address; the pointer followed is the one from the list.
    if (engine == context) return engine->EvaluateForHost(expression, result);
  }
  // An environment the host made outside any calculation (a function called on its own, as
  // `larkspur call` does) is the newest engine's.
  if (!engines.empty()) return engines.back()->EvaluateForHost(expression, result);
  return kErrorCalculation;
}

// Lets a unique_ptr hand the object back to the host library, also when evaluating an argument
// throws.
struct DataDeleter {
  void operator()(FMX_Data* data) const { fmx_host::DeleteData(data); }
};
struct DataVectDeleter {
  void operator()(FMX_DataVect* vector) const { fmx_host::DeleteDataVect(vector); }
};

void CheckDigits(const Decimal& number, size_t offset) {
  // Exact sums and products grow without bound, so results of arithmetic are checked before they
  // feed the next operation.
  if (number.DigitCount() > kMaxNumberDigits) {
    throw CalcError(kErrorCalculation, "number too large", offset);
  }
}

Decimal Power(const Decimal& base, const Decimal& exponent, size_t offset) {
  std::optional<int64_t> whole = exponent.ToInt64();
  // The digits of the base times the exponent bound the digits of an exact power, so this one test
  // keeps the result within the limit before any work is done. Other powers go through double
  // below.
  if (whole && *whole > -100000 && *whole < 100000 &&
      base.DigitCount() * static_cast<size_t>(std::llabs(*whole)) <= kMaxNumberDigits) {
    // Exact, by squaring.
    Decimal result = Decimal::FromInt(1);
    // For n = 5 the result takes the base, the square grows to the 2nd and 4th power, and the
    // result takes that too, giving the 5th. The test n > 1 spares a last squaring nobody would
    // use. An exponent of 0 skips the loop and gives 1, also for base 0.
    Decimal square = base;
    for (int64_t n = std::llabs(*whole); n > 0; n /= 2) {
      if (n % 2 == 1) result = result * square;
      if (n > 1) square = square * square;
    }
    if (*whole >= 0) return result;
    // 2 ^ -2 is 1 / 4 = 0.25, rounded like any other quotient. Zero to a negative power has no
    // inverse and counts as a division by zero.
    auto inverse = Decimal::Divide(Decimal::FromInt(1), result);
    if (!inverse) throw CalcError(kErrorDivisionByZero, "division by zero", offset);
    return *inverse;
  }
  // Accurate to 15 significant digits at most. A negative base with a fractional exponent gives
  // NaN and too large a power gives infinity; both come back as null.
  auto approximate = Decimal::FromDouble(std::pow(base.ToDouble(), exponent.ToDouble()));
  if (!approximate) throw CalcError(kErrorCalculation, "the power has no number value", offset);
  CheckDigits(*approximate, offset);
  return *approximate;
}

// Numbers compare as numbers; a text compared with a number compares as a number when it is
// one; otherwise texts compare without regard to case.
int CompareValues(const Value& a, const Value& b) {
  if (a.is_numeric() && b.is_numeric()) return Decimal::Compare(a.number(), b.number());
  // With one number and one text, a text that reads as a number is compared by value, keeping the
  // operands in their order. Otherwise both go on to the text comparison below.
  if (a.is_numeric() != b.is_numeric()) {
    const Value& text = a.is_numeric() ? b : a;
    if (auto number = TextAsStrictNumber(text.text())) {
      return a.is_numeric() ? Decimal::Compare(a.number(), *number)
                            : Decimal::Compare(*number, b.number());
    }
  }
  // Two texts are compared here even if both look like numbers, so "10" sorts before "9".
  int order = ToLower(a.AsText()).compare(ToLower(b.AsText()));
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The local date, time of day or both, as a date, time or timestamp.
Value Now(std::u16string_view key) {
  // The clock is read once, so the date and the time in a timestamp belong to the same moment.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0.
  int64_t day = DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  if (key == u"currentdate") return Value::Date(Decimal::FromInt(day));
  if (key == u"currenttime") return Value::Time(Decimal::FromInt(seconds));
  // Day 1 starts at second 0, hence day - 1. Any key other than the two above gets a timestamp.
  return Value::Timestamp(Decimal::FromInt((day - 1) * kSecondsPerDay + seconds));
}

// How often While may run its logic before the calculation fails.
constexpr int kMaxWhileIterations = 50000;

}  // namespace

// One evaluation of a tree: the names its Let functions bind, innermost last.
class Evaluation {
 public:
  // Starts with no names bound. The Evaluation made for an Evaluate text therefore does not see
  // the Let names around it, but shares the engine's variables.
  explicit Evaluation(Engine& engine) : engine_(engine) {}

  // The value of a node marked secret is reported to the engine before it is handed on. Children
  // are evaluated through here as well, so a secret deep in the tree is noted too.
  Value Eval(const Node& node) {
    if (!node.secret) return EvalKind(node);
    Value value = EvalKind(node);
    engine_.NoteSecret(value);
    return value;
  }

 private:
  Value EvalKind(const Node& node) {
    switch (node.kind) {
      case Node::Kind::kLiteral:
        return node.literal;
      case Node::Kind::kLetName:
        return LetName(node);
      // Variables and globals take the same call; Engine::Variable tells them apart by the prefix
      // of the key.
      case Node::Kind::kVariable:
        return engine_.Variable(node.key);
      case Node::Kind::kGlobal:
        return engine_.Variable(node.key);
      case Node::Kind::kChain:
        return Chain(node);
      case Node::Kind::kUnary:
        return Unary(node);
      case Node::Kind::kBuiltin:
        return Builtin(node);
      case Node::Kind::kPlugin:
        return Plugin(node);
      case Node::Kind::kLet:
        return Let(node);
      case Node::Kind::kGet:
        return Get(node);
      case Node::Kind::kWhile:
        return While(node);
      case Node::Kind::kField:
        return Field(node);
    }
    return Value();
  }

  Value LetName(const Node& node) {
    // Searching from the back lets an inner binding hide an outer one of the same name. A name not
    // bound gives an empty value.
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
      if (it->first == node.key) return it->second;
    }
    return Value();
  }

  Value Chain(const Node& node) {
    // Only the first operator is looked at, and Concatenation ignores the rest, so a chain that
    // starts with a concatenation must hold nothing else.
    if (node.ops.front() == Operator::kConcat) return Concatenation(node);
    Value value = Eval(*node.children[0]);
    // Operators apply from left to right, so 10 - 4 - 3 is 3. Operator i stands between children i
    // and i + 1, which makes one more child than operators.
    for (size_t i = 0; i < node.ops.size(); ++i) {
      Operator op = node.ops[i];
      const Node& operand = *node.children[i + 1];
      // "and" and "or" leave their right side alone once the answer is known.
      if (op == Operator::kAnd || op == Operator::kOr) {
        bool left = value.AsBoolean();
        // True on the left settles an "or", false settles an "and". The operand skipped is not
        // evaluated at all, so plug-in calls and variable settings inside it do not happen.
        if (left == (op == Operator::kOr)) {
          value = Value::Boolean(left);
          continue;
        }
        value = Value::Boolean(Eval(operand).AsBoolean());
        continue;
      }
      value = Binary(op, value, Eval(operand), node.op_offsets[i]);
    }
    return value;
  }

  Value Concatenation(const Node& node) {
    std::u16string text;
    for (const NodePtr& child : node.children) {
      // Literal texts are appended where they stand, without a copy.
      const bool literal = child->kind == Node::Kind::kLiteral;
      Value evaluated = literal ? Value() : Eval(*child);
      // `part` refers either to the literal in the tree or to `evaluated`, which must therefore
      // live until the end of the pass.
      const Value& part = literal ? child->literal : evaluated;
      if (part.is_numeric()) {
        text += part.AsText();
      } else {
        text += part.text();
      }
      // Checked after each part, so a runaway text stops as soon as it passes the limit and not
      // after all parts are joined.
      if (text.size() > kMaxTextUnits) {
        throw CalcError(kErrorCalculation, "text too long", child->offset);
      }
    }
    return Value::Text(std::move(text));
  }

  static Value Binary(Operator op, const Value& left, const Value& right, size_t offset) {
    // Xor and the comparisons return from this first switch, before the operands are converted to
    // numbers; arithmetic falls through to the second.
    switch (op) {
      case Operator::kXor:
        return Value::Boolean(left.AsBoolean() != right.AsBoolean());
      case Operator::kEqual:
        return Value::Boolean(CompareValues(left, right) == 0);
      case Operator::kNotEqual:
        return Value::Boolean(CompareValues(left, right) != 0);
      case Operator::kLess:
        return Value::Boolean(CompareValues(left, right) < 0);
      case Operator::kLessEqual:
        return Value::Boolean(CompareValues(left, right) <= 0);
      case Operator::kGreater:
        return Value::Boolean(CompareValues(left, right) > 0);
      case Operator::kGreaterEqual:
        return Value::Boolean(CompareValues(left, right) >= 0);
      default:
        break;
    }
    // Both operands are taken as plain numbers here, so a date counts in days; WithCalendarKind
    // restores the kind at the end.
    Decimal a = left.AsNumber();
    Decimal b = right.AsNumber();
    Decimal result;
    switch (op) {
      case Operator::kAdd:
        result = a + b;
        break;
      case Operator::kSubtract:
        result = a - b;
        break;
      case Operator::kMultiply:
        result = a * b;
        break;
      case Operator::kDivide: {
        auto quotient = Decimal::Divide(a, b);
        if (!quotient) throw CalcError(kErrorDivisionByZero, "division by zero", offset);
        result = *quotient;
        break;
      }
      case Operator::kPower:
        result = Power(a, b, offset);
        break;
      default:
        break;
    }
    CheckDigits(result, offset);
    return WithCalendarKind(op, left, right, std::move(result));
  }

  // A date or time moved by a number stays a date or time (days for a date, seconds for a time
  // or timestamp); the difference of two of them is a number.
  static Value WithCalendarKind(Operator op, const Value& left, const Value& right,
                                Decimal result) {
    // Numeric but not a plain number means a date, time or timestamp.
    auto calendar = [](const Value& value) { return value.is_numeric() && !value.is_number(); };
    const Value* moved = nullptr;
    // Exactly one side may be a calendar value: date + 3 and 3 + date are dates, while date + time
    // is a number. In a subtraction only the left side counts, so 3 - date is a number.
    if (op == Operator::kAdd && calendar(left) != calendar(right)) {
      moved = calendar(left) ? &left : &right;
    } else if (op == Operator::kSubtract && calendar(left) && !calendar(right)) {
      moved = &left;
    }
    if (moved == nullptr) return Value::Number(std::move(result));
    switch (moved->kind()) {
      case Value::Kind::kDate:
        return Value::Date(std::move(result));
      case Value::Kind::kTime:
        return Value::Time(std::move(result));
      default:
        return Value::Timestamp(std::move(result));
    }
  }

  Value Unary(const Node& node) {
    Value operand = Eval(*node.children[0]);
    switch (node.ops[0]) {
      case Operator::kNot:
        return Value::Boolean(!operand.AsBoolean());
      case Operator::kNegate:
        // Negating a date or time gives a plain number, as the kind is not carried over.
        return Value::Number(operand.AsNumber().Negated());
      default:
        return Value::Number(operand.AsNumber());
    }
  }

  Value Builtin(const Node& node) {
    const BuiltinFunction& function = *node.builtin;
    switch (function.form) {
      case FunctionForm::kIf:
        // Only the branch chosen is evaluated. Without a third argument a false condition gives an
        // empty value.
        if (Eval(*node.children[0]).AsBoolean()) return Eval(*node.children[1]);
        return node.children.size() > 2 ? Eval(*node.children[2]) : Value();
      case FunctionForm::kCase: {
        size_t i = 0;
        // Children come in pairs of test and result, and an odd one at the end is the default.
        // With five children the loop stops at i = 4, which is the default; with four, nothing is
        // left and the value is empty.
        for (; i + 1 < node.children.size(); i += 2) {
          if (Eval(*node.children[i]).AsBoolean()) return Eval(*node.children[i + 1]);
        }
        return i < node.children.size() ? Eval(*node.children[i]) : Value();
      }
      case FunctionForm::kChoose: {
        // The fraction is cut, so 1.9 picks choice 1, and -0.5 becomes 0. Child 0 is the selector,
        // hence the + 1 below; an index outside the choices gives an empty value.
        Decimal choice = Eval(*node.children[0]).AsNumber().Truncated(0);
        auto index = choice.ToInt64();
        if (!index || *index < 0 || *index + 1 >= static_cast<int64_t>(node.children.size())) {
          return Value();
        }
        return Eval(*node.children[static_cast<size_t>(*index) + 1]);
      }
      case FunctionForm::kEvaluate:
        return EvaluateText(node);
      case FunctionForm::kExecuteSql: {
        std::vector<Value> arguments;
        for (const NodePtr& child : node.children) arguments.push_back(Eval(*child));
        return ExecuteSql(engine_, arguments, node.offset);
      }
      case FunctionForm::kSetPrecision: {
        // The number of digits is worked out first, still under the precision in force outside. A
        // value too large for ToInt64 counts as 16.
        int64_t digits = Eval(*node.children[1]).AsNumber().Truncated(0).ToInt64().value_or(16);
        // Clamped before narrowing to int. The object must live until the expression below is
        // evaluated; its destructor then restores the outer precision, also on an exception.
        QuotientPrecision precision(static_cast<int>(std::clamp<int64_t>(digits, 0, 400)));
        return Eval(*node.children[0]);
      }
      case FunctionForm::kEager:
        break;
    }
    std::vector<Value> arguments;
    arguments.reserve(node.children.size());
    for (const NodePtr& child : node.children) arguments.push_back(Eval(*child));
    return function.apply(arguments, node.offset);
  }

  // Evaluate ( text ): the text is a calculation of its own; its errors are this one's.
  Value EvaluateText(const Node& node) {
    std::string text = Utf16ToUtf8(Eval(*node.children[0]).AsText());
    // The depth is shared with EvaluateForHost, so chains that alternate between Evaluate and
    // plug-ins are bounded as well.
    if (engine_.host_nesting_ >= kMaxHostNesting) {
      throw CalcError(kErrorCalculation, "calculations nest too deeply", node.offset);
    }
    ++engine_.host_nesting_;
    // Takes the level back on every way out, including the errors thrown below.
    struct Unnest {
      int& depth;
      ~Unnest() { --depth; }
    } unnest{engine_.host_nesting_};
    try {
      NodePtr tree = engine_.Parse(text, 0, text.size());
      Evaluation inner(engine_);
      return inner.Eval(*tree);
    } catch (const CalcError& error) {
      // Described once, where it happened; outer Evaluates only move the place.
      std::string message = error.what();
      // An error that already starts with the prefix was described by an inner Evaluate. Without
      // this test each level would wrap the message again and quote its own text.
      if (message.rfind(kInEvaluate, 0) != 0) {
        message = kInEvaluate + message + " at character " + std::to_string(error.offset() + 1) +
                  " of " + Quoted(text);
      }
      // The inner offset counts within the evaluated text and means nothing in the outer one, so
      // the error now points at the Evaluate call.
      throw CalcError(error.code(), message, node.offset);
    }
  }

  static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
  static constexpr const char* kInEvaluate = "in Evaluate: ";

  Value Plugin(const Node& node) {
    // Looked up at the time of the call, separately from the lookup made while parsing, so the
    // function and its argument limits are those registered now.
    std::optional<fmx_host::RegisteredFunction> function = engine_.caller_.Find(node.name);
    if (!function) {
      throw CalcError(kErrorUnknownFunction, "unknown function \"" + Utf16ToUtf8(node.name) + "\"",
                      node.offset);
    }
    int count = static_cast<int>(node.children.size());
    bool too_few = count < function->min_arguments;
    // A negative maximum means there is no upper limit. Both counts are tested before any argument
    // is evaluated.
    bool too_many = function->max_arguments >= 0 && count > function->max_arguments;
    if (too_few || too_many) {
      throw CalcError(too_few ? kErrorTooFewArguments : kErrorTooManyArguments,
                      std::string(too_few ? "too few" : "too many") + " arguments for " +
                          Utf16ToUtf8(function->name) + ": " + Utf16ToUtf8(function->prototype),
                      node.offset);
    }
    std::unique_ptr<FMX_DataVect, DataVectDeleter> arguments(fmx_host::NewDataVect());
    std::vector<Value> observed;  // the argument values, when someone watches the call
    for (const NodePtr& child : node.children) {
      Value value = Eval(*child);
      if (!engine_.observers_.empty()) observed.push_back(value);
      std::unique_ptr<FMX_Data, DataDeleter> data(fmx_host::NewData());
      // Only plain numbers are passed as numbers; dates, times and timestamps go as text.
      if (value.is_number()) {
        fmx_host::SetDataNumber(data.get(), value.number().ToString());
      } else {
        fmx_host::SetDataText(data.get(), value.AsText());
      }
      fmx_host::AppendData(arguments.get(), data.get());
    }
    larkspur_host::CallOutcome outcome;
    try {
      outcome = engine_.caller_.Call(*function, arguments.get(), engine_.env_);
    } catch (const CalcError&) {
      // Keeps its own code and place; other exceptions take the general error code and the place
      // of this call.
      throw;
    } catch (const std::exception& failure) {
      // The call could not be made or did not come back normally: this calculation's error.
      throw CalcError(kErrorCalculation, failure.what(), node.offset);
    }
    // Set after every call that returns, so a success with code 0 clears the error of an earlier
    // call. It is stored before the observers run.
    engine_.last_error_ = outcome.code;
    engine_.last_error_detail_ = outcome.reason;
    for (CallObserver* observer : engine_.observers_)
      observer->PluginCalled(*function, observed, outcome);
    // A plug-in's error code does not end the calculation: the call yields "?" and evaluation goes
    // on. The counters let the outcome show that something failed, and the unread one is reset
    // when Get reads the last error.
    if (outcome.code != 0) {
      ++engine_.plugin_errors_;
      ++engine_.unread_plugin_errors_;
      engine_.diagnostics_ << "larkspur: " << Utf16ToUtf8(function->name) << ": error "
                           << outcome.code;
      if (!outcome.reason.empty()) engine_.diagnostics_ << ": " << outcome.reason;
      engine_.diagnostics_ << "\n";
      return Value::Text(u"?");
    }
    // A successful call may still give a reason, which is reported without an error code.
    if (!outcome.reason.empty())
      engine_.diagnostics_ << "larkspur: " << Utf16ToUtf8(function->name) << ": " << outcome.reason
                           << "\n";
    switch (outcome.kind) {
      case fmx_host::DataKind::kNumber: {
        std::string plain = Utf16ToUtf8(outcome.text);
        // Plain decimal text is taken exactly, digit for digit. Anything else is left to
        // TextToNumber, with zero when that finds no number.
        if (auto number = Decimal::Parse(plain)) return Value::Number(*number);
        return Value::Number(TextToNumber(outcome.text).value_or(Decimal()));
      }
      case fmx_host::DataKind::kText:
        return Value::Text(std::move(outcome.text));
      case fmx_host::DataKind::kUnset:
        break;
    }
    return Value();
  }

  Value Let(const Node& node) {
    size_t scope_size = scope_.size();
    for (size_t i = 0; i < node.let_names.size(); ++i) {
      // The value is evaluated before its name is bound, so a later name can use an earlier one,
      // and x = x + 1 reads the x from outside.
      Value value = Eval(*node.children[i]);
      const std::u16string& name = node.let_names[i];
      // A name starting with $ sets an engine variable, which stays set after the Let ends.
      if (name[0] == u'$') {
        engine_.SetVariable(name, std::move(value));
      } else {
        scope_.emplace_back(name, std::move(value));
      }
    }
    Value result = Eval(*node.children.back());
    // Drops the names bound here, baring the outer ones again. An exception skips this, but it
    // also ends the whole Evaluation and its scope.
    scope_.resize(scope_size);
    return result;
  }

  // Binds `name` in the innermost scope from `scope_size` on (a name bound there again takes
  // the new value), or sets the variable.
  void Bind(const std::u16string& name, Value value, size_t scope_size) {
    if (name[0] == u'$') {
      engine_.SetVariable(name, std::move(value));
      return;
    }
    // The search stops at scope_size, so an outer name that is the same is hidden by a new binding
    // and not changed.
    for (size_t i = scope_.size(); i > scope_size; --i) {
      if (scope_[i - 1].first == name) {
        scope_[i - 1].second = std::move(value);
        return;
      }
    }
    scope_.emplace_back(name, std::move(value));
  }

  Value While(const Node& node) {
    size_t scope_size = scope_.size();
    // The names before `split` are the starting values. With the names i, s, s, i and a split of
    // 2, children 0 and 1 are the starting values, 2 is the condition, 3 and 4 the logic and 5 the
    // result.
    for (size_t i = 0; i < node.split; ++i) {
      Bind(node.let_names[i], Eval(*node.children[i]), scope_size);
    }
    const Node& condition = *node.children[node.split];
    for (int iterations = 0; Eval(condition).AsBoolean(); ++iterations) {
      // Tested only once the condition has held again, so exactly 50000 runs are allowed and the
      // next one fails.
      if (iterations >= kMaxWhileIterations) {
        scope_.resize(scope_size);
        throw CalcError(kErrorCalculation, "While ran its logic 50000 times", node.offset);
      }
      for (size_t i = node.split; i < node.let_names.size(); ++i) {
        // The condition takes one place among the children, hence i + 1. Bind replaces a name's
        // value from the run before; appending instead would make the scope grow with every run.
        Bind(node.let_names[i], Eval(*node.children[i + 1]), scope_size);
      }
    }
    Value result = Eval(*node.children.back());
    scope_.resize(scope_size);
    return result;
  }

  Value Field(const Node& node) {
    auto [table, field] = SplitFieldName(node.name);
    // Fetched outside DataCall because Data throws a CalcError of its own when no file is open.
    larkspur_data::Session& data = engine_.Data(node.offset);
    return DataCall(node.offset, [&] { return CellToValue(data.FieldValue(table, field)); });
  }

  Value Get(const Node& node) {
    const std::u16string& key = node.key;
    // Reading the error marks the failures so far as noticed. The error itself stays and can be
    // read again.
    if (key == u"lasterror" || key == u"lasterrordetail") engine_.unread_plugin_errors_ = 0;
    if (key == u"foundcount" || key == u"recordnumber" || key == u"totalrecordcount") {
      larkspur_data::Session& data = engine_.Data(node.offset);
      return DataCall(node.offset, [&] {
        int64_t count = key == u"foundcount"     ? data.FoundCount()
                        : key == u"recordnumber" ? data.RecordNumber()
                                                 : data.TotalRecordCount();
        return Value::Number(Decimal::FromInt(count));
      });
    }
    if (key == u"lasterror") return Value::Number(Decimal::FromInt(engine_.last_error_));
    if (key == u"lasterrordetail") return Value::Text(Utf8ToUtf16(engine_.last_error_detail_));
    if (key == u"scriptname") return Value::Text(engine_.script_name);
    if (key == u"scriptparameter") return engine_.script_parameter;
    if (key == u"scriptresult") return engine_.script_result;
    // Every key not handled above ends here, and Now answers with a timestamp unless it is the
    // current date or time.
    return Now(key);
  }

  Engine& engine_;
  // Names bound by Let and While, innermost last. Each of them remembers the size on entry and
  // cuts back to it when done.
  std::vector<std::pair<std::u16string, Value>> scope_;
};

Engine::Engine(FunctionCaller& caller, std::ostream& diagnostics)
    : caller_(caller), diagnostics_(diagnostics) {
  // The bottom frame must exist before any variable is used, as Variable and SetVariable take the
  // last frame without a check.
  frames_.emplace_back();
  // The environment carries this engine's address, which EvaluateThroughHost looks for among the
  // live ones, so the engine has to stay at one address while it lives.
  env_ = fmx_host::NewExprEnv(this);
  LiveEngines().push_back(this);
  fmx_host::SetEvaluator(&EvaluateThroughHost);
}

void Engine::RemoveCallObserver(CallObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

Engine::~Engine() {
  auto& engines = LiveEngines();
  // Taken off the list before the environment goes, so a late callback cannot reach this engine.
  // It goes to the newest one left, or fails when there is none.
  engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
  fmx_host::DeleteExprEnv(env_);
}

void Engine::NoteSecret(const Value& value) {
  std::u16string text = value.AsText();
  if (text.empty()) return;
  // Each text is kept once, however often the node is evaluated, for instance inside a While.
  if (std::find(secrets_.begin(), secrets_.end(), text) == secrets_.end()) secrets_.push_back(text);
}

NodePtr Engine::Parse(std::string_view source, size_t begin, size_t end) const {
  // Gives the parser the name, prototype and argument limits of a registered function, or null for
  // an unknown name. The lambda holds `this` and is used only during the parse below.
  PluginLookup lookup = [this](std::u16string_view name) -> std::optional<PluginSignature> {
    std::optional<fmx_host::RegisteredFunction> function = caller_.Find(name);
    if (!function) return std::nullopt;
    return PluginSignature{Utf16ToUtf8(function->name), Utf16ToUtf8(function->prototype),
                           function->min_arguments, function->max_arguments};
  };
  return ParseCalculation(source, begin, end, lookup);
}

Value Engine::EvaluateNode(const Node& node) {
  Evaluation evaluation(*this);
  return evaluation.Eval(node);
}

EvaluationResult Engine::Evaluate(std::string_view calculation, std::string_view where) {
  EvaluationResult result;
  // The engine's counter keeps running, so the difference counts the failures of this evaluation,
  // including those of calculations nested in it.
  int plugin_errors_before = plugin_errors_;
  try {
    NodePtr tree;
    try {
      tree = Parse(calculation, 0, calculation.size());
    } catch (const CalcError&) {
      // Tells a calculation that cannot be parsed from one that fails while running; the rethrow
      // lets the outer handler fill in code and message for both.
      result.unreadable = true;
      throw;
    }
    result.value = EvaluateNode(*tree);
    result.ok = true;
  } catch (const CalcError& error) {
    result.code = error.code();
    result.message = DescribeError(where, calculation, error);
    // Makes the failure the engine's last error, which a later calculation can read with Get.
    set_last_error(error.code(), error.what());
  } catch (const std::bad_alloc&) {
    result.code = kErrorCalculation;
    result.message = std::string(where) + ": out of memory (error 1200)\n";
    set_last_error(kErrorCalculation, "out of memory");
  }
  result.plugin_errors = plugin_errors_ - plugin_errors_before;
  return result;
}

int16_t Engine::EvaluateForHost(std::u16string_view expression, FMX_Data* result) {
  // A plug-in may evaluate an expression that calls a plug-in again; this limit ends such
  // recursion with an error code before the stack runs out.
  if (host_nesting_ >= kMaxHostNesting) return kErrorCalculation;
  ++host_nesting_;
  EvaluationResult outcome = Evaluate(Utf16ToUtf8(expression), "calculation from a plug-in");
  --host_nesting_;
  if (!outcome.ok) {
    diagnostics_ << "larkspur: " << outcome.message;
    // On failure only the code goes back and `result` is left untouched.
    return outcome.code;
  }
  if (outcome.value.is_number()) {
    fmx_host::SetDataNumber(result, outcome.value.number().ToString());
  } else {
    fmx_host::SetDataText(result, outcome.value.AsText());
  }
  return 0;
}

larkspur_data::Session& Engine::Data(size_t offset) {
  // Checked at each use, so a calculation that touches no data runs without a file.
  if (data_ == nullptr || !data_->has_file()) {
    throw CalcError(larkspur_data::kErrorFileCannotOpen,
                    "no data file: give one with --data FILE or LARKSPUR_DATA", offset);
  }
  return *data_;
}

void Engine::PushFrame() { frames_.emplace_back(); }

void Engine::PopFrame() {
  // The bottom frame stays even when pops outnumber pushes, since variable access needs one frame.
  if (frames_.size() > 1) frames_.pop_back();
}

Value Engine::Variable(const std::u16string& key) const {
  // Keys starting with "$$" are shared by all frames. Other keys are looked up in the top frame
  // only, so the variables of the frames below are out of sight. A variable never set gives an
  // empty value.
  const auto& variables = key.rfind(u"$$", 0) == 0 ? globals_ : frames_.back();
  auto found = variables.find(key);
  return found == variables.end() ? Value() : found->second;
}

void Engine::SetVariable(const std::u16string& key, Value value) {
  // Chooses the map by the same rule as Variable; the two must agree or a value set could not be
  // read back.
  auto& variables = key.rfind(u"$$", 0) == 0 ? globals_ : frames_.back();
  variables[key] = std::move(value);
}

}  // namespace larkspur_calc
