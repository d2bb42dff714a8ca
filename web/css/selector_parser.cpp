// Parsing selectors: https://www.w3.org/TR/selectors-4/#grammar over the component values of
// https://www.w3.org/TR/css-syntax-3/#parse-list-of-component-values.
#include "web/css/selector_parser.h"

#include <algorithm>
#include <array>
#include <utility>

#include "web/css/an_plus_b.h"
#include "web/css/component_value.h"
#include "web/css/selector.h"
#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

using Values = std::vector<ComponentValue>;

// Where a selector list stands, which decides what it may hold.
enum class ListKind : uint8_t {
  // Along with kNested, this is where ParsePseudoElement accepts a pseudo-element; the three kinds
  // between them stand for arguments and refuse it.
  kTopLevel,   // querySelectorAll's argument
  kForgiving,  // :is(), :where(): https://www.w3.org/TR/selectors-4/#forgiving-selector
  kComplex,    // :not(), :nth-child(An+B of S)
  kRelative,   // :has(): https://www.w3.org/TR/selectors-4/#relative
  // Like kRelative, a piece may start with a combinator, but ParseComplex then anchors it to a &
  // part instead of leaving the leading combinator open for a :has() anchor.
  kNested,     // a nested style rule's: https://www.w3.org/TR/css-nesting-1/#syntax
};

// Why a parse failed. An empty message means nothing has gone wrong so far, which is what Fail
// tests before it writes, so a failure that is forgiven has to be reset to this empty state.
struct Failure {
  std::string message;
  // Valid but not evaluated here, or nested too deep: forgiving lists do not drop it.
  bool fatal = false;
};

// One row of the name table below. Names are stored in lower case because ParsePseudo lowercases
// the written name before it compares.
struct PseudoClassName {
  std::string_view name;
  PseudoClass pseudo_class;
};

// The pseudo-classes taken without arguments.
constexpr std::array<PseudoClassName, 39> kIdentPseudoClasses = {{
    {"root", PseudoClass::kRoot},
    {"empty", PseudoClass::kEmpty},
    {"first-child", PseudoClass::kFirstChild},
    {"last-child", PseudoClass::kLastChild},
    {"only-child", PseudoClass::kOnlyChild},
    {"first-of-type", PseudoClass::kFirstOfType},
    {"last-of-type", PseudoClass::kLastOfType},
    {"only-of-type", PseudoClass::kOnlyOfType},
    {"scope", PseudoClass::kScope},
    {"link", PseudoClass::kLink},
    {"any-link", PseudoClass::kAnyLink},
    {"-webkit-any-link", PseudoClass::kAnyLink},
    {"visited", PseudoClass::kVisited},
    {"target", PseudoClass::kTarget},
    {"hover", PseudoClass::kHover},
    {"active", PseudoClass::kActive},
    {"focus", PseudoClass::kFocus},
    {"focus-visible", PseudoClass::kFocusVisible},
    {"focus-within", PseudoClass::kFocusWithin},
    // No user has changed a control, nor has a script set a state: never match.
    {"user-valid", PseudoClass::kNeverMatches},
    {"user-invalid", PseudoClass::kNeverMatches},
    {"enabled", PseudoClass::kEnabled},
    {"disabled", PseudoClass::kDisabled},
    {"checked", PseudoClass::kChecked},
    {"indeterminate", PseudoClass::kIndeterminate},
    {"default", PseudoClass::kDefault},
    {"required", PseudoClass::kRequired},
    {"optional", PseudoClass::kOptional},
    {"read-only", PseudoClass::kReadOnly},
    {"read-write", PseudoClass::kReadWrite},
    {"placeholder-shown", PseudoClass::kPlaceholderShown},
    {"autofill", PseudoClass::kAutofill},
    {"-webkit-autofill", PseudoClass::kAutofill},
    {"defined", PseudoClass::kDefined},
    {"open", PseudoClass::kOpen},
    {"popover-open", PseudoClass::kPopoverOpen},
    {"modal", PseudoClass::kModal},
    {"fullscreen", PseudoClass::kFullscreen},
    {"host", PseudoClass::kHost},
}};

// Valid in browsers, but they need what this engine does not have (constraint validation, media
// playback, layout): an error of their own rather than a wrong answer.
constexpr std::array<std::string_view, 16> kUnsupportedPseudoClasses = {"valid",
                                                                        "invalid",
                                                                        "in-range",
                                                                        "out-of-range",
                                                                        "playing",
                                                                        "paused",
                                                                        "seeking",
                                                                        "buffering",
                                                                        "stalled",
                                                                        "muted",
                                                                        "volume-locked",
                                                                        "picture-in-picture",
                                                                        "-webkit-full-screen",
                                                                        "xr-overlay",
                                                                        "target-current",
                                                                        "past"};

// Pseudo-elements, with "::" (the first four also with one colon, as CSS 2 wrote them).
constexpr std::array<std::string_view, 17> kPseudoElements = {
    "before",         "after",         "first-line", "first-letter",         "marker",
    "placeholder",    "selection",     "backdrop",   "file-selector-button", "target-text",
    "spelling-error", "grammar-error", "cue",        "details-content",      "picker-icon",
    "checkmark",      "search-text"};
// Names accepted when written as functions: "::part(x)" passes while a bare "::part" does not.
// "cue" stands in both tables, so it is taken either way.
constexpr std::array<std::string_view, 6> kFunctionalPseudoElements = {
    "slotted", "part", "highlight", "cue", "picker", "view-transition-group"};

// A recursive descent parser over component values. ParseList splits on commas, ParseComplex
// alternates compounds and combinators, and ParseCompound gathers simple selectors, with an index
// passed by reference marking how far they got. A method that returns false or nullopt has
// recorded the reason in failure_. A selector list inside a pseudo-class is read by a fresh
// parser, so its failures stay apart from this one's until they are copied over.
class SelectorParser {
 public:
  // https://www.w3.org/TR/selectors-4/#typedef-complex-selector-list and its forgiving and
  // relative forms: the comma-separated pieces of `values`.
  std::optional<SelectorList> ParseList(const Values& values, ListKind kind) {
    SelectorList list;
    // There is at least one piece even for empty input, so an empty top-level list reaches
    // ParseComplex as an empty range and fails there. ":is()" takes the same path, but its one
    // piece is dropped and an empty list, which matches nothing, is returned.
    std::vector<std::pair<size_t, size_t>> pieces = SplitOnCommas(values);
    for (auto [begin, end] : pieces) {
      std::optional<ComplexSelector> selector = ParseComplex(values, begin, end, kind);
      if (selector) {
        list.selectors.push_back(std::move(*selector));
        continue;
      }
      // A forgiving list drops what does not parse (but not what this engine cannot match).
      if (kind == ListKind::kForgiving && !failure_.fatal) {
        // The reset matters because Fail keeps the first message it is given: without it, the
        // reason for a dropped piece would hide that of a later one. In ":is(a, :foo, b)" the
        // middle piece is dropped here and the list ends up with a and b.
        failure_ = {};
        continue;
      }
      // One bad piece makes the whole list invalid, so "a, :foo" gives nothing at all rather than
      // a alone.
      return std::nullopt;
    }
    // An empty list is valid only where forgiving.
    if (list.selectors.empty() && kind != ListKind::kForgiving) {
      if (failure_.message.empty()) Fail("an empty selector");
      return std::nullopt;
    }
    return list;
  }

  // Worth reading once ParseList has returned nullopt; at that point the message is set.
  const Failure& failure() const { return failure_; }
  // Must be set before ParseList, which copies the pointer into the & selectors it builds. Null is
  // allowed and leaves & to mean the scoping root when matching.
  void set_nesting_parent(std::shared_ptr<const SelectorList> parent) {
    nesting_parent_ = std::move(parent);
  }
  // Also to be set before ParseList. When true, a pseudo-class from kUnsupportedPseudoClasses
  // becomes one that never matches instead of a fatal failure.
  void set_unsupported_never_match(bool never) { unsupported_never_match_ = never; }

 private:
  // Gives half-open index ranges between commas. The loop runs one step past the last value so
  // that the final piece is closed too: "a, b" is ident, comma, white space, ident and gives (0,1)
  // and (2,4). Commas inside brackets or functions do not split, because those values are held
  // within their own component value.
  static std::vector<std::pair<size_t, size_t>> SplitOnCommas(const Values& values) {
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= values.size(); ++i) {
      if (i == values.size() || values[i].IsToken(TokenType::kComma)) {
        pieces.emplace_back(start, i);
        start = i + 1;
      }
    }
    return pieces;
  }

  // The first message wins, so the error nearest to the cause survives when a caller further out
  // fails as well.
  void Fail(std::string message) {
    if (failure_.message.empty()) failure_.message = std::move(message);
  }
  // Overwrites an earlier message, unlike Fail, and sets the flag that stops a forgiving list from
  // dropping the piece and going on.
  void FailFatally(std::string message) {
    failure_.message = std::move(message);
    failure_.fatal = true;
  }

  static bool IsWhitespace(const Values& values, size_t i) {
    return values[i].IsToken(TokenType::kWhitespace);
  }

  // Reads values[i] unchecked, so i must be a valid index. White space is not reported here, since
  // whether it means the descendant combinator depends on what follows it.
  static std::optional<Combinator> CombinatorAt(const Values& values, size_t i) {
    if (values[i].IsDelim('>')) return Combinator::kChild;
    if (values[i].IsDelim('+')) return Combinator::kNextSibling;
    if (values[i].IsDelim('~')) return Combinator::kSubsequentSibling;
    return std::nullopt;
  }

  // https://www.w3.org/TR/selectors-4/#typedef-complex-selector (a relative selector when
  // `kind` is kRelative) over values[begin, end).
  std::optional<ComplexSelector> ParseComplex(const Values& values, size_t begin, size_t end,
                                              ListKind kind) {
    // White space around the selector does not count.
    while (begin < end && IsWhitespace(values, begin)) ++begin;
    while (end > begin && IsWhitespace(values, end - 1)) --end;
    // Reached by "a,,b", by a comma at either end and by a piece that is nothing but white space.
    if (begin == end) {
      Fail("an empty selector");
      return std::nullopt;
    }
    ComplexSelector selector;
    size_t i = begin;
    Combinator combinator = Combinator::kNone;
    // A relative selector may start with a combinator (the descendant one when none is written).
    bool explicit_combinator_first = false;
    // The combinator set here is stored on the first part, where MatchAnchor later reads it for
    // :has(). For ":has(> img)" that is kChild, and for ":has(img)" it is kDescendant.
    if (kind == ListKind::kRelative || kind == ListKind::kNested) {
      combinator = Combinator::kDescendant;
      if (std::optional<Combinator> leading = CombinatorAt(values, i)) {
        combinator = *leading;
        // Remembered for the nesting step at the end: "> &" holds a & and yet is still relative to
        // the parent rule, which ContainsNesting alone could not tell.
        explicit_combinator_first = true;
        ++i;
        while (i < end && IsWhitespace(values, i)) ++i;
      }
    }
    while (true) {
      // A compound selector.
      ComplexSelector::Part part;
      // A part stores the combinator on its left, not the one that follows it, because matching
      // goes from right to left. "a > b" becomes a with kNone and b with kChild.
      part.combinator = combinator;
      // The flag is set by an earlier compound of this selector, so a combinator after a
      // pseudo-element, as in "a::before > b", is refused here.
      if (selector.has_pseudo_element) {
        Fail("a selector after a pseudo-element");
        return std::nullopt;
      }
      // Moves i past the compound, and may set has_pseudo_element on the selector being built.
      if (!ParseCompound(values, i, end, kind, part.compound, selector.has_pseudo_element))
        return std::nullopt;
      selector.parts.push_back(std::move(part));
      // The normal way out of the loop. Since trailing white space was trimmed, any value left at
      // this point means that a combinator or a stray token follows.
      if (i == end) break;
      // Then a combinator: white space alone is the descendant combinator.
      bool whitespace = false;
      // White space is noted but not yet taken as a combinator: in "a > b" it merely surrounds the
      // '>', while in "a b" it is the combinator itself. The trimming above also ensures that i is
      // still below end after this loop, so values[i] can be read.
      while (i < end && IsWhitespace(values, i)) {
        whitespace = true;
        ++i;
      }
      if (std::optional<Combinator> explicit_combinator = CombinatorAt(values, i)) {
        combinator = *explicit_combinator;
        ++i;
        while (i < end && IsWhitespace(values, i)) ++i;
      } else if (values[i].IsDelim('|') && i + 1 < end && values[i + 1].IsDelim('|')) {
        // The column combinator: no browser takes it.
        Fail("the column combinator ||");
        return std::nullopt;
      } else if (whitespace) {
        combinator = Combinator::kDescendant;
      } else {
        // Two things stand side by side with no combinator between them, as in "a*" or "[x]a",
        // where a type selector comes too late to belong to the compound.
        Fail("an unexpected token");
        return std::nullopt;
      }
      // A written combinator needs a right-hand side, so "a >" is invalid. White space at the end
      // was trimmed and cannot lead here.
      if (i == end) {
        Fail("a combinator with nothing after it");
        return std::nullopt;
      }
    }
    if (kind == ListKind::kNested) {
      // https://www.w3.org/TR/css-nesting-1/#nest-selector: a nested selector that starts with a
      // combinator, or holds no &, is relative to & (the parent rule's elements).
      if (explicit_combinator_first || !ContainsNesting(selector)) {
        // The new part goes in front and the old first part keeps its combinator, which now links
        // it to the parent. "p" becomes "& p", "> p" becomes "& > p", and ".x &" is left as it
        // stands.
        ComplexSelector::Part parent;
        parent.compound.simple_selectors.push_back(NestingSelector());
        selector.parts.insert(selector.parts.begin(), std::move(parent));
      } else {
        // The descendant combinator was only presumed at the start. With & already placed by the
        // writer, nothing stands to the left of the first part.
        selector.parts[0].combinator = Combinator::kNone;
      }
    }
    // Computed last, so that an inserted & is among the parts it is worked out from.
    selector.specificity = Specificity(selector);
    return selector;
  }

  // Builds a & that shares ownership of the parent rule's list, which keeps that list alive as
  // long as this selector. Without a parent the argument is null and the matcher compares against
  // the scoping root instead.
  SimpleSelector NestingSelector() const {
    SimpleSelector simple;
    simple.kind = SimpleSelector::Kind::kNesting;
    simple.argument = nesting_parent_;
    return simple;
  }

  // Looks into the arguments of pseudo-classes as well, at any depth, so ":is(&, .x) p" counts as
  // holding a & and gets no second one in front.
  static bool ContainsNesting(const ComplexSelector& selector) {
    for (const ComplexSelector::Part& part : selector.parts) {
      for (const SimpleSelector& simple : part.compound.simple_selectors) {
        if (simple.kind == SimpleSelector::Kind::kNesting) return true;
        if (simple.argument && simple.kind == SimpleSelector::Kind::kPseudoClass) {
          for (const ComplexSelector& inner : simple.argument->selectors)
            if (ContainsNesting(inner)) return true;
        }
      }
    }
    return false;
  }

  // https://www.w3.org/TR/selectors-4/#typedef-compound-selector: from values[*i]; leaves *i at
  // the first value that is not part of it.
  bool ParseCompound(const Values& values, size_t& i, size_t end, ListKind kind,
                     CompoundSelector& compound, bool& has_pseudo_element) {
    // Kept so the end of the method can tell whether anything was consumed, as both the type
    // selector and the subclass selectors are optional.
    size_t start = i;
    // An optional type selector (or universal selector) first.
    if (!ParseTypeSelector(values, i, end, compound)) return false;
    // Then subclass selectors, and pseudo-elements with the pseudo-classes that may follow them.
    while (i < end) {
      const ComponentValue& value = values[i];
      if (value.IsToken(TokenType::kHash)) {
        // <id-selector>: the hash must be an identifier.
        if (value.token.hash_type != HashType::kId) {
          // The tokenizer makes a hash token of "#1a" too, but its text is not an identifier, so
          // it is no id selector.
          Fail("an id that is not an identifier");
          return false;
        }
        SimpleSelector simple;
        simple.kind = SimpleSelector::Kind::kId;
        simple.name = value.token.value;
        compound.simple_selectors.push_back(std::move(simple));
        ++i;
      } else if (value.IsDelim('.')) {
        // <class-selector> = '.' <ident-token>
        if (i + 1 >= end || !values[i + 1].IsToken(TokenType::kIdent)) {
          // The name must be the very next value; white space is a value of its own, so ". a"
          // fails here.
          Fail("'.' without a class name");
          return false;
        }
        SimpleSelector simple;
        simple.kind = SimpleSelector::Kind::kClass;
        simple.name = values[i + 1].token.value;
        compound.simple_selectors.push_back(std::move(simple));
        i += 2;
      } else if (value.IsBlock(TokenType::kOpenSquare)) {
        SimpleSelector simple;
        if (!ParseAttributeSelector(value, simple)) return false;
        compound.simple_selectors.push_back(std::move(simple));
        ++i;
      } else if (value.IsToken(TokenType::kColon)) {
        // ParsePseudo moves i itself, since it takes two or three values depending on the number
        // of colons.
        if (!ParsePseudo(values, i, end, kind, compound, has_pseudo_element)) return false;
      } else if (value.IsDelim('&')) {
        // The nesting selector.
        compound.simple_selectors.push_back(NestingSelector());
        ++i;
      } else {
        // White space, combinators and values that cannot go on with a compound all end it.
        // Whether what comes next is valid is left to ParseComplex.
        break;
      }
      // Once a pseudo-element is in, the compound may go on with nothing but a colon, which
      // ParsePseudo then judges. Without this test "::before.x" would simply gain a class
      // selector.
      if (has_pseudo_element && i < end && !values[i].IsToken(TokenType::kColon) &&
          !IsWhitespace(values, i) && !CombinatorAt(values, i)) {
        Fail("a selector after a pseudo-element");
        return false;
      }
    }
    if (i == start) {
      Fail(values[i].IsToken(TokenType::kComma) ? "an empty selector" : "an unexpected token");
      return false;
    }
    return true;
  }

  // <type-selector> = <wq-name> | <ns-prefix>? '*', with <ns-prefix> = [ <ident-token> | '*' ]?
  // '|'. No namespace prefix is declared where querySelectorAll runs: only *| and | are known.
  bool ParseTypeSelector(const Values& values, size_t& i, size_t end, CompoundSelector& compound) {
    // Tests the bound as well as the value, so is_bar can ask about the position after a bar at
    // the very end.
    auto is_name = [&](size_t at) {
      return at < end && (values[at].IsToken(TokenType::kIdent) || values[at].IsDelim('*'));
    };
    // Requiring a name after the bar is what tells "*|a" from "a||b": in the latter the second
    // value is a bar followed by a bar, so a is taken alone and ParseComplex meets the "||".
    auto is_bar = [&](size_t at) {
      // A '|' that is not the start of "||" nor of "|=".
      return at < end && values[at].IsDelim('|') && is_name(at + 1);
    };
    // Without a prefix an element of any namespace will do, because no default namespace is
    // declared. "*|a" and "a" therefore come out the same.
    NamespaceMatch name_space = NamespaceMatch::kAny;
    size_t at = i;
    if (is_name(at) && is_bar(at + 1)) {
      // prefix|name
      if (values[at].IsToken(TokenType::kIdent)) {
        Fail("the namespace prefix '" + values[at].token.value + "' is not declared");
        return false;
      }
      at += 2;
    } else if (is_bar(at)) {
      // |name: no namespace.
      name_space = NamespaceMatch::kNone;
      at += 1;
    }
    if (!is_name(at)) {
      if (at != i) {
        Fail("a namespace prefix without a name");
        return false;
      }
      // Having no type selector is no failure: ".x" is complete without one. i is left untouched,
      // and ParseCompound fails by itself if nothing else follows.
      return true;
    }
    SimpleSelector simple;
    simple.name_space = name_space;
    if (values[at].IsDelim('*')) {
      simple.kind = SimpleSelector::Kind::kUniversal;
    } else {
      simple.kind = SimpleSelector::Kind::kType;
      simple.name = values[at].token.value;
      // Both spellings are kept because the matcher needs both: HTML elements are compared with
      // the lower-case one, and foreign elements with the written one, ignoring case.
      simple.lower_name = infra::AsciiLowercase(simple.name);
    }
    compound.simple_selectors.push_back(std::move(simple));
    // Written back only on success. Until here the method works on its own copy, at.
    i = at + 1;
    return true;
  }

  // <attribute-selector> = '[' <wq-name> ']' |
  //   '[' <wq-name> <attr-matcher> [ <string-token> | <ident-token> ] <attr-modifier>? ']'
  bool ParseAttributeSelector(const ComponentValue& block, SimpleSelector& simple) {
    const Values& values = block.values;
    if (block.too_deep) {
      // Fatal, so that ":is()" around such a block fails as a whole instead of quietly losing a
      // piece.
      FailFatally("nesting too deep");
      return false;
    }
    simple.kind = SimpleSelector::Kind::kAttribute;
    size_t i = 0, end = values.size();
    auto skip_whitespace = [&] {
      while (i < end && IsWhitespace(values, i)) ++i;
    };
    skip_whitespace();
    // <wq-name> = <ns-prefix>? <ident-token>
    auto is_bar = [&](size_t at) {
      // The identifier after the bar separates a namespace from an operator: in "[a|=b]" the bar
      // is followed by '=', so a is the name and "|=" is left for the matcher table.
      return at + 1 < end && values[at].IsDelim('|') && values[at + 1].IsToken(TokenType::kIdent);
    };
    if (i < end && (values[i].IsToken(TokenType::kIdent) || values[i].IsDelim('*')) &&
        is_bar(i + 1)) {
      if (values[i].IsToken(TokenType::kIdent)) {
        Fail("the namespace prefix '" + values[i].token.value + "' is not declared");
        return false;
      }
      // With "*|" the matcher also looks at attributes that are in a namespace, such as xlink:href
      // on an SVG element, by their local name. With kNone it skips them.
      simple.name_space = NamespaceMatch::kAny;
      i += 2;
    } else if (is_bar(i)) {
      simple.name_space = NamespaceMatch::kNone;
      i += 1;
    } else {
      // An attribute selector without a prefix matches attributes in no namespace.
      simple.name_space = NamespaceMatch::kNone;
    }
    if (i >= end || !values[i].IsToken(TokenType::kIdent)) {
      Fail("an attribute selector without a name");
      return false;
    }
    simple.name = values[i].token.value;
    simple.lower_name = infra::AsciiLowercase(simple.name);
    ++i;
    skip_whitespace();
    // "[a]" ends after the name and asks merely that the attribute be there, whatever its value.
    if (i == end) {
      simple.matcher = AttributeMatcher::kExists;
      return true;
    }
    // <attr-matcher> = [ '~' | '|' | '^' | '$' | '*' ]? '='
    static constexpr std::array<std::pair<char, AttributeMatcher>, 5> kMatchers = {{
        {'~', AttributeMatcher::kIncludes},
        {'|', AttributeMatcher::kDashMatch},
        {'^', AttributeMatcher::kPrefix},
        {'$', AttributeMatcher::kSuffix},
        {'*', AttributeMatcher::kSubstring},
    }};
    if (values[i].IsDelim('=')) {
      simple.matcher = AttributeMatcher::kEquals;
      ++i;
    } else {
      bool found = false;
      for (auto [c, matcher] : kMatchers) {
        // Both characters must be adjacent values, so "[a~ =b]" finds no entry and falls through
        // to the unknown operator failure.
        if (values[i].IsDelim(c) && i + 1 < end && values[i + 1].IsDelim('=')) {
          simple.matcher = matcher;
          i += 2;
          found = true;
          break;
        }
      }
      if (!found) {
        Fail("an attribute selector with an unknown operator");
        return false;
      }
    }
    skip_whitespace();
    // A value that starts with a digit is a number or dimension token, so "[a=1]" is refused while
    // "[a='1']" is accepted.
    if (i >= end ||
        !(values[i].IsToken(TokenType::kIdent) || values[i].IsToken(TokenType::kString))) {
      Fail("an attribute selector without a value");
      return false;
    }
    simple.value = values[i].token.value;
    ++i;
    skip_whitespace();
    // <attr-modifier> = i | s
    if (i < end && values[i].IsToken(TokenType::kIdent)) {
      // The flag is compared in lower case, so "I" works like "i". White space before it is
      // optional: "[type='a'i]" reads the same as "[type='a' i]".
      std::string modifier = infra::AsciiLowercase(values[i].token.value);
      if (modifier == "i") {
        simple.attribute_case = AttributeCase::kInsensitive;
      } else if (modifier == "s") {
        // This is more than a spelled-out default: for attributes such as type, whose values
        // otherwise ignore case on HTML elements, "s" makes the comparison exact.
        simple.attribute_case = AttributeCase::kSensitive;
      } else {
        Fail("an unknown attribute selector flag");
        return false;
      }
      ++i;
      skip_whitespace();
    }
    if (i != end) {
      Fail("an unexpected token in an attribute selector");
      return false;
    }
    return true;
  }

  // <pseudo-class-selector> = ':' <ident-token> | ':' <function-token> <any-value> ')'
  // <pseudo-element-selector> = ':' <pseudo-class-selector>
  bool ParsePseudo(const Values& values, size_t& i, size_t end, ListKind kind,
                   CompoundSelector& compound, bool& has_pseudo_element) {
    // Two adjacent colons make a pseudo-element, and one colon makes a pseudo-class except for the
    // four old names below.
    bool element = i + 1 < end && values[i + 1].IsToken(TokenType::kColon);
    // The name must follow the colon directly, so ": hover" meets white space here and fails.
    size_t name_at = i + (element ? 2 : 1);
    if (name_at >= end ||
        !(values[name_at].IsToken(TokenType::kIdent) || values[name_at].IsFunction())) {
      Fail("':' without a name");
      return false;
    }
    const ComponentValue& value = values[name_at];
    std::string name = infra::AsciiLowercase(value.token.value);
    i = name_at + 1;
    // ":before" and "::before" end up as the same simple selector. A function with one colon is
    // never treated as an old pseudo-element.
    bool legacy_element =
        !element && !value.IsFunction() &&
        (name == "before" || name == "after" || name == "first-line" || name == "first-letter");
    if (element || legacy_element) {
      return ParsePseudoElement(value, name, kind, compound, has_pseudo_element);
    }
    // After a pseudo-element only the user-action pseudo-classes may follow.
    SimpleSelector simple;
    simple.kind = SimpleSelector::Kind::kPseudoClass;
    if (value.IsFunction()) {
      if (!ParseFunctionalPseudoClass(value, name, kind, simple)) return false;
    } else {
      auto known = std::find_if(kIdentPseudoClasses.begin(), kIdentPseudoClasses.end(),
                                [&](const PseudoClassName& entry) { return entry.name == name; });
      if (known == kIdentPseudoClasses.end()) {
        bool unsupported =
            std::find(kUnsupportedPseudoClasses.begin(), kUnsupportedPseudoClasses.end(), name) !=
            kUnsupportedPseudoClasses.end();
        if (unsupported && unsupported_never_match_) {
          // A style sheet keeps the rule; this part of it matches nothing here.
          simple.pseudo_class = PseudoClass::kNeverMatches;
          // Added as a selector that cannot match, so "a:valid" matches nothing while
          // "a:not(:valid)" still matches a.
          compound.simple_selectors.push_back(std::move(simple));
          return true;
        }
        if (unsupported) {
          // Fatal, so ":is(:valid, a)" is reported as an error, whereas the unknown name in
          // ":is(:foo, a)" is dropped and a is kept.
          FailFatally("':" + name + "' is not evaluated by this engine");
        } else {
          Fail("':" + name + "' is not a known pseudo-class");
        }
        return false;
      }
      simple.pseudo_class = known->pseudo_class;
    }
    // AD-HOC: Chromium takes no pseudo-class after these pseudo-elements (the standard would
    // allow the user-action ones).
    if (has_pseudo_element) {
      Fail("a pseudo-class after a pseudo-element");
      return false;
    }
    compound.simple_selectors.push_back(std::move(simple));
    return true;
  }

  // Takes the name already in lower case and the component value it came from. The value serves to
  // tell a function from an identifier; its arguments are not kept, and the matcher gives false
  // for any pseudo-element.
  bool ParsePseudoElement(const ComponentValue& value, const std::string& name, ListKind kind,
                          CompoundSelector& compound, bool& has_pseudo_element) {
    bool known = false;
    if (value.IsFunction()) {
      known = std::find(kFunctionalPseudoElements.begin(), kFunctionalPseudoElements.end(), name) !=
              kFunctionalPseudoElements.end();
    } else {
      // The rfind from position 0 is a prefix test: any plain name starting with "-webkit-" is
      // taken, listed or not.
      known = std::find(kPseudoElements.begin(), kPseudoElements.end(), name) !=
                  kPseudoElements.end() ||
              name.rfind("-webkit-", 0) == 0;
    }
    if (!known) {
      Fail("'::" + name + "' is not a known pseudo-element");
      return false;
    }
    // Inside :is(), :where(), :not() and :has() pseudo-elements are not allowed.
    if (kind != ListKind::kTopLevel && kind != ListKind::kNested) {
      // Not fatal, so ":is(::before, a)" loses its first piece, while ":not(::before)" is invalid
      // as a whole.
      Fail("a pseudo-element inside a selector argument");
      return false;
    }
    if (has_pseudo_element) {
      Fail("two pseudo-elements");
      return false;
    }
    // This is the flag of the whole complex selector, passed down by reference. It makes
    // ParseComplex refuse further compounds and SelectorMatcher::Matches return false at once.
    has_pseudo_element = true;
    SimpleSelector simple;
    simple.kind = SimpleSelector::Kind::kPseudoElement;
    simple.value = name;
    compound.simple_selectors.push_back(std::move(simple));
    return true;
  }

  bool ParseFunctionalPseudoClass(const ComponentValue& function, const std::string& name,
                                  ListKind kind, SimpleSelector& simple) {
    if (function.too_deep) {
      FailFatally("nesting too deep");
      return false;
    }
    const Values& arguments = function.values;
    if (name == "is" || name == "where" || name == "-webkit-any" || name == "matches") {
      if (name == "-webkit-any" || name == "matches") {
        Fail("':" + name + "()' is not a known pseudo-class");
        return false;
      }
      // https://www.w3.org/TR/selectors-4/#matches: a forgiving selector list.
      simple.pseudo_class = name == "is" ? PseudoClass::kIs : PseudoClass::kWhere;
      return ParseArgument(arguments, ListKind::kForgiving, simple);
    }
    if (name == "not") {
      // https://www.w3.org/TR/selectors-4/#negation: a complex selector list.
      simple.pseudo_class = PseudoClass::kNot;
      // Not forgiving: one bad piece in ":not(a, :foo)" invalidates the selector around it.
      return ParseArgument(arguments, ListKind::kComplex, simple);
    }
    if (name == "has") {
      // https://www.w3.org/TR/selectors-4/#relational: a relative selector list, and no :has()
      // inside another.
      if (inside_has_) {
        // An ordinary failure, so a forgiving list in between can absorb it: ":has(:is(:has(a),
        // b))" keeps b.
        Fail("':has()' inside ':has()'");
        return false;
      }
      simple.pseudo_class = PseudoClass::kHas;
      // Set before the argument is parsed, because ParseArgument hands the value on to the inner
      // parser and so to every level below it.
      inside_has_ = true;
      bool parsed = ParseArgument(arguments, ListKind::kRelative, simple);
      // Cleared whether or not the argument parsed, as ":has(a):has(b)" puts two of them side by
      // side, which is allowed.
      inside_has_ = false;
      return parsed;
    }
    if (name == "nth-child" || name == "nth-last-child" || name == "nth-of-type" ||
        name == "nth-last-of-type") {
      return ParseNth(arguments, name, kind, simple);
    }
    if (name == "lang") return ParseLang(arguments, simple);
    if (name == "dir") {
      // https://www.w3.org/TR/selectors-4/#the-dir-pseudo: one identifier.
      size_t i = 0;
      std::optional<std::string> ident = SingleIdent(arguments, i);
      if (!ident) {
        Fail("':dir()' takes one identifier");
        return false;
      }
      simple.pseudo_class = PseudoClass::kDir;
      // Lowercased here, so ":dir(RTL)" and ":dir(rtl)" give the matcher the same value.
      simple.value = infra::AsciiLowercase(*ident);
      return true;
    }
    if (name == "host" || name == "host-context") {
      // No shadow trees here: valid, and never matches. The argument is a compound selector.
      simple.pseudo_class = PseudoClass::kHost;
      // The argument is parsed just to check its shape and is then discarded, since the selector
      // never matches. ":host(.a)" passes, ":host(.a .b)" has two parts, and ":host(.a, .b)" has
      // two selectors.
      SelectorParser inner;
      std::optional<SelectorList> list = inner.ParseList(arguments, ListKind::kComplex);
      if (!list || list->selectors.size() != 1 || list->selectors[0].parts.size() != 1) {
        Fail("':" + name + "()' takes a compound selector");
        return false;
      }
      return true;
    }
    if (name == "state") {
      // Custom states are set by script: none here.
      size_t i = 0;
      if (!SingleIdent(arguments, i)) {
        Fail("':state()' takes one identifier");
        return false;
      }
      simple.pseudo_class = PseudoClass::kNeverMatches;
      return true;
    }
    Fail("':" + name + "()' is not a known pseudo-class");
    return false;
  }

  // Parses a nested selector list and hangs it on the simple selector. The inner parser has its
  // own failure_, so pieces it forgives leave no trace here.
  bool ParseArgument(const Values& arguments, ListKind kind, SimpleSelector& simple) {
    SelectorParser inner;
    // What the outer selector knows must reach the inner one: without these copies a :has() could
    // hide inside ":is()", a nested & would lose its parent, and unsupported names would be
    // handled differently by depth.
    inner.inside_has_ = inside_has_;
    inner.nesting_parent_ = nesting_parent_;
    inner.unsupported_never_match_ = unsupported_never_match_;
    std::optional<SelectorList> list = inner.ParseList(arguments, kind);
    if (!list) {
      // Copies the fatal flag along with the message, so that a forgiving list further out knows
      // it may not drop the piece.
      failure_ = inner.failure();
      return false;
    }
    // A selector holds a list, which holds selectors in turn, so the list is kept behind a
    // pointer. As it is shared and const, copies of the simple selector refer to the same list.
    simple.argument = std::make_shared<const SelectorList>(std::move(*list));
    return true;
  }

  // Accepts one identifier with white space around it and nothing else: " ltr " gives ltr, while
  // an empty argument, "ltr rtl" or "en, fr" gives nullopt.
  static std::optional<std::string> SingleIdent(const Values& values, size_t& i) {
    while (i < values.size() && IsWhitespace(values, i)) ++i;
    if (i >= values.size() || !values[i].IsToken(TokenType::kIdent)) return std::nullopt;
    std::string ident = values[i].token.value;
    ++i;
    while (i < values.size() && IsWhitespace(values, i)) ++i;
    if (i != values.size()) return std::nullopt;
    return ident;
  }

  // https://www.w3.org/TR/selectors-4/#child-index: An+B, and "of S" for the child forms.
  bool ParseNth(const Values& arguments, const std::string& name, ListKind kind,
                SimpleSelector& simple) {
    (void)kind;
    // Tells ParseAnPlusB whether an "of" may follow, which the two child forms allow and the two
    // type forms do not.
    bool child_form = name == "nth-child" || name == "nth-last-child";
    simple.pseudo_class = name == "nth-child"        ? PseudoClass::kNthChild
                          : name == "nth-last-child" ? PseudoClass::kNthLastChild
                          : name == "nth-of-type"    ? PseudoClass::kNthOfType
                                                     : PseudoClass::kNthLastOfType;
    size_t i = 0;
    std::optional<AnPlusB> an_plus_b = ParseAnPlusB(arguments, &i, child_form);
    if (!an_plus_b) {
      Fail("':" + name + "()' takes An+B");
      return false;
    }
    // The matcher looks for an n of 0 or more with a*n + b equal to the 1-based index. "-n+3" has
    // a = -1 and b = 3, so indexes 1 to 3 match, while 4 would need n = -1.
    simple.a = an_plus_b->a;
    simple.b = an_plus_b->b;
    while (i < arguments.size() && IsWhitespace(arguments, i)) ++i;
    // Without "of S" the argument stays null, and CountsForNth then counts every sibling for the
    // child forms.
    if (i == arguments.size()) return true;
    // "of" <complex-real-selector-list>
    ++i;
    // Relies on ParseAnPlusB having left i at the "of", which is stepped over without being looked
    // at. The remainder is copied because ParseList takes a whole vector, and its leading white
    // space is trimmed by ParseComplex.
    Values rest(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    return ParseArgument(rest, ListKind::kComplex, simple);
  }

  // https://www.w3.org/TR/selectors-4/#the-lang-pseudo. AD-HOC: one identifier, as Chromium
  // takes it (not yet Level 4's lists of strings and wildcards).
  bool ParseLang(const Values& arguments, SimpleSelector& simple) {
    simple.pseudo_class = PseudoClass::kLang;
    size_t i = 0;
    std::optional<std::string> ident = SingleIdent(arguments, i);
    if (!ident) {
      Fail("':lang()' takes one language tag");
      return false;
    }
    // Stored as written, without lowercasing.
    simple.languages.push_back(*ident);
    return true;
  }

  Failure failure_;
  // True while the argument of a :has() is being read, in this parser or one that created it.
  bool inside_has_ = false;
  std::shared_ptr<const SelectorList> nesting_parent_;  // what & stands for, in nested rules
  bool unsupported_never_match_ = false;
};

}  // namespace

// A parent makes this the selector of a nested rule, so relative forms are accepted and & refers
// to that parent. With a null parent the values are read like a top-level list. On failure the
// result is nullopt and error, if given, receives the message; on success error is left alone.
std::optional<SelectorList> ParseSelectorValues(const std::vector<ComponentValue>& values,
                                                std::shared_ptr<const SelectorList> parent,
                                                std::string* error, UnsupportedPseudoClasses mode) {
  SelectorParser parser;
  // Copied rather than moved, because parent is tested again below to choose the list kind.
  parser.set_nesting_parent(parent);
  parser.set_unsupported_never_match(mode == UnsupportedPseudoClasses::kNeverMatch);
  std::optional<SelectorList> list =
      parser.ParseList(values, parent ? ListKind::kNested : ListKind::kTopLevel);
  if (!list && error) *error = parser.failure().message;
  return list;
}

// The entry for selector text, with no parent rule. The parser keeps its defaults, so & stands for
// the scoping root and an unsupported pseudo-class such as ":valid" is an error rather than
// something that never matches.
std::optional<SelectorList> ParseSelectorList(std::string_view text, std::string* error) {
  // https://www.w3.org/TR/selectors-4/#parse-a-selector
  // 1. Parse a list of component values from the source.
  std::vector<ComponentValue> values = ParseListOfComponentValues(text);
  // 2. Match the result against <selector-list>; a failure is an invalid selector.
  SelectorParser parser;
  std::optional<SelectorList> list = parser.ParseList(values, ListKind::kTopLevel);
  if (!list && error) *error = parser.failure().message;
  return list;
}

}  // namespace web::css
