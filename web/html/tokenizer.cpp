// The tokenizer's states, in the order of
// https://html.spec.whatwg.org/multipage/parsing.html#tokenization. Each case is one state; its
// comments are the standard's rules for the next input character. OPTIMIZATION: runs of characters
// that no state looks at (text, attribute values, comments) are copied in one piece instead of one
// character at a time.
#include "web/html/tokenizer.h"

#include <utility>

#include "web/html/named_character_references.h"

namespace web::html {
namespace {

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiAlpha(char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlphanumeric(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char ToAsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c + 0x20) : c; }
// Tab, line feed, form feed and space (carriage returns are gone after preprocessing).
bool IsWhitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == ' '; }

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// https://html.spec.whatwg.org/multipage/parsing.html#numeric-character-reference-end-state
// (the table of replacements for 0x80 to 0x9F).
constexpr uint32_t kWindows1252[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

bool IsNoncharacter(uint32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// The end of a run of bytes none of `stops` is in (a 256-entry table per set of stops).
struct StopSet {
  bool stop[256] = {};
  constexpr StopSet(std::string_view stops) {
    for (char c : stops) stop[static_cast<unsigned char>(c)] = true;
  }
};
constexpr StopSet kDataStops(std::string_view("<&\0", 3));
constexpr StopSet kRcdataStops(std::string_view("<&\0", 3));
constexpr StopSet kRawtextStops(std::string_view("<\0", 2));
constexpr StopSet kDoubleQuotedStops(std::string_view("\"&\0", 3));
constexpr StopSet kSingleQuotedStops(std::string_view("'&\0", 3));
constexpr StopSet kCommentStops(std::string_view("<-\0", 3));

size_t RunEnd(std::string_view input, size_t from, const StopSet& stops) {
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());
  size_t end = input.size();
  while (from < end && !stops.stop[data[from]]) ++from;
  return from;
}

}  // namespace

Tokenizer::Tokenizer(std::string_view input, TokenSink& sink, ParseErrors* errors)
    : input_(input), sink_(sink), errors_(errors) {
  text_token_.type = TokenType::kCharacters;
}

void Tokenizer::FlushCharacters() {
  if (text_.empty()) return;
  text_token_.characters = text_;
  sink_.ProcessToken(text_token_);
  text_.clear();
}

void Tokenizer::Emit(Token& token) {
  FlushCharacters();
  sink_.ProcessToken(token);
}

void Tokenizer::EmitCurrentTag() {
  DropAttributeIfUnwanted();
  attribute_names_.clear();
  token_.tag = LookUpTagName(token_.name);
  if (token_.type == TokenType::kStartTag) {
    last_start_tag_ = token_.name;
  } else {
    if (!token_.attributes.empty()) Error("end-tag-with-attributes");
    if (token_.self_closing) Error("end-tag-with-trailing-solidus");
  }
  Emit(token_);
}

void Tokenizer::EmitCurrentComment() { Emit(token_); }
void Tokenizer::EmitCurrentDoctype() { Emit(token_); }

void Tokenizer::EmitEndOfFile() {
  token_ = Token();
  token_.type = TokenType::kEndOfFile;
  Emit(token_);
  emitted_end_of_file_ = true;
}

void Tokenizer::StartTag(TokenType type) {
  token_.type = type;
  token_.name.clear();
  token_.attributes.clear();
  token_.self_closing = false;
  attribute_unwanted_ = false;
}

void Tokenizer::StartAttribute() {
  DropAttributeIfUnwanted();
  token_.attributes.emplace_back();
}

// https://html.spec.whatwg.org/multipage/parsing.html#attribute-name-state: "When the user agent
// leaves the attribute name state (and before emitting the tag token, if appropriate), the
// complete attribute's name must be compared to the other attributes on the same token; if there
// is already an attribute on the token with the exact same name, then this is a
// duplicate-attribute parse error and the new attribute must be removed from the token."
void Tokenizer::FinishAttributeName() {
  std::vector<dom::Attribute>& attributes = token_.attributes;
  // AD-HOC: the bound on attributes per element: past it, every further attribute goes.
  if (attributes.size() > kMaxAttributesPerElement) {
    attribute_unwanted_ = true;
    return;
  }
  const std::string& name = attributes.back().name;
  size_t others = attributes.size() - 1;
  // OPTIMIZATION: a set of the names once a tag has many, so that a tag with thousands of
  // attributes costs time in proportion to their number.
  constexpr size_t kLinearSearchLimit = 24;
  if (others < kLinearSearchLimit) {
    for (size_t i = 0; i < others; ++i) {
      if (attributes[i].name == name) {
        Error("duplicate-attribute");
        attribute_unwanted_ = true;
        return;
      }
    }
    if (others + 1 == kLinearSearchLimit) {
      for (const dom::Attribute& attribute : attributes) attribute_names_.insert(attribute.name);
    }
  } else if (!attribute_names_.insert(name).second) {
    Error("duplicate-attribute");
    attribute_unwanted_ = true;
  }
}

void Tokenizer::DropAttributeIfUnwanted() {
  if (!attribute_unwanted_) return;
  token_.attributes.pop_back();
  attribute_unwanted_ = false;
}

// https://html.spec.whatwg.org/multipage/parsing.html#appropriate-end-tag-token
bool Tokenizer::IsAppropriateEndTag() const {
  return !last_start_tag_.empty() && token_.name == last_start_tag_;
}

// https://html.spec.whatwg.org/multipage/parsing.html#charref-in-attribute
bool Tokenizer::ConsumedAsPartOfAttribute() const {
  return return_state_ == State::kAttributeValueDoubleQuoted ||
         return_state_ == State::kAttributeValueSingleQuoted ||
         return_state_ == State::kAttributeValueUnquoted;
}

// https://html.spec.whatwg.org/multipage/parsing.html#flush-code-points-consumed-as-a-character-reference
void Tokenizer::FlushCharacterReference() {
  if (ConsumedAsPartOfAttribute()) {
    token_.attributes.back().value.append(temporary_buffer_);
  } else {
    EmitCharacters(temporary_buffer_);
  }
}

void Tokenizer::AppendCodePoint(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool Tokenizer::NextCharactersAre(std::string_view word, bool case_insensitive) const {
  if (input_.size() - position_ < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = input_[position_ + i];
    if (case_insensitive) c = ToAsciiLower(c);
    if (c != word[i]) return false;
  }
  return true;
}

void Tokenizer::Run() {
  while (!emitted_end_of_file_) {
    switch (state_) {
      // https://html.spec.whatwg.org/multipage/parsing.html#data-state
      case State::kData: {
        size_t end = RunEnd(input_, position_, kDataStops);
        EmitCharacters(input_.substr(position_, end - position_));
        position_ = end;
        // EOF: Emit an end-of-file token.
        if (AtEnd()) {
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '&') {
          // U+0026 AMPERSAND (&): Set the return state to the data state. Switch to the
          // character reference state.
          return_state_ = State::kData;
          state_ = State::kCharacterReference;
        } else if (c == '<') {
          // U+003C LESS-THAN SIGN (<): Switch to the tag open state.
          state_ = State::kTagOpen;
        } else {
          // U+0000 NULL: This is an unexpected-null-character parse error. Emit the current
          // input character as a character token.
          Error("unexpected-null-character");
          EmitCharacter('\0');
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#rcdata-state
      case State::kRcdata: {
        size_t end = RunEnd(input_, position_, kRcdataStops);
        EmitCharacters(input_.substr(position_, end - position_));
        position_ = end;
        if (AtEnd()) {
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '&') {
          // U+0026 AMPERSAND (&): Set the return state to the RCDATA state. Switch to the
          // character reference state.
          return_state_ = State::kRcdata;
          state_ = State::kCharacterReference;
        } else if (c == '<') {
          // U+003C LESS-THAN SIGN (<): Switch to the RCDATA less-than sign state.
          state_ = State::kRcdataLessThanSign;
        } else {
          // U+0000 NULL: This is an unexpected-null-character parse error. Emit a U+FFFD
          // REPLACEMENT CHARACTER character token.
          Error("unexpected-null-character");
          EmitCharacters(kReplacementCharacter);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#rawtext-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-state
      case State::kRawtext:
      case State::kScriptData: {
        size_t end = RunEnd(input_, position_, kRawtextStops);
        EmitCharacters(input_.substr(position_, end - position_));
        position_ = end;
        if (AtEnd()) {
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '<') {
          // U+003C LESS-THAN SIGN (<): Switch to the RAWTEXT (script data) less-than sign state.
          state_ = state_ == State::kRawtext ? State::kRawtextLessThanSign
                                             : State::kScriptDataLessThanSign;
        } else {
          // U+0000 NULL: unexpected-null-character; emit U+FFFD.
          Error("unexpected-null-character");
          EmitCharacters(kReplacementCharacter);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#plaintext-state
      case State::kPlaintext: {
        size_t end = RunEnd(input_, position_, kRawtextStops);
        // (Only U+0000 stops the run here; a "<" is text.)
        while (end < input_.size() && input_[end] == '<') {
          end = RunEnd(input_, end + 1, kRawtextStops);
        }
        EmitCharacters(input_.substr(position_, end - position_));
        position_ = end;
        if (AtEnd()) {
          EmitEndOfFile();
          break;
        }
        Consume();
        // U+0000 NULL: unexpected-null-character; emit U+FFFD.
        Error("unexpected-null-character");
        EmitCharacters(kReplacementCharacter);
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#tag-open-state
      case State::kTagOpen: {
        if (AtEnd()) {
          // EOF: This is an eof-before-tag-name parse error. Emit a U+003C LESS-THAN SIGN
          // character token and an end-of-file token.
          Error("eof-before-tag-name");
          EmitCharacter('<');
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '!') {
          // U+0021 EXCLAMATION MARK (!): Switch to the markup declaration open state.
          state_ = State::kMarkupDeclarationOpen;
        } else if (c == '/') {
          // U+002F SOLIDUS (/): Switch to the end tag open state.
          state_ = State::kEndTagOpen;
        } else if (IsAsciiAlpha(c)) {
          // ASCII alpha: Create a new start tag token, set its tag name to the empty string.
          // Reconsume in the tag name state.
          StartTag(TokenType::kStartTag);
          Reconsume();
          state_ = State::kTagName;
        } else if (c == '?') {
          // U+003F QUESTION MARK (?): This is an unexpected-question-mark-instead-of-tag-name
          // parse error. Create a comment token whose data is the empty string. Reconsume in
          // the bogus comment state.
          Error("unexpected-question-mark-instead-of-tag-name");
          token_.type = TokenType::kComment;
          token_.data.clear();
          Reconsume();
          state_ = State::kBogusComment;
        } else {
          // Anything else: This is an invalid-first-character-of-tag-name parse error. Emit a
          // U+003C LESS-THAN SIGN character token. Reconsume in the data state.
          Error("invalid-first-character-of-tag-name");
          EmitCharacter('<');
          Reconsume();
          state_ = State::kData;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#end-tag-open-state
      case State::kEndTagOpen: {
        if (AtEnd()) {
          // EOF: eof-before-tag-name. Emit "</" and an end-of-file token.
          Error("eof-before-tag-name");
          EmitCharacters("</");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (IsAsciiAlpha(c)) {
          // ASCII alpha: Create a new end tag token. Reconsume in the tag name state.
          StartTag(TokenType::kEndTag);
          Reconsume();
          state_ = State::kTagName;
        } else if (c == '>') {
          // U+003E (>): missing-end-tag-name. Switch to the data state.
          Error("missing-end-tag-name");
          state_ = State::kData;
        } else {
          // Anything else: invalid-first-character-of-tag-name. Create a comment token whose
          // data is the empty string. Reconsume in the bogus comment state.
          Error("invalid-first-character-of-tag-name");
          token_.type = TokenType::kComment;
          token_.data.clear();
          Reconsume();
          state_ = State::kBogusComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#tag-name-state
      case State::kTagName: {
        // OPTIMIZATION: the lower-case letters and digits of a name in one run.
        size_t run = position_;
        while (run < input_.size() && (IsAsciiLower(input_[run]) || IsAsciiDigit(input_[run]))) {
          ++run;
        }
        token_.name.append(input_.substr(position_, run - position_));
        position_ = run;
        if (AtEnd()) {
          // EOF: This is an eof-in-tag parse error. Emit an end-of-file token.
          Error("eof-in-tag");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (IsWhitespace(c)) {
          // Whitespace: Switch to the before attribute name state.
          state_ = State::kBeforeAttributeName;
        } else if (c == '/') {
          // U+002F SOLIDUS (/): Switch to the self-closing start tag state.
          state_ = State::kSelfClosingStartTag;
        } else if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current tag token.
          state_ = State::kData;
          EmitCurrentTag();
        } else if (IsAsciiUpper(c)) {
          // ASCII upper alpha: Append the lowercase version to the tag name.
          token_.name.push_back(ToAsciiLower(c));
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD to the tag name.
          Error("unexpected-null-character");
          token_.name.append(kReplacementCharacter);
        } else {
          // Anything else: Append the current input character to the tag name.
          token_.name.push_back(c);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#rcdata-less-than-sign-state
      // https://html.spec.whatwg.org/multipage/parsing.html#rawtext-less-than-sign-state
      case State::kRcdataLessThanSign:
      case State::kRawtextLessThanSign: {
        State text_state = state_ == State::kRcdataLessThanSign ? State::kRcdata : State::kRawtext;
        if (!AtEnd() && input_[position_] == '/') {
          // U+002F SOLIDUS (/): Set the temporary buffer to the empty string. Switch to the
          // RCDATA (RAWTEXT) end tag open state.
          ++position_;
          temporary_buffer_.clear();
          state_ =
              text_state == State::kRcdata ? State::kRcdataEndTagOpen : State::kRawtextEndTagOpen;
        } else {
          // Anything else: Emit a "<" character token. Reconsume in the RCDATA (RAWTEXT) state.
          EmitCharacter('<');
          state_ = text_state;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#rcdata-end-tag-open-state
      // https://html.spec.whatwg.org/multipage/parsing.html#rawtext-end-tag-open-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-end-tag-open-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-end-tag-open-state
      case State::kRcdataEndTagOpen:
      case State::kRawtextEndTagOpen:
      case State::kScriptDataEndTagOpen:
      case State::kScriptDataEscapedEndTagOpen: {
        State name_state, text_state;
        switch (state_) {
          case State::kRcdataEndTagOpen:
            name_state = State::kRcdataEndTagName;
            text_state = State::kRcdata;
            break;
          case State::kRawtextEndTagOpen:
            name_state = State::kRawtextEndTagName;
            text_state = State::kRawtext;
            break;
          case State::kScriptDataEndTagOpen:
            name_state = State::kScriptDataEndTagName;
            text_state = State::kScriptData;
            break;
          default:
            name_state = State::kScriptDataEscapedEndTagName;
            text_state = State::kScriptDataEscaped;
            break;
        }
        if (!AtEnd() && IsAsciiAlpha(input_[position_])) {
          // ASCII alpha: Create a new end tag token. Reconsume in the ... end tag name state.
          StartTag(TokenType::kEndTag);
          state_ = name_state;
        } else {
          // Anything else: Emit "</". Reconsume in the text state.
          EmitCharacters("</");
          state_ = text_state;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#rcdata-end-tag-name-state
      // https://html.spec.whatwg.org/multipage/parsing.html#rawtext-end-tag-name-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-end-tag-name-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-end-tag-name-state
      case State::kRcdataEndTagName:
      case State::kRawtextEndTagName:
      case State::kScriptDataEndTagName:
      case State::kScriptDataEscapedEndTagName: {
        State text_state = state_ == State::kRcdataEndTagName       ? State::kRcdata
                           : state_ == State::kRawtextEndTagName    ? State::kRawtext
                           : state_ == State::kScriptDataEndTagName ? State::kScriptData
                                                                    : State::kScriptDataEscaped;
        char c = AtEnd() ? '\0' : input_[position_];
        bool at_end = AtEnd();
        if (!at_end && IsWhitespace(c) && IsAppropriateEndTag()) {
          // Whitespace: If the current end tag token is an appropriate end tag token, then
          // switch to the before attribute name state.
          ++position_;
          state_ = State::kBeforeAttributeName;
        } else if (!at_end && c == '/' && IsAppropriateEndTag()) {
          // U+002F SOLIDUS (/): ... switch to the self-closing start tag state.
          ++position_;
          state_ = State::kSelfClosingStartTag;
        } else if (!at_end && c == '>' && IsAppropriateEndTag()) {
          // U+003E (>): ... switch to the data state and emit the current tag token.
          ++position_;
          state_ = State::kData;
          EmitCurrentTag();
        } else if (!at_end && IsAsciiAlpha(c)) {
          // ASCII alpha: Append the lowercase version to the tag name and the character to the
          // temporary buffer.
          ++position_;
          token_.name.push_back(ToAsciiLower(c));
          temporary_buffer_.push_back(c);
        } else {
          // Anything else: Emit "</" and the temporary buffer as character tokens. Reconsume in
          // the text state.
          EmitCharacters("</");
          EmitCharacters(temporary_buffer_);
          state_ = text_state;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-less-than-sign-state
      case State::kScriptDataLessThanSign: {
        char c = AtEnd() ? '\0' : input_[position_];
        if (!AtEnd() && c == '/') {
          // U+002F SOLIDUS (/): Set the temporary buffer to the empty string. Switch to the
          // script data end tag open state.
          ++position_;
          temporary_buffer_.clear();
          state_ = State::kScriptDataEndTagOpen;
        } else if (!AtEnd() && c == '!') {
          // U+0021 (!): Switch to the script data escape start state. Emit "<!".
          ++position_;
          state_ = State::kScriptDataEscapeStart;
          EmitCharacters("<!");
        } else {
          // Anything else: Emit "<". Reconsume in the script data state.
          EmitCharacter('<');
          state_ = State::kScriptData;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escape-start-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escape-start-dash-state
      case State::kScriptDataEscapeStart:
      case State::kScriptDataEscapeStartDash: {
        if (!AtEnd() && input_[position_] == '-') {
          // U+002D (-): Switch to the script data escape start dash (escaped dash dash) state.
          // Emit "-".
          ++position_;
          state_ = state_ == State::kScriptDataEscapeStart ? State::kScriptDataEscapeStartDash
                                                           : State::kScriptDataEscapedDashDash;
          EmitCharacter('-');
        } else {
          // Anything else: Reconsume in the script data state.
          state_ = State::kScriptData;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-state
      case State::kScriptDataEscaped:
      case State::kScriptDataDoubleEscaped: {
        bool double_escaped = state_ == State::kScriptDataDoubleEscaped;
        if (AtEnd()) {
          // EOF: This is an eof-in-script-html-comment-like-text parse error. Emit an
          // end-of-file token.
          Error("eof-in-script-html-comment-like-text");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '-') {
          // U+002D (-): Switch to the (double) escaped dash state. Emit "-".
          state_ =
              double_escaped ? State::kScriptDataDoubleEscapedDash : State::kScriptDataEscapedDash;
          EmitCharacter('-');
        } else if (c == '<') {
          // U+003C (<): Switch to the (double) escaped less-than sign state (double escaped:
          // emit "<").
          if (double_escaped) {
            state_ = State::kScriptDataDoubleEscapedLessThanSign;
            EmitCharacter('<');
          } else {
            state_ = State::kScriptDataEscapedLessThanSign;
          }
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Emit U+FFFD.
          Error("unexpected-null-character");
          EmitCharacters(kReplacementCharacter);
        } else {
          // Anything else: Emit the current input character.
          EmitCharacter(c);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-dash-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-dash-state
      case State::kScriptDataEscapedDash:
      case State::kScriptDataDoubleEscapedDash: {
        bool double_escaped = state_ == State::kScriptDataDoubleEscapedDash;
        if (AtEnd()) {
          Error("eof-in-script-html-comment-like-text");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        State text_state =
            double_escaped ? State::kScriptDataDoubleEscaped : State::kScriptDataEscaped;
        if (c == '-') {
          // U+002D (-): Switch to the (double) escaped dash dash state. Emit "-".
          state_ = double_escaped ? State::kScriptDataDoubleEscapedDashDash
                                  : State::kScriptDataEscapedDashDash;
          EmitCharacter('-');
        } else if (c == '<') {
          // U+003C (<): Switch to the (double) escaped less-than sign state.
          if (double_escaped) {
            state_ = State::kScriptDataDoubleEscapedLessThanSign;
            EmitCharacter('<');
          } else {
            state_ = State::kScriptDataEscapedLessThanSign;
          }
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Switch to the (double) escaped state. Emit
          // U+FFFD.
          Error("unexpected-null-character");
          state_ = text_state;
          EmitCharacters(kReplacementCharacter);
        } else {
          // Anything else: Switch to the (double) escaped state. Emit the current character.
          state_ = text_state;
          EmitCharacter(c);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-dash-dash-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-dash-dash-state
      case State::kScriptDataEscapedDashDash:
      case State::kScriptDataDoubleEscapedDashDash: {
        bool double_escaped = state_ == State::kScriptDataDoubleEscapedDashDash;
        if (AtEnd()) {
          Error("eof-in-script-html-comment-like-text");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        State text_state =
            double_escaped ? State::kScriptDataDoubleEscaped : State::kScriptDataEscaped;
        if (c == '-') {
          // U+002D (-): Emit "-".
          EmitCharacter('-');
        } else if (c == '<') {
          // U+003C (<): Switch to the (double) escaped less-than sign state.
          if (double_escaped) {
            state_ = State::kScriptDataDoubleEscapedLessThanSign;
            EmitCharacter('<');
          } else {
            state_ = State::kScriptDataEscapedLessThanSign;
          }
        } else if (c == '>') {
          // U+003E (>): Switch to the script data state. Emit ">".
          state_ = State::kScriptData;
          EmitCharacter('>');
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Switch to the (double) escaped state. Emit
          // U+FFFD.
          Error("unexpected-null-character");
          state_ = text_state;
          EmitCharacters(kReplacementCharacter);
        } else {
          // Anything else: Switch to the (double) escaped state. Emit the current character.
          state_ = text_state;
          EmitCharacter(c);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-less-than-sign-state
      case State::kScriptDataEscapedLessThanSign: {
        char c = AtEnd() ? '\0' : input_[position_];
        if (!AtEnd() && c == '/') {
          // U+002F SOLIDUS (/): Set the temporary buffer to the empty string. Switch to the
          // script data escaped end tag open state.
          ++position_;
          temporary_buffer_.clear();
          state_ = State::kScriptDataEscapedEndTagOpen;
        } else if (!AtEnd() && IsAsciiAlpha(c)) {
          // ASCII alpha: Set the temporary buffer to the empty string. Emit "<". Reconsume in
          // the script data double escape start state.
          temporary_buffer_.clear();
          EmitCharacter('<');
          state_ = State::kScriptDataDoubleEscapeStart;
        } else {
          // Anything else: Emit "<". Reconsume in the script data escaped state.
          EmitCharacter('<');
          state_ = State::kScriptDataEscaped;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escape-start-state
      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escape-end-state
      case State::kScriptDataDoubleEscapeStart:
      case State::kScriptDataDoubleEscapeEnd: {
        bool start = state_ == State::kScriptDataDoubleEscapeStart;
        State if_script = start ? State::kScriptDataDoubleEscaped : State::kScriptDataEscaped;
        State otherwise = start ? State::kScriptDataEscaped : State::kScriptDataDoubleEscaped;
        char c = AtEnd() ? '\0' : input_[position_];
        if (!AtEnd() && (IsWhitespace(c) || c == '/' || c == '>')) {
          // Whitespace, "/", ">": If the temporary buffer is the string "script", then switch
          // to the first state, otherwise to the other. Emit the current input character.
          ++position_;
          state_ = temporary_buffer_ == "script" ? if_script : otherwise;
          EmitCharacter(c);
        } else if (!AtEnd() && IsAsciiAlpha(c)) {
          // ASCII alpha: Append the lowercase version to the temporary buffer. Emit the
          // current input character.
          ++position_;
          temporary_buffer_.push_back(ToAsciiLower(c));
          EmitCharacter(c);
        } else {
          // Anything else: Reconsume in the other state.
          state_ = otherwise;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-less-than-sign-state
      case State::kScriptDataDoubleEscapedLessThanSign: {
        if (!AtEnd() && input_[position_] == '/') {
          // U+002F SOLIDUS (/): Set the temporary buffer to the empty string. Switch to the
          // script data double escape end state. Emit "/".
          ++position_;
          temporary_buffer_.clear();
          state_ = State::kScriptDataDoubleEscapeEnd;
          EmitCharacter('/');
        } else {
          // Anything else: Reconsume in the script data double escaped state.
          state_ = State::kScriptDataDoubleEscaped;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#before-attribute-name-state
      case State::kBeforeAttributeName: {
        while (!AtEnd() && IsWhitespace(input_[position_])) ++position_;
        char c = AtEnd() ? '\0' : input_[position_];
        if (AtEnd() || c == '/' || c == '>') {
          // "/", ">", EOF: Reconsume in the after attribute name state.
          state_ = State::kAfterAttributeName;
        } else if (c == '=') {
          // U+003D (=): unexpected-equals-sign-before-attribute-name. Start a new attribute
          // whose name is the current input character. Switch to the attribute name state.
          ++position_;
          Error("unexpected-equals-sign-before-attribute-name");
          StartAttribute();
          token_.attributes.back().name.push_back('=');
          state_ = State::kAttributeName;
        } else {
          // Anything else: Start a new attribute. Reconsume in the attribute name state.
          StartAttribute();
          state_ = State::kAttributeName;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#attribute-name-state
      case State::kAttributeName: {
        std::string& name = token_.attributes.back().name;
        size_t run = position_;
        while (run < input_.size() && (IsAsciiLower(input_[run]) || input_[run] == '-')) ++run;
        name.append(input_.substr(position_, run - position_));
        position_ = run;
        char c = AtEnd() ? '\0' : input_[position_];
        if (AtEnd() || IsWhitespace(c) || c == '/' || c == '>') {
          // Whitespace, "/", ">", EOF: Reconsume in the after attribute name state.
          FinishAttributeName();
          state_ = State::kAfterAttributeName;
          break;
        }
        ++position_;
        if (c == '=') {
          // U+003D (=): Switch to the before attribute value state.
          FinishAttributeName();
          state_ = State::kBeforeAttributeValue;
        } else if (IsAsciiUpper(c)) {
          // ASCII upper alpha: Append the lowercase version to the attribute's name.
          name.push_back(ToAsciiLower(c));
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD to the name.
          Error("unexpected-null-character");
          name.append(kReplacementCharacter);
        } else {
          // U+0022 ("), U+0027 ('), U+003C (<): unexpected-character-in-attribute-name; treat
          // it as per the "anything else" entry: append the current input character.
          if (c == '"' || c == '\'' || c == '<') Error("unexpected-character-in-attribute-name");
          name.push_back(c);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#after-attribute-name-state
      case State::kAfterAttributeName: {
        while (!AtEnd() && IsWhitespace(input_[position_])) ++position_;
        if (AtEnd()) {
          // EOF: eof-in-tag. Emit an end-of-file token.
          Error("eof-in-tag");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '/') {
          // U+002F SOLIDUS (/): Switch to the self-closing start tag state.
          state_ = State::kSelfClosingStartTag;
        } else if (c == '=') {
          // U+003D (=): Switch to the before attribute value state.
          state_ = State::kBeforeAttributeValue;
        } else if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current tag token.
          state_ = State::kData;
          EmitCurrentTag();
        } else {
          // Anything else: Start a new attribute. Reconsume in the attribute name state.
          StartAttribute();
          Reconsume();
          state_ = State::kAttributeName;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#before-attribute-value-state
      case State::kBeforeAttributeValue: {
        while (!AtEnd() && IsWhitespace(input_[position_])) ++position_;
        char c = AtEnd() ? '\0' : input_[position_];
        if (!AtEnd() && c == '"') {
          // U+0022 ("): Switch to the attribute value (double-quoted) state.
          ++position_;
          state_ = State::kAttributeValueDoubleQuoted;
        } else if (!AtEnd() && c == '\'') {
          // U+0027 ('): Switch to the attribute value (single-quoted) state.
          ++position_;
          state_ = State::kAttributeValueSingleQuoted;
        } else if (!AtEnd() && c == '>') {
          // U+003E (>): missing-attribute-value. Switch to the data state. Emit the tag.
          ++position_;
          Error("missing-attribute-value");
          state_ = State::kData;
          EmitCurrentTag();
        } else {
          // Anything else: Reconsume in the attribute value (unquoted) state.
          state_ = State::kAttributeValueUnquoted;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#attribute-value-(double-quoted)-state
      // https://html.spec.whatwg.org/multipage/parsing.html#attribute-value-(single-quoted)-state
      case State::kAttributeValueDoubleQuoted:
      case State::kAttributeValueSingleQuoted: {
        bool double_quoted = state_ == State::kAttributeValueDoubleQuoted;
        std::string& value = token_.attributes.back().value;
        size_t end =
            RunEnd(input_, position_, double_quoted ? kDoubleQuotedStops : kSingleQuotedStops);
        value.append(input_.substr(position_, end - position_));
        position_ = end;
        if (AtEnd()) {
          // EOF: eof-in-tag. Emit an end-of-file token.
          Error("eof-in-tag");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '&') {
          // U+0026 AMPERSAND (&): Set the return state to this state. Switch to the character
          // reference state.
          return_state_ = state_;
          state_ = State::kCharacterReference;
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD to the value.
          Error("unexpected-null-character");
          value.append(kReplacementCharacter);
        } else {
          // The closing quote: Switch to the after attribute value (quoted) state.
          state_ = State::kAfterAttributeValueQuoted;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#attribute-value-(unquoted)-state
      case State::kAttributeValueUnquoted: {
        size_t run = position_;
        while (run < input_.size() &&
               (IsAsciiAlphanumeric(input_[run]) || input_[run] == '-' || input_[run] == '.' ||
                input_[run] == '/' || input_[run] == '_' || input_[run] == ':')) {
          ++run;
        }
        token_.attributes.back().value.append(input_.substr(position_, run - position_));
        position_ = run;
        if (AtEnd()) {
          // EOF: eof-in-tag. Emit an end-of-file token.
          Error("eof-in-tag");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (IsWhitespace(c)) {
          // Whitespace: Switch to the before attribute name state.
          state_ = State::kBeforeAttributeName;
        } else if (c == '&') {
          // U+0026 AMPERSAND (&): Set the return state to the attribute value (unquoted)
          // state. Switch to the character reference state.
          return_state_ = State::kAttributeValueUnquoted;
          state_ = State::kCharacterReference;
        } else if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current tag token.
          state_ = State::kData;
          EmitCurrentTag();
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD.
          Error("unexpected-null-character");
          token_.attributes.back().value.append(kReplacementCharacter);
        } else {
          // ", ', <, =, `: unexpected-character-in-unquoted-attribute-value; treat it as per
          // the "anything else" entry: append the current input character.
          if (c == '"' || c == '\'' || c == '<' || c == '=' || c == '`') {
            Error("unexpected-character-in-unquoted-attribute-value");
          }
          token_.attributes.back().value.push_back(c);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#after-attribute-value-(quoted)-state
      case State::kAfterAttributeValueQuoted: {
        if (AtEnd()) {
          Error("eof-in-tag");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (IsWhitespace(c)) {
          // Whitespace: Switch to the before attribute name state.
          state_ = State::kBeforeAttributeName;
        } else if (c == '/') {
          // U+002F SOLIDUS (/): Switch to the self-closing start tag state.
          state_ = State::kSelfClosingStartTag;
        } else if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current tag token.
          state_ = State::kData;
          EmitCurrentTag();
        } else {
          // Anything else: missing-whitespace-between-attributes. Reconsume in the before
          // attribute name state.
          Error("missing-whitespace-between-attributes");
          Reconsume();
          state_ = State::kBeforeAttributeName;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#self-closing-start-tag-state
      case State::kSelfClosingStartTag: {
        if (AtEnd()) {
          Error("eof-in-tag");
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '>') {
          // U+003E (>): Set the self-closing flag of the current tag token. Switch to the data
          // state. Emit the current tag token.
          token_.self_closing = true;
          state_ = State::kData;
          EmitCurrentTag();
        } else {
          // Anything else: unexpected-solidus-in-tag. Reconsume in the before attribute name
          // state.
          Error("unexpected-solidus-in-tag");
          Reconsume();
          state_ = State::kBeforeAttributeName;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#bogus-comment-state
      case State::kBogusComment: {
        size_t end = position_;
        while (end < input_.size() && input_[end] != '>' && input_[end] != '\0') ++end;
        token_.data.append(input_.substr(position_, end - position_));
        position_ = end;
        if (AtEnd()) {
          // EOF: Emit the comment. Emit an end-of-file token.
          EmitCurrentComment();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current comment token.
          state_ = State::kData;
          EmitCurrentComment();
        } else {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD to the comment's data.
          Error("unexpected-null-character");
          token_.data.append(kReplacementCharacter);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#markup-declaration-open-state
      case State::kMarkupDeclarationOpen: {
        if (NextCharactersAre("--", false)) {
          // Two "-": Consume them, create a comment token whose data is the empty string, and
          // switch to the comment start state.
          position_ += 2;
          token_.type = TokenType::kComment;
          token_.data.clear();
          state_ = State::kCommentStart;
        } else if (NextCharactersAre("doctype", true)) {
          // ASCII case-insensitive "DOCTYPE": Consume those characters and switch to the
          // DOCTYPE state.
          position_ += 7;
          state_ = State::kDoctype;
        } else if (NextCharactersAre("[CDATA[", false)) {
          // "[CDATA[": Consume those characters. If there is an adjusted current node and it is
          // not an element in the HTML namespace, then switch to the CDATA section state.
          // Otherwise, this is a cdata-in-html-content parse error. Create a comment token
          // whose data is the "[CDATA[" string. Switch to the bogus comment state.
          position_ += 7;
          if (sink_.AdjustedCurrentNodeIsForeign()) {
            state_ = State::kCdataSection;
          } else {
            Error("cdata-in-html-content");
            token_.type = TokenType::kComment;
            token_.data = "[CDATA[";
            state_ = State::kBogusComment;
          }
        } else {
          // Anything else: incorrectly-opened-comment. Create a comment token whose data is
          // the empty string. Switch to the bogus comment state (don't consume anything).
          Error("incorrectly-opened-comment");
          token_.type = TokenType::kComment;
          token_.data.clear();
          state_ = State::kBogusComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-start-state
      case State::kCommentStart: {
        char c = AtEnd() ? '\0' : input_[position_];
        if (!AtEnd() && c == '-') {
          // U+002D (-): Switch to the comment start dash state.
          ++position_;
          state_ = State::kCommentStartDash;
        } else if (!AtEnd() && c == '>') {
          // U+003E (>): abrupt-closing-of-empty-comment. Switch to the data state. Emit the
          // current comment token.
          ++position_;
          Error("abrupt-closing-of-empty-comment");
          state_ = State::kData;
          EmitCurrentComment();
        } else {
          // Anything else: Reconsume in the comment state.
          state_ = State::kComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-start-dash-state
      case State::kCommentStartDash: {
        if (AtEnd()) {
          // EOF: eof-in-comment. Emit the comment and an end-of-file token.
          Error("eof-in-comment");
          EmitCurrentComment();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '-') {
          // U+002D (-): Switch to the comment end state.
          state_ = State::kCommentEnd;
        } else if (c == '>') {
          // U+003E (>): abrupt-closing-of-empty-comment. Switch to the data state. Emit.
          Error("abrupt-closing-of-empty-comment");
          state_ = State::kData;
          EmitCurrentComment();
        } else {
          // Anything else: Append "-" to the comment's data. Reconsume in the comment state.
          token_.data.push_back('-');
          Reconsume();
          state_ = State::kComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-state
      case State::kComment: {
        size_t end = RunEnd(input_, position_, kCommentStops);
        token_.data.append(input_.substr(position_, end - position_));
        position_ = end;
        if (AtEnd()) {
          // EOF: eof-in-comment. Emit the comment and an end-of-file token.
          Error("eof-in-comment");
          EmitCurrentComment();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '<') {
          // U+003C (<): Append it to the comment's data. Switch to the comment less-than sign
          // state.
          token_.data.push_back('<');
          state_ = State::kCommentLessThanSign;
        } else if (c == '-') {
          // U+002D (-): Switch to the comment end dash state.
          state_ = State::kCommentEndDash;
        } else {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD.
          Error("unexpected-null-character");
          token_.data.append(kReplacementCharacter);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-state
      case State::kCommentLessThanSign: {
        char c = AtEnd() ? '\0' : input_[position_];
        if (!AtEnd() && c == '!') {
          // U+0021 (!): Append it to the comment's data. Switch to the comment less-than sign
          // bang state.
          ++position_;
          token_.data.push_back('!');
          state_ = State::kCommentLessThanSignBang;
        } else if (!AtEnd() && c == '<') {
          // U+003C (<): Append it to the comment's data.
          ++position_;
          token_.data.push_back('<');
        } else {
          // Anything else: Reconsume in the comment state.
          state_ = State::kComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-bang-state
      case State::kCommentLessThanSignBang:
        if (!AtEnd() && input_[position_] == '-') {
          // U+002D (-): Switch to the comment less-than sign bang dash state.
          ++position_;
          state_ = State::kCommentLessThanSignBangDash;
        } else {
          // Anything else: Reconsume in the comment state.
          state_ = State::kComment;
        }
        break;

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-bang-dash-state
      case State::kCommentLessThanSignBangDash:
        if (!AtEnd() && input_[position_] == '-') {
          // U+002D (-): Switch to the comment less-than sign bang dash dash state.
          ++position_;
          state_ = State::kCommentLessThanSignBangDashDash;
        } else {
          // Anything else: Reconsume in the comment end dash state.
          state_ = State::kCommentEndDash;
        }
        break;

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-bang-dash-dash-state
      case State::kCommentLessThanSignBangDashDash:
        // U+003E (>), EOF: Reconsume in the comment end state. Anything else: nested-comment
        // parse error; reconsume in the comment end state.
        if (!AtEnd() && input_[position_] != '>') Error("nested-comment");
        state_ = State::kCommentEnd;
        break;

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-end-dash-state
      case State::kCommentEndDash: {
        if (AtEnd()) {
          // EOF: eof-in-comment. Emit the comment and an end-of-file token.
          Error("eof-in-comment");
          EmitCurrentComment();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '-') {
          // U+002D (-): Switch to the comment end state.
          state_ = State::kCommentEnd;
        } else {
          // Anything else: Append "-" to the comment's data. Reconsume in the comment state.
          token_.data.push_back('-');
          Reconsume();
          state_ = State::kComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-end-state
      case State::kCommentEnd: {
        if (AtEnd()) {
          // EOF: eof-in-comment. Emit the comment and an end-of-file token.
          Error("eof-in-comment");
          EmitCurrentComment();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current comment token.
          state_ = State::kData;
          EmitCurrentComment();
        } else if (c == '!') {
          // U+0021 (!): Switch to the comment end bang state.
          state_ = State::kCommentEndBang;
        } else if (c == '-') {
          // U+002D (-): Append "-" to the comment's data.
          token_.data.push_back('-');
        } else {
          // Anything else: Append "--" to the comment's data. Reconsume in the comment state.
          token_.data.append("--");
          Reconsume();
          state_ = State::kComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#comment-end-bang-state
      case State::kCommentEndBang: {
        if (AtEnd()) {
          // EOF: eof-in-comment. Emit the comment and an end-of-file token.
          Error("eof-in-comment");
          EmitCurrentComment();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '-') {
          // U+002D (-): Append "--!" to the comment's data. Switch to the comment end dash
          // state.
          token_.data.append("--!");
          state_ = State::kCommentEndDash;
        } else if (c == '>') {
          // U+003E (>): incorrectly-closed-comment. Switch to the data state. Emit.
          Error("incorrectly-closed-comment");
          state_ = State::kData;
          EmitCurrentComment();
        } else {
          // Anything else: Append "--!" to the comment's data. Reconsume in the comment state.
          token_.data.append("--!");
          Reconsume();
          state_ = State::kComment;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#doctype-state
      case State::kDoctype: {
        token_ = Token();
        token_.type = TokenType::kDoctype;
        if (AtEnd()) {
          // EOF: eof-in-doctype. Create a new DOCTYPE token. Set its force-quirks flag to on.
          // Emit the token and an end-of-file token.
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = input_[position_];
        if (IsWhitespace(c)) {
          // Whitespace: Switch to the before DOCTYPE name state.
          ++position_;
        } else if (c != '>') {
          // Anything else: missing-whitespace-before-doctype-name. Reconsume in the before
          // DOCTYPE name state. (U+003E: reconsume there as well.)
          Error("missing-whitespace-before-doctype-name");
        }
        state_ = State::kBeforeDoctypeName;
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#before-doctype-name-state
      case State::kBeforeDoctypeName: {
        while (!AtEnd() && IsWhitespace(input_[position_])) ++position_;
        if (AtEnd()) {
          // EOF: eof-in-doctype. Set the force-quirks flag. Emit it and an end-of-file token.
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        token_.has_name = true;
        if (c == '>') {
          // U+003E (>): missing-doctype-name. Set the force-quirks flag. Switch to the data
          // state. Emit the token.
          Error("missing-doctype-name");
          token_.has_name = false;
          token_.force_quirks = true;
          state_ = State::kData;
          EmitCurrentDoctype();
          break;
        }
        if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. The name is U+FFFD.
          Error("unexpected-null-character");
          token_.name.append(kReplacementCharacter);
        } else {
          // ASCII upper alpha / anything else: the name is the (lower-cased) character.
          token_.name.push_back(ToAsciiLower(c));
        }
        state_ = State::kDoctypeName;
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#doctype-name-state
      case State::kDoctypeName: {
        if (AtEnd()) {
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (IsWhitespace(c)) {
          // Whitespace: Switch to the after DOCTYPE name state.
          state_ = State::kAfterDoctypeName;
        } else if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current DOCTYPE token.
          state_ = State::kData;
          EmitCurrentDoctype();
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD.
          Error("unexpected-null-character");
          token_.name.append(kReplacementCharacter);
        } else {
          // ASCII upper alpha: append the lowercase version; anything else: append it.
          token_.name.push_back(ToAsciiLower(c));
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-name-state
      case State::kAfterDoctypeName: {
        while (!AtEnd() && IsWhitespace(input_[position_])) ++position_;
        if (AtEnd()) {
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        if (input_[position_] == '>') {
          // U+003E (>): Switch to the data state. Emit the current DOCTYPE token.
          ++position_;
          state_ = State::kData;
          EmitCurrentDoctype();
        } else if (NextCharactersAre("public", true)) {
          // "PUBLIC" (case-insensitive): consume it; switch to the after DOCTYPE public keyword
          // state.
          position_ += 6;
          state_ = State::kAfterDoctypePublicKeyword;
        } else if (NextCharactersAre("system", true)) {
          // "SYSTEM": consume it; switch to the after DOCTYPE system keyword state.
          position_ += 6;
          state_ = State::kAfterDoctypeSystemKeyword;
        } else {
          // Otherwise: invalid-character-sequence-after-doctype-name. Set the force-quirks
          // flag. Reconsume in the bogus DOCTYPE state.
          Error("invalid-character-sequence-after-doctype-name");
          token_.force_quirks = true;
          state_ = State::kBogusDoctype;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-public-keyword-state
      // https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-system-keyword-state
      case State::kAfterDoctypePublicKeyword:
      case State::kAfterDoctypeSystemKeyword: {
        bool is_public = state_ == State::kAfterDoctypePublicKeyword;
        if (AtEnd()) {
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (IsWhitespace(c)) {
          // Whitespace: Switch to the before DOCTYPE public (system) identifier state.
          state_ = is_public ? State::kBeforeDoctypePublicIdentifier
                             : State::kBeforeDoctypeSystemIdentifier;
        } else if (c == '"' || c == '\'') {
          // Quotes: missing-whitespace-after-doctype-public (system)-keyword. Set the
          // identifier to the empty string; switch to its quoted state.
          Error(is_public ? "missing-whitespace-after-doctype-public-keyword"
                          : "missing-whitespace-after-doctype-system-keyword");
          if (is_public) {
            token_.has_public_id = true;
            state_ = c == '"' ? State::kDoctypePublicIdentifierDoubleQuoted
                              : State::kDoctypePublicIdentifierSingleQuoted;
          } else {
            token_.has_system_id = true;
            state_ = c == '"' ? State::kDoctypeSystemIdentifierDoubleQuoted
                              : State::kDoctypeSystemIdentifierSingleQuoted;
          }
        } else if (c == '>') {
          // U+003E (>): missing-doctype-public (system)-identifier. Set the force-quirks flag.
          // Switch to the data state. Emit the token.
          Error(is_public ? "missing-doctype-public-identifier"
                          : "missing-doctype-system-identifier");
          token_.force_quirks = true;
          state_ = State::kData;
          EmitCurrentDoctype();
        } else {
          // Anything else: missing-quote-before-doctype-public (system)-identifier. Set the
          // force-quirks flag. Reconsume in the bogus DOCTYPE state.
          Error(is_public ? "missing-quote-before-doctype-public-identifier"
                          : "missing-quote-before-doctype-system-identifier");
          token_.force_quirks = true;
          Reconsume();
          state_ = State::kBogusDoctype;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#before-doctype-public-identifier-state
      // https://html.spec.whatwg.org/multipage/parsing.html#before-doctype-system-identifier-state
      case State::kBeforeDoctypePublicIdentifier:
      case State::kBeforeDoctypeSystemIdentifier: {
        bool is_public = state_ == State::kBeforeDoctypePublicIdentifier;
        while (!AtEnd() && IsWhitespace(input_[position_])) ++position_;
        if (AtEnd()) {
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '"' || c == '\'') {
          // Quotes: Set the identifier to the empty string; switch to its quoted state.
          if (is_public) {
            token_.has_public_id = true;
            state_ = c == '"' ? State::kDoctypePublicIdentifierDoubleQuoted
                              : State::kDoctypePublicIdentifierSingleQuoted;
          } else {
            token_.has_system_id = true;
            state_ = c == '"' ? State::kDoctypeSystemIdentifierDoubleQuoted
                              : State::kDoctypeSystemIdentifierSingleQuoted;
          }
        } else if (c == '>') {
          // U+003E (>): missing-doctype-public (system)-identifier. Set the force-quirks flag.
          // Switch to the data state. Emit the token.
          Error(is_public ? "missing-doctype-public-identifier"
                          : "missing-doctype-system-identifier");
          token_.force_quirks = true;
          state_ = State::kData;
          EmitCurrentDoctype();
        } else {
          // Anything else: missing-quote-before-doctype-public (system)-identifier. Set the
          // force-quirks flag. Reconsume in the bogus DOCTYPE state.
          Error(is_public ? "missing-quote-before-doctype-public-identifier"
                          : "missing-quote-before-doctype-system-identifier");
          token_.force_quirks = true;
          Reconsume();
          state_ = State::kBogusDoctype;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#doctype-public-identifier-(double-quoted)-state
      // (and the single-quoted state, and the two system identifier states)
      case State::kDoctypePublicIdentifierDoubleQuoted:
      case State::kDoctypePublicIdentifierSingleQuoted:
      case State::kDoctypeSystemIdentifierDoubleQuoted:
      case State::kDoctypeSystemIdentifierSingleQuoted: {
        bool is_public = state_ == State::kDoctypePublicIdentifierDoubleQuoted ||
                         state_ == State::kDoctypePublicIdentifierSingleQuoted;
        char quote = (state_ == State::kDoctypePublicIdentifierDoubleQuoted ||
                      state_ == State::kDoctypeSystemIdentifierDoubleQuoted)
                         ? '"'
                         : '\'';
        std::string& identifier = is_public ? token_.public_id : token_.system_id;
        if (AtEnd()) {
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == quote) {
          // The closing quote: Switch to the after DOCTYPE public (system) identifier state.
          state_ = is_public ? State::kAfterDoctypePublicIdentifier
                             : State::kAfterDoctypeSystemIdentifier;
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Append U+FFFD.
          Error("unexpected-null-character");
          identifier.append(kReplacementCharacter);
        } else if (c == '>') {
          // U+003E (>): abrupt-doctype-public (system)-identifier. Set the force-quirks flag.
          // Switch to the data state. Emit the token.
          Error(is_public ? "abrupt-doctype-public-identifier"
                          : "abrupt-doctype-system-identifier");
          token_.force_quirks = true;
          state_ = State::kData;
          EmitCurrentDoctype();
        } else {
          // Anything else: Append the current input character to the identifier.
          identifier.push_back(c);
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-public-identifier-state
      // https://html.spec.whatwg.org/multipage/parsing.html#between-doctype-public-and-system-identifiers-state
      case State::kAfterDoctypePublicIdentifier:
      case State::kBetweenDoctypePublicAndSystemIdentifiers: {
        bool after = state_ == State::kAfterDoctypePublicIdentifier;
        if (AtEnd()) {
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (IsWhitespace(c)) {
          // Whitespace: (after) switch to the between state; (between) ignore it.
          state_ = State::kBetweenDoctypePublicAndSystemIdentifiers;
        } else if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current DOCTYPE token.
          state_ = State::kData;
          EmitCurrentDoctype();
        } else if (c == '"' || c == '\'') {
          // Quotes: (after: missing-whitespace-between-doctype-public-and-system-identifiers.)
          // Set the system identifier to the empty string; switch to its quoted state.
          if (after) Error("missing-whitespace-between-doctype-public-and-system-identifiers");
          token_.has_system_id = true;
          state_ = c == '"' ? State::kDoctypeSystemIdentifierDoubleQuoted
                            : State::kDoctypeSystemIdentifierSingleQuoted;
        } else {
          // Anything else: missing-quote-before-doctype-system-identifier. Set the
          // force-quirks flag. Reconsume in the bogus DOCTYPE state.
          Error("missing-quote-before-doctype-system-identifier");
          token_.force_quirks = true;
          Reconsume();
          state_ = State::kBogusDoctype;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-system-identifier-state
      case State::kAfterDoctypeSystemIdentifier: {
        while (!AtEnd() && IsWhitespace(input_[position_])) ++position_;
        if (AtEnd()) {
          Error("eof-in-doctype");
          token_.force_quirks = true;
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the current DOCTYPE token.
          state_ = State::kData;
          EmitCurrentDoctype();
        } else {
          // Anything else: unexpected-character-after-doctype-system-identifier. Reconsume in
          // the bogus DOCTYPE state. (This does not set the force-quirks flag.)
          Error("unexpected-character-after-doctype-system-identifier");
          Reconsume();
          state_ = State::kBogusDoctype;
        }
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#bogus-doctype-state
      case State::kBogusDoctype: {
        if (AtEnd()) {
          // EOF: Emit the DOCTYPE token. Emit an end-of-file token.
          EmitCurrentDoctype();
          EmitEndOfFile();
          break;
        }
        char c = Consume();
        if (c == '>') {
          // U+003E (>): Switch to the data state. Emit the DOCTYPE token.
          state_ = State::kData;
          EmitCurrentDoctype();
        } else if (c == '\0') {
          // U+0000 NULL: unexpected-null-character. Ignore the character.
          Error("unexpected-null-character");
        }
        // Anything else: Ignore the character.
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#cdata-section-state
      case State::kCdataSection: {
        size_t end = position_;
        while (end < input_.size() && input_[end] != ']') ++end;
        EmitCharacters(input_.substr(position_, end - position_));
        position_ = end;
        if (AtEnd()) {
          // EOF: eof-in-cdata. Emit an end-of-file token.
          Error("eof-in-cdata");
          EmitEndOfFile();
          break;
        }
        // U+005D (]): Switch to the CDATA section bracket state.
        ++position_;
        state_ = State::kCdataSectionBracket;
        break;
      }

      // https://html.spec.whatwg.org/multipage/parsing.html#cdata-section-bracket-state
      case State::kCdataSectionBracket:
        if (!AtEnd() && input_[position_] == ']') {
          // U+005D (]): Switch to the CDATA section end state.
          ++position_;
          state_ = State::kCdataSectionEnd;
        } else {
          // Anything else: Emit "]". Reconsume in the CDATA section state.
          EmitCharacter(']');
          state_ = State::kCdataSection;
        }
        break;

      // https://html.spec.whatwg.org/multipage/parsing.html#cdata-section-end-state
      case State::kCdataSectionEnd: {
        char c = AtEnd() ? '\0' : input_[position_];
        if (!AtEnd() && c == ']') {
          // U+005D (]): Emit "]".
          ++position_;
          EmitCharacter(']');
        } else if (!AtEnd() && c == '>') {
          // U+003E (>): Switch to the data state.
          ++position_;
          state_ = State::kData;
        } else {
          // Anything else: Emit "]]". Reconsume in the CDATA section state.
          EmitCharacters("]]");
          state_ = State::kCdataSection;
        }
        break;
      }

      case State::kCharacterReference:
      case State::kNamedCharacterReference:
      case State::kAmbiguousAmpersand:
      case State::kNumericCharacterReference:
      case State::kHexadecimalCharacterReferenceStart:
      case State::kDecimalCharacterReferenceStart:
      case State::kHexadecimalCharacterReference:
      case State::kDecimalCharacterReference:
      case State::kNumericCharacterReferenceEnd:
        CharacterReferenceStates();
        break;
      default:
        break;
    }
  }
}

void Tokenizer::CharacterReferenceStates() {
  switch (state_) {
    // https://html.spec.whatwg.org/multipage/parsing.html#character-reference-state
    case State::kCharacterReference: {
      // Set the temporary buffer to the empty string. Append "&" to the temporary buffer.
      temporary_buffer_.assign("&");
      char c = AtEnd() ? '\0' : input_[position_];
      if (!AtEnd() && IsAsciiAlphanumeric(c)) {
        // ASCII alphanumeric: Reconsume in the named character reference state.
        state_ = State::kNamedCharacterReference;
      } else if (!AtEnd() && c == '#') {
        // U+0023 (#): Append it to the temporary buffer. Switch to the numeric character
        // reference state.
        ++position_;
        temporary_buffer_.push_back('#');
        state_ = State::kNumericCharacterReference;
      } else {
        // Anything else: Flush code points consumed as a character reference. Reconsume in
        // the return state.
        FlushCharacterReference();
        state_ = return_state_;
      }
      break;
    }

    // https://html.spec.whatwg.org/multipage/parsing.html#named-character-reference-state
    case State::kNamedCharacterReference: {
      // Consume the maximum number of characters possible, where the consumed characters are
      // one of the identifiers in the named character references table.
      NamedCharacterReference match = MatchNamedCharacterReference(input_.substr(position_));
      if (match.length > 0) {
        std::string_view name = input_.substr(position_, match.length);
        position_ += match.length;
        bool ends_with_semicolon = name.back() == ';';
        char next = AtEnd() ? '\0' : input_[position_];
        // If the character reference was consumed as part of an attribute, and the last
        // character matched is not ";", and the next input character is either "=" or an ASCII
        // alphanumeric, then, for historical reasons, flush code points consumed as a character
        // reference and switch to the return state.
        if (ConsumedAsPartOfAttribute() && !ends_with_semicolon && !AtEnd() &&
            (next == '=' || IsAsciiAlphanumeric(next))) {
          temporary_buffer_.append(name);
          FlushCharacterReference();
          state_ = return_state_;
          break;
        }
        // Otherwise: if the last character matched is not ";", this is a
        // missing-semicolon-after-character-reference parse error. Set the temporary buffer to
        // the characters of the reference; flush them. Switch to the return state.
        if (!ends_with_semicolon) Error("missing-semicolon-after-character-reference");
        temporary_buffer_.assign(match.characters);
        FlushCharacterReference();
        state_ = return_state_;
      } else {
        // Otherwise: Flush code points consumed as a character reference. Switch to the
        // ambiguous ampersand state.
        FlushCharacterReference();
        state_ = State::kAmbiguousAmpersand;
      }
      break;
    }

    // https://html.spec.whatwg.org/multipage/parsing.html#ambiguous-ampersand-state
    case State::kAmbiguousAmpersand: {
      char c = AtEnd() ? '\0' : input_[position_];
      if (!AtEnd() && IsAsciiAlphanumeric(c)) {
        // ASCII alphanumeric: If the character reference was consumed as part of an
        // attribute, then append it to the attribute's value. Otherwise, emit it.
        ++position_;
        if (ConsumedAsPartOfAttribute()) {
          token_.attributes.back().value.push_back(c);
        } else {
          EmitCharacter(c);
        }
      } else {
        // U+003B (;): unknown-named-character-reference; reconsume in the return state.
        // Anything else: Reconsume in the return state.
        if (!AtEnd() && c == ';') Error("unknown-named-character-reference");
        state_ = return_state_;
      }
      break;
    }

    // https://html.spec.whatwg.org/multipage/parsing.html#numeric-character-reference-state
    case State::kNumericCharacterReference: {
      // Set the character reference code to zero (0).
      character_reference_code_ = 0;
      char c = AtEnd() ? '\0' : input_[position_];
      if (!AtEnd() && (c == 'x' || c == 'X')) {
        // U+0078 (x), U+0058 (X): Append it to the temporary buffer. Switch to the
        // hexadecimal character reference start state.
        ++position_;
        temporary_buffer_.push_back(c);
        state_ = State::kHexadecimalCharacterReferenceStart;
      } else {
        // Anything else: Reconsume in the decimal character reference start state.
        state_ = State::kDecimalCharacterReferenceStart;
      }
      break;
    }

    // https://html.spec.whatwg.org/multipage/parsing.html#hexadecimal-character-reference-start-state
    // https://html.spec.whatwg.org/multipage/parsing.html#decimal-character-reference-start-state
    case State::kHexadecimalCharacterReferenceStart:
    case State::kDecimalCharacterReferenceStart: {
      bool hex = state_ == State::kHexadecimalCharacterReferenceStart;
      char c = AtEnd() ? '\0' : input_[position_];
      if (!AtEnd() && (hex ? IsAsciiHexDigit(c) : IsAsciiDigit(c))) {
        // A digit: Reconsume in the hexadecimal (decimal) character reference state.
        state_ = hex ? State::kHexadecimalCharacterReference : State::kDecimalCharacterReference;
      } else {
        // Anything else: absence-of-digits-in-numeric-character-reference. Flush code points
        // consumed as a character reference. Reconsume in the return state.
        Error("absence-of-digits-in-numeric-character-reference");
        FlushCharacterReference();
        state_ = return_state_;
      }
      break;
    }

    // https://html.spec.whatwg.org/multipage/parsing.html#hexadecimal-character-reference-state
    // https://html.spec.whatwg.org/multipage/parsing.html#decimal-character-reference-state
    case State::kHexadecimalCharacterReference:
    case State::kDecimalCharacterReference: {
      bool hex = state_ == State::kHexadecimalCharacterReference;
      while (!AtEnd()) {
        char c = input_[position_];
        uint32_t digit;
        if (IsAsciiDigit(c)) {
          digit = static_cast<uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
          break;
        }
        ++position_;
        // A digit: multiply the character reference code by 16 (10) and add the digit.
        // (Past U+10FFFF the value no longer matters: it stays out of range, and cannot
        // overflow.)
        character_reference_code_ = character_reference_code_ * (hex ? 16 : 10) + digit;
        if (character_reference_code_ > 0x10FFFF) character_reference_code_ = 0x110000;
      }
      if (!AtEnd() && input_[position_] == ';') {
        // U+003B (;): Switch to the numeric character reference end state.
        ++position_;
      } else {
        // Anything else: missing-semicolon-after-character-reference. Reconsume in the numeric
        // character reference end state.
        Error("missing-semicolon-after-character-reference");
      }
      state_ = State::kNumericCharacterReferenceEnd;
      break;
    }

    // https://html.spec.whatwg.org/multipage/parsing.html#numeric-character-reference-end-state
    case State::kNumericCharacterReferenceEnd: {
      uint32_t code = character_reference_code_;
      if (code == 0) {
        // 0x00: null-character-reference; the code becomes U+FFFD.
        Error("null-character-reference");
        code = 0xFFFD;
      } else if (code > 0x10FFFF) {
        // Past 0x10FFFF: character-reference-outside-unicode-range; U+FFFD.
        Error("character-reference-outside-unicode-range");
        code = 0xFFFD;
      } else if (code >= 0xD800 && code <= 0xDFFF) {
        // A surrogate: surrogate-character-reference; U+FFFD.
        Error("surrogate-character-reference");
        code = 0xFFFD;
      } else if (IsNoncharacter(code)) {
        // A noncharacter: noncharacter-character-reference (the code stays).
        Error("noncharacter-character-reference");
      } else if (code == 0x0D || (code < 0x20 && code != '\t' && code != '\n' && code != '\f') ||
                 (code >= 0x7F && code <= 0x9F)) {
        // 0x0D, or a control that's not ASCII whitespace: control-character-reference. If the
        // number is one in the table for 0x80 to 0x9F, the code becomes the one there.
        Error("control-character-reference");
        if (code >= 0x80 && code <= 0x9F) code = kWindows1252[code - 0x80];
      }
      // Set the temporary buffer to the empty string. Append the code point. Flush code points
      // consumed as a character reference. Switch to the return state.
      temporary_buffer_.clear();
      AppendCodePoint(temporary_buffer_, code);
      FlushCharacterReference();
      state_ = return_state_;
      break;
    }

    default:
      break;
  }
}

}  // namespace web::html
