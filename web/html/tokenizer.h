// The HTML standard's tokenizer (https://html.spec.whatwg.org/multipage/parsing.html#tokenization):
// every state of its state machine, over preprocessed UTF-8 (input_stream.h), handing tokens to a
// TokenSink as it makes them. Tree construction changes the state (RCDATA, RAWTEXT...) from
// inside ProcessToken, as the standard has it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "web/html/token.h"

namespace web::html {

// More attributes than this on one element are dropped (the first ones are kept): nothing real
// comes near it, and it bounds what one tag can cost.
constexpr size_t kMaxAttributesPerElement = 8192;

// The parse errors seen, by the standard's codes ("eof-in-tag"...), when they were asked for.
using ParseErrors = std::vector<std::string_view>;

class Tokenizer {
 public:
  enum class State : uint8_t {
    kData,
    kRcdata,
    kRawtext,
    kScriptData,
    kPlaintext,
    kTagOpen,
    kEndTagOpen,
    kTagName,
    kRcdataLessThanSign,
    kRcdataEndTagOpen,
    kRcdataEndTagName,
    kRawtextLessThanSign,
    kRawtextEndTagOpen,
    kRawtextEndTagName,
    kScriptDataLessThanSign,
    kScriptDataEndTagOpen,
    kScriptDataEndTagName,
    kScriptDataEscapeStart,
    kScriptDataEscapeStartDash,
    kScriptDataEscaped,
    kScriptDataEscapedDash,
    kScriptDataEscapedDashDash,
    kScriptDataEscapedLessThanSign,
    kScriptDataEscapedEndTagOpen,
    kScriptDataEscapedEndTagName,
    kScriptDataDoubleEscapeStart,
    kScriptDataDoubleEscaped,
    kScriptDataDoubleEscapedDash,
    kScriptDataDoubleEscapedDashDash,
    kScriptDataDoubleEscapedLessThanSign,
    kScriptDataDoubleEscapeEnd,
    kBeforeAttributeName,
    kAttributeName,
    kAfterAttributeName,
    kBeforeAttributeValue,
    kAttributeValueDoubleQuoted,
    kAttributeValueSingleQuoted,
    kAttributeValueUnquoted,
    kAfterAttributeValueQuoted,
    kSelfClosingStartTag,
    kBogusComment,
    kMarkupDeclarationOpen,
    kCommentStart,
    kCommentStartDash,
    kComment,
    kCommentLessThanSign,
    kCommentLessThanSignBang,
    kCommentLessThanSignBangDash,
    kCommentLessThanSignBangDashDash,
    kCommentEndDash,
    kCommentEnd,
    kCommentEndBang,
    kDoctype,
    kBeforeDoctypeName,
    kDoctypeName,
    kAfterDoctypeName,
    kAfterDoctypePublicKeyword,
    kBeforeDoctypePublicIdentifier,
    kDoctypePublicIdentifierDoubleQuoted,
    kDoctypePublicIdentifierSingleQuoted,
    kAfterDoctypePublicIdentifier,
    kBetweenDoctypePublicAndSystemIdentifiers,
    kAfterDoctypeSystemKeyword,
    kBeforeDoctypeSystemIdentifier,
    kDoctypeSystemIdentifierDoubleQuoted,
    kDoctypeSystemIdentifierSingleQuoted,
    kAfterDoctypeSystemIdentifier,
    kBogusDoctype,
    kCdataSection,
    kCdataSectionBracket,
    kCdataSectionEnd,
    kCharacterReference,
    kNamedCharacterReference,
    kAmbiguousAmpersand,
    kNumericCharacterReference,
    kHexadecimalCharacterReferenceStart,
    kDecimalCharacterReferenceStart,
    kHexadecimalCharacterReference,
    kDecimalCharacterReference,
    kNumericCharacterReferenceEnd,
  };

  // `input` must stay alive and be preprocessed (PreprocessInput); `errors` may be null.
  Tokenizer(std::string_view input, TokenSink& sink, ParseErrors* errors);

  void set_state(State state) { state_ = state; }
  // The name of the last start tag emitted, for "appropriate end tag token" (tests and fragments).
  void set_last_start_tag(std::string_view name) { last_start_tag_.assign(name); }

  // Runs the state machine to the end of the input; the last token is kEndOfFile.
  void Run();

 private:
  bool AtEnd() const { return position_ >= input_.size(); }
  // Consumes the next input character (one byte: every character the states test is ASCII).
  char Consume() { return input_[position_++]; }
  void Reconsume() { --position_; }
  void Error(std::string_view code) {
    if (errors_ != nullptr) errors_->push_back(code);
  }

  void EmitCharacter(char c) { text_.push_back(c); }
  void EmitCharacters(std::string_view text) { text_.append(text); }
  void FlushCharacters();
  void Emit(Token& token);
  void EmitCurrentTag();
  void EmitCurrentComment();
  void EmitCurrentDoctype();
  void EmitEndOfFile();

  void StartTag(TokenType type);
  void StartAttribute();
  void FinishAttributeName();
  void DropAttributeIfUnwanted();
  bool IsAppropriateEndTag() const;
  bool ConsumedAsPartOfAttribute() const;
  void FlushCharacterReference();
  void AppendCodePoint(std::string& out, uint32_t code_point);
  bool NextCharactersAre(std::string_view word, bool case_insensitive) const;

  // The character reference states, apart from the others because of their size.
  void CharacterReferenceStates();

  std::string_view input_;
  size_t position_ = 0;
  TokenSink& sink_;
  ParseErrors* errors_;

  State state_ = State::kData;
  State return_state_ = State::kData;
  Token token_;       // the current tag, comment or DOCTYPE token
  Token text_token_;  // character runs
  std::string text_;  // characters not yet emitted
  std::string temporary_buffer_;
  std::string last_start_tag_;
  uint32_t character_reference_code_ = 0;
  bool emitted_end_of_file_ = false;

  // The current attribute: duplicates and those past the bound are dropped when they end.
  bool attribute_unwanted_ = false;
  std::unordered_set<std::string> attribute_names_;  // only for tags with many attributes
};

}  // namespace web::html
