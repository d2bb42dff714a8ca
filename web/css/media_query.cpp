/*
 * Decides whether a list of CSS media queries matches one device whose viewport size is the only
 * thing about it that can change. The component values are cut at their commas, and a QueryParser
 * walks each piece by recursive descent, working out the result while it parses instead of
 * building a tree. A bracketed feature is reduced to a device value, an operator and a wanted
 * value, which Compare turns into a truth value; And, Or and Not combine these, and an unknown
 * left at the top becomes false. The viewport size is shared mutable state, so SetViewportSize has
 * to run before the queries it should affect.
 */
#include "web/css/media_query.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

// The device. Its viewport (CSS pixels, the screen alike) is the engine's to set.
double viewport_width = 1280, viewport_height = 720;
// Font-relative units go by this constant and not by a page's own styles, so 40em is 640 px
// whatever the style sheets set.
constexpr double kFontSize = 16;   // the initial font size, for em and rem
constexpr double kResolution = 1;  // dppx

// https://www.w3.org/TR/mediaqueries-4/#evaluating: true, false or unknown.
enum class Kleene { kFalse, kTrue, kUnknown };

// Unknown stays unknown, so negating something this device cannot judge does not turn it into a
// match.
Kleene Not(Kleene k) {
  if (k == Kleene::kUnknown) return k;
  return k == Kleene::kTrue ? Kleene::kFalse : Kleene::kTrue;
}
// False wins over unknown, so the test for false has to come first; true with unknown stays
// unknown.
Kleene And(Kleene a, Kleene b) {
  if (a == Kleene::kFalse || b == Kleene::kFalse) return Kleene::kFalse;
  if (a == Kleene::kUnknown || b == Kleene::kUnknown) return Kleene::kUnknown;
  return Kleene::kTrue;
}
// The mirror of And: true wins over unknown, so (color) or (foo) is true although foo means
// nothing here.
Kleene Or(Kleene a, Kleene b) {
  if (a == Kleene::kTrue || b == Kleene::kTrue) return Kleene::kTrue;
  if (a == Kleene::kUnknown || b == Kleene::kUnknown) return Kleene::kUnknown;
  return Kleene::kFalse;
}
Kleene FromBool(bool b) { return b ? Kleene::kTrue : Kleene::kFalse; }

// A feature value: a number (lengths in px, resolutions in dppx, ratios as their quotient), or
// an identifier.
struct FeatureValue {
  // Selects the members in use: ident when true, number and kind when false.
  bool is_ident = false;
  std::string ident;
  double number = 0;
  // Lets Compare tell unlike quantities apart, such as a length and a resolution, once both are
  // bare doubles.
  enum class Kind { kNumber, kLength, kResolution, kRatio } kind = Kind::kNumber;
};

// Converts through 96 px to the inch, kFontSize or the current viewport. At 1280 by 720, 50vw is
// 50 * 1280 / 100 = 640 and 10vmin is 72. nullopt means that the unit is no length, and ParseValue
// then tries it as a resolution.
std::optional<double> LengthInPx(double value, std::string_view unit) {
  std::string u = infra::AsciiLowercase(unit);
  if (u == "px") return value;
  if (u == "em" || u == "rem") return value * kFontSize;
  if (u == "ex" || u == "rex" || u == "ch" || u == "rch") return value * kFontSize / 2;
  if (u == "cap" || u == "ic") return value * kFontSize;
  if (u == "lh" || u == "rlh") return value * kFontSize * 1.2;
  if (u == "vw" || u == "svw" || u == "lvw" || u == "dvw") return value * viewport_width / 100;
  if (u == "vh" || u == "svh" || u == "lvh" || u == "dvh") return value * viewport_height / 100;
  if (u == "vmin" || u == "svmin" || u == "lvmin" || u == "dvmin")
    return value * std::min(viewport_width, viewport_height) / 100;
  if (u == "vmax" || u == "svmax" || u == "lvmax" || u == "dvmax")
    return value * std::max(viewport_width, viewport_height) / 100;
  if (u == "vi") return value * viewport_width / 100;
  if (u == "vb") return value * viewport_height / 100;
  if (u == "cm") return value * 96 / 2.54;
  if (u == "mm") return value * 96 / 25.4;
  // A q is a quarter of a millimetre, hence 25.4 * 4 = 101.6 of them to the inch.
  if (u == "q") return value * 96 / 101.6;
  if (u == "in") return value * 96;
  if (u == "pt") return value * 96 / 72;
  if (u == "pc") return value * 16;
  return std::nullopt;
}

// One dppx is 96 dpi, so 192dpi gives 2; dpcm goes through 2.54 cm to the inch, so 96dpcm gives
// 2.54.
std::optional<double> ResolutionInDppx(double value, std::string_view unit) {
  std::string u = infra::AsciiLowercase(unit);
  if (u == "dppx" || u == "x") return value;
  if (u == "dpi") return value / 96;
  if (u == "dpcm") return value * 2.54 / 96;
  return std::nullopt;
}

// The device's value of a feature (its name without min-/max-), nullopt for one this device
// does not know (which makes the query unknown).
std::optional<FeatureValue> DeviceValue(const std::string& name) {
  // Both lambdas fill this one object and return a copy of it, so a branch sets either the
  // identifier or the number and kind, and the rest keeps its defaults.
  FeatureValue v;
  auto number = [&](double n, FeatureValue::Kind kind) {
    v.number = n;
    v.kind = kind;
    return v;
  };
  auto ident = [&](const char* text) {
    v.is_ident = true;
    v.ident = text;
    return v;
  };
  if (name == "width" || name == "device-width")
    return number(viewport_width, FeatureValue::Kind::kLength);
  if (name == "height" || name == "device-height")
    return number(viewport_height, FeatureValue::Kind::kLength);
  if (name == "aspect-ratio" || name == "device-aspect-ratio")
    return number(viewport_width / viewport_height, FeatureValue::Kind::kRatio);
  if (name == "resolution") return number(kResolution, FeatureValue::Kind::kResolution);
  if (name == "-webkit-device-pixel-ratio") return number(kResolution, FeatureValue::Kind::kNumber);
  // In the boolean form, (color) is true because this is not 0, while the zeros below make
  // (monochrome) and (grid) false.
  if (name == "color") return number(8, FeatureValue::Kind::kNumber);
  if (name == "color-index" || name == "monochrome" || name == "grid")
    return number(0, FeatureValue::Kind::kNumber);
  if (name == "-webkit-transform-3d") return number(1, FeatureValue::Kind::kNumber);
  if (name == "orientation")
    return ident(viewport_height > viewport_width ? "portrait" : "landscape");
  if (name == "hover" || name == "any-hover") return ident("hover");
  if (name == "pointer" || name == "any-pointer") return ident("fine");
  if (name == "prefers-color-scheme") return ident("light");
  if (name == "prefers-reduced-motion" || name == "prefers-reduced-transparency" ||
      name == "prefers-contrast" || name == "prefers-reduced-data")
    return ident(name == "prefers-contrast" ? "no-preference" : "no-preference");
  if (name == "forced-colors" || name == "inverted-colors") return ident("none");
  // This engine runs no script.
  if (name == "scripting") return ident("none");
  if (name == "update") return ident("fast");
  if (name == "overflow-block" || name == "overflow-inline") return ident("scroll");
  if (name == "display-mode") return ident("browser");
  if (name == "dynamic-range" || name == "video-dynamic-range") return ident("standard");
  if (name == "color-gamut") return ident("srgb");
  return std::nullopt;
}

// Whether a feature is a range feature (takes min-/max- and comparisons).
bool IsRangeFeature(const std::string& name) {
  // EvaluateRange dereferences DeviceValue for a name found here without a check, so a name added
  // to this list needs a branch there too.
  static constexpr std::array<std::string_view, 11> kRange = {"width",
                                                              "height",
                                                              "device-width",
                                                              "device-height",
                                                              "aspect-ratio",
                                                              "device-aspect-ratio",
                                                              "resolution",
                                                              "color",
                                                              "color-index",
                                                              "monochrome",
                                                              "-webkit-device-pixel-ratio"};
  for (std::string_view r : kRange)
    if (r == name) return true;
  return false;
}

using Values = std::vector<ComponentValue>;

// Reads values[begin, end) with i_ as the cursor. ParseQuery handles one comma-free piece, and
// ParseInParens starts a nested QueryParser on the contents of a bracket. nullopt stands for a
// syntax error, which differs from Kleene::kUnknown, a condition that can be read but has no
// answer here.
class QueryParser {
 public:
  QueryParser(const Values& values, size_t begin, size_t end)
      : values_(values), i_(begin), end_(end) {}

  // <media-query>: nullopt when it does not parse.
  std::optional<bool> ParseQuery() {
    SkipWhitespace();
    if (AtEnd()) return std::nullopt;
    // ParseCondition can move i_ even when it fails: for "not print" it consumes "not" before it
    // finds no bracket. The position is kept so that the media type form can start again from the
    // first word.
    size_t start = i_;
    // <media-condition>
    if (std::optional<Kleene> condition = ParseCondition(/*allow_or=*/true);
        condition && AtEndAfterWhitespace())
      return *condition == Kleene::kTrue;
    // [ not | only ]? <media-type> [ and <media-condition-without-or> ]?
    i_ = start;
    bool negate = false;
    std::string word = PeekIdent();
    if (word == "not" || word == "only") {
      // Only "not" changes the result; "only" is read and dropped, so "only screen" gives the same
      // as "screen".
      negate = word == "not";
      ++i_;
      SkipWhitespace();
      word = PeekIdent();
    }
    // These words cannot name a media type, so "not and" does not parse instead of being negated
    // as a type that fails to match.
    if (word.empty() || word == "only" || word == "not" || word == "and" || word == "or" ||
        word == "layer")
      return std::nullopt;
    ++i_;
    // Another type, such as print, still parses and is false, so "not print" matches.
    bool type_matches = word == "all" || word == "screen";
    Kleene result = FromBool(type_matches);
    SkipWhitespace();
    if (!AtEnd()) {
      if (PeekIdent() != "and") return std::nullopt;
      ++i_;
      if (!RequireWhitespace()) return std::nullopt;
      // With "or" barred, "screen and (color) or (grid)" stops in front of "or" and fails the end
      // test, while "screen and ((color) or (grid))" is accepted.
      std::optional<Kleene> condition = ParseCondition(/*allow_or=*/false);
      if (!condition || !AtEndAfterWhitespace()) return std::nullopt;
      // A type that does not match hides an unknown condition: "not print and (foo)" joins false
      // with unknown, which is false, and the negation below makes it true.
      result = And(result, *condition);
    }
    // An unknown condition makes the whole query false, "not" included.
    if (result == Kleene::kUnknown) return false;
    bool matches = result == Kleene::kTrue;
    return negate ? !matches : matches;
  }

 private:
  // end_ can be the index of a comma inside values_, so bounds go by end_ and not by the size of
  // the vector.
  bool AtEnd() const { return i_ >= end_; }
  bool AtEndAfterWhitespace() {
    SkipWhitespace();
    return AtEnd();
  }
  void SkipWhitespace() {
    while (i_ < end_ && values_[i_].IsToken(TokenType::kWhitespace)) ++i_;
  }
  bool RequireWhitespace() {
    if (AtEnd() || !values_[i_].IsToken(TokenType::kWhitespace)) return false;
    SkipWhitespace();
    return true;
  }
  // Returns "" at the end and on other tokens, which equals no keyword, so callers can compare
  // without testing first.
  std::string PeekIdent() const {
    if (AtEnd() || !values_[i_].IsToken(TokenType::kIdent)) return "";
    return infra::AsciiLowercase(values_[i_].token.value);
  }

  // <media-condition> (or <media-condition-without-or>).
  std::optional<Kleene> ParseCondition(bool allow_or) {
    SkipWhitespace();
    if (PeekIdent() == "not") {
      // <media-not> = not <media-in-parens>
      ++i_;
      if (!RequireWhitespace()) return std::nullopt;
      std::optional<Kleene> inner = ParseInParens();
      if (!inner) return std::nullopt;
      // "not" takes a single bracket. In "not (color) and (grid)" the "and" stays unread, and the
      // caller's end test rejects the text.
      return Not(*inner);
    }
    std::optional<Kleene> result = ParseInParens();
    if (!result) return std::nullopt;
    // <media-and>* or <media-or>*, not mixed.
    std::string joiner;
    // Folds from the left, with joiner holding the word the chain uses. "(color) and (hover) or
    // (grid)" therefore stops before "or", and the caller's end test turns the rest into a
    // failure.
    while (true) {
      size_t mark = i_;
      SkipWhitespace();
      std::string word = PeekIdent();
      if ((word != "and" && word != "or") || (!joiner.empty() && word != joiner) ||
          (word == "or" && !allow_or)) {
        // Gives back the white space and leaves the word unread, so the caller goes on right after
        // the last bracket.
        i_ = mark;
        break;
      }
      joiner = word;
      ++i_;
      if (!RequireWhitespace()) return std::nullopt;
      std::optional<Kleene> next = ParseInParens();
      if (!next) return std::nullopt;
      result = word == "and" ? And(*result, *next) : Or(*result, *next);
    }
    return result;
  }

  // <media-in-parens> = ( <media-condition> ) | ( <media-feature> ) | <general-enclosed>
  std::optional<Kleene> ParseInParens() {
    SkipWhitespace();
    if (AtEnd()) return std::nullopt;
    const ComponentValue& value = values_[i_];
    if (value.IsFunction()) {
      // <general-enclosed>: unknown.
      ++i_;
      return Kleene::kUnknown;
    }
    if (!value.IsBlock(TokenType::kOpenParen)) return std::nullopt;
    // A block is one component value that holds its contents, so a single step passes it whatever
    // the attempts below make of those contents.
    ++i_;
    const Values& inner = value.values;
    // A nested condition is tried first and may use "or" even where the outer one may not. For
    // (width > 600px) it fails at the first word, which is no bracket, and the contents are read
    // as a feature.
    QueryParser condition(inner, 0, inner.size());
    if (std::optional<Kleene> c = condition.ParseCondition(true);
        c && condition.AtEndAfterWhitespace())
      return c;
    if (std::optional<Kleene> feature = EvaluateFeature(inner)) return feature;
    // Anything else in parentheses is <general-enclosed>: unknown.
    return Kleene::kUnknown;
  }

  // <media-feature> in the values of a ( ) block; nullopt when it is no feature at all.
  static std::optional<Kleene> EvaluateFeature(const Values& inner) {
    std::vector<const ComponentValue*> parts;
    for (const ComponentValue& v : inner)
      if (!v.IsToken(TokenType::kWhitespace)) parts.push_back(&v);
    if (parts.empty()) return std::nullopt;
    // <mf-boolean> = <mf-name>
    if (parts.size() == 1 && parts[0]->IsToken(TokenType::kIdent)) {
      // min- and max- are not stripped in this form, so (width) is true, as 1280 is not 0, but
      // (min-width) is unknown.
      std::string name = infra::AsciiLowercase(parts[0]->token.value);
      std::optional<FeatureValue> device = DeviceValue(name);
      if (!device) return Kleene::kUnknown;
      if (device->is_ident)
        return FromBool(device->ident != "none" && device->ident != "no-preference");
      return FromBool(device->number != 0);
    }
    // <mf-plain> = <mf-name> : <mf-value>
    if (parts.size() >= 3 && parts[0]->IsToken(TokenType::kIdent) &&
        parts[1]->IsToken(TokenType::kColon)) {
      std::string name = infra::AsciiLowercase(parts[0]->token.value);
      std::string prefix;
      // "min-width: 600px" becomes width with the prefix min, then >=, and 1280 >= 600 is true.
      if (name.rfind("min-", 0) == 0 || name.rfind("max-", 0) == 0) {
        prefix = name.substr(0, 3);
        name = name.substr(4);
      }
      // Here the prefix follows the vendor part: -webkit-min-device-pixel-ratio gives min and,
      // past the first 12 characters, device-pixel-ratio, to which -webkit- is put back.
      if (name.rfind("-webkit-min-", 0) == 0 || name.rfind("-webkit-max-", 0) == 0) {
        prefix = name.substr(8, 3);
        name = "-webkit-" + name.substr(12);
      }
      std::optional<FeatureValue> device = DeviceValue(name);
      if (!device) return Kleene::kUnknown;
      std::optional<FeatureValue> wanted = ParseValue(parts, 2, parts.size());
      if (!wanted) return std::nullopt;
      // A feature without an order takes no prefix: min-orientation gives nullopt, which
      // ParseInParens turns into unknown.
      if (!prefix.empty() && !IsRangeFeature(name)) return std::nullopt;
      std::string op = prefix == "min" ? ">=" : prefix == "max" ? "<=" : "=";
      return Compare(*device, op, *wanted);
    }
    // <mf-range>: name op value, value op name, value op name op value.
    return EvaluateRange(parts);
  }

  // Moves i past the operator, by one part or two, and leaves it alone when there is none.
  // EvaluateRange relies on the new i to find where the value starts or to check that the operator
  // ends at the name.
  static std::optional<std::string> ComparisonAt(const std::vector<const ComponentValue*>& parts,
                                                 size_t& i) {
    if (i >= parts.size()) return std::nullopt;
    std::string op;
    if (parts[i]->IsDelim('<') || parts[i]->IsDelim('>')) {
      op = parts[i]->token.value;
      ++i;
      if (i < parts.size() && parts[i]->IsDelim('=')) {
        op += "=";
        ++i;
      }
      return op;
    }
    if (parts[i]->IsDelim('=')) {
      ++i;
      return "=";
    }
    return std::nullopt;
  }

  // Uses the feature name as a pivot and joins the comparisons on its two sides with And. (400px
  // <= width <= 700px) becomes width >= 400 and width <= 700, so a width of 1280 gives true and
  // false, hence false.
  static std::optional<Kleene> EvaluateRange(const std::vector<const ComponentValue*>& parts) {
    // Find the feature name: the one identifier that names a range feature.
    size_t name_at = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i]->IsToken(TokenType::kIdent) &&
          IsRangeFeature(infra::AsciiLowercase(parts[i]->token.value))) {
        name_at = i;
        break;
      }
    }
    if (name_at == parts.size()) {
      for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i]->IsToken(TokenType::kIdent) &&
            !DeviceValue(infra::AsciiLowercase(parts[i]->token.value)))
          return Kleene::kUnknown;
      return std::nullopt;
    }
    FeatureValue device = *DeviceValue(infra::AsciiLowercase(parts[name_at]->token.value));
    Kleene result = Kleene::kTrue;
    // Left of the name: value op.
    if (name_at > 0) {
      // The parts of "400px <= width" are 400px, <, = and width, so name_at is 3; op_start begins
      // at 2, on the =, and steps back to 1.
      size_t op_end = name_at, op_start = name_at - 1;
      if (op_start > 0 && parts[op_start]->IsDelim('=') &&
          (parts[op_start - 1]->IsDelim('<') || parts[op_start - 1]->IsDelim('>')))
        --op_start;
      size_t at = op_start;
      std::optional<std::string> op = ComparisonAt(parts, at);
      // The operator must run right up to the name, and a value must stand before it.
      if (!op || at != op_end || op_start == 0) return std::nullopt;
      std::optional<FeatureValue> value = ParseValue(parts, 0, op_start);
      if (!value) return std::nullopt;
      // value < name means name > value.
      std::string flipped = *op;
      if (flipped[0] == '<')
        flipped[0] = '>';
      else if (flipped[0] == '>')
        flipped[0] = '<';
      result = And(result, Compare(device, flipped, *value));
    }
    // Right of the name: op value.
    if (name_at + 1 < parts.size()) {
      size_t at = name_at + 1;
      std::optional<std::string> op = ComparisonAt(parts, at);
      if (!op) return std::nullopt;
      std::optional<FeatureValue> value = ParseValue(parts, at, parts.size());
      if (!value) return std::nullopt;
      result = And(result, Compare(device, *op, *value));
    }
    if (name_at == 0 && parts.size() == 1) return std::nullopt;
    return result;
  }

  // <mf-value> = <number> | <dimension> | <ident> | <ratio>, from parts[begin, end).
  static std::optional<FeatureValue> ParseValue(const std::vector<const ComponentValue*>& parts,
                                                size_t begin, size_t end) {
    FeatureValue v;
    if (end - begin == 1) {
      const ComponentValue& p = *parts[begin];
      if (p.IsToken(TokenType::kIdent)) {
        v.is_ident = true;
        v.ident = infra::AsciiLowercase(p.token.value);
        return v;
      }
      if (p.IsToken(TokenType::kNumber)) {
        v.number = p.token.number;
        return v;
      }
      if (p.IsToken(TokenType::kDimension)) {
        if (auto px = LengthInPx(p.token.number, p.token.value)) {
          v.number = *px;
          v.kind = FeatureValue::Kind::kLength;
          return v;
        }
        if (auto dppx = ResolutionInDppx(p.token.number, p.token.value)) {
          v.number = *dppx;
          v.kind = FeatureValue::Kind::kResolution;
          return v;
        }
      }
      return std::nullopt;
    }
    // <ratio> = <number> / <number>
    if (end - begin == 3 && parts[begin]->IsToken(TokenType::kNumber) &&
        parts[begin + 1]->IsDelim('/') && parts[begin + 2]->IsToken(TokenType::kNumber)) {
      double denominator = parts[begin + 2]->token.number;
      // A zero denominator counts as an infinite ratio instead of being divided by, so
      // "max-aspect-ratio: 1/0" holds for a finite ratio.
      v.number = denominator == 0 ? HUGE_VAL : parts[begin]->token.number / denominator;
      v.kind = FeatureValue::Kind::kRatio;
      return v;
    }
    return std::nullopt;
  }

  // Reads as device op wanted, so a caller with the value on the left has to flip the operator
  // first.
  static Kleene Compare(const FeatureValue& device, const std::string& op,
                        const FeatureValue& wanted) {
    if (device.is_ident || wanted.is_ident) {
      if (!device.is_ident || !wanted.is_ident || op != "=") return Kleene::kFalse;
      return FromBool(device.ident == wanted.ident);
    }
    // A length compares with a length (0 alone is one too), a ratio with a ratio or a number.
    bool compatible =
        device.kind == wanted.kind ||
        (device.kind == FeatureValue::Kind::kRatio && wanted.kind == FeatureValue::Kind::kNumber) ||
        (device.kind == FeatureValue::Kind::kLength && wanted.kind == FeatureValue::Kind::kNumber &&
         wanted.number == 0);
    if (!compatible) return Kleene::kFalse;
    double a = device.number, b = wanted.number;
    // Unit conversions can miss an exact value by rounding, so numbers this close count as equal:
    // =, <= and >= accept such a pair, while < and > refuse it.
    constexpr double kEpsilon = 1e-9;
    if (op == "=") return FromBool(std::fabs(a - b) < kEpsilon);
    if (op == "<") return FromBool(a < b - kEpsilon);
    if (op == "<=") return FromBool(a <= b + kEpsilon);
    if (op == ">") return FromBool(a > b + kEpsilon);
    if (op == ">=") return FromBool(a >= b - kEpsilon);
    return Kleene::kFalse;
  }

  // Held by reference, so the vector must outlive the parser; a nested parser refers to the
  // contents of a block inside this vector.
  const Values& values_;
  size_t i_;
  size_t end_;
};

}  // namespace

void SetViewportSize(double width, double height) {
  viewport_width = width;
  viewport_height = height;
}

bool MatchesMediaQueryList(const std::vector<ComponentValue>& values) {
  // An empty list (only white space) matches all.
  bool empty = true;
  for (const ComponentValue& v : values) empty = empty && v.IsToken(TokenType::kWhitespace);
  if (empty) return true;
  // Each comma-separated query on its own; one that does not parse is "not all".
  size_t start = 0;
  // i runs one past the last value so that the final query, which no comma ends, is evaluated too.
  // "print, screen" is four values and gives the ranges [0, 1) and [2, 4). Commas inside brackets
  // are nested in their block and do not split.
  for (size_t i = 0; i <= values.size(); ++i) {
    if (i < values.size() && !values[i].IsToken(TokenType::kComma)) continue;
    QueryParser parser(values, start, i);
    std::optional<bool> matches = parser.ParseQuery();
    if (matches && *matches) return true;
    start = i + 1;
  }
  return false;
}

bool MatchesMediaQueryList(std::string_view text) {
  return MatchesMediaQueryList(ParseListOfComponentValues(text));
}

}  // namespace web::css
