// The tokens the HTML tokenizer hands to tree construction
// (https://html.spec.whatwg.org/multipage/parsing.html#tokenization).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/dom/node.h"
#include "web/html/tag_names.h"

namespace web::html {

enum class TokenType : uint8_t { kDoctype, kStartTag, kEndTag, kComment, kCharacters, kEndOfFile };

struct Token {
  TokenType type = TokenType::kEndOfFile;

  // Start and end tags: the name in lower case and what it is, the attributes in source order
  // with unique names (a repeated name is dropped, as the standard says).
  std::string name;
  TagId tag = TagId::kUnknown;
  std::vector<dom::Attribute> attributes;
  bool self_closing = false;

  // Comments: the text. Characters: a run of characters (valid until the next token).
  std::string data;
  std::string_view characters;

  // DOCTYPE: the name is `name`; missing identifiers are distinguished from empty ones.
  bool has_name = false;
  bool has_public_id = false;
  bool has_system_id = false;
  std::string public_id;
  std::string system_id;
  bool force_quirks = false;

  const std::string* Attribute(std::string_view attribute_name) const {
    for (const dom::Attribute& attribute : attributes) {
      if (attribute.name == attribute_name) return &attribute.value;
    }
    return nullptr;
  }
};

// Where tree construction gets its tokens, and what the tokenizer must know of the tree.
class TokenSink {
 public:
  virtual ~TokenSink() = default;
  virtual void ProcessToken(Token& token) = 0;
  // True when there is an adjusted current node and it is not in the HTML namespace (CDATA
  // sections are recognised only there).
  virtual bool AdjustedCurrentNodeIsForeign() const = 0;
};

}  // namespace web::html
