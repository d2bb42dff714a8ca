// The one HTML escaper: "escaping a string" of the HTML fragment serialization, for the tree's
// serializer and for the pages the engine writes itself (error pages, folder listings).
#pragma once

#include <string>
#include <string_view>

namespace web::encoding {

// Where the text goes: text content, or a quoted attribute value.
enum class EscapeMode { kText, kAttribute };

// https://html.spec.whatwg.org/#escapingString: `&` and U+00A0 always, `"` in attribute mode, `<`
// and `>` always (browsers escape them in attribute values too). UTF-8 in and out.
void AppendEscapedHtml(std::string& out, std::string_view text, EscapeMode mode);

// The text escaped in attribute mode: safe in text and in quoted attribute values alike.
std::string EscapeHtml(std::string_view text);

}  // namespace web::encoding
